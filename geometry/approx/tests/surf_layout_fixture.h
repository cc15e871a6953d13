/*
** surf_layout_fixture.h -- a surface approximation read back from its
** workspace: the points with their (u, v), the run ends and the edge
** counts, under the settings a test names.
*/
#ifndef ZV_GEOMETRY_APPROX_TESTS_SURF_LAYOUT_FIXTURE_H
#define ZV_GEOMETRY_APPROX_TESTS_SURF_LAYOUT_FIXTURE_H

#include "geometry/nurbs/tests/nurb_fixture.h"

/* What one approximation left in its workspace. */
struct Layout {
  MSG_ID status = 0;
  std::vector<Pt> pts;
  std::vector<std::array<double, 2>> uv;
  std::vector<int> runs;
  int edges = 0, groups = 0;
};

struct Settings {
  int method = GDX_APPROX_TOLERANCE;
  double tol = 1e-3;
  int count = 0; /* points or points per segment */
  bool grid = false;
};

/* A surface approximated into a workspace of its own settings and read
** back. */
class SurfLayoutTest : public NurbTest {
 protected:
  static void Configure(const Settings &s) {
    ASSERT_EQ(Push(), 0);
    if (s.method == GDX_APPROX_PNTS_PER_SEG) {
      ASSERT_EQ(gdx_SetApproxMethod(s.method), 0);
      ASSERT_EQ(gdx_SetApproxTolerance(s.tol), 0);
      if (s.count) {
        ASSERT_EQ(gdx_SetApproxPntsPerSeg(s.count), 0);
      }
    } else {
      ASSERT_EQ(gdx_SetApproxTolerance(s.tol), 0);
      ASSERT_EQ(gdx_SetApproxMethod(s.method), 0);
      if (s.count) {
        ASSERT_EQ(gdx_SetApproxNumPoints(s.count), 0);
      }
    }
    if (s.grid) {
      ASSERT_EQ(gdx_SetApproxBoundedSurfMode(1), 0);
    }
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
  }
  static Layout Read(MSG_ID st) {
    Layout l;
    l.status = st;
    const gdx_approx_ws *ws = gdx__approx_top;
    for (int i = 0; i < ws->count; i++) {
      l.pts.push_back({ws->points[i][0], ws->points[i][1], ws->points[i][2]});
      l.uv.push_back({ws->parms[i][0], ws->parms[i][1]});
    }
    for (int r = 0; r < ws->run_count; r++) l.runs.push_back(ws->run_ends[r]);
    l.edges = ws->edge_count;
    l.groups = ws->group_count;
    return l;
  }
  /* A stored copy of an unstored record. */
  MDA_PTR Stored(void *rec) {
    owned.erase(std::remove(owned.begin(), owned.end(), rec), owned.end());
    MDA_PTR p = 0;
    EXPECT_EQ(mda_CreatePointer(0, rec, &p), 0);
    return p;
  }
  /* The 4 x 3 plane through (1, 2, 3) with the normal (0, 0.6, 0.8). */
  MDA_PTR SlopedPlane() {
    return Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *p) {
      const double c[3] = {1, 2, 3}, a[3] = {0, 0.6, 0.8}, x[3] = {1, 0, 0};
      for (int i = 0; i < 3; i++) {
        p->center[i] = c[i];
        p->axis_vec[i] = a[i];
        p->ref_vec[i] = x[i];
      }
      p->u_parm = 4;
      p->v_parm = 3;
    });
  }
  /* An analytic record about the z axis through c. */
  template <typename R>
  MDA_PTR OnZ(DTF kind, const Pt &c, const std::function<void(R *)> &fill) {
    return Make<R>(kind, [](R *) {}, [&](R *r) {
      for (int i = 0; i < 3; i++) {
        r->center[i] = c[i];
        r->axis_vec[i] = i == 2;
        r->ref_vec[i] = i == 0;
      }
      fill(r);
    });
  }
  /* The cylinder of radius 2 and height 3 about the z axis. */
  MDA_PTR Cylinder() {
    return OnZ<gdx_cylinder>(GDX_CYLINDER, {0, 0, 0}, [](gdx_cylinder *s) {
      s->radius = 2;
      s->top_parm = 3;
    });
  }
  MDA_PTR Sphere(const Pt &c, double r) {
    return OnZ<gdx_sphere>(GDX_SPHERE, c, [=](gdx_sphere *s) { s->radius = r; });
  }
  MDA_PTR Torus(const Pt &c, double R, double r) {
    return OnZ<gdx_torus>(GDX_TORUS, c, [=](gdx_torus *s) {
      s->maj_radius = R;
      s->min_radius = r;
    });
  }
  /* The offset of a stored surface by d. */
  MDA_PTR OffsetSurf(MDA_PTR base, double d) {
    return Make<gdx_offset_surf>(GDX_OFFSET_SURF, [](gdx_offset_surf *) {}, [=](gdx_offset_surf *s) {
      s->off_distance = d;
      s->surface = base;
    });
  }
};

#endif
