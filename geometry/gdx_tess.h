/*
** gdx_tess.h -- internals of the strip tessellation of curve bounded
** surfaces: the records of the column operations, the column sweep that
** covers the region between boundary loops with strips, and the steps of
** the tessellation drivers.
**
** Loops are closed polygons in the base surface's normalised (u, v), loop
** after loop, each repeating its first point at its end; a loop carried
** across a seam runs on past 1 (up to 2).  The outer loop runs
** counter-clockwise, holes clockwise; the sweep itself counts crossings
** even-odd and does not read the orientation.
**
** Decisions taken where the library leaves a choice:
** - Columns are the distinct u values of the boundary points (points
**   within the u snap tolerance of a column's first point are moved onto
**   it, in the loop arrays too).  Between two neighbouring columns no
**   boundary point lies, so the region there is a set of trapezoids, each
**   bounded below and above by one loop edge; every trapezoid becomes one
**   strip, in rising v, from its side on the left column to its side on
**   the right column.  The strips cover the region once.
** - A column's run is a maximal interval of the region's closure on the
**   column (the sides of the trapezoids on both sides of it merged), so
**   a point where the boundary only touches the column splits no run, and
**   a tip of the region is a run of one point.  Each run is sampled along
**   the column through every side end and boundary point on it, so every
**   strip starts and ends on points of the run.
** - Records of equal u are ordered by point index, crossings of equal s
**   keep the order they were found in: the output is the same on every
**   platform.
** - Faces are tessellated one by one: a column end met on a shared edge
**   is a surface point of this face's base, so two faces may differ there
**   by up to about twice the tolerance.
*/
#ifndef ZV_GEOMETRY_GDX_TESS_H
#define ZV_GEOMETRY_GDX_TESS_H

#include "geometry/gdx_int.h"

/* One boundary point: its (u, v) and its index in the loop arrays (held
** as a double, read back by truncation). */
typedef struct gdx_tess_sort_rec {
  double u;
  double v;
  double index;
} gdx_tess_sort_rec;

/* Where a segment meets a loop: s along the segment (0 at its start, 1 at
** its end) and the weight (-1 a crossing, 0 or +1 the end of a stretch of
** boundary running along the segment's line, by the side it leaves on). */
typedef struct gdx_tess_crossing {
  double s;
  double weight;
} gdx_tess_crossing;

/* The first and the last column, records first .. last (count of them):
** sorted by v, then neighbours on a loop put next to each other, the
** index falling along the first column and rising along the last (the
** outer loop's last point, n - 1, neighbours its first). */
void gdx__OrderFirstColumn(int count, int first, int last, double vtol, int n, gdx_tess_sort_rec *recs);
void gdx__OrderLastColumn(int count, int first, int last, double vtol, int n, gdx_tess_sort_rec *recs);
/* The ordered first (last) column appended to the workspace as runs: a
** record within tol in v of the one before dropped, a break wherever two
** records are not neighbours along the boundary.  The caller made room
** for count + 1 points (a point may be written twice at a break). */
void gdx__EmitFirstColumn(int count, int first, int last, double tol, int n, const gdx_tess_sort_rec *recs,
                          const double (*uv)[2], const double (*model)[3]);
void gdx__EmitLastColumn(int count, int first, int last, double tol, int n, const gdx_tess_sort_rec *recs,
                         const double (*uv)[2], const double (*model)[3]);

/* The crossings of the segment (ua, va) .. (ub, vb) with the loops, in
** the order found, into *crossings (and, with more than one loop, the
** loop of each into *loop_of); both arrays grow by doubling from twice
** the loop count, *capacity entries each.  A vertex where the boundary
** passes through the segment's line gives one crossing, one where it only
** touches the line two.  NOMEMORY (issued) when an array cannot grow: the
** arrays made so far are handed back for the caller to free. */
MSG_ID gdx__CrossBoundaryLoops(double ua, double va, double ub, double vb, int loops, const int32_t *counts,
                               const double (*uv)[2], int *capacity, int *count, gdx_tess_crossing **crossings,
                               int32_t **loop_of);

/* One strip between two column pieces of the workspace: points a .. a_end
** on the left column and b .. b_end on the right one, each rising in v
** (the v of the points' pairs).  Edges (left, right) are added in rising
** v, the side whose next point is lower stepping first (both at once when
** they are level within vtol), and closed as one edge group; a strip of a
** single edge is withdrawn.  Fails only when the edge list cannot grow. */
MSG_ID gdx__LinkColumnStrips(int32_t a, int32_t a_end, int32_t b, int32_t b_end, double vtol);

/* The column sweep over the loops (loop count, point counts, (u, v)
** pairs, u of points moved onto their column in place) on the base
** surface: runs of points with their pairs and the strips between them
** into the current workspace, whose point type is 2.  tol_u, tol_v: the
** snap tolerances.  BADDATA (issued) for pairs that are not finite;
** ZEROAREASURFACE (issued) for loops without extent in u.  A pair of
** columns whose loop edges do not pair up (crossing loops) is left out
** and BADEDGEINTER issued at warning level (printed at once when the
** settings' word 18 is set) and returned after the rest is done. */
MSG_ID gdx__SweepCBSColumns(int flags, MDA_PTR surface, int loops, const int32_t *counts, double (*uv)[2],
                            double tol_u, double tol_v);

/* The loop whose (u, v) box is the box of all points put first: *index
** receives it (0, nothing moved, when there are fewer than 2 loops, loop
** 0 is that loop, or no loop is).  The three arrays are then replaced by
** new ones (the old freed).  NOMEMORY (issued) leaves the old ones. */
MSG_ID gdx__MoveOuterLoopFirst(int flags, int total, int loops, int32_t **counts, double (**uv)[2],
                               double (**model)[3], int *index);

#endif
