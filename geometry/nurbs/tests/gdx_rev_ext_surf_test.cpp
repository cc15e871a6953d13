/*
** gdx_rev_ext_surf_test.cpp -- revolved and extruded NURB surfaces built
** from curves, measured against the circles and translates they must be;
** the extrusion finder on surfaces built here; the circle net and the
** plane patch against their closed forms.
*/
#include "geometry/nurbs/gdx_nurbs.h"
#include "nurb_fixture.h"
#include "toolkit/mth/mth.h"

namespace {

// Plain vector helpers for building expected values. Circles, axes and rulings are worked out here
// by hand and not taken from the builders being measured, so a mistake in a builder does not
// cancel out of a comparison.
class RevExtTest : public NurbTest {
 protected:
  static double Dot(const Pt &a, const Pt &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
  static Pt Sub(const Pt &a, const Pt &b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
  static Pt Cross(const Pt &a, const Pt &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  }
  // Divides by the length without testing it, so a zero vector gives NaN components. Callers must
  // rule that out first, as the radius check in the revolution test does.
  static Pt Unit(const Pt &a) {
    const double l = std::hypot(a[0], a[1], a[2]);
    return {a[0] / l, a[1] / l, a[2] / l};
  }
  // Turns Cartesian points into the homogeneous layout of the nets: each point becomes wx, wy, wz,
  // w. An empty weight list means weight 1 throughout; otherwise there must be a weight for each
  // point. {4, 0, 2} with weight h becomes {4h, 0, 2h, h}.
  static std::vector<double> Homog(const std::vector<Pt> &P, const std::vector<double> &w = {}) {
    std::vector<double> out;
    for (size_t i = 0; i < P.size(); i++) {
      const double wi = w.empty() ? 1.0 : w[i];
      out.insert(out.end(), {wi * P[i][0], wi * P[i][1], wi * P[i][2], wi});
    }
    return out;
  }
};

TEST_F(RevExtTest, RevolvedSurfacesTurnEveryProfilePoint) {
  // The axis misses the origin and is parallel to no coordinate axis, so a builder that forgot to
  // shift by A or to use the full direction would fail.
  const Pt A = {1, -2, 0.5}, a = Unit({0.3, 0.4, 1});
  /* Profiles: a rational arc, a cubic, and a cubic starting on the axis. */
  const double h = std::sqrt(0.5);
  std::vector<gdx_nurb_curve *> profiles = {
      Curve(2, {0, 0, 0, 1, 1, 1}, Homog({{4, 0, 0}, {4, 0, 2}, {2, 0, 2}}, {1, h, 1}), true),
      Curve(3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1}, Homog({{2, 1, 0}, {3, 0, 1}, {1, 2, 2}, {2, 2, 3}, {4, 1, 4}})),
      Curve(3, {0, 0, 0, 0, 1, 1, 1, 1}, Homog({A, {2, 0, 1}, {3, 1, 2}, {3, 2, 4}})),
  };
  // The multiples of a quarter turn sit exactly on the limits where the number of arcs changes,
  // and 1.1 gives one arc shorter than a quarter turn.
  const double sweeps[] = {kPi / 2, kPi, 3 * kPi / 2, 2 * kPi, 1.1};
  for (size_t pi = 0; pi < profiles.size(); pi++)
    for (double sweep : sweeps)
      for (int flags : {0, GDX__REV_CIRCLE_IN_U}) {
        const gdx_nurb_curve *prof = profiles[pi];
        // Taken before the call so that a change made to the profile while the net is built shows
        // up in the comparison after it.
        const Snapshot before = Snapshot::Of(prof);
        // A start angle other than zero shows whether the net is turned to its start or merely
        // spans the right sweep.
        const double a0 = -0.4;
        void *out = nullptr;
        ASSERT_EQ(gdx__RevNurbSurfFromProfile(flags, model, A.data(), a.data(), prof, a0, a0 + sweep, &out), 0);
        gdx_nurb_surf *s = Own<gdx_nurb_surf>(out);
        EXPECT_TRUE(Snapshot::Of(prof) == before) << "the profile is only read";
        const bool in_u = flags != 0;
        // An arc covers at most a quarter turn and the limits are inclusive: pi gives 2 arcs,
        // while 3 * pi / 2 gives 3 and a full turn 4.
        const int arcs = sweep <= kPi / 2 ? 1 : sweep <= kPi ? 2 : sweep <= 3 * kPi / 2 ? 3 : 4;
        EXPECT_EQ(s->type, 6);
        EXPECT_EQ(s->rational, 1);
        EXPECT_EQ(in_u ? s->u_degree : s->v_degree, 2);
        // Neighbouring arcs share their end point, so each arc adds two points to the first one: 3
        // arcs need 7.
        EXPECT_EQ(in_u ? s->num_of_u_ctrl_pts : s->num_of_v_ctrl_pts, 2 * arcs + 1);
        // The expected circular knots are triple at the ends and double at each joint between
        // arcs. Three arcs give 0, 0, 0, 1/3, 1/3, 2/3, 2/3, 1, 1, 1, ten knots for seven points
        // of degree 2. They are compared exactly, so the builder has to divide i by the arc count
        // in the same way.
        std::vector<double> want = {0, 0, 0};
        for (int i = 1; i < arcs; i++) want.insert(want.end(), {(double)i / arcs, (double)i / arcs});
        want.insert(want.end(), {1, 1, 1});
        const double *ck = in_u ? s->u_knots : s->v_knots;
        EXPECT_EQ(std::vector<double>(ck, ck + (in_u ? s->num_of_u_knots : s->num_of_v_knots)), want);
        EXPECT_EQ(in_u ? s->u_closed : s->v_closed, sweep == 2 * kPi);
        // Net weights are the profile weight times the arc weight, so dividing by the first
        // profile weight leaves the arc's own. Rows run in v: the second point round the circle is
        // entry 7 of row 0 when the circle is in u, and entry 3 of row 1 otherwise. A sweep of 1.1
        // gives cos(0.55), about 0.8525.
        if (arcs == 1) {
          /* The middle weight: cos of half the sweep (cos(pi / 4) for a
          ** quarter turn). */
          EXPECT_NEAR((in_u ? s->ctrl_pts[0][7] : s->ctrl_pts[1][3]) / prof->ctrl_pts[3], std::cos(sweep / 2), 1e-15);
        }
        for (double t : Sweep(prof->bounds[0], prof->bounds[1], 9)) {
          const Pt P = At(prof, t);
          const double axial = Dot(Sub(P, A), a);
          // F is the foot of P on the axis. Turning P must keep its distance R from F and its
          // height along the axis, and these two values are checked at every position round the
          // circle.
          const Pt F = {A[0] + axial * a[0], A[1] + axial * a[1], A[2] + axial * a[2]};
          const double R = Dist(P, F);
          // e1 points from the axis to the profile point and e2 is a quarter turn further by the
          // right-hand rule about a, so angles in this frame are measured from the profile itself.
          // A point exactly on the axis has no direction and gets a zero vector in place of a
          // division by zero.
          const Pt e1 = R > 0 ? Unit(Sub(P, F)) : Pt{0, 0, 0}, e2 = Cross(a, e1);
          double last = a0 - 1e-12;
          for (double c : Sweep(0, 1, 25)) {
            const Pt S = in_u ? SurfAt(s, c, t) : SurfAt(s, t, c);
            EXPECT_NEAR(Dist(S, F), R, 1e-12 * 8) << pi << " sweep " << sweep << " at " << t << ", " << c;
            EXPECT_NEAR(Dot(Sub(S, A), a), axial, 1e-12 * 8);
            // So close to the axis the direction is rounding noise. The third profile starts at A
            // and reaches this line; its radius and height have already been checked.
            if (R < 1e-9) continue;
            // atan2 answers within one turn about zero, so whole turns are added until the angle
            // has caught up with the previous one. For a full turn from -0.4 the last point reads
            // about -0.4 again and becomes 5.883, which is a0 + sweep. The slack of 1e-9 keeps a
            // rounding step backwards from being taken for a whole turn.
            double ang = std::atan2(Dot(Sub(S, F), e2), Dot(Sub(S, F), e1));
            while (ang < last - 1e-9) ang += 2 * kPi;
            EXPECT_GE(ang, last - 1e-12) << "the angle grows along the circle";
            last = ang;
            // Growth along the circle alone would also accept a wrong start or sweep, so both ends
            // are pinned to their angles.
            if (c == 0) {
              EXPECT_NEAR(ang, a0, 1e-12);
            } else if (c == 1) {
              EXPECT_NEAR(ang, a0 + sweep, 1e-12);
            }
          }
        }
      }
}

TEST_F(RevExtTest, RevolutionRefusals) {
  gdx_nurb_curve *prof = Curve(1, {0, 0, 1, 1}, Homog({{1, 0, 0}, {1, 0, 1}}));
  const double A[3] = {0, 0, 0}, z[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
  // Each row breaks one condition and leaves the others valid. The NaN row matters because
  // comparisons with NaN are false: a check written as "refuse if a1 <= a0" would let it through.
  struct Case {
    std::string what;
    const double *axis;
    double a0, a1;
  } cases[] = {
      {"no sweep", z, 1, 1},
      {"negative sweep", z, 1, 0.5},
      {"more than a turn", z, 0, 2 * kPi + 1e-6},
      {"zero axis", zero, 0, 1},
      {"NaN angle", z, NAN, 1},
  };
  for (const Case &c : cases) {
    void *out = nullptr;
    EXPECT_EQ(gdx__RevNurbSurfFromProfile(0, model, A, c.axis, prof, c.a0, c.a1, &out), GDX_BADDATA) << c.what;
    // A refusal may leave a message pending; dropping it keeps it from reaching the next case.
    msg_DiscardPending();
  }
  /* A full turn within ANGLE_TOL is one. */
  void *out = nullptr;
  // The excess of 5e-8 is accepted and the 1e-6 of the refusal table is not, so the two cases
  // bracket the tolerance from both sides.
  ASSERT_EQ(gdx__RevNurbSurfFromProfile(0, model, A, z, prof, 0, 2 * kPi + 5e-8, &out), 0);
  EXPECT_EQ(Own<gdx_nurb_surf>(out)->v_closed, 1);
}

TEST_F(RevExtTest, ExtrusionsAreTranslates) {
  const double h = std::sqrt(0.5);
  // A half circle made of two quarter arcs that meet at the double knot 0.5. Both its weights and
  // its inner knots have to be carried over to the surface.
  gdx_nurb_curve *c = Curve(2, {0, 0, 0, 0.5, 0.5, 1, 1, 1},
                            Homog({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0, 0}}, {1, h, 1, h, 1}), true);
  // The direction leans against the plane of the curve, so an extrusion along the plane's normal
  // would not pass.
  const double E[3] = {0.5, -1, 3};
  for (int flags : {0, GDX__EXT_CURVE_IN_V}) {
    void *out = nullptr;
    ASSERT_EQ(gdx__ExtNurbSurfFromCurve(flags, model, E, c, &out), 0);
    gdx_nurb_surf *s = Own<gdx_nurb_surf>(out);
    EXPECT_EQ(s->type, 7);
    EXPECT_EQ(s->rational, 1);
    // The direction of the extrusion is the one the curve does not take: u when the flag puts the
    // curve in v.
    const double *sk = flags ? s->u_knots : s->v_knots;
    EXPECT_EQ(std::vector<double>(sk, sk + 4), (std::vector<double>{0, 0, 1, 1}));
    for (double t : Sweep(0, 1, 11))
      for (double v : Sweep(0, 1, 5)) {
        // The surface must be the curve shifted by v * E. At v = 0.25 the shift is {0.125, -0.25,
        // 0.75}. It is linear in v because both ends of a ruling carry the same weight.
        const Pt C = At(c, t), S = flags ? SurfAt(s, v, t) : SurfAt(s, t, v);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(S[k], C[k] + v * E[k], 1e-12);
      }
  }
  void *out = nullptr;
  // The same flag goes in as above, but the curve's degree 2 must turn up in u; a surface that
  // followed the flag would have degree 1 there.
  ASSERT_EQ(gdx__NurbExtSurfForm(GDX__EXT_CURVE_IN_V, model, E, c, &out), 0);
  EXPECT_EQ(Own<gdx_nurb_surf>(out)->u_degree, 2) << "the form always runs the curve in u";
}

TEST_F(RevExtTest, TheExtrusionFinder) {
  /* A closed planar curve in z = 1 and a non-planar one. */
  gdx_nurb_curve *flat = Curve(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                               Homog({{0, 0, 1}, {2, 1, 1}, {3, 3, 1}, {1, 4, 1}, {0, 2, 1}}, {1, 1.5, 0.7, 1.2, 1}), true);
  gdx_nurb_curve *space = Curve(3, {0, 0, 0, 0, 1, 1, 1, 1}, Homog({{0, 0, 0}, {1, 2, 1}, {2, 0, 3}, {3, 1, 0}}));
  // normal_ok is expected where the curve is planar and E runs along its plane's normal, in either
  // sense. {1, 0, 2} leans away from the normal of z = 1, and the space curve has no plane at all.
  struct Case {
    std::string what;
    gdx_nurb_curve *c;
    std::array<double, 3> E;
    int flags;
    int normal_ok;
  } cases[] = {
      {"along the plane's normal", flat, {0, 0, 2}, 0, 1},
      {"curve in v", flat, {0, 0, -3}, GDX__EXT_CURVE_IN_V, 1},
      {"oblique", flat, {1, 0, 2}, 0, 0},
      {"space curve", space, {0, 0, 2}, GDX__EXT_CURVE_IN_V, 0},
  };
  for (const Case &c : cases) {
    void *out = nullptr;
    ASSERT_EQ(gdx__ExtNurbSurfFromCurve(c.flags, model, c.E.data(), c.c, &out), 0);
    gdx_nurb_surf *s = Own<gdx_nurb_surf>(out);
    // Starting from -1, a value that neither answer uses, shows an output the finder forgot to
    // set.
    int found = -1, reversed = -1, ok = -1;
    double N[3], V[3];
    void *dir = nullptr;
    ASSERT_EQ(gdx__NurbSurfExtDirectrix(0, model, s, &found, &dir, &reversed, N, &ok, V), 0) << c.what;
    ASSERT_EQ(found, 1) << c.what;
    gdx_nurb_curve *d = Own<gdx_nurb_curve>(dir);
    EXPECT_EQ(reversed, c.flags ? 0 : 1) << c.what;
    EXPECT_EQ(ok, c.normal_ok) << c.what;
    // V has to return the extrusion with its length, while N is its unit direction, also where ok
    // is 0. For {1, 0, 2} N is about {0.447, 0, 0.894}.
    const Pt e = Unit({c.E[0], c.E[1], c.E[2]});
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(V[k], c.E[k], 1e-12) << c.what;
      EXPECT_NEAR(N[k], e[k], 1e-12) << c.what;
    }
    // Comparing at equal parameters asks for the same parametrisation, not merely the same shape.
    for (double t : Sweep(0, 1, 11)) EXPECT_LT(Dist(At(d, t), At(c.c, t)), 1e-12) << c.what;
  }
  /* Not extrusions: rulings that turn or differ in length, two curved
  ** directions, a cylinder form, bounds inside the knots. */
  auto bilinear = [&](const std::vector<Pt> &P) { return Surf(1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, Homog(P)); };
  void *out = nullptr;
  ASSERT_EQ(gdx__ExtNurbSurfFromCurve(0, model, (const double[3]){0, 0, 2}, flat, &out), 0);
  gdx_nurb_surf *cyl = Own<gdx_nurb_surf>(out);
  // The net is still an exact extrusion. Changing the type alone shows that the form is enough for
  // a refusal.
  cyl->type = 2;
  ASSERT_EQ(gdx__ExtNurbSurfFromCurve(0, model, (const double[3]){0, 0, 2}, flat, &out), 0);
  gdx_nurb_surf *inside = Own<gdx_nurb_surf>(out);
  inside->u_bounds[0] = 0.1;
  std::vector<double> tall;
  // A net of 3 by 3 points with height 0.1 * i * j and u running fastest. It has degree 2 both
  // ways, so neither direction has the two rows of a ruled surface.
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++) tall.insert(tall.end(), {(double)i, (double)j, 0.1 * i * j, 1});
  // The first two nets differ from an extrusion in one ruling each: the last one turns to {0.5, 0,
  // 1}, or the middle one is 2 long between neighbours of 1. Checking only the first ruling, or
  // only the directions, would accept one of them.
  struct Refusal {
    std::string what;
    gdx_nurb_surf *s;
  } refusals[] = {
      {"turning rulings", Surf(2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1},
                               Homog({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {0, 0, 1}, {1, 1, 1}, {2.5, 0, 1}}))},
      {"parallel rulings of two lengths", Surf(2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1},
                                               Homog({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {0, 0, 1}, {1, 1, 2}, {2, 0, 1}}))},
      {"no straight direction", Surf(2, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, tall)},
      {"both straight", bilinear({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}})},
      {"cylinder form", cyl},
      {"bounds inside the knots", inside},
  };
  for (const Refusal &r : refusals) {
    int found = -1, reversed, ok;
    double N[3], V[3];
    void *dir = nullptr;
    // Not being an extrusion is an answer and not an error: the status stays 0, found is 0 and no
    // curve is handed out that would have to be released.
    EXPECT_EQ(gdx__NurbSurfExtDirectrix(0, model, r.s, &found, &dir, &reversed, N, &ok, V), 0) << r.what;
    EXPECT_EQ(found, 0) << r.what;
    EXPECT_EQ(dir, nullptr) << r.what;
  }
}

/* The revolution finder gives back what the builder was given: the
** profile (same points), an axis through the same line turned so that
** the profile turned from 0 through the sweep is the surface again, and
** the sweep; surfaces that are not turned profiles are not found. */
TEST_F(RevExtTest, TheRevolutionFinder) {
  const Pt A = {1, -2, 0.5}, a = Unit({0.3, 0.4, 1});
  const double h = std::sqrt(0.5);
  std::vector<gdx_nurb_curve *> profiles = {
      Curve(2, {0, 0, 0, 1, 1, 1}, Homog({{4, 0, 0}, {4, 0, 2}, {2, 0, 2}}, {1, h, 1}), true),
      Curve(3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1}, Homog({{2, 1, 0}, {3, 0, 1}, {1, 2, 2}, {2, 2, 3}, {4, 1, 4}})),
  };
  for (size_t pi = 0; pi < profiles.size(); pi++)
    for (double sweep : {0.7, kPi, 3 * kPi / 2 + 0.3, 2 * kPi})
      for (int flags : {0, GDX__REV_CIRCLE_IN_U}) {
        const std::string what = "profile " + std::to_string(pi) + " sweep " + std::to_string(sweep) +
                                 (flags ? " circle in u" : "");
        void *out = nullptr;
        // The surface starts at 0.3, but the finder reports angles from 0 to the sweep, because
        // its profile is the surface's own first position and already includes that turn.
        ASSERT_EQ(gdx__RevNurbSurfFromProfile(flags, model, A.data(), a.data(), profiles[pi], 0.3, 0.3 + sweep, &out), 0);
        gdx_nurb_surf *s = Own<gdx_nurb_surf>(out);
        int found = -1, in_v = -1;
        double P[3], D[3], a0 = -1, a1 = -1;
        void *prof = nullptr;
        ASSERT_EQ(gdx__NurbSurfRevProfile(0, model, s, &found, &prof, P, D, &a0, &a1, &in_v), 0) << what;
        ASSERT_EQ(found, 1) << what;
        gdx_nurb_curve *c = Own<gdx_nurb_curve>(prof);
        EXPECT_EQ(in_v, flags ? 0 : 1) << what;
        EXPECT_EQ(a0, 0.0) << what;
        EXPECT_NEAR(a1, sweep, 1e-9) << what;
        /* The axis: on the builder's line, unit, either way along it. */
        EXPECT_NEAR(std::fabs(Dot({D[0], D[1], D[2]}, a)), 1.0, 1e-12) << what;
        const Pt AP = Sub({P[0], P[1], P[2]}, A);
        // Takes the part along the axis out of P - A and leaves the distance from the builder's
        // line. P itself may lie anywhere along that line.
        const Pt off = Sub(AP, {Dot(AP, a) * a[0], Dot(AP, a) * a[1], Dot(AP, a) * a[2]});
        EXPECT_LT(std::hypot(off[0], off[1], off[2]), 1e-9) << what;
        /* The profile: the first circular position of the surface. */
        for (double t : Sweep(c->bounds[0], c->bounds[1], 9)) {
          const Pt S = flags ? SurfAt(s, s->u_bounds[0], t) : SurfAt(s, t, s->v_bounds[0]);
          EXPECT_LT(Dist(At(c, t), S), 1e-12) << what;
        }
        /* Built again from what the finder gives: the same surface (the
        ** same sweep gives the same arcs and parametrisation). */
        void *again = nullptr;
        // The axis may come back reversed, so its direction is judged here: a D of the wrong sense
        // would turn the profile the other way and miss the original surface.
        ASSERT_EQ(gdx__RevNurbSurfFromProfile(in_v ? 0 : GDX__REV_CIRCLE_IN_U, model, P, D, c, a0, a1, &again), 0);
        gdx_nurb_surf *r = Own<gdx_nurb_surf>(again);
        for (double f : Sweep(0, 1, 7))
          for (double g : Sweep(0, 1, 7)) {
            // The profile keeps its own parameter range, so f is mapped into its bounds; the
            // circular knots run from 0 to 1 and g is used directly.
            const double t = c->bounds[0] + f * (c->bounds[1] - c->bounds[0]);
            const Pt X = flags ? SurfAt(r, g, t) : SurfAt(r, t, g), Y = flags ? SurfAt(s, g, t) : SurfAt(s, t, g);
            EXPECT_LT(Dist(X, Y), 1e-9) << what << " at " << f << ", " << g;
          }
      }
  /* Not turned profiles. */
  gdx_nurb_curve *arc = Curve(2, {0, 0, 0, 1, 1, 1}, Homog({{2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {1, h, 1}), true);
  void *out = nullptr;
  // Every section of this surface is a circular arc, but the centres move sideways along {1, 0,
  // 3}, so no single axis serves them all.
  ASSERT_EQ(gdx__ExtNurbSurfFromCurve(0, model, (const double[3]){1, 0, 3}, arc, &out), 0);
  gdx_nurb_surf *oblique = Own<gdx_nurb_surf>(out);
  std::vector<double> wavy;
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) wavy.insert(wavy.end(), {(double)i, (double)j, std::sin(i + j), 1.0 + 0.1 * i});
  gdx_nurb_surf *bumps = Surf(3, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, wavy, true);
  // The second profile through a half turn is a surface the finder accepts above; clearing the
  // rational flag is the one change that makes it fail.
  ASSERT_EQ(gdx__RevNurbSurfFromProfile(0, model, A.data(), a.data(), profiles[1], 0, kPi, &out), 0);
  gdx_nurb_surf *flat_rev = Own<gdx_nurb_surf>(out);
  flat_rev->rational = 0; /* not read as rational: its circles are not circles */
  struct {
    const char *what;
    const gdx_nurb_surf *s;
  } refused[] = {{"an oblique cylinder", oblique}, {"a rational bicubic", bumps}, {"a non-rational net", flat_rev}};
  for (const auto &c : refused) {
    int found = -1, in_v;
    double P[3], D[3], a0, a1;
    void *prof = nullptr;
    EXPECT_EQ(gdx__NurbSurfRevProfile(0, model, c.s, &found, &prof, P, D, &a0, &a1, &in_v), 0) << c.what;
    EXPECT_EQ(found, 0) << c.what;
    EXPECT_EQ(prof, nullptr) << c.what;
  }
}

TEST_F(RevExtTest, CircleNets) {
  const double h = 0.7071067811865476;
  double P[9][4];
  // About z with radius 2 the first corner of the square round the circle is (2, 2, 0). With
  // weight h it is stored as 2h, 2h, 0, h.
  ASSERT_EQ(gdx__NurbCircleCtrlPnts((const double[3]){0, 0, 0}, (const double[3]){0, 0, 1}, (const double[3]){1, 0, 0}, 2, P), 0);
  EXPECT_NEAR(P[1][0], 2 * h, 1e-15);
  EXPECT_NEAR(P[1][1], 2 * h, 1e-15);
  EXPECT_EQ(P[1][3], h);
  // Axes and references of several lengths: neither may scale the circle. For the third row the
  // part of {3, 0.5, 4} normal to the axis is {3, 0, 4}, of length 5, and the radius must still be
  // 10.
  struct Case {
    Pt centre, axis, ref;
    double r;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2},
      {{1, -2, 3}, {1, 1, 1}, {1, -1, 0}, 0.5},
      {{5, 5, 5}, {0, 2, 0}, {3, 0.5, 4}, 10},   /* a reference not normal to the axis */
      {{0, 0, 0}, {0, 0, -1}, {0, 1e-3, 0}, 1e-3},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(gdx__NurbCircleCtrlPnts(c.centre.data(), c.axis.data(), c.ref.data(), c.r, P), 0);
    // Four quarter arcs make nine points, which lie together as 36 doubles, with the twelve knots
    // of degree 2.
    gdx_nurb_curve *circle = Curve(2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1},
                                   std::vector<double>(&P[0][0], &P[0][0] + 36), true);
    const Pt a = Unit(c.axis);
    for (double t : Sweep(0, 1, 101)) {
      // Being at distance r from the centre puts a point on a sphere, and lying in the plane
      // normal to the axis cuts that down to the circle. Both tolerances scale with r, so the
      // smallest circle is held to 1e-15.
      const Pt p = At(circle, t), d = Sub(p, c.centre);
      EXPECT_NEAR(std::hypot(d[0], d[1], d[2]), c.r, 1e-12 * c.r) << t;
      EXPECT_NEAR(Dot(d, a), 0.0, 1e-12 * c.r) << t;
    }
  }
  const double z[3] = {0, 0, 1}, o[3] = {0, 0, 0};
  // A reference along the axis has no part normal to it, and a zero axis has no normal plane, so
  // neither fixes a circle.
  EXPECT_EQ(gdx__NurbCircleCtrlPnts(o, z, (const double[3]){0, 0, 2}, 1, P), GDX_BADDATA);
  EXPECT_EQ(gdx__NurbCircleCtrlPnts(o, o, (const double[3]){1, 0, 0}, 1, P), GDX_BADDATA);
}

TEST_F(RevExtTest, PlanePatches) {
  // The normal is 2 long, so the constant 4 has to be divided by that length as well to give the
  // plane.
  const double eq[4] = {0, 0, 2, 4}; /* z = 2 */
  const double box[6] = {-1, 0, 0, 3, 2, 1};
  MDA_PTR ptr = MDA_NULL_PTR;
  // With GDX__STORE the result is an entity pointer and not a record in memory. It has to be
  // locked before it is read, and s must not be used after the unlock.
  ASSERT_EQ(gdx__NurbPlanePatch(GDX__STORE, model, eq, box, &ptr), 0);
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, ptr, &rec), 0);
  const gdx_nurb_surf *s = (const gdx_nurb_surf *)rec;
  EXPECT_EQ(s->type, 1);
  EXPECT_EQ(s->rational, 0);
  EXPECT_EQ(std::vector<double>(s->u_knots, s->u_knots + 4), (std::vector<double>{0, 0, 1, 1}));
  /* The four points on the plane, round a rectangle holding the box. */
  Pt q[4];
  for (int i = 0; i < 4; i++) {
    // Point i sits in row i / 2 and column i % 2, so i = 3 reads entries 4 to 6 of row 1.
    for (int k = 0; k < 3; k++) q[i][k] = s->ctrl_pts[i / 2][4 * (i % 2) + k];
    EXPECT_EQ(s->ctrl_pts[i / 2][4 * (i % 2) + 3], 1.0);
    EXPECT_NEAR(q[i][2], 2.0, 1e-12);
  }
  /* The rectangle the box gives, round its edge: row 1 runs back. */
  double rect[4][3];
  ASSERT_EQ(gdx__BoxToPlaneRect(eq, box, rect), 0);
  // The rectangle's corners go round its edge while the net goes row by row, so the last two
  // change places. Without this the patch would be folded across itself.
  const int order[4] = {0, 1, 3, 2};
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 3; k++) EXPECT_EQ(q[i][k], rect[order[i]][k]) << i;
  mda_UnlockEntity(0, ptr);
  /* Given corners are projected onto the plane, in grid order. */
  const double corners[12] = {0, 0, 5, 1, 0, -1, 0, 1, 0, 1, 1, 2};
  void *out = nullptr;
  ASSERT_EQ(gdx__NurbPlanePatch(GDX__CORNERS_GIVEN, model, eq, corners, &out), 0);
  gdx_nurb_surf *g = Own<gdx_nurb_surf>(out);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(g->ctrl_pts[i / 2][4 * (i % 2)], corners[3 * i]);
    EXPECT_EQ(g->ctrl_pts[i / 2][4 * (i % 2) + 1], corners[3 * i + 1]);
    EXPECT_EQ(g->ctrl_pts[i / 2][4 * (i % 2) + 2], 2.0);
  }
}

}  // namespace
