/*
** tk_int.h -- the settings module's internals: the table of named
** settings, shared by its source files and its tests.
*/
#ifndef ZV_TOOLKIT_TK_INT_H
#define ZV_TOOLKIT_TK_INT_H

#include "toolkit/lst/lst.h"
#include "toolkit/tk/tk.h"

#define TK_NAME_MAX 64

/* A named setting: its name, the name of an alias setting (empty: none)
** whose value wins when set, and its own value (owned, or null). */
typedef struct TK_NAMED {
  char name[TK_NAME_MAX];
  char alias[TK_NAME_MAX];
  char *value;
} TK_NAMED;

extern OTM_TREE *tk__named;

/* Enters or replaces a named setting (copies everything given). */
MSG_ID tk__PutSetting(const char *name, const char *alias, const char *value);
/* The value the table gives a name, or null when it gives none. */
const char *tk__NamedValue(const char *name);

#endif
