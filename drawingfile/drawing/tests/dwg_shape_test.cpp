// Shape names from compiled shape files that the tests build: lookups by
// number and by name, the cache, and damaged files.
#include "dwgd.h"

#include <string>
#include <vector>

namespace {

// Builds small shape files in memory, writes them to a scratch directory and looks their shapes up
// through the library. Def makes one definition, ShapeFile joins definitions into a file, and
// Style adds the text style whose font names that file. FindInScratch, installed as the library's
// find-file hook, turns a file name into a path under gDir, so SetUp has to run before a lookup.
// The cache tests delete the file between lookups, which separates cached answers from those read
// from disk.
struct Shape {
  uint16_t number;
  std::string definition;   // the name, its NUL, then the shape's bytes
};

std::string Le16(unsigned v) { return std::string{(char)(v & 255), (char)((v >> 8) & 255)}; }

// A shape file: 28 header bytes, the count, the index, the definitions.
std::string ShapeFile(const std::vector<Shape> &shapes, int count = -1) {
  std::string f = "AutoCAD-86 shapes 1.0\r\n\x1A" + std::string(3, '\0');
  f.resize(28, '\0');
  // A count of zero or more replaces the real number of shapes, so a test can claim entries the
  // file lacks. Le16 puts the low byte first: 5000 becomes 0x88 0x13.
  f += Le16(count < 0 ? (unsigned)shapes.size() : (unsigned)count);
  for (const Shape &s : shapes) f += Le16(s.number) + Le16((unsigned)s.definition.size());
  for (const Shape &s : shapes) f += s.definition;
  return f;
}

std::string Def(const std::string &name) { return name + std::string(1, '\0') + "\x01\x02\x00"; }

std::string gDir;
// The hook has no context argument, so the directory comes from gDir. It answers 1 without
// looking, which leaves a missing file to be noticed when it is opened.
int16_t FindInScratch(char *name, char *out) {
  snprintf(out, DWG_FIND_PATH_SIZE, "%s/%s", gDir.c_str(), name);
  return 1;
}

class DwgShapes : public DwgdSlot {
 protected:
  DwgtScratch scratch;
  void SetUp() override {
    DwgdSlot::SetUp();
    gDir = scratch.dir;
    dwg_SetFindFileHook(FindInScratch);
  }
  dwg_Handle Style(uint64_t h, const char *font, uint8_t flags = 1) {
    dwg_StyleRecord r;
    dwg_StyleDefaults(&r);
    snprintf(r.name, sizeof r.name, "S%d", (int)h);
    snprintf(r.font, sizeof r.font, "%s", font);
    r.flags = flags;
    r.handle = dwg_HandleMake(h);
    EXPECT_EQ(dwg_StyleAdd(slot, &r), 1);
    return r.handle;
  }
};

TEST_F(DwgShapes, NamesByNumberAndNumbersByName) {
  scratch.Write("sym.shx", ShapeFile({{1, Def("DOT")}, {130, Def("ARROW")}, {255, Def("LAST")},
                                      {300, Def("WIDE")}}));
  scratch.Write("other.shp", ShapeFile({{7, Def("SEVEN")}}));
  dwg_Handle sym = Style(0x50, "sym"), other = Style(0x51, "other.shp"), text = Style(0x52, "txt", 0);
  char name[DWG_SHAPE_NAME_SIZE];
  struct Case {
    dwg_Handle style;
    uint8_t number;
    const char *name;   // null: not found
  };
  const Case cases[] = {
      {sym, 1, "DOT"}, {sym, 130, "ARROW"}, {sym, 255, "LAST"}, {sym, 2, nullptr},
      {other, 7, "SEVEN"},                      // a three-letter extension is kept
      {text, 1, nullptr},                       // no file
      {dwg_HandleMake(0x99), 1, nullptr},       // no style
  };
  for (const Case &c : cases) {
    // The filler holds no NUL, so a found name compares equal only if the lookup wrote its own
    // terminator.
    memset(name, 0x5A, sizeof name);
    int16_t found = dwg_ShapeName(slot, &c.style, c.number, name);
    EXPECT_EQ(found, c.name ? 1 : 0) << (int)c.number;
    if (c.name && found) {
      EXPECT_STREQ(name, c.name);
    }
  }
  dwg_Handle style;
  uint8_t number = 9;
  ASSERT_EQ(dwg_ShapeByName(slot, "ARROW", &style, &number), 1);
  EXPECT_EQ(dwg_HandleValue(&style), 0x50u);
  EXPECT_EQ(number, 130);
  ASSERT_EQ(dwg_ShapeByName(slot, "SEVEN", &style, &number), 1);
  EXPECT_EQ(number, 7);
  // style and number still hold the answer for SEVEN, 0x51 and 7, so the next two checks show that
  // a failed lookup clears both.
  EXPECT_EQ(dwg_ShapeByName(slot, "arrow", &style, &number), 0);   // case matters
  EXPECT_TRUE(dwg_HandleIsNull(&style));
  EXPECT_EQ(number, 0);
  // Cut to a byte, 300 would come back as 44.
  EXPECT_EQ(dwg_ShapeByName(slot, "WIDE", &style, &number), 0);    // no byte holds 300
}

TEST_F(DwgShapes, ASecondLookupReadsNoFile) {
  std::string path = scratch.Write("c.shx", ShapeFile({{5, Def("FIVE")}, {6, Def("SIX")}}));
  dwg_Handle s = Style(0x60, "c.shx");
  char name[DWG_SHAPE_NAME_SIZE];
  ASSERT_EQ(dwg_ShapeName(slot, &s, 5, name), 1);
  ASSERT_EQ(dwg_ShapeName(slot, &s, 6, name), 1);
  // With the file gone, the lookups below can succeed only from the cache.
  unlink(path.c_str());
  ASSERT_EQ(dwg_ShapeName(slot, &s, 5, name), 1);
  EXPECT_STREQ(name, "FIVE");
  dwg_Handle style;
  uint8_t number;
  ASSERT_EQ(dwg_ShapeByName(slot, "SIX", &style, &number), 1);
  EXPECT_EQ(number, 6);
}

TEST_F(DwgShapes, TheCacheReplacesItsOldestEntry) {
  std::vector<Shape> shapes;
  for (uint16_t n = 1; n <= 11; n++) shapes.push_back({n, Def("S" + std::to_string(n))});
  std::string path = scratch.Write("many.shx", ShapeFile(shapes));
  dwg_Handle s = Style(0x70, "many");
  char name[DWG_SHAPE_NAME_SIZE];
  // Ascending order makes shape 1 the oldest entry when the eleventh name needs room.
  for (uint8_t n = 1; n <= 11; n++) ASSERT_EQ(dwg_ShapeName(slot, &s, n, name), 1);
  unlink(path.c_str());
  EXPECT_EQ(dwg_ShapeName(slot, &s, 1, name), 0);   // replaced by the 11th
  // These hits also require that the miss on shape 1 displaced nothing.
  for (uint8_t n = 2; n <= 11; n++) EXPECT_EQ(dwg_ShapeName(slot, &s, n, name), 1) << (int)n;
}

TEST_F(DwgShapes, DamagedFilesAnswerNothing) {
  struct Case {
    const char *what;
    std::string bytes;
    uint8_t number;
  };
  std::string good = ShapeFile({{1, Def("ONE")}, {2, Def("TWO")}});
  std::string long_length = ShapeFile({{1, Def("ONE")}, {2, Def("TWO")}});
  // Offset 32 is the low byte of that length: 28 header bytes, 2 for the count, 2 for the shape
  // number. Raising it from 6 to 127 moves the second definition's start from 44 to 38 + 127 = 165
  // in a 50-byte file.
  long_length[28 + 2 + 2] = '\x7F';   // the first definition's length passes the file
  const Case cases[] = {
      {"no shapes", ShapeFile({}), 1},
      {"count beyond the file", ShapeFile({{1, Def("ONE")}}, 5000), 1},
      {"length beyond the file", long_length, 2},
      {"file cut in its index", good.substr(0, 33), 1},
      {"file cut in its header", good.substr(0, 20), 1},
      {"empty file", "", 1},
  };
  for (const Case &c : cases) {
    scratch.Write("bad.shx", c.bytes);
    dwg_DrawingContext *ctx = dwg_Context(slot);
    // Empties the cache, so a name kept from an earlier round cannot answer for this file.
    ctx->shape_count = 0;
    dwg_Handle s = dwg_HandleMake(0x80);
    // The rounds share one style and rewrite its file; a second add of handle 0x80 would be
    // refused as a duplicate.
    if (!dwg_StyleCount(slot)) Style(0x80, "bad");
    // A heap block of exactly this size lets a memory checker catch a write past its end.
    char *name = (char *)malloc(DWG_SHAPE_NAME_SIZE);
    EXPECT_EQ(dwg_ShapeName(slot, &s, c.number, name), 0) << c.what;
    dwg_Handle style;
    uint8_t number;
    EXPECT_EQ(dwg_ShapeByName(slot, "TWO", &style, &number), 0) << c.what;
    free(name);
  }
  // A directory in the file's place is no shape file.
  mkdir(scratch.Path("dir.shx").c_str(), 0700);
  // The hook reports the directory as found, so the refusal has to come from opening or reading
  // it.
  dwg_Handle d = Style(0x81, "dir");
  char name[DWG_SHAPE_NAME_SIZE];
  EXPECT_EQ(dwg_ShapeName(slot, &d, 1, name), 0);
}

TEST_F(DwgShapes, ANameWithoutItsNulComesBackTerminated) {
  // Forty letters without a NUL exceed the 32 that a name may have, so the result must be cut and
  // terminated.
  std::string long_name(40, 'N');
  scratch.Write("n.shx", ShapeFile({{3, long_name}}));
  dwg_Handle s = Style(0x90, "n");
  char *name = (char *)malloc(DWG_SHAPE_NAME_SIZE);
  ASSERT_EQ(dwg_ShapeName(slot, &s, 3, name), 1);
  EXPECT_EQ(std::string(name), std::string(32, 'N'));
  free(name);
  // A definition shorter than 32 bytes at the end of the file.
  scratch.Write("m.shx", ShapeFile({{4, "AB"}}));
  dwg_Handle m = Style(0x91, "m");
  char out[DWG_SHAPE_NAME_SIZE];
  ASSERT_EQ(dwg_ShapeName(slot, &m, 4, out), 1);
  EXPECT_STREQ(out, "AB");
}

}  // namespace
