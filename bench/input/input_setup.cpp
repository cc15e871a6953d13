// input_setup.cpp -- the input benchmarks' common start: everything
// zvdwg's input run does before its first drawing, on a scratch store.
#include "input_setup.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "dxf/dxr.h"
#include "dxf/dxw.h"
#include "geometry/gdx.h"
#include "input/txli_int.h"
#include "platform/zvacc1/zvacc1.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"
#include "translator/run/txl_run.h"
#include "translator/txl_options.h"

// Leaves the process ready for txli_TranslateDrawing: libraries and message sets first, then the
// options, the store session and the drawing's entry. The results stay in globals (txl_Options,
// txl_ConnectionHandle, txl_CurrentEntry), so a second call replaces the first run's settings. A
// failed store start returns 2 before any entry exists.
int bench_StartInputRun(const std::string &root, const std::string &path)
{
  msg_Init();
  ddf_Init(0);
  mda_Init(0);
  txl_RegisterDrawingDbSets(0);
  txl_InitDrawingDdf(0);
  gdx_InitLibrary(0);
  dxf_RegisterReaderSet(0);
  MSG_ID st = 0;
  txl_RegisterMessageSets(&st);
  txl_BuildMaptableKeywords(&st);
  txl_SetDrawingFileOps(txl_LoadDrawingFile, txl_SaveDrawingFile);
  txl_Options.overwrite = strdup("YES");
  // Four bytes take in the terminating NUL, so the field holds a complete string.
  memcpy(txl_Options.file_type, "DXF", 4);
  txl_Options.model_space = 1;
  txl_Options.bylayer = strdup("NO");
  txl_Options.dimexplode = strdup("NO");
  txl_Options.polyline = strdup("NO");
  txl_Options.polylinewid = strdup("NONE");
  txl_Options.frozenlayers = strdup("NOSHOW");
  txl_Options.rndblocks = strdup("NO");
  txl_Options.trans_unused_blks = strdup("NO");
  // These levels match the drive, group and user of the entry below; bench_input counts the filed
  // models in this same directory.
  std::filesystem::create_directories(root + "/store/A/GRP/USER");
  setenv("KAVRO_STORE", (root + "/store").c_str(), 1);
  if (IUE_batch_init() != 0) return 2;
  int32_t req[3] = {31, 0, 1}, reply[2] = {0, 0};
  if (ZV_bubegn(0, req, reply, 567) != 0) return 2;
  txl_ConnectionHandle = reply[1];
  ZV_budriv(1, 1, "A", 1);
  // Zeroed memory leaves every field not assigned below null or zero. Group and user are
  // blank-padded to four and six characters, unlike the directory names.
  TransEntry *e = (TransEntry *)calloc(1, sizeof(TransEntry));
  e->drive = strdup("A");
  e->group = strdup("GRP ");
  e->user = strdup("USER  ");
  e->file = strdup(path.c_str());
  e->model = strdup("BENCH               ");
  txl_CurrentEntry = e;
  txli_RegisterBlockHandlers();
  return 0;
}
