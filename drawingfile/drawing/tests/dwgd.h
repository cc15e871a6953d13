// Test support for the drawing module: a started library (DwgtLib) and a
// drawing slot whose record lists and handle index are made and freed by
// the test itself, with every stream its records own.
#ifndef ZV_DRAWINGFILE_DRAWING_TESTS_DWGD_H
#define ZV_DRAWINGFILE_DRAWING_TESTS_DWGD_H

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "drawingfile/core/tests/dwgt.h"
#include "drawingfile/drawing/dwg_drawing_int.h"

// A slot with twelve empty record lists and an empty handle index.
inline dwg_Slot DwgdOpenSlot() {
  dwg_Slot slot = DwgtOpenSlot();
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return 0;
  for (int i = 0; i < DWG_LISTS; i++) ctx->lists[i] = dwg_ListNew();
  dwg_IndexReset(slot);
  return slot;
}

// Frees every record with the streams it owns, the lists and the index.
inline void DwgdCloseSlot(dwg_Slot slot) {
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return;
  for (int i = 0; i < DWG_LISTS; i++) {
    dwg_RecordList *list = ctx->lists[i];
    const dwg__TableInfo *t = &dwg__Tables[i];
    for (dwg_ListNode *n = dwg_ListFirst(list); n; n = n->next) {
      uint8_t *record = (uint8_t *)DWG__RECORD(n);
      if (i == DWG_LIST_OBJECTS) {
        dwg__FreeObjectStreams((dwg__ObjectNode *)n);
      } else if (i == DWG_LIST_CLASS) {
        auto *c = (dwg_ClassRecord *)record;
        if (c->extra) dwg_StreamDataFree(c->extra);
      } else if (t->size) {
        dwg_StreamData *xdata;
        memcpy(&xdata, record + t->xdata, sizeof xdata);
        if (xdata) dwg_StreamDataFree(xdata);
        if (i == DWG_LIST_BLOCK) dwg_ListFree(((dwg_BlockRecord *)record)->entities);
      }
    }
    dwg_ListFree(list);
    ctx->lists[i] = nullptr;
  }
  dwg_IndexFree(slot);
  DwgtCloseSlot(slot);
}

// A stream data block holding the bytes.
inline dwg_StreamData *DwgdStream(const std::string &bytes) {
  dwg_StreamData *block = dwg_StreamDataNew();
  dwg_Stream *s = dwg_StreamOpenWrite(block);
  if (!bytes.empty()) dwg_StreamWrite(s, bytes.data(), (int16_t)bytes.size());
  dwg_StreamCloseWrite(s);
  return block;
}

// The names of a table's records in list order.
template <typename R>
inline std::vector<std::string> Names(dwg_Slot slot, int16_t (*rewind)(dwg_Slot), int16_t (*next)(dwg_Slot, R *)) {
  std::vector<std::string> names;
  R r;
  rewind(slot);
  while (next(slot, &r)) names.push_back(r.name);
  return names;
}

// A test on a started library with one such slot.
class DwgdSlot : public DwgtLib {
 protected:
  dwg_Slot slot = 0;
  void SetUp() override {
    DwgtLib::SetUp();
    slot = DwgdOpenSlot();
    ASSERT_NE(slot, 0);
  }
  void TearDown() override {
    DwgdCloseSlot(slot);
    DwgtLib::TearDown();
  }
};

// Builds a drawing through the library's interface: records, blocks and
// entities are added as the exchange adds them.
struct DwgdBuilder {
  dwg_Slot slot = 0;
  dwg_EntityHeader eh;
  dwg_EntityData ed;
  explicit DwgdBuilder(dwg_Slot s) : slot(s) {}

  dwg_Handle Next() {
    dwg_Handle h;
    dwg_NextHandle(slot, &h);
    return h;
  }
  dwg_SideRecord *Side() { return dwg_SideRecords[slot]; }
  dwg_RecordList *Model() { return dwg_FindBlockEntities(slot, &Side()->model_space); }
  dwg_RecordList *Paper() { return dwg_FindBlockEntities(slot, &Side()->paper_space); }

  dwg_Handle Layer(const char *name, int16_t colour, const dwg_Handle *ltype = nullptr) {
    dwg_LayerRecord r;
    dwg_LayerDefaults(slot, &r);
    snprintf(r.name, sizeof r.name, "%s", name);
    r.colour = colour;
    if (ltype) r.linetype = *ltype;
    r.handle = Next();
    EXPECT_EQ(dwg_LayerAdd(slot, &r), 1);
    return r.handle;
  }
  dwg_Handle Ltype(const char *name, const std::vector<double> &dashes) {
    dwg_LtypeRecord r;
    dwg_LtypeDefaults(&r);
    snprintf(r.name, sizeof r.name, "%s", name);
    snprintf(r.description, sizeof r.description, "%s pattern", name);
    r.element_count = (int16_t)dashes.size();
    r.pattern_length = 0;
    for (size_t i = 0; i < dashes.size(); i++) {
      r.elements[i].length = dashes[i];
      r.pattern_length += std::fabs(dashes[i]);
    }
    r.handle = Next();
    EXPECT_EQ(dwg_LtypeAdd(slot, &r), 1);
    return r.handle;
  }
  dwg_Handle Style(const char *name, const char *font, uint8_t flags = 0) {
    dwg_StyleRecord r;
    dwg_StyleDefaults(&r);
    snprintf(r.name, sizeof r.name, "%s", name);
    snprintf(r.font, sizeof r.font, "%s", font);
    r.flags = flags;
    r.handle = Next();
    EXPECT_EQ(dwg_StyleAdd(slot, &r), 1);
    return r.handle;
  }
  dwg_Handle Appid(const char *name) {
    dwg_AppidRecord r;
    dwg_AppidDefaults(&r);
    snprintf(r.name, sizeof r.name, "%s", name);
    r.handle = Next();
    EXPECT_EQ(dwg_AppidAdd(slot, &r), 1);
    return r.handle;
  }
  dwg_Handle Block(const char *name) {
    dwg_BlockRecord r;
    memset(&r, 0, sizeof r);
    snprintf(r.name, sizeof r.name, "%s", name);
    r.handle = Next();
    EXPECT_EQ(dwg_BlockAdd(slot, &r), 1);
    return r.handle;
  }
  // A block whose definition is its BLOCK and ENDBLK entities.
  dwg_Handle FramedBlock(const char *name) {
    dwg_Handle h = Block(name);
    dwg_RecordList *list = dwg_FindBlockEntities(slot, &h);
    Begin(DWG_BLOCK);
    snprintf(ed.block.name, sizeof ed.block.name, "%s", name);
    Add(list);
    Begin(DWG_ENDBLK);
    Add(list);
    return h;
  }

  // Starts an entity of a kind on the default layer, by layer.
  void Begin(dwg_EntityKind kind) {
    memset(&eh, 0, sizeof eh);
    memset(&ed, 0, sizeof ed);
    eh.kind = kind;
    dwg_ResetEntity(slot, &eh, &ed);
    eh.handle = Next();
  }
  void Add(dwg_RecordList *list) { EXPECT_EQ(dwg_AddEntity(slot, list, &eh, &ed), 1); }

  // An extended-data stream of items.
  static dwg_StreamData *Xdata(const std::vector<dwg_XdataItem> &items) {
    dwg_StreamData *block = dwg_StreamDataNew();
    dwg_Stream *s = dwg_StreamOpenWrite(block);
    for (dwg_XdataItem item : items) EXPECT_EQ(dwg_WriteXdataItem(s, &item), 1);
    dwg_StreamCloseWrite(s);
    return block;
  }
  static dwg_XdataItem Item(uint16_t code) {
    dwg_XdataItem item;
    memset(&item, 0, sizeof item);
    item.code = code;
    return item;
  }
  static dwg_XdataItem HandleItem(uint16_t code, const dwg_Handle &h) {
    dwg_XdataItem item = Item(code);
    memcpy(item.value, h.b, 8);
    return item;
  }
  static dwg_XdataItem TextItem(uint16_t code, const char *text) {
    dwg_XdataItem item = Item(code);
    snprintf((char *)item.value, sizeof item.value, "%s", text);
    return item;
  }
  template <typename T>
  static dwg_XdataItem ValueItem(uint16_t code, T value) {
    dwg_XdataItem item = Item(code);
    memcpy(item.value, &value, sizeof value);
    return item;
  }
};

// A started library with a new drawing.
class DwgdDrawing : public DwgtLib {
 protected:
  dwg_Slot slot = 0;
  void SetUp() override {
    DwgtLib::SetUp();
    slot = dwg_NewDrawing();
    ASSERT_NE(slot, 0);
  }
  void TearDown() override {
    dwg_CloseDrawing(slot);
    DwgtLib::TearDown();
  }
};

#endif
