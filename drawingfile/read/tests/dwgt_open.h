// Test support for the open of drawing files: the release-13 drawing of
// the readers' tests with entities in its chains (two LINEs in model
// space, two VIEWPORTs in paper space, each block framed by its BLOCK and
// ENDBLK; the space blocks in either form), the library started with its DWG readers, the drawing's lists
// walked into plain data, and the host's progress reports.
#ifndef ZV_DRAWINGFILE_READ_TESTS_DWGT_OPEN_H
#define ZV_DRAWINGFILE_READ_TESTS_DWGT_OPEN_H

#include <string>
#include <vector>

#include "drawingfile/drawing/tests/dwgd.h"
#include "drawingfile/read/dwg_open_int.h"
#include "dwgt_ent13.h"
#include "dwgt_r13drawing.h"

inline void DwgtLineFields(DwgtBits &w) {
  for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) w.BD(v);
  w.BD(0);
  w.BD(0), w.BD(0), w.BD(1);
}

inline void DwgtViewportFields(DwgtBits &w) {
  w.BD(5), w.BD(4), w.BD(0), w.BD(10), w.BD(8);
}

inline DwgtEntity DwgtMakeEntity(uint64_t handle, uint16_t type, int mode, uint64_t owner = 0) {
  DwgtEntity e;
  e.handle = handle;
  e.type = type;
  e.mode = mode;
  e.owner = owner;
  e.layer = H_LAYER0;
  e.linetype = H_CONTINUOUS;
  e.fields = DwgtLineFields;
  if (type == 34) {
    e.fields = DwgtViewportFields;
    e.handles = [](DwgtBits &w) { w.H(5, 0); };
  }
  return e;
}

// Raw extended-data items of a release-13 record.
inline std::string DwgtXText(const std::string &t) {
  return std::string(1, '\0') + (char)t.size() + std::string("\0\x0C", 2) + t;
}
inline std::string DwgtXLayer(uint64_t h) {
  std::string out(1, '\3');
  for (int i = 7; i >= 0; i--) out.push_back((char)(h >> (8 * i)));
  return out;
}
inline std::string DwgtXShort(int16_t v) { return std::string(1, (char)70) + (char)v + (char)(v >> 8); }
inline std::string DwgtXBrace(bool open) { return std::string(1, '\2') + (char)(open ? 0 : 1); }

// The drawing with its entities.  xdata: one application block of the
// second model-space LINE, under the application xdata_app.
struct DwgtOpenDrawing : DwgtR13Drawing {
  std::string xdata;
  uint64_t xdata_app = H_MYAPP;
  std::vector<DwgtEntity> entities;
  std::vector<DwgtEntity> model_chain;  // instead of the two LINEs when set

  std::string BuildOpen() {
    for (dwg_BlockRecord &b : blocks)
      if (std::string(b.name) == "*PAPER_SPACE" && !b.chain.unlisted)
        b.chain.first = DwgtH(H_VIEWPORT1), b.chain.last = DwgtH(H_VIEWPORT2);
    std::vector<DwgtEntity> model = {DwgtMakeEntity(H_MS_FIRST, 19, 2), DwgtMakeEntity(H_MS_LAST, 19, 2)};
    // The model-space chain's ends link to themselves, as the library's
    // writer makes them; the others' ends to nothing.
    model[0].previous = H_MS_FIRST;
    model[1].next = H_MS_LAST;
    if (!model_chain.empty()) model = model_chain;
    model[1].xdata = xdata;
    model[1].xdata_app = xdata_app;
    std::vector<DwgtEntity> paper = {DwgtMakeEntity(H_VIEWPORT1, 34, 1), DwgtMakeEntity(H_VIEWPORT2, 34, 1)};
    std::vector<DwgtEntity> anon = {DwgtMakeEntity(H_ANON_BEGIN, 4, 0, H_ANON), DwgtMakeEntity(H_ANON_FIRST, 19, 0, H_ANON),
                                    DwgtMakeEntity(H_ANON_END, 5, 0, H_ANON)};
    std::vector<DwgtEntity> att = {DwgtMakeEntity(H_ATT_BEGIN, 4, 0, H_ATTBLK), DwgtMakeEntity(H_ATT_FIRST, 19, 0, H_ATTBLK),
                                   DwgtMakeEntity(H_ATT_LAST, 19, 0, H_ATTBLK), DwgtMakeEntity(H_ATT_END, 5, 0, H_ATTBLK)};
    anon[0].fields = [](DwgtBits &w) { w.TV("*U1"); };
    att[0].fields = [](DwgtBits &w) { w.TV("ATTBLK"); };
    anon[2].fields = att[3].fields = [](DwgtBits &) {};
    entities.clear();
    for (auto *chain : {&model, &paper, &anon, &att}) {
      DwgtLink(*chain);
      entities.insert(entities.end(), chain->begin(), chain->end());
    }
    Build();
    for (const DwgtEntity &e : entities) file.objects.push_back({e.handle, DwgtObject(e.Data())});
    return file.Build();
  }
};

// The library with its DWG readers, progress reports kept.
class DwgtOpenLib : public DwgtLib {
 protected:
  DwgtScratch scratch;
  static std::vector<int16_t> &Progress() {
    static std::vector<int16_t> p;
    return p;
  }
  void SetUp() override {
    DwgtLib::SetUp();
    ASSERT_NE(dwg_InitDwgReaders(), nullptr);
    Progress().clear();
    dwg_SetReadProgressHook([](int16_t p) { Progress().push_back(p); });
  }
  // Opens bytes written to a scratch file.
  dwg_Slot Open(const std::string &bytes, uint8_t close_after_read = 1) {
    return dwg_OpenDrawing(scratch.Write("open.dwg", bytes).c_str(), close_after_read);
  }
  static bool AllSlotsFree() {
    for (dwg_Slot s = 1; s < DWG_SLOTS; s++)
      if (dwg_Slots[s]) return false;
    return true;
  }
  // Opens each file's bytes in turn: how many opened (each closed again).
  // A failed open leaves a code and every slot free.
  int OpenEach(const std::vector<std::string> &files) {
    int opened = 0;
    for (size_t i = 0; i < files.size(); i++) {
      dwg__ClearError();
      dwg_Slot s = Open(files[i]);
      if (s) {
        opened++;
        dwg_CloseDrawing(s);
        continue;
      }
      EXPECT_NE(dwg_ErrorCode, 0) << "file " << i;
      if (!AllSlotsFree()) {
        ADD_FAILURE() << "a slot is left after file " << i;
        return -1;
      }
    }
    return opened;
  }
};

// The entities of a list: kind and handle value.
struct DwgtEntityRead {
  dwg_EntityKind kind;
  uint64_t handle;
  dwg_EntityHeader header;
  dwg_EntityData data;
};
inline std::vector<DwgtEntityRead> DwgtEntities(dwg_RecordList *list) {
  std::vector<DwgtEntityRead> out;
  dwg_EntityListRewind(list);
  DwgtEntityRead r;
  while ((r.kind = dwg_EntityListNext(list, &r.header, &r.data)) != 0) {
    r.handle = dwg_HandleValue(&r.header.handle);
    out.push_back(r);
  }
  return out;
}

// The extended-data items of a stream.
inline std::vector<dwg_XdataItem> DwgtXdataItems(dwg_StreamData *block) {
  std::vector<dwg_XdataItem> out;
  dwg_Stream *s = block ? dwg_StreamOpenRead(block) : nullptr;
  dwg_XdataItem item;
  while (s && dwg_ReadXdataItem(s, &item)) out.push_back(item);
  if (s) dwg_StreamClose(s);
  return out;
}

#endif
