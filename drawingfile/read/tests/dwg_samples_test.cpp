// The DWG files of other programs (releases 9 to 12), read through the
// file head and the table, block and viewport-entity entries in the open's
// phase order: each reads without failure, its version is its mark's, and
// the names of its tables and blocks are those the DWG judge finds (the
// judge adds the standard records a drawing must have, so those may be
// missing from the file's own tables); header variables against the
// judge's values.
#include <cmath>
#include <functional>
#include <filesystem>

#include "dwgt_judge.h"
#include "dwgt_read.h"

namespace {

class DwgSamples : public DwgtLib {};

std::vector<std::string> SampleFiles(const std::string &dir) {
  std::vector<std::string> out;
  for (const auto &e : std::filesystem::directory_iterator(dir)) {
    std::string ext = e.path().extension().string();
    if (ext == ".dwg" || ext == ".DWG") out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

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
  std::vector<std::string> files = SampleFiles(dir);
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

struct HeaderVar {
  const char *name;
  std::function<std::vector<double>(const dwg_HeaderRecord &)> get;
  int16_t since = 0;                        // the first version code whose header holds it
};

#define HV(NAME, field, ...) {NAME, [](const dwg_HeaderRecord &h) { return std::vector<double>{(double)h.field}; }, __VA_ARGS__}
#define HP2(NAME, field, ...) {NAME, [](const dwg_HeaderRecord &h) { return std::vector<double>{h.field[0], h.field[1]}; }, __VA_ARGS__}
#define HP3(NAME, field, ...) \
  {NAME, [](const dwg_HeaderRecord &h) { return std::vector<double>{h.field[0], h.field[1], h.field[2]}; }, __VA_ARGS__}
#define HD(NAME, field) {NAME, [](const dwg_HeaderRecord &h) { return std::vector<double>{(double)h.field.day}; }}

const std::vector<HeaderVar> kHeaderVars = {
    HV("ANGBASE", angbase),     HV("ANGDIR", angdir),       HV("ATTMODE", attmode),
    HV("AUNITS", aunits),       HV("AUPREC", auprec),       HV("CHAMFERA", chamfera, 2),
    HV("CHAMFERB", chamferb, 2),   HV("DIMALT", dimalt, 1),       HV("DIMALTD", dimaltd, 1),
    HV("DIMALTF", dimaltf, 1),     HV("DIMASO", dimaso, 1),       HV("DIMASZ", dimasz),
    HV("DIMCEN", dimcen),       HV("DIMDLE", dimdle),       HV("DIMDLI", dimdli),
    HV("DIMEXE", dimexe),       HV("DIMEXO", dimexo),       HV("DIMGAP", dimgap, 4),
    HV("DIMLFAC", dimlfac, 1),     HV("DIMLIM", dimlim),       HV("DIMRND", dimrnd),
    HV("DIMSAH", dimsah, 3),       HV("DIMSCALE", dimscale),   HV("DIMSE1", dimse1),
    HV("DIMSE2", dimse2),       HV("DIMSHO", dimsho, 1),       HV("DIMSOXD", dimsoxd, 3),
    HV("DIMTAD", dimtad),       HV("DIMTFAC", dimtfac, 4),     HV("DIMTIH", dimtih),
    HV("DIMTIX", dimtix, 3),       HV("DIMTM", dimtm),         HV("DIMTOFL", dimtofl, 3),
    HV("DIMTOH", dimtoh),       HV("DIMTOL", dimtol),       HV("DIMTP", dimtp),
    HV("DIMTSZ", dimtsz),       HV("DIMTVP", dimtvp, 3),       HV("DIMTXT", dimtxt),
    HV("DIMZIN", dimzin),       HV("ELEVATION", elevation), HP3("EXTMAX", extmax),
    HP3("EXTMIN", extmin),      HV("FILLETRAD", filletrad), HV("FILLMODE", fillmode),
    HP3("INSBASE", insbase),    HV("LIMCHECK", limcheck),   HP2("LIMMAX", limmax),
    HP2("LIMMIN", limmin),      HV("LTSCALE", ltscale),     HV("LUNITS", lunits),
    HV("LUPREC", luprec),       HV("MAXACTVP", maxactvp, 4),   HV("MIRRTEXT", mirrtext, 2),
    HV("ORTHOMODE", orthomode), HV("PDMODE", pdmode),       HV("PDSIZE", pdsize),
    HV("PELEVATION", pelevation, 4), HP3("PEXTMAX", pextmax, 4),  HP3("PEXTMIN", pextmin, 4),
    HP3("PINSBASE", pinsbase, 4),  HV("PLIMCHECK", plimcheck, 4), HP2("PLIMMAX", plimmax, 4),
    HP2("PLIMMIN", plimmin, 4),    HV("PLINEGEN", plinegen, 4),   HV("PLINEWID", plinewid),
    HV("PSLTSCALE", psltscale, 4), HP3("PUCSORG", pucsorg, 4),    HP3("PUCSXDIR", pucsxdir, 4),
    HP3("PUCSYDIR", pucsydir, 4),  HV("QTEXTMODE", qtextmode), HV("REGENMODE", regenmode),
    HV("SHADEDGE", shadedge, 4),   HV("SHADEDIF", shadedif, 4),   HV("SKETCHINC", sketchinc),
    HV("SKPOLY", skpoly),       HV("SPLINESEGS", splinesegs, 2), HV("SPLINETYPE", splinetype, 3),
    HV("SURFTAB1", surftab1, 3),   HV("SURFTAB2", surftab2, 3),   HV("SURFTYPE", surftype, 3),
    HV("SURFU", surfu, 3),         HV("SURFV", surfv, 3),         HV("TEXTSIZE", textsize),
    HV("THICKNESS", thickness), HV("TILEMODE", tilemode, 4),   HV("TRACEWID", tracewid),
    HP3("UCSORG", ucsorg, 3),      HP3("UCSXDIR", ucsxdir, 3),    HP3("UCSYDIR", ucsydir, 3),
    HV("UNITMODE", unitmode, 4),   HV("USERR1", userr1),       HV("USERR5", userr5),
    HV("USRTIMER", usrtimer),   HV("VISRETAIN", visretain, 4), HV("WORLDVIEW", worldview, 3),
    HD("TDCREATE", tdcreate),   HD("TDUPDATE", tdupdate),
};

std::vector<double> Numbers(const std::string &text) {
  std::vector<double> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) {
    char *end = nullptr;
    double d = strtod(w.c_str(), &end);
    if (!end || *end) return {};
    out.push_back(d);
  }
  return out;
}

TEST_F(DwgSamples, HeaderVariablesAsTheJudgeReadsThem) {
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  std::vector<std::string> files = SampleFiles(dir);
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
