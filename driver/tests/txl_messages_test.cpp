// Every message zvdwg can print, held to what a message set must do: with
// the sets its start-up registers (toolkit, drawing-database layer,
// geometry, translator), every entry has a name of its own and a text the
// message system can fill, no two entries the code posts share a text,
// every id the sources name is a message of its set, and every call that
// posts one gives it the arguments its template reads.
#include <gtest/gtest.h>

#include "driver/txl_driver.h"
#include "geometry/gdx.h"
#include "toolkit/msg/tests/msg_catalogue.h"
#include "translator/txl_options.h"

namespace {

class ZvdwgMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(msg_Init(), 0);
    ASSERT_EQ(txl_InitXlateLayer(0), 0);
    ASSERT_EQ(gdx_InitLibrary(0), 0);
    MSG_ID st = 1;
    txl_RegisterMessageSets(&st);
    for (int set = 0; set < MSGSET_COUNT; set++)
      if (msgt_SetCount(set) > 0) sets.insert(set);
  }
  void TearDown() override {
    gdx_TermLibrary(0);
    txl_TermXlateLayer(0);
    msg_Shutdown();
  }
  // The program sources, read once for the tests that scan them.
  static const msgt_Sources &Sources() {
    static const msgt_Sources src = msgt_ReadSources(ZV_SOURCE_DIR);
    return src;
  }
  std::set<int> sets;
};

TEST_F(ZvdwgMessages, EverySetHasNamesOfItsOwnAndTextsThatCanBeFilled) {
  // The toolkit's, the layer's, the geometry's and the translator's.
  for (int set : {MSGSET_KTV, MSGSET_MPM, MSGSET_CFG, MSGSET_MDA, MSGSET_DDH, MSGSET_DXR, MSGSET_DXW,
                  MSGSET_DL5, MSGSET_DWGR, MSGSET_DWGW, MSGSET_GDX, MSGSET_GMP, MSGSET_TXLC, MSGSET_TXLO})
    EXPECT_TRUE(sets.count(set)) << "set " << set << " is not registered";
  // Two entries may share a text where the code posts neither.
  std::set<MSG_ID> posted;
  for (const msgt_Mention &m : Sources().named) posted.insert(MSGSET_ID(m.id.set, m.id.num));
  std::set<std::string> setnames;
  for (int set : sets) {
    std::vector<std::string> faults = msgt_SetFaults(set, &posted);
    EXPECT_TRUE(faults.empty()) << msgt_Lines(faults);
    // Each set has a name of its own.
    const std::string full = msg_GetName(MSGSET_ID(set, 1));
    EXPECT_TRUE(setnames.insert(full.substr(0, full.find('-'))).second) << full;
  }
}

TEST_F(ZvdwgMessages, EveryIdTheSourcesNameIsAMessageOfItsSet) {
  // Statuses in a set's numbers on purpose beyond every message, never
  // posted: the translator's geometry guards and the input's values.
  std::vector<std::string> faults =
      msgt_IdFaults(Sources(), sets, {"TXL_DEGENERATE", "TXLI_REAL_TOO_LARGE", "TXLI_BUFFER_FULL"});
  EXPECT_TRUE(faults.empty()) << msgt_Lines(faults);
  EXPECT_GT(Sources().named.size(), 1000u) << "the scan found the sources' ids at all";
}

TEST_F(ZvdwgMessages, EveryCallGivesItsMessageTheArgumentsItsTemplateReads) {
  int checked = 0;
  std::vector<std::string> faults = msgt_CallFaults(Sources(), sets, &checked);
  EXPECT_TRUE(faults.empty()) << msgt_Lines(faults);
  EXPECT_GT(checked, 500) << "the scan found the sources' calls at all";
}

}  // namespace
