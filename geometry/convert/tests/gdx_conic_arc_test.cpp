/* The conic of a quadratic rational Bezier arc, recovered from arcs built
** from known conics: circles of several sweeps, ellipses, a parabola and
** hyperbolas, in a tilted plane.  Points of each arc lie on the recovered
** conic, its parameters run from P0 to P2 through the arc; degenerate
** triangles and shape values are INVALIDNURBCONIC with nothing written. */
#include "geometry/convert/gdx_convert.h"
#include "geometry/nurbs/tests/nurb_fixture.h"

namespace {

enum Kind { ELLIPSE, HYPERBOLA, PARABOLA };

/* A conic in a frame: centre (vertex) C, unit axes X, Y. */
struct Conic {
  Kind kind;
  Pt C, X, Y;
  double r1, r2; /* parabola: r1 = focal length */
  Pt At(double t) const {
    double a, b;
    switch (kind) {
      case ELLIPSE: a = r1 * std::cos(t), b = r2 * std::sin(t); break;
      case HYPERBOLA: a = r1 * std::cosh(t), b = r2 * std::sinh(t); break;
      default: a = r1 * t * t, b = 2 * r1 * t; break;
    }
    return {C[0] + a * X[0] + b * Y[0], C[1] + a * X[1] + b * Y[1], C[2] + a * X[2] + b * Y[2]};
  }
  /* The tangent's direction at t (unscaled). */
  Pt Dir(double t) const {
    double a, b;
    switch (kind) {
      case ELLIPSE: a = -r1 * std::sin(t), b = r2 * std::cos(t); break;
      case HYPERBOLA: a = r1 * std::sinh(t), b = r2 * std::cosh(t); break;
      default: a = 2 * r1 * t, b = 2 * r1; break;
    }
    return {a * X[0] + b * Y[0], a * X[1] + b * Y[1], a * X[2] + b * Y[2]};
  }
};

/* The Bezier arc of the conic from t0 to t1: P1 where the end tangents
** meet, and its shape value. */
struct Arc {
  Pt P0, P1, P2;
  double s;
};

Arc MakeArc(const Conic &c, double t0, double t1) {
  Arc a;
  a.P0 = c.At(t0);
  a.P2 = c.At(t1);
  const Pt d0 = c.Dir(t0), d2 = c.Dir(t1);
  /* P0 + x d0 = P2 + y d2, least squares in the plane. */
  const double A = d0[0] * d0[0] + d0[1] * d0[1] + d0[2] * d0[2];
  const double B = -(d0[0] * d2[0] + d0[1] * d2[1] + d0[2] * d2[2]);
  const double D = d2[0] * d2[0] + d2[1] * d2[1] + d2[2] * d2[2];
  Pt r{a.P2[0] - a.P0[0], a.P2[1] - a.P0[1], a.P2[2] - a.P0[2]};
  const double e = r[0] * d0[0] + r[1] * d0[1] + r[2] * d0[2];
  const double f = -(r[0] * d2[0] + r[1] * d2[1] + r[2] * d2[2]);
  const double x = (e * D - B * f) / (A * D - B * B);
  for (int i = 0; i < 3; i++) a.P1[i] = a.P0[i] + x * d0[i];
  const double h = 0.5 * (t1 - t0);
  const double w = c.kind == ELLIPSE ? std::cos(h) : c.kind == HYPERBOLA ? std::cosh(h) : 1.0;
  a.s = c.kind == PARABOLA ? 0.25 : 1.0 / (4.0 * w * w);
  return a;
}

/* Point of the rational arc at u (weights 1, w, 1). */
Pt ArcAt(const Arc &a, double u) {
  const double w = 1.0 / (2.0 * std::sqrt(a.s));
  const double b0 = (1 - u) * (1 - u), b1 = 2 * u * (1 - u) * w, b2 = u * u, den = b0 + b1 + b2;
  Pt p;
  for (int i = 0; i < 3; i++) p[i] = (b0 * a.P0[i] + b1 * a.P1[i] + b2 * a.P2[i]) / den;
  return p;
}

double Dot(const Pt &a, const Pt &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/* A tilted orthonormal frame. */
void Frame(Pt &X, Pt &Y) {
  X = {0.6, 0.0, 0.8};
  Y = {0.0, 1.0, 0.0};
  const double c = std::cos(0.7), s = std::sin(0.7);
  Pt x2, y2;
  for (int i = 0; i < 3; i++) {
    x2[i] = c * X[i] + s * Y[i];
    y2[i] = -s * X[i] + c * Y[i];
  }
  X = x2;
  Y = y2;
}

TEST_F(GeoTest, ConicOfBezierArcRecoversKnownConics) {
  Pt X, Y;
  Frame(X, Y);
  const Pt C{3.0, -2.0, 1.5};
  struct Row {
    std::string what;
    Conic conic;
    double t0, t1;
  };
  std::vector<Row> rows;
  for (double sweep : {0.1, 0.8, 1.6, 2.5, 3.0})
    rows.push_back({"circle, sweep " + std::to_string(sweep), {ELLIPSE, C, X, Y, 4.0, 4.0}, 0.4, 0.4 + sweep});
  rows.push_back({"ellipse", {ELLIPSE, C, X, Y, 5.0, 2.0}, 0.3, 1.9});
  rows.push_back({"ellipse across the axis", {ELLIPSE, C, X, Y, 2.0, 7.0}, -0.6, 0.9});
  rows.push_back({"ellipse, radii 10 % apart", {ELLIPSE, C, X, Y, 3.3, 3.0}, 2.0, 4.5});
  rows.push_back({"parabola", {PARABOLA, C, X, Y, 0.75, 0.0}, -1.2, 0.8});
  rows.push_back({"hyperbola", {HYPERBOLA, C, X, Y, 2.0, 1.0}, -0.5, 0.7});
  rows.push_back({"hyperbola, short arc", {HYPERBOLA, C, X, Y, 1.0, 3.0}, 0.2, 0.3});
  rows.push_back({"hyperbola, long arc", {HYPERBOLA, C, X, Y, 4.0, 2.5}, -1.5, 1.2});

  for (const Row &row : rows) {
    const Arc arc = MakeArc(row.conic, row.t0, row.t1);
    double cen[3], a1[3], a2[3], r1, r2, t0, t1;
    ASSERT_EQ(gdx__ConicFromBezierArc(arc.P0.data(), arc.P1.data(), arc.P2.data(), arc.s, cen, a1, a2, &r1, &r2,
                                      &t0, &t1),
              0)
        << row.what;
    const Kind kind = arc.s == 0.25 ? PARABOLA : arc.s > 0.25 ? ELLIPSE : HYPERBOLA;
    const Conic got{kind, {cen[0], cen[1], cen[2]}, {a1[0], a1[1], a1[2]}, {a2[0], a2[1], a2[2]}, r1, r2};
    const bool circle = row.conic.kind == ELLIPSE && row.conic.r1 == row.conic.r2;
    const double size = std::max(row.conic.r1, 1.0), tol = circle ? 1e-6 * row.conic.r1 : 1e-12 * size;
    EXPECT_LT(t0, t1) << row.what;
    EXPECT_LE(NurbTest::Dist(got.At(t0), arc.P0), tol) << row.what << ": start";
    EXPECT_LE(NurbTest::Dist(got.At(t1), arc.P2), tol) << row.what << ": end";
    if (kind == ELLIPSE) {
      EXPECT_GE(t0, 0.0);
      EXPECT_LT(t0, 2 * kPi);
    }
    if (kind == PARABOLA) {
      EXPECT_NEAR(r1, row.conic.r1, 1e-12 * size) << "focal length";
    } else if (!circle) {
      /* The centre of a short arc lies far from it: its rounding grows. */
      EXPECT_NEAR(std::max(r1, r2), std::max(row.conic.r1, row.conic.r2), 1e-9 * size) << row.what;
      EXPECT_NEAR(std::min(r1, r2), std::min(row.conic.r1, row.conic.r2), 1e-9 * size) << row.what;
      for (int i = 0; i < 3; i++) EXPECT_NEAR(cen[i], C[i], 1e-9 * size) << row.what;
    } else {
      EXPECT_NEAR(r1, 4.0, 1e-6) << row.what;
      EXPECT_NEAR(r2, 4.0, 1e-6) << row.what;
    }
    /* The arc's points lie on the conic, between the two parameters. */
    double worst = 0.0;
    for (double u : NurbTest::Sweep(0, 1, 41)) {
      const Pt q = ArcAt(arc, u);
      const Pt d{q[0] - cen[0], q[1] - cen[1], q[2] - cen[2]};
      const double x = Dot(d, got.X), y = Dot(d, got.Y);
      double t;
      switch (kind) {
        case ELLIPSE: t = std::atan2(y / r2, x / r1); break;
        case HYPERBOLA: t = std::asinh(y / r2); break;
        default: t = y / (2 * r1); break;
      }
      if (kind == ELLIPSE)
        while (t < t0 - 1e-9) t += 2 * kPi;
      EXPECT_GE(t, t0 - 1e-9) << row.what << ", u = " << u;
      EXPECT_LE(t, t1 + 1e-9) << row.what << ", u = " << u;
      worst = std::max(worst, NurbTest::Dist(got.At(t), q));
    }
    EXPECT_LE(worst, tol) << row.what;
  }
}

TEST_F(GeoTest, ConicOfBezierArcRefusesDegenerateInput) {
  const double A[3] = {0, 0, 0}, B[3] = {1, 1, 0}, C[3] = {2, 0, 0};
  const double L1[3] = {1, 0, 0}, L2[3] = {3, 0, 0}, nan3[3] = {NAN, 0, 0};
  struct Row {
    const char *what;
    const double *p0, *p1, *p2;
    double s;
  } rows[] = {
      {"coincident P0 and P1", A, A, C, 0.3},
      {"coincident P1 and P2", A, C, C, 0.3},
      {"collinear", A, L1, L2, 0.3},
      {"collinear, P1 between", A, L1, C, 0.25},
      {"shape value 0", A, B, C, 0.0},
      {"negative shape value", A, B, C, -0.5},
      {"NaN shape value", A, B, C, NAN},
      {"infinite shape value", A, B, C, INFINITY},
      {"NaN point", nan3, B, C, 0.3},
  };
  const int32_t pending = msg_PendingCount();
  for (const Row &r : rows) {
    double c[3] = {7, 7, 7}, a1[3] = {7, 7, 7}, a2[3] = {7, 7, 7}, r1 = 7, r2 = 7, t0 = 7, t1 = 7;
    EXPECT_EQ(gdx__ConicFromBezierArc(r.p0, r.p1, r.p2, r.s, c, a1, a2, &r1, &r2, &t0, &t1), GDX_INVALIDNURBCONIC)
        << r.what;
    EXPECT_EQ(c[0] + a1[1] + a2[2] + r1 + r2 + t0 + t1, 49) << r.what << ": nothing written";
  }
  EXPECT_EQ(msg_PendingCount(), pending) << "returned without a message";
}

}  // namespace
