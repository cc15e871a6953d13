// The save hook's checks and the sound failures: model numbers 1-16,
// empty models, existing files, DWG and other formats, a failed save that
// keeps the previous file, an open that fails, a drawing with nothing but
// its header, targets that are not regular files, a name taken while the
// file was made, a write failure that ends the process.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "dxr_fixture.h"
#include "dxw_fixture.h"
#include "dwg/dwgx.h"
#include "toolkit/msg/msg.h"

namespace {

bool Exists(const std::string &path)
{
  FILE *f = fopen(path.c_str(), "rb");
  if (f) fclose(f);
  return f != nullptr;
}

int CountFilesIn(const std::string &dir)
{
  int n = 0;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.') n++;
    closedir(d);
  }
  return n;
}

struct DxwHook : DxwDb {};

TEST_F(DxwHook, EveryModelNumberOneToSixteen)
{
  Make(12);
  BasicTables();
  // Fill the model table up to number 16 with further drawing databases.
  int last = model;
  while (last < MDA_MAX_MODELS) {
    MDA_MODEL_OPTIONS o;
    mda_InitModelOptions(0, &o);
    o.ddf = txl_DrawingDdf;
    o.user_block = &hb;
    ASSERT_EQ(mda_CreateModel(MDA_CREATE_IN_MEMORY | MDA_CREATE_KEEP_CURRENT, &o, &last), 0);
  }
  ASSERT_EQ(last, 16);
  mda_SetCurrentModel(16);
  MDA_PTR p;
  void *h;
  ASSERT_EQ(mda_CreateEntity(0, 16, TXL_RT_HEADER, &h, &p), 0);
  txl_InitDrawingHeader(0, (txl_DrawingHeader *)h);
  Done(p);
  mda_SetCurrentModel(model);
  std::string path = Path("m16.dxf");
  EXPECT_EQ(txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, 16, path.c_str(), 0), 0);
  EXPECT_TRUE(Exists(path));
  EXPECT_EQ(mda_GetCurrentModel(), model);  // the caller's model is current again
  for (int bad : {0, 17, -1})
    EXPECT_EQ(txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, bad, path.c_str(), 0), DXW_SAVE_NOT_OPEN);
}

TEST_F(DxwHook, EmptyModelMakesNoFile)
{
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = txl_DrawingDdf;
  hb.version = 12;
  hb.format = TXL_FORMAT_DXF;
  o.user_block = &hb;
  ASSERT_EQ(mda_CreateModel(MDA_CREATE_IN_MEMORY, &o, &model), 0);
  std::string path = Path("empty.dxf");
  EXPECT_EQ(txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, model, path.c_str(), 0), DXW_SAVE_EMPTY);
  EXPECT_FALSE(Exists(path));
}

TEST_F(DxwHook, ExistingFileNeedsTheOverwriteFlag)
{
  Make(12);
  BasicTables();
  std::string path = Path("old.dxf");
  std::ofstream(path) << "old";
  EXPECT_EQ(txl_SaveDrawingFile(0, model, path.c_str(), 0), DXW_SAVE_EXISTS);
  EXPECT_EQ(dxw_ReadFile(path), "old");
  EXPECT_EQ(txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, model, path.c_str(), 0), 0);
  std::string text = dxw_ReadFile(path);
  dxw_ExpectGoodFile(path, text);
}

// DWG goes to the DWG exchange (a release-11/12 file for version 12); an
// unknown format writes nothing.
TEST_F(DxwHook, FormatsOtherThanDxf)
{
  ASSERT_EQ(dwgx_RegisterSets(0), 0);
  Make(12);
  BasicTables();
  const double a[3] = {0, 0, 0}, b[3] = {1, 1, 0};
  Line(a, b);
  std::string path = Path("x.dwg");
  hb.format = 7;
  EXPECT_EQ(txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, model, path.c_str(), 0), 0);
  EXPECT_EQ(CountFilesIn(dir), 0);
  hb.format = TXL_FORMAT_DWG;
  EXPECT_EQ(txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, model, path.c_str(), 0), 0);
  EXPECT_EQ(dxw_ReadFile(path).substr(0, 6), "AC1009");
  EXPECT_EQ(CountFilesIn(dir), 1);
}

// A save that fails part-way reports its failure as its result and leaves
// the previous file as it was, with no temporary file behind.
TEST_F(DxwHook, FailedSaveKeepsThePreviousFile)
{
  Make(12);
  BasicTables();
  std::string path = Path("keep.dxf");
  std::ofstream(path) << "previous";
  Table(TXL_TBL_APPID, {MDA_MAKE_PTR(model, 4000)});  // an entry that cannot be locked
  MSG_ID st = txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, model, path.c_str(), 0);
  EXPECT_NE(st, 0);
  EXPECT_EQ(dxw_ReadFile(path), "previous");
  EXPECT_EQ(CountFilesIn(dir), 1);
}

TEST_F(DxwHook, OpenFailureIsReported)
{
  Make(12);
  BasicTables();
  std::string path = Path("no/such/dir/x.dxf");
  EXPECT_EQ(txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, model, path.c_str(), 0), DXW_OPEN_FAILED);
}

// Nothing but the header record: no tables and no entities are reported,
// and the file is still complete.
TEST_F(DxwHook, OnlyTheHeaderRecord)
{
  for (int v : {12, 13}) {
    Make(v);
    std::string text;
    int32_t before = msg_LevelCount(MSG_ERROR);
    ASSERT_EQ(Save(v == 12 ? "h12.dxf" : "h13.dxf", &text), 0);
    if (v == 12) {
      EXPECT_EQ(msg_LevelCount(MSG_ERROR), before + 2);  // DXW 10 and 11
    }
    dxw_ExpectGoodFile(Path(v == 12 ? "h12.dxf" : "h13.dxf"), text);
    mda_DeleteModel(0, model);
  }
}

}  // namespace

namespace {

// A drawing database made by the drawing-database hooks, saved through
// the save slot of its model entry, where the front end installs the
// writer.
TEST_F(DxwHook, SavedThroughTheModelsSaveHook)
{
  txl_SetDrawingFileOps(nullptr, txl_SaveDrawingFile);
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  ASSERT_EQ(txl_SetDrawingDbHooks(0, &o), 0);
  txl_DrawingHeaderBlock *block = (txl_DrawingHeaderBlock *)o.user_block;
  ASSERT_EQ(mda_CreateModel(MDA_CREATE_IN_MEMORY, &o, &model), 0);
  mda_SetCurrentModel(model);
  ASSERT_FALSE(MDA_PTR_IS_NULL(block->header));
  BasicTables();
  const double a[3] = {0, 0, 0}, b[3] = {3, 4, 0};
  Line(a, b);
  txl_SaveHook save = txl_SaveHookOf(&o);
  ASSERT_EQ(save, &txl_SaveDrawingFile);
  for (int v : {12, 13}) {
    block->version = v;
    std::string path = Path(v == 12 ? "hook12.dxf" : "hook13.dxf");
    ASSERT_EQ(save(TXL_SAVE_OVERWRITE, model, path.c_str(), 0), 0);
    std::string text = dxw_ReadFile(path);
    EXPECT_NE(text.find(v == 12 ? "AC1009" : "AC1012"), std::string::npos);
    dxw_ExpectGoodFile(path, text);
  }
  txl_SetDrawingFileOps(nullptr, nullptr);
}

}  // namespace

namespace {

// Only a regular file is replaced: a FIFO, a folder or a symbolic link at
// the path is refused before anything is written (never opened, never
// renamed over), and nothing is left beside it.
TEST_F(DxwHook, OnlyARegularFileIsReplaced)
{
  Make(12);
  BasicTables();
  const double a[3] = {0, 0, 0}, b[3] = {1, 1, 0};
  Line(a, b);
  ASSERT_EQ(mkfifo(Path("fifo.dxf").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(Path("folder.dxf").c_str(), 0700), 0);
  std::ofstream(Path("target.dxf")) << "precious";
  ASSERT_EQ(symlink("target.dxf", Path("link.dxf").c_str()), 0);
  const struct {
    const char *name;
    const char *what;
  } cases[] = {{"fifo.dxf", "a FIFO"}, {"folder.dxf", "a directory"}, {"link.dxf", "a symbolic link"}};
  for (const auto &c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, model, Path(c.name).c_str(), 0), DXW_NOT_REGULAR)
        << c.name;
    // The printer breaks its lines where they fill, so the words are
    // compared with the breaks taken out.
    std::string said = dxr_Flat(testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr());
    EXPECT_NE(said.find(std::string("it is ") + c.what), std::string::npos) << said;
  }
  struct stat st;
  ASSERT_EQ(lstat(Path("fifo.dxf").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(lstat(Path("link.dxf").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(dxw_ReadFile(Path("target.dxf")), "precious");
  EXPECT_EQ(CountFilesIn(dir), 4);
}

// Without the overwrite flag the name is taken only while it is free when
// the file is complete: a file that appeared during the save is kept, the
// save answers "exists" and its temporary is gone.
TEST_F(DxwHook, NoReplaceKeepsAFileThatAppearedMeanwhile)
{
  Make(12);
  BasicTables();
  const double a[3] = {0, 0, 0}, b[3] = {1, 1, 0};
  Line(a, b);
  std::string path = Path("late.dxf");
  mda_SetCurrentModel(model);
  ASSERT_EQ(dxf_WriteFile(DXF_WRITE_NO_REPLACE, path.c_str()), 0);
  std::string first = dxw_ReadFile(path);
  EXPECT_NE(first.find("EOF"), std::string::npos);
  std::ofstream(path) << "the other run's file";
  EXPECT_EQ(dxf_WriteFile(DXF_WRITE_NO_REPLACE, path.c_str()), DXW_SAVE_EXISTS);
  EXPECT_EQ(dxw_ReadFile(path), "the other run's file");
  EXPECT_EQ(CountFilesIn(dir), 1);
  // The hook without flag 4 says the same before it writes anything.
  EXPECT_EQ(txl_SaveDrawingFile(0, model, path.c_str(), 0), DXW_SAVE_EXISTS);
  EXPECT_EQ(CountFilesIn(dir), 1);
}

}  // namespace

namespace {

// A write that fails part-way (a file-size limit, as on a full disk)
// raises the file-I/O exception, whose handler ends the process inside
// the writer.  The temporary is in the run's list of temporaries, so the
// exit removes it: only the previous file is left, unchanged.
TEST_F(DxwHook, ProcessEndedByAWriteFailureLeavesNoTemporary)
{
  Make(12);
  BasicTables();
  for (int i = 0; i < 3000; i++) {
    const double a[3] = {(double)i, 0, 0}, b[3] = {(double)i, 1, 0};
    Line(a, b);
  }
  std::string path = Path("big.dxf");
  std::ofstream(path) << "previous";
  fflush(nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    msg_SetHandler(EXC_FILEIO, [](MSG_ID, MSG_ID) { exit(2); });
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {64 * 1024, 64 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(3);
    txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, model, path.c_str(), 0);
    _exit(4);   // the save must not come back
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(dxw_ReadFile(path), "previous");
  EXPECT_EQ(CountFilesIn(dir), 1);
}

}  // namespace
