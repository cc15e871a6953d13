/* Matrix application against closed forms. */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "geometry/gdx.h"

namespace {

/* Rotation by a about z, then translation (tx, ty, tz). */
void RotZ(double a, double tx, double ty, double tz, double m[12]) {
  double c = std::cos(a), s = std::sin(a);
  // Three rows of four, row by row: the rotation fills the first three columns and the translation
  // sits at indices 3, 7 and 11.
  double r[12] = {c, -s, 0, tx, s, c, 0, ty, 0, 0, 1, tz};
  for (int i = 0; i < 12; i++) m[i] = r[i];
}

struct Case {
  const char *what;
  int flags;
  double in[3];
  double out[3];
};

TEST(TransformPoints, ClosedFormsOfARigidMotion) {
  double m[12];
  // A quarter turn takes (x, y, z) to (-y, x, z), so (1, 2, 3) becomes (-2, 1, 3), and adding (10,
  // 20, 30) gives (8, 21, 33). The inverse cases run the same numbers backwards.
  RotZ(std::numbers::pi / 2, 10, 20, 30, m);
  const Case cases[] = {
      {"point: R p + t", 0, {1, 2, 3}, {8, 21, 33}},
      {"vector: R p", GDX_XFORM_VECTORS, {1, 2, 3}, {-2, 1, 3}},
      {"inverse point: R^T (p - t)", GDX_XFORM_INVERSE, {8, 21, 33}, {1, 2, 3}},
      {"inverse vector: R^T p", GDX_XFORM_INVERSE | GDX_XFORM_VECTORS, {-2, 1, 3}, {1, 2, 3}},
  };
  for (const Case &c : cases) {
    double out[3];
    EXPECT_EQ(gdx_TransformPoints(c.flags, 1, m, c.in, out), 0);
    // A tolerance is needed because the cosine of the rounded pi / 2 is not exactly zero.
    for (int i = 0; i < 3; i++) EXPECT_NEAR(out[i], c.out[i], 1e-12) << c.what << " [" << i << "]";
  }
}

TEST(TransformPoints, GeneralMatrixRowsAndTranslationColumn) {
  // All twelve entries differ, so a swapped row or column changes the result. The first row gives
  // 1 - 2 + 6 + 4 = 9.
  const double m[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const double p[3] = {1, -1, 2};
  double out[3];
  gdx_TransformPoints(0, 1, m, p, out);
  EXPECT_DOUBLE_EQ(out[0], 1 - 2 + 6 + 4);
  EXPECT_DOUBLE_EQ(out[1], 5 - 6 + 14 + 8);
  EXPECT_DOUBLE_EQ(out[2], 9 - 10 + 22 + 12);
}

TEST(TransformPoints, InPlaceOverManyPointsAndInverseRoundTrip) {
  double m[12];
  RotZ(0.7, -3, 4, 5, m);
  /* A tilt about x as well, so every rotation entry is used. */
  double c = std::cos(0.3), s = std::sin(0.3);
  double tilt[9] = {1, 0, 0, 0, c, -s, 0, s, c};
  double r[9];
  // Multiplies the tilt by the rotation part of m, whose rows are four apart. The product goes to
  // r first because m is still being read.
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      r[3 * i + j] = tilt[3 * i] * m[j] + tilt[3 * i + 1] * m[4 + j] + tilt[3 * i + 2] * m[8 + j];
  // Only the rotation is replaced; the translation column stays, so the motion remains rigid.
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m[4 * i + j] = r[3 * i + j];

  double pts[5][3], orig[5][3];
  // A copy is kept because the transformation overwrites pts.
  for (int i = 0; i < 5; i++)
    for (int k = 0; k < 3; k++) orig[i][k] = pts[i][k] = i * 1.5 - k * 0.25 + 1;
  // Input and output are the same array, so this works only if a point's three coordinates are
  // read before the first is written.
  gdx_TransformPoints(0, 5, m, &pts[0][0], &pts[0][0]);
  /* Distances are kept by a rigid motion. */
  double d0 = std::hypot(orig[4][0] - orig[0][0], orig[4][1] - orig[0][1], orig[4][2] - orig[0][2]);
  double d1 = std::hypot(pts[4][0] - pts[0][0], pts[4][1] - pts[0][1], pts[4][2] - pts[0][2]);
  EXPECT_NEAR(d0, d1, 1e-12);
  gdx_TransformPoints(GDX_XFORM_INVERSE, 5, m, &pts[0][0], &pts[0][0]);
  for (int i = 0; i < 5; i++)
    for (int k = 0; k < 3; k++) EXPECT_NEAR(pts[i][k], orig[i][k], 1e-12);
}

TEST(TransformPoints, NoPointsTouchesNothing) {
  // A translation by (1, 1, 1), so a point touched by mistake would change from 7 to 8.
  const double m[12] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};
  double p[3] = {7, 8, 9};
  EXPECT_EQ(gdx_TransformPoints(0, 0, m, p, p), 0);
  EXPECT_EQ(p[0], 7);
}

}  // namespace
