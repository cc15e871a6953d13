/*
** dxr_table.cpp -- the frame every table reader shares (the table head,
** the entries up to ENDTAB, the table record that lists them) and the
** line-type (LTYPE) and layer (LAYER) entries.
**
** A table's entry count (group 70 of its head) and a line type's number
** of dashes (group 73) are hints: nothing is allocated by them; the lists
** grow as entries and dashes come, so memory follows the file.
*/
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dxf/dxr_items.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

using namespace dxf_Names;

/* Seen bits of the entry fields. */
#define SEEN_NAME    0x1
#define SEEN_FLAGS   0x2
#define SEEN_DESC    0x4
#define SEEN_ALIGN   0x8
#define SEEN_DASHES  0x10
#define SEEN_LENGTH  0x20
#define SEEN_COLOUR  0x40
#define SEEN_LTYPE   0x80

/* An entry kind: its record, its groups beyond the common ones and the
** defaults of what was missing. */
typedef dxf_EntryKind EntryKind;

/* ---- Line types --------------------------------------------------------------- */

/* The dashes of the line type being read. */
struct DashState {
  int32_t lengths = 0;     /* 49 values read */
  int32_t kinds = 0;       /* 74 values read */
  int32_t current = -1;    /* the complex element 75 ... 45 go to, or none */
} g_dash;

MSG_ID FreeArray(void *record, void *field)
{
  void *a;
  memcpy(&a, field, sizeof a);
  if (a) mda_FreeSubMemory(0, record, a);
  a = nullptr;
  memcpy(field, &a, sizeof a);
  return 0;
}

int LtypeGroup(void *entry, int32_t code, uint32_t *seen, MSG_ID *st)
{
  txl_LtypeEntry *lt = (txl_LtypeEntry *)entry;
  txl_LtypeElement *el =
      g_dash.current >= 0 ? &lt->complex[g_dash.current] : nullptr;
  *st = 0;
  const uint32_t bit = code == 3 ? SEEN_DESC : code == 70 ? SEEN_FLAGS : code == 72 ? SEEN_ALIGN
                       : code == 40 ? SEEN_LENGTH : code == 73 ? SEEN_DASHES : 0;
  if (*seen & bit) dxf__GivenAgain(code, dxf_In.line);
  switch (code) {
  case 3:
    *st = dxf__CopyText(lt->description, sizeof lt->description, DXR_CTX_N);
    *seen |= SEEN_DESC;
    break;
  case 70: *st = dxf__ReadInt(&lt->flags), *seen |= SEEN_FLAGS; break;
  case 72: {
    int32_t v;
    *st = dxf__ReadInt(&v);
    lt->alignment = (uint8_t)v;
    *seen |= SEEN_ALIGN;
    break;
  }
  case 40: *st = dxf__ReadReal(&lt->pattern_length), *seen |= SEEN_LENGTH; break;
  case 73:
    /* A second 73 begins the dashes again (and is told). */
    if ((*st = dxf__ReadCount(&lt->dash_count))) break;
    FreeArray(lt, &lt->dash_lengths);
    FreeArray(lt, &lt->dash_kinds);
    g_dash.lengths = g_dash.kinds = 0;
    *seen |= SEEN_DASHES;
    break;
  case 49:
  case 74: {
    if (!(*seen & SEEN_DASHES)) {
      *st = dxf__ReadError(DXR_CTX_N, DXR_DASH_BEFORE_COUNT);
      break;
    }
    int32_t &n = code == 49 ? g_dash.lengths : g_dash.kinds;
    if (n >= lt->dash_count) {
      *st = dxf__ReadError(DXR_CTX_N, code == 49 ? DXR_TOO_MANY_DASHES : DXR_TOO_MANY_KINDS,
                           lt->dash_count);
      break;
    }
    if (code == 49) {
      if ((*st = dxf__GrowArray(lt, &lt->dash_lengths, (uint32_t)n, sizeof(double)))) break;
      if ((*st = dxf__ReadReal(&lt->dash_lengths[n]))) break;
      n++;
      break;
    }
    int32_t kind;
    if ((*st = dxf__GrowArray(lt, &lt->dash_kinds, (uint32_t)n, sizeof(int32_t))) ||
        (*st = dxf__ReadInt(&kind)))
      break;
    lt->dash_kinds[n++] = 0;
    if (kind == 0) break;
    /* A complex dash: its element takes the groups that follow. */
    if ((*st = dxf__GrowArray(lt, &lt->complex, (uint32_t)lt->complex_count,
                              sizeof(txl_LtypeElement))))
      break;
    txl_LtypeElement *e = &lt->complex[lt->complex_count++];
    memset(e, 0, sizeof *e);
    e->type = kind;
    e->style = MDA_NULL_PTR;
    e->scale = 1.0;
    lt->dash_kinds[n - 1] = lt->complex_count;
    g_dash.current = lt->complex_count - 1;
    break;
  }
  case 75:
  case 340:
  case 46:
  case 50:
  case 44:
  case 45: {
    /* Before the first complex dash they have no element: read, dropped
    ** and told. */
    double r;
    int32_t i;
    if (!el) dxf__PassedOver(code, dxf_In.line);
    if (code == 75) *st = dxf__ReadInt(el ? &el->shape : &i);
    else if (code == 340) {
      char handle[TXL_HANDLE_LEN];
      int ok;
      if ((*st = dxf__CopyHandle(handle, &ok)) || !ok || !el) break;
      *st = dxf__HandleToPointer(handle, &el->style);
    } else {
      double *to = !el ? &r : code == 46 ? &el->scale : code == 50 ? &el->rotation
                            : code == 44 ? &el->xoffset : &el->yoffset;
      *st = dxf__ReadReal(to);
    }
    break;
  }
  default: return 0;
  }
  if (*st) *st = DXR_POSTED;
  return 1;
}

MSG_ID LtypeFinish(void *entry, uint32_t seen)
{
  txl_LtypeEntry *lt = (txl_LtypeEntry *)entry;
  bool w = dxf_In.warnings != 0;
  if (!(seen & SEEN_NAME)) dxf__MissingText(DXR_CTX_N, EntryName, 2, "");
  if (!(seen & SEEN_FLAGS)) dxf__MissingInt(DXR_CTX_N, Flags, 70, 0);
  if (!(seen & SEEN_DESC)) dxf__MissingText(DXR_CTX_N, Description, 3, "");
  if (!(seen & SEEN_ALIGN)) {
    lt->alignment = 'A';
    dxf__MissingInt(DXR_CTX_N, Alignment, 72, 'A');
  }
  if (!(seen & SEEN_DASHES)) dxf__MissingInt(DXR_CTX_N, Dashes, 73, 0);
  if (!(seen & SEEN_LENGTH)) dxf__MissingReal(DXR_CTX_N, PatternLength, 40, 0.0);
  /* The dashes are those whose lengths were read; every dash has a kind
  ** (0 unless a group 74 gave one). */
  int32_t n = g_dash.lengths;
  if (lt->dash_count != n) {
    if (w) dxf__ReadError(DXR_CTX_N, DXR_DASH_COUNT, lt->dash_count, n);
    else dxf__CountDiffers(73, lt->dash_count, n);
    lt->dash_count = n;
  }
  MSG_ID st;
  for (int32_t k = g_dash.kinds; k < n; k++) {
    if ((st = dxf__GrowArray(lt, &lt->dash_kinds, (uint32_t)k, sizeof(int32_t)))) return st;
    lt->dash_kinds[k] = 0;
  }
  if ((st = dxf__ShrinkArray(lt, &lt->dash_lengths, (uint32_t)n, sizeof(double))) ||
      (st = dxf__ShrinkArray(lt, &lt->dash_kinds, (uint32_t)n, sizeof(int32_t))) ||
      (st = dxf__ShrinkArray(lt, &lt->complex, (uint32_t)lt->complex_count,
                             sizeof(txl_LtypeElement))))
    return st;
  return 0;
}

/* ---- Layers ------------------------------------------------------------------- */

int LayerGroup(void *entry, int32_t code, uint32_t *seen, MSG_ID *st)
{
  txl_LayerEntry *l = (txl_LayerEntry *)entry;
  const uint32_t bit = code == 70 ? SEEN_FLAGS : code == 62 ? SEEN_COLOUR : code == 6 ? SEEN_LTYPE : 0;
  if (*seen & bit) dxf__GivenAgain(code, dxf_In.line);
  switch (code) {
  case 70: *st = dxf__ReadInt(&l->flags), *seen |= SEEN_FLAGS; break;
  case 62: *st = dxf__ReadInt(&l->colour), *seen |= SEEN_COLOUR; break;
  case 6: *st = dxf__CopyText(l->ltype, sizeof l->ltype, DXR_CTX_N), *seen |= SEEN_LTYPE; break;
  default: return 0;
  }
  if (*st) *st = DXR_POSTED;
  return 1;
}

MSG_ID LayerFinish(void *entry, uint32_t seen)
{
  (void)entry;
  if (!(seen & SEEN_NAME)) dxf__MissingText(DXR_CTX_N, EntryName, 2, "");
  if (!(seen & SEEN_FLAGS)) dxf__MissingInt(DXR_CTX_N, Flags, 70, 0);
  if (!(seen & SEEN_COLOUR)) dxf__MissingInt(DXR_CTX_N, Colour, 62, 0);
  if (!(seen & SEEN_LTYPE)) dxf__MissingText(DXR_CTX_N, Ltype, 6, "");
  return 0;
}

const EntryKind kLtype = {TXL_TBL_LTYPE, "LTYPE", LtypeGroup, LtypeFinish};
const EntryKind kLayer = {TXL_TBL_LAYER, "LAYER", LayerGroup, LayerFinish};

/* ---- The frame ------------------------------------------------------------------ */

/* The groups of one entry, up to the next group 0 (pushed back). */
MSG_ID ReadEntry(const EntryKind &k, void *entry, int32_t number)
{
  txl_EntryPrefix *e = (txl_EntryPrefix *)entry;
  uint32_t seen = 0, hmask = 0;
  g_dash = DashState();
  for (;;) {
    int32_t code;
    MSG_ID st = 0;
    if (dxf__ReadCode(&code)) return DXR_POSTED;
    if (code == 0) {
      dxf__CheckHandle(TXL_RT_ENTRY(k.member), hmask, DXR_CTX_N);
      return k.finish(entry, seen) ? DXR_POSTED : dxf__PushBackGroup();
    }
    /* A dimension style's handle is its 105; its 5 names a block. */
    if (k.member == TXL_TBL_DIMSTYLE && code == 105) {
      st = dxf__ReadHandle(e->handle, &hmask);
      if (st) return DXR_POSTED;
      continue;
    }
    if (k.member == TXL_TBL_DIMSTYLE && code == 5) {
      if (!k.group(entry, code, &seen, &st)) st = dxf__OtherGroup(code);
      if (st) return DXR_POSTED;
      continue;
    }
    switch (code) {
    case 5: st = dxf__ReadHandle(e->handle, &hmask); break;
    case 2:
      /* A second name: the next entry's, its group 0 lost. */
      if (seen & SEEN_NAME) {
        st = dxf__NextLine() ? DXR_POSTED : dxf__TwoItems("a name (group 2)");
        break;
      }
      /* Names of blocks, layers and UCS that a name field cannot hold
      ** whole are kept apart, as the records that name them find them. */
      if (k.member == TXL_TBL_LAYER || k.member == TXL_TBL_UCS || k.member == TXL_TBL_BLOCK_RECORD)
        st = dxf__CopyName(e->name, k.member == TXL_TBL_LAYER ? DXR_NAMES_LAYER
                                    : k.member == TXL_TBL_UCS ? DXR_NAMES_UCS : DXR_NAMES_BLOCK,
                           DXR_CTX_N);
      else
        st = dxf__CopyText(e->name, TXL_NAME_LEN, DXR_CTX_N);
      seen |= SEEN_NAME;
      break;
    case 100: st = dxf__SubclassMarker(); break;
    case 999: st = dxf__SkipValue(); break;
    case 1001:
      st = dxf__PushBackGroup();
      if (!st) st = dxf__ReadExtendedData(&e->xdata, entry, number);
      break;
    default:
      if (!k.group(entry, code, &seen, &st)) st = dxf__OtherGroup(code);
      break;
    }
    if (st) return DXR_POSTED;
  }
}

/* Give an entry its pointer, without the record callback (the table
** record carries it).  An entry whose handle an earlier entry bore (an
** entry given twice) is read without it, as an item is. */
MSG_ID InsertEntry(void *entry, MDA_PTR *out)
{
  dxf_InputState &in = dxf_In;
  txl_EntryPrefix *e = (txl_EntryPrefix *)entry;
  if (e->handle[0]) {
    try {
      if (!in.entry_handles.insert(e->handle).second) {
        dxf__ReadError(0, DXR_DUPLICATE_HANDLE, in.base.c_str(), e->handle, in.record_line);
        e->handle[0] = '\0';
      }
    } catch (...) {
      dxf__DropItem(entry);
      return dxf__ReadError(0, DXR_NO_MAP_ENTRY);
    }
  }
  MDA_PTR p = MDA_NULL_PTR;
  if (dxf__InsertRecord(0, entry, nullptr, &p)) {
    dxf__DropItem(entry);
    return DXR_POSTED;
  }
  dxf_In.stats.records++;
  if (mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p) != 0) return dxf__ReadError(DXR_CTX_N, DXR_NO_MEMORY);
  *out = p;
  return 0;
}

MSG_ID ReadTable(const EntryKind &k)
{
  dxf_InputState &in = dxf_In;
  /* Entities read before this table keep unresolved names until the
  ** names are resolved again at the end. */
  if (in.entities_read > 0) in.late_tables = 1;
  int32_t table_line = in.table_line;
  void *rec;
  MSG_ID st = dxf__NewItem(TXL_RT_TABLE(k.member), DXR_CTX_T, &rec);
  if (st) return st;
  txl_TableRec *t = (txl_TableRec *)rec;
  dxf__ClearExtendedData(&t->xdata);
  strcpy(t->name, k.keyword);
  uint32_t hmask = 0;
  /* Each entry's name, pointer and start line. */
  struct Named {
    std::string name;
    MDA_PTR ptr;
    int32_t line;
  };
  std::vector<Named> names;
  int32_t n = 0;
  /* The head, up to its first entry: its handle, subclass markers and
  ** count, and what a later release adds (the owner, an application's
  ** groups, a DIMSTYLE table's own list); each group read by its code as
  ** an entry's is, what the head does not take passed over and told. */
  /* A STYLE table numbers its entries by the groups read at its level
  ** from the first group after the head of release 12 (its handle,
  ** markers and count), comments included: a file without handles names
  ** text styles so. */
  bool counted = false, head = true;
  dxf_TableCodes = 0;
  for (;;) {
    int32_t code;
    const int32_t comments = dxf_CommentsPassed;
    if (dxf__ReadCode(&code)) {
      st = DXR_POSTED;
      break;
    }
    if (head && code != 0 && code != 90 && code != 100 && code != 5 && code != 70) {
      head = false;
      dxf_TableCodes++;
    } else if (!head) {
      dxf_TableCodes += (dxf_CommentsPassed - comments) + (code != 0 ? 1 : 0);
    }
    if (code == 0) {
      st = dxf__PushBackGroup();
      break;
    }
    if (code == 999 || code == 90) {
      if (dxf__SkipValue()) st = DXR_POSTED;
    } else if (code == 100) {
      if (dxf__SubclassMarker()) st = DXR_POSTED;
    } else if (code == 5) {
      if (dxf__ReadHandle(t->handle, &hmask)) st = DXR_POSTED;
    } else if (code == 70) {
      /* A hint only: the entries are counted as they come. */
      if (counted) dxf__GivenAgain(code, in.line);
      counted = true;
      head = false;
      if (dxf__ReadCount(&t->count)) st = DXR_POSTED;
    } else if (code == 1001) {
      st = dxf__PushBackGroup();
      if (!st) st = dxf__ReadExtendedData(&t->xdata, t, 0);
    } else if (dxf__OtherGroup(code)) {
      st = DXR_POSTED;
    }
    if (st) break;
  }
  /* The entries. */
  while (!st) {
    int32_t code;
    int32_t comments = dxf_CommentsPassed;
    if (dxf__ReadCode(&code)) {
      st = DXR_POSTED;
      break;
    }
    dxf_TableCodes += 1 + (dxf_CommentsPassed - comments);
    if (code == 0) {
      if (dxf__NextLine()) {
        st = DXR_POSTED;
        break;
      }
      if (dxf__WordIs("ENDTAB")) break;
      if (dxf__BreaksItem()) {
        st = dxf__ReadError(0, DXR_NOT_CLOSED, "table", k.keyword, table_line, "ENDTAB");
        break;
      }
      if (!dxf__WordIs(k.keyword)) {
        st = dxf__UnexpectedGroup0(DXR_CTX_T);
        break;
      }
      in.entry_line = in.line > 1 ? in.line - 1 : 1;
      void *entry;
      if ((st = dxf__GrowArray(t, &t->entries, (uint32_t)n, sizeof(MDA_PTR))) ||
          (st = dxf__NewItem(TXL_RT_ENTRY(k.member), DXR_CTX_T, &entry)))
        break;
      dxf__ClearExtendedData(&((txl_EntryPrefix *)entry)->xdata);
      MDA_PTR p = MDA_NULL_PTR;
      if ((st = ReadEntry(k, entry, n + 1))) {
        dxf__DropItem(entry);
        break;
      }
      std::string name = ((txl_EntryPrefix *)entry)->name;
      const int32_t entry_line = in.entry_line;
      if ((st = InsertEntry(entry, &p))) break;
      t->entries[n++] = p;
      try {
        names.push_back({std::move(name), p, entry_line});
      } catch (...) {
        st = dxf__ReadError(0, DXR_NO_MAP_ENTRY);
      }
    } else if (code == 999) {
      if (dxf__SkipValue()) st = DXR_POSTED;
    } else if (code == 1001) {
      st = dxf__PushBackGroup();
      if (!st) st = dxf__ReadExtendedData(&t->xdata, t, 0);
    } else if (dxf__OtherGroup(code)) {
      st = DXR_POSTED;
    }
  }
  if (!st) {
    t->count = n;
    st = dxf__ShrinkArray(t, &t->entries, (uint32_t)n, sizeof(MDA_PTR));
  }
  if (st) {
    /* A table that is not whole leaves none of its entries behind. */
    for (int32_t i = 0; i < n; i++) mda_DeleteEntity(0, t->entries[i]);
    in.stats.records -= n;
    dxf__DropItem(t);
    return DXR_POSTED;
  }
  in.record_line = table_line;
  dxf__CheckHandle(TXL_RT_TABLE(k.member), hmask, DXR_CTX_T);
  dxf__FinishRecord(t->handle, &t->start_line, hmask);
  MDA_PTR p = MDA_NULL_PTR;
  if ((st = dxf__EndItem(t, t->handle, &p))) return DXR_POSTED;
  /* The first entry of a name is the one names resolve to; a later one
  ** (in this table or another of its kind) is told.  Not the tiles of one
  ** viewport configuration, which share their name, nor text styles:
  ** drawings of other programs hold two STYLE entries of one name (and a
  ** shape file's have none), as their DWG files hold two such records; a
  ** block record is told with its BLOCK. */
  const bool once = k.member != TXL_TBL_VPORT && k.member != TXL_TBL_STYLE && k.member != TXL_TBL_BLOCK_RECORD;
  const bool mapped = k.member == TXL_TBL_LAYER || k.member == TXL_TBL_LTYPE;
  auto &map = k.member == TXL_TBL_LAYER ? in.layers : in.ltypes;
  /* The last name looked up may be in this table. */
  if (mapped) (k.member == TXL_TBL_LAYER ? in.last_layer_ok : in.last_ltype_ok) = 0;
  try {
    for (auto &e : names) {
      if (once && !e.name.empty() && !dxf__FirstOfName(k.member, e.name, e.line)) continue;
      if (mapped) map.emplace(std::move(e.name), e.ptr);
    }
  } catch (...) {
    return dxf__ReadError(0, DXR_NO_MAP_ENTRY);
  }
  return 0;
}

}  // namespace

int32_t dxf_TableCodes;

MSG_ID dxf__ReadTableOf(const dxf_EntryKind *kind) { return ReadTable(*kind); }
MSG_ID dxf__ReadLtypeTable(void) { return ReadTable(kLtype); }
MSG_ID dxf__ReadLayerTable(void) { return ReadTable(kLayer); }
