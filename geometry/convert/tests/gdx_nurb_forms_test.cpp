/*
** gdx_nurb_forms_test.cpp -- NURB curves made from known polylines, arcs,
** ellipses, parabolas, hyperbolas, cornered composites and general cubics
** come back as those kinds, within the tolerance of the NURB at dense
** samples; the source entity is never changed.
*/
#include <cmath>
#include <functional>
#include <type_traits>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/nurbs/tests/nurb_fixture.h"

namespace {

using EvalFn = std::function<Pt(double)>; /* over [0, 1] */

/* Largest distance from a's dense samples to b (nearest of b's dense
** samples, refined by a ternary search). */
double Deviation(const EvalFn &a, const EvalFn &b, int na = 400, int nb = 2000) {
  std::vector<Pt> bs(nb + 1);
  for (int i = 0; i <= nb; i++) bs[i] = b((double)i / nb);
  double worst = 0;
  for (int i = 0; i <= na; i++) {
    const Pt q = a((double)i / na);
    int best = 0;
    for (int j = 1; j <= nb; j++)
      if (NurbTest::Dist(bs[j], q) < NurbTest::Dist(bs[best], q)) best = j;
    double lo = std::max(0, best - 1) / (double)nb, hi = std::min(nb, best + 1) / (double)nb;
    for (int it = 0; it < 60; it++) {
      const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
      if (NurbTest::Dist(b(m1), q) < NurbTest::Dist(b(m2), q))
        hi = m2;
      else
        lo = m1;
    }
    worst = std::max(worst, std::min(NurbTest::Dist(bs[best], q), NurbTest::Dist(b((lo + hi) / 2), q)));
  }
  return worst;
}

class FormTest : public NurbTest {
 protected:
  std::vector<MDA_PTR> stored;
  void TearDown() override {
    for (auto it = stored.rbegin(); it != stored.rend(); ++it) gdx_DeleteEntityIfAny(*it);
    NurbTest::TearDown();
  }
  static void gdx_DeleteEntityIfAny(MDA_PTR p) {
    if (mda_IsValidPtr(p)) mda_DeleteEntity(0, p);
  }
  MDA_PTR Store(const gdx_nurb_curve *c, int form) {
    gdx_nurb_curve *copy = nullptr;
    EXPECT_EQ(gdx__CopyNurbCurve(0, model, c, &copy), 0);
    copy->type = (char)form;
    MDA_PTR p = MDA_NULL_PTR;
    EXPECT_EQ(mda_CreatePointer(0, copy, &p), 0);
    stored.push_back(p);
    return p;
  }
  static EvalFn Of(MDA_PTR p) {
    return [p](double s) {
      gdx_point d[1] = {{NAN, NAN, NAN}};
      EXPECT_EQ(gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, p, s, 0, d), 0) << s;
      return Pt{d[0][0], d[0][1], d[0][2]};
    };
  }
  static DTF Kind(MDA_PTR p) {
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, p, &rec), 0);
    const DTF k = ((gdx_header *)rec)->dtf;
    mda_UnlockEntity(0, p);
    return k;
  }
  /* The record's fields (its block pointers cleared: a locked record may
  ** lie elsewhere each time) and, for NURB curves, its arrays. */
  template <typename R>
  static R Read(MDA_PTR p, std::vector<MDA_PTR> *members = nullptr) {
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, p, &rec), 0);
    R r = *(R *)rec;
    if constexpr (std::is_same_v<R, gdx_comp_curve>) {
      if (members) members->assign(r.curves, r.curves + r.num_of_curves);
      r.curves = nullptr;
      r.sense = nullptr;
      r.trans_code = nullptr;
      r.parm_range = nullptr;
    }
    if constexpr (std::is_same_v<R, gdx_arc> || std::is_same_v<R, gdx_conic>) {
      if (r.matrix) r.matrix = (double *)1;
    }
    mda_UnlockEntity(0, p);
    return r;
  }
  static std::vector<unsigned char> Image(MDA_PTR p) {
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, p, &rec), 0);
    const gdx_nurb_curve *c = (const gdx_nurb_curve *)rec;
    Snapshot s = Snapshot::Of(c);
    gdx_nurb_curve head = *c;
    head.knots = head.ctrl_pts = nullptr;
    std::vector<unsigned char> out = Snapshot::Bytes(&head, sizeof head);
    for (auto &a : s.arrays) out.insert(out.end(), a.begin(), a.end());
    mda_UnlockEntity(0, p);
    return out;
  }
  /* Converts, checks the kind and the deviation both ways, and that the
  ** source is untouched. */
  MDA_PTR Convert(const gdx_nurb_curve *c, int form, DTF want, double tol = 1e-6, int flags = 1) {
    const MDA_PTR src = Store(c, form);
    const std::vector<unsigned char> before = Image(src);
    MDA_PTR out = MDA_NULL_PTR;
    EXPECT_EQ(gdx_ConvertNurbCurveToForm(flags, src, model, tol, &out), 0);
    if (MDA_PTR_IS_NULL(out)) return out;
    stored.push_back(out);
    EXPECT_EQ(Kind(out), want);
    EXPECT_LE(Deviation(Of(src), Of(out)), tol);
    EXPECT_LE(Deviation(Of(out), Of(src)), tol);
    EXPECT_TRUE(Image(src) == before) << "source changed";
    return out;
  }
  /* A rational quadratic Bezier arc with middle weight w1. */
  gdx_nurb_curve *Quad(const Pt &a, const Pt &b, const Pt &c, double w1) {
    return Curve(2, {0, 0, 0, 1, 1, 1},
                 {a[0], a[1], a[2], 1, w1 * b[0], w1 * b[1], w1 * b[2], w1, c[0], c[1], c[2], 1}, true);
  }
};

TEST_F(FormTest, PolylinesLoseTheirCollinearPoints) {
  /* Degree 1, three collinear control points: the two ends. */
  gdx_nurb_curve *line = Curve(1, {0, 0, 1, 2, 2}, {0, 0, 0, 1, 1, 1, 0, 1, 3, 3, 0, 1});
  MDA_PTR p = Convert(line, 1, GDX_POLYLINE);
  EXPECT_EQ(Read<gdx_polyline>(p).num_of_pnts, 2);
  /* Degree 3 straight: two points. */
  gdx_nurb_curve *cubic = Curve(3, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 2, 0, 1, 2, 4, 0, 1, 3, 6, 0, 1});
  EXPECT_EQ(Read<gdx_polyline>(Convert(cubic, 1, GDX_POLYLINE)).num_of_pnts, 2);
  /* A general degree-1 curve with a corner: a polyline of three points. */
  gdx_nurb_curve *bent = Curve(1, {0, 0, 1, 2, 2}, {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1});
  EXPECT_EQ(Read<gdx_polyline>(Convert(bent, 0, GDX_POLYLINE)).num_of_pnts, 3);
  /* A curved form-1 record is not a polyline. */
  gdx_nurb_curve *curved = Curve(2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1});
  MDA_PTR src = Store(curved, 1), out = MDA_NULL_PTR;
  EXPECT_EQ(gdx_ConvertNurbCurveToForm(1, src, model, 1e-6, &out), GDX_NURBNOTPOLYLINE);
  msg_DiscardPending();
}

TEST_F(FormTest, CirclesAndArcsBecomeArcs) {
  /* The full circle of four quadratic segments. */
  gdx_nurb_curve *full = Circle(2.0, 1, 1, 0);
  full->closed = 1;
  const gdx_arc a = Read<gdx_arc>(Convert(full, 2, GDX_ARC));
  EXPECT_NEAR(a.radius, 2.0, 1e-12);
  EXPECT_NEAR(a.end_angle - a.start_angle, 2 * kPi, 1e-12);
  EXPECT_EQ(a.matrix, nullptr);
  EXPECT_EQ(Read<gdx_arc>(Convert(Circle(1.0, 0, 0, 3.0), 2, GDX_ARC)).z_depth, 3.0);
  /* Upright (in the xz plane): placed by a matrix. */
  gdx_nurb_curve *up = Circle(1.0, 2, 0, 0);
  for (int i = 0; i < up->num_of_ctrl_pts; i++) std::swap(up->ctrl_pts[4 * i + 1], up->ctrl_pts[4 * i + 2]);
  EXPECT_NE(Read<gdx_arc>(Convert(up, 2, GDX_ARC)).matrix, nullptr);
  /* Three quarters, general form, off the XY plane: an arc with a frame. */
  gdx_nurb_curve *part = Circle(1.5, 0, 0, 2.0);
  part->num_of_ctrl_pts = 7;
  part->num_of_knots = 10;
  const double k[] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 3};
  std::copy(k, k + 10, part->knots);
  part->bounds[1] = 3;
  const gdx_arc b = Read<gdx_arc>(Convert(part, 0, GDX_ARC));
  EXPECT_NEAR(b.end_angle - b.start_angle, 1.5 * kPi, 1e-12);
  /* A conic form that is a circle is an arc too. */
  Convert(part, 4, GDX_ARC);
  /* Raised to degree 4, the rational arc is lowered on a copy first: the
  ** stored curve keeps its degree and weights. */
  gdx_nurb_curve *high = nullptr;
  ASSERT_EQ(gdx__CopyNurbCurve(0, model, part, &high), 0);
  Own(high);
  ASSERT_EQ(gdx__ElevateNurbDegree(0, high), 0);
  ASSERT_EQ(gdx__ElevateNurbDegree(0, high), 0);
  Convert(high, 0, GDX_ARC);
}

TEST_F(FormTest, ConicsAreRecognised) {
  const double h = std::sqrt(0.5);
  /* An ellipse quarter (x radius 3, y radius 1) and a half. */
  gdx_nurb_curve *ell = Curve(2, {0, 0, 0, 1, 1, 2, 2, 2},
                              {3, 0, 0, 1, 3 * h, h, 0, h, 0, 1, 0, 1, -3 * h, h, 0, h, -3, 0, 0, 1}, true);
  gdx_conic e = Read<gdx_conic>(Convert(ell, 3, GDX_CONIC));
  EXPECT_EQ(e.crvtyp, 2);
  EXPECT_EQ(Read<gdx_conic>(Convert(ell, 0, GDX_CONIC)).crvtyp, 2);
  /* A parabola: any non-rational quadratic arc. */
  gdx_nurb_curve *par = Curve(2, {0, 0, 0, 1, 1, 1}, {-1, 1, 0, 1, 0, -1, 0, 1, 1, 1, 0, 1});
  EXPECT_EQ(Read<gdx_conic>(Convert(par, 3, GDX_CONIC)).crvtyp, 1);
  /* Hyperbolas, one with a shape value just below 0.25. */
  for (double w1 : {2.0, 1.0 + 1e-6}) {
    SCOPED_TRACE(w1);
    gdx_nurb_curve *hyp = Quad({0, 2, 1}, {1, 0, 1}, {3, 1, 1}, w1);
    EXPECT_EQ(Read<gdx_conic>(Convert(hyp, 0, GDX_CONIC, 1e-6)).crvtyp, 3);
  }
  /* Shape exactly 0.25 under weights: a parabola. */
  gdx_nurb_curve *exact = Quad({0, 2, 0}, {1, 0, 0}, {3, 1, 0}, 1.0);
  EXPECT_EQ(Read<gdx_conic>(Convert(exact, 5, GDX_CONIC)).crvtyp, 1);
}

TEST_F(FormTest, CornersMakeCompositesAndCubicsStay) {
  /* Two parabolic pieces meeting at a corner. */
  gdx_nurb_curve *corner = Curve(2, {0, 0, 0, 1, 1, 2, 2, 2},
                                 {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1, 4, 0, 0, 1});
  const MDA_PTR cc = Convert(corner, 0, GDX_COMP_CURVE);
  std::vector<MDA_PTR> members;
  const gdx_comp_curve comp = Read<gdx_comp_curve>(cc, &members);
  ASSERT_EQ(comp.num_of_curves, 2);
  for (MDA_PTR m : members) EXPECT_EQ(Kind(m), (DTF)GDX_CONIC);
  EXPECT_EQ(comp.continuity, 0);
  Convert(corner, 6, GDX_COMP_CURVE);
  /* A general cubic without breaks: a copy; allowed a spline, a spline. */
  std::mt19937 g(11);
  gdx_nurb_curve *cubic = RandomCurve(g, 3, 7, true, false);
  Convert(cubic, 0, GDX_NURB_CURVE);
  Convert(cubic, 0, GDX_SPLINE_CURVE, 1e-6, 1 | GDX_FORM_SPLINE);
  /* A rational cubic whose weights cannot go: still a NURB, source kept. */
  gdx_nurb_curve *rat = RandomCurve(g, 3, 6, true, true);
  Convert(rat, 0, GDX_NURB_CURVE);
  /* An unknown form code. */
  MDA_PTR bad = Store(cubic, 9), out = MDA_NULL_PTR;
  EXPECT_EQ(gdx_ConvertNurbCurveToForm(1, bad, model, 1e-6, &out), GDX_INVALIDENTITYTYPE);
  msg_DiscardPending();
}

TEST_F(FormTest, DegreeReductionKeepsWithinTheTolerance) {
  /* A parabola raised to degree 4 comes back down to 2, exactly. */
  gdx_nurb_curve *par = Curve(2, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 1, 1, 2, 0, 1, 2, 0, 0, 1, 3, -1, 0, 1});
  gdx_nurb_curve *up = nullptr;
  ASSERT_EQ(gdx__CopyNurbCurve(0, model, par, &up), 0);
  Own(up);
  ASSERT_EQ(gdx__ElevateNurbDegree(0, up), 0);
  ASSERT_EQ(gdx__ElevateNurbDegree(0, up), 0);
  double dev = -1;
  ASSERT_EQ(gdx__ReduceNurbDegree(0, up, 5, 1e-9, &dev), 0);
  EXPECT_EQ(up->degree, 2);
  EXPECT_LE(dev, 1e-9);
  for (int i = 0; i <= 20; i++) EXPECT_LT(Dist(At(up, i / 20.0), At(par, i / 20.0)), 1e-9);
  /* A true cubic does not go down within a small tolerance. */
  std::mt19937 g(2);
  gdx_nurb_curve *cub = RandomCurve(g, 3, 5, true, false);
  ASSERT_EQ(gdx__ReduceNurbDegree(0, cub, 2, 1e-9, &dev), 0);
  EXPECT_EQ(cub->degree, 3);
}

int g_entities = 0;

TEST_F(FormTest, CompositePiecesLeaveNoEntitiesAndDamagedRecordsAreRefused) {
  auto count = [this] {
    g_entities = 0;
    EXPECT_EQ(mda_ForEachEntity(0, model, [](MDA_PTR) {
                g_entities++;
                return 0;
              }),
              0);
    return g_entities;
  };
  gdx_nurb_curve *corner = Curve(2, {0, 0, 0, 1, 1, 2, 2, 2},
                                 {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1, 4, 0, 0, 1});
  const MDA_PTR src = Store(corner, 6);
  const int before = count();
  MDA_PTR out = MDA_NULL_PTR;
  ASSERT_EQ(gdx_ConvertNurbCurveToForm(1, src, model, 1e-6, &out), 0);
  stored.push_back(out);
  EXPECT_EQ(count(), before + 3); /* the composite and its two members */
  /* A record whose counts disagree is refused by every converter. */
  for (int form : {0, 1, 2, 3, 6}) {
    gdx_nurb_curve *bad = Curve(2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1});
    const MDA_PTR p = Store(bad, form);
    void *rec;
    ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, p, &rec), 0);
    ((gdx_nurb_curve *)rec)->num_of_knots = 5;
    mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p);
    const int n0 = count();
    EXPECT_EQ(gdx_ConvertNurbCurveToForm(1, p, model, 1e-6, &out), GDX_BADDATA) << form;
    EXPECT_EQ(count(), n0);
    msg_DiscardPending();
  }
}

}  // namespace
