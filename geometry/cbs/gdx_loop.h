/*
** gdx_loop.h -- composite edge curves on their surface: parameter curves
** sampled on the surface, the road on surfaces closed in neither
** direction, the two roads on surfaces closed in u or v and the workers
** they share (internal to the geometry library).  The roads' entries are
** declared in approx/gdx_approx.h, whose curve dispatcher calls them.
*/
#ifndef ZV_GEOMETRY_CBS_GDX_LOOP_H
#define ZV_GEOMETRY_CBS_GDX_LOOP_H

#include "geometry/base/gdx_int.h"

/* ------------------------------------------------------------------ */
/* Curves in a surface's parameter space (x = u, y = v in the surface's
** units; flags bit 0: the curve's t normalised), all on the current
** workspace.
**
** Decisions taken where the library leaves a choice:
** - The caller word that lets the subdivision warn NOCONVERGE is the
**   workspace's requester word.
** - gdx__SurfaceParmTolerance starts from 0.1 when the incoming step is
**   not a positive number (it could never grow), and counts a point that
**   cannot be evaluated as farther than tol.
** - gdx__SampleParmCurveOnSurf puts back the point type, and the run count
**   when it fails, on every path.
** - A pair normalised over an unbounded range is PARMOUTOFRANGE. */

/* The curve's point at t clamped into range (u0, u1, v0, v1), the
** surface's point there; flags bit 0: t normalised and the pair handed
** back normalised over the range (within 2.22e-16 of 0 or 1 snapped). */
MSG_ID gdx__EvalCurveOnSurf(int flags, MDA_PTR surface, const double range[4], MDA_PTR curve, double t,
                            double uv[2], double P[3]);
/* The parameter step (normalised, or flags bit 0 in the surface's units)
** that moves the surface's middle point by about tol: the smaller of the
** u and v steps, each the last doubling of *step that stayed within tol. */
MSG_ID gdx__SurfaceParmTolerance(int flags, MDA_PTR surface, double tol, double *step);
/* 1 when the curve's surface point at tm = (t0 + t1) / 2 lies within the
** workspace tolerance of the chord p0 p1's middle (or cannot be
** evaluated, or accept is set); tm and that point pm handed back. */
int gdx__ParmChordIsFlat(int flags, MDA_PTR surface, MDA_PTR curve, int accept, double t0, double t1,
                         const double range[4], const double p0[3], const double p1[3], double *tm, double pm[3]);
/* The points of [*t0, t1] by halving until each chord is flat (or its
** piece shorter than CONVERGE_TOL), each piece adding its start; *t0 and
** p0 become t1 and p1. */
MSG_ID gdx__SubdivideParmCurveOnSurf(int flags, MDA_PTR surface, MDA_PTR curve, int accept, double *t0, double t1,
                                     const double range[4], double p0[3], const double p1[3]);
/* One run through the curve's points at ts[0 .. n - 1] (ascending) under
** the workspace's method, pairs normalised; every given parameter keeps
** its point. */
MSG_ID gdx__SampleParmCurveOnSurf(int flags, MDA_PTR surface, MDA_PTR curve, const double *ts, int n);
/* The model curve approximated and projected onto the surface (model: its
** model number) into one run with pairs; *block the projection grid,
** made by the first call and reused (the caller frees it). */
MSG_ID gdx__ProjectModelCurveToSurf(int flags, int model, MDA_PTR surface, gdx_rect_mesh **block, MDA_PTR curve,
                                    double *deviation);

/* ------------------------------------------------------------------ */
/* What a composite road reads of one member edge curve: its model curve
** and whether that is preferred, and its first face's parameter curve
** and surface (0 when it lies on no face).  Not an edge curve: BADDATA. */
struct gdx_loop_member {
  MDA_PTR model = 0, parm = 0, surface = 0;
  bool prefers_model = false;
};
MSG_ID gdx__ReadLoopMember(MDA_PTR edge, gdx_loop_member *m);
/* Readies the top workspace (a nested copy the caller pushed) to sample a
** parameter curve of `surface`: no requester, points with their pairs,
** and, under a tolerance method, the tolerance turned into the surface's
** parameter step.  Returns the status of that step's search. */
MSG_ID gdx__UseSurfaceParmStep(MDA_PTR surface);

/* ------------------------------------------------------------------ */
/* Composite edge curves on a surface closed in neither direction
** (gdx__ApproxOpenSurfCmpEdgCrv).
**
** Decisions taken where the library leaves a choice:
** - The joint test takes a member's start from the road it takes: its
**   model curve when it prefers it or has no parameter curve.
** - A point inserted where a projected curve leaves a collapsed side lies
**   on the side the arriving pair lies on (the pole it is).
** - After the last member the composite's points close as one run (its
**   end at the point count, also after the loop's closing point). */

/* ------------------------------------------------------------------ */
/* Composite edge curves on a surface closed in u or v: one closed run
** whose pairs are continuous across the seams.  Every road ends in
** gdx__SettleLoopRun, which makes the run keep these promises:
** - it is closed (its last point is its first);
** - in a closed coordinate neighbouring pairs differ by less than 0.5
**   (apart from a step along a collapsed side, a pole), and every
**   crossing of a seam has a point exactly on it;
** - in a closed coordinate it does not wind round, a pair within the
**   seam's hair (gdx__WithinSeamHair) of a whole value lies on it (the
**   walk and the splices take it for a seam point, the strips would
**   not); where one came onto the seam from past it, the points where
**   the steps beside it cross the seam go; and a run of points on a seam
**   line no longer than the hair is its middle point;
** - a coordinate that winds once round the surface (the loop spans the
**   whole period) has its seam flag set and runs from 1 to 2 (or from 2
**   to 1), beginning on the seam;
** - any other closed coordinate is shifted by whole periods so that its
**   smallest value lies in [0, 1): a loop that never reaches the seam
**   stays within [0, 1], one across it is carried past 1, unflagged.
** *deviation: the largest projection distance of the model-space road.
**
** Decisions taken where the library leaves a choice:
** - The road is chosen once from the first member; on the model road a
**   member without a model curve, on the parameter road one without a
**   parameter curve, is BADDATA.
** - A parameter curve drawn past the surface's range in a closed
**   coordinate is kept carried, not cut at the range.
** - A step along a collapsed side is free: on the model road, where the
**   projection cannot tell how far round the pole the loop went, such a
**   step takes the value that leaves the loop unwound.
** - A run whose values are not finite, or whose seam point cannot be
**   found where its winding says it must be, is BADDATA. */
/* The parameter-space road's points: n samples (pairs carried, the
** normalised parameter of each on its sub-curve, ends[j] one past the
** last sample of sub-curve j) placed on the surface under the
** workspace's method, seam crossings found on the sub-curves (a sample
** stays where a crossing lies within PARM_SPACE_PNT_TOL of it, before or
** after it), the run settled (flags bit 0: the pairs normalised, as
** every caller passes). */
MSG_ID gdx__SampleClosedSurfParmPnts(int flags, MDA_PTR surface, const gdx_pair *pairs, const int32_t *ends,
                                     const MDA_PTR *subs, const double *ts, int n, int *seam_u, int *seam_v);
/* The model-space road: the members' model curves approximated, every
** point projected onto the surface and carried across the seams, nearly
** straight runs of pairs straightened, the run settled. */
MSG_ID gdx__ApproxProjSurfLoopCurve(int flags, MDA_PTR surface, const gdx_comp_edge_curve *cec, int *seam_u,
                                    int *seam_v, double *deviation);
/* Keeps the last pair of the run (index *count - 1) within half a period
** of the one before it in each closed coordinate (whole periods added);
** with check_u (check_v) set, sets *seam_u (*seam_v) when that pair then
** lies a whole period from the run's first pair (at start).  Pairs that
** are not finite, or too large to carry, are BADDATA. */
MSG_ID gdx__CarryLoopSeam(int flags, int closed_u, int closed_v, int check_u, int check_v, int start, int *count,
                          int *seam_u, int *seam_v);
/* 1 in *u_cross (*v_cross) when a whole value of the closed coordinate
** lies strictly between the pairs at index - 1 and index. */
MSG_ID gdx__LoopSeamCrossing(int flags, int closed_u, int closed_v, int start, int index, int *u_cross,
                             int *v_cross);
/* Pairs from start on that lie within tol (normalised units) of the line
** fitted through them are moved onto it, their points evaluated again
** when they moved by more than PARM_SPACE_PNT_TOL; a closed coordinate
** stays carried (below 0 or past 1 as the run has it). */
MSG_ID gdx__StraightenLoopRun(int flags, MDA_PTR surface, int closed_u, int closed_v, int start, double tol);
/* Closes and settles the run from start to the point count as promised
** above (flags bit 1: steps along a collapsed side may be taken round
** the pole the other way); the seam flags handed back. */
MSG_ID gdx__SettleLoopRun(int flags, MDA_PTR surface, int start, int *seam_u, int *seam_v);
/* Rotates the closed run from start so that it begins at its first pair
** whose coordinate c is exactly level; the pairs moved from the front
** to the back get the windings wu, wv added.  BADDATA when no pair of
** the run stands at level. */
MSG_ID gdx__RotateLoopRun(int start, int c, double level, double wu, double wv);
/* n T from gdx__Malloc (so the tests can make it fail), freed when the
** scope ends. */
template <typename T>
struct gdx__Temp {
  T *p = nullptr;
  gdx__Temp() = default;
  ~gdx__Temp() { gdx__Free(p); }
  bool Alloc(size_t n) {
    gdx__Free(p);
    p = (T *)gdx__Malloc((n ? n : 1) * sizeof(T));
    return p != nullptr;
  }
  gdx__Temp(const gdx__Temp &) = delete;
  gdx__Temp &operator=(const gdx__Temp &) = delete;
};
/* How far past a seam a loop may stray and still be taken to meet it (a
** few times INTERSECT_TOL, the tolerance seam points are held to): a
** settled loop's run along a seam line this short is one point, and a
** hole reaching this far past the seam of a wound loop touches it. */
inline double gdx__SeamHair() { return 16.0 * INTERSECT_TOL; }
/* Whether x lies within the hair of its nearest whole value (a seam), the
** distance taken to whole steps of 1e-14: one point given a period apart
** has values that differ in their last bits, and each must take the same
** way, also at a distance of the hair itself. */
inline bool gdx__WithinSeamHair(double x) {
  const double step = 1e-14;
  return std::round(std::fabs(x - std::round(x)) / step) <= std::round(gdx__SeamHair() / step);
}
/* The surface point at a carried pair: closed coordinates reduced by
** whole periods into [0, 1), open ones clamped into [0, 1]. */
MSG_ID gdx__EvalCarriedPair(MDA_PTR surface, int closed_u, int closed_v, const double pair[2], double P[3]);
/* gdx__SettleLoopRun, a seam point being the projection onto the surface
** (through the road's projection block) of the chord's point where the
** step meets the seam: the chord lies within the tolerance of the curve,
** where the straight step in (u, v) need not. */
MSG_ID gdx__SettleProjectedLoopRun(int flags, MDA_PTR surface, int start, int *seam_u, int *seam_v,
                                   gdx_rect_mesh **block);

#endif
