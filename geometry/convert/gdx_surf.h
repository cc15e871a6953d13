/*
** gdx_surf.h -- internals of the surface conversions: every surface kind
** as a NURB surface, and the NURB form of a curve that the swept and
** ruled builders share.
**
** Decisions taken where the library leaves a choice:
** - Every worker builds an unstored record, gives it the source surface's
**   owner and stores it under GDX__STORE itself (gdx__HandOver), so a
**   worker called alone hands out the same record as the dispatcher.
** - A ruled surface's end_flag runs the first rail backwards (as its
**   evaluator does): it is the first rail's NURB form that is reversed (a
**   private copy, never a stored rail), so the NURB surface equals the
**   ruled surface at every normalised (u, v).  Over a rail that collapses
**   to a point the other rail keeps its sense.
** - A plane without a positive u_parm and v_parm, and a cylinder or cone
**   without a positive top_parm, are INVALIDENTITYTYPE (issued): they have
**   no finite patch to describe.
** - A rectangular trimmed surface converts through the plain surface
**   that covers it (gdx_ConvertRTSToSurface), deleted afterwards; the
**   NURB surface takes the trimmed surface's owner.
*/
#ifndef ZV_GEOMETRY_CONVERT_GDX_SURF_H
#define ZV_GEOMETRY_CONVERT_GDX_SURF_H

#include <vector>

#include "geometry/base/gdx_int.h"

/* A curve's NURB form: a NURB curve's own record, held locked (locked
** is its pointer), or a record of our own (owned): the converted curve
** (degree 3, tol, passes) or, with private_copy, a copy of the NURB. */
typedef struct gdx__nurb_form {
  MDA_PTR locked;
  const gdx_nurb_curve *curve;
  gdx_nurb_curve *owned;
} gdx__nurb_form;
MSG_ID gdx__CurveNurbForm(MDA_PTR curve, int model, double tol, int passes, int private_copy,
                          gdx__nurb_form *f);
/* Unlocks or frees the form (a failing unlock is CLEANUP_ERR with the
** caller's name and line); a cleared form is left alone. */
MSG_ID gdx__ReleaseNurbForm(gdx__nurb_form *f, const char *where, int line);

/* The dispatcher on a locked or unstored surface record. */
MSG_ID gdx__ConvertSurfaceToNurbSurf(int flags, const void *surface, int model, double tol,
                                     int u_degree, int v_degree, int max_passes, void *out);

/* The workers (out as GDX__STORE says, owner the source's). */
MSG_ID gdx__PlaneToNurbSurf(int flags, const gdx_plane *s, int model, void *out);
MSG_ID gdx__CylinderToNurbSurf(int flags, const gdx_cylinder *s, int model, double radius, void *out);
MSG_ID gdx__ConeToNurbSurf(int flags, const gdx_cone *s, int model, double r0, double r1, void *out);
MSG_ID gdx__SphereToNurbSurf(int flags, const gdx_sphere *s, int model, void *out);
MSG_ID gdx__TorusToNurbSurf(int flags, const gdx_torus *s, int model, void *out);
MSG_ID gdx__ExtSurfToNurbSurf(int flags, const gdx_ext_surf *s, int model, double tol, int max_passes,
                              void *out);
MSG_ID gdx__RevSurfToNurbSurf(int flags, const gdx_rev_surf *s, int model, double tol, int max_passes,
                              void *out);
MSG_ID gdx__RuledSurfToNurbSurf(int flags, const gdx_ruled_surf *s, int model, double tol,
                                int max_passes, void *out);
MSG_ID gdx__OffsetSurfToNurbSurf(int flags, const gdx_offset_surf *s, int model, double tol,
                                 int u_degree, int v_degree, int max_passes, void *out);

/* A least-squares fit through a grid of samples, refined where it fails:
** the samples pts (3 per point, u fastest) at the parameters U x V (nsu x
** nsv, from gdx__Malloc), the knots Ku, Kv (null until the fit picks
** them), ncpu x ncpv control points of degrees pu, pv.  The owner's table
** samples the grid again after a refinement and refines one direction's
** samples and knots along the iso-line at a fixed parameter (along_v:
** the curve along v at a fixed u); pass, when set, hears of each pass
** before its fit. */
struct gdx__grid_fit;
typedef struct gdx__grid_fit_ops {
  MSG_ID (*sample)(gdx__grid_fit *g);
  MSG_ID (*refine)(gdx__grid_fit *g, int along_v, double fixed, double step);
  void (*pass)(gdx__grid_fit *g, int pass);
} gdx__grid_fit_ops;
struct gdx__grid_fit {
  const gdx__grid_fit_ops *ops;
  int model;
  double tol;
  int passes, pu, pv;
  double *U = nullptr, *V = nullptr, *Ku = nullptr, *Kv = nullptr;
  int nsu = 0, nsv = 0, ncpu = 0, ncpv = 0;
  int stuck = 0; /* set when NOCONVERGE came from a pass whose refinement grew nothing */
  std::vector<double> pts;
  gdx__grid_fit(const gdx__grid_fit_ops *o, int model_, double tol_, int passes_, int pu_, int pv_)
      : ops(o), model(model_), tol(tol_), passes(passes_), pu(pu_), pv(pv_) {}
  gdx__grid_fit(const gdx__grid_fit &) = delete;
  gdx__grid_fit &operator=(const gdx__grid_fit &) = delete;
  ~gdx__grid_fit() {
    gdx__Free(U);
    gdx__Free(V);
    gdx__Free(Ku);
    gdx__Free(Kv);
  }
};
/* From the sampled grid: fit, check every sample (gdx__CheckGridFit);
** where samples fail, refine the worst column's and the worst row's
** iso-lines with a step from tol / 2 (halved after the second pass,
** divided by 3 on each of at most GDX__OFFSET_STEP_REPEATS tries, never
** below ZERO_TOL) until a control-point count grows, sample again and fit
** again.  NOCONVERGE (not issued) after `passes` passes or when nothing
** grows; *out receives the passing fit, an unstored record of the
** model. */
MSG_ID gdx__RefineGridFit(gdx__grid_fit *g, gdx_nurb_surf **out);

/* Two circle rows (degree 2 round, 9 points, the circle knots; degree 1
** across) about the line from c0 to c1, radii r0 and r1, reference ref:
** the cylinder and cone form `type`. */
MSG_ID gdx__CircleRowsNurbSurf(int model, int type, const double c0[3], const double c1[3],
                               const double ref[3], double r0, double r1, gdx_nurb_surf **out);
/* The circle knots 0 0 0 1/4 1/4 1/2 1/2 3/4 3/4 1 1 1. */
extern const double gdx__circle_knots[12];

#endif
