// Test support for the readers of the older DWG forms: a file of one
// version code built by hand: its header block (values put at their file
// offsets), its entities section behind the header (empty unless given)
// and its table areas of fixed-size records; at version code 4 each
// between the marker blocks that release 11/12 sets around them.
#ifndef ZV_DRAWINGFILE_READ_TESTS_DWGT_OLD_H
#define ZV_DRAWINGFILE_READ_TESTS_DWGT_OLD_H

#include <cstring>
#include <string>
#include <vector>

#include "drawingfile/core/dwg_int.h"

struct DwgtOldFile {
  int16_t version;
  uint16_t record_size;                     // bytes 17-18
  std::string header;                       // the header block, entities start at its end
  std::string entities;                     // the entities section's records
  struct Table {
    uint16_t size = 0;
    std::vector<std::string> records;
  } tables[DWG_OLD_TABLES];

  // The header block of the version's length (or length bytes).
  DwgtOldFile(int16_t v, uint16_t size, uint32_t length = 0) : version(v), record_size(size) {
    static const uint32_t lengths[5] = {929, 981, 1007, 1310, 1727};
    header.assign(length ? length : lengths[v], '\0');
    memcpy(&header[0], dwg_VersionMark(v), 6);
    Put16(17, size);
  }
  void Put(uint32_t at, const void *bytes, size_t n) {
    if (header.size() < at + n) header.resize(at + n, '\0');
    memcpy(&header[at], bytes, n);
  }
  void Put16(uint32_t at, uint16_t v) { uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)}; Put(at, b, 2); }
  void Put32(uint32_t at, uint32_t v) {
    uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    Put(at, b, 4);
  }
  void PutD(uint32_t at, double d) { Put(at, &d, 8); }   // little-endian hosts
  void PutText(uint32_t at, const std::string &t) { Put(at, t.c_str(), t.size() + 1); }

  // A record's head: flag, 32-byte name, from version code 4 its word.
  std::string Head(uint8_t flag, const std::string &name, uint16_t word = 0xFFFF) const {
    std::string r(1, (char)flag);
    std::string n = name.substr(0, 32);
    r += n + std::string(32 - n.size(), '\0');
    if (version >= 4) r += std::string{(char)word, (char)(word >> 8)};
    return r;
  }
  static std::string LE(uint64_t v, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out.push_back((char)(v >> (8 * i)));
    return out;
  }
  static std::string D(double d) {
    std::string out(8, '\0');
    memcpy(&out[0], &d, 8);
    return out;
  }
  static std::string Text(const std::string &t, size_t n) { return (t + std::string(n, '\0')).substr(0, n); }

  void Add(int table, const std::string &record) { tables[table].records.push_back(record); }

  // The file: header, then each table's records at its size (with two
  // check bytes at version code 4), the descriptors filled in; at code 4
  // the markers before the entities, before each table, before the
  // (empty) block entities and behind them.
  std::string Build() {
    static const uint16_t at[DWG_OLD_TABLES] = {0x2C, 0x36, 0x40, 0x4A, 0x54, 0x3EF, 0x500, 0x512, 0x522, 0x69F};
    const bool marked = version >= 4;
    auto marker = [](const uint8_t *m, size_t n) { return std::string((const char *)m, n); };
    std::string file = header + (marked ? marker(dwg__OldMarkerEntities, 16) : "") + this->entities;
    uint32_t entities = (uint32_t)(file.size() - this->entities.size());
    uint32_t entities_end = (uint32_t)file.size();
    std::string areas;
    uint32_t first[DWG_OLD_TABLES];
    for (int t = 0; t < DWG_OLD_TABLES; t++) {
      if (marked) areas += marker(dwg__OldMarkerTables[t], 32);
      first[t] = entities_end + (uint32_t)areas.size();
      for (std::string r : tables[t].records) {
        r.resize(tables[t].size, '\0');
        areas += r;
      }
    }
    if (marked) areas += marker(dwg__OldMarkerBlocks, 32);
    for (int t = 0; t < DWG_OLD_TABLES; t++) {
      if ((tables[t].records.empty() && tables[t].size == 0) || at[t] + 10u > header.size()) continue;
      std::string d = LE(tables[t].size, 2) + LE(tables[t].records.size(), 4) + LE(first[t], 4);
      memcpy(&file[at[t]], d.data(), 10);
    }
    uint32_t end = entities_end + (uint32_t)areas.size(), extras = end + (marked ? 32 : 0);
    memcpy(&file[20], (LE(entities, 4) + LE(entities_end, 4) + LE(end, 4) + LE(0x40000000, 4) + LE(extras, 4) +
                       LE(0x80000000, 4)).data(), 24);
    return file + areas + (marked ? marker(dwg__OldMarkerClosing, 64) : "");
  }
};

#endif
