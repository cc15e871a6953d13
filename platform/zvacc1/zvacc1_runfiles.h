/*
** zvacc1_runfiles.h -- the questions both translators ask before they
** write a log or an output file: is it one of the run's files, does it
** lie inside the model store.
*/
#ifndef ZV_PLATFORM_ZVACC1_RUNFILES_H
#define ZV_PLATFORM_ZVACC1_RUNFILES_H

/* 1 when a and b name one file: the same device and inode when both
** exist, else the same absolute name once symbolic links are resolved (a
** name not made yet resolves through its folder, a dangling link through
** what it points to): a log and an output drawing not made yet are one
** file when they would be.  0 for a null or empty name. */
int zvacc_SameFile(const char *a, const char *b);
/* The store root: absolute once ZV_bubegn has opened the connection,
** before that $KAVRO_STORE or "kavro-store" as given. */
const char *zvacc_StoreRoot(void);
/* 1 when path, resolved as zvacc_SameFile resolves it, is the store root
** or lies inside it (a stored model, a lock, a group's logins file). */
int zvacc_InsideStore(const char *path);

#endif
