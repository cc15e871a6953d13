// The shared numeric and text routines: angle normalising (also of angles
// that would make a turn-by-turn loop run for ever), the ellipse's angles,
// the safe reciprocal, the Hermite basis and the text helpers.
#include "ndf/ndf_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

using std::numbers::pi;

TEST(NdfUtil, NormalisingAngles) {
  struct Case {
    double angle, low, high, want;
  };
  const Case degrees[] = {
      {270, -180, 180, -90}, {-180, -180, 180, 180}, {180, -180, 180, 180},
      {540, -180, 180, 180}, {-540, -180, 180, 180}, {0, 0, 360, 360}, {359, 0, 360, 359},
      {3600.5, -180, 180, 0.5}, {-7199.5, -180, 180, 0.5},
  };
  for (const Case &c : degrees)
    EXPECT_NEAR(ndf_NormaliseDegrees(c.angle, c.low, c.high), c.want, 1e-9) << c.angle;
  EXPECT_NEAR(ndf_NormaliseRadians(3 * pi, -pi, pi), pi, 1e-12);
  EXPECT_NEAR(ndf_NormaliseRadians(-pi, -pi, pi), pi, 1e-12);
  // Far away or not finite: an answer at once.
  double far = ndf_NormaliseDegrees(1e300, -180, 180);
  EXPECT_TRUE(far > -180 && far <= 180) << far;
  EXPECT_TRUE(std::isinf(ndf_NormaliseDegrees(INFINITY, -180, 180)));
  EXPECT_TRUE(std::isnan(ndf_NormaliseRadians(NAN, -pi, pi)));
}

TEST(NdfUtil, EllipseAngles) {
  EXPECT_NEAR(ndf_DegToRad(180), pi, 1e-15);
  EXPECT_NEAR(ndf_RadToDeg(pi / 2), 90, 1e-12);
  // The eccentric angle of a point of the ellipse x = a cos e, y = b sin e
  // at polar angle atan2(y, x) is e again; the polar angle inverts it.
  const double a = 15, b = 7.5;
  for (double e : {-170.0, -90.0, -30.0, 0.0, 10.0, 45.0, 90.0, 135.0, 179.0}) {
    double x = a * cos(ndf_DegToRad(e)), y = b * sin(ndf_DegToRad(e));
    double polar = ndf_RadToDeg(atan2(y, x));
    EXPECT_NEAR(ndf_EccentricAngle(polar, a, b), e, 1e-9) << e;
    EXPECT_NEAR(ndf_PolarAngle(e, a, b), polar, 1e-9) << e;
  }
  // A degenerate ellipse gives directions, not 0/0.
  EXPECT_EQ(ndf_EccentricAngle(30, 2, 0), 90);
  EXPECT_EQ(ndf_EccentricAngle(-30, 2, 0), -90);
  EXPECT_EQ(ndf_EccentricAngle(0, 2, 0), 0);
  EXPECT_EQ(ndf_PolarAngle(30, 0, 0), 0);
}

TEST(NdfUtil, SafeReciprocal) {
  struct Case {
    double x, want;
  };
  const Case cases[] = {{2, 0.5}, {-4, -0.25}, {0, 1e37}, {-0.0, 1e37}, {1e-38, 1e37},
                        {-1e-38, -1e37}, {1e-37, 1e37}, {-1e-37, -1e37}};
  for (const Case &c : cases) EXPECT_DOUBLE_EQ(ndf_SafeReciprocal(c.x), c.want) << c.x;
}

TEST(NdfUtil, HermiteBasis) {
  EXPECT_EQ(ndf_HermiteH00(0), 1);
  EXPECT_EQ(ndf_HermiteH01(1), 1);
  EXPECT_EQ(ndf_HermiteH10(0), 0);
  EXPECT_EQ(ndf_HermiteH11(1), 0);
  for (double t = 0; t <= 1.0001; t += 0.05) {
    EXPECT_NEAR(ndf_HermiteH00(t) + ndf_HermiteH01(t), 1.0, 1e-12);
    // The curve through (0,0) and (1,1) with unit tangents is the line.
    EXPECT_NEAR(ndf_HermiteH01(t) + ndf_HermiteH10(t) + ndf_HermiteH11(t), t, 1e-12);
  }
}

TEST(NdfUtil, TextHelpers) {
  for (long t : {1500L, 1510L, 1520L, 1530L, 1540L, 1550L, 1560L}) EXPECT_EQ(ndf_IsTextItemType(t), 1);
  for (long t : {1400L, 1501L, 0L, -1500L}) EXPECT_EQ(ndf_IsTextItemType(t), 0);
  EXPECT_EQ(ndf_TrimLength("AB C   "), 4u);
  EXPECT_EQ(ndf_TrimLength("    "), 0u);
  EXPECT_EQ(ndf_TrimLength(""), 0u);
  char s[] = "layer_7 \xe4x";
  ndf_UpperCaseN(s, 5);
  EXPECT_STREQ(s, "LAYER_7 \xe4x");
  ndf_UpperCase(s);
  EXPECT_STREQ(s, "LAYER_7 \xe4X");
}

}  // namespace
