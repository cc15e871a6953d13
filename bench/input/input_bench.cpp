// The whole input translation, in process: the drawing bench_dxfin loads
// (N = 1,000,000 entities unless given as the first argument; LINE, CIRCLE,
// ARC, TEXT, POLYLINE with eight vertices and INSERT of a block in turn,
// on 20 layers, written as version 12 by the project's DXF writer in a
// child process) goes through txli_TranslateDrawing into a scratch model
// store: load, record lists, entity walk, element handlers, filing.  TEXT
// and INSERT have no handlers in this build and are reported with their
// counts.  Prints MB/s, entities/s and the peak memory against the file
// (BENCH_INPUT_FILE names a file to translate instead).
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dxf/dxr.h"
#include "dxf/dxw.h"
#include "geometry/gdx.h"
#include "input/txli_int.h"
#include "platform/zvacc1/zvacc1.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"
#include "translator/run/txl_run.h"
#include "translator/txl_options.h"

namespace {

int g_model;

void *NewRecord(DTF type, MDA_PTR *p, const char *layer)
{
  void *r = nullptr;
  if (mda_CreateEntity(0, g_model, type, &r, p) != 0) {
    fprintf(stderr, "bench_dxfin: record not made\n");
    exit(2);
  }
  if (txl_IsEntityType(type)) {
    txl_EntityPrefix *e = (txl_EntityPrefix *)r;
    txl_InitEntityHeader(&e->eh);
    strcpy(e->eh.ltype, "BYLAYER");
    snprintf(e->eh.layer, sizeof e->eh.layer, "%s", layer);
    e->eh.colour = 256;
  }
  return r;
}

void Done(MDA_PTR p) { mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p); }

MDA_PTR List(MDA_PTR owner, void *record, MDA_PTR **field, const std::vector<MDA_PTR> &items)
{
  mda_AllocMemory(0, record, (uint32_t)(items.size() * sizeof(MDA_PTR)), field);
  for (size_t i = 0; i < items.size(); i++) mda_SetPtrField(owner, items[i], &(*field)[i]);
  return owner;
}

// Build the drawing in an in-memory model and save it as version 12.
int WriteDrawing(const std::string &path, long n)
{
  msg_Init();
  dxf_RegisterWriterSet(0);
  txl_RegisterDrawingDbSets(0);
  mda_Init(0);
  txl_InitDrawingDdf(0);
  txl_DrawingHeaderBlock hb = {};
  hb.version = 12;
  hb.format = TXL_FORMAT_DXF;
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = txl_DrawingDdf;
  o.user_block = &hb;
  mda_CreateModel(MDA_CREATE_IN_MEMORY, &o, &g_model);
  mda_SetCurrentModel(g_model);
  txl_DrawingHeader *h;
  mda_CreateEntity(0, g_model, TXL_RT_HEADER, (void **)&h, &hb.header);
  txl_InitDrawingHeader(0, h);
  Done(hb.header);

  std::vector<MDA_PTR> entries;
  MDA_PTR p;
  txl_LtypeEntry *lt = (txl_LtypeEntry *)NewRecord(TXL_RT_ENTRY(TXL_TBL_LTYPE), &p, "");
  strcpy(lt->p.name, "CONTINUOUS");
  lt->alignment = 'A';
  Done(p);
  entries.push_back(p);
  txl_TableRec *t = (txl_TableRec *)NewRecord(TXL_RT_TABLE(TXL_TBL_LTYPE), &p, "");
  strcpy(t->name, "LTYPE");
  t->count = 1;
  List(p, t, &t->entries, entries);
  Done(p);
  char layers[20][8];
  entries.clear();
  for (int i = 0; i < 20; i++) {
    snprintf(layers[i], sizeof layers[i], "L%02d", i);
    txl_LayerEntry *l = (txl_LayerEntry *)NewRecord(TXL_RT_ENTRY(TXL_TBL_LAYER), &p, "");
    strcpy(l->p.name, layers[i]);
    l->colour = i % 255 + 1;
    strcpy(l->ltype, "CONTINUOUS");
    Done(p);
    entries.push_back(p);
  }
  t = (txl_TableRec *)NewRecord(TXL_RT_TABLE(TXL_TBL_LAYER), &p, "");
  strcpy(t->name, "LAYER");
  t->count = 20;
  List(p, t, &t->entries, entries);
  Done(p);

  // The block the inserts name: two lines.
  std::vector<MDA_PTR> members;
  for (int i = 0; i < 2; i++) {
    txl_LineRec *l = (txl_LineRec *)NewRecord(TXL_RT(TXL_FAM_LINE, 0), &p, "0");
    l->end[i] = 1.0;
    l->p.eh.inblock = 1;
    Done(p);
    members.push_back(p);
  }
  txl_BlockRec *b = (txl_BlockRec *)NewRecord(TXL_RT_BLOCK, &p, "0");
  strcpy(b->name, "MARK");
  b->entity_count = 2;
  List(p, b, &b->entities, members);
  Done(p);

  for (long i = 0; i < n; i++) {
    double x = (double)(i % 1000) * 1.25, y = (double)(i / 1000) * 0.75;
    const char *layer = layers[i % 20];
    switch (i % 6) {
    case 0: {
      txl_LineRec *r = (txl_LineRec *)NewRecord(TXL_RT(TXL_FAM_LINE, 0), &p, layer);
      r->start[0] = x, r->start[1] = y, r->end[0] = x + 1.0 / 3, r->end[1] = y + 0.5;
      break;
    }
    case 1: {
      txl_CircleRec *r = (txl_CircleRec *)NewRecord(TXL_RT(TXL_FAM_CIRCLE, 0), &p, layer);
      r->centre[0] = x, r->centre[1] = y, r->radius = 0.125 + (double)(i % 7);
      break;
    }
    case 2: {
      txl_ArcRec *r = (txl_ArcRec *)NewRecord(TXL_RT(TXL_FAM_ARC, 0), &p, layer);
      r->centre[0] = x, r->centre[1] = y, r->radius = 2.5, r->start_angle = 30, r->end_angle = 212.5;
      break;
    }
    case 3: {
      txl_TextRec *r = (txl_TextRec *)NewRecord(TXL_RT(TXL_FAM_TEXT, 0), &p, layer);
      r->insert[0] = x, r->insert[1] = y, r->height = 2.5, r->width = 1.0;
      strcpy(r->style, "STANDARD");
      mda_StrDup(0, r, "Kavro element", &r->value);
      break;
    }
    case 4: {
      std::vector<MDA_PTR> v;
      for (int k = 0; k < 8; k++) {
        MDA_PTR q;
        txl_VertexRec *vr = (txl_VertexRec *)NewRecord(TXL_RT(TXL_FAM_VERTEX, 0), &q, layer);
        vr->location[0] = x + k, vr->location[1] = y + (k & 1) * 0.5;
        vr->start_width = vr->end_width = -1.0;
        vr->p.eh.inblock = 1;
        Done(q);
        v.push_back(q);
      }
      txl_PolylineRec *r = (txl_PolylineRec *)NewRecord(TXL_RT(TXL_FAM_POLYLINE, 0), &p, layer);
      r->vertices_follow = 1;
      r->vertex_count = 8;
      List(p, r, &r->vertices, v);
      break;
    }
    default: {
      txl_InsertRec *r = (txl_InsertRec *)NewRecord(TXL_RT(TXL_FAM_INSERT, 0), &p, layer);
      strcpy(r->block, "MARK");
      r->insert[0] = x, r->insert[1] = y;
      r->xscale = r->yscale = r->zscale = 1.0;
      r->rotation = (double)(i % 360);
      r->columns = r->rows = 1;
      break;
    }
    }
    Done(p);
  }
  MSG_ID st = txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, g_model, path.c_str(), 0);
  msg_Shutdown();
  return st ? 1 : 0;
}

double Seconds(std::chrono::steady_clock::time_point a)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

char *Dup(const char *s) { return strdup(s); }

}  // namespace

int main(int argc, char **argv)
{
  long n = argc > 1 && atol(argv[1]) > 0 ? atol(argv[1]) : 1000000;
  char root_tmpl[] = "/tmp/bench_input_XXXXXX";
  if (!mkdtemp(root_tmpl)) return 2;
  const std::string root = root_tmpl;
  const char *given = getenv("BENCH_INPUT_FILE");
  std::string path = given ? given : root + "/in.dxf";
  if (!given) {
    pid_t child = fork();
    if (child == 0) _exit(WriteDrawing(path, n));
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      fprintf(stderr, "bench_input: the drawing could not be written\n");
      return 2;
    }
  }
  struct stat sb;
  if (stat(path.c_str(), &sb) != 0) {
    fprintf(stderr, "bench_input: no file %s\n", path.c_str());
    return 2;
  }
  const double mb = (double)sb.st_size / 1e6;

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
  txl_Options.overwrite = Dup("YES");
  memcpy(txl_Options.file_type, "DXF", 4);
  txl_Options.model_space = 1;
  txl_Options.bylayer = Dup("NO");
  txl_Options.dimexplode = Dup("NO");
  txl_Options.polyline = Dup("NO");
  txl_Options.polylinewid = Dup("NONE");
  txl_Options.frozenlayers = Dup("NOSHOW");
  txl_Options.rndblocks = Dup("NO");
  txl_Options.trans_unused_blks = Dup("NO");
  std::filesystem::create_directories(root + "/store/A/GRP/USER");
  setenv("KAVRO_STORE", (root + "/store").c_str(), 1);
  if (IUE_batch_init() != 0) return 2;
  int32_t req[3] = {31, 0, 1}, reply[2] = {0, 0};
  if (ZV_bubegn(0, req, reply, 567) != 0) return 2;
  txl_ConnectionHandle = reply[1];
  ZV_budriv(1, 1, "A", 1);
  TransEntry *e = (TransEntry *)calloc(1, sizeof(TransEntry));
  e->drive = Dup("A");
  e->group = Dup("GRP ");
  e->user = Dup("USER  ");
  e->file = Dup(path.c_str());
  e->model = Dup("BENCH               ");
  txl_CurrentEntry = e;
  /* As zvdwg's input run does before its first drawing. */
  txli_RegisterBlockHandlers();

  auto t0 = std::chrono::steady_clock::now();
  txli_TranslateDrawing(&st);
  const double secs = Seconds(t0);
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  const dxf_ReadStats stats = dxf_LastReadStats;
  long models = 0, bytes = 0;
  for (auto &f : std::filesystem::directory_iterator(root + "/store/A/GRP/USER")) {
    models++;
    bytes += (long)f.file_size();
  }
  printf("bench_input: %ld entities written, %.1f MB, status %#x, %d failed drawings\n",
         given ? 0 : n, mb, (unsigned)st, (int)txl_FailedEntries);
  printf("  translation       %.3f s  %7.1f MB/s  %.2f M entities/s  (%d records read)\n", secs,
         mb / secs, (double)(given ? stats.records : n) / secs / 1e6, stats.records);
  printf("  filed             %ld models, %.1f MB\n", models, (double)bytes / 1e6);
  printf("  peak memory       %.1f MB (%.2f x the file)\n", (double)ru.ru_maxrss / 1024.0,
         (double)ru.ru_maxrss * 1024.0 / (double)sb.st_size);
  ZV_buend(1, 1);
  msg_DiscardPending();
  std::filesystem::remove_all(root);
  return 0;
}
