/*
** gdx_GetCurveDegree.cpp -- the polynomial degree of a curve by kind; the
** degrees of a surface's two directions (gdx_GetSurfaceDegree) beside it
** serve edge curves without a model curve.
*/
#include <algorithm>

#include "geometry/curves/gdx_curves.h"

// Finds a curve's polynomial degree by switching on the record's type tag. Simple kinds answer
// from their own field or with a constant, while kinds built on other curves hand each one to this
// helper, which locks it and recurses into the record worker. The public entry wraps the same
// worker in a lock, but reports a bad handle with a different error code from the nested calls.
static MSG_ID gdx__NestedDegree(MDA_PTR curve, int *degree) {
  return gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx_GetCurveDegree", __LINE__,
                         [&](void *rec) { return gdx__GetCurveDegree(0, rec, degree); });
}

MSG_ID gdx__GetCurveDegree(int, const void *rec, int *degree) {
  switch (((const gdx_header *)rec)->dtf) {
    case GDX_NURB_CURVE: *degree = ((const gdx_nurb_curve *)rec)->degree; return 0;
    case GDX_SPLINE_CURVE: *degree = ((const gdx_spline_curve *)rec)->degree; return 0;
    case GDX_CONIC:
    case GDX_ARC: *degree = 2; return 0;
    case GDX_POLYLINE: *degree = 1; return 0;
    case GDX_COMP_CURVE: {
      const gdx_comp_curve *c = (const gdx_comp_curve *)rec;
      if (c->num_of_curves < 1 || !c->curves) return gdx__Error(GDX_BADDATA);
      // The highest member degree wins: an arc (2), a polyline (1) and a cubic NURB (3) give 3.
      // The result is written only after every member has answered.
      int most = 0;
      for (int i = 0; i < c->num_of_curves; i++) {
        int d;
        MSG_ID st = gdx__NestedDegree(c->curves[i], &d);
        if (st) return st;
        most = std::max(most, d);
      }
      *degree = most;
      return 0;
    }
    case GDX_COMP_EDGE_CURVE: {
      const gdx_comp_edge_curve *c = (const gdx_comp_edge_curve *)rec;
      if (c->num_of_edge_curves < 1 || !c->surf_curves) return gdx__Error(GDX_BADDATA);
      int most = 0;
      for (int i = 0; i < c->num_of_edge_curves; i++) {
        int d;
        MSG_ID st = gdx__NestedDegree(c->surf_curves[i].edge_curve, &d);
        if (st) return st;
        most = std::max(most, d);
      }
      *degree = most;
      return 0;
    }
    case GDX_OFFSET_CURVE: return gdx__NestedDegree(((const gdx_offset_curve *)rec)->curve, degree);
    case GDX_TRIM_CURVE: return gdx__NestedDegree(((const gdx_trim_curve *)rec)->curve, degree);
    case GDX_EDGE_CURVE: {
      const gdx_edge_curve *e = (const gdx_edge_curve *)rec;
      // A model curve takes precedence; the faces are consulted only when there is none.
      if (!MDA_PTR_IS_NULL(e->mod_curve)) return gdx__NestedDegree(e->mod_curve, degree);
      if (e->num_faces < 1 || !e->faces) return gdx__Error(GDX_EC_MISSING_MOD_CURVE);
      int du, dv;
      // Only the first face's surface is asked, and the larger of its two degrees is the answer,
      // so 3 by 1 gives 3.
      MSG_ID st = gdx_GetSurfaceDegree(0, e->faces[0].surf, &du, &dv);
      if (st) return st;
      *degree = std::max(du, dv);
      return 0;
    }
    default: return gdx__Error(GDX_INVALIDENTITYTYPE);
  }
}

MSG_ID gdx_GetCurveDegree(int flags, MDA_PTR curve, int *degree) {
  return gdx__WithLocked(curve, GDX_INVALIDENTITYTYPE, "gdx_GetCurveDegree", __LINE__,
                         [&](void *rec) { return gdx__GetCurveDegree(flags, rec, degree); });
}
