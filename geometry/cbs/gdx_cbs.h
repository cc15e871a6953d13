/*
** gdx_cbs.h -- boundary loops of curve bounded surfaces: the loop record
** that the grid road and the boundary tessellation work on, its assembly
** from the bounds, and the natural outer boundary added when no bound is
** an outer one (internal to the geometry library).
**
** The loops live in the base surface's normalised (u, v), each point also
** in model space.  Every loop is closed (its last point repeats its
** first, pair and point), pairs stay within [0, 2] (a loop carried across
** a seam runs on past 1); outer loops run counter-clockwise, holes
** clockwise.
**
** Decisions taken where the library leaves a choice:
** - The pole test samples its middle iso-line over the whole normalised
**   range, like every other sampling here: read as surface values, a
**   sphere's meridian would be searched over one radian only.
** - A bound that ends farther than the workspace tolerance from its start
**   is closed by appending its first point; its last point stays where
**   the curve put it.  Only a seam closure (last pair a whole period from
**   the first) snaps the last pair and point onto the first.  A bound
**   that ends within the tolerance of its start is closed exactly on it.
** - A bound that winds round a closed direction is copied as a run from
**   the seam back to the seam: rotated to begin at its first pair on the
**   seam (the stretch before it carried on by the winding), then shifted
**   by whole periods so that it lies within [1, 2] in that direction.  A
**   bound winding round both directions is rotated on u and carried in v.
**   A piece added to a loop that is being joined across the seam is
**   shifted by whole periods so that it starts on the seam the loop ends
**   on; a piece that would then leave [0, 2] is BADDATA.  A piece that
**   winds back closes a band, which runs counter-clockwise (the face on
**   the left of both bounds): one that comes out clockwise lies across
**   the other direction's seam, and the piece (or the loop, while it
**   holds one piece) is carried by a period across it; BADDATA where that
**   direction is open (the face would be two parts) or neither carry
**   serves.
** - The crossing pairing takes the whole wound loop as the run from the
**   seam back to the seam; where the border it is closed over is no pole
**   (its two new points are distinct in model space along the way), the
**   border iso-line between them is sampled into the loop too.
** - A hole that straddles the seam of a wound loop is cut at the seam into
**   its two lobes: the lobe past the seam replaces the wound loop's seam
**   points between the two cuts on its stretch at 1, the other lobe
**   (carried on by a period) those on its stretch at 2.  A hole that only
**   touches the seam (its points on it one run: a point, or a side along
**   it) goes whole into the stretch on its side -- at 2 from before the
**   seam, at 1 from past it, carried by whole periods -- in place of the
**   seam points it touches, from the end of that run round to its start;
**   one touching it at a point goes in where the wound loop passes that
**   point (within a stretch, or where holes spliced before come and go),
**   the face meeting its way out and its way back in turn, clockwise from
**   the way the loop comes in.  A hole reaching past the seam by no more
**   than 16 times INTERSECT_TOL touches it (its points past it go onto
**   it).  Holes below the range of a band that runs across the other
**   direction's seam are first carried on by a period into it.  A
**   stretch that does not hold both cuts is BADDATA, and so is a hole
**   reaching past the seam that meets it at more than two points (its
**   lobes on one side nest between each other: no order of splices takes
**   them) or one touching it at two places apart (the face between the
**   hole and the seam is a pocket the wound loop cannot take).
** - Only a bound that was itself joined to the current loop is followed
**   along the seam from the loop's former end.  On a surface closed both
**   ways, bounds that wind round one way are joined as on a surface closed
**   one way (one circle round a torus's tube bounds nothing by itself);
**   only a bound winding round both ways is finished on its own.  The
**   outer loop is named once every bound is in (a hole that comes before
**   its outer bound is no reason for a natural boundary).
** - The natural boundary across a seam (one seam or two) is one walk
**   round the parameter square: the loops that meet a seam line are cut
**   wherever they meet the square's border into pieces, each taken back by
**   whole periods into the square; the walk goes counter-clockwise along
**   the border from one piece's end to the next piece's start and takes
**   that piece, until it is back.  Holes run clockwise, so the face lies
**   left of every piece; ends at one place of the border are met in the
**   order the pieces leave it, turning clockwise from the border behind
**   (a hole touching the border at a point leaves and comes back there,
**   and the walk goes on); ends within INTERSECT_TOL of each other round
**   the border are one point, and a piece that starts where the one
**   before ended joins it there once.  Where the walk cannot take every
**   piece once
**   (a piece's end met where a start is due, a piece met twice or one
**   never met: cut at the seams, the face falls into parts), the
**   boundary runs round lines no loop reaches instead (see
**   gdx__cbs_seam_boundary.cpp); BADDATA only when there are none, or
**   when a loop runs counter-clockwise (its pieces face the wrong way).
**   Pieces along the border are the border's.  The walk takes one step
**   per piece at most.  A stretch of a side between two pieces takes the
**   points of the side's whole sampling between its ends, so that rows a
**   period apart stay sampled alike (sampled from its own ends, each of
**   its points would stand on a column of its own through the face).
** - A loop lying wholly past the seam is brought back by a period when the
**   natural boundary is built, so that it lies inside it.
** - Every enlargement checks total + n for overflow and fails with
**   NOMEMORY; the arrays are written back and the workspace's point type
**   put back on every path, successful or not.
*/
#ifndef ZV_GEOMETRY_CBS_GDX_CBS_H
#define ZV_GEOMETRY_CBS_GDX_CBS_H

#include "geometry/workspace/gdx_workspace.h"

/* The boundary loops of a curve bounded surface.  The arrays come from
** gdx__Malloc; the caller owns them once the assembly succeeded and frees
** them with gdx__FreeCBSLoops. */
typedef struct cbs_loops {
  int32_t loop_count;
  int32_t *counts;      /* [loop_count]: points of each loop, in loop order */
  gdx_pair *uv;         /* [total]: normalised (u, v), loop after loop */
  gdx_point *points;    /* [total]: model points of the same */
  int32_t total;        /* points of all loops */
  int32_t current;      /* the loop seam pieces were joined into, -1 none */
  int32_t seam_u;       /* 1 when a loop runs all the way round in u */
  int32_t seam_v;       /* likewise in v */
  double box_min[2];    /* (u, v) extent of all points */
  double box_max[2];
  double box_size[2];   /* box_max - box_min */
  double deviation;     /* largest deviation any bound's approximation left */
  double wound_area;    /* the current loop's signed area from its wound pieces so far */
  int32_t wound_pieces; /* the wound pieces joined into the current loop */
} cbs_loops;

/* Frees the arrays and clears the record (current -1); a cleared record
** may be freed again. */
void gdx__FreeCBSLoops(cbs_loops *loops);

/* ---- Assembly ---------------------------------------------------------- */

/* The loops of a locked (or unstored) curve bounded surface record: each
** bound approximated with its pairs, closed, seam pieces joined, the
** natural boundary added when no loop is an outer one, loops shifted by
** a period where needed, the (u, v) box.  0, or the first error; on error
** every array is freed and *loops is left cleared.  ZEROAREASURFACE when
** the box has no extent in u or v. */
MSG_ID gdx__AssembleCBSLoops(int flags, const gdx_curve_bounded_surf *record, cbs_loops *loops);

/* Closes the current workspace's run of n >= 2 points (see the decision
** above).  Always 0 but NOMEMORY when the closing point finds no room. */
MSG_ID gdx__CloseApproxLoop(int flags);

/* Steps of the assembly on the loops being built (each may enlarge the
** arrays; 0, NOMEMORY, BADDATA or a sampler's error).  surface is the
** base surface; fu, fv the bound's seam flags; a loop index, a point
** index into the whole arrays. */
/* The current workspace's closed run appended: a new loop, or, for a
** bound that crossed a seam, rotated onto the seam and made (or added
** to) the current loop. */
MSG_ID gdx__AppendCBSLoopPoints(int flags, cbs_loops *loops, int fu, int fv, int closed_u, int closed_v);
/* The current loop closed over the seam: its first point repeated at its
** end and the two joined along the seam. */
MSG_ID gdx__CloseCBSSeamLoop(int flags, MDA_PTR surface, cbs_loops *loops);
/* Points at and at + 1 of the loop, both on a seam line (seam_u: u held
** constant along it, else v), joined by the seam iso-line's samples. */
MSG_ID gdx__JoinCBSSeamEnds(int flags, MDA_PTR surface, cbs_loops *loops, int loop, int at, int seam_u,
                            int seam_v);
/* The current loop, which goes once round a closed direction, closed over
** the border of the parameter square by two inserted points. */
MSG_ID gdx__PairCBSSeamCrossings(int flags, MDA_PTR surface, cbs_loops *loops);
/* Loops carried past the seam cut into the current loop; BADDATA when a
** cut cannot be found or a hole meets the seam at more than two points. */
MSG_ID gdx__SpliceCBSSeamLoops(int flags, cbs_loops *loops);
/* Loops lying on the other side of the seam from the one that reaches
** past it shifted by a period. */
MSG_ID gdx__ShiftCBSLoopsIntoRange(int flags, cbs_loops *loops);

/* ---- Natural outer boundary -------------------------------------------- */

/* Names the first loop of positive (u, v) area the outer loop; when there
** is none (and not one lone degenerate loop), adds the natural boundary.
** Nothing is done while either seam-wrap flag is set.  The six loop items
** by address; the arrays may be enlarged and are written back on every
** path. */
MSG_ID gdx__CheckCBSOuterBoundary(int flags, MDA_PTR surface, int seam_u, int seam_v, int32_t *outer,
                                  int32_t *loop_count, int32_t *total, int32_t **sizes, gdx_point **points,
                                  gdx_pair **uv);
/* Builds the outer loop along the base surface's natural boundary (its
** boundary iso-lines, pole edges and the seam stretches inside the face,
** merging the loops that cross a seam) and adds it: last, as loop *outer,
** when no seam is crossed; first, the merged loops removed, otherwise.
** MISSINGBNDRY printed (settings word 18 non-zero) where the surface has
** a real edge there.  BADDATA when the seam touches cannot be paired. */
MSG_ID gdx__AddCBSNaturalBoundary(int flags, MDA_PTR surface, int32_t *loop_count, int32_t *outer, int32_t *total,
                                  int32_t **sizes, gdx_point **points, gdx_pair **uv);
/* Whether both boundary iso-lines of one direction collapse to points
** (direction non-zero: v = 0 and v = 1, else u = 0 and u = 1); then *found
** is 1 and far_uv the normalised pair of the middle iso-line's point
** farthest from the line through the two poles.  Samples in a workspace
** of its own, nested above the caller's. */
MSG_ID gdx__FindSurfacePoles(int flags, MDA_PTR surface, int direction, int *found, double far_uv[2]);
/* Empties the current workspace without popping it.  Always 0. */
MSG_ID gdx__ResetApproxWorkspace(void);

/* ---- Shared workers ------------------------------------------------------ */

/* *block enlarged (realloc) to count elements of size bytes; NOMEMORY
** (issued at fatal level) when count is negative, past the 32-bit counts
** or cannot be had, *block then unchanged. */
MSG_ID gdx__GrowCBSBlock(void **block, int64_t count, size_t size);
template <typename T>
MSG_ID gdx__GrowCBS(T **block, int64_t count) {
  void *p = *block;
  MSG_ID st = gdx__GrowCBSBlock(&p, count, sizeof(T));
  *block = (T *)p;
  return st;
}
/* Index of the first point of a loop in the whole arrays. */
int64_t gdx__CBSLoopStart(const cbs_loops *loops, int loop);
/* n points made room for before index at (inside or at the end of the
** loop), later points moved back, the loop's count and the total grown;
** copied from pts and uv when given (never the loops' own arrays). */
MSG_ID gdx__InsertCBSPoints(cbs_loops *loops, int loop, int64_t at, int64_t n, const gdx_point *pts,
                            const gdx_pair *uv);
/* n points of the loop from index at taken out, later points moved up,
** the loop's count and the total shrunk. */
void gdx__DropCBSPoints(cbs_loops *loops, int loop, int64_t at, int64_t n);
/* A new last loop of n points copied from pts and uv. */
MSG_ID gdx__AddCBSLoop(cbs_loops *loops, int64_t n, const gdx_point *pts, const gdx_pair *uv);
/* The loop's points taken out, later loops moved up (the current loop's
** index follows; -1 when it was the one removed). */
void gdx__RemoveCBSLoop(cbs_loops *loops, int loop);
/* One natural edge sampled into the current workspace (point type 2) in
** a new run: the iso-line (direction, c) from a to b, normalised, each
** new pair's fixed coordinate set to own; with pole, the line is sampled
** at c but every new point is the pole (so the edge carries the widest
** iso-line's running values on one point); reversed on request. */
MSG_ID gdx__SampleCBSNaturalEdge(MDA_PTR surface, int direction, double own, double c, double a, double b,
                                 const double *pole, int reverse);
/* The state the natural boundary's cases share: the loop items by
** address, working copies of the three arrays (written back by the
** entry), the base's closed flags, the workspace's start index and run
** count on entry. */
typedef struct gdx__cbs_natural {
  MDA_PTR surface;
  int32_t *loop_count, *outer, *total;
  int32_t *sizes;
  gdx_point *points;
  gdx_pair *uv;
  int closed_u, closed_v;
  int32_t start, runs;
} gdx__cbs_natural;
/* MISSINGBNDRY at warning level, printed at once, while the current
** workspace's settings word 18 is non-zero. */
void gdx__WarnMissingCBSBoundary(void);
/* The cases where loops cross a seam: the seam of u (c 0), of v (c 1),
** or of both (c 2).  The new loop becomes loop 0 and the merged loops
** go. */
MSG_ID gdx__AddCBSSeamBoundary(gdx__cbs_natural *nb, int c);

#endif
