/*
** msg_set.cpp -- the set table, the message system's own sets (KTV, MPM),
** id checks, full names and templates.
*/
#include <cstdlib>
#include <cstring>

#include "toolkit/msg/msg_int.h"

// Keeps a table of message sets indexed by set number and turns message ids into full names and
// templates. msg_RegisterSet fills a slot, msg_CheckId decides whether an id falls inside a filled
// one, and msg__Template builds on that check to reach the stored text. msg_GetName goes through a
// cache of built names, while msg_GetTemplate hands out heap copies.
MSG_SET msg__Sets[MSGSET_COUNT];

static const char *const ktv__Texts[] = {
  " no exception",
  " Memory error",
  " File I/O error",
  " max error reached",
  " Invalid message name %s.\n",
  " Cleanup error in %s at line %d.\n",
  " Error reading from the file '%s'.\n",
  " Invalid or null filename specified.\n",
  " File '%s' does not exist.\n",
  " Error opening the file '%s'.\n",
  " Error closing the file '%s'.\n",
  " The file contains end-of-line delimiters consisting of 3 or more characters.\n",
  " File type could not be determined for the file '%s'.\n",
};
// A message's number is its position here plus one, and the last field indexes the texts:
// EXC_MEMORY is message 2 and reads text 1.
static const MSG_NAME ktv__Names[] = {
  {"EXC_NONE", 1, 0},       {"EXC_MEMORY", 1, 1},   {"EXC_FILEIO", 1, 2},
  {"EXC_MAXERROR", 1, 3},   {"BAD_MSG_NAME", 1, 4}, {"CLEANUP_ERR", 1, 5},
  {"READ_ERROR", 1, 6},     {"BAD_FILENAME", 1, 7}, {"NOT_FOUND", 1, 8},
  {"OPEN_ERROR", 1, 9},     {"CLOSE_ERROR", 1, 10}, {"BAD_EOL_DELIM", 1, 11},
  {"UNKNOWN_FILETYPE", 1, 12},
};
const MSG_SET msg__KtvSet = {MSGSET_KTV, 13, "KTV", ktv__Texts, ktv__Names};

static const char *const mpm__Texts[] = {
  " *** Information (%s) ",
  " *** Status (%s) ",
  " *** Warning (%s) ",
  " *** Error (%s) ",
  " *** Fatal (%s) ",
  " ***\n",
  " @%s(%d) ",
  " ..... INVALID MESSAGE .....\n",
  " UNKNOWN",
  " Error opening file %s for write.\n",
  " Error closing file.\n",
  " DOF error %d\n",
  " NOERR",
  " The log file %s cannot be written (%s): it ends before this message, and the run goes on without it.\n",
};
static const MSG_NAME mpm__Names[] = {
  {"INFO", 1, 0},       {"STATUS", 1, 1},    {"WARNING", 1, 2},
  {"ERROR", 1, 3},      {"FATAL", 1, 4},     {"_STARS", 1, 5},
  {"_DEBUG", 1, 6},     {"_INVALIDMESSAGE", 1, 7},
  {"_UNKNOWN", 1, 8},   {"OPENERROR", 1, 9}, {"CLOSEERROR", 1, 10},
  {"DOFERROR", 1, 11},  {"_NOERR", 1, 12},   {"WRITEERROR", 1, 13},
};
const MSG_SET msg__MpmSet = {MSGSET_MPM, 14, "MPM", mpm__Texts, mpm__Names};

// Reads the static array rather than the set table, so it works even before the set is registered.
// The + 1 skips the marker character: message 9 gives "UNKNOWN". The number is not range-checked,
// so only pass ids of this set.
const char *msg__MpmText(MSG_ID id) {
  return mpm__Texts[MSG_NUM_OF(id) - 1] + 1;
}

void msg__ClearSets(void) {
  memset(msg__Sets, 0, sizeof msg__Sets);
}

MSG_ID msg_RegisterSet(const MSG_SET *set) {
  if (!set || set->set < 0 || set->set >= MSGSET_COUNT || set->count < 0 ||
      (set->count > 0 && (!set->texts || !set->names || !set->name)))
    return MSG_INVALID;
  // Only the descriptor is copied; its texts and names arrays must outlive the table. Registering
  // a number again replaces the earlier set.
  msg__Sets[set->set] = *set;
  return 0;
}

MSG_ID msg_CheckId(int32_t flags, MSG_ID id, int16_t *set, int16_t *num) {
  (void)flags;
  int16_t s = MSG_SET_OF(id), n = MSG_NUM_OF(id);
  if (set)
    *set = s;
  if (num)
    *num = n;
  // A cleared slot has count 0, so every number fails there. The outputs above are filled even for
  // a rejected id.
  if (s < 0 || s >= MSGSET_COUNT || n < 1 || n > msg__Sets[s].count)
    return MSG_INVALID;
  return 0;
}

const char *msg__Template(MSG_ID id, const MSG_NAME **entry) {
  int16_t s, n;
  if (msg_CheckId(0, id, &s, &n))
    return nullptr;
  const MSG_SET *set = &msg__Sets[s];
  const MSG_NAME *e = &set->names[n - 1];
  if (entry)
    *entry = e;
  const char *t = set->texts[e->text_index];
  return t ? t : "";
}

/* Set name, separator and message name, cut to the field. */
static void msg__BuildName(MSG_ID id, char *out) {
  size_t cap = MSG_FULLNAME_MAX, len = 0;
  auto put = [&](const char *s) {
    while (s && *s && len < cap)
      out[len++] = *s++;
  };
  const MSG_NAME *e;
  // Id 0 always lands in the else branch, since message numbers start at 1, and is named NOERR
  // there.
  if (msg__Template(id, &e)) {
    put(msg__Sets[MSG_SET_OF(id)].name);
    put(MSG_FULLNAME_SEP);
    put(e->name);
  } else {
    put(msg__MpmText(id == 0 ? MPM_NOERR : MPM_UNKNOWN));
  }
  out[len] = 0;
}

const char *msg_GetName(MSG_ID id) {
  if (!msg__S.names || msg__Inside) {
    /* Without the cache (outside start-up and shutdown, or while the
    ** cache itself is being grown) the name lives until the next such
    ** call. */
    static char spare[MSG_FULLNAME_MAX + 1];
    msg__BuildName(id, spare);
    return spare;
  }
  MsgNameEl key;
  key.id = id;
  MsgNameEl *el = (MsgNameEl *)otm_Find(OTM_QUIET, msg__S.names, &key);
  if (el)
    return el->name;
  msg__BuildName(id, key.name);
  // While this is raised, a nested msg_GetName takes the uncached path above instead of
  // re-entering the tree during its insertion.
  msg__Inside++;
  el = (MsgNameEl *)otm_InsertFind(0, msg__S.names, &key);
  msg__Inside--;
  if (!el) {
    static char spare[MSG_FULLNAME_MAX + 1];
    // key is a local, so its name must move to static storage before it is returned.
    memcpy(spare, key.name, sizeof spare);
    return spare;
  }
  return el->name;
}

char *msg_GetTemplate(int32_t flags, int set, int num) {
  (void)flags;
  // Larger numbers would spill into the set bits: set 2 with number 0x10001 would become message 1
  // of set 3.
  if (set < 0 || set >= MSGSET_COUNT || num < 1 || num > 0x7FFF)
    return nullptr;
  const char *t = msg__Template(MSGSET_ID(set, num), nullptr);
  if (!t)
    return nullptr;
  // The copy keeps its leading marker and belongs to the caller, who must free it.
  char *copy = strdup(t);
  if (!copy)
    msg__NoMemory();
  return copy;
}
