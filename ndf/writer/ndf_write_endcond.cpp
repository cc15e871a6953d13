/*
** ndf_write_endcond.cpp -- lines and arcs with end conditions (the members
** of exploded dimensions) and the end marks drawn at their ends: arrow
** heads, circles, bars and ticks, each record followed by its attribute
** line.  Sizes are in units of u, the run's unit over the current scale.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/ndf_util.h"
#include "ndf/writer/ndf_write_int.h"

#include <algorithm>
#include <cmath>

/* The attribute line after a drawn record: the fields as they stand. */
static int ndf__Attribute(void) { return ndf_WriteLayerRecord(ndf_Writer.element, 1); }

static int ndf__Line(double x1, double y1, double x2, double y2) {
  return ndf_WriteLineRecord(x1, y1, x2, y2) || ndf__Attribute();
}

/* A line of length 2 h through (x, y) along direction a. */
static int ndf__Tick(double x, double y, double a, double h) {
  double dx = h * cos(a), dy = h * sin(a);
  return ndf__Line(x - dx, y - dy, x + dx, y + dy);
}

int ndf_WriteEndCondition(double x, double y, double a, long code) {
  double u = ndf__UnitLength(), quarter = ndf_Settings.pi / 2;
  switch (code) {
    case 0: case 4: case 5: case 6:
      return 0;
    case 1: case 9: case 11: case 17:
    case 2: case 10: case 12: case 18: {
      double degrees = code == 9 || code == 10 ? 45 : code == 11 || code == 12 ? 60 : 15;
      double h = ndf_DegToRad(degrees), l = 3 * u / cos(h);
      /* 1, 9, 11, 17 point out of the end, 2, 10, 12, 18 into it. */
      double sign = code == 1 || code == 9 || code == 11 || code == 17 ? -1.0 : 1.0;
      double b1x = x + sign * l * cos(a + h), b1y = y + sign * l * sin(a + h);
      double b2x = x + sign * l * cos(a - h), b2y = y + sign * l * sin(a - h);
      if (ndf__Line(x, y, b1x, b1y) || ndf__Line(x, y, b2x, b2y)) return 1;
      if (code == 17 || code == 18) return ndf__Line(b1x, b1y, b2x, b2y);
      return 0;
    }
    case 3: case 14:
      if (ndf_WriteCircleRecord(x, y, 1.5 * u) || ndf__Attribute()) return 1;
      return code == 14 ? ndf__Tick(x, y, a + quarter, 4 * u) : 0;
    case 13:
      return ndf__Tick(x, y, a + quarter / 2, 2 * u);
    case 15:
      return ndf__Tick(x, y, a + quarter / 2, 2 * u) || ndf__Tick(x, y, a - quarter / 2, 2 * u);
    default:
      ndf_MessageArgs.ints[0] = (int32_t)code;
      ndf_ReportMessage("512010");
      return 0;
  }
}

/* The end-condition codes of the element (0 and 0 when it has none). */
static void ndf__Codes(int32_t element, long *first, long *second) {
  int32_t a = 0, b = 0;
  if (ZV_getend(NDF_SPACE, element, &a, &b) != 0) a = b = 0;
  *first = a;
  *second = b;
}

static int ndf__Extends(long code) { return code == 6 || code == 13 || code == 14; }

int ndf_WriteEndLine(int32_t element, int32_t, int *mask, const float *, int32_t) {
  *mask = 0;
  long k = ndf__Block(2, 4);
  if (!k) {
    ndf__Skip("no end points in its words");
    return 1;
  }
  long c[2];
  ndf__Codes(element, &c[0], &c[1]);
  double p[2][2] = {{ndf__Real(k), ndf__Real(k + 1)}, {ndf__Real(k + 2), ndf__Real(k + 3)}};
  double dir[2], q[2][2], l = 4 * ndf__UnitLength();
  for (int i = 0; i < 2; i++) {
    const double *e = p[i], *o = p[1 - i];
    dir[i] = e[0] == o[0] && e[1] == o[1] ? 0.0 : atan2(e[1] - o[1], e[0] - o[0]);
    double by = c[i] == 5 ? -l : ndf__Extends(c[i]) ? l : 0.0;
    q[i][0] = e[0] + by * cos(dir[i]);
    q[i][1] = e[1] + by * sin(dir[i]);
  }
  if (ndf__Line(q[0][0], q[0][1], q[1][0], q[1][1])) return 1;
  for (int i = 0; i < 2; i++)
    if (ndf_WriteEndCondition(q[i][0], q[i][1], dir[i], c[i])) return 1;
  return 0;
}

int ndf_WriteEndArc(int32_t element, int32_t, int *mask, const float *, int32_t) {
  *mask = 0;
  long k = ndf__Block(2, 9);
  if (!k) {
    ndf__Skip("no arc in its words");
    return 1;
  }
  long c[2];
  ndf__Codes(element, &c[0], &c[1]);
  double cx = ndf__Real(k), cy = ndf__Real(k + 1), r = ndf__Real(k + 2);
  double angle[2] = {ndf__Real(k + 3), ndf__Real(k + 4)};
  double arc[2][2] = {{ndf__Real(k + 5), ndf__Real(k + 6)}, {ndf__Real(k + 7), ndf__Real(k + 8)}};
  double quarter = ndf_Settings.pi / 2;
  double tangent[2] = {angle[0] - quarter, angle[1] + quarter};
  double l = 4 * ndf__UnitLength();
  double sweep = angle[1] - angle[0];
  if (sweep <= 0) sweep += 4 * quarter;
  double mark[2][2];
  for (int i = 0; i < 2; i++) {
    mark[i][0] = arc[i][0];
    mark[i][1] = arc[i][1];
    if (ndf__Extends(c[i])) {
      /* The arc goes on along its tangent; the mark sits at the far end. */
      mark[i][0] += l * cos(tangent[i]);
      mark[i][1] += l * sin(tangent[i]);
      if (ndf__Line(arc[i][0], arc[i][1], mark[i][0], mark[i][1])) return 1;
    } else if (c[i] == 5 && r > 0) {
      /* The arc stops short by l along itself, at most half its sweep. */
      double back = std::min(l / r, sweep / 2), t = i == 0 ? angle[0] + back : angle[1] - back;
      arc[i][0] = mark[i][0] = cx + r * cos(t);
      arc[i][1] = mark[i][1] = cy + r * sin(t);
    }
  }
  if (ndf_WriteArcRecord(cx, cy, arc[0][0], arc[0][1], arc[1][0], arc[1][1]) || ndf__Attribute())
    return 1;
  for (int i = 0; i < 2; i++)
    if (ndf_WriteEndCondition(mark[i][0], mark[i][1], tangent[i], c[i])) return 1;
  return 0;
}
