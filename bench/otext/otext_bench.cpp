// The text engine's cost: text elements of four kinds translated by the
// text handler into an in-memory drawing database, against a reference
// that reads the same elements and makes the very records the engine makes
// for one of them (the same types, text values and polyline vertex
// arrays) directly, without layout.  The ratio of the two is what the
// layout (preparation, measuring and emitting passes, mapping) costs; both
// are linear in the element count.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drawingdb/ddb.h"
#include "output/txlo_text.h"
#include "platform/zvacc1/zvacc1.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

namespace {

/* Four kinds of text: a plain word, the sample's coded text (underline,
** block, two lines, a table, a tick mark), four justified lines of 50
** characters, and a 2-byte round-trip text of 40 characters. */
struct Kind {
  const char *name;
  std::string bytes;
  int32_t bpc, justify, field, rndtext;
};

std::vector<Kind> Kinds()
{
  std::string lines;
  for (int i = 0; i < 4; i++) lines += std::string(50, (char)('A' + i)) + (i < 3 ? "$" : "");
  std::string wide;
  for (int i = 0; i < 40; i++) wide += std::string(1, (char)(i % 7 == 0 ? 2 : 0)) + (char)('a' + i % 26);
  return {{"word", "HELLO WORLD", 1, 0, 0, 0},
          {"coded", std::string("\x04PART\x05 [2]$|A|B| \xc0OK"), 1, 0, 0, 0},
          {"justified", lines, 1, 3, 60, 0},
          {"roundtrip", wide, 2, 0, 0, 1}};
}

const int kElements = 20000;
std::vector<int32_t> g_elements[4];
int g_records[4];   /* records the engine lists for one element of a kind */

/* A record the engine made for one element: its type and the bytes of
** its text value or the slots of its vertex array. */
struct Made {
  DTF type;
  uint32_t block;
  std::string value;
};
std::vector<Made> g_made[4];

void AddElements(int k, const Kind &kind)
{
  std::vector<int32_t> w(ZV_MAX_ELEMENT_WORDS, 0);
  w[0] = 7;
  w[4] = 15;
  w[6] = 0;
  w[7] = 1;
  w[8] = 5;
  memcpy(&w[9], "SLD ", 4);
  w[10] = 2;
  memcpy(&w[11], "NP  ", 4);
  float xy[2] = {10.0f, 20.0f};
  memcpy(&w[14], xy, sizeof xy);
  w[16] = kind.bpc;
  w[17] = (int32_t)kind.bytes.size();
  memcpy(&w[18], kind.bytes.data(), kind.bytes.size());
  int32_t p = 19 + ((int32_t)kind.bytes.size() + 3) / 4;
  w[5] = p;
  float reals[7] = {3.5f, 3.0f, 3.5f, 5.0f, 0.3f, 0.1f, 0.0f};
  memcpy(&w[(size_t)p - 1], reals, sizeof reals);
  int32_t words[7] = {kind.field, 1, 2, kind.justify, 1, 1, 1};
  memcpy(&w[(size_t)p + 6], words, sizeof words);
  for (int i = 0; i < kElements; i++) {
    int32_t el = 0;
    if (ZV_buadd(1, 1, 1400, w.data(), &el, 1) != 0) abort();
    g_elements[k].push_back(el);
  }
}

int NewDrawing()
{
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = txl_DrawingDdf;
  int model = 0;
  if (mda_CreateModel(MDA_CREATE_IN_MEMORY, &o, &model) != 0) abort();
  mda_SetCurrentModel(model);
  txlo_Context.drawing_model = model;
  return model;
}

void Setup()
{
  /* Freed memory stays in the process between iterations, so the figures
  ** are the engine's and not the first touch of fresh pages (costly on a
  ** virtual machine); each benchmark also warms up before it is timed. */
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  char tmpl[] = "/tmp/bench_otext_XXXXXX";
  if (!mkdtemp(tmpl)) abort();
  std::string root = std::string(tmpl) + "/store";
  std::string mk = "mkdir -p '" + root + "/A/GRP/USER'";
  if (system(mk.c_str()) != 0) abort();
  setenv("KAVRO_STORE", root.c_str(), 1);
  msg_Init();
  ddf_Init(0);
  mda_Init(0);
  txl_RegisterDrawingDbSets(0);
  txl_InitDrawingDdf(0);
  MSG_ID st = 0;
  txl_RegisterMessageSets(&st);
  txl_BuildMaptableKeywords(&st);
  memcpy(txl_Options.file_type, "DXF", 4);
  txl_Options.element_mode = 1;
  txl_Options.layer_method = TXL_LAYER_BYVIEW;
  txl_Options.elementcolor = TXL_COLOR_ELEMENT;
  txl_Options.file_version = 12;
  strcpy(txl_Options.textstyle, "STANDARD");
  IUE_batch_init();
  int32_t req[3] = {31, 1, 1}, reply[2];
  ZV_bubegn(10, req, reply, 567);
  ZV_budriv(1, 1, "A", 1);
  if (ZV_buopen(1, 1, "GRP ", "USER  ", "BENCH", 1) != 0) abort();
  float v[4] = {0, 0, 0, 1.0f}, m[16] = {0};
  int32_t word = 0;
  char id[3] = "A ";
  ZV_buview(2, 1, 1, id, &word, v, m, 1);
  txlo_InitOutputTables(&st);
  strcpy(txlo_Context.view_layer, "A");
  txlo_Context.upi = 25.4;
  std::vector<Kind> kinds = Kinds();
  for (int k = 0; k < 4; k++) AddElements(k, kinds[k]);

  /* The records an element of each kind makes, every one of them. */
  txlo_Records out = {0, 0, nullptr};
  for (int k = 0; k < 4; k++) {
    int model = NewDrawing();
    txl_Options.rndtext = kinds[k].rndtext;
    int32_t space = 1, el = g_elements[k][0];
    out.count = 0;
    txlo_OutText(&space, &el, &out, &st);
    g_records[k] = out.count;
    static int kind;
    kind = k;
    mda_ForEachEntity(0, model, [](MDA_PTR p) {
      int f = 0, m = 0;
      mda_GetPtrType(p, &f, &m);
      Made r{TXL_RT(f, m), 0, ""};
      void *data = nullptr;
      mda_LockEntity(0, p, &data);
      if (f == TXL_FAM_TEXT) r.value = ((txl_TextRec *)data)->value;
      if (f == TXL_FAM_POLYLINE) r.block = TXLO_FRAME_SLOTS * (uint32_t)sizeof(MDA_PTR);
      mda_UnlockEntity(0, p);
      g_made[kind].push_back(r);
      return 0;
    });
    mda_DeleteModel(0, model);
  }
  txlo_FreeRecords(&out);
}

/* Times per_element over the elements of a kind, each iteration into a
** fresh drawing; per_element lists what it made in out. */
template <class F> void TimeElements(benchmark::State &state, int k, F per_element)
{
  txlo_Records out = {0, 0, nullptr};
  for (auto _ : state) {
    state.PauseTiming();
    int model = NewDrawing();
    state.ResumeTiming();
    for (int32_t el : g_elements[k]) {
      out.count = 0;
      per_element(model, el, &out);
    }
    state.PauseTiming();
    mda_DeleteModel(0, model);
    state.ResumeTiming();
  }
  txlo_FreeRecords(&out);
  state.counters["elements/s"] = benchmark::Counter((double)kElements, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["records/s"] =
      benchmark::Counter((double)kElements * g_records[k], benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(Kinds()[(size_t)k].name + std::string(", ") + std::to_string(g_made[k].size()) +
                 " records each");
}

void BM_OutText(benchmark::State &state)
{
  int k = (int)state.range(0);
  txl_Options.rndtext = Kinds()[(size_t)k].rndtext;
  TimeElements(state, k, [](int, int32_t el, txlo_Records *out) {
    int32_t space = 1;
    MSG_ID st = 0;
    txlo_OutText(&space, &el, out, &st);
  });
}

/* The reference: the element read, then the records the engine makes for
** it made directly: header, the fields of a plain record, the text value
** or vertex array, the pointer. */
void BM_SameRecords(benchmark::State &state)
{
  int k = (int)state.range(0);
  static std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS);
  TimeElements(state, k, [k](int model, int32_t el, txlo_Records *out) {
    int32_t itype = 0;
    ZV_buget(1, 1, el, &itype, data.data(), 1400);
    for (const Made &m : g_made[k]) {
      void *rec = nullptr;
      mda_NewRecord(0, model, m.type, &rec);
      txl_EntityPrefix *e = (txl_EntityPrefix *)rec;
      txl_InitEntityHeader(&e->eh);
      strcpy(e->eh.layer, "A");
      if (DTF_FAMILY(m.type) == TXL_FAM_TEXT) {
        txl_TextRec *t = (txl_TextRec *)rec;
        mda_AllocMemory(0, t, (uint32_t)m.value.size() + 1, &t->value);
        memcpy(t->value, m.value.c_str(), m.value.size() + 1);
        t->height = 3.5;
        t->width = 1.0;
      } else if (m.block) {
        txl_PolylineRec *pl = (txl_PolylineRec *)rec;
        mda_AllocMemory(0, pl, m.block, &pl->vertices);
      }
      MDA_PTR p = MDA_NULL_PTR;
      mda_CreatePointer(0, rec, &p);
      if (DTF_FAMILY(m.type) != TXL_FAM_VERTEX) txlo_AppendRecord(out, p);
    }
  });
}

BENCHMARK(BM_OutText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinWarmUpTime(2.0)->MinTime(2.0);
BENCHMARK(BM_SameRecords)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinWarmUpTime(2.0)->MinTime(2.0);

}  // namespace

int main(int argc, char **argv)
{
  Setup();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
