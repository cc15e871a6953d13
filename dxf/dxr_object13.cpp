/*
** dxr_object13.cpp -- the readers of the OBJECTS section: the root and
** the other dictionaries with their named entries, GROUP with its
** members, MLINESTYLE with its elements.  Handle references (330, 340,
** 350, 360) become record pointers as they are read; a handle not read
** yet gets the pointer its record will take.
*/
#include <cstring>

#include "dxf/dxr_v13items.h"

namespace {

/* A text value of an object, at most 31 characters. */
MSG_ID Text(char *field) { return dxf__CopyText(field, TXL_NAME_LEN, DXR_CTX_E) ? DXR_POSTED : 0; }

/* One more reference at the end of a list of count pointers hung on the
** record; a handle too long to be one is refused and not stored. */
MSG_ID Reference(void *record, MDA_PTR **list, int32_t *count, MDA_PTR *last = nullptr)
{
  // The line of the reference is noted before the handle and its pointer are worked out. Entry
  // does the same for the references of a dictionary.
  dxf_In.ref_line = dxf_In.line;
  char h[TXL_HANDLE_LEN];
  int ok;
  if (dxf__CopyHandle(h, &ok)) return DXR_POSTED;
  MDA_PTR p = MDA_NULL_PTR;
  // A refused handle is no failure: 0 goes back with the list and its count as they were, and the
  // caller reads the next group.
  if (!ok) return 0;
  if (dxf__HandleToPointer(h, &p)) return DXR_POSTED;
  if (last) {
    *last = p;
    return 0;
  }
  // The room is asked for with the old count, and the count rises only once the pointer is stored.
  // A failure here leaves the count matching what the list holds.
  if (dxf__GrowArray(record, list, (uint32_t)*count, sizeof(MDA_PTR))) return DXR_POSTED;
  (*list)[(*count)++] = p;
  return 0;
}

/* The frame's last steps of an object. */
MSG_ID Finish(void *record, uint32_t hmask)
{
  // The cast holds only because each record handed in begins with a txl_ObjectPrefix; a new kind
  // of object must keep that prefix first.
  txl_ObjectPrefix *o = (txl_ObjectPrefix *)record;
  // The handle is checked here because only now have all groups been read: hmask is filled by
  // Handle when a group 5 comes, and stays 0 without one.
  dxf__CheckHandle(o->rh.type, hmask, DXR_CTX_O);
  dxf__FinishRecord(o->handle, &o->start_line, hmask);
  MDA_PTR p = MDA_NULL_PTR;
  return dxf__EndItem(record, o->handle, &p) ? DXR_POSTED : 0;
}

// Reads the value of group 5 into the prefix and marks hmask, which Finish needs later for its
// handle steps.
MSG_ID Handle(txl_ObjectPrefix *o, uint32_t *hmask)
{
  return dxf__ReadHandle(o->handle, hmask) ? DXR_POSTED : 0;
}

MSG_ID XData(txl_ObjectPrefix *o)
{
  // The caller has already taken the 1001 that opens the extended data, so it is given back for
  // dxf__ReadExtendedData to read from its start.
  if (dxf__PushBackGroup()) return DXR_POSTED;
  return dxf__ReadExtendedData(&o->xdata, o, 0) ? DXR_POSTED : 0;
}

/* ---- MLINESTYLE ------------------------------------------------------------------- */

enum { MS_NAME = 1, MS_DESC = 2, MS_START = 4, MS_END = 8, MS_FILL = 16, MS_FLAGS = 32 };

// Reads in two stages because codes change meaning: 62 is the fill colour in the head but the
// colour of an element after a 49. hmask and seen are filled for the checks the caller makes
// afterwards.
MSG_ID MlineStyleGroups(txl_MlineStyleRec *m, uint32_t *hmask, uint32_t *seen)
{
  int32_t code;
  MSG_ID st = 0;
  bool counted = false;
  /* The head, up to its 71 or the first group not its own. */
  for (bool head = true; head && !st;) {
    if (dxf__ReadCode(&code)) return DXR_POSTED;
    const uint32_t bit = code == 2 ? MS_NAME : code == 3 ? MS_DESC : code == 51 ? MS_START
                         : code == 52 ? MS_END : code == 62 ? MS_FILL : code == 70 ? MS_FLAGS : 0;
    // Codes without a bit of their own give 0 and never count as repeated. A repeated head group
    // is told, then read as usual, so the later value stands.
    if (*seen & bit) dxf__GivenAgain(code, dxf_In.line);
    switch (code) {
    // The comma binds looser than the assignment: st takes the result of Text, and the bit is set
    // in either case. A failure still ends the loop through st.
    case 2: st = Text(m->name), *seen |= MS_NAME; break;
    case 3: st = Text(m->description), *seen |= MS_DESC; break;
    case 5: st = Handle(&m->p, hmask); break;
    case 51: st = dxf__ReadReal(&m->start_angle), *seen |= MS_START; break;
    case 52: st = dxf__ReadReal(&m->end_angle), *seen |= MS_END; break;
    case 62: st = dxf__ReadInt(&m->fill_colour), *seen |= MS_FILL; break;
    case 70: st = dxf__ReadInt(&m->flags), *seen |= MS_FLAGS; break;
    case 330: st = Reference(m, &m->reactors, &m->reactor_count); break;
    case 340: st = Reference(m, &m->hard, &m->hard_count); break;
    case 100: st = dxf__SubclassMarker(); break;
    case 90: case 102: case 999: st = dxf__SkipValue(); break;
    // A 71 ends the head and makes its count one to be compared later; without a 71 there is
    // nothing to compare.
    case 71: st = dxf__ReadCount(&m->element_count), head = false, counted = true; break;
    // The group is given back so that the loop below reads it again and judges it by its own
    // rules. A 49 or the closing 0 comes this way when there is no 71.
    default: st = dxf__PushBackGroup(), head = false; break;
    }
  }
  if (st) return DXR_POSTED;
  /* The elements: a 49 opens one, the 62 and 6 right after it are its. */
  bool open = false;
  // Counts the elements really read. While the loop runs, m->element_count still holds the number
  // from 71, so the array must be grown by n.
  int32_t n = 0;
  for (;;) {
    if (dxf__ReadCode(&code)) return DXR_POSTED;
    // Fetched anew on each pass, since growing the array may move it; a pointer kept from an
    // earlier pass could be stale.
    txl_MlineStyleElement *e = open ? &m->elements[n - 1] : nullptr;
    if (e && code == 62) st = dxf__ReadInt(&e->colour);
    else if (e && code == 6) st = Text(e->ltype);
    else {
      // Any group but 62 or 6 closes the element. After 49, 62, 6 both values belong to it; after
      // 49, 102, 62 the 62 goes to dxf__OtherGroup instead.
      open = false;
      switch (code) {
      case 0:
        // The count read wins over the count given: with 71 saying 3 and two 49 groups, the
        // difference is told and element_count becomes 2, which the later Shrink relies on.
        if (counted) dxf__CountDiffers(71, m->element_count, n);
        m->element_count = n;
        return dxf__PushBackGroup() ? DXR_POSTED : 0;
      case 49:
        if (dxf__GrowArray(m, &m->elements, (uint32_t)n, sizeof(txl_MlineStyleElement)))
          return DXR_POSTED;
        e = &m->elements[n++];
        memset(e, 0, sizeof *e);
        // An element without a 6 of its own keeps this default line type; a following 6 overwrites
        // it.
        memcpy(e->ltype, dxf_DefaultLtype, sizeof dxf_DefaultLtype);
        e->ltype_ptr = MDA_NULL_PTR;
        st = dxf__ReadReal(&e->offset);
        open = true;
        break;
      case 100: st = dxf__SubclassMarker(); break;
      case 102: case 999: st = dxf__SkipValue(); break;
      case 1001: st = XData(&m->p); break;
      default: st = dxf__OtherGroup(code); break;
      }
    }
    if (st) return DXR_POSTED;
  }
}

/* ---- GROUP ---------------------------------------------------------------------------- */

enum { GR_NAME = 1, GR_DESC = 2, GR_UNNAMED = 4, GR_SELECTABLE = 8 };

// Groups are taken in any order up to the next 0, which is given back because ItemStart in the
// section loop expects to read it. A repeated single value replaces the earlier one, while each
// 330 or 340 adds to its list.
MSG_ID GroupGroups(txl_GroupRec *g, uint32_t *hmask, uint32_t *seen)
{
  for (;;) {
    int32_t code;
    MSG_ID st = 0;
    if (dxf__ReadCode(&code)) return DXR_POSTED;
    switch (code) {
    case 0: return dxf__PushBackGroup() ? DXR_POSTED : 0;
    case 3: st = Text(g->name), *seen |= GR_NAME; break;
    case 300: st = Text(g->description), *seen |= GR_DESC; break;
    case 5: st = Handle(&g->p, hmask); break;
    case 70: st = dxf__ReadInt(&g->unnamed), *seen |= GR_UNNAMED; break;
    case 71: st = dxf__ReadInt(&g->selectable), *seen |= GR_SELECTABLE; break;
    case 330: st = Reference(g, &g->reactors, &g->reactor_count); break;
    case 340: st = Reference(g, &g->members, &g->member_count); break;
    case 100: st = dxf__SubclassMarker(); break;
    case 102: case 999: st = dxf__SkipValue(); break;
    case 1001: st = XData(&g->p); break;
    default: st = dxf__OtherGroup(code); break;
    }
    if (st) return DXR_POSTED;
  }
}

/* ---- DICTIONARY ------------------------------------------------------------------------ */

/* An entry {pending name, reference} at the end of the soft-owner (350)
** or hard-owner (360) entries. */
MSG_ID Entry(txl_DictionaryRec *d, bool root, int32_t code, const char *name)
{
  MDA_PTR p = MDA_NULL_PTR;
  char h[TXL_HANDLE_LEN];
  int ok;
  dxf_In.ref_line = dxf_In.line;
  if (dxf__CopyHandle(h, &ok)) return DXR_POSTED;
  if (!ok) return 0;
  if (dxf__HandleToPointer(h, &p)) return DXR_POSTED;
  // The code picks the list before root does: a 360 goes to owners in either kind of dictionary.
  // Only the other entries differ in layout between root and the rest.
  if (code == 360) {
    if (dxf__GrowArray(d, &d->owners, (uint32_t)d->owner_count, sizeof(txl_DictEntry)))
      return DXR_POSTED;
    txl_DictEntry &e = d->owners[d->owner_count++];
    strcpy(e.name, name);
    e.ptr = p;
  } else if (root) {
    if (dxf__GrowArray(d, &d->entries.root, (uint32_t)d->entry_count, sizeof(txl_RootDictEntry)))
      return DXR_POSTED;
    txl_RootDictEntry &e = d->entries.root[d->entry_count++];
    // The whole field is cleared first, so the bytes after the name's end are zero too.
    memset(e.name, 0, sizeof e.name);
    strcpy(e.name, name);
    e.ptr = p;
  } else {
    if (dxf__GrowArray(d, &d->entries.other, (uint32_t)d->entry_count, sizeof(txl_DictEntry)))
      return DXR_POSTED;
    txl_DictEntry &e = d->entries.other[d->entry_count++];
    strcpy(e.name, name);
    e.ptr = p;
  }
  return 0;
}

MSG_ID DictionaryGroups(txl_DictionaryRec *d, bool root, uint32_t *hmask)
{
  // Lives across both loops, so a name read in the head still serves a reference after the 90. For
  // 3 "A", 350, 3 "B", 360, the entry A goes to entries and B to owners. The name stays until
  // another replaces it.
  char pending[TXL_NAME_LEN] = "";
  int32_t code;
  MSG_ID st = 0;
  /* The head, up to its 90 or the first group of the entries. */
  for (bool head = true; head && !st;) {
    if (dxf__ReadCode(&code)) return DXR_POSTED;
    switch (code) {
    case 0: return dxf__PushBackGroup() ? DXR_POSTED : 0;
    case 5: st = Handle(&d->p, hmask); break;
    case 330: st = Reference(d, &d->reactors, &d->reactor_count); break;
    case 340: st = Reference(d, &d->hard, &d->hard_count); break;
    case 350: st = Entry(d, root, 350, pending); break;
    case 3: st = Text(pending); break;
    case 90: {
      /* A hint: the entries are counted as they come. */
      int32_t hint;
      st = dxf__ReadCount(&hint);
      head = false;
      break;
    }
    case 100: st = dxf__SubclassMarker(); break;
    case 102: case 999: st = dxf__SkipValue(); break;
    // A 360, 300 or 1001 is not handled in the head; given back, it is read again by the second
    // loop, which knows them.
    default: st = dxf__PushBackGroup(), head = false; break;
    }
  }
  if (st) return DXR_POSTED;
  for (;;) {
    if (dxf__ReadCode(&code)) return DXR_POSTED;
    switch (code) {
    case 0: return dxf__PushBackGroup() ? DXR_POSTED : 0;
    case 3: case 300: st = Text(pending); break;
    case 350: case 360: st = Entry(d, root, code, pending); break;
    case 330: st = Reference(d, &d->reactors, &d->reactor_count); break;
    case 340: st = Reference(d, &d->hard, &d->hard_count); break;
    case 100: st = dxf__SubclassMarker(); break;
    case 102: case 999: st = dxf__SkipValue(); break;
    case 1001: st = XData(&d->p); break;
    default: st = dxf__OtherGroup(code); break;
    }
    if (st) return DXR_POSTED;
  }
}

/* Cut every list to its count once the object is whole. */
MSG_ID Shrink(void *record, void *field, int32_t count, size_t size)
{
  return dxf__ShrinkArray(record, field, (uint32_t)count, (uint32_t)size) ? DXR_POSTED : 0;
}

MSG_ID ReadDictionary(bool root)
{
  void *rec;
  // root chooses the record type here and the entry layout below; the two must agree, as both
  // layouts share d->entries.
  MSG_ID st = dxf__NewItem(root ? TXL_RT_ROOTDICT : TXL_RT_DICTIONARY, DXR_CTX_E, &rec);
  if (st) return st;
  txl_DictionaryRec *d = (txl_DictionaryRec *)rec;
  dxf__ClearExtendedData(&d->p.xdata);
  uint32_t hmask = 0;
  // The steps run in order and stop at the first that fails, leaving its code in st. The lists are
  // cut only after all groups are in, when the counts are final.
  if ((st = DictionaryGroups(d, root, &hmask)) ||
      (st = Shrink(d, &d->owners, d->owner_count, sizeof(txl_DictEntry))) ||
      (st = root ? Shrink(d, &d->entries.root, d->entry_count, sizeof(txl_RootDictEntry))
                 : Shrink(d, &d->entries.other, d->entry_count, sizeof(txl_DictEntry))) ||
      (st = Shrink(d, &d->hard, d->hard_count, sizeof(MDA_PTR))) ||
      (st = Shrink(d, &d->reactors, d->reactor_count, sizeof(MDA_PTR)))) {
    // Until Finish is reached, a failed record has to be dropped here.
    dxf__DropItem(d);
    return st;
  }
  return Finish(d, hmask);
}

}  // namespace

// The section loop calls its readers without arguments, so the choice of root is fixed in these
// two functions.
MSG_ID dxf__ReadRootDictionary(void) { return ReadDictionary(true); }
MSG_ID dxf__ReadDictionary(void) { return ReadDictionary(false); }

MSG_ID dxf__ReadGroup(void)
{
  void *rec;
  MSG_ID st = dxf__NewItem(TXL_RT_GROUP, DXR_CTX_E, &rec);
  if (st) return st;
  txl_GroupRec *g = (txl_GroupRec *)rec;
  dxf__ClearExtendedData(&g->p.xdata);
  // seen tells a group that was absent from one given as 0, which the field alone cannot show.
  uint32_t hmask = 0, seen = 0;
  if ((st = GroupGroups(g, &hmask, &seen)) ||
      (st = Shrink(g, &g->members, g->member_count, sizeof(MDA_PTR))) ||
      (st = Shrink(g, &g->reactors, g->reactor_count, sizeof(MDA_PTR)))) {
    dxf__DropItem(g);
    return st;
  }
  /* A name is asked for only when group 70 said 1. */
  if (!(seen & GR_NAME) && (seen & GR_UNNAMED) && g->unnamed == 1)
    dxf__MissingText(DXR_CTX_E, "group name", 3, "");
  if (!(seen & GR_DESC)) dxf__MissingText(DXR_CTX_E, "description", 300, "");
  // A 70 given as 0 sets its bit and passes silently; without any 70 the flag is told as missing,
  // and the name above is not asked for.
  if (!(seen & GR_UNNAMED)) dxf__MissingInt(DXR_CTX_E, "unnamed flag", 70, 0);
  if (!(seen & GR_SELECTABLE)) dxf__MissingInt(DXR_CTX_E, "selectable flag", 71, 0);
  return Finish(g, hmask);
}

MSG_ID dxf__ReadMlineStyle(void)
{
  void *rec;
  MSG_ID st = dxf__NewItem(TXL_RT_MLINESTYLE, DXR_CTX_E, &rec);
  if (st) return st;
  txl_MlineStyleRec *m = (txl_MlineStyleRec *)rec;
  dxf__ClearExtendedData(&m->p.xdata);
  uint32_t hmask = 0, seen = 0;
  // element_count is by now the number of elements read, not the one from 71, so the cut keeps
  // exactly those.
  if ((st = MlineStyleGroups(m, &hmask, &seen)) ||
      (st = Shrink(m, &m->elements, m->element_count, sizeof(txl_MlineStyleElement))) ||
      (st = Shrink(m, &m->hard, m->hard_count, sizeof(MDA_PTR))) ||
      (st = Shrink(m, &m->reactors, m->reactor_count, sizeof(MDA_PTR)))) {
    dxf__DropItem(m);
    return st;
  }
  // These checks wait until the lists are cut, so a record that is dropped is not also told for
  // its missing groups.
  if (!(seen & MS_NAME)) dxf__MissingText(DXR_CTX_E, "name", 2, "");
  if (!(seen & MS_DESC)) dxf__MissingText(DXR_CTX_E, "description", 3, "");
  if (!(seen & MS_START)) dxf__MissingReal(DXR_CTX_E, "start angle", 51, 0.0);
  if (!(seen & MS_END)) dxf__MissingReal(DXR_CTX_E, "end angle", 52, 0.0);
  if (!(seen & MS_FILL)) dxf__MissingInt(DXR_CTX_E, "fill colour", 62, 0);
  if (!(seen & MS_FLAGS)) dxf__MissingInt(DXR_CTX_E, "flags", 70, 0);
  return Finish(m, hmask);
}
