/*
** gdx__NewPolylineFromPoints.cpp -- a polyline through points with the
** inner points of straight runs and coincident neighbours left out: the
** straight iso-lines of surfaces and the one-point curves of poles and
** apexes.
*/
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/extract/gdx_iso.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/mth/mth.h"

// Turns a flat array of 2D or 3D coordinates into a polyline record. The points are first thinned
// into a local list, so bad input is refused before a record exists; then the record is allocated,
// filled and classified as planar, closed or lying in the xy plane. With GDX_ISO_STORE, out
// receives the MDA_PTR of the stored entity, otherwise the address of the bare record, so the
// caller's variable must match the flag.
MSG_ID gdx__NewPolylineFromPoints(int flags, MDA_PTR owner, int n, int two_d, const double *points,
                                  int model, double closure_tol, void *out) {
  if (n < 1 || !points) return gcr__Error(GCR_POLY_NUM_OF_PNTS);
  const int dim = two_d ? 2 : 3;
  auto at = [&](int i, double p[3]) {
    // With two_d the points are packed two doubles apart and z is filled in as 0.
    for (int k = 0; k < 3; k++) p[k] = k < dim ? points[dim * i + k] : 0.0;
  };
  std::vector<std::array<double, 3>> kept;
  for (int i = 0; i < n; i++) {
    std::array<double, 3> p;
    at(i, p.data());
    if (!gcr__Finite(3, p.data())) return gcr__Error(GCR_INVALID_ARG);
    const size_t m = kept.size();
    // A point in line with the last two kept replaces the later one: x values 0, 1, 2 on one line
    // leave 0 and 2.
    if (m >= 2 && mth_CollinearByAngle(3, COLLINEAR_TOL, kept[m - 2].data(), kept[m - 1].data(), p.data()))
      kept[m - 1] = p;
    else
      kept.push_back(p);
  }
  // Two points that coincide become a one-point curve at the first. As n is at least 1, one point
  // always remains, so the index m - 1 below is valid.
  if (kept.size() == 2 && mth_Distance(3, kept[0].data(), kept[1].data()) <= ZERO_TOL) kept.pop_back();
  const int m = (int)kept.size();

  void *rec = nullptr;
  MSG_ID st = gcr__NewRecord(model, GDX_POLYLINE, &rec);
  if (st) return st;
  gdx_polyline *p = (gdx_polyline *)rec;
  if ((st = gdx__InjectFailure() ? gdx__NoMemory()
                                 : mda_AllocMemory(0, p, (uint32_t)(m * sizeof(gdx_point)), &p->points))) {
    gcr__Discard(p, "gdx__NewPolylineFromPoints", __LINE__);
    return st;
  }
  for (int i = 0; i < m; i++) std::memcpy(p->points[i], kept[i].data(), sizeof(gdx_point));
  p->num_of_pnts = m;
  p->planar = p->closed = p->xy_planar = 0;
  for (int k = 0; k < 3; k++) p->plane_normal[k] = 0.0;
  const double ptol = COPLANAR_TOL;
  // One or two points define no plane and enclose nothing, so planar and closed stay 0 for them.
  if (m > 2) {
    double normal[3] = {0.0, 0.0, 0.0}, offset = 0.0;
    const int fit = mth_PlaneOfPoints(MTH_F_WRITEPLANE, &p->points[0][0], m, ptol, normal, &offset);
    p->planar = fit >= 1;
    p->xy_planar = two_d || fit == 2 || fit == -2 || (p->planar && std::fabs(offset) < ptol);
    if (p->xy_planar)
      p->plane_normal[2] = 1.0;
    else if (p->planar)
      for (int k = 0; k < 3; k++) p->plane_normal[k] = normal[k];
    p->closed = mth_Distance(3, p->points[0], p->points[m - 1]) <= closure_tol;
  } else {
    const double z0 = p->points[0][2], z1 = p->points[m - 1][2];
    // A single point is measured against COPLANAR_TOL, while both ends of a segment must also lie
    // within ZERO_TOL of z = 0.
    p->xy_planar = m == 1 ? std::fabs(z0) <= ptol
                          : std::fabs(z0) <= ZERO_TOL && std::fabs(z1) <= ZERO_TOL && std::fabs(z1 - z0) <= ptol;
  }
  if (flags & GDX_ISO_STORE) {
    MDA_PTR ptr = MDA_NULL_PTR;
    if ((st = gcr__Store(0, p, owner, &ptr, "gdx__NewPolylineFromPoints", __LINE__))) return st;
    std::memcpy(out, &ptr, sizeof ptr);
    return 0;
  }
  // A bare record has not been through gcr__Store, which takes the owner as an argument, so the
  // owner is set here.
  p->hdr.owner = owner;
  std::memcpy(out, &rec, sizeof rec);
  return 0;
}
