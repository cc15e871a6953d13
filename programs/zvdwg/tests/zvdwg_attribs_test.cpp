// Inserts with attributes end to end: a drawing of one block TAG placed
// with ATTRIBs, read in (more ATTRIBs on one INSERT than a Kavro element
// holds told once per INSERT, the rest filed) and its model written out and
// read back, each instance's attributes coming back as they went.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "zvdwg_trip5.h"

namespace {

// A version-12 drawing of one block TAG (a LINE and four ATTDEFs, NO,
// SIZE, NOTE and PART) placed once per entry of `attribs`, that INSERT with
// so many ATTRIBs (the four tags in turn, then T4, T5, ...; values of the
// INSERT's own), every entity with a handle; the INSERTs' handles, in
// order, into *handles.  The first INSERT places `columns` copies in a row.
std::string TagDrawing(const std::vector<int> &attribs, std::vector<std::string> *handles, int columns = 1) {
  std::string d;
  int h = 0x20;
  auto put = [&d](int code, const std::string &value) {
    char c[8];
    snprintf(c, sizeof c, "%3d\n", code);
    d += c + value + "\n";
  };
  auto handle = [&h] {
    char s[16];
    snprintf(s, sizeof s, "%X", h++);
    return std::string(s);
  };
  const char *const tags[4] = {"NO", "SIZE", "NOTE", "PART"};
  auto tag = [&tags](int k) { return k < 4 ? std::string(tags[k]) : "T" + std::to_string(k); };
  auto text = [&](const char *kind, const std::string &t, const std::string &value, double x, double y) {
    put(0, kind), put(5, handle()), put(8, "0");
    put(10, std::to_string(x)), put(20, std::to_string(y)), put(30, "0.0"), put(40, "0.25");
    put(1, value);
    if (kind[3] == 'D') put(3, t + "?");
    put(2, t), put(70, "0");
  };
  size_t all = 0;
  for (int n : attribs) all += (size_t)n + 2;
  put(0, "SECTION"), put(2, "HEADER");
  put(9, "$ACADVER"), put(1, "AC1009");
  put(9, "$HANDLING"), put(70, "1");
  char seed[16];
  snprintf(seed, sizeof seed, "%zX", (size_t)0x20 + 8 + all);
  put(9, "$HANDSEED"), put(5, seed);
  put(0, "ENDSEC");
  put(0, "SECTION"), put(2, "TABLES");
  put(0, "TABLE"), put(2, "LAYER"), put(70, "1");
  put(0, "LAYER"), put(2, "0"), put(70, "0"), put(62, "7"), put(6, "CONTINUOUS");
  put(0, "ENDTAB"), put(0, "ENDSEC");
  put(0, "SECTION"), put(2, "BLOCKS");
  put(0, "BLOCK"), put(5, handle()), put(8, "0"), put(2, "TAG"), put(70, "2");
  put(10, "0.0"), put(20, "0.0"), put(30, "0.0"), put(3, "TAG");
  put(0, "LINE"), put(5, handle()), put(8, "0");
  put(10, "0.0"), put(20, "0.0"), put(30, "0.0"), put(11, "2.0"), put(21, "1.0"), put(31, "0.0");
  for (int k = 0; k < 4; k++) text("ATTDEF", tag(k), "", 0, -0.5 * (k + 1));
  put(0, "ENDBLK"), put(5, handle()), put(8, "0");
  put(0, "ENDSEC");
  put(0, "SECTION"), put(2, "ENTITIES");
  for (size_t i = 0; i < attribs.size(); i++) {
    const double x = (double)(i % 50) * 4, y = (double)(i / 50) * 4;
    handles->push_back(handle());
    put(0, "INSERT"), put(5, handles->back()), put(8, "0"), put(66, "1"), put(2, "TAG");
    put(10, std::to_string(x)), put(20, std::to_string(y)), put(30, "0.0");
    if (i == 0 && columns > 1) put(70, std::to_string(columns)), put(44, "3.0");
    for (int k = 0; k < attribs[i]; k++)
      text("ATTRIB", tag(k), tag(k) + "-" + std::to_string(i), x, y - 0.5 * (k % 4 + 1));
    put(0, "SEQEND"), put(5, handle()), put(8, "0");
  }
  put(0, "ENDSEC"), put(0, "EOF");
  return d;
}

// Each ditto of a filed model, in the model's order, with its user
// attributes: (number, text) in the order the model lists them.
std::vector<std::vector<std::pair<long, std::string>>> DittoAttributes(const kvm::Model &m) {
  std::map<long, std::vector<std::pair<long, std::string>>> of;
  for (size_t i = 0; i < m.attributes[0].size(); i++) {
    const kvm::Element *a = m.Find(m.attributes[2][i]);
    const long at = a ? a->Word(5) : 0;
    of[m.attributes[0][i]].push_back({m.attributes[1][i], a ? a->Text(at + 4, a->Word(at + 3)) : "?"});
  }
  std::vector<std::vector<std::pair<long, std::string>>> out;
  for (const kvm::Element &e : m.elements)
    if (e.itype == 1050) out.push_back(of[e.ptr]);
  return out;
}

// zvdwg on one entry of the trip's folder, which must succeed: what it
// said (standard output and error, the printer's breaks made blanks).
std::string RunOk(const trip5::Trip &t, const char *direction, const std::string &model, const std::string &file,
                  const std::string &config, const char *type = "DXF") {
  const ZvdwgOutcome o = t.Run(direction, {{model, file}}, config, type);
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  return zvdwg_Flat(o.out + o.err);
}

// The TAG drawing of `attribs` (TagDrawing) as file, filed as model by a
// run that must succeed: each ditto's attributes, and the sample's
// configuration into *cfg.
std::vector<std::vector<std::pair<long, std::string>>> FiledTags(const trip5::Trip &t, const std::vector<int> &attribs,
                                                                 const std::string &model, const std::string &file,
                                                                 std::string *cfg) {
  std::vector<std::string> handles;
  zvdwg_WriteFile(t.Dxf(file), TagDrawing(attribs, &handles));
  *cfg = zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg");
  RunOk(t, "INPUT", model, file, *cfg);
  return DittoAttributes(t.Model(model));
}

// An INSERT of more ATTRIBs than an element holds: the ditto keeps the
// first 128 as its user attributes, every ATTRIB's text is filed, and the
// rest are told once for that INSERT, with its block, handle and drawing
// file and their count (an array's copies each keep the same 128, and
// are told as one); the store is not asked to take one more, so neither
// its refusal nor an internal error is said for each.  The drawing's
// other INSERT keeps its two.  35,000 ATTRIBs once wrote two lines each
// (a log of 70 MB); now the run's messages are a few lines and its time
// is bounded.
TEST(ZvdwgAttributes, AttributesPastAnElementsRoomAreToldOncePerInsert) {
  struct Row {
    int attribs, copies;
    size_t refused;
  } rows[] = {{129, 1, 1}, {35000, 1, 34872}, {130, 3, 2}};
  for (const Row &row : rows) {
    SCOPED_TRACE(std::to_string(row.attribs) + " ATTRIBs, " + std::to_string(row.copies) + " copies");
    trip5::Trip t("attribs");
    std::vector<std::string> handles;
    zvdwg_WriteFile(t.Dxf("many.dxf"), TagDrawing({row.attribs, 2}, &handles, row.copies));
    const ZvdwgOutcome o = t.Run("INPUT", {{"MANY", "many.dxf"}}, zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg"));
    ASSERT_FALSE(o.timed_out);
    EXPECT_LT(o.seconds, 30.0);
    const std::string said = zvdwg_Flat(o.out + o.err);
    EXPECT_EQ(o.code, 0) << said;
    const std::string log = zvdwg_Flat(zvdwg_ReadFile(t.dir + "/zvdwg.log"));
    for (const std::string &text : {said, log}) {
      EXPECT_EQ(text.find("internal error"), std::string::npos) << text.substr(0, 2000);
      EXPECT_EQ(text.find("attribute refused"), std::string::npos) << text.substr(0, 2000);
      EXPECT_LT(text.size(), 4000u) << text.substr(0, 2000);
    }
    trip5::ExpectOnce(said, "The INSERT entity of block TAG with handle " + handles[0] + " in the drawing file ");
    trip5::ExpectOnce(said, "many.dxf has " + std::to_string(row.refused) +
                                " ATTRIB entities more than the 128 attributes a KAVRO element holds: they are "
                                "not filed as attributes, only as their texts.");
    const kvm::Model m = t.Model("MANY");
    const auto dittos = DittoAttributes(m);
    ASSERT_EQ(dittos.size(), (size_t)row.copies + 1);
    for (int k = 0; k < row.copies; k++) {
      EXPECT_EQ(dittos[(size_t)k].size(), 128u);
      EXPECT_EQ(dittos[(size_t)k].back().second, "TAG_T127_TEXT_T127-0") << "the 128th kept";
    }
    EXPECT_EQ(dittos.back().size(), 2u);
    size_t texts = 0;
    for (const kvm::Element &e : m.elements) texts += e.itype == 1400;
    EXPECT_EQ(texts, (size_t)(row.attribs * row.copies) + 2) << "every ATTRIB's text";
  }
}

// An INSERT larger than a whole model (its ATTRIBs' texts alone fill one)
// is passed over: told with its block, the drawing file and its handle,
// and counted in the drawing's summary, which names the same handle; the
// drawing's other INSERTs are filed.
TEST(ZvdwgAttributes, AnInsertLargerThanAModelIsNamedAndCounted) {
  trip5::Trip t("attribsbig");
  std::vector<std::string> handles;
  zvdwg_WriteFile(t.Dxf("big.dxf"), TagDrawing({2, 400, 3}, &handles));
  zvdwg_WriteFile(t.dir + "/cfg.txt", zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg"));
  zvdwg_WriteFile(t.dir + "/list.txt", "config_file:\n  config_file_name = \"cfg.txt\";\ndirection_trans:\n"
                                       "  dir = \"INPUT\";\n  overwrite = \"YES\";\n  file_type = \"DXF\";\n"
                                       "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"BIG\", \"big.dxf\"};\n");
  ZvdwgRun r;
  r.dir = t.dir;
  r.args = {"list.txt"};
  r.store = t.dir + "/store";
  r.in_child = [] { return setenv("KAVRO_MAX_ELEMENTS", "300", 1); };
  const ZvdwgOutcome o = zvdwg_Run(r);
  const std::string said = zvdwg_Flat(o.out + o.err) + zvdwg_Flat(zvdwg_ReadFile(t.dir + "/zvdwg.log"));
  EXPECT_EQ(o.code, 0) << said;
  EXPECT_NE(said.find("Insert larger than a maximum KAVRO model, insert will not be processed. Block - TAG "
                      "Drawing file - zelvar/dxf/big.dxf Handle - " + handles[1] + " "),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("1 Insert entities of the drawing file zelvar/dxf/big.dxf were not translated -- each is "
                      "larger than a whole model (the first: handle " + handles[1] + ")."),
            std::string::npos)
      << said;
  // The model filled at the large INSERT: the first INSERT lies in the
  // first part, the third in the next.
  std::vector<size_t> kept;
  for (const auto &[suffix, path] : trip5::FiledOf(t, "BIG"))
    for (const auto &ditto : DittoAttributes(trip5::ReadFiled(path).m)) kept.push_back(ditto.size());
  EXPECT_EQ(kept, (std::vector<size_t>{2, 3}));
}

// Each ATTRIB read takes the next number of the run's running count, and
// the translators pass over an attribute of number 32766 as a mark of
// their own (a view's or detail's name, a clip frame): a drafter's
// attribute that took it was left out of every file written, without a
// word.  The drawing's first INSERT runs the count up to it (128 of its
// ATTRIBs kept, every one counted); the second INSERT's two attributes,
// numbered about 32766, are written out and come back.
TEST(ZvdwgAttributes, NoAttributeTakesTheNumberOfTheTranslatorsMarks) {
  trip5::Trip t("attribmark");
  std::string cfg;
  const auto sent = FiledTags(t, {32765, 2}, "MARK", "mark.dxf", &cfg);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(sent.size(), 2u);
  ASSERT_EQ(sent[1].size(), 2u);
  EXPECT_NE(sent[1][0].first, 32766);
  EXPECT_NE(sent[1][1].first, 32766);
  EXPECT_LE(sent[1][0].first, 32767) << "the count came up to the mark's number";
  RunOk(t, "OUTPUT", "MARK", "mark.dxf", cfg);
  RunOk(t, "INPUT", "BACK", "mark.dxf", cfg);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(DittoAttributes(t.Model("BACK")), sent);
}

// The ATTDEFs of each block of a DXF file written (by block name), and
// those outside every block.
std::map<std::string, size_t> AttdefsByBlock(const std::string &dxf) {
  std::map<std::string, size_t> out;
  std::string line, code, block;
  bool in = false, named = false;
  std::istringstream s(dxf);
  while (std::getline(s, code) && std::getline(s, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const int c = atoi(code.c_str());
    if (c == 0 && line == "BLOCK") in = true, named = false;
    else if (c == 0 && line == "ENDBLK") in = false;
    else if (c == 2 && in && !named) block = line, named = true;
    else if (c == 0 && line == "ATTDEF") out[in ? block : "(none)"]++;
  }
  return out;
}

// The drawing of block TAG placed 600 times with its four ATTRIBs, filed,
// written out in each format and read back: every ditto comes back with
// its attributes, number and text, in order.  The block written holds an
// ATTDEF for each default value its instances' attributes give (the
// number and the text of each), so 2,400 here: the block's list grows
// while the instances are written, and none of them is lost or lies
// outside the block.
TEST(ZvdwgAttributes, EachInstancesAttributesComeBackFromEveryFormat) {
  trip5::Trip t("attribtrip");
  std::string cfg;
  const auto sent = FiledTags(t, std::vector<int>(600, 4), "TAGS", "tags.dxf", &cfg);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(sent.size(), 600u);
  ASSERT_EQ(sent[599].size(), 4u);
  EXPECT_EQ(sent[599][3].second, "TAG_PART_TEXT_PART-599");
  const struct {
    const char *type, *version, *file;
  } formats[] = {{"DXF", "12", "back12.dxf"}, {"DXF", "13", "back13.dxf"}, {"DWG", "12", "back12.dwg"},
                 {"DWG", "13", "back13.dwg"}};
  for (const auto &f : formats) {
    SCOPED_TRACE(f.file);
    std::string config = cfg;
    const size_t at = config.find("file_version");
    ASSERT_NE(at, std::string::npos);
    config.replace(at, config.find(';', at) - at, std::string("file_version = \"") + f.version + "\"");
    RunOk(t, "OUTPUT", "TAGS", f.file, config, f.type);
    if (f.type[1] == 'X') {
      const std::map<std::string, size_t> attdefs = AttdefsByBlock(zvdwg_ReadFile(t.Dxf(f.file)));
      EXPECT_EQ(attdefs, (std::map<std::string, size_t>{{"TAG", 2400}})) << trip5::Show(attdefs);
    }
    const std::string said = RunOk(t, "INPUT", "BACK", f.file, cfg, f.type);
    if (HasFailure()) return;
    EXPECT_EQ(said.find("ATTDEF"), std::string::npos) << said;
    EXPECT_EQ(DittoAttributes(t.Model("BACK")), sent);
  }
}

}  // namespace
