// Test support for the release-13 readers: release-13 files built by hand
// in the published layout (file head with its section locators, header
// section, classes section, preview section, objects framed with their
// sizes and check values, object map), written with the test's own bit
// writer, independent of the library.  An object is given as its type,
// handle, data bits and handle bits; its size in bits (where the handles
// begin) is counted here.
#ifndef ZV_DRAWINGFILE_READ_TESTS_DWGT_R13_H
#define ZV_DRAWINGFILE_READ_TESTS_DWGT_R13_H

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dwgt_bits.h"

inline std::string DwgtLE(uint64_t v, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out.push_back((char)(v >> (8 * i)));
  return out;
}

// A framed object: its size (one or two units), data and check value.
inline std::string DwgtFrame(const DwgtBits &data) {
  std::string sized = DwgtObject(data.bytes);
  std::string head = sized.substr(0, sized.size() - data.bytes.size() - 2);
  uint16_t crc = DwgtCrc(0xC0C1, head + data.bytes);
  return head + data.bytes + DwgtLE(crc, 2);
}

// An object: type, handle, no extended data, (entities: no graphics,)
// its size in bits, then body and handles.
inline std::string DwgtR13Object(uint16_t type, uint64_t handle, const DwgtBits &body, const DwgtBits &handles,
                                 bool entity = false) {
  DwgtBits head;
  head.BS(type);
  head.H(0, handle);
  head.BS(0);
  if (entity) head.Bit(0);
  DwgtBits all = head;
  all.RL((uint32_t)(head.bits + 32 + body.bits));
  all.Append(body);
  all.Append(handles);
  return DwgtFrame(all);
}

// The 16-byte sentinels of the published release-13 layout.
inline std::string DwgtSentinel(const char *name) {
  static const std::map<std::string, std::vector<uint8_t>> s = {
      {"header", {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9, 0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F}},
      {"header end", {0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56, 0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0}},
      {"classes", {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5, 0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A}},
      {"classes end", {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A, 0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75}},
      {"head end", {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5, 0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00}},
      {"image", {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28, 0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B}},
      {"image end", {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7, 0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4}},
  };
  const std::vector<uint8_t> &v = s.at(name);
  return std::string(v.begin(), v.end());
}

// A section: sentinel, RL size, data, check value, end sentinel.
inline std::string DwgtSection(const char *name, const std::string &data) {
  std::string sized = DwgtLE(data.size(), 4) + data;
  return DwgtSentinel(name) + sized + DwgtLE(DwgtCrc(0xC0C1, sized), 2) + DwgtSentinel((std::string(name) + " end").c_str());
}

// A release-13 file.
struct DwgtR13File {
  int locators = 5;                         // records in the head (3 or more)
  uint16_t codepage = 30;
  DwgtBits header;                          // the header variables' bits
  DwgtBits classes;                         // the class records' bits
  bool preview = true;
  std::string images[2] = {"BM first image", "second image, a metafile"};
  std::vector<std::pair<uint64_t, std::string>> objects;   // framed, in file order
  std::set<uint64_t> unmapped;              // objects the map leaves out

  // Offsets of the parts of the last Build.
  int32_t header_at = 0, classes_at = 0, preview_at = 0, objects_at = 0, map_at = 0;
  std::map<uint64_t, int32_t> offsets;

  std::string Build() {
    std::string head = "AC1012" + std::string(7, '\0');
    head += DwgtLE(0, 4);                   // image seeker, patched below
    head += std::string(2, '\0');
    head += DwgtLE(codepage, 2);
    head += DwgtLE((uint32_t)locators, 4);
    size_t records_at = head.size();
    head += std::string(9 * (size_t)locators, '\0');
    head += std::string(2, '\0');           // check value
    head += DwgtSentinel("head end");
    std::string file = head;
    header_at = (int32_t)file.size();
    file += DwgtSection("header", std::string(8, '\0') + header.bytes);
    int32_t header_size = (int32_t)file.size() - header_at;
    classes_at = (int32_t)file.size();
    file += DwgtSection("classes", classes.bytes);
    int32_t classes_size = (int32_t)file.size() - classes_at;
    preview_at = 0;
    if (preview) {
      preview_at = (int32_t)file.size();
      std::string records = std::string(1, '\3');
      size_t body = 16 + 4 + 1 + 3 * 9;     // where the header data begin
      int32_t at = preview_at + (int32_t)body;
      records += '\1' + DwgtLE((uint32_t)at, 4) + DwgtLE(80, 4);
      at += 80;
      records += '\2' + DwgtLE((uint32_t)at, 4) + DwgtLE(images[0].size(), 4);
      at += (int32_t)images[0].size();
      records += '\3' + DwgtLE((uint32_t)at, 4) + DwgtLE(images[1].size(), 4);
      std::string data = records + std::string(80, '\0') + images[0] + images[1];
      file += DwgtSentinel("image") + DwgtLE(data.size() + 4, 4) + data + DwgtSentinel("image end");
    }
    file += std::string(512, '\0');
    objects_at = (int32_t)file.size();
    std::vector<std::pair<uint64_t, int32_t>> entries;
    for (auto &o : objects) {
      offsets[o.first] = (int32_t)file.size();
      if (!unmapped.count(o.first)) entries.push_back({o.first, (int32_t)file.size()});
      file += o.second;
    }
    map_at = (int32_t)file.size();
    std::sort(entries.begin(), entries.end());
    std::string map = DwgtMap(entries);
    file += map;
    int32_t map_size = (int32_t)map.size();
    // The locators, the image seeker and the head's check value.
    int32_t places[3][2] = {{header_at, header_size}, {classes_at, classes_size}, {map_at, map_size}};
    for (int i = 0; i < locators; i++) {
      std::string rec = std::string(1, (char)i);
      rec += i < 3 ? DwgtLE((uint32_t)places[i][0], 4) + DwgtLE((uint32_t)places[i][1], 4) : std::string(8, '\0');
      file.replace(records_at + 9 * (size_t)i, 9, rec);
    }
    file.replace(13, 4, DwgtLE((uint32_t)preview_at, 4));
    size_t crc_at = records_at + 9 * (size_t)locators;
    // The published XOR of the head's check value, by its record count.
    static const uint16_t xors[4] = {0xA598, 0x8101, 0x3CC4, 0x8461};
    uint16_t x = locators >= 3 && locators <= 6 ? xors[locators - 3] : 0;
    file.replace(crc_at, 2, DwgtLE(DwgtCrc(0, file.substr(0, crc_at)) ^ x, 2));
    return file;
  }
};

#endif
