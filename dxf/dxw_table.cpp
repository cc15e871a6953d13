/*
** dxw_table.cpp -- the TABLES section writers: one frame (head, entries,
** ENDTAB) and the groups of each of the nine table kinds.
*/
#include <cstring>

#include "dxf/dxw_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"

// Writes symbol tables as DXF groups, driven by one descriptor row per table kind. The section's
// walk asks dxf__TableWriter for a function, which finds the row and runs the common frame: table
// head, entries in array order, ENDTAB. Each entry gets a common start of keyword, handle,
// markers, name and flags, and then the row's callback adds the groups of its kind. Handles come
// from kept text or are produced for version 13, and references to entries must follow the same
// choice to match.
#define TRY(x) do { if (x) return DXW_LINE_FAILED; } while (0)

// Receives an entry that the caller holds locked, and writes what comes between the flags and the
// extended data. The callback casts the pointer to its own entry type, so a row must pair the
// right function with the right member.
typedef MSG_ID (*dxf_EntryGroups)(const void *entry);

/* A reference to a STYLE entry by pointer: the entry's own handle, which
** STYLE entries draw by their key. */
static MSG_ID dxf__PutStyleRef(int32_t code, MDA_PTR ptr)
{
  if (dxf_Out.keep_handles) return dxf__PutRefGroup(code, ptr);
  int family, member;
  dxf__PtrType(ptr, &family, &member);
  txl_StyleEntry *s;
  // The lock is the last test, so nothing is held when this falls back to the plain reference, be
  // it for another kind of entry or for a failed lock.
  if (family != TXL_FAM_ENTRY || member != TXL_TBL_STYLE || mda_LockEntity(0, ptr, (void **)&s) != 0)
    return dxf__PutRefGroup(code, ptr);
  // The key is copied out because the record must not be read once it is unlocked.
  int32_t key = s->key, h;
  mda_UnlockEntity(0, ptr);
  if (dxf__StyleEntryHandle(ptr, key, &h)) return DXW_LINE_FAILED;
  return dxf__Hex(code, h);
}

static MSG_ID dxf__LtypeGroups(const void *e)
{
  const txl_LtypeEntry *t = (const txl_LtypeEntry *)e;
  TRY(dxf__Text(3, t->description));
  TRY(dxf__Int(72, t->alignment));
  // A count without an array becomes 0, which keeps group 73 equal to the number of 49 groups that
  // follow.
  int32_t n = t->dash_count > 0 && t->dash_lengths ? t->dash_count : 0;
  TRY(dxf__Int(73, n));
  TRY(dxf__Real(40, t->pattern_length));
  for (int32_t i = 0; i < n; i++) {
    TRY(dxf__Real(49, t->dash_lengths[i]));
    // Older versions take the bare dash lengths; the element groups from 74 on belong to version
    // 13.
    if (!dxf__IsV13()) continue;
    // dash_kinds holds 1-based positions in the complex array, with 0 for a plain dash: a value of
    // 2 picks complex[1]. A value outside 1 to complex_count is written as a plain dash.
    int32_t k = t->dash_kinds ? t->dash_kinds[i] : 0;
    if (k <= 0 || k > t->complex_count || !t->complex) {
      TRY(dxf__Int(74, 0));
      continue;
    }
    const txl_LtypeElement *c = &t->complex[k - 1];
    TRY(dxf__Int(74, 1));
    TRY(dxf__Int(75, c->shape));
    // Goes through dxf__PutStyleRef so that the handle written here equals the one on the STYLE
    // entry itself.
    TRY(dxf__PutStyleRef(340, c->style));
    TRY(dxf__Real(46, c->scale));
    TRY(dxf__Real(50, c->rotation));
    TRY(dxf__Real(44, c->xoffset));
    TRY(dxf__Real(45, c->yoffset));
  }
  return 0;
}

static MSG_ID dxf__LayerGroups(const void *e)
{
  const txl_LayerEntry *t = (const txl_LayerEntry *)e;
  TRY(dxf__Int(62, t->colour));
  return dxf__Text(6, t->ltype);
}

static MSG_ID dxf__StyleGroups(const void *e)
{
  const txl_StyleEntry *t = (const txl_StyleEntry *)e;
  TRY(dxf__Real(40, t->height));
  TRY(dxf__Real(41, t->width));
  TRY(dxf__Real(50, t->oblique));
  TRY(dxf__Int(71, t->generation));
  TRY(dxf__Real(42, t->last_height));
  TRY(dxf__Text(3, t->font));
  return dxf__Text(4, t->bigfont);
}

static MSG_ID dxf__ViewGroups(const void *e)
{
  const txl_ViewEntry *t = (const txl_ViewEntry *)e;
  TRY(dxf__Real(40, t->height));
  TRY(dxf__Point(10, t->centre, 2));
  TRY(dxf__Real(41, t->width));
  TRY(dxf__Point(11, t->direction, 3));
  TRY(dxf__Point(12, t->target, 3));
  TRY(dxf__Real(42, t->lens));
  TRY(dxf__Real(43, t->front_clip));
  TRY(dxf__Real(44, t->back_clip));
  TRY(dxf__Real(50, t->twist));
  return dxf__Int(71, t->view_mode);
}

static MSG_ID dxf__UcsGroups(const void *e)
{
  const txl_UcsEntry *t = (const txl_UcsEntry *)e;
  TRY(dxf__Point(10, t->origin, 3));
  TRY(dxf__Point(11, t->xaxis, 3));
  return dxf__Point(12, t->yaxis, 3);
}

static MSG_ID dxf__VportGroups(const void *e)
{
  const txl_VportEntry *t = (const txl_VportEntry *)e;
  TRY(dxf__Point(10, t->lower_left, 2));
  TRY(dxf__Point(11, t->upper_right, 2));
  TRY(dxf__Point(12, t->centre, 2));
  TRY(dxf__Point(13, t->snap_base, 2));
  TRY(dxf__Point(14, t->snap_spacing, 2));
  TRY(dxf__Point(15, t->grid_spacing, 2));
  TRY(dxf__Point(16, t->direction, 3));
  TRY(dxf__Point(17, t->target, 3));
  const double reals[] = {t->height, t->aspect, t->lens, t->front_clip, t->back_clip};
  // The codes come from the array positions: height is 40, aspect 41, lens 42, front clip 43 and
  // back clip 44. Reordering the array would move values to other codes.
  for (int i = 0; i < 5; i++) TRY(dxf__Real(40 + i, reals[i]));
  TRY(dxf__Real(50, t->snap_angle));
  TRY(dxf__Real(51, t->twist));
  // Status and id are left out when they are zero, unlike the other fields of this entry.
  if (t->status != 0) TRY(dxf__Int(68, t->status));
  if (t->id != 0) TRY(dxf__Int(69, t->id));
  const int32_t ints[] = {t->view_mode, t->circle_zoom, t->fast_zoom, t->ucs_icon,
                          t->snap,      t->grid,        t->snap_style, t->snap_isopair};
  // Runs from 71 for view_mode to 78 for snap_isopair.
  for (int i = 0; i < 8; i++) TRY(dxf__Int(71 + i, ints[i]));
  return 0;
}

// Stands in for kinds with nothing beyond the common groups, so dxf__WriteEntry can call through
// the row without a null test.
static MSG_ID dxf__NoGroups(const void *e)
{
  (void)e;
  return 0;
}

/* The STYLE entry of a text-style key, or null: with kept handles a
** DIMSTYLE names its text style by the handle text that entry keeps.
** The tables part is being walked by the section, so its walk position
** is put back afterwards. */
static MDA_PTR dxf__StyleByKey(int32_t key)
{
  // This walk moves the same cursor that dxf__WriteTables is using. If it were not restored, a
  // STYLE table found ahead of the current DIMSTYLE table would send the outer loop back to tables
  // already written.
  MDA_PTR saved = dxf_Out.sort->cursor[DXF_PART_TABLES], p, found = MDA_NULL_PTR;
  int failed = 0;
  dxf__RewindPart(DXF_PART_TABLES);
  // The found test comes first, so the walk stops at the first match without stepping further.
  while (MDA_PTR_IS_NULL(found) && mda_NextEntity(dxf_Out.sort, DXF_PART_TABLES, &p) == 0) {
    int family, member;
    dxf__PtrType(p, &family, &member);
    txl_TableRec *t;
    if (family != TXL_FAM_TABLE || member != TXL_TBL_STYLE) continue;
    if (mda_LockEntity(0, p, (void **)&t) != 0) {
      // A record that cannot be locked does not end the search; it is noted, and its pending
      // message is dropped after the walk.
      failed = 1;
      continue;
    }
    for (int32_t i = 0; t->entries && i < t->count && MDA_PTR_IS_NULL(found); i++) {
      txl_StyleEntry *s;
      if (mda_LockEntity(0, t->entries[i], (void **)&s) != 0) {
        failed = 1;
        continue;
      }
      if (s->key == key) found = t->entries[i];
      mda_UnlockEntity(0, t->entries[i]);
    }
    mda_UnlockEntity(0, p);
  }
  if (failed) msg_DiscardPending();  /* the lock failures the walk stepped over */
  dxf_Out.sort->cursor[DXF_PART_TABLES] = saved;
  return found;
}

// Writes runs of consecutive codes from arrays, so a value's code is the run's start plus its
// position, and the loop bounds must equal the array lengths. Version 13 adds two more runs and
// the text-style reference.
static MSG_ID dxf__DimstyleGroups(const void *e)
{
  const txl_DimstyleEntry *t = (const txl_DimstyleEntry *)e;
  const char *texts[] = {t->dimpost, t->dimapost, t->dimblk, t->dimblk1, t->dimblk2};
  // Codes 3 to 7, written even when the text is empty.
  for (int i = 0; i < 5; i++) TRY(dxf__Text(3 + i, texts[i]));
  const double r1[] = {t->dimscale, t->dimasz, t->dimexo, t->dimdli, t->dimexe,
                       t->dimrnd,   t->dimdle, t->dimtp,  t->dimtm};
  for (int i = 0; i < 9; i++) TRY(dxf__Real(40 + i, r1[i]));
  const double r2[] = {t->dimtxt, t->dimcen, t->dimtsz, t->dimaltf,
                       t->dimlfac, t->dimtvp, t->dimtfac, t->dimgap};
  // Codes 140 to 147, so dimgap, the eighth value, is 147.
  for (int i = 0; i < 8; i++) TRY(dxf__Real(140 + i, r2[i]));
  const int32_t i1[] = {t->dimtol, t->dimlim, t->dimtih, t->dimtoh,
                        t->dimse1, t->dimse2, t->dimtad, t->dimzin};
  for (int i = 0; i < 8; i++) TRY(dxf__Int(71 + i, i1[i]));
  const int32_t i2[] = {t->dimalt, t->dimaltd, t->dimtofl, t->dimsah, t->dimtix,
                        t->dimsoxd, t->dimclrd, t->dimclre, t->dimclrt};
  // Codes 170 to 178, ending with dimclrt.
  for (int i = 0; i < 9; i++) TRY(dxf__Int(170 + i, i2[i]));
  if (!dxf__IsV13()) return 0;
  const int32_t i3[] = {t->dimunit, t->dimdec, t->dimtdec, t->dimaltu, t->dimalttd, t->dimaunit};
  for (int i = 0; i < 6; i++) TRY(dxf__Int(270 + i, i3[i]));
  const int32_t i4[] = {t->dimjust, t->dimsd1, t->dimsd2, t->dimtolj, t->dimtzin,
                        t->dimaltz, t->dimalttz, t->dimfit, t->dimupt};
  // Codes 280 to 288; dimfit, at position 7, is 287.
  for (int i = 0; i < 9; i++) TRY(dxf__Int(280 + i, i4[i]));
  // When no STYLE entry has this key, control goes on to the handle derived from the key, so group
  // 340 is written either way.
  if (dxf_Out.keep_handles) {
    MDA_PTR style = dxf__StyleByKey(t->style_key);
    if (!MDA_PTR_IS_NULL(style)) return dxf__PutRefGroup(340, style);
  }
  int32_t h;
  if (dxf__KeyHandle(t->style_key, &h)) return DXW_LINE_FAILED;
  return dxf__Hex(340, h);
}

// Describes how one table kind differs from the rest; what is common to them stays in
// dxf__WriteTable and dxf__WriteEntry.
typedef struct dxf_TableKind {
  int member;
  const char *keyword;
  // Handle of the table head, used when handles are not kept from the drawing. The rows must not
  // share a value.
  int32_t fixed_handle;       /* version 13 */
  // Group code for an entry's handle: 5, except for DIMSTYLE, which uses 105. The table head uses
  // 5 for every kind.
  int32_t handle_code;
  const char *marker;         /* the kind's record marker */
  dxf_EntryGroups groups;
} dxf_TableKind;

// Rows are found by member, so their order has no effect on the output. A new kind needs a row
// here, a writer function and a case in dxf__TableWriter.
static const dxf_TableKind dxf__TableKinds[] = {
  {TXL_TBL_LTYPE, "LTYPE", 5, 5, "AcDbLinetypeTableRecord", dxf__LtypeGroups},
  {TXL_TBL_LAYER, "LAYER", 2, 5, "AcDbLayerTableRecord", dxf__LayerGroups},
  {TXL_TBL_STYLE, "STYLE", 3, 5, "AcDbTextStyleTableRecord", dxf__StyleGroups},
  {TXL_TBL_VIEW, "VIEW", 6, 5, "AcDbViewTableRecord", dxf__ViewGroups},
  {TXL_TBL_UCS, "UCS", 7, 5, "AcDbUCSTableRecord", dxf__UcsGroups},
  {TXL_TBL_VPORT, "VPORT", 8, 5, "AcDbViewportTableRecord", dxf__VportGroups},
  {TXL_TBL_APPID, "APPID", 9, 5, "AcDbRegAppTableRecord", dxf__NoGroups},
  {TXL_TBL_DIMSTYLE, "DIMSTYLE", 10, 105, "AcDbDimStyleTableRecord", dxf__DimstyleGroups},
  {TXL_TBL_BLOCK_RECORD, "BLOCK_RECORD", 1, 5, "AcDbBlockTableRecord", dxf__NoGroups},
};

static const dxf_TableKind *dxf__FindKind(int member)
{
  for (const dxf_TableKind &k : dxf__TableKinds)
    if (k.member == member) return &k;
  return nullptr;
}

/* The entry's handle: kept text, or (version 13) its own handle --
** by key for STYLE, remembered under the entry's pointer for every kind,
** so references to the entry agree with it. */
static MSG_ID dxf__PutEntryHandle(const dxf_TableKind *k, MDA_PTR ptr, const void *entry)
{
  const txl_EntryPrefix *p = (const txl_EntryPrefix *)entry;
  if (dxf_Out.keep_handles) {
    // An entry without kept text gets no handle group at all; none is made up for it.
    if (!p->handle[0]) return 0;
    return dxf__PutKeptHandle(k->handle_code, p->handle);
  }
  if (!dxf__IsV13()) return 0;
  int32_t h;
  if (k->member == TXL_TBL_STYLE) {
    if (dxf__StyleEntryHandle(ptr, ((const txl_StyleEntry *)entry)->key, &h))
      return DXW_LINE_FAILED;
  } else if (dxf__RecordHandle(ptr, &h)) {
    return DXW_LINE_FAILED;
  }
  return dxf__Hex(k->handle_code, h);
}

// The extended data is told the entry's position counted from 1, as 0 is what the table head
// passes: the entry at index 0 gives 1. A failed lock returns its own status, which
// dxf__WriteTable tells apart from a failed line.
static MSG_ID dxf__WriteEntry(const dxf_TableKind *k, MDA_PTR ptr, int32_t index)
{
  void *e;
  MSG_ID st = dxf__LockRecord(ptr, &e);
  if (st) return st;
  const txl_EntryPrefix *p = (const txl_EntryPrefix *)e;
  /* Every kind's flags word follows the prefix, except STYLE's, which
  ** has the style key first. */
  const int32_t *flags = (const int32_t *)((const char *)e + sizeof(txl_EntryPrefix));
  // Reading just past the prefix would give the style key instead of the flags.
  if (k->member == TXL_TBL_STYLE) flags = &((const txl_StyleEntry *)e)->flags;
  st = dxf__Text(0, k->keyword);
  if (!st) st = dxf__PutEntryHandle(k, ptr, e);
  // The or of two calls yields 1 on failure, not a status; the last line turns any nonzero value
  // into DXW_LINE_FAILED.
  if (!st && dxf__IsV13())
    st = dxf__Text(100, "AcDbSymbolTableRecord") || dxf__Text(100, k->marker);
  if (!st) st = dxf__Text(2, p->name) || dxf__Int(70, *flags);
  if (!st) st = k->groups(e);
  if (!st) st = dxf__PutXData(&p->xdata, index + 1);
  mda_UnlockEntity(0, ptr);
  return st ? DXW_LINE_FAILED : 0;
}

static MSG_ID dxf__WriteTable(const dxf_TableKind *k, MDA_PTR ptr)
{
  txl_TableRec *t;
  MSG_ID st = dxf__LockRecord(ptr, (void **)&t);
  if (st) return st;
  st = dxf__Text(0, "TABLE") || dxf__Text(2, t->name);
  if (!st) {
    // Kept text wins in both versions. The fixed handle is used for version 13 alone, so an older
    // file without kept handles has none on its table heads.
    if (dxf_Out.keep_handles) {
      if (t->handle[0]) st = dxf__PutKeptHandle(5, t->handle);
    } else if (dxf__IsV13()) {
      st = dxf__Hex(5, k->fixed_handle);
    }
  }
  if (!st && dxf__IsV13()) st = dxf__Text(100, "AcDbSymbolTable");
  if (!st) st = dxf__Int(70, t->count);
  if (!st && dxf__IsV13() && t->xdata.count > 0) st = dxf__PutXData(&t->xdata, 0);
  for (int32_t i = 0; !st && t->entries && i < t->count; i++) {
    st = dxf__WriteEntry(k, t->entries[i], i);
    // This status can only come from an entry that could not be locked. It is passed on unchanged,
    // after the table has been unlocked.
    if (st && st != DXW_LINE_FAILED) {
      mda_UnlockEntity(0, ptr);
      return st;
    }
  }
  // Written only after every entry has succeeded, so a broken table is not closed as if it were
  // complete.
  if (!st) st = dxf__Text(0, "ENDTAB");
  mda_UnlockEntity(0, ptr);
  return st ? DXW_LINE_FAILED : 0;
}

// The section calls a writer with a pointer alone, so each kind needs a function of its own that
// fixes the member.
#define DXF_TABLE_WRITER(fn, member) \
  static MSG_ID fn(MDA_PTR ptr) { return dxf__WriteTable(dxf__FindKind(member), ptr); }
DXF_TABLE_WRITER(dxf__WriteLtypeTable, TXL_TBL_LTYPE)
DXF_TABLE_WRITER(dxf__WriteLayerTable, TXL_TBL_LAYER)
DXF_TABLE_WRITER(dxf__WriteStyleTable, TXL_TBL_STYLE)
DXF_TABLE_WRITER(dxf__WriteViewTable, TXL_TBL_VIEW)
DXF_TABLE_WRITER(dxf__WriteUcsTable, TXL_TBL_UCS)
DXF_TABLE_WRITER(dxf__WriteVportTable, TXL_TBL_VPORT)
DXF_TABLE_WRITER(dxf__WriteAppIdTable, TXL_TBL_APPID)
DXF_TABLE_WRITER(dxf__WriteDimStyleTable, TXL_TBL_DIMSTYLE)
DXF_TABLE_WRITER(dxf__WriteBlockRecordTable, TXL_TBL_BLOCK_RECORD)

dxf_EntityWriter dxf__TableWriter(int member)
{
  // A null result is an answer, not an error here: the caller reports the kind and goes on to the
  // next table.
  switch (member) {
  case TXL_TBL_LTYPE: return dxf__WriteLtypeTable;
  case TXL_TBL_LAYER: return dxf__WriteLayerTable;
  case TXL_TBL_STYLE: return dxf__WriteStyleTable;
  case TXL_TBL_VIEW: return dxf__WriteViewTable;
  case TXL_TBL_UCS: return dxf__WriteUcsTable;
  case TXL_TBL_VPORT: return dxf__WriteVportTable;
  case TXL_TBL_APPID: return dxf__WriteAppIdTable;
  case TXL_TBL_DIMSTYLE: return dxf__WriteDimStyleTable;
  case TXL_TBL_BLOCK_RECORD: return dxf__WriteBlockRecordTable;
  }
  return nullptr;
}
