/*
** dwg_dxfobjects.cpp -- the CLASSES and OBJECTS sections' records of a
** release-13 DXF file: a class, an object's owners, the dictionary, the
** group, the multiline style and the other objects (proxy objects kept
** as opaque data, objects of free group-coded items).
*/
#include <cstring>

#include "drawingfile/dxfout/dwg_dxfout_int.h"

/* Every handle of a stream of 8-byte handles (at most count) in a group. */
static int16_t dwg__DxfHandles(dwg_Slot out, dwg_StreamData *block, uint32_t count, int16_t code)
{
  // A missing stream counts as an empty list, so callers pass optional streams without a test.
  if (!block) return 1;
  dwg_Stream *s = dwg_StreamOpenRead(block);
  if (!s) return 0;
  dwg_Handle h;
  int16_t ok = 1;
  // The count and the stream's length both limit the loop: a count of 3 over 20 bytes writes two
  // handles, then stops at the 4 bytes left and still succeeds. A read that fails within the
  // length is a failure.
  for (uint32_t i = 0; ok && i < count && dwg_StreamLength(s) - dwg_StreamTell(s) >= 8; i++)
    ok = dwg_StreamRead(s, &h, 8) == 1 && dwg_DxfWriteHandleGroup(out, code, &h);
  dwg_StreamClose(s);
  return ok;
}

/* An object's name, handle and owners, then its subclass marker. */
static int16_t dwg__DxfObjectHead(dwg_Slot out, int name, const dwg_Handle *handle,
                                  dwg_StreamData *reactors, uint32_t count, int marker)
{
  // The && chain fixes the order of the groups in the file and ends at the first one that fails.
  // An object without reactors goes from its handle straight to the marker.
  return dwg_DxfWriteGroup(out, 0, dwg__DxfObjectNames[name]) &&
         dwg_DxfWriteHandleGroup(out, 5, handle) && dwg_DxfWriteReactors(out, reactors, count) &&
         dwg_DxfWriteGroup(out, 100, dwg__DxfMarkers[marker]);
}

int16_t dwg_DxfWriteClass(dwg_Slot out, const dwg_ClassRecord *c)
{
  // Each buffer is one byte longer than its field, so a name that fills the field still has room
  // for a terminator.
  char dxf[sizeof c->dxf_name + 1], name[sizeof c->class_name + 1], app[sizeof c->app_name + 1];
  dwg__CopyText(dxf, sizeof dxf, c->dxf_name, sizeof c->dxf_name);
  dwg__CopyText(name, sizeof name, c->class_name, sizeof c->class_name);
  dwg__CopyText(app, sizeof app, c->app_name, sizeof c->app_name);
  return dwg_DxfWriteGroup(out, 0, dwg__DxfObjectNames[DWG__DXFO_CLASS]) &&
         dwg_DxfWriteGroup(out, 1, dxf) && dwg_DxfWriteGroup(out, 2, name) &&
         dwg_DxfWriteGroup(out, 3, app) && dwg_DxfWriteLongGroup(out, 90, c->proxy_flags) &&
         dwg_DxfWriteShortGroup(out, 280, c->was_proxy) &&
         dwg_DxfWriteShortGroup(out, 281, c->item_class_id == DWG_ITEM_CLASS_ENTITY ? 1 : 0);
}

int16_t dwg_DxfWriteReactors(dwg_Slot out, dwg_StreamData *reactors, uint32_t count)
{
  // Without this return, an object with no reactors would get an opening and a closing group with
  // nothing between them.
  if (!reactors || count == 0) return 1;
  return dwg_DxfWriteGroup(out, 102, dwg__DxfReactorsOpen) && dwg__DxfHandles(out, reactors, count, 330) &&
         dwg_DxfWriteGroup(out, 102, dwg__DxfReactorsClose);
}

int16_t dwg_DxfWriteDictionary(dwg_Slot out, const dwg_DictionaryRecord *d)
{
  if (!dwg__DxfObjectHead(out, DWG__DXFO_DICTIONARY, &d->handle, d->reactors, d->reactor_count,
                          DWG__DXFM_DICTIONARY))
    return 0;
  if (!d->entries) return 1;
  dwg_Stream *s = dwg_StreamOpenRead(d->entries);
  if (!s) return 0;
  dwg_DictionaryEntry entry;
  int16_t ok = 1;
  // An entry that cannot be read ends the loop with ok still 1, so the entries before it stand and
  // the dictionary counts as written; a failed write does fail it. An entry_count of zero or less
  // writes none.
  for (int16_t i = 0; ok && i < d->entry_count &&
                      dwg_StreamLength(s) - dwg_StreamTell(s) >= (int32_t)sizeof entry &&
                      dwg_ReadDictionaryEntry(s, &entry);
       i++) {
    char name[sizeof entry.name + 1];
    dwg__CopyText(name, sizeof name, entry.name, sizeof entry.name);
    ok = dwg_DxfWriteGroup(out, 3, name) && dwg_DxfWriteHandleGroup(out, 350, &entry.handle);
  }
  dwg_StreamClose(s);
  return ok;
}

int16_t dwg_DxfWriteGroupObject(dwg_Slot out, const dwg_GroupRecord *g)
{
  char text[sizeof g->description + 1];
  dwg__CopyText(text, sizeof text, g->description, sizeof g->description);
  return dwg__DxfObjectHead(out, DWG__DXFO_GROUP, &g->handle, g->reactors, g->reactor_count,
                            DWG__DXFM_GROUP) &&
         dwg_DxfWriteStringGroup(out, 300, text) && dwg_DxfWriteShortGroup(out, 70, g->unnamed) &&
         dwg_DxfWriteShortGroup(out, 71, g->selectable) &&
         dwg__DxfHandles(out, g->members, g->member_count, 340);
}

/* The name of the line type at a place of the LTYPE list; the two
** reserved places name BYBLOCK and BYLAYER, and a place beyond the list
** (a broken reference) BYLAYER, which every reader knows. */
static void dwg__DxfLtypeAt(dwg_Slot drawing, int16_t place, char *name)
{
  // The fallback goes in first, so each early way out leaves a valid name. The caller's buffer
  // must hold DWG_NAME_SIZE bytes.
  const char *fixed = place == DWG_LTYPE_INDEX_BYBLOCK ? dwg__DxfMlineLtypeByblock : dwg__DxfMlineLtypeBylayer;
  dwg__CopyText(name, DWG_NAME_SIZE, fixed, (size_t)-1);
  if (place < 0 || place >= DWG_LTYPE_INDEX_BYBLOCK) return;
  dwg_LtypeRecord t;
  // This moves the drawing's one LTYPE position, so it must not be called from inside a loop over
  // dwg_LtypeNext. The place counts each record that function returns, also those the LTYPE table
  // leaves out for their skip byte.
  dwg_LtypeRewind(drawing);
  for (int16_t i = 0; dwg_LtypeNext(drawing, &t); i++)
    if (i == place) {
      dwg__CopyText(name, DWG_NAME_SIZE, t.name, sizeof t.name);
      return;
    }
}

int16_t dwg_DxfWriteMlineStyle(dwg_Slot out, const dwg_MlineStyleRecord *m)
{
  dwg_OutputState *o = dwg_Output(out);
  if (!o) return 0;
  char name[sizeof m->name + 1], text[sizeof m->description + 1];
  dwg__CopyText(name, sizeof name, m->name, sizeof m->name);
  dwg__CopyText(text, sizeof text, m->description, sizeof m->description);
  // The head is written out here instead of through dwg__DxfObjectHead because the style has a
  // single owner handle, not a stream, so its reactor groups are written each time.
  if (!(dwg_DxfWriteGroup(out, 0, dwg__DxfObjectNames[DWG__DXFO_MLINESTYLE]) &&
        dwg_DxfWriteHandleGroup(out, 5, &m->handle) && dwg_DxfWriteGroup(out, 102, dwg__DxfReactorsOpen) &&
        dwg_DxfWriteHandleGroup(out, 330, &m->owner) && dwg_DxfWriteGroup(out, 102, dwg__DxfReactorsClose) &&
        dwg_DxfWriteGroup(out, 100, dwg__DxfMarkers[DWG__DXFM_MLINESTYLE]) &&
        dwg_DxfWriteGroup(out, 2, name) && dwg_DxfWriteShortGroup(out, 70, m->flags) &&
        dwg_DxfWriteStringGroup(out, 3, text) && dwg_DxfWriteShortGroup(out, 62, m->fill_colour) &&
        dwg_DxfWriteAngleGroup(out, 51, &m->start_angle) && dwg_DxfWriteAngleGroup(out, 52, &m->end_angle) &&
        dwg_DxfWriteShortGroup(out, 71, m->element_count)))
    return 0;
  if (!m->elements) return 1;
  dwg_Stream *s = dwg_StreamOpenRead(m->elements);
  if (!s) return 0;
  dwg_MlineStyleElement e;
  int16_t ok = 1;
  for (uint8_t i = 0; ok && i < m->element_count && dwg_StreamLength(s) - dwg_StreamTell(s) >= 16 &&
                      dwg_ReadMlineStyleElement(s, &e);
       i++) {
    char ltype[DWG_NAME_SIZE];
    // The place refers to the list of the drawing being saved, which Start stores in the output
    // state; the output slot's own list is not consulted.
    dwg__DxfLtypeAt(o->drawing, e.linetype, ltype);
    ok = dwg_DxfWriteDoubleGroup(out, 49, &e.offset) && dwg_DxfWriteShortGroup(out, 62, e.colour) &&
         dwg_DxfWriteGroup(out, 6, ltype);
  }
  dwg_StreamClose(s);
  return ok;
}

/* One stored item of an object of free items, by its code. */
static int16_t dwg__DxfObjectItem(dwg_Slot out, const dwg_ObjectItem *item)
{
  int16_t c = item->code;
  const uint8_t *v = item->value;
  /* A group 0 would end the object in the file. */
  if (c == 0) return 1;
  // The value is passed on as text without its length, so it has to be terminated within the item.
  if ((c >= 1 && c <= 9) || c == 102) return dwg_DxfWriteStringGroup(out, c, (const char *)v);
  if (c >= 10 && c <= 19) {
    double p[3];
    memcpy(p, v, sizeof p);
    return dwg_DxfWriteFullPoint3d(out, c, p);
  }
  if ((c >= 60 && c <= 79) || (c >= 170 && c <= 175)) {
    int16_t w;
    memcpy(&w, v, sizeof w);
    return dwg_DxfWriteShortGroup(out, c, w);
  }
  if (c >= 90 && c <= 99) {
    int32_t l;
    memcpy(&l, v, sizeof l);
    return dwg_DxfWriteLongGroup(out, c, l);
  }
  if ((c >= 40 && c <= 59) || (c >= 140 && c <= 147)) {
    double d;
    memcpy(&d, v, sizeof d);
    return dwg_DxfWriteFullDoubleGroup(out, c, &d);
  }
  if (c >= 310 && c <= 319) return dwg__DxfWriteChunk(out, c, v, item->length);
  if (c >= 330 && c <= 369) {
    dwg_Handle h;
    memcpy(&h, v, sizeof h);
    return dwg_DxfWriteHandleGroup(out, c, &h);
  }
  // A code outside the ranges above, such as 210 or 280, is dropped without a notice and the
  // object goes on.
  return 1;
}

int16_t dwg_DxfWriteOtherObject(dwg_Slot out, const dwg_OtherObjectRecord *r)
{
  dwg_OutputState *o = dwg_Output(out);
  // A form above 1 writes nothing and counts as success; a missing output state is a failure
  // whatever the form.
  if (!o || r->form > 1) return o != nullptr;
  /* Its owners are every handle of its owner stream. */
  uint32_t owners = r->reactors ? (uint32_t)dwg_StreamDataLength(r->reactors) / 8 : 0;
  // Group 90 comes from class_value, which Objects sets from the object's class just before this
  // call; another caller must do the same, or the previous object's value is written.
  if (r->form == 0)
    return dwg__DxfObjectHead(out, DWG__DXFO_PROXY, &r->handle, r->reactors, owners, DWG__DXFM_PROXY_OBJECT) &&
           dwg_DxfWriteLongGroup(out, 90, o->class_value) && dwg_DxfWriteLongGroup(out, 91, r->class_id) &&
           dwg_DxfWriteLongGroup(out, 93, (int32_t)r->data_bits) &&
           (!r->data || dwg_DxfWriteBinaryChunks(r->data, out, 310, 127)) &&
           (!r->refs || dwg_DxfWriteHandleList(r->refs, r->ref_count, out)) && dwg_DxfWriteLongGroup(out, 94, 0);
  if (!dwg__DxfObjectHead(out, DWG__DXFO_XRECORD, &r->handle, r->reactors, owners, DWG__DXFM_XRECORD)) return 0;
  if (!r->data) return 1;
  dwg_Stream *s = dwg_StreamOpenRead(r->data);
  if (!s) return 0;
  /* A stored item that does not read back ends the items; the error code
  ** of that read is no failure of the save. */
  int32_t code = dwg_ErrorCode;
  dwg_ObjectItem item;
  int16_t ok = 1;
  while (ok && dwg_StreamLength(s) - dwg_StreamTell(s) > 0 && dwg_ReadObjectItem(s, &item))
    ok = dwg__DxfObjectItem(out, &item);
  // The code is put back after a failed write as well, so ok alone carries that failure to the
  // caller.
  dwg_ErrorCode = code;
  dwg_StreamClose(s);
  return ok;
}
