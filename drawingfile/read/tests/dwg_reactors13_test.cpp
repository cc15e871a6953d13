// Release-13 table records and control objects that carry reactors, as
// the files of other programs do (a DIMSTYLE has one for each DIMENSION
// that uses it): the handle data of each hold its owner, its reactors,
// then its extension dictionary and its own references.  The reactors
// name records of the kinds a LAYER's line type and a DIMSTYLE's text
// style call for, so a reader that took one for a reference would read
// another record in silence; a count of 300 is written whole (a BL of 32
// bits).  Every record reads back as the record it was written from:
// reactors on the LAYERs and the DIMSTYLE alone, and on every table
// record and control object.
#include <sstream>

#include "dwgt_judge.h"
#include "dwgt_r13drawing.h"
#include "dwgt_read.h"

namespace reactors13 {

class DwgReactors13 : public DwgtLib {
 protected:
  DwgtScratch scratch;
};

uint64_t Value(const dwg_Handle &h) { return dwg_HandleValue(&h); }

// Whether the records read are those written, byte for byte.
template <typename R>
bool Same(const std::vector<R> &got, const std::vector<R> &want) {
  return got.size() == want.size() && (got.empty() || memcmp(got.data(), want.data(), got.size() * sizeof(R)) == 0);
}

TEST_F(DwgReactors13, TableRecordsWithReactorsReadTheirOwnReferences) {
  const struct {
    uint32_t reactors;
    std::vector<uint16_t> types;  // that carry them (none: every table record and control object)
  } rows[] = {{3, {51, 69}}, {1, {}}, {4, {}}, {300, {}}};
  for (const auto &row : rows) {
    SCOPED_TRACE(std::to_string(row.reactors) + (row.types.empty() ? " on every record" : " on LAYERs, DIMSTYLEs"));
    DwgtR13Drawing d;
    d.reactors = row.reactors;
    d.reactor_types = row.types;
    DwgtFileSlot f(scratch.Write("reactors13.dwg", d.Build()));
    DwgtRead r = DwgtReadPhases(f.slot);
    ASSERT_EQ(r.failed, "") << "error " << r.code << " at " << r.offset;
    // The references the reactors would have stood for.
    ASSERT_EQ(r.layers.size(), 3u);
    for (size_t i = 0; i < 3; i++) EXPECT_EQ(Value(r.layers[i].linetype), Value(d.layers[i].linetype)) << d.layers[i].name;
    ASSERT_EQ(r.dimstyles.size(), 1u);
    EXPECT_EQ(Value(r.dimstyles[0].dimtxsty), H_ROMANS);
    const bool same[] = {Same(r.layers, d.layers), Same(r.dimstyles, d.dimstyles), Same(r.blocks, d.blocks),
                         Same(r.ltypes, d.ltypes),  Same(r.styles, d.styles),       Same(r.views, d.views),
                         Same(r.ucs, d.ucs),        Same(r.vports, d.vports),       Same(r.appids, d.appids)};
    const char *tables[] = {"LAYER", "DIMSTYLE", "BLOCK_HEADER", "LTYPE", "STYLE", "VIEW", "UCS", "VPORT", "APPID"};
    for (size_t t = 0; t < 9; t++) EXPECT_TRUE(same[t]) << tables[t];
    ASSERT_EQ(r.vport_entities.size(), 2u);
    EXPECT_EQ(Value(r.vport_entities[1].entity), H_VIEWPORT2);
    EXPECT_EQ(r.cuts, 0u);
  }
}

// The DWG judge reads the same files, reactors on the LAYERs and the
// DIMSTYLE alone and 300 on every record, with each LAYER's line type and
// the DIMSTYLE's text style as the readers read them.
TEST_F(DwgReactors13, TheJudgeReadsTheReferencesAlike) {
  for (const std::vector<uint16_t> &types : {std::vector<uint16_t>{51, 69}, std::vector<uint16_t>{}}) {
    DwgtR13Drawing d;
    d.reactors = types.empty() ? 300 : 3;
    d.reactor_types = types;
    std::string path = scratch.Write("judged13.dwg", d.Build());
    DwgtJudge j = DwgtRunJudge(path);
    DWGT_NEED_JUDGE(j);
    ASSERT_EQ(j.status, 0);
    DwgtFileSlot f(path);
    DwgtRead r = DwgtReadPhases(f.slot);
    ASSERT_EQ(r.failed, "") << "error " << r.code << " at " << r.offset;
    // The judge's records, "record TABLE NAME KEY=VALUE ...": each table's
    // line types or text style in file order.
    std::string cmd = "node '" + std::string(ZV_SOURCE_DIR) + "/scripts/judges/dwg_judge.mjs' --records '" + path +
                      "' 2>/dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string text;  // its texts may hold NULs
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    pclose(p);
    std::map<std::string, std::string> theirs;  // "LAYER" -> "CONTINUOUS;DASHED;TEXTLT;"
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) {
      if (l.rfind("record ", 0) != 0) continue;
      for (const char *key : {" lineType=", " DIMTXSTY="}) {
        size_t at = l.find(key);
        if (at == std::string::npos) continue;
        std::string value = l.substr(at + strlen(key));
        theirs[l.substr(7, l.find(' ', 7) - 7)] += value.substr(0, value.find(' ')) + ";";
      }
    }
    std::string ours;
    for (const dwg_LayerRecord &l : r.layers)
      for (const dwg_LtypeRecord &t : d.ltypes)
        if (Value(t.handle) == Value(l.linetype)) ours += std::string(t.name) + ";";
    EXPECT_EQ(theirs["LAYER"], ours);
    EXPECT_EQ(theirs["DIMSTYLE"], std::to_string(Value(r.dimstyles[0].dimtxsty)) + ";");
  }
}

}  // namespace reactors13
