// The table frame with the LTYPE and LAYER entries, the BLOCK reader, and
// the names resolved after a read: tables of small files, the records
// they make, the order the record callback sees them in and the reports.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "dxr_fixture.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

std::string Section(const char *name, const std::string &groups)
{
  return std::string("0\nSECTION\n2\n") + name + "\n" + groups + "0\nENDSEC\n";
}
std::string Table(const char *name, const std::string &groups)
{
  return std::string("0\nTABLE\n2\n") + name + "\n" + groups + "0\nENDTAB\n";
}
// Short name for the fixture's builder, which takes pairs of group code and value.
std::string G(const std::vector<std::pair<int, std::string>> &g) { return dxr_Groups(g); }

// The line a needle's nth occurrence (from 0) begins on, the needle
// opening with the line end before it.
long LineOf(const std::string &text, const std::string &needle, int nth)
{
  // npos + 1 wraps round to 0, so the first search starts at the beginning of the text, and each
  // later one starts just past the match before it.
  size_t at = std::string::npos;
  for (int i = 0; i <= nth; i++) at = text.find(needle, at + 1);
  if (at == std::string::npos) return -1;
  return 2 + std::count(text.begin(), text.begin() + (long)at, '\n');
}

// Builds the whole report, word for word, with no line end after it. LayerAndLineTypeNamesResolve
// compares it for equality with everything a read told, so a change to the reader's wording must
// be made here as well. The file name is fixed because LoadText writes t.dxf.
std::string DefinedAgain(const char *what, const std::string &name, long line, long first)
{
  return "*** Warning (DXR-DEFINED_AGAIN) *** The DXF file t.dxf defines the " + std::string(what) + " '" +
         name + "' again at line " + std::to_string(line) + "; the first, at line " + std::to_string(first) +
         ", is kept, and the name stands for it alone.";
}

// Fixture that reads small texts into a fresh in-memory drawing and looks at the resulting records
// through locks. What Lock and Nth return belongs to the latest LoadText; the next load unlocks
// those records and deletes their model, so a test must fetch them anew after each load.
struct Tabs : DxrTest {
  // The pointers locked so far, one entry for each successful lock. A record locked twice is
  // listed twice, and so is unlocked twice.
  std::vector<MDA_PTR> locked;
  void TearDown() override
  {
    // The locks go first, while the drawing that the base class tears down is still there.
    Release();
    DxrTest::TearDown();
  }
  void Release()
  {
    for (MDA_PTR p : locked) mda_UnlockEntity(0, p);
    locked.clear();
  }
  // Writes the sections with the closing EOF to t.dxf and reads them, with Remember filling
  // g_seen. It first drops the locks, the models and the remembered records of the load before, so
  // a test can load many times and still count records and callbacks from a clean start. The locks
  // must go before the models whose records they hold. Returns the reader's status and puts what
  // it told in err.
  MSG_ID LoadText(const std::string &sections, std::string *err, int flags = 0)
  {
    Release();
    // Model numbers run from 1 to MDA_MAX_MODELS inclusive.
    for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
    g_seen.clear();
    MakeDrawing(MDA_CREATE_IN_MEMORY);
    return LoadCapturing(Write("t.dxf", sections + "0\nEOF\n"), err, flags, Remember);
  }
  // Locks a record and notes it for Release, so that callers need no unlock of their own. The cast
  // to T is not checked here: the caller must know the record's type from g_seen or from the field
  // that led to it.
  template <typename T>
  T *Lock(MDA_PTR p)
  {
    void *r = nullptr;
    EXPECT_EQ(mda_LockEntity(0, p, &r), 0);
    // A lock that gave no record is left out, so Release does not unlock what was not locked.
    if (r) locked.push_back(p);
    return (T *)r;
  }
  // The n-th record handed over of the type.
  template <typename T>
  T *Nth(DTF type, int n = 0)
  {
    // The countdown stands after the && and so runs for records of the wanted type alone. With n =
    // 1 the first match lowers it to 0 and the second match is returned.
    for (const Seen &s : g_seen)
      if (s.type == type && n-- == 0) return Lock<T>(s.ptr);
    ADD_FAILURE() << "no record of type " << DTF_FAMILY(type) << "/" << DTF_MEMBER(type);
    return nullptr;
  }
  int CountOf(DTF type)
  {
    int n = 0;
    for (const Seen &s : g_seen) n += s.type == type;
    return n;
  }
};

const DTF kLtypeTable = TXL_RT_TABLE(TXL_TBL_LTYPE), kLayerTable = TXL_RT_TABLE(TXL_TBL_LAYER);

// The count in a TABLE head (group 70) is a hint: missing, too high or absurd, it gives way to the
// number of entries read, and the difference is not reported even with warnings on.
TEST_F(Tabs, TheTableFrameCountsTheEntriesRead) {
  struct Case {
    const char *name;
    std::string table;
    int count;
  } cases[] = {
    {"no_head_count", Table("LAYER", G({{5, "2"}, {0, "LAYER"}, {2, "A"}, {70, "0"}, {62, "1"}, {6, "C"},
                                         {0, "LAYER"}, {2, "B"}, {70, "0"}, {62, "2"}, {6, "C"}})), 2},
    {"head_says_5", Table("LAYER", G({{70, "5"}, {0, "LAYER"}, {2, "A"}, {70, "0"}, {62, "1"}, {6, "C"},
                                       {0, "LAYER"}, {2, "B"}, {70, "0"}, {62, "1"}, {6, "C"},
                                       {0, "LAYER"}, {2, "C"}, {70, "0"}, {62, "1"}, {6, "C"}})), 3},
    {"head_says_two_billion", Table("LAYER", G({{70, "2000000000"}, {0, "LAYER"}, {2, "A"}, {70, "0"},
                                                 {62, "1"}, {6, "C"}})), 1},
    {"no_entry", Table("LAYER", G({{70, "4"}})), 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    ASSERT_EQ(LoadText(Section("TABLES", c.table), &err), 0) << err;
    ASSERT_EQ(g_seen.size(), 1u);   // entries reach the callback through their table
    txl_TableRec *t = Nth<txl_TableRec>(kLayerTable);
    EXPECT_STREQ(t->name, "LAYER");
    ASSERT_EQ(t->count, c.count);
    // One record is there even when a read leaves nothing behind, as the failing cases of the
    // later tests show. The table makes the second, and its entries come on top: three layers give
    // 5.
    EXPECT_EQ(RecordCount(), 2 + c.count);
    if (c.count == 0) {
      // A table without entries has no array at all, whatever its head announced (4 here).
      EXPECT_EQ(t->entries, nullptr);
      continue;
    }
    uint32_t bytes = 0;
    mda_GetMemorySize(MDA_MEMSIZE_PLAIN, t->entries, &bytes);
    // The array must fit the entries read, with at most a little slack. A reader that took the
    // head at its word would hold room for two billion pointers here.
    EXPECT_LT(bytes, c.count * sizeof(MDA_PTR) + 16);
    for (int i = 0; i < c.count; i++) {
      txl_LayerEntry *e = Lock<txl_LayerEntry>(t->entries[i]);
      EXPECT_EQ(e->p.rh.type, TXL_RT_ENTRY(TXL_TBL_LAYER));
      // The layers are named A, B, C in file order, so the first letter shows that the array keeps
      // that order.
      EXPECT_EQ(e->p.name[0], 'A' + i);
    }
    EXPECT_EQ(err, "");
  }
}

// A TABLE head that gives its count twice: the later count is kept (a
// hint only) and the group given again is told, where it stands or once
// in the read's summary.
TEST_F(Tabs, ATableHeadsCountGivenTwiceIsTold) {
  const std::string table = Table("LAYER", G({{70, "1"}, {70, "2"}, {0, "LAYER"}, {2, "A"}, {70, "0"},
                                               {62, "1"}, {6, "C"}}));
  for (int flags : {0, TXL_LOAD_QUIET}) {
    SCOPED_TRACE(flags ? "quiet" : "warnings on");
    std::string err;
    ASSERT_EQ(LoadText(Section("TABLES", table), &err, flags), 0) << err;
    EXPECT_EQ(Nth<txl_TableRec>(kLayerTable)->count, 1);
    EXPECT_TRUE(dxr_Has(err, flags ? "1 groups of the DXF file t.dxf are given again in their items; the later "
                                     "values are used. The first is group 70 at line 11."
                                   : "Group 70 at line 11 is given again in its item; the later value is used."))
        << err;
  }
}

// Three line types: one with plain dashes, one whose dashes carry a shape or text element, and one
// with a name and nothing else. Together they show how groups 49 and 74 open a dash, how the
// groups after them attach to it, and which values stand in for missing groups.
TEST_F(Tabs, LtypeDashesAndComplexElements) {
  std::string err;
  std::string t = Table("LTYPE", G({{70, "3"},
      {0, "LTYPE"}, {2, "DASHED"}, {70, "0"}, {3, "__ __"}, {72, "65"}, {73, "2"}, {40, "0.75"},
      {49, "0.5"}, {74, "0"}, {49, "-0.25"}, {74, "0"},
      {0, "LTYPE"}, {2, "COMPLEX"}, {70, "0"}, {3, "x"}, {72, "65"}, {73, "3"}, {40, "2"},
      {75, "9"}, {340, "AB"}, {46, "7"},                    // before any complex dash: dropped
      {49, "1"}, {74, "2"}, {75, "3"}, {340, "1F"}, {50, "90"},
      {49, "-1"}, {74, "0"},
      {49, "0.5"}, {74, "4"}, {46, "0.5"}, {44, "0.1"}, {45, "0.2"},
      {0, "LTYPE"}, {2, "BARE"}}));
  ASSERT_EQ(LoadText(Section("TABLES", t), &err), 0) << err;
  txl_TableRec *tab = Nth<txl_TableRec>(kLtypeTable);
  ASSERT_EQ(tab->count, 3);
  txl_LtypeEntry *d = Lock<txl_LtypeEntry>(tab->entries[0]);
  EXPECT_STREQ(d->p.name, "DASHED");
  EXPECT_STREQ(d->description, "__ __");
  ASSERT_EQ(d->dash_count, 2);
  EXPECT_EQ(d->dash_lengths[0], 0.5);
  EXPECT_EQ(d->dash_lengths[1], -0.25);
  EXPECT_EQ(d->dash_kinds[0], 0);
  EXPECT_EQ(d->dash_kinds[1], 0);
  EXPECT_EQ(d->complex_count, 0);
  // Without a complex dash there is no element array, just as an entry without dashes has neither
  // lengths nor kinds.
  EXPECT_EQ(d->complex, nullptr);
  txl_LtypeEntry *c = Lock<txl_LtypeEntry>(tab->entries[1]);
  ASSERT_EQ(c->dash_count, 3);
  ASSERT_EQ(c->complex_count, 2);
  // dash_kinds does not hold the raw group 74: the file's 2 and 4 come out as 1 and 2, and a plain
  // dash stays 0.
  EXPECT_EQ(c->dash_kinds[0], 1);
  EXPECT_EQ(c->dash_kinds[1], 0);
  EXPECT_EQ(c->dash_kinds[2], 2);
  // The 3 is given after the first complex dash. The 9 that stood before it had no element to
  // belong to and left no trace.
  EXPECT_EQ(c->complex[0].shape, 3);
  EXPECT_EQ(c->complex[0].rotation, 90.0);
  // This dash gives no group 46, so the scale is the default. Had the early 46 been kept for
  // later, it would be 7.
  EXPECT_EQ(c->complex[0].scale, 1.0);
  EXPECT_FALSE(MDA_PTR_IS_NULL(c->complex[0].style));   // the handle's reserved pointer
  // The second element gives no group 75, and the 3 of the element before it does not carry over.
  EXPECT_EQ(c->complex[1].shape, 0);
  EXPECT_EQ(c->complex[1].scale, 0.5);
  EXPECT_EQ(c->complex[1].yoffset, 0.2);
  EXPECT_TRUE(MDA_PTR_IS_NULL(c->complex[1].style));
  txl_LtypeEntry *b = Lock<txl_LtypeEntry>(tab->entries[2]);
  // The default alignment code 65 is the letter A.
  EXPECT_EQ(b->alignment, 'A');
  EXPECT_EQ(b->dash_count, 0);
  EXPECT_EQ(b->dash_lengths, nullptr);
  EXPECT_EQ(b->dash_kinds, nullptr);
  // Only the bare entry lacks fields: flags, description, alignment, dashes
  // and length, in that order, each with its line.
  ExpectInOrder(err, {"In the table entry that begins at line", "The flags (group 70) is missing.",
                      "The value 0 is used.", "The description (group 3) is missing.",
                      "The alignment code (group 72) is missing.", "The value 65 is used.",
                      "The number of dashes (group 73) is missing.",
                      "The pattern length (group 40) is missing."});
  // The bare entry does have its name, so the name must not be reported among the missing fields.
  EXPECT_EQ(err.find("The name (group 2)"), std::string::npos) << err;
}

// The number of dashes (group 73) is an upper limit. Fewer lengths than announced lower the count
// with a warning; more lengths or kinds than announced, or a dash before the count, make the read
// incomplete.
TEST_F(Tabs, DashCountsAreHints) {
  struct Case {
    const char *name;
    std::vector<std::pair<int, std::string>> dashes;
    MSG_ID status;
    int count;
    // An empty list means that no text is checked for the case, not that the reader must be
    // silent.
    std::vector<std::string> says;   // warnings on
  } cases[] = {
    {"two_billion_one_dash", {{73, "2000000000"}, {49, "1.5"}}, 0, 1,
     {"The line type gives 2000000000 dashes but 1 dash lengths; the number read is kept."}},
    {"three_of_two", {{73, "3"}, {49, "1"}, {49, "2"}}, 0, 2,
     {"The line type gives 3 dashes but 2 dash lengths"}},
    {"lengths_over", {{73, "2"}, {49, "1"}, {49, "2"}, {49, "3"}}, DXR_READ_INCOMPLETE, 0,
     {"In the table entry that begins at line 9:", "More dash lengths than the 2 dashes of the line type."}},
    {"kinds_over", {{73, "1"}, {49, "1"}, {74, "0"}, {74, "0"}}, DXR_READ_INCOMPLETE, 0,
     {"More dash kinds (group 74) than the 1 dashes of the line type."}},
    {"dash_before_count", {{49, "1"}}, DXR_READ_INCOMPLETE, 0,
     {"A dash (group 49 or 74) comes before the number of dashes (group 73)."}},
    {"second_73_starts_again", {{73, "1"}, {49, "9"}, {73, "2"}, {49, "1"}, {49, "2"}}, 0, 2, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The status and the records must be the same with warnings on and off; TXL_LOAD_QUIET changes
    // just what is told.
    for (int quiet = 0; quiet < 2; quiet++) {
      // A complete entry but for its dashes, so that no other missing field mixes its report in.
      // The groups of the case are put after it.
      std::vector<std::pair<int, std::string>> g = {{0, "LTYPE"}, {2, "L"}, {70, "0"}, {3, "d"},
                                                    {72, "65"}, {40, "1"}};
      g.insert(g.end(), c.dashes.begin(), c.dashes.end());
      std::string err;
      ASSERT_EQ(LoadText(Section("TABLES", Table("LTYPE", G(g))), &err, quiet ? TXL_LOAD_QUIET : 0),
                c.status)
          << err;
      if (!quiet) ExpectInOrder(err, c.says);
      if (c.status) {
        // A table that is not whole leaves nothing behind.
        EXPECT_EQ(g_seen.size(), 0u);
        // Just the record that is there without any table: neither the table nor the entry stays
        // after the error.
        EXPECT_EQ(RecordCount(), 1);
        continue;
      }
      if (quiet) {
        // The mismatch of count and lengths is a warning, so the quiet read leaves it out although
        // it corrects the count all the same.
        EXPECT_EQ(err.find("dash lengths"), std::string::npos) << err;
      }
      txl_TableRec *t = Nth<txl_TableRec>(kLtypeTable);
      txl_LtypeEntry *e = Lock<txl_LtypeEntry>(t->entries[0]);
      ASSERT_EQ(e->dash_count, c.count);
      // None of the cases that succeed gives a group 74, so the kinds fall back to 0, a plain
      // dash.
      for (int i = 0; i < c.count; i++) EXPECT_EQ(e->dash_kinds[i], 0);
      // The single-dash case holds 1.5 and the others end in 2. In second_73_starts_again the
      // second 73 discards the 9 read before it; were it kept, the lengths would be too many for
      // the count of 2.
      EXPECT_EQ(e->dash_lengths[c.count - 1], c.count == 1 ? 1.5 : 2.0);
      uint32_t bytes = 0;
      mda_GetMemorySize(MDA_MEMSIZE_PLAIN, e->dash_lengths, &bytes);
      // The lengths are sized by the dashes read. For the case that announces two billion and
      // gives one, the limit is one double and 16 bytes.
      EXPECT_LT(bytes, c.count * sizeof(double) + 16);
    }
  }
}

// Layers with missing, overlong and extended data. Extended data belongs to whatever it follows:
// HEADAPP, given before the first entry, goes to the table, and ENTRYAPP to the layer before it.
TEST_F(Tabs, LayerEntriesAndTheirReports) {
  std::string err;
  std::string t = Table("LAYER", G({{70, "1"}, {1001, "HEADAPP"}, {1070, "1"},
                                    {0, "LAYER"}, {5, "10"}, {2, std::string(40, 'L')}, {70, "4"}, {6, "DASHED"},
                                    {1001, "ENTRYAPP"}, {1000, "x"},
                                    {0, "LAYER"}, {2, "B"}, {62, "3"},
                                    {0, "LAYER"}, {5, std::string(40, 'F')}, {2, "C"}, {70, "0"}, {62, "1"}, {6, "C"}}));
  ASSERT_EQ(LoadText(Section("TABLES", t), &err), 0) << err;
  txl_TableRec *tab = Nth<txl_TableRec>(kLayerTable);
  ASSERT_EQ(tab->count, 3);
  ASSERT_EQ(tab->xdata.count, 1);
  EXPECT_STREQ(tab->xdata.apps[0].name, "HEADAPP");
  txl_LayerEntry *a = Lock<txl_LayerEntry>(tab->entries[0]);
  // A name of 40 characters is shortened to 31 and the layer kept, unlike an overlong handle,
  // which is dropped as a whole.
  EXPECT_EQ(std::string(a->p.name), std::string(31, 'L'));
  EXPECT_STREQ(a->p.handle, "10");
  // Group 62 is missing from this entry, and the read goes on with 0 and a warning.
  EXPECT_EQ(a->colour, 0);
  EXPECT_EQ(a->flags, 4);
  EXPECT_STREQ(a->ltype, "DASHED");
  ASSERT_EQ(a->p.xdata.count, 1);
  EXPECT_STREQ(a->p.xdata.apps[0].name, "ENTRYAPP");
  EXPECT_EQ(a->p.xdata.apps[0].selector, 1);
  txl_LayerEntry *b = Lock<txl_LayerEntry>(tab->entries[1]);
  EXPECT_EQ(b->colour, 3);
  // A missing line-type name leaves an empty string.
  EXPECT_STREQ(b->ltype, "");
  txl_LayerEntry *c = Lock<txl_LayerEntry>(tab->entries[2]);
  EXPECT_STREQ(c->p.handle, "");   // refused, never cut
  // The reports follow the file: the first layer's cut name and missing colour, then the second's
  // flags and line type, then the third's handle.
  ExpectInOrder(err, {"its first 31 characters are kept", "The colour number (group 62) is missing.",
                      "The value 0 is used.", "The flags (group 70) is missing.",
                      "The line-type name (group 6) is missing.",
                      "a handle of more than 31 characters; it is refused."});
}

// A table holds entries of its own kind, matched by the full word, and ends at ENDTAB. Anything
// else makes the read incomplete and leaves no table, even if good entries came before.
TEST_F(Tabs, WhatEndsATable) {
  struct Case {
    const char *name;
    std::string text;
    std::vector<std::string> says;
  } cases[] = {
    {"layer_in_ltype", Section("TABLES", Table("LTYPE", G({{0, "LTYPE"}, {2, "A"}, {0, "LAYER"}, {2, "B"}}))),
     {"In the table named at line 8:",
      "holds at line 14 the group 0 'LAYER', which is not the one expected here."}},
    {"ltypes_is_not_ltype", Section("TABLES", Table("LTYPE", G({{0, "LTYPES"}, {2, "A"}}))),
     {"holds at line 10 the group 0 'LTYPES', which is not the one expected here."}},
    {"section_inside", Section("TABLES", G({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "A"}})) +
                           Section("ENTITIES", ""),
     {"The table LAYER that begins at line 8 is not closed by ENDTAB."}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    // These are errors, not warnings: they are told although the read is quiet.
    EXPECT_EQ(LoadText(c.text, &err, TXL_LOAD_QUIET), DXR_READ_INCOMPLETE);
    ExpectInOrder(err, c.says);
    EXPECT_EQ(RecordCount(), 1);
  }
  // ENDTAB right after the head: a table without entries.
  std::string err;
  ASSERT_EQ(LoadText(Section("TABLES", Table("LTYPE", G({{70, "1"}}))), &err), 0) << err;
  EXPECT_EQ(Nth<txl_TableRec>(kLtypeTable)->count, 0);
  EXPECT_EQ(RecordCount(), 2);
}

// Members for the block OUTER, two of which have parts of their own: an INSERT with two attributes
// and a POLYLINE with three vertices, both closed by SEQEND. The parts become records too, which
// is what separates the callback's order from the block's list of members.
const char kBlockBody[] =
    "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
    "0\nINSERT\n8\n0\n66\n1\n2\nINNER\n10\n0\n20\n0\n"
    "0\nATTRIB\n8\n0\n10\n0\n20\n0\n40\n1\n1\nv1\n2\nT1\n70\n0\n"
    "0\nATTRIB\n8\n0\n10\n0\n20\n0\n40\n1\n1\nv2\n2\nT2\n70\n0\n"
    "0\nSEQEND\n8\n0\n"
    "0\nPOLYLINE\n8\n0\n66\n1\n"
    "0\nVERTEX\n8\n0\n10\n0\n20\n0\n0\nVERTEX\n8\n0\n10\n1\n20\n0\n0\nVERTEX\n8\n0\n10\n1\n20\n1\n"
    "0\nSEQEND\n8\n0\n";

// The callback sees parts before their owner: attributes before the INSERT, vertices before the
// POLYLINE, and the whole content before the block. The block in turn lists its direct members
// alone.
TEST_F(Tabs, ABlockListsItsMembersAndComesAfterThem) {
  // OUTER places INNER, which is defined after it, so that name can be resolved only once the
  // later block is read. INNER is closed by a lower-case endblk, and EMPTY by an ENDBLK without a
  // layer.
  std::string blocks = "0\nBLOCK\n8\n0\n2\nOUTER\n70\n0\n10\n0\n20\n0\n" + std::string(kBlockBody) +
                       "0\nENDBLK\n8\n0\n"
                       "0\nBLOCK\n8\n0\n2\nINNER\n70\n2\n10\n0\n20\n0\n"
                       "0\nATTDEF\n8\n0\n10\n0\n20\n0\n40\n1\n1\nd\n3\np\n2\nT1\n70\n0\n0\nendblk\n"
                       "0\nBLOCK\n8\n0\n2\nEMPTY\n70\n0\n10\n0\n20\n0\n0\nENDBLK\n";
  std::string err;
  ASSERT_EQ(LoadText(Section("BLOCKS", blocks) + Section("ENTITIES", "0\nINSERT\n8\n0\n2\nOUTER\n10\n1\n20\n1\n"),
                     &err, TXL_LOAD_QUIET),
            0)
      << err;
  // Eight records come from inside OUTER, then OUTER itself at 8, the ATTDEF at 9, INNER at 10,
  // EMPTY at 11, and the top-level INSERT at 12. SEQEND and ENDBLK do not reach the callback.
  const DTF order[] = {TXL_RT(300, 0), TXL_RT(500, 0), TXL_RT(500, 0), TXL_RT(308, 0), TXL_RT(600, 0),
                       TXL_RT(600, 0), TXL_RT(600, 0), TXL_RT(309, 0), TXL_RT(200, 0), TXL_RT(400, 0),
                       TXL_RT(200, 0), TXL_RT(200, 0), TXL_RT(308, 0)};
  ASSERT_EQ(g_seen.size(), sizeof order / sizeof order[0]);
  for (size_t i = 0; i < g_seen.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g_seen[i].type, order[i]);
    // The mark is set for the eight records of OUTER. The ATTDEF at 9 does not carry it, although
    // it stands between BLOCK and endblk.
    EXPECT_EQ(g_seen[i].inblock, i < 8 ? 1 : 0);
  }
  txl_BlockRec *outer = Lock<txl_BlockRec>(g_seen[8].ptr);
  EXPECT_STREQ(outer->name, "OUTER");
  // LINE, INSERT and POLYLINE, at places 0, 3 and 7 of the callback order; the attributes and
  // vertices between them are left to their owners.
  ASSERT_EQ(outer->entity_count, 3);
  EXPECT_EQ(outer->entities[0], g_seen[0].ptr);
  EXPECT_EQ(outer->entities[1], g_seen[3].ptr);
  EXPECT_EQ(outer->entities[2], g_seen[7].ptr);
  EXPECT_EQ(outer->attdef_count, 0);
  txl_BlockRec *inner = Lock<txl_BlockRec>(g_seen[10].ptr);
  EXPECT_EQ(inner->flags, 2);
  EXPECT_EQ(inner->entity_count, 0);
  EXPECT_EQ(inner->entities, nullptr);
  // The attribute definition is listed apart from the members.
  ASSERT_EQ(inner->attdef_count, 1);
  EXPECT_EQ(inner->attdefs[0], g_seen[9].ptr);
  txl_BlockRec *empty = Lock<txl_BlockRec>(g_seen[11].ptr);
  EXPECT_EQ(empty->entity_count, 0);
  EXPECT_EQ(empty->attdefs, nullptr);
  // The nested INSERT names a block defined after it, the top-level one
  // the block before it: both resolved.
  EXPECT_EQ(Lock<txl_InsertRec>(g_seen[3].ptr)->block_ptr, g_seen[10].ptr);
  EXPECT_EQ(Lock<txl_InsertRec>(g_seen[12].ptr)->block_ptr, g_seen[8].ptr);
}

// A name that cannot be resolved, is defined twice, is missing, or leads back to its own block
// does not fail the read. The first definition of a name wins, and an entity whose block is not
// found is kept with a null pointer.
TEST_F(Tabs, BlocksThatLeadNowhereOrInACircle) {
  std::string blocks =
      "0\nBLOCK\n8\n0\n2\nSELF\n70\n0\n10\n0\n20\n0\n0\nINSERT\n8\n0\n2\nSELF\n10\n0\n20\n0\n0\nENDBLK\n"
      "0\nBLOCK\n8\n0\n2\nTWICE\n70\n0\n10\n0\n20\n0\n0\nHATCH\n8\n0\n2\nSOLID\n0\nHATCH\n8\n0\n"
      "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n"
      "0\nBLOCK\n8\n0\n2\nTWICE\n70\n0\n10\n5\n20\n5\n0\nENDBLK\n"
      "0\nBLOCK\n8\n0\n70\n0\n10\n0\n20\n0\n0\nENDBLK\n"
      "0\nBLOCK\n8\n0\n70\n0\n10\n0\n20\n0\n0\nENDBLK\n";
  std::string ents =
      "0\nINSERT\n8\n0\n2\nTWICE\n10\n0\n20\n0\n"
      "0\nINSERT\n8\n0\n2\nNONE\n10\n0\n20\n0\n"
      "0\nDIMENSION\n8\n0\n2\nNONE\n10\n0\n20\n0\n11\n0\n21\n0\n70\n6\n13\n0\n23\n0\n14\n0\n24\n0\n"
      "0\nINSERT\n8\n0\n39\n2\n2\nTWICE\n10\n0\n20\n0\n"
      "0\nINSERT\n8\n0\n10\n0\n20\n0\n";
  for (int quiet = 0; quiet < 2; quiet++) {
    SCOPED_TRACE(quiet ? "warnings off" : "warnings on");
    std::string err;
    ASSERT_EQ(LoadText(Section("BLOCKS", blocks) + Section("ENTITIES", ents), &err,
                       quiet ? TXL_LOAD_QUIET : 0),
              0)
        << err;
    // Every definition makes a record, also the second TWICE and the second block without a name.
    ASSERT_EQ(CountOf(TXL_RT_BLOCK), 5);
    // The four are the one inside SELF and the plain ones that name TWICE, NONE and nothing. The
    // INSERT with a thickness (group 39) has the type TXL_RT(308, 1) and is looked up apart.
    ASSERT_EQ(CountOf(TXL_RT(308, 0)), 4);
    MDA_PTR self = MDA_NULL_PTR, twice = MDA_NULL_PTR, unnamed = MDA_NULL_PTR;
    for (const Seen &s : g_seen) {
      if (s.type != TXL_RT_BLOCK) continue;
      txl_BlockRec *b = Lock<txl_BlockRec>(s.ptr);
      if (!strcmp(b->name, "SELF")) self = s.ptr;
      // The null test keeps the first TWICE; without it the later definition would replace it, and
      // the comparisons below would expect the wrong block.
      if (!strcmp(b->name, "TWICE") && MDA_PTR_IS_NULL(twice)) {
        twice = s.ptr;
        EXPECT_EQ(b->entity_count, 1);   // the LINE; the HATCHes passed over
      }
      if (!b->name[0] && MDA_PTR_IS_NULL(unnamed)) unnamed = s.ptr;
    }
    // The INSERT inside SELF points at the block that holds it. The circle is stored as it stands
    // in the file.
    EXPECT_EQ(Nth<txl_InsertRec>(TXL_RT(308, 0), 0)->block_ptr, self);
    EXPECT_EQ(Nth<txl_InsertRec>(TXL_RT(308, 0), 1)->block_ptr, twice);
    EXPECT_EQ(Nth<txl_InsertRec>(TXL_RT(308, 0), 2)->block_ptr, MDA_NULL_PTR);   // kept
    // A missing name acts as an empty one: this INSERT finds the first of the two blocks without a
    // name.
    EXPECT_EQ(Nth<txl_InsertRec>(TXL_RT(308, 0), 3)->block_ptr, unnamed);
    EXPECT_EQ(Nth<txl_InsertRec>(TXL_RT(308, 1))->block_ptr, twice);            // thick too
    EXPECT_EQ(Nth<txl_DimensionRec>(TXL_RT(312, 0))->block_ptr, MDA_NULL_PTR);
    ExpectInOrder(err, {"Entities HATCH of the DXF file t.dxf (the first at line 42) are not read"});
    // Two HATCHes are in the file but the type is told once, with the line of the first. The
    // second search starts one character past the first match.
    EXPECT_EQ(err.find("Entities HATCH", err.find("Entities HATCH") + 1), std::string::npos) << err;
    ExpectInOrder(err, {"The DXF file t.dxf defines the block 'TWICE' again at line 65; the first, at line 29, "
                        "is kept, and the name stands for it alone.",
                        "The block that begins at line 91 has no name (group 2), as an earlier one",
                        "Block 'NONE' named at line 119 is not defined in the DXF file t.dxf; the entity is kept without it.",
                        "Block 'NONE' named at line 129 is not defined in the DXF file t.dxf; the entity is kept without it."});
    // The missing name itself is a warning and so needs warnings on, while the reports checked
    // above come in both rounds.
    if (!quiet) ExpectInOrder(err, {"In the block that begins at line 79:", "The block name (group 2) is missing."});
  }
}

// Entities carry their layer and line type by name and by pointer. The pointers must come out the
// same whether the tables stand before the entities, after them or on both sides, because they are
// resolved when the whole file is known.
TEST_F(Tabs, LayerAndLineTypeNamesResolve) {
  std::string tables = Table("LTYPE", G({{0, "LTYPE"}, {2, "DASHED"}, {70, "0"}, {3, ""}, {72, "65"}, {73, "0"},
                                         {40, "0"}})) +
                       Table("LAYER", G({{0, "LAYER"}, {2, "WALLS"}, {70, "0"}, {62, "1"}, {6, "DASHED"},
                                         {0, "LAYER"}, {2, "WALLS"}, {70, "0"}, {62, "2"}, {6, "DASHED"},
                                         {0, "LAYER"}, {2, "walls"}, {70, "0"}, {62, "3"}, {6, "DASHED"}}));
  // One LINE for each outcome: both names found, a layer that differs in letter case, and two
  // names nobody defines. The fourth repeats walls right after the failed lookup, so a miss must
  // not spoil the next search.
  std::string ents = "0\nLINE\n8\nWALLS\n6\nDASHED\n10\n0\n20\n0\n11\n1\n21\n1\n"
                     "0\nLINE\n8\nwalls\n10\n0\n20\n0\n11\n1\n21\n1\n"
                     "0\nLINE\n8\nNOWHERE\n6\nNONE\n10\n0\n20\n0\n11\n1\n21\n1\n"
                     "0\nLINE\n8\nwalls\n10\n0\n20\n0\n11\n1\n21\n1\n";
  // The LAYER table split in two, around the entities: the names the
  // second part adds reach the entities read before it.
  std::string ltype_only = Table("LTYPE", G({{0, "LTYPE"}, {2, "DASHED"}, {70, "0"}, {3, ""}, {72, "65"},
                                             {73, "0"}, {40, "0"}}));
  std::string layers_a = Table("LAYER", G({{0, "LAYER"}, {2, "WALLS"}, {70, "0"}, {62, "1"}, {6, "DASHED"},
                                           {0, "LAYER"}, {2, "WALLS"}, {70, "0"}, {62, "2"}, {6, "DASHED"}}));
  std::string layers_b = Table("LAYER", G({{0, "LAYER"}, {2, "walls"}, {70, "0"}, {62, "3"}, {6, "DASHED"}}));
  struct Order {
    const char *name;
    std::string text;
  } orders[] = {
    {"tables_first", Section("TABLES", tables) + Section("ENTITIES", ents)},
    {"tables_last", Section("ENTITIES", ents) + Section("TABLES", tables)},
    {"layers_around", Section("TABLES", ltype_only + layers_a) + Section("ENTITIES", ents) +
                          Section("TABLES", layers_b)},
  };
  for (const Order &o : orders) {
    SCOPED_TRACE(o.name);
    std::string err;
    ASSERT_EQ(LoadText(o.text, &err, TXL_LOAD_QUIET), 0) << err;
    // The second WALLS is told, at the line its entry begins; walls is
    // another name.
    auto line_of = [&](int nth) {
      // The nth entry named WALLS, counted as in LineOf. The needle is in capitals and so passes
      // over walls.
      size_t at = std::string::npos;
      for (int i = 0; i <= nth; i++) at = o.text.find("\n0\nLAYER\n2\nWALLS\n", at + 1);
      return 2 + std::count(o.text.begin(), o.text.begin() + (long)at, '\n');
    };
    // Equality, not a search: the repeated layer must be the one thing told. The undefined NOWHERE
    // and NONE thus go unreported in a quiet read.
    EXPECT_EQ(err, DefinedAgain("layer", "WALLS", line_of(1), line_of(0)));
    txl_TableRec *lt = Nth<txl_TableRec>(kLtypeTable);
    txl_TableRec *la = Nth<txl_TableRec>(kLayerTable);
    bool split = CountOf(kLayerTable) == 2;
    // With the table in two parts walls is the first entry of the second part; otherwise it is the
    // third entry of the single table.
    MDA_PTR lower = split ? Nth<txl_TableRec>(kLayerTable, 1)->entries[0] : la->entries[2];
    txl_LineRec *a = Nth<txl_LineRec>(TXL_RT(300, 0), 0), *b = Nth<txl_LineRec>(TXL_RT(300, 0), 1),
                *c = Nth<txl_LineRec>(TXL_RT(300, 0), 2);
    EXPECT_EQ(a->p.eh.layer_ptr, la->entries[0]);   // the first WALLS
    EXPECT_EQ(a->p.eh.ltype_ptr, lt->entries[0]);
    EXPECT_EQ(b->p.eh.layer_ptr, lower);            // case counts
    EXPECT_EQ(b->p.eh.ltype_ptr, MDA_NULL_PTR);     // BYLAYER has no entry here
    EXPECT_EQ(c->p.eh.layer_ptr, MDA_NULL_PTR);
    EXPECT_EQ(c->p.eh.ltype_ptr, MDA_NULL_PTR);
    // The name from the file stays in the record although nothing bears it.
    EXPECT_STREQ(c->p.eh.layer, "NOWHERE");
    EXPECT_EQ(Nth<txl_LineRec>(TXL_RT(300, 0), 3)->p.eh.layer_ptr, lower);
  }
  // A name looked up last before a later table defines it.
  {
    std::string err;
    ASSERT_EQ(LoadText(Section("TABLES", layers_a) + Section("ENTITIES", "0\nLINE\n8\nwalls\n10\n0\n20\n0\n11\n1\n21\n1\n") +
                           Section("TABLES", layers_b),
                       &err, TXL_LOAD_QUIET),
              0)
        << err;
    EXPECT_EQ(Nth<txl_LineRec>(TXL_RT(300, 0))->p.eh.layer_ptr, Nth<txl_TableRec>(kLayerTable, 1)->entries[0]);
  }
  // Without tables every pointer stays null.
  std::string err;
  ASSERT_EQ(LoadText(Section("ENTITIES", ents), &err, TXL_LOAD_QUIET), 0) << err;
  EXPECT_EQ(Nth<txl_LineRec>(TXL_RT(300, 0))->p.eh.layer_ptr, MDA_NULL_PTR);
}

// A block without its ENDBLK differs from a broken table: its members were already handed over
// when the error shows, so they stay, and just the block record is missing.
TEST_F(Tabs, ABlockThatIsNotClosed) {
  std::string err;
  EXPECT_EQ(LoadText(Section("BLOCKS", "0\nBLOCK\n8\n0\n2\nOPEN\n70\n0\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n"
                                       "11\n1\n21\n1\n") + Section("ENTITIES", ""),
                     &err, TXL_LOAD_QUIET),
            DXR_READ_INCOMPLETE);
  ExpectInOrder(err, {"The block OPEN that begins at line 5 is not closed by ENDBLK."});
  // The member read stays, handed over; the block is not there.
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].type, TXL_RT(300, 0));
  // The record that is always there and the LINE.
  EXPECT_EQ(RecordCount(), 2);
}

// A handle names the record that bears it whatever blanks stand around it
// (the writer right-aligns handles); case and leading zeros still count.
TEST_F(Tabs, HandlesReferencedBeforeTheirRecord) {
  // The table stands before the entities, so the four styles refer to handles not yet seen and get
  // reserved pointers. The LINEs that bear 2F and ABC must later take over exactly those pointers.
  std::string tables = Table("LTYPE", G({{0, "LTYPE"}, {2, "C"}, {70, "0"}, {3, ""}, {72, "65"}, {73, "4"}, {40, "4"},
                                         {49, "1"}, {74, "2"}, {340, "  2F"}, {49, "1"}, {74, "2"}, {340, "02F"},
                                         {49, "1"}, {74, "2"}, {340, "2f"}, {49, "1"}, {74, "2"}, {340, "ABC"}}));
  std::string ents = "0\nLINE\n5\n2F\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
                     "0\nLINE\n5\n     ABC  \n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
  std::string err;
  ASSERT_EQ(LoadText(Section("TABLES", tables) + Section("ENTITIES", ents), &err, TXL_LOAD_QUIET), 0) << err;
  txl_LtypeEntry *c = Lock<txl_LtypeEntry>(Nth<txl_TableRec>(kLtypeTable)->entries[0]);
  ASSERT_EQ(c->complex_count, 4);
  // The table was handed over first, so the two LINEs follow at places 1 and 2.
  MDA_PTR a = g_seen[1].ptr, b = g_seen[2].ptr;
  EXPECT_EQ(c->complex[0].style, a);
  EXPECT_NE(c->complex[1].style, a);
  EXPECT_NE(c->complex[2].style, a);
  // 02F and 2f belong to no record here, yet they are two handles and must not share a reserved
  // pointer.
  EXPECT_NE(c->complex[1].style, c->complex[2].style);
  EXPECT_EQ(c->complex[3].style, b);
}

// The handle map in any order: ascending (the usual file), descending,
// and mixed with texts that do not pack; each handle keeps its pointer.
TEST_F(Tabs, TheHandleMapInEveryOrder) {
  MakeDrawing(MDA_CREATE_IN_MEMORY);
  std::string path = Write("n.dxf", "0\nEOF\n");
  // The handle functions work on the state of a read in progress, so a read is opened on a file
  // without content and closed at the end of the test.
  ASSERT_EQ(dxf__BeginRead(0, path.c_str(), nullptr, nullptr), 0);
  std::vector<std::string> handles;
  // Steps of 7 leave gaps: the ascending run gives multiples of 7 and the descending run below
  // gives multiples of 7 plus 1, so no number comes up in both.
  for (int i = 1; i <= 3000; i++) {
    char h[32];
    snprintf(h, sizeof h, "%X", i * 7);
    handles.push_back(h);
  }
  for (int i = 3000; i > 0; i--) handles.push_back(std::to_string(i) + "Z");  // do not pack
  for (int i = 3000; i > 0; i--) {
    char h[32];
    snprintf(h, sizeof h, "%X", i * 7 + 1);
    handles.push_back(h);
  }
  // This is 07 beside the 7 that opens the list. A map that packed both to the same number would
  // give them one pointer.
  handles.push_back("0" + handles[0]);
  handles.push_back("1234567890ABCDEF");   // 16 digits: does not pack
  std::map<std::string, MDA_PTR> first;
  // The first pass creates the pointers while the map grows; the second must get the same ones
  // back from the full map.
  for (int pass = 0; pass < 2; pass++) {
    for (const std::string &h : handles) {
      MDA_PTR p = MDA_NULL_PTR;
      ASSERT_EQ(dxf__HandleToPointer(h.c_str(), &p), 0);
      ASSERT_FALSE(MDA_PTR_IS_NULL(p));
      // A failed emplace would mean that the list holds a handle twice, and the count of distinct
      // pointers at the end would no longer fit.
      if (pass == 0) EXPECT_TRUE(first.emplace(h, p).second) << h;
      else EXPECT_EQ(first[h], p) << h;
      MDA_PTR q = MDA_NULL_PTR;
      // The plain lookup must agree with the pointer just given, also with blanks around the
      // handle.
      EXPECT_TRUE(dxf__HandleFind(&dxf_In.handles, (" " + h + " ").c_str(), &q)) << h;
      EXPECT_EQ(q, p) << h;
    }
  }
  std::set<MDA_PTR> distinct;
  for (auto &e : first) distinct.insert(e.second);
  // 9002 handles, 9002 pointers: no two handles fell together.
  EXPECT_EQ(distinct.size(), handles.size());
  dxf__EndRead();
}

}  // namespace

namespace {

// A drawing of a later release as LibreCAD and ezdxf write one: the TABLE
// head with its owner, markers and count, a DIMSTYLE that gives only the
// settings that differ from their defaults (with the second group 70 of
// release 2007 after its 69), an MTEXT with its line spacing style (73).
// Nothing is damage: the settings keep their defaults, the flags are the
// first 70, and the later groups are one notice.  Before, the TABLE's 100
// and 70 and the MTEXT's 73 were groups passed over, the DIMSTYLE's
// missing settings required groups lacking, and its flags the fill colour.
TEST_F(Tabs, ALaterReleasesTablesAndGroupsAreNoDamage) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1032\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n" +
      G({{0, "TABLE"}, {2, "DIMSTYLE"}, {5, "A"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "1"},
         {100, "AcDbDimStyleTable"}, {71, "1"}, {340, "27"}, {0, "DIMSTYLE"}, {105, "27"}, {330, "A"},
         {100, "AcDbSymbolTableRecord"}, {100, "AcDbDimStyleTableRecord"}, {2, "ISO-25"}, {70, "0"},
         {41, "2.5"}, {69, "0"}, {70, "5"}, {278, "44"}, {0, "ENDTAB"}}) +
      "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
      G({{0, "MTEXT"}, {5, "4E"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbMText"}, {10, "1"},
         {20, "1"}, {30, "0"}, {40, "2"}, {71, "5"}, {72, "1"}, {1, "out"}, {73, "2"}}) +
      "0\nENDSEC\n";
  {
    std::string err;
    ASSERT_EQ(LoadText(text, &err, TXL_LOAD_QUIET), 0) << err;
    // The read is quiet, but a warning or error could still come through, as the reports of
    // repeated names do; here there must be none.
    EXPECT_EQ(err.find("*** Warning"), std::string::npos) << err;
    EXPECT_EQ(err.find("*** Error"), std::string::npos) << err;
    EXPECT_TRUE(dxr_Has(err, "*** Information (DXR-LATER_GROUPS) *** 9 groups of the DXF file t.dxf are ones "
                             "that releases after 13 give their items; this reader does not read them. The "
                             "first is group 330 at line 21"))
        << err;
    const txl_TableRec *t = Nth<txl_TableRec>(TXL_RT(100, 9));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->count, 1);
    const txl_DimstyleEntry *d = Lock<txl_DimstyleEntry>(t->entries[0]);
    ASSERT_TRUE(d);
    // The second 70, with the value 5, must not overwrite the flags.
    EXPECT_EQ(d->flags, 0);
    EXPECT_EQ(d->dimasz, 2.5);
    // The entry does not give this setting, so its default stands and is not reported as missing.
    EXPECT_EQ(d->dimscale, 1.0);
    Release();
  }
}


// A block name defined twice: every INSERT places the first definition
// and the second is told with both lines, in a file of release 12 and in
// one of release 13 whose BLOCK_RECORD table holds the name twice too (told
// once, with the BLOCK).  Names that differ in letter case are two names,
// as every name of the reader is.
TEST_F(Tabs, ABlockNameDefinedAgainKeepsTheFirstAndIsTold) {
  // Three members here against one in the other definition: the number of entities tells which of
  // the two blocks a record is.
  const std::string three = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n"
                            "0\nLINE\n8\n0\n10\n1\n20\n0\n11\n1\n21\n1\n"
                            "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1\n";
  const std::string one = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n";
  // Two blocks and an INSERT for each, with the second name left open: A makes a repeat, a makes a
  // different block.
  auto r12 = [&](const char *second) {
    return Section("BLOCKS", "0\nBLOCK\n8\n0\n2\nA\n70\n0\n10\n0\n20\n0\n" + three + "0\nENDBLK\n8\n0\n" +
                                 "0\nBLOCK\n8\n0\n2\n" + second + "\n70\n0\n10\n5\n20\n5\n" + one +
                                 "0\nENDBLK\n8\n0\n") +
           Section("ENTITIES", "0\nINSERT\n8\n0\n2\nA\n10\n1\n20\n1\n0\nINSERT\n8\n0\n2\n" + std::string(second) +
                                   "\n10\n2\n20\n2\n");
  };
  auto record = [](const char *handle) {
    return G({{0, "BLOCK_RECORD"}, {5, handle}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbBlockTableRecord"},
              {2, "A"}, {70, "0"}});
  };
  auto block = [](const char *handle, const char *base, const std::string &members) {
    // ENDBLK gets its own handle by adding a 1 to that of its BLOCK: 20 gives 201, 30 gives 301.
    return G({{0, "BLOCK"}, {5, handle}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockBegin"}, {2, "A"},
              {70, "0"}, {10, base}, {20, base}, {30, "0"}, {3, "A"}, {1, ""}}) +
           members + G({{0, "ENDBLK"}, {5, std::string(handle) + "1"}, {100, "AcDbEntity"}, {8, "0"},
                        {100, "AcDbBlockEnd"}});
  };
  const std::string r13 =
      Section("HEADER", "9\n$ACADVER\n1\nAC1012\n") +
      Section("TABLES", Table("BLOCK_RECORD", G({{5, "1"}, {100, "AcDbSymbolTable"}, {70, "2"}}) +
                                                  record("10") + record("11"))) +
      Section("BLOCKS", block("20", "0", three) + block("30", "5", one)) +
      Section("ENTITIES", G({{0, "INSERT"}, {5, "40"}, {100, "AcDbEntity"}, {8, "0"},
                             {100, "AcDbBlockReference"}, {2, "A"}, {10, "1"}, {20, "1"}, {30, "0"}}) +
                              G({{0, "INSERT"}, {5, "41"}, {100, "AcDbEntity"}, {8, "0"},
                                 {100, "AcDbBlockReference"}, {2, "A"}, {10, "2"}, {20, "2"}, {30, "0"}}));
  struct Row {
    const char *what;
    std::string text;
    bool told;  // the second block is A again
  } rows[] = {
      {"release 12", r12("A"), true},
      {"release 13", r13, true},
      {"letter case", r12("a"), false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    std::string err;
    ASSERT_EQ(LoadText(r.text, &err, TXL_LOAD_QUIET), 0) << err;
    // The file as LoadText writes it, so that LineOf counts over the same text the reader saw.
    const std::string text = r.text + "0\nEOF\n";
    if (r.told) {
      EXPECT_TRUE(dxr_Has(err, DefinedAgain("block", "A", LineOf(text, "\n0\nBLOCK\n", 1),
                                            LineOf(text, "\n0\nBLOCK\n", 0))))
          << err;
      // Exactly one report: the second BLOCK_RECORD named A does not bring one of its own.
      EXPECT_EQ(dxr_Occurrences(err, "DXR-DEFINED_AGAIN"), 1u) << err;
    } else {
      EXPECT_EQ(dxr_Occurrences(err, "DXR-DEFINED_AGAIN"), 0u) << err;
    }
    ASSERT_EQ(CountOf(TXL_RT_BLOCK), 2);
    MDA_PTR first = MDA_NULL_PTR, second = MDA_NULL_PTR;
    // The conditional yields the variable itself, so the first block found fills first and the
    // next one second. The count of 2 asserted above keeps second from being overwritten.
    for (const Seen &s : g_seen)
      if (s.type == TXL_RT_BLOCK) (MDA_PTR_IS_NULL(first) ? first : second) = s.ptr;
    EXPECT_EQ(Lock<txl_BlockRec>(first)->entity_count, 3);
    // Every INSERT of A places the first definition; the second name, when
    // it is another, its own block.
    EXPECT_EQ(Nth<txl_InsertRec>(TXL_RT(308, 0), 0)->block_ptr, first);
    EXPECT_EQ(Nth<txl_InsertRec>(TXL_RT(308, 0), 1)->block_ptr, r.told ? first : second);
    Release();
  }
}

// One rule for the tables: the first entry of a name is the one names
// stand for, and a later one of its kind -- in the same table or in a
// later table of that kind -- is told with both lines.  Not compared: the
// tiles of a viewport configuration (they share *ACTIVE), text styles
// (other programs write two STANDARD entries), names that differ in
// letter case.
TEST_F(Tabs, ATableEntryNamedAgainIsToldInEveryTable) {
  struct Row {
    const char *kind;
    const char *what;
    std::vector<std::vector<std::string>> tables;  // the entry names of each table
    // A name is listed once for each report expected: TOP stands three times in its table and is
    // told twice.
    std::vector<std::string> told;                  // the names told, in order
  } rows[] = {
      {"LTYPE", "line type", {{"DASHED", "CENTER", "DASHED"}}, {"DASHED"}},
      {"LAYER", "layer", {{"WALLS", "walls", "WALLS"}}, {"WALLS"}},
      {"LAYER", "layer", {{"WALLS"}, {"DOORS", "WALLS"}}, {"WALLS"}},
      {"STYLE", "text style", {{"", "", "STANDARD", "STANDARD"}}, {}},
      {"VIEW", "view", {{"FRONT", "FRONT"}}, {"FRONT"}},
      {"UCS", "UCS", {{"TOP", "TOP", "TOP"}}, {"TOP", "TOP"}},
      {"APPID", "application", {{"ACAD", "ACAD"}}, {"ACAD"}},
      {"DIMSTYLE", "dimension style", {{"STANDARD", "STANDARD"}}, {"STANDARD"}},
      {"VPORT", "viewport", {{"*ACTIVE", "*ACTIVE"}}, {}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.kind);
    std::string tables;
    for (const auto &names : r.tables) {
      std::string entries;
      // The entries give just a name and flags; the warnings about their other fields are kept out
      // by the quiet read.
      for (const std::string &n : names) entries += G({{0, r.kind}, {2, n}, {70, "0"}});
      tables += Table(r.kind, entries);
    }
    const std::string text = Section("TABLES", tables);
    std::string err;
    ASSERT_EQ(LoadText(text, &err, TXL_LOAD_QUIET), 0) << err;
    EXPECT_EQ(dxr_Occurrences(err, "DXR-DEFINED_AGAIN"), r.told.size()) << err;
    // Each told name: its next entry against its first.
    std::map<std::string, int> seen;
    for (const std::string &n : r.told) {
      const std::string needle = "\n0\n" + std::string(r.kind) + "\n2\n" + n + "\n";
      EXPECT_TRUE(dxr_Has(err, DefinedAgain(r.what, n, LineOf(text + "0\nEOF\n", needle, ++seen[n]),
                                            LineOf(text + "0\nEOF\n", needle, 0))))
          << err;
    }
  }
}

}  // namespace
