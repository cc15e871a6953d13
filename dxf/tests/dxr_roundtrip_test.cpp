// Whole drawings through the reader: the writer's golden files and a
// drawing with a block holding a LINE, an INSERT with two attributes and a
// POLYLINE load, save through the writer (the saved file passes the
// file-wide checker and the ezdxf audit) and load again with the same
// entities; files written by python3-ezdxf load with the entities of each
// kind ezdxf reports, every name resolved.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <map>
#include <sstream>

#include "dxr_fixture.h"
#include "dxw_fixture.h"
#include "toolkit/msg/msg.h"

namespace {

// The callback has no user argument, so the records of a load are gathered here. The pointers are
// good only for the database of that load, so the list is cleared before each one.
std::vector<std::pair<MDA_PTR, DTF>> g_round_seen;

// Notes only the pointer and type. The record itself is locked and read after the load, when names
// have been resolved and counts are final.
MSG_ID RememberRound(MDA_PTR p, void *record)
{
  g_round_seen.push_back({p, ((txl_RecordHeader *)record)->type});
  return 0;
}

// What a record says of itself, as compared between two loads: kind,
// layer, line type, in-block byte, block, coordinates, list sizes.
std::string Describe(const void *r)
{
  const txl_RecordHeader *h = (const txl_RecordHeader *)r;
  int fam = DTF_FAMILY(h->type);
  char buf[512];
  std::string s = std::to_string(fam) + "/" + std::to_string(DTF_MEMBER(h->type));
  // Table records have no entity prefix, so they are described by name and count and never reach
  // the code below.
  if (fam == TXL_FAM_TABLE) {
    const txl_TableRec *t = (const txl_TableRec *)r;
    return s + " " + t->name + " " + std::to_string(t->count);
  }
  // Outside this range a record is not read through txl_EntityPrefix; its kind alone is compared.
  if (fam < 200 || fam >= 800) return s;
  const txl_EntityPrefix *e = (const txl_EntityPrefix *)r;
  // Seventeen significant digits tell any two doubles apart, so a coordinate that changes in its
  // last bit on the way shows up.
  snprintf(buf, sizeof buf, " layer=%s ltype=%s colour=%d inblock=%d thick=%.17g", e->eh.layer,
           e->eh.ltype, e->eh.colour, e->eh.inblock, e->eh.thickness);
  s += buf;
  auto pt = [&](const char *n, const double *p) {
    snprintf(buf, sizeof buf, " %s=(%.17g %.17g %.17g)", n, p[0], p[1], p[2]);
    s += buf;
  };
  switch (fam) {
  case TXL_FAM_LINE: pt("a", ((const txl_LineRec *)r)->start), pt("b", ((const txl_LineRec *)r)->end); break;
  case TXL_FAM_CIRCLE:
    pt("c", ((const txl_CircleRec *)r)->centre);
    s += " r=" + std::to_string(((const txl_CircleRec *)r)->radius);
    break;
  case TXL_FAM_ARC: {
    const txl_ArcRec *a = (const txl_ArcRec *)r;
    pt("c", a->centre);
    snprintf(buf, sizeof buf, " r=%.17g %.17g %.17g", a->radius, a->start_angle, a->end_angle);
    s += buf;
    break;
  }
  case TXL_FAM_TEXT: {
    const txl_TextRec *t = (const txl_TextRec *)r;
    pt("i", t->insert);
    pt("al", t->align);
    // A std::string must not be built from a null pointer, and the mark keeps a missing text
    // distinct from an empty one.
    s += std::string(" '") + (t->value ? t->value : "(null)") + "' " + t->style;
    break;
  }
  case TXL_FAM_SOLID:
  case TXL_FAM_TRACE:
  case TXL_FAM_3DFACE:
    for (int i = 0; i < 4; i++) pt("k", ((const txl_SolidRec *)r)->corner[i]);
    break;
  case TXL_FAM_INSERT: {
    const txl_InsertRec *i = (const txl_InsertRec *)r;
    pt("i", i->insert);
    s += std::string(" block=") + i->block + " attribs=" + std::to_string(i->attrib_count);
    // Only whether the pointer is set is recorded. Its value belongs to one database and may
    // differ between two loads of equal drawings.
    s += MDA_PTR_IS_NULL(i->block_ptr) ? " unresolved" : " resolved";
    break;
  }
  case TXL_FAM_ATTRIB: {
    const txl_AttribRec *a = (const txl_AttribRec *)r;
    pt("i", a->insert);
    s += std::string(" ") + (a->tag ? a->tag : "") + "=" + (a->value ? a->value : "");
    break;
  }
  case TXL_FAM_VERTEX: pt("v", ((const txl_VertexRec *)r)->location); break;
  case TXL_FAM_BLOCK: {
    const txl_BlockRec *b = (const txl_BlockRec *)r;
    pt("base", b->base);
    s += std::string(" ") + b->name + " members=" + std::to_string(b->entity_count);
    break;
  }
  case TXL_FAM_DIMENSION: {
    const txl_DimensionRec *d = (const txl_DimensionRec *)r;
    pt("d", d->defpoint);
    s += std::string(" block=") + d->block + (MDA_PTR_IS_NULL(d->block_ptr) ? " unresolved" : " resolved");
    break;
  }
  default:
    // Plain polylines and the special kinds from TXL_FAM_PLINE_3D to TXL_FAM_PLINE_BMESH are read
    // through the same record type.
    if (fam == TXL_FAM_POLYLINE || (fam >= TXL_FAM_PLINE_3D && fam <= TXL_FAM_PLINE_BMESH))
      s += " vertices=" + std::to_string(((const txl_PolylineRec *)r)->vertex_count) +
           " closed=" + std::to_string(((const txl_PolylineRec *)r)->closed);
    break;
  }
  return s;
}

// An audit's findings without the fixes of SEQENDs "with invalid owner
// handle #None".
std::string WithoutSeqendFixes(const std::string &audit)
{
  std::istringstream in(audit);
  std::string line, rest;
  // A line is dropped only if it begins with the SEQEND deletion and also names the missing owner;
  // rfind with position 0 tests the beginning alone. A SEQEND deleted for another reason stays in
  // the result.
  while (std::getline(in, line))
    if (!(line.rfind("fix: Deleted SEQEND(", 0) == 0 &&
          line.find("entity with invalid owner handle #None.") != std::string::npos))
      rest += line + "\n";
  return rest;
}

// Fixture that compares a drawing with itself after a save. Both loads are turned into lists of
// strings, so the first can still be compared once its database is gone.
struct RoundTrip : DxrTest {
  // Load path into a fresh drawing database; the records handed over,
  // described, in callback order.
  MSG_ID LoadDescribed(const std::string &path, std::vector<std::string> *out, std::string *err)
  {
    for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
    // The pointers of the previous load refer to models just deleted and must not be locked again.
    g_round_seen.clear();
    MakeDrawing(MDA_CREATE_IN_MEMORY);
    MSG_ID st = LoadCapturing(path, err, TXL_LOAD_QUIET, RememberRound);
    out->clear();
    for (auto &s : g_round_seen) {
      void *r = nullptr;
      EXPECT_EQ(mda_LockEntity(0, s.first, &r), 0);
      // A failed lock is already recorded as a failure; the rest is still described.
      if (!r) continue;
      // The layout blocks a version-13 file must hold: the writer makes
      // them when the drawing has none.
      bool layout = DTF_FAMILY(s.second) == TXL_FAM_BLOCK &&
                    (!strcasecmp(((txl_BlockRec *)r)->name, "*Model_Space") ||
                     !strcasecmp(((txl_BlockRec *)r)->name, "*Paper_Space"));
      // Left out because the first load may lack these blocks while the saved file has them, which
      // would shift the lists against each other.
      if (!layout) out->push_back(Describe(r));
      // Needed for the skipped layout blocks as well, since they were locked too.
      mda_UnlockEntity(0, s.first);
    }
    return st;
  }
  MSG_ID SaveAs(const std::string &path, std::string *text)
  {
    txl_SaveHook save = txl_SaveHookOf(&options);
    // The writer's messages are held back and shown only if the save fails.
    testing::internal::CaptureStderr();
    MSG_ID st = save(TXL_SAVE_OVERWRITE, model, path.c_str(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(st, 0) << err;
    *text = dxr_ReadBytes(path);
    return st;
  }
  // Loads, saves, loads again and compares. The save must come before the second load, which
  // deletes the models it writes from.
  void Trip(const std::string &in, const std::string &out)
  {
    std::vector<std::string> first, second;
    std::string err, text;
    ASSERT_EQ(LoadDescribed(in, &first, &err), 0) << err;
    // Two empty lists would compare equal, so a minimum of records is demanded first.
    ASSERT_GT(first.size(), 5u);
    ASSERT_EQ(SaveAs(out, &text), 0);
    ASSERT_EQ(LoadDescribed(out, &second, &err), 0) << err;
    // The loop indexes both lists by the length of the first, so it may run only when the lengths
    // agree.
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); i++) EXPECT_EQ(first[i], second[i]) << "record " << i;
    // The version is that of the saved file, just loaded. Other versions get the full check; a
    // version-12 file is checked in two steps so that the SEQEND findings can be set aside.
    if (Block()->version != 12) {
      dxw_ExpectGoodFile(out, text);
      return;
    }
    // ezdxf 0.18 takes the SEQEND of an INSERT or POLYLINE inside a block
    // of a version-12 file for an orphan, in its own files too (see
    // OwnVersion12BlocksAsEzdxfAuditsThem); every other finding counts.
    EXPECT_EQ(dxw_CheckFile(text), "");
    std::string audit = dxw_AuditWithEzdxf(out);
    // The audit answers with this word instead of findings when ezdxf is absent, so it must be
    // caught before the comparison with "".
    if (audit == "skip") {
      if (getenv("CI")) FAIL() << "python3-ezdxf is missing under CI";
      GTEST_SKIP() << "python3-ezdxf is not installed";
    }
    EXPECT_EQ(WithoutSeqendFixes(audit), "") << audit;
  }
};

TEST_F(RoundTrip, TheWritersGoldenFiles) {
  for (const char *name : {"v12.dxf", "v13.dxf"}) {
    SCOPED_TRACE(name);
    Trip(std::string(ZV_SOURCE_DIR) + "/dxf/tests/golden/" + name, Path(std::string("again_") + name));
  }
}

TEST_F(RoundTrip, ABlockWithALineAnInsertWithTwoAttributesAndAPolyline) {
  // PART inserts MARK, so a block refers to another block. The coordinate 0.333333333333333 has 15
  // digits, so a writer that prints fewer changes the description of that vertex. The closed flag,
  // three vertices and two attributes show up as counts.
  std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n"
      "0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\nCONTINUOUS\n70\n0\n3\nSolid line\n72\n65\n73\n0\n40\n0.0\n0\nENDTAB\n"
      "0\nTABLE\n2\nLAYER\n70\n2\n0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
      "0\nLAYER\n2\nWALLS\n70\n0\n62\n1\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n"
      "0\nBLOCK\n8\n0\n2\nMARK\n70\n0\n10\n0.0\n20\n0.0\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n1.0\n21\n1.0\n0\nENDBLK\n8\n0\n"
      "0\nBLOCK\n8\n0\n2\nPART\n70\n2\n10\n1.5\n20\n-2.25\n"
      "0\nLINE\n8\nWALLS\n6\nCONTINUOUS\n10\n0.0\n20\n0.0\n11\n100.0\n21\n50.5\n"
      "0\nINSERT\n8\n0\n66\n1\n2\nMARK\n10\n3.0\n20\n4.0\n41\n2.0\n"
      "0\nATTRIB\n8\n0\n10\n3.0\n20\n4.0\n40\n1.0\n1\nfirst\n2\nA1\n70\n0\n"
      "0\nATTRIB\n8\n0\n10\n3.0\n20\n5.0\n40\n1.0\n1\nsecond\n2\nA2\n70\n0\n0\nSEQEND\n8\n0\n"
      "0\nPOLYLINE\n8\n0\n66\n1\n70\n1\n"
      "0\nVERTEX\n8\n0\n10\n0.0\n20\n0.0\n0\nVERTEX\n8\n0\n10\n0.333333333333333\n20\n0.0\n"
      "0\nVERTEX\n8\n0\n10\n1.0\n20\n1.0\n42\n0.5\n0\nSEQEND\n8\n0\n"
      "0\nENDBLK\n8\n0\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\nWALLS\n2\nPART\n10\n10.0\n20\n20.0\n50\n30.0\n"
      "0\nCIRCLE\n8\n0\n10\n1.0\n20\n2.0\n40\n0.125\n0\nENDSEC\n0\nEOF\n";
  Trip(Write("fixture.dxf", text), Path("fixture_again.dxf"));
}

// The one finding the version-12 round trip sets aside: ezdxf's auditor
// makes it on the file ezdxf itself writes with a block holding an INSERT
// with attributes and a POLYLINE.
TEST_F(RoundTrip, OwnVersion12BlocksAsEzdxfAuditsThem) {
  if (!dxr_HaveEzdxf()) {
    if (getenv("CI")) FAIL() << "python3-ezdxf is missing under CI";
    GTEST_SKIP() << "python3-ezdxf is not installed";
  }
  std::string cmd = "/usr/bin/python3 '" + std::string(ZV_SOURCE_DIR) + "/dxf/tests/ezdxf_write.py' '" + dir + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  std::string audit = dxw_AuditWithEzdxf(Path("r12.dxf"));
  // Demands that the finding really occurs in ezdxf's own file. Should ezdxf stop making it, this
  // fails and shows that WithoutSeqendFixes has lost its ground.
  EXPECT_NE(audit, "");
  EXPECT_EQ(WithoutSeqendFixes(audit), "") << audit;
}

// Reads pairs of a kind and a number. Reading stops at the first pair that does not fit, and a
// file that cannot be opened gives an empty map, which the caller checks for.
std::map<std::string, int> ReadCounts(const std::string &path)
{
  std::map<std::string, int> m;
  std::ifstream f(path);
  std::string kind;
  int n;
  while (f >> kind >> n) m[kind] = n;
  return m;
}

// The kind a record counts as, as ezdxf names it.
std::string KindOf(DTF type)
{
  int fam = DTF_FAMILY(type);
  // The reader splits polylines into several families, while ezdxf counts them under one name.
  if (fam >= TXL_FAM_PLINE_3D && fam <= TXL_FAM_PLINE_BMESH) fam = TXL_FAM_POLYLINE;
  // Looked up with member 0, so the variants within a family share one name. An unknown family
  // gives an empty name, which then fails as a kind ezdxf did not count.
  const txl_RecordTypeInfo *t = txl_FindRecordType(TXL_RT(fam, 0));
  return t ? t->dxf_name : "";
}

TEST_F(RoundTrip, FilesWrittenByEzdxfLoadWithItsCounts) {
  if (!dxr_HaveEzdxf()) {
    if (getenv("CI")) FAIL() << "python3-ezdxf is missing under CI";
    GTEST_SKIP() << "python3-ezdxf is not installed; the independent files are not written";
  }
  std::string cmd = "/usr/bin/python3 '" + std::string(ZV_SOURCE_DIR) + "/dxf/tests/ezdxf_write.py' '" + dir + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  for (const char *name : {"r12", "r2000"}) {
    SCOPED_TRACE(name);
    for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
    g_round_seen.clear();
    MakeDrawing(MDA_CREATE_IN_MEMORY);
    std::string err;
    ASSERT_EQ(LoadCapturing(Path(std::string(name) + ".dxf"), &err, TXL_LOAD_QUIET, RememberRound), 0) << err;
    std::map<std::string, int> got;
    int unresolved = 0;
    for (auto &s : g_round_seen) {
      std::string k = KindOf(s.second);
      // Tables and objects are no entities of ezdxf's counts.
      if (DTF_FAMILY(s.second) == TXL_FAM_TABLE || DTF_FAMILY(s.second) >= TXL_FAM_DICTIONARY) continue;
      got[k]++;
      void *r = nullptr;
      ASSERT_EQ(mda_LockEntity(0, s.first, &r), 0);
      const txl_EntityPrefix *e = (const txl_EntityPrefix *)r;
      // An entity with a null layer pointer names a layer that was not found. ADD_FAILURE lets the
      // loop go on, so each such entity is listed.
      if (MDA_PTR_IS_NULL(e->eh.layer_ptr)) unresolved++, ADD_FAILURE() << k << " on layer " << e->eh.layer;
      const char *n;
      MDA_PTR *field;
      if (k == "INSERT" || k == "DIMENSION") {
        n = k == "INSERT" ? ((txl_InsertRec *)r)->block : ((txl_DimensionRec *)r)->block;
        // Both kinds name a block and hold a pointer to it; the pointer must have been set by the
        // end of the load.
        field = k == "INSERT" ? &((txl_InsertRec *)r)->block_ptr : &((txl_DimensionRec *)r)->block_ptr;
        EXPECT_FALSE(MDA_PTR_IS_NULL(*field)) << k << " of " << n;
      }
      mda_UnlockEntity(0, s.first);
    }
    EXPECT_EQ(unresolved, 0);
    std::map<std::string, int> want = ReadCounts(Path(std::string(name) + ".cnt"));
    // An empty list of counts would let the loop below pass without checking anything.
    ASSERT_FALSE(want.empty());
    for (auto &w : want) {
      SCOPED_TRACE(w.first);
      // The one kind in ezdxf's counts that is expected to have no reader: no record may come from
      // it, and the output must tell of it.
      bool later = w.first == "LWPOLYLINE";
      if (later) {
        EXPECT_EQ(got.count(w.first), 0u);
        // Passed over, reported once.
        const std::string said = "Entities " + w.first + " of the DXF file " + name + ".dxf (the first";
        size_t at = err.find(said);
        EXPECT_NE(at, std::string::npos) << err;
        // The search goes on just after the first hit, so a second message for the same kind is
        // found.
        EXPECT_EQ(err.find(said, at + 1), std::string::npos) << err;
        continue;
      }
      // A kind the reader never gave is entered here as 0 and so differs from the count. The new
      // entry does no harm below, as its name is in want.
      EXPECT_EQ(got[w.first], w.second);
    }
    // The other direction: the loop above would not notice a kind that the reader gave and ezdxf
    // did not count.
    for (auto &g : got) EXPECT_TRUE(want.count(g.first)) << g.first << " not in ezdxf's counts";
  }
}

}  // namespace
