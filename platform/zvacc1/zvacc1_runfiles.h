/*
** zvacc1_runfiles.h -- the questions both translators ask before they
** write a log or an output file: is it one of the run's files, is it one
** of the model store's.
*/
#ifndef ZV_PLATFORM_ZVACC1_RUNFILES_H
#define ZV_PLATFORM_ZVACC1_RUNFILES_H

/* 1 when a and b name one file (zvwrite_SameFile). */
int zvacc_SameFile(const char *a, const char *b);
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
** the store's, nor is a folder whose name is too long for a group (4
** characters) or a user (6) with what lies in it.  Else an absolute
** name, valid until the next call: the store's file when path exists,
** the store root for a name not made yet.  A hard link is looked for only
** when the file has more than one link. */
const char *zvacc_StoreFileOf(const char *path);
/* The same for a name the run chose itself in a folder it was given (the
** message file in the working folder): only what is, or leads to, one of
** the store's folders or one of the files it makes -- a group's .locked
** and .logins, a stored model, its lock or temporary -- not a new name
** beside them. */
const char *zvacc_StoreItemOf(const char *path);
/* Installs the store's test in the rule every writer opens its file by
** (zvwrite_SetStoreTest): both programs call it when a run begins.  The
** store's folders are then looked for once for the run (a run makes
** none), not at every question. */
void zvacc_GuardStoreFiles(void);

#endif
