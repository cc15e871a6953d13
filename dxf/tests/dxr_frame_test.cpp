// The record frame and the section loop, through a small LINE reader
// built on the frame as every item reader is: common groups and their
// defaults, thickness, handles (long, repeated, referenced before their
// item), extended data, the record callback; and the items without a
// reader, passed over once reported.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dxr_fixture.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

MSG_ID TestReadLine(MDA_PTR *out)
{
  void *r;
  MSG_ID st = dxf__NewItem(TXL_RT(TXL_FAM_LINE, 0), DXR_CTX_E, &r);
  if (st) return st;
  txl_LineRec *l = (txl_LineRec *)r;
  uint32_t mask = 0, hmask = 0;
  for (;;) {
    int32_t code;
    if (dxf__ReadCode(&code)) {
      dxf__DropItem(r);
      return DXR_POSTED;
    }
    if (code == 0) {
      dxf__PushBackGroup();
      break;
    }
    if (dxf__CommonGroup(code, &l->p, &mask, &hmask, &st)) {
      if (st) {
        dxf__DropItem(r);
        return st;
      }
      continue;
    }
    double *f = nullptr;
    switch (code) {
    case 10: f = &l->start[0]; break;
    case 20: f = &l->start[1]; break;
    case 30: f = &l->start[2]; break;
    case 11: f = &l->end[0]; break;
    case 21: f = &l->end[1]; break;
    case 31: f = &l->end[2]; break;
    }
    if (f ? dxf__ReadReal(f) != 0 : dxf__OtherGroup(code) != 0) {
      dxf__DropItem(r);
      return DXR_POSTED;
    }
  }
  return dxf__FinishEntity(&l->p, mask, hmask, out);
}

std::vector<MDA_PTR> g_frame_seen;
std::vector<bool> g_locked;

MSG_ID RememberFrame(MDA_PTR p, void *record)
{
  g_frame_seen.push_back(p);
  void *again = nullptr;
  // Handed over locked: the record's own pointer and a second lock agree.
  g_locked.push_back(((txl_RecordHeader *)record)->self == p &&
                     mda_LockEntity(0, p, &again) == 0 && again == record);
  if (again) mda_UnlockEntity(0, p);
  return 0;
}

struct Frame : DxrTest {
  dxf_EntityReader saved = nullptr;
  void SetUp() override
  {
    DxrTest::SetUp();
    saved = dxf_EntityKinds[0].read;
    ASSERT_STREQ(dxf_EntityKinds[0].name, "LINE");
    dxf_EntityKinds[0].read = TestReadLine;
    g_frame_seen.clear();
    g_locked.clear();
    MakeDrawing();
  }
  void TearDown() override
  {
    dxf_EntityKinds[0].read = saved;
    DxrTest::TearDown();
  }
  MSG_ID LoadEntities(const std::string &groups, std::string *err, int flags = 0)
  {
    return LoadCapturing(Write("f.dxf", dxr_File("", groups)), err, flags, RememberFrame);
  }
  txl_LineRec *Line(size_t i)
  {
    void *r = nullptr;
    EXPECT_EQ(mda_LockEntity(0, g_frame_seen.at(i), &r), 0);
    mda_UnlockEntity(0, g_frame_seen.at(i));
    return (txl_LineRec *)r;
  }
};

TEST_F(Frame, CommonGroupsAndTheirDefaults) {
  std::string err;
  ASSERT_EQ(LoadEntities(dxr_Groups({{0, "LINE"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"},
                                     {0, "line"}, {8, "WALLS"}, {6, "DASHED"}, {62, "3"}, {48, "0.5"},
                                     {38, "1.5"}, {60, "1"}, {67, "1"}, {210, "0"}, {220, "0"},
                                     {230, "-1"}, {100, "AcDbLine"}, {90, "7"},
                                     {0, "LINE"}, {8, "0"}, {210, "0.5"}, {220, "0.5"}, {71, "9"}}),
                         &err),
            0)
      << err;
  ASSERT_EQ(g_frame_seen.size(), 3u);
  EXPECT_EQ(g_locked, std::vector<bool>(3, true));
  txl_LineRec *a = Line(0);
  EXPECT_STREQ(a->p.eh.layer, "");
  EXPECT_STREQ(a->p.eh.ltype, "BYLAYER");
  EXPECT_EQ(a->p.eh.colour, 256);
  EXPECT_EQ(a->p.eh.ltscale, 1.0);
  EXPECT_EQ(a->p.eh.extrusion[2], 1.0);
  EXPECT_EQ(a->p.eh.inblock, 0);
  EXPECT_EQ(a->start[1], 2.0);
  EXPECT_EQ(a->end[1], 4.0);
  EXPECT_STREQ(a->p.handle, "");
  // The start line is that of the item's group 0 (line 10 after the
  // HEADER and ENTITIES openings).
  EXPECT_EQ(a->p.start_line, 11u);
  txl_LineRec *b = Line(1);
  EXPECT_STREQ(b->p.eh.layer, "WALLS");
  EXPECT_STREQ(b->p.eh.ltype, "DASHED");
  EXPECT_EQ(b->p.eh.colour, 3);
  EXPECT_EQ(b->p.eh.ltscale, 0.5);
  EXPECT_EQ(b->p.eh.elevation, 1.5);
  EXPECT_EQ(b->p.eh.invisible, 1);
  EXPECT_EQ(b->p.eh.paperspace, 1);
  EXPECT_EQ(b->p.eh.extrusion[2], -1.0);
  txl_LineRec *c = Line(2);
  EXPECT_EQ(c->p.eh.extrusion[0], 0.5);
  EXPECT_EQ(c->p.eh.extrusion[2], 1.0);
  // With warnings on: the missing layer with the item's line, the part
  // extrusion, the group LINE does not take.
  EXPECT_NE(err.find("In the item that begins at line 11: *** Error (DXR-MISSING_FIELD) *** "
                     "The layer name (group 8) is missing."),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("DXR-DEFAULT_TEXT"), std::string::npos) << err;
  EXPECT_NE(err.find("DXR-PART_EXTRUSION"), std::string::npos) << err;
  EXPECT_NE(err.find("Group code 71 at line"), std::string::npos) << err;
  // Quiet: the missing layer and extrusion parts and the group not taken
  // summed up once each at the end, with the file and the line, as
  // warnings.
  for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
  MakeDrawing();
  ASSERT_EQ(LoadEntities(dxr_Groups({{0, "LINE"}, {210, "1"}, {71, "9"}}), &err, TXL_LOAD_QUIET), 0);
  EXPECT_EQ(err,
            "*** Warning (DXR-LACKING) *** 2 required groups are missing in items of the DXF file "
            "f.dxf; their defaults are used. The first is group 8 of the item that begins at line 11. "
            "*** Warning (DXR-PASSED_OVER) *** 1 groups of the DXF file f.dxf are not taken by their "
            "items and are passed over. The first is group 71 at line 15.");
}

TEST_F(Frame, ThickEntitiesAreMemberOne) {
  std::string err;
  ASSERT_EQ(LoadEntities(dxr_Groups({{0, "LINE"}, {8, "0"}, {39, "2.5"},
                                     {0, "LINE"}, {8, "0"}, {39, "0"},
                                     {0, "LINE"}, {8, "0"}, {39, "-0.0"},
                                     {0, "LINE"}, {8, "0"}, {39, "-1e-300"}}),
                         &err, TXL_LOAD_QUIET),
            0)
      << err;
  ASSERT_EQ(g_frame_seen.size(), 4u);
  const int member[] = {1, 0, 0, 1};
  MDA_MODEL_INFO info;
  mda_GetModelInfo(model, &info);
  for (size_t i = 0; i < 4; i++) {
    int fam, mem;
    ASSERT_EQ(mda_GetPtrType(g_frame_seen[i], &fam, &mem), 0);
    EXPECT_EQ(fam, TXL_FAM_LINE);
    EXPECT_EQ(mem, member[i]) << i;
    EXPECT_EQ(DTF_MEMBER(Line(i)->p.rh.type), member[i]);
  }
  // The model's list of each type holds its records.
  int thick = ddf_TypeIndex(txl_DrawingDdf, TXL_RT(TXL_FAM_LINE, 1));
  info.entity_list->cursor[thick] = info.entity_list->head[thick];
  MDA_PTR p;
  std::vector<MDA_PTR> listed;
  while (mda_NextEntity(info.entity_list, thick, &p) == 0) listed.push_back(p);
  EXPECT_EQ(listed, (std::vector<MDA_PTR>{g_frame_seen[0], g_frame_seen[3]}));
}

TEST_F(Frame, HandlesRepeatedTooLongAndReferencedFirst) {
  std::string err, big(40, 'F');
  int errors = msg_LevelCount(MSG_ERROR);
  ASSERT_EQ(LoadEntities(dxr_Groups({{0, "LINE"}, {5, "1A"}, {8, "0"},
                                     {1001, "APP"}, {1005, "2B"},      // before 2B's item
                                     {0, "LINE"}, {5, "1A"}, {8, "0"},   // 1A again
                                     {0, "LINE"}, {5, big}, {8, "0"},    // refused
                                     {0, "LINE"}, {5, "2B"}, {8, "0"},
                                     {1001, "APP"}, {1005, big}}),
                         &err, TXL_LOAD_QUIET | TXL_LOAD_KEEP_HANDLES),
            0)
      << err;
  ASSERT_EQ(g_frame_seen.size(), 4u);
  EXPECT_STREQ(Line(0)->p.handle, "1A");
  // The second 1A: read, under a pointer of its own, without the handle.
  EXPECT_NE(g_frame_seen[1], g_frame_seen[0]);
  EXPECT_STREQ(Line(1)->p.handle, "");
  EXPECT_NE(err.find("*** Error (DXR-DUPLICATE_HANDLE) *** The DXF file f.dxf gives handle 1A "
                     "again to the item that begins at line 21"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("MDA-"), std::string::npos) << err;
  // Only the reader's own messages are counted.
  EXPECT_EQ(msg_LevelCount(MSG_ERROR) - errors, 3);
  // A handle too long for its field is refused, never cut.
  EXPECT_STREQ(Line(2)->p.handle, "");
  EXPECT_NE(err.find("The DXF file f.dxf gives at line 30 a handle of more than 31 characters"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("at line 42 a handle of more than 31"), std::string::npos) << err;
  // The reference met before its item points at that item.
  txl_LineRec *first = Line(0);
  ASSERT_EQ(first->p.xdata.count, 1);
  ASSERT_EQ(first->p.xdata.apps[0].count, 1);
  EXPECT_EQ(first->p.xdata.apps[0].items[0].kind, TXL_XD_HANDLE);
  EXPECT_EQ(first->p.xdata.apps[0].items[0].value.ptr, g_frame_seen[3]);
  EXPECT_STREQ(Line(3)->p.handle, "2B");
  EXPECT_EQ(Line(3)->p.xdata.apps[0].count, 0);
  EXPECT_EQ(Line(3)->p.xdata.apps[0].items, nullptr);
}

TEST_F(Frame, ExtendedData) {
  std::vector<std::pair<int, std::string>> g = {
      {0, "LINE"}, {8, "0"}, {1001, "ACAD"}, {1010, "1"}, {1020, "2"}, {1030, "3"},
      {1000, std::string(40, 't')}, {1070, "-4"}, {1071, "70000"}, {1002, "{"}, {1060, "5"},
      {1005, "A0"}, {1001, std::string(35, 'N')}, {1040, "0.5"}};
  for (int i = 0; i < 1000; i++) g.push_back({1000, "item " + std::to_string(i)});
  std::string err;
  ASSERT_EQ(LoadEntities(dxr_Groups(g), &err), 0) << err;
  ASSERT_EQ(g_frame_seen.size(), 1u);
  txl_LineRec *l = Line(0);
  ASSERT_EQ(l->p.xdata.count, 2);
  const txl_XDataApp &a = l->p.xdata.apps[0];
  EXPECT_STREQ(a.name, "ACAD");
  EXPECT_EQ(a.selector, 0);
  // 1005 is dropped without the keep-handles mode, 1060 is no item the reader keeps.
  ASSERT_EQ(a.count, 7);
  const int codes[] = {1010, 1020, 1030, 1000, 1070, 1071, 1002};
  for (int i = 0; i < 7; i++) EXPECT_EQ(a.items[i].code, codes[i]);
  EXPECT_EQ(a.items[0].kind, TXL_XD_REAL);
  EXPECT_EQ(a.items[2].value.r[0], 3.0);
  EXPECT_EQ(a.items[3].kind, TXL_XD_TEXT);
  EXPECT_EQ(std::string(a.items[3].value.text), std::string(31, 't'));
  EXPECT_EQ(a.items[4].value.i, -4);
  EXPECT_EQ(a.items[5].value.i, 70000);
  EXPECT_STREQ(a.items[6].value.text, "{");
  const txl_XDataApp &b = l->p.xdata.apps[1];
  EXPECT_EQ(std::string(b.name), std::string(31, 'N'));
  ASSERT_EQ(b.count, 1001);
  EXPECT_STREQ(b.items[1000].value.text, "item 999");
  // The arrays are cut to their counts once read.
  uint32_t bytes = 0;
  mda_GetMemorySize(MDA_MEMSIZE_PLAIN, b.items, &bytes);
  EXPECT_LT(bytes, 1001 * sizeof(txl_XDataItem) + 8);
  mda_GetMemorySize(MDA_MEMSIZE_PLAIN, l->p.xdata.apps, &bytes);
  EXPECT_LT(bytes, 2 * sizeof(txl_XDataApp) + 8);
  EXPECT_NE(err.find("Group code 1060 at line"), std::string::npos) << err;
  EXPECT_NE(err.find("The value at line 24 is longer than the field; its first 31"), std::string::npos)
      << err;
}

TEST_F(Frame, RecordTypeSwitchAfterInsertion) {
  std::string err;
  ASSERT_EQ(LoadEntities(dxr_Groups({{0, "LINE"}, {8, "0"}}), &err, TXL_LOAD_QUIET), 0);
  void *r;
  ASSERT_EQ(mda_LockEntity(0, g_frame_seen[0], &r), 0);
  EXPECT_EQ(dxf_SetRecordType(r, TXL_RT(TXL_FAM_3DLINE, 0)), 0);
  EXPECT_EQ(dxf_SetRecordType(r, TXL_RT(4242, 0)), MDA_TYPE_NOT_IN_DDF);
  EXPECT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, g_frame_seen[0]), 0);
  int fam, mem;
  ASSERT_EQ(mda_GetPtrType(g_frame_seen[0], &fam, &mem), 0);
  EXPECT_EQ(fam, TXL_FAM_3DLINE);
  EXPECT_EQ(Line(0)->p.rh.type, TXL_RT(TXL_FAM_3DLINE, 0));
  // Unlocked, the record is refused.
  EXPECT_NE(mda_SetPtrType(0, g_frame_seen[0], TXL_RT(TXL_FAM_LINE, 0)), 0);
  msg_DiscardPending();
}

TEST_F(Frame, HandleNumbersAndOnlyWholeRecords) {
  std::string path = Write("n.dxf", "0\nEOF\n");
  ASSERT_EQ(dxf__BeginRead(0, path.c_str(), nullptr, nullptr), 0);
  int32_t n;
  ASSERT_EQ(dxf__HandleToNumber("1A", &n), 0);
  EXPECT_EQ(n, 1);
  ASSERT_EQ(dxf__HandleToNumber("2B", &n), 0);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(dxf__HandleToNumber("1A", &n), 0);
  EXPECT_EQ(n, 1);
  ASSERT_EQ(dxf__HandleToNumber("1a", &n), 0);
  EXPECT_EQ(n, 3);
  dxf__EndRead();
  // A LINE that the file cuts short is not in the model.
  std::string err;
  EXPECT_EQ(LoadCapturing(Write("cut.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n0\nLINE\n8\n0\n10\n"),
                          &err, TXL_LOAD_QUIET, RememberFrame),
            DXR_READ_INCOMPLETE);
  EXPECT_EQ(g_frame_seen.size(), 1u);
  EXPECT_EQ(RecordCount(), 2);
  EXPECT_NE(err.find("The DXF file cut.dxf ends at line 13 before its EOF group"), std::string::npos)
      << err;
  EXPECT_NE(err.find("The DXF file cut.dxf was read only up to line 13"), std::string::npos) << err;
}

TEST_F(Frame, ItemsWithoutAReaderArePassedOverOncePerKind) {
  std::string text =
      "0\nSECTION\n2\nTHUMBNAILIMAGE\n90\n3\n310\nABCDEF\n0\nENDSEC\n"
      "0\nsection\n2\nclasses\n0\nCLASS\n1\nX\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n"
      "0\nTABLE\n2\nFOO\n0\nFOO\n2\nA\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB1\n0\nLINE\n8\n0\n0\nENDBLK\n8\n0\n"
      "0\nBLOCK\n2\nB2\n0\nENDBLK\n0\nJUNK\n5\n1\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nHATCH\n8\n0\n0\nLINE\n8\n0\n0\nhatch\n8\n0\n0\nARC_DIMENSION\n8\n0\n"
      "0\nLWPOLYLINE\n8\n0\n0\nLINES\n0\nENDSEC\n"
      "0\nSECTION\n2\nOBJECTS\n0\nXRECORD\n3\nA\n0\nLAYOUT\n1\nx\n0\nXRECORD\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n1\n0\nHATCH\n0\nENDSEC\n"
      "0\nEOF\n";
  std::string err;
  ASSERT_EQ(LoadCapturing(Write("k.dxf", text), &err, TXL_LOAD_QUIET, RememberFrame), 0) << err;
  // The two blocks with the LINE of the first, and the two LINEs.
  EXPECT_EQ(g_frame_seen.size(), 5u);
  const char *once[] = {"Sections THUMBNAILIMAGE of the DXF file k.dxf (the first at line 4) are not read",
                        "Tables FOO of the DXF file k.dxf (the first at line 28) are not read",
                        "JUNK items of the BLOCKS section of the DXF file k.dxf (the first at line 60)",
                        "Entities HATCH of the DXF file k.dxf (the first at line 70)",
                        "Entities ARC_DIMENSION of the DXF file k.dxf (the first",
                        "Entities LWPOLYLINE of the DXF file k.dxf (the first",
                        "Entities LINES of the DXF file k.dxf (the first",
                        "Objects XRECORD of the DXF file k.dxf (the first at line 98) are not read",
                        "Objects LAYOUT of the DXF file k.dxf (the first at line 102) are not read"};
  for (const char *s : once) {
    size_t at = err.find(s);
    EXPECT_NE(at, std::string::npos) << s << "\n" << err;
    EXPECT_EQ(err.find(s, at + 1), std::string::npos) << s << "\n" << err;
  }
  EXPECT_EQ(err.find("CLASS"), std::string::npos) << err;
  EXPECT_EQ(dxf_LastReadStats.skipped, 12);
}

TEST_F(Frame, StructureBrokenInsideASection) {
  struct Case {
    const char *name;
    std::string text;
    const char *says;
  } cases[] = {
    {"entities_not_closed", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n0\nEOF\n",
     "The section ENTITIES that begins at line 4 is not closed by ENDSEC"},
    {"table_not_closed", "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nFOO\n0\nENDSEC\n0\nEOF\n",
     "The table FOO that begins at line 8 is not closed by ENDTAB"},
    {"block_not_closed", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n0\nSECTION\n0\nEOF\n",
     "is not closed by ENDBLK"},
    {"section_code", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n1\nSECTION\n0\nEOF\n",
     "Group code 0 was expected at line 7"},
    {"not_section", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nSECTIONS\n0\nEOF\n",
     "SECTION or EOF was expected at line 8"},
    {"no_name", "0\nSECTION\n3\nHEADER\n0\nEOF\n", "Group code 2 with a name was expected at line 3"},
    {"entities_code", "0\nSECTION\n2\nENTITIES\n8\n0\n0\nENDSEC\n0\nEOF\n",
     "Group code 0 was expected at line 5 in the ENTITIES section"},
    {"not_table", "0\nSECTION\n2\nTABLES\n0\nLINE\n0\nENDSEC\n0\nEOF\n",
     "TABLE or ENDSEC was expected at line 6"},
    {"no_eof", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n", "ends at line 6 before its EOF group"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    EXPECT_EQ(LoadCapturing(Write(c.name, c.text), &err, TXL_LOAD_QUIET | TXL_LOAD_NOT_EMPTY),
              DXR_READ_INCOMPLETE);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_NE(err.find(std::string("The DXF file ") + c.name + " was read only up to line"),
              std::string::npos)
        << err;
  }
}

// The handle map is sized once from what the file tells of its handles
// (its size, the header's handle seed): whatever the seed says -- the
// sound one, one far below the handles the file holds, one far above any
// file, one that is no number -- every item is read with its own handle,
// the same records in the same order as without a seed, and a reference
// by handle (1005) to an item further on reaches that item.

struct HandleRead {
  std::string handle;
  MDA_PTR self;
  MDA_PTR next;   // the pointer of its 1005, or null
};

std::vector<HandleRead> g_lines_read;

MSG_ID CollectLines(MDA_PTR p, void *record)
{
  const txl_RecordHeader *h = (const txl_RecordHeader *)record;
  if (DTF_FAMILY(h->type) != TXL_FAM_LINE) return 0;
  const txl_EntityPrefix *e = (const txl_EntityPrefix *)record;
  MDA_PTR next = MDA_NULL_PTR;
  if (e->xdata.count == 1 && e->xdata.apps[0].count == 1 && e->xdata.apps[0].items[0].kind == TXL_XD_HANDLE)
    next = e->xdata.apps[0].items[0].value.ptr;
  g_lines_read.push_back({e->handle, p, next});
  return 0;
}

// n LINEs bearing handles 100, 101, ... (hexadecimal), one of them out
// of order, each referring by handle to the one after it.
std::string LinesByHandle(int n)
{
  std::string e;
  char h[32], next[32];
  for (int i = 0; i < n; i++) {
    int k = i == n / 2 ? 0x50 : 0x100 + i;   // one below those before it
    int nk = i + 1 == n / 2 ? 0x50 : 0x100 + i + 1;
    snprintf(h, sizeof h, "%X", k);
    snprintf(next, sizeof next, "%X", nk);
    e += std::string("0\nLINE\n5\n") + h + "\n8\n0\n10\n" + std::to_string(i) +
         "\n20\n0\n11\n1\n21\n1\n1001\nAPP\n1005\n" + next + "\n";
  }
  return e;
}

TEST_F(DxrTest, EveryHandleIsReadWhateverTheSeedSays)
{
  const int n = 5000;
  const std::string entities = LinesByHandle(n);
  struct Case {
    const char *seed;   // null: no $HANDSEED
  } cases[] = {{nullptr}, {"1489"}, {"1"}, {"FFFFFFFFFFFFFFFF"}, {"  1489  "}, {"X9"},
               {"123456789ABCDEF0123"}};
  std::vector<HandleRead> first;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.seed ? c.seed : "(no seed)");
    std::string header = "9\n$ACADVER\n1\nAC1009\n9\n$HANDLING\n70\n1\n";
    if (c.seed) header += std::string("9\n$HANDSEED\n5\n") + c.seed + "\n";
    for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
    MakeDrawing();
    g_lines_read.clear();
    std::string err;
    ASSERT_EQ(LoadCapturing(Write("seed.dxf", dxr_File(header, entities)), &err,
                            TXL_LOAD_KEEP_HANDLES, CollectLines),
              0)
        << err;
    EXPECT_EQ(err.find("handle"), std::string::npos) << err;
    ASSERT_EQ((int)g_lines_read.size(), n);
    char h[32];
    for (int i = 0; i < n; i++) {
      snprintf(h, sizeof h, "%X", i == n / 2 ? 0x50 : 0x100 + i);
      ASSERT_EQ(g_lines_read[(size_t)i].handle, h) << i;
      if (i + 1 < n) {
        ASSERT_EQ(g_lines_read[(size_t)i].next, g_lines_read[(size_t)i + 1].self) << i;
      }
    }
    // The records and the pointers they were given are the same for
    // every seed: the pointer a reference reserved is the one its item
    // took, as without a seed.
    if (first.empty()) {
      first = g_lines_read;
      continue;
    }
    for (int i = 0; i < n; i++) {
      ASSERT_EQ(g_lines_read[(size_t)i].self, first[(size_t)i].self) << i;
    }
  }
}

}  // namespace
