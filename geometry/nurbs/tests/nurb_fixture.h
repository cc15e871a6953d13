/*
** nurb_fixture.h -- the curve tests' GDX model with builders for NURB
** curves and surfaces
** and parametric splines (unstored records, freed after each test),
** random curves, evaluation of every kind the NURB tests compare, and
** byte snapshots of records.
*/
#ifndef ZV_GEOMETRY_NURBS_TESTS_NURB_FIXTURE_H
#define ZV_GEOMETRY_NURBS_TESTS_NURB_FIXTURE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geometry/curves/tests/curve_fixture.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

using Pt = std::array<double, 3>;

class NurbTest : public CurveTest {
 protected:
  std::vector<void *> owned;

  void TearDown() override {
    for (void *r : owned) gdx__FreeRecord(r);
    owned.clear();
    CurveTest::TearDown();
  }
  template <typename R>
  R *Own(R *r) {
    if (r) owned.push_back(r);
    return r;
  }
  template <typename R>
  R *Own(void *r) {
    return Own((R *)r);
  }

  /* ctrl: homogeneous (w x, w y, w z, w) per point. */
  gdx_nurb_curve *Curve(int p, const std::vector<double> &knots, const std::vector<double> &ctrl,
                        bool rational = false) {
    gdx_nurb_curve *c = nullptr;
    const int n = (int)ctrl.size() / 4;
    EXPECT_EQ(gdx__NewNurbCurve(model, p, n, &c), 0);
    if (!c) return nullptr;
    EXPECT_EQ((size_t)c->num_of_knots, knots.size());
    std::copy(knots.begin(), knots.end(), c->knots);
    std::copy(ctrl.begin(), ctrl.end(), c->ctrl_pts);
    c->rational = rational;
    c->bounds[0] = knots[p];
    c->bounds[1] = knots[n];
    return Own(c);
  }

  /* ctrl: nv rows of nu homogeneous points. */
  gdx_nurb_surf *Surf(int pu, int pv, const std::vector<double> &uk, const std::vector<double> &vk,
                      const std::vector<double> &ctrl, bool rational = false) {
    const int nu = (int)uk.size() - pu - 1, nv = (int)vk.size() - pv - 1;
    gdx_nurb_surf *s = nullptr;
    EXPECT_EQ(gdx__NewNurbSurf(model, pu, pv, nu, nv, &s), 0);
    if (!s) return nullptr;
    EXPECT_EQ(ctrl.size(), (size_t)4 * nu * nv);
    std::copy(uk.begin(), uk.end(), s->u_knots);
    std::copy(vk.begin(), vk.end(), s->v_knots);
    for (int j = 0; j < nv; j++)
      std::copy(ctrl.begin() + 4 * (size_t)nu * j, ctrl.begin() + 4 * (size_t)nu * (j + 1), s->ctrl_pts[j]);
    s->rational = rational;
    s->u_bounds[0] = uk[pu];
    s->u_bounds[1] = uk[nu];
    s->v_bounds[0] = vk[pv];
    s->v_bounds[1] = vk[nv];
    return Own(s);
  }

  /* coefs[j]: 3 x (degree + 1) values, x then y then z. */
  gdx_spline_curve *SplineRec(int p, const std::vector<double> &bp, const std::vector<std::vector<double>> &coefs) {
    gdx_spline_curve *s = nullptr;
    EXPECT_EQ(gdx__NewSplineCurve(model, p, (int)coefs.size(), &s), 0);
    if (!s) return nullptr;
    std::copy(bp.begin(), bp.end(), s->t);
    for (size_t j = 0; j < coefs.size(); j++) std::copy(coefs[j].begin(), coefs[j].end(), s->xyz_coefs[j]);
    return Own(s);
  }

  /* The bicubic polynomial sum coef(a, b, d) u^a v^b (per coordinate d)
  ** cut at the breakpoints, each patch re-expanded about its first
  ** breakpoints. */
  gdx_spline_surf *PolySplineSurf(const std::function<double(int, int, int)> &coef,
                                  const std::vector<double> &ub, const std::vector<double> &vb) {
    gdx_spline_surf *s = nullptr;
    EXPECT_EQ(gdx__NewSplineSurf(model, 3, 3, (int)ub.size() - 1, (int)vb.size() - 1, &s), 0);
    if (!s) return nullptr;
    std::copy(ub.begin(), ub.end(), s->ubrkpt);
    std::copy(vb.begin(), vb.end(), s->vbrkpt);
    const double binom[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
    for (int i = 0; i + 1 < (int)ub.size(); i++)
      for (int j = 0; j + 1 < (int)vb.size(); j++)
        for (int a = 0; a < 4; a++)
          for (int b = 0; b < 4; b++)
            for (int d = 0; d < 3; d++) {
              /* The coefficient of (u - u_i)^a (v - v_j)^b. */
              double sum = 0;
              for (int A = a; A < 4; A++)
                for (int B = b; B < 4; B++)
                  sum += coef(A, B, d) * binom[A][a] * std::pow(ub[i], A - a) * binom[B][b] *
                         std::pow(vb[j], B - b);
              s->poly_surf[i][j].patches[b][a][d] = sum;
            }
    return Own(s);
  }

  /* A spline surface with random coefficients. */
  gdx_spline_surf *RandomSplineSurf(std::mt19937 &g, int pu, int pv, const std::vector<double> &ub,
                                    const std::vector<double> &vb) {
    gdx_spline_surf *s = nullptr;
    EXPECT_EQ(gdx__NewSplineSurf(model, pu, pv, (int)ub.size() - 1, (int)vb.size() - 1, &s), 0);
    if (!s) return nullptr;
    std::copy(ub.begin(), ub.end(), s->ubrkpt);
    std::copy(vb.begin(), vb.end(), s->vbrkpt);
    std::uniform_real_distribution<double> x(-3, 3);
    for (int i = 0; i < s->nusegs; i++)
      for (int j = 0; j < s->nvsegs; j++)
        for (int b = 0; b <= pv; b++)
          for (int a = 0; a <= pu; a++)
            for (int d = 0; d < 3; d++) s->poly_surf[i][j].patches[b][a][d] = x(g);
    return Own(s);
  }

 public:
  /* Knots of n points of degree p over [a, b]: clamped or not, interior
  ** runs of multiplicity up to rep. */
  static std::vector<double> RandomKnots(std::mt19937 &g, int n, int p, bool clamped, int rep,
                                         double a = 0.0, double b = 1.0) {
    const int m = n + p + 1;
    std::uniform_real_distribution<double> u(0.03, 0.97);
    std::uniform_int_distribution<int> mult(1, rep);
    std::vector<double> k, v;
    const int inner = clamped ? m - 2 * (p + 1) : m;
    while ((int)v.size() < inner) {
      const double x = a + (b - a) * u(g);
      for (int r = mult(g); r > 0 && (int)v.size() < inner; r--) v.push_back(x);
    }
    std::sort(v.begin(), v.end());
    if (!clamped) {
      v.front() = a - 0.25;
      v.back() = b + 0.25;
      return v;
    }
    k.assign(p + 1, a);
    k.insert(k.end(), v.begin(), v.end());
    k.insert(k.end(), p + 1, b);
    return k;
  }

 protected:
  gdx_nurb_curve *RandomCurve(std::mt19937 &g, int p, int n, bool clamped, bool rational, int rep = 1) {
    std::vector<double> knots;
    do {
      knots = RandomKnots(g, n, p, clamped, rep);
    } while (!(knots[p] < knots[n]));
    std::uniform_real_distribution<double> x(-10, 10), w(0.4, 2.5);
    std::vector<double> ctrl;
    for (int i = 0; i < n; i++) {
      const double wi = rational ? w(g) : 1.0;
      for (int d = 0; d < 3; d++) ctrl.push_back(wi * x(g));
      ctrl.push_back(wi);
    }
    return Curve(p, knots, ctrl, rational);
  }

  /* The full circle of radius r about (cx, cy, z): rational quadratic,
  ** nine points, range [0, 4]. */
  gdx_nurb_curve *Circle(double r, double cx = 0, double cy = 0, double z = 0) {
    const double h = std::sqrt(0.5);
    const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    std::vector<double> ctrl;
    for (int i = 0; i < 9; i++) {
      const double w = i % 2 ? h : 1.0;
      ctrl.insert(ctrl.end(), {w * (cx + r * xy[i][0]), w * (cy + r * xy[i][1]), w * z, w});
    }
    return Curve(2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}, ctrl, true);
  }

  /* An octant of the sphere of radius r: quarter circles in both
  ** directions, rational biquadratic. */
  gdx_nurb_surf *SphereOctant(double r) {
    const double h = std::sqrt(0.5);
    const double arc[3][3] = {{1, 0, 1}, {1, 1, h}, {0, 1, 1}}; /* x, y, w of a quarter circle */
    std::vector<double> ctrl;
    for (int j = 0; j < 3; j++)     /* v: from the equator to the pole */
      for (int i = 0; i < 3; i++) { /* u: around */
        const double cu = arc[i][0], su = arc[i][1], wu = arc[i][2];
        const double cv = arc[j][0], sv = arc[j][1], wv = arc[j][2];
        const double w = wu * wv;
        ctrl.insert(ctrl.end(), {w * r * cu * cv, w * r * su * cv, w * r * sv, w});
      }
    return Surf(2, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, ctrl, true);
  }

  /* Surfaces of revolution built through the library's builder.
  ** A semicircle of radius r in the xz-plane from (0, 0, -r) to (0, 0, r)
  ** through (r, 0, 0), shifted by c. */
  gdx_nurb_curve *Semicircle(double r, const Pt &c = {0, 0, 0}) {
    const double h = std::sqrt(0.5);
    const double P[5][3] = {{0, 0, -r}, {r, 0, -r}, {r, 0, 0}, {r, 0, r}, {0, 0, r}};
    std::vector<double> ctrl;
    for (int i = 0; i < 5; i++) {
      const double w = i % 2 ? h : 1.0;
      ctrl.insert(ctrl.end(), {w * (P[i][0] + c[0]), w * (P[i][1] + c[1]), w * (P[i][2] + c[2]), w});
    }
    return Curve(2, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, ctrl, true);
  }
  /* The profile turned about the z axis through c from a0 to a1. */
  gdx_nurb_surf *Revolve(const gdx_nurb_curve *profile, double a0, double a1, const Pt &c = {0, 0, 0},
                         int flags = 0) {
    void *out = nullptr;
    const double axis[3] = {0, 0, 1};
    EXPECT_EQ(gdx__RevNurbSurfFromProfile(flags, model, c.data(), axis, profile, a0, a1, &out), 0);
    return Own<gdx_nurb_surf>(out);
  }
  gdx_nurb_surf *Sphere(double r, const Pt &c = {0, 0, 0}) {
    gdx_nurb_surf *s = Revolve(Semicircle(r, c), 0, 2 * kPi, c);
    if (s) s->type = 4;
    return s;
  }
  /* A cylinder of radius r and height h about z, the line along u. */
  gdx_nurb_surf *Cylinder(double r, double h, double knot_end = 1.0) {
    gdx_nurb_curve *line = Curve(1, {0, 0, knot_end, knot_end}, {r, 0, 0, 1, r, 0, h, 1});
    gdx_nurb_surf *s = Revolve(line, 0, 2 * kPi);
    if (s) s->type = 2;
    return s;
  }
  gdx_nurb_surf *RandomSurf(std::mt19937 &g, int pu, int pv, int nu, int nv, bool clamped, bool rational) {
    std::vector<double> uk, vk;
    /* Interior knots up to twice, never above the degree. */
    do uk = RandomKnots(g, nu, pu, clamped, std::min(2, pu));
    while (!(uk[pu] < uk[nu]));
    do vk = RandomKnots(g, nv, pv, clamped, std::min(2, pv));
    while (!(vk[pv] < vk[nv]));
    std::uniform_real_distribution<double> x(-5, 5), w(0.5, 2.0);
    std::vector<double> ctrl;
    for (int i = 0; i < nu * nv; i++) {
      const double wi = rational ? w(g) : 1.0;
      for (int d = 0; d < 3; d++) ctrl.push_back(wi * x(g));
      ctrl.push_back(wi);
    }
    return Surf(pu, pv, uk, vk, ctrl, rational);
  }

 public:
  static Pt At(const gdx_nurb_curve *c, double t) {
    gdx_point d[1] = {{NAN, NAN, NAN}};
    EXPECT_EQ(gdx__EvalNurbCurveDerivs(0, c, t, 0, d), 0) << "t = " << t;
    return {d[0][0], d[0][1], d[0][2]};
  }
  static Pt SplineAt(const gdx_spline_curve *s, double t) {
    gdx_point d[1] = {{NAN, NAN, NAN}};
    EXPECT_EQ(gdx__EvalSplineCurveDerivs(0, s, t, 0, d), 0) << "t = " << t;
    return {d[0][0], d[0][1], d[0][2]};
  }
  /* A surface point: the tensor product of the two bases over the
  ** homogeneous points. */
  static Pt SurfAt(const gdx_nurb_surf *s, double u, double v) {
    const int pu = s->u_degree, pv = s->v_degree;
    const int iu = gdx__FindKnotSpan(0, s->u_knots, s->num_of_u_knots, pu + 1, u);
    const int iv = gdx__FindKnotSpan(0, s->v_knots, s->num_of_v_knots, pv + 1, v);
    double Nu[GDX__MAX_ORDER], Nv[GDX__MAX_ORDER], h[4] = {0, 0, 0, 0};
    gdx__EvalBasisDerivs(s->u_knots, iu, pu, u, 0, Nu);
    gdx__EvalBasisDerivs(s->v_knots, iv, pv, v, 0, Nv);
    for (int b = 0; b <= pv; b++)
      for (int a = 0; a <= pu; a++) {
        const double *q = s->ctrl_pts[iv - pv + b] + 4 * (iu - pu + a);
        for (int d = 0; d < 4; d++) h[d] += Nu[a] * Nv[b] * q[d];
      }
    const double w = s->rational ? h[3] : 1.0;
    return {h[0] / w, h[1] / w, h[2] / w};
  }
  static Pt SplineSurfAt(const gdx_spline_surf *s, double u, double v) {
    int i = 0, j = 0;
    while (i + 1 < s->nusegs && u >= s->ubrkpt[i + 1]) i++;
    while (j + 1 < s->nvsegs && v >= s->vbrkpt[j + 1]) j++;
    const double du = u - s->ubrkpt[i], dv = v - s->vbrkpt[j];
    Pt out{0, 0, 0};
    double pb = 1.0;
    for (int b = 0; b < s->v_order; b++, pb *= dv) {
      double pa = 1.0;
      for (int a = 0; a < s->u_order; a++, pa *= du)
        for (int d = 0; d < 3; d++) out[d] += s->poly_surf[i][j].patches[b][a][d] * pa * pb;
    }
    return out;
  }
  static double Dist(const Pt &a, const Pt &b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }
  /* Size of a curve: the largest control-point coordinate. */
  static double Size(const gdx_nurb_curve *c) {
    double s = 1.0;
    for (int i = 0; i < c->num_of_ctrl_pts; i++) {
      double q[3];
      gdx__NurbCtrlPnt3D(c, i, q);
      for (double x : q) s = std::max(s, std::fabs(x));
    }
    return s;
  }
  static std::vector<double> Knots(const gdx_nurb_curve *c) {
    return std::vector<double>(c->knots, c->knots + c->num_of_knots);
  }
  static std::vector<double> Ctrl(const gdx_nurb_curve *c) {
    return std::vector<double>(c->ctrl_pts, c->ctrl_pts + 4 * c->num_of_ctrl_pts);
  }
  /* Multiplicity of the knot value v. */
  static int Mult(const double *U, int m, double v) { return (int)std::count(U, U + m, v); }

  /* n evenly spaced parameters over [a, b], the ends included. */
  static std::vector<double> Sweep(double a, double b, int n = 101) {
    std::vector<double> t;
    for (int i = 0; i < n; i++) t.push_back(i == n - 1 ? b : a + (b - a) * i / (n - 1));
    return t;
  }
};

/* The bytes of a record and of its arrays, to show a failed operation
** left it as it was. */
struct Snapshot {
  std::vector<unsigned char> head;
  std::vector<std::vector<unsigned char>> arrays;
  static std::vector<unsigned char> Bytes(const void *p, size_t n) {
    const unsigned char *b = (const unsigned char *)p;
    return std::vector<unsigned char>(b, b + n);
  }
  static Snapshot Of(const gdx_nurb_curve *c) {
    Snapshot s;
    s.head = Bytes(c, sizeof *c);
    if (c->knots && c->num_of_knots > 0 && c->num_of_knots < 100000)
      s.arrays.push_back(Bytes(c->knots, sizeof(double) * (c->num_of_knots)));
    if (c->ctrl_pts && c->num_of_ctrl_pts > 0 && c->num_of_ctrl_pts < 100000)
      s.arrays.push_back(Bytes(c->ctrl_pts, sizeof(double) * (4 * c->num_of_ctrl_pts)));
    return s;
  }
  static Snapshot Of(const gdx_nurb_surf *c) {
    Snapshot s;
    s.head = Bytes(c, sizeof *c);
    s.arrays.push_back(Bytes(c->u_knots, sizeof(double) * (c->num_of_u_knots)));
    s.arrays.push_back(Bytes(c->v_knots, sizeof(double) * (c->num_of_v_knots)));
    for (int j = 0; j < c->num_of_v_ctrl_pts; j++)
      s.arrays.push_back(Bytes(c->ctrl_pts[j], sizeof(double) * (4 * c->num_of_u_ctrl_pts)));
    return s;
  }
  static Snapshot Of(const gdx_spline_curve *c) {
    Snapshot s;
    s.head = Bytes(c, sizeof *c);
    s.arrays.push_back(Bytes(c->t, sizeof(double) * (c->nsegs + 1)));
    for (int j = 0; j < c->nsegs; j++) s.arrays.push_back(Bytes(c->xyz_coefs[j], sizeof(double) * (3 * c->order)));
    return s;
  }
  static Snapshot Of(const gdx_spline_surf *c) {
    Snapshot s;
    s.head = Bytes(c, sizeof *c);
    s.arrays.push_back(Bytes(c->ubrkpt, sizeof(double) * (c->nusegs + 1)));
    s.arrays.push_back(Bytes(c->vbrkpt, sizeof(double) * (c->nvsegs + 1)));
    for (int i = 0; i < c->nusegs; i++)
      for (int j = 0; j < c->nvsegs; j++)
        for (int b = 0; b < c->v_order; b++)
          s.arrays.push_back(Bytes(&c->poly_surf[i][j].patches[b][0][0], sizeof(double) * 3 * c->u_order));
    return s;
  }
  bool operator==(const Snapshot &o) const { return head == o.head && arrays == o.arrays; }
};

#endif
