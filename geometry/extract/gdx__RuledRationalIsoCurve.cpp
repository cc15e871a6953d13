/*
** gdx__RuledRationalIsoCurve.cpp -- the iso-curve along u of a ruled
** surface between its rails, fitted span by span.
**
** The spans run between the break values of both rails (normalised; the
** first rail runs backwards under end_flag, so its values are mirrored).
** Each span is sampled on the surface and interpolated by a cubic through
** its samples at their u, with the surface's u-derivatives as end
** tangents, so the curve keeps the surface's parameter; a simpler curve
** within ten times the point tolerance may replace it.  Spans too short
** to fit are left out; when all are, the curve is the one-point line at
** the mean of all samples.
*/
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/curves/gdx_curves.h"
#include "geometry/extract/gdx_iso.h"
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"

/* The break values of one rail on [0, 1], mirrored when it runs back. */
static MSG_ID gdx__RailBreaks(MDA_PTR rail, bool mirrored, std::vector<double> *out) {
  double range[2], *parms = nullptr;
  int n = 0;
  MSG_ID st = gdx_GetCurveParmRange(0, rail, range);
  if (!st) st = gdx__GetCurveBreakParms(GDX__BREAK_NORMAL, rail, range[0], range[1], &parms, &n);
  if (st) return st;
  for (int i = 0; i < n; i++) out->push_back(mirrored ? 1.0 - parms[i] : parms[i]);
  std::free(parms);
  return 0;
}

MSG_ID gdx__RuledRationalIsoCurve(int, const gdx_ruled_surf *s, int model, double c, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  std::vector<double> B = {0.0, 1.0};
  MSG_ID st = gdx__RailBreaks(s->first_curve, s->end_flag != 0, &B);
  if (!st) st = gdx__RailBreaks(s->second_curve, false, &B);
  if (st) return st;
  std::sort(B.begin(), B.end());
  std::vector<double> list;
  for (double b : B)
    if (b >= 0.0 && b <= 1.0 && (list.empty() || b - list.back() > KNOT_TOL)) list.push_back(b);
  if (list.back() < 1.0) list.back() = 1.0;

  const char *const where = "gdx__RuledRationalIsoCurve";
  const int spans = (int)list.size() - 1;
  std::vector<MDA_PTR> pieces;
  double sum[3] = {0.0, 0.0, 0.0};
  long samples = 0;
  auto drop = [&]() {
    for (MDA_PTR p : pieces) gdx__DeleteTemp(p, where, __LINE__);
    pieces.clear();
  };
  for (int k = 0; !st && k < spans; k++) {
    const double a = list[k], b = list[k + 1];
    double *P = nullptr, *T = nullptr, len = 0.0;
    int n = 0;
    if ((st = gdx__SampleSurfCurve(0, s, c, a, b, &P, &T, &n, &len))) break;
    for (int i = 0; i < n; i++)
      for (int j = 0; j < 3; j++) sum[j] += P[3 * i + j];
    samples += n;
    MDA_PTR piece = MDA_NULL_PTR;
    if (len <= MODEL_SPACE_PNT_TOL) {
      if (spans == 1) {
        double mid[6] = {0, 0, 0, 0, 0, 0};
        for (int i = 0; i < n; i++)
          for (int j = 0; j < 3; j++) mid[j] += P[3 * i + j] / n;
        for (int j = 0; j < 3; j++) mid[3 + j] = mid[j];
        st = gcr__NurbLine(GCR_NURBLINE_STORE, model, mid, &piece);
      }
    } else {
      /* The end tangents are read a hair inside the span: a mirrored
      ** break value, 1 - t, need not map back onto the rail's knot exactly,
      ** and the side of a kink must not depend on that rounding. */
      gdx_point Da[GDX_SD_COLS * 2], Db[GDX_SD_COLS * 2];
      const double in = 1e-12 * (b - a) + 8 * DBL_EPSILON;
      st = gdx__EvalRuledSurfDerivs(GDX_PARM_NORMALISED, s, a + in, c, 1, Da);
      if (!st) st = gdx__EvalRuledSurfDerivs(GDX_PARM_NORMALISED | GDX_PARM_LEFT, s, b - in, c, 1, Db);
      if (!st)
        st = gdx__InterpPntsToNurbCurve(0, model, P, n, &T, 1, Da[GDX_SD(1, 0)], Db[GDX_SD(1, 0)],
                                        MODEL_SPACE_PNT_TOL, &piece);
      MDA_PTR simpler = MDA_NULL_PTR;
      if (!st) st = gdx__SimplifyNurbKnots(0, model, piece, 10 * MODEL_SPACE_PNT_TOL, &simpler);
      if (!st && !MDA_PTR_IS_NULL(simpler)) {
        gdx__DeleteTemp(piece, where, __LINE__);
        piece = simpler;
      }
      if (st && !MDA_PTR_IS_NULL(piece)) gdx__DeleteTemp(piece, where, __LINE__);
    }
    gdx__Free(P);
    gdx__Free(T);
    if (!st && !MDA_PTR_IS_NULL(piece)) pieces.push_back(piece);
  }
  if (st) {
    drop();
    return st;
  }
  if (pieces.empty()) {
    /* Every span too short: the one point the samples stand for. */
    double mid[6];
    for (int j = 0; j < 3; j++) mid[j] = mid[3 + j] = samples ? sum[j] / (double)samples : 0.0;
    MDA_PTR line = MDA_NULL_PTR;
    if ((st = gcr__NurbLine(GCR_NURBLINE_STORE, model, mid, &line))) return st;
    pieces.push_back(line);
  }
  MDA_PTR result = pieces[0];
  if (pieces.size() > 1) {
    std::vector<void *> recs;
    for (MDA_PTR p : pieces) {
      void *r;
      if ((st = mda_LockEntity(0, p, &r))) break;
      recs.push_back(r);
    }
    if (!st)
      st = gdx__JoinNurbCurves(GDX__STORE, model, (int)recs.size(), (const gdx_nurb_curve *const *)recs.data(),
                               MODEL_SPACE_PNT_TOL, &result);
    for (size_t i = 0; i < recs.size(); i++) gdx__UnlockEntity(pieces[i], where, __LINE__);
    drop();
    if (st) return st;
  }
  if ((st = gdx__SetEntityOwner(result, s->hdr.owner))) {
    gdx__DeleteTemp(result, where, __LINE__);
    return st;
  }
  *out = result;
  return 0;
}
