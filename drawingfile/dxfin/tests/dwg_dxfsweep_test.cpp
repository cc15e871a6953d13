// Untrusted input: an ASCII and a binary fixture with entities of every
// list-carrying kind, extended data and table records, cut at every group
// and with a byte flipped in every group.  Each read ends with 0 or the end
// flag, within a bounded number of calls, with nothing left behind (the
// sanitizers and the library's block count watch).
#include "dwgx.h"

namespace {

// The groups of the fixture, as (code, value text) pairs; reals, shorts
// and longs are written by their code's type in the binary form.
const std::vector<std::pair<int, std::string>> &FixtureGroups() {
  // Built once and shared, so both fixtures hold the same groups. The entities stand before ENDSEC
  // and the table records behind it, the order in which Walk reads them. A new entity here also
  // needs its kind in the list that TheFixturesReadWhole expects.
  static const std::vector<std::pair<int, std::string>> groups = {
      {0, "LINE"}, {5, "2A"}, {8, "WALLS"}, {62, "256"}, {10, "1"}, {20, "2"}, {30, "3"},
      {11, "4"}, {21, "5"}, {31, "6"}, {1001, "APPNAME"}, {1070, "5"}, {1010, "1"},
      {1020, "2"}, {1030, "3"}, {1004, "0A0B"}, {1002, "{"}, {1000, "text"}, {1002, "}"},
      {0, "SPLINE"}, {70, "4"}, {71, "3"}, {72, "2"}, {73, "2"}, {74, "1"}, {40, "0"},
      {40, "1"}, {10, "1"}, {20, "2"}, {30, "3"}, {41, "0.5"}, {10, "4"}, {20, "5"},
      {30, "6"}, {41, "2"}, {11, "7"}, {21, "8"}, {31, "9"},
      {0, "LEADER"}, {3, "ISO"}, {76, "2"}, {10, "1"}, {20, "1"}, {30, "0"}, {10, "2"},
      {20, "2"}, {30, "0"},
      {0, "MLINE"}, {2, "STD"}, {72, "1"}, {73, "1"}, {11, "0"}, {21, "0"}, {31, "0"},
      {12, "1"}, {22, "0"}, {32, "0"}, {13, "0"}, {23, "1"}, {33, "0"}, {74, "1"},
      {41, "0"}, {75, "1"}, {42, "0.5"},
      {0, "MTEXT"}, {7, "ROMAN"}, {3, "one "}, {3, "two "}, {1, "three"},
      {0, "3DSOLID"}, {70, "1"}, {1, "ABC"}, {1, "DEF"},
      {0, "ACAD_PROXY_ENTITY"}, {90, "498"}, {91, "500"}, {92, "2"}, {310, "ABCD"},
      {93, "8"}, {310, "01"}, {330, "1A"}, {340, "1B"}, {94, "0"},
      {0, "OLE2FRAME"}, {70, "2"}, {10, "1"}, {20, "2"}, {30, "0"}, {11, "3"}, {21, "4"},
      {31, "0"}, {90, "2"}, {310, "AABB"}, {1, "OLE"},
      {0, "VERTEX"}, {10, "0"}, {20, "0"}, {71, "1"}, {72, "2"}, {73, "3"},
      {0, "DIMENSION"}, {2, "*D1"}, {10, "1"}, {20, "1"}, {12, "2"}, {22, "2"},
      {0, "ENDSEC"},
      {0, "LAYER"}, {2, "WALLS"}, {62, "3"}, {6, "DASHED"}, {1001, "ACAD"}, {1000, "x"},
      {0, "LTYPE"}, {2, "DASHED"}, {73, "1"}, {40, "1"}, {49, "1"},
      {0, "EOF"},
  };
  return groups;
}

std::string AsciiFixture(std::vector<size_t> *starts) {
  std::string text;
  for (const auto &g : FixtureGroups()) {
    // The offset is taken before the group is appended, so it marks the code's first byte:
    // "0\nLINE\n" has 7 bytes, so the second group starts at 7. Callers that need no offsets pass
    // null.
    if (starts) starts->push_back(text.size());
    text += std::to_string(g.first) + "\n" + g.second + "\n";
  }
  return text;
}

DxfBin BinaryFixture() {
  // Version 5 gives every code two bytes, so readers of these bytes must be opened with version 5
  // too.
  DxfBin bin(5);
  for (const auto &g : FixtureGroups()) {
    int c = g.first;
    // The three ranges do not overlap. What falls outside them and is no chunk goes out as text,
    // handles such as 5, 330 and 340 included.
    bool real = (c >= 10 && c <= 59) || (c >= 1010 && c <= 1059);
    bool shorts = (c >= 60 && c <= 79) || c == 1070;
    bool longs = c >= 90 && c <= 99;
    if (real)
      bin.R(c, std::stod(g.second));
    else if (shorts)
      bin.S(c, std::stoi(g.second));
    else if (longs)
      bin.L(c, std::stoi(g.second));
    else if (c == 310 || c == 1004) {
      std::string bytes;
      // Two hex digits make one byte: "ABCD" becomes AB CD, and Chunk puts the length 2 before
      // them. An odd last digit would be dropped.
      for (size_t i = 0; i + 1 < g.second.size(); i += 2)
        bytes += (char)std::stoi(g.second.substr(i, 2), nullptr, 16);
      bin.Chunk(c, bytes);
    } else {
      bin.T(c, g.second);
    }
  }
  return bin;
}

class DxfSweep : public DxfIn {
 protected:
  // Reads entities to the end, then the table records behind them; every
  // call either moves the file on or ends the walk.
  void Walk(const std::string &bytes, int kind, int version, int32_t start) {
    Open(bytes, kind, version, start);
    // Has to follow Open, which sets the field back to 0.
    Ctx()->entities_unbound = 1;
    dwg_EntityHeader h{};
    dwg_EntityData d{};
    uint8_t x;
    int calls = 0;
    while (dwg_DxfReadEntity(slot, &h, &d, &x)) {
      // Releases the streams of this entity before the next read fills the same structures again.
      dwg_FreeEntityStreams(&h, &d);
      // The fixture holds ten entities, so 200 leaves ample room for damaged input and still stops
      // a reader that never returns 0. The assertion only leaves Walk, which is why callers test
      // HasFatalFailure.
      ASSERT_LT(++calls, 200) << "the entity reader does not end";
    }
    // Covers streams attached by a read that then ended with 0. After a successful entity the same
    // structures may be freed twice, so dwg_FreeEntityStreams has to leave them fit for that.
    dwg_FreeEntityStreams(&h, &d);
    dwg_TableRecord record;
    for (int steps = 0; !AtEnd(); steps++) {
      ASSERT_LT(steps, 2000) << "the table reader does not end";
      memset(&record, 0, sizeof record);
      int32_t at = Tell();
      int16_t read = 0;
      for (int16_t k = 1; k < DWG_DXF_TABLE_KINDS && !read && !AtEnd(); k++) {
        read = dwg_DxfReadTableRecord(slot, k, &record, &x);
        // A kind that does not match has already used up groups, so each try must start again from
        // the same place.
        if (!read) dwg_FileSeek(Ctx()->file, at, 0);
      }
      // No kind fits here, so one group is skipped; without this the loop would try the same place
      // for ever.
      if (!read) dwg_DxfReadGroup(slot);
      ASSERT_TRUE(AtEnd() || Tell() > at) << "no progress at " << at;
    }
  }
};

TEST_F(DxfSweep, TheFixturesReadWhole) {
  std::string ascii = AsciiFixture(nullptr);
  DxfBin bin = BinaryFixture();
  // Form 0 is the ASCII fixture, form 1 the binary one; both must give the same kinds and the same
  // layer.
  for (int form = 0; form < 2; form++) {
    SCOPED_TRACE(form);
    if (form == 0)
      Open(ascii);
    else
      OpenBinary(bin);
    dwg_EntityHeader h{};
    dwg_EntityData d{};
    uint8_t x;
    std::vector<int> kinds;
    while (dwg_DxfReadEntity(slot, &h, &d, &x)) {
      kinds.push_back(h.kind);
      dwg_FreeEntityStreams(&h, &d);
    }
    // The 500 agrees with group 91 of the fixture's ACAD_PROXY_ENTITY, while OLE2FRAME comes back
    // as DWG_CLASS_ENTITY itself.
    EXPECT_EQ(kinds, (std::vector<int>{DWG_LINE, DWG_SPLINE, DWG_LEADER, DWG_MLINE, DWG_MTEXT, DWG_3DSOLID,
                                       500, DWG_CLASS_ENTITY, DWG_VERTEX, DWG_DIMENSION}));
    dwg_LayerRecord layer{};
    // Works without a seek only because the entity reader, on ending with 0, has left the file
    // behind ENDSEC and at the LAYER.
    ASSERT_EQ(dwg_DxfReadTableRecord(slot, DWG_DXF_TABLE_LAYER, &layer, &x), 1);
    EXPECT_STREQ(layer.name, "WALLS");
    EXPECT_EQ(x, 1);
  }
}

TEST_F(DxfSweep, CutAtEveryGroup) {
  std::vector<size_t> starts;
  std::string ascii = AsciiFixture(&starts);
  for (size_t at : starts) {
    SCOPED_TRACE(at);
    // Each cut ends the file between two groups, so the last one is whole but no end marker
    // follows. The cut at 0 would leave an empty file; it gets a lone code line without a value
    // instead.
    Walk(ascii.substr(0, at) + (at ? "" : "0\n"), 1, 4, 0);
    if (HasFatalFailure()) return;
  }
  DxfBin bin = BinaryFixture();
  for (size_t at : bin.starts) {
    SCOPED_TRACE(at);
    // The offsets count from behind the sentinel, so it is put in front after cutting, and reading
    // starts at its length, 22. The cut at 0 leaves one zero byte, half of a two-byte code.
    Walk(kBinarySentinel + bin.b.substr(0, at) + (at ? "" : std::string(1, '\0')), 2, 5, 22);
    if (HasFatalFailure()) return;
  }
}

TEST_F(DxfSweep, AByteFlippedInEveryGroup) {
  std::vector<size_t> starts;
  std::string ascii = AsciiFixture(&starts);
  DxfBin bin = BinaryFixture();
  // Flips the lowest bit, the highest bit or all eight; the same index picks the mask and the
  // position.
  const uint8_t flips[3] = {0x01, 0x80, 0xFF};
  for (int form = 0; form < 2; form++) {
    const std::string &base = form ? bin.b : ascii;
    const std::vector<size_t> &at = form ? bin.starts : starts;
    for (size_t i = 0; i < at.size(); i++) {
      // The last group has no follower to end it, so it runs to the end of the bytes.
      size_t end = i + 1 < at.size() ? at[i + 1] : base.size();
      for (size_t k = 0; k < 3; k++) {
        // The code's first byte, a byte in the middle, the group's last byte.
        size_t pos = k == 0 ? at[i] : k == 1 ? (at[i] + end) / 2 : end - 1;
        std::string bytes = base;
        bytes[pos] = (char)(bytes[pos] ^ flips[k]);
        SCOPED_TRACE(testing::Message() << "form " << form << " byte " << pos);
        if (form)
          Walk(kBinarySentinel + bytes, 2, 5, 22);
        else
          Walk(bytes, 1, 4, 0);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// The cases the bounds are for, each as a whole file.
TEST_F(DxfSweep, HostileFiles) {
  DxfBin negative(4);
  // The byte FD is -3 when signed and 253 when unsigned; either way it does not fit the three
  // bytes that follow.
  negative.T(0, "LINE").Code(1004).b += std::string("\xFD", 1) + "abc";
  // The counts are larger than the data behind them. The -1 of the MLINE is 65535 as an unsigned
  // 16-bit number, and the SPLINE's 1000000 does not fit in 16 bits at all.
  const struct {
    const char *name;
    std::string bytes;
    int kind;
  } cases[] = {
      {"a 1004 of length -3", kBinarySentinel + negative.b, 2},
      {"a 300-digit handle", "0\nLINE\n5\n" + std::string(300, '7') + "\n0\nENDSEC\n", 1},
      {"a 70000-character line", "0\nTEXT\n1\n" + std::string(70000, 'q') + "\n0\nENDSEC\n", 1},
      {"a SPLINE claiming 10^6 knots", "0\nSPLINE\n72\n1000000\n73\n1000000\n40\n0\n0\nENDSEC\n", 1},
      {"an MLINE claiming 65535 elements", "0\nMLINE\n72\n1000\n73\n-1\n11\n0\n11\n0\n0\nENDSEC\n", 1},
      {"groups without a group 0", "8\nA\n8\nB\n", 1},
      {"an MTEXT whose pieces never end", "0\nMTEXT\n3\na\n3\nb\n", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Both forms use version 4, matching the one-byte codes built into the binary case.
    Walk(c.bytes, c.kind, 4, c.kind == 2 ? 22 : 0);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
