// Saving a drawing database of the entities only version-13 files hold:
// the twelve types in turn (ELLIPSE, LEADER of 3 vertices, MLINE of 4
// vertices and 2 elements -- every other one without its style reference,
// so that it is written through the index of styles by name --, MTEXT of 2
// chunks, OLEFRAME, RAY, XLINE, SPLINE of 8 control points and 12 knots,
// TOLERANCE, 3DSOLID, BODY and REGION of 3 lines), through the save hook.
//
// The reference in the same run is a minimal writer of the same groups:
// it walks the same records, locks each one, formats every value with
// snprintf and writes 64000-byte blocks -- what any writer must do at
// least, without the sort list, the handle maps, the value layouts and
// the checks.  The ratio of the two says more than either time on a
// shared machine; two sizes show that the cost per entity stays flat.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "dxf/dxw.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

// Both benchmarks share these: a run rebuilds the database when made differs from the size it
// wants and otherwise reuses it. Nothing in the timed loops sets them, so every iteration sees the
// same records.
txl_DrawingHeaderBlock hb;
int model = 0;
int64_t made = 0;
// These pointers belong to the current model, so the list must be emptied whenever that model is
// deleted.
std::vector<MDA_PTR> records;  // the entities, in creation order

// T must be a record type that starts its common part in a member p with an entity header eh, and
// family must be the one whose record is a T, since the cast checks nothing. The caller fills in
// the rest and then hands the pointer to Done.
template <class T> T *New(int family, MDA_PTR *p)
{
  T *r = nullptr;
  mda_CreateEntity(0, model, TXL_RT(family, 0), (void **)&r, p);
  txl_InitEntityHeader(&r->p.eh);
  strcpy(r->p.eh.ltype, "BYLAYER");
  strcpy(r->p.eh.layer, "0");
  r->p.eh.colour = 256;
  return r;
}

// Ends the filling that New began. The record joins the list here, so the reference writer meets
// the entities in creation order and numbers them that way.
void Done(MDA_PTR p)
{
  mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p);
  records.push_back(p);
}

// The style is unlocked directly and not through Done, which keeps it out of records: the
// reference writer walks entities only and would index its name tables wrongly with a style
// record.
MDA_PTR StandardStyle()
{
  MDA_PTR p;
  txl_MlineStyleRec *s;
  mda_CreateEntity(0, model, TXL_RT_MLINESTYLE, (void **)&s, &p);
  strcpy(s->name, "STANDARD");
  s->start_angle = s->end_angle = 90.0;
  s->element_count = 2;
  mda_AllocMemory(0, s, 2 * sizeof(txl_MlineStyleElement), &s->elements);
  for (int k = 0; k < 2; k++) {
    // The offsets 0.5 and -0.5 are repeated as the first parameter of the two elements at each
    // MLINE vertex in One, so keep the two places in step.
    s->elements[k].offset = k ? -0.5 : 0.5;
    s->elements[k].colour = 256;
    strcpy(s->elements[k].ltype, "BYLAYER");
  }
  mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p);
  return p;
}

// The type comes from i % 12 and the place from a grid 1000 wide. For i = 2502 the remainder is 6,
// an XLINE, at x = 502 * 1.25 = 627.5 and y = 2 * 0.75 = 1.5.
void One(int64_t i, MDA_PTR style)
{
  MDA_PTR p;
  double x = (double)(i % 1000) * 1.25, y = (double)(i / 1000) * 0.75;
  switch (i % 12) {
  case 0: {
    txl_EllipseRec *e = New<txl_EllipseRec>(TXL_FAM_ELLIPSE, &p);
    e->centre[0] = x, e->centre[1] = y, e->major[0] = 3.0, e->ratio = 0.5, e->end_param = 2 * M_PI;
    break;
  }
  case 1: {
    txl_LeaderRec *l = New<txl_LeaderRec>(TXL_FAM_LEADER, &p);
    strcpy(l->style, "STANDARD");
    l->text_height = 2.5, l->vertex_count = 3, l->byblock_colour = 256, l->horiz_dir[0] = 1.0;
    mda_AllocMemory(0, l, 3 * sizeof(double[3]), &l->vertices);
    // The vertices are (x, y), (x + 1, y + 1) and (x + 2, y + 1): one slanted segment, then a
    // level one.
    for (int k = 0; k < 3; k++) l->vertices[k][0] = x + k, l->vertices[k][1] = y + (k > 0);
    break;
  }
  case 2: {
    txl_MlineRec *m = New<txl_MlineRec>(TXL_FAM_MLINE, &p);
    strcpy(m->style, "STANDARD");
    // MLINEs fall on i = 2, 14, 26, 38 and so on. Of these 2 and 26 leave 2 modulo 24 and get the
    // pointer, while 14 and 38 leave 14 and carry the style's name alone.
    if (i % 24 == 2) m->style_ptr = style;
    m->scale = 1.0, m->flags = 1, m->vertex_count = 4, m->element_count = 2;
    mda_AllocMemory(0, m, 4 * sizeof(txl_MlineVertex), &m->vertices);
    for (int k = 0; k < 4; k++) {
      txl_MlineVertex *v = &m->vertices[k];
      v->position[0] = x + k, v->position[1] = y, v->direction[0] = 1.0, v->miter[1] = 1.0;
      // The nested arrays are allocated against the record m, like the vertex array itself, not
      // against the vertex that points to them.
      mda_AllocMemory(0, m, 2 * sizeof(txl_MlineElement), &v->elements);
      for (int j = 0; j < 2; j++) {
        v->elements[j].param_count = 2;
        mda_AllocMemory(0, m, 2 * sizeof(double), &v->elements[j].params);
        v->elements[j].params[0] = j ? -0.5 : 0.5, v->elements[j].params[1] = 0.0;
      }
    }
    // The start point repeats the first vertex, so this copy has to come after the loop that fills
    // the vertices.
    memcpy(m->start, m->vertices[0].position, sizeof m->start);
    break;
  }
  case 3: {
    txl_MtextRec *t = New<txl_MtextRec>(TXL_FAM_MTEXT, &p);
    t->chunk_count = 2;
    mda_AllocMemory(0, t, 2 * TXL_MTEXT_CHUNK, &t->chunks);
    strcpy(t->chunks[0], "A note of two chunks, the first of them, ");
    strcpy(t->chunks[1], "and the second.");
    strcpy(t->style, "STANDARD");
    t->insert[0] = x, t->insert[1] = y, t->xdir[0] = 1.0, t->height = 2.5, t->width = 40.0;
    t->attachment = t->direction = 1;
    break;
  }
  case 4:
    New<txl_OleFrameRec>(TXL_FAM_OLEFRAME, &p);
    break;
  case 5:
  case 6: {
    // RAY and XLINE share one record layout and differ only in family. The direction has unit
    // length: 0.36 + 0.64 = 1.
    txl_RayRec *r = New<txl_RayRec>(i % 12 == 5 ? TXL_FAM_RAY : TXL_FAM_XLINE, &p);
    r->point[0] = x, r->point[1] = y, r->direction[0] = 0.6, r->direction[1] = 0.8;
    break;
  }
  case 7: {
    txl_SplineRec *s = New<txl_SplineRec>(TXL_FAM_SPLINE, &p);
    // The counts must satisfy knots = control points + degree + 1, here 8 + 3 + 1 = 12, and match
    // the two allocations below.
    s->degree = 3, s->flags = 8, s->knot_count = 12, s->ctrl_count = 8;
    s->knot_tol = s->ctrl_tol = s->fit_tol = 1e-10;
    mda_AllocMemory(0, s, 12 * sizeof(double), &s->knots);
    // Gives 0 0 0 0 1 2 3 4 5 5 5 5. The end values stand degree + 1 = 4 times, which makes the
    // curve start and end at its outer control points.
    for (int k = 0; k < 12; k++) s->knots[k] = k < 4 ? 0.0 : k > 7 ? 5.0 : (double)(k - 3);
    mda_AllocMemory(0, s, 8 * sizeof(double[3]), &s->ctrl);
    for (int k = 0; k < 8; k++) s->ctrl[k][0] = x + k / 3.0, s->ctrl[k][1] = y + (k % 2) * 0.7;
    break;
  }
  case 8: {
    txl_ToleranceRec *t = New<txl_ToleranceRec>(TXL_FAM_TOLERANCE, &p);
    t->insert[0] = x, t->insert[1] = y, t->xdir[0] = 1.0;
    mda_StrDup(0, t, "{\\Fgdt;j}%%v0.1%%vA", &t->text);
    strcpy(t->style, "STANDARD");
    break;
  }
  default: {
    static const int fam[] = {TXL_FAM_3DSOLID, TXL_FAM_BODY, TXL_FAM_REGION};
    // Remainders 9, 10 and 11 become indexes 0, 1 and 2 of fam. The default case is reached with
    // no other remainder as long as i is not negative.
    txl_ModelerRec *s = New<txl_ModelerRec>(fam[i % 12 - 9], &p);
    s->version = 1, s->record_count = 1;
    mda_AllocMemory(0, s, sizeof(txl_ModelerRecord), &s->records);
    s->records[0].line_count = 3;
    mda_AllocMemory(0, s, 3 * sizeof(char *), &s->records[0].lines);
    mda_StrDup(0, s, "400 22 1 0", &s->records[0].lines[0]);
    mda_StrDup(0, s, "16 Kavro Translator 19 ASM 220.0.0.1200 NT 0", &s->records[0].lines[1]);
    mda_StrDup(0, s, "1 9.9999999999999995e-007 1e-010", &s->records[0].lines[2]);
    break;
  }
  }
  Done(p);
}

// Replaces the whole database. The header block is reset and given its version and format before
// the model is created with its address, and the MLINE style is made before the entities that
// point to it.
void Build(int64_t n)
{
  if (model) mda_DeleteModel(0, model);
  records.clear();
  hb = {};
  hb.version = 13;
  hb.format = TXL_FORMAT_DXF;
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = txl_DrawingDdf;
  o.user_block = &hb;
  mda_CreateModel(MDA_CREATE_IN_MEMORY, &o, &model);
  mda_SetCurrentModel(model);
  txl_DrawingHeader *h;
  mda_CreateEntity(0, model, TXL_RT_HEADER, (void **)&h, &hb.header);
  txl_InitDrawingHeader(0, h);
  mda_UnlockEntity(MDA_UNLOCK_MODIFIED, hb.header);
  MDA_PTR style = StandardStyle();
  for (int64_t i = 0; i < n; i++) One(i, style);
  // Set last, so that the count describes a finished database.
  made = n;
}

// ---- The reference: a minimal writer of the same groups ----

struct Ref {
  // Doubles as the error flag: a failed write sets it to -1, later writes then fail too, and the
  // benchmark looks at it once after the last flush.
  int fd;
  // Raw flushes only once more than 64000 bytes are in use, so at least 512 bytes are free for the
  // next group. A single formatted group, terminator included, has to fit in that space.
  char buf[64000 + 512];
  size_t used = 0;
  int64_t bytes = 0;
  void Flush()
  {
    // A short write counts as a failure; the rest is not retried.
    if (used && write(fd, buf, used) != (ssize_t)used) fd = -1;
    bytes += (int64_t)used;
    used = 0;
  }
  // The format attribute counts the hidden this as argument 1, hence 2 and 3.
  void Raw(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
  {
    // A block may run slightly over: with 63990 bytes in use a 30-byte group still goes in, and
    // the next call writes out all 64020.
    if (used > 64000) Flush();
    va_list ap;
    va_start(ap, fmt);
    used += (size_t)vsnprintf(buf + used, sizeof buf - used, fmt, ap);
    va_end(ap);
  }
  void S(int c, const char *t) { Raw("%3d\r\n%s\r\n", c, t); }
  void I(int c, int v) { Raw("%3d\r\n%6d\r\n", c, v); }
  void D(int c, double v) { Raw("%3d\r\n%.15G\r\n", c, v); }
  // The coordinates of a point lie ten codes apart: P(10, p) writes 10, 20 and 30, and P(211, p)
  // writes 211, 221 and 231.
  void P(int c, const double *p) { D(c, p[0]), D(c + 10, p[1]), D(c + 20, p[2]); }
  void H(int c, int h) { Raw("%3d\r\n%6X\r\n", c, h); }
};

// Writes the groups common to all types, then those of the family. An OLEFRAME has no case in the
// switch and gets the common groups alone.
void RefEntity(Ref &w, MDA_PTR p, int handle)
{
  int family, member;
  mda_GetPtrType(p, &family, &member);
  static const char *const names[] = {"ELLIPSE", "LEADER", "MLINE", "MTEXT", "OLEFRAME", "RAY",
                                      "XLINE", "SPLINE", "TOLERANCE", "3DSOLID", "BODY", "REGION"};
  static const char *const markers[] = {"AcDbEllipse", "AcDbLeader", "AcDbMline", "AcDbMText",
                                        "AcDbOleFrame", "AcDbRay", "AcDbXline", "AcDbSpline",
                                        "AcDbFcf", "AcDbModelerGeometry", "AcDbModelerGeometry",
                                        "AcDbModelerGeometry"};
  void *r;
  mda_LockEntity(0, p, &r);
  const txl_EntityPrefix *e = (const txl_EntityPrefix *)r;
  // The tables are indexed by distance from TXL_FAM_ELLIPSE, so the families must be consecutive
  // and in the order of names and markers.
  w.S(0, names[family - TXL_FAM_ELLIPSE]);
  w.H(5, handle);
  w.S(100, "AcDbEntity");
  w.S(8, e->eh.layer);
  w.S(100, markers[family - TXL_FAM_ELLIPSE]);
  switch (family) {
  case TXL_FAM_ELLIPSE: {
    const txl_EllipseRec *t = (const txl_EllipseRec *)r;
    w.P(10, t->centre), w.P(11, t->major), w.D(40, t->ratio), w.D(41, t->start_param);
    w.D(42, t->end_param);
    break;
  }
  case TXL_FAM_LEADER: {
    const txl_LeaderRec *t = (const txl_LeaderRec *)r;
    w.S(3, t->style), w.D(40, t->text_height), w.D(41, t->text_width);
    const int32_t f[] = {t->arrowhead, t->path_type, t->creation, t->hook_dir, t->hook, t->vertex_count};
    // The six fields take codes 71 to 76 in array order, with the vertex count last at 76.
    for (int k = 0; k < 6; k++) w.I(71 + k, f[k]);
    for (int k = 0; k < t->vertex_count; k++) w.P(10, t->vertices[k]);
    w.I(77, t->byblock_colour), w.P(211, t->horiz_dir), w.P(212, t->block_offset);
    break;
  }
  case TXL_FAM_MLINE: {
    const txl_MlineRec *t = (const txl_MlineRec *)r;
    // The style handle is a fixed 0x20 whether or not the record has a style pointer. It cannot
    // meet an entity's handle, as those count up from 0x30.
    w.S(2, t->style), w.H(340, 0x20), w.D(40, t->scale), w.I(70, t->justification);
    w.I(71, t->flags), w.I(72, t->vertex_count), w.I(73, t->element_count), w.P(10, t->start);
    for (int k = 0; k < t->vertex_count; k++) {
      const txl_MlineVertex *v = &t->vertices[k];
      w.P(11, v->position), w.P(12, v->direction), w.P(13, v->miter);
      for (int j = 0; j < t->element_count; j++) {
        w.I(74, v->elements[j].param_count);
        for (int q = 0; q < v->elements[j].param_count; q++) w.D(41, v->elements[j].params[q]);
        w.I(75, v->elements[j].fill_count);
      }
    }
    break;
  }
  case TXL_FAM_MTEXT: {
    const txl_MtextRec *t = (const txl_MtextRec *)r;
    w.P(10, t->insert), w.D(40, t->height), w.D(41, t->width), w.I(71, t->attachment);
    w.I(72, t->direction), w.P(11, t->xdir);
    // Every chunk but the last goes under code 3 and the last under 1, so the two chunks built
    // here give 3, then 1.
    for (int k = 0; k < t->chunk_count; k++) w.S(k + 1 < t->chunk_count ? 3 : 1, t->chunks[k]);
    break;
  }
  case TXL_FAM_RAY:
  case TXL_FAM_XLINE: {
    const txl_RayRec *t = (const txl_RayRec *)r;
    w.P(10, t->point), w.P(11, t->direction);
    break;
  }
  case TXL_FAM_SPLINE: {
    const txl_SplineRec *t = (const txl_SplineRec *)r;
    w.I(70, t->flags), w.I(71, t->degree), w.I(72, t->knot_count), w.I(73, t->ctrl_count);
    w.I(74, t->fit_count), w.D(42, t->knot_tol), w.D(43, t->ctrl_tol), w.D(44, t->fit_tol);
    for (int k = 0; k < t->knot_count; k++) w.D(40, t->knots[k]);
    for (int k = 0; k < t->ctrl_count; k++) w.P(10, t->ctrl[k]);
    break;
  }
  case TXL_FAM_TOLERANCE: {
    const txl_ToleranceRec *t = (const txl_ToleranceRec *)r;
    w.S(3, t->style), w.P(10, t->insert), w.S(1, t->text);
    break;
  }
  case TXL_FAM_3DSOLID:
  case TXL_FAM_BODY:
  case TXL_FAM_REGION: {
    const txl_ModelerRec *t = (const txl_ModelerRec *)r;
    w.I(70, t->version);
    // The reverse of MTEXT: the first line of a record goes under code 1 and its continuation
    // lines under 3.
    for (int k = 0; k < t->record_count; k++)
      for (int j = 0; j < t->records[k].line_count; j++) w.S(j ? 3 : 1, t->records[k].lines[j]);
    break;
  }
  }
  // Pairs with the lock above. Each case leaves the switch by break, so this is reached for every
  // family; the flag 0 is used because nothing was changed.
  mda_UnlockEntity(0, p);
}

void BM_SaveV13Entities(benchmark::State &state)
{
  int64_t n = state.range(0);
  // The build stays outside the timed loop, so only saving is measured.
  if (made != n) Build(n);
  std::string path = "/tmp/bench_dxw13_" + std::to_string(getpid()) + ".dxf";
  int64_t bytes = 0;
  for (auto _ : state) {
    if (txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, model, path.c_str(), 0) != 0)
      state.SkipWithError("save failed");
    bytes += dxf_LastSaveStats.bytes;
  }
  unlink(path.c_str());
  state.counters["elements/s"] = benchmark::Counter((double)n * (double)state.iterations(),
                                                    benchmark::Counter::kIsRate);
  state.counters["MB/s"] = benchmark::Counter((double)bytes / 1e6, benchmark::Counter::kIsRate);
  // The size of one file, from the last save, whereas the rate above uses the sum over all
  // iterations.
  state.counters["MB"] = (double)dxf_LastSaveStats.bytes / 1e6;
}

void BM_ReferenceWriter(benchmark::State &state)
{
  int64_t n = state.range(0);
  if (made != n) Build(n);
  std::string path = "/tmp/bench_dxw13_ref_" + std::to_string(getpid()) + ".dxf";
  // Static because the object holds a buffer of over 64 kB; its descriptor and counters are set
  // afresh in each iteration.
  static Ref w;
  int64_t bytes = 0;
  for (auto _ : state) {
    // Written under a temporary name and renamed when complete, so the cost of the rename is part
    // of the measured time.
    std::string temp = path + ".tmp";
    w.fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    w.used = 0;
    w.bytes = 0;
    w.S(0, "SECTION"), w.S(2, "ENTITIES");
    int handle = 0x30;
    for (MDA_PTR p : records) RefEntity(w, p, handle++);
    w.S(0, "ENDSEC"), w.S(0, "EOF");
    // The tail still in the buffer must go out before the descriptor is tested, or a failure in
    // the last block would pass unseen.
    w.Flush();
    // The order matters: close is tried only on a valid descriptor, and the file takes its final
    // name only after a clean close.
    if (w.fd < 0 || close(w.fd) != 0 || rename(temp.c_str(), path.c_str()) != 0)
      state.SkipWithError("reference write failed");
    bytes += w.bytes;
  }
  unlink(path.c_str());
  state.counters["elements/s"] = benchmark::Counter((double)n * (double)state.iterations(),
                                                    benchmark::Counter::kIsRate);
  state.counters["MB/s"] = benchmark::Counter((double)bytes / 1e6, benchmark::Counter::kIsRate);
  state.counters["MB"] = (double)w.bytes / 1e6;
}

// Both sizes are multiples of 24, so the types come in equal numbers and half of the MLINEs have
// the pointer: 120000 gives 10000 of each type and 5000 such MLINEs. The second size is four times
// the first, so a flat cost per entity shows as four times the time.
BENCHMARK(BM_SaveV13Entities)
    ->Arg(120000)
    ->Arg(480000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
// Same sizes, unit, clock and iteration count as the save above, so that the two results can be
// divided by each other.
BENCHMARK(BM_ReferenceWriter)
    ->Arg(120000)
    ->Arg(480000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

// The toolkit and the database definitions are started before the benchmarks run, because Build
// uses txl_DrawingDdf and creates a model. At the end the last model is deleted before the message
// system is shut down.
int main(int argc, char **argv)
{
  msg_Init();
  dxf_RegisterWriterSet(0);
  txl_RegisterDrawingDbSets(0);
  mda_Init(0);
  txl_InitDrawingDdf(0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (model) mda_DeleteModel(0, model);
  msg_Shutdown();
  return 0;
}
