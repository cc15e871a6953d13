/*
** txlo_dimlines_standin.cpp -- the least lines, arcs and DIMENSION
** fillers of annotation elements, until the terminators module brings
** the trimmed lines, the terminators and the definition points: a plain
** LINE or ARC between the ends, no terminators, and a DIMENSION that
** carries its type and its text.
*/
#include "output/txlo_blocks_int.h"
#include "output/txlo_geom_int.h"

#include <cmath>

#include "translator/txl.h"

void txlo_SegmentTerminators(const double *, const double *, int32_t, int32_t, MSG_ID *status)
{
  *status = 0;
}

void txlo_AddTrimmedLine(const double p0[2], const double p1[2], int32_t, int32_t,
                         MSG_ID *status)
{
  double a[3] = {p0[0], p0[1], 0.0}, b[3] = {p1[0], p1[1], 0.0};
  txlo_AddMemberLine(a, b, status);
}

void txlo_AddTrimmedArc(const double centre[2], double radius, double start, double end,
                        const double *, const double *, int32_t, int32_t, MSG_ID *status)
{
  double c[3] = {centre[0], centre[1], 0.0};
  double r = radius;
  txl_ScaleToUnits(1, &r);
  txlo_AddArcRecord(c, r, start, end, status);
}

void txlo_ArcEndTerminators(const double *, double, double, double, const double *,
                            const double *, int32_t, int32_t, MSG_ID *status)
{
  *status = 0;
}

static void txlo__Fill(txl_DimensionRec *rec, int32_t type)
{
  rec->type = type;
  txlo__DimensionText(rec);
}

void txlo_FillLinearDim(int32_t, int32_t, const int32_t *, txl_DimensionRec *rec)
{
  txlo__Fill(rec, 0);
}

void txlo_FillAngularDim(int32_t, int32_t, const int32_t *, txl_DimensionRec *rec)
{
  txlo__Fill(rec, 2);
}

void txlo_FillRadiusDim(int32_t, int32_t, const int32_t *, txl_DimensionRec *rec)
{
  txlo__Fill(rec, 4);
}

void txlo_FillDiameterDim(int32_t, int32_t, const int32_t *, txl_DimensionRec *rec)
{
  txlo__Fill(rec, 3);
}

void txlo_FillOrdinateDim(int32_t, int32_t, const int32_t *, txl_DimensionRec *rec)
{
  txlo__Fill(rec, 6);
}
