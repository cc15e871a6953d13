/*
** txl_arc.cpp -- an arc's angles between degrees and the single-precision
** radians the model store keeps (txl_arc.h).  Every decision is taken on
** the floats a value gives, not on its degrees, and an angle is reduced
** in degrees, where the reduction is exact: so the degrees written for a
** kept angle give that angle back, whatever turn they were written on.
*/
#include "translator/txl_arc.h"

#include <cmath>
#include <numbers>

static constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
static constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
static constexpr double kTwoPi = 2.0 * std::numbers::pi;
/* Below 0 by less than this, an angle is 0 (txl_arc.h). */
static constexpr double kTinyAngle = 0x1p-22;

double txl_ArcTurn(double degrees)
{
  const double d = std::fmod(degrees, 360.0);
  return std::isfinite(d) ? d : 0.0;
}

double txl_ArcSweep(double start, double end)
{
  double sweep = std::fmod(txl_ArcTurn(end) - txl_ArcTurn(start), 360.0);
  if (sweep < 0.0) sweep += 360.0;
  return std::isfinite(sweep) && sweep < 360.0 ? sweep : 0.0;
}

/* The float of reduced degrees; a hair below 0 is 0, and so is -0. */
static float txl__Radians(double degrees)
{
  const float r = (float)(degrees * kRadiansPerDegree);
  return r <= 0.0f && r > -kTinyAngle ? 0.0f : r;
}

void txl_ArcRadians(double start, double end, float *s, float *e)
{
  /* The start's turn: radians above `top` go a turn down, those at or
  ** below top - 2 pi a turn up.  top lies between pi's float (180 degrees
  ** kept, just above pi) and the float of a start just past -pi carried a
  ** turn up, as DWG carries it: each keeps its own side, however it was
  ** written. */
  const double top = (double)(float)std::numbers::pi + 0x1p-25;
  double from = txl_ArcTurn(start);
  const double r = from * kRadiansPerDegree;
  if (r > top)
    from -= 360.0;
  else if (r <= top - kTwoPi)
    from += 360.0;
  const float a = txl__Radians(from);
  /* The end on the turn the sweep puts it, taken from the end's own
  ** degrees: the end the output wrote comes back as it was. */
  const double to = txl_ArcTurn(end);
  const double at = (double)a + txl_ArcSweep(start, end) * kRadiansPerDegree;
  const double turns = std::nearbyint((at - to * kRadiansPerDegree) / kTwoPi);
  float b = txl__Radians(to + 360.0 * turns);
  const float full = (float)((double)a + kTwoPi);
  if (!(b > a) || b > full) b = full;
  *s = a;
  *e = b;
}

double txl_ArcDegrees(float radians)
{
  return (double)radians * kDegreesPerRadian;
}
