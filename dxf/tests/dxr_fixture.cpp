// The reading fixture: scratch folders, drawing databases with the
// drawing-database hooks, loads through the model's hook.
#include "dxr_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dwg/dwgx.h"
#include "dxf/dxw.h"
#include "toolkit/lst/lst.h"
#include "toolkit/msg/msg.h"

// Gives each test a registered reader and writer, an empty folder of its own and, once MakeDrawing
// has run, a current model to load into. Write puts test text on disk, Load reads it through the
// hook found in the options MakeDrawing filled, and LoadCapturing also returns the messages. The
// free functions build DXF text and compare messages whatever their line wrapping.
void DxrTest::SetUp()
{
  msg_Init();
  ASSERT_EQ(dxf_RegisterReaderSet(0), 0);
  ASSERT_EQ(dxf_RegisterWriterSet(0), 0);
  txl_RegisterDrawingDbSets(0);
  ASSERT_EQ(dwgx_RegisterSets(0), 0);
  otm_Init();
  mda_Init(0);
  ASSERT_EQ(txl_InitDrawingDdf(0), 0);
  txl_SetDrawingFileOps(txl_LoadDrawingFile, txl_SaveDrawingFile);
  const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(t->test_suite_name()) + "." + t->name();
  // Names of parameterized tests hold slashes, which would make nested folders.
  for (char &c : name)
    if (c == '/') c = '_';
  dir = std::string(ZV_BINARY_DIR) + "/dxf/in/" + name;
  std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
}

void DxrTest::TearDown()
{
  // Tests may make several models, so every id is tried, while the file hooks and messages are
  // still up.
  for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
  txl_SetDrawingFileOps(nullptr, nullptr);
  msg_Shutdown();
}

std::string DxrTest::Write(const std::string &name, const std::string &text, bool crlf)
{
  return Write(name, text, crlf ? "\r\n" : "\n");
}

std::string DxrTest::Write(const std::string &name, const std::string &text, const char *eol)
{
  std::string out;
  // Enough for a two-character eol even if the text were all line ends.
  out.reserve(text.size() * 2);
  for (char c : text) {
    if (c == '\n') out += eol;
    else out += c;
  }
  std::string path = Path(name);
  // Binary keeps the chosen line ends as given; f is closed on return, so the caller can read the
  // file at once.
  std::ofstream f(path, std::ios::binary);
  f.write(out.data(), (std::streamsize)out.size());
  return path;
}

void DxrTest::MakeDrawing(int flags)
{
  ASSERT_EQ(mda_InitModelOptions(0, &options), 0);
  // The hooks go into the options before the model is created from them.
  ASSERT_EQ(txl_SetDrawingDbHooks(0, &options), 0);
  ASSERT_EQ(mda_CreateModel(flags, &options, &model), 0);
  mda_SetCurrentModel(model);
}

txl_DrawingHeaderBlock *DxrTest::Block() const
{
  return (txl_DrawingHeaderBlock *)options.user_block;
}

txl_DrawingHeader *DxrTest::Header() const
{
  // Needs MakeDrawing first: until then options is zeroed and Block() is null.
  return Block()->data;
}

MSG_ID DxrTest::Load(const std::string &path, int flags, txl_RecordCallback cb)
{
  txl_LoadHook load = txl_LoadHookOf(&options);
  return load(flags, model, path.c_str(), cb);
}

MSG_ID DxrTest::LoadCapturing(const std::string &path, std::string *err, int flags,
                              txl_RecordCallback cb)
{
  testing::internal::CaptureStderr();
  MSG_ID st = Load(path, flags, cb);
  *err = dxr_Captured();
  return st;
}

static int dxr__counted;
static int dxr__Count(MDA_PTR) { dxr__counted++; return 0; }

int DxrTest::RecordCount() const
{
  // The callback gets only a pointer, so the count is a static, reset for each walk.
  dxr__counted = 0;
  mda_ForEachEntity(0, model, dxr__Count);
  return dxr__counted;
}

std::string dxr_Groups(const std::vector<std::pair<int, std::string>> &groups)
{
  std::string s;
  for (const auto &g : groups) s += std::to_string(g.first) + "\n" + g.second + "\n";
  return s;
}

std::string dxr_File(const std::string &header_groups, const std::string &entity_groups)
{
  return "0\nSECTION\n2\nHEADER\n" + header_groups + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
         entity_groups + "0\nENDSEC\n0\nEOF\n";
}

bool dxr_HaveEzdxf()
{
  // -1 means not yet tried; Python is started once per process.
  static int have = -1;
  if (have < 0) have = system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
  return have == 1;
}

std::string dxr_ReadBytes(const std::string &path)
{
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string dxr_Flat(const std::string &text)
{
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      blank = true;
      continue;
    }
    // A blank is written only ahead of a later character, so " a\n\n b " gives "a b", with none at
    // either end.
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

bool dxr_Has(const std::string &flat, const std::string &text)
{
  auto squeeze = [](const std::string &s) {
    std::string out;
    for (char c : s)
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') out += c;
    return out;
  };
  // Word borders are lost too: "ab c" is found in "a bc".
  return squeeze(flat).find(squeeze(text)) != std::string::npos;
}

std::string dxr_Captured()
{
  return dxr_Flat(testing::internal::GetCapturedStderr());
}
