/* What the NURB kernels and conversions refuse: damaged records at every
** entry (BADDATA before any working array, the record as it was), cut
** parameters outside the range, iso-curves outside it, joins of no
** length, rational surfaces for the spline form; and every allocation
** failing in turn, after which the inputs are byte for byte what they
** were and nothing is left behind. */
#include <functional>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "nurb_fixture.h"

namespace {

// Feeds NURB and spline entry points input they must refuse, then checks the returned status and
// that the input records still hold the same bytes. Named operations and named damages sit in
// tables, so a failing expectation reports which pair broke. In the damage tests a record is built
// for the pair, damaged, snapshotted, passed to the operation and snapshotted again. The last test
// keeps its inputs valid and arms gdx__fail_countdown instead, the shared counter that makes a
// chosen allocation fail; it has to be disarmed before the test does anything else that allocates.
class NurbFaults : public NurbTest {
 protected:
  /* A damaged record's bytes: the head, and the arrays as allocated (the
  ** damaged counts may claim more). */
  static Snapshot Damaged(const gdx_nurb_curve *c, const double *knots, const double *ctrl) {
    Snapshot s;
    // The head holds the array pointers too, so an operation that swapped in a new array of equal
    // values would still be noticed.
    s.head = Snapshot::Bytes(c, sizeof *c);
    // Sizes are those Good() builds, not the record's own counts: 7 points + degree 3 + 1 = 11
    // knots, and 7 points of 4 doubles = 28 values. A change to Good() has to be carried over
    // here. Comparing bytes also lets a NaN match itself, which comparing doubles would not.
    s.arrays.push_back(Snapshot::Bytes(knots, sizeof(double) * 11));
    s.arrays.push_back(Snapshot::Bytes(ctrl, sizeof(double) * 28));
    return s;
  }
  static Snapshot Damaged(const gdx_nurb_surf *s, const double *uk, const double *vk, double *const *rows) {
    Snapshot n;
    n.head = Snapshot::Bytes(s, sizeof *s);
    // The sizes follow GoodSurf(): 5 points at degree 2 need 5 + 2 + 1 = 8 u knots, and 6 points
    // at degree 3 need 6 + 3 + 1 = 10 v knots.
    n.arrays.push_back(Snapshot::Bytes(uk, sizeof(double) * 8));
    n.arrays.push_back(Snapshot::Bytes(vk, sizeof(double) * 10));
    // One row for each of the 6 points in v, with 5 points of 4 doubles in it. The rows come in as
    // an argument because the record's own ctrl_pts may be null by now.
    for (int j = 0; j < 6; j++) n.arrays.push_back(Snapshot::Bytes(rows[j], sizeof(double) * 20));
    return n;
  }
  // A valid clamped cubic with single interior knots at 0.25, 0.5 and 0.75 and weight 1
  // throughout. The damages index into this layout: knots[5] is the 0.5, and ctrl_pts[11] is the
  // weight of the third point (2 * 4 + 3).
  gdx_nurb_curve *Good() {
    return Curve(3, {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1},
                 {0, 0, 0, 1, 1, 2, 0, 1, 2, 2, 1, 1, 3, 0, 1, 1, 4, 1, 0, 1, 5, 3, 0, 1, 6, 2, 2, 1}, true);
  }
  gdx_nurb_surf *GoodSurf() {
    // Seeded anew on each call, so every call asks for the same surface and all operations meet
    // the same record under a given damage.
    std::mt19937 g(61);
    return RandomSurf(g, 2, 3, 5, 6, true, true);
  }
};

/* Damaged curves against every entry that takes a NURB curve record. */
TEST_F(NurbFaults, DamagedCurvesAreRefusedUntouched) {
  using Op = std::function<MSG_ID(gdx_nurb_curve *)>;
  // Result slots shared by the lambdas below through reference capture. Nothing in this test reads
  // them, since each call is expected to be refused.
  void *out;
  int k;
  double *ranges;
  const std::vector<std::pair<std::string, Op>> ops = {
      {"insert", [&](gdx_nurb_curve *c) { return gdx__InsertNurbKnot(0, c, 0.4, 1, &k); }},
      {"remove", [&](gdx_nurb_curve *c) { return gdx__RemoveNurbKnot(0, c, 0.5, 1, 1.0, &k); }},
      {"remove all", [&](gdx_nurb_curve *c) { return gdx__RemoveAllNurbKnots(0, c, 1.0, &k); }},
      {"clamp", [&](gdx_nurb_curve *c) { return gdx__ClampNurbCurveEnds(0, c); }},
      {"reparametrise", [&](gdx_nurb_curve *c) { return gdx__ReparmNurbKnots(0, c, 2, 3); }},
      {"elevate", [&](gdx_nurb_curve *c) { return gdx__ElevateNurbDegree(0, c); }},
      {"sub-curve", [&](gdx_nurb_curve *c) { return gdx__ExtractSubNurbCurve(0, model, c, 0.2, 0.6, 1e-6, &out); }},
      {"closed flag", [&](gdx_nurb_curve *c) { return gdx__NurbCurveClosedFlag(GDX__CLOSE_GAP, c, 1.0); }},
      {"plane flags", [&](gdx_nurb_curve *c) { return gdx__NurbCurvePlaneFlags(0, c, 1e-6); }},
      {"to spline", [&](gdx_nurb_curve *c) { return gdx__NurbToSplineCurve(0, model, c, &out); }},
      {"linear spans", [&](gdx_nurb_curve *c) { return gdx__FindNurbLinearSpans(0, c, &ranges, &k); }},
      {"copy", [&](gdx_nurb_curve *c) {
         gdx_nurb_curve *cp;
         return gdx__CopyNurbCurve(0, model, c, &cp);
       }},
      {"join", [&](gdx_nurb_curve *c) {
         // The sound curve goes first, so the join has to check beyond its first entry to find the
         // damage.
         const gdx_nurb_curve *two[2] = {Good(), c};
         return gdx__JoinNurbCurves(0, model, 2, two, 1e-6, &out);
       }},
  };
  using Damage = std::function<void(gdx_nurb_curve *)>;
  // Where it can, a damage adjusts the other counts so that one rule alone is broken. Degree 0
  // comes with 7 + 0 + 1 = 8 knots, and 3 points come with 3 + 3 + 1 = 7, so the knot count agrees
  // and only the degree or the number of points is left to object to.
  const std::vector<std::pair<std::string, Damage>> damages = {
      {"degree 0", [](gdx_nurb_curve *c) { c->degree = 0, c->order = 1, c->num_of_knots = 8; }},
      {"degree 31", [](gdx_nurb_curve *c) { c->degree = 31, c->order = 32; }},
      {"negative degree", [](gdx_nurb_curve *c) { c->degree = -1, c->order = 0; }},
      {"order not degree + 1", [](gdx_nurb_curve *c) { c->order = 5; }},
      {"knot count", [](gdx_nurb_curve *c) { c->num_of_knots = 12; }},
      {"huge knot count", [](gdx_nurb_curve *c) { c->num_of_knots = 0x7FFFFFFF; }},
      {"fewer points than the order", [](gdx_nurb_curve *c) { c->num_of_ctrl_pts = 3, c->num_of_knots = 7; }},
      {"NaN knot", [](gdx_nurb_curve *c) { c->knots[5] = NAN; }},
      {"infinite end knot", [](gdx_nurb_curve *c) { c->knots[10] = INFINITY; }},
      {"decreasing knots", [](gdx_nurb_curve *c) { c->knots[5] = 0.1; }},
      {"no span", [](gdx_nurb_curve *c) { std::fill(c->knots, c->knots + 11, 0.5); }},
      {"zero weight", [](gdx_nurb_curve *c) { c->ctrl_pts[11] = 0.0; }},
      {"negative weight", [](gdx_nurb_curve *c) { c->ctrl_pts[11] = -1.0; }},
      {"NaN weight", [](gdx_nurb_curve *c) { c->ctrl_pts[11] = NAN; }},
      {"no knots", [](gdx_nurb_curve *c) { c->knots = nullptr; }},
      {"no control points", [](gdx_nurb_curve *c) { c->ctrl_pts = nullptr; }},
  };
  // Runs 16 damages against 13 operations. A new operation or damage needs only a table row to be
  // tried against the whole other table.
  for (auto &[dname, damage] : damages)
    for (auto &[oname, op] : ops) {
      gdx_nurb_curve *c = Good();
      // Kept from before the damage, because two of the damages null these pointers and the arrays
      // must still be reachable for the snapshots.
      double *knots = c->knots, *ctrl = c->ctrl_pts;
      damage(c);
      // Taken after the damage: the reference is the damaged record, so an operation that repaired
      // a count on its way to refusing would fail the comparison.
      const Snapshot before = Damaged(c, knots, ctrl);
      EXPECT_EQ(op(c), GDX_BADDATA) << oname << " of a curve with " << dname;
      EXPECT_TRUE(Damaged(c, knots, ctrl) == before) << oname << " of a curve with " << dname;
      // Reattaches the arrays to their record after a damage that nulled a pointer. The counts
      // stay damaged.
      c->knots = knots;
      c->ctrl_pts = ctrl;
    }
  // Two separately built curves with equal contents match even at tolerance 0, which shows that
  // the 0 expected below comes from the damage.
  EXPECT_EQ(gdx__NurbCurvesEqual(0, Good(), Good(), 0.0), 1);
  gdx_nurb_curve *bad = Good();
  bad->knots[5] = NAN;
  // These two answer yes or no rather than with a status, so a damaged record gives 0. Comparing
  // the curve with itself at tolerance 1.0 leaves the NaN knot as the only reason to say no.
  EXPECT_EQ(gdx__NurbCurvesEqual(0, bad, bad, 1.0), 0);
  EXPECT_EQ(gdx__NurbCtrlPntsCoincide(bad), 0);
}

TEST_F(NurbFaults, DamagedSurfacesAndSplinesAreRefusedUntouched) {
  using Op = std::function<MSG_ID(gdx_nurb_surf *)>;
  void *out;
  int k;
  const std::vector<std::pair<std::string, Op>> ops = {
      {"refine", [&](gdx_nurb_surf *s) { return gdx__RefineNurbSurfKnots(GDX__U_DIR, s, 0.5, 1, &k); }},
      {"clamp", [&](gdx_nurb_surf *s) { return gdx__ClampNurbSurfEnds(0, model, s); }},
      {"sub-surface", [&](gdx_nurb_surf *s) { return gdx__SubNurbSurf(0, s, 0.2, 0.7, 0.1, 0.9, 1e-6, model, &out); }},
      {"iso-curve", [&](gdx_nurb_surf *s) { return gdx__ExtractNurbIsoCurve(0, s, model, 0.5, &out); }},
      {"closed flags", [&](gdx_nurb_surf *s) { return gdx__SetNurbSurfClosedFlags(0, s, 1e-6); }},
      {"reparametrise", [&](gdx_nurb_surf *s) { return gdx__ReparmNurbSurfKnots(0, s, 0, 2, 0, 2); }},
      {"reverse", [&](gdx_nurb_surf *s) { return gdx__ReverseNurbSurf(GDX__REVERSE_V, s); }},
      {"remove knots", [&](gdx_nurb_surf *s) { return gdx__RemoveNurbSurfKnots(0, s, 1.0, &k); }},
      {"to spline", [&](gdx_nurb_surf *s) { return gdx__NurbSurfToSplineSurf(0, model, s, 0.0, &out); }},
  };
  using Damage = std::function<void(gdx_nurb_surf *)>;
  // The indices rely on GoodSurf(): ctrl_pts[2][7] is the weight of the second point in the third
  // row (1 * 4 + 3).
  const std::vector<std::pair<std::string, Damage>> damages = {
      {"u degree 0", [](gdx_nurb_surf *s) { s->u_degree = 0, s->u_order = 1; }},
      {"v degree 31", [](gdx_nurb_surf *s) { s->v_degree = 31, s->v_order = 32; }},
      {"v knot count", [](gdx_nurb_surf *s) { s->num_of_v_knots++; }},
      {"u_coords", [](gdx_nurb_surf *s) { s->u_coords = 8; }},
      {"NaN v knot", [](gdx_nurb_surf *s) { s->v_knots[4] = NAN; }},
      {"decreasing u knots", [](gdx_nurb_surf *s) { s->u_knots[4] = -1; }},
      {"zero weight", [](gdx_nurb_surf *s) { s->ctrl_pts[2][7] = 0.0; }},
      {"no rows", [](gdx_nurb_surf *s) { s->ctrl_pts = nullptr; }},
  };
  for (auto &[dname, damage] : damages)
    for (auto &[oname, op] : ops) {
      gdx_nurb_surf *s = GoodSurf();
      double **rows = s->ctrl_pts, *uk = s->u_knots, *vk = s->v_knots;
      damage(s);
      const Snapshot before = Damaged(s, uk, vk, rows);
      EXPECT_EQ(op(s), GDX_BADDATA) << oname << " of a surface with " << dname;
      EXPECT_TRUE(Damaged(s, uk, vk, rows) == before) << oname << " of a surface with " << dname;
      // Only the rows are put back, as no damage in this table replaces a knot pointer.
      s->ctrl_pts = rows;
    }

  /* Splines the conversions cannot take. */
  std::mt19937 g(62);
  // Two cubic segments over [0, 1] and [1, 2], each with 3 coordinates times 4 coefficients = 12
  // values. It is a lambda so that each damage starts from a new record.
  auto spline = [&] { return SplineRec(3, {0, 1, 2}, {std::vector<double>(12, 1.0), std::vector<double>(12, 2.0)}); };
  // Setting t[1] to 0 makes it equal to t[0], which leaves the first segment with no length.
  const std::vector<std::pair<std::string, std::function<void(gdx_spline_curve *)>>> bad_splines = {
      {"degree 0", [](gdx_spline_curve *s) { s->degree = 0, s->order = 1; }},
      {"a segment of no length", [](gdx_spline_curve *s) { s->t[1] = 0; }},
      {"NaN breakpoint", [](gdx_spline_curve *s) { s->t[2] = NAN; }},
      {"order not degree + 1", [](gdx_spline_curve *s) { s->order = 3; }},
  };
  /* The arrays as allocated (the damaged counts may claim more): their
  ** snapshot is taken before the damage and again after it is undone. */
  auto refused = [](auto *rec, auto damage, auto call, const std::string &what) {
    const auto head = Snapshot::Bytes(rec, sizeof *rec);
    damage(rec);
    // True when the damage altered the struct itself, as a degree of 0 does; a write into an array
    // the struct only points to leaves it false. It decides whether Snapshot::Of, which has to
    // size the arrays from the record, may be used on the damaged record.
    const bool counts = Snapshot::Bytes(rec, sizeof *rec) != head;
    const Snapshot whole = counts ? Snapshot{} : Snapshot::Of(rec);
    const auto damaged = Snapshot::Bytes(rec, sizeof *rec);
    EXPECT_EQ(call(rec), GDX_BADDATA) << what;
    // Checked for both kinds of damage. When the struct was altered this is the whole comparison,
    // and otherwise the arrays are compared below as well.
    EXPECT_EQ(Snapshot::Bytes(rec, sizeof *rec), damaged) << what;
    if (counts) {
      // Restores the original counts and pointers, so that the record describes its arrays
      // correctly again once the call is over.
      std::memcpy((void *)rec, head.data(), head.size());
    } else {
      EXPECT_TRUE(Snapshot::Of(rec) == whole) << what;
    }
  };
  for (auto &[what, damage] : bad_splines)
    refused(spline(), damage, [&](gdx_spline_curve *s) { return gdx__ParmSplToNurbCurve(0, model, s, 0.0, &out); },
            what);
  // The surfaces below have a single v segment, so making vbrkpt[1] equal to vbrkpt[0] removes the
  // whole v range. A v_order of 9 contradicts their v degree of 2.
  const std::vector<std::pair<std::string, std::function<void(gdx_spline_surf *)>>> bad_surfs = {
      {"u degree 0", [](gdx_spline_surf *s) { s->u_degree = 0, s->u_order = 1; }},
      {"a segment of no length", [](gdx_spline_surf *s) { s->vbrkpt[1] = s->vbrkpt[0]; }},
      {"v order", [](gdx_spline_surf *s) { s->v_order = 9; }},
  };
  for (auto &[what, damage] : bad_surfs)
    refused(RandomSplineSurf(g, 2, 2, {0, 0.5, 1}, {0, 1}), damage,
            [&](gdx_spline_surf *s) { return gdx__SplineSurfToNurbSurf(0, model, s, 0.0, &out); }, what);
}

/* Parameters outside what a record allows, and the other refusals. */
TEST_F(NurbFaults, ParametersOutsideTheRange) {
  // One curve and one surface serve all the rows. That works only because a refused call leaves
  // them unchanged, which the loop checks after each row.
  gdx_nurb_curve *c = Good();
  gdx_nurb_surf *s = GoodSurf();
  // Parameters are placed in multiples of the knot tolerance, so that 2 * kt beyond an end is
  // clearly outside while a cut of length kt still counts as no length.
  const double kt = KNOT_TOL;
  void *out = nullptr;
  int k;
  // A valid array, so in the join of nothing it is the count of 0 that causes the refusal.
  const gdx_nurb_curve *flat[1] = {c};
  struct Row {
    std::string what;
    std::function<MSG_ID()> call;
    MSG_ID want;
  };
  // The two cuts onto one knot lie 1.2 * kt apart, more than the tolerance, so their distance
  // alone would pass. Each is within 0.6 * kt of the knot at 0.25, however, so both land on it and
  // nothing is left between them.
  const std::vector<Row> rows = {
      {"sub-curve from below the range", [&] { return gdx__ExtractSubNurbCurve(0, model, c, -2 * kt, 0.5, 0, &out); },
       GDX_BADSUBPARMS},
      {"sub-curve beyond the range", [&] { return gdx__ExtractSubNurbCurve(0, model, c, 0.5, 1 + 2 * kt, 0, &out); },
       GDX_BADSUBPARMS},
      {"sub-curve of no length", [&] { return gdx__ExtractSubNurbCurve(0, model, c, 0.5, 0.5 + kt, 0, &out); },
       GDX_BADSUBPARMS},
      {"sub-curve backwards", [&] { return gdx__ExtractSubNurbCurve(0, model, c, 0.6, 0.5, 0, &out); },
       GDX_BADSUBPARMS},
      {"sub-curve at NaN", [&] { return gdx__ExtractSubNurbCurve(0, model, c, NAN, 0.5, 0, &out); },
       GDX_BADSUBPARMS},
      {"two cuts onto one knot",
       [&] { return gdx__ExtractSubNurbCurve(0, model, c, 0.25 - 0.6 * kt, 0.25 + 0.6 * kt, 0, &out); },
       GDX_BADSUBPARMS},
      {"sub-surface below u", [&] { return gdx__SubNurbSurf(0, s, -0.1, 0.5, 0.2, 0.4, 0, model, &out); },
       GDX_BADSUBPARMS},
      {"sub-surface beyond v", [&] { return gdx__SubNurbSurf(0, s, 0.1, 0.5, 0.2, 1.1, 0, model, &out); },
       GDX_BADSUBPARMS},
      {"sub-surface backwards in u", [&] { return gdx__SubNurbSurf(0, s, 0.5, 0.1, 0.2, 0.4, 0, model, &out); },
       GDX_BADSUBPARMS},
      {"iso-curve beyond v", [&] { return gdx__ExtractNurbIsoCurve(0, s, model, 1.01, &out); }, GDX_PARMOUTOFRANGE},
      {"iso-curve below u", [&] { return gdx__ExtractNurbIsoCurve(GDX__ALONG_V, s, model, -0.01, &out); },
       GDX_PARMOUTOFRANGE},
      {"knot beyond the range", [&] { return gdx__InsertNurbKnot(0, c, 1 + 2 * kt, 1, &k); }, GDX_PARMOUTOFRANGE},
      {"knot at NaN", [&] { return gdx__InsertNurbKnot(0, c, NAN, 1, &k); }, GDX_PARMOUTOFRANGE},
      {"surface knot below the range", [&] { return gdx__RefineNurbSurfKnots(0, s, -1, 1, &k); }, GDX_PARMOUTOFRANGE},
      {"reparametrised backwards", [&] { return gdx__ReparmNurbKnots(0, c, 3, 2); }, GDX_BADDATA},
      {"surface reparametrised to a point", [&] { return gdx__ReparmNurbSurfKnots(0, s, 0, 1, 2, 2); }, GDX_BADDATA},
      {"join of nothing", [&] { return gdx__JoinNurbCurves(0, model, 0, flat, 0, &out); }, GDX_NOCOMPOSITE},
      {"join into another model's kind", [&] { return gdx__JoinNurbCurves(0, 0, 1, flat, 0, &out); },
       GDX_INVALIDMODEL},
      {"rational surface to spline", [&] { return gdx__NurbSurfToSplineSurf(0, model, s, 0, &out); }, GDX_BADDATA},
      {"reversed both ways", [&] { return gdx__ReverseNurbSurf(GDX__REVERSE_U | GDX__REVERSE_V, s); }, GDX_BADDATA},
      {"plane table of order 31", [&] {
         // The axis along z and the reference along x make a proper plane, so the order of 31 is
         // the only thing wrong.
         gdx_plane pl{};
         pl.axis_vec[2] = pl.ref_vec[0] = 1;
         // Room for one point only: the call has to refuse before it writes any of the table.
         gdx_point d[1];
         return gdx__EvalPlaneDerivs(0, &pl, 31, 0, 0, d);
       }, GDX_BADDATA},
  };
  for (const Row &r : rows) {
    const Snapshot sc = Snapshot::Of(c), ss = Snapshot::Of(s);
    // Cleared for each row, so that the null check after the call shows that this row handed
    // nothing back.
    out = nullptr;
    EXPECT_EQ(r.call(), r.want) << r.what;
    EXPECT_EQ(out, nullptr) << r.what;
    EXPECT_TRUE(Snapshot::Of(c) == sc && Snapshot::Of(s) == ss) << r.what;
  }
  /* A join whose only curve has no parameter length. */
  gdx_nurb_curve *z = Good();
  // The knots stay valid and only the bounds collapse, so the refusal has to come from the length
  // between the bounds. Unlike a join of no curves, this gives BADDATA.
  z->bounds[1] = z->bounds[0];
  const gdx_nurb_curve *zero[1] = {z};
  EXPECT_EQ(gdx__JoinNurbCurves(0, model, 1, zero, 0, &out), GDX_BADDATA);
}

/* Every allocation of every operation fails in turn: NOMEMORY, the inputs
** as they were, no record made (stored ones included), nothing leaked. */
TEST_F(NurbFaults, AllocationFailuresLeaveEverythingAsItWas) {
  struct Row {
    std::string what;
    std::function<void()> prepare;      /* fresh inputs */
    std::function<MSG_ID(void *out)> run;
    std::function<std::vector<Snapshot>()> inputs;
  };
  // The lambdas hold these by reference: prepare points them at new records, and run and inputs
  // then see whatever prepare made last.
  gdx_nurb_curve *c = nullptr, *d = nullptr, *e = nullptr;
  gdx_nurb_surf *s = nullptr;
  gdx_spline_curve *sp = nullptr;
  gdx_spline_surf *ss = nullptr;
  // Shared by all rows and never reseeded, so random inputs differ from one try to the next. The
  // reference snapshot is therefore taken again for each try.
  std::mt19937 g(63);
  int k;
  double *ranges = nullptr;
  auto curves = [&] { return std::vector<Snapshot>{Snapshot::Of(c)}; };
  auto surf = [&] { return std::vector<Snapshot>{Snapshot::Of(s)}; };
  auto fresh_curve = [&] { c = Good(); };
  auto fresh_surf = [&] { s = RandomSurf(g, 3, 2, 6, 5, true, false); };
  std::vector<double> pts;
  for (int i = 0; i < 20; i++) pts.insert(pts.end(), {double(i), std::sin(0.3 * i), 0.1 * i});
  // The inputs are chosen so that the operation has work that needs memory. The remove rows first
  // insert the knots they take out, clamping gets curves and surfaces with unclamped ends, and the
  // circle is cut short at 3.9999 so that there is a gap to close.
  const std::vector<Row> rows = {
      {"insert", fresh_curve, [&](void *) { return gdx__InsertNurbKnot(0, c, 0.4, 3, &k); }, curves},
      {"remove", [&] { fresh_curve(); gdx__InsertNurbKnot(0, c, 0.4, 2, &k); },
       [&](void *) { return gdx__RemoveNurbKnot(0, c, 0.4, 2, 1e-9, &k); }, curves},
      {"remove all", [&] { fresh_curve(); gdx__InsertNurbKnot(0, c, 0.5, 2, &k); },
       [&](void *) { return gdx__RemoveAllNurbKnots(0, c, 1e-9, &k); }, curves},
      {"clamp", [&] { c = RandomCurve(g, 3, 8, false, true); }, [&](void *) { return gdx__ClampNurbCurveEnds(0, c); },
       curves},
      {"reparametrise", fresh_curve, [&](void *) { return gdx__ReparmNurbKnots(0, c, 2, 5); }, curves},
      {"elevate", [&] { c = RandomCurve(g, 3, 8, false, true); }, [&](void *) { return gdx__ElevateNurbDegree(0, c); },
       curves},
      {"close the gap", [&] { c = Circle(1.0); c->bounds[1] = 3.9999; },
       [&](void *) { return gdx__NurbCurveClosedFlag(GDX__CLOSE_GAP, c, 1e-3); }, curves},
      {"plane flags", fresh_curve, [&](void *) { return gdx__NurbCurvePlaneFlags(0, c, 1e-6); }, curves},
      {"linear spans", fresh_curve, [&](void *) { return gdx__FindNurbLinearSpans(0, c, &ranges, &k); }, curves},
      {"copy", fresh_curve, [&](void *out) { return gdx__CopyNurbCurve(0, model, c, (gdx_nurb_curve **)out); }, curves},
      {"sub-curve", [&] { c = RandomCurve(g, 3, 8, false, true); },
       [&](void *out) {
         // For a cubic with 8 points the curve runs from knots[3] to knots[8]. The cuts lie 30%
         // and 60% of the way along, well inside whatever range the random knots gave.
         const double a = c->knots[3], b = c->knots[8];
         return gdx__ExtractSubNurbCurve(GDX__STORE, model, c, 0.7 * a + 0.3 * b, 0.4 * a + 0.6 * b, 1e-6, out);
       },
       curves},
      {"join", [&] { c = Good(); d = Circle(2.0); e = RandomCurve(g, 2, 6, false, false); },
       [&](void *out) {
         // The pieces differ in kind, with degree 2 for e against 3 for c, so the join must bring
         // them to a common form. That gives more allocations to fail.
         const gdx_nurb_curve *three[3] = {c, d, e};
         return gdx__JoinNurbCurves(0, model, 3, three, 1e-6, out);
       },
       [&] { return std::vector<Snapshot>{Snapshot::Of(c), Snapshot::Of(d), Snapshot::Of(e)}; }},
      {"NURB to spline", [&] { c = RandomCurve(g, 3, 9, false, false, 2); },
       [&](void *out) { return gdx__NurbToSplineCurve(GDX__STORE, model, c, out); }, curves},
      {"spline to NURB",
       [&] {
         // Coefficients run in rising powers for x, then y, then z. The first segment is (t, t *
         // t, 0) and ends at (1, 1, 0), where the second, (1 + t + t * t, 1 - t * t, 0), starts.
         // The slope jumps from (1, 2) to (1, 0), so the joint is a kink.
         sp = SplineRec(2, {0, 1, 3}, {{0, 1, 0, 0, 0, 1, 0, 0, 0}, {1, 1, 1, 1, 0, -1, 0, 0, 0}});
       },
       [&](void *out) { return gdx__ParmSplToNurbCurve(GDX__STORE, model, sp, 0, out); },
       [&] { return std::vector<Snapshot>{Snapshot::Of(sp)}; }},
      {"least squares", [] {},
       [&](void *out) {
         // These belong to the caller, so they start null and are freed here whether the fit
         // succeeds or fails. The row has no input record, hence its empty list of inputs.
         double *t = nullptr, *u = nullptr;
         MSG_ID st = gdx__LsqFitNurbCurveEnds(0, pts.data(), 20, 3, &t, 0, &u, 0, 8, 4, 1e-6, model,
                                              (gdx_nurb_curve **)out);
         gdx__Free(t);
         gdx__Free(u);
         return st;
       },
       [] { return std::vector<Snapshot>{}; }},
      {"refine", fresh_surf, [&](void *) { return gdx__RefineNurbSurfKnots(GDX__U_DIR, s, 0.5, 2, &k); }, surf},
      {"clamp surface", [&] { s = RandomSurf(g, 3, 2, 6, 5, false, false); },
       [&](void *) { return gdx__ClampNurbSurfEnds(0, model, s); }, surf},
      {"remove surface knots", [&] { fresh_surf(); gdx__RefineNurbSurfKnots(0, s, 0.5, 1, &k); },
       [&](void *) { return gdx__RemoveNurbSurfKnots(0, s, 1e-9, &k); }, surf},
      {"reparametrise surface", fresh_surf, [&](void *) { return gdx__ReparmNurbSurfKnots(0, s, 1, 2, 3, 4); }, surf},
      {"surface closed flags", fresh_surf, [&](void *) { return gdx__SetNurbSurfClosedFlags(0, s, 1e-6); }, surf},
      {"sub-surface", fresh_surf,
       [&](void *out) { return gdx__SubNurbSurf(GDX__STORE, s, 0.2, 0.7, 0.3, 0.6, 1e-6, model, out); }, surf},
      {"iso-curve", fresh_surf, [&](void *out) { return gdx__ExtractNurbIsoCurve(GDX__STORE, s, model, 0.4, out); },
       surf},
      {"NURB to spline surface", fresh_surf,
       [&](void *out) { return gdx__NurbSurfToSplineSurf(GDX__STORE, model, s, 0, out); }, surf},
      {"spline to NURB surface", [&] { ss = RandomSplineSurf(g, 2, 3, {0, 0.5, 1}, {0, 0.2, 1}); },
       [&](void *out) { return gdx__SplineSurfToNurbSurf(GDX__STORE, model, ss, 0, out); },
       [&] { return std::vector<Snapshot>{Snapshot::Of(ss)}; }},
  };
  MDA_MODEL_INFO info;
  for (const Row &r : rows) {
    int failures = 0;
    // Fails the first allocation, then the second, and so on until a run finishes without reaching
    // the chosen one. An operation with 3 allocations fails at n = 1, 2 and 3, and n = 4 is the
    // clean run that ends the loop. The 200 is only a ceiling.
    for (int n = 1; n < 200; n++) {
      // Preparation and the reference snapshot come before the counter is armed, so their own
      // allocations neither fail nor use up the count.
      r.prepare();
      const std::vector<Snapshot> before = r.inputs();
      mda_GetModelInfo(model, &info);
      // Counted after prepare, so that a rise can only come from the operation itself.
      const int entities = info.entity_count;
      void *out = nullptr;
      gdx__fail_countdown = n;
      const MSG_ID st = r.run(&out);
      // Zero means that the chosen allocation was reached and refused; a positive rest means that
      // the operation finished first. It has to be read before the next line disarms the counter.
      const bool injected = gdx__fail_countdown == 0;
      gdx__fail_countdown = -1;
      if (!injected) {
        EXPECT_EQ(st, 0) << r.what << ": no failure left to inject";
        /* Records made unstored are the test's to free; stored ones go
        ** with the model. */
        if (!st && out && (r.what == "copy" || r.what == "join" || r.what == "least squares")) Own(out);
        // Clean-up goes by the row's name, here and in the line above. Renaming a row, or adding
        // one that returns an unstored record or an array, means changing these tests too.
        if (r.what == "linear spans") gdx__Free(ranges);
        break;
      }
      failures++;
      EXPECT_EQ(st, GDX_NOMEMORY) << r.what << ", allocation " << n;
      EXPECT_EQ(out, nullptr) << r.what << ", allocation " << n;
      // inputs() reads the records again through the same pointers, so this also covers an
      // operation that had replaced part of its input before the failure.
      EXPECT_TRUE(r.inputs() == before) << r.what << ", allocation " << n;
      mda_GetModelInfo(model, &info);
      EXPECT_EQ(info.entity_count, entities) << r.what << ", allocation " << n << ": a record was left";
    }
    // Guards the table itself: a row whose operation never allocates would otherwise pass on its
    // first run without testing a failure.
    EXPECT_GT(failures, 0) << r.what;
  }
}

}  // namespace
