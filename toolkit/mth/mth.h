/*
** mth.h -- math utilities: n-dimensional vector arithmetic on arrays of
** doubles, 3x3 and general matrix products, angle helpers that snap
** near-axis values, projections and line intersections, a banded linear
** solver, line and plane fits, and small sorting and bounding helpers.
**
** Everything works on caller-owned arrays; only mth_MatToBand and
** mth_IntersectSegmentPolylines allocate (with malloc: the caller free()s).
** Vector operations write their output element by element after reading
** the matching inputs, so the output may be one of the inputs; the 3-D
** cross product and the 3x3 products build their result first, so they
** may alias too.  mth_MatMultiply's result must not alias its operands.
**
** Status values that are not messages (returned, never issued):
**   MTH_ZEROVECTOR  0xBFFFE  a vector is shorter than MTH_ZERO_TOL
**   MTH_DIVZERO     0xBFFFF  division by a near-zero scalar
** MTH_PARALLELLINES and MTH_SINGULAREQS are returned without being issued
** as well; MTH_NOMEMORY is issued at level FATAL (exception class memory),
** MTH_INVALID_RANGE and MTH_INVALID_OPT at level ERROR.
**
** Decisions taken here:
**  - mth_IntersectSegmentPolylines grows its result array from 16 entries
**    by doubling; no crossing gives a null array and a count of 0.
**  - mth_ProjectPointOnPlane with a normal shorter than MTH_ZERO_TOL copies
**    the point to the output and returns MTH_ZEROVECTOR.
**  - mth_IntersectLines2D calls the lines parallel when either direction is
**    shorter than MTH_ZERO_TOL or when the sine of the angle between them,
**    |d1 x d2| / (|d1| |d2|), is at most tol.
**  - mth_PlaneOfPoints solves for the coordinate along which the plane of
**    the first three points is steepest (the normal's largest component),
**    so a plane parallel to an axis never fails; the normal is oriented so
**    that component is positive.
**  - mth_RotationMatrix about an axis shorter than MTH_ZERO_TOL writes the
**    identity and returns MTH_ZEROVECTOR; mth_FrameFromPoints with
**    coincident or collinear points returns MTH_ZEROVECTOR (the rows it
**    could not make are copies of the unnormalised vectors).
**  - The band decomposition checks every pivot, also for n = 1 and for
**    half bandwidth 0, so a singular diagonal system is never solved.
**  - mth_MatMultiply and mth_MatToBand refuse shapes that do not fit
**    (inner dimensions that differ, a size below 1) with MTH_INVALID_OPT.
*/
#ifndef ZV_TOOLKIT_MTH_MTH_H
#define ZV_TOOLKIT_MTH_MTH_H

#include "toolkit/msg/msg.h"

#define MTH_ZERO_TOL   1e-13
#define MTH_PIVOT_TOL  1e-9
#define MTH_RANGE_MIN  2.220446049250313e-16

/* Status values of set MTH (negative message numbers). */
#define MTH_ZEROVECTOR  0xBFFFE
#define MTH_DIVZERO     0xBFFFF

/* Messages of set MTH. */
#define MTH_COLINEARPLANEPNTS  MSGSET_ID(MSGSET_MTH, 1)
#define MTH_NOMEMORY           MSGSET_ID(MSGSET_MTH, 2)
#define MTH_SAMEPOINT          MSGSET_ID(MSGSET_MTH, 3)
#define MTH_PARALLELLINES      MSGSET_ID(MSGSET_MTH, 4)
#define MTH_SINGULAREQS        MSGSET_ID(MSGSET_MTH, 5)
#define MTH_INVALID_RANGE      MSGSET_ID(MSGSET_MTH, 6)
#define MTH_INVALID_OPT        MSGSET_ID(MSGSET_MTH, 7)
#define MTH_MINMAX             MSGSET_ID(MSGSET_MTH, 8)
#define MTH_SINGULAR_MATRIX    MSGSET_ID(MSGSET_MTH, 9)
#define MTH_ORIGIN_POINT       MSGSET_ID(MSGSET_MTH, 10)

/* Flags. */
#define MTH_F_TRANSPOSE   0x8   /* mth_MatVec3: multiply by M-transposed */
#define MTH_F_LOWER_OPEN  0x1   /* mth_ReduceToRange: keep (start, end] */
#define MTH_F_UPPER_OPEN  0x2   /* mth_ReduceToRange: keep [start, end) */
#define MTH_F_DIRECTION   0x2   /* line given by point and direction; any
                                   flag of mth_ProjectPointToLine keeps t from
                                   snapping to 1 */
#define MTH_F_PARAMS      0x1   /* intersections: write the parameters */
#define MTH_F_POINT       0x2   /* intersections: write the point */
#define MTH_F_ONSECOND    0x4   /* mth_ClosestPointsOfLines: point on line 2 */
#define MTH_F_WRITEPLANE  0x1   /* mth_PlaneOfPoints: always write the plane */
#define MTH_F_FITDIR      0x2   /* mth_FitLine2D: end becomes a direction */

/* Start-up: registers set MTH. */
MSG_ID mth_Init(void);

/* ---- Vectors ----------------------------------------------------------- */
void mth_VecAdd(int n, const double *a, const double *b, double *out);
void mth_VecSub(int n, const double *a, const double *b, double *out);
void mth_VecBetween(int n, const double *first, const double *second, double *out);
void mth_VecScale(int n, const double *in, double factor, double *out);
MSG_ID mth_VecDivide(int n, const double *in, double divisor, double *out);
void mth_VecCopy(int n, double *dst, const double *src);
double mth_VecDot(int n, const double *a, const double *b);
double mth_VecLength(int n, const double *v);
double mth_Distance(int n, const double *a, const double *b);
double mth_DistanceSq(int n, const double *a, const double *b);
void mth_VecCross(const double *a, const double *b, double *out);
MSG_ID mth_VecNormalize(int n, const double *in, double *out);
double mth_VecCosAngle(const double *a, const double *b, int n);
int mth_VecFirstDiff(int n, const double *a, const double *b);
void mth_VecSwap(int n, double *a, double *b);
void mth_SwapWords(int n, void *a, void *b);
int mth_PointsEqualRel(int n, const double *a, const double *b, double tol);

/* ---- Matrices (row-major) ---------------------------------------------- */
void mth_MatIdentity(int rows, int columns, double *m);
void mth_MatVec3(int flags, const double *m, const double *v, double *out);
MSG_ID mth_MatMultiply(int flags,
                       const double *a, int a_stride, int a_rows, int a_cols, int a_trans,
                       const double *b, int b_stride, int b_rows, int b_cols, int b_trans,
                       double *r, int r_stride);
MSG_ID mth_RotationMatrix(const double *axis, double angle, double *out);
MSG_ID mth_FrameFromPoints(const double *a, const double *b, const double *c, double *out);

/* Band storage: n rows of 2*bw + 1 doubles, row i holding columns
** i - bw .. i + bw with the diagonal at index bw; 0 outside the matrix.
** mth_MatToBand finds bw when *bw < 1 and allocates *band (free() it).
** mth_BandSolve overwrites rhs with the forward substitution; x may be
** rhs itself. */
MSG_ID mth_MatToBand(int flags, const double *matrix, int stride, int n, int *bw, double **band);
MSG_ID mth_BandDecompose(int flags, double *band, int n, int bw);
MSG_ID mth_BandSolve(int flags, const double *band, int n, int bw, double *rhs, double *x);

/* ---- Angles and ranges ------------------------------------------------- */
void mth_SinCos(double angle, double *sine, double *cosine);
void mth_Rotate2D(double angle, const double *p, double *out);
double mth_Angle2D(double y, double x);
MSG_ID mth_ReduceToRange(int flags, double start, double length, double *value);
void mth_SortDoubles(int order, int count, double *array);

/* ---- Projections, intersections, tests (3-D unless said) --------------- */
int mth_ProjectPointToLine(int flags, const double *a, const double *b, const double *p,
                           double *foot, double *t);
int mth_ProjectPointToLine2D(int flags, const double *a, const double *b, const double *p,
                             double *foot, double *t);
MSG_ID mth_ProjectOnUnitLine(const double *point, const double *unit, const double *p,
                             double *distance, double *foot);
MSG_ID mth_ProjectPointOnPlane(int flags, const double *p, const double *plane, double *out);
/* mode 2: b is the direction, else the second point; foot and t may be
** null. */
double mth_DistancePointToLine(int mode, int n, const double *p, const double *a,
                               const double *b, double *foot, double *t);
MSG_ID mth_IntersectLines2D(int flags, double tol, const double *p1, const double *d1,
                            const double *p2, const double *d2,
                            double *t1, double *t2, double *point);
MSG_ID mth_ClosestPointsOfLines(int flags, double tol, const double *p1, const double *d1,
                                const double *p2, const double *d2,
                                double *t1, double *t2, double *point);
/* segment: start u, v, end u, v; counts[i] points of polyline i, all
** polylines' (u, v) pairs one after another in points. */
MSG_ID mth_IntersectSegmentPolylines(const double *segment, int npoly, const int *counts,
                                     const double *points, int *nhits, double **params);
int mth_CollinearByAngle(int n, double tol, const double *a, const double *b, const double *c);
int mth_CollinearByArea(int dim, double tol, const double *a, const double *b, const double *c);
int mth_PolylineIsStraight(const double *points, int count, int dim, double tol);
double mth_PolygonArea(int count, int stride, const double *points);
void mth_BoundingBox(int flag, int dim, int count, const double *points, double *min, double *max);
int mth_FitLine2D(int flags, const double *points, int count, int stride, double tol,
                  double *start, double *end);
int mth_PlaneOfPoints(int flags, const double *points, int count, double tol,
                      double *normal, double *offset);

#endif
