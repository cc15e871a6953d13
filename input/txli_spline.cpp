/*
** txli_spline.cpp -- the SPLINE handler: the record becomes a NURB curve
** in the scratch geometry model, a non-rational cubic, the library's
** piecewise cubic form, and pieces of at most 199 segments cut at its
** tangent breaks, each added as a Kavro spline (item type 500) of
** points with tangents and chord lengths.
*/
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "geometry/gdx.h"
#include "input/txli_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mth/mth.h"
#include "platform/tmpfile/zvtmp.h"
#include "toolkit/tk/tk.h"
#include "translator/txl_options.h"

static constexpr int kPieceSegments = 199;   /* segments of one Kavro spline at most */
static constexpr double kBreakCos = 0.001;   /* 1 - cos of the angle that makes a corner */
static constexpr int kFitPasses = 10;
static const char *const kDumpNames[3] = {TXLI_SPLINE_DUMP_NAMES};

static const txl_RecordType kSpline = TXL_RT(TXL_FAM_SPLINE, 0);

namespace {

/* One cubic segment evaluated at both ends; d0 and d1 are derivatives
** with respect to the segment's own parameter running over [0, 1]. */
struct txli__Segment {
  double p[3], q[3], d0[3], d1[3];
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

/* Segment indices where pieces meet: 0, every tangent break, every
** 199th segment, and the last index. */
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
    const bool corner = !ok || 1.0 - mth_VecDot(3, a, c) > kBreakCos;
    if (corner || i % kPieceSegments == 0) b.push_back(i);
  }
  b.push_back(n);
  return b;
}

/* One piece, segments a .. b - 1, into the buffer's geometry and added;
** a piece left with fewer than two points is skipped. */
static void txli__AddPiece(const txli__SplineJob &j, const std::vector<txli__Segment> &segs,
                           int a, int b, int32_t *buf, int32_t *space, int32_t *element,
                           MSG_ID *status)
{
  struct Entry {
    double v[5];
  };
  std::vector<Entry> e;
  e.reserve((size_t)(b - a + 1));
  auto chord = [](const txli__Segment &g) {
    const double c = mth_Distance(3, g.p, g.q);
    return std::fabs(c) < (double)(float)TXLI_TOL ? 1.0 : c;
  };
  for (int i = a; i < b; i++) {
    const txli__Segment &g = segs[(size_t)i];
    const double c = chord(g);
    e.push_back({{g.p[0], g.p[1], g.d0[0] / c, g.d0[1] / c, c}});
  }
  const txli__Segment &g = segs[(size_t)b - 1];
  const double c = chord(g);
  e.push_back({{g.q[0], g.q[1], g.d1[0] / c, g.d1[1] / c, c}});

  /* A value that does not fit rejects the piece before anything is
  ** compared with it. */
  for (const Entry &x : e)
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
** ends.  Empty when the scratch folder cannot be made; *parent is the
** folder it was to be made in. */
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
** costs the SPLINE nothing: one warning per folder (so once in a run),
** and the entity database's own message about it is not left queued. */
static void txli__DumpModel(int step, int model)
{
  static std::string warned_for;
  std::string parent;
  const std::string dir = txli__DumpFolder(&parent);
  std::string path = dir.empty() ? parent : dir, folder = path;
  if (!dir.empty()) {
    if (path.back() != '/') path += '/';
    path += kDumpNames[step];
    const int32_t pending = msg_PendingCount();
    if (mda_SaveModel(MDA_SAVE_OVERWRITE | MDA_SAVE_IN_PLACE, path.c_str(), 1, &model) == 0) return;
    if (pending == 0) msg_DiscardPending();
  }
  if (folder == warned_for) return;
  warned_for = folder;
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_SPLINE_DUMP, MSG_WARNING, path.c_str());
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
  /* A full model takes no more pieces, and gives back those it took: the
  ** walk translates the whole SPLINE again in the next model, so the
  ** full one must not keep a part of it. */
  std::vector<int32_t> added;
  for (size_t k = 0; k + 1 < breaks.size() && *status == 0 && !txli_D.model_full; k++) {
    int32_t made = 0;
    txli__AddPiece(j, segs, breaks[k], breaks[k + 1], buf, space, &made, status);
    if (made != 0 && !txli_D.model_full) {
      added.push_back(made);
      *element = made;
    }
  }
  if (txli_D.model_full)
    for (int32_t e : added) ZV_budel(1, *space, &e, TXLI_ADD_SITE);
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
  if (txli__StartBuffer(buf, &attr) != 0)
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
