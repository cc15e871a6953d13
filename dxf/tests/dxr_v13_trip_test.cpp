// Version-13 drawings through the reader and back: the writer's golden
// file of the later entities and a fixture with every version-13 kind
// (nine tables, a block with an ATTDEF, every entity 313-324, VIEWPORT,
// dictionaries, a group, a multiline style) load, save through the writer
// (the saved file passes the checker and the ezdxf audit) and load again
// with the same records; the fixture cut at every line and with a byte
// changed in every line leaves only whole records; a file python3-ezdxf
// writes with every kind both know loads with ezdxf's counts of objects,
// every handle reference resolved to a record of the right kind or, for
// items the readers pass over, left a pointer without a record.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <strings.h>

#include "dxr_fixture.h"
#include "dxw_fixture.h"
#include "toolkit/msg/msg.h"

namespace {

// Filled by RememberTrip while a file loads, emptied by LoadDescribed before the next one. The
// pointers belong to the latest load only, because LoadDescribed deletes the models before it
// reads another file.
std::vector<std::pair<MDA_PTR, DTF>> g_trip_seen;

// Keeps the pointer and the type, not the record's address; whoever needs the contents later locks
// the pointer again, as LoadDescribed does.
MSG_ID RememberTrip(MDA_PTR p, void *record)
{
  g_trip_seen.push_back({p, ((txl_RecordHeader *)record)->type});
  return 0;
}

// The format may use one, two or three conversions, all for doubles: printf ignores surplus
// arguments, so the defaults do no harm. Three %.17g numbers take at most about 24 characters
// apiece, well within the buffer. With 17 significant digits two different doubles print
// differently, so equal strings mean equal values.
std::string Fmt(const char *f, double a, double b = 0, double c = 0)
{
  char buf[160];
  snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

// What a record of the version-13 kinds says of itself, compared between
// two loads.
std::string DescribeV13(const void *r)
{
  const txl_RecordHeader *h = (const txl_RecordHeader *)r;
  int fam = DTF_FAMILY(h->type);
  // The family number has to come first: split in Trip reads it back with atoi, which stops at the
  // slash.
  std::string s = std::to_string(fam) + "/" + std::to_string(DTF_MEMBER(h->type));
  if (fam == TXL_FAM_TABLE) {
    const txl_TableRec *t = (const txl_TableRec *)r;
    // The writer adds the entries every version-13 file holds (BYBLOCK,
    // BYLAYER, the layouts' block records): the name, not the count.
    return s + " " + t->name;
  }
  // Objects return from inside this block, so the cast to txl_EntityPrefix further down is reached
  // only by families from 200 up to TXL_FAM_DICTIONARY.
  if (fam >= TXL_FAM_DICTIONARY) {
    switch (fam) {
    case TXL_FAM_GROUP: {
      const txl_GroupRec *g = (const txl_GroupRec *)r;
      return s + " " + g->name + " members=" + std::to_string(g->member_count);
    }
    case TXL_FAM_MLINESTYLE: {
      const txl_MlineStyleRec *m = (const txl_MlineStyleRec *)r;
      s += std::string(" ") + m->name + " elements=" + std::to_string(m->element_count);
      for (int i = 0; i < m->element_count; i++)
        s += Fmt(" %.17g", m->elements[i].offset) + "/" + std::to_string(m->elements[i].colour) + "/" +
             m->elements[i].ltype;
      return s;
    }
    case TXL_FAM_DICTIONARY: {
      const txl_DictionaryRec *d = (const txl_DictionaryRec *)r;
      s += " entries=" + std::to_string(d->entry_count);
      // The member number selects the array: member 1 keeps its entries in root, the others in
      // other. Names are joined in stored order, so a change in the order of entries counts as a
      // difference.
      for (int i = 0; i < d->entry_count; i++)
        s += std::string(" ") + (DTF_MEMBER(h->type) == 1 ? d->entries.root[i].name : d->entries.other[i].name);
      return s;
    }
    default: return s;
    }
  }
  // Records of the low families other than tables are compared by family and member alone.
  if (fam < 200) return s;
  const txl_EntityPrefix *e = (const txl_EntityPrefix *)r;
  s += std::string(" layer=") + e->eh.layer + " colour=" + std::to_string(e->eh.colour) +
       " inblock=" + std::to_string(e->eh.inblock);
  switch (fam) {
  case TXL_FAM_ELLIPSE: {
    const txl_EllipseRec *x = (const txl_EllipseRec *)r;
    s += Fmt(" c=%.17g %.17g", x->centre[0], x->centre[1]) + Fmt(" m=%.17g %.17g", x->major[0], x->major[1]) +
         Fmt(" %.17g %.17g %.17g", x->ratio, x->start_param, x->end_param);
    break;
  }
  case TXL_FAM_SPLINE: {
    const txl_SplineRec *x = (const txl_SplineRec *)r;
    // Weights are told only as present or absent, a null pointer meaning absent. In the fixture
    // spline 51 carries groups 41 and spline 43 in the block carries none, so both cases occur.
    s += " deg=" + std::to_string(x->degree) + " k=" + std::to_string(x->knot_count) +
         " c=" + std::to_string(x->ctrl_count) + " f=" + std::to_string(x->fit_count) +
         " w=" + (x->weights ? "yes" : "no");
    for (int i = 0; i < x->ctrl_count; i++) s += Fmt(" (%.17g %.17g)", x->ctrl[i][0], x->ctrl[i][1]);
    for (int i = 0; i < x->knot_count; i++) s += Fmt(" %.17g", x->knots[i]);
    break;
  }
  case TXL_FAM_MTEXT: {
    const txl_MtextRec *x = (const txl_MtextRec *)r;
    s += Fmt(" h=%.17g", x->height) + " '";
    // The chunks are joined without a mark between them and their number is left out, so text that
    // the writer splits at other places still compares equal.
    for (int i = 0; i < x->chunk_count; i++) s += x->chunks[i];
    s += "'";
    break;
  }
  case TXL_FAM_LEADER: {
    const txl_LeaderRec *x = (const txl_LeaderRec *)r;
    s += std::string(" ") + x->style + " n=" + std::to_string(x->vertex_count);
    for (int i = 0; i < x->vertex_count; i++) s += Fmt(" (%.17g %.17g)", x->vertices[i][0], x->vertices[i][1]);
    break;
  }
  case TXL_FAM_MLINE: {
    const txl_MlineRec *x = (const txl_MlineRec *)r;
    s += std::string(" ") + x->style + " v=" + std::to_string(x->vertex_count) + " e=" +
         std::to_string(x->element_count);
    for (int i = 0; i < x->vertex_count; i++) {
      s += Fmt(" (%.17g %.17g)", x->vertices[i].position[0], x->vertices[i].position[1]);
      // A vertex may have no element array, in which case it adds its position only. Otherwise the
      // parameter count of each element follows: the fixture's vertices, with 74 given as 2 for
      // both elements, add " p2 p2".
      if (x->vertices[i].elements)
        for (int k = 0; k < x->element_count; k++) s += " p" + std::to_string(x->vertices[i].elements[k].param_count);
    }
    break;
  }
  case TXL_FAM_RAY:
  case TXL_FAM_XLINE: {
    const txl_RayRec *x = (const txl_RayRec *)r;
    s += Fmt(" %.17g %.17g %.17g", x->point[0], x->point[1], x->direction[0]);
    break;
  }
  case TXL_FAM_TOLERANCE: {
    const txl_ToleranceRec *x = (const txl_ToleranceRec *)r;
    // A null text is shown as empty, since appending a null char pointer to a std::string is
    // undefined.
    s += std::string(" '") + (x->text ? x->text : "") + "' " + x->style;
    break;
  }
  case TXL_FAM_3DSOLID:
  case TXL_FAM_BODY:
  case TXL_FAM_REGION: {
    const txl_ModelerRec *x = (const txl_ModelerRec *)r;
    s += " records=" + std::to_string(x->record_count);
    // Lines of all records run together in order, after the number of records; where one record
    // ends and the next begins is not marked.
    for (int i = 0; i < x->record_count; i++)
      for (int k = 0; k < x->records[i].line_count; k++) s += std::string(" ") + x->records[i].lines[k];
    break;
  }
  case TXL_FAM_ATTDEF: {
    const txl_AttdefRec *x = (const txl_AttdefRec *)r;
    // Any of the three strings may be null and then reads as empty. The ATTDEF of the fixture's
    // block gives "TAG/Value?/v".
    s += std::string(" ") + (x->tag ? x->tag : "") + "/" + (x->prompt ? x->prompt : "") + "/" +
         (x->default_value ? x->default_value : "");
    break;
  }
  case TXL_FAM_BLOCK: {
    const txl_BlockRec *b = (const txl_BlockRec *)r;
    // Only the counts of members and attribute definitions enter the block's description, not what
    // the members hold.
    s += std::string(" ") + b->name + " members=" + std::to_string(b->entity_count) + " attdefs=" +
         std::to_string(b->attdef_count);
    break;
  }
  default: break;
  }
  return s;
}

struct V13Trip : DxrTest {
  // Loads a file into a fresh in-memory drawing and describes what the reader handed over, in that
  // order. The load status is returned unjudged, so callers must check it. The drawing and
  // g_trip_seen stay filled afterwards, and the tests go on to use both.
  MSG_ID LoadDescribed(const std::string &path, std::vector<std::string> *out, std::string *err)
  {
    // All models go first, so nothing of an earlier load can be found in this one; pointers a
    // caller kept from before are void from here on.
    for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
    g_trip_seen.clear();
    MakeDrawing(MDA_CREATE_IN_MEMORY);
    MSG_ID st = LoadCapturing(path, err, TXL_LOAD_QUIET, RememberTrip);
    out->clear();
    for (auto &s : g_trip_seen) {
      void *r = nullptr;
      EXPECT_EQ(mda_LockEntity(0, s.first, &r), 0);
      // The failed lock has already been noted by the EXPECT; the record is left out so that a
      // null pointer is not described.
      if (!r) continue;
      // The layout blocks: the writer makes them when the drawing has
      // none.
      int fam = DTF_FAMILY(s.second);
      bool own = fam == TXL_FAM_BLOCK && (!strcasecmp(((txl_BlockRec *)r)->name, "*Model_Space") ||
                                          !strcasecmp(((txl_BlockRec *)r)->name, "*Paper_Space"));
      // The layout blocks are missing from the descriptions only; g_trip_seen still lists them.
      if (!own) out->push_back(DescribeV13(r));
      mda_UnlockEntity(0, s.first);
    }
    return st;
  }
  // Loads in, saves it to out, loads out and compares the two sets of descriptions. The save must
  // come before the second load, which deletes the model being saved. An ASSERT that fails here
  // leaves only this function; the calling test carries on.
  void Trip(const std::string &in, const std::string &out, size_t at_least)
  {
    std::vector<std::string> first, second;
    std::string err, text;
    ASSERT_EQ(LoadDescribed(in, &first, &err), 0) << err;
    // Without a floor, a reader that hands over nothing would pass, since two empty lists are
    // equal.
    ASSERT_GE(first.size(), at_least);
    EXPECT_EQ(dxf_LastReadStats.skipped, 0) << err;   // every item has its reader
    txl_SaveHook save = txl_SaveHookOf(&options);
    // The writer's messages are caught to be shown if the save fails. The capture ends before the
    // ASSERT, which would otherwise return with stderr still redirected.
    testing::internal::CaptureStderr();
    MSG_ID st = save(TXL_SAVE_OVERWRITE, model, out.c_str(), 0);
    std::string serr = testing::internal::GetCapturedStderr();
    ASSERT_EQ(st, 0) << serr;
    text = dxr_ReadBytes(out);
    ASSERT_EQ(LoadDescribed(out, &second, &err), 0) << err;
    EXPECT_EQ(dxf_LastReadStats.skipped, 0) << err;
    // Entities in file order; tables and objects as a set (the writer
    // orders the objects its own way).
    auto split = [](const std::vector<std::string> &all, std::vector<std::string> *ents,
                    std::vector<std::string> *rest) {
      for (const std::string &d : all) {
        // Families 200 to 799 count as entities and keep their order; lower and higher ones go to
        // rest.
        int fam = atoi(d.c_str());
        (fam >= 200 && fam < 800 ? ents : rest)->push_back(d);
      }
      // Sorting removes the order but keeps duplicates, so a record that was lost or doubled still
      // shows.
      std::sort(rest->begin(), rest->end());
    };
    std::vector<std::string> e1, e2, o1, o2;
    split(first, &e1, &o1);
    split(second, &e2, &o2);
    EXPECT_EQ(o1, o2);
    // Must be fatal: the loop below indexes e2 by the size of e1.
    ASSERT_EQ(e1.size(), e2.size());
    for (size_t i = 0; i < e1.size(); i++) EXPECT_EQ(e1[i], e2[i]) << "entity " << i;
    dxw_ExpectGoodFile(out, text);
  }
};

// Lets a braced list of group code and value pairs stand directly inside a string expression, as
// EveryKind uses it.
std::string G(std::initializer_list<std::pair<int, std::string>> groups)
{
  return dxr_Groups(std::vector<std::pair<int, std::string>>(groups));
}

// Every kind of the version-13 readers, in every section they read.
std::string EveryKind()
{
  // Whoever edits this text must keep three things in step. Handles are unique and below the seed
  // FFF. References name handles that exist: group 61 lists 50 and 51, MLINE 54 names style 60,
  // which comes later in OBJECTS. Counts match the groups that follow: spline 51 announces 8 knots
  // and 4 control points, which also fits its degree, 4 + 3 + 1 = 8.
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1012\n9\n$HANDSEED\n5\nFFF\n0\nENDSEC\n"
         "0\nSECTION\n2\nTABLES\n" +
         G({{0, "TABLE"}, {2, "VPORT"}, {5, "8"}, {70, "1"}, {0, "VPORT"}, {5, "30"}, {2, "*ACTIVE"}, {70, "0"}, {10, "0"}, {20, "0"},
            {11, "1"}, {21, "1"}, {12, "5"}, {22, "5"}, {40, "10"}, {41, "1.5"}, {0, "ENDTAB"},
            {0, "TABLE"}, {2, "LTYPE"}, {5, "5"}, {70, "1"}, {0, "LTYPE"}, {5, "14"}, {2, "CONTINUOUS"}, {70, "0"}, {3, "Solid"},
            {72, "65"}, {73, "0"}, {40, "0"}, {0, "ENDTAB"},
            {0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {70, "1"}, {0, "LAYER"}, {5, "F"}, {2, "0"}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}, {0, "ENDTAB"},
            {0, "TABLE"}, {2, "STYLE"}, {5, "3"}, {70, "1"}, {0, "STYLE"}, {5, "11"}, {2, "STANDARD"}, {70, "0"}, {40, "0"}, {41, "1"},
            {50, "0"}, {71, "0"}, {42, "0.2"}, {3, "txt"}, {4, ""}, {0, "ENDTAB"},
            {0, "TABLE"}, {2, "VIEW"}, {5, "6"}, {70, "0"}, {0, "ENDTAB"},
            {0, "TABLE"}, {2, "UCS"}, {5, "7"}, {70, "1"}, {0, "UCS"}, {5, "31"}, {2, "U1"}, {70, "0"}, {10, "1"}, {20, "2"}, {11, "1"},
            {21, "0"}, {12, "0"}, {22, "1"}, {0, "ENDTAB"},
            {0, "TABLE"}, {2, "APPID"}, {5, "9"}, {70, "1"}, {0, "APPID"}, {5, "12"}, {2, "ACAD"}, {70, "0"}, {0, "ENDTAB"},
            {0, "TABLE"}, {2, "DIMSTYLE"}, {5, "A"}, {70, "1"}, {0, "DIMSTYLE"}, {105, "1D"}, {2, "STANDARD"}, {70, "0"}, {340, "11"}, {0, "ENDTAB"},
            {0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"}, {70, "1"}, {0, "BLOCK_RECORD"}, {5, "40"}, {2, "PART"}, {0, "ENDTAB"}}) +
         "0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n" +
         G({{0, "BLOCK"}, {5, "41"}, {8, "0"}, {2, "PART"}, {70, "2"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "PART"},
            {0, "SPLINE"}, {5, "43"}, {8, "0"}, {70, "8"}, {71, "1"}, {72, "4"}, {73, "2"}, {74, "0"}, {42, "1e-10"}, {43, "1e-10"},
            {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "1"}, {30, "0"},
            {0, "ATTDEF"}, {5, "42"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {1, "v"}, {3, "Value?"}, {2, "TAG"}, {70, "0"},
            {0, "ENDBLK"}, {5, "44"}, {8, "0"}}) +
         "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
         G({{0, "ELLIPSE"}, {5, "50"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {11, "3"}, {21, "0"}, {31, "0"}, {40, "0.5"},
            {41, "0.25"}, {42, "3.5"},
            {0, "SPLINE"}, {5, "51"}, {8, "0"}, {70, "8"}, {71, "3"}, {72, "8"}, {73, "4"}, {74, "0"}, {42, "1e-10"}, {43, "1e-10"},
            {40, "0"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"}, {40, "1"},
            {10, "0"}, {20, "0"}, {30, "0"}, {41, "1"}, {10, "1"}, {20, "2"}, {30, "0"}, {41, "0.5"}, {10, "2"}, {20, "2"}, {30, "0"}, {41, "0.5"},
            {10, "3"}, {20, "0"}, {30, "0"}, {41, "1"},
            {0, "MTEXT"}, {5, "52"}, {8, "0"}, {10, "0"}, {20, "9"}, {30, "0"}, {40, "2.5"}, {41, "40"}, {71, "1"}, {72, "1"},
            {3, std::string(250, 'a')}, {1, "end"}, {7, "STANDARD"},
            {0, "LEADER"}, {5, "53"}, {8, "0"}, {3, "STANDARD"}, {71, "1"}, {72, "0"}, {73, "3"}, {74, "0"}, {75, "0"}, {40, "1"},
            {41, "1"}, {76, "2"}, {10, "0"}, {20, "0"}, {30, "0"}, {10, "4"}, {20, "3"}, {30, "0"}, {77, "0"},
            {0, "MLINE"}, {5, "54"}, {8, "0"}, {2, "STANDARD"}, {340, "60"}, {40, "1"}, {70, "0"}, {71, "1"}, {72, "2"}, {73, "2"},
            {10, "0"}, {20, "0"}, {30, "0"},
            {11, "0"}, {21, "0"}, {31, "0"}, {12, "1"}, {22, "0"}, {32, "0"}, {13, "0"}, {23, "1"}, {33, "0"},
            {74, "2"}, {41, "0"}, {41, "0"}, {75, "0"}, {74, "2"}, {41, "-1"}, {41, "0"}, {75, "0"},
            {11, "5"}, {21, "0"}, {31, "0"}, {12, "1"}, {22, "0"}, {32, "0"}, {13, "0"}, {23, "1"}, {33, "0"},
            {74, "2"}, {41, "0"}, {41, "0"}, {75, "0"}, {74, "2"}, {41, "-1"}, {41, "0"}, {75, "0"},
            {0, "TOLERANCE"}, {5, "55"}, {8, "0"}, {3, "STANDARD"}, {10, "1"}, {20, "1"}, {30, "0"}, {1, "{\\Fgdt;j}%%v0.1"},
            {11, "1"}, {21, "0"}, {31, "0"},
            {0, "XLINE"}, {5, "56"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"},
            {0, "RAY"}, {5, "57"}, {8, "0"}, {10, "0"}, {20, "1"}, {30, "0"}, {11, "0"}, {21, "1"}, {31, "0"},
            {0, "REGION"}, {5, "58"}, {8, "0"}, {70, "1"}, {1, "kavro region"}, {3, "more"},
            {0, "3DSOLID"}, {5, "59"}, {8, "0"}, {70, "1"}, {1, "kavro solid"}, {1, "second"},
            {0, "BODY"}, {5, "5A"}, {8, "0"}, {70, "1"}, {1, "kavro body"},
            {0, "INSERT"}, {5, "5B"}, {8, "0"}, {2, "PART"}, {10, "1"}, {20, "1"}, {30, "0"}}) +
         "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n" +
         G({{0, "DICTIONARY"}, {5, "C"}, {3, "ACAD_GROUP"}, {350, "D"}, {3, "ACAD_MLINESTYLE"}, {350, "E"},
            {0, "DICTIONARY"}, {5, "D"}, {102, "{ACAD_REACTORS"}, {330, "C"}, {102, "}"}, {330, "C"}, {3, "G1"}, {350, "61"},
            {0, "DICTIONARY"}, {5, "E"}, {102, "{ACAD_REACTORS"}, {330, "C"}, {102, "}"}, {330, "C"}, {3, "STANDARD"}, {350, "60"},
            {0, "MLINESTYLE"}, {5, "60"}, {102, "{ACAD_REACTORS"}, {330, "E"}, {102, "}"}, {330, "E"}, {2, "STANDARD"}, {70, "0"},
            {3, ""}, {62, "256"}, {51, "90"}, {52, "90"}, {71, "2"}, {49, "0.5"}, {62, "256"}, {6, "BYLAYER"}, {49, "-0.5"}, {62, "256"},
            {6, "BYLAYER"},
            {0, "GROUP"}, {5, "61"}, {102, "{ACAD_REACTORS"}, {330, "D"}, {102, "}"}, {330, "D"}, {300, "two"}, {70, "0"}, {71, "1"},
            {340, "50"}, {340, "51"}}) +
         "0\nENDSEC\n0\nEOF\n";
}

TEST_F(V13Trip, TheWritersGoldenFileOfTheLaterEntities) {
  // At least 30 records must be described, the layout blocks not counted.
  Trip(std::string(ZV_SOURCE_DIR) + "/dxf/tests/golden/ent13_v13.dxf", Path("again_ent13_v13.dxf"), 30);
}

TEST_F(V13Trip, EveryVersion13Kind) {
  std::string path = Write("every13.dxf", EveryKind());
  // The floor of 17 equals the twelve records in ENTITIES plus the five in OBJECTS; tables and the
  // block come on top of it.
  Trip(path, Path("every13_again.dxf"), 17);
  // The references of the objects lead to the records that bear them.
  std::vector<std::string> seen;
  std::string err;
  // Trip ended with the saved file loaded. The fixture is read again so that the pointers below
  // belong to its own records.
  ASSERT_EQ(LoadDescribed(path, &seen, &err), 0) << err;
  MDA_PTR group = MDA_NULL_PTR, style = MDA_NULL_PTR, ellipse = MDA_NULL_PTR, spline = MDA_NULL_PTR, mline = MDA_NULL_PTR;
  // The last record of a family wins. This matters for SPLINE: 43 stands in the block and 51 in
  // ENTITIES, which comes later in the file, and 51 is the one the group lists.
  for (auto &s : g_trip_seen) {
    int fam = DTF_FAMILY(s.second);
    if (fam == TXL_FAM_GROUP) group = s.first;
    if (fam == TXL_FAM_MLINESTYLE) style = s.first;
    if (fam == TXL_FAM_ELLIPSE) ellipse = s.first;
    if (fam == TXL_FAM_SPLINE) spline = s.first;
    if (fam == TXL_FAM_MLINE) mline = s.first;
  }
  void *r = nullptr;
  ASSERT_EQ(mda_LockEntity(0, group, &r), 0);
  const txl_GroupRec *g = (const txl_GroupRec *)r;
  // Fatal, because the next two checks index members 0 and 1. Their order is that of the 340
  // groups, 50 and then 51.
  ASSERT_EQ(g->member_count, 2);
  EXPECT_EQ(g->members[0], ellipse);
  EXPECT_EQ(g->members[1], spline);
  mda_UnlockEntity(0, group);
  ASSERT_EQ(mda_LockEntity(0, mline, &r), 0);
  EXPECT_EQ(((const txl_MlineRec *)r)->style_ptr, style);   // a forward reference
  mda_UnlockEntity(0, mline);
}

// Each piece keeps its newline, so joining the pieces gives the text back byte for byte. "a\n\nb"
// becomes "a\n", "\n" and "b"; a last line without a newline is kept, and empty text gives no
// pieces.
std::vector<std::string> SplitLines(const std::string &text)
{
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    size_t end = nl == std::string::npos ? text.size() : nl + 1;
    out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

// Runs on over all loads of the cutting test, because that test keeps one model and never empties
// it.
int g_counted;

MSG_ID Count(MDA_PTR, void *record)
{
  g_counted++;
  // A table counts as itself plus its entries: one with three entries adds 4. The cutting test
  // compares this sum with RecordCount().
  if (DTF_FAMILY(((txl_RecordHeader *)record)->type) == TXL_FAM_TABLE) g_counted += ((txl_TableRec *)record)->count;
  return 0;
}

// Two loads are made per line i: the file cut just before line i, starting with empty text, and
// the whole file with one byte of line i changed. All go into the same drawing, so records left
// behind by any damaged load would upset the total at the end.
TEST_F(V13Trip, EveryKindCutAtEveryLineAndAByteChangedInEveryLine) {
  const std::string every = EveryKind();
  const std::vector<std::string> lines = SplitLines(every);
  // The bytes are plain chars, so sizeof gives their number, 13, and line i takes entry i % 13.
  const char replacements[] = {'\0', '\xff', '-', '.', 'E', '9', ' ', '\r', '\n', 'x', '0', '$', 'Z'};
  int incomplete = 0, whole = 0;
  MakeDrawing(MDA_CREATE_IN_MEMORY);
  auto load = [&](const std::string &text, int flags) {
    // The drawing already holds the records of earlier loads, hence TXL_LOAD_NOT_EMPTY. Only
    // success and DXR_READ_INCOMPLETE are tallied; another status adds to neither count.
    MSG_ID st = Load(Write("d.dxf", text), flags | TXL_LOAD_NOT_EMPTY, Count);
    if (st == 0) whole++;
    else if (st == DXR_READ_INCOMPLETE) incomplete++;
  };
  g_counted = 0;
  testing::internal::CaptureStderr();
  for (size_t i = 0; i < lines.size(); i++) {
    std::string before;
    for (size_t k = 0; k < i; k++) before += lines[k];
    load(before, TXL_LOAD_QUIET);
    std::string changed = lines[i];
    // The newline is left out of the choice, except on an empty line, where it is the only byte
    // and is itself replaced. For i = 5 the line is "$ACADVER": 35 % 8 = 3 picks the second A,
    // entry 5 is '9', and the line becomes "$AC9DVER".
    size_t at = changed.size() > 1 ? (i * 7) % (changed.size() - 1) : 0;
    char r = replacements[i % sizeof replacements];
    // If the byte already equals the replacement, its lowest bit is flipped instead, '0' becoming
    // '1', so the line differs from the original in every case.
    changed[at] = changed[at] == r ? (char)(r ^ 1) : r;
    std::string after;
    for (size_t k = i + 1; k < lines.size(); k++) after += lines[k];
    // Odd lines load without the quiet flag, so the reader's reporting is exercised on damaged
    // input too; the capture around the loop takes in what goes to stderr.
    load(before + changed + after, i % 2 ? 0 : TXL_LOAD_QUIET);
  }
  std::string err = testing::internal::GetCapturedStderr();
  // The model holds exactly what was handed over.
  EXPECT_EQ(RecordCount(), 1 + g_counted);
  // Both outcomes must turn up in quantity. Loads that hand over nothing would satisfy the
  // equality above just as well.
  EXPECT_GT(incomplete, 200);
  EXPECT_GT(whole, 100);
}

// The DXF name of a record's kind.
std::string KindName(DTF type)
{
  // Looks for the exact family and member first, then for member 0 of the family. A type found
  // neither way gives an empty name, which then fails to match in the comparisons.
  const txl_RecordTypeInfo *t = txl_FindRecordType(type);
  if (!t) t = txl_FindRecordType(TXL_RT(DTF_FAMILY(type), 0));
  return t ? t->dxf_name : "";
}

// The handle references a loaded record holds, in no order.
std::vector<MDA_PTR> References(const void *r, DTF type)
{
  std::vector<MDA_PTR> out;
  // A count of 0 appends nothing. Repeated pointers are kept: a dictionary that names the same
  // record as owner and as reactor yields it twice, just as the file lists it twice.
  auto add = [&](const MDA_PTR *list, int32_t n) { out.insert(out.end(), list, list + n); };
  switch (DTF_FAMILY(type)) {
  case TXL_FAM_DICTIONARY: {
    const txl_DictionaryRec *d = (const txl_DictionaryRec *)r;
    for (int i = 0; i < d->entry_count; i++)
      out.push_back(DTF_MEMBER(type) == 1 ? d->entries.root[i].ptr : d->entries.other[i].ptr);
    for (int i = 0; i < d->owner_count; i++) out.push_back(d->owners[i].ptr);
    add(d->hard, d->hard_count);
    add(d->reactors, d->reactor_count);
    break;
  }
  case TXL_FAM_GROUP: {
    const txl_GroupRec *g = (const txl_GroupRec *)r;
    add(g->members, g->member_count);
    add(g->reactors, g->reactor_count);
    break;
  }
  case TXL_FAM_MLINESTYLE: {
    const txl_MlineStyleRec *m = (const txl_MlineStyleRec *)r;
    add(m->hard, m->hard_count);
    add(m->reactors, m->reactor_count);
    break;
  }
  case TXL_FAM_LEADER:
    // A null pointer means the entity has no such reference; adding it would give an item that the
    // file's list does not have.
    if (!MDA_PTR_IS_NULL(((const txl_LeaderRec *)r)->annotation)) out.push_back(((const txl_LeaderRec *)r)->annotation);
    break;
  case TXL_FAM_MLINE:
    if (!MDA_PTR_IS_NULL(((const txl_MlineRec *)r)->style_ptr)) out.push_back(((const txl_MlineRec *)r)->style_ptr);
    break;
  default: break;
  }
  return out;
}

// Compares the loaded drawing with what the script says it wrote: r2000.dxf is the drawing,
// r2000.obj the number of objects per kind, r2000.ref one reference per line. Pointers differ from
// load to load, so both sides are turned into handles before they are compared.
TEST_F(V13Trip, FilesWrittenByEzdxfHoldEveryReferenceResolved) {
  if (!dxr_HaveEzdxf()) {
    // Under CI a missing package is a failure, so that the test cannot drop out there unnoticed;
    // elsewhere it is skipped.
    if (getenv("CI")) FAIL() << "python3-ezdxf is missing under CI";
    GTEST_SKIP() << "python3-ezdxf is not installed; the independent files are not written";
  }
  std::string cmd = "/usr/bin/python3 '" + std::string(ZV_SOURCE_DIR) + "/dxf/tests/ezdxf_write.py' '" + dir + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  std::vector<std::string> described;
  std::string err;
  // Called for the loaded drawing and the g_trip_seen it leaves; the descriptions themselves are
  // not compared here.
  ASSERT_EQ(LoadDescribed(Path("r2000.dxf"), &described, &err), 0) << err;
  // The records that bear handles (entities, objects, table records; a
  // table's entries are kept out of the handle map), by handle.
  std::map<std::string, std::pair<MDA_PTR, DTF>> by_handle;
  std::map<std::string, int> objects;
  for (auto &s : g_trip_seen) {
    int fam = DTF_FAMILY(s.second);
    if (fam >= TXL_FAM_DICTIONARY) objects[KindName(s.second)]++;
    void *r = nullptr;
    ASSERT_EQ(mda_LockEntity(0, s.first, &r), 0);
    const char *h = ((const txl_ObjectPrefix *)r)->handle;   // where every record keeps it
    // Records with an empty handle stay out, since no reference in the file can name them.
    if (h[0]) by_handle[h] = {s.first, s.second};
    mda_UnlockEntity(0, s.first);
  }
  {
    std::ifstream f(Path("r2000.obj"));
    std::string kind;
    int n, kinds = 0;
    // A kind that was not loaded reads as 0 from the map and fails against n. If the file is
    // absent the loop does not run at all, which the check for three kinds below catches.
    while (f >> kind >> n) {
      SCOPED_TRACE(kind);
      EXPECT_EQ(objects[kind], n);
      kinds++;
    }
    EXPECT_EQ(kinds, 3);
  }
  // Per owner, the references as the file gives them and as loaded: a
  // record's handle, or "reserved" for a pointer without a record.
  std::map<std::string, std::vector<std::string>> want;
  std::map<std::string, std::string> kind_of;
  std::ifstream f(Path("r2000.ref"));
  std::string line;
  int refs = 0, resolved = 0;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::string owner, handle, code, target, kind;
    in >> owner >> handle >> code >> target >> kind;
    // Entities keep only their 340; their 330 names their block record.
    if ((owner == "LEADER" || owner == "MLINE") && code != "340") continue;
    refs++;
    // A target that no loaded record bears is noted as "reserved". All such targets share that one
    // word, so for them only the number per owner is compared, not which handle was meant.
    auto it = by_handle.find(target);
    if (it != by_handle.end()) {
      want[handle].push_back("H:" + target);
      kind_of[target] = kind;
      resolved++;
    } else {
      want[handle].push_back("reserved");
    }
  }
  // With an empty or missing list, want would be empty and the loop below would check nothing;
  // these floors rule that out.
  EXPECT_GT(refs, 40);
  EXPECT_GT(resolved, 20);
  for (auto &w : want) {
    SCOPED_TRACE(w.first);
    // Fatal, because by_handle[...] below would otherwise insert an empty entry and go on with it.
    ASSERT_TRUE(by_handle.count(w.first));
    void *r = nullptr;
    MDA_PTR owner = by_handle[w.first].first;
    ASSERT_EQ(mda_LockEntity(0, owner, &r), 0);
    std::vector<std::string> got;
    for (MDA_PTR p : References(r, by_handle[w.first].second)) {
      void *t = nullptr;
      // The owner is still locked at this point, so a reference to itself is answered from its
      // known handle without a second lock.
      if (p == owner) {
        got.push_back("H:" + w.first);
        continue;
      }
      // A lock that fails is an expected result here, standing for a pointer without a record, so
      // the message is dropped and the word matches the one used for want.
      if (mda_LockEntity(0, p, &t) != 0) {
        msg_DiscardPending();
        got.push_back("reserved");
        continue;
      }
      std::string h = ((const txl_ObjectPrefix *)t)->handle;
      got.push_back("H:" + h);
      // A handle that the file never gave as a target has an empty kind in the map, so a reference
      // led to the wrong record shows up here as well.
      EXPECT_EQ(KindName(((const txl_RecordHeader *)t)->type), kind_of[h]) << h;
      mda_UnlockEntity(0, p);
    }
    mda_UnlockEntity(0, owner);
    // References groups its result by field, not by the order in the file, so both sides are
    // sorted; repeated entries still have to match in number.
    std::sort(got.begin(), got.end());
    std::sort(w.second.begin(), w.second.end());
    EXPECT_EQ(got, w.second);
  }
}

}  // namespace
