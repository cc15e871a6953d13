/*
** gdx__CountKnotSpans.cpp -- the knot spans an interval [a, b] covers:
** one, plus one for each distinct knot value strictly inside (a, b),
** walking knots start + 1 .. count - 1.
*/
#include "geometry/nurbs/gdx_nurbs.h"

int gdx__CountKnotSpans(const double *knots, int count, int start, double a, double b) {
  int i = start + 1 > 0 ? start + 1 : 0;
  while (i < count && !(knots[i] > a)) i++;
  if (i >= count || knots[i] >= b) return 1;
  int spans = 2;
  for (double last = knots[i++]; i < count && knots[i] < b; i++)
    if (knots[i] != last) {
      spans++;
      last = knots[i];
    }
  return spans;
}
