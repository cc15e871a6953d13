/*
** gdx_tess.h -- internals of the strip tessellation of curve bounded
** surfaces: the records of the column operations, the column sweep that
** covers the region between boundary loops with strips, and the steps of
** the tessellation drivers.
**
** Loops are closed polygons in the base surface's normalised (u, v), loop
** after loop, each repeating its first point at its end; a loop carried
** across a seam of a closed direction runs on past 1 (up to 2).  In an
** open direction values are not folded back: past the surface's range
** its evaluator refuses them (PARMOUTOFRANGE).  The outer loop runs
** counter-clockwise, holes clockwise; the sweep itself takes loop 0 as
** the outer loop and the others as holes whichever way they run, covers
** the region even-odd, and checks that the winding number is 0 or 1
** everywhere (otherwise loops cross: BADEDGEINTER at warning level).
**
** Decisions taken where the library leaves a choice:
** - Columns stand at the u of the boundary points, where two loop edges
**   cross, and between them where a row's chord from column to column
**   would leave the tolerance.  Boundary points keep their own (u, v) in
**   the output.  Between two neighbouring columns no boundary point lies
**   and no edges cross, so the region there is a set of trapezoids, each
**   bounded below and above by one loop edge; every trapezoid becomes one
**   strip, in rising v, from its side on the left column to its side on
**   the right column.  The strips cover the region once: the region
**   bounded by loops that cross is what they bound by the even-odd rule.
** - Boundary points near each other in u gather onto one column, at the
**   u of the first: within four times what a chord within the tolerance
**   bulges sideways there (0 where the columns do not curve within the
**   tangent plane), up to one and a half times that where the column
**   must end soon after (a loop's top or bottom), and always within 1e-9
**   (points nearer would make edges of no length).  A point joins only
**   while that moves nothing but its u: the loop edges between gathered
**   points (along the column once gathered) must not overlap or pass a
**   gathered point, no two gathered points may stand at one v, and a
**   column gathers at most 256.  An edge from a column before to a point
**   beside its column meets the column's line first, and the run's points
**   between there and the point, or between two ends of one loop edge,
**   lie on that edge.  Gathered columns stand further apart than any of
**   their chords bulges, so no point of one lies behind a chord of the
**   next.  Loops that cross gather nothing (a crossing could hide among
**   gathered points), nor do loops that gathering would fold: a point
**   gathered past an edge that spans its column leaves the winding
**   outside 0 and 1 beside it.  The first and the last column of a full
**   turn round a closed u (its seam) gather only the points at their own
**   u, and a point on a seam row of a closed v keeps to a column at its
**   own u: a point a hair from the seam stands on a column of its own, and
**   the seam's two sides can meet point for point.  The seam rows are
**   where the face meets itself, the loops' least and greatest v when
**   they lie a period apart (v = 0 and 1, or the rows a natural boundary
**   runs round instead; the surface's own v = 1 then lies inside the
**   face, a row like any other).  Points at one u stand on one column: a
**   point that cannot join ends the column before every point at its u
**   (split between two columns, a loop's closing point and its first
**   would open the loop between them), and so do points whose u lie
**   within 1e-9 one of the next, unless they are the column's own (the
**   points of a loop edge along a column, their u rounded apart: split,
**   the edge would zigzag between two columns with facets of no width
**   along it).
** - A column's run is a maximal interval of the region's closure on the
**   column (the sides of the trapezoids on both sides of it merged), so
**   a point where the boundary only touches the column splits no run, and
**   a tip of the region is a run of one point.  Each run is sampled along
**   the column through every side end and boundary point on it, the level
**   of each boundary point of a neighbouring column that holds points
**   beside it, and the values of the column before's points (its break
**   values aside), halved where the column's own chords ask for more;
**   where no value of the column before falls in a stretch, its ends only
**   when the surface at its quarters lies within the tolerance of the
**   chord.  A run's ends keep their own values (a boundary point a hair
**   from one stands beside it).  The last column of a full turn takes
**   every value of the first and nothing between them, the first the
**   values the last is cut at; the columns of a chain of close
**   neighbours that ends on that last column, within the chain's widest
**   gathering width of it and on while a column stands closer to the next
**   than a chord bulges sideways, are sampled at the first column's
**   values too (at the values of the columns before them, their chords
**   would bulge past the last column's points).  A column standing closer than the
**   gathering width to a neighbour also takes the values that the chain
**   of such neighbours within the chain's widest width is cut at (round a
**   full turn the chain runs on across the seam), the nearest first, at
**   most 4096 a column and in all 32 a boundary point beyond a first
**   65536: where one's chords would bulge past the other's points, the
**   strip between them is rungs.  Where the columns would take more in
**   all, every one takes its nearest values up to one count, the most
**   that stays within (served in turn until none was left, the first
**   bare column's few points fanned over its served neighbour's hundreds
**   and turned them over).  The strip
**   between two columns is then rungs from a point to a level one; the
**   two sides step together only where they are level, and elsewhere the
**   side whose step leaves the shorter rung steps first (a point joins
**   the nearer end of the other side's chord), so that no fan reaches
**   far along a chord and no facet has its three corners on one loop
**   edge (a flap of no area between the edge's chords).
**   Where a loop edge joins two columns across a stretch of one (that
**   could fan behind the other's chords, or holds a point beside its
**   column), the strip climbs points of that edge at the stretch's levels
**   instead of fanning from its end.  Every point keeps its pair as it
**   stands, past 1 where the face runs on past a closed direction's seam
**   and beside its column's folded u.
** - What is left: a facet may still turn over where two columns stay
**   closer than a chord's sideways bulge and the shared values do not
**   reach (past a chain's width, or the limits) -- beside a loop's top
**   or bottom that ends a column early, and where loops cross (nothing
**   gathered).  The bound, per surface kind and loop length: none on
**   planes, cylinders, cones and spheres, whose columns do not curve
**   sideways.  On tori and NURB patches at most 1 in 200 facets of a face
**   for loops of up to a few thousand points in stars of up to 60
**   corners (loops that cross, touching holes and holes a hair from seams
**   and poles included, holes across the seams however often they cross
**   them, and holes touching them); measured worst 1 in 250 (star holes
**   across the seams of the thin torus, R 3 r 0.25, over 1,000 seeds; 1
**   in 321 over the first 200), 1 in 306 (ordinary star holes on the
**   thin torus over 918 seeds; 7 of them past 1 in 500), 1 in 448 (combs
**   across a torus's v seam at every place along it, at 1e-2 and 1e-3);
**   none in the rows of holes touching a seam.  For long loops --
**   jagged stars of hundreds to thousands of random corners, or smooth
**   ones of 20,000 to 30,000 points -- at most 1 in 100: measured worst
**   1 in 123 (the thin torus, jagged, 5,025 points), 1 in 191 (torus R 10
**   r 0.5, jagged), 1 in 188 (the steep patch, smooth); over the jagged
**   rows of seeds 1 to 100 on each torus 1 in 385 (the thin torus), 1 in
**   1,178 (the torus of revolution), 1 in 1,092 (R 3 r 1), 1 in 403 (R
**   10 r 0.5).
**   Where columns curve sideways the shared values cost
**   points: on loops of up to a few thousand points a tenth to a quarter
**   more facets on those tori, a third to three fifths more on those
**   patches than without them; on long loops 1.4 to 2.5 times the facets
**   and 1.24 to 1.80 times the CPU.
** - Holes at a closed direction's seam, of any number of points, follow
**   one rule whether they cross the seam or only touch it (at a point,
**   along a side, at a corner of the face; one hole or several): a hole
**   that meets the seam is cut where it meets it, and its pieces become
**   part of the outer loop that runs along the seam -- the natural
**   boundary's walk round the parameter square, or the stretch of a loop
**   wound round the surface -- so the hole is left open and the seam's
**   two sides meet.  (Where no loop reaches 1, a hole that touches the
**   seam only at 0, from past it, stays a hole of its own touching the
**   natural boundary, as one touching an open edge does.)  Where the walk
**   cannot take every piece in one loop (cut at the seam, the face falls
**   into parts: a loop crossing a seam four or more times or touching it
**   at two places apart, one crossing a seam and touching the other seam,
**   a natural edge or a pole), the natural boundary runs round a line of
**   each closed direction that no loop reaches instead, and every loop is
**   carried inside it; refused (BADDATA) only when the loops' ranges in
**   such a direction leave no such line (a hole spanning a whole period,
**   or holes side by side all round).  A band between loops wound round
**   the surface has no such line: a hole that crosses their seam more
**   than twice (a comb whose teeth cross it) or touches it at two places
**   apart is refused (BADDATA): cut at the seam, its lobes on one side
**   nest between each other, or leave a pocket of the face between the
**   hole and the seam, and the wound loop cannot take them in turn.
** - Holes meeting at one point of a seam, any number of them and on
**   either seam: their pieces that meet there are taken in the order the
**   face meets them turning round the point, each joined to the next at
**   the point once (never an edge of no length); pieces' ends that lie a
**   rounding apart round the border (holes given a period apart) are one
**   point.  So are boundary points a rounding apart (a few units in the
**   last place) when the sweep starts: each takes the pair of the first.
**   A boundary point on the last column of a full turn round a closed u
**   whose v lies within 1e-9 of a point on the first (the seam's two
**   sides sampled each on its own, a stretch ending at a point a hair
**   off) takes that point's v, where no other point of either column
**   lies within 2e-9: the columns take values that near as one, and each
**   kept its own (a crack along the seam).
**   In a band between wound loops, a hole that touches the seam at such a
**   point goes in where the wound loop passes it, in the same order, and
**   one that reaches a hair past the seam (16 times INTERSECT_TOL)
**   touches it.  Measured on two to five such holes (wedges of radius
**   0.03 to 0.08, a side along the seam or a wedge across it, given a
**   period apart) over seeds 1 to 400 on each of the cylinder, cone,
**   sphere, tori and the closed patch, odd seeds at the v seam of the
**   surfaces closed both ways (3,201 rows): none refused, worst turned 1
**   in 211 (the torus of revolution's v seam); in bands (seeds 1 to 40 on
**   each seam, two in five across the other seam; 520 rows): none
**   refused, worst 1 in 623.  Holes of mixed kinds meeting so (two to
**   six wedges, triangles, slits and stars of 12 to 42 points, seeds 1
**   to 200 at each seam of the tori and the closed patch; 2,000 rows):
**   worst 1 in 216 (the torus of revolution's u seam), 1 in 278 at a v
**   seam (the thin torus); with one of them a long jagged wedge of 278
**   to 357 points (seeds 1 to 60; 600 rows): worst 1 in 182 (R 3 r 1, v
**   seam), 1 in 858 at a u seam.
** - Holes a hair off a seam: a loop's point within the hair of a closed
**   direction's seam lies on it (gdx__SettleLoopRun; the distance taken
**   to 1e-14, so that one point given a period apart takes one way, also
**   at the hair itself), and where a point so comes onto it from past
**   it, the loop's crossings of the seam beside it go: holes meeting at
**   a point a hair before or past the seam are covered as holes meeting
**   on it, a wedge a hair past touching it at its apex however flat its
**   sides.  Further off they are holes near the seam: a loop keeps every
**   sample of its own beside its crossings of the seam (a crossing within
**   PARM_SPACE_PNT_TOL of a sample gives way to it), so the sliver of a
**   hole a hair before the seam is left open.  The walk round the border
**   takes the stretches between pieces from each side's whole sampling:
**   a hole touching a seam costs a column through its touching point, no
**   more (measured on seeded holes a hair from the thin torus's v seam:
**   at most 3 % more facets than the same holes 1e-6 from it).
** - Loops wound round the surface bound the face on their left: a band
**   whose loops come out clockwise lies across the other direction's
**   seam (v from 0.7 across 1 to 1.3 between loops round u) and is taken
**   so, one wound loop carried by a period; where that direction is open
**   (a cylinder, a sphere) the face would be the two parts beyond the
**   loops and is refused (BADDATA), as is one of more than two wound
**   loops that would need carrying.
** - Not done: a hole reaching out of the outer loop's (u, v) box leaves
**   no loop whose box is the box of all and is refused (BADBNDRY); the
**   even-odd cover of loops that cross holds on open surfaces only.
** - Records of equal u are ordered by point index, crossings of equal s
**   keep the order they were found in: the output is the same on every
**   platform.
** - Facets: the chords along columns and along rows from column to
**   column lie within the tolerance of the surface; a facet's diagonal,
**   and so its interior, within about twice the tolerance (a chord
**   curving both ways adds both sagittas).
** - Faces are tessellated one by one: a column end met on a shared edge
**   is a surface point of this face's base, so two faces may differ there
**   by up to about twice the tolerance.
*/
#ifndef ZV_GEOMETRY_CBS_GDX_TESS_H
#define ZV_GEOMETRY_CBS_GDX_TESS_H

#include "geometry/cbs/gdx_cbs.h"

/* One boundary point: its (u, v) and its index in the loop arrays (held
** as a double, read back by truncation). */
typedef struct gdx_tess_sort_rec {
  double u;
  double v;
  double index;
} gdx_tess_sort_rec;

/* Where a segment meets a loop: s along the segment (0 at its start, 1 at
** its end) and the weight (-1: the boundary crosses there). */
typedef struct gdx_tess_crossing {
  double s;
  double weight;
} gdx_tess_crossing;

/* The crossings of the segment (ua, va) .. (ub, vb) with the loops, in
** the order found, into *crossings (and, with more than one loop, the
** loop of each into *loop_of); both arrays grow by doubling from twice
** the loop count, *capacity entries each, with checked sizes.  A vertex
** where the boundary passes through the segment's line gives one
** crossing, one where it only touches the line none or two coincident
** ones, so that the crossings pair up even-odd.  NOMEMORY (issued) when
** an array cannot grow: the arrays made so far are handed back for the
** caller to free (gdx__Free). */
MSG_ID gdx__CrossBoundaryLoops(double ua, double va, double ub, double vb, int loops, const int32_t *counts,
                               const double (*uv)[2], int *capacity, int *count, gdx_tess_crossing **crossings,
                               int32_t **loop_of);

/* One strip between two column pieces of the workspace: points a .. a_end
** on the left column and b .. b_end on the right one, each rising in v
** (the v of the points' pairs).  Edges (left, right) are added in rising
** v, the side whose next point is lower stepping first (both at once when
** they are level within vtol; the column sweep passes 0), and closed as
** one edge group; a strip of a single edge is withdrawn.  Fails only when
** the edge list cannot grow. */
MSG_ID gdx__LinkColumnStrips(int32_t a, int32_t a_end, int32_t b, int32_t b_end, double vtol);
/* The same over two lists of point indices (n_left and n_right of them,
** each rising in v); BADDATA for an empty list or an index outside the
** workspace's points. */
MSG_ID gdx__LinkStripPoints(const int32_t *left, int32_t n_left, const int32_t *right, int32_t n_right,
                            double vtol);

/* The column sweep over the loops (loop count, point counts, (u, v)
** pairs, loop 0 the outer loop and the others holes) on the base
** surface: runs of points with their pairs and the strips between them
** into the current workspace, whose point type is 2.  tol_u, tol_v: the
** snap tolerances.  BADDATA (issued) for pairs that are not finite;
** ZEROAREASURFACE (issued) for loops without extent in u.  Loops that
** cross (themselves or each other) or are open give BADEDGEINTER at
** warning level (printed at once when the settings' word 18 is set),
** returned after the rest is done: the region of crossing loops is what
** they bound by the even-odd rule, and a pair of columns whose edges do
** not pair up (an open loop) stays empty. */
MSG_ID gdx__SweepCBSColumns(int flags, MDA_PTR surface, int loops, const int32_t *counts, const double (*uv)[2],
                            double tol_u, double tol_v);
/* The sweep's normalised values closer than this are one: a boundary
** point this close to a column, or to a value on it, stands on it. */
inline constexpr double gdx__kCBSSame = 1e-9;

/* The loop whose (u, v) box is the box of all points put first: *index
** receives it (0, nothing moved, when there are fewer than 2 loops, loop
** 0 is that loop, or no loop is).  The three arrays are then replaced by
** new ones (the old freed).  NOMEMORY (issued) leaves the old ones. */
MSG_ID gdx__MoveOuterLoopFirst(int flags, int total, int loops, int32_t **counts, gdx_pair **uv,
                               gdx_point **model, int *index);
/* The first loop whose box is the box of all points, -1 when none is. */
int gdx__FindOuterLoop(int total, int loops, const int32_t *counts, const gdx_pair *uv);
/* Loop k moved to the front (the others after it in their order), the
** arrays replaced; NOMEMORY (issued) leaves them as they were. */
MSG_ID gdx__MoveLoopFirst(int total, int loops, int32_t **counts, gdx_pair **uv, gdx_point **model, int k);

/* The snap tolerances of the box (normalised corners): per direction the
** parameter step that moves the surface by about MODEL_SPACE_PNT_TOL
** near the box's low side (at most the box's extent).  Always 0. */
MSG_ID gdx__CBSSnapTolerances(int flags, MDA_PTR surface, const double box_min[2], const double box_max[2],
                              double *tol_u, double *tol_v);
/* Folds the loops' pairs into the unit square in place (closed forms, so
** any finite value folds at once; one that is not finite is BADDATA,
** issued) and gives one region per counter-clockwise loop: its folded
** box (min, max, size arrays of 2 doubles each, from gdx__Malloc, owned
** by the caller).  NOMEMORY (issued): nothing handed out. */
MSG_ID gdx__CBSOuterLoopBoxes(int flags, int loops, const int32_t *counts, gdx_pair *uv, const gdx_point *model,
                              int *regions, double **min, double **max, double **size);

/* The strip tessellation of the record (the loops assembled, the outer
** one first and counter-clockwise, the sweep).  BADBNDRY when no loop's
** box is the box of all loops (two disjoint outer loops among them);
** ZEROAREASURFACE for an outer loop of no area. */
MSG_ID gdx__TessellateCBS(int flags, const gdx_curve_bounded_surf *record, double *deviation);
/* The column sweep on assembled loops (the outer one searched and put
** first when search is set, then turned counter-clockwise); the loops
** are changed in place. */
MSG_ID gdx__TessellateCBSLoops(int flags, MDA_PTR surface, cbs_loops *loops, int search);
/* The grid road on assembled loops: the base's iso-lines clipped to each
** region (the loops' pairs folded into the unit square when there are
** two or more), then every loop as a run. */
MSG_ID gdx__CBSGridLines(int flags, MDA_PTR surface, cbs_loops *loops);
/* The open-surface road: the bounds approximated one by one on the open
** surface (the base's four sides as loop 0 under implicit_outer, a lone
** clockwise bound turned round, holes turned clockwise), then the strips
** under bounded-surface mode 1, else a planar face bounded by four
** corners as straight lines, or the grid road's lines and loops. */
MSG_ID gdx__ApproxOpenSurfCBS(int flags, const gdx_curve_bounded_surf *record, double *deviation);
MSG_ID gdx__TessellateOpenSurfCBS(int flags, const gdx_curve_bounded_surf *record, double *deviation);
/* The loops of the open-surface road into *loops (arrays from
** gdx__Malloc; box and deviation set), outer loop first, counter-
** clockwise, holes clockwise.  ZEROAREASURFACE for a box without extent
** or an outer loop without area. */
MSG_ID gdx__OpenSurfCBSLoops(int flags, const gdx_curve_bounded_surf *record, cbs_loops *loops);

/* Loop k of the loops turned round in place. */
void gdx__ReverseCBSLoop(cbs_loops *loops, int k);

/* The whole base surface as a grid, by its kind (analytic kinds through
** their grid twins, a rectangular trimmed surface through the plain
** surface covering it).  ENTITYNOTSURFACE for a record of another kind. */
MSG_ID gdx__ApproxBaseSurface(int flags, MDA_PTR surface);

/* Loops freed when the scope ends. */
struct gdx__HeldLoops {
  cbs_loops l = {};
  gdx__HeldLoops() { l.current = -1; }
  ~gdx__HeldLoops() { gdx__FreeCBSLoops(&l); }
  gdx__HeldLoops(const gdx__HeldLoops &) = delete;
  gdx__HeldLoops &operator=(const gdx__HeldLoops &) = delete;
};

/* Puts the workspace's point type and requester word back when a road
** ends, unless a failed growth popped the workspace meanwhile. */
struct gdx__SavedWorkspaceWords {
  gdx_approx_ws *ws;
  int depth;
  int32_t point_type, requester;
  gdx__SavedWorkspaceWords()
      : ws(gdx__approx_top), depth(gdx__ApproxDepth()), point_type(ws ? ws->point_type : 0),
        requester(ws ? ws->requester : 0) {}
  ~gdx__SavedWorkspaceWords() {
    if (ws && gdx__ApproxDepth() == depth && gdx__approx_top == ws) {
      ws->point_type = point_type;
      ws->requester = requester;
    }
  }
  gdx__SavedWorkspaceWords(const gdx__SavedWorkspaceWords &) = delete;
  gdx__SavedWorkspaceWords &operator=(const gdx__SavedWorkspaceWords &) = delete;
};

#endif
