// The drawing header record: every field's name, kind and default, and
// $ACADVER by the version of the current drawing header block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drawingdb/ddb_int.h"

namespace {

// Compares a freshly initialised drawing header record with a table of expected values, using the
// field definitions of the record's own type. Each row of kHeader gives an upper-case variable
// name, a kind that selects the comparison, and the default. The main test lowers the name, looks
// up the field and reads the value from the raw record bytes at the field's offset. The fixture
// fills the record with a junk pattern and clears txl_CurrentDrawingHeader before each test. Tests
// about the version point that global at a block on their own stack and clear it before returning.
enum Kind { KI, KD, KP2, KP3, KT, KDATE };
struct Expect {
  const char *var;
  Kind kind;
  // Holds integers as well as reals; an int32_t fits a double exactly, so the cast back in the KI
  // case loses nothing. Unused places are zero.
  double v[3];
  const char *text;
};
// Each of these macros supplies the last three members of an Expect, so P2(12, 9) becomes KP2,
// {12, 9, 0}, nullptr and a row needs only the name in front. They are undefined after the table
// because such short names would clash with ordinary code.
#define I(x) KI, {x, 0, 0}, nullptr
#define D(x) KD, {x, 0, 0}, nullptr
#define P2(x, y) KP2, {x, y, 0}, nullptr
#define P3(x, y, z) KP3, {x, y, z}, nullptr
#define T(s) KT, {0, 0, 0}, s
#define DATE(a, b) KDATE, {a, b, 0}, nullptr

// The header variables with their defaults, in record order.
const Expect kHeader[] = {
    {"ACADVER", T("AC1012")},
    {"ANGBASE", D(0)},
    {"ANGDIR", I(0)},
    {"ATTDIA", I(0)},
    {"ATTMODE", I(1)},
    {"ATTREQ", I(1)},
    {"AUNITS", I(0)},
    {"AUPREC", I(0)},
    {"AXISMODE", I(0)},
    {"AXISUNIT", P2(0, 0)},
    {"BLIPMODE", I(1)},
    {"CECOLOR", I(256)},
    {"CELTSCALE", D(1)},
    {"CELTYPE", T("BYLAYER")},
    {"CHAMFERA", D(0)},
    {"CHAMFERB", D(0)},
    {"CHAMFERC", D(0)},
    {"CHAMFERD", D(0)},
    {"CLAYER", T("0")},
    {"CMLJUST", I(0)},
    {"CMLSCALE", D(1)},
    {"CMLSTYLE", T("STANDARD")},
    {"COORDS", I(0)},
    {"DELOBJ", I(0)},
    {"DIMALT", I(0)},
    {"DIMALTD", I(2)},
    {"DIMALTTD", I(2)},
    {"DIMALTF", D(25.4)},
    {"DIMALTTZ", I(0)},
    {"DIMALTU", I(2)},
    {"DIMALTZ", I(0)},
    {"DIMAPOST", T("")},
    {"DIMASO", I(1)},
    {"DIMASZ", D(0.18)},
    {"DIMAUNIT", I(0)},
    {"DIMBLK", T("")},
    {"DIMBLK1", T("")},
    {"DIMBLK2", T("")},
    {"DIMCEN", D(0.09)},
    {"DIMCLRD", I(0)},
    {"DIMCLRE", I(0)},
    {"DIMCLRT", I(0)},
    {"DIMDEC", I(4)},
    {"DIMDLE", D(0)},
    {"DIMDLI", D(0.38)},
    {"DIMEXE", D(0.18)},
    {"DIMEXO", D(0.0625)},
    {"DIMFIT", I(3)},
    {"DIMGAP", D(0.09)},
    {"DIMLFAC", D(1)},
    {"DIMJUST", I(0)},
    {"DIMLIM", I(0)},
    {"DIMPOST", T("")},
    {"DIMRND", D(0)},
    {"DIMSAH", I(0)},
    {"DIMSCALE", D(1)},
    {"DIMSD1", I(0)},
    {"DIMSD2", I(0)},
    {"DIMSE1", I(0)},
    {"DIMSE2", I(0)},
    {"DIMSHO", I(1)},
    {"DIMSOXD", I(0)},
    {"DIMSTYLE", T("STANDARD")},
    {"DIMTAD", I(0)},
    {"DIMTDEC", I(4)},
    {"DIMTFAC", D(1)},
    {"DIMTIH", I(1)},
    {"DIMTIX", I(0)},
    {"DIMTM", D(0)},
    {"DIMTOFL", I(0)},
    {"DIMTOH", I(1)},
    {"DIMTOL", I(0)},
    {"DIMTOLJ", I(1)},
    {"DIMTP", D(0)},
    {"DIMTSZ", D(0)},
    {"DIMTVP", D(0)},
    {"DIMTXSTY", T("STANDARD")},
    {"DIMTXT", D(0.18)},
    {"DIMTZIN", I(0)},
    {"DIMUNIT", I(2)},
    {"DIMUPT", I(0)},
    {"DIMZIN", I(0)},
    {"DISPSILH", I(0)},
    {"DRAGMODE", I(2)},
    {"DWGCODEPAGE", T("ANSI_1252")},
    {"ELEVATION", D(0)},
    {"EXTMAX", P3(-1e20, -1e20, 0)},
    {"EXTMIN", P3(1e20, 1e20, 0)},
    {"FILLETRAD", D(0)},
    {"FILLMODE", I(1)},
    {"HANDSEED", I(0)},
    {"INSBASE", P3(0, 0, 0)},
    {"LIMCHECK", I(0)},
    {"LIMMAX", P2(12, 9)},
    {"LIMMIN", P2(0, 0)},
    {"LTSCALE", D(1)},
    {"LUNITS", I(2)},
    {"LUPREC", I(4)},
    {"MAXACTVP", I(16)},
    {"MENU", T("acad")},
    {"MIRRTEXT", I(1)},
    {"ORTHOMODE", I(0)},
    {"OSMODE", I(0)},
    {"PDMODE", I(0)},
    {"PDSIZE", D(0)},
    {"PELEVATION", D(0)},
    {"PEXTMAX", P3(-1e20, -1e20, -1e20)},
    {"PEXTMIN", P3(1e20, 1e20, 1e20)},
    {"PICKSTYLE", I(1)},
    {"PINSBASE", P3(0, 0, 0)},
    {"PLIMCHECK", I(0)},
    {"PLIMMAX", P2(12, 9)},
    {"PLIMMIN", P2(0, 0)},
    {"PLINEGEN", I(0)},
    {"PLINEWID", D(0)},
    {"PSLTSCALE", I(1)},
    {"PUCSNAME", T("")},
    {"PUCSORG", P3(0, 0, 0)},
    {"PUCSXDIR", P3(1, 0, 0)},
    {"PUCSYDIR", P3(0, 1, 0)},
    {"QTEXTMODE", I(0)},
    {"REGENMODE", I(1)},
    {"SAVEIMAGES", I(0)},
    {"SHADEDGE", I(3)},
    {"SHADEDIF", I(70)},
    {"SKETCHINC", D(0.1)},
    {"SKPOLY", I(0)},
    {"SPLFRAME", I(0)},
    {"SPLINESEGS", I(8)},
    {"SPLINETYPE", I(6)},
    {"SURFTAB1", I(6)},
    {"SURFTAB2", I(6)},
    {"SURFTYPE", I(6)},
    {"SURFU", I(6)},
    {"SURFV", I(6)},
    {"TDCREATE", DATE(0, 0)},
    {"TDUPDATE", DATE(0, 0)},
    {"TDINDWG", D(0)},
    {"TDUSRTIMER", D(0)},
    {"TEXTSIZE", D(0.2)},
    {"TEXTSTYLE", T("STANDARD")},
    {"THICKNESS", D(0)},
    {"TILEMODE", I(1)},
    {"TRACEWID", D(0.05)},
    {"TREEDEPTH", I(0)},
    {"UCSNAME", T("")},
    {"UCSORG", P3(0, 0, 0)},
    {"UCSXDIR", P3(1, 0, 0)},
    {"UCSYDIR", P3(0, 1, 0)},
    {"UNITMODE", I(0)},
    {"USERI1", I(0)},
    {"USERI2", I(0)},
    {"USERI3", I(0)},
    {"USERI4", I(0)},
    {"USERI5", I(0)},
    {"USERR1", D(0)},
    {"USERR2", D(0)},
    {"USERR3", D(0)},
    {"USERR4", D(0)},
    {"USERR5", D(0)},
    {"USRTIMER", I(1)},
    {"VISRETAIN", I(0)},
    {"WORLDVIEW", I(1)},
};
#undef I
#undef D
#undef P2
#undef P3
#undef T
#undef DATE

// The list has no length and ends at DDB_ENDENT. Entries without a name are stepped over, as
// strcmp must not see a null. A null result means that the record has no such field, which
// TextFieldSizes relies on for "handling".
const ddb_Field *FindField(const char *lower) {
  const ddb_TypeDef *t = ddb__FindTypeDef(TXL_RT_HEADER);
  for (const ddb_Field *f = t->fields; f->type != DDB_ENDENT; f++)
    if (f->name && strcmp(f->name, lower) == 0) return f;
  return nullptr;
}

// Field names are stored in lower case and the table has them in upper case. The cast to unsigned
// char is needed because tolower is undefined for negative values other than EOF.
std::string Lower(const char *s) {
  std::string r(s);
  for (char &c : r) c = (char)tolower((unsigned char)c);
  return r;
}

struct HeaderDefaults : ::testing::Test {
  txl_DrawingHeader h;
  void SetUp() override {
    memset(&h, 0x5a, sizeof h);  // every byte must be set by the defaults
    // With no current block the version text falls back to AC1012, the value the first row of
    // kHeader expects. A pointer left by an earlier test would change it.
    txl_CurrentDrawingHeader = nullptr;
  }
};

TEST_F(HeaderDefaults, EveryFieldHasItsNameKindAndDefault) {
  // Together with the lookup of every row and the strictly rising offsets below, this count keeps
  // the table in step with the record: a duplicate or misplaced row fails too.
  ASSERT_EQ(sizeof kHeader / sizeof kHeader[0], (size_t)TXL_HEADER_FIELD_COUNT);
  ASSERT_EQ(txl_InitDrawingHeader(0, &h), 0);
  const char *base = (const char *)&h;
  // Starts below zero so that a first field at offset 0 still passes the strict comparison.
  int32_t last_offset = -1;
  for (const Expect &e : kHeader) {
    SCOPED_TRACE(e.var);
    const ddb_Field *f = FindField(Lower(e.var).c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_GT(f->offset, last_offset);  // record order
    last_offset = f->offset;
    const char *p = base + f->offset;
    switch (e.kind) {
    case KI: {
      ASSERT_EQ(f->type, DDB_INT);
      ASSERT_EQ(f->count, 1);
      int32_t v;
      // The bytes are copied out because p is only a char pointer into the record; reading through
      // a cast pointer would depend on alignment and aliasing.
      memcpy(&v, p, 4);
      EXPECT_EQ(v, (int32_t)e.v[0]);
      break;
    }
    case KD: case KP2: case KP3: {
      int n = e.kind == KD ? 1 : e.kind == KP2 ? 2 : 3;
      ASSERT_EQ(f->type, DDB_DOUBLE);
      ASSERT_EQ(f->count, n);
      for (int i = 0; i < n; i++) {
        double v;
        memcpy(&v, p + 8 * i, 8);
        // The comparison is exact on purpose: a default such as 0.18 must be the same double as
        // the literal in the table, not one rounded through a float.
        EXPECT_EQ(v, e.v[i]) << i;
      }
      break;
    }
    case KT:
      ASSERT_EQ(f->type, DDB_FSTRING);
      EXPECT_STREQ(p, e.text);
      break;
    case KDATE: {
      ASSERT_EQ(f->type, DDB_LONG);
      ASSERT_EQ(f->count, 4);
      int32_t v[2];
      memcpy(v, p, 8);
      EXPECT_EQ(v[0], 0);
      EXPECT_EQ(v[1], 0);
      break;
    }
    }
  }
}

// Pins the space each name takes in the record. The sizes are not uniform: MENU has 64 bytes and
// the two UCS names have 33, so a change to a common length would shift the fields behind them.
TEST_F(HeaderDefaults, TextFieldSizes) {
  struct { const char *var; int size; } sizes[] = {
    {"ACADVER", 32}, {"CELTYPE", 32}, {"CLAYER", 32}, {"DIMSTYLE", 32},
    {"DWGCODEPAGE", 32}, {"MENU", 64}, {"PUCSNAME", 33}, {"UCSNAME", 33}};
  for (auto &s : sizes) {
    const ddb_Field *f = FindField(Lower(s.var).c_str());
    ASSERT_NE(f, nullptr) << s.var;
    EXPECT_EQ(f->size, s.size) << s.var;
  }
  EXPECT_EQ(FindField("handling"), nullptr);  // written as a constant
}

TEST_F(HeaderDefaults, AcadVersionFollowsTheCurrentBlock) {
  struct { int32_t version; const char *text; } cases[] = {
    {10, "AC1006"}, {12, "AC1009"}, {13, "AC1012"}, {14, "AC1012"}};
  for (auto &c : cases) {
    // Only the version matters here, so the block has neither a header record nor data. Versions
    // 13 and 14 share one text.
    txl_DrawingHeaderBlock block = {MDA_NULL_PTR, nullptr, c.version, TXL_FORMAT_DXF};
    txl_CurrentDrawingHeader = &block;
    txl_InitDrawingHeader(0, &h);
    EXPECT_STREQ(h.acadver, c.text) << c.version;
    // The version word changing later does not touch the stored text.
    block.version = 13;
    EXPECT_STREQ(h.acadver, c.text);
  }
  // The blocks were locals of the loop, so the global must not keep the address of the last one.
  txl_CurrentDrawingHeader = nullptr;
}

// The empty extents are inside out: the minimum is 1e20 and the maximum -1e20. Taking min and max
// with a first coordinate of 5 then gives 5 for both, without a separate flag for "nothing yet".
TEST_F(HeaderDefaults, EmptyExtentsAndNoTreeDepth) {
  txl_DrawingHeaderBlock block = {MDA_NULL_PTR, nullptr, 12, TXL_FORMAT_DXF};
  txl_CurrentDrawingHeader = &block;
  txl_InitDrawingHeader(0, &h);
  EXPECT_STREQ(h.acadver, "AC1009");
  EXPECT_EQ(h.extmin[0], 1e20);
  EXPECT_EQ(h.extmin[1], 1e20);
  EXPECT_EQ(h.extmax[0], -1e20);
  EXPECT_EQ(h.extmax[1], -1e20);
  EXPECT_EQ(h.treedepth, 0);
  txl_CurrentDrawingHeader = nullptr;
}

}  // namespace
