/*
** gcr_surfaces_test.cpp -- the surface constructors: NURB surfaces
** (weights, default knots, snapping, clamping to the bounds, excess
** multiplicity), revolved, extruded, offset, ruled and rectangular
** trimmed surfaces, and the continuity of an offset's base.
*/
#include <cfloat>
#include <cmath>

#include "geometry/curves/tests/curve_fixture.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

class GcrSurf : public CurveTest {
 protected:
  int Entities() {
    g_count = 0;
    EXPECT_EQ(mda_ForEachEntity(0, model, CountOne), 0);
    return g_count;
  }
  /* Control rows of nu x nv points: x = i, y = j, z = f(i, j), weight w. */
  static double **Rows(int nu, int nv, double w = 1.0, std::function<double(int, int)> z = nullptr,
                       std::function<double(int, int)> wf = nullptr) {
    double **rows = nullptr;
    EXPECT_EQ(mda_AllocArray(0, nullptr, (int)sizeof(double), &rows, 2, nv, 4 * nu), 0);
    for (int j = 0; j < nv; j++)
      for (int i = 0; i < nu; i++) {
        const double wi = wf ? wf(i, j) : w;
        double *q = rows[j] + 4 * i;
        q[0] = wi * i;
        q[1] = wi * j;
        q[2] = wi * (z ? z(i, j) : 0.1 * i * j);
        q[3] = wi;
      }
    return rows;
  }
  static double *Knots(const std::vector<double> &k) {
    double *b = nullptr;
    EXPECT_EQ(mda_AllocMemory(0, nullptr, (uint32_t)(k.size() * sizeof(double)), &b), 0);
    std::copy(k.begin(), k.end(), b);
    return b;
  }
  template <typename R>
  R Read(MDA_PTR p, std::function<void(const R *)> look = nullptr) {
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, p, &rec), 0);
    R r;
    std::memcpy((void *)&r, rec, sizeof r);
    if (look) look((const R *)rec);
    EXPECT_EQ(mda_UnlockEntity(0, p), 0);
    return r;
  }
  static std::vector<double> UKnots(const gdx_nurb_surf *s) {
    return std::vector<double>(s->u_knots, s->u_knots + s->num_of_u_knots);
  }
};

TEST_F(GcrSurf, WeightsAndDefaultKnots) {
  MDA_PTR p = 0;
  ASSERT_EQ(gcr_NurbSurf(0, 0, 3, 1, 4, 7, 2, Rows(7, 2, 2.0), nullptr, nullptr, nullptr, nullptr, model, &p), 0);
  Read<gdx_nurb_surf>(p, [](const gdx_nurb_surf *s) {
    EXPECT_EQ(s->rational, 0);
    EXPECT_EQ(s->type, 4);
    EXPECT_EQ(s->ctrl_pts[1][4 * 3 + 3], 1.0);
    EXPECT_EQ(s->ctrl_pts[1][4 * 3 + 0], 3.0);
    EXPECT_EQ(UKnots(s), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(s->u_bounds[0], 0.0);
    EXPECT_EQ(s->u_bounds[1], 2.0);
    EXPECT_EQ(s->v_bounds[1], 1.0);
    EXPECT_EQ(s->u_coords, 28);
  });
  ASSERT_EQ(gcr_NurbSurf(0, 0, 1, 1, 99, 2, 2, Rows(2, 2, 1, nullptr, [](int i, int) { return i ? 1 + 2e-13 : 1.0; }),
                         nullptr, nullptr, nullptr, nullptr, model, &p),
            0);
  EXPECT_EQ(Read<gdx_nurb_surf>(p).rational, 1);
  EXPECT_EQ(Read<gdx_nurb_surf>(p).type, 0);
  /* Counts that do not fit the pattern: every write stays in the vector. */
  for (auto [deg, n] : {std::pair{3, 5}, {3, 2}, {4, 3}, {2, 9}}) {
    ASSERT_EQ(gcr_NurbSurf(0, 0, deg, 1, 0, n, 2, Rows(n, 2), nullptr, nullptr, nullptr, nullptr, model, &p), 0)
        << deg << " " << n;
    Read<gdx_nurb_surf>(p, [&](const gdx_nurb_surf *s) {
      const auto k = UKnots(s);
      EXPECT_EQ((int)k.size(), n + deg + 1);
      EXPECT_TRUE(std::is_sorted(k.begin(), k.end()));
    });
    /* Fewer points than the order: made, refused by the evaluators. */
    double pt[3];
    EXPECT_EQ(gdx_EvalSurfacePnt(0, p, 0, 0, pt) == 0, n > deg) << deg << " " << n;
    msg_DiscardPending();
  }
}

TEST_F(GcrSurf, WeightsWithinZeroTolAreOne) {
  /* Weights that differ from the first by at most ZERO_TOL make a plain
  ** surface, its points divided by the first; further apart, a rational
  ** one with the weights as given. */
  const double z = ZERO_TOL;
  const struct {
    double w0, w1;
    int rational;
  } cases[] = {{1.0, 1.0 + 0.5 * z, 0}, {2.0, 2.0 - 0.5 * z, 0}, {2.0, 2.0 + z, 0}, {1.0, 1.0 + 2 * z, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.w0) + " " + std::to_string(c.w1 - c.w0));
    MDA_PTR p = 0;
    ASSERT_EQ(gcr_NurbSurf(0, 0, 1, 1, 0, 2, 2, Rows(2, 2, 1, nullptr, [&](int i, int) { return i ? c.w1 : c.w0; }),
                           nullptr, nullptr, nullptr, nullptr, model, &p),
              0);
    Read<gdx_nurb_surf>(p, [&](const gdx_nurb_surf *s) {
      EXPECT_EQ(s->rational, c.rational);
      /* Point (1, 1), given as (w1, w1, ., w1): divided by a first weight
      ** other than 1 when plain. */
      const double *q = s->ctrl_pts[1] + 4;
      const bool divided = !c.rational && c.w0 != 1.0;
      EXPECT_EQ(q[3], divided ? 1.0 : c.w1);
      EXPECT_EQ(q[0], divided ? c.w1 / c.w0 : c.w1);
    });
  }
}

TEST_F(GcrSurf, RefusalsLeaveNothing) {
  const int before = Entities();
  struct Case {
    std::string what;
    int pu, pv, nu, nv;
    std::function<double(int, int)> w;
    std::vector<double> uk;
    MSG_ID want;
  } cases[] = {
      {"u degree", 0, 1, 3, 2, nullptr, {}, GCR_NURB_U_DEGREE},
      {"v degree", 1, 0, 3, 2, nullptr, {}, GCR_NURB_V_DEGREE},
      {"one u point", 1, 1, 1, 2, nullptr, {}, GCR_NURB_U_CTRL_PNTS},
      {"one v point", 1, 1, 3, 1, nullptr, {}, GCR_NURB_V_CTRL_PNTS},
      {"degree 31", 31, 1, 40, 2, nullptr, {}, GDX_MAXDEGEXCEEDED},
      {"zero weight", 1, 1, 3, 2, [](int i, int j) { return i == 1 && j == 1 ? 0.0 : 1.0; }, {}, GCR_NURB_WEIGHT_ZERO},
      {"NaN weight", 1, 1, 3, 2, [](int i, int) { return i == 2 ? NAN : 1.0; }, {}, GCR_INVALID_ARG},
      {"knots decrease", 1, 1, 3, 2, nullptr, {0, 0, 2, 1, 1}, GCR_INVALID_ARG},
      {"knots NaN", 1, 1, 3, 2, nullptr, {0, 0, NAN, 1, 1}, GCR_INVALID_ARG},
      {"short knot block", 1, 1, 3, 2, nullptr, {0, 0, 1, 1}, GCR_INVALID_ARG},
      {"two knots at the start", 3, 1, 5, 2, nullptr, {0, 0, 1, 1.5, 2, 3, 3, 3, 3}, GDX_BADDATA},
  };
  for (const Case &c : cases) {
    MDA_PTR p = 7;
    const int pending = msg_PendingCount();
    const double ub[2] = {0, 3};
    EXPECT_EQ(gcr_NurbSurf(0, 0, c.pu, c.pv, 0, c.nu, c.nv, Rows(c.nu, c.nv, 1, nullptr, c.w),
                           c.uk.empty() ? nullptr : Knots(c.uk), nullptr, c.uk.empty() ? nullptr : ub, nullptr,
                           model, &p),
              c.want)
        << c.what;
    EXPECT_EQ(p, MDA_NULL_PTR) << c.what;
    /* The clamping's refusal comes without a message. */
    if (c.want == GDX_BADDATA) {
      EXPECT_EQ(msg_PendingCount(), pending) << c.what;
    }
    msg_DiscardPending();
  }
  /* Two points of degree 3 pass the checks. */
  MDA_PTR p = 0;
  EXPECT_EQ(gcr_NurbSurf(0, 0, 3, 1, 0, 2, 2, Rows(2, 2), nullptr, nullptr, nullptr, nullptr, model, &p), 0);
  EXPECT_EQ(Entities(), before + 1);
  /* Every allocation failing in turn: a status, nothing left behind. */
  for (int k = 1; k < 12; k++) {
    const int now = Entities();
    double **rows = Rows(6, 2);
    double *uk = Knots({-2, -1, 0, 0, 0, 1, 2, 3, 3, 3});
    gdx__fail_countdown = k;
    const MSG_ID st = gcr_NurbSurf(0, 0, 3, 1, 0, 6, 2, rows, uk, nullptr, nullptr, nullptr, model, &p);
    gdx__fail_countdown = -1;
    EXPECT_EQ(Entities(), now + (st == 0)) << k;
    msg_DiscardPending();
  }
}

TEST_F(GcrSurf, KnotsClampedToTheBounds) {
  struct Case {
    std::vector<double> in, out;
    int n_out, messages;
  } cases[] = {
      {{0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 6, 0},
      {{-1, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {-1, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 6, 0},
      {{-2, -1, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 6, 1},
      {{0, 0, 0, 1, 2, 3, 3, 3, 3}, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 6, 1},
      {{-1e-11, 0, 0, 0, 1, 2, 3, 3, 3, 3 + 1e-11}, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 6, 1},
      {{0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 2, 3, 3, 3, 3}, {0, 0, 0, 0, 0.5, 0.5, 0.5, 2, 3, 3, 3, 3}, 8, 1},
  };
  for (const Case &c : cases) {
    const int n = (int)c.in.size() - 4;
    const double ub[2] = {0, 3};
    const int errors = msg_LevelCount(MSG_ERROR);
    MDA_PTR p = 0;
    ASSERT_EQ(gcr_NurbSurf(0, 0, 3, 1, 0, n, 2, Rows(n, 2), Knots(c.in), Knots({0, 0, 1, 1}), ub, nullptr, model, &p),
              0)
        << c.in.size() << " " << c.in[0];
    Read<gdx_nurb_surf>(p, [&](const gdx_nurb_surf *s) {
      EXPECT_EQ(UKnots(s), c.out) << c.in.size();
      EXPECT_EQ(s->num_of_u_ctrl_pts, c.n_out);
      EXPECT_EQ(s->u_coords, 4 * c.n_out);
      EXPECT_EQ(s->u_bounds[1], 3.0);
      EXPECT_EQ(gdx__CheckNurbSurfEntry(s), 0);
    });
    EXPECT_EQ(msg_LevelCount(MSG_ERROR) - errors, c.messages) << c.in.size();
    msg_DiscardPending();
  }
  /* A bound that is no knot value keeps the vector. */
  const double ub[2] = {0.5, 3};
  MDA_PTR p = 0;
  ASSERT_EQ(gcr_NurbSurf(0, 0, 3, 1, 0, 6, 2, Rows(6, 2), Knots({0, 0, 0, 0, 1, 2, 3, 3, 3, 3}), nullptr, ub,
                         nullptr, model, &p),
            0);
  Read<gdx_nurb_surf>(p, [](const gdx_nurb_surf *s) { EXPECT_EQ(UKnots(s).size(), 10u); });
}

TEST_F(GcrSurf, SweptOffsetRuledAndTrimmed) {
  MDA_PTR line = 0;
  const double pts[6] = {1, 0, 0, 1, 0, 2};
  ASSERT_EQ(gcr_Polyline2(0, 0, 2, pts, model, &line), 0);
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  MDA_PTR rev = 0;
  EXPECT_EQ(gcr_RevSurf(0, 0, o, z, 1, 1 + ANGLE_TOL, line, model, &rev), 0);
  EXPECT_EQ(gcr_RevSurf(0, 0, o, z, 1, 1 + 0.5 * ANGLE_TOL, line, model, &rev), GCR_REV_SURF_END_ANGLE);
  EXPECT_EQ(gcr_RevSurf(0, 0, o, z, 0, 2 * kPi + 2e-7, line, model, &rev), GCR_REV_SURF_ANGLE_DIFF);
  ASSERT_EQ(gcr_RevSurf(0, 0, o, z, 0, 2 * kPi, line, model, &rev), 0);
  double p[3];
  ASSERT_EQ(gdx_EvalSurfacePnt(0, rev, 0.5, kPi / 2, p), 0);
  EXPECT_NEAR(p[1], 1, 1e-15);
  EXPECT_NEAR(p[2], 1, 1e-15);
  MDA_PTR ext = 0;
  ASSERT_EQ(gcr_ExtSurf(0, 0, z, line, 3, model, &ext), 0);
  const double nanv[3] = {NAN, 0, 0};
  MDA_PTR refused = 5;
  EXPECT_EQ(gcr_ExtSurf(0, 0, nanv, line, 3, model, &refused), GCR_INVALID_ARG);
  EXPECT_EQ(refused, MDA_NULL_PTR);
  MDA_PTR ruled = 0;
  ASSERT_EQ(gcr__RuledSurf(0, 0, 1, line, line, model, &ruled), 0);
  int parents = 0;
  mda_GetParentCount(0, line, &parents);
  EXPECT_EQ(parents, 5); /* two revolved, the extruded, the ruled one twice */
  /* Trimmed: an open direction's sense follows its parameters. */
  const int warnings = msg_LevelCount(MSG_WARNING);
  MDA_PTR t = 0;
  ASSERT_EQ(gcr_RectTrimSurf(0, 0, 1, 1, 0.5, 0.5, 0.2, 0.8, ext, model, &t), 0);
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, t, &rec), 0);
  EXPECT_EQ(((gdx_rect_trim_surf *)rec)->u_sense, 0);
  EXPECT_EQ(((gdx_rect_trim_surf *)rec)->v_sense, 1);
  mda_UnlockEntity(0, t);
  EXPECT_EQ(msg_LevelCount(MSG_WARNING) - warnings, 1);
  /* A closed direction keeps its sense: there the sense chooses which
  ** arc between the two parameters is kept.  The revolution closes in v
  ** (its angle); against the angles 1 to 5 the sense 0 keeps the arc of
  ** 2 pi - 4 back through 0, whose middle lies at the angle 1 - (pi - 2). */
  ASSERT_EQ(gcr_RectTrimSurf(0, 0, 0, 1, 5, 1, 0, 0.5, rev, model, &t), 0);
  EXPECT_EQ(msg_LevelCount(MSG_WARNING) - warnings, 1);
  ASSERT_EQ(gcr_RectTrimSurf(0, 0, 1, 0, 0.2, 0.8, 1, 5, rev, model, &t), 0);
  EXPECT_EQ(msg_LevelCount(MSG_WARNING) - warnings, 1);
  ASSERT_EQ(mda_LockEntity(0, t, &rec), 0);
  EXPECT_EQ(((gdx_rect_trim_surf *)rec)->v_sense, 0);
  mda_UnlockEntity(0, t);
  double range[4], on_trim[3], on_base[3];
  ASSERT_EQ(gdx_GetSurfaceParmRange(0, t, range), 0);
  EXPECT_NEAR(range[3] - range[2], 2 * kPi - 4, 1e-12);
  ASSERT_EQ(gdx_EvalSurfacePnt(0, t, 0.3, kPi - 2, on_trim), 0);
  ASSERT_EQ(gdx_EvalSurfacePnt(0, rev, 0.5, 1 - (kPi - 2) + 2 * kPi, on_base), 0);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(on_trim[k], on_base[k], 1e-12) << k;
  EXPECT_EQ(gcr_RectTrimSurf(0, 0, 1, 1, -0.1, 0.5, 0.2, 0.8, ext, model, &t), GCR_TRIM_SURF_U_PARMS);
  EXPECT_EQ(gcr_RectTrimSurf(0, 0, 1, 1, 0.1, 0.5, 0.2, 3.5, ext, model, &t), GCR_TRIM_SURF_V_PARMS);
  /* Every way an open direction's sense can disagree with its
  ** parameters (the extrusion is open both ways): the second at or above
  ** the first wants sense 1, below it sense 0, each change one warning. */
  const struct {
    int us, vs;
    double u0, u1, v0, v1;
    int want_us, want_vs, warned;
  } senses[] = {
      {0, 0, 0.2, 0.5, 0.2, 0.8, 1, 1, 2},
      {0, 1, 0.2, 0.2, 0.2, 0.8, 1, 1, 1},
      {1, 1, 0.5, 0.2, 0.8, 0.2, 0, 0, 2},
      {1, 0, 0.2, 0.5, 0.8, 0.2, 1, 0, 0},
  };
  for (const auto &c : senses) {
    SCOPED_TRACE(std::to_string(c.us) + std::to_string(c.vs) + " " + std::to_string(c.u1 - c.u0) + " " +
                 std::to_string(c.v1 - c.v0));
    const int before = msg_LevelCount(MSG_WARNING);
    ASSERT_EQ(gcr_RectTrimSurf(0, 0, c.us, c.vs, c.u0, c.u1, c.v0, c.v1, ext, model, &t), 0);
    ASSERT_EQ(mda_LockEntity(0, t, &rec), 0);
    EXPECT_EQ(((gdx_rect_trim_surf *)rec)->u_sense, c.want_us);
    EXPECT_EQ(((gdx_rect_trim_surf *)rec)->v_sense, c.want_vs);
    mda_UnlockEntity(0, t);
    EXPECT_EQ(msg_LevelCount(MSG_WARNING) - before, c.warned);
  }
  /* Offsets: a base that is tangent continuous, and one with a crease. */
  const double tol[4] = {1e-3, 1e-3, 1e-3, 1e-3};
  MDA_PTR off = 0;
  EXPECT_EQ(gcr_OffsetSurf(0, 0, tol, 0.5, rev, model, &off), 0);
  MDA_PTR crease = 0;
  ASSERT_EQ(gcr_NurbSurf(0, 0, 2, 1, 0, 5, 2, Rows(5, 2, 1, [](int i, int) { return i == 2 ? 1.0 : 0.0; }),
                         Knots({0, 0, 0, 1, 1, 2, 2, 2}), Knots({0, 0, 1, 1}), nullptr, nullptr, model, &crease),
            0);
  EXPECT_EQ(gcr_OffsetSurf(0, 0, tol, 0.5, crease, model, &off), GCR_OFF_SURF_CONT);
  EXPECT_EQ(off, MDA_NULL_PTR);
  int a = -5, b = -5;
  ASSERT_EQ(gdx__CheckOffsetBase(0, crease, tol, &a, &b), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(mda_CheckBackPtrs(0, model), 0);
  msg_DiscardPending();
}

TEST_F(GcrSurf, CurvatureAndJointTest) {
  gdx_point D[GDX_SD(0, 3)] = {};
  D[GDX_SD(1, 0)][0] = 1;
  D[GDX_SD(0, 1)][1] = 1;
  D[GDX_SD(1, 1)][2] = 1; /* z = x y at the origin */
  double K, H;
  gdx__SurfaceCurvature(D, &K, &H);
  EXPECT_EQ(K, 0.0);
  EXPECT_EQ(H, 0.0);
  /* A sphere of radius 2 at its equator: K = 1/4, |H| = 1/2. */
  gdx_point S[GDX_SD(0, 3)] = {};
  S[GDX_SD(1, 0)][1] = 2;
  S[GDX_SD(0, 1)][2] = 2;
  S[GDX_SD(2, 0)][0] = -2;
  S[GDX_SD(0, 2)][0] = -2;
  gdx__SurfaceCurvature(S, &K, &H);
  EXPECT_NEAR(K, 0.25, 1e-15);
  EXPECT_NEAR(std::fabs(H), 0.5, 1e-15);
  const double tol[4] = {1e-3, 1e-3, 1e-3, 1e-3};
  EXPECT_EQ(gdx__DerivsAgreeKernel(GDX_JOINT_GEOMETRIC, tol, 2, S, S), 1);
  gdx_point P[GDX_SD(0, 3)] = {};
  P[GDX_SD(1, 0)][0] = 1;
  P[GDX_SD(0, 1)][0] = 2; /* parallel partials: no curvature */
  EXPECT_EQ(gdx__DerivsAgreeKernel(GDX_JOINT_GEOMETRIC, tol, 2, P, P), 0);
  EXPECT_EQ(gdx__DerivsAgreeKernel(0, tol, 1, S, S), 1);
  EXPECT_EQ(gdx__DerivsAgreeKernel(0, tol, 1, S, P), 0);
}

}  // namespace
