/*
** dxw_object.cpp -- the OBJECTS section: the dictionary, group and
** multiline-style writers, and the default objects a version-13 file
** needs when the drawing has none.
*/
#include <cstring>

#include "dxf/dxw_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

// Emits dictionaries, groups and multiline styles as DXF group lines, and can build a small linked
// set of these objects in the drawing database. Each writer locks its record, passes it to a body
// function that stops at the first failed line, and then unlocks it whatever the outcome. The
// default objects have to be made before the objects part is walked for output, because that walk
// finds them there like the drawing's own.
#define TRY(x) do { if (x) return DXW_LINE_FAILED; } while (0)

/* Each reactor in its own brackets; then the owner (group 330 outside
** the brackets), which readers of version-13 files take from there: the
** first reactor, which is the object's owning dictionary. */
static MSG_ID dxf__PutReactors(int32_t count, const MDA_PTR *reactors)
{
  // A null list writes nothing, even with a positive count. Reactors A and B give 102, 330 A, 102,
  // then 102, 330 B, 102, and last the bare 330 A.
  for (int32_t i = 0; reactors && i < count; i++) {
    TRY(dxf__Text(102, "{ACAD_REACTORS"));
    TRY(dxf__PutRefGroup(330, reactors[i]));
    TRY(dxf__Text(102, "}"));
  }
  if (reactors && count > 0) TRY(dxf__PutRefGroup(330, reactors[0]));
  return 0;
}

// No count group goes before the references, so the reader has to gather them by their repeated
// code.
static MSG_ID dxf__PutRefs(int32_t code, int32_t count, const MDA_PTR *list)
{
  for (int32_t i = 0; list && i < count; i++) TRY(dxf__PutRefGroup(code, list[i]));
  return 0;
}

// root selects which of the two entry arrays is read, since root and other entries are different
// types. It must agree with the kind of record behind ptr.
static MSG_ID dxf__DictionaryBody(MDA_PTR ptr, const txl_DictionaryRec *d, int root)
{
  TRY(dxf__Text(0, "DICTIONARY"));
  TRY(dxf__PutHandleGroup(d->p.handle, ptr));
  TRY(dxf__PutReactors(d->reactor_count, d->reactors));
  TRY(dxf__PutRefs(340, d->hard_count, d->hard));
  TRY(dxf__Text(100, "AcDbDictionary"));
  if (d->name[0]) TRY(dxf__Text(3, d->name));
  for (int32_t i = 0; i < d->entry_count; i++) {
    if (root && d->entries.root) {
      TRY(dxf__Text(3, d->entries.root[i].name));
      TRY(dxf__PutRefGroup(350, d->entries.root[i].ptr));
    } else if (!root && d->entries.other) {
      TRY(dxf__Text(3, d->entries.other[i].name));
      TRY(dxf__PutRefGroup(350, d->entries.other[i].ptr));
    }
  }
  // The owner list opens with its count in group 90, so the whole block, count included, is left
  // out when there is nothing to list.
  if (d->owner_count > 0 && d->owners) {
    TRY(dxf__Int(90, d->owner_count));
    for (int32_t i = 0; i < d->owner_count; i++) {
      TRY(dxf__Text(300, d->owners[i].name));
      TRY(dxf__PutRefGroup(360, d->owners[i].ptr));
    }
  }
  return dxf__PutXData(&d->p.xdata, 0);
}

// A lock failure goes back with its own status, while a failed line or unlock becomes
// DXW_LINE_FAILED. The body is a separate function so that its early returns cannot skip the
// unlock.
static MSG_ID dxf__WriteDict(MDA_PTR ptr, int root)
{
  txl_DictionaryRec *d;
  MSG_ID st = dxf__LockRecord(ptr, (void **)&d);
  if (st) return st;
  st = dxf__DictionaryBody(ptr, d, root);
  if (mda_UnlockEntity(0, ptr)) st = DXW_LINE_FAILED;
  return st ? DXW_LINE_FAILED : 0;
}

MSG_ID dxf__WriteRootDictionary(MDA_PTR ptr) { return dxf__WriteDict(ptr, 1); }
MSG_ID dxf__WriteDictionary(MDA_PTR ptr) { return dxf__WriteDict(ptr, 0); }

// The name goes before the reactors here, unlike in the other two bodies, where it follows the 100
// marker. An empty name is left out, but an empty description is still written.
static MSG_ID dxf__GroupBody(MDA_PTR ptr, const txl_GroupRec *g)
{
  TRY(dxf__Text(0, "GROUP"));
  TRY(dxf__PutHandleGroup(g->p.handle, ptr));
  if (g->name[0]) TRY(dxf__Text(2, g->name));
  TRY(dxf__PutReactors(g->reactor_count, g->reactors));
  TRY(dxf__Text(100, "AcDbGroup"));
  TRY(dxf__Text(300, g->description));
  TRY(dxf__Int(70, g->unnamed));
  TRY(dxf__Int(71, g->selectable));
  TRY(dxf__PutRefs(340, g->member_count, g->members));
  return dxf__PutXData(&g->p.xdata, 0);
}

MSG_ID dxf__WriteGroup(MDA_PTR ptr)
{
  txl_GroupRec *g;
  MSG_ID st = dxf__LockRecord(ptr, (void **)&g);
  if (st) return st;
  st = dxf__GroupBody(ptr, g);
  if (mda_UnlockEntity(0, ptr)) st = DXW_LINE_FAILED;
  return st ? DXW_LINE_FAILED : 0;
}

static MSG_ID dxf__MlineStyleBody(MDA_PTR ptr, const txl_MlineStyleRec *s)
{
  TRY(dxf__Text(0, "MLINESTYLE"));
  TRY(dxf__PutHandleGroup(s->p.handle, ptr));
  TRY(dxf__PutReactors(s->reactor_count, s->reactors));
  TRY(dxf__PutRefs(340, s->hard_count, s->hard));
  TRY(dxf__Text(100, "AcDbMlineStyle"));
  if (s->name[0]) TRY(dxf__Text(2, s->name));
  TRY(dxf__Int(70, s->flags));
  TRY(dxf__Text(3, s->description));
  TRY(dxf__Int(62, s->fill_colour));
  TRY(dxf__Real(51, s->start_angle));
  TRY(dxf__Real(52, s->end_angle));
  // Count and elements are written together or not at all, so group 71 never announces elements
  // from a null array.
  if (s->element_count != 0 && s->elements) {
    TRY(dxf__Int(71, s->element_count));
    for (int32_t i = 0; i < s->element_count; i++) {
      TRY(dxf__Real(49, s->elements[i].offset));
      TRY(dxf__Int(62, s->elements[i].colour));
      TRY(dxf__Text(6, s->elements[i].ltype));
    }
  }
  return dxf__PutXData(&s->p.xdata, 0);
}

MSG_ID dxf__WriteMlineStyle(MDA_PTR ptr)
{
  txl_MlineStyleRec *s;
  MSG_ID st = dxf__LockRecord(ptr, (void **)&s);
  if (st) return st;
  st = dxf__MlineStyleBody(ptr, s);
  if (mda_UnlockEntity(0, ptr)) st = DXW_LINE_FAILED;
  return st ? DXW_LINE_FAILED : 0;
}

/* ---- Default objects ---- */

#define CHECK(x) do { MSG_ID st_ = (x); if (st_) return st_; } while (0)

/* A one-pointer array hung on a record, the pointer set as a child. */
static MSG_ID dxf__OneRef(void *rec, MDA_PTR parent, MDA_PTR child, MDA_PTR **field)
{
  // rec is the locked record that the array is allocated on, and parent is the database pointer to
  // that same record. The caller sets the matching count itself.
  CHECK(mda_AllocMemory(0, rec, sizeof(MDA_PTR), field));
  return mda_SetPtrField(parent, child, &(*field)[0]);
}

MSG_ID dxf__AddDefaultObjects(void)
{
  int model = dxf_Out.model;
  txl_DictionaryRec *r, *g, *m;
  txl_MlineStyleRec *s;
  MDA_PTR rp, gp, mp, sp;
  // All four exist before any linking, because the links run both ways: the root's entries point
  // to the dictionaries, and their reactors point back to the root.
  CHECK(mda_CreateEntity(0, model, TXL_RT_ROOTDICT, (void **)&r, &rp));
  CHECK(mda_CreateEntity(0, model, TXL_RT_DICTIONARY, (void **)&g, &gp));
  CHECK(mda_CreateEntity(0, model, TXL_RT_DICTIONARY, (void **)&m, &mp));
  CHECK(mda_CreateEntity(0, model, TXL_RT_MLINESTYLE, (void **)&s, &sp));

  r->entry_count = 2;
  CHECK(mda_AllocMemory(0, r, 2 * sizeof(txl_RootDictEntry), &r->entries.root));
  strcpy(r->entries.root[0].name, "ACAD_GROUP");
  strcpy(r->entries.root[1].name, "ACAD_MLINESTYLE");
  CHECK(mda_SetPtrField(rp, gp, &r->entries.root[0].ptr));
  CHECK(mda_SetPtrField(rp, mp, &r->entries.root[1].ptr));

  g->reactor_count = 1;
  // The reactor is the owning dictionary, which dxf__PutReactors repeats as the owner reference.
  // The style below names the multiline-style dictionary in the same way.
  CHECK(dxf__OneRef(g, gp, rp, &g->reactors));

  m->entry_count = 1;
  CHECK(mda_AllocMemory(0, m, sizeof(txl_DictEntry), &m->entries.other));
  strcpy(m->entries.other[0].name, "STANDARD");
  CHECK(mda_SetPtrField(mp, sp, &m->entries.other[0].ptr));
  m->reactor_count = 1;
  CHECK(dxf__OneRef(m, mp, rp, &m->reactors));

  strcpy(s->name, "STANDARD");
  s->start_angle = s->end_angle = 90.0;
  s->element_count = 2;
  CHECK(mda_AllocMemory(0, s, 2 * sizeof(txl_MlineStyleElement), &s->elements));
  for (int i = 0; i < 2; i++) {
    s->elements[i].offset = 0.5;
    s->elements[i].colour = 256;
    strcpy(s->elements[i].ltype, "BYLAYER");
  }
  s->reactor_count = 1;
  CHECK(dxf__OneRef(s, sp, mp, &s->reactors));

  const MDA_PTR made[] = {rp, gp, mp, sp};
  for (MDA_PTR p : made) CHECK(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p));
  // Appending waits until every record is linked and unlocked, so a failure on the way leaves none
  // of the four in the objects part.
  for (MDA_PTR p : made) dxf__AppendToPart(DXF_PART_OBJECTS, p);
  return 0;
}
