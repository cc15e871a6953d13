/*
** zvtmp.h -- temporary files made beside the file they will replace, and
** the process's scratch folder.
**
** A file is written under a temporary name in the folder of its target
** and renamed over the target when complete.  A process that is killed
** cannot remove its temporary, so the name tells who made it:
**
**     <target>.zvtmp.<pid>.<host>.XXXXXX
**
** and a later process -- the next run that uses the folder -- removes
** every such file of its own host whose process is gone
** (zvtmp_RemoveStale).  The six characters at the end make two temporaries
** of one process for one target distinct.
**
** Decisions taken here, once:
**  - A process is gone when no process has its pid (kill with signal 0
**    answers ESRCH).  A name that carries this process's own pid but that
**    this process did not make was left by an earlier process that had the
**    same pid (pids are reused, in containers nearly always): it is stale.
**  - The host is the host name cut at 63 bytes, with anything but letters,
**    digits, '-' and '_' made '_'.  A temporary of another host is never
**    removed: its process cannot be asked.
**  - Only regular files are removed; a folder or anything else that
**    carries the mark is left alone.
**  - The names this process made are remembered until zvtmp_Forget (after
**    the rename or the removal); the list is plain memory, usable from an
**    atexit handler.  A name still remembered when the process exits
**    (exit, not a kill: a run that ends inside a write, such as on memory
**    running out) is an incomplete file and is removed then.
**
** The scratch folder holds files a process needs only while it runs (the
** debug dumps of a translation).  It is made at the first
** zvtmp_ScratchDir in the folder given, named like a temporary:
**
**     <parent>/<prefix>.zvtmp.<pid>.<host>.XXXXXX       (mode 0700)
**
** and removed with the regular files in it when the process exits (an
** atexit handler; a forked child leaves its parent's folder alone).  A
** process that is killed cannot remove it: making one first removes from
** the same folder the scratch folders of that prefix, of this host, whose
** process is gone.  Nothing in a scratch folder is followed: a link in it
** is removed as a link, a folder in it keeps the scratch folder.
*/
#ifndef ZV_PLATFORM_TMPFILE_ZVTMP_H
#define ZV_PLATFORM_TMPFILE_ZVTMP_H

/* The mark every temporary name carries after its target's name. */
#define ZVTMP_MARK ".zvtmp."

/* Creates a temporary file beside target (exclusive creation, close-on-
** exec) with the mode a newly created file would get, and remembers its
** name.  The descriptor, or -1 with errno; *name is the malloc'ed name. */
int zvtmp_CreateBeside(const char *target, char **name);

/* Forgets a name this process made (the file was renamed or removed). */
void zvtmp_Forget(const char *name);

/* 1 when this process made the name and has not forgotten it. */
int zvtmp_IsOwn(const char *name);

/* A test of whether this process owns a temporary of that path. */
typedef int (*zvtmp_OwnTest)(const char *path);

/* 1 when the process pid that made path is gone (see above); own tells
** the names of this process (zvtmp_IsOwn when null). */
int zvtmp_ProcessGone(long pid, const char *path, zvtmp_OwnTest own);

/* The pid and host of a marked name (host: a buffer of 64 bytes); 0 when
** the name carries no mark. */
int zvtmp_ParseName(const char *name, long *pid, char host[64]);

/* This host's tag in temporary names (64 bytes with its NUL). */
void zvtmp_HostTag(char host[64]);

/* Removes from dir (the working folder when null or empty) every regular
** file whose name carries the mark of this host and of a process that is
** gone.  The number removed. */
int zvtmp_RemoveStale(const char *dir, zvtmp_OwnTest own);

/* The process's scratch folder, made at the first call in parent (the
** working folder when null or empty) with the prefix given; later calls
** answer the same folder whatever they pass.  The path (kept until the
** process exits), or null with errno when the folder cannot be made. */
const char *zvtmp_ScratchDir(const char *parent, const char *prefix);

/* 1 when path names an entry directly in this process's scratch folder
** (in a forked child, its parent's), spelt as zvtmp_ScratchDir answered it
** ("<folder>/<name>"); a test of the name alone, no file is looked at. */
int zvtmp_InScratchDir(const char *path);

/* Removes the scratch folder now with the regular files and links in it
** (as at exit); the next zvtmp_ScratchDir makes a new one.  0, or -1 when
** the folder was left (something else in it, or the removal failed). */
int zvtmp_RemoveScratchDir(void);

/* Removes from parent the scratch folders of prefix, of this host, whose
** process is gone (own as for zvtmp_ProcessGone), with their files.  The
** number of folders removed. */
int zvtmp_RemoveStaleScratch(const char *parent, const char *prefix, zvtmp_OwnTest own);

#endif
