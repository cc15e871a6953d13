/*
** txlo_records.cpp -- the record lists of the output direction (the
** made-records list and the handlers' lists), the LINE member builder,
** the names of anonymous area-fill blocks, and the checked reading of
** element data.
*/
#include "output/txlo.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/zvacc1/zvacc1.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

// Record pointers gather in growable lists: txlo_AddMemberLine puts finished lines on the
// made-records list, and txlo_TakeMadeRecords moves them to a list of the caller. Element data is
// read into a word buffer, and txlo_ElementPart and txlo_ElementCount check the 1-based offsets
// and counts in it before a caller indexes with them. A refused read or range leaves its reason in
// one shared note, which the next refusal overwrites.
txlo_Records txlo_MadeRecords = {0, 0, nullptr};
int32_t txlo_AnonymousBlocks = 0;

// Grows by doubling, 256 then 512 entries. On failure the list stays as it was and the record
// behind ptr is not freed.
int32_t txlo_AppendRecord(txlo_Records *list, MDA_PTR ptr)
{
  if (list->count >= list->capacity) {
    int32_t cap = list->capacity ? list->capacity * 2 : 256;
    // The result goes to a separate variable because a failed realloc leaves the old array valid
    // and still owned by the list.
    void *grown = cap > list->capacity ? realloc(list->ptrs, (size_t)cap * sizeof(MDA_PTR)) : nullptr;
    if (!grown) {
      msg_IssuePrint(MSG_F_DISCARD, KTV_EXC_MEMORY, MSG_FATAL);
      return TXLO_ST_DATABASE;
    }
    list->ptrs = (MDA_PTR *)grown;
    list->capacity = cap;
  }
  list->ptrs[list->count++] = ptr;
  return 0;
}

void txlo_FreeRecords(txlo_Records *list)
{
  free(list->ptrs);
  list->ptrs = nullptr;
  list->count = list->capacity = 0;
}

void txlo_TakeMadeRecords(txlo_Records *out, MSG_ID *status)
{
  *status = 0;
  for (int32_t i = 0; i < txlo_MadeRecords.count && *status == 0; i++)
    *status = txlo_AppendRecord(out, txlo_MadeRecords.ptrs[i]);
  // Emptied even when an append failed; the array is kept for the next records.
  txlo_MadeRecords.count = 0;
}

void txlo_AddMemberLine(const double start[3], const double end[3], MSG_ID *status)
{
  void *data = nullptr;
  MDA_PTR ptr = MDA_NULL_PTR;
  *status = 0;
  MSG_ID st = mda_NewRecord(0, txlo_Context.drawing_model, TXL_RT(TXL_FAM_LINE, 0), &data);
  if (st) {
    txlo_IssueStop("LINE record", st);
    *status = TXLO_ST_DATABASE;
    return;
  }
  txl_LineRec *rec = (txl_LineRec *)data;
  txl_InitLineRec(rec);
  // The reset clears the names and sets the colour to -1, so the current header set must be copied
  // in after it.
  txlo_ResetEntityHeader(&rec->p.eh, status);
  rec->p.eh.colour = txlo_HeaderColour;
  memcpy(rec->p.eh.ltype, txlo_HeaderLineType, TXLO_LAYER_LEN);
  memcpy(rec->p.eh.layer, txlo_HeaderLayer, TXLO_LAYER_LEN);
  rec->start[0] = start[0];
  rec->start[1] = start[1];
  rec->end[0] = end[0];
  rec->end[1] = end[1];
  // Scaling works on the record's copy, so the caller's points stay unchanged. Only x and y are
  // scaled; z is set to 0 below.
  txl_ScaleToUnits(2, rec->start);
  txl_ScaleToUnits(2, rec->end);
  rec->start[2] = 0.0;
  rec->end[2] = 0.0;
  st = mda_CreatePointer(0, rec, &ptr);
  if (st) {
    txlo_IssueStop("LINE record", st);
    // Without a pointer no list can hold the record, so it is freed here.
    mda_FreeMemory(0, rec);
    *status = TXLO_ST_DATABASE;
    return;
  }
  *status = txlo_AppendRecord(&txlo_MadeRecords, ptr);
}

static char txlo__AccessText[200];

void txlo_NoteAccess(const char *fmt, ...)
{
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(txlo__AccessText, sizeof txlo__AccessText, fmt, ap);
  va_end(ap);
}

const char *txlo_AccessNote(void) { return txlo__AccessText; }

void txlo_ClearAccessNote(void) { txlo__AccessText[0] = '\0'; }

int16_t txlo_GetElement(int32_t mode, int32_t space, int32_t element, int32_t *itype,
                        int32_t *data, int32_t call)
{
  int16_t st = ZV_buget(mode, space, element, itype, data, call);
  if (st) txlo_NoteAccess("the model store cannot read element %d (status %d)", (int)element, (int)st);
  return st;
}

// Turns a 1-based start word into a 0-based index, or -1. With data[3] = 20, word 4 and length 2
// give 19, covering data[19] and data[20].
int32_t txlo_ElementPart(const int32_t *data, int32_t word, int32_t length)
{
  if (word < 1 || word > 9 || length < 0) return -1;
  int32_t start = data[word - 1];
  /* 0 or 1 is the form of "no block". */
  if (start == 0 || start == 1) {
    txlo_NoteAccess("word %d, the start of a block, is missing (%d)", (int)word, (int)start);
    return -1;
  }
  if (start < 2 || start > ZV_MAX_ELEMENT_WORDS) {
    txlo_NoteAccess("word %d, the start of a block, is %d, outside words 2 to %d", (int)word,
                    (int)start, ZV_MAX_ELEMENT_WORDS);
    return -1;
  }
  // Summed in 64 bits so that a large length cannot wrap. A block ending exactly on the last word
  // passes.
  if ((int64_t)start - 1 + length > ZV_MAX_ELEMENT_WORDS) {
    txlo_NoteAccess("word %d: the block of %d words from word %d runs past word %d", (int)word,
                    (int)length, (int)start, ZV_MAX_ELEMENT_WORDS);
    return -1;
  }
  return start - 1;
}

// skip is the distance from the count to its first entry. Index 19, skip 1, stride 1 and a count
// of 3 use data[20] to data[22], so the end compared is 23.
int32_t txlo_ElementCount(const int32_t *data, int32_t index, int32_t skip,
                          int32_t stride, int32_t max)
{
  if (index < 0 || index >= ZV_MAX_ELEMENT_WORDS || skip < 0 || stride < 0) return -1;
  int32_t n = data[index];
  if (n < 0 || n > max) {
    txlo_NoteAccess("word %d, a count, is %d, outside 0 to %d", (int)index + 1, (int)n, (int)max);
    return -1;
  }
  if ((int64_t)index + skip + (int64_t)n * stride > ZV_MAX_ELEMENT_WORDS) {
    txlo_NoteAccess("word %d, a count, is %d: its entries run past word %d", (int)index + 1,
                    (int)n, ZV_MAX_ELEMENT_WORDS);
    return -1;
  }
  return n;
}

int32_t txlo_ReadElement(int32_t space, int32_t element, int32_t itype, int32_t *data)
{
  // The call takes the type by pointer, so it gets a local copy.
  int32_t got = itype;
  int16_t st = txlo_GetElement(txl_Options.element_mode ? txl_Options.element_mode : 1, space,
                               element, &got, data, 1);
  return st ? TXLO_ST_ACCESS : 0;
}

void txlo_MakeFillBlockName(const int32_t *data, char name[TXLO_LAYER_LEN], MSG_ID *status)
{
  char pattern[7] = {0};
  *status = 0;
  /* The pattern block is word 4 of the area fill (docs/model-store.md). */
  int32_t at = txlo_ElementPart(data, 4, 2);
  if (at < 0) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  // Two words hold eight bytes, of which six are the name; it ends at the first blank.
  memcpy(pattern, data + at, 6);
  pattern[6] = '\0';
  char *blank = strchr(pattern, ' ');
  if (blank) *blank = '\0';
  // Counted only after the block check, so a refused fill uses up no number. Pattern ANSI31 as the
  // seventh fill gives *ANSI31_007.
  txlo_AnonymousBlocks++;
  /* Past 999 the number widens rather than repeat an earlier name. */
  char digits[16];
  snprintf(digits, sizeof digits, "%03d", (int)txlo_AnonymousBlocks);
  snprintf(name, TXLO_LAYER_LEN, "*%s_%s", pattern, digits);
}

// Pads with zeros and keeps the first three characters: 7 gives 007.
void txlo_Digits3(int32_t value, char out[4])
{
  char text[16];
  snprintf(text, sizeof text, "%03d", (int)value);
  memcpy(out, text, 3);
  out[3] = '\0';
}
