// Test support for the DXF writer: a started library and an output slot
// whose file the test writes through the group writers, then reads back.
#ifndef ZV_DRAWINGFILE_DXFOUT_TESTS_DWGY_H
#define ZV_DRAWINGFILE_DXFOUT_TESTS_DWGY_H

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "drawingfile/core/tests/dwgt.h"
#include "drawingfile/dxfout/dwg_dxfout_int.h"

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

#endif
