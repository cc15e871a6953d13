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

/* Two circle rows (degree 2 round, 9 points, the circle knots; degree 1
** across) about the line from c0 to c1, radii r0 and r1, reference ref:
** the cylinder and cone form `type`. */
MSG_ID gdx__CircleRowsNurbSurf(int model, int type, const double c0[3], const double c1[3],
                               const double ref[3], double r0, double r1, gdx_nurb_surf **out);
/* The circle knots 0 0 0 1/4 1/4 1/2 1/2 3/4 3/4 1 1 1. */
extern const double gdx__circle_knots[12];

#endif
