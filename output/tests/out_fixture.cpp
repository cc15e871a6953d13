/*
** out_fixture.cpp -- the output direction's test set-up.
*/
#include "out_fixture.h"

#include "translator/run/txl_run.h"

// Builds and clears the surroundings of one output test: SetUp registers message sets and
// databases, points the environment at a new temporary store and begins the store session, and
// TearDown releases what was made. Line and Point fill a Buf and hand it to Add, which stores the
// element and returns its pointer. The options and the translator's context are globals, so tests
// rely on both being reset here.
int Count(const std::string &text, const std::string &what)
{
  int n = 0;
  // The search resumes one character after a hit, so overlapping matches count: "aa" is found
  // twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

void Out::SetUp()
{
  msg_Init();
  ddf_Init(0);
  mda_Init(0);
  ASSERT_EQ(txl_RegisterDrawingDbSets(0), 0);
  ASSERT_EQ(txl_InitDrawingDdf(0), 0);
  ASSERT_EQ(gdx_InitLibrary(0), 0);
  MSG_ID st = 1;
  txl_RegisterMessageSets(&st);
  ASSERT_EQ(st, 0);
  /* The drawing-file messages of the layer (an output file refused or
  ** not written). */
  ASSERT_EQ(txl__RegisterMsgSet5(0), 0);
  DefaultOptions();

  char tmpl[] = "/tmp/zvout-test-XXXXXX";
  // mkdtemp writes the folder's name over the X's, hence a writable array.
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  root = tmpl;
  fs::create_directories(root / "store" / "A" / "GRP" / "USER");
  fs::create_directories(root / "dxf");
  out_dir = (root / "dxf").string();
  setenv("KAVRO_STORE", (root / "store").c_str(), 1);
  setenv("ZELVAR_DXF_DIR", out_dir.c_str(), 1);
  zvacc_InjectFault(nullptr, 0);
  ASSERT_EQ(IUE_batch_init(), 0);
  int32_t req[3] = {31, 1, 1}, reply[2] = {0, 0};
  ASSERT_EQ(ZV_bubegn(10, req, reply, 567), 0);
  ASSERT_EQ(ZV_budriv(1, 1, "A", 1), 0);
  MSG_ID ist = 1;
  txlo_InitOutputTables(&ist);
}

void Out::TearDown()
{
  ZV_buend(1, 1);
  zvacc_InjectFault(nullptr, 0);
  txlo_FreeOutputTables();
  txlo_FreeRecords(&txlo_MadeRecords);
  gdx_TermLibrary(0);
  txl_TermDrawingDdf();
  txl_CurrentDrawingHeader = nullptr;
  txl_FreeOptions();
  txl_ReleaseCfhDefinition();
  msg_DiscardPending();
  msg_Shutdown();
  memset(&txlo_Context, 0, sizeof txlo_Context);
  std::error_code ec;
  fs::remove_all(root, ec);
}

void Out::DefaultOptions()
{
  MSG_ID st = 0;
  txl_BuildMaptableKeywords(&st);
  // Heap copies, since a test may free blockname and put another strdup in its place.
  txl_Options.overwrite = strdup("YES");
  memcpy(txl_Options.file_type, "DXF", 4);
  txl_Options.element_mode = 1;
  txl_Options.model_space = 1;
  txl_Options.blockname = strdup("1");
  txl_Options.elementcolor = TXL_COLOR_ELEMENT;
  txl_Options.layer_method = TXL_LAYER_BYVIEW;
  txl_Options.fill = 1;
  txl_Options.noshow = strdup("NO");
  txl_Options.points = 0;
  txl_Options.file_version = 12;
  txl_Options.linapp = 0.01;
}

void Out::View(int32_t n, const char *id, float scale)
{
  float v[4] = {0, 0, 0, scale};
  float m[16] = {0};
  int32_t word = 0;
  char name[3];
  // Takes three bytes, so id needs two characters and its NUL.
  memcpy(name, id, 3);
  ASSERT_EQ(ZV_buview(2, 1, n, name, &word, v, m, 1), 0);
}

int32_t Out::Add(int32_t itype, const Buf &b)
{
  int32_t p = 0;
  // An ASSERT cannot be used here, as it returns without a value.
  EXPECT_EQ(ZV_buadd(1, 1, itype, b.data(), &p, 1), 0) << itype;
  return p;
}

int32_t Out::Line(float x0, float y0, float x1, float y1, int32_t pen)
{
  Buf b;
  b.Attr(3, 0, pen);
  b.I(2, 11);
  b.R(11, x0);
  b.R(12, y0);
  b.R(13, x1);
  b.R(14, y1);
  return Add(200, b);
}

int32_t Out::Point(float x, float y)
{
  Buf b;
  b.Attr(3, 0, 1);
  b.I(2, 11);
  b.R(11, x);
  b.R(12, y);
  return Add(100, b);
}

