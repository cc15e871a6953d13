// The readers of the version-13 items: per reader, small group sequences
// and the record's fields, counts, lists and reports with warnings on (in
// order) and off; STYLE numbers and the DIMSTYLE that names a style by
// handle; dictionaries, groups and multiline styles with their references;
// hostile counts and lengths.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "dxr_fixture.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

// Wraps group text into one named section. The text must end with a newline already, since the
// closing 0 / ENDSEC pair is appended straight after it, and an empty text gives an empty section.
// Sections can be joined end to end; LoadText adds the final EOF pair.
std::string Section(const std::string &name, const std::string &groups)
{
  return "0\nSECTION\n2\n" + name + "\n" + groups + "0\nENDSEC\n";
}

// Fixture that loads DXF text into a new in-memory drawing and hands out locked records for
// inspection. The order is LoadText, then OfType or Entry, then reading through the pointers
// returned. Those pointers hold until the next LoadText or the end of the test, as both give up
// the locks behind them.
struct V13 : DxrTest {
  // One element per successful lock, not per record: a record locked twice stands here twice and
  // is unlocked twice by Release.
  std::vector<MDA_PTR> locked;
  void SetUp() override
  {
    // The base set-up comes first. The list of seen records is a global shared between tests, so
    // what an earlier test left in it must go before OfType or Entry searches it.
    DxrTest::SetUp();
    g_seen.clear();
  }
  void TearDown() override
  {
    // The locks are returned while the database is still there; the base class tears down its own
    // state after that.
    Release();
    DxrTest::TearDown();
  }
  void Release()
  {
    // Unlocks once for each entry and then empties the list, so a second call with nothing locked
    // in between does nothing. LoadText and TearDown can therefore both call it without asking
    // whether anything is held.
    for (MDA_PTR p : locked) mda_UnlockEntity(0, p);
    locked.clear();
  }
  // A fresh drawing database, the file's text loaded into it.
  MSG_ID LoadText(const std::string &text, std::string *err, int flags = 0)
  {
    // Locks on the old drawing's records are given up before its models are deleted. Any record
    // pointer a test still keeps from an earlier load is dead from here on and has to be fetched
    // again.
    Release();
    // Model numbers run from 1 to MDA_MAX_MODELS inclusive. The results are ignored, since the
    // loop tries every number whether or not a model stands under it.
    for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
    g_seen.clear();
    MakeDrawing(MDA_CREATE_IN_MEMORY);
    // The EOF pair is added here, so callers pass sections alone. Remember is handed to the loader
    // as the callback for its records; OfType and Entry then search g_seen, which was emptied just
    // above so that it describes this load alone.
    return LoadCapturing(Write("v.dxf", text + "0\nEOF\n"), err, flags, Remember);
  }
  // Locks a record and notes it for Release, so that callers have no unlocking to do. A failed
  // lock marks the test as failed and gives null, which callers have to test before reading.
  void *Lock(MDA_PTR p)
  {
    void *r = nullptr;
    // EXPECT rather than ASSERT: the ASSERT macros return without a value and so do not compile in
    // a function that returns a pointer.
    EXPECT_EQ(mda_LockEntity(0, p, &r), 0);
    // A lock that gave no record is not noted, which keeps Release from unlocking something that
    // was not locked.
    if (r) locked.push_back(p);
    return r;
  }
  void *Rec(size_t i) { return Lock(g_seen.at(i).ptr); }
  // The first record handed over of a type.
  void *OfType(DTF type)
  {
    // Searches in the order the records were handed over and locks the first match, so a file with
    // two records of one type yields the earlier one. The type has to match in both family and
    // member: TXL_RT(100, 3) finds the STYLE table and passes by a DIMSTYLE table, TXL_RT(100, 9).
    for (auto &s : g_seen)
      if (s.type == type) return Lock(s.ptr);
    // A missing type is reported here with its family and member, and null is returned as well, so
    // the caller can stop before it reads through the pointer.
    ADD_FAILURE() << "no record of type " << DTF_FAMILY(type) << "/" << DTF_MEMBER(type);
    return nullptr;
  }
  // The entry i of the first table record handed over.
  void *Entry(int i)
  {
    // Looks at the family alone, so the first table of whatever kind decides. A case with two
    // tables reaches the first through Entry and has to fetch the other with OfType and lock its
    // entries itself. The index i counts from 0.
    for (auto &s : g_seen)
      if (DTF_FAMILY(s.type) == TXL_FAM_TABLE) {
        // The table record is locked anew on each call, which is harmless because each lock has
        // its own element in the list that Release works through.
        txl_TableRec *t = (txl_TableRec *)Lock(s.ptr);
        // An index past the end gives null without a failure of its own, unlike OfType; the check
        // that asked has to notice it.
        if (!t || i >= t->count) return nullptr;
        return Lock(t->entries[i]);
      }
    return nullptr;
  }
};

// One row of the table-driven test: the groups to load as a single section, the record to look at
// afterwards, and what must hold for its fields and for the reports.
struct V13Case {
  const char *name;
  std::string section;   // ENTITIES, TABLES or OBJECTS
  std::vector<std::pair<int, std::string>> groups;
  DTF type;              // of the record to check (the first of it)
  // Gets the fixture, for fetching further records, and the locked record of the type above. It
  // may be null when there is no field to look at, as for OLEFRAME, where the reports are the
  // whole expectation.
  std::function<void(V13 *, void *)> check;
  // Pieces of report text rather than whole lines, compared with the run that has warnings on. An
  // empty list names no report to look for; it does not state that there are none.
  std::vector<std::string> reports;   // with warnings on, in order
};

// Opens a check whose record is already cast to T and named r; END closes it. The statements
// between the two stand outside any macro's parentheses, so commas in them split no argument. The
// casts to void quiet the compiler where a check leaves one of the two parameters unused.
#define REC(T) [](V13 *t_, void *r_) { const T *r = (const T *)r_; (void)r; (void)t_;
// Just the closing brace of the lambda that REC opened. Both names are undefined again after the
// table, which keeps so common a word as END from changing later code.
#define END }

// The extended data of a viewport, in which codes repeat and position decides the field. The first
// 1010, 1020, 1030 triple is the target (1, 2, 3), the second the direction (4, 5, 6). Of the
// fourteen 1040 values the first is the twist 0.5 and the fifth the lens 50; of the ten 1070
// values the first is the data version 16 and the third the circle zoom 1000. The two 1003 names
// are the frozen layers. Inserting a value shifts the ones of its code that follow.
const std::vector<std::pair<int, std::string>> kViewportData = {
    {1001, "ACAD"}, {1000, "MVIEW"}, {1002, "{"}, {1070, "16"},
    {1010, "1"}, {1020, "2"}, {1030, "3"}, {1010, "4"}, {1020, "5"}, {1030, "6"},
    {1040, "0.5"}, {1040, "9"}, {1040, "10"}, {1040, "11"}, {1040, "50"}, {1040, "0"}, {1040, "0"},
    {1070, "0"}, {1070, "1000"}, {1070, "1"}, {1070, "3"}, {1070, "0"}, {1070, "1"}, {1070, "0"},
    {1070, "0"}, {1070, "0"},
    {1040, "0"}, {1040, "0"}, {1040, "0"}, {1040, "1"}, {1040, "1"}, {1040, "2"}, {1040, "2.5"},
    {1000, "MVIEW"}, {1002, "{"}, {1003, "A"}, {1003, "B"}, {1002, "}"}, {1002, "}"}};

// Takes the first list by value and appends to that copy, so kViewportData can serve several cases
// unchanged. Calls nest: the case with a third 1010 appends one more pair behind the complete
// data.
std::vector<std::pair<int, std::string>> Join(std::vector<std::pair<int, std::string>> a,
                                              const std::vector<std::pair<int, std::string>> &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The rows of the table test. Several of them pin down that a count group starts its list anew: in
// the SPLINE that restarts its counts, the 40 of 9 before the 72 is dropped and reported, and the
// knots are the 0 and 1 behind it. Counts do not limit the list either: a 73 of 4 followed by six
// points gives six control points.
const std::vector<V13Case> &Cases()
{
  // Built on the first call and kept for the run. Being local to the function, it is made after
  // kViewportData, whose contents it copies, has been initialised.
  static const std::vector<V13Case> cases = {
    {"ellipse_no_params", "ENTITIES", {{0, "ELLIPSE"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {11, "3"}, {21, "0"}, {31, "0"}, {40, "0.5"}},
     TXL_RT(313, 0), REC(txl_EllipseRec) EXPECT_EQ(r->centre[1], 2.0); EXPECT_EQ(r->major[0], 3.0);
     EXPECT_EQ(r->ratio, 0.5); EXPECT_EQ(r->start_param, 0.0); EXPECT_EQ(r->end_param, 0.0); END,
     {"The start parameter (group 41) is missing.", "The value 0 is used.",
      "The end parameter (group 42) is missing.", "The value 0 is used."}},
    {"ellipse_no_z", "ENTITIES", {{0, "ELLIPSE"}, {8, "0"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "0"}, {40, "1"}, {41, "0"}, {42, "6.283185307179586"}},
     TXL_RT(313, 0), REC(txl_EllipseRec) EXPECT_EQ(r->end_param, 2 * M_PI); END,
     {"(group 30) is missing", "(group 31) is missing"}},
    {"ray_no_z", "ENTITIES", {{0, "RAY"}, {8, "0"}, {10, "1"}, {20, "2"}, {11, "1"}, {21, "0"}},
     TXL_RT(318, 0), REC(txl_RayRec) EXPECT_EQ(r->point[2], 0.0); EXPECT_EQ(r->direction[0], 1.0); END,
     {"The base point z (group 30) is missing.", "The direction z (group 31) is missing."}},
    {"xline_no_z", "ENTITIES", {{0, "XLINE"}, {8, "0"}, {10, "1"}, {20, "2"}, {11, "1"}, {21, "0"}},
     TXL_RT(319, 0), REC(txl_RayRec) EXPECT_EQ(r->point[1], 2.0); END,
     {"The base point z (group 30) is missing.", "The direction z (group 31) is missing."}},
    {"oleframe", "ENTITIES", {{0, "OLEFRAME"}, {8, "0"}, {70, "2"}, {90, "4"}, {310, "ABCD"}, {1, "OLE"}},
     TXL_RT(317, 0), nullptr,
     {"Group code 70 at line", "Group code 310 at line", "Group code 1 at line"}},
    {"tolerance_defaults", "ENTITIES", {{0, "TOLERANCE"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {1, Long(1000, 't')}},
     TXL_RT(321, 0), REC(txl_ToleranceRec) EXPECT_EQ(r->xdir[0], 1.0); EXPECT_EQ(r->xdir[1], 0.0);
     EXPECT_EQ(std::string(r->text), Long(1000, 't')); EXPECT_STREQ(r->style, "STANDARD"); END,
     {"The dimension style (group 3) is missing.", "The text 'STANDARD' is used."}},
    {"attdef_no_texts", "ENTITIES", {{0, "ATTDEF"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "0.5"}, {70, "0"}},
     TXL_RT(400, 0), REC(txl_AttdefRec) EXPECT_EQ(r->default_value, nullptr); EXPECT_EQ(r->prompt, nullptr);
     EXPECT_EQ(r->tag, nullptr); EXPECT_EQ(r->width, 1.0); EXPECT_STREQ(r->style, "STANDARD"); END,
     {"The default value (group 1) is missing.", "The prompt (group 3) is missing.",
      "The attribute tag (group 2) is missing."}},
    {"attdef_72_without_point", "ENTITIES", {{0, "ATTDEF"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "0.5"}, {1, "d"}, {3, "p"}, {2, "T"}, {70, "1"}, {72, "1"}},
     TXL_RT(400, 0), REC(txl_AttdefRec) EXPECT_STREQ(r->tag, "T"); EXPECT_EQ(r->hjust, 1);
     EXPECT_EQ(r->align[0], 0.0); EXPECT_EQ(r->align[1], 0.0); END,
     {"The alignment point x (group 11) is missing.", "The alignment point y (group 21) is missing."}},
    /* The attribute's subclass markers, both (the text's, then its own)
    ** or its own alone: either form reads the same fields. */
    {"attdef_both_markers", "ENTITIES", {{0, "ATTDEF"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbText"}, {10, "1"},
                                         {20, "2"}, {30, "0"}, {40, "0.5"}, {1, "d"}, {100, "AcDbAttributeDefinition"},
                                         {3, "p"}, {2, "T"}, {70, "1"}, {50, "90"}},
     TXL_RT(400, 0), REC(txl_AttdefRec) EXPECT_STREQ(r->tag, "T"); EXPECT_STREQ(r->prompt, "p");
     EXPECT_STREQ(r->default_value, "d"); EXPECT_EQ(r->flags, 1); EXPECT_EQ(r->rotation, 90.0); END, {}},
    {"attdef_own_marker", "ENTITIES", {{0, "ATTDEF"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbAttributeDefinition"},
                                       {10, "1"}, {20, "2"}, {30, "0"}, {40, "0.5"}, {1, "d"}, {3, "p"}, {2, "T"},
                                       {70, "1"}, {50, "90"}},
     TXL_RT(400, 0), REC(txl_AttdefRec) EXPECT_STREQ(r->tag, "T"); EXPECT_STREQ(r->prompt, "p");
     EXPECT_STREQ(r->default_value, "d"); EXPECT_EQ(r->flags, 1); EXPECT_EQ(r->rotation, 90.0); END, {}},
    {"mtext_pieces", "ENTITIES", {{0, "MTEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {40, "2"}, {41, "10"}, {71, "1"}, {72, "1"},
                                  {3, Long(250, 'a')}, {3, Long(250, 'b')}, {1, Long(10, 'c')}},
     TXL_RT(316, 0), REC(txl_MtextRec) ASSERT_EQ(r->chunk_count, 3); EXPECT_EQ(std::string(r->chunks[0]), Long(250, 'a'));
     EXPECT_EQ(std::string(r->chunks[1]), Long(250, 'b')); EXPECT_EQ(std::string(r->chunks[2]), Long(10, 'c'));
     EXPECT_STREQ(r->style, "STANDARD"); EXPECT_EQ(r->xdir[0], 1.0); END, {}},
    {"mtext_nothing", "ENTITIES", {{0, "MTEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}},
     TXL_RT(316, 0), REC(txl_MtextRec) EXPECT_EQ(r->chunk_count, 0); EXPECT_EQ(r->chunks, nullptr);
     EXPECT_EQ(r->height, 1.0); EXPECT_EQ(r->width, 0.0); EXPECT_EQ(r->attachment, 1); EXPECT_EQ(r->direction, 1); END,
     /* The width (41) is optional: 0, no wrapping; so is the drawing
     ** direction (72): left to right.  Neither is reported. */
     {"The text (group 1) is missing.", "The text '' is used.", "(group 40) is missing", "The value 1 is used.",
      "(group 71) is missing", "The value 1 is used."}},
    {"mtext_300", "ENTITIES", {{0, "MTEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {40, "2"}, {41, "10"}, {71, "1"}, {72, "1"},
                               {1, Long(300)}, {7, "ROMANS"}},
     TXL_RT(316, 0), REC(txl_MtextRec) ASSERT_EQ(r->chunk_count, 1); EXPECT_EQ(std::string(r->chunks[0]), Long(255));
     EXPECT_STREQ(r->style, "ROMANS"); END, {"its first 255 characters are kept"}},
    /* A rotation (degrees) without a direction turns the direction; a
    ** direction given wins over it. */
    {"mtext_rotation", "ENTITIES", {{0, "MTEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {40, "2"}, {71, "1"}, {72, "1"},
                                    {1, "a"}, {50, "30"}},
     TXL_RT(316, 0), REC(txl_MtextRec) EXPECT_EQ(r->rotation, 30.0); EXPECT_NEAR(r->xdir[0], std::sqrt(0.75), 1e-15);
     EXPECT_NEAR(r->xdir[1], 0.5, 1e-15); EXPECT_EQ(r->xdir[2], 0.0); END, {}},
    {"mtext_direction_and_rotation", "ENTITIES", {{0, "MTEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {40, "2"}, {71, "1"},
                                                  {72, "1"}, {1, "a"}, {50, "30"}, {11, "0"}, {21, "1"}, {31, "0"}},
     TXL_RT(316, 0), REC(txl_MtextRec) EXPECT_EQ(r->xdir[0], 0.0); EXPECT_EQ(r->xdir[1], 1.0); END, {}},
    {"leader_more_than_76", "ENTITIES", {{0, "LEADER"}, {8, "0"}, {3, "ISO"}, {40, "1"}, {41, "2"}, {77, "0"}, {76, "2"},
                                          {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}, {30, "5"}, {10, "6"}, {20, "7"}},
     TXL_RT(314, 0), REC(txl_LeaderRec) ASSERT_EQ(r->vertex_count, 3); EXPECT_EQ(r->vertices[1][2], 5.0);
     EXPECT_EQ(r->vertices[2][1], 7.0); EXPECT_EQ(r->block_offset[0], 1.0); EXPECT_EQ(r->horiz_dir[1], 1.0);
     EXPECT_EQ(r->arrowhead, 1); EXPECT_EQ(r->creation, 3); EXPECT_EQ(r->annotation, MDA_NULL_PTR); END, {}},
    {"leader_annotation_read_later", "ENTITIES", {{0, "LEADER"}, {5, "A1"}, {8, "0"}, {3, "ISO"}, {40, "1"}, {41, "2"}, {77, "0"}, {76, "1"},
                                                   {10, "1"}, {340, "A2"}, {0, "MTEXT"}, {5, "A2"}, {8, "0"}, {1, "note"}},
     TXL_RT(314, 0), [](V13 *t, void *r_) {
       // Written out instead of using REC because the check needs a second record besides the one
       // it is given.
       const txl_LeaderRec *r = (const txl_LeaderRec *)r_;
       // The LEADER stays locked while the MTEXT is fetched; locks add up until Release, so both
       // pointers can be read together.
       const txl_MtextRec *m = (const txl_MtextRec *)t->OfType(TXL_RT(316, 0));
       // The LEADER's 340 names A2 before any entity with that handle has been read. The stored
       // pointer must still equal the MTEXT's own, so a reference may come earlier in the file
       // than its target.
       ASSERT_TRUE(m); EXPECT_EQ(r->annotation, m->p.rh.self); EXPECT_STREQ(r->p.handle, "A1");
     }, {}},
    {"leader_y_before_x_no_76", "ENTITIES", {{0, "LEADER"}, {8, "0"}, {20, "9"}, {30, "9"}, {10, "1"}, {20, "2"}},
     TXL_RT(314, 0), REC(txl_LeaderRec) EXPECT_EQ(r->vertex_count, 0); EXPECT_EQ(r->vertices, nullptr);
     EXPECT_STREQ(r->style, "STANDARD"); EXPECT_EQ(r->text_height, 1.0); END,
     {"(group 3) is missing", "The text 'STANDARD' is used.", "The number of vertices (group 76) is missing."}},
    /* Vertices given before the count that starts the list (or under an
    ** earlier count) are dropped: told, each list at its first value. */
    {"leader_vertices_before_their_76", "ENTITIES", {{0, "LEADER"}, {8, "0"}, {3, "ISO"}, {40, "1"}, {41, "2"}, {77, "0"},
                                                     {10, "9"}, {76, "1"}, {10, "1"}, {76, "1"}, {10, "2"}, {20, "3"}},
     TXL_RT(314, 0), REC(txl_LeaderRec) ASSERT_EQ(r->vertex_count, 1); EXPECT_EQ(r->vertices[0][0], 2.0);
     EXPECT_EQ(r->vertices[0][1], 3.0); END,
     {"Group code 10 at line 17 is not taken here", "Group code 10 at line 21 is not taken here"}},
    {"spline_73_is_4_six_points", "ENTITIES", {{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "3"}, {72, "10"}, {73, "4"}, {42, "1e-10"}, {43, "1e-10"},
        {40, "0"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "2"}, {40, "3"}, {40, "3"}, {40, "3"}, {40, "3"},
        {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {10, "2"}, {20, "0"}, {41, "0.5"}, {10, "3"}, {20, "1"}, {10, "4"}, {20, "0"}, {10, "5"}, {20, "1"}, {30, "7"}},
     TXL_RT(320, 0), REC(txl_SplineRec) EXPECT_EQ(r->ctrl_count, 6); EXPECT_EQ(r->knot_count, 10);
     EXPECT_EQ(r->ctrl[5][2], 7.0); EXPECT_EQ(r->ctrl[4][0], 4.0); ASSERT_NE(r->weights, nullptr);
     EXPECT_EQ(r->weights[2], 0.5); EXPECT_EQ(r->weights[0], 0.0); EXPECT_EQ(r->fit_count, 0); EXPECT_EQ(r->fit, nullptr);
     EXPECT_EQ(r->tangents, 0); EXPECT_EQ(r->start_tangent[0], 1.0); EXPECT_EQ(r->fit_tol, 0.001); END, {}},
    {"spline_weights_listed_before_points", "ENTITIES", {{0, "SPLINE"}, {8, "0"}, {70, "4"}, {71, "1"}, {72, "5"}, {73, "3"}, {42, "0"}, {43, "0"},
        {40, "0"}, {40, "0"}, {40, "1"}, {40, "2"}, {40, "2"}, {41, "1"}, {41, "2"}, {41, "0.5"},
        {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {10, "2"}, {20, "0"}},
     TXL_RT(320, 0), REC(txl_SplineRec) ASSERT_EQ(r->ctrl_count, 3); ASSERT_NE(r->weights, nullptr);
     EXPECT_EQ(r->weights[0], 1.0); EXPECT_EQ(r->weights[1], 2.0); EXPECT_EQ(r->weights[2], 0.5); END, {}},
    {"spline_73_is_6_four_points", "ENTITIES", {{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "3"}, {72, "0"}, {73, "6"}, {42, "1e-10"}, {43, "1e-10"},
        {10, "0"}, {10, "1"}, {10, "2"}, {10, "3"}, {12, "0.5"}},
     TXL_RT(320, 0), REC(txl_SplineRec) EXPECT_EQ(r->ctrl_count, 4); EXPECT_EQ(r->weights, nullptr);
     EXPECT_EQ(r->tangents, 1); EXPECT_EQ(r->start_tangent[0], 0.5); EXPECT_EQ(r->start_tangent[1], 0.0); END, {}},
    {"spline_groups_before_their_point", "ENTITIES", {{0, "SPLINE"}, {8, "0"}, {20, "9"}, {30, "9"}, {41, "9"}, {21, "9"}, {31, "9"},
        {11, "1"}, {21, "2"}, {13, "0"}, {10, "3"}},
     TXL_RT(320, 0), REC(txl_SplineRec) ASSERT_EQ(r->ctrl_count, 1); EXPECT_EQ(r->ctrl[0][1], 0.0);
     ASSERT_EQ(r->fit_count, 1); EXPECT_EQ(r->fit[0][1], 2.0); EXPECT_EQ(r->fit[0][2], 0.0); ASSERT_NE(r->weights, nullptr);
     EXPECT_EQ(r->weights[0], 0.0); EXPECT_EQ(r->tangents, 2); EXPECT_EQ(r->knot_tol, 0.001); END,
     {"The degree (group 71) is missing.", "(group 70) is missing", "(group 72) is missing", "(group 73) is missing"}},
    {"spline_count_restarts", "ENTITIES", {{0, "SPLINE"}, {8, "0"}, {70, "0"}, {71, "1"}, {42, "0"}, {43, "0"},
        {40, "9"}, {72, "2"}, {40, "0"}, {40, "1"}, {10, "9"}, {73, "1"}, {10, "4"}, {11, "7"}, {74, "1"}, {11, "5"}},
     TXL_RT(320, 0), REC(txl_SplineRec) ASSERT_EQ(r->knot_count, 2); EXPECT_EQ(r->knots[0], 0.0);
     ASSERT_EQ(r->ctrl_count, 1); EXPECT_EQ(r->ctrl[0][0], 4.0); ASSERT_EQ(r->fit_count, 1); EXPECT_EQ(r->fit[0][0], 5.0); END,
     {"Group code 40 at line 17 is not taken here", "Group code 10 at line 25 is not taken here",
      "Group code 11 at line 31 is not taken here"}},
    {"mline_72_73_two_vertices", "ENTITIES", {{0, "MLINE"}, {8, "0"}, {2, "STANDARD"}, {340, "1A"}, {40, "1"}, {70, "0"}, {71, "1"},
        {10, "0"}, {20, "0"}, {30, "0"}, {72, "2"}, {73, "2"},
        {11, "0"}, {21, "0"}, {31, "0"}, {74, "2"}, {41, "0"}, {41, "1"}, {75, "0"}, {74, "2"}, {41, "-0.5"}, {41, "2"}, {75, "0"},
        {11, "5"}, {21, "0"}, {31, "0"}, {12, "0"}, {22, "1"}, {74, "1"}, {41, "7"}, {75, "1"}, {42, "3"}, {74, "1"}, {41, "8"}, {75, "0"}},
     TXL_RT(315, 0), REC(txl_MlineRec) ASSERT_EQ(r->vertex_count, 2); ASSERT_EQ(r->element_count, 2);
     EXPECT_FALSE(MDA_PTR_IS_NULL(r->style_ptr));
     const txl_MlineVertex &a = r->vertices[0]; const txl_MlineVertex &b = r->vertices[1];
     ASSERT_NE(a.elements, nullptr); ASSERT_NE(b.elements, nullptr);
     ASSERT_EQ(a.elements[0].param_count, 2); EXPECT_EQ(a.elements[0].params[1], 1.0);
     ASSERT_EQ(a.elements[1].param_count, 2); EXPECT_EQ(a.elements[1].params[0], -0.5);
     EXPECT_EQ(a.direction[0], 1.0); EXPECT_EQ(a.miter[0], 0.7071068); EXPECT_EQ(b.direction[1], 1.0);
     EXPECT_EQ(b.position[0], 5.0); ASSERT_EQ(b.elements[0].fill_count, 1); EXPECT_EQ(b.elements[0].fills[0], 3.0);
     EXPECT_EQ(b.elements[1].params[0], 8.0); END, {}},
    {"mline_73_before_72", "ENTITIES", {{0, "MLINE"}, {8, "0"}, {73, "1"}, {72, "1"}, {11, "1"}, {74, "1"}, {41, "4"}, {11, "2"}, {74, "1"}, {41, "5"}},
     TXL_RT(315, 0), REC(txl_MlineRec) ASSERT_EQ(r->vertex_count, 2); EXPECT_EQ(r->element_count, 1);
     ASSERT_NE(r->vertices[1].elements, nullptr); EXPECT_EQ(r->vertices[1].elements[0].params[0], 5.0); END,
     {"(group 2) is missing", "The text 'STANDARD' is used.", "(group 340) is missing", "The value 0 is used."}},
    {"mline_73_after_72", "ENTITIES", {{0, "MLINE"}, {8, "0"}, {72, "1"}, {11, "1"}, {74, "1"}, {41, "9"}, {73, "1"},
        {74, "1"}, {41, "4"}, {11, "2"}, {74, "1"}, {41, "5"}},
     TXL_RT(315, 0), REC(txl_MlineRec) ASSERT_EQ(r->vertex_count, 2); EXPECT_EQ(r->element_count, 1);
     ASSERT_NE(r->vertices[0].elements, nullptr); EXPECT_EQ(r->vertices[0].elements[0].params[0], 4.0);
     // Beyond the count of 72 and made after 73: no list.
     EXPECT_EQ(r->vertices[1].elements, nullptr); END, {}},
    {"mline_72_73_and_75_again", "ENTITIES", {{0, "MLINE"}, {8, "0"}, {72, "1"}, {73, "1"}, {11, "9"}, {72, "1"}, {11, "1"},
        {74, "1"}, {41, "4"}, {73, "1"}, {74, "1"}, {41, "5"}, {75, "1"}, {42, "7"}, {75, "1"}, {42, "8"}},
     TXL_RT(315, 0), REC(txl_MlineRec) ASSERT_EQ(r->vertex_count, 1); EXPECT_EQ(r->vertices[0].position[0], 1.0);
     ASSERT_NE(r->vertices[0].elements, nullptr); ASSERT_EQ(r->vertices[0].elements[0].param_count, 1);
     EXPECT_EQ(r->vertices[0].elements[0].params[0], 5.0); ASSERT_EQ(r->vertices[0].elements[0].fill_count, 1);
     EXPECT_EQ(r->vertices[0].elements[0].fills[0], 8.0); END,
     {"Group code 11 at line 13 is not taken here", "Group code 74 at line 19 is not taken here",
      "Group code 42 at line 31 is not taken here"}},
    {"mline_no_72_no_73", "ENTITIES", {{0, "MLINE"}, {8, "0"}, {21, "9"}, {74, "2"}, {11, "1"}, {74, "2"}, {41, "4"}},
     TXL_RT(315, 0), REC(txl_MlineRec) EXPECT_EQ(r->vertex_count, 0); EXPECT_EQ(r->vertices, nullptr);
     EXPECT_EQ(r->element_count, 2); END,
     {"(group 72) is missing", "(group 73) is missing", "The value 2 is used."}},
    {"region_pieces", "ENTITIES", {{0, "3DSOLID"}, {8, "0"}, {70, "1"}, {3, "lost"}, {1, "a"}, {3, "b"}, {3, Long(300)}, {1, "c"}},
     TXL_RT(322, 0), REC(txl_ModelerRec) EXPECT_EQ(r->version, 1); ASSERT_EQ(r->record_count, 2);
     ASSERT_EQ(r->records[0].line_count, 3); EXPECT_STREQ(r->records[0].lines[1], "b");
     EXPECT_EQ(std::string(r->records[0].lines[2]), Long(257)); ASSERT_EQ(r->records[1].line_count, 1);
     EXPECT_STREQ(r->records[1].lines[0], "c"); END, {"its first 257 characters are kept"}},
    {"body", "ENTITIES", {{0, "BODY"}, {8, "0"}, {1, "x"}}, TXL_RT(323, 0),
     REC(txl_ModelerRec) EXPECT_EQ(r->version, 0); EXPECT_EQ(r->record_count, 1); END, {}},
    {"viewport_standard", "ENTITIES", Join({{0, "VIEWPORT"}, {8, "0"}, {67, "1"}, {10, "5"}, {20, "6"}, {40, "100"}, {41, "50"}, {68, "1"}, {69, "2"}}, kViewportData),
     TXL_RT(700, 0), REC(txl_ViewportRec) EXPECT_EQ(r->target[2], 3.0); EXPECT_EQ(r->direction[0], 4.0);
     EXPECT_EQ(r->twist, 0.5); EXPECT_EQ(r->view_height, 9.0); EXPECT_EQ(r->back_clip, 0.0); EXPECT_EQ(r->lens, 50.0);
     EXPECT_EQ(r->data_version, 16); EXPECT_EQ(r->circle_zoom, 1000); EXPECT_EQ(r->hidden_in_plot, 0);
     EXPECT_EQ(r->grid_spacing[1], 2.5); EXPECT_EQ(r->snap_spacing[0], 1.0); ASSERT_EQ(r->frozen_count, 2);
     EXPECT_STREQ(r->frozen[0], "A"); EXPECT_STREQ(r->frozen[1], "B"); EXPECT_EQ(r->p.xdata.count, 0);
     EXPECT_EQ(r->p.eh.paperspace, 1); END, {}},
    {"viewport_third_1010", "ENTITIES", Join(Join({{0, "VIEWPORT"}, {8, "0"}, {10, "5"}, {20, "6"}, {40, "100"}, {41, "50"}, {68, "1"}, {69, "2"}}, kViewportData), {{1010, "99"}}),
     TXL_RT(700, 0), REC(txl_ViewportRec) EXPECT_EQ(r->target[0], 1.0); EXPECT_EQ(r->direction[0], 4.0); END,
     {"Group 1010 at line", "occurs more often than the record holds (2)"}},
    {"viewport_bare", "ENTITIES", {{0, "VIEWPORT"}, {8, "0"}},
     TXL_RT(700, 0), REC(txl_ViewportRec) EXPECT_EQ(r->data_version, 16); EXPECT_EQ(r->view_mode, 0);
     EXPECT_EQ(r->frozen, nullptr); EXPECT_EQ(r->frozen_count, 0); END,
     {"(group 10) is missing", "(group 20) is missing", "(group 40) is missing", "(group 41) is missing",
      "(group 69) is missing", "(group 68) is missing", "The view target x (group 1010) is missing.",
      "The view direction x (group 1010) is missing.", "The view target y (group 1020)",
      "(group 1040) is missing", "(group 1070) is missing", "The value 16 is used.", "(group 1070) is missing",
      "The value 0 is used."}},
    // Tables.
    {"style_numbers_by_handle", "TABLES",
     {{0, "TABLE"}, {2, "STYLE"}, {70, "2"}, {0, "STYLE"}, {5, "11"}, {2, "STANDARD"}, {70, "0"}, {40, "0"}, {41, "1"}, {50, "0"}, {71, "0"}, {42, "2.5"}, {3, "txt"}, {4, ""},
      {0, "STYLE"}, {5, "12"}, {2, "ROMANS"}, {3, Long(40, 'f')}, {0, "ENDTAB"},
      {0, "TABLE"}, {2, "DIMSTYLE"}, {0, "DIMSTYLE"}, {105, "20"}, {2, "ISO"}, {70, "0"}, {5, "ARROW"}, {340, "12"}, {0, "ENDTAB"}},
     TXL_RT(100, 3), [](V13 *t, void *) {
       // STYLE is the first table of the file, so Entry reaches its rows; the DIMSTYLE table has
       // to be found by type further down.
       const txl_StyleEntry *a = (const txl_StyleEntry *)t->Entry(0);
       const txl_StyleEntry *b = (const txl_StyleEntry *)t->Entry(1);
       ASSERT_TRUE(a && b);
       // Handles 11 and 12 become style numbers 1 and 2. The second style has no group 41, and its
       // width factor is 0, as the report says, not 1.
       EXPECT_EQ(a->key, 1); EXPECT_EQ(b->key, 2); EXPECT_EQ(a->last_height, 2.5); EXPECT_EQ(b->width, 0.0);
       // A font name of 40 characters is cut to its first 31, and the cut is reported.
       EXPECT_EQ(std::string(b->font), Long(31, 'f'));
       const txl_TableRec *d = (const txl_TableRec *)t->OfType(TXL_RT(100, 9));
       ASSERT_TRUE(d && d->count == 1);
       // Entry would look in the STYLE table again, so the row is locked through the DIMSTYLE
       // table's own list.
       const txl_DimstyleEntry *e = (const txl_DimstyleEntry *)t->Lock(d->entries[0]);
       // The 340 holds the handle 12, and the entry keeps that style's number, 2. In a DIMSTYLE
       // the entry's handle is in group 105, while group 5 is the arrow block's name: hence handle
       // 20 and dimblk ARROW.
       EXPECT_EQ(e->style_key, 2); EXPECT_STREQ(e->p.handle, "20"); EXPECT_STREQ(e->dimblk, "ARROW");
       // Variables that the entry does not give have their defaults, which are not simply zero:
       // scale 1, alternate factor 25.4, two alternate decimals.
       EXPECT_EQ(e->dimscale, 1.0); EXPECT_EQ(e->dimaltf, 25.4); EXPECT_EQ(e->dimtih, 1); EXPECT_EQ(e->dimaltd, 2);
     },
     {"its first 31 characters are kept", "The width factor (group 41) is missing.", "The value 0 is used."}},
    {"style_handle_again", "TABLES",
     {{0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {5, "2A"}, {2, "A"}, {0, "STYLE"}, {5, "2B"}, {2, "B"}, {0, "STYLE"}, {5, "2A"}, {2, "C"}, {0, "ENDTAB"}},
     TXL_RT(100, 3), [](V13 *t, void *) {
       // Numbers follow the first appearance of a handle: 2A is style 1 and 2B is style 2.
       EXPECT_EQ(((const txl_StyleEntry *)t->Entry(1))->key, 2);
       // The third entry repeats handle 2A and so gets number 1 again, not the 3 that its position
       // would give. A DIMSTYLE refers to a style by this number, so entries sharing a handle
       // share it too.
       EXPECT_EQ(((const txl_StyleEntry *)t->Entry(2))->key, 1);
     }, {}},
    // Without handles entry k is style k; a group between the head and
    // the first entry counts at the table level, a comment as any other.
    {"style_without_handles", "TABLES",
     {{0, "TABLE"}, {2, "STYLE"}, {70, "2"}, {0, "STYLE"}, {2, "A"}, {0, "STYLE"}, {2, "B"}, {0, "ENDTAB"}},
     TXL_RT(100, 3), [](V13 *t, void *) {
       // With no group between the table's 70 and the first entry, nothing shifts the numbering,
       // and A and B are 1 and 2.
       EXPECT_EQ(((const txl_StyleEntry *)t->Entry(0))->key, 1);
       EXPECT_EQ(((const txl_StyleEntry *)t->Entry(1))->key, 2);
     }, {}},
    {"style_comment_before_first", "TABLES",
     {{0, "TABLE"}, {2, "STYLE"}, {70, "2"}, {999, "c"}, {0, "STYLE"}, {2, "A"}, {999, "in the entry"}, {0, "STYLE"}, {2, "B"}, {0, "ENDTAB"}},
     TXL_RT(100, 3), [](V13 *t, void *) {
       // The comment ahead of the first entry uses up number 1, so A is 2. The comment inside A
       // uses none, or B would be 4 and not 3.
       EXPECT_EQ(((const txl_StyleEntry *)t->Entry(0))->key, 2);
       EXPECT_EQ(((const txl_StyleEntry *)t->Entry(1))->key, 3);
     }, {}},
    {"style_other_group_before_first", "TABLES",
     {{0, "TABLE"}, {2, "STYLE"}, {70, "2"}, {330, "0"}, {0, "STYLE"}, {2, "A"}, {0, "STYLE"}, {2, "B"}, {0, "ENDTAB"}},
     TXL_RT(100, 3), [](V13 *t, void *) {
       // A 330 at the table level shifts the numbers just as a comment does. The difference is in
       // the reports: the 330 is named as a group not taken, and no report is expected for the
       // comment.
       EXPECT_EQ(((const txl_StyleEntry *)t->Entry(0))->key, 2);
       EXPECT_EQ(((const txl_StyleEntry *)t->Entry(1))->key, 3);
     }, {"Group code 330 at line"}},
    {"vport_few_groups", "TABLES",
     {{0, "TABLE"}, {2, "VPORT"}, {0, "VPORT"}, {2, "*ACTIVE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {0, "ENDTAB"}},
     TXL_RT(100, 6), [](V13 *t, void *) {
       const txl_VportEntry *v = (const txl_VportEntry *)t->Entry(0);
       // Groups that are absent leave 0 in a VPORT entry, even where 0 is an unusual value, as for
       // the aspect ratio or the z of the view direction. They are reported instead of being
       // replaced by a likelier number.
       ASSERT_TRUE(v); EXPECT_EQ(v->upper_right[1], 1.0); EXPECT_EQ(v->aspect, 0.0); EXPECT_EQ(v->direction[2], 0.0);
     },
     {"The flags (group 70) is missing.", "(group 12) is missing", "(group 27) is missing", "(group 40) is missing",
      "(group 51) is missing", "(group 71) is missing", "(group 78) is missing"}},
    {"view_and_ucs", "TABLES",
     {{0, "TABLE"}, {2, "UCS"}, {0, "UCS"}, {2, "U"}, {70, "0"}, {10, "9"}, {10, "1"}, {20, "2"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}, {0, "ENDTAB"},
      {0, "TABLE"}, {2, "VIEW"}, {0, "VIEW"}, {2, "V"}, {70, "0"}, {40, "1"}, {41, "1"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "0"}, {13, "5"},
      {12, "0"}, {22, "0"}, {42, "50"}, {43, "0"}, {44, "0"}, {50, "0"}, {71, "0"}, {0, "ENDTAB"}},
     TXL_RT(100, 5), [](V13 *t, void *) {
       const txl_UcsEntry *u = (const txl_UcsEntry *)t->Entry(0);
       // Group 10 comes twice and the later value stands, 1 and not 9. The z of the origin is
       // absent and is 0.
       ASSERT_TRUE(u); EXPECT_EQ(u->origin[0], 1.0); EXPECT_EQ(u->origin[1], 2.0); EXPECT_EQ(u->origin[2], 0.0);
       // The UCS table comes first in the file, so Entry cannot reach the VIEW; its table is found
       // by type and its one row locked directly.
       const txl_TableRec *v = (const txl_TableRec *)t->OfType(TXL_RT(100, 4));
       ASSERT_TRUE(v && v->count == 1);
       EXPECT_EQ(((const txl_ViewEntry *)t->Lock(v->entries[0]))->lens, 50.0);
     },
     {"Group code 13 at line"}},
    {"dimstyle_defaults_v13", "TABLES",
     {{0, "TABLE"}, {2, "DIMSTYLE"}, {0, "DIMSTYLE"}, {2, "D"}, {70, "0"}, {177, "3"}, {145, "0.5"}, {0, "ENDTAB"}},
     TXL_RT(100, 9), [](V13 *t, void *) {
       const txl_DimstyleEntry *d = (const txl_DimstyleEntry *)t->Entry(0);
       // The groups that are given, 177 and 145, land in their fields, while the rest of the row
       // shows the defaults. A value given must not disturb the defaults around it.
       ASSERT_TRUE(d); EXPECT_EQ(d->dimclre, 3); EXPECT_EQ(d->dimtih, 1); EXPECT_EQ(d->dimtvp, 0.5);
       // Without a 340 the style number is 1, which is the first style and not a mark for no
       // style.
       EXPECT_EQ(d->dimtfac, 1.0); EXPECT_EQ(d->dimgap, 0.09); EXPECT_EQ(d->style_key, 1); EXPECT_EQ(d->dimexo, 0.0625);
       EXPECT_EQ(d->dimdli, 0.38); EXPECT_EQ(d->dimcen, 0.09); EXPECT_EQ(d->dimunit, 0);
     },
     {"(group 5) is missing", "(group 73) is missing", "The value 1 is used.", "(group 178) is missing",
      "(group 270) is missing", "(group 288) is missing", "The text style (group 340) is missing.", "The value 1 is used."}},
    {"appid_and_block_record", "TABLES",
     {{0, "TABLE"}, {2, "APPID"}, {0, "APPID"}, {70, "0"}, {0, "APPID"}, {0, "ENDTAB"},
      {0, "TABLE"}, {2, "BLOCK_RECORD"}, {1001, "ACAD"}, {1000, "x"}, {0, "BLOCK_RECORD"}, {5, "1F"}, {2, "*Model_Space"}, {70, "1"}, {0, "ENDTAB"}},
     TXL_RT(100, 10), [](V13 *t, void *r_) {
       const txl_TableRec *b = (const txl_TableRec *)r_;
       // The 1001 and 1000 stand between the table's head and its first entry, so they belong to
       // the table record as its extended data and do not make an entry.
       ASSERT_EQ(b->count, 1); EXPECT_EQ(b->xdata.count, 1);
       // The APPID table comes first in this file and is what Entry would find, so the row is
       // taken from the table that the check was given.
       const txl_BlockRecordEntry *e = (const txl_BlockRecordEntry *)t->Lock(b->entries[0]);
       EXPECT_STREQ(e->p.name, "*Model_Space"); EXPECT_STREQ(e->p.handle, "1F");
       const txl_TableRec *a = (const txl_TableRec *)t->OfType(TXL_RT(100, 8));
       // Both APPID entries lack a name. They are reported but still count as rows; dropping them
       // would move the rows behind them.
       ASSERT_TRUE(a && a->count == 2);
     },
     {"The name (group 2) is missing.", "The name (group 2) is missing.", "The flags (group 70) is missing."}},
    // Objects.
    {"dictionary_350_before_3", "OBJECTS",
     {{0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {350, "D"}, {3, "ACAD_GROUP"}, {350, "E"}, {350, "F"},
      {0, "DICTIONARY"}, {5, "D"}, {102, "{ACAD_REACTORS"}, {330, "C"}, {102, "}"}, {330, "C"}, {3, Long(40, 'k')}, {350, "C"}, {300, "X"}, {360, "E"}, {5, "bad"},
      {0, "GROUP"}, {5, "E"}, {300, "desc"}, {70, "1"}, {71, "1"}, {340, "F"}, {340, "D"}, {340, "ZZ"}},
     TXL_RT(800, 1), [](V13 *t, void *r_) {
       const txl_DictionaryRec *root = (const txl_DictionaryRec *)r_;
       // Each 350 makes an entry under the last name read. The D before any name gets an empty
       // one, and ACAD_GROUP is followed by two handles, E and F, so three entries come from a
       // single name.
       ASSERT_EQ(root->entry_count, 3);
       EXPECT_STREQ(root->entries.root[0].name, "");
       EXPECT_STREQ(root->entries.root[1].name, "ACAD_GROUP");
       EXPECT_STREQ(root->entries.root[2].name, "ACAD_GROUP");
       // The 330 with handle 0 counts as a reactor although it names no record.
       EXPECT_EQ(root->reactor_count, 1);
       // Forward references resolve to the records that came later.
       const txl_DictionaryRec *d = (const txl_DictionaryRec *)t->OfType(TXL_RT(800, 2));
       // The root dictionary and the others are separate types, members 1 and 2 of one family, and
       // keep their entries under different names: entries.root for the first and entries.other
       // for the second.
       ASSERT_TRUE(d);
       EXPECT_EQ(root->entries.root[0].ptr, d->p.rh.self);
       // Both 330 groups are counted, the one inside the ACAD_REACTORS braces and the one after
       // them, though both name the root.
       EXPECT_EQ(d->reactor_count, 2);
       EXPECT_EQ(d->reactors[0], root->p.rh.self);
       ASSERT_EQ(d->entry_count, 1);
       EXPECT_EQ(std::string(d->entries.other[0].name), Long(31, 'k'));
       // A 360 does not go into the entries: it makes an owner item, named by the 300 before it,
       // here X for the group E.
       ASSERT_EQ(d->owner_count, 1);
       EXPECT_STREQ(d->owners[0].name, "X");
       const txl_GroupRec *g = (const txl_GroupRec *)t->OfType(TXL_RT(801, 0));
       ASSERT_TRUE(g);
       EXPECT_EQ(d->owners[0].ptr, g->p.rh.self);
       EXPECT_EQ(root->entries.root[1].ptr, g->p.rh.self);
       EXPECT_STREQ(g->name, ""); EXPECT_STREQ(g->description, "desc");
       // A member is kept for each 340, even where the handle belongs to no record, so the
       // positions match the file: F, D, ZZ.
       ASSERT_EQ(g->member_count, 3);
       EXPECT_EQ(g->members[1], d->p.rh.self);
       // F and ZZ name no record: reserved pointers without one.
       void *none = nullptr;
       // The pointer for F exists but has nothing behind it, so the lock has to fail. It is called
       // directly because the fixture's Lock would count that failure against the test.
       EXPECT_NE(mda_LockEntity(0, g->members[0], &none), 0);
       // The failed lock was expected, so any message it left pending is dropped here and does not
       // turn up later.
       msg_DiscardPending();
     },
     {"its first 31 characters are kept", "Group code 5 at line", "The group name (group 3) is missing."}},
    {"mlinestyle", "OBJECTS",
     {{0, "MLINESTYLE"}, {5, "18"}, {330, "17"}, {100, "AcDbMlineStyle"}, {2, "STANDARD"}, {70, "0"}, {3, ""}, {62, "256"},
      {51, "90"}, {52, "90"}, {71, "3"}, {49, "0.5"}, {62, "1"}, {6, "DASHED"}, {49, "-0.5"}, {100, "c"}, {62, "4"}},
     TXL_RT(802, 0), REC(txl_MlineStyleRec) EXPECT_EQ(r->fill_colour, 256); ASSERT_EQ(r->element_count, 2);
     EXPECT_EQ(r->elements[0].colour, 1); EXPECT_STREQ(r->elements[0].ltype, "DASHED");
     EXPECT_EQ(r->elements[1].offset, -0.5); EXPECT_EQ(r->elements[1].colour, 0); EXPECT_STREQ(r->elements[1].ltype, "BYLAYER");
     EXPECT_EQ(r->reactor_count, 1); EXPECT_EQ(r->hard_count, 0); EXPECT_STREQ(r->p.handle, "18"); END,
     {"Group code 62 at line"}},
    {"group_bare", "OBJECTS", {{0, "GROUP"}, {70, "0"}},
     TXL_RT(801, 0), REC(txl_GroupRec) EXPECT_STREQ(r->name, ""); EXPECT_EQ(r->member_count, 0); EXPECT_EQ(r->members, nullptr); END,
     {"The description (group 300) is missing.", "The selectable flag (group 71) is missing."}},
  };
  return cases;
}
#undef REC
#undef END

TEST_F(V13, EachReaderFillsItsRecordAndReportsWhatIsMissing) {
  for (const V13Case &c : Cases()) {
    SCOPED_TRACE(c.name);
    // Every row is loaded twice from the same text and its fields are checked both times, which
    // shows that turning the warnings off does not change what is read.
    for (int quiet = 0; quiet < 2; quiet++) {
      SCOPED_TRACE(quiet ? "warnings off" : "warnings on");
      std::string err;
      ASSERT_EQ(LoadText(Section(c.section, dxr_Groups(c.groups)), &err, quiet ? TXL_LOAD_QUIET : 0), 0) << err;
      // The locks of the previous pass went with LoadText, so the record is fetched again. A
      // failed ASSERT at this level ends the whole test, skipping the later rows.
      void *r = OfType(c.type);
      ASSERT_NE(r, nullptr) << err;
      // A failed ASSERT inside a check returns from that check alone; the reports of the row are
      // still compared afterwards.
      if (c.check) c.check(this, r);
      if (quiet) {
        // Nothing but the summary of cut values.
        EXPECT_EQ(err.find("is missing"), std::string::npos) << err;
        EXPECT_EQ(err.find("not taken here"), std::string::npos) << err;
      } else {
        ExpectInOrder(err, c.reports);
      }
    }
  }
}

TEST_F(V13, MissingReportsCountAndOrder) {
  std::string err;
  // A bare VIEWPORT: 6 pairs for its groups, 6 for the points, 14 reals
  // and 10 integers: thirty after those of its own groups.
  ASSERT_EQ(LoadText(Section("ENTITIES", dxr_Groups({{0, "VIEWPORT"}, {8, "0"}})), &err), 0) << err;
  // An exact count, so a report given twice or left out shows up even where a search for single
  // texts would succeed.
  EXPECT_EQ(dxr_Occurrences(err, "is missing"), 36u) << err;
  // DIMSTYLE: the version-13 fields are reported only in a version-13
  // drawing.
  std::string dim = Section("TABLES", dxr_Groups({{0, "TABLE"}, {2, "DIMSTYLE"}, {0, "DIMSTYLE"}, {2, "D"}, {70, "0"}, {0, "ENDTAB"}}));
  // Written by hand with the same layout that Section expects: code and value on alternate lines
  // and a newline at the end. AC1009 marks the drawing as a release 12 one.
  std::string v12 = Section("HEADER", "9\n$ACADVER\n1\nAC1009\n");
  ASSERT_EQ(LoadText(v12 + dim, &err), 0) << err;
  // Group 178 is reported for the older drawing too; the two checks that follow show that 270 and
  // 340 are not.
  EXPECT_NE(err.find("(group 178) is missing"), std::string::npos);
  EXPECT_EQ(err.find("(group 270) is missing"), std::string::npos) << err;
  EXPECT_EQ(err.find("(group 340) is missing"), std::string::npos) << err;
  // The same table without a HEADER section is treated as version 13. That is also why the table
  // cases above, which give no version, expect the reports on 270, 288 and 340.
  ASSERT_EQ(LoadText(dim, &err), 0) << err;
  EXPECT_NE(err.find("(group 340) is missing"), std::string::npos) << err;
}

// What a release after 13 gives ATTRIB's and ATTDEF's attribute subclass in
// codes the text subclass used before it (71 the attribute's kind, 72 and
// 11, 21, 31 where its lines are aligned), and an embedded object (group
// 101: the MTEXT of an attribute of several lines, an MTEXT's columns) up
// to the extended data, are that release's: passed over and told once as
// its groups, the record as the entity's own groups give it.  A version-13
// file's attribute subclass holds the text's 71, 72 and 11 (as this
// system's writer puts them there): taken.  Before, the attribute's kind 1
// or 2 became its generation flags (read as mirrored), its 72 of 0 undid
// the text's justification and made a left-aligned ATTDEF lack its point,
// the alignment points were given again, and the embedded object's groups
// replaced the height, width factor, value and extrusion.
TEST_F(V13, ALaterReleasesAttributeAndEmbeddedGroupsAreItsOwn) {
  using G = std::vector<std::pair<int, std::string>>;
  // The block that holds the attribute definition is left open, so a case can put an ATTDEF
  // between it and endblk or close it at once.
  const G block = {{0, "BLOCK"}, {5, "20"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockBegin"}, {2, "B"},
                   {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "B"}};
  const G endblk = {{0, "ENDBLK"}, {5, "21"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockEnd"}};
  const G insert = {{0, "INSERT"}, {5, "30"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockReference"},
                    {66, "1"}, {2, "B"}, {10, "0"}, {20, "0"}, {30, "0"}};
  const G seqend = {{0, "SEQEND"}, {5, "32"}, {100, "AcDbEntity"}, {8, "0"}};
  // The groups that have to survive: insertion point (1, 2), height 2.5 and value "one". The
  // checks below compare with these numbers.
  const G text = {{100, "AcDbText"}, {10, "1"}, {20, "2"}, {30, "0"}, {40, "2.5"}, {1, "one"}};
  // Nearly every value differs from the entity's own, so one that leaks through is visible: 9
  // against the insertion x of 1, 7 against the height 2.5, 0 against the width factor 1, and -1
  // against the extrusion z of 1.
  const G embedded = {{101, "Embedded Object"}, {10, "9"}, {20, "9"}, {30, "0"}, {40, "7"}, {41, "0"},
                      {46, "0"}, {71, "1"}, {72, "5"}, {1, "one\\Ptwo"}, {210, "0"}, {220, "0"},
                      {230, "-1"}};
  // Placed behind the embedded object to show that passing over it ends at the first group of
  // extended data, 1001, and does not run on to the end of the entity.
  const G xdata = {{1001, "APP"}, {1000, "kept"}};
  // Puts the ATTRIB head, up to its layer, in front of the groups given. INSERT carries 66 with 1,
  // so attributes follow it until SEQEND; the cases below put the result between those two.
  auto attrib = [&](const G &own) {
    G g = {{0, "ATTRIB"}, {5, "31"}, {100, "AcDbEntity"}, {8, "0"}};
    g.insert(g.end(), own.begin(), own.end());
    return g;
  };
  // Joins any number of lists in the order given. Order matters to these cases, because the
  // meaning of a code depends on the subclass marker before it.
  auto join = [](std::initializer_list<G> parts) {
    G g;
    for (const G &p : parts) g.insert(g.end(), p.begin(), p.end());
    return g;
  };
  const DTF kAttrib = TXL_RT(TXL_FAM_ATTRIB, 0), kAttdef = TXL_RT(TXL_FAM_ATTDEF, 0);
  const DTF kMtext = TXL_RT(TXL_FAM_MTEXT, 0);
  // The rows here need a version mark and two sections, which V13Case has no place for. An empty
  // list of blocks or entities still produces its section, with nothing in it.
  const struct {
    const char *name, *mark;
    G blocks, entities;
    DTF type;
    std::function<void(void *)> check;
  } cases[] = {
    {"attrib_justified", "AC1032", join({block, endblk}),
     join({insert,
           attrib(join({text, {{72, "1"}, {11, "5"}, {21, "6"}, {31, "0"}, {100, "AcDbAttribute"}, {280, "0"},
                               {2, "T"}, {70, "0"}, {71, "1"}, {72, "0"}, {11, "7"}, {21, "8"}, {31, "0"}}})),
           seqend}),
     kAttrib, [](void *r_) {
       const txl_AttribRec *r = (const txl_AttribRec *)r_;
       // The 71 of 1 stands after the attribute's marker in an AC1032 file and must not reach this
       // field. The text subclass gave no 71, so the value stays 0.
       EXPECT_EQ(r->generation, 0);
       // The text's 72 of 1 holds against the 72 of 0 behind the attribute's marker.
       EXPECT_EQ(r->hjust, 1);
       // The text's point (5, 6) stays; the later (7, 8) is not taken.
       EXPECT_EQ(r->align[0], 5.0);
       EXPECT_EQ(r->align[1], 6.0);
     }},
    {"attdef_left", "AC1032",
     join({block,
           {{0, "ATTDEF"}, {5, "22"}, {100, "AcDbEntity"}, {8, "0"}},
           text,
           {{100, "AcDbAttributeDefinition"}, {280, "0"}, {3, "p"}, {2, "T"}, {70, "0"}, {71, "1"}, {72, "0"}},
           endblk}),
     {}, kAttdef, [](void *r_) {
       const txl_AttdefRec *r = (const txl_AttdefRec *)r_;
       EXPECT_EQ(r->generation, 0);
       // With 0 there is no alignment point to ask for, which is why the loop below also looks for
       // a report of a missing group 11.
       EXPECT_EQ(r->hjust, 0);
       EXPECT_STREQ(r->tag, "T");
     }},
    {"attrib_of_lines", "AC1032", join({block, endblk}),
     join({insert,
           attrib(join({text, {{11, "1"}, {21, "2"}, {31, "0"}, {100, "AcDbAttribute"}, {280, "0"}, {2, "T"},
                               {70, "0"}, {74, "3"}, {71, "2"}, {72, "0"}, {11, "1"}, {21, "2"}, {31, "0"}},
                        embedded, xdata})),
           seqend}),
     kAttrib, [](void *r_) {
       const txl_AttribRec *r = (const txl_AttribRec *)r_;
       EXPECT_EQ(r->generation, 0);
       // The 74 stands behind the same marker as the 71, 72 and 11 that are passed over, yet it is
       // taken. The rule goes by code and does not cover the whole subclass.
       EXPECT_EQ(r->vjust, 3);
       EXPECT_EQ(r->insert[0], 1.0);
       EXPECT_EQ(r->height, 2.5);
       EXPECT_EQ(r->xscale, 1.0);
       EXPECT_STREQ(r->value, "one");
       EXPECT_EQ(r->p.eh.extrusion[2], 1.0);
       // ASSERT, because the next line reads the first application, which does not exist when the
       // count is 0.
       ASSERT_EQ(r->p.xdata.count, 1);
       EXPECT_STREQ(r->p.xdata.apps[0].name, "APP");
     }},
    {"mtext_columns", "AC1032", {},
     {{0, "MTEXT"}, {5, "40"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbMText"}, {10, "30"}, {20, "0"},
      {30, "0"}, {40, "1"}, {41, "5"}, {71, "1"}, {72, "1"}, {1, "col"}, {101, "Embedded Object"}, {70, "1"},
      {10, "1"}, {20, "0"}, {30, "0"}, {11, "30"}, {21, "0"}, {31, "0"}, {40, "5"}, {41, "10"}, {71, "1"}},
     kMtext, [](void *r_) {
       const txl_MtextRec *r = (const txl_MtextRec *)r_;
       EXPECT_EQ(r->insert[0], 30.0);
       // The embedded object has an 11 of 30, which would be taken as the text direction if it got
       // through. The entity gives no direction, so the default x of 1 must stand.
       EXPECT_EQ(r->xdir[0], 1.0);
       EXPECT_EQ(r->height, 1.0);
       // The entity's 41 of 5 against the embedded 41 of 10. The attachment checked next is 1 in
       // both places and so cannot tell the two apart.
       EXPECT_EQ(r->width, 5.0);
       EXPECT_EQ(r->attachment, 1);
     }},
    {"attrib_13", "AC1012", join({block, endblk}),
     join({insert,
           attrib(join({text, {{100, "AcDbAttribute"}, {2, "T"}, {70, "0"}, {71, "2"}, {72, "1"}, {74, "0"},
                               {11, "5"}, {21, "6"}, {31, "0"}}})),
           seqend}),
     kAttrib, [](void *r_) {
       const txl_AttribRec *r = (const txl_AttribRec *)r_;
       // The counterpart of the cases above: in an AC1012 file, 71, 72 and the point behind the
       // attribute's marker are the text's own and must be taken. A reader that skipped them
       // whatever the version would fail here.
       EXPECT_EQ(r->generation, 2);
       EXPECT_EQ(r->hjust, 1);
       EXPECT_EQ(r->align[0], 5.0);
     }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // HEADER comes first, so $ACADVER has been read before the entities whose groups it governs.
    // The ENTITIES section follows BLOCKS, so the INSERT finds block B already defined.
    const std::string file = Section("HEADER", dxr_Groups({{9, "$ACADVER"}, {1, c.mark}})) +
                             Section("BLOCKS", dxr_Groups(c.blocks)) + Section("ENTITIES", dxr_Groups(c.entities));
    for (int quiet = 0; quiet < 2; quiet++) {
      SCOPED_TRACE(quiet ? "warnings off" : "warnings on");
      std::string err;
      ASSERT_EQ(LoadText(file, &err, quiet ? TXL_LOAD_QUIET : 0), 0) << err;
      void *r = OfType(c.type);
      ASSERT_NE(r, nullptr) << err;
      c.check(r);
      // Signs that a group was read twice, refused or missed. They are looked for with warnings on
      // and off, since neither run may contain them.
      for (const char *damage : {"given again", "not taken here", "(group 11) is missing",
                                 "second alignment point", "DXR-LACKING", "DXR-PASSED_OVER"})
        EXPECT_EQ(err.find(damage), std::string::npos) << damage << "\n" << err;
      // Made into a std::string so that the characters are compared; two plain char pointers would
      // compare as addresses.
      if (std::string(c.mark) != "AC1012") {
        // One report per file, however many groups were passed over, and expected in the quiet run
        // as well.
        EXPECT_EQ(dxr_Occurrences(err, "DXR-LATER_GROUPS"), 1u) << err;
      }
    }
  }
}

TEST_F(V13, AnAttdefInABlockIsListedByItsBlock) {
  std::string err;
  ASSERT_EQ(LoadText(Section("BLOCKS", dxr_Groups({{0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "2"}, {10, "0"}, {20, "0"},
                                                     {0, "ATTDEF"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "1"}, {1, "d"}, {3, "p"}, {2, "T"}, {70, "0"},
                                                     {0, "SPLINE"}, {8, "0"}, {10, "1"}, {0, "ENDBLK"}})),
                     &err, TXL_LOAD_QUIET),
            0)
      << err;
  const txl_BlockRec *b = (const txl_BlockRec *)OfType(TXL_RT(200, 0));
  ASSERT_EQ(b->attdef_count, 1);
  // The block holds two items, and each is counted once: the ATTDEF is in the list of definitions
  // and is not repeated among the entities, where the SPLINE stands alone.
  ASSERT_EQ(b->entity_count, 1);
  const txl_SplineRec *s = (const txl_SplineRec *)Lock(b->entities[0]);
  EXPECT_EQ(s->p.eh.inblock, 1);
  // The pointer in the block's list leads to the full definition, whose prompt came from group 3.
  EXPECT_STREQ(((const txl_AttdefRec *)Lock(b->attdefs[0]))->prompt, "p");
}

// Hostile input: counts that would size huge lists, long handles and long
// texts; each loads with what was read, nothing half made.
TEST_F(V13, CountsAreHintsAndHandlesAreChecked) {
  std::string err;
  // A 40-character handle in a 340: refused, naming the file and line.
  ASSERT_EQ(LoadText(Section("OBJECTS", dxr_Groups({{0, "GROUP"}, {5, "A"}, {300, "d"}, {70, "0"}, {71, "1"}, {340, Long(40, 'F')}, {340, "0"}})),
                     &err, TXL_LOAD_QUIET),
            0);
  EXPECT_TRUE(dxr_Has(err, "The DXF file v.dxf gives at line 16 a handle of more than 31 characters; it is refused."))
      << err;
  const txl_GroupRec *g = (const txl_GroupRec *)OfType(TXL_RT(801, 0));
  // Two 340 groups are given and one member results. The overlong handle leaves no place behind,
  // unlike a well-formed handle without a record, which keeps one.
  ASSERT_EQ(g->member_count, 1);   // handle 0: a reserved pointer without a record
  void *none = nullptr;
  EXPECT_NE(mda_LockEntity(0, g->members[0], &none), 0);
  msg_DiscardPending();
  // SPLINE 72 of 2,000,000,000 with three knots.
  ASSERT_EQ(LoadText(Section("ENTITIES", dxr_Groups({{0, "SPLINE"}, {8, "0"}, {72, "2000000000"}, {73, "2000000000"}, {74, "2000000000"},
                                                     {40, "0"}, {40, "1"}, {40, "2"}, {10, "1"}})),
                     &err, TXL_LOAD_QUIET),
            0)
      << err;
  const txl_SplineRec *s = (const txl_SplineRec *)OfType(TXL_RT(320, 0));
  // The lengths are those of the values read. The 72, 73 and 74 announce two thousand million
  // each, and the list announced by 74 gets no value at all, so its count is 0.
  EXPECT_EQ(s->knot_count, 3);
  EXPECT_EQ(s->ctrl_count, 1);
  EXPECT_EQ(s->fit_count, 0);
  uint32_t bytes = 0;
  mda_GetMemorySize(MDA_MEMSIZE_PLAIN, s->knots, &bytes);
  // Looks at the memory behind the list and not just its count: 64 bytes leave room for three
  // knots but not for a list sized from the announced number.
  EXPECT_LT(bytes, 64u);
  // MLINE 72, 73 and 74 huge: the lists hold what was read.
  ASSERT_EQ(LoadText(Section("ENTITIES", dxr_Groups({{0, "MLINE"}, {8, "0"}, {73, "2000000000"}, {72, "2000000000"},
                                                     {11, "1"}, {74, "2000000000"}, {41, "5"}, {75, "1999999999"}, {11, "2"}})),
                     &err, TXL_LOAD_QUIET),
            0)
      << err;
  const txl_MlineRec *m = (const txl_MlineRec *)OfType(TXL_RT(315, 0));
  ASSERT_EQ(m->vertex_count, 2);
  // The 73 announces two thousand million elements; the length comes from what the vertices held,
  // one 74 group in the first.
  ASSERT_EQ(m->element_count, 1);
  // The second vertex gives no 74 but still has its element, with no parameters. Code that walks
  // element_count elements in each vertex relies on that.
  ASSERT_NE(m->vertices[1].elements, nullptr);
  EXPECT_EQ(m->vertices[0].elements[0].param_count, 1);
  EXPECT_EQ(m->vertices[0].elements[0].params[0], 5.0);
  EXPECT_EQ(m->vertices[0].elements[0].fill_count, 0);
  EXPECT_EQ(m->vertices[1].elements[0].param_count, 0);
  // Counts a little above what was read are kept, padded with zeros.
  ASSERT_EQ(LoadText(Section("ENTITIES", dxr_Groups({{0, "MLINE"}, {8, "0"}, {73, "3"}, {72, "1"}, {11, "1"}, {74, "3"}, {41, "5"}})),
                     &err, TXL_LOAD_QUIET),
            0)
      << err;
  // Fetched again because LoadText released the lock on the earlier MLINE and deleted its drawing.
  m = (const txl_MlineRec *)OfType(TXL_RT(315, 0));
  // Here the announced 3 stands although one element was read, whereas two thousand million was
  // cut to 1 above. A plausible count is honoured and an absurd one is not.
  ASSERT_EQ(m->element_count, 3);
  // Three parameters announced and one read: the list is (5, 0, 0). An element that had no 74 has
  // no parameters, as the last check shows for the third.
  EXPECT_EQ(m->vertices[0].elements[0].param_count, 3);
  EXPECT_EQ(m->vertices[0].elements[0].params[2], 0.0);
  EXPECT_EQ(m->vertices[0].elements[2].param_count, 0);
}

TEST_F(V13, LargeTextsAndModelerBodiesLoadInLinearTime) {
  // Written as raw text rather than through dxr_Groups, with a newline at the end so that the
  // pieces can be appended directly.
  std::string groups = "0\nMTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n41\n1\n71\n1\n72\n1\n";
  std::string piece = "3\n" + Long(250, 'm') + "\n";
  // Reserved up front, with room for the last piece and the closing group, so that the loop does
  // not keep copying a string of ten million bytes.
  groups.reserve(10 * 1024 * 1024 + 4096);
  while (groups.size() < 10 * 1024 * 1024) groups += piece;
  groups += "1\nend\n";
  std::string solid = "0\n3DSOLID\n8\n0\n70\n1\n";
  // Each multiple of 3 starts a record with group 1 and the two numbers after it continue that
  // record with group 3. From 0 to 99999 this makes 33334 records; the last number is itself a
  // multiple of 3, so the last record has one line.
  for (int i = 0; i < 100000; i++) solid += i % 3 ? "3\nmore\n" : "1\nline " + std::to_string(i) + "\n";
  std::string err;
  ASSERT_EQ(LoadText(Section("ENTITIES", groups + solid), &err, TXL_LOAD_QUIET), 0) << err;
  const txl_MtextRec *t = (const txl_MtextRec *)OfType(TXL_RT(316, 0));
  // A lower bound for the pieces. The text holds 53 bytes outside them, 47 of head and 6 of the
  // closing group; taking off 60 makes the division come out one below the number written.
  size_t pieces = (groups.size() - 60) / piece.size();
  EXPECT_GE((size_t)t->chunk_count, pieces);
  EXPECT_STREQ(t->chunks[t->chunk_count - 1], "end");
  const txl_ModelerRec *m = (const txl_ModelerRec *)OfType(TXL_RT(322, 0));
  EXPECT_EQ(m->record_count, 33334);
  EXPECT_EQ(m->records[1].line_count, 3);
  EXPECT_STREQ(m->records[33333].lines[0], "line 99999");
}

// The groups of the VIEW, VPORT, UCS and DIMSTYLE entries as the published
// DXF reference assigns them, each with the field it fills.  Each group is
// given a value of its own (its code, plus a half for a real), so a field
// read from another group, or left at its default, shows.
template <typename T>
struct GroupField {
  // The group code, which is also the source of the test value: see ValueOf.
  int code;
  // Decides how the value is written and what it is: 40 as a real becomes 40.5, while 70 as an
  // integer stays 70.
  bool real;
  // Reads the field as a double, so integer and real fields can share one table and one
  // comparison.
  double (*get)(const T *);
};
// The lambda captures nothing and so converts to the plain function pointer in the struct. The
// expression is a member of the entry, with an index where needed, such as centre[0].
#define GF(T, code, real, expr) {code, real, [](const T *e) -> double { return (double)(e->expr); }}

// Code and field go by the entry type, so rows cannot be copied between these tables: in a VIEW,
// 10 is the centre, 12 the target, 41 the width and 50 the twist, while in a VPORT they are the
// lower left corner, the centre, the aspect and the snap angle.
const GroupField<txl_ViewEntry> kViewGroups[] = {
    GF(txl_ViewEntry, 70, false, flags),        GF(txl_ViewEntry, 40, true, height),
    GF(txl_ViewEntry, 41, true, width),         GF(txl_ViewEntry, 10, true, centre[0]),
    GF(txl_ViewEntry, 20, true, centre[1]),     GF(txl_ViewEntry, 11, true, direction[0]),
    GF(txl_ViewEntry, 21, true, direction[1]),  GF(txl_ViewEntry, 31, true, direction[2]),
    GF(txl_ViewEntry, 12, true, target[0]),     GF(txl_ViewEntry, 22, true, target[1]),
    GF(txl_ViewEntry, 32, true, target[2]),     GF(txl_ViewEntry, 42, true, lens),
    GF(txl_ViewEntry, 43, true, front_clip),    GF(txl_ViewEntry, 44, true, back_clip),
    GF(txl_ViewEntry, 50, true, twist),         GF(txl_ViewEntry, 71, false, view_mode),
};

// The view direction and target are points whose z has a code 20 above the y: 16, 26, 36 and 17,
// 27, 37. The corners, centre, snap base and spacings have no z.
const GroupField<txl_VportEntry> kVportGroups[] = {
    GF(txl_VportEntry, 70, false, flags),          GF(txl_VportEntry, 10, true, lower_left[0]),
    GF(txl_VportEntry, 20, true, lower_left[1]),   GF(txl_VportEntry, 11, true, upper_right[0]),
    GF(txl_VportEntry, 21, true, upper_right[1]),  GF(txl_VportEntry, 12, true, centre[0]),
    GF(txl_VportEntry, 22, true, centre[1]),       GF(txl_VportEntry, 13, true, snap_base[0]),
    GF(txl_VportEntry, 23, true, snap_base[1]),    GF(txl_VportEntry, 14, true, snap_spacing[0]),
    GF(txl_VportEntry, 24, true, snap_spacing[1]), GF(txl_VportEntry, 15, true, grid_spacing[0]),
    GF(txl_VportEntry, 25, true, grid_spacing[1]), GF(txl_VportEntry, 16, true, direction[0]),
    GF(txl_VportEntry, 26, true, direction[1]),    GF(txl_VportEntry, 36, true, direction[2]),
    GF(txl_VportEntry, 17, true, target[0]),       GF(txl_VportEntry, 27, true, target[1]),
    GF(txl_VportEntry, 37, true, target[2]),       GF(txl_VportEntry, 40, true, height),
    GF(txl_VportEntry, 41, true, aspect),          GF(txl_VportEntry, 42, true, lens),
    GF(txl_VportEntry, 43, true, front_clip),      GF(txl_VportEntry, 44, true, back_clip),
    GF(txl_VportEntry, 50, true, snap_angle),      GF(txl_VportEntry, 51, true, twist),
    GF(txl_VportEntry, 68, false, status),         GF(txl_VportEntry, 69, false, id),
    GF(txl_VportEntry, 71, false, view_mode),      GF(txl_VportEntry, 72, false, circle_zoom),
    GF(txl_VportEntry, 73, false, fast_zoom),      GF(txl_VportEntry, 74, false, ucs_icon),
    GF(txl_VportEntry, 75, false, snap),           GF(txl_VportEntry, 76, false, grid),
    GF(txl_VportEntry, 77, false, snap_style),     GF(txl_VportEntry, 78, false, snap_isopair),
};

// Two axes are given and no third.
const GroupField<txl_UcsEntry> kUcsGroups[] = {
    GF(txl_UcsEntry, 70, false, flags),   GF(txl_UcsEntry, 10, true, origin[0]),
    GF(txl_UcsEntry, 20, true, origin[1]), GF(txl_UcsEntry, 30, true, origin[2]),
    GF(txl_UcsEntry, 11, true, xaxis[0]), GF(txl_UcsEntry, 21, true, xaxis[1]),
    GF(txl_UcsEntry, 31, true, xaxis[2]), GF(txl_UcsEntry, 12, true, yaxis[0]),
    GF(txl_UcsEntry, 22, true, yaxis[1]), GF(txl_UcsEntry, 32, true, yaxis[2]),
};

// Serves two tests: the one that fills every field listed, and the one on defaults, which looks
// fields up here by code. Numbers alone fit the table, so the groups for names and handles, such
// as 5 and 340, are left to the cases above. The codes from 270 on need a drawing treated as
// version 13.
const GroupField<txl_DimstyleEntry> kDimstyleGroups[] = {
    GF(txl_DimstyleEntry, 40, true, dimscale),   GF(txl_DimstyleEntry, 41, true, dimasz),
    GF(txl_DimstyleEntry, 42, true, dimexo),     GF(txl_DimstyleEntry, 43, true, dimdli),
    GF(txl_DimstyleEntry, 44, true, dimexe),     GF(txl_DimstyleEntry, 45, true, dimrnd),
    GF(txl_DimstyleEntry, 46, true, dimdle),     GF(txl_DimstyleEntry, 47, true, dimtp),
    GF(txl_DimstyleEntry, 48, true, dimtm),      GF(txl_DimstyleEntry, 71, false, dimtol),
    GF(txl_DimstyleEntry, 72, false, dimlim),    GF(txl_DimstyleEntry, 73, false, dimtih),
    GF(txl_DimstyleEntry, 74, false, dimtoh),    GF(txl_DimstyleEntry, 75, false, dimse1),
    GF(txl_DimstyleEntry, 76, false, dimse2),    GF(txl_DimstyleEntry, 77, false, dimtad),
    GF(txl_DimstyleEntry, 78, false, dimzin),    GF(txl_DimstyleEntry, 140, true, dimtxt),
    GF(txl_DimstyleEntry, 141, true, dimcen),    GF(txl_DimstyleEntry, 142, true, dimtsz),
    GF(txl_DimstyleEntry, 143, true, dimaltf),   GF(txl_DimstyleEntry, 144, true, dimlfac),
    GF(txl_DimstyleEntry, 145, true, dimtvp),    GF(txl_DimstyleEntry, 146, true, dimtfac),
    GF(txl_DimstyleEntry, 147, true, dimgap),    GF(txl_DimstyleEntry, 170, false, dimalt),
    GF(txl_DimstyleEntry, 171, false, dimaltd),  GF(txl_DimstyleEntry, 172, false, dimtofl),
    GF(txl_DimstyleEntry, 173, false, dimsah),   GF(txl_DimstyleEntry, 174, false, dimtix),
    GF(txl_DimstyleEntry, 175, false, dimsoxd),  GF(txl_DimstyleEntry, 176, false, dimclrd),
    GF(txl_DimstyleEntry, 177, false, dimclre),  GF(txl_DimstyleEntry, 178, false, dimclrt),
    GF(txl_DimstyleEntry, 270, false, dimunit),  GF(txl_DimstyleEntry, 271, false, dimdec),
    GF(txl_DimstyleEntry, 272, false, dimtdec),  GF(txl_DimstyleEntry, 273, false, dimaltu),
    GF(txl_DimstyleEntry, 274, false, dimalttd), GF(txl_DimstyleEntry, 275, false, dimaunit),
    GF(txl_DimstyleEntry, 280, false, dimjust),  GF(txl_DimstyleEntry, 281, false, dimsd1),
    GF(txl_DimstyleEntry, 282, false, dimsd2),   GF(txl_DimstyleEntry, 283, false, dimtolj),
    GF(txl_DimstyleEntry, 284, false, dimtzin),  GF(txl_DimstyleEntry, 285, false, dimaltz),
    GF(txl_DimstyleEntry, 286, false, dimalttz), GF(txl_DimstyleEntry, 287, false, dimfit),
    GF(txl_DimstyleEntry, 288, false, dimupt),
};
#undef GF

// The test value for a group. A half is exact in binary and is printed in full with one decimal,
// so it comes back from the file unchanged and can be compared with EXPECT_EQ.
double ValueOf(int code, bool real) { return real ? code + 0.5 : code; }

// Builds one entry that gives every group of the table, loads it and compares each field with its
// group's value. N is deduced from the array, so a row added to a table is tested without further
// change. The table's name serves as the entry's keyword too.
template <typename T, size_t N>
void ExpectEachGroupInItsField(V13 *t, const char *table, const GroupField<T> (&fields)[N])
{
  SCOPED_TRACE(table);
  std::vector<std::pair<int, std::string>> g = {{0, "TABLE"}, {2, table}, {0, table}, {2, "E"}};
  for (const auto &f : fields) {
    char v[32];
    // ValueOf returns a double for integers as well, so both formats are floating ones; "%.0f"
    // writes 70 without a decimal point.
    snprintf(v, sizeof v, f.real ? "%.1f" : "%.0f", ValueOf(f.code, f.real));
    g.push_back({f.code, v});
  }
  g.push_back({0, "ENDTAB"});
  std::string err;
  // A failed ASSERT leaves this helper but not the test that called it, so the remaining tables
  // are still tried; the trace above tells which table failed.
  ASSERT_EQ(t->LoadText(Section("TABLES", dxr_Groups(g)), &err), 0) << err;
  const T *e = (const T *)t->Entry(0);
  ASSERT_TRUE(e);
  for (const auto &f : fields) {
    // Two fields swapped in a reader both fail, because no two groups of a table share a value.
    EXPECT_EQ(f.get(e), ValueOf(f.code, f.real)) << "group " << f.code;
    // Each group was taken, none reported missing.
    std::string code = std::to_string(f.code);
    // Warnings are on for this load, so a group that the reader does not know would be named in
    // the text searched here.
    EXPECT_EQ(err.find("Group code " + code + " at line"), std::string::npos) << err;
    EXPECT_EQ(err.find("(group " + code + ") is missing"), std::string::npos) << err;
  }
}

// Every call loads a new drawing and ends the locks of the one before; nothing is carried from
// table to table.
TEST_F(V13, TableEntriesTakeEachGroupIntoItsField) {
  ExpectEachGroupInItsField(this, "VIEW", kViewGroups);
  ExpectEachGroupInItsField(this, "VPORT", kVportGroups);
  ExpectEachGroupInItsField(this, "UCS", kUcsGroups);
  ExpectEachGroupInItsField(this, "DIMSTYLE", kDimstyleGroups);
}

// A DIMSTYLE entry that gives no variable gets the published defaults of
// the dimension variables (those of a drawing in inches).
TEST_F(V13, DimstyleDefaultsAreThePublishedOnes) {
  // Expected values by group code, from 40 to 178. The codes from 270 on, which kDimstyleGroups
  // also lists, are left out.
  const struct {
    int code;
    double value;
  } defaults[] = {
      {40, 1.0},  {41, 0.18},  {42, 0.0625}, {43, 0.38},  {44, 0.18}, {45, 0},    {46, 0},
      {47, 0},    {48, 0},     {71, 0},      {72, 0},     {73, 1},    {74, 1},    {75, 0},
      {76, 0},    {77, 0},     {78, 0},      {140, 0.18}, {141, 0.09}, {142, 0},  {143, 25.4},
      {144, 1.0}, {145, 0},    {146, 1.0},   {147, 0.09}, {170, 0},   {171, 2},   {172, 0},
      {173, 0},   {174, 0},    {175, 0},     {176, 0},    {177, 0},   {178, 0},
  };
  std::string err;
  ASSERT_EQ(LoadText(Section("TABLES", dxr_Groups({{0, "TABLE"}, {2, "DIMSTYLE"}, {0, "DIMSTYLE"},
                                                   {2, "D"}, {70, "0"}, {0, "ENDTAB"}})),
                     &err, TXL_LOAD_QUIET),
            0)
      << err;
  const txl_DimstyleEntry *d = (const txl_DimstyleEntry *)Entry(0);
  ASSERT_TRUE(d);
  for (const auto &want : defaults) {
    const GroupField<txl_DimstyleEntry> *f = nullptr;
    // Finds the accessor by code, so the defaults can be listed as bare numbers without naming
    // fields a second time.
    for (const auto &g : kDimstyleGroups)
      if (g.code == want.code) f = &g;
    // A code that kDimstyleGroups does not list stops the test here, before the call through a
    // null pointer.
    ASSERT_TRUE(f) << "group " << want.code;
    EXPECT_EQ(f->get(d), want.value) << "group " << want.code;
  }
}

}  // namespace
