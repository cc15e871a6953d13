// Test support for the DXF writer: a started library and an output slot
// whose file the test writes through the group writers, then reads back.
#ifndef ZV_DRAWINGFILE_DXFOUT_TESTS_DWGY_H
#define ZV_DRAWINGFILE_DXFOUT_TESTS_DWGY_H

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "drawingfile/core/tests/dwgt.h"
#include "drawingfile/dxfout/dwg_dxfout_int.h"

// Whether ezdxf, the outside judge of written files, is installed.
inline bool HaveEzdxf() {
  static int have = -1;
  if (have < 0) have = system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
  return have == 1;
}

// An ASCII text written with LF line ends, as the writer writes it (CR LF).
inline std::string CrLf(const std::string &lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The (code, value) pairs of an ASCII text with CR LF line ends.
inline std::vector<std::pair<int, std::string>> Groups(const std::string &text) {
  std::vector<std::pair<int, std::string>> out;
  size_t at = 0;
  auto line = [&]() {
    size_t end = text.find("\r\n", at);
    std::string l = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 2;
    return l;
  };
  while (at < text.size()) {
    int code = std::stoi(line());
    out.emplace_back(code, line());
  }
  return out;
}

class DxfOut : public DwgtLib {
 protected:
  DwgtScratch scratch;
  // The bytes that write puts into a fresh output of a version code and
  // file kind (1 ASCII, 2 binary); write's result must be 1.
  std::string Written(int16_t version, uint8_t kind, const std::function<int16_t(dwg_Slot)> &write) {
    std::string path = scratch.Path("out.dxf");
    dwg_Slot out = dwg_OpenOutput(path.c_str(), version, kind);
    EXPECT_NE(out, 0);
    if (!out) return "";
    EXPECT_EQ(write(out), 1);
    EXPECT_EQ(dwg_CloseOutput(out, 1), 1);
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// A fixture for one entity written alone: its two buffers (colour by
// layer, extrusion (0, 0, 1)) and the names the writer takes.
class DxfEntityOut : public DxfOut {
 protected:
  dwg_EntityHeader h = {};
  dwg_EntityData d = {};
  void SetUp() override {
    DxfOut::SetUp();
    Reset();
    dwg_OutputRefs *r = dwg_Refs();
    ASSERT_NE(r, nullptr);
    strcpy(r->layer_name, "0");
    strcpy(r->ltype_name, "BYLAYER");
    strcpy(r->style_name, "STANDARD");
    strcpy(r->shape_name, "BOX");
    strcpy(r->block_name, "DOOR");
  }
  // Both buffers back to the start (the streams are the caller's).
  void Reset() {
    h = {};
    d = {};
    h.colour = 256;
    h.extrusion[2] = 1;
  }
};

// Removes every VIEWPORT of both spaces: ezdxf's loader fails on a
// release-11/12 VIEWPORT that carries no ACAD MVIEW extended data (the
// library keeps none), so files of code 4 are judged without them.
inline void DxfRemoveViewports(dwg_Slot slot) {
  dwg_DrawingContext *ctx = dwg_Context(slot);
  auto *eh = new dwg_EntityHeader;
  auto *ed = new dwg_EntityData;
  for (dwg_RecordList *list : {ctx->paper_space, ctx->model_space}) {
    std::vector<dwg_Handle> gone;
    dwg_EntityListRewind(list);
    dwg_EntityKind k;
    while ((k = dwg_EntityListNext(list, eh, ed)) != 0)
      if (k == DWG_VIEWPORT) gone.push_back(eh->handle);
    for (const dwg_Handle &h : gone) EXPECT_EQ(dwg_RemoveEntity(slot, list, &h, 1), 1);
  }
  delete eh;
  delete ed;
}

// The entities of both spaces that stand on their own in a layout (no
// VERTEX, SEQEND or ATTRIB; no VIEWPORT below version code 4) by DXF
// name, and their handles when handles is set.
inline std::map<std::string, int> DxfStandalone(dwg_Slot slot, int16_t v, std::set<std::string> *handles = nullptr) {
  std::map<std::string, int> counts;
  dwg_DrawingContext *ctx = dwg_Context(slot);
  auto *eh = new dwg_EntityHeader;
  auto *ed = new dwg_EntityData;
  for (dwg_RecordList *list : {ctx->paper_space, ctx->model_space}) {
    dwg_EntityListRewind(list);
    dwg_EntityKind k;
    while ((k = dwg_EntityListNext(list, eh, ed)) != 0) {
      if (k == DWG_VERTEX || k == DWG_SEQEND || k == DWG_ATTRIB || (k == DWG_VIEWPORT && v < 4)) continue;
      counts[k < DWG_CLASS_ENTITY ? dwg__EntityNames[k - 1] : dwg__OpaqueEntityNames[ed->klass.sub_kind % 3]]++;
      if (handles && k != DWG_SHAPE) {
        char hex[DWG_HEX_SIZE];
        dwg_HandleToHex(&eh->handle, hex);
        handles->insert(hex);
      }
    }
  }
  delete eh;
  delete ed;
  return counts;
}

#endif
