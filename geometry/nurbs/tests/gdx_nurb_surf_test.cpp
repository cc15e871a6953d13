/* NURB surfaces: refinement, clamping, reparametrisation, reversal and
** knot removal keep the shape (tensor products over the basis kernel);
** sub-surfaces and iso-curves equal the surface at the same parameters;
** spline surfaces go to NURB surfaces and back; closed flags, the
** parameter check and the plane's derivatives. */
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "nurb_fixture.h"

namespace {

// Most shape tests here follow one pattern: take a copy of a surface, change the original in
// place, then sample both over the copy's valid range and bound the largest distance.
class NurbSurf : public NurbTest {
 protected:
  // The copy serves as the reference while the original is changed, so it must not share knots or
  // control points with it.
  gdx_nurb_surf *CopyOf(const gdx_nurb_surf *s) {
    void *c = nullptr;
    EXPECT_EQ(gdx__CopyRecord(model, s, &c), 0);
    return Own<gdx_nurb_surf>(c);
  }
  // The generator is seeded anew on each call and the braced list is evaluated left to right, so
  // every test gets the same four surfaces. They cover clamped and unclamped knots, unequal
  // degrees and weights.
  std::vector<std::pair<std::string, gdx_nurb_surf *>> Surfaces() {
    std::mt19937 g(51);
    return {{"bicubic", RandomSurf(g, 3, 3, 7, 6, true, false)},
            {"quadratic by linear, unclamped", RandomSurf(g, 2, 1, 6, 4, false, false)},
            {"rational 2 x 3", RandomSurf(g, 2, 3, 5, 7, true, true)},
            {"sphere octant", SphereOctant(2.5)}};
  }
  /* a(map(u, v)) against ref(u, v) over ref's ranges. */
  template <typename Map>
  static double Worst(const gdx_nurb_surf *ref, const gdx_nurb_surf *a, Map map) {
    // The valid range runs from knots[degree] to knots[point count]. For unclamped knots this is
    // narrower than the whole vector, and u_bounds and v_bounds play no part in it.
    const double u0 = ref->u_knots[ref->u_degree], u1 = ref->u_knots[ref->num_of_u_ctrl_pts];
    const double v0 = ref->v_knots[ref->v_degree], v1 = ref->v_knots[ref->num_of_v_ctrl_pts];
    double w = 0.0;
    for (double u : Sweep(u0, u1, 23))
      for (double v : Sweep(v0, v1, 19)) {
        // map turns a parameter pair of ref into the pair at which a should give the same point.
        const auto [mu, mv] = map(u, v);
        w = std::max(w, Dist(SurfAt(ref, u, v), SurfAt(a, mu, mv)));
      }
    return w;
  }
  static double Worst(const gdx_nurb_surf *ref, const gdx_nurb_surf *a) {
    return Worst(ref, a, [](double u, double v) { return std::pair{u, v}; });
  }
  // An absolute bound of 1e-11.
  static constexpr double kTol = 1e-12 * 10; /* coordinates up to 5 */
};

TEST_F(NurbSurf, RefinementKeepsShape) {
  std::mt19937 g(52);
  for (auto &[what, s] : Surfaces()) {
    const gdx_nurb_surf *ref = CopyOf(s);
    int mult = -1;
    std::uniform_real_distribution<double> u(s->u_knots[s->u_degree], s->u_knots[s->num_of_u_ctrl_pts]);
    std::uniform_real_distribution<double> v(s->v_knots[s->v_degree], s->v_knots[s->num_of_v_ctrl_pts]);
    const double a = u(g), b = v(g);
    ASSERT_EQ(gdx__RefineNurbSurfKnots(GDX__U_DIR, s, a, 2, &mult), 0) << what;
    // The count reported back is capped by the degree. Two insertions at a fresh u fit all these
    // surfaces, while the five asked for in v are cut to the degree, for example 3 on the bicubic.
    EXPECT_EQ(mult, std::min(2, s->u_degree));
    EXPECT_EQ(s->num_of_u_ctrl_pts, ref->num_of_u_ctrl_pts + mult);
    // u_coords is the length of one control row in doubles, four per point, and has to follow the
    // point count.
    EXPECT_EQ(s->u_coords, 4 * s->num_of_u_ctrl_pts);
    ASSERT_EQ(gdx__RefineNurbSurfKnots(0, s, b, 5, &mult), 0) << what;
    EXPECT_EQ(mult, s->v_degree);
    EXPECT_EQ(s->num_of_v_ctrl_pts, ref->num_of_v_ctrl_pts + mult);
    /* Within KNOT_TOL of a knot: that knot. */
    const double k = s->v_knots[s->v_degree + 1];
    ASSERT_EQ(gdx__RefineNurbSurfKnots(0, s, k - 0.5 * KNOT_TOL, 1, &mult), 0);
    // The request half a tolerance below k must not create a knot of its own at that value, which
    // would leave a sliver of a span.
    EXPECT_EQ(Mult(s->v_knots, s->num_of_v_knots, k - 0.5 * KNOT_TOL), 0);
    EXPECT_EQ(gdx__CheckNurbSurfEntry(s), 0);
    EXPECT_LE(Worst(ref, s), kTol) << what;
    /* Refined, then cleaned: the knots come out again. */
    int removed = -1;
    ASSERT_EQ(gdx__RemoveNurbSurfKnots(0, s, 1e-10, &removed), 0) << what;
    // Two knots went in along u and v_degree along v, so the bicubic must lose at least 5. It may
    // lose more, since the request next to k can have added another.
    EXPECT_GE(removed, 2 + s->v_degree) << what;
    EXPECT_LE(Worst(ref, s), kTol) << what << ", after the clean-up";
  }
}

TEST_F(NurbSurf, ClampReparmAndReverseKeepShape) {
  for (auto &[what, s] : Surfaces()) {
    const gdx_nurb_surf *ref = CopyOf(s);
    // Set so that the check below can see clamping clear it.
    s->u_periodic = 1;
    ASSERT_EQ(gdx__ClampNurbSurfEnds(0, model, s), 0) << what;
    EXPECT_TRUE(gdx__KnotsClamped(s->u_knots, s->num_of_u_knots, s->u_degree)) << what;
    EXPECT_TRUE(gdx__KnotsClamped(s->v_knots, s->num_of_v_knots, s->v_degree)) << what;
    EXPECT_EQ(s->u_periodic, 0);
    EXPECT_LE(Worst(ref, s), kTol) << what << ", clamped";

    // After clamping, the first and last knots are the ends of the valid range, so they can serve
    // as the old ranges of the map below.
    const double u0 = s->u_knots[0], u1 = s->u_knots[s->num_of_u_knots - 1];
    const double v0 = s->v_knots[0], v1 = s->v_knots[s->num_of_v_knots - 1];
    const Snapshot same = Snapshot::Of(s);
    ASSERT_EQ(gdx__ReparmNurbSurfKnots(0, s, u0, u1, v0, v1), 0);
    EXPECT_TRUE(Snapshot::Of(s) == same) << what << ": its own ranges change nothing";
    // The new ranges are 10 to 12 in u and -1 to 0 in v. The map is linear, so the middle of the
    // old ranges lands on u = 11, v = -0.5.
    ASSERT_EQ(gdx__ReparmNurbSurfKnots(0, s, 10, 12, -1, 0), 0);
    EXPECT_EQ(s->u_bounds[0], 10);
    EXPECT_EQ(s->v_bounds[1], 0);
    auto map = [&](double u, double v) {
      return std::pair{u == u1 ? 12.0 : 10 + 2 * (u - u0) / (u1 - u0), v == v1 ? 0.0 : -1 + (v - v0) / (v1 - v0)};
    };
    EXPECT_LE(Worst(ref, s, map), kTol) << what << ", reparametrised";

    // From here on the reference is the reparametrised surface, since reversal keeps these ranges.
    const gdx_nurb_surf *mapped = CopyOf(s);
    for (int flag : {GDX__REVERSE_U, GDX__REVERSE_V}) {
      ASSERT_EQ(gdx__ReverseNurbSurf(flag, s), 0);
      const bool ru = flag == GDX__REVERSE_U;
      // A reversed parameter is the sum of the range ends minus the old one: 10 + 12 - u = 22 - u,
      // and -1 + 0 - v = -1 - v. So u = 10.5 is found at 11.5.
      EXPECT_LE(Worst(mapped, s, [&](double u, double v) { return std::pair{ru ? 22 - u : u, ru ? v : -1 - v}; }),
                kTol)
          << what << ", reversed once";
      ASSERT_EQ(gdx__ReverseNurbSurf(flag, s), 0);
      EXPECT_LE(Worst(mapped, s), kTol) << what << ", reversed twice";
      // Reversal only reorders points, so two of them must restore each coordinate exactly,
      // without a tolerance. This also gives the second flag an unchanged surface to start from.
      for (int j = 0; j < s->num_of_v_ctrl_pts; j++)
        for (int i = 0; i < s->u_coords; i++) EXPECT_EQ(s->ctrl_pts[j][i], mapped->ctrl_pts[j][i]);
    }
    // One call reverses one direction. Both flags together are refused, while no flag at all
    // succeeds.
    EXPECT_EQ(gdx__ReverseNurbSurf(GDX__REVERSE_U | GDX__REVERSE_V, s), GDX_BADDATA);
    EXPECT_EQ(gdx__ReverseNurbSurf(0, s), 0);
  }
}

TEST_F(NurbSurf, SubSurfacesAndIsoCurvesEqualTheSurface) {
  std::mt19937 g(53);
  for (auto &[what, s] : Surfaces()) {
    const double U0 = s->u_knots[s->u_degree], U1 = s->u_knots[s->num_of_u_ctrl_pts];
    const double V0 = s->v_knots[s->v_degree], V1 = s->v_knots[s->num_of_v_ctrl_pts];
    std::uniform_real_distribution<double> u(U0, U1), v(V0, V1);
    double u0 = u(g), u1 = u(g), v0 = v(g), v1 = v(g);
    // The draws come in random order, and the ranges are passed on with the lower end first.
    if (u0 > u1) std::swap(u0, u1);
    if (v0 > v1) std::swap(v0, v1);
    void *out;
    ASSERT_EQ(gdx__SubNurbSurf(0, s, u0, u1, v0, v1, 1e-9, model, &out), 0) << what;
    gdx_nurb_surf *sub = Own<gdx_nurb_surf>(out);
    // The bounds must be the requested values exactly, not a nearby knot.
    EXPECT_EQ(sub->u_bounds[0], u0);
    EXPECT_EQ(sub->v_bounds[1], v1);
    EXPECT_EQ(gdx__CheckNurbSurfEntry(sub), 0);
    // The piece is the reference here, so sampling stays inside the smaller range. It keeps the
    // parameters of the full surface, hence no map.
    EXPECT_LE(Worst(sub, s), kTol) << what << ", sub-surface";
    /* Its own range: a copy with the periodic flags cleared. */
    s->u_periodic = s->v_periodic = 1;
    ASSERT_EQ(gdx__SubNurbSurf(0, s, U0, U1, V0, V1, 1e-9, model, &out), 0);
    gdx_nurb_surf *whole = Own<gdx_nurb_surf>(out);
    EXPECT_EQ(whole->u_periodic + whole->v_periodic, 0);
    EXPECT_LE(Worst(s, whole), kTol) << what << ", whole";

    /* Iso-curves along u and along v. */
    for (int along_v : {0, 1}) {
      // A curve along v holds u fixed and the other way round, so the fixed value is drawn from
      // the opposite range.
      const double fixed = along_v ? u(g) : v(g);
      ASSERT_EQ(gdx__ExtractNurbIsoCurve(along_v ? GDX__ALONG_V : 0, s, model, fixed, &out), 0);
      gdx_nurb_curve *c = Own<gdx_nurb_curve>(out);
      // The curve's own valid range is swept, and its parameter is used directly as the running
      // parameter of the surface.
      const double a = c->knots[c->degree], b = c->knots[c->num_of_ctrl_pts];
      double worst = 0.0;
      for (double t : Sweep(a, b, 41))
        worst = std::max(worst, Dist(At(c, t), along_v ? SurfAt(s, fixed, t) : SurfAt(s, t, fixed)));
      EXPECT_LE(worst, kTol) << what << (along_v ? ", along v" : ", along u");
    }
  }
}

TEST_F(NurbSurf, IsoCurvesAtTheEdgesAndWeights) {
  gdx_nurb_surf *s = SphereOctant(2.0);
  void *out;
  /* At the first v knot: the first row itself. */
  ASSERT_EQ(gdx__ExtractNurbIsoCurve(0, s, model, 0.0, &out), 0);
  gdx_nurb_curve *c = Own<gdx_nurb_curve>(out);
  EXPECT_EQ(c->rational, 1);
  // Three points of four doubles. They are compared exactly, as no blending of rows should take
  // place at the first knot.
  for (int i = 0; i < 12; i++) EXPECT_EQ(c->ctrl_pts[i], s->ctrl_pts[0][i]);
  EXPECT_EQ(c->xy_planar, 1);
  EXPECT_EQ(c->type, 0);
  /* Along v at u = 0 the weights are 1, h, 1: rational; at the pole row
  ** (v = 1) every point is the pole: along u, weights 1, h, 1 too. */
  ASSERT_EQ(gdx__ExtractNurbIsoCurve(GDX__ALONG_V, s, model, 1.0, &out), 0);
  EXPECT_EQ(Own<gdx_nurb_curve>(out)->rational, 1);
  /* A surface rational in u only: along v at any u the weights agree. */
  const double h = std::sqrt(0.5);
  // Two rows of three points, at z = 0 and z = 3, with the same weights 1, h, 1 in each row.
  // Multiplied out, this is a quarter of a cylinder of radius 1.
  gdx_nurb_surf *r = Surf(2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1},
                          {1, 0, 0, 1, h, h, 0, h, 0, 1, 0, 1, 1, 0, 3, 1, h, h, 3 * h, h, 0, 1, 3, 1}, true);
  ASSERT_EQ(gdx__ExtractNurbIsoCurve(GDX__ALONG_V, r, model, 0.37, &out), 0);
  gdx_nurb_curve *line = Own<gdx_nurb_curve>(out);
  // At u = 0.37 both rows blend to the same weight, 0.3969 + 0.4662 h + 0.1369, about 0.863. Equal
  // weights divide out, so the line must be nonrational with weights of exactly 1.
  EXPECT_EQ(line->rational, 0);
  EXPECT_EQ(line->type, 1) << "two control points";
  EXPECT_EQ(line->ctrl_pts[3], 1.0);
  for (double t : Sweep(0, 1, 11)) EXPECT_LE(Dist(At(line, t), SurfAt(r, 0.37, t)), 1e-14);
  /* Outside the range. */
  EXPECT_EQ(gdx__ExtractNurbIsoCurve(0, s, model, 1.5, &out), GDX_PARMOUTOFRANGE);
}

TEST_F(NurbSurf, ClosedFlagsAndCurveComparison) {
  /* A cylinder around z: closed in u only. */
  const gdx_nurb_curve *circle = Circle(1.0);
  std::vector<double> ctrl;
  for (double z : {0.0, 2.0})
    for (int i = 0; i < 9; i++) {
      const double *q = circle->ctrl_pts + 4 * i;
      // x and y of the circle are already multiplied by the weight, so z has to be as well: at
      // height 2 a point of weight w stores 2w.
      ctrl.insert(ctrl.end(), {q[0], q[1], q[3] * z, q[3]});
    }
  gdx_nurb_surf *s = Surf(2, 1, Knots(circle), {0, 0, 1, 1}, ctrl, true);
  ASSERT_EQ(gdx__SetNurbSurfClosedFlags(0, s, 1e-9), 0);
  EXPECT_EQ(s->u_closed, 1);
  EXPECT_EQ(s->v_closed, 0);
  /* Bounds inside the v range: the edge curves are cut to them first. */
  s->v_bounds[1] = 0.5;
  // Shortening the cylinder changes nothing around it, so u must still be closed.
  ASSERT_EQ(gdx__SetNurbSurfClosedFlags(0, s, 1e-9), 0);
  EXPECT_EQ(s->u_closed, 1);
  // Now the circle itself is cut short, its two edge curves part, and the flag set by the earlier
  // calls has to be cleared.
  s->u_bounds[1] = 3.0;
  ASSERT_EQ(gdx__SetNurbSurfClosedFlags(0, s, 1e-9), 0);
  EXPECT_EQ(s->u_closed, 0);

  gdx_nurb_curve *a = Circle(1.0), *b = Circle(1.0);
  EXPECT_EQ(gdx__NurbCurvesEqual(0, a, b, 0.0), 1);
  // Moves y of the second point by 1e-7, which lies between the two tolerances tried next.
  b->ctrl_pts[5] += 1e-7;
  EXPECT_EQ(gdx__NurbCurvesEqual(0, a, b, 1e-8), 0);
  EXPECT_EQ(gdx__NurbCurvesEqual(0, a, b, 1e-6), 1);
  b->knots[4] = 1.5;
  EXPECT_EQ(gdx__NurbCurvesEqual(0, a, b, 1e-6), 0) << "knots differ";
  // b keeps its altered knot from here on, so the remaining comparisons that should look past it
  // need this flag.
  EXPECT_EQ(gdx__NurbCurvesEqual(GDX__NO_KNOTS, a, b, 1e-6), 1);
  b->rational = 0;
  EXPECT_EQ(gdx__NurbCurvesEqual(GDX__NO_KNOTS, a, b, 1e-6), 0) << "one rational, one not";
  int mult;
  // An inserted knot adds a control point. The shape is unchanged, yet the comparison goes point
  // by point, so even a tolerance of 1.0 cannot make the curves equal.
  ASSERT_EQ(gdx__InsertNurbKnot(0, a, 0.5, 1, &mult), 0);
  EXPECT_EQ(gdx__NurbCurvesEqual(GDX__NO_KNOTS, a, Circle(1.0), 1.0), 0) << "other point counts";
}

/* A NURB surface cut into its patches gives a spline surface; that goes
** to a NURB surface (the joints' extra knots removed again) and back to
** the same spline coefficients. */
TEST_F(NurbSurf, SplineSurfacesRoundTrip) {
  std::mt19937 g(55);
  for (auto [pu, pv] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{2, 4}}) {
    const std::string what = std::to_string(pu) + " x " + std::to_string(pv);
    // Clamped with pu + 4 by pv + 3 points, which leaves 3 interior knots in u and 2 in v.
    gdx_nurb_surf *src = RandomSurf(g, pu, pv, pu + 4, pv + 3, true, false);
    void *out;
    ASSERT_EQ(gdx__NurbSurfToSplineSurf(0, model, src, 0.0, &out), 0) << what;
    gdx_spline_surf *sp = Own<gdx_spline_surf>(out);
    EXPECT_EQ(sp->type, 6);
    EXPECT_EQ(sp->ubrkpt[0], src->u_knots[0]) << "clamped at its bounds: its own parameters";
    int distinct = 0;
    // Counts the nonempty u spans inside the valid range. Each of them must become one patch
    // column, and a repeated knot adds none.
    for (int i = pu + 1; i <= src->num_of_u_ctrl_pts; i++) distinct += src->u_knots[i] != src->u_knots[i - 1];
    EXPECT_EQ(sp->nusegs, distinct);
    double worst = 0.0;
    for (double u : Sweep(0, 1, 21))
      for (double v : Sweep(0, 1, 21)) worst = std::max(worst, Dist(SplineSurfAt(sp, u, v), SurfAt(src, u, v)));
    EXPECT_LE(worst, kTol) << what << ": NURB to spline";

    ASSERT_EQ(gdx__SplineSurfToNurbSurf(0, model, sp, 0.0, &out), 0) << what;
    gdx_nurb_surf *back = Own<gdx_nurb_surf>(out);
    EXPECT_EQ(gdx__CheckNurbSurfEntry(back), 0);
    // Neighbouring patches meet in repeated knots. Equal counts show that these were reduced to
    // the multiplicity of the source.
    EXPECT_EQ(back->num_of_u_knots, src->num_of_u_knots) << what << ": the joints' extra knots removed";
    EXPECT_EQ(back->num_of_v_knots, src->num_of_v_knots) << what;
    EXPECT_LE(Worst(src, back), kTol) << what << ": spline to NURB";

    ASSERT_EQ(gdx__NurbSurfToSplineSurf(0, model, back, 0.0, &out), 0);
    gdx_spline_surf *again = Own<gdx_spline_surf>(out);
    ASSERT_EQ(again->nusegs, sp->nusegs);
    ASSERT_EQ(again->nvsegs, sp->nvsegs);
    // The break points have to survive the second trip exactly, while the coefficients below are
    // allowed rounding.
    for (int i = 0; i <= sp->nusegs; i++) EXPECT_EQ(again->ubrkpt[i], sp->ubrkpt[i]);
    for (int i = 0; i < sp->nusegs; i++)
      for (int j = 0; j < sp->nvsegs; j++)
        for (int b = 0; b < sp->v_order; b++)
          for (int a = 0; a < sp->u_order; a++)
            for (int d = 0; d < 3; d++) {
              // The inner index order is v power first, then u power. The tolerance is relative
              // with a floor, so a coefficient of 1000 may differ by about 1e-7 and one near zero
              // by 1e-10.
              const double x = sp->poly_surf[i][j].patches[b][a][d];
              EXPECT_NEAR(again->poly_surf[i][j].patches[b][a][d], x, 1e-10 * (1 + std::fabs(x)))
                  << what << ", patch " << i << ", " << j << " coefficient " << a << ", " << b;
            }
  }
  /* Bounds inside the knots: the piece over the bounds, on [0, 1]^2. */
  gdx_nurb_surf *src = RandomSurf(g, 3, 2, 6, 5, true, false);
  // Only the bound moves and the knots stay, so the conversion has to cut the surface itself. In
  // this case the break points are rescaled instead of keeping the source parameters.
  src->u_bounds[0] = 0.1;
  void *out;
  ASSERT_EQ(gdx__NurbSurfToSplineSurf(0, model, src, 0.0, &out), 0);
  gdx_spline_surf *cut = Own<gdx_spline_surf>(out);
  EXPECT_EQ(cut->ubrkpt[0], 0.0);
  EXPECT_EQ(cut->ubrkpt[cut->nusegs], 1.0);
  // (u - 0.1) / 0.9 takes the cut range to 0 to 1, so u = 0.55 is looked up at 0.5.
  for (double u : Sweep(0.1, 1, 9))
    for (double v : Sweep(0, 1, 9))
      EXPECT_LE(Dist(SplineSurfAt(cut, (u - 0.1) / 0.9, v), SurfAt(src, u, v)), kTol);
  // The patches are plain polynomials, which cannot reproduce a division by a varying weight.
  EXPECT_EQ(gdx__NurbSurfToSplineSurf(0, model, SphereOctant(1.0), 0.0, &out), GDX_BADDATA)
      << "weights that differ have no spline form";
}

TEST_F(NurbSurf, ParameterCheckAndPlane) {
  const double ur[2] = {0, 2}, vr[2] = {-1, 1};
  // u lies half a tolerance above its range and v half a tolerance below. Both must be accepted
  // and moved exactly onto the end.
  double u = 2 + 0.5 * PARM_SPACE_PNT_TOL, v = -1 - 0.5 * PARM_SPACE_PNT_TOL;
  ASSERT_EQ(gdx__CheckSurfaceParms(0, &u, &v, ur, vr), 0);
  EXPECT_EQ(u, 2);
  EXPECT_EQ(v, -1);
  u = 1.5;
  v = 1.1;
  EXPECT_EQ(gdx__CheckSurfaceParms(0, &u, &v, ur, vr), GDX_PARMOUTOFRANGE);
  // A refused call leaves the caller's parameter as it was.
  EXPECT_EQ(u, 1.5);
  u = 0.5;
  v = 1.5;
  EXPECT_EQ(gdx__CheckSurfaceParms(GDX_PARM_NORMALISED, &u, &v, ur, vr), GDX_PARMOUTOFRANGE);

  gdx_plane pl{};
  // Neither vector has unit length, on purpose. The results below show u stepping by ref_vec as
  // given, (2, 0, 0), and v by the unit vector along axis cross ref, (0, 1, 0).
  const double c[3] = {1, 2, 3}, ax[3] = {0, 0, 2}, ref[3] = {2, 0, 0};
  std::memcpy(pl.center, c, sizeof c);
  std::memcpy(pl.axis_vec, ax, sizeof ax);
  std::memcpy(pl.ref_vec, ref, sizeof ref);
  pl.u_parm = 4;
  pl.v_parm = 3;
  // A table of 31 by 31 entries in which the derivative of order i in u and j in v sits at 31 * j
  // + i. The fill of 9 exposes writes beyond the requested order.
  std::vector<std::array<double, 3>> D(31 * 31, {9, 9, 9});
  ASSERT_EQ(gdx__EvalPlaneDerivs(0, &pl, 2, 1.0, 2.0, (gdx_point *)D.data()), 0);
  // (1, 2, 3) + 1 * (2, 0, 0) + 2 * (0, 1, 0) = (3, 4, 3).
  EXPECT_EQ(D[0], (std::array<double, 3>{3, 4, 3}));
  EXPECT_EQ(D[1], (std::array<double, 3>{2, 0, 0}));
  EXPECT_EQ(D[31], (std::array<double, 3>{0, 1, 0}));
  EXPECT_EQ(D[2], (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(D[32], (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(D[62], (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(D[3], (std::array<double, 3>{9, 9, 9})) << "order 3 not asked for";
  ASSERT_EQ(gdx__EvalPlaneDerivs(GDX_PARM_NORMALISED, &pl, 0, 0.25, 1.0, (gdx_point *)D.data()), 0);
  // The fractions scale by u_parm and v_parm: 0.25 * 4 = 1 and 1.0 * 3 = 3, which gives (1 + 2, 2
  // + 3, 3).
  EXPECT_EQ(D[0], (std::array<double, 3>{3, 5, 3}));
  EXPECT_EQ(gdx__EvalPlaneDerivs(0, &pl, 0, 5.0, 0.0, (gdx_point *)D.data()), GDX_PARMOUTOFRANGE);
  // A negative u_parm makes the plane unbounded, so 50 and -7 pass. A normalised parameter then
  // has no extent to be a fraction of and is refused.
  pl.u_parm = -1;
  ASSERT_EQ(gdx__EvalPlaneDerivs(0, &pl, 0, 50.0, -7.0, (gdx_point *)D.data()), 0) << "unbounded";
  EXPECT_EQ(gdx__EvalPlaneDerivs(GDX_PARM_NORMALISED, &pl, 0, 0.5, 0.5, (gdx_point *)D.data()),
            GDX_UNBOUNDEDPLANE);
  // ref_vec becomes (0, 0, 1), parallel to the axis, so their cross product vanishes and there is
  // no v direction.
  pl.ref_vec[0] = 0;
  pl.ref_vec[2] = 1;
  EXPECT_EQ(gdx__EvalPlaneDerivs(0, &pl, 0, 1.0, 1.0, (gdx_point *)D.data()), GDX_BADDATA) << "normal along ref_vec";
}

TEST_F(GeoTest, CoefficientArrays) {
  double ***a = nullptr;
  ASSERT_EQ(gdx__AllocCoefArray3(3, 4, 5, &a), 0);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++)
      for (int k = 0; k < 5; k++) a[i][j][k] = 100 * i + 10 * j + k;
  // The last of the 3 * 4 * 5 = 60 values, reached through the first row pointer: 200 + 30 + 4.
  // This holds only if all rows lie in a single block.
  EXPECT_EQ(a[0][0][59 - 0], 234.0) << "one block, i j k in order";
  EXPECT_EQ(a[2][3][4], 234.0);
  gdx__FreeCoefArray3(a);
  gdx__FreeCoefArray3(nullptr);
  // Runs the allocation with the failure countdown at 1, 2 and 3, so that a failure at each of
  // these stages is reported as GDX_NOMEMORY.
  for (int n = 1; n <= 3; n++) {
    gdx__fail_countdown = n;
    EXPECT_EQ(gdx__AllocCoefArray3(2, 2, 2, &a), GDX_NOMEMORY) << n;
  }
  // The countdown is global, so it has to be switched off again before other tests allocate.
  gdx__fail_countdown = -1;
}

TEST_F(GeoTest, DoubleMatrix) {
  double **m = nullptr;
  ASSERT_EQ(gdx__AllocDoubleMatrix(3, 5, &m), 0);
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 5; c++) m[r][c] = 10 * r + c;
  // Index 14 is row 2, column 4 at a stride of 5: 10 * 2 + 4 = 24.
  EXPECT_EQ(m[0][14], 24.0) << "one block, rows in order";
  EXPECT_EQ(m[2] - m[1], 5);
  gdx__FreeDoubleMatrix(m);
  gdx__FreeDoubleMatrix(nullptr);
  for (int n = 1; n <= 2; n++) {
    gdx__fail_countdown = n;
    // m still holds the freed address, so it is cleared first. Otherwise the null check could not
    // show that a failed call hands out no pointer.
    m = nullptr;
    EXPECT_EQ(gdx__AllocDoubleMatrix(2, 2, &m), GDX_NOMEMORY) << n;
    EXPECT_EQ(m, nullptr);
  }
  gdx__fail_countdown = -1;
  // Zero and negative sizes are refused as bad data, not treated as an empty matrix.
  EXPECT_EQ(gdx__AllocDoubleMatrix(0, 4, &m), GDX_BADDATA);
  EXPECT_EQ(gdx__AllocDoubleMatrix(4, -1, &m), GDX_BADDATA);
}

}  // namespace
