// Test support: little-endian values packed as the library's entity and
// object streams hold them, and a stream data block filled from them.
#ifndef ZV_DRAWINGFILE_DWG12_TESTS_DWGO_BYTES_H
#define ZV_DRAWINGFILE_DWG12_TESTS_DWGO_BYTES_H

#include <algorithm>
#include <string>

#include "drawingfile/dwg.h"

struct DwgoBytes {
  std::string b;
  DwgoBytes &D(double d) {
    b.append((const char *)&d, 8);
    return *this;
  }
  DwgoBytes &P(double x, double y, double z) { return D(x).D(y).D(z); }
  DwgoBytes &S(int16_t v) {
    b.append((const char *)&v, 2);
    return *this;
  }
  DwgoBytes &L(int32_t v) {
    b.append((const char *)&v, 4);
    return *this;
  }
  DwgoBytes &H(uint64_t v, int code = -1) {
    dwg_Handle h = dwg_HandleMake(v);
    b.append((const char *)h.b, 8);
    if (code >= 0) b += (char)code;
    return *this;
  }
  DwgoBytes &T(const std::string &s) {
    b += s;
    return *this;
  }
};

// A new stream data block holding the bytes of s (written in pieces the
// stream writer takes).
inline dwg_StreamData *DwgoStream(const std::string &s) {
  dwg_StreamData *block = dwg_StreamDataNew();
  dwg_Stream *w = dwg_StreamOpenWrite(block);
  for (size_t at = 0; at < s.size(); at += 16384)
    dwg_StreamWrite(w, s.data() + at, (int16_t)std::min<size_t>(16384, s.size() - at));
  dwg_StreamCloseWrite(w);
  return block;
}

#endif
