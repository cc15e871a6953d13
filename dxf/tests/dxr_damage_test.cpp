// Damaged and hostile files: each is reported with the file (and the line
// where the DXF data goes wrong) and fails or reads incomplete; a fixture
// cut at every line and with a byte changed in every line reads without
// a fault under the sanitizers, and the model never holds a half-made
// record.
#include <cstring>
#include <random>
#include <sys/stat.h>

#include "dxr_fixture.h"
#include "toolkit/msg/msg.h"

namespace {

int g_records;

MSG_ID CountRecord(MDA_PTR, void *record)
{
  g_records++;
  // A table's entries reach the callback through the table record.
  if (DTF_FAMILY(((txl_RecordHeader *)record)->type) == TXL_FAM_TABLE) {
    g_records += ((txl_TableRec *)record)->count;
    return 0;
  }
  // Every record handed over is whole: its texts end inside their fields.
  const txl_EntityPrefix *e = (const txl_EntityPrefix *)record;
  if (strnlen(e->handle, sizeof e->handle) == sizeof e->handle ||
      strnlen(e->eh.layer, sizeof e->eh.layer) == sizeof e->eh.layer ||
      strnlen(e->eh.ltype, sizeof e->eh.ltype) == sizeof e->eh.ltype)
    ADD_FAILURE() << "a text runs past its field";
  return 0;
}

// LINE read by the frame alone (common groups, the rest passed over).
MSG_ID CommonOnly(MDA_PTR *out)
{
  void *r;
  MSG_ID st = dxf__NewItem(TXL_RT(TXL_FAM_LINE, 0), DXR_CTX_E, &r);
  if (st) return st;
  txl_EntityPrefix *e = (txl_EntityPrefix *)r;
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
    if (dxf__CommonGroup(code, e, &mask, &hmask, &st)) {
      if (st) {
        dxf__DropItem(r);
        return st;
      }
    } else if (dxf__OtherGroup(code)) {
      dxf__DropItem(r);
      return DXR_POSTED;
    }
  }
  return dxf__FinishEntity(e, mask, hmask, out);
}

struct Damage : DxrTest {
  dxf_EntityReader saved = nullptr;
  void SetUp() override
  {
    DxrTest::SetUp();
    saved = dxf_EntityKinds[0].read;
    dxf_EntityKinds[0].read = CommonOnly;
  }
  void TearDown() override
  {
    dxf_EntityKinds[0].read = saved;
    DxrTest::TearDown();
  }
  // A fresh drawing database; the load; the records in it afterwards
  // are exactly those handed to the callback.
  MSG_ID Try(const std::string &path, std::string *err, int flags = 0)
  {
    for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
    MakeDrawing(MDA_CREATE_IN_MEMORY);
    g_records = 0;
    MSG_ID st = LoadCapturing(path, err, flags, CountRecord);
    EXPECT_EQ(RecordCount(), 1 + g_records);
    return st;
  }
};

const char kFixture[] =
    "999\nfixture of every part the reader knows\n"
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$EXTMIN\n 10\n-1.5\n 20\n2.5E3\n"
    " 30\n0.0\n  9\n$TDCREATE\n 40\n2451545.034\n  9\n$CLAYER\n  8\nWALLS\n  9\n$ATTMODE\n 70\n2\n"
    "  9\n$HANDSEED\n  5\n2F\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nCLASSES\n  0\nCLASS\n  1\nX\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n  5\n2\n 70\n1\n  0\nLAYER\n  2\nWALLS\n"
    " 70\n0\n 62\n3\n  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nB\n 70\n0\n 10\n0\n 20\n0\n"
    "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n  0\nENDBLK\n  8\n0\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  5\n1A\n  8\nWALLS\n  6\nDASHED\n 62\n1\n 39\n2.0\n 10\n0\n 20\n0\n 11\n5\n 21\n5\n"
    "1001\nAPP\n1000\nsome text\n1010\n1\n1020\n2\n1030\n3\n1070\n7\n1005\n1B\n"
    "  0\nLINE\n  5\n1B\n  8\n0\n210\n0\n220\n0\n230\n1\n"
    "999\na comment\n"
    "  0\nCIRCLE\n  8\n0\n 10\n1\n 20\n1\n 40\n2\n"
    "  0\nLINE\n  5\n1A\n  8\n0\n"
    "  0\nENDSEC\n"
    "  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  5\nC\n  3\nA\n350\nD\n  0\nENDSEC\n"
    "  0\nEOF\n";

TEST_F(Damage, TheFixtureReadsWhole) {
  std::string err;
  EXPECT_EQ(Try(Write("whole.dxf", kFixture), &err, TXL_LOAD_KEEP_HANDLES), 0) << err;
  // The LAYER table with its entry, the block with its LINE, four entities,
  // the dictionary.
  EXPECT_EQ(g_records, 9);
  EXPECT_EQ(Block()->version, 12);
  EXPECT_EQ(Header()->attmode, 2);
}

TEST_F(Damage, EachDamageIsReported) {
  std::string fix = kFixture;
  std::string head = "  0\nSECTION\n  2\nHEADER\n  9\n$CLAYER\n  8\n";
  std::mt19937 rng(31);
  std::string noise;
  for (int i = 0; i < 4000; i++) noise += (char)(rng() & 0xff);
  struct Case {
    const char *name;
    std::string text;
    MSG_ID id;
    const char *says;
  } cases[] = {
    {"cut_mid_line", fix.substr(0, fix.find("2451545.034") + 4), DXR_UNEXPECTED_EOF,
     "ends at line 22 before its EOF group"},
    {"date_not_a_number", fix.substr(0, fix.find("2451545.034")) + "2451545.O34" +
                              fix.substr(fix.find("2451545.034") + 11),
     DXR_BAD_DECIMAL, "The DXF file date_not_a_number holds at line 22 '2451545.O34'"},
    {"code_abc", head + "0\nabc\n0\nENDSEC\n0\nEOF\n", DXR_BAD_INTEGER,
     "The DXF file code_abc holds at line 9 'abc', which is not an integer"},
    {"real_1e99999", "0\nSECTION\n2\nHEADER\n9\n$LTSCALE\n40\n1e99999\n0\nENDSEC\n0\nEOF\n",
     DXR_OUT_OF_RANGE, "The DXF file real_1e99999 holds at line 8 the number '1e99999', which is out of range"},
    {"long_line", head + std::string(2000000, 'x') + "\n  0\nENDSEC\n  0\nEOF\n", DXR_LINE_TOO_LONG,
     "holds at line 8 a line longer than 63998 characters"},
    {"nul_bytes", head + std::string("WA\0LLS\n", 7) + "  0\nENDSEC\n  0\nEOF\n", DXR_NUL_BYTE,
     "holds a NUL byte at line 8"},
    {"no_eof", fix.substr(0, fix.rfind("  0\nEOF")), DXR_UNEXPECTED_EOF, "before its EOF group"},
    {"random_after_sign", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n" + noise, 0, "was read only up to line"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    std::string path = Write(c.name, c.text);
    EXPECT_EQ(Try(path, &err, TXL_LOAD_QUIET), DXR_READ_INCOMPLETE);
    // Messages wrap at 80 columns wherever the scratch folder's path puts
    // the breaks: compared without their blanks.
    if (c.id) {
      EXPECT_TRUE(dxr_Has(err, msg_GetName(c.id))) << err;
    }
    EXPECT_TRUE(dxr_Has(err, c.says)) << err;
    EXPECT_TRUE(dxr_Has(err, std::string("The DXF file ") + c.name + " was read only up to line"))
        << err;
  }
  // Not a drawing at all: refused by name before anything is read.
  mkdir(Path("folder.dxf").c_str(), 0755);
  std::string err;
  EXPECT_EQ(Try(Path("folder.dxf"), &err), KTV_OPEN_ERROR);
  EXPECT_TRUE(dxr_Has(err, Path("folder.dxf"))) << err;
  EXPECT_EQ(Try(Write("noise.bin", noise), &err), KTV_UNKNOWN_FILETYPE);
  EXPECT_TRUE(dxr_Has(err, "noise.bin")) << err;
  // The reader itself refuses what is not a regular file.
  testing::internal::CaptureStderr();
  EXPECT_EQ(dxf_ReadFile(0, Path("folder.dxf").c_str(), nullptr, nullptr), DXR_OPEN_FAILED);
  err = dxr_Captured();
  EXPECT_TRUE(dxr_Has(err, "The DXF file " + Path("folder.dxf") + " cannot be opened")) << err;
}

TEST_F(Damage, TheLongestLineReadsAndOneMoreIsRefused) {
  for (bool crlf : {false, true}) {
    SCOPED_TRACE(crlf ? "CR LF" : "LF");
    // After 100 bytes, so the long line straddles the first refill.
    std::string head = "999\n" + std::string(95, 'c') + "\n  0\nSECTION\n  2\nHEADER\n  9\n$MENU\n  1\n";
    std::string tail = "\n  9\n$LTSCALE\n 40\n2.0\n  0\nENDSEC\n  0\nEOF\n";
    std::string err;
    ASSERT_EQ(Try(Write("max.dxf", head + std::string(DXR_LINE_MAX, 'm') + tail, crlf), &err,
                  TXL_LOAD_QUIET),
              0)
        << err;
    EXPECT_EQ(std::string(Header()->menu), std::string(31, 'm'));
    EXPECT_EQ(Header()->ltscale, 2.0);
    EXPECT_EQ(Try(Write("over.dxf", head + std::string(DXR_LINE_MAX + 1, 'm') + tail, crlf), &err,
                  TXL_LOAD_QUIET),
              DXR_READ_INCOMPLETE);
    EXPECT_NE(err.find("The DXF file over.dxf holds at line 10 a line longer than 63998 characters"),
              std::string::npos)
        << err;
  }
}

// The fixture's lines, each with its line end.
std::vector<std::string> Lines(const std::string &text)
{
  std::vector<std::string> lines;
  size_t a = 0, b;
  while ((b = text.find('\n', a)) != std::string::npos) {
    lines.push_back(text.substr(a, b - a + 1));
    a = b + 1;
  }
  return lines;
}

TEST_F(Damage, CutAtEveryLineAndAByteChangedInEveryLine) {
  const std::vector<std::string> lines = Lines(kFixture);
  const char replacements[] = {'\0', '\xff', '-', '.', 'E', '9', ' ', '\r', '\n', 'x', '0', '$'};
  int incomplete = 0, whole = 0, refused = 0;
  // One drawing database takes every load: what it holds at the end is
  // exactly the records handed over, all of them whole.
  MakeDrawing(MDA_CREATE_IN_MEMORY);
  g_records = 0;
  auto load = [&](const std::string &text, bool crlf, int flags) {
    MSG_ID st = Load(Write("d.dxf", text, crlf), flags | TXL_LOAD_QUIET | TXL_LOAD_NOT_EMPTY, CountRecord);
    if (st == 0) whole++;
    else if (st == DXR_READ_INCOMPLETE) incomplete++;
    else refused++;   // no longer a DXF file (the first lines damaged)
  };
  // What the loads print, kept once for all of them.
  testing::internal::CaptureStderr();
  for (int crlf = 0; crlf < 2; crlf++) {
    for (size_t i = 0; i < lines.size(); i++) {
      SCOPED_TRACE("line " + std::to_string(i + 1) + (crlf ? " CR LF" : " LF"));
      std::string before;
      for (size_t k = 0; k < i; k++) before += lines[k];
      // Cut after line i, and in the middle of line i + 1.
      load(before, crlf, TXL_LOAD_KEEP_HANDLES);
      load(before + lines[i].substr(0, lines[i].size() / 2), crlf, 0);
      // A byte of line i + 1 changed.
      std::string changed = lines[i];
      size_t at = changed.size() > 1 ? (i * 7) % (changed.size() - 1) : 0;
      char r = replacements[i % sizeof replacements];
      changed[at] = changed[at] == r ? (char)(r ^ 1) : r;
      std::string after;
      for (size_t k = i + 1; k < lines.size(); k++) after += lines[k];
      load(before + changed + after, crlf, TXL_LOAD_KEEP_HANDLES);
    }
  }
  std::string err = dxr_Captured();
  EXPECT_EQ(RecordCount(), 1 + g_records);
  // Every failed load named the file.
  size_t named = 0;
  for (size_t at = err.find("d.dxf"); at != std::string::npos; at = err.find("d.dxf", at + 1)) named++;
  EXPECT_GE(named, (size_t)(incomplete + refused));
  EXPECT_GT(incomplete, 100);
  EXPECT_GT(whole, 10);
  EXPECT_GT(refused, 0);
}

// Every kind the readers take, in every section they read.
const char kEveryKind[] =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nTABLES\n"
    "  0\nTABLE\n  2\nLTYPE\n 70\n2\n  0\nLTYPE\n  2\nDASHED\n 70\n0\n  3\n__ __\n 72\n65\n 73\n2\n 40\n0.75\n"
    " 49\n0.5\n 74\n0\n 49\n-0.25\n 74\n2\n 75\n1\n340\n1F\n 46\n0.5\n"
    "  0\nLTYPE\n  2\nCONTINUOUS\n 70\n0\n  3\nSolid\n 72\n65\n 73\n0\n 40\n0.0\n  0\nENDTAB\n"
    "  0\nTABLE\n  2\nLAYER\n 70\n1\n  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n"
    "1001\nAPP\n1000\nx\n  0\nENDTAB\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nBLOCKS\n"
    "  0\nBLOCK\n  8\n0\n  2\nB\n 70\n0\n 10\n0\n 20\n0\n"
    "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
    "  0\nINSERT\n  8\n0\n 66\n1\n  2\nB\n 10\n0\n 20\n0\n"
    "  0\nATTRIB\n  8\n0\n 10\n0\n 20\n0\n 40\n1\n  1\nv\n  2\nT\n 70\n0\n  0\nSEQEND\n  8\n0\n"
    "  0\nHATCH\n  8\n0\n  0\nATTDEF\n  8\n0\n  2\nT\n"
    "  0\nENDBLK\n  8\n0\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nPOINT\n  8\n0\n 10\n1\n 20\n2\n"
    "  0\nCIRCLE\n  5\n2A\n  8\n0\n 39\n1\n 10\n1\n 20\n1\n 40\n2\n"
    "  0\nARC\n  8\n0\n 10\n1\n 20\n1\n 40\n2\n 50\n0\n 51\n90\n"
    "  0\nTRACE\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n0\n 12\n0\n 22\n1\n 13\n1\n 23\n1\n"
    "  0\nSOLID\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n0\n 12\n0\n 22\n1\n 13\n1\n 23\n1\n"
    "  0\n3DFACE\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n0\n 12\n0\n 22\n1\n 13\n1\n 23\n1\n 70\n1\n"
    "  0\n3DLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
    "  0\nSHAPE\n  8\n0\n 10\n0\n 20\n0\n 40\n1\n  2\nS\n"
    "  0\nTEXT\n  8\n0\n 10\n0\n 20\n0\n 40\n1\n  1\nKavro\n 72\n1\n 11\n1\n 21\n1\n"
    "  0\nPOLYLINE\n  8\n0\n 66\n1\n 70\n8\n  0\nVERTEX\n  8\n0\n 10\n0\n 20\n0\n"
    "  0\nVERTEX\n  8\n0\n 10\n1\n 20\n1\n 42\n0.5\n  0\nSEQEND\n  8\n0\n"
    "  0\nINSERT\n  8\n0\n  2\nB\n 10\n5\n 20\n5\n"
    "  0\nDIMENSION\n  8\n0\n  2\nB\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n 70\n1\n  1\n<>\n"
    " 13\n0\n 23\n0\n 14\n1\n 24\n0\n"
    "  0\nENDSEC\n  0\nEOF\n";

struct DamageAll : DxrTest {};

TEST_F(DamageAll, EveryKindCutAtEveryLineAndAByteChangedInEveryLine) {
  const std::vector<std::string> lines = Lines(kEveryKind);
  const char replacements[] = {'\0', '\xff', '-', '.', 'E', '9', ' ', '\r', '\n', 'x', '0', '$', 'Z'};
  int incomplete = 0, whole = 0, refused = 0;
  MakeDrawing(MDA_CREATE_IN_MEMORY);
  g_records = 0;
  std::string err;
  ASSERT_EQ(LoadCapturing(Write("whole.dxf", kEveryKind), &err, 0, CountRecord), 0) << err;
  // Two tables with two LTYPE and one LAYER entry; the block with its LINE,
  // INSERT, ATTRIB and ATTDEF; twelve entities and two vertices.
  EXPECT_EQ(g_records, 5 + 5 + 14);
  auto load = [&](const std::string &text, bool crlf, int flags) {
    MSG_ID st = Load(Write("d.dxf", text, crlf), flags | TXL_LOAD_NOT_EMPTY, CountRecord);
    if (st == 0) whole++;
    else if (st == DXR_READ_INCOMPLETE) incomplete++;
    else refused++;
  };
  testing::internal::CaptureStderr();
  for (int crlf = 0; crlf < 2; crlf++) {
    for (size_t i = 0; i < lines.size(); i++) {
      std::string before;
      for (size_t k = 0; k < i; k++) before += lines[k];
      load(before, crlf, TXL_LOAD_QUIET);
      load(before + lines[i].substr(0, lines[i].size() / 2), crlf, 0);
      std::string changed = lines[i];
      size_t at = changed.size() > 1 ? (i * 7) % (changed.size() - 1) : 0;
      char r = replacements[i % sizeof replacements];
      changed[at] = changed[at] == r ? (char)(r ^ 1) : r;
      std::string after;
      for (size_t k = i + 1; k < lines.size(); k++) after += lines[k];
      load(before + changed + after, crlf, crlf ? 0 : TXL_LOAD_QUIET);
    }
  }
  err = dxr_Captured();
  // The model holds exactly what was handed over, all of it whole.
  EXPECT_EQ(RecordCount(), 1 + g_records);
  EXPECT_GT(incomplete, 200);
  EXPECT_GT(whole, 20);
}

}  // namespace
