/*
** gdx_fit_within_tol_test.cpp -- fitting any curve that can be evaluated
** within a tolerance: the largest distance from the fit to the source,
** found by the test's own dense search on the evaluator, stays within
** the tolerance for every degree and tolerance over curves of every
** shape (a circle, a degree-7 NURB, a straight run, a corner, a closed
** curve, a tiny one, one that rests a while); the sampler's counts and
** the refusals.
*/
#include <cstdlib>
#include <functional>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/nurbs/tests/nurb_fixture.h"
#include "toolkit/mda/mda.h"

namespace {

using Fn = std::function<void(double t, double *out)>; /* point, then derivative */

MSG_ID Trampoline(void *data, double t, int order, double *out) {
  double pd[6];
  (*(const Fn *)data)(t, pd);
  for (int k = 0; k < (order ? 6 : 3); k++) out[k] = pd[k];
  return 0;
}

class FitTolTest : public NurbTest {
 protected:
  struct Source {
    const char *what;
    Fn f;
    double t0, t1;
    double corner = NAN; /* parameter of a corner, if any */
    int mode = 1;
    bool closed = false;
  };

  /* A curve record as a source. */
  static Fn OfNurb(const gdx_nurb_curve *c) {
    return [c](double t, double *out) {
      gdx_point d[2];
      EXPECT_EQ(gdx__EvalNurbCurveDerivs(0, c, t, 1, d), 0);
      std::memcpy(out, d, sizeof d);
    };
  }
  static Pt Eval(const Fn &f, double t) {
    double pd[6];
    f(t, pd);
    return {pd[0], pd[1], pd[2]};
  }

  /* The fitted curve, locked for reading. */
  const gdx_nurb_curve *Fitted(MDA_PTR ptr) {
    void *rec = nullptr;
    EXPECT_EQ(mda_LockEntity(0, ptr, &rec), 0);
    locked.push_back(ptr);
    return (const gdx_nurb_curve *)rec;
  }
  std::vector<MDA_PTR> locked;
  void TearDown() override {
    for (MDA_PTR p : locked) mda_UnlockEntity(0, p);
    NurbTest::TearDown();
  }

  /* The largest distance from dense points of the fit to the source:
  ** the nearest of dense source points, then a golden-section search
  ** around it on the evaluator.  Points whose foot lies inside (skip0,
  ** skip1) are not counted. */
  static double Deviation(const gdx_nurb_curve *c, const Source &s, double skip0, double skip1) {
    const int M = 3000, K = 1200;
    std::vector<Pt> src(M + 1);
    std::vector<double> ts(M + 1);
    for (int i = 0; i <= M; i++) {
      ts[i] = i == M ? s.t1 : s.t0 + i * (s.t1 - s.t0) / M;
      src[i] = Eval(s.f, ts[i]);
    }
    const double a = c->knots[c->degree], b = c->knots[c->num_of_ctrl_pts];
    double worst = 0.0;
    for (int k = 0; k <= K; k++) {
      const Pt q = At(c, k == K ? b : a + k * (b - a) / K);
      int best = 0;
      double bd = 1e300;
      for (int i = 0; i <= M; i++) {
        const double d = Dist(q, src[i]);
        if (d < bd) bd = d, best = i;
      }
      double lo = ts[std::max(best - 1, 0)], hi = ts[std::min(best + 1, M)];
      const double g = (std::sqrt(5.0) - 1) / 2;
      for (int it = 0; it < 60; it++) {
        const double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
        if (Dist(q, Eval(s.f, x1)) < Dist(q, Eval(s.f, x2)))
          hi = x2;
        else
          lo = x1;
      }
      const double foot = (lo + hi) / 2, d = std::min(bd, Dist(q, Eval(s.f, foot)));
      if (foot > skip0 && foot < skip1) continue;
      worst = std::max(worst, d);
    }
    return worst;
  }

  /* The walk's sample interval that holds t. */
  static void SampleInterval(const Source &s, int degree, double tol, double ptol, double t, double *lo,
                             double *hi) {
    gdx__curve_eval ev{Trampoline, (void *)&s.f};
    int n, cs, pl, sl;
    double *P, *T, *A, L;
    ASSERT_EQ(gdx__SampleCurveForFit(0, &ev, s.t0, s.t1, degree, tol, std::min(ptol, tol), s.mode, &n, &P, &T, &L,
                                     &cs, &pl, &sl, &A),
              0);
    *lo = s.t0;
    *hi = s.t1;
    for (int i = 0; i + 1 < n; i++)
      if (T[i] <= t && t <= T[i + 1]) {
        *lo = T[i];
        *hi = T[i + 1];
      }
    std::free(P);
    std::free(T);
    std::free(A);
  }
};

TEST_F(FitTolTest, EveryShapeStaysWithinTheTolerance) {
  constexpr double pi = std::numbers::pi;
  std::mt19937 g(77);
  const gdx_nurb_curve *deg7 = RandomCurve(g, 7, 12, true, false);
  /* A cubic straight over its first two spans. */
  const gdx_nurb_curve *run = Curve(3, {0, 0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1, 1},
                                    {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1, 4, 0, 0, 1, 5, 1, 0, 1, 6, 3, 0, 1, 6, 5, 0, 1});
  /* A quadratic with a corner at 0.5. */
  const gdx_nurb_curve *corner = Curve(2, {0, 0, 0, 0.5, 0.5, 1, 1, 1},
                                       {0, 0, 0, 1, 1, 0.5, 0, 1, 2, 0, 0, 1, 3, 2, 0, 1, 4, 2, 0, 1});
  std::vector<Source> sources = {
      {"unit circle", [](double t, double *o) {
         const double v[6] = {std::cos(t), std::sin(t), 0, -std::sin(t), std::cos(t), 0};
         std::memcpy(o, v, sizeof v);
       }, 0, 2 * pi, NAN, 1, true},
      {"degree-7 NURB", OfNurb(deg7), 0, 1},
      {"straight run", OfNurb(run), 0, 1},
      {"C0 corner", OfNurb(corner), 0, 1, 0.5},
      {"closed smooth space curve, chord parameters", [](double t, double *o) {
         const double v[6] = {3 * std::cos(t), 2 * std::sin(t), 0.5 * std::sin(2 * t),
                              -3 * std::sin(t), 2 * std::cos(t), std::cos(2 * t)};
         std::memcpy(o, v, sizeof v);
       }, 0, 2 * pi, NAN, 2, true},
      {"tiny half circle", [](double t, double *o) {
         const double r = 1e-5, v[6] = {r * std::cos(t), r * std::sin(t), 0, -r * std::sin(t), r * std::cos(t), 0};
         std::memcpy(o, v, sizeof v);
       }, 0, pi},
      {"a helix that rests a while, chord parameters", [](double t, double *o) {
         const double s = t < 0.4 ? t : t < 0.6 ? 0.4 : t - 0.2, ds = t < 0.4 || t >= 0.6 ? 1.0 : 0.0;
         const double v[6] = {std::cos(3 * s), std::sin(3 * s), s, -3 * std::sin(3 * s) * ds, 3 * std::cos(3 * s) * ds, ds};
         std::memcpy(o, v, sizeof v);
       }, 0, 1, NAN, 2},
  };
  const double tols[4] = {1e-2, 1e-3, 1e-4, 1e-5};
  const double ptol = 1e-3;
  for (size_t k = 0; k < sources.size(); k++) {
    const Source &s = sources[k];
    for (int j = 0; j < 4; j++) {
      const int degree = 2 + j;
      const double tol = tols[(j + k) % 4];
      SCOPED_TRACE(::testing::Message() << s.what << ", degree " << degree << ", tolerance " << tol);
      gdx__curve_eval ev{Trampoline, (void *)&s.f};
      MDA_PTR out = MDA_NULL_PTR;
      ASSERT_EQ(gdx__FitCurveWithinTol(0, model, &ev, s.t0, s.t1, degree, tol, ptol, s.mode, &out), 0);
      ASSERT_NE(out, MDA_NULL_PTR);
      const gdx_nurb_curve *c = Fitted(out);
      EXPECT_FALSE(c->rational);
      EXPECT_EQ(c->knots[0], 0.0);
      EXPECT_EQ(c->knots[c->num_of_knots - 1], 1.0);
      EXPECT_LE(c->degree, degree);
      double skip0 = 0, skip1 = 0;
      if (!std::isnan(s.corner)) SampleInterval(s, degree, tol, ptol, s.corner, &skip0, &skip1);
      EXPECT_LE(Deviation(c, s, skip0, skip1), tol);
      /* The end control points: the source's ends, or for a curve that
      ** closes smoothly one point for both. */
      const int n = c->num_of_ctrl_pts;
      const Pt e0 = {c->ctrl_pts[0], c->ctrl_pts[1], c->ctrl_pts[2]},
               e1 = {c->ctrl_pts[4 * n - 4], c->ctrl_pts[4 * n - 3], c->ctrl_pts[4 * n - 2]};
      const Pt s0 = Eval(s.f, s.t0), s1 = Eval(s.f, s.t1);
      if (s.closed) {
        EXPECT_EQ(e0, e1);
        EXPECT_LE(Dist(e0, s0), std::min(ptol, tol));
      } else {
        EXPECT_EQ(e0, s0);
        EXPECT_EQ(e1, s1);
      }
      EXPECT_LE(Dist(At(c, 0.0), e0), 1e-15 * (1 + Dist(e0, {0, 0, 0})));
      EXPECT_LE(Dist(At(c, 1.0), e1), 1e-15 * (1 + Dist(e1, {0, 0, 0})));
    }
  }
}

TEST_F(FitTolTest, SamplerCounts) {
  Source circle{"", [](double t, double *o) {
                  const double v[6] = {std::cos(t), std::sin(t), 0, -std::sin(t), std::cos(t), 0};
                  std::memcpy(o, v, sizeof v);
                }, 0, 2 * std::numbers::pi};
  gdx__curve_eval ev{Trampoline, (void *)&circle.f};
  int n, cs, pl, sl;
  double *P, *T, *A, L;
  /* n = 47 from the turn of the circle, raised to 200 by its length. */
  ASSERT_EQ(gdx__SampleCurveForFit(0, &ev, 0, 2 * std::numbers::pi, 3, 1e-3, 1e-3, 1, &n, &P, &T, &L, &cs, &pl, &sl, &A),
            0);
  EXPECT_EQ(n, 200);
  EXPECT_TRUE(cs) << "closed smooth";
  EXPECT_TRUE(pl);
  EXPECT_FALSE(sl);
  EXPECT_NEAR(L, 2 * std::numbers::pi, 1e-3) << "the walk's length, above the pre-samples' 6.2306";
  EXPECT_EQ(T[0], 0.0);
  EXPECT_EQ(T[n - 1], 2 * std::numbers::pi);
  for (int i = 0; i < n; i++) EXPECT_EQ(A[i], 0.0);
  std::free(P);
  std::free(T);
  std::free(A);

  /* A straight run keeps its ends, with the large allowance; the steps
  ** inside it are left out. */
  Source bent{"", [](double t, double *o) {
                /* Straight along x up to t = 0.5, then a quarter circle. */
                double v[6];
                if (t <= 0.5) {
                  const double w[6] = {t, 0, 0, 1, 0, 0};
                  std::memcpy(v, w, sizeof v);
                } else {
                  const double a = (t - 0.5) * 2, r = 1 / std::numbers::pi;
                  const double w[6] = {0.5 + r * std::sin(a * std::numbers::pi / 2), r - r * std::cos(a * std::numbers::pi / 2), 0,
                                       std::cos(a * std::numbers::pi / 2), std::sin(a * std::numbers::pi / 2), 0};
                  std::memcpy(v, w, sizeof v);
                }
                std::memcpy(o, v, sizeof v);
              }, 0, 1};
  ev.data = (void *)&bent.f;
  ASSERT_EQ(gdx__SampleCurveForFit(0, &ev, 0, 1, 3, 1e-3, 1e-3, 1, &n, &P, &T, &L, &cs, &pl, &sl, &A), 0);
  int big = 0;
  for (int i = 0; i < n; i++)
    if (A[i] > 0) {
      EXPECT_EQ(A[i], 1.0) << i;
      big++;
    }
  EXPECT_EQ(big, 2) << "the run's two ends";
  EXPECT_EQ(A[0], 1.0) << "the run starts at the first sample";
  EXPECT_LE(T[1], 0.5 + 1e-12);
  EXPECT_GT(T[2], 0.5 - 1e-2);
  EXPECT_LT(n, 150);
  std::free(P);
  std::free(T);
  std::free(A);
}

TEST_F(FitTolTest, LinesRefusalsAndFailures) {
  Fn line = [](double t, double *o) {
    const double v[6] = {1 + 3 * t, 2 - 4 * t, 7, 3, -4, 0};
    std::memcpy(o, v, sizeof v);
  };
  gdx__curve_eval ev{Trampoline, &line};
  /* A straight curve: a straight NURB between its ends, whatever the
  ** degree; one shorter than the point tolerance too. */
  for (auto [t1, degree] : {std::pair{1.0, 2}, std::pair{1.0, 5}, std::pair{1e-5, 3}}) {
    MDA_PTR out = MDA_NULL_PTR;
    ASSERT_EQ(gdx__FitCurveWithinTol(0, model, &ev, 0, t1, degree, 1e-4, 1e-3, 1, &out), 0);
    const gdx_nurb_curve *c = Fitted(out);
    EXPECT_EQ(c->degree, 1);
    EXPECT_EQ(c->num_of_ctrl_pts, 2);
    EXPECT_EQ(At(c, 0), Eval(line, 0));
    EXPECT_EQ(At(c, 1), Eval(line, t1));
  }
  /* A point: a line standing still. */
  Fn point = [](double, double *o) {
    const double v[6] = {4, 5, 6, 0, 0, 0};
    std::memcpy(o, v, sizeof v);
  };
  ev.data = &point;
  MDA_PTR out = MDA_NULL_PTR;
  ASSERT_EQ(gdx__FitCurveWithinTol(0, model, &ev, 0, 1, 3, 1e-4, 1e-3, 1, &out), 0);
  EXPECT_EQ(At(Fitted(out), 0.5), (Pt{4, 5, 6}));
  /* Flag bit 17 keeps the new curve locked. */
  ev.data = &line;
  ASSERT_EQ(gdx__FitCurveWithinTol(GDX__KEEP_LOCKED, model, &ev, 0, 1, 3, 1e-4, 1e-3, 1, &out), 0);
  locked.push_back(out);
  Fitted(out);

  /* Refused without a message: degree 1 or 6, a bad range, tolerance or
  ** mode. */
  struct Bad {
    int degree;
    double t0, t1, tol;
    int mode;
  } bad[] = {{1, 0, 1, 1e-3, 1}, {6, 0, 1, 1e-3, 1}, {3, 1, 1, 1e-3, 1}, {3, 0, NAN, 1e-3, 1}, {3, 0, 1, 0, 1},
             {3, 0, 1, 1e-3, 3}};
  for (const Bad &b : bad) {
    out = 5;
    EXPECT_EQ(gdx__FitCurveWithinTol(0, model, &ev, b.t0, b.t1, b.degree, b.tol, 1e-3, b.mode, &out), GDX_BADDATA)
        << b.degree;
  }
  EXPECT_EQ(msg_LastStatus.id, 0);

  /* The evaluator's failure comes back unchanged, nothing made. */
  struct Failing {
    int calls = 0, fail_at;
  };
  for (int at : {3, 40, 150}) {
    Failing f{0, at};
    gdx__curve_eval bad_ev{[](void *data, double t, int order, double *o) -> MSG_ID {
                             Failing *f = (Failing *)data;
                             if (++f->calls == f->fail_at) return GDX_PARMOUTOFRANGE;
                             const double v[6] = {std::cos(t), std::sin(t), t, -std::sin(t), std::cos(t), 1};
                             for (int k = 0; k < (order ? 6 : 3); k++) o[k] = v[k];
                             return 0;
                           },
                           &f};
    out = MDA_NULL_PTR;
    EXPECT_EQ(gdx__FitCurveWithinTol(0, model, &bad_ev, 0, 6, 3, 1e-4, 1e-3, 1, &out), GDX_PARMOUTOFRANGE) << at;
    EXPECT_EQ(out, MDA_NULL_PTR);
  }
  /* MODEL_SPACE_PNT_TOL is back to what it was. */
  EXPECT_EQ(MODEL_SPACE_PNT_TOL, 1e-3);
}

}  // namespace
