/*
** txli_spline.cpp -- the SPLINE handler: the record becomes a NURB curve
** in the scratch geometry model, a non-rational cubic, the library's
** piecewise cubic form, spans cut until the store draws each on the
** curve, and pieces of at most 199 spans cut at its tangent breaks, each
** added as a Kavro spline (item type 500) of points with tangents and
** chord lengths.
*/
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "geometry/gdx.h"
#include "input/txli_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mth/mth.h"
#include "platform/tmpfile/zvtmp.h"
#include "platform/write/zvwrite.h"
#include "toolkit/tk/tk.h"
#include "translator/txl_options.h"

static constexpr size_t kPieceSpans = 199;   /* spans of one Kavro spline at most */
static constexpr int kMaxDepth = 24;            /* halvings of a segment at most */
static constexpr size_t kMaxSpans = 100 * kPieceSpans;   /* spans of one run at most */
static constexpr double kBreakCos = 0.001;   /* 1 - cos of the angle that makes a corner */
static constexpr int kFitPasses = 10;
static const char *const kDumpNames[3] = {TXLI_SPLINE_DUMP_NAMES};

static const txl_RecordType kSpline = TXL_RT(TXL_FAM_SPLINE, 0);

namespace {

/* One cubic segment: its power coefficients over its parameter length
** h, and its ends; d0 and d1 are derivatives with respect to the
** segment's own parameter running over [0, 1]. */
struct txli__Segment {
  double c[12], h;
  double p[3] = {}, q[3] = {}, d0[3] = {}, d1[3] = {}; /* callers pass a < b */
};

/* A point entry of a Kavro spline: x, y, tangent x, tangent y, chord. */
struct txli__Entry {
  double v[5];
};

/* A span the store draws: the part [u0, u1] of segment seg, cut depth
** times from the whole segment; settled once it was found drawn within
** the tolerance, until it or the span after it is cut.  Its point entries
** at both ends, worked out once: its start is the entry of its own
** point, its end that of the last point of a run. */
struct txli__Span {
  int seg;
  double u0, u1;
  int depth;
  bool settled;
  txli__Entry start, end;
};

/* The work of one SPLINE: its record, the geometry made so far. */
struct txli__SplineJob {
  MDA_PTR record;
  int model;
  int32_t show;
  MDA_PTR curve = MDA_NULL_PTR;   /* the one intermediate curve alive */
};

}  // namespace

static void txli__SplineMdaFailure(MDA_PTR record, MSG_ID st)
{
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_MDA_ERROR, MSG_FATAL, "Spline", (int)record);
  txli_IssueEntityStop("Spline", record, st);
}

/* A geometry step refused the curve: the SPLINE is skipped with the
** reason and the library's message name; the walk goes on. */
static void txli__SplineRefused(const txli__SplineJob &j, const char *step, MSG_ID st)
{
  /* Counted for the drawing's summary, which names the first by its
  ** handle or line: the message of the moment names only the record. */
  txli_CountDropped(j.record, "Spline", "their curves could not be made (the reasons above)");
  if (st == TXLI_NOT_TRANSLATED) return;   /* the converter said why */
  char why[256];
  if (st)
    snprintf(why, sizeof why, "%s (%s).", step, msg_GetName(st));
  else
    snprintf(why, sizeof why, "%s.", step);
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NOT_TRANSLATED, MSG_WARNING, "Spline", why, (int)j.record);
}

/* Deletes the intermediate curve; false (reported, status 1) when the
** entity database refuses. */
static bool txli__DropCurve(txli__SplineJob &j, MDA_PTR curve, MSG_ID *status)
{
  if (!curve) return true;
  if (j.curve == curve) j.curve = MDA_NULL_PTR;
  MSG_ID st = mda_DeleteEntity(MDA_DEL_FORCE, curve);
  if (st == 0) return true;
  txli__SplineMdaFailure(j.record, st);
  *status = 1;
  return false;
}

/* Kind, degree and rational flag of a geometry entity. */
static MSG_ID txli__CurveFacts(MDA_PTR curve, DTF *kind, int *degree, int *rational)
{
  void *rec = nullptr;
  MSG_ID st = mda_LockEntity(0, curve, &rec);
  if (st) return st;
  *kind = ((const gdx_header *)rec)->dtf;
  if (*kind == GDX_NURB_CURVE) {
    *degree = ((const gdx_nurb_curve *)rec)->degree;
    *rational = ((const gdx_nurb_curve *)rec)->rational;
  }
  return mda_UnlockEntity(0, curve);
}

/* The curve as a non-rational cubic NURB curve in j.curve. */
static bool txli__MakeCubic(txli__SplineJob &j, MSG_ID *status)
{
  DTF kind = 0;
  int degree = 0, rational = 0;
  MSG_ID st = txli__CurveFacts(j.curve, &kind, &degree, &rational);
  if (st) {
    txli__SplineMdaFailure(j.record, st);
    *status = 1;
    return false;
  }
  if (kind != GDX_NURB_CURVE) {
    txli__SplineRefused(j, "its curve is no NURB curve", GDX_INVALIDENTITYTYPE);
    return false;
  }
  if (!rational && degree == 3) return true;
  const double tol = (double)(float)TXLI_TOL;
  MDA_PTR source = j.curve, step = MDA_NULL_PTR, cubic = MDA_NULL_PTR;
  /* A rational cubic is refitted to degree 4 and that curve back to 3;
  ** other degrees and weighted curves go to 3 at once.  Each fit keeps
  ** within the tolerance in at most kFitPasses passes. */
  if (rational && degree == 3) {
    const int32_t pending = msg_PendingCount();
    st = gdx_FitNurbCurve(GDX_FIT_STORE, source, j.model, tol, 4, kFitPasses, &step);
    if (st == 0) {
      st = gdx_FitNurbCurve(GDX_FIT_STORE, step, j.model, tol, 3, kFitPasses, &cubic);
      if (!txli__DropCurve(j, step, status)) {
        if (st == 0) mda_DeleteEntity(MDA_DEL_FORCE, cubic);
        return false;
      }
    }
    if (st) {
      /* The route through degree 4 failed (its passes ran out, as a
      ** rule): the cubic is refitted at once, and the route's own
      ** messages are not left queued against a SPLINE that may be
      ** translated after all. */
      if (pending == 0) msg_DiscardPending();
      cubic = MDA_NULL_PTR;
      st = gdx_FitNurbCurve(GDX_FIT_STORE, source, j.model, tol, 3, kFitPasses, &cubic);
    }
  } else {
    st = gdx_FitNurbCurve(GDX_FIT_STORE, source, j.model, tol, 3, kFitPasses, &cubic);
  }
  if (st) {
    txli__SplineRefused(j, "its curve could not be refitted to a cubic", st);
    return false;
  }
  if (!txli__DropCurve(j, source, status)) {
    mda_DeleteEntity(MDA_DEL_FORCE, cubic);
    return false;
  }
  j.curve = cubic;
  return true;
}

/* The segments of the piecewise cubic curve, evaluated at both ends in
** the curve's own parameter. */
static MSG_ID txli__Segments(MDA_PTR spline, std::vector<txli__Segment> *segs)
{
  void *rec = nullptr;
  MSG_ID st = mda_LockEntity(0, spline, &rec);
  if (st) return st;
  const gdx_spline_curve *s = (const gdx_spline_curve *)rec;
  MSG_ID bad = 0;
  if (s->hdr.dtf != GDX_SPLINE_CURVE || s->nsegs < 1 || s->degree < 1 || s->degree > 3 ||
      s->order != s->degree + 1 || !s->t || !s->xyz_coefs)
    bad = GDX_BADDATA;
  try {
    if (!bad) segs->resize((size_t)s->nsegs);
  } catch (const std::bad_alloc &) {
    bad = GDX_NOMEMORY;
  }
  for (int i = 0; !bad && i < s->nsegs; i++) {
    const double h = s->t[i + 1] - s->t[i];
    const double *co = s->xyz_coefs[i];
    if (!co || !std::isfinite(h) || h < 0.0) {
      bad = GDX_BADDATA;
      break;
    }
    /* Lower degrees as cubics with zero leading coefficients. */
    double c[12] = {0};
    for (int d = 0; d < 3; d++)
      for (int k = 0; k < s->order; k++) c[4 * d + k] = co[d * s->order + k];
    txli__Segment &g = (*segs)[(size_t)i];
    memcpy(g.c, c, sizeof g.c);
    g.h = h;
    txli_EvalCubicSegment(c, h, g.p, g.q, g.d0, g.d1);
    /* The store draws each span as the Hermite cubic over [0, 1] whose end
    ** derivatives are the span's chord times the two tangents: the
    ** derivatives it needs are those in the span's own parameter. */
    for (int d = 0; d < 3; d++) {
      g.d0[d] *= h;
      g.d1[d] *= h;
    }
  }
  st = mda_UnlockEntity(0, spline);
  return bad ? bad : st;
}

/* Segment indices where runs meet: 0, every tangent break, and the last
** index. */
static std::vector<int> txli__Breaks(const std::vector<txli__Segment> &segs)
{
  const int n = (int)segs.size();
  std::vector<int> b = {0};
  for (int i = 1; i < n; i++) {
    /* The tangent arriving at breakpoint i and the one leaving it: what
    ** the library's evaluation gives from the left and from the right. */
    double a[3], c[3];
    const bool ok = mth_VecNormalize(3, segs[(size_t)i - 1].d1, a) == 0 &&
                    mth_VecNormalize(3, segs[(size_t)i].d0, c) == 0;
    if (!ok || 1.0 - mth_VecDot(3, a, c) > kBreakCos) b.push_back(i);
  }
  b.push_back(n);
  return b;
}

/* ---- Spans as the store draws them --------------------------------------------------------
** The store draws span k from point k to point k + 1 as the Hermite
** cubic whose end derivatives are span k's chord times the two points'
** tangents.  A point carries its span's start derivative over its span's
** chord, so the drawing starts as the curve does, but it ends with the
** next point's tangent times this span's chord: right only where the two
** spans run at the speed their chords say.  Where they do not, the span
** is cut in two, and so on until every span is drawn within the
** tolerance. */

/* Point and derivative of segment g at u of [0, 1], the derivative in
** the parameter of a span `width` of the segment long.  The segment's own
** ends are taken as evaluated once for the whole segment. */
static void txli__SegmentAt(const txli__Segment &g, double u, double width, double p[3],
                            double d[3])
{
  double unused[3], at[3];
  const double *point = u == 0.0 ? g.p : g.q, *deriv = u == 0.0 ? g.d0 : g.d1;
  double scale = width;
  if (u != 0.0 && u != 1.0) {
    txli_EvalCubicSegment(g.c, u * g.h, unused, p, unused, at);
    point = p;
    deriv = at;
    scale = width * g.h;
  }
  for (int k = 0; k < 3; k++) {
    p[k] = point[k];
    d[k] = deriv[k] * scale;
  }
}

/* Point and derivative (in the span's own parameter over [0, 1]) at both
** ends of a span. */
static void txli__SpanEnds(const std::vector<txli__Segment> &segs, const txli__Span &s,
                           double p[3], double q[3], double d0[3], double d1[3])
{
  const txli__Segment &g = segs[(size_t)s.seg];
  txli__SegmentAt(g, s.u0, s.u1 - s.u0, p, d0);
  txli__SegmentAt(g, s.u1, s.u1 - s.u0, q, d1);
}

/* A span's chord as a point entry carries it: 1 for a chord too short to
** divide by. */
static double txli__Chord(const double p[3], const double q[3])
{
  const double c = mth_Distance(3, p, q);
  return std::fabs(c) < (double)(float)TXLI_TOL ? 1.0 : c;
}

/* The span [u0, u1] of segment seg with its entries: each end's point
** with its derivative over the span's chord. */
static txli__Span txli__NewSpan(const std::vector<txli__Segment> &segs, int seg, double u0,
                                double u1, int depth)
{
  txli__Span s{seg, u0, u1, depth, false, {}, {}};
  double p[3], q[3], d0[3], d1[3];
  txli__SpanEnds(segs, s, p, q, d0, d1);
  const double c = txli__Chord(p, q);
  s.start = {{p[0], p[1], d0[0] / c, d0[1] / c, c}};
  s.end = {{q[0], q[1], d1[0] / c, d1[1] / c, c}};
  return s;
}

/* The entry span k of the run ends at: the next span's start, or its
** own end for the last. */
static const txli__Entry &txli__EndEntry(const std::vector<txli__Span> &spans, size_t k)
{
  return k + 1 < spans.size() ? spans[k + 1].start : spans[k].end;
}

/* The point entries of spans a .. b - 1 (a < b): each span's start, then
** the last span's end. */
static std::vector<txli__Entry> txli__Entries(const std::vector<txli__Span> &spans, size_t a,
                                              size_t b)
{
  std::vector<txli__Entry> e;
  e.reserve(b - a + 1);
  for (size_t i = a; i < b; i++) e.push_back(spans[i].start);
  e.push_back(spans[b - 1].end);
  return e;
}

/* The curve of a span at u of [0, 1]: its point, first and second
** derivative (x and y) in the span's own parameter. */
static void txli__SpanAt(const txli__Segment &g, const txli__Span &s, double u, double p[2],
                         double d[2], double dd[2])
{
  const double w = (s.u1 - s.u0) * g.h, t = (s.u0 + u * (s.u1 - s.u0)) * g.h;
  for (int k = 0; k < 2; k++) {
    const double *c = g.c + 4 * k;
    p[k] = c[0] + t * (c[1] + t * (c[2] + t * c[3]));
    d[k] = (c[1] + t * (2.0 * c[2] + 3.0 * c[3] * t)) * w;
    dd[k] = (2.0 * c[2] + 6.0 * c[3] * t) * w * w;
  }
}

/* The distance of x from the span's curve, found from parameter u on
** (a few Newton steps towards the foot of the perpendicular). */
static double txli__FromCurve(const txli__Segment &g, const txli__Span &s, double u,
                              const double x[2])
{
  double p[2], d[2], dd[2];
  for (int i = 0; i < 3; i++) {
    txli__SpanAt(g, s, u, p, d, dd);
    const double r[2] = {p[0] - x[0], p[1] - x[1]};
    const double f = r[0] * d[0] + r[1] * d[1];
    const double df = d[0] * d[0] + d[1] * d[1] + r[0] * dd[0] + r[1] * dd[1];
    if (!(df > 0.0)) break;
    u = std::clamp(u - f / df, 0.0, 1.0);
  }
  txli__SpanAt(g, s, u, p, d, dd);
  return std::hypot(p[0] - x[0], p[1] - x[1]);
}

/* How far the store's drawing of a span (from entry `from` to entry `to`,
** in single precision as the store keeps them, drawn as the output
** direction draws it) lies from the span's curve, at the places between
** its ends where a Hermite cubic's end derivatives weigh most (1/3, 2/3)
** and the middle. */
static double txli__DrawnOff(const txli__Segment &g, const txli__Span &s, const txli__Entry &from,
                             const txli__Entry &to)
{
  txl_SpanNode nodes[2];
  for (int i = 0; i < 2; i++) {
    const double *v = (i ? to : from).v;
    nodes[i] = {(float)v[0], (float)v[1], (float)v[2], (float)v[3], (float)v[4]};
  }
  double worst = 0.0;
  for (double u : {1.0 / 3.0, 0.5, 2.0 / 3.0}) {
    double x[2];
    txl_EvalOffsetSpan(nodes, 0, u, 0.0, x);
    worst = std::max(worst, txli__FromCurve(g, s, u, x));
  }
  return worst;
}

/* The tolerance a span is drawn within: the fit's, or what single
** precision can hold of points as far out as the span's. */
static double txli__SpanTolerance(const txli__Entry &from, const txli__Entry &to)
{
  const double far = std::max({std::fabs(from.v[0]), std::fabs(from.v[1]), std::fabs(to.v[0]),
                               std::fabs(to.v[1])});
  return std::max(TXLI_TOL, FLT_EPSILON * far);
}

/* The spans of segments a .. b - 1 (a run without tangent breaks), each
** cut until the store draws it within the tolerance.  A span drawn off
** its curve is cut in two; the span after it, whose tangent and chord
** the drawing's end takes, is measured on its own (its drawing does not
** change): the last half's chord and end speed come nearer the next
** span's start with every cut, and cutting that span too, as long as it
** is drawn on its curve, only adds points.  The span before a cut one
** ends with a tangent that changes, so it is measured again.  A span too
** short to cut (the halves of a chord of 4 tolerances or less could be
** taken for one point), cut kMaxDepth times, or of a run grown to
** kMaxSpans stays as it is; *off is set when one of them is drawn off its
** curve. */
static std::vector<txli__Span> txli__Refine(const std::vector<txli__Segment> &segs, int a, int b,
                                            bool *off)
{
  std::vector<txli__Span> spans, next;
  for (int j = a; j < b; j++) spans.push_back(txli__NewSpan(segs, j, 0.0, 1.0, 0));
  for (;;) {
    std::vector<char> cut(spans.size(), 0);
    for (size_t k = 0; k < spans.size(); k++) {
      if (spans[k].settled) continue;
      const txli__Entry &from = spans[k].start, &to = txli__EndEntry(spans, k);
      if (txli__DrawnOff(segs[(size_t)spans[k].seg], spans[k], from, to) >
          txli__SpanTolerance(from, to))
        cut[k] = 1;
      else
        spans[k].settled = true;
    }
    next.clear();
    bool any = false;
    *off = false;
    for (size_t k = 0; k < spans.size(); k++) {
      const txli__Span &s = spans[k];
      if (!cut[k]) {
        next.push_back(s);
      } else if (s.depth < kMaxDepth &&
                 mth_Distance(2, s.start.v, txli__EndEntry(spans, k).v) > 4.0 * TXLI_TOL &&
                 next.size() + (spans.size() - k) < kMaxSpans) {
        /* The span before ends with this one's tangent, which changes. */
        if (!next.empty()) next.back().settled = false;
        const double m = 0.5 * (s.u0 + s.u1);
        next.push_back(txli__NewSpan(segs, s.seg, s.u0, m, s.depth + 1));
        next.push_back(txli__NewSpan(segs, s.seg, m, s.u1, s.depth + 1));
        any = true;
      } else {
        next.push_back(s);
        next.back().settled = false;
        *off = true;
      }
    }
    spans.swap(next);
    if (!any) break;
  }
  return spans;
}

/* One piece, spans a .. b - 1, into the buffer's geometry and added; a
** piece left with fewer than two points is skipped. */
static void txli__AddPiece(const txli__SplineJob &j, const std::vector<txli__Span> &spans, size_t a,
                           size_t b, int32_t *buf, int32_t *space, int32_t *element,
                           MSG_ID *status)
{
  std::vector<txli__Entry> e = txli__Entries(spans, a, b);

  /* A value that does not fit rejects the piece before anything is
  ** compared with it. */
  for (const txli__Entry &x : e)
    for (double v : x.v) {
      float r = 0;
      if (txli_SingleReal(v, &r)) {
        txli_RejectReal(j.record, kSpline, v);
        return;
      }
    }
  size_t kept = 1;
  for (size_t i = 1; i < e.size(); i++) {
    const double *k = e[kept - 1].v;
    if (txl_DiffersBeyondTol(TXLI_TOL, 2, k, e[i].v)) e[kept++] = e[i];
  }
  if (kept < 2) return;

  buf[13] = 5;
  buf[14] = 1;
  buf[15] = (int32_t)kept;
  buf[16] = 0;
  buf[17] = 1;
  buf[18] = (int32_t)kept - 1;
  txli__PutReal(buf, 20, 0.0f);
  txli__PutReal(buf, 21, 1.0f);
  int32_t word = 22;
  for (size_t i = 0; i < kept; i++)
    for (double v : e[i].v) txli__PutReal(buf, word++, (float)v);
  txli_AddElement(*space, 500, buf, element, 50, j.show, j.record, status);
}

/* Where the points of the record go: the offset of a dimension's block,
** then, while an insert is exploded, the placement txli_PlacePoint
** applies to single points, as one matrix for the whole curve. */
static void txli__PlacementMatrix(double m[12])
{
  const txli_PlacementContext &p = txli_Placement;
  mth_MatIdentity(3, 4, m);
  m[3] = p.offset[0];
  m[7] = p.offset[1];
  m[11] = p.offset[2];
  if (p.transform != 1) return;
  const double *t = p.matrix;
  const double sx = p.scale_x, sy = p.scale_y;
  const double dx = p.offset[0] - p.origin_x, dy = p.offset[1] - p.origin_y;
  for (int r = 0; r < 2; r++) {
    const double a = t[4 * r] * sx, b = t[4 * r + 1] * sy;
    m[4 * r] = a;
    m[4 * r + 1] = b;
    m[4 * r + 2] = 0.0;
    m[4 * r + 3] = a * dx + b * dy + t[4 * r + 3];
  }
}

/* The folder of the dumps: the one the setting TXLI_SPLINE_DUMPS_SETTING
** names, where they stay, else the run's scratch folder in $TMPDIR (else
** /tmp), made at the first SPLINE and removed with them when the run
** ends.  Empty when the scratch folder cannot be made (errno says why);
** *parent is the folder it was to be made in. */
static std::string txli__DumpFolder(std::string *parent)
{
  const char *kept = tk_GetEnvValue(TXLI_SPLINE_DUMPS_SETTING);
  if (kept && *kept) return kept;
  const char *tmp = tk_GetEnvValue(TK_TMPDIR);
  *parent = tmp && *tmp ? tmp : "/tmp";
  const char *dir = zvtmp_ScratchDir(parent->c_str(), "zvdwg");
  return dir ? dir : "";
}

/* Writes the scratch model to the dump of a step, over the last one in
** place: a rename over it would make the file system put every dump on
** the disk, a cost far above the curve's.  A dump that cannot be written
** (a full disk, a name the run may not write) costs the SPLINE and the
** run nothing: one warning per folder (so once in a run) naming the file
** and why, and no file I/O error that would end the run.  A dump kept in
** the folder the setting names is a file of the run once written: the
** trace written as the run ends does not write over it. */
static void txli__DumpModel(int step, int model)
{
  static std::string warned_for, kept[3];
  std::string parent;
  const std::string dir = txli__DumpFolder(&parent);
  int err = errno;
  std::string path = dir.empty() ? parent : dir, folder = path;
  const char *why = nullptr;
  if (!dir.empty()) {
    if (path.back() != '/') path += '/';
    path += kDumpNames[step];
    const MSG_ID st = mda_SaveModel(MDA_SAVE_OVERWRITE | MDA_SAVE_IN_PLACE | MDA_SAVE_QUIET,
                                    path.c_str(), 1, &model);
    if (st == 0 && kept[step] != path && !zvtmp_InScratchDir(path.c_str())) {
      kept[step] = path;
      zvwrite_AddRunFile(ZVWRITE_NONE, "a SPLINE dump of the run", path.c_str());
    }
    if (st == 0) return;
    err = errno;
    const zvwrite_Refusal *r = zvwrite_Last();
    if (st == MDA_OPEN_ERR && r->why != ZVWRITE_OK && r->why != ZVWRITE_SYSTEM)
      why = zvwrite_Phrase(r);
  }
  if (folder == warned_for) return;
  warned_for = folder;
  const std::string cause = why ? std::string("it is ") + why : strerror(err ? err : EIO);
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_SPLINE_DUMP, MSG_WARNING, path.c_str(), cause.c_str());
}

/* The locked record through the geometry model into its pieces: the
** curve, its cubic, its piecewise form, the elements. */
static void txli__TranslateSpline(txli__SplineJob &j, const txl_SplineRec *rec, int32_t *buf,
                                  int32_t *space, int32_t *element, MSG_ID *status)
{
  int flags = 0;
  if ((uint32_t)rec->p.rh.type & 0xFFFFu) {
    /* An extruded surface is no curve to cut into pieces: the curve
    ** alone is translated. */
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_SPLINE_THICKNESS, MSG_WARNING, (int)j.record);
    flags = TXLI_CONVERT_NO_THICKNESS;
  }
  double placement[12];
  txli__PlacementMatrix(placement);
  MDA_PTR made = MDA_NULL_PTR;
  MSG_ID st = txli_ConvertToGeometry(flags, j.record, placement, j.model, &made);
  if (st) {
    txli__SplineRefused(j, "its curve could not be built", st);
    return;
  }
  if (!made) {
    txli__SplineRefused(j, "no curve was made of it", 0);
    return;
  }
  j.curve = made;
  txli__DumpModel(0, j.model);
  if (!txli__MakeCubic(j, status)) return;
  txli__DumpModel(1, j.model);

  MDA_PTR spline = MDA_NULL_PTR;
  st = gdx_ConvertNurbCurveToForm(GDX_FORM_SPLINE | GDX_FIT_STORE, j.curve, j.model,
                                  (double)(float)TXLI_TOL, &spline);
  if (!txli__DropCurve(j, j.curve, status)) {
    if (st == 0) mda_DeleteEntity(MDA_DEL_FORCE, spline);
    return;
  }
  if (st) {
    txli__SplineRefused(j, "its cubic could not be put in piecewise form", st);
    return;
  }
  j.curve = spline;
  txli__DumpModel(2, j.model);
  std::vector<txli__Segment> segs;
  std::vector<int> breaks;
  st = txli__Segments(spline, &segs);
  if (st == GDX_BADDATA || st == GDX_NOMEMORY) {
    txli__SplineRefused(j, "its piecewise form is not a cubic spline", st);
    return;
  }
  if (st) {
    txli__SplineMdaFailure(j.record, st);
    *status = 1;
    return;
  }
  breaks = txli__Breaks(segs);
  /* A full model takes no more pieces: the walk takes those it took out
  ** of it again and translates the whole SPLINE in the next model.  Each
  ** run between tangent breaks is cut into spans the store draws on the
  ** curve, and those go out in pieces of at most kPieceSpans. */
  bool off = false, added = false;
  for (size_t k = 0; k + 1 < breaks.size() && *status == 0 && !txli_D.model_full; k++) {
    bool run_off = false;
    const std::vector<txli__Span> spans = txli__Refine(segs, breaks[k], breaks[k + 1], &run_off);
    off = off || run_off;
    for (size_t a = 0; a < spans.size() && *status == 0 && !txli_D.model_full;
         a += kPieceSpans) {
      int32_t made = 0;
      txli__AddPiece(j, spans, a, std::min(spans.size(), a + kPieceSpans), buf, space,
                     &made, status);
      if (made != 0 && !txli_D.model_full) {
        added = true;
        *element = made;
      }
    }
  }
  if (off && added && !txli_D.model_full)
    txl_CountChange("SPLINE entities keep spans too short to cut again that the store draws off "
                    "their curves by more than the tolerance");
}

void txli_HandleSpline(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  void *data = nullptr;
  MSG_ID st = mda_LockEntity(0, record, &data);
  if (st) {
    txli__SplineMdaFailure(record, st);
    *status = -1;
    return;
  }
  const txl_SplineRec *rec = (const txl_SplineRec *)data;
  txli__SplineJob j{record, txli_D.geo_model, TXLI_SHOWN};
  txli_EntityShowState(&rec->p.eh, &j.show, &st);
  if (j.show == TXLI_FROZEN && txli__Is(txl_Options.frozenlayers, "NO")) {
    mda_UnlockEntity(0, record);
    return;
  }
  txli_ElementAttributes attr;
  txli__EntityAttributes(&rec->p.eh, 0, &attr);
  int32_t buf[ZV_MAX_ELEMENT_WORDS];
  if (txli__StartBuffer(buf, ZV_MAX_ELEMENT_WORDS, &attr) != 0)
    txli_RejectReal(record, kSpline, attr.width);
  else
    txli__TranslateSpline(j, rec, buf, space, element, status);
  if (j.curve && (st = mda_DeleteEntity(MDA_DEL_FORCE, j.curve)) != 0) {
    txli__SplineMdaFailure(record, st);
    *status = 1;
  }
  if ((st = mda_UnlockEntity(0, record)) != 0) {
    txli__SplineMdaFailure(record, st);
    *status = 1;
  }
  if (*status != 0 && *status != 1) {
    txli_IssueEntityStop("Spline", record, *status);
    *status = 1;
  }
}
