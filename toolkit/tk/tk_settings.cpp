/*
** tk_settings.cpp -- the settings module's start-ups and clean-up: its
** settings and streams, the table of named settings behind tk_GetEnv, and
** the message sets of the toolkit's start-up steps that have no module of
** their own.
*/
#include <cstdlib>
#include <cstring>

#include "toolkit/lst/lst.h"
#include "toolkit/tk/tk_int.h"

// Keeps the toolkit's shared settings and a tree of named settings, and registers one message set
// in each start-up step. tk_InitNamed makes the tree, tk__PutSetting fills it and tk__NamedValue
// reads it; without a tree the second issues TKN_TREE_ERR and the third answers null. Every entry
// owns its value string, so both a new start-up and tk_Cleanup take the tree down through
// tk__DropNamed.
TK_SETTINGS tk_Settings;
OTM_TREE *tk__named;

// The count is taken from the names array, and the build stops if the texts array has a different
// length. Only the lengths are compared: the number closing each name entry runs in step with the
// position of its text, so a text added in the middle means renumbering the names after it.
#define TK__SET(var, num, setname, texts, names)                                   \
  static const MSG_SET var = {num, (int16_t)(sizeof(names) / sizeof(names[0])), setname, \
                              texts, names};                                       \
  static_assert(sizeof(texts) / sizeof(texts[0]) == sizeof(names) / sizeof(names[0]))

static const char *const tks__texts[] = {
  " Settings: out of memory.\n",
  " Invalid setting name '%s'.\n",
  " Unable to open the file '%s'.\n",
  " The file '%s' is not a regular file (a directory, FIFO, device or socket); it is not read.\n",
  " The file '%s' is larger than %lld bytes, the most such a file may hold; it is not read.\n",
  " Error reading the file '%s'.\n",
  " %s: %s.\n",
};
/* The file messages are refusals of one file, not exceptions: a handler
** that ends the process must not hear them. */
static const MSG_NAME tks__names[] = {
    {"NOMEM", EXC_MEMORY, 0},      {"BADNAME", EXC_NONE, 1},      {"OPEN_FAILED", EXC_NONE, 2},
    {"NOT_REGULAR", EXC_NONE, 3},  {"TOO_LARGE", EXC_NONE, 4},    {"READ_FAILED", EXC_NONE, 5},
    {"SYSTEM_REASON", EXC_NONE, 6}};
TK__SET(tks__set, MSGSET_TKS, "TKS", tks__texts, tks__names);

static const char *const tkm__texts[] = {
  " Memory helpers: out of memory.\n",
  " Memory helpers: invalid byte count %ld.\n",
};
static const MSG_NAME tkm__names[] = {{"NOMEM", EXC_MEMORY, 0}, {"BADCOUNT", EXC_NONE, 1}};
TK__SET(tkm__set, MSGSET_TKM, "TKM", tkm__texts, tkm__names);

static const char *const tkn__texts[] = {
  " Named settings: out of memory.\n",
  " Error creating the table of named settings.\n",
  " Error creating the list of temporary names.\n",
};
static const MSG_NAME tkn__names[] = {
    {"NOMEM", EXC_MEMORY, 0}, {"TREE_ERR", EXC_NONE, 1}, {"LIST_ERR", EXC_NONE, 2}};
TK__SET(tkn__set, MSGSET_TKN, "TKN", tkn__texts, tkn__names);

static const char *const tkp__texts[] = {" Toolkit start-up step failed.\n"};
static const MSG_NAME tkp__names[] = {{"STEP_ERR", EXC_NONE, 0}};
TK__SET(tkp__set, MSGSET_TKP, "TKP", tkp__texts, tkp__names);

static const char *const tkq__texts[] = {" Toolkit start-up step failed.\n"};
static const MSG_NAME tkq__names[] = {{"STEP_ERR", EXC_NONE, 0}};
TK__SET(tkq__set, MSGSET_TKQ, "TKQ", tkq__texts, tkq__names);

MSG_ID tk_Init(void) {
  msg_RegisterSet(&tks__set);
  // Clearing comes before the assignments, so fields not named below start as zero bytes.
  memset(&tk_Settings, 0, sizeof tk_Settings);
  tk_Settings.title = TK_DEFAULT_TITLE;
  tk_Settings.err = stderr;
  tk_Settings.out = stdout;
  return 0;
}

MSG_ID tk_InitMemory(void) {
  msg_RegisterSet(&tkm__set);
  return 0;
}

static void tk__DropNamed(void) {
  if (!tk__named)
    return;
  // The values are separate allocations, so they are freed while the tree can still be walked.
  // Clearing the pointer afterwards makes a second call do nothing.
  for (TK_NAMED *n; (n = (TK_NAMED *)otm_Next(0, tk__named)) != nullptr;)
    free(n->value);
  otm_Delete(0, tk__named);
  tk__named = nullptr;
}

MSG_ID tk_InitNamed(void) {
  msg_RegisterSet(&tkn__set);
  // A repeated start-up begins with an empty table instead of leaking the old tree and its values.
  tk__DropNamed();
  tk__named = otm_Create(0, sizeof(TK_NAMED), otm_CompareString, nullptr);
  if (!tk__named)
    return msg_Issue(0, TKN_TREE_ERR, MSG_ERROR);
  return 0;
}

MSG_ID tk_InitP(void) {
  msg_RegisterSet(&tkp__set);
  return 0;
}

MSG_ID tk_InitQ(void) {
  msg_RegisterSet(&tkq__set);
  return 0;
}

MSG_ID tk_Cleanup(void) {
  tk__DropNamed();
  return 0;
}

MSG_ID tk__PutSetting(const char *name, const char *alias, const char *value) {
  if (!tk__named)
    return msg_Issue(0, TKN_TREE_ERR, MSG_ERROR);
  // The array must also hold the terminator: 63 characters fit, 64 are refused. The strcpy below
  // relies on this check.
  if (!name || strlen(name) >= TK_NAME_MAX || (alias && strlen(alias) >= TK_NAME_MAX))
    return msg_Issue(0, TKS_BADNAME, MSG_ERROR, name ? name : "");
  TK_NAMED key = {};
  strcpy(key.name, name);
  TK_NAMED *n = (TK_NAMED *)otm_InsertFind(0, tk__named, &key);
  if (!n)
    return TKN_NOMEM;
  snprintf(n->alias, sizeof n->alias, "%s", alias ? alias : "");
  free(n->value);
  n->value = value ? strdup(value) : nullptr;
  if (value && !n->value)
    return msg_Issue(0, TKN_NOMEM, MSG_ERROR);
  return 0;
}

// A non-empty alias value wins over the setting's own, and the alias's own alias is not followed.
// If A has alias B, B's "x" is returned for A; with B empty or absent, A's own value is used.
// Empty values give null, which sends tk_GetEnv on to the environment. The result points into the
// table, so it lasts only until that setting is replaced or the table dropped.
const char *tk__NamedValue(const char *name) {
  if (!tk__named || !name || strlen(name) >= TK_NAME_MAX)
    return nullptr;
  TK_NAMED key = {};
  strcpy(key.name, name);
  const TK_NAMED *n = (const TK_NAMED *)otm_Find(OTM_QUIET, tk__named, &key);
  if (!n)
    return nullptr;
  if (n->alias[0]) {
    strcpy(key.name, n->alias);
    const TK_NAMED *a = (const TK_NAMED *)otm_Find(OTM_QUIET, tk__named, &key);
    if (a && a->value && *a->value)
      return a->value;
  }
  return n->value && *n->value ? n->value : nullptr;
}
