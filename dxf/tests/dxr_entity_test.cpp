// The entity readers, one table of small group sequences per reader: the
// record's type and fields, and what is reported with warnings on (in
// order) and off (nothing, the record the same); POLYLINE kinds, vertex
// and attribute lists, the order the record callback sees, and the
// structures that end a read.
#include <cstring>
#include <functional>

#include "dxr_fixture.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

// A file of one ENTITIES section (no HEADER: with warnings on, each
// variable it lacks would be reported).
std::string EntFile(const std::string &groups)
{
  return "0\nSECTION\n2\nENTITIES\n" + groups + "0\nENDSEC\n0\nEOF\n";
}

// Ties each load to the records it hands over. A load starts from an empty set of models and an
// empty g_seen, the callback Remember is passed along with the file, and the tests then reach the
// records by their position in g_seen through Rec and Last.
struct Ents : DxrTest {
  // One entry per successful lock, not per record. A test that calls Rec(0) twice holds two locks
  // on the same record and has the pointer in here twice, so that Release gives back as many as
  // were taken.
  std::vector<MDA_PTR> locked;
  void SetUp() override
  {
    // The base class sets up first; g_seen is a global that outlives a test, so it is emptied here
    // lest a test count the records of the one before.
    DxrTest::SetUp();
    g_seen.clear();
  }
  void TearDown() override
  {
    // The locks go before the base class tears down, while the pointers in the list still refer to
    // records that can be unlocked.
    Release();
    DxrTest::TearDown();
  }
  // Clearing the list after the unlocking makes a second call harmless, which matters because both
  // a load and TearDown call it. Record pointers got from Rec must not be used after this.
  void Release()
  {
    for (MDA_PTR p : locked) mda_UnlockEntity(0, p);
    locked.clear();
  }
  // A fresh drawing database, the entities loaded into it.
  MSG_ID LoadEntities(const std::string &groups, std::string *err, int flags = 0)
  {
    // The name is fixed, which is why the expected messages of the table speak of e.dxf. A test
    // that wants its own name in the messages goes through LoadText.
    return LoadText("e.dxf", EntFile(groups), err, flags);
  }
  // A fresh drawing database, the file of that name and text loaded.
  MSG_ID LoadText(const std::string &name, const std::string &text, std::string *err, int flags = 0)
  {
    // This order is needed: the locked pointers belong to the models that the next line deletes,
    // so they are unlocked first.
    Release();
    // Model numbers run from 1 up to and including MDA_MAX_MODELS. The result is not looked at,
    // since most of these numbers need not have a model.
    for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
    // Emptied before the load, so that g_seen[0] is the first record of this file and
    // g_seen.size() is the number this read handed over.
    g_seen.clear();
    MakeDrawing(MDA_CREATE_IN_MEMORY);
    return LoadCapturing(Write(name, text), err, flags, Remember);
  }
  // The record, locked until the next load or the test's end.
  void *Rec(size_t i)
  {
    // Starts as null so that a failed lock gives null instead of an undefined pointer. The check
    // is an EXPECT because an ASSERT can only stand in a function that returns void; an index past
    // the end makes at() throw, which fails the test as well.
    void *r = nullptr;
    EXPECT_EQ(mda_LockEntity(0, g_seen.at(i).ptr, &r), 0);
    if (r) locked.push_back(g_seen.at(i).ptr);
    return r;
  }
  // The last record handed over (the owner of what came before it).
  void *Last() { return Rec(g_seen.size() - 1); }
};

// One entity, written as its groups, with what must come of it. The same row serves both warning
// modes, so the type and the checks may not depend on the mode; only the use made of the reports
// differs.
struct Case {
  const char *name;
  // Group code and value, the value as the text that stands in the file. That lets a row give
  // spellings a number could not carry, such as "-0.0", or a string longer than the field that
  // takes it.
  std::vector<std::pair<int, std::string>> groups;
  // Family and member together. The member tells whether the entity has a thickness: a CIRCLE with
  // 39 of 2.5 is expected as (302, 1), one without group 39 as (302, 0). A thickness of -0.0
  // equals zero and so gives member 0 too.
  DTF type;
  // Looks at the fields of the locked record. It may be null, as in the row dimension_angular,
  // where only the type, the prefix and the reports are of interest.
  std::function<void(void *)> check;
  // Pieces of the messages, in the order they must appear. In line_only_x the groups 20 and 21 are
  // left out, so the start point's y is reported before the end point's y, each followed by the
  // value used. An empty list is a stronger demand than it seems: it requires that nothing at all
  // is reported.
  std::vector<std::string> reports;   // with warnings on, in order
};

// Opens a lambda that views the untyped record as a T named r, and END closes it. The cast to void
// keeps the compiler from warning where a check makes no use of r. Both are undefined after the
// table, as such short names would otherwise reach into the tests below.
#define REC(T) [](void *r_) { const T *r = (const T *)r_; (void)r;
#define END }

// The DIMENSION rows show that the low three bits of group 70 choose the required points: 70 is 64
// + 6 and 134 is 128 + 6, so both are held to the points of type 6, while the record keeps the 70
// as read. Type 1 asks for groups 13 and 14, type 2 for 13 to 16, types 3 and 4 for 15. The rows
// with names and styles that are too long show the limit of 31 characters, while a text value of
// 600 is kept whole.
const Case kCases[] = {
  {"line_only_x", {{0, "LINE"}, {8, "0"}, {10, "1"}, {11, "2"}}, TXL_RT(300, 0),
   REC(txl_LineRec) EXPECT_EQ(r->start[0], 1.0); EXPECT_EQ(r->start[1], 0.0);
   EXPECT_EQ(r->end[0], 2.0); EXPECT_EQ(r->end[1], 0.0); EXPECT_EQ(r->end[2], 0.0); END,
   {"In the item that begins at line", "The start point y (group 20) is missing.",
    "The value 0 is used.", "The end point y (group 21) is missing.", "The value 0 is used."}},
  {"line_group_71", {{0, "LINE"}, {8, "0"}, {10, "1"}, {20, "2"}, {71, "9"}, {11, "3"}, {21, "4"}, {31, "5"}},
   TXL_RT(300, 0), REC(txl_LineRec) EXPECT_EQ(r->end[1], 4.0); EXPECT_EQ(r->end[2], 5.0); END,
   {"Group code 71 at line"}},
  {"3dline", {{0, "3DLINE"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "3"}, {11, "4"}, {21, "5"}, {31, "6"}},
   TXL_RT(310, 0), REC(txl_LineRec) EXPECT_EQ(r->start[2], 3.0); EXPECT_EQ(r->end[2], 6.0); END, {}},
  {"point", {{0, "POINT"}, {8, "0"}, {10, "1"}, {20, "2"}, {50, "45"}}, TXL_RT(301, 0),
   REC(txl_PointRec) EXPECT_EQ(r->location[1], 2.0); EXPECT_EQ(r->xangle, 45.0); END, {}},
  {"circle_no_radius", {{0, "CIRCLE"}, {8, "0"}, {10, "1"}, {20, "2"}}, TXL_RT(302, 0),
   REC(txl_CircleRec) EXPECT_EQ(r->radius, 0.0); END,
   {"The radius (group 40) is missing.", "The value 0 is used."}},
  {"circle_thick", {{0, "CIRCLE"}, {8, "0"}, {39, "2.5"}, {10, "1"}, {20, "2"}, {40, "3"}},
   TXL_RT(302, 1), REC(txl_CircleRec) EXPECT_EQ(r->p.eh.thickness, 2.5); END, {}},
  {"circle_minus_zero", {{0, "CIRCLE"}, {8, "0"}, {39, "-0.0"}, {10, "1"}, {20, "2"}, {40, "3"}},
   TXL_RT(302, 0), REC(txl_CircleRec) EXPECT_EQ(r->radius, 3.0); END, {}},
  {"arc_no_angles", {{0, "ARC"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "3"}}, TXL_RT(303, 0),
   REC(txl_ArcRec) EXPECT_EQ(r->start_angle, 0.0); EXPECT_EQ(r->end_angle, 0.0); END,
   {"The start angle (group 50) is missing.", "The end angle (group 51) is missing."}},
  {"arc", {{0, "ARC"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "3"}, {50, "30"}, {51, "212.5"}},
   TXL_RT(303, 0), REC(txl_ArcRec) EXPECT_EQ(r->end_angle, 212.5); END, {}},
  {"trace", {{0, "TRACE"}, {8, "0"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}, {12, "5"}, {22, "6"}, {13, "7"}, {23, "8"}},
   TXL_RT(304, 0), REC(txl_SolidRec) EXPECT_EQ(r->corner[3][1], 8.0); EXPECT_EQ(r->corner[3][2], 0.0); END, {}},
  {"solid_missing_corner", {{0, "SOLID"}, {8, "0"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}, {12, "5"}},
   TXL_RT(305, 0), REC(txl_SolidRec) EXPECT_EQ(r->corner[2][0], 5.0); END,
   {"The third corner y (group 22) is missing.", "The fourth corner x (group 13) is missing.",
    "The fourth corner y (group 23) is missing."}},
  {"3dface", {{0, "3DFACE"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "9"}, {11, "3"}, {21, "4"}, {12, "5"}, {22, "6"}, {13, "7"}, {23, "8"}, {70, "5"}},
   TXL_RT(311, 0), REC(txl_SolidRec) EXPECT_EQ(r->corner[0][2], 9.0); EXPECT_EQ(r->edge_flags, 5); END, {}},
  {"shape_defaults", {{0, "SHAPE"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "3"}}, TXL_RT(307, 0),
   REC(txl_ShapeRec) EXPECT_EQ(r->xscale, 1.0); EXPECT_STREQ(r->name, ""); END,
   {"The shape name (group 2) is missing.", "The text '' is used."}},
  {"shape_long_name", {{0, "SHAPE"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "3"}, {2, Long(40)}, {41, "0.5"}},
   TXL_RT(307, 0), REC(txl_ShapeRec) EXPECT_EQ(std::string(r->name), Long(31)); EXPECT_EQ(r->xscale, 0.5); END,
   {"In the item that begins at line 5:", "its first 31 characters are kept"}},
  {"text_minimal", {{0, "TEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "2.5"}, {1, "Kavro"}}, TXL_RT(306, 0),
   REC(txl_TextRec) EXPECT_STREQ(r->value, "Kavro"); EXPECT_EQ(r->width, 1.0); EXPECT_EQ(r->rotation, 0.0);
   EXPECT_STREQ(r->style, "STANDARD"); EXPECT_EQ(r->hjust, 0); EXPECT_EQ(r->align[0], 0.0); END, {}},
  {"text_600", {{0, "TEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "2.5"}, {1, Long(600, 't')}},
   TXL_RT(306, 0), REC(txl_TextRec) EXPECT_EQ(std::string(r->value), Long(600, 't')); END, {}},
  {"text_justified_no_point", {{0, "TEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "2.5"}, {1, "x"}, {72, "1"}},
   TXL_RT(306, 0), REC(txl_TextRec) EXPECT_EQ(r->hjust, 1); EXPECT_EQ(r->align[1], 0.0); END,
   {"The alignment point x (group 11) is missing.", "The alignment point y (group 21) is missing."}},
  /* Left on the baseline (72 and 73 of 0) places the text by its first
  ** point alone: a second one is not required, and one given is told. */
  {"text_72_zero_needs_no_point", {{0, "TEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "2.5"}, {1, "x"}, {72, "0"}, {21, "4"}},
   TXL_RT(306, 0), REC(txl_TextRec) EXPECT_EQ(r->align[1], 4.0); END,
   {"Group 21 gives a second alignment point without an alignment (entity at line 5)"}},
  {"text_point_without_justification", {{0, "TEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "2.5"}, {1, "x"}, {11, "5"}, {31, "6"}},
   TXL_RT(306, 0), REC(txl_TextRec) EXPECT_EQ(r->align[0], 5.0); EXPECT_EQ(r->align[2], 6.0); END,
   {"Group 11 gives a second alignment point without an alignment (entity at line 5)",
    "Group 31 gives a second alignment point"}},
  {"text_no_value_long_style", {{0, "TEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "2.5"}, {7, Long(35, 's')}},
   TXL_RT(306, 0), REC(txl_TextRec) EXPECT_EQ(r->value, nullptr); EXPECT_EQ(std::string(r->style), Long(31, 's')); END,
   {"its first 31 characters are kept", "The text value (group 1) is missing.", "The text '' is used."}},
  {"dimension_aligned", {{0, "DIMENSION"}, {8, "0"}, {2, "*D1"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}, {70, "1"}},
   TXL_RT(312, 0), REC(txl_DimensionRec) EXPECT_STREQ(r->block, "*D1"); EXPECT_EQ(r->point14[1], 0.0);
   EXPECT_EQ(r->text, nullptr); EXPECT_STREQ(r->style, ""); EXPECT_EQ(r->block_ptr, MDA_NULL_PTR); END,
   {"second definition point x (group 13)", "second definition point y (group 23)",
    "third definition point x (group 14)", "third definition point y (group 24)",
    "Block '*D1' named at line 5 is not defined in the DXF file e.dxf; the entity is kept without it."}},
  {"dimension_angular", {{0, "DIMENSION"}, {8, "0"}, {2, "*D"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}, {70, "2"}},
   TXL_RT(312, 0), nullptr,
   {"(group 13)", "(group 23)", "(group 14)", "(group 24)", "(group 15)", "(group 25)", "(group 16)", "(group 26)"}},
  {"dimension_radius", {{0, "DIMENSION"}, {8, "0"}, {2, "*D"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}, {70, "4"}, {25, "7"}, {1, "R<>"}},
   TXL_RT(312, 0), REC(txl_DimensionRec) EXPECT_STREQ(r->text, "R<>"); EXPECT_EQ(r->point15[1], 7.0); END,
   {"fourth definition point x (group 15)"}},
  {"dimension_70_is_6", {{0, "DIMENSION"}, {8, "0"}, {2, "*D"}, {3, "ISO"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}, {70, "70"}, {13, "1"}, {23, "1"}, {14, "1"}},
   TXL_RT(312, 0), REC(txl_DimensionRec) EXPECT_EQ(r->type, 70); EXPECT_STREQ(r->style, "ISO"); END,
   {"third definition point y (group 24)"}},
  {"dimension_134_is_6", {{0, "DIMENSION"}, {8, "0"}, {2, "*D"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}, {70, "134"}, {13, "1"}, {23, "1"}, {24, "1"}},
   TXL_RT(312, 0), nullptr, {"third definition point x (group 14)"}},
  {"dimension_no_block", {{0, "DIMENSION"}, {8, "0"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}, {70, "3"}, {15, "1"}, {25, "1"}},
   TXL_RT(312, 0), REC(txl_DimensionRec) EXPECT_STREQ(r->block, ""); END,
   {"The block name (group 2) is missing.", "The text '' is used.",
    "The entity at line 5 of the DXF file e.dxf names no block (group 2); it is kept without one."}},
  {"dimension_thick", {{0, "DIMENSION"}, {8, "0"}, {39, "1"}, {2, "*D"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}, {70, "6"}, {13, "1"}, {23, "1"}, {14, "1"}, {24, "1"}},
   TXL_RT(312, 1), nullptr, {"Block '*D' named at line 5 is not defined in the DXF file e.dxf; the entity is kept without it."}},
  {"insert_defaults", {{0, "INSERT"}, {8, "0"}, {2, "NOBLOCK"}, {10, "1"}, {20, "2"}}, TXL_RT(308, 0),
   REC(txl_InsertRec) EXPECT_EQ(r->xscale, 1.0); EXPECT_EQ(r->zscale, 1.0); EXPECT_EQ(r->columns, 1);
   EXPECT_EQ(r->rows, 1); EXPECT_EQ(r->row_spacing, 0.0); EXPECT_EQ(r->attrib_count, 0);
   EXPECT_EQ(r->attribs, nullptr); EXPECT_EQ(r->block_ptr, MDA_NULL_PTR); END,
   {"Block 'NOBLOCK' named at line 5 is not defined in the DXF file e.dxf; the entity is kept without it."}},
  {"insert_missing", {{0, "INSERT"}, {8, "0"}, {41, "2"}, {71, "3"}}, TXL_RT(308, 0),
   REC(txl_InsertRec) EXPECT_EQ(r->xscale, 2.0); EXPECT_EQ(r->rows, 3); END,
   {"The block name (group 2) is missing.", "The text '' is used.", "The point x (group 10) is missing.",
    "The point y (group 20) is missing."}},
};
#undef REC
#undef END

// Each row is loaded twice into a fresh drawing, first with warnings on and then off. The checks
// of type and fields stand outside the branch on the mode, which is how the record is shown to be
// the same in both.
TEST_F(Ents, EachReaderFillsItsRecordAndReportsWhatIsMissing) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    for (int quiet = 0; quiet < 2; quiet++) {
      SCOPED_TRACE(quiet ? "warnings off" : "warnings on");
      std::string err;
      // An ASSERT, since the lines below index g_seen and lock its record. When it fails the whole
      // test ends, so the rows after the failing one are not tried.
      ASSERT_EQ(LoadEntities(dxr_Groups(c.groups), &err, quiet ? TXL_LOAD_QUIET : 0), 0) << err;
      ASSERT_EQ(g_seen.size(), 1u) << err;
      EXPECT_EQ(g_seen[0].type, c.type);
      int fam, mem;
      // The type is checked a second time from the pointer itself: what the callback was told and
      // what the record was filed under must agree.
      ASSERT_EQ(mda_GetPtrType(g_seen[0].ptr, &fam, &mem), 0);
      EXPECT_EQ(TXL_RT(fam, mem), c.type);
      // Works for every row because the entity records begin with this prefix, whatever their
      // type; that is what allows one check for all of them.
      const txl_EntityPrefix *e = (const txl_EntityPrefix *)Rec(0);
      // The entity's group 0 stands right after the four lines of the section's opening, hence 5
      // in each row.
      EXPECT_EQ(e->start_line, 5u);
      // The entities come from the ENTITIES section and not from a block.
      EXPECT_EQ(e->eh.inblock, 0);
      // Locks the same record once more; the pointer then stands in the list twice and is unlocked
      // twice.
      if (c.check) c.check(Rec(0));
      if (!quiet) {
        // With an empty list this call has nothing to look for and would pass on any output, so
        // the rows without reports are checked for empty output separately.
        ExpectInOrder(err, c.reports);
        if (c.reports.empty()) {
          EXPECT_EQ(err, "");
        }
      } else {
        // Every record is read: no error, the undefined block a warning.
        EXPECT_EQ(err.find("*** Error (DXR-"), std::string::npos) << err;
        // Of the row's reports only the undefined block is still expected with warnings off, now
        // behind its warning tag. The tag is put directly before the text, so such a report must
        // be given in the table from the message's first word on. A row that lists no such report,
        // like dimension_angular with its block '*D', is not checked for it.
        for (const std::string &r : c.reports) {
          if (r.find("is not defined in the DXF file") != std::string::npos) {
            EXPECT_TRUE(dxr_Has(err, "*** Warning (DXR-UNDEFINED_BLOCK) *** " + r)) << err;
          }
        }
      }
    }
  }
}

// Groups 70 and 75 together choose the family. Where several bits are set one of them decides: 12
// (8 + 4) with 75 of 5 gives 328, as does 8 with 75 of 6, and 6 (4 + 2) gives 327, as does 4 with
// 75 of 5. The value 161 is 128 + 32 + 1, none of which changes the family, so it stays 309 like a
// plain 1.
TEST_F(Ents, PolylineKinds) {
  struct K {
    // Kept as text because they go into the file as they are. A null smooth leaves group 75 out
    // altogether, which differs from giving it as "0".
    const char *flags, *smooth;
    // The curve order follows group 75: 5 gives 2 and 6 gives 3. It stays 0 for 7 and 8, and also
    // for the row with bit 64, although that row gives 75 as 6.
    int family, fit;
    // Adds a thickness of 1.5, which changes the member of the type from 0 to 1 and leaves the
    // family alone.
    bool thick;
  } kinds[] = {
    {"1", nullptr, 309, 0, false}, {"8", nullptr, 325, 0, false}, {"8", "6", 328, 3, false},
    {"8", "7", 309, 0, false},     {"4", "5", 327, 2, false},     {"12", "5", 328, 2, false},
    {"16", "8", 333, 0, false},    {"16", "0", 330, 0, false},    {"16", "5", 332, 2, false},
    {"64", "6", 331, 0, false},    {"6", nullptr, 327, 0, false}, {"2", nullptr, 326, 0, false},
    {"8", "8", 329, 0, false},     {"8", nullptr, 325, 0, true},  {"161", nullptr, 309, 0, false},
  };
  for (const K &k : kinds) {
    SCOPED_TRACE(std::string("70 = ") + k.flags + " 75 = " + (k.smooth ? k.smooth : "-"));
    // Group 66 is given as 1, because leaving it out is reported and the output is required to be
    // empty at the end of each round.
    std::vector<std::pair<int, std::string>> g = {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, k.flags}};
    if (k.smooth) g.push_back({75, k.smooth});
    if (k.thick) g.push_back({39, "1.5"});
    // The shortest run with something in it: one vertex and the SEQEND. The vertex has both its
    // coordinates, so that it causes no report either.
    g.insert(g.end(), {{0, "VERTEX"}, {8, "0"}, {10, "1"}, {20, "2"}, {0, "SEQEND"}, {8, "0"}});
    std::string err;
    ASSERT_EQ(LoadEntities(dxr_Groups(g), &err), 0) << err;
    // The vertex and the polyline; the SEQEND closes the run and gives no record of its own.
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].type, TXL_RT(k.family, k.thick ? 1 : 0));
    const txl_PolylineRec *p = (const txl_PolylineRec *)Last();
    EXPECT_EQ(p->curve_order, k.fit);
    // The three flags are worked out from the same bits the file gives: 1 for closed, 32 for
    // closed_n, 128 for ltype_gen. Only the row with 161 sets all three; the row with 12, for
    // instance, must leave each at 0.
    int f = atoi(k.flags);
    EXPECT_EQ(p->closed, f & 1);
    EXPECT_EQ(p->closed_n, (f & 32) ? 1 : 0);
    EXPECT_EQ(p->ltype_gen, (f & 128) ? 1 : 0);
    EXPECT_EQ(err, "");
  }
}

// The polyline holds pointers to its vertices, so these are filed and handed over before it,
// though it stands first in the file. The lower-case 'vertex' and 'seqend' show that the kind of a
// record is matched without regard to case, and the LINE at the end shows that the read picks up
// properly after the run.
TEST_F(Ents, PolylineVerticesComeFirstInFileOrder) {
  std::string err;
  ASSERT_EQ(LoadEntities(dxr_Groups({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "1"},
                                     {0, "VERTEX"}, {8, "0"}, {10, "1"}, {20, "1"}, {40, "0.5"},
                                     {0, "vertex"}, {8, "0"}, {10, "2"}, {20, "2"}, {42, "1"},
                                     {0, "VERTEX"}, {8, "0"}, {20, "3"},
                                     {0, "seqend"}, {5, "FF"}, {8, "0"}, {100, "AcDbSequenceEnd"},
                                     {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}}),
                         &err),
            0)
      << err;
  // Three vertices, the polyline, the LINE. An ASSERT because all five places are used below.
  ASSERT_EQ(g_seen.size(), 5u);
  for (int i = 0; i < 3; i++) EXPECT_EQ(g_seen[i].type, TXL_RT(600, 0));
  EXPECT_EQ(g_seen[3].type, TXL_RT(309, 0));
  EXPECT_EQ(g_seen[4].type, TXL_RT(300, 0));
  const txl_PolylineRec *p = (const txl_PolylineRec *)Rec(3);
  // Must hold before the loop over the vertices, which reads three entries of the list.
  ASSERT_EQ(p->vertex_count, 3);
  EXPECT_EQ(p->closed, 1);
  // The list gives the same pointers, in the same order, that the callback was given one by one.
  for (int i = 0; i < 3; i++) EXPECT_EQ(p->vertices[i], g_seen[i].ptr);
  // The polyline keeps the line of its own group 0, although it is filed after vertices that stand
  // at later lines.
  EXPECT_EQ(p->p.start_line, 5u);
  const txl_VertexRec *v0 = (const txl_VertexRec *)Rec(0), *v1 = (const txl_VertexRec *)Rec(1),
                      *v2 = (const txl_VertexRec *)Rec(2);
  EXPECT_EQ(v0->start_width, 0.5);
  // A width that is not given reads as -1.0, which tells it apart from a given width of 0. The
  // first vertex gives only group 40, so its start width is 0.5 and its end width is -1.0.
  EXPECT_EQ(v0->end_width, -1.0);
  EXPECT_EQ(v1->bulge, 1.0);
  EXPECT_EQ(v1->start_width, -1.0);
  EXPECT_EQ(v2->location[0], 0.0);
  EXPECT_EQ(v0->p.start_line, 13u);
  // The third vertex's x is reported with the vertex's own line; the
  // SEQEND's groups pass silently.
  ExpectInOrder(err, {"In the item that begins at line 33:", "The point x (group 10) is missing."});
  EXPECT_EQ(err.find("Group code"), std::string::npos) << err;
}

// A POLYLINE is followed by its run whatever group 66 says. Missing and 0 are both reported and
// then treated as 1, so each SEQEND here is taken as the end of its polyline and not as a stray
// record.
TEST_F(Ents, PolylineGroup66AndEmptySequences) {
  std::string err;
  ASSERT_EQ(LoadEntities(dxr_Groups({{0, "POLYLINE"}, {8, "0"}, {70, "0"}, {0, "SEQEND"},
                                     {0, "POLYLINE"}, {8, "0"}, {66, "0"}, {0, "SEQEND"}}),
                         &err),
            0)
      << err;
  ASSERT_EQ(g_seen.size(), 2u);
  const txl_PolylineRec *p = (const txl_PolylineRec *)Rec(0);
  EXPECT_EQ(p->vertex_count, 0);
  // A polyline without vertices has no list at all: the pointer is null, so the count must be
  // looked at before the list is used.
  EXPECT_EQ(p->vertices, nullptr);
  ExpectInOrder(err, {"The vertices-follow flag (group 66) is missing.", "The value 0 is used.",
                      "The vertices-follow flag (group 66) was read as 0; 1 is used."});
}

// Unlike a POLYLINE, an INSERT is taken at its word: with group 66 of 1 the attributes must follow
// up to a SEQEND, and with 0, as in the second INSERT, no run is looked for. The attributes are
// handed over before the INSERT that lists them.
TEST_F(Ents, InsertAttributesComeFirstInFileOrder) {
  std::string err;
  ASSERT_EQ(LoadEntities(dxr_Groups({{0, "INSERT"}, {8, "0"}, {66, "1"}, {2, "B"}, {10, "5"}, {20, "5"},
                                     {0, "ATTRIB"}, {8, "0"}, {10, "5"}, {20, "5"}, {40, "1"}, {1, Long(500, 'v')},
                                     {2, "TAG1"}, {70, "0"}, {74, "2"},
                                     {0, "ATTRIB"}, {8, "0"}, {10, "6"}, {20, "6"}, {40, "1"}, {1, "two"},
                                     {70, "1"}, {72, "1"},
                                     {0, "SEQEND"}, {8, "0"},
                                     {0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"}, {66, "0"}}),
                         &err),
            0)
      << err;
  // Two attributes, the INSERT that owns them, and the second INSERT, which has none.
  ASSERT_EQ(g_seen.size(), 4u);
  EXPECT_EQ(g_seen[0].type, TXL_RT(500, 0));
  EXPECT_EQ(g_seen[1].type, TXL_RT(500, 0));
  EXPECT_EQ(g_seen[2].type, TXL_RT(308, 0));
  const txl_InsertRec *ins = (const txl_InsertRec *)Rec(2);
  ASSERT_EQ(ins->attrib_count, 2);
  EXPECT_EQ(ins->attribs[0], g_seen[0].ptr);
  EXPECT_EQ(ins->attribs[1], g_seen[1].ptr);
  const txl_AttribRec *a = (const txl_AttribRec *)Rec(0), *b = (const txl_AttribRec *)Rec(1);
  EXPECT_EQ(std::string(a->value), Long(500, 'v'));
  EXPECT_STREQ(a->tag, "TAG1");
  // A vertical alignment other than 0 (group 74) calls for a second alignment point, just as a
  // horizontal one (group 72) does. The first attribute gives none, so its align stays at 0 and
  // both coordinates are reported.
  EXPECT_EQ(a->vjust, 2);
  EXPECT_EQ(a->align[0], 0.0);
  EXPECT_STREQ(a->style, "STANDARD");
  EXPECT_EQ(a->xscale, 1.0);
  // A missing tag leaves a null pointer in the record, even though the report says that the text
  // '' is used. Code that reads tags has to allow for null.
  EXPECT_EQ(b->tag, nullptr);
  EXPECT_EQ(b->hjust, 1);
  ExpectInOrder(err, {"The alignment point x (group 11) is missing.", "The alignment point y (group 21) is missing.",
                      "The attribute tag (group 2) is missing.", "The text '' is used.",
                      "Block 'B' named at line 5 is not defined",
                      "Block 'B' named at line 55 is not defined"});
}

TEST_F(Ents, StructuresThatEndTheRead) {
  struct Bad {
    const char *name;
    std::vector<std::pair<int, std::string>> groups;
    std::vector<std::string> says;
  } cases[] = {
    {"polyline_then_line", {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {0, "VERTEX"}, {10, "1"}, {20, "1"},
                            {0, "LINE"}, {8, "0"}},
     {"In the item that begins at line 5:",
      "polyline_then_line.dxf holds at line 18 the group 0 'LINE', which is not the one expected here."}},
    {"polyline_without_seqend", {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {0, "VERTEX"}, {10, "1"}, {20, "1"}},
     {"In the item that begins at line 5:",
      "polyline_without_seqend.dxf holds at line 18 the group 0 'ENDSEC', which is not the one expected here."}},
    {"insert_66_then_line", {{0, "INSERT"}, {8, "0"}, {2, "B"}, {66, "1"}, {10, "1"}, {20, "1"}, {0, "LINE"}},
     {"The attributes that the INSERT announces (group 66) do not follow it.",
      "insert_66_then_line.dxf holds at line 18 the group 0 'LINE', which is not the one expected here."}},
    {"cut_mid_record", {{0, "CIRCLE"}, {8, "0"}, {10, "1"}}, {"ends at line 10 before its EOF group"}},
  };
  for (const Bad &b : cases) {
    SCOPED_TRACE(b.name);
    std::string text = EntFile(dxr_Groups(b.groups));
    // The piece looked for is five characters long and only four are kept, so the final newline
    // goes too. The file then ends inside the CIRCLE on the bare "1" of its tenth line, with no y,
    // no radius and no end of the section.
    if (std::string(b.name) == "cut_mid_record") text = text.substr(0, text.find("10\n1\n") + 4);
    Release();
    // The locks were released just above, since the pointers belong to the models deleted here.
    for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
    g_seen.clear();
    MakeDrawing(MDA_CREATE_IN_MEMORY);
    std::string err;
    // The file is given the case's name, as the messages quote it. Warnings are off, which shows
    // that these errors are told in that mode as well.
    EXPECT_EQ(LoadCapturing(Write(std::string(b.name) + ".dxf", text), &err, TXL_LOAD_QUIET, Remember),
              DXR_READ_INCOMPLETE);
    ExpectInOrder(err, b.says);
    EXPECT_NE(err.find("The DXF file " + std::string(b.name) + ".dxf was read only up to line"),
              std::string::npos)
        << err;
    // The owner is not in the model; what was handed over is, whole.
    for (const Seen &s : g_seen) EXPECT_NE(DTF_FAMILY(s.type), TXL_FAM_POLYLINE);
    // The model holds one record more than the callback was given. An owner that was filed without
    // being handed over, or a half-read entity, would make the count too high.
    EXPECT_EQ(RecordCount(), 1 + (int)g_seen.size());
  }
}

// A VERTEX, ATTRIB or SEQEND that no POLYLINE or INSERT runs to (two
// records swapped, an INSERT without group 66 before its ATTRIB, in a block
// too) is left out with the file, its line and the count, and the read
// goes on: the records around it are sound.  Before, the whole drawing was
// refused.
TEST_F(Ents, RecordsOutsideTheirRunAreLeftOutAndTheReadGoesOn) {
  // A sound LINE, put behind each case. If it arrives as the last record, the read went on past
  // the record that was left out.
  const std::vector<std::pair<int, std::string>> line = {{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"},
                                                         {11, "1"}, {21, "1"}};
  const struct {
    const char *name;
    std::vector<std::pair<int, std::string>> groups;
    // Counts the LINE put behind the case as well. The first case gives 3: the vertex inside the
    // run, its polyline and that LINE; the VERTEX after the SEQEND is not handed over.
    int records;   // handed over
    const char *says;
  } cases[] = {
    {"vertex_after_its_seqend",
     {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {0, "VERTEX"}, {10, "1"}, {20, "1"}, {0, "SEQEND"},
      {0, "VERTEX"}, {10, "2"}, {20, "2"}},
     3, "1 VERTEX, ATTRIB or SEQEND records of the DXF file vertex_after_its_seqend.dxf stand outside the "
        "run of every POLYLINE or INSERT and are left out. The first is the record 'VERTEX' at line 20."},
    {"attrib_after_an_insert_without_attributes",
     {{0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"}, {66, "0"}, {0, "ATTRIB"}, {8, "0"},
      {0, "SEQEND"}},
     2, "2 VERTEX, ATTRIB or SEQEND records of the DXF file attrib_after_an_insert_without_attributes.dxf "
        "stand outside the run of every POLYLINE or INSERT and are left out. The first is the record "
        "'ATTRIB' at line 18; others at lines 22."},
    {"seqend_alone",
     {{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {0, "SEQEND"}},
     2, "The first is the record 'SEQEND' at line 18."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Records left out are told in both modes, in the same words.
    for (int flags : {0, TXL_LOAD_QUIET}) {
      std::vector<std::pair<int, std::string>> g = c.groups;
      g.insert(g.end(), line.begin(), line.end());
      std::string err;
      EXPECT_EQ(LoadText(std::string(c.name) + ".dxf", EntFile(dxr_Groups(g)), &err, flags), 0) << err;
      EXPECT_TRUE(dxr_Has(err, c.says)) << err;
      // The LINE after the record left out is read.
      ASSERT_EQ((int)g_seen.size(), c.records);
      EXPECT_EQ(DTF_FAMILY(g_seen.back().type), TXL_FAM_LINE);
    }
  }
  // In a block: the block keeps its other entities.
  std::string err;
  const std::string text =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n"
      "0\nINSERT\n8\n0\n2\nC\n10\n0\n20\n0\n0\nATTRIB\n8\n0\n" + dxr_Groups(line) +
      "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nEOF\n";
  EXPECT_EQ(LoadText("in_block.dxf", text, &err, TXL_LOAD_QUIET), 0) << err;
  EXPECT_TRUE(dxr_Has(err, "of the DXF file in_block.dxf stand outside the run of every POLYLINE or INSERT "
                           "and are left out. The first is the record 'ATTRIB' at line 28.")) << err;
  const txl_BlockRec *b = nullptr;
  // Finds the block by its family, since the entities inside it are handed over too and its place
  // among them is not taken for granted.
  for (size_t i = 0; i < g_seen.size(); i++)
    if (DTF_FAMILY(g_seen[i].type) == TXL_FAM_BLOCK) b = (const txl_BlockRec *)Rec(i);
  ASSERT_NE(b, nullptr);
  // The INSERT and the LINE; the ATTRIB between them is not counted.
  EXPECT_EQ(b->entity_count, 2);
}

// Two items run together where a group 0 was lost: a second handle, a
// subclass marker met again after another, a table entry's second name
// end the read at the group that shows it.  A marker given again right
// after itself is the item's own (a TEXT closes its groups so).
TEST_F(Ents, TwoItemsRunTogetherEndTheRead) {
  const struct {
    const char *name;
    std::string text;
    const char *says;
  } cases[] = {
    {"second_handle",
     EntFile(dxr_Groups({{0, "LINE"}, {5, "1A"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
                         {5, "1B"}, {8, "0"}})),
     "gives at line 20 a handle (group 5) again in the item that begins at line 5"},
    {"marker_after_another",
     EntFile(dxr_Groups({{0, "LINE"}, {5, "1A"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"},
                         {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {100, "AcDbEntity"}, {8, "0"}})),
     "gives at line 24 the subclass marker 'AcDbEntity' (group 100) again in the item that begins at line 5"},
    {"entry_second_name",
     "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nA\n70\n0\n62\n7\n6\nCONT\n"
     "2\nB\n70\n0\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n",
     "gives at line 22 a name (group 2) again in the item that begins at line 11"},
    {"object_second_handle",
     "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n330\n0\n5\nD\n330\nC\n0\nENDSEC\n0\nEOF\n",
     "gives at line 12 a handle (group 5) again in the item that begins at line 5"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    EXPECT_EQ(LoadText(std::string(c.name) + ".dxf", c.text, &err, TXL_LOAD_QUIET), DXR_READ_INCOMPLETE);
    EXPECT_TRUE(dxr_Has(err, "The DXF file " + std::string(c.name) + ".dxf " + c.says +
                                 ": two items run together there."))
        << err;
  }
  // The counterpart to the cases above: 'AcDbText' comes twice with no other marker between, so
  // the second one does not point to another item. The group 73 after it must still be taken, and
  // with warnings off nothing at all is said.
  std::string err;
  EXPECT_EQ(LoadEntities(dxr_Groups({{0, "TEXT"}, {5, "2A"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbText"},
                                     {10, "0"}, {20, "0"}, {40, "1"}, {1, "T"}, {11, "0"}, {21, "0"},
                                     {100, "AcDbText"}, {73, "1"}}),
                         &err, TXL_LOAD_QUIET),
            0)
      << err;
  EXPECT_EQ(err, "");
}

// A group an item does not take is still read by its code's published
// type: a group 0 turned into another code takes the next item's kind as
// its value, and is refused there.
TEST_F(Ents, GroupsNotTakenAreReadByTheirCodesType) {
  const struct {
    const char *name;
    std::vector<std::pair<int, std::string>> extra;   // after a LINE's groups
    const char *says;   // "" when it reads
  } cases[] = {
    {"real", {{40, "TEXT"}}, "holds at line 18 'TEXT', which is not a real number"},
    {"short", {{71, "x"}}, "holds at line 18 'x', which is not an integer"},
    {"long", {{90, "12a"}}, "holds at line 18 '12a', which is not an integer"},
    {"wide", {{160, "1.5"}}, "holds at line 18 '1.5', which is not an integer"},
    {"wide_read", {{160, "-9000000000000"}}, ""},
    {"text", {{300, "1.5 x"}}, ""},
    {"comment", {{999, "x"}}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<int, std::string>> g = {{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"},
                                                  {11, "1"}, {21, "1"}};
    g.insert(g.end(), c.extra.begin(), c.extra.end());
    std::string err;
    const MSG_ID st = LoadText(std::string(c.name) + ".dxf", EntFile(dxr_Groups(g)), &err, TXL_LOAD_QUIET);
    // An empty says marks a row that must read to the end; there is then no message to look for.
    if (!c.says[0]) {
      EXPECT_EQ(st, 0) << err;
      continue;
    }
    EXPECT_EQ(st, DXR_READ_INCOMPLETE);
    EXPECT_TRUE(dxr_Has(err, "The DXF file " + std::string(c.name) + ".dxf " + c.says)) << err;
  }
  // A header variable kept as text is checked by its code's type too.
  std::string err;
  EXPECT_EQ(LoadText("var.dxf", dxr_File(dxr_Groups({{9, "$SOMEFLAG"}, {280, "abc"}}), ""), &err,
                     TXL_LOAD_QUIET),
            DXR_READ_INCOMPLETE);
  EXPECT_TRUE(dxr_Has(err, "The DXF file var.dxf holds at line 8 'abc', which is not an integer")) << err;
}

// With warnings off, as the input direction reads, what a damaged item may
// still look like in a sound file is told once per read, with the file
// and the lines of the first items: a group given again (the later value
// kept), a count that disagrees with its list, a coordinate before its
// point, a handle missing where the drawing's records bear handles, a
// subclass marker in a drawing before version 13 or one that names no
// class.  With warnings on each is told where it stands.
TEST_F(Ents, WhatASoundFileMayHoldIsToldOnceWithItsLines) {
  const std::string v12 = dxr_Groups({{9, "$ACADVER"}, {1, "AC1009"}, {9, "$HANDLING"}, {70, "1"}});
  const std::string v13 = dxr_Groups({{9, "$ACADVER"}, {1, "AC1012"}});
  const std::string v2000 = dxr_Groups({{9, "$ACADVER"}, {1, "AC1015"}});
  // Each row needs its text to be wrong in one way only, so that the message looked for is the one
  // it causes. In knots_counted group 72 promises four knots and three groups 40 follow, while the
  // 2 in group 73 agrees with the two points. In colours the numbers 0 and 256 are the ends of the
  // allowed range and are not counted, which leaves 257, -32768 and 32767.
  const struct {
    const char *name;
    std::string text;
    // The text expected with warnings off, which sums up the read, and the one with warnings on.
    // For later groups and colours the summary is expected in both modes, so loud is there just
    // the beginning of the same message.
    const char *quiet, *loud;
  } cases[] = {
    {"colour_twice",
     EntFile(dxr_Groups({{0, "LINE"}, {8, "0"}, {62, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
                         {62, "3"}})),
     "1 groups of the DXF file colour_twice.dxf are given again in their items; the later values are used. "
     "The first is group 62 at line 19.",
     "Group 62 at line 19 is given again in its item; the later value is used."},
    {"knots_counted",
     EntFile(dxr_Groups({{0, "SPLINE"}, {8, "0"}, {70, "0"}, {71, "1"}, {72, "4"}, {73, "2"}, {40, "0"},
                         {40, "0"}, {40, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "1"}, {30, "0"}})),
     "1 counts of items of the DXF file knots_counted.dxf disagree with what the items hold; what was read "
     "is kept. The first is group 72 of the item that begins at line 5.",
     "The item that begins at line 5 gives 4 in group 72 but holds 3 of what it counts"},
    {"y_twice",
     EntFile(dxr_Groups({{0, "LEADER"}, {8, "0"}, {76, "2"}, {10, "0"}, {20, "0"}, {20, "1"}, {10, "1"},
                         {20, "1"}})),
     "1 groups of the DXF file y_twice.dxf are given again in their items; the later values are used. "
     "The first is group 20 at line 15.",
     "Group 20 at line 15 is given again in its item"},
    {"y_before_its_point",
     EntFile(dxr_Groups({{0, "LEADER"}, {8, "0"}, {76, "1"}, {20, "5"}, {10, "0"}, {20, "0"}})),
     "1 groups of the DXF file y_before_its_point.dxf are not taken by their items and are passed over. "
     "The first is group 20 at line 11.",
     "Group code 20 at line 11 is not taken here"},
    // A record without the handle the drawing's records bear is whole:
    // a notice, not damage.
    {"no_handle_in_13",
     dxr_File(v13, dxr_Groups({{0, "LINE"}, {100, "AcDbEntity"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"},
                               {21, "1"}})),
     "*** Information (DXR-NO_HANDLES) *** 1 items of the DXF file no_handle_in_13.dxf bear no handle "
     "(group 5), though the drawing's items bear handles; each is read without one. The first begins at "
     "line 15.",
     "The handle (group 5) is missing."},
    {"no_handle_in_12", dxr_File(v12, dxr_Groups({{0, "POINT"}, {8, "0"}, {10, "0"}, {20, "0"}})),
     "*** Information (DXR-NO_HANDLES) *** 1 items of the DXF file no_handle_in_12.dxf bear no handle "
     "(group 5), though the drawing's items bear handles; each is read without one. The first begins at "
     "line 19.",
     "The handle (group 5) is missing."},
    // What a later release gives an item (its owner, line weight, true
    // colour) is a notice in either mode; a group the kind has in no
    // release is still told as passed over.
    {"later_groups",
     dxr_File(v2000, dxr_Groups({{0, "LINE"}, {5, "2A"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"},
                                 {370, "-1"}, {420, "255"}, {100, "AcDbLine"}, {10, "0"}, {20, "0"}, {11, "1"},
                                 {21, "1"}})),
     "*** Information (DXR-LATER_GROUPS) *** 3 groups of the DXF file later_groups.dxf are ones that releases "
     "after 13 give their items; this reader does not read them. The first is group 330 at line 19; others "
     "at lines 25, 27.",
     "*** Information (DXR-LATER_GROUPS) *** 3 groups of the DXF file later_groups.dxf"},
    {"no_later_group",
     dxr_File(v2000, dxr_Groups({{0, "LINE"}, {5, "2A"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"},
                                 {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {40, "2"}})),
     "*** Warning (DXR-PASSED_OVER) *** 1 groups of the DXF file no_later_group.dxf are not taken by their "
     "items and are passed over. The first is group 40 at line 33.",
     "Group code 40 at line 33 is not taken here"},
    // Groups a later release gives an item are damage in a version-12
    // file: passed over and told as such.
    {"later_groups_in_12",
     dxr_File(v12, dxr_Groups({{0, "LINE"}, {5, "2A"}, {330, "1F"}, {8, "0"}, {370, "-1"}, {10, "0"},
                               {20, "0"}, {11, "1"}, {21, "1"}})),
     "2 groups of the DXF file later_groups_in_12.dxf are not taken by their items and are passed over. "
     "The first is group 330 at line 23; others at lines 27.",
     "Group code 330 at line 23 is not taken here"},
    // An entity colour outside 0-256 is kept (the input files colour 0)
    // and told once in either mode, with its number and line.
    {"colours",
     EntFile(dxr_Groups({{0, "CIRCLE"}, {8, "0"}, {62, "257"}, {10, "0"}, {20, "0"}, {40, "1"},
                         {0, "CIRCLE"}, {8, "0"}, {62, "256"}, {10, "0"}, {20, "0"}, {40, "1"},
                         {0, "CIRCLE"}, {8, "0"}, {62, "-32768"}, {10, "0"}, {20, "0"}, {40, "1"},
                         {0, "CIRCLE"}, {8, "0"}, {62, "0"}, {10, "0"}, {20, "0"}, {40, "1"},
                         {0, "CIRCLE"}, {8, "0"}, {62, "32767"}, {10, "0"}, {20, "0"}, {40, "1"}})),
     "*** Warning (DXR-COLOUR_RANGE) *** 3 entities of the DXF file colours.dxf give a colour number "
     "(group 62) outside 0-256; each is filed in colour 0. The first gives 257 at line 9; others at lines "
     "33, 57.",
     "*** Warning (DXR-COLOUR_RANGE) *** 3 entities of the DXF file colours.dxf give a colour number"},
    {"marker_in_12",
     dxr_File(v12, dxr_Groups({{0, "POINT"}, {5, "2A"}, {100, "AcDbPoint"}, {8, "0"}, {10, "0"}, {20, "0"}})),
     "1 groups of the DXF file marker_in_12.dxf are not taken by their items and are passed over. "
     "The first is group 100 at line 23.",
     "Group code 100 at line 23 is not taken here"},
    {"marker_no_class",
     dxr_File(v13, dxr_Groups({{0, "POINT"}, {5, "2A"}, {100, "AcDbEntity"}, {8, "0"}, {100, "3"},
                               {10, "0"}, {20, "0"}})),
     "1 groups of the DXF file marker_no_class.dxf are not taken by their items and are passed over. "
     "The first is group 100 at line 23.",
     "Group code 100 at line 23 is not taken here"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    for (int quiet = 1; quiet >= 0; quiet--) {
      std::string err;
      EXPECT_EQ(LoadText(std::string(c.name) + ".dxf", c.text, &err, quiet ? TXL_LOAD_QUIET : 0), 0) << err;
      EXPECT_TRUE(dxr_Has(err, quiet ? c.quiet : c.loud)) << err;
      if (quiet) {
        const std::string said = c.quiet;
        // Compares the first and the last place where the opening 30 characters are found; the
        // same place means they occur once. Text that is not there at all would pass too, as both
        // searches then give npos, so this relies on the check for the whole message above.
        EXPECT_EQ(err.find(said.substr(0, 30)), err.rfind(said.substr(0, 30))) << "told once:\n" << err;
      }
    }
  }
}

// A value past the 16 bits of its group's integers (a writer that writes
// its flags as 32-bit words, a damaged line) holds no value the group can
// have: it is read as the group's default and the drawing tells it once,
// with the file, the group, the value and its line.  Before, the bits were
// taken as read, in silence.
TEST_F(Ents, AnIntegerPastItsGroupsSixteenBitsIsReadAsTheDefaultAndTold) {
  // The values lie just past the range, with 32768 and -32769 one step outside, or far beyond it.
  // Cut to 16 bits, 2147483647 would become -1 (every flag set), -32769 would become 32767 and
  // 32768 would become -32768; the field is required to be 0 instead.
  struct Case {
    const char *name;
    std::vector<std::pair<int, std::string>> groups;
    DTF type;
    // Reads the field that the value out of range was meant for. It takes the untyped record
    // because the rows have different record types.
    std::function<int32_t(const void *)> field;
    const char *said;
  } cases[] = {
    {"vertex", {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {0, "VERTEX"}, {8, "0"}, {10, "1"}, {20, "2"},
                {70, "2147483647"}, {0, "VERTEX"}, {8, "0"}, {10, "3"}, {20, "4"}, {0, "SEQEND"}},
     TXL_RT(600, 0), [](const void *r) { return ((const txl_VertexRec *)r)->flags; },
     "1 values of the DXF file vertex.dxf lie outside the range of their groups' 16-bit integers "
     "(-32768 to 32767); each is read as its group's default. The first: group 70, 2147483647 at line 19."},
    {"vertex_below", {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {0, "VERTEX"}, {8, "0"}, {10, "1"}, {20, "2"},
                      {70, "-32769"}, {0, "VERTEX"}, {8, "0"}, {10, "3"}, {20, "4"}, {0, "SEQEND"}},
     TXL_RT(600, 0), [](const void *r) { return ((const txl_VertexRec *)r)->flags; },
     "The first: group 70, -32769 at line 19."},
    {"attdef", {{0, "ATTDEF"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "V"}, {3, "P"}, {2, "TAG"},
                {70, "32768"}},
     TXL_RT(400, 0), [](const void *r) { return ((const txl_AttdefRec *)r)->flags; },
     "1 values of the DXF file attdef.dxf lie outside the range of their groups' 16-bit integers "
     "(-32768 to 32767); each is read as its group's default. The first: group 70, 32768 at line 21."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (int quiet = 1; quiet >= 0; quiet--) {
      std::string err;
      ASSERT_EQ(LoadText(std::string(c.name) + ".dxf", EntFile(dxr_Groups(c.groups)), &err,
                         quiet ? TXL_LOAD_QUIET : 0),
                0)
          << err;
      // The same message is expected in both modes, so a value replaced by its default does not go
      // untold when warnings are off.
      EXPECT_TRUE(dxr_Has(err, c.said)) << err;
      // Stops at the first record of the type. In the vertex rows that is the vertex with the bad
      // group 70, because the vertices come in file order and before their polyline; the second
      // vertex gives no flags and would prove nothing.
      size_t i = 0;
      while (i < g_seen.size() && g_seen[i].type != c.type) i++;
      // Without a record of that type the loop ends at the size, and Rec would be called with an
      // index past the end.
      ASSERT_LT(i, g_seen.size());
      EXPECT_EQ(c.field(Rec(i)), 0);
    }
  }
}

// A run long enough that its list has to grow many times. It checks that the count, the order at
// the far end and the memory kept all come out right.
TEST_F(Ents, AHundredThousandVertices) {
  std::string g = dxr_Groups({{0, "POLYLINE"}, {8, "0"}, {66, "1"}});
  const int n = 100000;
  // The groups are written straight into the text instead of through a list of pairs. Each vertex
  // has its index as x, and both coordinates are given.
  for (int i = 0; i < n; i++) g += "0\nVERTEX\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n";
  g += "0\nSEQEND\n";
  std::string err;
  ASSERT_EQ(LoadEntities(g, &err, TXL_LOAD_QUIET), 0) << err;
  // The vertices and, after them, the polyline that owns them.
  ASSERT_EQ(g_seen.size(), (size_t)n + 1);
  const txl_PolylineRec *p = (const txl_PolylineRec *)Last();
  ASSERT_EQ(p->vertex_count, n);
  EXPECT_EQ(p->vertices[n - 1], g_seen[n - 1].ptr);
  // Asks for the size of the block that holds the list. A list that grew by doubling would end
  // with room for 131072 pointers; the limit allows the 100000 in use and 16 bytes more, so the
  // spare room must have been given back once the count was known.
  uint32_t bytes = 0;
  mda_GetMemorySize(MDA_MEMSIZE_PLAIN, p->vertices, &bytes);
  EXPECT_LT(bytes, n * sizeof(MDA_PTR) + 16);   // cut to its count
}

}  // namespace
