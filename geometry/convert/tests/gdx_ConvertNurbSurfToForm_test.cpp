/*
** gdx_ConvertNurbSurfToForm_test.cpp -- NURB surfaces back to the surfaces
** their data is: analytic kinds round-tripped through their NURB form, the
** classification of general forms (silent fall-backs included), every
** result checked to lie on its NURB surface, refusals, linked curves and
** allocation failures.
*/
#include <numbers>

#include "geometry/convert/gdx_surfform.h"
#include "surf_nurb_fixture.h"
#include "toolkit/mth/mth.h"

namespace {

using std::numbers::pi;

class NurbToFormTest : public SurfNurbTest {
 protected:
  int Entities() {
    MDA_MODEL_INFO info;
    EXPECT_EQ(mda_GetModelInfo(model, &info), 0);
    return info.entity_count;
  }
  /* A stored copy of an unstored NURB surface, its form code set. */
  MDA_PTR Stored(const gdx_nurb_surf *s, int type) {
    gdx_nurb_surf *copy = nullptr;
    EXPECT_EQ(gdx__CopyNurbSurf(0, model, s, &copy), 0);
    copy->type = (char)type;
    MDA_PTR p = MDA_NULL_PTR;
    EXPECT_EQ(mda_CreatePointer(0, copy, &p), 0);
    return p;
  }
  /* The stored NURB form of a stored surface, its form code set (-1:
  ** kept). */
  MDA_PTR Nurb(MDA_PTR surface, int type = -1) {
    void *out = nullptr;
    EXPECT_EQ(gdx_ConvertSurfaceToNurbSurf(0, surface, model, 1e-6, 3, 3, 8, &out), 0);
    gdx_nurb_surf *n = Own<gdx_nurb_surf>(out);
    return n ? Stored(n, type < 0 ? n->type : type) : MDA_NULL_PTR;
  }
  /* A deep copy of a stored record (freed after the test): the stored one
  ** may move once it is unlocked. */
  template <typename R = gdx_nurb_surf>
  const R *Rec(MDA_PTR p) {
    void *rec = nullptr, *copy = nullptr;
    EXPECT_EQ(mda_LockEntity(0, p, &rec), 0);
    if (rec) {
      EXPECT_EQ(gdx__CopyRecord(model, rec, &copy), 0);
    }
    EXPECT_EQ(mda_UnlockEntity(0, p), 0);
    return (const R *)Own<gdx_header>(copy);
  }
  static DTF Kind(MDA_PTR p) {
    void *rec = nullptr;
    EXPECT_EQ(mda_LockEntity(0, p, &rec), 0);
    const DTF k = rec ? ((const gdx_header *)rec)->dtf : (DTF)-1;
    EXPECT_EQ(mda_UnlockEntity(0, p), 0);
    return k;
  }

  MDA_PTR Plane(double u = 2, double v = 3) {
    return Framed<gdx_plane>(GDX_PLANE, [=](gdx_plane *p) { p->u_parm = u, p->v_parm = v; });
  }
  MDA_PTR Cylinder() {
    return Framed<gdx_cylinder>(GDX_CYLINDER, [](gdx_cylinder *c) { c->radius = 1.5, c->top_parm = 2; });
  }
  MDA_PTR Cone(double r, double angle) {
    return Framed<gdx_cone>(GDX_CONE, [=](gdx_cone *c) { c->radius = r, c->angle = angle, c->top_parm = 2; });
  }
  MDA_PTR Sphere() { return Framed<gdx_sphere>(GDX_SPHERE, [](gdx_sphere *s) { s->radius = 2; }); }
  MDA_PTR Torus() {
    return Framed<gdx_torus>(GDX_TORUS, [](gdx_torus *t) { t->maj_radius = 3, t->min_radius = 1; });
  }
  /* The curve swept 1.5 along a slanted direction, or along z. */
  MDA_PTR Ext(MDA_PTR curve, bool slanted = true) {
    const double E[3] = {slanted ? 0.2 : 0.0, slanted ? -0.3 : 0.0, slanted ? 0.9 : 1.0};
    MDA_PTR p = MDA_NULL_PTR;
    EXPECT_EQ(gcr_ExtSurf(0, MDA_NULL_PTR, E, curve, 1.5, model, &p), 0);
    return p;
  }
  MDA_PTR ArcCurve(double a0, double a1) {
    return Make<gdx_arc>(GDX_ARC, [](gdx_arc *) {}, [=](gdx_arc *a) {
      a->center[0] = 0.5, a->center[1] = -1;
      a->z_depth = 0.25;
      a->radius = 1.25;
      a->start_angle = a0;
      a->end_angle = a1;
    });
  }
  /* A bilinear patch on four corners (P00, P10, P01, P11). */
  gdx_nurb_surf *Bilinear(const std::array<Pt, 4> &c) {
    std::vector<double> ctrl;
    for (const Pt &p : c) ctrl.insert(ctrl.end(), {p[0], p[1], p[2], 1});
    return Surf(1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, ctrl);
  }
  /* Two circle rows about z: radii (rx, ry) at z = 0 and 2, the top row
  ** turned by twist (an ellipse for rx != ry). */
  gdx_nurb_surf *CircleRows(double rx, double ry, double twist) {
    const double h = std::sqrt(0.5);
    const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    std::vector<double> ctrl;
    for (int row = 0; row < 2; row++) {
      const double a = row ? twist : 0.0, c = std::cos(a), s = std::sin(a);
      for (int i = 0; i < 9; i++) {
        const double w = i % 2 ? h : 1.0, x = rx * xy[i][0], y = ry * xy[i][1];
        ctrl.insert(ctrl.end(), {w * (c * x - s * y), w * (s * x + c * y), w * 2.0 * row, w});
      }
    }
    gdx_nurb_surf *s = Surf(2, 1, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, {0, 0, 1, 1}, ctrl, true);
    s->u_closed = 1;
    return s;
  }

  /* How far the NURB point at fractions (fu, fv) lies from the result:
  ** analytic kinds through their implicit form, swept kinds against
  ** their own evaluator at the corresponding parameters (a revolved
  ** surface at the point's angle about its axis), copies and splines
  ** against the same parameters. */
  static double Off(MDA_PTR result, const void *rec, const gdx_nurb_surf *n, double fu, double fv) {
    const Pt P = NAt(n, fu, fv);
    auto axis = [&](const double *c, const double *a, double *h, double *r) {
      double d[3] = {P[0] - c[0], P[1] - c[1], P[2] - c[2]};
      *h = mth_VecDot(3, d, a);
      for (int k = 0; k < 3; k++) d[k] -= *h * a[k];
      *r = mth_VecLength(3, d);
    };
    double h, r;
    switch (((const gdx_header *)rec)->dtf) {
      case GDX_PLANE: {
        const gdx_plane *p = (const gdx_plane *)rec;
        const double d[3] = {P[0] - p->center[0], P[1] - p->center[1], P[2] - p->center[2]};
        return std::fabs(mth_VecDot(3, d, p->axis_vec));
      }
      case GDX_CYLINDER: {
        const gdx_cylinder *c = (const gdx_cylinder *)rec;
        axis(c->center, c->axis_vec, &h, &r);
        return std::fabs(r - c->radius);
      }
      case GDX_CONE: {
        const gdx_cone *c = (const gdx_cone *)rec;
        axis(c->center, c->axis_vec, &h, &r);
        return std::fabs(r - (c->radius + h * std::tan(c->angle)));
      }
      case GDX_SPHERE: {
        const gdx_sphere *s = (const gdx_sphere *)rec;
        return std::fabs(Dist(P, {s->center[0], s->center[1], s->center[2]}) - s->radius);
      }
      case GDX_TORUS: {
        const gdx_torus *t = (const gdx_torus *)rec;
        axis(t->center, t->axis_vec, &h, &r);
        return std::fabs(std::hypot(r - t->maj_radius, h) - t->min_radius);
      }
      case GDX_EXT_SURF:
      case GDX_RULED_SURF: {
        const bool straight_v = n->v_degree == 1 && n->num_of_v_ctrl_pts == 2;
        return Dist(P, straight_v ? SAt(result, fu, fv) : SAt(result, fv, fu));
      }
      case GDX_REV_SURF: {
        /* The profile may run either way: the nearer reading counts. */
        const gdx_rev_surf *s = (const gdx_rev_surf *)rec;
        double a[3];
        mth_VecNormalize(3, s->revolve_vec, a);
        double best = INFINITY;
        for (int profile_v = 0; profile_v < 2; profile_v++) {
          const double *b = profile_v ? n->v_bounds : n->u_bounds;
          const double t = b[0] + (profile_v ? fv : fu) * (b[1] - b[0]);
          Pt G{NAN, NAN, NAN}, Q{NAN, NAN, NAN};
          if (gdx_EvalSurfacePnt(0, result, t, s->start_angle, G.data())) continue;
          double g[3], p[3], x[3];
          for (int k = 0; k < 3; k++) g[k] = G[k] - s->revolve_pnt[k], p[k] = P[k] - s->revolve_pnt[k];
          mth_VecCross(g, p, x);
          double angle = std::atan2(mth_VecDot(3, x, a), mth_VecDot(3, g, p) - mth_VecDot(3, g, a) * mth_VecDot(3, p, a));
          if (angle < 0) angle += 2 * pi;
          if (angle > s->end_angle) angle = angle - s->end_angle < 2 * pi - angle ? s->end_angle : 0.0;
          if (gdx_EvalSurfacePnt(0, result, t, s->start_angle + angle, Q.data())) continue;
          best = std::min(best, Dist(P, Q));
        }
        msg_DiscardPending();
        return best;
      }
      case GDX_SPLINE_SURF: {
        const gdx_spline_surf *s = (const gdx_spline_surf *)rec;
        return Dist(P, SplineSurfAt(s, n->u_bounds[0] + fu * (n->u_bounds[1] - n->u_bounds[0]),
                                    n->v_bounds[0] + fv * (n->v_bounds[1] - n->v_bounds[0])));
      }
      case GDX_NURB_SURF:
        return Dist(P, NAt((const gdx_nurb_surf *)rec, fu, fv));
      default:
        return INFINITY;
    }
  }
  /* The largest Off over a 17 x 17 grid, relative to the net's size. */
  double WorstOff(MDA_PTR result, MDA_PTR nurb) {
    const void *rec = Rec<gdx_header>(result);
    const gdx_nurb_surf *n = Rec(nurb);
    double worst = 0, size = 1;
    for (int j = 0; j < n->num_of_v_ctrl_pts; j++)
      for (int i = 0; i < 4 * n->num_of_u_ctrl_pts; i++)
        if (i % 4 != 3) size = std::max(size, std::fabs(n->ctrl_pts[j][i] / (n->rational ? n->ctrl_pts[j][i | 3] : 1.0)));
    for (int i = 0; i <= 16; i++)
      for (int j = 0; j <= 16; j++) worst = std::max(worst, Off(result, rec, n, i / 16.0, j / 16.0));
    return worst / size;
  }
  MDA_PTR Form(MDA_PTR nurb, int flags, MSG_ID *st) {
    MDA_PTR out = MDA_NULL_PTR;
    *st = gdx_ConvertNurbSurfToForm(flags | GDX_FIT_STORE, nurb, model, &out);
    return out;
  }
  /* The NURB surface comes back as a surface of the kind that lies on it,
  ** without an error issued. */
  void ExpectForm(MDA_PTR nurb, int flags, DTF kind, const char *what) {
    msg_ResetCounts();
    MSG_ID st;
    const MDA_PTR out = Form(nurb, flags, &st);
    ASSERT_EQ(st, 0) << what;
    EXPECT_EQ(Kind(out), kind) << what;
    EXPECT_LT(WorstOff(out, nurb), 1e-9) << what;
    EXPECT_EQ(msg_LevelCount(MSG_ERROR), 0) << what;
  }
};

/* Analytic kinds come back from their NURB form as the same kind with
** their own frame and measures. */
TEST_F(NurbToFormTest, AnalyticRoundTripGivesBackTheSurface) {
  struct Case {
    const char *what;
    MDA_PTR source;
    std::vector<double> measures; /* radii, extents, heights, angles */
  } cases[] = {
      {"plane", Plane(), {2, 3}},
      {"cylinder", Cylinder(), {1.5, 2}},
      {"widening cone", Cone(1, 0.3), {1, 0.3, 2}},
      {"sphere", Sphere(), {2}},
      {"torus", Torus(), {3, 1}},
  };
  for (const Case &c : cases) {
    msg_ResetCounts();
    MSG_ID st;
    const MDA_PTR nurb = Nurb(c.source);
    const MDA_PTR back = Form(nurb, 0, &st);
    ASSERT_EQ(st, 0) << c.what;
    ASSERT_EQ(Kind(back), Kind(c.source)) << c.what;
    /* Every analytic record starts with centre, axis and reference. */
    struct Frame {
      gdx_header hdr;
      double c[3], a[3], x[3];
    };
    const Frame *f = Rec<Frame>(back), *g = Rec<Frame>(c.source);
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(f->c[k], g->c[k], 1e-9 * 4) << c.what;
      EXPECT_NEAR(f->a[k], g->a[k], 1e-9) << c.what;
      EXPECT_NEAR(f->x[k], g->x[k], 1e-9) << c.what;
    }
    const double *m = (const double *)(f + 1), *want = c.measures.data();
    for (size_t k = 0; k < c.measures.size(); k++) EXPECT_NEAR(m[k], want[k], 1e-9 * 4) << c.what << " measure " << k;
    EXPECT_LT(WorstOff(back, nurb), 1e-12) << c.what;
    EXPECT_EQ(msg_LevelCount(MSG_ERROR), 0) << c.what;
  }
  EXPECT_EQ(mda_dbgCountLocked(0, model), 0);
}

/* The general form: the classification's code and the surface made of
** it, each lying on its NURB surface.  Refusals behind a classification
** are silent and leave the copy. */
TEST_F(NurbToFormTest, GeneralFormsAreClassified) {
  const MDA_PTR arc = ArcCurve(0.3, 2.2), cubic = Store(CubicRail());
  struct Case {
    const char *what;
    MDA_PTR nurb;
    int flags, form;
    DTF kind;
  } cases[] = {
      {"flat bilinear patch", Nurb(Plane(), 0), 0, 1, GDX_PLANE},
      {"flat trapezoid", Stored(Bilinear({{{0, 0, 1}, {4, 0, 1}, {1, 2, 1}, {2.5, 2, 1}}}), 0), 0, 1, GDX_PLANE},
      {"cylinder", Nurb(Cylinder(), 0), 0, 2, GDX_CYLINDER},
      {"cone from its apex", Nurb(Cone(0, 0.4), 0), 0, 3, GDX_CONE},
      {"frustum", Nurb(Cone(1, 0.3), 0), 0, 6, GDX_REV_SURF},
      {"sphere: a pole is no arc", Nurb(Sphere(), 0), 0, 6, GDX_REV_SURF},
      {"torus", Nurb(Torus(), 0), 0, 5, GDX_TORUS},
      {"torus as revolved", Nurb(Torus(), 0), GDX_FORM_REVOLVED, 6, GDX_REV_SURF},
      {"cylinder as revolved", Nurb(Cylinder(), 0), GDX_FORM_REVOLVED, 6, GDX_REV_SURF},
      {"extruded arc: revolved first", Nurb(Ext(arc, false), 0), 0, 6, GDX_REV_SURF},
      {"slanted extruded arc: no revolution, but extruded", Nurb(Ext(arc), 0), 0, 6, GDX_EXT_SURF},
      {"extruded cubic", Nurb(Ext(cubic), 0), 0, 7, GDX_EXT_SURF},
      {"extruded rational curve: rulings differ in w", Nurb(Ext(Store(RationalRail())), 0), 0, 8,
       GDX_RULED_SURF},
      {"ruled", Nurb(Ruled(0, cubic, Store(RationalRail(false))), 0), 0, 8, GDX_RULED_SURF},
      {"bent bilinear patch", Stored(Bilinear({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5}}}), 0), 0, 0,
       GDX_NURB_SURF},
      {"bent bilinear patch, spline allowed", Stored(Bilinear({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5}}}), 0),
       GDX_FORM_SPLINE, 9, GDX_SPLINE_SURF},
      {"far corner below the plane", Stored(Bilinear({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, -3}}}), 0), 0, 0,
       GDX_NURB_SURF},
      {"elliptic cylinder: refused behind the classification", Stored(CircleRows(1, 2, 0), 0), 0, 2, GDX_EXT_SURF},
      {"twisted circle rows: a hyperboloid", Stored(CircleRows(1, 1, 0.7), 0), 0, 6, GDX_REV_SURF},
  };
  std::mt19937 g(11);
  gdx_nurb_surf *bicubic = RandomSurf(g, 3, 3, 5, 6, true, false);
  const Case more[] = {
      {"bicubic", Stored(bicubic, 0), 0, 0, GDX_NURB_SURF},
      {"bicubic, spline allowed", Stored(bicubic, 0), GDX_FORM_SPLINE, 9, GDX_SPLINE_SURF},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), std::begin(more), std::end(more));
  for (const Case &c : all) {
    msg_ResetCounts();
    int form = -1;
    EXPECT_EQ(gdx__ClassifyNurbSurf(c.flags, c.nurb, &form), 0) << c.what;
    EXPECT_EQ(form, c.form) << c.what;
    ExpectForm(c.nurb, c.flags, c.kind, c.what);
  }
  EXPECT_EQ(mda_dbgCountLocked(0, model), 0);
}

/* Form codes other than the general ones: the recogniser where the data
** has the shape, else silently the classification. */
TEST_F(NurbToFormTest, FormCodesFallBackSilently) {
  const MDA_PTR arc = ArcCurve(0.3, 2.2), cubic = Store(CubicRail());
  struct Case {
    const char *what;
    MDA_PTR nurb;
    int flags;
    DTF kind;
  } cases[] = {
      {"plane form bent", Stored(Bilinear({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5}}}), 1), 0, GDX_NURB_SURF},
      {"plane form bent, spline allowed", Stored(Bilinear({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5}}}), 1),
       GDX_FORM_SPLINE, GDX_SPLINE_SURF},
      {"plane form, far corner below", Stored(Bilinear({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, -3}}}), 1), 0,
       GDX_NURB_SURF},
      {"cylinder form open both ways", Nurb(Ext(arc, false), 2), 0, GDX_REV_SURF},
      {"cylinder form as revolved", Nurb(Cylinder()), GDX_FORM_REVOLVED, GDX_REV_SURF},
      {"cylinder form of an ellipse", Stored(CircleRows(1, 2, 0), 2), 0, GDX_EXT_SURF},
      {"cylinder form twisted", Stored(CircleRows(1, 1, 0.7), 2), 0, GDX_REV_SURF},
      {"cone form of a cylinder", Nurb(Cylinder(), 3), 0, GDX_CONE},
      {"narrowing cone", Nurb(Cone(2, -0.3)), 0, GDX_CONE},
      {"sphere form of a torus", Nurb(Torus(), 4), 0, GDX_TORUS},
      {"sphere as revolved", Nurb(Sphere()), GDX_FORM_REVOLVED, GDX_REV_SURF},
      {"torus form of a sphere", Nurb(Sphere(), 5), 0, GDX_REV_SURF},
      {"revolved form of an extrusion", Nurb(Ext(cubic), 6), 0, GDX_EXT_SURF},
      {"revolved frustum", Nurb(Cone(1, 0.3), 6), 0, GDX_REV_SURF},
      {"extruded form of a ruled surface", Nurb(Ruled(0, cubic, Store(RationalRail(false))), 7), 0,
       GDX_RULED_SURF},
      {"extruded rational curve", Nurb(Ext(Store(RationalRail()))), 0, GDX_EXT_SURF},
      {"ruled form of a sphere", Nurb(Sphere(), 8), 0, GDX_REV_SURF},
      {"spline form", Nurb(Ruled(0, cubic, Store(RationalRail(false))), 9), 0, GDX_SPLINE_SURF},
      {"general form 10", Nurb(Cylinder(), 10), 0, GDX_CYLINDER},
  };
  for (const Case &c : cases) ExpectForm(c.nurb, c.flags, c.kind, c.what);
  EXPECT_EQ(mda_dbgCountLocked(0, model), 0);
}

/* Extracted curves: their own forms on request, and linked to a stored
** result. */
TEST_F(NurbToFormTest, CurvesTakeTheirFormsAndKnowTheirParent) {
  const MDA_PTR arc = ArcCurve(0.3, 2.2);
  struct Case {
    const char *what;
    MDA_PTR nurb;
    int flags;
    DTF curve;
  } cases[] = {
      {"extruded arc", Nurb(Ext(arc)), 0, GDX_NURB_CURVE},
      {"extruded arc, own forms", Nurb(Ext(arc)), GDX_FORM_CURVES, GDX_ARC},
      {"ruled, own forms", Nurb(Ruled(0, ArcCurve(0, 1), ArcCurve(1, 2))), GDX_FORM_CURVES, GDX_ARC},
      {"revolved", Nurb(Cone(1, 0.3), 6), 0, GDX_NURB_CURVE},
  };
  for (const Case &c : cases) {
    MSG_ID st;
    const MDA_PTR out = Form(c.nurb, c.flags, &st);
    ASSERT_EQ(st, 0) << c.what;
    std::vector<MDA_PTR> curves;
    switch (Kind(out)) {
      case GDX_EXT_SURF: curves = {Rec<gdx_ext_surf>(out)->gen_curve}; break;
      case GDX_REV_SURF: curves = {Rec<gdx_rev_surf>(out)->gen_curve}; break;
      case GDX_RULED_SURF: curves = {Rec<gdx_ruled_surf>(out)->first_curve, Rec<gdx_ruled_surf>(out)->second_curve}; break;
      default: ADD_FAILURE() << c.what;
    }
    const gdx_nurb_surf *n = Rec(c.nurb);
    for (size_t k = 0; k < curves.size(); k++) {
      const MDA_PTR curve = curves[k];
      EXPECT_EQ(Kind(curve), c.curve) << c.what;
      int count = 0;
      MDA_PTR *parents = nullptr;
      ASSERT_EQ(mda_GetParents(0, curve, &count, &parents), 0) << c.what;
      ASSERT_EQ(count, 1) << c.what;
      EXPECT_EQ(parents[0], out) << c.what;
      free(parents);
      if (c.curve != GDX_ARC) continue;
      /* The arc holds the NURB surface's boundary (v = 0 for the first
      ** curve, 1 for the second) and ends where it does, to the precision
      ** of the curve's own form conversion. */
      const gdx_arc *a = Rec<gdx_arc>(curve);
      double centre[3] = {a->center[0], a->center[1], a->z_depth}, z[3] = {0, 0, 1};
      if (a->matrix) {
        gdx_TransformPoints(0, 1, a->matrix, centre, centre);
        gdx_TransformPoints(GDX_XFORM_VECTORS, 1, a->matrix, z, z);
      }
      for (int i = 0; i <= 16; i++) {
        const Pt P = NAt(n, i / 16.0, (double)k);
        double d[3] = {P[0] - centre[0], P[1] - centre[1], P[2] - centre[2]};
        const double h = mth_VecDot(3, d, z);
        for (int j = 0; j < 3; j++) d[j] -= h * z[j];
        EXPECT_LT(std::hypot(h, mth_VecLength(3, d) - a->radius), 1e-7) << c.what << " " << i;
      }
      for (int e = 0; e < 2; e++) {
        gdx_point q[1];
        ASSERT_EQ(gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, curve, e, 0, q), 0);
        EXPECT_LT(Dist({q[0][0], q[0][1], q[0][2]}, NAt(n, e, (double)k)), 1e-7) << c.what;
      }
    }
    if (c.curve != GDX_ARC) {
      EXPECT_LT(WorstOff(out, c.nurb), 1e-9) << c.what;
    }
  }
}

/* Each recogniser called on data of another shape refuses with its own
** message, issued once, or only returned under the quiet flag; the
** entry's own refusals name the model and the form code. */
TEST_F(NurbToFormTest, RecognisersRefuseOtherShapes) {
  std::mt19937 g(5);
  const MDA_PTR bicubic = Stored(RandomSurf(g, 3, 3, 5, 5, true, false), 0);
  using Fn = MSG_ID (*)(int, int, MDA_PTR, void *);
  const struct {
    Fn fn;
    MSG_ID id;
  } cases[] = {
      {gdx__NurbToPlane, GDX_NURBNOTPLANE},     {gdx__NurbToCylinder, GDX_NURBNOTCYLINDER},
      {gdx__NurbToCone, GDX_NURBNOTCONE},       {gdx__NurbToSphere, GDX_NURBNOTSPHERE},
      {gdx__NurbToTorus, GDX_NURBNOTTORUS},     {gdx__NurbToRevSurf, GDX_NURBNOTREVOLVE},
      {gdx__NurbToExtSurf, GDX_NURBNOTEXTRUDED}, {gdx__NurbToRuledSurf, GDX_NURBNOTRULED},
  };
  const int before = Entities();
  for (const auto &c : cases)
    for (int quiet : {0, GDX_FORM_QUIET}) {
      msg_ResetCounts();
      void *out = nullptr;
      EXPECT_EQ(c.fn(quiet, model, bicubic, &out), c.id);
      EXPECT_EQ(msg_MessageCount(c.id), quiet ? 0 : 1);
      EXPECT_EQ(out, nullptr);
    }
  EXPECT_EQ(Entities(), before);
  /* A rational bilinear patch holds no circles: the revolved recogniser
  ** refuses for the cylinder, in the cylinder's name. */
  gdx_nurb_surf *weighted = Bilinear({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}});
  weighted->rational = 1;
  for (int d = 0; d < 4; d++) weighted->ctrl_pts[1][4 + d] *= 2.0;
  const MDA_PTR rational = Stored(weighted, 2), sphere = Nurb(Sphere());
  msg_ResetCounts();
  void *out = nullptr;
  EXPECT_EQ(gdx__NurbToCylinder(GDX_FORM_REVOLVED, model, rational, &out), GDX_NURBNOTCYLINDER);
  EXPECT_EQ(msg_MessageCount(GDX_NURBNOTCYLINDER), 1);
  EXPECT_EQ(msg_MessageCount(GDX_NURBNOTREVOLVE), 0);
  msg_ResetCounts();
  MSG_ID st;
  const MDA_PTR odd = Stored(Rec(sphere), 11);
  EXPECT_EQ(Form(odd, 0, &st), MDA_NULL_PTR);
  EXPECT_EQ(st, GDX_INVALIDENTITYTYPE);
  EXPECT_EQ(msg_MessageCount(GDX_INVALIDENTITYTYPE), 1);
  EXPECT_EQ(gdx_ConvertNurbSurfToForm(0, sphere, model + 17, &out), GDX_INVALIDMODEL);
  EXPECT_EQ(gdx_ConvertNurbSurfToForm(0, Sphere(), model, &out), GDX_INVALIDENTITYTYPE);
  msg_DiscardPending();
  EXPECT_EQ(mda_dbgCountLocked(0, model), 0);
}

/* A failed allocation anywhere leaves no record behind and nothing
** locked. */
TEST_F(NurbToFormTest, AllocationFailuresLeaveNothing) {
  const MDA_PTR cubic = Store(CubicRail());
  const struct {
    MDA_PTR nurb;
    int flags;
  } cases[] = {
      {Nurb(Ext(ArcCurve(0.3, 2.2))), GDX_FORM_CURVES},
      {Nurb(Ext(ArcCurve(0.3, 2.2)), 0), 0},
      {Nurb(Ruled(0, cubic, Store(RationalRail(false)))), 0},
      {Nurb(Sphere(), 0), 0},
      {Nurb(Torus()), 0},
      {Nurb(Cylinder(), 0), 0},
      {Stored(CircleRows(1, 2, 0), 2), 0},
  };
  for (const auto &c : cases) {
    bool done = false;
    for (int k = 1; k < 400 && !done; k++) {
      const int before = Entities();
      gdx__fail_countdown = k;
      MSG_ID st;
      Form(c.nurb, c.flags, &st);
      gdx__fail_countdown = -1;
      msg_DiscardPending();
      EXPECT_EQ(mda_dbgCountLocked(0, model), 0);
      if (st == 0) {
        done = true;
      } else {
        ASSERT_EQ(st, GDX_NOMEMORY) << "failure " << k;
        EXPECT_EQ(Entities(), before) << "failure " << k;
      }
    }
    EXPECT_TRUE(done);
  }
}

}  // namespace
