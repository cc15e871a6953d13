/* gdx_LinearApprox: options and their refusals, the result kinds of
** curves, closure and plane flags, stored and unstored results, the
** kinds not supported yet, and the workspace stack and MODEL_SPACE_PNT_TOL
** as they were after every way out. */
#include <cmath>

#include "approx_fixture.h"
#include "geometry/approx/gdx_approx.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

class LinearApprox : public ApproxTest {
 protected:
  /* One call; the stack and the model tolerance are checked to be as
  ** they were. */
  MSG_ID Approx(MDA_PTR e, const gdx_lin_approx_opts *o, int flags, int *count,
                gdx_lin_result **res) {
    const int depth = Depth();
    const double tol = MODEL_SPACE_PNT_TOL;
    MSG_ID st = gdx_LinearApprox(flags, o, e, model, count, res);
    EXPECT_EQ(Depth(), depth);
    EXPECT_EQ(MODEL_SPACE_PNT_TOL, tol);
    if (st) {
      EXPECT_EQ(*count, 0);
      EXPECT_EQ(*res, nullptr);
    }
    return st;
  }

  /* The single unstored polyline of a curve; the caller frees it with
  ** Done. */
  gdx_polyline *Polyline1(MDA_PTR e, const gdx_lin_approx_opts *o = nullptr) {
    int count = 0;
    gdx_lin_result *res = nullptr;
    EXPECT_EQ(Approx(e, o, 0, &count, &res), 0);
    EXPECT_EQ(count, 1);
    if (count != 1) return nullptr;
    gdx_polyline *p = (gdx_polyline *)res[0].record;
    std::free(res);
    EXPECT_EQ(p->hdr.dtf, (DTF)GDX_POLYLINE);
    return p;
  }
  static void Done(void *rec) { EXPECT_EQ(mda_FreeMemory(0, rec), 0); }

  static gdx_lin_approx_opts Opts(int method, double tol) {
    gdx_lin_approx_opts o;
    gdx_DefaultLinearApproxOpts(0, &o);
    o.method = method;
    o.tolerance = tol;
    return o;
  }
};

TEST_F(LinearApprox, DefaultsAreByToleranceAThousandth) {
  gdx_lin_approx_opts o;
  std::memset(&o, 0x55, sizeof o);
  EXPECT_EQ(gdx_DefaultLinearApproxOpts(0, &o), 0);
  EXPECT_EQ(o.method, GDX_APPROX_TOLERANCE);
  EXPECT_EQ(o.tolerance, 0.001);
  EXPECT_EQ(o.pnts_per_seg, 10);
  EXPECT_EQ(o.num_points, 100);
  EXPECT_EQ(o.mesh_flag, 0);
  EXPECT_EQ(o.u_mesh, 5);
  EXPECT_EQ(o.v_mesh, 5);
  EXPECT_EQ(o.want_parms, 0);
  EXPECT_EQ(o.report_off_surface, 1);

  /* Null options: a quarter of the unit circle by 0.001 has 19 points. */
  gdx_polyline *p = Polyline1(Arc(0, 0, 0, 1, 0, kPi / 2));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->num_of_pnts, 19);
  EXPECT_EQ(p->closed, 0);
  Done(p);
}

/* A closed curve's last point is its first, bit for bit; the plane flags
** follow the points. */
TEST_F(LinearApprox, ClosureAndPlaneFlags) {
  double m[12] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0}; /* about x by 90 degrees */
  struct Row {
    std::string what;
    MDA_PTR curve;
    int closed, planar, xy_planar;
    std::array<double, 3> normal;
  };
  std::vector<Row> rows = {
      {"circle in z = 0", Arc(1, 2, 0, 3, 0.5, 0.5 + 2 * kPi), 1, 1, 1, {0, 0, 1}},
      {"circle at z = 2", Arc(1, 2, 2, 3, 0, 2 * kPi), 1, 1, 0, {0, 0, 1}},
      {"circle in the x-z plane", Arc(1, 2, 0, 3, 0, 2 * kPi, m), 1, 1, 0, {0, 1, 0}},
      {"open arc in z = 0", Arc(0, 0, 0, 3, 0, 2), 0, 1, 1, {0, 0, 1}},
      {"line in z = 0 (does not span the plane)", Polyline({{0, 0, 0}, {4, 1, 0}}), 0, 1, 1, {0, 0, 1}},
      {"twisted polyline", Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}), 0, 0, 0, {0, 0, 0}},
      {"closed polyline", Polyline({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 0, 1}}), 1, 1, 0, {0, 0, 1}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    gdx_polyline *p = Polyline1(r.curve);
    ASSERT_NE(p, nullptr);
    const int n = p->num_of_pnts;
    EXPECT_EQ(p->closed, r.closed);
    if (r.closed) {
      for (int k = 0; k < 3; k++) EXPECT_EQ(p->points[n - 1][k], p->points[0][k]);
    }
    EXPECT_EQ(p->planar, r.planar);
    EXPECT_EQ(p->xy_planar, r.xy_planar);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(p->plane_normal[k], r.normal[k], 1e-12) << k;
    Done(p);
  }
}

/* MODEL_SPACE_PNT_TOL is a hundredth of a smaller tolerance during the
** call (so ends 1e-6 apart are not closed at 1e-5) and comes back after. */
TEST_F(LinearApprox, ModelToleranceIsLoweredForTheCall) {
  MDA_PTR nearly = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1e-6, 0, 0}});
  gdx_lin_approx_opts fine = Opts(GDX_APPROX_TOLERANCE, 1e-5);
  gdx_lin_approx_opts coarse = Opts(GDX_APPROX_TOLERANCE, 1e-2);
  ASSERT_EQ(MODEL_SPACE_PNT_TOL, 1e-3);
  gdx_polyline *p = Polyline1(nearly, &fine);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->closed, 0);
  EXPECT_EQ(p->points[3][0], 1e-6);
  Done(p);
  p = Polyline1(nearly, &coarse);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->closed, 1);
  EXPECT_EQ(p->points[3][0], 0.0);
  Done(p);
  EXPECT_EQ(MODEL_SPACE_PNT_TOL, 1e-3);
}

/* Options are checked before anything is approximated; a refusal is the
** call's status, with nothing made. */
TEST_F(LinearApprox, BadOptionsEndTheCall) {
  MDA_PTR arc = Arc(0, 0, 0, 1, 0, 1);
  struct Row {
    std::string what;
    void (*edit)(gdx_lin_approx_opts *);
    MSG_ID status;
  };
  std::vector<Row> rows = {
      {"method 4", [](gdx_lin_approx_opts *o) { o->method = 4; }, GDX_INVALIDAPPROXMETHOD},
      {"method -1", [](gdx_lin_approx_opts *o) { o->method = -1; }, GDX_INVALIDAPPROXMETHOD},
      {"negative tolerance", [](gdx_lin_approx_opts *o) { o->tolerance = -1e-3; }, GDX_INVALIDTOLERANCE},
      {"tolerance 0 by tolerance", [](gdx_lin_approx_opts *o) { o->tolerance = 0; }, GDX_INVALIDTOLERANCE},
      {"NaN tolerance", [](gdx_lin_approx_opts *o) { o->tolerance = NAN; }, GDX_INVALIDTOLERANCE},
      {"infinite tolerance, points per segment",
       [](gdx_lin_approx_opts *o) {
         o->method = GDX_APPROX_PNTS_PER_SEG;
         o->tolerance = INFINITY;
       },
       GDX_INVALIDTOLERANCE},
      {"negative tolerance, points per segment",
       [](gdx_lin_approx_opts *o) {
         o->method = GDX_APPROX_PNTS_PER_SEG;
         o->tolerance = -1;
       },
       GDX_INVALIDTOLERANCE},
      {"1 point per segment",
       [](gdx_lin_approx_opts *o) {
         o->method = GDX_APPROX_PNTS_PER_SEG;
         o->pnts_per_seg = 1;
       },
       GDX_INVALIDNUMPTS},
      {"1 point", [](gdx_lin_approx_opts *o) {
         o->method = GDX_APPROX_NUM_POINTS;
         o->num_points = 1;
       },
       GDX_INVALIDNUMPTS},
      {"mesh of 1", [](gdx_lin_approx_opts *o) { o->v_mesh = 1; }, GDX_INVALIDAPPXMESH},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    gdx_lin_approx_opts o = Opts(GDX_APPROX_TOLERANCE, 1e-3);
    r.edit(&o);
    int count = -1;
    gdx_lin_result *res = (gdx_lin_result *)&count;
    EXPECT_EQ(Approx(arc, &o, 0, &count, &res), r.status);
  }
  /* Tolerance 0 under points per segment is taken; the counts decide. */
  gdx_lin_approx_opts o = Opts(GDX_APPROX_PNTS_PER_SEG, 0);
  o.pnts_per_seg = 3;
  gdx_polyline *p = Polyline1(Arc(0, 0, 0, 1, 0, kPi / 2), &o);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->num_of_pnts, 3);
  Done(p);
}

/* Entities that are not approximated here: statuses, nothing made. */
TEST_F(LinearApprox, KindsWithoutApproximationAreRefused) {
  MDA_PTR vertex = Make<gdx_vertex>(GDX_VERTEX, [](gdx_vertex *) {}, [](gdx_vertex *) {});
  MDA_PTR cylinder = Make<gdx_cylinder>(GDX_CYLINDER, [](gdx_cylinder *) {}, [](gdx_cylinder *c) {
    c->axis_vec[2] = c->ref_vec[0] = 1;
    c->radius = c->top_parm = 1;
  });
  MDA_PTR offset_surf = Make<gdx_offset_surf>(GDX_OFFSET_SURF, [](gdx_offset_surf *) {},
                                              [&](gdx_offset_surf *o) {
                                                o->off_distance = 1;
                                                o->surface = cylinder;
                                              });
  MDA_PTR face = Make<gdx_face>(GDX_FACE, [](gdx_face *) {}, [](gdx_face *) {});
  MDA_PTR shell = Make<gdx_shell>(GDX_SHELL, [](gdx_shell *s) { s->num_of_faces = 2; },
                                  [&](gdx_shell *s) {
                                    s->faces[0] = {1, face};
                                    s->faces[1] = {0, face};
                                  });
  MDA_PTR empty = Make<gdx_shell>(GDX_SHELL, [](gdx_shell *) {}, [](gdx_shell *) {});
  MDA_PTR solid = Make<gdx_solid>(GDX_SOLID, [](gdx_solid *s) { s->num_of_shells = 1; },
                                  [&](gdx_solid *s) { s->shells[0] = {1, shell}; });
  MDA_PTR arc = Arc(0, 0, 0, 1, 0, 1);
  MDA_PTR made = MDA_NULL_PTR;
  const MSG_ID refused = gdx_ConvertFaceToCBS(GDX_FIT_STORE | GDX_CBS_MERGE, face, 1, model, &made);
  ASSERT_NE(refused, 0);
  msg_DiscardPending();
  struct Row {
    std::string what;
    MDA_PTR entity;
    MSG_ID status;
  };
  std::vector<Row> rows = {
      {"vertex", vertex, GDX_INVALIDENTITYTYPE},
      {"no entity", MDA_NULL_PTR, GDX_INVALIDENTITYTYPE},
      {"offset of an offset about another normal",
       Offset(Offset(arc, {0, 0, 1}, 0.1, 0, 1), {1, 0, 0}, 0.1, 0, 1), GDX_ENTITYNOTSUPPORTED},
      {"trim curve of a parameter not finite", Trim(arc, 1, std::nan(""), 0.8), GDX_BADSUBPARMS},
      {"offset of a cylinder", offset_surf, GDX_ENTITYNOTSUPPORTED},
      {"unbounded plane", Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *p) {
         p->axis_vec[2] = p->ref_vec[0] = 1;
         p->u_parm = -1;
       }), GDX_UNBOUNDEDPLANE},
      /* A face without a surface: the conversion's refusal, nothing made. */
      {"face", face, refused},
      {"shell whose faces all fail", shell, refused},
      {"solid of such a shell", solid, refused},
      {"empty shell", empty, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    int count = -1;
    gdx_lin_result *res = nullptr;
    EXPECT_EQ(Approx(r.entity, nullptr, 0, &count, &res), r.status);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(res, nullptr);
  }
  /* A model that is not a GDX model. */
  int count;
  gdx_lin_result *res;
  EXPECT_EQ(gdx_LinearApprox(0, nullptr, arc, 12, &count, &res), GDX_INVALIDMODEL);
}

/* Stored results are entities of the model owned by the source's owner;
** a composite with a gap becomes a curve mesh of two polylines. */
TEST_F(LinearApprox, StoredResultsAndCurveMeshes) {
  MDA_PTR a = Arc(0, 0, 0, 2, 0, kPi / 2);
  MDA_PTR b = Polyline({{0, 2, 0}, {-3, 2, 0}, {-3, 5, 0}});
  MDA_PTR c = Arc(10, 0, 0, 1, 0, kPi);
  MDA_PTR comp = Comp({a, b, c});
  Change<gdx_comp_curve>(comp, [&](gdx_comp_curve *r) { r->hdr.owner = b; });
  ASSERT_EQ(mda_RebuildBackPtrs(0, model), 0); /* the builders record no parents */

  int count = 0;
  gdx_lin_result *res = nullptr;
  ASSERT_EQ(Approx(comp, nullptr, GDX_LINAPPROX_STORE, &count, &res), 0);
  ASSERT_EQ(count, 1);
  MDA_PTR mesh = res[0].ptr;
  std::free(res);
  std::vector<MDA_PTR> lines;
  Change<gdx_curve_mesh>(mesh, [&](gdx_curve_mesh *m) {
    EXPECT_EQ(m->hdr.dtf, (DTF)GDX_CURVE_MESH);
    EXPECT_EQ(m->hdr.owner, b);
    EXPECT_EQ(m->parm_curves, nullptr);
    ASSERT_EQ(m->num_surf_curves, 2);
    lines.assign(m->curves, m->curves + 2);
  });
  /* The first run: the arc and the polyline joined; the second the
  ** other arc. */
  Change<gdx_polyline>(lines[0], [&](gdx_polyline *p) {
    EXPECT_EQ(p->hdr.owner, b);
    EXPECT_EQ(p->xy_planar, 1);
    EXPECT_EQ(p->planar, 0); /* the mesh rule */
    EXPECT_NEAR(p->points[0][0], 2, 1e-12);
    EXPECT_EQ(p->points[p->num_of_pnts - 1][1], 5.0);
    int vertices = 0;
    for (int i = 0; i < p->num_of_pnts; i++) vertices += p->points[i][0] == -3.0;
    EXPECT_EQ(vertices, 2);
  });
  Change<gdx_polyline>(lines[1], [&](gdx_polyline *p) {
    EXPECT_EQ(p->points[0][0], 11.0);
    EXPECT_NEAR(p->points[p->num_of_pnts - 1][0], 9, 1e-12);
  });
  int parents = 0;
  EXPECT_EQ(mda_GetParentCount(0, lines[0], &parents), 0);
  EXPECT_EQ(parents, 1);
  gdx_lin_result one = {mesh};
  gdx_lin_result *arr = (gdx_lin_result *)std::malloc(sizeof one);
  arr[0] = one;
  gdx__DiscardLinApproxResults(1, 1, arr);
  for (MDA_PTR p : lines) EXPECT_FALSE(mda_IsValidPtr(p));
  EXPECT_FALSE(mda_IsValidPtr(mesh));
  EXPECT_EQ(mda_CheckBackPtrs(0, model), 0);

  /* Unstored: a record of the caller's; a single curve's polyline. */
  ASSERT_EQ(Approx(a, nullptr, 0, &count, &res), 0);
  gdx_polyline *p = (gdx_polyline *)res[0].record;
  EXPECT_EQ(MDA_PTR_NUMBER(p->hdr.self), 0u);
  EXPECT_GE(p->num_of_pnts, 20);
  gdx__DiscardLinApproxResults(0, count, res);
}

/* A gap in a NURB curve is a warning: the polyline holds both sides and
** the call succeeds.  A status that ends the approximation ends the call,
** whatever was stored before it. */
TEST_F(LinearApprox, WarningsGoOnFailuresEndTheCall) {
  MDA_PTR gap = Nurb(1, {0, 0, 1, 1, 2, 2}, {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 2, 1, 0, 1});
  gdx_polyline *p = Polyline1(gap);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->num_of_pnts, 4);
  EXPECT_EQ(msg_LastStatus.id, GDX_DISCONTINUOUS);
  Done(p);

  /* Too many points: the circle would need 7e7. */
  int count = 0;
  gdx_lin_result *res = nullptr;
  gdx_lin_approx_opts o = Opts(GDX_APPROX_TOLERANCE, 1e-9);
  EXPECT_EQ(Approx(Arc(0, 0, 0, 1e6, 0, 2 * kPi), &o, 0, &count, &res), GDX_TOOMANYPNTS);
  /* A composite whose second member fails after the first was stored. */
  MDA_PTR comp = Comp({Arc(0, 0, 0, 1, 0, 1), Offset(Arc(0, 0, 0, 1, 0, 1), {0, 0, 1}, 1, 0, 1)});
  EXPECT_EQ(Approx(comp, nullptr, 0, &count, &res), GDX_OFFSETISPNT);
}

/* Every allocation of the library failing in turn: the call reports it,
** leaves the stack and the tolerance as they were, and leaks nothing. */
TEST_F(LinearApprox, FailedAllocationsLeaveNothingBehind) {
  MDA_PTR a = Arc(0, 0, 0, 2, 0, kPi / 2);
  MDA_PTR comp = Comp({a, Polyline({{0, 2, 0}, {-3, 2, 0}}), Arc(10, 0, 0, 1, 0, kPi)});
  ASSERT_EQ(mda_RebuildBackPtrs(0, model), 0); /* the builders record no parents */
  for (MDA_PTR e : {a, comp}) {
    EXPECT_GT(FailEachAllocation(e, nullptr), 3);
    EXPECT_EQ(mda_CheckBackPtrs(0, model), 0);
  }
}

}  // namespace
