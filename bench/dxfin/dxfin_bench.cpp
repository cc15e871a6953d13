// DXF input throughput: a drawing of N entities (N = 1,000,000 unless
// given as the first argument; LINE, CIRCLE, ARC, TEXT, POLYLINE with eight
// vertices and INSERT of a block in turn, on 20 layers) is written once as
// a version-12 file by the project's DXF writer, then loaded through the
// drawing database's load hook, as the input direction loads a drawing.
// The same run times a minimal tokenizer over the same bytes (read in
// large pieces, one integer parsed per group code, values stepped over):
// the ratio of the two says more than either time on a shared machine.
// The file is written by a child process, so the peak memory reported is
// the load's alone (BENCH_DXFIN_FILE names a file to load instead, which is
// then neither written nor removed: for profiles of the load alone).
// The load runs into a drawing database as the input direction makes one
// (records through the block-file cache), with a record callback that
// counts the records by kind as the input direction's sorts them; then,
// for comparison, into a drawing database held in memory.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dxf/dxr.h"
#include "dxf/dxw.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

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

// The reference: read the file in 1 MB pieces, parse each group code as
// an integer, step over each value; count the groups 0.
long Tokenize(const std::string &path, long *groups)
{
  int fd = open(path.c_str(), O_RDONLY);
  std::vector<char> buf(1 << 20);
  long zeros = 0, lines = 0, code = 0;
  bool value = false, in_code = false;
  ssize_t n;
  while ((n = read(fd, buf.data(), buf.size())) > 0) {
    for (ssize_t i = 0; i < n; i++) {
      char c = buf[i];
      if (c == '\n') {
        if (!value && code == 0) zeros++;
        value = !value;
        lines++;
        code = 0;
        in_code = false;
      } else if (!value && c >= '0' && c <= '9') {
        code = code * 10 + (c - '0');
        in_code = true;
      }
    }
  }
  (void)in_code;
  close(fd);
  *groups = lines / 2;
  return zeros;
}

long g_entities, g_members, g_tables, g_blocks;

// As the input direction's callback does: look at each record once.
MSG_ID Sort(MDA_PTR, void *record)
{
  int fam = DTF_FAMILY(((txl_RecordHeader *)record)->type);
  if (fam == TXL_FAM_TABLE) g_tables++;
  else if (fam == TXL_FAM_BLOCK) g_blocks++;
  else if (fam == TXL_FAM_VERTEX || fam == TXL_FAM_ATTRIB || ((txl_EntityPrefix *)record)->eh.inblock)
    g_members++;
  else g_entities++;
  return 0;
}

// Load the file three times into fresh drawing databases made with the
// flags given; the best time.
double Load(const std::string &path, int create_flags, MSG_ID *st)
{
  double best = 1e9;
  for (int k = 0; k < 3; k++) {
    MDA_MODEL_OPTIONS o;
    mda_InitModelOptions(0, &o);
    txl_SetDrawingDbHooks(0, &o);
    int model = 0;
    mda_CreateModel(create_flags, &o, &model);
    txl_LoadHook hook = txl_LoadHookOf(&o);
    g_entities = g_members = g_tables = g_blocks = 0;
    auto t0 = std::chrono::steady_clock::now();
    *st = hook(TXL_LOAD_QUIET, model, path.c_str(), Sort);
    best = std::min(best, Seconds(t0));
    mda_DeleteModel(0, model);
  }
  return best;
}

}  // namespace

int main(int argc, char **argv)
{
  long n = argc > 1 && atol(argv[1]) > 0 ? atol(argv[1]) : 1000000;
  const char *given = getenv("BENCH_DXFIN_FILE");
  std::string path = given ? given : "/tmp/bench_dxfin_" + std::to_string(getpid()) + ".dxf";
  struct stat sb;
  if (!given) {
    pid_t child = fork();
    if (child == 0) _exit(WriteDrawing(path, n));
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      fprintf(stderr, "bench_dxfin: the drawing could not be written\n");
      return 2;
    }
  }
  if (stat(path.c_str(), &sb) != 0) {
    fprintf(stderr, "bench_dxfin: no file %s\n", path.c_str());
    return 2;
  }
  double mb = (double)sb.st_size / 1e6;

  double tok = 1e9;
  long groups = 0, items = 0;
  for (int k = 0; k < 3; k++) {
    auto t0 = std::chrono::steady_clock::now();
    items = Tokenize(path, &groups);
    tok = std::min(tok, Seconds(t0));
  }

  msg_Init();
  dxf_RegisterReaderSet(0);
  dxf_RegisterWriterSet(0);
  txl_RegisterDrawingDbSets(0);
  mda_Init(0);
  txl_InitDrawingDdf(0);
  txl_SetDrawingFileOps(txl_LoadDrawingFile, txl_SaveDrawingFile);
  MSG_ID st = 0, st_mem = 0;
  double load = Load(path, 0, &st);
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  dxf_ReadStats stats = dxf_LastReadStats;
  long entities = g_entities, members = g_members, tables = g_tables, blocks = g_blocks;
  double mem = Load(path, MDA_CREATE_IN_MEMORY, &st_mem);
  printf("bench_dxfin: %ld entities written (%ld groups 0, %ld groups), %.1f MB, status %#x\n",
         given ? 0 : n, items, groups, mb, (unsigned)st);
  printf("  minimal tokenizer   %.3f s  %7.1f MB/s\n", tok, mb / tok);
  printf("  load through hook   %.3f s  %7.1f MB/s  %.2f M entities/s  %.2f M items/s  (%.2f x the tokenizer)\n",
         load, mb / load, (double)entities / load / 1e6, (double)items / load / 1e6, load / tok);
  printf("  the same in memory  %.3f s  %7.1f MB/s  status %#x (no block-file cache)\n", mem, mb / mem,
         (unsigned)st_mem);
  printf("  records %d: %ld entities, %ld block members, vertices and attributes, %ld blocks, %ld tables\n",
         stats.records, entities, members, blocks, tables);
  printf("  lines %d, items skipped %d, peak memory %.1f MB (%.2f x the file)\n", stats.lines,
         stats.skipped, (double)ru.ru_maxrss / 1024.0, (double)ru.ru_maxrss * 1024.0 / (double)sb.st_size);
  msg_Shutdown();
  if (given) {
  } else if (getenv("BENCH_DXFIN_KEEP")) {
    printf("  file kept: %s\n", path.c_str());
  } else {
    unlink(path.c_str());
  }
  return st ? 1 : 0;
}
