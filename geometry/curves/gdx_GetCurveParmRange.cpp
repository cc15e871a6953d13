/*
** gdx_GetCurveParmRange.cpp -- the parameter range of a curve by kind.
*/
#include "geometry/curves/gdx_curves.h"

// Reports the start and end parameter of a curve, read from the record where it stores them and
// derived where it does not. Composites run from 0 to the sum of their members' lengths, and trim
// curves from 0 to a length worked out from their base. Both go back through the public entry for
// the curves they refer to, which locks each one and calls the record worker again.
MSG_ID gdx__GetCompCurveParmRange(int, const gdx_comp_curve *c, double range[2]) {
  if (c->num_of_curves < 0 || (c->num_of_curves > 0 && !c->curves)) return gdx__Error(GDX_BADDATA);
  double sum = 0.0;
  for (int i = 0; i < c->num_of_curves; i++) {
    // Stored lengths are used when present, which saves locking the members. Without them each
    // member contributes its own extent: ranges [2, 5] and [0, 1] give 3 + 1, so the composite
    // runs over [0, 4].
    if (c->parm_range) {
      sum += c->parm_range[i];
    } else {
      double r[2];
      MSG_ID st = gdx_GetCurveParmRange(0, c->curves[i], r);
      if (st) return st;
      sum += r[1] - r[0];
    }
  }
  range[0] = 0.0;
  range[1] = sum;
  return 0;
}

MSG_ID gdx__GetCurveParmRange(int flags, const void *rec, double range[2]) {
  switch (((const gdx_header *)rec)->dtf) {
    case GDX_CONIC: {
      const gdx_conic *c = (const gdx_conic *)rec;
      range[0] = c->t0;
      range[1] = c->t1;
      return 0;
    }
    case GDX_NURB_CURVE: {
      const gdx_nurb_curve *c = (const gdx_nurb_curve *)rec;
      range[0] = c->bounds[0];
      range[1] = c->bounds[1];
      return 0;
    }
    case GDX_ARC: {
      const gdx_arc *a = (const gdx_arc *)rec;
      range[0] = a->start_angle;
      range[1] = a->end_angle;
      return 0;
    }
    case GDX_SPLINE_CURVE: {
      const gdx_spline_curve *s = (const gdx_spline_curve *)rec;
      // The break array is read at index nsegs, so it must hold nsegs + 1 values.
      if (s->nsegs < 1 || !s->t) return gdx__Error(GDX_BADDATA);
      range[0] = s->t[0];
      range[1] = s->t[s->nsegs];
      return 0;
    }
    case GDX_POLYLINE: {
      const gdx_polyline *p = (const gdx_polyline *)rec;
      range[0] = 0.0;
      // Each segment is one unit long: 4 points give [0, 3], and fewer than two points give the
      // empty range [0, 0].
      range[1] = p->num_of_pnts > 1 ? p->num_of_pnts - 1 : 0.0;
      return 0;
    }
    case GDX_COMP_CURVE: return gdx__GetCompCurveParmRange(flags, (const gdx_comp_curve *)rec, range);
    case GDX_OFFSET_CURVE: {
      const gdx_offset_curve *o = (const gdx_offset_curve *)rec;
      range[0] = o->t0;
      range[1] = o->t1;
      return 0;
    }
    case GDX_TRIM_CURVE: {
      const gdx_trim_curve *tc = (const gdx_trim_curve *)rec;
      int closed;
      double base[2], L;
      MSG_ID st = gdx_IsCurveClosed(0, tc->curve, &closed);
      if (!st) st = gdx_GetCurveParmRange(0, tc->curve, base);
      if (st) return st;
      // The trim's end t1 is mapped into the trim's own parameter, which starts at 0, so the
      // mapped value is the end of the range. The base's closedness and range have to be known
      // first.
      gdx__BaseToTrimParm(0, tc->t1, closed, tc->sense, tc->t0, base, &L);
      range[0] = 0.0;
      range[1] = L;
      return 0;
    }
    default: return gdx__Error(GDX_ENTITYNOTCURVE);
  }
}

MSG_ID gdx_GetCurveParmRange(int flags, MDA_PTR curve, double range[2]) {
  // Collected in a local pair so that the caller's range stays untouched on failure.
  double r[2];
  MSG_ID st = gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx_GetCurveParmRange", __LINE__,
                              [&](void *rec) { return gdx__GetCurveParmRange(flags, rec, r); });
  if (!st) {
    range[0] = r[0];
    range[1] = r[1];
  }
  return st;
}
