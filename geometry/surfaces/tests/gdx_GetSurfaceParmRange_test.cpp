/* Surface parameter ranges by kind, and the surface approximation
** dispatch while the kinds have no approximators yet. */
#include <cfloat>

#include "geometry/curves/tests/curve_fixture.h"

namespace {

using Range4 = std::array<double, 4>;

// Each builder returns an MDA_PTR, so a surface made by one can serve as the base of an offset or
// trimmed surface made by another.
class SurfaceTest : public CurveTest {
 protected:
  // Make wants counts before fill. They are taken here the other way round so that kinds without
  // counted arrays can leave counts out.
  template <typename R>
  MDA_PTR Surf(DTF dtf, const std::function<void(R *)> &fill,
               const std::function<void(R *)> &counts = [](R *) {}) {
    return Make<R>(dtf, counts, fill);
  }
  // The sign of top decides the v range: Cylinder(3) is expected to run from 0 to 3, Cylinder(-1)
  // over -DBL_MAX to DBL_MAX.
  MDA_PTR Cylinder(double top) {
    return Surf<gdx_cylinder>(GDX_CYLINDER, [top](gdx_cylinder *c) {
      c->axis_vec[2] = c->ref_vec[0] = 1;
      c->radius = 2;
      c->top_parm = top;
    });
  }
  // One negative extent is enough to unbound both directions: Plane(-1, 3) is expected to be
  // infinite in v too, although v_parm is 3.
  MDA_PTR Plane(double u, double v) {
    return Surf<gdx_plane>(GDX_PLANE, [u, v](gdx_plane *p) {
      p->axis_vec[2] = p->ref_vec[0] = 1;
      p->u_parm = u;
      p->v_parm = v;
    });
  }
  MDA_PTR Torus() {
    return Surf<gdx_torus>(GDX_TORUS, [](gdx_torus *t) {
      t->axis_vec[2] = t->ref_vec[0] = 1;
      t->maj_radius = 5;
      t->min_radius = 1;
    });
  }
  // Each sense comes just before its two ends. The ends are stored as given, also when the first
  // is the larger, as for a sense of 0 or a stretch across the seam.
  MDA_PTR Trimmed(MDA_PTR base, int us, double u0, double u1, int vs, double v0, double v1) {
    return Surf<gdx_rect_trim_surf>(GDX_RECT_TRIM_SURF, [=](gdx_rect_trim_surf *r) {
      r->u_sense = (char)us;
      r->v_sense = (char)vs;
      r->u0 = u0;
      r->u1 = u1;
      r->v0 = v0;
      r->v1 = v1;
      r->surface = base;
    });
  }
};

TEST_F(SurfaceTest, RangesByKind) {
  const double D = DBL_MAX, pi = kPi;
  // The range 0.5 to 2.5 is not 0 to 1 on purpose: it tells the kinds that pass on the curve's
  // parameters (revolved, unbounded extrusion) from those that use 0 to 1 (ruled, bounded
  // extrusion).
  MDA_PTR gen = Arc(0, 0, 0, 3, 0.5, 2.5);
  MDA_PTR nurb = Surf<gdx_nurb_surf>(GDX_NURB_SURF, [](gdx_nurb_surf *s) {
    s->u_bounds[0] = 0.25;
    s->u_bounds[1] = 3;
    s->v_bounds[0] = -1;
    s->v_bounds[1] = 2;
  });
  MDA_PTR spline = Surf<gdx_spline_surf>(
      GDX_SPLINE_SURF,
      [](gdx_spline_surf *s) {
        // Two segments have three breakpoints, here 1, 2, 3, hence the inclusive bound.
        for (int i = 0; i <= 2; i++) s->ubrkpt[i] = 1 + i;
        // The v breakpoints fall, 0, -1, -2, -3, so the expected 0 to -3 shows that the first and
        // last are taken without sorting.
        for (int i = 0; i <= 3; i++) s->vbrkpt[i] = -i;
      },
      [](gdx_spline_surf *s) {
        s->nusegs = 2;
        s->nvsegs = 3;
      });
  MDA_PTR ruled = Surf<gdx_ruled_surf>(GDX_RULED_SURF, [&](gdx_ruled_surf *r) {
    r->first_curve = r->second_curve = gen;
  });
  MDA_PTR rev = Surf<gdx_rev_surf>(GDX_REV_SURF, [&](gdx_rev_surf *r) {
    r->revolve_vec[2] = 1;
    r->start_angle = 0.5;
    r->end_angle = 4;
    r->gen_curve = gen;
  });
  MDA_PTR ext = Surf<gdx_ext_surf>(GDX_EXT_SURF, [&](gdx_ext_surf *e) {
    e->extrude_vec[2] = 1;
    e->gen_curve = gen;
    e->v_parm = 7;
  });
  // A v_parm of 0 makes the extrusion unbounded, which changes u as well: it goes back to the
  // curve's own 0.5 to 2.5.
  MDA_PTR ext_open = Surf<gdx_ext_surf>(GDX_EXT_SURF, [&](gdx_ext_surf *e) {
    e->extrude_vec[2] = 1;
    e->gen_curve = gen;
    e->v_parm = 0;
  });
  MDA_PTR cone = Surf<gdx_cone>(GDX_CONE, [](gdx_cone *c) {
    c->radius = 1;
    c->angle = 0.3;
    c->top_parm = 4;
  });
  MDA_PTR sphere = Surf<gdx_sphere>(GDX_SPHERE, [](gdx_sphere *s) { s->radius = 1; });
  MDA_PTR torus = Torus();
  MDA_PTR offset = Surf<gdx_offset_surf>(GDX_OFFSET_SURF, [&](gdx_offset_surf *o) {
    o->off_distance = 0.5;
    o->surface = torus;
  });
  MDA_PTR cyl = Cylinder(3);
  struct Row {
    std::string what;
    MDA_PTR surface;
    Range4 expect;
  };
  // A trimmed range starts at 0 and is as long as the stretch. Going up from 5 to 1 across the
  // cylinder's seam gives 1 - 5 + 2 pi, about 2.28. Going down from 1 to 5 with u_sense 0 crosses
  // the seam too and has the same length.
  std::vector<Row> rows = {
      {"NURB: its bounds", nurb, {0.25, 3, -1, 2}},
      {"spline: first and last breakpoints", spline, {1, 3, 0, -3}},
      {"ruled", ruled, {0, 1, 0, 1}},
      {"revolved: the curve's range and the angles", rev, {0.5, 2.5, 0.5, 4}},
      {"extruded, bounded", ext, {0, 1, 0, 7}},
      {"extruded, unbounded", ext_open, {0.5, 2.5, -D, D}},
      {"plane, bounded", Plane(2, 3), {0, 2, 0, 3}},
      {"plane, unbounded", Plane(-1, 3), {-D, D, -D, D}},
      {"cylinder, bounded", cyl, {0, 2 * pi, 0, 3}},
      {"cylinder, unbounded", Cylinder(-1), {0, 2 * pi, -D, D}},
      {"cone", cone, {0, 2 * pi, 0, 4}},
      {"sphere", sphere, {0, 2 * pi, -pi / 2, pi / 2}},
      {"torus", torus, {0, 2 * pi, 0, 2 * pi}},
      {"offset over a torus", offset, {0, 2 * pi, 0, 2 * pi}},
      {"trimmed plane", Trimmed(Plane(4, 4), 1, 1, 3, 0, 3, 0.5), {0, 2, 0, 2.5}},
      {"trimmed cylinder across its seam", Trimmed(cyl, 1, 5, 1, 1, 0.5, 2), {0, 1 - 5 + 2 * pi, 0, 1.5}},
      {"trimmed cylinder, against u", Trimmed(cyl, 0, 1, 5, 1, 0, 3), {0, 1 - 5 + 2 * pi, 0, 3}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    // No row expects -9, so an entry the call fails to write shows up.
    double got[4] = {-9, -9, -9, -9};
    ASSERT_EQ(gdx_GetSurfaceParmRange(0, r.surface, got), 0);
    for (int i = 0; i < 4; i++) EXPECT_DOUBLE_EQ(got[i], r.expect[i]) << i;
  }
  /* Not a surface: nothing written. */
  double got[4] = {-9, -9, -9, -9};
  EXPECT_EQ(gdx_GetSurfaceParmRange(0, gen, got), GDX_ENTITYNOTSURFACE);
  EXPECT_EQ(got[0], -9);
}

/* Surface kinds with an approximator run it with MODEL_SPACE_PNT_TOL
** lowered and give it back; the others answer ENTITYNOTSUPPORTED; curves
** are not surfaces. */
TEST_F(SurfaceTest, ApproximationDispatch) {
  // The workspace has to be there before gdx__approx_top is read below.
  ASSERT_EQ(Push(), 0);
  ASSERT_EQ(gdx_SetApproxTolerance(1e-6), 0);
  auto offset = [&](MDA_PTR base) {
    return Surf<gdx_offset_surf>(GDX_OFFSET_SURF, [&](gdx_offset_surf *o) {
      o->off_distance = 0.5;
      o->surface = base;
    });
  };
  for (MDA_PTR s : {Plane(1, 1), Cylinder(1), Torus(), offset(Torus())}) {
    // Approximations of the earlier surfaces stay in the workspace, so growth is tested and not a
    // fixed count.
    const int before = gdx__approx_top->count;
    EXPECT_EQ(gdx_ApproxSurfaceEntity(0, s), 0);
    EXPECT_GT(gdx__approx_top->count, before);
    EXPECT_EQ(MODEL_SPACE_PNT_TOL, 1e-3);
  }
  // Starting from zero lets the check after the two refused calls show that neither added
  // anything.
  gdx__approx_top->count = 0;
  /* An offset over a cylinder has no approximation. */
  EXPECT_EQ(gdx_ApproxSurfaceEntity(0, offset(Cylinder(1))), GDX_ENTITYNOTSUPPORTED);
  EXPECT_EQ(MODEL_SPACE_PNT_TOL, 1e-3);
  EXPECT_EQ(gdx_ApproxSurfaceEntity(0, Arc(0, 0, 0, 1, 0, 1)), GDX_ENTITYNOTSURFACE);
  EXPECT_EQ(gdx__approx_top->count, 0);
  gdx_PopApproxWorkspace();
  // The same torus was approximated above. With the workspace popped there is nowhere to put the
  // result.
  EXPECT_EQ(gdx_ApproxSurfaceEntity(0, Torus()), GDX_NOAPPROXDATA);
}

}  // namespace
