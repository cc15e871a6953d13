/*
** zvwrite.h -- the one rule by which both translators open every file
** they write, and the run's own files that rule keeps them off.
**
** A run writes a file in one of three ways:
**  - in place (zvwrite_Open): a log, the message file, the journal's
**    translation list, a model's lock, a trace, a debug dump;
**  - by replacement: a temporary beside the target (zvtmp_CreateBeside)
**    renamed over it when complete, once zvwrite_MayReplace allowed it
**    (asked before the temporary is made and again before the rename):
**    output drawings, the NDF file, stored models;
**  - under a fresh name, made exclusively (zvtmp_CreateBeside,
**    mkstemp): temporaries, block files, the scratch folder, the
**    pointer file.  Nothing stands at a fresh name, so nothing is
**    written over.
**
** The rule, for the first two:
**  1. The name is none of the run's own files (zvwrite_AddRunFile: what
**     the run reads, and what it writes under another role) and none of
**     the model store's (the test zvwrite_SetStoreTest installs), unless
**     the writer is the store itself.  Names are compared as files: the
**     same device and inode, else the same name once symbolic links are
**     resolved (a name not made yet through its folder).
**  2. A symbolic link at the name is not followed (a replacement does not
**     replace it either); the store's own names are the exception: a
**     link at a model's name is replaced as a name, never followed.
**  3. Only a regular file, or nothing, stands at the name: a folder,
**     FIFO, device or socket is refused, found without blocking (a FIFO
**     without a reader cannot stall the open).
**  4. In place, a file that has other names (hard links) is never written
**     through: the name is first given a file of its own (a fresh file
**     beside it, with the old one's mode, renamed over the name), so the
**     other names keep what they hold.  A file whose content is kept
**     (ZVWRITE_KEEP: the translation list, a lock) is refused instead,
**     or left to its caller (ZVWRITE_OWN_NAMES).  A replacement gives the
**     name a file of its own anyway.
**  5. Nothing is made or truncated before 1-4 hold: 2 and 3 are asked of
**     the name first (so that a link into the store is told as a link),
**     then 1, and 3 and 4 again on the open descriptor.
**  6. In place, a file a writer holds (ZVWRITE_HOLD: the log, the message
**     file, the translation list) is held, by an exclusive lock on the
**     open file, for as long as it is open; a file another live process
**     holds so is refused (ZVWRITE_BUSY) before anything is written or
**     cut, and before another name of it is given a file of its own.  The
**     writer that meets it ends its run, saying so: two runs never write
**     one log, whatever they are (zvdwg, zvndf) and however they name it.
**     The lock goes with the process, so a killed run holds nothing.
**
** Decisions taken here, once:
**  - A run's file is resolved once, when it is registered (role, name,
**    kind, the absolute name its links lead to, and the file standing at
**    it then, if any), so a check costs the name checked, not every file
**    of the run again.  A name is a run's file when it resolves to its
**    resolved name (so a file registered before it exists, the log, is
**    found once it does), or when the file at the name is the one the
**    run's file was known by and still is (asked of the run's file's name
**    at that moment: a file replaced since leaves its inode number free
**    for any file made later).  A file registered before it exists is
**    known by its file too once its own writer opens it in place (the
**    log).  What stands at the name checked is always asked live (rules
**    2 to 4): a run's name since replaced by a link is refused as a link.
**    A writer names its own kind: files of that kind are its own (the log
**    is not refused as the log).  A file a writer of no kind of its own
**    writes and the run keeps (a SPLINE dump in the folder a setting
**    names) may be registered with ZVWRITE_NONE: the writers of every kind
**    of their own yield to it (the trace), the writers of none do not.
**  - A name directly in the run's own scratch folder (zvtmp_ScratchDir,
**    spelt as it answered) is none of the run's files nor the store's:
**    the folder was made, exclusively and private, after they were
**    named.  Rule 1 is not asked of it; 2 to 4 are.
**  - A name the run chooses itself in a folder it was given (ZVWRITE_NEAR:
**    "merla.err" in the working folder, the translation list in the
**    journal folder) counts as the store's only when it is, or leads to,
**    one of the store's folders or files, not when it is a new name
**    beside them; every other name inside the store's folders is the
**    store's.
**  - The refusal of the last call is kept (zvwrite_Last), so that a
**    caller above a library that opened the file can say why.
**  - Standard library and POSIX only; the store's test is a hook, so that
**    the layers that write files need not know the store.
*/
#ifndef ZV_PLATFORM_WRITE_ZVWRITE_H
#define ZV_PLATFORM_WRITE_ZVWRITE_H

#include <cstdio>

/* Kinds of the run's own files.  A writer passes its own kind; a file of
** the run is refused unless it is of that kind. */
#define ZVWRITE_NONE     0   /* a writer of no kind of its own (a dump, a lock) */
#define ZVWRITE_READ     1   /* a file the run reads: never written */
#define ZVWRITE_LOG      2   /* the run's log */
#define ZVWRITE_MESSAGES 3   /* zvndf's message file */
#define ZVWRITE_JOURNAL  4   /* zvndf's translation list */
#define ZVWRITE_OUTPUT   5   /* a file the run translates into */
#define ZVWRITE_TRACE    6   /* the call trace written as the process ends: it gives way
                            ** to every file of the run, those of no kind (a kept dump)
                            ** too */

/* Flags of a check or open. */
#define ZVWRITE_KEEP      0x01  /* in place, what the file holds is kept (no truncation) */
#define ZVWRITE_RDWR      0x02  /* opened for reading too */
#define ZVWRITE_STORE     0x04  /* the store's own file: not refused as the store's */
#define ZVWRITE_NEAR      0x08  /* a name the run chose in a folder it was given */
#define ZVWRITE_OWN_NAMES 0x10  /* KEEP: other names are the caller's to deal with */
#define ZVWRITE_NO_CUT    0x20  /* in place, not cut at the open: the caller cuts it to its
                                ** new length (a file written over and over) */
#define ZVWRITE_HOLD      0x40  /* in place, held while open: one another process holds is
                                ** refused (rule 6) */

/* Why a name may not be written. */
typedef enum zvwrite_Why {
  ZVWRITE_OK = 0,
  ZVWRITE_RUN_FILE,     /* one of the run's files: role and other */
  ZVWRITE_STORE_FILE,   /* one of the store's: role and other */
  ZVWRITE_LINK,         /* a symbolic link at the name */
  ZVWRITE_NOT_REGULAR,  /* a folder, FIFO, device or socket: kind */
  ZVWRITE_LINKED,       /* KEEP: a file with other names */
  ZVWRITE_BUSY,         /* HOLD: another live process holds it */
  ZVWRITE_SYSTEM        /* the system refused: err (an empty name: ENOENT) */
} zvwrite_Why;

typedef struct zvwrite_Refusal {
  zvwrite_Why why;
  const char *role;     /* RUN_FILE, STORE_FILE: what the file is ("the drawing
                        ** list", "a file inside the model store") */
  const char *other;    /* RUN_FILE, STORE_FILE: that file's name */
  const char *kind;     /* NOT_REGULAR: "a directory", "a FIFO", "a device", "a socket" */
  int err;              /* SYSTEM: the system's error number */
} zvwrite_Refusal;
/* The strings of a refusal stay valid until the next call that refuses. */

/* ---- The run's own files ------------------------------------------------ */
/* A file of the run, what it is (a phrase that completes "it is ...":
** "the drawing list") and its kind. */
void zvwrite_AddRunFile(int kind, const char *role, const char *name);
/* Forgets every file of the run (a new run begins). */
void zvwrite_ForgetRunFiles(void);

/* The model store's own file or folder that path is or leads to, or null
** (near: see ZVWRITE_NEAR); an absolute name, valid until the next call. */
typedef const char *(*zvwrite_StoreTest)(const char *path, int near);
/* Installs the store's test (null: no store). */
void zvwrite_SetStoreTest(zvwrite_StoreTest test);

/* ---- The rule --------------------------------------------------------------- */
/* 1 when name is one of the run's files of another kind than self, or
** the store's (not with ZVWRITE_STORE), r saying which; else 0. */
int zvwrite_Clash(const char *name, int self, int flags, zvwrite_Refusal *r);
/* 1 when a complete file may be renamed over name (rules 1-3), else 0
** with r; r may be null. */
int zvwrite_MayReplace(const char *name, int self, int flags, zvwrite_Refusal *r);
/* Opens name in place for writing (made when missing, mode 0666 less the
** umask, 0644 with ZVWRITE_KEEP) under rules 1-5, blocking once open,
** close-on-exec: the descriptor, or -1 with r (and errno). */
int zvwrite_Open(const char *name, int self, int flags, zvwrite_Refusal *r);
/* zvwrite_Open as a stream, "w" (or "w+" with ZVWRITE_RDWR): null with
** the refusal in zvwrite_Last (and errno) when it is not opened. */
FILE *zvwrite_OpenStream(const char *name, int self, int flags);
/* The refusal of the last of the calls above (why ZVWRITE_OK when it did
** not refuse). */
const zvwrite_Refusal *zvwrite_Last(void);
/* What a refusal found at the name, as a phrase that completes "it is
** ...": the role of a run's or the store's file, "a symbolic link", the
** kind, "a file with other names (hard links)", "in use by another run",
** or the system's reason. */
const char *zvwrite_Phrase(const zvwrite_Refusal *r);

/* What a file of that mode (st_mode) is, as a refusal names it: "a
** directory", "a FIFO", "a device", "a socket", "a symbolic link", else
** "not a regular file"; null for a regular file. */
const char *zvwrite_KindOf(unsigned mode);

/* ---- Names ------------------------------------------------------------------------ */
/* 1 when a and b name one file: the same device and inode when both
** exist, else the same absolute name once symbolic links are resolved (a
** name not made yet resolves through its folder, a dangling link through
** what it points to).  0 for a null or empty name. */
int zvwrite_SameFile(const char *a, const char *b);
/* The absolute name path resolves to, as zvwrite_SameFile resolves a name
** (valid until the next call); "" for a null or empty name. */
const char *zvwrite_ResolvedName(const char *path);

#endif
