/*
** ogeom_offset.cpp -- an offset spline drawn at a distance from a 2D
** ellipse or a conic: the base becomes a curve of the scratch geometry
** model, its offset is approximated by the geometry library and each
** resulting polyline becomes a POLYLINE of the drawing.
*/
#include "output/ocurve_int.h"

#include <numbers>

#include "geometry/gdx.h"
#include "platform/zvacc1/zvacc1.h"
#include "toolkit/mda/mda_mblock.h"
#include "translator/txl_options.h"

/* A geometry polyline through the points of a conic base.  0, 10 for a
** span without finite points, or the library's status. */
static MSG_ID txlo__ConicBase(const double v[14], MDA_PTR *base, double bounds[2])
{
  txlo_Points points;
  MSG_ID st = txlo__ConicPoints(v, &points);
  if (st) return st;
  int n = (int)points.size();
  gdx_point *block = nullptr;
  st = mda_AllocMemory(0, nullptr, (uint32_t)n * (uint32_t)sizeof(gdx_point), &block);
  if (st) return st;
  for (int i = 0; i < n; i++) {
    block[i][0] = points[(size_t)i][0];
    block[i][1] = points[(size_t)i][1];
    block[i][2] = 0.0;
  }
  /* The block is the constructor's from here on, whatever happens. */
  st = gcr_Polyline(GCR_NO_CHECK, MDA_NULL_PTR, n, block, txlo_Context.geometry_model, base);
  double range[2] = {0.0, 0.0};
  if (st == 0) st = gdx_GetCurveParmRange(0, *base, range);
  bounds[0] = 0.0;
  bounds[1] = range[1];
  return st;
}

void txlo_OffsetCurveToPolylines(int32_t space, int32_t element, txlo_Records *list,
                                 MSG_ID *status)
{
  txlo_CurveElement e;
  *status = txlo__ReadCurve(space, element, 328, 7, &e);
  if (*status) return;
  /* The offset part, kept before the base is read into the same buffer. */
  double distance = txlo__CurveReal(e.data, e.geom);
  txlo__ScaleValues(1, &distance);
  int32_t base_element = e.data[e.geom + 1];
  int32_t q0 = e.data[e.geom + 3], q1 = e.data[e.geom + 4];
  double f0 = txlo__CurveReal(e.data, e.geom + 5), f1 = txlo__CurveReal(e.data, e.geom + 6);
  txlo_Attributes attr = e.attr;

  int32_t base_type = ZV_biityp(space, base_element);
  if (base_type != 400 && base_type != 550) return;   /* nothing to draw */
  int32_t *words = zvacc_ElementBuffer();
  int32_t got = 0, mode = txl_Options.element_mode ? txl_Options.element_mode : 1;
  if (txlo_GetElement(mode, space, base_element, &got, words, 328) != 0) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  MDA_PTR base = MDA_NULL_PTR;
  double bounds[2];
  MSG_ID st = 0;
  if (base_type == 400) {
    int32_t g = txlo_ElementPart(words, 2, 11);
    if (g < 0) {
      *status = TXLO_ST_ACCESS;
      return;
    }
    double v[7];
    for (int i = 0; i < 7; i++) v[i] = txlo__CurveReal(words, g + i);
    txlo__ScaleValues(4, v);
    const double quarter = std::numbers::pi / 2.0;
    bounds[0] = ((double)q0 - 1.0 + f0) * quarter;
    bounds[1] = ((double)q1 - 1.0 + f1) * quarter;
    st = txlo__EllipseConic(v, &base);
    /* The conic's angles start from its longer axis and lie past its
    ** start: the offset's quadrants are counted the same way. */
    double range[2] = {0.0, 0.0};
    if (st == 0) st = gdx_GetCurveParmRange(0, base, range);
    if (st == 0) txlo__ConicAngles(v, range[0], bounds);
  } else {
    int32_t g = txlo_ElementPart(words, 2, 14);
    if (g < 0) {
      *status = TXLO_ST_ACCESS;
      return;
    }
    /* The conic's own values, cut to the offset's part of it. */
    double v[14];
    for (int i = 0; i < 14; i++) v[i] = txlo__CurveReal(words, g + i);
    txlo__ScaleValues(12, v + 2);
    v[0] = f0;
    v[1] = f1;
    st = txlo__ConicBase(v, &base, bounds);
    if (st == TXLO_ST_ACCESS) {
      txlo__DeleteScratch(base, __LINE__);
      *status = st;
      return;
    }
  }
  MDA_PTR offset = MDA_NULL_PTR;
  if (st == 0) {
    const double continuity[4] = {gdx_tolerances->tol[1], gdx_tolerances->tol[14],
                                  gdx_tolerances->tol[15], gdx_tolerances->tol[16]};
    const double normal[3] = {0.0, 0.0, 1.0};
    st = gcr_OffsetCurve(GCR_NO_CHECK, MDA_NULL_PTR, continuity, base, distance, bounds, normal,
                         txlo_Context.geometry_model, &offset);
  }
  if (st) {
    txlo__DeleteScratch(base, __LINE__);
    *status = txlo__GeometryFailure(st);
    return;
  }
  *status = txlo__WriteApproximation(offset, &attr, element, 510, list);
  /* The offset curve takes its base along. */
  txlo__DeleteScratch(offset, __LINE__);
}
