// The drawing-database builder, the shared checker and the ezdxf audit.
#include "dxw_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

// Prepares the libraries and the scratch folder but creates no model; a test has to call Make
// before New or any helper built on it.
void DxwDb::SetUp()
{
  msg_Init();
  ASSERT_EQ(dxf_RegisterWriterSet(0), 0);
  txl_RegisterDrawingDbSets(0);
  mda_Init(0);
  ASSERT_EQ(txl_InitDrawingDdf(0), 0);
  const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
  // The folder carries the suite and test name, so tests do not overwrite each other's files. It
  // is emptied here and not in TearDown, so the output of a failed run stays on disk.
  dir = std::string(ZV_BINARY_DIR) + "/dxf/out/" + t->test_suite_name() + "." + t->name();
  std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
}

void DxwDb::TearDown()
{
  // Goes through every id up to the maximum, so that models made through MakeModel under other ids
  // are deleted along with the main one.
  for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
  msg_Shutdown();
}

void DxwDb::Make(int version) { MakeModel(&hb, version, TXL_FORMAT_DXF, &model); }

// The block is handed over by address and stays reachable through txl_CurrentDrawingHeader, so it
// must outlive the use of the model. The new model becomes the current one, yet New and Save still
// work on the member model.
void DxwDb::MakeModel(txl_DrawingHeaderBlock *block, int version, int format, int *id)
{
  block->version = version;
  block->format = format;
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = txl_DrawingDdf;
  o.user_block = block;
  // A failed ASSERT leaves only this function; the calling test runs on unless it checks for the
  // failure itself.
  ASSERT_EQ(mda_CreateModel(MDA_CREATE_IN_MEMORY, &o, id), 0);
  mda_SetCurrentModel(*id);
  txl_DrawingHeader *h;
  ASSERT_EQ(mda_CreateEntity(0, *id, TXL_RT_HEADER, (void **)&h, &block->header), 0);
  txl_CurrentDrawingHeader = block;
  txl_InitDrawingHeader(0, h);
  Done(block->header);
}

// The record comes back open for writing: fill its fields, then call Done with the pointer stored
// in ptr.
void *DxwDb::New(DTF type, MDA_PTR *ptr)
{
  void *r = nullptr;
  EXPECT_EQ(mda_CreateEntity(0, model, type, &r, ptr), 0);
  // Only entity records have the prefix that this cast relies on; table, entry and dictionary
  // records must not pass through here.
  if (r && txl_IsEntityType(type)) {
    txl_EntityPrefix *e = (txl_EntityPrefix *)r;
    txl_InitEntityHeader(&e->eh);
    strcpy(e->eh.layer, "0");
    strcpy(e->eh.ltype, "BYLAYER");
    e->eh.colour = 256;
  }
  return r;
}

void DxwDb::Done(MDA_PTR ptr)
{
  EXPECT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ptr), 0);
}

void DxwDb::Str(void *record, char **field, const char *text)
{
  EXPECT_EQ(mda_StrDup(0, record, text, field), 0);
}

// Returns the n items for the caller to fill before Done. It sets the application count to 1 and
// replaces apps, so a second call on the same data does not add another application.
txl_XDataItem *DxwDb::XData(void *record, txl_ExtendedData *xd, int32_t n)
{
  xd->count = 1;
  EXPECT_EQ(mda_AllocMemory(0, record, sizeof(txl_XDataApp), &xd->apps), 0);
  txl_XDataApp *app = &xd->apps[0];
  strcpy(app->name, "ACAD");
  app->count = n;
  EXPECT_EQ(mda_AllocMemory(0, record, (uint32_t)n * sizeof(txl_XDataItem), &app->items), 0);
  return app->items;
}

// n selects both the record type and the name, so the order of names must follow the TXL_TBL_
// numbers. The empty slots 0 and 7 keep the rest in place: 9 gives DIMSTYLE.
MDA_PTR DxwDb::Table(int n, const std::vector<MDA_PTR> &entries)
{
  static const char *names[] = {"", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "VPORT", "",
                                "APPID", "DIMSTYLE", "BLOCK_RECORD"};
  MDA_PTR p;
  txl_TableRec *t = (txl_TableRec *)New(TXL_RT_TABLE(n), &p);
  strcpy(t->name, names[n]);
  t->count = (int32_t)entries.size();
  if (!entries.empty()) {
    EXPECT_EQ(mda_AllocMemory(0, t, (uint32_t)(entries.size() * sizeof(MDA_PTR)), &t->entries), 0);
    for (size_t i = 0; i < entries.size(); i++) mda_SetPtrField(p, entries[i], &t->entries[i]);
  }
  Done(p);
  return p;
}

// The line type is held by name, not by pointer; without an LTYPE entry of that name dxw_CheckFile
// reports it as not defined.
MDA_PTR DxwDb::LayerEntry(const char *name, int colour, const char *ltype)
{
  MDA_PTR p;
  txl_LayerEntry *e = (txl_LayerEntry *)New(TXL_RT_ENTRY(TXL_TBL_LAYER), &p);
  strcpy(e->p.name, name);
  e->colour = colour;
  strcpy(e->ltype, ltype);
  Done(p);
  return p;
}

MDA_PTR DxwDb::LtypeEntry(const char *name, const char *description)
{
  MDA_PTR p;
  txl_LtypeEntry *e = (txl_LtypeEntry *)New(TXL_RT_ENTRY(TXL_TBL_LTYPE), &p);
  strcpy(e->p.name, name);
  strcpy(e->description, description);
  e->alignment = 'A';
  Done(p);
  return p;
}

MDA_PTR DxwDb::StyleEntry(const char *name, int key, const char *font)
{
  MDA_PTR p;
  txl_StyleEntry *e = (txl_StyleEntry *)New(TXL_RT_ENTRY(TXL_TBL_STYLE), &p);
  strcpy(e->p.name, name);
  e->key = key;
  e->width = 1.0;
  e->last_height = 2.5;
  strcpy(e->font, font);
  Done(p);
  return p;
}

// The smallest set that resolves the defaults of New: entities lie on layer 0, and that layer uses
// CONTINUOUS.
void DxwDb::BasicTables()
{
  Table(TXL_TBL_LTYPE, {LtypeEntry("CONTINUOUS", "Solid line")});
  Table(TXL_TBL_LAYER, {LayerEntry("0", 7, "CONTINUOUS")});
  Table(TXL_TBL_STYLE, {StyleEntry("STANDARD", 1, "txt")});
}

MDA_PTR DxwDb::Line(const double a[3], const double b[3], const char *layer)
{
  MDA_PTR p;
  txl_LineRec *r = (txl_LineRec *)New(TXL_RT(TXL_FAM_LINE, 0), &p);
  // The size comes from the record's field, because a and b are plain pointers here in spite of
  // their [3].
  memcpy(r->start, a, sizeof r->start);
  memcpy(r->end, b, sizeof r->end);
  strcpy(r->p.eh.layer, layer);
  Done(p);
  return p;
}

// The text is read back even when the save fails, so check the returned status before relying on
// it.
MSG_ID DxwDb::Save(const char *name, std::string *text, int flags)
{
  std::string path = Path(name);
  MSG_ID st = txl_SaveDrawingFile(flags, model, path.c_str(), 0);
  *text = dxw_ReadFile(path);
  return st;
}

void DxwDb::Golden(const char *name, const std::string &text)
{
  std::string path = std::string(ZV_SOURCE_DIR) + "/dxf/tests/golden/" + name;
  // Any value of the variable, even an empty one, rewrites the expected file and compares nothing.
  if (getenv("DXW_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  // Compared inside EXPECT_TRUE so that a mismatch prints the two paths and not both whole files.
  // A missing expected file reads as empty and fails against any saved text.
  EXPECT_TRUE(dxw_ReadFile(path) == text) << "differs from " << path << " (written to "
                                      << Path(name) << ")";
}

// Pairs the lines as code and value. Codes lose their padding in atoi, while values keep theirs,
// as in "    12". A last line without CR LF or without a partner is dropped, which is why
// dxw_CheckFile tests for both first.
std::vector<std::pair<int, std::string>> dxw_Groups(const std::string &text)
{
  std::vector<std::pair<int, std::string>> out;
  size_t pos = 0;
  std::vector<std::string> lines;
  while (pos < text.size()) {
    size_t e = text.find("\r\n", pos);
    if (e == std::string::npos) break;
    lines.push_back(text.substr(pos, e - pos));
    pos = e + 2;
  }
  for (size_t i = 0; i + 1 < lines.size(); i += 2)
    out.emplace_back(atoi(lines[i].c_str()), lines[i + 1]);
  return out;
}

// The result includes start and stops just before end. Without end it runs to the end of the text;
// without start it is empty.
std::string dxw_Slice(const std::string &text, const std::string &start, const std::string &end)
{
  size_t a = text.find(start);
  if (a == std::string::npos) return "";
  size_t b = text.find(end, a + start.size());
  return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

static std::string dxw__Trim(const std::string &s)
{
  size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a);
}

// Returns an empty string for a good file. Faults in the line structure return at once, since the
// pairing into groups depends on it; later faults are collected into one message. Names and
// references are gathered first and looked up after the loop, because a reference may point to a
// record further down.
std::string dxw_CheckFile(const std::string &text)
{
  std::string err;
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return "no CR LF at the end";
  size_t lf = 0, crlf = 0;
  for (size_t i = 0; i < text.size(); i++)
    if (text[i] == '\n') {
      lf++;
      if (i > 0 && text[i - 1] == '\r') crlf++;
    }
  if (lf != crlf) return "a line ends without CR LF";
  if (lf % 2) return "an odd number of lines";
  auto g = dxw_Groups(text);
  if (g.empty() || g.back() != std::make_pair(0, std::string("EOF"))) return "EOF is not last";
  bool v13 = false;
  std::vector<std::string> sections;
  std::set<long> handles;
  // Stays -1 when the header has no $HANDSEED, so that every handle in the file is then reported.
  long seed = -1;
  std::set<std::string> layers, ltypes, blocks;
  std::vector<std::pair<std::string, std::string>> uses;  // (kind, name)
  std::vector<long> refs;
  std::string section, table, entity, var;
  for (size_t i = 0; i < g.size(); i++) {
    int c = g[i].first;
    const std::string &v = g[i].second;
    if (c == 0) {
      entity = v;
      // The section name stands in the group 2 after SECTION, so it is read ahead here; the groups
      // that follow are judged by it.
      if (v == "SECTION" && i + 1 < g.size() && g[i + 1].first == 2) {
        section = g[i + 1].second;
        sections.push_back(section);
      }
      if (v == "TABLE" && i + 1 < g.size()) table = g[i + 1].second;
      continue;
    }
    // Header values are skipped after this, otherwise the group 5 of $HANDSEED would count as the
    // handle of a record.
    if (section == "HEADER") {
      if (c == 9) var = v;
      if (var == "$ACADVER" && c == 1) v13 = v == "AC1012";
      if (var == "$HANDSEED" && c == 5) seed = strtol(v.c_str(), nullptr, 16);
      continue;
    }
    // A DIMSTYLE entry has its handle in group 105 and uses group 5 for something else. Handles
    // are compared as numbers, so 0A and A are the same one.
    if ((c == 5 && entity != "DIMSTYLE") || c == 105) {
      long h = strtol(v.c_str(), nullptr, 16);
      if (!handles.insert(h).second) err += "handle " + dxw__Trim(v) + " twice; ";
    }
    if (c == 2 && section == "TABLES" && entity == "LAYER") layers.insert(v);
    if (c == 2 && section == "TABLES" && entity == "LTYPE") ltypes.insert(v);
    if (c == 2 && section == "BLOCKS" && entity == "BLOCK") blocks.insert(v);
    if (c == 6 && (entity == "LAYER" || section == "ENTITIES" || section == "BLOCKS"))
      uses.emplace_back("line type", v);
    if (c == 8 && section != "TABLES") uses.emplace_back("layer", v);
    if (c == 2 && (entity == "INSERT" || entity == "DIMENSION")) uses.emplace_back("block", v);
    // Each of these groups must name a handle found in the file; a null reference written as 0
    // therefore counts as unresolved.
    if (c == 330 || c == 340 || c == 350 || c == 360 || c == 1005)
      refs.push_back(strtol(v.c_str(), nullptr, 16));
  }
  // The whole list must match, so a missing, extra or repeated section gives the same message as a
  // wrong order.
  std::vector<std::string> want = {"HEADER", "TABLES", "BLOCKS", "ENTITIES"};
  if (v13) want = {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};
  if (sections != want) err += "sections out of order; ";
  // The seed must be greater than the highest handle: with 2F in use, 30 passes and 2F fails. The
  // message gives the handle in decimal, here 47.
  for (long h : handles)
    if (seed <= h) err += "$HANDSEED not above handle " + std::to_string(h) + "; ";
  for (auto &u : uses) {
    const std::set<std::string> &s = u.first == "layer" ? layers : u.first == "block" ? blocks : ltypes;
    // These two names need no table entry.
    if (u.second == "BYLAYER" || u.second == "BYBLOCK") continue;
    if (!s.count(u.second)) err += u.first + " " + u.second + " not defined; ";
  }
  for (long r : refs)
    if (!handles.count(r)) err += "reference " + std::to_string(r) + " unresolved; ";
  return err;
}

// Three outcomes: "skip" when no interpreter has ezdxf, an empty string when the audit passes,
// otherwise its report. The search for ezdxf runs once per process.
std::string dxw_AuditWithEzdxf(const std::string &path)
{
  static int have = -1;
  if (have < 0)
    have = system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0 ||
                   system("python3 -c 'import ezdxf' >/dev/null 2>&1") == 0
               ? 1 : 0;
  if (!have) return "skip";
  std::string script = std::string(ZV_SOURCE_DIR) + "/dxf/tests/ezdxf_audit.py";
  std::string out = path + ".audit";
  // Tries the interpreters in the same order as the check above. The paths stand in single quotes,
  // so they must not contain one.
  std::string cmd = "( /usr/bin/python3 -c 'import ezdxf' 2>/dev/null && P=/usr/bin/python3 || P=python3; $P '" +
                    script + "' '" + path + "' ) >'" + out + "' 2>&1";
  int rc = system(cmd.c_str());
  std::string report;
  if (FILE *f = fopen(out.c_str(), "rb")) {
    char b[4096];
    size_t n;
    while ((n = fread(b, 1, sizeof b, f)) > 0) report.append(b, n);
    fclose(f);
  }
  // The exit status alone decides: output of a passing audit is dropped, and a failure without
  // output still yields a text.
  return rc == 0 ? "" : report.empty() ? "auditor failed" : report;
}

// GTEST_SKIP returns from this function only, so statements after the call in the test still run.
void dxw_ExpectGoodFile(const std::string &path, const std::string &text)
{
  EXPECT_EQ(dxw_CheckFile(text), "") << path;
  std::string audit = dxw_AuditWithEzdxf(path);
  if (audit == "skip") {
    // Under CI the judge must be there (.ci/run installs it); elsewhere
    // the test says plainly that the audit did not run.
    const char *ci = getenv("CI");
    if (ci && *ci)
      ADD_FAILURE() << "python3-ezdxf is not installed: the independent audit of " << path
                    << " cannot run under CI";
    else
      GTEST_SKIP() << "python3-ezdxf is not installed; the independent audit of " << path
                   << " is skipped";
    return;
  }
  EXPECT_EQ(audit, "") << path;
}

// Binary mode keeps the CR LF pairs that the checker counts. A file that cannot be opened gives
// the same empty string as an empty one.
std::string dxw_ReadFile(const std::string &path)
{
  std::string s;
  if (FILE *f = fopen(path.c_str(), "rb")) {
    char b[65536];
    size_t n;
    while ((n = fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
    fclose(f);
  }
  return s;
}

int dxw_Count(const std::string &text, const std::string &what)
{
  int n = 0;
  // Moves on by one character, so matches may overlap: two RAY lines in a row share a CR LF, and a
  // search for the name with CR LF on both sides still finds both.
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
  return n;
}

// skip passes over that many records of the name. BLOCKS comes before ENTITIES, so members of
// blocks are counted first. An empty result can mean no such record, no such group or an empty
// value.
std::string dxw_GroupOf(const std::string &text, const std::string &name, int code, int skip)
{
  auto g = dxw_Groups(text);
  for (size_t i = 0; i < g.size(); i++) {
    if (g[i].first != 0 || g[i].second != name) continue;
    if (skip-- > 0) continue;
    for (size_t j = i + 1; j < g.size() && g[j].first != 0; j++)
      if (g[j].first == code) return g[j].second;
    return "";
  }
  return "";
}

std::vector<int> dxw_CodesOf(const std::string &text, const std::string &name, int skip)
{
  auto g = dxw_Groups(text);
  std::vector<int> out;
  for (size_t i = 0; i < g.size(); i++) {
    // skip goes down only for records of the right name, since the earlier conditions end the test
    // for others. With skip 1 the first match is passed over and the second one taken.
    if (g[i].first != 0 || g[i].second != name || skip-- > 0) continue;
    for (size_t j = i + 1; j < g.size() && g[j].first != 0; j++) out.push_back(g[j].first);
    break;
  }
  return out;
}
