// The version-13 pre-pass: tables the drawing lacks are made with their
// standard entries, tables it has gain what they lack, default objects
// only when the drawing has fewer than four.
#include <cstring>

#include "dxw_fixture.h"
#include "toolkit/mda/mda_int.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

struct DxwV13 : DxwDb {};

// Names of the entries of the TABLE named name, in file order.
std::vector<std::string> EntriesOf(const std::string &text, const std::string &name)
{
  auto g = dxw_Groups(text);
  std::vector<std::string> out;
  bool in = false;
  std::string entity;
  for (size_t i = 0; i < g.size(); i++) {
    if (g[i].first == 0) {
      if (g[i].second == "ENDTAB") in = false;
      entity = g[i].second;
      if (entity == "TABLE" && i + 1 < g.size() && g[i + 1].second == name) in = true;
      continue;
    }
    if (in && entity == name && g[i].first == 2) out.push_back(g[i].second);
  }
  return out;
}

TEST_F(DxwV13, MissingTablesAndEntriesAreAdded)
{
  Make(13);
  Table(TXL_TBL_LTYPE, {LtypeEntry("CONTINUOUS", "Solid line")});
  Table(TXL_TBL_LAYER, {LayerEntry("0", 7, "CONTINUOUS")});
  Table(TXL_TBL_STYLE, {StyleEntry("MONO", 5, "monotxt")});
  std::string text;
  ASSERT_EQ(Save("pre.dxf", &text), 0);
  dxw_ExpectGoodFile(Path("pre.dxf"), text);
  EXPECT_EQ(EntriesOf(text, "LTYPE"), (std::vector<std::string>{"CONTINUOUS", "BYLAYER", "BYBLOCK"}));
  EXPECT_EQ(EntriesOf(text, "VPORT"), (std::vector<std::string>{"*ACTIVE"}));
  EXPECT_EQ(EntriesOf(text, "APPID"), (std::vector<std::string>{"ACAD"}));
  EXPECT_EQ(EntriesOf(text, "DIMSTYLE"), (std::vector<std::string>{"STANDARD"}));
  EXPECT_EQ(EntriesOf(text, "BLOCK_RECORD"),
            (std::vector<std::string>{"*Model_Space", "*Paper_Space"}));
  EXPECT_TRUE(EntriesOf(text, "VIEW").empty());
  EXPECT_TRUE(EntriesOf(text, "UCS").empty());
  // The default dimension style names the drawing's first text style.
  EXPECT_EQ(dxw_GroupOf(text, "DIMSTYLE", 340), dxw_GroupOf(text, "STYLE", 5));
  EXPECT_EQ(dxw_Count(text, "\r\nDICTIONARY\r\n"), 3);
  EXPECT_EQ(dxw_Count(text, "\r\nMLINESTYLE\r\n"), 1);
}

// With four or more objects of its own, the drawing gets none added.
TEST_F(DxwV13, OwnObjectsAreKept)
{
  Make(13);
  BasicTables();
  MDA_PTR root, g[3];
  txl_DictionaryRec *r = (txl_DictionaryRec *)New(TXL_RT_ROOTDICT, &root);
  for (int i = 0; i < 3; i++) {
    txl_GroupRec *gr = (txl_GroupRec *)New(TXL_RT_GROUP, &g[i]);
    snprintf(gr->name, sizeof gr->name, "G%d", i);
    gr->selectable = 1;
    gr->reactor_count = 1;
    mda_AllocMemory(0, gr, sizeof(MDA_PTR), &gr->reactors);
    mda_SetPtrField(g[i], root, &gr->reactors[0]);
    Done(g[i]);
  }
  r->entry_count = 1;
  mda_AllocMemory(0, r, sizeof(txl_RootDictEntry), &r->entries.root);
  strcpy(r->entries.root[0].name, "ACAD_GROUP");
  mda_SetPtrField(root, g[0], &r->entries.root[0].ptr);
  Done(root);
  std::string text;
  ASSERT_EQ(Save("own.dxf", &text), 0);
  dxw_ExpectGoodFile(Path("own.dxf"), text);
  EXPECT_EQ(dxw_Count(text, "\r\nDICTIONARY\r\n"), 1);
  EXPECT_EQ(dxw_Count(text, "\r\nGROUP\r\n"), 3);
  EXPECT_EQ(dxw_Count(text, "ACAD_MLINESTYLE"), 0);
  // The root dictionary comes first in the section.
  EXPECT_LT(text.find("\r\nDICTIONARY\r\n"), text.find("\r\nGROUP\r\n"));
}

}  // namespace

namespace {

// A failure while a new table's entries are made (here a BLOCK record that
// cannot be locked once more) leaves no table record locked behind it.
TEST_F(DxwV13, FailedDefaultEntriesLeaveNoTableLocked)
{
  Make(13);
  BasicTables();
  MDA_PTR blk;
  txl_BlockRec *b = (txl_BlockRec *)New(TXL_RT_BLOCK, &blk);
  strcpy(b->name, "B1");
  strcpy(b->name2, "B1");
  Done(blk);
  void *rec;
  for (unsigned i = 0; i < MDA_LOCK_MAX; i++) ASSERT_EQ(mda_LockEntity(0, blk, &rec), 0);
  std::string text;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Save("locked.dxf", &text);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  static int tables, locked;
  tables = locked = 0;
  mda_ForEachEntity(0, model, [](MDA_PTR p) {
    int family, member;
    mda_GetPtrType(p, &family, &member);
    MDA_MODEL *m;
    MDA_SLOT *s = mda__LiveSlot(p, &m);
    if (family == TXL_FAM_TABLE && s) {
      tables++;
      if (MDA_LOCKS(s->flags) != 0) locked++;
    }
    return 0;
  });
  EXPECT_GT(tables, 3);
  EXPECT_EQ(locked, 0);
  for (unsigned i = 0; i < MDA_LOCK_MAX; i++) mda_UnlockEntity(0, blk);
  msg_DiscardPending();
}

}  // namespace
