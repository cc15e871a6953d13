/*
** gdx_face.h -- internals of the face conversion: a loop walked edge by
** edge, the boundary edge curves made from it, the seam pairs taken out
** of a curve bounded surface's boundaries, and surfaces' bounds fitted to
** boundary curves.
**
** Decisions taken where the library leaves a choice:
** - Topology records are read only after their kind is checked: a loop,
**   edge or edge curve pointer that holds another kind, or a count that
**   its block cannot hold, is INVALIDENTITYTYPE or BADDATA (issued).
** - A boundary edge curve records the boundary surface in its face entry;
**   deleting a boundary (on a failure, or a seam pair removed) clears
**   those references first, so the surface is never deleted with it.
** - The merged boundary of a loop runs the way its walk runs (member
**   sense 1), as the boundary of one edge curve per edge does; its
**   parameter-space composite is made only when every member has a
**   parameter curve on the face's surface, each copy turned as its
**   model-space copy is; the edge curve prefers the model-space curve (mod_pref_flag 1)
**   whenever there is no parameter-space composite.
** - A loop none of whose edges has a model-space curve yields no curve.
*/
#ifndef ZV_GEOMETRY_FACES_GDX_FACE_H
#define ZV_GEOMETRY_FACES_GDX_FACE_H

#include "geometry/base/gdx_int.h"

/* One edge use of a loop in walking order. */
typedef struct gdx__loop_step {
  MDA_PTR edge;
  MDA_PTR edge_curve;
  char use_sense;  /* the loop's sense for the edge */
  char edge_sense; /* the edge's own sense */
  char seam;       /* the edge occurs again later in the walk */
} gdx__loop_step;

/* A record of the kind, locked for reading; another kind (or a foreign
** pointer) is INVALIDENTITYTYPE, issued, and leaves nothing locked. */
MSG_ID gdx__LockTopology(MDA_PTR ptr, DTF kind, void **record);

/* The loop's edge uses in walking order (forward: loop order, else the
** reverse), in an array from gdx__Malloc the caller frees with gdx__Free.
** With mark_seams every use whose edge occurs again later in the walk is
** marked.  NOMEMORY when the array cannot be had. */
MSG_ID gdx__WalkLoop(const gdx_loop *loop, int forward, int mark_seams, gdx__loop_step **steps);

/* The parameter curve of the edge curve on the surface: the first face
** entry on it with a parameter curve, searched from the last entry when
** backward; with skip the first such entry is passed over.  Null when
** there is none. */
MDA_PTR gdx__FindParmCurve(const gdx_edge_curve *e, MDA_PTR surface, int backward, int skip);

/* A stored deep copy of a curve in model, under the curve's own owner,
** reversed when asked. */
MSG_ID gdx__CopyBoundaryCurve(MDA_PTR curve, int model, int reverse, MDA_PTR *out);

/* A stored edge curve with the model-space curve and one face entry
** {surface, parm}, mod_pref_flag and owner; it becomes the parent of the
** three.  The curves stay the caller's when it fails. */
MSG_ID gdx__NewBoundaryEdgeCurve(int model, MDA_PTR owner, MDA_PTR mod_curve, MDA_PTR surface,
                                 MDA_PTR parm, int mod_pref, MDA_PTR *out);

/* A new composite edge curve record with room for n members (none made
** yet), owner set. */
MSG_ID gdx__NewCompEdgeRecord(int model, MDA_PTR owner, int n, gdx_comp_edge_curve **out);

/* Deletes a boundary edge curve with its curves, the surfaces of its face
** entries left alone. */
MSG_ID gdx__DeleteBoundaryEdge(MDA_PTR edge_curve);
/* Deletes a stored composite edge curve of the conversion and the member
** edge curves no other boundary holds, surfaces left alone. */
MSG_ID gdx__DeleteBoundary(MDA_PTR comp_edge_curve);

/* Frees an unstored composite edge curve record of the conversion and
** deletes its member edge curves, surfaces left alone. */
MSG_ID gdx__DiscardCompEdgeRecord(gdx_comp_edge_curve *record);

/* Hands back a finished composite edge curve record: stored (GDX__STORE,
** its pointer to out) or as it is (its address to out).  On failure the
** record is gone. */
MSG_ID gdx__HandOverBoundary(int flags, void *record, void *out);

MSG_ID gdx__LoopToCompEdgeCurve(int flags, const gdx_loop *loop, int forward, MDA_PTR face_surface,
                                MDA_PTR bound_surface, int model, void *out);
MSG_ID gdx__LoopToMergedEdgeCurve(int flags, MDA_PTR loop, int same_sense, MDA_PTR face_surface,
                                  MDA_PTR bound_surface, int model, void *out);

/* The seam pairs of a curve bounded surface's stored boundaries removed
** and the uses left chained into new boundaries (first_is_outer 0); when
** every use belongs to a pair, no boundary stays and implicit_outer is 1. */
MSG_ID gdx__RemoveSeamPairs(int model, gdx_curve_bounded_surf *cbs);

/* ------------------------------------------------------------------ */
/* Surface bounds.
**
** gdx__UpdateSurfaceBounds fits a stored plane, extrusion, cylinder,
** cone or rectangular trimmed surface to boundary curves (composite edge
** curves or plain curves); other surfaces are ENTITYNOTSUPPORTED, other
** kinds ENTITYNOTSURFACE (issued).  The workers take the locked record.
** Every boundary point stays inside the updated surface:
** - a plane whose rectangle's corners turn against its normal is
**   described from the second corner with the u direction reversed;
** - a cone never reaches past its apex (radius stays at or above 0), nor
**   does a trimmed cone's v range;
** - a trimmed surface keeps its senses (a direction of sense 0 runs from
**   the larger value to the smaller) and stays inside the bounded
**   directions of its base. */
MSG_ID gdx__UpdateSurfaceBounds(int flags, MDA_PTR surface, int n, const MDA_PTR *bounds);
MSG_ID gdx__UpdatePlaneBounds(int flags, gdx_plane *s, int n, const MDA_PTR *bounds);
MSG_ID gdx__UpdateCylinderBounds(int flags, gdx_cylinder *s, int n, const MDA_PTR *bounds);
MSG_ID gdx__UpdateConeBounds(int flags, gdx_cone *s, int n, const MDA_PTR *bounds);
MSG_ID gdx__UpdateExtSurfBounds(int flags, gdx_ext_surf *s, int n, const MDA_PTR *bounds);
MSG_ID gdx__UpdateRTSBounds(int flags, gdx_rect_trim_surf *s, int n, const MDA_PTR *bounds);
/* The box of the boundary curves' model-space (or, with parm, first
** parameter-space) curves, each sampled within MODEL_SPACE_PNT_TOL. */
MSG_ID gdx__BoundaryBox(int parm, int n, const MDA_PTR *bounds, double box[6]);
/* The smallest and largest parameter of the box's eight corners on the
** line p + t d. */
void gdx__BoxExtentOnLine(const double box[6], const double p[3], const double d[3], double *tmin,
                          double *tmax);
/* A cylinder's or cone's reference direction: the x axis (the z axis
** when the axis runs along x) made square to the axis, unit length. */
void gdx__RebuildRefVec(const double axis[3], double ref[3]);

#endif
