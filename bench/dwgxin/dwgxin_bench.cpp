// DWG input through the exchange: bench_dwgin's drawing of N entities
// (N = 1,000,000 unless given as the first argument; lines, circles, arcs
// and texts in equal parts on ten layers), saved by the drawing-file
// library at version code 4 (release 11/12) and code 5 (release 13), is
// loaded through the drawing database's load hook (txl_LoadDrawingFile, as
// the input direction calls it) and taken through the whole input
// translation (txli_TranslateDrawing into a scratch model store).  The
// reference, timed in the same run: the same entities built in a drawing
// database and written as a version-12 DXF file by the project's writer,
// taken through the same hook and the same translation.  Every file is
// written by a child process and each load and each translation runs in a
// child of its own, so every peak memory reported is that run's alone.
// Prints, per file, the best of three loads and one translation: times,
// MB/s, entities/s, peak memory against the file, and the ratios of the
// DWG files to the DXF file.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/dwglib/dwglib_drawing.h"
#include "bench/dxfin/dxfin_drawing.h"
#include "bench/input/input_setup.h"
#include "dwg/dwgx.h"
#include "dxf/dxr.h"
#include "dxf/dxw.h"
#include "input/txli_int.h"
#include "platform/zvacc1/zvacc1.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"
#include "translator/run/txl_run.h"
#include "translator/txl_options.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point a)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

double PeakBytes()
{
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return (double)ru.ru_maxrss * 1024.0;
}

// ---- The files -------------------------------------------------------------

// The child that builds bench_dwgin's drawing and saves it at both codes.
int WriteDwgFiles(int64_t n, const std::string &r12, const std::string &r13)
{
  if (!dwg_Init(16, 4096, 16384, 0, 0, nullptr, nullptr, 0)) return 1;
  dwg_Slot slot = DwglibDrawing(n);
  if (!slot) return 1;
  if (!dwg_SaveDrawing(slot, r12.c_str(), 0, 4, 0, 6, 1, 1)) return 1;
  if (!dwg_SaveDrawing(slot, r13.c_str(), 0, 5, 0, 6, 1, 1)) return 1;
  dwg_CloseDrawing(slot);
  dwg_Term();
  return 0;
}

int g_model;

void *NewRecord(DTF type, MDA_PTR *p, const char *layer) { return dxfin_NewRecord(g_model, type, p, layer); }

void Done(MDA_PTR p) { mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p); }

// A table of the entries given.
int Table(int n, const char *name, const std::vector<MDA_PTR> &entries)
{
  MDA_PTR p;
  txl_TableRec *t = (txl_TableRec *)NewRecord(TXL_RT_TABLE(n), &p, "");
  if (!t) return 1;
  snprintf(t->name, sizeof t->name, "%s", name);
  t->count = (int32_t)entries.size();
  mda_AllocMemory(0, t, (uint32_t)(entries.size() * sizeof(MDA_PTR)), &t->entries);
  for (size_t i = 0; i < entries.size(); i++) mda_SetPtrField(p, entries[i], &t->entries[i]);
  Done(p);
  return 0;
}

// The child that builds the same entities in a drawing database (the
// values DwglibMake gives, the arc's end in degrees) and saves them as a
// version-12 DXF file with the project's writer.
int WriteDxfFile(int64_t n, const std::string &path)
{
  txl_DrawingHeaderBlock hb;
  if (!(g_model = dxfin_NewDrawing(&hb, 12))) return 1;
  MDA_PTR p;
  txl_LtypeEntry *lt = (txl_LtypeEntry *)NewRecord(TXL_RT_ENTRY(TXL_TBL_LTYPE), &p, "");
  if (!lt) return 1;
  strcpy(lt->p.name, "CONTINUOUS");
  lt->alignment = 'A';
  Done(p);
  if (Table(TXL_TBL_LTYPE, "LTYPE", {p})) return 1;
  std::vector<MDA_PTR> layers;
  char names[10][4];
  for (int i = 0; i < 10; i++) {
    snprintf(names[i], sizeof names[i], "L%d", i);
    txl_LayerEntry *l = (txl_LayerEntry *)NewRecord(TXL_RT_ENTRY(TXL_TBL_LAYER), &p, "");
    if (!l) return 1;
    strcpy(l->p.name, names[i]);
    l->colour = 7;
    strcpy(l->ltype, "CONTINUOUS");
    Done(p);
    layers.push_back(p);
  }
  if (Table(TXL_TBL_LAYER, "LAYER", layers)) return 1;
  for (int64_t i = 0; i < n; i++) {
    double x = (double)(i % 1000), y = (double)(i / 1000);
    const char *layer = names[i % 10];
    void *r = nullptr;
    switch (i % 4) {
    case 0:
      if (txl_LineRec *l = (txl_LineRec *)(r = NewRecord(TXL_RT(TXL_FAM_LINE, 0), &p, layer)))
        l->start[0] = x, l->start[1] = y, l->end[0] = x + 0.5, l->end[1] = y + 0.5;
      break;
    case 1:
      if (txl_CircleRec *c = (txl_CircleRec *)(r = NewRecord(TXL_RT(TXL_FAM_CIRCLE, 0), &p, layer)))
        c->centre[0] = x, c->centre[1] = y, c->radius = 0.25;
      break;
    case 2:
      if (txl_ArcRec *a = (txl_ArcRec *)(r = NewRecord(TXL_RT(TXL_FAM_ARC, 0), &p, layer)))
        a->centre[0] = x, a->centre[1] = y, a->radius = 0.3, a->start_angle = 0,
        a->end_angle = 1.5 / M_PI * 180.0;
      break;
    default:
      if (txl_TextRec *t = (txl_TextRec *)(r = NewRecord(TXL_RT(TXL_FAM_TEXT, 0), &p, layer))) {
        char text[32];
        snprintf(text, sizeof text, "Text %lld", (long long)i);
        t->insert[0] = x, t->insert[1] = y, t->height = 0.2, t->width = 1.0;
        strcpy(t->style, "STANDARD");
        mda_StrDup(0, t, text, &t->value);
      }
      break;
    }
    if (!r) return 1;
    Done(p);
  }
  MSG_ID st = txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, g_model, path.c_str(), 0);
  msg_Shutdown();
  return st ? 1 : 0;
}

// ---- The runs ------------------------------------------------------------

// What a child hands back through its pipe.
struct Result {
  int ok;
  double secs;        // best load, or the translation
  double peak;        // bytes
  long records;       // handed to the callback (loads)
  long entities;      // of them, entities outside blocks
  unsigned status;
};

long g_records, g_entities;

// As the input direction's callback does: look at each record once.
MSG_ID Sort(MDA_PTR, void *record)
{
  g_records++;
  int fam = DTF_FAMILY(((txl_RecordHeader *)record)->type);
  if (fam >= TXL_FAM_LINE && fam < TXL_FAM_ATTDEF && !((txl_EntityPrefix *)record)->eh.inblock)
    g_entities++;
  return 0;
}

void StartToolkit()
{
  msg_Init();
  dxf_RegisterReaderSet(0);
  dwgx_RegisterSets(0);
  txl_RegisterDrawingDbSets(0);
  mda_Init(0);
  txl_InitDrawingDdf(0);
  txl_SetDrawingFileOps(txl_LoadDrawingFile, txl_SaveDrawingFile);
}

// The child that loads a file three times through the load hook into
// fresh drawing databases made as the input direction makes one.
Result LoadFile(const std::string &path)
{
  StartToolkit();
  Result r = {1, 1e9, 0, 0, 0, 0};
  for (int k = 0; k < 3; k++) {
    MDA_MODEL_OPTIONS o;
    mda_InitModelOptions(0, &o);
    txl_SetDrawingDbHooks(0, &o);
    int model = 0;
    if (mda_CreateModel(0, &o, &model) != 0) return Result{};
    txl_LoadHook hook = txl_LoadHookOf(&o);
    g_records = g_entities = 0;
    auto t0 = std::chrono::steady_clock::now();
    MSG_ID st = hook(TXL_LOAD_QUIET, model, path.c_str(), Sort);
    r.secs = std::min(r.secs, Seconds(t0));
    r.status = st;
    mda_DeleteModel(0, model);
    msg_DiscardPending();
  }
  r.records = g_records;
  r.entities = g_entities;
  r.peak = PeakBytes();
  msg_Shutdown();
  return r;
}

// The child that takes a file through the whole input translation.
Result TranslateFile(const std::string &path, bool dwg)
{
  Result r = {1, 0, 0, 0, 0, 0};
  char root_tmpl[] = "/tmp/bench_dwgxin_store_XXXXXX";
  if (!mkdtemp(root_tmpl)) return Result{};
  const std::string root = root_tmpl;
  if (bench_StartInputRun(root, path) != 0) return Result{};
  if (dwg) memcpy(txl_Options.file_type, "DWG", 4);
  MSG_ID st = 0;
  auto t0 = std::chrono::steady_clock::now();
  txli_TranslateDrawing(&st);
  r.secs = Seconds(t0);
  r.peak = PeakBytes();
  r.status = st;
  r.ok = txl_FailedEntries == 0;
  ZV_buend(1, 1);
  msg_DiscardPending();
  std::filesystem::remove_all(root);
  return r;
}

// Runs f in a child; its result, or one with ok 0.
template <typename F> Result InChild(F f)
{
  int fds[2];
  if (pipe(fds) != 0) return Result{};
  fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    /* The runs' own messages and progress lines are not the figures. */
    if (!freopen("/dev/null", "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(3);
    Result r = f();
    ssize_t w = write(fds[1], &r, sizeof r);
    _exit(w == (ssize_t)sizeof r ? 0 : 3);
  }
  close(fds[1]);
  Result r = {};
  ssize_t got = read(fds[0], &r, sizeof r);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (got != (ssize_t)sizeof r || !WIFEXITED(status) || WEXITSTATUS(status) != 0) r = Result{};
  return r;
}

int Child(int (*write_files)(int64_t, const std::string &, const std::string &), int64_t n,
          const std::string &a, const std::string &b)
{
  fflush(stdout);
  pid_t child = fork();
  if (child == 0) _exit(write_files(n, a, b));
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
  int64_t n = argc > 1 && atoll(argv[1]) > 0 ? atoll(argv[1]) : 1000000;
  char dir_tmpl[] = "/tmp/bench_dwgxin_XXXXXX";
  if (!mkdtemp(dir_tmpl)) return 2;
  const std::string dir = dir_tmpl;
  const std::string r12 = dir + "/in12.dwg", r13 = dir + "/in13.dwg", dxf = dir + "/in12.dxf";
  if (Child(WriteDwgFiles, n, r12, r13) ||
      Child([](int64_t k, const std::string &p, const std::string &) { return WriteDxfFile(k, p); }, n, dxf,
            "")) {
    fprintf(stderr, "bench_dwgxin: the files could not be written\n");
    std::filesystem::remove_all(dir);
    return 2;
  }
  printf("bench_dwgxin: %lld entities (lines, circles, arcs, texts on ten layers)\n", (long long)n);
  const struct {
    const char *label;
    std::string path;
    bool dwg;
  } files[] = {
    {"DXF 12 (reference)", dxf, false},
    {"DWG release 11/12", r12, true},
    {"DWG release 13", r13, true},
  };
  Result load[3], trans[3];
  double mb[3];
  for (int i = 0; i < 3; i++) {
    mb[i] = DwglibFileMB(files[i].path);
    const std::string path = files[i].path;
    const bool dwg = files[i].dwg;
    load[i] = InChild([&] { return LoadFile(path); });
    trans[i] = InChild([&] { return TranslateFile(path, dwg); });
  }
  printf("%-20s %8s | %9s %8s %10s %9s %8s | %9s %8s %10s %9s %8s\n", "file", "MB", "load s", "MB/s",
         "entities/s", "peak MB", "x file", "transl s", "MB/s", "entities/s", "peak MB", "x file");
  for (int i = 0; i < 3; i++) {
    const Result &l = load[i], &t = trans[i];
    printf("%-20s %8.1f | %9.3f %8.1f %9.2fM %9.1f %8.2f | %9.3f %8.1f %9.2fM %9.1f %8.2f\n", files[i].label,
           mb[i], l.secs, mb[i] / l.secs, (double)n / l.secs / 1e6, l.peak / 1e6, l.peak / 1e6 / mb[i], t.secs,
           mb[i] / t.secs, (double)n / t.secs / 1e6, t.peak / 1e6, t.peak / 1e6 / mb[i]);
    printf("%-20s %8s   records %ld, entities %ld, load status %#x, translation status %#x%s\n", "", "",
           l.records, l.entities, l.status, t.status, l.ok && t.ok ? "" : ", a run failed");
  }
  for (int i = 1; i < 3; i++)
    printf("%s / DXF 12: load %.2f x, translation %.2f x, file %.2f x\n", files[i].label,
           load[i].secs / load[0].secs, trans[i].secs / trans[0].secs, mb[i] / mb[0]);
  std::filesystem::remove_all(dir);
  bool ok = true;
  for (int i = 0; i < 3; i++) ok = ok && load[i].ok && trans[i].ok;
  return ok ? 0 : 1;
}
