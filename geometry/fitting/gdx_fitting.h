/*
** gdx_fitting.h -- internals of the fitting: least squares and
** interpolation, NURB curves and surfaces refitted within a tolerance,
** knot removal and degree reduction under a bound, and the offsets of
** NURB curves and surfaces as NURB curves and surfaces.
*/
#ifndef ZV_GEOMETRY_FITTING_GDX_FITTING_H
#define ZV_GEOMETRY_FITTING_GDX_FITTING_H

#include "geometry/base/gdx_int.h"

/* ------------------------------------------------------------------ */
/* NURB curve fitting, interpolation and knot removal under a bound.
**
** Decisions taken where the library leaves a choice:
** - Both fit entries check the source record (gdx__CheckNurbEntry) and
**   the request before anything else: a degree above 30 is
**   MAXDEGEXCEEDED (its %d is 30), one below 1, a tolerance that is not
**   positive and finite are BADDATA (issued).
** - The refit never holds more than GDX__FIT_MAX_SAMPLES samples or
**   GDX__FIT_MAX_CTRL control points in one piece, and never more control
**   points than samples: growth that would pass a cap is NOCONVERGE
**   (issued), whatever the pass count.
** - The degree-1 fit reads the approximation's parameters, so it sets
**   point type 2 (points and parameters) on its workspace.
** - The refit computes uniform knots itself when the pass has none (the
**   same vector the least-squares kernel would compute), so a failed
**   pass always has a knot vector to resample over.
** - The per-segment degree reduction solves, for each Bezier segment, the
**   least-squares problem of degree p - 1 with both end points kept;
**   the check points then decide. */

#define GDX__FIT_MAX_SAMPLES (1 << 20)
#define GDX__FIT_MAX_CTRL    (1 << 19)

/* Flags of the fit entries and of the least squares. */
#define GDX__FIT_KEEP_RATIONAL 0x8      /* a rational source stays rational */
#define GDX__LSQ_GIVEN         0x20     /* interpolation: parameters and knots given */
#define GDX__LSQ_UNIFORM       0x80000  /* least squares: uniform cubic spans */
#define GDX__LSQ_AVERAGE       0x400000 /* least squares: averaged knots */

MSG_ID gdx__FitNurbCurve(int flags, int model, const gdx_nurb_curve *c, double tol,
                         int max_passes, int degree, void *out);
/* What the last refit did, summed over its pieces (benchmarks read it):
** least-squares passes, samples of the last pass, pieces. */
typedef struct gdx__fit_stats {
  int passes, samples, pieces;
} gdx__fit_stats;
extern gdx__fit_stats gdx__fit_last;
/* end_code: 0 none, 1 derivative at the start, -1 at the end, 2 both
** (ders holds them in that order, dim values each). */
MSG_ID gdx__FitNurbCurveLsq(int flags, const double *points, int np, int dim, double **parms,
                            int parm_mode, double **knots, int knot_mode, const double *ders,
                            int end_code, int n, int k, double end_tol, int model,
                            gdx_nurb_curve **out);
/* Two samples of a refit over [a, b] stand more than this apart: at
** least ZERO_TOL, which the least-squares kernel demands between given
** parameters, and more than the rounding that separates a uniform
** parameter from the knot (or the earlier sample) it stands for.  A
** sample this near another carries nothing the other does not, and is
** left out. */
inline double gdx__FitSampleGap(double a, double b) {
  const double big = std::fmax(std::fabs(a), std::fabs(b));
  return std::fmax(ZERO_TOL, 16.0 * DBL_EPSILON * big);
}
/* Sample parameters over [a, b] (at least three in every knot span):
** *count in is the uniform count N, out the count stored; the array is
** allocated with gdx__Malloc (the caller frees it).  A uniform parameter
** within gdx__FitSampleGap of a knot is that knot (stored once), so
** consecutive parameters differ by more than the gap unless the even
** step, or a quarter of a knot span, is itself no longer than it. */
MSG_ID gdx__FitSampleParms(int flags, const double *knots, int nknots, double a, double b,
                           double **parms, int *count);
MSG_ID gdx__FitNurbCurveDeg1(int flags, int model, const gdx_nurb_curve *c, double tol,
                             gdx_nurb_curve **out);
MSG_ID gdx__ReduceNurbDegree(int flags, gdx_nurb_curve *c, int steps, double tol, double *dev);

/* Least squares. */
/* Normal equations of a least-squares fit in band form: basis holds np
** rows of q + 1 values, row r the functions first[r] .. first[r] + q at
** point r (unknowns outside 0 .. n - 1 are fixed and left out); range[2
** i], range[2 i + 1] the first and last point at which unknown i is
** active.  band: n rows of 2 q' + 1 values (q' = min(q, n - 1)),
** allocated with gdx__Malloc when *band is null; cleared first. */
MSG_ID gdx__BuildNormalBand(int np, int n, int q, const double *basis, const int *first,
                            const int *range, double **band);
MSG_ID gdx__AverageKnots(int flags, const double *t, int np, int m, int p, double *knots);
/* Whether every knot span of non-zero length among U[p .. n] holds a
** parameter of the ascending T strictly inside it (the last parameter
** does not count): else the least-squares system is singular. */
bool gdx__SpansHoldParms(const double *U, int p, int n, const double *T, int np);
/* A fitted curve handed back with copies of its parameters (np) and knots
** (m) where the source is given (null: not asked for); a failed copy frees
** the curve and hands back nothing. */
MSG_ID gdx__HandBackFit(gdx_nurb_curve *c, const double *parms_from, int np,
                        const double *knots_from, int m, double **parms, double **knots,
                        gdx_nurb_curve **out);
/* parms / knots: mode 1 given; 0 computed and handed back (gdx__Free);
** -1 computed for this call only.  Returns BADDATA, COINPNTS and
** SINGULAREQS without a message. */
MSG_ID gdx__LsqFitNurbCurveEnds(int flags, const double *points, int np, int dim, double **parms,
                                int parm_mode, double **knots, int knot_mode, int n, int k,
                                double end_tol, int model, gdx_nurb_curve **out);

/* Interpolation and bounded knot removal. */
typedef struct gdx__knot_bound {
  double knot;
  int r;      /* last index of the knot's run */
  int s;      /* its multiplicity */
  double br;  /* removal bound; DBL_MAX: not removable */
} gdx__knot_bound;

/* plane_mode: 0 the XY plane, 1 not planar, 2 the points decide. */
MSG_ID gdx__LsqNurbCurve(int flags, int model, const double *points, int n, int k,
                         const double *parms, const double *knots, int plane_mode, double tol,
                         gdx_nurb_curve **out);
MSG_ID gdx__RemoveKnotsBounded(int flags, gdx_nurb_curve *c, const double *parms, double *errors,
                               int count, double bound);
MSG_ID gdx__KnotRemovalBounds(int flags, const gdx_nurb_curve *c, int first, int last,
                              gdx__knot_bound *entries, int *count);

/* Other names of the same kernels. */
inline constexpr auto &gdx__LsqNormalBand = gdx__BuildNormalBand;

/* ------------------------------------------------------------------ */
/* Fitting within a tolerance and least-squares B-splines with fixed
** knots.
**
** Decisions taken where the library leaves a choice:
** - gdx__ArcFitCounts rounds the blended counts up (after taking 1e-9
**   off), so a corner of the tables gives its entry exactly and a blend
**   never under-counts; a tolerance that is not a number is BADDATA.
** - The curve to fit is given by an evaluator and its context.  Its
**   range must be finite with t0 < t1, the tolerance positive and finite
**   and the parameter mode 1 or 2: BADDATA otherwise, not issued.
** - The straight test of the fit's pre-samples: every pre-sample within
**   the point tolerance of the chord from the first to the last and every
**   tangent along it (cosine at least 0.9999999); their plane is taken
**   through the first pre-sample, the farthest from it and the farthest
**   from the line through both.
** - Fit parameters: one per sample, the first exactly t0 and the last
**   exactly t1; a sample whose parameter would not lie above the one
**   before it by gdx__FitSampleGap carries nothing and is left out.
** - A joint of the fit (an interior knot of multiplicity at least the
**   degree) is made smooth only when no control point moves more than the
**   tolerance; a joint with A = B, or at a real corner, is left alone.
**   The closed-smooth repair likewise moves a second or second-last
**   control point only within the tolerance.
** - The least-squares workspace (GDX__LSQ_BUILD) is one block from
**   malloc, freed by the caller with free(); a building call frees the
**   block *workspace holds first (null on the first call).  A reuse call
**   checks that the block is a workspace of a fit of the same point,
**   control-point and order counts (BADDATA otherwise); the parameters
**   and knots are the caller's to keep the same.
** - A band that cannot be factorised returns the math set's singular
**   status unchanged.                                                    */

#define GDX__LSQ_BUILD    0x1     /* least squares: build the factorisation */
#define GDX__KEEP_LOCKED  0x20000 /* the new curve stays locked */

/* A NURB curve with fewer knots within tol, stored (GDX__KEEP_LOCKED:
** and locked), or a null *out when none is made. */
MSG_ID gdx__SimplifyNurbKnots(int flags, int model, MDA_PTR curve, double tol, MDA_PTR *out);
/* Samples and control points for fitting a circular arc of the sweep
** (0, 2 pi] with degree 2 .. 4 within tol; BADDATA, not issued. */
MSG_ID gdx__ArcFitCounts(int degree, double sweep, double tol, int *samples, int *ctrl);

/* The curve to fit: fn(data, t, order, out) writes the point at t and,
** for order 1, the first derivative after it (three doubles each). */
typedef struct gdx__curve_eval {
  MSG_ID (*fn)(void *data, double t, int order, double *out);
  void *data;
} gdx__curve_eval;

/* A non-rational NURB curve of the degree (2 .. 5) within tol of the
** curve over [t0, t1], knots over [0, 1], stored; parm_mode 1 fits at the
** curve's parameters, 2 at chord lengths. */
MSG_ID gdx__FitCurveWithinTol(int flags, int model, const gdx__curve_eval *eval, double t0,
                              double t1, int degree, double tol, double ptol, int parm_mode,
                              MDA_PTR *out);
/* The samples of a fit: points (x, y, z), parameters and allowances, each
** array from malloc (the caller frees them, also on failure of a later
** step; on failure here nothing is handed out). */
MSG_ID gdx__SampleCurveForFit(int flags, const gdx__curve_eval *eval, double t0, double t1,
                              int degree, double tol, double ptol, int parm_mode, int *count,
                              double **points, double **parms, double *length, int *closed_smooth,
                              int *planar, int *straight, double **allowances);

/* points: n x (x, y, z); parms n ascending over [knots[order - 1],
** knots[ncp]]; knots ncp + order; ctrl_pts: ncp homogeneous points (w 1). */
MSG_ID gdx__LsqFitBSpline(int flags, const double *points, int n, const double *parms,
                          const double *knots, int ncp, int order, void **workspace,
                          double *ctrl_pts);
MSG_ID gdx__GridChordParms(int flags, const double *points, int nu, int nv, double *u_parms,
                           double *v_parms);
/* parm_mode / knot_mode: 1 given, 0 computed and handed back (free()),
** other values computed for this call only.  *surface: a new unstored
** record of the model. */
MSG_ID gdx__LsqFitNurbSurfGrid(int flags, const double *points, int model, int nu, int nv,
                               double **u_parms, double **v_parms, int parm_mode,
                               double **u_knots, double **v_knots, int knot_mode, int ncp_u,
                               int ncp_v, int order_u, int order_v, gdx_nurb_surf **surface);

/* A NURB surface refitted to u_degree x v_degree within tol (out as
** GDX__STORE says, the owner the source's). */
MSG_ID gdx__FitNurbSurf(int flags, int model, const gdx_nurb_surf *s, double tol, int max_passes,
                        int u_degree, int v_degree, void *out);

/* The check of a surface r fitted through nu x nv samples pts (u
** fastest) at the parameters U x V: the number of samples without a
** point of r within tol, counted per column and row in col_fail and
** row_fail; 0 only when every sample was checked. */
int gdx__CheckGridFit(const gdx_nurb_surf *r, const double *pts, const double *U, int nu, const double *V,
                      int nv, double tol, int *col_fail, int *row_fail);

/* ------------------------------------------------------------------ */
/* Offsets of NURB curves and surfaces as NURB curves and surfaces.
**
** Decisions taken where the library leaves a choice:
** - The offset direction of a curve is the offset curve evaluator's:
**   B + d (unit N x unit T), the cross product not normalised again, so
**   the result follows the evaluated offset curve also for a base that
**   leaves the plane of N.  A tangent shorter than 1e-13 is DEGEN_PARM.
** - gdx__OffsetNurbCurve works on the base's piece over its bounds
**   (clamped).  Every degree-1 curve is offset leg by leg: each leg moved
**   by d, neighbouring legs meeting where their lines do, a closed polygon
**   mitred at its seam too, the form
**   kept; a leg shorter than 1e-13 takes the previous leg's line; a
**   polygon without a leg is OFFSETISPNT.  The vertex between legs of
**   unit directions a, b moved by oa, ob is P + (oa + ob) / (1 + a . b):
**   the lines' meeting point for legs in a plane normal to N, a point
**   that follows the legs smoothly elsewhere (the general method's
**   polygons too; the closest points of skew lines switch to another rule
**   where the legs straighten, which leaves d times the angle behind); a
**   leg turned back (1 + a . b <= PARALLEL_LINES_TOL) keeps its own moved
**   vertex.  The arc form is scaled about
**   its centre only when N is normal to its plane (|1 - |cos|| <
**   ANGLE_TOL), else it takes the general method; a scale factor within
**   ZERO_TOL of 0 is OFFSETISPNT and a negative one is kept (the arc
**   beyond the centre).  The general method accepts a sample when the
**   result's point lies within tol of the offset of its foot on the base;
**   a projection that does not converge fails the sample.  Its knot list
**   never holds more than GDX__FIT_MAX_CTRL knots, and an interval shorter
**   than 2 KNOT_TOL is not split: NOCONVERGE (issued) instead.  tol must
**   be positive and finite, N not zero (BADDATA).
** - gdx__RefineOffsetIsoSamples: marks start at 1; the arrays are from
**   malloc (gdx__Malloc / gdx__Realloc; the caller frees them) and may be
**   moved; more than GDX__FIT_MAX_SAMPLES samples or GDX__FIT_MAX_CTRL
**   control points is NOCONVERGE (issued).
** - gdx__OffsetNurbSurfToNurb:
**   - Every special form is taken only where the data has it (else the
**     general method): a plane form whose control points lie within tol of
**     the plane through P normal to N; a cylinder or sphere form whose
**     points on a 7 x 7 grid lie within tol of the radius R about the axis
**     or centre.  The extruded form needs the directrix in a plane normal to
**     the rulings (the curve offset moves a point normal to the ruling only
**     there); the revolved form needs a profile that the finder gives,
**     planar in a plane through the axis (|cos| of the axis and the
**     plane's normal below ANGLE_TOL), and a circular partial that does
**     not vanish where the side of the normal is read (on the profile at
**     0.43 of its range); the profile's offset takes the plane's normal,
**     the distance turned to the surface normal's side.
**   - Cylinder and sphere forms scale by s = 1 + d / R when the normal
**     points away from the axis or centre ((A - P) . N <= 0), else by
**     1 - d / R: the signed distance on the normal's side.  |s| within
**     ZERO_TOL of 0 is OFFSETISPNT (issued); a negative s is kept (the
**     offset beyond the axis or centre).  A cylinder's circling rows are
**     scaled about the foot of their first control point on the axis, the
**     last row about the top centre.
**   - The result always gets the base's owner; flag GDX__STORE stores it.
**   - General method: a pass succeeds only when every sample was checked
**     (the second checkerboard phase runs whenever the first found
**     nothing); a sample passes when some point of the fit within tol of
**     it was found (the projection's best iterate, after the retry of an
**     unfinished projection), so a projection that breaks down fails its
**     sample unless its best point already lies within tol.  The two
**     iso-line refinements of a failed pass are repeated at most
**     GDX__OFFSET_STEP_REPEATS times, the step divided by 3 each time and
**     never below ZERO_TOL; more than GDX__FIT_MAX_SAMPLES grid samples is
**     NOCONVERGE too.  The general method's NOCONVERGE is returned
**     without a message (statuses of the calls come back as they are).
**     MODEL_SPACE_PNT_TOL is lowered for the whole method.
**   - gdx__surf_offset_last holds what the last general method did (the
**     benchmark reads it).
** - gdx__RefineFitSamples is the refinement kernel of
**   gdx__RefineOffsetIsoSamples and gdx__RefitNurbCurveSamples: a job
**   gives the points to fit at parameters and the check of one point of
**   the fitted curve.  Intervals within one degree of a new knot are
**   checked again, and before success every interval is checked on the
**   last fit (an interval accepted earlier moves when a knot beside it is
**   added).
** - gdx__RefitNurbCurveSamples: out, when not null, receives the last
**   fit (an unstored record of the model, w = 1); a wanted degree of 6 or
**   more with fewer than 4 ncp parameters starts from 2 ncp uniform
**   samples over the knot range.  A sample passes when the fitted point
**   lies within tol of a point of the source (projection as above).
** - gdx__BilinearNurbSurfApprox: the grid's pairs come normalised and
**   are mapped back onto the source's bounds, so the result's knots (the
**   grid's parameters, the ends doubled) are the source's parameters; an
**   approximation warning is no failure.  The result is an unstored
**   record with the source's owner.
** - gdx__FitRevNurbSurfNonRat: the circular direction is closed, and its
**   sweep taken as a full turn, when |sweep - 2 pi| < 1e-5; a sweep up to
**   ANGLE_TOL above 2 pi is a full turn too.  Counts start from
**   gdx__ArcFitCounts and grow by a quarter (at least one control point)
**   while the unit circle's fit, measured radially at 16 points per knot
**   span, times R_max exceeds tol; past GDX__REVFIT_MAX_CTRL control
**   points it is NOCONVERGE (issued).  `rational` is set when a weight
**   is not 1; `type` is left 0 for the caller.  A zero axis, a tolerance
**   that is not positive and finite or a non-finite value is BADDATA.   */

#define GDX__OFFSET_STEP_REPEATS 12
#define GDX__REVFIT_MAX_CTRL    4096

MSG_ID gdx__OffsetNurbCurve(int flags, const gdx_nurb_curve *base, int model, const double normal[3],
                            double d, double tol, int max_iters, void *result);
/* Passes of the last offset by refinement (benchmarks read it). */
extern int gdx__offset_passes;
MSG_ID gdx__RefineOffsetIsoSamples(int flags, const gdx_nurb_surf *s, double fixed_parm, double d,
                                   double **parms, int *nparms, double **knots, int degree, int *ncp,
                                   double step_tol, int max_iters);

MSG_ID gdx__OffsetNurbSurfToNurb(int flags, int model, const gdx_nurb_surf *s, double d, double tol,
                                 int max_iters, int u_degree, int v_degree, void *result);
/* What the last general offset did: passes, final samples and control
** points per direction. */
typedef struct gdx__surf_offset_stats {
  int passes, nsu, nsv, ncp_u, ncp_v;
} gdx__surf_offset_stats;
extern gdx__surf_offset_stats gdx__surf_offset_last;

/* One refinement job: the points to fit (3 n doubles at the n
** parameters T) and the check of the fitted curve's point C at t (*ok 1
** when it passes); bounds of the samples, check samples per knot
** interval, the fit's model. */
typedef struct gdx__refine_job {
  MSG_ID (*points)(void *ctx, int n, const double *T, double *pts);
  MSG_ID (*check)(void *ctx, const double C[3], double t, int *ok);
  void *ctx;
  double bounds[2];
  int per_interval;
  int model;
} gdx__refine_job;
/* parms, nparms, knots and ncp in/out (arrays from gdx__Malloc, handed
** back in any case, perhaps moved); out (may be null) receives the fit
** that passed.  NOCONVERGE (issued) when the passes run out. */
MSG_ID gdx__RefineFitSamples(const gdx__refine_job *job, double **parms, int *nparms, double **knots,
                             int degree, int *ncp, int max_iters, gdx_nurb_curve **out);
MSG_ID gdx__RefitNurbCurveSamples(int flags, int model, const gdx_nurb_curve *c, double **parms,
                                  int *nparms, double **knots, int degree, int *ncp, double tol,
                                  int max_iters, gdx_nurb_curve **out);
MSG_ID gdx__BilinearNurbSurfApprox(int flags, int model, const gdx_nurb_surf *s, double tol, void *result);
MSG_ID gdx__FitRevNurbSurfNonRat(int flags, int model, const double axis_point[3],
                                 const double axis_dir[3], const gdx_nurb_curve *profile, double sweep,
                                 int degree, double tol, void *result);

/* The conversion's name of the same builder. */
inline constexpr auto &gdx__FitOffsetNurbCurve = gdx__OffsetNurbCurve;

#endif
