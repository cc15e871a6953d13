/*
** surface_fixture.h -- builders of every analytic and swept surface kind
** in a tilted frame, with their closed forms, and the surface
** approximation read back through gdx_LinearApprox: the iso-lines of a
** curve mesh (points with their (u, v)), or the rows of a grid.
*/
#ifndef ZV_GEOMETRY_APPROX_TESTS_SURFACE_FIXTURE_H
#define ZV_GEOMETRY_APPROX_TESTS_SURFACE_FIXTURE_H

#include <cstdlib>
#include <functional>

#include "approx_fixture.h"
#include "geometry/approx/gdx_approx.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

/* A surface's closed form at normalised (u, v). */
using Exact = std::function<V3(double, double)>;

/* One run of a surface approximation: its points and their (u, v). */
struct IsoLine {
  std::vector<V3> pts;
  std::vector<std::array<double, 2>> uv;
};

class SurfaceApproxTest : public ApproxTest {
 protected:
  /* A right-handed frame tilted against the axes: unit axis A, unit
  ** reference X, Y = A x X. */
  static constexpr V3 kA = {0.36, 0.48, 0.8}, kX = {0.8, -0.6, 0.0}, kC = {1.5, -2.0, 0.75};
  static V3 Y() {
    return {kA[1] * kX[2] - kA[2] * kX[1], kA[2] * kX[0] - kA[0] * kX[2], kA[0] * kX[1] - kA[1] * kX[0]};
  }
  /* c + a X + b Y + h A. */
  static V3 InFrame(double a, double b, double h) {
    const V3 y = Y();
    V3 p;
    for (int i = 0; i < 3; i++) p[i] = kC[i] + a * kX[i] + b * y[i] + h * kA[i];
    return p;
  }

  template <typename R>
  MDA_PTR Framed(DTF kind, const std::function<void(R *)> &fill) {
    return Make<R>(kind, [](R *) {}, [&](R *r) {
      for (int i = 0; i < 3; i++) {
        r->center[i] = kC[i];
        r->axis_vec[i] = kA[i];
        r->ref_vec[i] = kX[i];
      }
      fill(r);
    });
  }
  MDA_PTR Torus(double R, double r) {
    return Framed<gdx_torus>(GDX_TORUS, [=](gdx_torus *s) {
      s->maj_radius = R;
      s->min_radius = r;
    });
  }
  /* u round the tube, v (clockwise) round the axis. */
  static Exact TorusForm(double R, double r) {
    return [=](double u, double v) {
      const double a = 2 * kPi * u, b = 2 * kPi * v, w = R + r * std::cos(a);
      return InFrame(w * std::cos(b), -w * std::sin(b), r * std::sin(a));
    };
  }
  MDA_PTR Sphere(double r) {
    return Framed<gdx_sphere>(GDX_SPHERE, [=](gdx_sphere *s) { s->radius = r; });
  }
  static Exact SphereForm(double r) {
    return [=](double u, double v) {
      const double a = 2 * kPi * u, b = kPi * (v - 0.5);
      return InFrame(r * std::cos(b) * std::cos(a), r * std::cos(b) * std::sin(a), r * std::sin(b));
    };
  }
  MDA_PTR Cylinder(double r, double top) {
    return Framed<gdx_cylinder>(GDX_CYLINDER, [=](gdx_cylinder *s) {
      s->radius = r;
      s->top_parm = top;
    });
  }
  static Exact CylinderForm(double r, double top) {
    return [=](double u, double v) {
      const double a = 2 * kPi * u;
      return InFrame(r * std::cos(a), r * std::sin(a), v * top);
    };
  }
  MDA_PTR Cone(double r, double angle, double top) {
    return Framed<gdx_cone>(GDX_CONE, [=](gdx_cone *s) {
      s->radius = r;
      s->angle = angle;
      s->top_parm = top;
    });
  }
  static Exact ConeForm(double r, double angle, double top) {
    return [=](double u, double v) {
      const double a = 2 * kPi * u, w = r + v * top * std::tan(angle);
      return InFrame(w * std::cos(a), w * std::sin(a), v * top);
    };
  }
  MDA_PTR Plane(double up, double vp) {
    return Framed<gdx_plane>(GDX_PLANE, [=](gdx_plane *s) {
      s->u_parm = up;
      s->v_parm = vp;
    });
  }
  /* c + u up X + v vp (A x X). */
  static Exact PlaneForm(double up, double vp) {
    return [=](double u, double v) { return InFrame(u * up, v * vp, 0.0); };
  }
  static gdx_lin_approx_opts Opts(int method, double tol, int count = 0, int grid = 0) {
    gdx_lin_approx_opts o;
    gdx_DefaultLinearApproxOpts(0, &o);
    o.method = method;
    o.tolerance = tol;
    if (count) o.num_points = o.pnts_per_seg = count;
    o.mesh_flag = grid;
    o.want_parms = 1;
    return o;
  }

  /* gdx_LinearApprox of a surface into one unstored result; status out. */
  void *Result(MDA_PTR s, const gdx_lin_approx_opts &o, MSG_ID *st, int flags = 0) {
    int count = 0;
    gdx_lin_result *res = nullptr;
    const double tol = MODEL_SPACE_PNT_TOL;
    *st = gdx_LinearApprox(flags, &o, s, model, &count, &res);
    EXPECT_EQ(MODEL_SPACE_PNT_TOL, tol);
    EXPECT_EQ(gdx__approx_top, nullptr);
    if (*st) return nullptr;
    EXPECT_EQ(count, 1);
    void *rec = res[0].record;
    std::free(res);
    return rec;
  }
  static void Done(void *rec) { gdx__DiscardLinApproxRecord(rec); }

  /* The iso-lines of a curve mesh: each polyline with its parameter
  ** polyline. */
  static std::vector<IsoLine> Lines(const void *rec) {
    std::vector<IsoLine> out;
    const gdx_curve_mesh *m = (const gdx_curve_mesh *)rec;
    EXPECT_EQ(m->hdr.dtf, (DTF)GDX_CURVE_MESH);
    if (m->hdr.dtf != GDX_CURVE_MESH || !m->parm_curves) return out;
    for (int i = 0; i < m->num_surf_curves; i++) {
      IsoLine l;
      void *a, *b;
      EXPECT_EQ(mda_LockEntity(0, m->curves[i], &a), 0);
      EXPECT_EQ(mda_LockEntity(0, m->parm_curves[i], &b), 0);
      const gdx_polyline *p = (const gdx_polyline *)a, *q = (const gdx_polyline *)b;
      for (int k = 0; k < p->num_of_pnts; k++) {
        l.pts.push_back({p->points[k][0], p->points[k][1], p->points[k][2]});
        l.uv.push_back({q->points[k][0], q->points[k][1]});
      }
      mda_UnlockEntity(0, m->curves[i]);
      mda_UnlockEntity(0, m->parm_curves[i]);
      out.push_back(l);
    }
    return out;
  }

  /* The largest distance between the chords of a line and its exact
  ** iso-curve between each two neighbours (eight samples a chord). */
  static double ChordDeviation(const IsoLine &l, const Exact &S) {
    double worst = 0;
    for (size_t i = 0; i + 1 < l.pts.size(); i++)
      for (int k = 1; k < 8; k++) {
        const double f = k / 8.0;
        const V3 q = S(l.uv[i][0] + f * (l.uv[i + 1][0] - l.uv[i][0]),
                       l.uv[i][1] + f * (l.uv[i + 1][1] - l.uv[i][1]));
        worst = std::max(worst, SegDist(q, l.pts[i], l.pts[i + 1]));
      }
    return worst;
  }

  /* Every pair evaluates to its point (the library's evaluator) within
  ** tol; the largest miss. */
  static double PairMiss(MDA_PTR s, const std::vector<V3> &pts,
                         const std::vector<std::array<double, 2>> &uv) {
    double worst = 0;
    for (size_t i = 0; i < pts.size(); i++) {
      V3 p;
      EXPECT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, s, uv[i][0], uv[i][1], p.data()), 0);
      worst = std::max(worst, Dist(p, pts[i]));
    }
    return worst;
  }
};

#endif
