/*
** gdx__NurbToGeneral.cpp -- the simplest exact curve a general NURB curve
** is: a conic, a polyline, an arc, a parametric spline (when allowed), a
** composite of such pieces at its tangent breaks, or else a copy of the
** NURB curve.  All the work (degree reduction, dropping weights) is done
** on a copy: the caller's curve is never changed.
*/
#include "geometry/convert/gdx_convert.h"
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"

MSG_ID gdx__NurbRecToGeneral(int flags, int model, const gdx_nurb_curve *src, double tol,
                             void *out) {
  MSG_ID st = gdx__CheckNurbEntry(src);
  if (st) return st;
  gdx_nurb_curve *c = nullptr;
  if ((st = gdx__CopyNurbCurve(0, model, src, &c))) return st;
  struct Free {
    gdx_nurb_curve *r;
    ~Free() { gdx__FreeRecord(r); }
  } held{c};
  const MDA_PTR owner = src->hdr.owner;
  c->hdr.owner = owner;
  const int store = flags & GDX__STORE;
  if (c->rational) {
    double dev;
    if ((st = gdx__ReduceNurbDegree(0, c, c->degree - 1, tol, &dev))) return st;
  }
  gdx__conic_data d;
  int type = 0;
  if (c->degree < 3) {
    st = gdx__NurbConicForm(c, model, &d);
    if (!st) return gdx__ConicFromConicData(store, model, &d, owner, out);
    if (st != GDX_INVALIDNURBCONIC) return st;
    type = d.type;
  }
  if ((flags & GDX__FORM_SPLINE) && !c->rational && type != 0 && type != 5 && type != 6) type = 0;
  if (type == 5 || type == 6 || (type == 0 && c->degree == 1)) {
    if (c->rational) {
      for (int i = 0; i < c->num_of_ctrl_pts; i++) {
        double *q = c->ctrl_pts + 4 * (size_t)i;
        if (q[3] != 1.0) {
          for (int k = 0; k < 3; k++) q[k] /= q[3];
          q[3] = 1.0;
        }
      }
      c->rational = 0;
    }
    return gdx__NurbRecToPolyline(store, model, c, out);
  }
  if (type == 4) return gdx__ArcFromConicData(store, model, &d, owner, out);
  if (type == 0 && !c->rational && (flags & GDX__FORM_SPLINE))
    return gdx__NurbToSplineCurve(store, model, c, out);
  if (c->degree > 1) {
    double *breaks = nullptr;
    int nb = 0;
    if ((st = gdx__FindNurbTangentBreaks(0, c, tol, &breaks, &nb))) return st;
    gdx__Free(breaks);
    if (nb > 0) {
      st = gdx__NurbRecToComposite(flags & (GDX__STORE | GDX__FORM_SPLINE), model, c, tol, out);
      if (st != GDX_NURBNOTCOMPOSITE) return st;
    }
  }
  held.r = nullptr;
  return gdx__HandOver(store, c, owner, out);
}

MSG_ID gdx__NurbToGeneral(int flags, int model, MDA_PTR nurb, double tol, void *out) {
  return gdx__WithLocked(nurb, GDX_ENTITYNOTCURVE, "gdx__NurbToGeneral", __LINE__, [&](void *rec) {
    return gdx__NurbRecToGeneral(flags, model, (const gdx_nurb_curve *)rec, tol, out);
  });
}
