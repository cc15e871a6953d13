/*
** dxw_v13.cpp -- the version-13 pre-pass: the tables the drawing lacks,
** the standard entries of the tables it has, and the default objects;
** and, in both versions, the application of the mark of a block without
** a second name.  Everything made here belongs to the drawing database
** and stays there.
*/
#include <cstring>

#include "dxf/dxw_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

// Completes the drawing database before output, so that the section writers find the tables,
// entries and objects that version 13 needs. A scan turns the tables present into a bit mask; a
// missing kind is built whole, and some present kinds are topped up. Children are filled, unlocked
// and then linked into a slot of their parent, which stays locked meanwhile because the slot lies
// in its entry array. New tables and blocks join their sorted part last. The searches rewind
// shared cursors, so none of this may run in the middle of a walk over the tables or blocks part.
#define CHECK(x) do { MSG_ID st_ = (x); if (st_) return st_; } while (0)

// Indexed by table kind, so the empty strings at 0 and 7 hold the places of numbers without a
// table.
static const char *const dxf__TableNames[] = {
  "", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "VPORT", "", "APPID", "DIMSTYLE", "BLOCK_RECORD",
};

/* Mask bit of a table kind: 1 LTYPE ... 32 VPORT, 64 APPID, 128 DIMSTYLE,
** 256 BLOCK_RECORD (kind 7 has none). */
static uint32_t dxf__MaskBit(int member)
{
  if (member >= 1 && member <= 6) return 1u << (member - 1);
  // Shifting by two less closes the gap at 7: kind 6 gives 1 << 5 = 32 and kind 8 gives 1 << 6 =
  // 64.
  if (member >= 8 && member <= 10) return 1u << (member - 2);
  return 0;
}

/* A new entry of kind n, locked, named. */
static MSG_ID dxf__NewEntry(int n, const char *name, void **rec, MDA_PTR *ptr)
{
  CHECK(mda_CreateEntity(0, dxf_Out.model, TXL_RT_ENTRY(n), rec, ptr));
  txl_EntryPrefix *p = (txl_EntryPrefix *)*rec;
  p->xref_index = -1;
  // A longer name is cut to TXL_ENTRY_NAME_LEN - 1 bytes, leaving the final byte of the field
  // untouched.
  strncpy(p->name, name, TXL_ENTRY_NAME_LEN - 1);
  return 0;
}

static void dxf__FillLtype(txl_LtypeEntry *t, const char *description)
{
  strncpy(t->description, description, sizeof t->description - 1);
  // Stored as the character's code, which the LTYPE writer puts out as an integer, 65, in group
  // 72.
  t->alignment = 'A';
}

// Sets the defaults that have a value of their own; the other fields stay as the new record came.
// key ties the dimension style to a text style and ends up in group 340.
static void dxf__FillDimstyle(txl_DimstyleEntry *d, int32_t key)
{
  d->dimscale = 1.0; d->dimasz = 0.18; d->dimexo = 0.0625; d->dimdli = 0.38; d->dimexe = 0.18;
  d->dimtxt = 0.18; d->dimcen = 0.09; d->dimaltf = 25.4; d->dimlfac = 1.0; d->dimtfac = 1.0;
  d->dimgap = 0.09;
  d->dimtih = 1; d->dimtoh = 1; d->dimaltd = 2;
  d->dimunit = 2; d->dimdec = 4; d->dimtdec = 4; d->dimaltu = 2; d->dimalttd = 2;
  d->dimtolj = 1; d->dimfit = 3;
  d->style_key = key;
}

/* A new BLOCK record of a space block, appended to the blocks part. */
static MSG_ID dxf__NewSpaceBlock(const char *name, MDA_PTR *out)
{
  txl_BlockRec *b;
  CHECK(mda_CreateEntity(0, dxf_Out.model, TXL_RT_BLOCK, (void **)&b, out));
  strcpy(b->name, name);
  strcpy(b->name2, name);
  // Comes before the header assignments, so that the layer, linetype and colour given below are
  // what remains.
  txl_InitEntityHeader(&b->p.eh);
  strcpy(b->p.eh.ltype, "CONTINUOUS");
  strcpy(b->p.eh.layer, "0");
  b->p.eh.colour = 7;
  b->p.eh.paperspace = 1;
  CHECK(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, *out));
  // The block joins the part only once it is filled and unlocked, so the BLOCKS section will write
  // it along with the drawing's own.
  dxf__AppendToPart(DXF_PART_BLOCKS, *out);
  return 0;
}

/* Fill a new entry of kind n by its default; key is the text-style key
** that a DIMSTYLE names. */
static MSG_ID dxf__MakeDefaultEntry(int n, const char *name, int32_t key, MDA_PTR block,
                                   MDA_PTR table, MDA_PTR *slot)
{
  // The switch covers the kinds that need more than a name; an APPID entry passes through with the
  // name alone. block matters to BLOCK_RECORD and key to DIMSTYLE, and other kinds ignore them.
  void *rec;
  MDA_PTR ptr;
  CHECK(dxf__NewEntry(n, name, &rec, &ptr));
  switch (n) {
  case TXL_TBL_LTYPE:
    dxf__FillLtype((txl_LtypeEntry *)rec, strcmp(name, "CONTINUOUS") == 0 ? "Solid line" : "");
    break;
  case TXL_TBL_LAYER: {
    txl_LayerEntry *l = (txl_LayerEntry *)rec;
    l->colour = 7;
    strcpy(l->ltype, "CONTINUOUS");
    break;
  }
  case TXL_TBL_STYLE: {
    txl_StyleEntry *s = (txl_StyleEntry *)rec;
    // The same number that dxf__AddDefaultTables assumes when the drawing has no STYLE table, so a
    // default DIMSTYLE refers to this entry.
    s->key = 1;
    s->width = 1.0;
    s->last_height = 0.1;
    strcpy(s->font, "txt");
    break;
  }
  case TXL_TBL_VPORT: {
    txl_VportEntry *v = (txl_VportEntry *)rec;
    // The viewport covers the unit square, from 0 to 1 both ways, which puts its centre at 0.5.
    v->upper_right[0] = v->upper_right[1] = 1.0;
    v->centre[0] = v->centre[1] = 0.5;
    v->snap_spacing[0] = v->snap_spacing[1] = 1.0;
    v->direction[2] = 1.0;
    v->height = 1.0;
    v->aspect = 1.785461;
    v->lens = 50.0;
    v->circle_zoom = 100;
    v->fast_zoom = 1;
    v->ucs_icon = 1;
    break;
  }
  case TXL_TBL_DIMSTYLE:
    dxf__FillDimstyle((txl_DimstyleEntry *)rec, key);
    break;
  case TXL_TBL_BLOCK_RECORD: {
    MSG_ID st = mda_SetPtrField(ptr, block, &((txl_BlockRecordEntry *)rec)->block);
    // Handled by hand because CHECK would return with the new entry still locked.
    if (st) {
      mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ptr);
      return st;
    }
    break;
  }
  }
  CHECK(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ptr));
  // slot points into the table's entry array, so the caller must keep the table locked, and the
  // array must not grow, until this returns.
  return mda_SetPtrField(table, ptr, slot);
}

/* A new table of kind n with room for count entries, locked; left
** unlocked when its entry array cannot be had. */
static MSG_ID dxf__NewTable(int n, int32_t count, txl_TableRec **t, MDA_PTR *ptr)
{
  CHECK(mda_CreateEntity(0, dxf_Out.model, TXL_RT_TABLE(n), (void **)t, ptr));
  strcpy((*t)->name, dxf__TableNames[n]);
  (*t)->count = count;
  MSG_ID st = 0;
  // A table without entries gets no array, which the walks over entries allow for by testing the
  // pointer.
  if (count > 0) st = mda_AllocMemory(0, *t, (uint32_t)(count * sizeof(MDA_PTR)), &(*t)->entries);
  if (st) mda_UnlockEntity(MDA_UNLOCK_MODIFIED, *ptr);
  return st;
}

static MSG_ID dxf__FinishTable(MDA_PTR ptr)
{
  CHECK(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ptr));
  dxf__AppendToPart(DXF_PART_TABLES, ptr);
  return 0;
}

/* The entries of a new table of kind n (locked, in hand). */
static MSG_ID dxf__MakeEntries(int n, int32_t style_key, txl_TableRec *t, MDA_PTR tp)
{
  static const char *const ltypes[] = {"BYLAYER", "BYBLOCK", "CONTINUOUS"};
  switch (n) {
  case TXL_TBL_LTYPE:
    for (int i = 0; i < 3; i++) CHECK(dxf__MakeDefaultEntry(n, ltypes[i], 0, 0, tp, &t->entries[i]));
    break;
  case TXL_TBL_LAYER:
  case TXL_TBL_STYLE:
  case TXL_TBL_VPORT:
  case TXL_TBL_APPID:
  case TXL_TBL_DIMSTYLE: {
    const char *name = n == TXL_TBL_LAYER ? "0" : n == TXL_TBL_VPORT ? "*ACTIVE"
                       : n == TXL_TBL_APPID ? DXF_DEFAULT_APPID : DXF_DEFAULT_STYLE;
    // The style key is passed for all five kinds, but DIMSTYLE alone makes use of it.
    CHECK(dxf__MakeDefaultEntry(n, name, style_key, 0, tp, &t->entries[0]));
    break;
  }
  case TXL_TBL_BLOCK_RECORD: {
    // Slots 0 and 1 are held for model and paper space, and the drawing's blocks follow. Three
    // blocks make a count of 5: they fill slots 2 to 4, and the spaces then fill 0 and 1.
    int32_t blocks = t->count - 2;
    dxf__RewindPart(DXF_PART_BLOCKS);
    MDA_PTR b;
    for (int32_t i = 2; i < blocks + 2 && mda_NextEntity(dxf_Out.sort, DXF_PART_BLOCKS, &b) == 0; i++) {
      txl_BlockRec *br;
      CHECK(mda_LockEntity(0, b, (void **)&br));
      char name[TXL_NAME_LEN];
      // The name is copied while the block is locked, since it is used after the unlock. The last
      // byte is forced to zero so that a name filling the field still ends.
      memcpy(name, br->name, sizeof name);
      name[TXL_NAME_LEN - 1] = '\0';
      mda_UnlockEntity(0, b);
      CHECK(dxf__MakeDefaultEntry(n, name, 0, b, tp, &t->entries[i]));
    }
    dxf__RewindPart(DXF_PART_BLOCKS);
    const char *spaces[] = {DXF_MODEL_SPACE, DXF_PAPER_SPACE};
    for (int i = 0; i < 2; i++) {
      MDA_PTR block;
      // Done after the walk, because this appends to the same blocks part that the walk was
      // reading.
      CHECK(dxf__NewSpaceBlock(spaces[i], &block));
      CHECK(dxf__MakeDefaultEntry(n, spaces[i], 0, block, tp, &t->entries[i]));
    }
    break;
  }
  default:  /* VIEW, UCS: empty tables */
    break;
  }
  return 0;
}

static MSG_ID dxf__MakeTable(int n, int32_t style_key)
{
  int32_t count = 0;
  switch (n) {
  case TXL_TBL_LTYPE: count = 3; break;
  case TXL_TBL_LAYER:
  case TXL_TBL_STYLE:
  case TXL_TBL_VPORT:
  case TXL_TBL_APPID:
  case TXL_TBL_DIMSTYLE: count = 1; break;
  // The two extra places are for the model and paper space records. dxf__MakeEntries takes them
  // off again, so the two numbers must change together.
  case TXL_TBL_BLOCK_RECORD: count = dxf__PartCount(DXF_PART_BLOCKS) + 2; break;
  default: break;
  }
  txl_TableRec *t;
  MDA_PTR tp;
  CHECK(dxf__NewTable(n, count, &t, &tp));
  /* A failure among the entries still leaves the table unlocked: a record
  ** left locked would stay in memory and block its deletion. */
  MSG_ID st = dxf__MakeEntries(n, style_key, t, tp);
  if (st) {
    mda_UnlockEntity(MDA_UNLOCK_MODIFIED, tp);
    return st;
  }
  return dxf__FinishTable(tp);
}

/* The first (or last) table of kind n in the tables part, or null. */
static MDA_PTR dxf__FindTable(int n, int last)
{
  MDA_PTR p, found = MDA_NULL_PTR;
  // The cursor is left at the start of the part on return, not where it stood before.
  // dxf__StyleByKey does restore it, as it is called during a walk.
  dxf__RewindPart(DXF_PART_TABLES);
  while (mda_NextEntity(dxf_Out.sort, DXF_PART_TABLES, &p) == 0) {
    int family, member;
    dxf__PtrType(p, &family, &member);
    if (family == TXL_FAM_TABLE && member == n) {
      found = p;
      if (!last) break;
    }
  }
  dxf__RewindPart(DXF_PART_TABLES);
  return found;
}

/* Index of the entry named name (compared over len bytes), or -1. */
static int32_t dxf__FindEntry(const txl_TableRec *t, const char *name, size_t len)
{
  // A length that takes in the terminating zero asks for an exact match; a shorter one would
  // accept any name with that beginning. An entry that cannot be locked counts as no match, and a
  // null array gives -1.
  for (int32_t i = 0; t->entries && i < t->count; i++) {
    txl_EntryPrefix *e;
    if (mda_LockEntity(0, t->entries[i], (void **)&e) != 0) continue;
    int same = strncmp(e->name, name, len) == 0;
    mda_UnlockEntity(0, t->entries[i]);
    if (same) return i;
  }
  return -1;
}

/* Grow a table's entry array by one slot; the new slot's address. */
static MSG_ID dxf__GrowTable(txl_TableRec *t, MDA_PTR **slot)
{
  // The count goes up only after the memory is obtained, so a failure leaves it as it was. The
  // array may move, so slot addresses taken before an earlier growth must not be used again.
  uint32_t bytes = (uint32_t)((t->count + 1) * sizeof(MDA_PTR));
  if (t->entries) CHECK(mda_ReallocMemory(0, t, t->entries, bytes, &t->entries));
  else CHECK(mda_AllocMemory(0, t, bytes, &t->entries));
  *slot = &t->entries[t->count++];
  return 0;
}

static MSG_ID dxf__CompleteLtypes(void)
{
  // The caller has seen the LTYPE bit in the mask, so a table of this kind is there to be found.
  MDA_PTR tp = dxf__FindTable(TXL_TBL_LTYPE, 0);
  txl_TableRec *t;
  CHECK(mda_LockEntity(MDA_LOCK_WRITE, tp, (void **)&t));
  static const char *const names[] = {"BYLAYER", "BYBLOCK", "CONTINUOUS"};
  // Each length is the name plus its terminating zero: BYLAYER has 7 letters and is compared over
  // 8 bytes, so BYLAYER2 does not match.
  static const size_t lens[] = {8, 8, 11};
  int added = 0;
  for (int i = 0; i < 3; i++) {
    if (dxf__FindEntry(t, names[i], lens[i]) >= 0) continue;
    MDA_PTR *slot;
    MSG_ID st = dxf__GrowTable(t, &slot);
    if (!st) st = dxf__MakeDefaultEntry(TXL_TBL_LTYPE, names[i], 0, 0, tp, slot);
    if (st) {
      mda_UnlockEntity(MDA_UNLOCK_MODIFIED, tp);
      return st;
    }
    /* Entries appended here all carry the solid-line description. */
    txl_LtypeEntry *e;
    // If this second lock fails, the entry simply keeps the description it was created with; the
    // new linetype is still valid.
    if (mda_LockEntity(MDA_LOCK_WRITE, *slot, (void **)&e) == 0) {
      strcpy(e->description, "Solid line");
      mda_UnlockEntity(MDA_UNLOCK_MODIFIED, *slot);
    }
    added = 1;
  }
  // The table is marked as modified only when an entry was added.
  return mda_UnlockEntity(added ? MDA_UNLOCK_MODIFIED : 0, tp);
}

// Gives the key of the first entry of the first STYLE table, or 0 when that table is empty or a
// lock fails.
static int32_t dxf__FirstStyleKey(void)
{
  MDA_PTR tp = dxf__FindTable(TXL_TBL_STYLE, 0);
  txl_TableRec *t;
  int32_t key = 0;
  if (mda_LockEntity(0, tp, (void **)&t) != 0) return 0;
  txl_StyleEntry *s;
  if (t->count > 0 && t->entries && mda_LockEntity(0, t->entries[0], (void **)&s) == 0) {
    key = s->key;
    mda_UnlockEntity(0, t->entries[0]);
  }
  mda_UnlockEntity(0, tp);
  return key;
}

static MSG_ID dxf__CompleteDimstyles(int32_t key)
{
  // Takes the last DIMSTYLE table, where the other searches in this code take the first of their
  // kind.
  MDA_PTR tp = dxf__FindTable(TXL_TBL_DIMSTYLE, 1);
  txl_TableRec *t;
  CHECK(mda_LockEntity(MDA_LOCK_WRITE, tp, (void **)&t));
  MSG_ID st = 0;
  if (t->count <= 0) {
    // Growing works from the count, so a negative one has to be cleared first: -1 would ask for 0
    // bytes and give a slot before the array.
    t->count = 0;
    MDA_PTR *slot;
    st = dxf__GrowTable(t, &slot);
    if (!st) st = dxf__MakeDefaultEntry(TXL_TBL_DIMSTYLE, DXF_DEFAULT_STYLE, key, 0, tp, slot);
  }
  MSG_ID un = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, tp);
  // The earlier failure is the one reported; the unlock status counts only when the work itself
  // succeeded.
  return st ? st : un;
}

static MSG_ID dxf__CompleteBlockRecords(void)
{
  MDA_PTR tp = dxf__FindTable(TXL_TBL_BLOCK_RECORD, 0);
  txl_TableRec *t;
  CHECK(mda_LockEntity(MDA_LOCK_WRITE, tp, (void **)&t));
  const char *spaces[] = {DXF_MODEL_SPACE, DXF_PAPER_SPACE};
  MSG_ID st = 0;
  for (int i = 0; i < 2 && !st; i++) {
    if (dxf__FindEntry(t, spaces[i], 13) >= 0) continue;
    MDA_PTR block, *slot;
    // The block is made before its table entry, because the entry is filled with a pointer to it.
    st = dxf__NewSpaceBlock(spaces[i], &block);
    if (!st) st = dxf__GrowTable(t, &slot);
    if (!st) st = dxf__MakeDefaultEntry(TXL_TBL_BLOCK_RECORD, spaces[i], 0, block, tp, slot);
  }
  MSG_ID un = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, tp);
  return st ? st : un;
}

MSG_ID dxf__AddDefaultTables(uint32_t mask)
{
  int32_t style_key = 1;
  // Bit 4 is STYLE, kind 3. With a table present, its first key is taken; without one, the key is
  // 1, as on the STYLE entry built in the loop.
  if (mask & 4) style_key = dxf__FirstStyleKey();
  static const int order[] = {TXL_TBL_LTYPE, TXL_TBL_LAYER, TXL_TBL_STYLE, TXL_TBL_VIEW,
                              TXL_TBL_UCS, TXL_TBL_VPORT, TXL_TBL_APPID, TXL_TBL_DIMSTYLE,
                              TXL_TBL_BLOCK_RECORD};
  for (int n : order) {
    uint32_t bit = dxf__MaskBit(n);
    // A table that is present is left alone unless it is one of the three kinds below: an existing
    // LAYER or VPORT table, for example, gets no added entries.
    if (!(mask & bit)) CHECK(dxf__MakeTable(n, style_key));
    else if (n == TXL_TBL_LTYPE) CHECK(dxf__CompleteLtypes());
    else if (n == TXL_TBL_DIMSTYLE) CHECK(dxf__CompleteDimstyles(style_key));
    else if (n == TXL_TBL_BLOCK_RECORD) CHECK(dxf__CompleteBlockRecords());
  }
  return 0;
}

MSG_ID dxf__PrepareVersion13(void)
{
  uint32_t mask = 0;
  MDA_PTR p;
  dxf__RewindPart(DXF_PART_TABLES);
  while (mda_NextEntity(dxf_Out.sort, DXF_PART_TABLES, &p) == 0) {
    int family, member;
    dxf__PtrType(p, &family, &member);
    // Several tables of one kind set the same bit, and a kind without a bit adds 0.
    if (family == TXL_FAM_TABLE) mask |= dxf__MaskBit(member);
  }
  dxf__RewindPart(DXF_PART_TABLES);
  dxf__AddDefaultTables(mask);
  dxf__RewindPart(DXF_PART_OBJECTS);
  // Four is the number of objects that dxf__AddDefaultObjects makes; with that many or more, the
  // part is left as it is.
  if (dxf__PartCount(DXF_PART_OBJECTS) < 4) {
    dxf__AddDefaultObjects();
    dxf__RewindPart(DXF_PART_OBJECTS);
  }
  return 0;
}

/* Whether a block of the blocks part bears the mark of no second name. */
static int dxf__AnyNoNameMark(void)
{
  int any = 0;
  MDA_PTR p;
  dxf__RewindPart(DXF_PART_BLOCKS);
  while (!any && mda_NextEntity(dxf_Out.sort, DXF_PART_BLOCKS, &p) == 0) {
    txl_BlockRec *b;
    // A block that cannot be locked is passed over and does not count as marked.
    if (mda_LockEntity(0, p, (void **)&b) != 0) continue;
    any = txl_WantsNoNameMark(b);
    mda_UnlockEntity(0, p);
  }
  dxf__RewindPart(DXF_PART_BLOCKS);
  return any;
}

MSG_ID dxf__RegisterMarkApp(void)
{
  // With no marked block the database is not touched, so the application is registered only when
  // the file will need it.
  if (!dxf__AnyNoNameMark()) return 0;
  MDA_PTR tp = dxf__FindTable(TXL_TBL_APPID, 0);
  if (MDA_PTR_IS_NULL(tp)) {
    CHECK(dxf__MakeTable(TXL_TBL_APPID, 0));
    // dxf__MakeTable does not hand back the new table, so it is looked up again. It already holds
    // the default application, and the mark's own entry is added after that one.
    tp = dxf__FindTable(TXL_TBL_APPID, 0);
  }
  txl_TableRec *t;
  CHECK(mda_LockEntity(MDA_LOCK_WRITE, tp, (void **)&t));
  MSG_ID st = 0;
  int added = 0;
  // sizeof counts the terminating zero, so the whole name has to match and not just its beginning.
  if (dxf__FindEntry(t, TXL_SECOND_NAME_APP, sizeof TXL_SECOND_NAME_APP) < 0) {
    MDA_PTR *slot;
    st = dxf__GrowTable(t, &slot);
    if (!st) st = dxf__MakeDefaultEntry(TXL_TBL_APPID, TXL_SECOND_NAME_APP, 0, 0, tp, slot);
    added = 1;
  }
  MSG_ID un = mda_UnlockEntity(added ? MDA_UNLOCK_MODIFIED : 0, tp);
  return st ? st : un;
}
