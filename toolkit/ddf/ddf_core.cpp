/*
** ddf_core.cpp -- the type table, the table list, the DDF message set,
** start-up, the current definition and the type-index cache.
*/
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "toolkit/ddf/ddf_int.h"
#include "toolkit/msg/msg.h"

/* Sizes are this build's (see ddf.h); vstring and method are pointers. */
const DDF_TYPE ddf_Types[DDF_NTYPES] = {
    {"", "", 0, 0},
    {"short", "short     ", 2, 4},
    {"int", "int       ", 4, 4},
    {"long", "long      ", 4, 4},
    {"float", "float     ", 4, 4},
    {"double", "double    ", 8, 4},
    {"char ", "char      ", 1, 4},
    {"fstring", "char      ", 1, 4},
    {"vstring", "char      ", (int16_t)sizeof(char *), 4},
    {"ptr", "MDA_PTR   ", 4, 4},
    {"count", "MDA_COUNT ", 4, 0},
    {"struct", "struct    ", 0, 0},
    {"endstruct", "} ", 0, 0},
    {"let", "MDA_COUNT ", 4, 0},
    {"union", "", 2, 0},
    {"endunion", "", 0, 0},
    {"subent", "", 0, 0},
    {"derived", "", 0, 0},
    {"method", "int     (*", (int16_t)sizeof(void (*)(void)), 0},
    {"endent", "", 0, 0},
};

// The offset is that of the table's pointer, not of its count word. With 8-byte pointers
// attr_names lies at 144, right after its count at 140, but attr_masks lies at 160 with its count
// at 152, so the distance back to the count varies with padding.
#define TABLE(n, name) {#name, n, (uint16_t)offsetof(DDF, name)}
const DDF_TABLE ddf_TableList[20] = {
    TABLE(1, attr_names),  TABLE(2, attr_masks),   TABLE(3, ptr_data),
    TABLE(4, ptr_names),   TABLE(5, ptr_counts),   TABLE(6, ptr_indices),
    TABLE(7, vdescs),      TABLE(8, opcodes),      TABLE(9, typeforms),
    TABLE(10, fld_names),  TABLE(11, fld_descs),   TABLE(12, fld_data),
    TABLE(13, fld_indices), TABLE(14, ent_names),  TABLE(15, ent_fldcnts),
    TABLE(16, ent_descs),  TABLE(17, ent_uattrs),  TABLE(18, ent_sizes),
    TABLE(19, ent_info),   TABLE(20, subent_tfis),
};
#undef TABLE

// Message n of the set uses text n - 1, through the index in ddf_names. The four file messages
// each need a string argument for their %s.
static const char *const ddf_texts[] = {
    " Unexpected NULL memory pointer.\n",
    " Invalid argument.\n",
    " Specified field was not found.\n",
    " Error allocating memory.\n",
    " Error opening DDF file %s.\n",
    " Error reading DDF file %s.\n",
    " Binary DDF file %s has wrong version number.\n",
    " File %s is not a binary DDF.\n",
    " Field type of union expected but not found.\n",
};
static const MSG_NAME ddf_names[] = {
    {"NULL_MEMPTR", EXC_NONE, 0},    {"INVALID_ARG", EXC_NONE, 1},
    {"FIELD_NOT_FOUND", EXC_NONE, 2}, {"MALLOC_ERR", EXC_MEMORY, 3},
    {"OPEN_ERR", EXC_FILEIO, 4},     {"READ_ERR", EXC_FILEIO, 5},
    {"VERSION_ERR", EXC_FILEIO, 6},  {"ID_ERR", EXC_FILEIO, 7},
    {"NOT_UNION_TYPE", EXC_NONE, 8},
};
// The 9 must match the number of entries in both tables above, and their order must follow the
// message numbers in ddf.h.
static const MSG_SET ddf_set = {MSGSET_DDF, 9, "DDF", ddf_texts, ddf_names};

/* Module state: the current and previous definitions and the one-entry
** type-index cache (which also remembers the definition it was asked of). */
static const DDF *cur_ddf, *prev_ddf;
// Counts cache misses only: asking twice in a row for the same type of the same definition raises
// it once.
int ddf__searches;
static struct {
  const DDF *ddf;
  DTF dtf;
  int index;
} cache = {nullptr, DTF_NONE, 0};

// A null definition marks the cache empty. ddf_TypeIndex turns null away before it compares, so an
// empty cache can never match.
static void resetCache(void) {
  cache.ddf = nullptr;
  cache.dtf = DTF_NONE;
  cache.index = 0;
}

MSG_ID ddf__Issue(MSG_ID id) { return msg_Issue(0, id, MSG_ERROR); }

// The message gets a heap copy, so the caller may reuse or drop its own buffer after the call.
MSG_ID ddf__IssueText(MSG_ID id, const char *text) {
  char *extra = strdup(text);
  return msg_Issue(MSG_F_OPTIONS, id, MSG_ERROR, MSG_OPT_TEXT, extra, MSG_OPT_END);
}

// The state is cleared before the dumps run, so they start with no current definition.
MSG_ID ddf_Init(int flags) {
  (void)flags;
  msg_RegisterSet(&ddf_set);
  cur_ddf = prev_ddf = nullptr;
  resetCache();
  /* Without an argument the dumps do nothing; run so to prove them safe. */
  ddf_DumpField(0, nullptr);
  ddf_DumpEntityFields(0, DTF_NONE);
  return 0;
}

// To switch for a while, keep the result and pass it back afterwards. The cache is emptied even
// when the same definition is set again.
const DDF *ddf_SetCurrent(const DDF *ddf) {
  prev_ddf = cur_ddf;
  cur_ddf = ddf;
  resetCache();
  return prev_ddf;
}

const DDF *ddf_GetCurrent(void) { return cur_ddf; }

// Drops every reference this module holds to a definition. Without it, a later definition
// allocated at the same address could match the old cache entry and get a wrong index.
void ddf__Forget(const DDF *ddf) {
  if (cur_ddf == ddf) cur_ddf = nullptr;
  if (prev_ddf == ddf) prev_ddf = nullptr;
  if (cache.ddf == ddf) resetCache();
}

// The array must be ascending as signed values. With {0x10000, 0x20000, 0x30000} and key 0x30000,
// mid is first 1, then lo becomes 2 and index 2 is returned. A count of 0 skips the loop and gives
// -1.
int ddf_BinarySearch(const int32_t *array, int count, int32_t key) {
  int lo = 0, hi = count - 1;
  if (!array) return -1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    if (array[mid] == key) return mid;
    if (array[mid] < key)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

// A failed search is cached too, so asking again for an absent type returns -1 without another
// search.
int ddf_TypeIndex(const DDF *ddf, DTF dtf) {
  if (!ddf || dtf == DTF_NONE) return -1;
  if (cache.ddf == ddf && cache.dtf == dtf) return cache.index;
  ddf__searches++;
  cache.ddf = ddf;
  cache.dtf = dtf;
  cache.index = ddf_BinarySearch(ddf->typeforms, ddf->ntypes, (int32_t)dtf);
  return cache.index;
}

// The range check also catches the -1 of a failed ddf_TypeIndex, so its result can be passed
// straight in.
const DDF_FIELD *ddf_FirstField(const DDF *ddf, int type_index) {
  if (!ddf || type_index < 0 || type_index >= ddf->ntypes) return nullptr;
  return &ddf->fld_data[ddf->fld_indices[type_index]];
}

// The descriptor holds only an index, which is looked up in the current definition. Make the
// descriptor's own definition current first, or the name may be another field's or empty.
const char *ddf_FieldName(const DDF_FIELD *desc) {
  if (!desc || !cur_ddf || desc->name < 0 || desc->name >= cur_ddf->nfld_names) return "";
  return cur_ddf->fld_names[desc->name];
}

// Index 0 means no description and is refused here, whereas in ddf_FieldName 0 is a real name and
// only negative values mean none.
const char *ddf_FieldDesc(const DDF_FIELD *desc) {
  if (!desc || !cur_ddf || desc->desc <= 0 || desc->desc >= cur_ddf->nfld_descs) return "";
  return cur_ddf->fld_descs[desc->desc];
}
