// The DWG files of other programs (releases 9 to 12), read through the
// file head and the table, block and viewport-entity entries in the open's
// phase order: each reads without failure, its version is its mark's, and
// the names of its tables and blocks are those the DWG judge finds (the
// judge adds the standard records a drawing must have, so those may be
// missing from the file's own tables); header variables against the
// judge's values.
#include <cmath>
#include <filesystem>

#include "dwgt_headervars.h"
#include "dwgt_judge.h"
#include "dwgt_read.h"

namespace {

class DwgSamples : public DwgtLib {};

// The names the judge adds when a file lacks them.
const std::set<std::string> kStandard = {"0", "BYBLOCK", "BYLAYER", "CONTINUOUS", "STANDARD",
                                         "ACAD", "*ACTIVE", "*MODEL_SPACE", "*PAPER_SPACE", ""};

template <typename R>
std::set<std::string> NameSet(const std::vector<R> &records) {
  std::set<std::string> out;
  for (const R &r : records) out.insert(r.name);
  return out;
}

void SameNames(const std::string &file, const char *table, const std::set<std::string> &ours,
               const std::vector<std::string> &judge) {
  std::set<std::string> theirs(judge.begin(), judge.end());
  for (const std::string &n : ours)
    EXPECT_TRUE(theirs.count(n)) << file << ": " << table << " " << n << " is not the judge's";
  for (const std::string &n : theirs)
    EXPECT_TRUE(ours.count(n) || kStandard.count(n)) << file << ": " << table << " " << n << " not read";
}

TEST_F(DwgSamples, TablesAndBlocksAsTheJudgeReadsThem) {
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  std::vector<std::string> files = DwgtSampleFiles(dir);
  ASSERT_GE(files.size(), 30u);
  std::vector<DwgtJudge> judges = DwgtRunJudges(files);
  DWGT_NEED_JUDGE(judges[0]);
  for (size_t k = 0; k < files.size(); k++) {
    const std::string &path = files[k];
    DwgtFileSlot f(path);
    ASSERT_NE(f.ctx()->file, nullptr) << path;
    DwgtRead r = DwgtReadPhases(f.slot);
    ASSERT_EQ(r.failed, "") << path << ": error " << r.code << " at " << r.offset;
    char mark[7] = {0};
    memcpy(mark, r.header.head, 6);
    EXPECT_EQ(f.ctx()->version, dwg_VersionIndex(mark)) << path;
    EXPECT_LT(f.ctx()->version, DWG_VERSION_R13) << path;
    EXPECT_FALSE(r.layers.empty()) << path;
    const DwgtJudge &j = judges[k];
    ASSERT_EQ(j.status, 0) << path;
    SameNames(path, "LAYER", NameSet(r.layers), j.Table("LAYER"));
    SameNames(path, "LTYPE", NameSet(r.ltypes), j.Table("LTYPE"));
    SameNames(path, "STYLE", NameSet(r.styles), j.Table("STYLE"));
    SameNames(path, "VPORT", NameSet(r.vports), j.Table("VPORT"));
    SameNames(path, "APPID", NameSet(r.appids), j.Table("APPID"));
    SameNames(path, "DIMSTYLE", NameSet(r.dimstyles), j.Table("DIMSTYLE"));
    SameNames(path, "BLOCK_RECORD", NameSet(r.blocks), j.Table("BLOCK_RECORD"));
  }
}

}  // namespace

namespace {

TEST_F(DwgSamples, HeaderVariablesAsTheJudgeReadsThem) {
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  std::vector<std::string> files = DwgtSampleFiles(dir);
  std::vector<DwgtJudge> judges = DwgtRunJudges(files);
  DWGT_NEED_JUDGE(judges[0]);
  int compared = 0;
  for (size_t k = 0; k < files.size(); k++) {
    DwgtFileSlot f(files[k]);
    DwgtRead r = DwgtReadPhases(f.slot);
    ASSERT_EQ(r.failed, "") << files[k];
    for (const HeaderVar &v : kHeaderVars) {
      std::vector<double> theirs = Numbers(judges[k].Header(v.name)), ours = v.get(r.header);
      // A variable the release does not hold, or the judge does not give.
      if (f.ctx()->version < v.since || theirs.empty()) continue;
      if (v.name[0] == 'T' && v.name[1] == 'D') theirs = {std::floor(theirs[0])};  // the day
      ASSERT_EQ(theirs.size(), ours.size()) << files[k] << " " << v.name;
      for (size_t i = 0; i < ours.size(); i++)
        EXPECT_NEAR(ours[i], theirs[i], 1e-9 * (1 + std::fabs(theirs[i]))) << files[k] << " " << v.name;
      compared++;
    }
    EXPECT_EQ(std::string(r.header.menu), judges[k].Header("MENU")) << files[k];
  }
  EXPECT_GT(compared, 2000);
}

}  // namespace
