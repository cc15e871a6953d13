/*
** gdx_ConvertSurfaceToNurbSurf_test.cpp -- every surface kind as a NURB
** surface, measured against its source: analytic kinds on their implicit
** form, swept and ruled kinds point for point against the library's own
** evaluator at the same normalised parameters, fits within their
** tolerance at dense samples; refusals, owners, stored rails left alone
** and allocation failures.
*/
#include <numbers>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "surf_nurb_fixture.h"
#include "toolkit/mth/mth.h"

namespace {

using std::numbers::pi;

class SurfToNurbTest : public SurfNurbTest {
 protected:
  /* A quadratic whose points all coincide. */
  gdx_nurb_curve *PointRail() {
    std::vector<double> ctrl;
    for (int i = 0; i < 4; i++) ctrl.insert(ctrl.end(), {2, -1, 4, 1});
    return Curve(2, {0, 0, 0, 0.5, 1, 1, 1}, ctrl);
  }
  MDA_PTR Arc(double r, double z, double a0, double a1) {
    return Make<gdx_arc>(GDX_ARC, [](gdx_arc *) {}, [=](gdx_arc *a) {
      a->center[0] = a->center[1] = 0;
      a->z_depth = z;
      a->radius = r;
      a->start_angle = a0;
      a->end_angle = a1;
    });
  }
};

/* The NURB form of a ruled surface is the ruled surface at every
** normalised (u, v): end_flag runs the first rail backwards (also when
** the other rail is a point), and the stored rails are never changed.
** Rails whose weights differ give the same rulings, each run through at
** its own rational pace: there the points at v = 0 and 1 are equal and
** every other point lies on the ruling between them. */
TEST_F(SurfToNurbTest, RuledFormEqualsTheRuledSurface) {
  const MDA_PTR cubic = Store(CubicRail()), quadratic = Store(RationalRail(false)), point = Store(PointRail());
  const MDA_PTR rational = Store(RationalRail());
  struct Case {
    const char *what;
    MDA_PTR first, second;
    int end_flag;
  } cases[] = {
      {"rational rail", cubic, rational, 0},
      {"rational rail, first backwards", cubic, rational, 1},
      {"rational rail a point, first backwards", rational, point, 1},
      {"two curves", cubic, quadratic, 0},
      {"two curves, first backwards", cubic, quadratic, 1},
      {"rails exchanged, first backwards", quadratic, cubic, 1},
      {"first a point", point, quadratic, 0},
      {"first a point, end flag", point, quadratic, 1},
      {"second a point", cubic, point, 0},
      {"second a point, first backwards", cubic, point, 1},
  };
  for (const Case &c : cases) {
    const auto a0 = Bytes(c.first), b0 = Bytes(c.second);
    const MDA_PTR ruled = Ruled(c.end_flag, c.first, c.second);
    MSG_ID st;
    const gdx_nurb_surf *n = Convert(ruled, &st);
    ASSERT_EQ(st, 0) << c.what;
    EXPECT_EQ(n->type, 8) << c.what;
    EXPECT_EQ(n->v_degree, 1) << c.what;
    if (c.first != rational && c.second != rational) {
      EXPECT_LT(Apart(n, ruled), 1e-11) << c.what;
    } else {
      for (int i = 0; i <= 12; i++) {
        const double u = i / 12.0;
        const Pt a = SAt(ruled, u, 0), b = SAt(ruled, u, 1);
        EXPECT_LT(Dist(NAt(n, u, 0), a), 1e-11) << c.what;
        EXPECT_LT(Dist(NAt(n, u, 1), b), 1e-11) << c.what;
        const Pt m = NAt(n, u, 0.4);
        EXPECT_NEAR(Dist(a, m) + Dist(m, b), Dist(a, b), 1e-11) << c.what;
      }
    }
    EXPECT_EQ(Bytes(c.first), a0) << c.what;
    EXPECT_EQ(Bytes(c.second), b0) << c.what;
  }
  EXPECT_EQ(mda_dbgCountLocked(0, model), 0);
}

/* Over arcs the ruled surface lies on the cone the two circles span. */
TEST_F(SurfToNurbTest, RuledOverArcsLiesOnTheirCone) {
  const MDA_PTR ruled = Ruled(0, Arc(1, 0, 0.2, 2.9), Arc(2, 1.5, 0.2, 2.9));
  MSG_ID st;
  const gdx_nurb_surf *n = Convert(ruled, &st);
  ASSERT_EQ(st, 0);
  EXPECT_LT(WorstOf(n, [](const Pt &P) { return std::hypot(P[0], P[1]) - (1 + P[2] / 1.5); }), 1e-12);
  for (double u : {0.0, 1.0})
    for (double v : {0.0, 1.0}) EXPECT_LT(Dist(NAt(n, u, v), SAt(ruled, u, v)), 1e-12) << u << " " << v;
}

/* Analytic kinds: every sample on the implicit surface, the source's
** corners at the same corners, the form code, and the shape of the net. */
TEST_F(SurfToNurbTest, AnalyticKindsLieOnTheirSurfaces) {
  const double t3 = std::tan(0.3);
  struct Case {
    const char *what;
    MDA_PTR s;
    int type;
    std::function<double(const Pt &)> off; /* in the frame */
  } cases[] = {
      {"plane", Framed<gdx_plane>(GDX_PLANE, [](gdx_plane *p) { p->u_parm = 3, p->v_parm = 2; }), 1,
       [](const Pt &q) { return q[2]; }},
      {"cylinder", Framed<gdx_cylinder>(GDX_CYLINDER, [](gdx_cylinder *c) { c->radius = 2, c->top_parm = 2; }), 2,
       [](const Pt &q) { return std::hypot(q[0], q[1]) - 2; }},
      {"cone", Framed<gdx_cone>(GDX_CONE, [](gdx_cone *c) { c->radius = 1, c->angle = 0.3, c->top_parm = 2; }), 3,
       [=](const Pt &q) { return std::hypot(q[0], q[1]) - (1 + q[2] * t3); }},
      {"sphere", Framed<gdx_sphere>(GDX_SPHERE, [](gdx_sphere *s) { s->radius = 2.5; }), 4,
       [](const Pt &q) { return std::hypot(q[0], q[1], q[2]) - 2.5; }},
      {"torus", Framed<gdx_torus>(GDX_TORUS, [](gdx_torus *t) { t->maj_radius = 3, t->min_radius = 1; }), 5,
       [](const Pt &q) { return std::hypot(std::hypot(q[0], q[1]) - 3, q[2]) - 1; }},
  };
  for (const Case &c : cases) {
    MSG_ID st;
    const gdx_nurb_surf *n = Convert(c.s, &st);
    ASSERT_EQ(st, 0) << c.what;
    EXPECT_EQ(n->type, c.type) << c.what;
    EXPECT_LT(WorstOf(n, [&](const Pt &P) { return c.off(Local(P)); }), 1e-11) << c.what;
    for (double u : {0.0, 1.0})
      for (double v : {0.0, 1.0}) EXPECT_LT(Dist(NAt(n, u, v), SAt(c.s, u, v)), 1e-11) << c.what << u << v;
    if (c.type == 4) {
      EXPECT_EQ(n->num_of_u_ctrl_pts, 9);
      EXPECT_EQ(n->num_of_v_ctrl_pts, 5);
      EXPECT_EQ(n->u_closed, 1);
      EXPECT_EQ(n->v_closed, 0);
      for (int i = 0; i < 9; i++)
        for (int row : {0, 4}) {
          double q[3];
          gdx__NurbSurfCtrlPnt(n, i, row, q);
          EXPECT_NEAR(std::fabs(Local({q[0], q[1], q[2]})[2]), 2.5, 1e-12) << "pole row " << row;
          EXPECT_LT(std::hypot(Local({q[0], q[1], q[2]})[0], Local({q[0], q[1], q[2]})[1]), 1e-12);
        }
    }
    if (c.type == 2 || c.type == 3) {
      /* Rows along the axis top_parm apart, radii as the surface has them. */
      for (int i = 0; i < 9; i += 2) {
        double a[3], b[3];
        gdx__NurbSurfCtrlPnt(n, i, 0, a);
        gdx__NurbSurfCtrlPnt(n, i, 1, b);
        const Pt la = Local({a[0], a[1], a[2]}), lb = Local({b[0], b[1], b[2]});
        EXPECT_NEAR(la[2], 0, 1e-12);
        EXPECT_NEAR(lb[2], 2, 1e-12);
        EXPECT_NEAR(std::hypot(la[0], la[1]), c.type == 2 ? 2 : 1, 1e-12);
        EXPECT_NEAR(std::hypot(lb[0], lb[1]), c.type == 2 ? 2 : 1 + 2 * t3, 1e-12);
      }
    }
  }
}

/* Extruded and revolved surfaces over a NURB curve equal their source at
** the same parameters; over an arc and a line they lie on the cylinder
** and the cone they describe. */
TEST_F(SurfToNurbTest, SweptKindsFollowTheirCurves) {
  const MDA_PTR cubic = Store(CubicRail()), rational = Store(RationalRail());
  auto ext = [&](MDA_PTR c, double len) {
    return Make<gdx_ext_surf>(GDX_EXT_SURF, [](gdx_ext_surf *) {}, [=](gdx_ext_surf *e) {
      e->extrude_vec[0] = 0.6, e->extrude_vec[1] = 0, e->extrude_vec[2] = 0.8;
      e->gen_curve = c;
      e->v_parm = len;
    });
  };
  auto rev = [&](MDA_PTR c, double a0, double a1) {
    return Make<gdx_rev_surf>(GDX_REV_SURF, [](gdx_rev_surf *) {}, [=](gdx_rev_surf *r) {
      r->revolve_pnt[0] = -1, r->revolve_pnt[1] = 0.5, r->revolve_pnt[2] = 0;
      r->revolve_vec[0] = 0.2, r->revolve_vec[1] = 0.1, r->revolve_vec[2] = 1;
      r->start_angle = a0;
      r->end_angle = a1;
      r->gen_curve = c;
    });
  };
  struct Case {
    const char *what;
    MDA_PTR s;
    int type;
  } cases[] = {
      {"extruded cubic", ext(cubic, 2.5), 7},
      {"extruded rational", ext(rational, 0.5), 7},
      {"revolved cubic", rev(cubic, 0.3, 2.5), 6},
      {"revolved rational, full turn", rev(rational, 0, 2 * pi), 6},
  };
  for (const Case &c : cases) {
    MSG_ID st;
    const gdx_nurb_surf *n = Convert(c.s, &st);
    ASSERT_EQ(st, 0) << c.what;
    EXPECT_EQ(n->type, c.type) << c.what;
    if (c.type == 7) {
      EXPECT_LT(Apart(n, c.s), 1e-11) << c.what;
    }
    /* The revolved form turns with the rational circle: the same points
    ** at the same u, on the same circle in v, the ends exact. */
    for (int i = 0; c.type == 6 && i <= 8; i++) {
      const double u = i / 8.0;
      for (double v : {0.0, 1.0}) EXPECT_LT(Dist(NAt(n, u, v), SAt(c.s, u, v)), 1e-11) << c.what;
      const Pt a = NAt(n, u, 0.37), b = SAt(c.s, u, 0.5);
      double ax[3] = {0.2, 0.1, 1}, P0[3] = {-1, 0.5, 0}, fa[3], fb[3], ta, tb;
      mth_ProjectPointToLine(MTH_F_DIRECTION, P0, ax, a.data(), fa, &ta);
      mth_ProjectPointToLine(MTH_F_DIRECTION, P0, ax, b.data(), fb, &tb);
      EXPECT_NEAR(ta, tb, 1e-11) << c.what;
      EXPECT_NEAR(mth_Distance(3, a.data(), fa), mth_Distance(3, b.data(), fb), 1e-11) << c.what;
    }
  }
  /* An arc extruded along z: the cylinder of its radius. */
  const MDA_PTR arc = Arc(1.5, 0.25, 0.5, 5.5);
  const MDA_PTR up = Make<gdx_ext_surf>(GDX_EXT_SURF, [](gdx_ext_surf *) {}, [=](gdx_ext_surf *e) {
    e->extrude_vec[2] = 1;
    e->gen_curve = arc;
    e->v_parm = 3;
  });
  MSG_ID st;
  const gdx_nurb_surf *n = Convert(up, &st);
  ASSERT_EQ(st, 0);
  EXPECT_LT(WorstOf(n, [](const Pt &P) { return std::hypot(P[0], P[1]) - 1.5; }), 1e-12);
  EXPECT_NEAR(NAt(n, 0.5, 1)[2], 3.25, 1e-12);
}

/* Offsets are fitted within the tolerance: over a cylinder every sample
** keeps the offset radius; over a plane the base is converted first and
** nothing stays locked. */
TEST_F(SurfToNurbTest, OffsetsKeepTheTolerance) {
  const MDA_PTR cyl = Framed<gdx_cylinder>(GDX_CYLINDER, [](gdx_cylinder *c) { c->radius = 2, c->top_parm = 3; });
  const MDA_PTR plane = Framed<gdx_plane>(GDX_PLANE, [](gdx_plane *p) { p->u_parm = 3, p->v_parm = 2; });
  for (MDA_PTR base : {cyl, plane}) {
    const MDA_PTR off = Make<gdx_offset_surf>(GDX_OFFSET_SURF, [](gdx_offset_surf *) {}, [=](gdx_offset_surf *o) {
      o->off_distance = 0.4;
      o->surface = base;
    });
    const Pt mid = Local(SAt(off, 0.5, 0.5));
    MSG_ID st;
    const gdx_nurb_surf *n = Convert(off, &st, 1e-5, 3, 3, 8, GDX_SURF_BASE_DEGREES);
    ASSERT_EQ(st, 0);
    if (base == cyl)
      EXPECT_LT(WorstOf(n, [&](const Pt &P) { return std::hypot(Local(P)[0], Local(P)[1]) - std::hypot(mid[0], mid[1]); }), 1e-5);
    else
      EXPECT_LT(WorstOf(n, [&](const Pt &P) { return Local(P)[2] - mid[2]; }), 1e-5);
    EXPECT_EQ(mda_dbgCountLocked(0, model), 0);
  }
}

/* NURB surfaces refitted: their own degrees give an equal copy (cut to
** the bounds when the knots reach beyond them), higher degrees the same
** surface raised, degree 1 x 1 a patch within the tolerance, and a sphere
** made non-rational bicubic stays within the tolerance of the sphere at
** dense samples; a rational surface kept rational cannot lose degrees. */
TEST_F(SurfToNurbTest, RefitsKeepTheirShape) {
  const MDA_PTR sphere = Framed<gdx_sphere>(GDX_SPHERE, [](gdx_sphere *p) { p->radius = 2; });
  MSG_ID st;
  gdx_nurb_surf *ns = Convert(sphere, &st);
  ASSERT_EQ(st, 0);
  gdx_nurb_surf *copy = nullptr;
  ASSERT_EQ(gdx__CopyNurbSurf(0, model, ns, &copy), 0);
  copy->u_bounds[0] = 0.1;
  copy->v_bounds[1] = 0.8;
  MDA_PTR stored = MDA_NULL_PTR, cut = MDA_NULL_PTR;
  gdx_nurb_surf *same = nullptr;
  ASSERT_EQ(gdx__CopyNurbSurf(0, model, ns, &same), 0);
  ASSERT_EQ(mda_CreatePointer(0, same, &stored), 0);
  ASSERT_EQ(mda_CreatePointer(0, copy, &cut), 0);
  const double tol = 1e-4;
  struct Case {
    const char *what;
    MDA_PTR s;
    int pu, pv, flags;
    double within; /* of the source at the same parameters, or -1: on the sphere */
  } cases[] = {
      {"own degrees", stored, 2, 2, GDX_FIT_KEEP_RATIONAL, 1e-13},
      {"own degrees, bounds inside the knots", cut, 2, 2, GDX_FIT_KEEP_RATIONAL, 1e-12},
      {"raised", stored, 4, 3, GDX_FIT_KEEP_RATIONAL, 1e-12},
      {"non-rational bicubic", stored, 3, 3, 0, -1},
      {"non-rational bicubic of the piece", cut, 3, 3, 0, -1},
  };
  for (const Case &c : cases) {
    const double saved = MODEL_SPACE_PNT_TOL;
    const gdx_nurb_surf *n = Convert(c.s, &st, tol, c.pu, c.pv, 10, c.flags);
    EXPECT_EQ(MODEL_SPACE_PNT_TOL, saved) << c.what;
    ASSERT_EQ(st, 0) << c.what;
    EXPECT_EQ(n->u_degree, c.pu) << c.what;
    EXPECT_EQ(n->v_degree, c.pv) << c.what;
    if (c.within >= 0) {
      EXPECT_LT(Apart(n, c.s), c.within) << c.what;
    } else {
      EXPECT_EQ(n->rational, 0) << c.what;
      EXPECT_LE(WorstOf(n, [](const Pt &P) { return std::hypot(Local(P)[0], Local(P)[1], Local(P)[2]) - 2; }, 60),
                tol)
          << c.what;
      for (double u : {0.0, 1.0})
        for (double v : {0.0, 1.0}) EXPECT_LE(Dist(NAt(n, u, v), SAt(c.s, u, v)), tol) << c.what;
    }
  }
  /* A flat patch to degree 1 x 1: its corners, its plane. */
  gdx_nurb_surf *flat = Surf(2, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1},
                             {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 2, 1, 0, 1, 0, 2, 0, 1,
                              1, 2, 0, 1, 2, 2, 0, 1});
  void *out = nullptr;
  ASSERT_EQ(gdx__FitNurbSurf(0, model, flat, tol, 5, 1, 1, &out), 0);
  Own<gdx_nurb_surf>(out);
  EXPECT_LT(Dist(NAt((gdx_nurb_surf *)out, 1, 1), {2, 2, 0}), 1e-12);
  msg_ResetCounts();
  EXPECT_EQ(gdx_ConvertSurfaceToNurbSurf(GDX_FIT_KEEP_RATIONAL, stored, model, tol, 1, 2, 5, &out), GDX_NORAT);
  EXPECT_EQ(msg_MessageCount(GDX_NORAT), 1);
  /* Out of passes: NOCONVERGE returned without a message, the tolerance
  ** restored. */
  const double saved = MODEL_SPACE_PNT_TOL;
  msg_ResetCounts();
  EXPECT_EQ(gdx_ConvertSurfaceToNurbSurf(0, stored, model, 1e-9, 3, 3, 1, &out), GDX_NOCONVERGE);
  EXPECT_EQ(msg_MessageCount(GDX_NOCONVERGE), 0);
  EXPECT_EQ(MODEL_SPACE_PNT_TOL, saved);
  mda_DeleteEntity(0, stored);
  mda_DeleteEntity(0, cut);
}

/* Refusals: the messages the user sees, nothing left locked, no result. */
TEST_F(SurfToNurbTest, RefusalsNameTheirReason) {
  struct Case {
    const char *what;
    MDA_PTR s;
    MSG_ID want;
  } cases[] = {
      {"plane without extent", Framed<gdx_plane>(GDX_PLANE, [](gdx_plane *p) { p->u_parm = 0, p->v_parm = 2; }),
       GDX_INVALIDENTITYTYPE},
      {"plane of negative extent", Framed<gdx_plane>(GDX_PLANE, [](gdx_plane *p) { p->u_parm = 2, p->v_parm = -1; }),
       GDX_INVALIDENTITYTYPE},
      {"cylinder without height", Framed<gdx_cylinder>(GDX_CYLINDER, [](gdx_cylinder *c) { c->radius = 1; }),
       GDX_INVALIDENTITYTYPE},
      {"unbounded cone", Framed<gdx_cone>(GDX_CONE, [](gdx_cone *c) { c->radius = 1, c->top_parm = -1; }),
       GDX_INVALIDENTITYTYPE},
      {"trimmed surface over a trimmed surface",
       Make<gdx_rect_trim_surf>(GDX_RECT_TRIM_SURF, [](gdx_rect_trim_surf *) {},
                                [&](gdx_rect_trim_surf *t) {
                                  t->u_sense = t->v_sense = 1, t->u1 = t->v1 = 1;
                                  t->surface = Make<gdx_rect_trim_surf>(
                                      GDX_RECT_TRIM_SURF, [](gdx_rect_trim_surf *) {},
                                      [&](gdx_rect_trim_surf *b) {
                                        b->u_sense = b->v_sense = 1, b->u1 = b->v1 = 1;
                                        b->surface = Framed<gdx_plane>(GDX_PLANE, [](gdx_plane *p) { p->u_parm = p->v_parm = 2; });
                                      });
                                }),
       GDX_ENTITYNOTSUPPORTED},
      {"a curve", Store(CubicRail()), GDX_ENTITYNOTSURFACE},
  };
  for (const Case &c : cases) {
    msg_ResetCounts();
    void *out = nullptr;
    EXPECT_EQ(gdx_ConvertSurfaceToNurbSurf(0, c.s, model, 1e-6, 3, 3, 5, &out), c.want) << c.what;
    EXPECT_EQ(msg_MessageCount(c.want), 1) << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
    EXPECT_EQ(mda_dbgCountLocked(0, model), 0) << c.what;
  }
  void *out = nullptr;
  EXPECT_EQ(gdx_ConvertSurfaceToNurbSurf(0, cases[0].s, model + 17, 1e-6, 3, 3, 5, &out), GDX_INVALIDMODEL);
  msg_DiscardPending();
}

/* The result takes the source's owner, stored or not. */
TEST_F(SurfToNurbTest, ResultTakesTheSourceOwner) {
  const MDA_PTR owner = Store(CubicRail());
  const MDA_PTR s = Framed<gdx_sphere>(GDX_SPHERE, [=](gdx_sphere *p) {
    p->radius = 1;
    p->hdr.owner = owner;
  });
  MSG_ID st;
  EXPECT_EQ(Convert(s, &st)->hdr.owner, owner);
  MDA_PTR stored = MDA_NULL_PTR;
  ASSERT_EQ(gdx_ConvertSurfaceToNurbSurf(GDX_FIT_STORE, s, model, 1e-6, 3, 3, 5, &stored), 0);
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, stored, &rec), 0);
  EXPECT_EQ(((gdx_nurb_surf *)rec)->hdr.owner, owner);
  EXPECT_EQ(((gdx_nurb_surf *)rec)->type, 4);
  mda_UnlockEntity(0, stored);
  mda_DeleteEntity(0, stored);
}

/* Every allocation failure comes back as NOMEMORY, nothing locked and the
** model tolerance as it was. */
TEST_F(SurfToNurbTest, AllocationFailuresLeaveNothing) {
  const MDA_PTR cubic = Store(CubicRail()), point = Store(PointRail());
  const MDA_PTR kinds[] = {
      Ruled(1, cubic, point),
      Ruled(1, Store(RationalRail()), Arc(1, 0, 0, 2)),
      Framed<gdx_torus>(GDX_TORUS, [](gdx_torus *t) { t->maj_radius = 3, t->min_radius = 1; }),
      Framed<gdx_cone>(GDX_CONE, [](gdx_cone *c) { c->radius = 1, c->angle = 0.2, c->top_parm = 1; }),
      Framed<gdx_plane>(GDX_PLANE, [](gdx_plane *p) { p->u_parm = 1, p->v_parm = 1; }),
  };
  for (MDA_PTR s : kinds) {
    bool done = false;
    for (int k = 1; k < 500 && !done; k++) {
      gdx__fail_countdown = k;
      void *out = nullptr;
      const double saved = MODEL_SPACE_PNT_TOL;
      const MSG_ID st = gdx_ConvertSurfaceToNurbSurf(0, s, model, 1e-6, 3, 3, 5, &out);
      gdx__fail_countdown = -1;
      msg_DiscardPending();
      EXPECT_EQ(MODEL_SPACE_PNT_TOL, saved);
      EXPECT_EQ(mda_dbgCountLocked(0, model), 0);
      if (st == 0) {
        Own<gdx_nurb_surf>(out);
        done = true;
      } else {
        ASSERT_EQ(st, GDX_NOMEMORY) << "failure " << k;
      }
    }
    EXPECT_TRUE(done);
  }
}

}  // namespace
