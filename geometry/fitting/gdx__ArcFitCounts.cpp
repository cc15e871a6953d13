/*
** gdx__ArcFitCounts.cpp -- how many samples and control points a fit of
** a circular arc of degree 2, 3 or 4 needs within a tolerance: tables
** over seven tolerances (0.01 down to 1e-8) and five sweeps (30, 90, 180,
** 270 and 360 degrees), blended linearly in the tolerance and in the
** sweep between the entries around the request.
**
** The blend is rounded up after taking 1e-9 off, so an entry asked for
** at its own corner comes back exactly and a request between corners
** never gets fewer than its blend (truncation would give 19 for a blend
** of 19.999999 and under-count between corners).  Then the control points
** are at least degree + 1 and the samples at least control points + 5.
*/
#include <cmath>
#include <numbers>

#include "geometry/fitting/gdx_fitting.h"

namespace {

struct Entry {
  short samples, ctrl;
};

/* [degree - 2][tolerance row][sweep column] */
const Entry kArcFit[3][7][5] = {
    {{{8, 3}, {9, 4}, {10, 5}, {14, 7}, {16, 8}},
     {{8, 3}, {10, 5}, {13, 7}, {20, 10}, {22, 12}},
     {{9, 4}, {13, 7}, {20, 11}, {30, 16}, {38, 20}},
     {{10, 5}, {17, 10}, {31, 17}, {45, 25}, {59, 32}},
     {{12, 7}, {34, 16}, {57, 28}, {80, 41}, {105, 53}},
     {{20, 10}, {55, 26}, {88, 49}, {135, 72}, {190, 94}},
     {{32, 16}, {80, 43}, {165, 85}, {230, 125}, {300, 165}}},
    {{{9, 4}, {9, 4}, {10, 5}, {14, 7}, {15, 8}},
     {{9, 4}, {10, 5}, {13, 7}, {16, 9}, {22, 11}},
     {{9, 4}, {13, 7}, {20, 11}, {25, 13}, {30, 16}},
     {{10, 5}, {17, 9}, {30, 14}, {39, 20}, {50, 25}},
     {{12, 7}, {28, 13}, {45, 23}, {62, 33}, {80, 42}},
     {{18, 9}, {44, 21}, {72, 39}, {115, 58}, {150, 74}},
     {{28, 14}, {70, 35}, {124, 65}, {188, 97}, {250, 128}}},
    {{{10, 5}, {10, 5}, {10, 5}, {11, 6}, {15, 8}},
     {{10, 5}, {10, 5}, {11, 6}, {15, 8}, {20, 10}},
     {{10, 5}, {11, 6}, {15, 8}, {20, 10}, {23, 12}},
     {{10, 5}, {15, 6}, {18, 10}, {24, 13}, {31, 15}},
     {{10, 5}, {19, 8}, {25, 12}, {33, 16}, {38, 20}},
     {{11, 6}, {18, 10}, {30, 16}, {43, 22}, {55, 28}},
     {{13, 7}, {30, 17}, {42, 21}, {60, 29}, {75, 38}}},
};

const double kTolRow[7] = {1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8};

}  // namespace

MSG_ID gdx__ArcFitCounts(int degree, double sweep, double tol, int *samples, int *ctrl) {
  constexpr double pi = std::numbers::pi;
  if (degree < 2 || degree > 4 || !(sweep > 0.0 && sweep <= 2 * pi) || std::isnan(tol))
    return GDX_BADDATA;

  /* Tolerance rows r0, r1 and the weight on r1. */
  int r0 = 0, r1 = 0;
  double ft = 0.0;
  if (tol <= kTolRow[6]) {
    r0 = r1 = 6;
  } else if (tol < kTolRow[0]) {
    while (!(tol >= kTolRow[r0 + 1])) r0++;
    r1 = r0 + 1;
    ft = (kTolRow[r0] - tol) / (kTolRow[r0] - kTolRow[r1]);
  }
  /* Sweep columns c0, c1 and the weight on c1. */
  int c0 = 0, c1 = 0;
  double fs = 0.0;
  if (sweep > pi / 6) {
    const double from[4] = {pi / 6, pi / 2, pi, 3 * pi / 2}, width[4] = {pi / 3, pi / 2, pi / 2, pi / 2};
    c0 = sweep <= pi / 2 ? 0 : sweep <= pi ? 1 : sweep <= 3 * pi / 2 ? 2 : 3;
    c1 = c0 + 1;
    fs = (sweep - from[c0]) / width[c0];
  }

  const auto &t = kArcFit[degree - 2];
  auto blend = [&](short Entry::*f) {
    const double a = t[r0][c0].*f + fs * (t[r0][c1].*f - t[r0][c0].*f);
    const double b = t[r1][c0].*f + fs * (t[r1][c1].*f - t[r1][c0].*f);
    return (int)std::ceil(a + ft * (b - a) - 1e-9);
  };
  int s = blend(&Entry::samples), c = blend(&Entry::ctrl);
  if (c <= degree) c = degree + 1;
  if (s < c + 5) s = c + 5;
  *samples = s;
  *ctrl = c;
  return 0;
}
