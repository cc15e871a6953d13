/*
** gdx__nurb_records.cpp -- making, copying, handing over and refilling the
** records of the NURB kernels and spline conversions.
**
** New records are built with every array allocated from their counts.  A
** record changed in place gets new blocks, filled before the old ones are
** given back: the only steps that can fail come first, so a failure
** leaves the record as it was.  Every allocation asks the library's
** failure injector first, so the tests reach each failure path.
*/
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

// Reads the model from the record's own self pointer, so the record must begin with a gdx_header
// and must not be null.
int gdx__RecordModel(const void *record) {
  return MDA_PTR_MODEL(((const gdx_header *)record)->self);
}

static MSG_ID gdx__NewRecord(int model, DTF dtf, void **out) {
  *out = nullptr;
  // The model is checked before the injector is asked, so a bad model reports its own error and
  // not a memory failure.
  MSG_ID st = gdx__CheckGdxModel(model);
  if (st) return st;
  if (gdx__InjectFailure()) return gdx__NoMemory();
  return mda_NewRecord(0, model, dtf, out);
}

/* A cleared plain block hung on the record; bytes above the 32-bit size
** word of a block are refused as no memory. */
static MSG_ID gdx__Block(void *rec, size_t bytes, void *holder) {
  // Without this limit the cast to uint32_t below would wrap: a request of 0x100000008 bytes would
  // come out as a block of 8.
  if (bytes > 0xFFFFFF00u) return gdx__NoMemory();
  if (gdx__InjectFailure()) return gdx__NoMemory();
  return mda_AllocMemory(0, rec, (uint32_t)bytes, holder);
}

/* A cleared two-dimensional array block of doubles hung on the record
** (or independent with a null record). */
static MSG_ID gdx__Array2(void *rec, int rows, int cols, void *holder) {
  // The product is taken in size_t because rows * cols can overflow an int. The limit of
  // 0x1FFFFFFF doubles is 0xFFFFFFF8 bytes, the last whole double below 4 GiB.
  if ((size_t)rows * (size_t)cols > 0x1FFFFFFFu) return gdx__NoMemory();
  if (gdx__InjectFailure()) return gdx__NoMemory();
  return mda_AllocArray(0, rec, (int)sizeof(double), holder, 2, rows, cols);
}

// Takes null. The builders call this with some arrays still missing and free nothing else, so they
// count on the blocks hung on a record going with it.
void gdx__FreeRecord(void *record) {
  if (record) mda_FreeMemory(0, record);
}

MSG_ID gdx__CopyRecord(int model, const void *source, void **copy) {
  *copy = nullptr;
  MSG_ID st = gdx__CheckGdxModel(model);
  if (st) return st;
  if (gdx__InjectFailure()) return gdx__NoMemory();
  return mda_CopyRecord(0, model, (void *)source, copy);
}

// Takes the record over from the caller. With GDX__STORE, out must have room for an MDA_PTR,
// without it for a plain address; memcpy writes either one through the untyped pointer. On failure
// out is not written.
MSG_ID gdx__HandOver(int flags, void *record, MDA_PTR owner, void *out) {
  ((gdx_header *)record)->owner = owner;
  if (!(flags & GDX__STORE)) {
    std::memcpy(out, &record, sizeof record);
    return 0;
  }
  MDA_PTR ptr = MDA_NULL_PTR;
  MSG_ID st = gdx__InjectFailure() ? gdx__NoMemory() : mda_CreatePointer(0, record, &ptr);
  if (st) {
    // The caller gave the record up with the call, so it is freed here and must not be used or
    // freed again after an error.
    gdx__FreeRecord(record);
    return st;
  }
  std::memcpy(out, &ptr, sizeof ptr);
  return 0;
}

MSG_ID gdx__NewNurbCurve(int model, int degree, int nctrl, gdx_nurb_curve **out) {
  *out = nullptr;
  // The upper limit on nctrl keeps the knot count within an int and the points below 2 GiB:
  // 0x3FFFFFF points of 32 bytes are 2147483616 bytes. Degree 0 is accepted here, unlike in
  // gdx__NewNurbSurf.
  if (degree < 0 || degree > GDX__MAX_DEGREE || nctrl < degree + 1 || nctrl > 0x3FFFFFF)
    return gdx__Error(GDX_BADDATA);
  void *rec;
  MSG_ID st = gdx__NewRecord(model, GDX_NURB_CURVE, &rec);
  if (st) return st;
  gdx_nurb_curve *c = (gdx_nurb_curve *)rec;
  c->degree = degree;
  c->order = degree + 1;
  c->num_of_ctrl_pts = nctrl;
  // A cubic with 7 control points gets 7 + 3 + 1 = 11 knots.
  c->num_of_knots = nctrl + degree + 1;
  // The || stops at the first block that fails, so st keeps that error and one free of the record
  // cleans up both cases.
  if ((st = gdx__Block(c, sizeof(double) * (size_t)c->num_of_knots, &c->knots)) ||
      (st = gdx__Block(c, 4 * sizeof(double) * (size_t)nctrl, &c->ctrl_pts))) {
    gdx__FreeRecord(c);
    return st;
  }
  *out = c;
  return 0;
}

MSG_ID gdx__NewNurbSurf(int model, int u_degree, int v_degree, int nu, int nv,
                        gdx_nurb_surf **out) {
  *out = nullptr;
  // nu <= u_degree refuses fewer points than the order. The upper limits keep 4 * nu within an
  // int; whether the whole net fits is left to gdx__Array2, which answers no memory and not
  // BADDATA.
  if (u_degree < 1 || u_degree > GDX__MAX_DEGREE || v_degree < 1 || v_degree > GDX__MAX_DEGREE ||
      nu <= u_degree || nv <= v_degree || nu > 0x7FFFFFF || nv > 0x7FFFFFF)
    return gdx__Error(GDX_BADDATA);
  void *rec;
  MSG_ID st = gdx__NewRecord(model, GDX_NURB_SURF, &rec);
  if (st) return st;
  gdx_nurb_surf *s = (gdx_nurb_surf *)rec;
  s->u_degree = u_degree;
  s->v_degree = v_degree;
  s->u_order = u_degree + 1;
  s->v_order = v_degree + 1;
  s->num_of_u_ctrl_pts = nu;
  s->num_of_v_ctrl_pts = nv;
  s->num_of_u_knots = nu + u_degree + 1;
  s->num_of_v_knots = nv + v_degree + 1;
  s->u_coords = 4 * nu;
  // The net has one row per v index and 4 * nu doubles in a row, so the point (u, v) starts at
  // ctrl_pts[v][4 * u].
  if ((st = gdx__Block(s, sizeof(double) * (size_t)s->num_of_u_knots, &s->u_knots)) ||
      (st = gdx__Block(s, sizeof(double) * (size_t)s->num_of_v_knots, &s->v_knots)) ||
      (st = gdx__Array2(s, nv, 4 * nu, &s->ctrl_pts))) {
    gdx__FreeRecord(s);
    return st;
  }
  *out = s;
  return 0;
}

// Builds on gdx__NewNurbSurf, whose checks cover the profile's degree and point count. The
// profile's num_of_knots must equal its points plus its order, because the knot copy below fills a
// block sized from those two.
MSG_ID gdx__NewRevNurbSurf(int model, int circle_in_u, int degree, int nc, const gdx_nurb_curve *profile,
                           int closed, gdx_nurb_surf **out) {
  gdx_nurb_surf *s;
  // The arguments change places with the direction. A circle of degree 2 with 9 points and a cubic
  // profile with 4 points give nu = 9, nv = 4 and 8 profile knots in v_knots when circle_in_u is
  // set; otherwise nu = 4, nv = 9 and they go to u_knots.
  MSG_ID st = circle_in_u ? gdx__NewNurbSurf(model, degree, profile->degree, nc, profile->num_of_ctrl_pts, &s)
                          : gdx__NewNurbSurf(model, profile->degree, degree, profile->num_of_ctrl_pts, nc, &s);
  if (st) return st;
  double *pk = circle_in_u ? s->v_knots : s->u_knots;
  double *cb = circle_in_u ? s->u_bounds : s->v_bounds, *pb = circle_in_u ? s->v_bounds : s->u_bounds;
  std::memcpy(pk, profile->knots, sizeof(double) * (size_t)profile->num_of_knots);
  cb[0] = 0.0;
  cb[1] = 1.0;
  pb[0] = profile->bounds[0];
  pb[1] = profile->bounds[1];
  // The circular direction's periodic flag is not set in either branch; it keeps the value the new
  // record came with.
  if (circle_in_u) {
    s->u_closed = (char)closed;
    s->v_closed = profile->closed;
    s->v_periodic = profile->periodic;
  } else {
    s->v_closed = (char)closed;
    s->u_closed = profile->closed;
    s->u_periodic = profile->periodic;
  }
  *out = s;
  return 0;
}

MSG_ID gdx__NewSplineCurve(int model, int degree, int nsegs, gdx_spline_curve **out) {
  *out = nullptr;
  // The limit on nsegs does not promise that the coefficients fit: a cubic with 0x3FFFFFF segments
  // needs 805306356 doubles, which gdx__Array2 refuses as no memory.
  if (degree < 0 || degree > GDX__MAX_DEGREE || nsegs < 1 || nsegs > 0x3FFFFFF)
    return gdx__Error(GDX_BADDATA);
  void *rec;
  MSG_ID st = gdx__NewRecord(model, GDX_SPLINE_CURVE, &rec);
  if (st) return st;
  gdx_spline_curve *s = (gdx_spline_curve *)rec;
  s->degree = degree;
  s->order = degree + 1;
  s->nsegs = nsegs;
  // One more breakpoint than segments, and one coefficient row per segment: a cubic of 5 segments
  // has 6 values in t and 5 rows of 12 doubles.
  if ((st = gdx__Block(s, sizeof(double) * ((size_t)nsegs + 1), &s->t)) ||
      (st = gdx__Array2(s, nsegs, 3 * (degree + 1), &s->xyz_coefs))) {
    gdx__FreeRecord(s);
    return st;
  }
  *out = s;
  return 0;
}

MSG_ID gdx__NewSplineSurf(int model, int u_degree, int v_degree, int nusegs, int nvsegs,
                          gdx_spline_surf **out) {
  *out = nullptr;
  // The patch count is multiplied in size_t, since two large int counts could overflow before the
  // comparison.
  if (u_degree < 0 || u_degree > GDX__MAX_DEGREE || v_degree < 0 || v_degree > GDX__MAX_DEGREE ||
      nusegs < 1 || nvsegs < 1 || (size_t)nusegs * (size_t)nvsegs > 0xFFFFFFu)
    return gdx__Error(GDX_BADDATA);
  void *rec;
  MSG_ID st = gdx__NewRecord(model, GDX_SPLINE_SURF, &rec);
  if (st) return st;
  gdx_spline_surf *s = (gdx_spline_surf *)rec;
  s->u_degree = u_degree;
  s->v_degree = v_degree;
  s->u_order = u_degree + 1;
  s->v_order = v_degree + 1;
  s->nusegs = nusegs;
  s->nvsegs = nvsegs;
  st = gdx__Block(s, sizeof(double) * ((size_t)nusegs + 1), &s->ubrkpt);
  if (!st) st = gdx__Block(s, sizeof(double) * ((size_t)nvsegs + 1), &s->vbrkpt);
  // The elements are gdx_spline_patch and not double, so gdx__Array2 cannot serve and the injector
  // is asked here directly.
  if (!st && !(st = gdx__InjectFailure() ? gdx__NoMemory() : 0))
    st = mda_AllocArray(0, s, (int)sizeof(gdx_spline_patch), &s->poly_surf, 2, nusegs, nvsegs);
  // A patch has its own coefficient array of v_order rows by 3 * u_order, 4 by 12 for a bicubic
  // one. The !st tests keep poly_surf from being indexed when its allocation failed, and stop at
  // the first patch that fails.
  for (int i = 0; !st && i < nusegs; i++)
    for (int j = 0; !st && j < nvsegs; j++)
      st = gdx__Array2(s, s->v_order, 3 * s->u_order, &s->poly_surf[i][j].patches);
  if (st) {
    gdx__FreeRecord(s);
    return st;
  }
  *out = s;
  return 0;
}

/* Puts the independent block data (array block with array) in place of
** the record's block at *field; the old one is given back. */
static void gdx__ReplaceBlock(void *rec, void *field, void *data, bool array) {
  void *old;
  // field may address a double * or a double **, so the stored pointer is read as bytes. A null
  // there means there is no old block to give back.
  std::memcpy(&old, field, sizeof old);
  if (old) mda_FreeSubMemory(array ? MDA_SUBMEM_ARRAY : 0, rec, old);
  mda_AddMemory(array ? 1 : 0, rec, data, field);
}

MSG_ID gdx__SetNurbCurveArrays(gdx_nurb_curve *c, int nknots, const double *knots, int nctrl,
                               const double *ctrl) {
  double *k = nullptr, *p = nullptr;
  // The new blocks are made with a null record, so they stay independent until gdx__ReplaceBlock
  // hangs them on the curve. Degree and order are not touched: nknots must equal nctrl plus the
  // order for the record to stay consistent.
  MSG_ID st = gdx__Block(nullptr, sizeof(double) * (size_t)nknots, &k);
  if (!st) st = gdx__Block(nullptr, 4 * sizeof(double) * (size_t)nctrl, &p);
  if (st) {
    if (k) mda_FreeMemory(0, k);
    return st;
  }
  // Copying before the old blocks are freed lets the caller pass the record's own arrays as input.
  // Moving a replacement above these copies would break that.
  std::memcpy(k, knots, sizeof(double) * (size_t)nknots);
  std::memcpy(p, ctrl, 4 * sizeof(double) * (size_t)nctrl);
  gdx__ReplaceBlock(c, &c->knots, k, false);
  gdx__ReplaceBlock(c, &c->ctrl_pts, p, false);
  c->num_of_knots = nknots;
  c->num_of_ctrl_pts = nctrl;
  return 0;
}

MSG_ID gdx__SetNurbSurfArrays(gdx_nurb_surf *s, int nuk, const double *uk, int nvk,
                              const double *vk, int nu, int nv, const double *ctrl) {
  double *a = nullptr, *b = nullptr, **p = nullptr;
  MSG_ID st = gdx__Block(nullptr, sizeof(double) * (size_t)nuk, &a);
  if (!st) st = gdx__Block(nullptr, sizeof(double) * (size_t)nvk, &b);
  if (!st) st = gdx__Array2(nullptr, nv, 4 * nu, &p);
  if (st) {
    if (a) mda_FreeMemory(0, a);
    if (b) mda_FreeMemory(0, b);
    return st;
  }
  // gdx__NetToSurf passes the surface's own knots for the direction it does not change, so these
  // copies must come before the replacements.
  std::memcpy(a, uk, sizeof(double) * (size_t)nuk);
  std::memcpy(b, vk, sizeof(double) * (size_t)nvk);
  // One copy from p[0] fills the whole net, which relies on the rows lying one after another in
  // the array block. ctrl must be in the same order: nv rows of nu points.
  std::memcpy(p[0], ctrl, 4 * sizeof(double) * (size_t)nu * (size_t)nv);
  gdx__ReplaceBlock(s, &s->u_knots, a, false);
  gdx__ReplaceBlock(s, &s->v_knots, b, false);
  gdx__ReplaceBlock(s, &s->ctrl_pts, p, true);
  s->num_of_u_knots = nuk;
  s->num_of_v_knots = nvk;
  s->num_of_u_ctrl_pts = nu;
  s->num_of_v_ctrl_pts = nv;
  s->u_coords = 4 * nu;
  return 0;
}

// Expects a net with one row (R = 1), since just net->n points are taken.
MSG_ID gdx__NetToCurve(const gdx__Net *net, gdx_nurb_curve *c) {
  return gdx__SetNurbCurveArrays(c, net->m, net->U, net->n, net->P);
}

MSG_ID gdx__NetToSurf(const gdx__Net *net, int v_dir, gdx_nurb_surf *s, const double *uk, int nuk) {
  // In the u direction the net's rows are already the surface's rows, so P goes over as it is and
  // uk and nuk are ignored.
  if (!v_dir)
    return gdx__SetNurbSurfArrays(s, net->m, net->U, s->num_of_v_knots, s->v_knots, net->n,
                                  net->R, net->P);
  if (!uk) {
    uk = s->u_knots;
    nuk = s->num_of_u_knots;
  }
  /* The net's rows are the surface's columns: transposed back. */
  const int nu = net->R, nv = net->n;
  gdx__Scratch<double> t;
  MSG_ID st = t.Alloc((size_t)4 * nu * nv);
  if (st) return st;
  // Point j of net row i becomes column i of surface row j. With nu = 3, point 1 of row 2 lands at
  // double (1 * 3 + 2) * 4 = 20.
  for (int j = 0; j < nv; j++)
    for (int i = 0; i < nu; i++)
      std::memcpy(&t[((size_t)j * nu + i) * 4], net->Row(i) + 4 * (size_t)j, 4 * sizeof(double));
  return gdx__SetNurbSurfArrays(s, nuk, uk, net->m, net->U, nu, nv, t.p);
}
