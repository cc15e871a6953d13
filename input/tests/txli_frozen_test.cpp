/*
** txli_frozen_test.cpp -- a layer named twice in a drawing's LAYER table,
** one of its entries frozen: under frozenlayers = "NOSHOW" an entity is
** hidden by the entry its layer stands for and by no other -- in a DXF
** file the first entry of the name, in a release-13 DWG file the entry
** its layer handle names.
*/
#include "txli_fixture.h"

#include "drawingdb/ddb.h"
#include "dwg/dwgx.h"

namespace {

MDA_PTR g_table;
std::vector<MDA_PTR> g_lines;

/* The LAYER table and the LINEs as the load inserts them. */
MSG_ID Collect(MDA_PTR ptr, void *record)
{
  const txl_RecordType type = ((const txl_RecordHeader *)record)->type;
  if (type == TXL_RT_TABLE(TXL_TBL_LAYER)) g_table = ptr;
  if (DTF_FAMILY(type) == TXL_FAM_LINE) g_lines.push_back(ptr);
  return 0;
}

/* A version-12 drawing with layer "0" and two entries named "L" of the
** frozen flags given, and two LINEs on "L" (colours 1 and 2). */
std::string TwiceNamedLayer(int first_flags, int second_flags)
{
  auto layer = [](const char *name, int flags) {
    return std::string("  0\nLAYER\n  2\n") + name + "\n 70\n" + std::to_string(flags) +
           "\n 62\n7\n  6\nCONTINUOUS\n";
  };
  auto line = [](int colour) {
    return "  0\nLINE\n  8\nL\n 62\n" + std::to_string(colour) + "\n 10\n0\n 20\n" + std::to_string(colour) +
           "\n 30\n0\n 11\n1\n 21\n" + std::to_string(colour) + "\n 31\n0\n";
  };
  return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n3\n" +
         layer("0", 0) + layer("L", first_flags) + layer("L", second_flags) +
         "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n" + line(1) + line(2) +
         "  0\nENDSEC\n  0\nEOF\n";
}

}  // namespace

class TxliFrozen : public TxliFiles {
protected:
  void SetUp() override
  {
    TxliFiles::SetUp();
    ASSERT_EQ(dwgx_RegisterSets(0), 0);
  }

  /* The DXF drawing as a release-13 DWG file whose second LINE names the
  ** second entry of its layer's name by handle, as a file another program
  ** wrote may (the first keeps the entry its name resolves to). */
  void SaveRelinked(const fs::path &dxf, const fs::path &dwg)
  {
    g_table = MDA_NULL_PTR;
    g_lines.clear();
    SaveAsDwg(dxf, dwg, 13, Collect, [] {
      ASSERT_EQ(g_lines.size(), 2u);
      void *rec = nullptr;
      ASSERT_EQ(mda_LockEntity(0, g_table, &rec), 0);
      const txl_TableRec *t = (const txl_TableRec *)rec;
      const std::vector<MDA_PTR> layers(t->entries, t->entries + t->count);
      mda_UnlockEntity(0, g_table);
      ASSERT_EQ(layers.size(), 3u);
      ASSERT_EQ(mda_LockEntity(0, g_lines[1], &rec), 0);
      txl_EntityPrefix *e = (txl_EntityPrefix *)rec;
      EXPECT_EQ(e->eh.layer_ptr, layers[1]);
      EXPECT_EQ(mda_ReplacePtrField(g_lines[1], layers[2], &e->eh.layer_ptr), 0);
      mda_UnlockEntity(MDA_UNLOCK_MODIFIED, g_lines[1]);
    });
  }
};

/* Rows: the two entries' frozen flags (1 frozen, 2 frozen in new
** viewports: both freeze), and per file the LINEs shown (S) or hidden (H).
** A DXF entity names its layer by name, which stands for the first entry:
** a later frozen entry once hid the LINEs of a thawed layer.  In the DWG
** file the second LINE names the second entry by handle. */
TEST_F(TxliFrozen, AnEntityIsHiddenByTheLayerEntryItStandsOn)
{
  struct Row {
    int first, second;
    const char *dxf, *dwg;
  } rows[] = {
      {0, 1, "SS", "SH"},
      {0, 2, "SS", "SH"},
      {1, 0, "HH", "HS"},
      {1, 1, "HH", "HH"},
  };
  SetOption(txl_Options.bylayer, "NO");
  SetOption(txl_Options.frozenlayers, "NOSHOW");
  for (const Row &r : rows) {
    std::ofstream(root / "in.dxf") << TwiceNamedLayer(r.first, r.second);
    SaveRelinked(root / "in.dxf", root / "in.dwg");
    if (HasFatalFailure()) return;
    for (const char *file : {"in.dxf", "in.dwg"}) {
      SCOPED_TRACE(std::string(file) + " " + std::to_string(r.first) + " " + std::to_string(r.second));
      free(txl_CurrentEntry->file);
      txl_CurrentEntry->file = strdup(file);
      const std::string out = TranslateScratchFile();
      std::string shown;
      for (const StoredElement &e : Elements("DRAWING")) shown += e.shown ? 'S' : 'H';
      EXPECT_EQ(shown, std::string(file) == "in.dxf" ? r.dxf : r.dwg) << out;
    }
  }
}
