/*
** zvacc1_runfiles.h -- the questions both translators ask before they
** write a log or an output file: is it one of the run's files, is it one
** of the model store's.
*/
#ifndef ZV_PLATFORM_ZVACC1_RUNFILES_H
#define ZV_PLATFORM_ZVACC1_RUNFILES_H

/* 1 when a and b name one file: the same device and inode when both
** exist, else the same absolute name once symbolic links are resolved (a
** name not made yet resolves through its folder, a dangling link through
** what it points to): a log and an output drawing not made yet are one
** file when they would be.  0 for a null or empty name. */
int zvacc_SameFile(const char *a, const char *b);
/* The absolute name path resolves to, as zvacc_SameFile resolves a name
** (valid until the next call); "" for a null or empty name.  Two names
** of one file not made yet, or of one file reached through links,
** resolve alike. */
const char *zvacc_ResolvedName(const char *path);
/* The store root: absolute once ZV_bubegn has opened the connection,
** before that $KAVRO_STORE or "kavro-store" as given. */
const char *zvacc_StoreRoot(void);
/* The model store's own file or folder that path is or leads to: the
** store root, a drive folder (a folder of a one-character name under the
** root) or anything inside one -- group and user folders, a group's
** .locked and .logins, stored models, their locks and temporaries --
** reached by that name, through symbolic links (also a drive, group or
** user folder that is a link to a folder elsewhere), or as another hard
** link of such a file.  Null when path is none of them: a file beside the
** drive folders (the log of a store kept in the working folder) is not
** the store's.  Else an absolute name, valid until the next call: the
** store's file when path exists, the store root for a name not made yet.
** A hard link is looked for only when the file has more than one link. */
const char *zvacc_StoreFileOf(const char *path);

#endif
