/*
** gdx_surfform.h -- internals of the conversion of a NURB surface back to
** the surface its data is: the classification, one recogniser per form
** and the checks they share.
**
** Decisions taken where the library leaves a choice:
** - Refusals (NURBNOTPLANE .. NURBNOTEXTRUDED) are issued at error level
**   unless GDX__FORM_QUIET is set; a recogniser that hands the surface to
**   the revolved recogniser (cylinder, cone, sphere, torus) refuses with
**   its own code when that one refuses, so the entry's fall-back holds.
** - The plane test takes the magnitude, |(P11 - P00) . N| <= ANGLE_TOL,
**   in the recogniser and in the classification: a corner far below the
**   plane of the other three is no plane.
** - The classification chooses the spline form only with GDX__FORM_SPLINE
**   (a bent bilinear patch and the last step alike); the quiet flag that
**   the entry's fall-back adds chooses nothing.
** - What "the data really has the shape" means: every cylinder, cone,
**   sphere, torus and revolved result is checked at a 9 x 9 grid over the
**   NURB surface's bounds, each point within MODEL_SPACE_PNT_TOL of the
**   recognised surface (cylinder and cone: also within their height).  A
**   surface of revolution's point must have the distance from the axis
**   and the height along it of the generating curve's point at the same
**   profile parameter, and lie one angle further round for every profile
**   parameter at one circle parameter.  A failed check is a refusal.
** - An extrusion needs 2 control rows across its straight direction whose
**   points pair off with equal weights (within ZERO_TOL relative) and one
**   difference vector (within MODEL_SPACE_PNT_TOL); a ruled surface needs
**   2 control rows across its straight direction.
** - Sphere: axis_vec runs from Pa to Pc, from the pole (or boundary
**   point) the parameters start at towards the other; the NURB form of a
**   sphere gives back its own axis and reference.
** - Torus: axis_vec = unit((Q - centre) x (Pa - centre)), ref_vec =
**   unit(Pa - centre); the NURB form of a torus gives back its own axis
**   and reference, and the torus's clockwise turn about axis_vec follows
**   the NURB surface's larger circle.
** - Revolved: the circles are looked for as the outline says.  A pole at
**   the start of the profile but not at its end takes the circle at the
**   end; two poles take it at the profile's knot or knot-span middle
**   farthest from the line through the poles.  The arc is read through its
**   placement matrix: centre = the matrix applied to (centre, depth),
**   normal = the matrix applied to the z axis without its translation (no
**   matrix: the XY frame).  revolve_pnt and revolve_vec are the arc's
**   centre and normal (the circles turn positively about it), start_angle
**   is 0 and end_angle the arc's sweep, and the generating curve is the
**   iso-curve across the circles at the circular direction's lower bound,
**   where every circle starts: the surface of revolution then equals the
**   NURB surface at each circle's angle.  A direction whose circles fail
**   the check is given up for the other one.  When neither end of the
**   profile is a pole, the circle at the start is the candidate and the
**   check decides for the other end: circles that turn opposite ways are
**   no revolution (reversing the generating curve would not make them
**   one) and are refused.
** - The general form always has an answer: a recogniser that refuses
**   what the classification chose is followed, without a message, by the
**   extruded and then the ruled recogniser when the surface has a
**   straight direction between two rows, else by the plain copy of the
**   NURB surface (exact); other failures are returned.
** - Curves of new extruded, revolved and ruled surfaces are stored with
**   the NURB surface's owner; the new surface, when stored, is created
**   with back pointers so that the curves know their parent.  A record
**   that cannot be stored is discarded with its curves.
*/
#ifndef ZV_GEOMETRY_CONVERT_GDX_SURFFORM_H
#define ZV_GEOMETRY_CONVERT_GDX_SURFFORM_H

#include <functional>

#include "geometry/nurbs/gdx_nurbs.h"

#define GDX__FORM_REVOLVED GDX_FORM_REVOLVED
#define GDX__FORM_CURVES   GDX_FORM_CURVES
#define GDX__FORM_QUIET    GDX_FORM_QUIET

/* The refusal id, issued unless GDX__FORM_QUIET. */
MSG_ID gdx__FormRefusal(int flags, MSG_ID id);

/* Runs fn on the locked NURB surface (a record of another kind is
** INVALIDENTITYTYPE, a broken one BADDATA) and unlocks it. */
template <typename Fn>
MSG_ID gdx__WithNurbSurf(MDA_PTR ptr, const char *where, int line, Fn fn) {
  return gdx__WithLocked(ptr, GDX_ENTITYNOTSURFACE, where, line, [&](void *rec) -> MSG_ID {
    const gdx_nurb_surf *s = (const gdx_nurb_surf *)rec;
    if (s->hdr.dtf != GDX_NURB_SURF) return gdx__Error(GDX_INVALIDENTITYTYPE);
    const MSG_ID st = gdx__CheckNurbSurfEntry(s);
    return st ? st : fn(s);
  });
}

/* The surface point at fractions fu, fv of the bounds (1 is the end). */
MSG_ID gdx__NurbSurfAtFraction(const gdx_nurb_surf *s, double fu, double fv, double P[3]);
/* *ok 1 when dev(P) <= MODEL_SPACE_PNT_TOL at every point of the 9 x 9
** grid over the bounds. */
MSG_ID gdx__NurbSurfOnShape(const gdx_nurb_surf *s, const std::function<double(const double *)> &dev,
                            int *ok);
/* Two points across each boundary circle of a surface of two circle
** rows: Pa, Pb at the start and middle of the first, Pc, Pd of the last. */
MSG_ID gdx__CircleRowPnts(const gdx_nurb_surf *s, double Pa[3], double Pb[3], double Pc[3], double Pd[3]);
/* The analytic record of kind dtf (plane, cylinder, cone, sphere, torus)
** with frame (centre, axis, reference) and its count measures in record
** order, handed over as GDX__STORE says, once the surface lies on it by
** gdx__NurbSurfOnShape with dev; else the refusal. */
MSG_ID gdx__AnalyticFormResult(int flags, int model, const gdx_nurb_surf *s, DTF dtf, MSG_ID refusal,
                               const double frame[9], const double *measures, int count,
                               const std::function<double(const double *)> &dev, void *out);
/* Height of P along the unit axis through C and its distance from it. */
void gdx__AxisCoords(const double C[3], const double A[3], const double P[3], double *h, double *r);

/* The circle an iso-curve is (along v at u = parm with GDX__ALONG_V,
** else along u at v = parm) when its simplest exact curve is an arc. */
typedef struct gdx__iso_arc {
  double centre[3], normal[3];
  double radius, sweep;
} gdx__iso_arc;
MSG_ID gdx__NurbIsoArc(int flags, const gdx_nurb_surf *s, int model, double parm, int *is_arc,
                       gdx__iso_arc *arc);
/* A stored iso-curve with the surface's owner; with GDX__FORM_CURVES it
** is replaced by its own form (parametric spline allowed with
** GDX__FORM_SPLINE). */
MSG_ID gdx__NurbFormIsoCurve(int flags, const gdx_nurb_surf *s, int model, int along_v, double parm,
                             MDA_PTR *out);
/* A new unstored record of a surface kind. */
MSG_ID gdx__NewFormRecord(int model, DTF dtf, void **out);
/* A record that refers to stored curves to the caller: stored with back
** pointers under GDX__STORE, else its address; on failure it is
** discarded with its curves. */
MSG_ID gdx__HandOverLinked(int flags, void *record, MDA_PTR owner, void *out);

/* The corners P00, P10, P01 of a bilinear net (2 x 2 points), the unit
** normal N of the first three and the distance of P11 from their plane;
** 0 when they make no plane. */
int gdx__NurbCornerPlane(const gdx_nurb_surf *s, double P00[3], double P10[3], double P01[3], double N[3],
                         double *lift);

/* The recognisers on a locked or unstored record (the pointer entries
** lock and call these). */
MSG_ID gdx__ClassifyNurbSurfRec(int flags, int model, const gdx_nurb_surf *s, int *form);
MSG_ID gdx__NurbRecToPlane(int flags, int model, const gdx_nurb_surf *s, void *out);
MSG_ID gdx__NurbRecToCylinder(int flags, int model, const gdx_nurb_surf *s, void *out);
MSG_ID gdx__NurbRecToCone(int flags, int model, const gdx_nurb_surf *s, void *out);
MSG_ID gdx__NurbRecToSphere(int flags, int model, const gdx_nurb_surf *s, void *out);
MSG_ID gdx__NurbRecToTorus(int flags, int model, const gdx_nurb_surf *s, void *out);
MSG_ID gdx__NurbRecToRevSurf(int flags, int model, const gdx_nurb_surf *s, void *out);
MSG_ID gdx__NurbRecToExtSurf(int flags, int model, const gdx_nurb_surf *s, void *out);
MSG_ID gdx__NurbRecToRuledSurf(int flags, int model, const gdx_nurb_surf *s, void *out);
MSG_ID gdx__NurbSurfRecFormGeneral(int flags, int model, const gdx_nurb_surf *s, void *out);
/* A recogniser that hands over to the revolved one: its result, or the
** caller's refusal id when that one refuses. */
MSG_ID gdx__NurbRecAsRevolved(int flags, int model, const gdx_nurb_surf *s, MSG_ID refusal, void *out);

/* The entries on stored NURB surfaces (out as GDX__STORE says). */
MSG_ID gdx__NurbSurfFormGeneral(int flags, int model, MDA_PTR nurb, void *out);
MSG_ID gdx__ClassifyNurbSurf(int flags, MDA_PTR nurb, int *form);
MSG_ID gdx__NurbToPlane(int flags, int model, MDA_PTR nurb, void *out);
MSG_ID gdx__NurbToCylinder(int flags, int model, MDA_PTR nurb, void *out);
MSG_ID gdx__NurbToCone(int flags, int model, MDA_PTR nurb, void *out);
MSG_ID gdx__NurbToSphere(int flags, int model, MDA_PTR nurb, void *out);
MSG_ID gdx__NurbToTorus(int flags, int model, MDA_PTR nurb, void *out);
MSG_ID gdx__NurbToRevSurf(int flags, int model, MDA_PTR nurb, void *out);
MSG_ID gdx__NurbToExtSurf(int flags, int model, MDA_PTR nurb, void *out);
MSG_ID gdx__NurbToRuledSurf(int flags, int model, MDA_PTR nurb, void *out);
MSG_ID gdx__NurbSurfFormSpline(int flags, int model, MDA_PTR nurb, double tol, void *out);

#endif
