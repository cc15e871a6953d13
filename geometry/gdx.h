/*
** gdx.h -- interface of the geometry library.
**
** The library keeps curves, surfaces, meshes and topology as typed records
** of the entity database, bound to the compiled-in data definition "gdx".
** This header gives the 33 kinds and their record layouts, the message ids
** of the library's sets (GDX 14, GMP 20, GCR 21, GCC 22, GDB 23), the
** process-wide block of named tolerances, the start-up and teardown of the
** library and the process-wide approximation workspace stack.
**
** Decisions taken where the library leaves a choice:
** - The three teardown hooks of the sub-libraries exist as separate
**   functions (gdx__TermStub1..3) so the teardown order stays visible.
** - Records use the real field sizes of this 64-bit build: a variable
**   array is a pointer to a block hung on the record (8 bytes); fixed
**   inner dimensions are part of the element, so double[n][3] is a pointer
**   to rows of three doubles, and an array with two or more variable
**   dimensions is a block of row pointers.
** - The 58 GMP names (ids 0x14000a..0x140043) are numbered in parameter
**   order, with the four values of METHOD after V_DEGREE and the two
**   values of REDUCE_ALG after the tolerances, which puts TOLERANCE at
**   0x140016 and EXACT at 0x140042 as the parameter defaults require.
** - The push nesting flag is GDX_APPROX_NEST (2): without it a push
**   replaces the current workspace, with it the new one goes on top.
** - GDX texts that no issuing operation quotes were written here in the
**   style of the set.
*/
#ifndef ZV_GEOMETRY_GDX_H
#define ZV_GEOMETRY_GDX_H

#include <cstdint>

#include "toolkit/mda/mda_types.h"
#include "toolkit/msg/msgsets.h"

/* ------------------------------------------------------------------ */
/* Kind codes: kind number << 16, also the record's DTF.               */

#define GDX_CONIC              0x000000
#define GDX_NURB_CURVE         0x010000
#define GDX_ARC                0x020000
#define GDX_SPLINE_CURVE       0x030000
#define GDX_POLYLINE           0x040000
#define GDX_COMP_CURVE         0x050000
#define GDX_OFFSET_CURVE       0x060000
#define GDX_TRIM_CURVE         0x070000
#define GDX_NURB_SURF          0x0a0000
#define GDX_SPLINE_SURF        0x0b0000
#define GDX_RULED_SURF         0x0c0000
#define GDX_REV_SURF           0x0d0000
#define GDX_EXT_SURF           0x0e0000
#define GDX_PLANE              0x0f0000
#define GDX_CYLINDER           0x100000
#define GDX_CONE               0x110000
#define GDX_SPHERE             0x120000
#define GDX_TORUS              0x130000
#define GDX_OFFSET_SURF        0x140000
#define GDX_RECT_TRIM_SURF     0x150000
#define GDX_CURVE_MESH         0x1e0000
#define GDX_RECT_MESH          0x1f0000
#define GDX_FACET_SHELL        0x200000
#define GDX_POLY_SHELL         0x210000
#define GDX_VERTEX             0x280000
#define GDX_EDGE               0x290000
#define GDX_EDGE_CURVE         0x2a0000
#define GDX_COMP_EDGE_CURVE    0x2b0000
#define GDX_LOOP               0x2c0000
#define GDX_CURVE_BOUNDED_SURF 0x2d0000
#define GDX_FACE               0x2e0000
#define GDX_SHELL              0x2f0000
#define GDX_SOLID              0x300000

#define GDX_KIND_COUNT 33

#define GDX_IS_CURVE(code)   ((uint32_t)(code) <= GDX_TRIM_CURVE)
#define GDX_IS_SURFACE(code) ((uint32_t)(code) >= GDX_NURB_SURF && (uint32_t)(code) <= GDX_RECT_TRIM_SURF)

/* Constructors skip every check with this flag. */
#define GCR_NO_CHECK 0x10000

/* ------------------------------------------------------------------ */
/* Records.  Every record starts with the entity database's 16-byte
** header; the fields follow in the order of the "gdx" definition.       */

typedef int32_t gdx_count; /* a count field of the definition */

typedef struct gdx_header {
  DTF dtf;         /* the kind code */
  int32_t type;    /* index of the kind in the definition */
  MDA_PTR self;    /* the record's own pointer */
  MDA_PTR owner;   /* its owner, or null */
} gdx_header;

typedef double gdx_point[3];
typedef double gdx_pair[2];

typedef struct gdx_conic {
  gdx_header hdr;
  char crvtyp;            /* 1 parabola, 2 ellipse, 3 hyperbola */
  double coeffs[5];
  double t0;
  double t1;
  double angle;
  double *matrix;         /* optional 3 x 4 transformation, 12 doubles */
} gdx_conic;

typedef struct gdx_nurb_curve {
  gdx_header hdr;
  char type;              /* special form; 8 = straight line */
  gdx_count degree;
  gdx_count order;        /* degree + 1 */
  gdx_count num_of_knots;
  gdx_count num_of_ctrl_pts;
  char planar, xy_planar, closed, rational, periodic;
  double *knots;          /* [num_of_knots] */
  double *ctrl_pts;       /* [4 x num_of_ctrl_pts]: w*x, w*y, w*z, w */
  double bounds[2];
  double plane_normal[3];
} gdx_nurb_curve;

typedef struct gdx_arc {
  gdx_header hdr;
  double center[2];
  double z_depth;
  double radius;
  double start_angle;
  double end_angle;
  double *matrix;         /* optional 3 x 4 transformation, 12 doubles */
} gdx_arc;

typedef struct gdx_spline_curve {
  gdx_header hdr;
  char type;
  char xy_planar;
  gdx_count degree;
  gdx_count nsegs;
  gdx_count order;
  double *t;              /* [nsegs + 1] breakpoints */
  double **xyz_coefs;     /* [nsegs][3 x order] */
} gdx_spline_curve;

typedef struct gdx_polyline {
  gdx_header hdr;
  char planar, xy_planar, closed;
  gdx_count num_of_pnts;
  gdx_point *points;      /* [num_of_pnts] */
  double plane_normal[3];
} gdx_polyline;

typedef struct gdx_comp_curve {
  gdx_header hdr;
  char continuity, planar, xy_planar, closed;
  gdx_count num_of_curves;
  MDA_PTR *curves;        /* [num_of_curves] */
  char *sense;            /* [num_of_curves] */
  int32_t *trans_code;    /* [num_of_curves] */
  double *parm_range;     /* [num_of_curves] */
  double plane_normal[3];
} gdx_comp_curve;

typedef struct gdx_offset_curve {
  gdx_header hdr;
  double plane_normal[3];
  double off_distance;
  double t0;
  double t1;
  MDA_PTR curve;
} gdx_offset_curve;

typedef struct gdx_trim_curve {
  gdx_header hdr;
  char sense;
  double t0;
  double t1;
  MDA_PTR curve;
} gdx_trim_curve;

typedef struct gdx_nurb_surf {
  gdx_header hdr;
  char type;              /* form: 1 plane .. 8 ruled */
  gdx_count u_degree, v_degree;
  gdx_count num_of_u_knots, num_of_v_knots;
  gdx_count num_of_u_ctrl_pts, num_of_v_ctrl_pts;
  char u_closed, v_closed, rational, u_periodic, v_periodic;
  double *u_knots;        /* [num_of_u_knots] */
  double *v_knots;        /* [num_of_v_knots] */
  gdx_count u_coords;     /* 4 x num_of_u_ctrl_pts */
  double **ctrl_pts;      /* [num_of_v_ctrl_pts][u_coords], rows contiguous */
  gdx_count u_order, v_order;
  double u_bounds[2];
  double v_bounds[2];
} gdx_nurb_surf;

typedef struct gdx_spline_patch {
  gdx_point **patches;    /* [v_order][u_order] */
} gdx_spline_patch;

typedef struct gdx_spline_surf {
  gdx_header hdr;
  char type;
  gdx_count u_degree, v_degree;
  gdx_count nusegs, nvsegs;
  double *ubrkpt;         /* [nusegs + 1] */
  double *vbrkpt;         /* [nvsegs + 1] */
  gdx_count u_order, v_order;
  gdx_spline_patch **poly_surf; /* [nusegs][nvsegs] */
} gdx_spline_surf;

typedef struct gdx_ruled_surf {
  gdx_header hdr;
  char end_flag;
  MDA_PTR first_curve;
  MDA_PTR second_curve;
} gdx_ruled_surf;

typedef struct gdx_rev_surf {
  gdx_header hdr;
  double revolve_pnt[3];
  double revolve_vec[3];
  double start_angle;
  double end_angle;
  MDA_PTR gen_curve;
} gdx_rev_surf;

typedef struct gdx_ext_surf {
  gdx_header hdr;
  double extrude_vec[3];
  MDA_PTR gen_curve;
  double v_parm;
} gdx_ext_surf;

typedef struct gdx_plane {
  gdx_header hdr;
  double center[3], axis_vec[3], ref_vec[3];
  double u_parm;
  double v_parm;
} gdx_plane;

typedef struct gdx_cylinder {
  gdx_header hdr;
  double center[3], axis_vec[3], ref_vec[3];
  double radius;
  double top_parm;
} gdx_cylinder;

typedef struct gdx_cone {
  gdx_header hdr;
  double center[3], axis_vec[3], ref_vec[3];
  double radius;
  double angle;
  double top_parm;
} gdx_cone;

typedef struct gdx_sphere {
  gdx_header hdr;
  double center[3], axis_vec[3], ref_vec[3];
  double radius;
} gdx_sphere;

typedef struct gdx_torus {
  gdx_header hdr;
  double center[3], axis_vec[3], ref_vec[3];
  double maj_radius;
  double min_radius;
} gdx_torus;

typedef struct gdx_offset_surf {
  gdx_header hdr;
  double off_distance;
  MDA_PTR surface;
} gdx_offset_surf;

typedef struct gdx_rect_trim_surf {
  gdx_header hdr;
  char u_sense, v_sense;
  double u0, u1, v0, v1;
  MDA_PTR surface;
} gdx_rect_trim_surf;

typedef struct gdx_curve_mesh {
  gdx_header hdr;
  gdx_count num_surf_curves;
  MDA_PTR *curves;        /* [num_surf_curves] */
  MDA_PTR *parm_curves;   /* [num_surf_curves] */
} gdx_curve_mesh;

typedef struct gdx_rect_mesh {
  gdx_header hdr;
  gdx_count num_u_points, num_v_points;
  gdx_point **mesh_points; /* [num_u_points][num_v_points], rows contiguous */
  gdx_pair **mesh_parms;   /* [num_u_points][num_v_points] */
} gdx_rect_mesh;

typedef struct gdx_facet_seg {
  gdx_count num_facet_edges;
  int32_t (*facet_edge_points)[2]; /* [num_facet_edges] */
} gdx_facet_seg;

typedef struct gdx_facet_shell {
  gdx_header hdr;
  gdx_count num_facet_points;
  gdx_point *facet_points;  /* [num_facet_points] */
  gdx_pair *facet_parms;    /* [num_facet_points] */
  gdx_count num_facet_segs;
  gdx_facet_seg *facet_seg; /* [num_facet_segs] */
} gdx_facet_shell;

typedef struct gdx_polygon {
  gdx_count num_polygon_pnts;
  int32_t *polygon_pnts;    /* [num_polygon_pnts] */
} gdx_polygon;

typedef struct gdx_poly_shell {
  gdx_header hdr;
  gdx_count num_points;
  gdx_point *points;        /* [num_points] */
  gdx_pair *parms;          /* [num_points] */
  gdx_count num_polygons;
  gdx_polygon *polygons;    /* [num_polygons] */
} gdx_poly_shell;

typedef struct gdx_vertex {
  gdx_header hdr;
  double xyz_loc[3];
} gdx_vertex;

typedef struct gdx_edge {
  gdx_header hdr;
  MDA_PTR start_vertex;
  MDA_PTR end_vertex;
  MDA_PTR edge_curve;
  char sense;
} gdx_edge;

typedef struct gdx_edge_face {
  MDA_PTR surf;
  MDA_PTR parm;
} gdx_edge_face;

typedef struct gdx_edge_curve {
  gdx_header hdr;
  MDA_PTR mod_curve;
  gdx_count num_faces;
  gdx_edge_face *faces;     /* [num_faces] */
  char mod_pref_flag;
  MDA_PTR approx_curv;
} gdx_edge_curve;

typedef struct gdx_surf_curve {
  char sense;
  MDA_PTR edge_curve;
} gdx_surf_curve;

typedef struct gdx_comp_edge_curve {
  gdx_header hdr;
  gdx_count num_of_edge_curves;
  char closed;
  gdx_surf_curve *surf_curves; /* [num_of_edge_curves] */
} gdx_comp_edge_curve;

typedef struct gdx_edge_use {
  char sense;
  MDA_PTR edge;
} gdx_edge_use;

typedef struct gdx_loop {
  gdx_header hdr;
  gdx_count num_of_edges;
  gdx_edge_use *edges;      /* [num_of_edges] */
} gdx_loop;

typedef struct gdx_curve_bounded_surf {
  gdx_header hdr;
  MDA_PTR surf;
  char open_surf, implicit_outer, first_is_outer;
  gdx_count num_of_bounds;
  MDA_PTR *comp_edge_curve; /* [num_of_bounds] */
} gdx_curve_bounded_surf;

typedef struct gdx_loop_use {
  char sense;
  MDA_PTR loop;
} gdx_loop_use;

typedef struct gdx_face {
  gdx_header hdr;
  char surf_sense;
  MDA_PTR surf;
  char first_is_outer;
  gdx_count num_of_loops;
  gdx_loop_use *loops;      /* [num_of_loops] */
} gdx_face;

typedef struct gdx_face_use {
  char sense;
  MDA_PTR face;
} gdx_face_use;

typedef struct gdx_shell {
  gdx_header hdr;
  gdx_count num_of_faces;
  gdx_face_use *faces;      /* [num_of_faces] */
} gdx_shell;

typedef struct gdx_shell_use {
  char sense;
  MDA_PTR shell;
} gdx_shell_use;

typedef struct gdx_solid {
  gdx_header hdr;
  char first_is_outer;
  gdx_count num_of_shells;
  gdx_shell_use *shells;    /* [num_of_shells] */
} gdx_solid;

/* ------------------------------------------------------------------ */
/* Tolerances: one process-wide block, allocated by the first start-up. */

enum {
  GDX_ZERO_TOL, GDX_MODEL_SPACE_PNT_TOL, GDX_PARM_SPACE_PNT_TOL,
  GDX_ISO_PARM_TOL, GDX_CONVERGE_TOL, GDX_KNOT_TOL, GDX_INTERSECT_TOL,
  GDX_PARALLEL_LINES_TOL, GDX_ANGLE_TOL, GDX_PNT_PROJ_TOL,
  GDX_COLLINEAR_TOL, GDX_COPLANAR_TOL, GDX_NORMAL_MAG_TOL,
  GDX_SINGULAR_TOL, GDX_TANGENT_TOL, GDX_CURVATURE_TOL,
  GDX_DERIVATIVE_TOL,
  GDX_TOL_COUNT
};

typedef struct gdx_tolerance_block {
  double tol[GDX_TOL_COUNT];
  int32_t reserved;       /* cleared at start-up */
  int32_t use_count;      /* start-ups not yet matched by a teardown */
} gdx_tolerance_block;

extern gdx_tolerance_block *gdx_tolerances;

/* Names and defaults of the block, in block order. */
extern const char *const gdx_tolerance_names[GDX_TOL_COUNT];
extern const double gdx_tolerance_defaults[GDX_TOL_COUNT];

#define ZERO_TOL            (gdx_tolerances->tol[GDX_ZERO_TOL])
#define MODEL_SPACE_PNT_TOL (gdx_tolerances->tol[GDX_MODEL_SPACE_PNT_TOL])
#define PARM_SPACE_PNT_TOL  (gdx_tolerances->tol[GDX_PARM_SPACE_PNT_TOL])
#define ISO_PARM_TOL        (gdx_tolerances->tol[GDX_ISO_PARM_TOL])
#define CONVERGE_TOL        (gdx_tolerances->tol[GDX_CONVERGE_TOL])
#define KNOT_TOL            (gdx_tolerances->tol[GDX_KNOT_TOL])
#define INTERSECT_TOL       (gdx_tolerances->tol[GDX_INTERSECT_TOL])
#define PARALLEL_LINES_TOL  (gdx_tolerances->tol[GDX_PARALLEL_LINES_TOL])
#define ANGLE_TOL           (gdx_tolerances->tol[GDX_ANGLE_TOL])
#define PNT_PROJ_TOL        (gdx_tolerances->tol[GDX_PNT_PROJ_TOL])
#define COLLINEAR_TOL       (gdx_tolerances->tol[GDX_COLLINEAR_TOL])
#define COPLANAR_TOL        (gdx_tolerances->tol[GDX_COPLANAR_TOL])
#define NORMAL_MAG_TOL      (gdx_tolerances->tol[GDX_NORMAL_MAG_TOL])
#define SINGULAR_TOL        (gdx_tolerances->tol[GDX_SINGULAR_TOL])
#define TANGENT_TOL         (gdx_tolerances->tol[GDX_TANGENT_TOL])
#define CURVATURE_TOL       (gdx_tolerances->tol[GDX_CURVATURE_TOL])
#define DERIVATIVE_TOL      (gdx_tolerances->tol[GDX_DERIVATIVE_TOL])

void gdx_DefaultTolerances(void);
MSG_ID gdx_ResetModelTolerances(int flags, int model);

/* ------------------------------------------------------------------ */
/* Start-up, teardown and model binding.                                 */

MSG_ID gdx_InitLibrary(int flags);
MSG_ID gdx_TermLibrary(int flags);

struct MDA_MODEL_OPTIONS;
MSG_ID gdx_GetModuleInfo(int flags, struct MDA_MODEL_OPTIONS *options);

/* The message sets beside GDX; each copies its descriptor into its slot. */
MSG_ID gmp_Init(int flags);
MSG_ID gcr_Init(int flags);
MSG_ID gcc_Init(int flags);
MSG_ID gdb_Init(int flags);

/* ------------------------------------------------------------------ */
/* 3 x 4 matrices: rows (r00 r01 r02 tx) (r10 r11 r12 ty) (r20 r21 r22 tz). */

#define GDX_XFORM_INVERSE 0x10 /* apply the inverse of a rigid motion */
#define GDX_XFORM_VECTORS 0x20 /* vectors: no translation */

MSG_ID gdx_TransformPoints(int flags, int n, const double matrix[12],
                           const double *in, double *out);

/* ------------------------------------------------------------------ */
/* Curves: evaluation, parameter range, closure, segment counts and
** continuity.
**
** gdx_EvalCurveDerivs writes the point of any curve at t and its first n
** derivatives (out holds n + 1 vectors: out[0] the point, out[k] the k-th
** derivative), always with respect to the curve's natural parameter
** (angle for arcs and ellipses, knot value, breakpoint parameter, vertex
** index), also when t is given normalised.  On any failure the outputs are
** left as they were, and no status 0 ever comes with a value that is not
** finite.
**
** Decisions taken where the library leaves a choice:
** - Records are checked before any table is touched: a degree above 30 is
**   MAXDEGEXCEEDED; counts that disagree (num_of_knots not
**   num_of_ctrl_pts + order, order not degree + 1, fewer control points
**   than the order, nsegs < 1, a polyline without points, missing
**   arrays), a knot range without a span of non-zero length, a crvtyp
**   outside 1..3, a plane normal of zero length and a negative n are
**   BADDATA, and so are knots or breakpoints that are not finite or
**   decrease.  That whole check is one pass over the knots on every call
**   of a checked evaluator; bulk callers check a record once and use the
**   evaluation kernels (nurbs/gdx_nurbs.h, splines/gdx_splines.h).
** - A NaN or infinite parameter is PARMOUTOFRANGE, so is a hyperbola at
**   cos t = 0; a rational weight within ZERO_TOL of 0 at t and any other
**   result that is not finite are BADDATA.
** - Trim curves and composite members that run against their base
**   (sense 0) are evaluated from the side that faces the caller's side:
**   flag 4 on the reversed curve is the base's right-hand piece, and the
**   other way round.  A trim curve takes the piece inside it at its own
**   ends, and at the seam of a closed base the piece of the side asked
**   for (the one ending at the seam lies at the end of the base's range).
** - A composite's "no member found" is BADDATA; the sense byte is read at
**   the index the search found (a member listed twice keeps each use's
**   sense).
** - Offset curves use the unit plane normal; a base tangent shorter than
**   1e-13 is DEGEN_PARM.  Derivatives of order 4 and above are zero.
** - Closed bases of trim curves are reduced by whole periods (fmod); a
**   period that is zero, negative or not finite counts as open.
** - A trim curve's own parameter is checked against its range 0 .. L as
**   every other kind's is.
** - The ellipse's and arc's derivatives of any order follow k mod 4; the
**   hyperbola's are exact for every order (polynomials in tan t).  A
**   rational NURB's derivatives above its degree are computed (they are
**   not zero); a polynomial curve's are zero.
**
** Continuity: -1 discontinuous, 0 position, 1 first derivative, 2 second
** and so on.  mode is the joint test's tolerance triple (position,
** angle, curvature; callers holding four tolerances pass the first three,
** the relative comparison of derivative vectors reads DERIVATIVE_TOL from
** the block).  Flag GDX_JOINT_GEOMETRIC compares first derivatives by
** angle and second by curvature; without it (and above order 2) the
** derivative vectors must agree within DERIVATIVE_TOL relative.  A
** failing evaluation inside a joint loop ends the computation with its
** status.  A composite's joints read a member of sense 0 from its other
** end with its odd derivatives negated (the composite's direction); with
** flag 0x200 its trans_code receives one order per joint, the closing
** joint last (-1 when open), and the overall order takes them in too.
** A trim curve has the order of the plain curve it stands for.          */

/* Parameter flags. */
#define GDX_PARM_NORMALISED 0x1      /* 0 is the range start, 1 its end */
#define GDX_PARM_LEFT       0x4      /* at a joint: the piece that ends there */
#define GDX_PARM_LEFT_V     0x8      /* the same (in v for surfaces); polylines
                                        and composites read 0x4 only */
#define GDX_PARM_SNAP_ENDS  0x800000 /* inside values within PARM_SPACE_PNT_TOL
                                        of an end become that end */

/* Joint test: tangents by angle, second derivatives by curvature. */
#define GDX_JOINT_GEOMETRIC 0x2

MSG_ID gdx_EvalCurveDerivs(int flags, MDA_PTR curve, double t, int n, gdx_point *out);
MSG_ID gdx_GetCurveParmRange(int flags, MDA_PTR curve, double range[2]);
MSG_ID gdx_IsCurveClosed(int flags, MDA_PTR curve, int *closed);

/* Natural pieces of a locked curve or surface record: NURB spans inside
** the bounds, spline segments, polyline segments, quarter turns of arcs
** and ellipses.  Counts already written stay when a nested query fails. */
MSG_ID gdx_GetCurveNumSegs(int flags, const void *curve, int *count);
MSG_ID gdx_GetSurfaceNumSegs(int flags, const void *surface, int *u_count, int *v_count);

MSG_ID gdx_GetCurveContinuity(int flags, MDA_PTR curve, const double *mode, int *order);

/* A plain stored curve of the trim curve's base kind, in the given model;
** the caller deletes it.  Decisions: each piece is reversed at most once
** (it is built in the base's direction, then turned when the trim runs
** against it); across the seam an offset's base piece is cut in the
** base's direction and the offset turned once, and a composite's two
** pieces become the two members of a new composite (nested, not
** flattened); a trim of a trim is one trim on the inner base, sense 1
** exactly when both senses agree; parameters that are not finite are
** BADSUBPARMS.  gdx__ConvertTrimCurve (curves/gdx_curves.h) without flag 1 hands
** back an unstored record; the entities it holds (an offset's base copy,
** a composite's pieces) go with gdx_DiscardEntityRecord. */
MSG_ID gdx_ConvertTrimCurve(int flags, MDA_PTR trim, int model, MDA_PTR *curve);

/* ------------------------------------------------------------------ */
/* Projection of a point onto a curve, and curve and surface queries.
**
** gdx_ProjectPointCurve: the point of the curve nearest to P (foot) and
** its parameter t.  Flags: GDX_PARM_NORMALISED for a normalised start and
** result; GDX_PROJ_OPEN treats the curve as open; GDX_PROJ_SAMPLE ignores
** the start and starts from samples of the curve.  max_iters (at least 1)
** bounds the Newton steps, the resampling passes and the attempts alike.
** NOCONVERGE (returned without a message) comes with the nearest point
** found in foot and t; other failures leave them alone.  A limit below 1
** or a point or start that is not finite is BADDATA.
**
** gdx_GetCurveBox: method 0 or 1 takes count points, 2 a tolerance, 3 a
** tolerance and count points per segment; GDX_BOX_PARM_CURVES added to
** the method boxes a composite edge curve's first parameter-space curves
** instead of its model curves.  extend 1 grows box, 0 starts it anew; box
** is (min x, min y, min z, max x, max y, max z).
**
** gdx_GetCurvePlane(flags, curve, tolerance, planar, xy, d, normal): the
** tolerance is that of the coplanarity test of NURB curves and composite
** approximations (COPLANAR_TOL for the library's callers).              */

#define GDX_PROJ_OPEN       0x20
#define GDX_PROJ_SAMPLE     0x40
#define GDX_BOX_PARM_CURVES 0x80

MSG_ID gdx_ProjectPointCurve(int flags, MDA_PTR curve, const double P[3], double start,
                             int max_iters, double foot[3], double *t);
MSG_ID gdx_GetCurveBox(int method, MDA_PTR curve, double tolerance, int count, int extend,
                       double box[6]);
MSG_ID gdx_GetCurveDegree(int flags, MDA_PTR curve, int *degree);
MSG_ID gdx_IsCurveRational(int flags, MDA_PTR curve, int *rational);
MSG_ID gdx_GetCurvePlane(int flags, MDA_PTR curve, double tolerance, int *planar, int *xy,
                         double *offset, double normal[3]);
MSG_ID gdx_GetSurfaceDegree(int flags, MDA_PTR surface, int *u_degree, int *v_degree);

/* gdx_ProjectPointSurface: the point of the surface nearest to P and its
** (u, v).  Flags: GDX_PARM_NORMALISED for normalised start and result
** parameters; GDX_PROJ_OPEN takes the surface as closed in neither
** direction; GDX_PROJ_SAMPLE starts from the projection grid at once.
** *grid: a grid of this surface made by an earlier call (used unchanged),
** or null, in which case a grid search builds one in model and hands it
** back (the caller frees it with mda_FreeMemory).  A grid is searched only
** when it holds num_u_points x num_v_points > 0 points with their
** parameters; an empty or uneven one gives NOCONVERGE with the best point
** of the single start.  NOCONVERGE (no message) comes with the best point
** found.  Unbounded planes, cylinders and cones, and an unbounded
** extrusion's v, return real parameters also under GDX_PARM_NORMALISED.
** Surfaces whose grid needs an approximation that is not in the build yet
** answer ENTITYNOTSUPPORTED when the start does not reach the point. */
MSG_ID gdx_ProjectPointSurface(int flags, int model, MDA_PTR surface, gdx_rect_mesh **grid,
                               const double P[3], double u, double v, int max_iters, double point[3],
                               double *out_u, double *out_v);

/* ------------------------------------------------------------------ */
/* Constructors, matrices and deletion.
**
** Constructors (gcr_*) validate their arguments, create the record in a
** GDX model, set its owner and store it; *out is 0 on entry and after any
** failure, which leaves no record behind.  GCR_NO_CHECK skips the checks
** of the arguments' meaning (the model check included).
**
** Decisions taken where the library leaves a choice:
** - Every double argument must be finite, also under GCR_NO_CHECK, and a
**   point block must hold the points it is said to hold: GCR INVALID_ARG
**   otherwise (element and file data reach the constructors).
** - gcr_OffsetCurve stores a unit plane normal (a longer one would scale
**   the offset); one not longer than NORMAL_MAG_TOL becomes (0, 0, 1).
** - gcr_TrimCurve brings a parameter of a closed base into range by whole
**   periods in one step (fmod); a base whose period is zero or not finite
**   counts as open.
** - gcr_Polyline: points in the z = 0 plane are xy_planar also when they
**   do not span the plane (a straight polyline).
** - gcr__NurbLine refills (flag GCR_NURBLINE_REFILL) a record of at least
**   one control point; points are two (new) or one (refill) x, y, z.
** - gdx_DeleteEntity: a sub-entity whose deletion fails ends the walk; its
**   status (with its message left pending) is returned, the record stays
**   locked by nobody and undeleted, the sub-entities already deleted stay
**   deleted.                                                             */

MSG_ID gcr_EllipticalConic(int flags, MDA_PTR owner, const double centre[2], double depth,
                           double radius_1, double radius_2, double t0, double t1,
                           const double matrix[12], int model, MDA_PTR *out);
MSG_ID gcr_Arc(int flags, MDA_PTR owner, const double centre[2], double z_depth, double radius,
               double start_angle, double end_angle, const double matrix[12], int model,
               MDA_PTR *out);
/* continuity: the joint tolerances of gdx_GetCurveContinuity, or null
** for no continuity check. */
MSG_ID gcr_OffsetCurve(int flags, MDA_PTR owner, const double *continuity, MDA_PTR base,
                       double off_distance, const double bounds[2], const double normal[3],
                       int model, MDA_PTR *out);
/* points: an independent memory block (mda_AllocMemory with no parent) of
** n points, taken over by the constructor whatever happens. */
MSG_ID gcr_Polyline(int flags, MDA_PTR owner, int n, gdx_point *points, int model, MDA_PTR *out);
MSG_ID gcr_Polyline2(int flags, MDA_PTR owner, int n, const double *points, int model,
                     MDA_PTR *out);
MSG_ID gcr_TrimCurve(int flags, MDA_PTR owner, int sense, double t0, double t1, MDA_PTR base,
                     int model, MDA_PTR *out);

/* The constructors of the drawing conversion.  Arrays are independent
** memory blocks (mda_AllocMemory with no parent; mesh_points and
** mesh_parms array blocks of mda_AllocArray), taken over by the
** constructor whatever happens: on success they hang on the new record,
** after a failure the constructor frees them.
** gcr_NurbCurve: knots holds num_ctrl + degree + 1 doubles, ctrl_pts
**   num_ctrl homogeneous points (w x, w y, w z, w); bounds null takes
**   (knot degree, knot num_ctrl).  GCR_NURB_PARM_CLOSED tests closure
**   with PARM_SPACE_PNT_TOL.  Unless GCR_NO_CHECK the knot vector is
**   cleaned (snapped, clamped at the bounds, multiplicities limited), each
**   step that changed the curve posting ILLEGAL_KNOT_MULT (ERROR) while
**   the construction goes on; bounds the knots cannot be clamped to are
**   GDX BADDATA, returned without a message.
** gcr_CompCurve: continuity is the four joint tolerances (point, angle,
**   curvature, derivative), compared geometrically (GDX_JOINT_GEOMETRIC);
**   flag 1 also stores each joint's order in trans_code.  curves holds
**   num_curves pointers; sense and parm_range may be null.
** gcr_PolyShell: parms may be null; polygons holds num_polygons entries,
**   each polygon_pnts array an independent block of its own.
** gcr_RectMesh: mesh_points num_u rows of num_v points, the array block
**   mda_AllocArray(0, nullptr, sizeof(double), &a, 2, num_u, 3 * num_v);
**   parms null or mda_AllocArray(..., 2, num_u, 2 * num_v).
** Decisions taken where the library leaves a choice (besides the ones of
** every constructor above):
** - gcr_NurbCurve needs more control points than the degree (the text of
**   NURB_CTRL_PNTS), since fewer leave no parameter range; a degree above
**   30 is MAXDEGEXCEEDED (its %d is 30) also under GCR_NO_CHECK.  Knots
**   must be finite and non-decreasing, and blocks must hold what the
**   counts say, also under GCR_NO_CHECK (INVALID_ARG); unless
**   GCR_NO_CHECK the range, bounds[0] < bounds[1] or knot degree < knot
**   num_ctrl, must have length (INVALID_ARG).  A form code that does not
**   fit the 8-bit field is stored as 0 (general).  A curve made under
**   GCR_NO_CHECK that the evaluators refuse is left open and not planar.
** - The multiplicity limit drops the surplus copies of any run longer
**   than the order (an interior run too), with the control points whose
**   basis functions vanish with them; neither multiplicity step leaves
**   fewer points than the order (it then changes nothing).
** - gcr_CompCurve, gcr_PolyShell, gcr_RectMesh: a count below 1 is
**   INVALID_ARG also under GCR_NO_CHECK; each polygon index must name one
**   of the points (0 .. num_points - 1), else INVALID_ARG (an empty
**   polygon, count 0, may come without an index block); a mesh of more than (2^31 - 1) / 3 points is INVALID_ARG.
** - gcr_CompCurve computes plane, closure and continuity before the
**   record is stored, so a member that cannot be evaluated fails the
**   construction and leaves no record behind. */
#define GCR_NURB_PARM_CLOSED 0x20000
MSG_ID gcr_NurbCurve(int flags, MDA_PTR owner, int form, int degree, int num_ctrl, double *knots,
                     double *ctrl_pts, const double bounds[2], int model, MDA_PTR *out);
MSG_ID gcr_CompCurve(int flags, MDA_PTR owner, const double continuity[4], int num_curves,
                     MDA_PTR *curves, char *sense, double *parm_range, int model, MDA_PTR *out);
MSG_ID gcr_PolyShell(int flags, MDA_PTR owner, int num_points, gdx_point *points, gdx_pair *parms,
                     int num_polygons, gdx_polygon *polygons, int model, MDA_PTR *out);
MSG_ID gcr_RectMesh(int flags, MDA_PTR owner, int num_u, int num_v, gdx_point **mesh_points,
                    gdx_pair **mesh_parms, int model, MDA_PTR *out);

#define GCR_NURBLINE_STORE  0x1 /* store the new line, hand back its pointer */
#define GCR_NURBLINE_REFILL 0x2 /* refill *record in place with one point */
/* record: MDA_PTR * with GCR_NURBLINE_STORE, else gdx_nurb_curve **. */
MSG_ID gcr__NurbLine(int flags, int model, const double *points, void *record);

/* Surfaces.  gcr_NurbSurf takes over ctrl_rows (an independent array
** block of num_v rows of 4 num_u doubles, homogeneous points) and the
** knot blocks (independent plain blocks of num + degree + 1 doubles, or
** null for the default pattern), also when it fails.  Decisions: the
** default pattern stops every write at the knot count (a count that does
** not fit the pattern repeats its last value); given knots must be finite
** and non-decreasing (INVALID_ARG); degrees above 30 are MAXDEGEXCEEDED
** even under GCR_NO_CHECK; a record with fewer control points than its
** order is made (open) and refused by the evaluators.
** continuity (gcr_OffsetSurf): four tolerances (position, angle,
** curvature, relative derivative), or null for no check; flag
** GDX_JOINT_GEOMETRIC compares tangents by angle and second derivatives
** by curvature. */
MSG_ID gcr_NurbSurf(int flags, MDA_PTR owner, int u_degree, int v_degree, int type, int num_u,
                    int num_v, double **ctrl_rows, double *u_knots, double *v_knots,
                    const double u_bounds[2], const double v_bounds[2], int model, MDA_PTR *out);
MSG_ID gcr_RevSurf(int flags, MDA_PTR owner, const double revolve_pnt[3], const double revolve_vec[3],
                   double start_angle, double end_angle, MDA_PTR gen_curve, int model, MDA_PTR *out);
MSG_ID gcr_ExtSurf(int flags, MDA_PTR owner, const double extrude_vec[3], MDA_PTR gen_curve,
                   double v_parm, int model, MDA_PTR *out);
MSG_ID gcr_OffsetSurf(int flags, MDA_PTR owner, const double *continuity, double off_distance,
                      MDA_PTR base, int model, MDA_PTR *out);
MSG_ID gcr__RuledSurf(int flags, MDA_PTR owner, int end_flag, MDA_PTR first_curve,
                      MDA_PTR second_curve, int model, MDA_PTR *out);
MSG_ID gcr_RectTrimSurf(int flags, MDA_PTR owner, int u_sense, int v_sense, double u0, double u1,
                        double v0, double v1, MDA_PTR base, int model, MDA_PTR *out);

/* Rotation Rx(a1) Ry(a2) Rz(a3) and translation (tx, ty, tz). */
MSG_ID gdx_MatrixFromAngles(int flags, double a1, double a2, double a3, double tx, double ty,
                            double tz, double matrix[12]);

/* ------------------------------------------------------------------ */
/* Surfaces: points and partial derivatives, closure.
**
** A derivative table holds GDX_SD_ROWS rows of GDX_SD_COLS vectors (a
** row is GDX_SD_ROW_DOUBLES doubles): derivative (a, b), a-th in u and b-th
** in v, is entry GDX_SD(a, b) = a + 31 b.  gdx_EvalSurfaceDerivs writes
** every entry with a + b <= n (n 0 .. GDX_SD_MAX_ORDER) and leaves the
** others alone; on failure it writes nothing.  Derivatives are taken with
** respect to the surface's own parameters (the range gdx_GetSurfaceParmRange
** gives), also when the parameters are given normalised (flag
** GDX_PARM_NORMALISED); GDX_PARM_LEFT / GDX_PARM_LEFT_V take the piece
** that ends at a knot or breakpoint in u / v.
**
** Decisions taken where the library leaves a choice:
** - Orders are computed exactly up to: the NURB and spline degrees (a
**   rational NURB surface's quotient to every order), 3 for plane,
**   cylinder, cone, sphere, torus, ruled, revolved and extruded surfaces,
**   2 for offset surfaces; every entry above that up to n is written as a
**   zero vector.
** - Degrees above 30 are MAXDEGEXCEEDED; inconsistent counts, fewer
**   control points than the order, missing arrays, knots or breakpoints
**   that are not finite, decrease or leave no span of non-zero length,
**   weights that are not positive (checked where the evaluation reads
**   them, so a call costs the knots, not the whole net), missing rows, a
**   rational weight sum within ZERO_TOL
**   of 0 at (u, v), an axis of zero length and any result that is not
**   finite are BADDATA.
** - Normalised parameters of an unbounded cylinder or cone are
**   UNBOUNDEDCYLINDER / UNBOUNDEDCONE, of an unbounded plane
**   UNBOUNDEDPLANE.
** - The extruded surface takes u as normalised (over its generating
**   curve's range) whenever v_parm > 0, whatever flag 1 says; v then runs
**   over [0, v_parm] (normalised: scaled by v_parm).  With v_parm <= 0, u
**   is the curve's own parameter (normalised with flag 1) and v is free.
** - The revolved surface turns about the unit vector of revolve_vec.
** - Offsets use the unit normal Su x Sv.  Where it vanishes (a sphere's
**   pole, a cone's apex, a collapsed NURB edge: |Su x Sv| <= NORMAL_MAG_TOL
**   |Su| |Sv|), the limit along the parameter line is taken: Su x Suv
**   where Sv vanishes, Suv x Sv where Su vanishes, signed as the normals
**   of the side of the range the point lies nearer to the inside of; the
**   offset point stays at distance |d|.  Where that limit vanishes too,
**   and for derivatives of order 1 and 2 at such a point, the result is
**   DEGEN_PARM.  Every surface kind, a rectangular trimmed one included,
**   can be an offset's base, for points as for derivatives.
** - Closure: a direction whose range is unbounded is open; one tested by
**   points (offset and revolved surfaces) is closed when five pairs of
**   points across it lie within MODEL_SPACE_PNT_TOL.                     */

#define GDX_SD_ROWS        30
#define GDX_SD_COLS        31
#define GDX_SD_ROW_DOUBLES 93
#define GDX_SD_MAX_ORDER   29
#define GDX_SD(a, b)       ((a) + GDX_SD_COLS * (b))

MSG_ID gdx_EvalSurfaceDerivs(int flags, MDA_PTR surface, double u, double v, int n,
                             gdx_point *table);
MSG_ID gdx_EvalSurfacePnt(int flags, MDA_PTR surface, double u, double v, double point[3]);
MSG_ID gdx_GetSurfaceClosed(int flags, MDA_PTR surface, int *u_closed, int *v_closed);
/* gdx_degenerate_sides: the sides of the parameter rectangle that map to
** one point (each side's midpoint and end within MODEL_SPACE_PNT_TOL of
** its start).  A surface unbounded in either direction has none. */
enum {
  GDX_SIDE_V0 = 1, /* v = v0 */
  GDX_SIDE_U1 = 2, /* u = u1 */
  GDX_SIDE_V1 = 4, /* v = v1 */
  GDX_SIDE_U0 = 8  /* u = u0 */
};
MSG_ID gdx_GetSurfaceDegenerateSides(int flags, MDA_PTR surface, int *sides);

/* Moves, turns or mirrors a stored surface in place.  Decisions: a step
** that fails leaves every record as it was (a nested base is transformed
** first, the record's own fields only after it); revolved, extruded and
** ruled surfaces move their curves (a revolved surface only under a
** similarity, BADDATA otherwise; its axis flips under a mirror); a mirror (negative determinant) refuses cylinders, cones,
** spheres and tori (NEG_DET_MATRIX), flips a plane's normal and the sign
** of an offset's distance, so every point lands where the matrix takes
** it; a matrix that is not finite is BADDATA. */
MSG_ID gdx_TransformSurface(int flags, MDA_PTR surface, const double matrix[12]);

/* Moves, turns, scales or mirrors a stored curve in place (the curves it
** refers to with it), or reverses its direction of parametrisation.
** Decisions: the tree of curves is checked before any record changes, so
** a refusal leaves every record as it was, and a member that fails later
** (a lock, an allocation) has the members already done put back; a
** matrix that is not finite or is singular is BADDATA; plane normals go
** through the inverse transpose, so they stay normal under an uneven
** scale; an offset curve follows only a similarity (R^T R = s^2 I within
** ZERO_TOL relative; BADDATA otherwise): its distance is scaled by s and
** its normal flips under a mirror, so it stays on its side; a trim curve
** whose base has other parents (or whose parents cannot be counted) gets
** a moved copy of its own; edge curves move their curves.  A conic's or
** arc's matrix is dropped when all 12 entries are the identity's; its
** angles (an ellipse's parameters) reverse about B = 2 pi (ceil(a1 / 2 pi)
** + floor(a0 / 2 pi)), 2 pi for a range in [0, 2 pi] and 4 pi for one
** across 2 pi, so that a second reversal always restores them.  A
** spline reverses in its power form, exactly, breakpoints mirrored about
** the middle of its range.  A composite's trans_code holds one entry per
** joint, the closing joint last: reversal keeps that last entry last. */
MSG_ID gdx_TransformCurve(int flags, MDA_PTR curve, const double matrix[12]);
MSG_ID gdx_ReverseCurve(int flags, MDA_PTR curve);

#define GDX_DELETE_ONLY 0x100 /* the entity alone, not its references */
MSG_ID gdx_DeleteEntity(int flags, MDA_PTR entity);
MSG_ID gdx_DiscardEntityRecord(int flags, void *record);

/* ------------------------------------------------------------------ */
/* Approximation workspaces.                                             */

/* gdx_approx_method */
enum {
  GDX_APPROX_NUM_POINTS = 0,
  GDX_APPROX_NUM_POINTS_1 = 1,
  GDX_APPROX_TOLERANCE = 2,
  GDX_APPROX_PNTS_PER_SEG = 3
};

/* gdx_approx_point_type */
enum {
  GDX_POINTS_ONLY = 0,
  GDX_POINTS_PARMS_1 = 1, /* read like 2; no setter accepts it */
  GDX_POINTS_AND_PARMS = 2
};

/* Push flag: nest above the current workspace instead of replacing it. */
#define GDX_APPROX_NEST 0x2

typedef struct gdx_approx_stack_desc {
  int32_t reserved;
  int32_t element_size;
  void (*callback)(void *);
  void *first;
} gdx_approx_stack_desc;

typedef struct gdx_approx_settings {
  int32_t reserved1;        /* copied into the workspace at push */
  int32_t initial_capacity;
  int32_t growth;
  int32_t method;
  int32_t num_points;
  int32_t num_points2;
  double tolerance;
  int32_t reserved8;
  int32_t u_mesh;
  int32_t v_mesh;
  int32_t bounded_surf_mode;
  int32_t reserved12;
  void *parm_stack;         /* list made from the stack description at push */
  int32_t reserved14;
  int32_t pnts_per_seg;
  int32_t pnts_per_seg2;
  int32_t inherited;        /* copied into a nested workspace */
  int32_t report_off_surface;
  int32_t remove_coincident;
} gdx_approx_settings;

typedef struct gdx_approx_ws {
  int32_t valid;
  int32_t reserved;
  double tolerance;
  double tolerance_sq;
  int32_t method;
  int32_t point_type;
  int32_t capacity;
  int32_t growth;
  int32_t count;
  gdx_point *points;        /* [capacity] */
  gdx_pair *parms;          /* [capacity], on demand */
  void *aux;
  int32_t run_count;
  int32_t *run_ends;        /* [run_cap] */
  int32_t edge_count;
  int32_t edge_cap;
  int32_t (*edges)[2];      /* [edge_cap] */
  int32_t group_count;
  int32_t *group_ends;      /* [group_cap] */
  int32_t block_index;
  int32_t block_cap;
  int32_t requester;
  int32_t *block_a;
  void **block_b;
  int32_t block_word;
  int32_t *block_c;
  int32_t u_mesh;
  int32_t v_mesh;
  gdx_approx_settings *settings;
  int32_t run_start;
  intptr_t work[12];        /* work word 6 (work[5]) holds a buffer */
  struct gdx_approx_ws *below;
  /* Capacities of the run-end and edge-group lists: half the point and
  ** edge capacity at first, grown on demand so runs of one point fit. */
  int32_t run_cap;
  int32_t group_cap;
  /* Worst deviation bound of the points merged into the chord that ends
  ** at the last point, valid while the point count is merge_at. */
  double merge_dev;
  int32_t merge_at;
} gdx_approx_ws;

extern gdx_approx_ws *gdx__approx_top;

MSG_ID gdx_GetApproxStackSpec(int flags, gdx_approx_stack_desc *desc);
MSG_ID gdx_PushApproxWorkspace(int flags, int capacity, int growth, int reserved,
                               const gdx_approx_stack_desc *desc);
void gdx_PopApproxWorkspace(void);

MSG_ID gdx_SetApproxMethod(int method);
MSG_ID gdx_SetApproxTolerance(double tolerance);
MSG_ID gdx_SetApproxNumPoints(int n);
MSG_ID gdx_SetApproxPntsPerSeg(int n);
MSG_ID gdx_SetApproxMesh(int nu, int nv);
MSG_ID gdx_SetApproxBoundedSurfMode(int value);
MSG_ID gdx_SetApproxSettingsWord18(int value);
MSG_ID gdx_SetApproxWorkspaceWord23(int value);
MSG_ID gdx_SetApproxPointType(int type);

/* ------------------------------------------------------------------ */
/* Approximation of curves and surfaces into the current workspace, and
** linear approximation of an entity into new polylines, meshes and
** shells.
**
** gdx_ApproxCurveEntity appends the points of one curve to the current
** workspace and closes its run (composites with gaps close more runs);
** gdx_ApproxSurfaceEntity does the same for a surface.  gdx_LinearApprox
** pushes a workspace of its own, approximates the entity and hands back
** the result as new entities.
**
** Decisions taken where the library leaves a choice:
** - A workspace holds at most GDX_APPROX_MAX_POINTS points; a request
**   that needs more ends with TOOMANYPNTS (error level) instead of
**   exhausting memory, and the points already stored stay.
** - Warnings (DISCONTINUOUS at a gap of a NURB or spline curve, which is
**   then joined by a straight segment) are returned by the approximators
**   as their status when nothing worse happened; gdx_LinearApprox goes on
**   after them and returns 0 with its result.  Every other status ends
**   gdx_LinearApprox with that status and no result, also one returned
**   without a message.
** - At a gap the end of the piece before it is stored, then the start of
**   the piece after it; a composite's members are joined whenever the
**   next member starts within the workspace tolerance of the last point,
**   else a new run begins (whatever its continuity byte says).
** - Normalised parameters of composite members are rescaled by the
**   members' lengths in the composite's parameter (parm_range when
**   present), so a stored value evaluates, normalised, to its point.
** - Composite edge curves, NURB, spline, offset and rectangular trimmed
**   surfaces answer ENTITYNOTSUPPORTED until the approximators and
**   conversions they need are in the build.  A face is approximated as
**   the curve bounded surface gdx_ConvertFaceToCBS makes of it (a
**   temporary, deleted afterwards); one it cannot convert is refused
**   with the conversion's status.
** - gdx_LinearApprox's results: an array of `count` handles allocated
**   with malloc (the caller frees it with free()); with GDX_LINAPPROX_STORE
**   each handle is the pointer of a stored entity in `model`, without it
**   the address of an unstored record the caller owns (a curve mesh's
**   polylines are stored entities in both cases).  Option values are
**   checked before anything is approximated: a method outside 0..3, a
**   tolerance that is negative or not finite (0 under method 2), counts
**   or meshes below 2 end the call with the setter's message.
** - A single polyline in the z = 0 plane is planar as well as xy-planar,
**   also when its points do not span the plane; inside a curve mesh the
**   polylines keep the mesh rule (planar only off the z = 0 plane).
** - A rect mesh is made only when every run has the same length; other
**   point sets with edges become facet shells.
** - Parameters mapped into a surface's range are folded into [0, 1] in
**   closed form (a negative value gets 1 added once, a value above 1 loses
**   its whole part, a whole number keeping 1); a value that is not finite
**   is BADDATA.                                                          */

#define GDX_APPROX_MAX_POINTS 8388608

MSG_ID gdx_ApproxCurveEntity(int flags, MDA_PTR curve);
MSG_ID gdx_ApproxSurfaceEntity(int flags, MDA_PTR surface);
/* u0, u1, v0, v1; unbounded directions run over -1.7976931348623157e308
** .. 1.7976931348623157e308. */
MSG_ID gdx_GetSurfaceParmRange(int flags, MDA_PTR surface, double range[4]);

/* Options of gdx_LinearApprox; a null options pointer means the
** defaults of gdx_DefaultLinearApproxOpts. */
typedef struct gdx_lin_approx_opts {
  int32_t method;             /* gdx_approx_method; 2 */
  int32_t reserved2;
  double tolerance;           /* 0.001 */
  int32_t pnts_per_seg;       /* method 3; 10 */
  int32_t num_points;         /* methods 0 and 1; 100 */
  int32_t mesh_flag;          /* 0: U/V mesh; other: bounded-surface mode 1 */
  int32_t u_mesh, v_mesh;     /* 5, 5 */
  int32_t want_parms;         /* surfaces carry parameter data */
  int32_t report_off_surface; /* settings word 18; 1 */
  int32_t reserved11;
} gdx_lin_approx_opts;

/* gdx_LinearApprox flags. */
#define GDX_LINAPPROX_STORE    0x1  /* store the results, parameters in the
                                       surface's own range */
#define GDX_LINAPPROX_POLYGONS 0x40 /* point sets with edges become polygon
                                       shells */

/* One result: a stored entity (GDX_LINAPPROX_STORE) or an unstored record. */
typedef union gdx_lin_result {
  MDA_PTR ptr;
  void *record;
} gdx_lin_result;

MSG_ID gdx_DefaultLinearApproxOpts(int flags, gdx_lin_approx_opts *options);
MSG_ID gdx_LinearApprox(int flags, const gdx_lin_approx_opts *options, MDA_PTR entity, int model,
                        int *count, gdx_lin_result **results);

/* ------------------------------------------------------------------ */
/* A cubic NURB curve through n points with the given first derivatives
** at its ends (clamped knots, the parameters as inner knots), stored in
** model; its pointer goes to *curve.
**
** mode >= 1: *parameters holds the n parameters, which must increase
** strictly (COINPNTS otherwise).  mode < 1: chord-length parameters,
** normalised to [0, 1] unless flag GDX_INTERP_LENGTHS; mode 0 also hands
** back an array of the n parameters used (malloc: the caller frees it)
** through parameters, which may be null when the caller wants none.
** Neighbours closer than tol are COINPNTS with computed parameters.
** Flag GDX_INTERP_LOCKED leaves the new curve locked.  Decisions: points,
** tangents and parameters must be finite and tol finite and not negative
** (BADDATA); a zero pivot of the tridiagonal system is SINGULAREQS,
** returned without a message as the fitting kernels do (it cannot occur
** for strictly increasing parameters); points in the z = 0 plane make a
** curve that is planar as well as xy-planar.                            */

#define GDX_INTERP_LENGTHS 0x1
#define GDX_INTERP_LOCKED  0x20000

MSG_ID gdx__InterpPntsToNurbCurve(int flags, int model, const double *points, int n,
                                  double **parameters, int mode, const double start_tangent[3],
                                  const double end_tangent[3], double tol, MDA_PTR *curve);

/* ------------------------------------------------------------------ */
/* NURB curves to other NURB curves and to their simplest exact form.
**
** gdx_FitNurbCurve makes a NURB curve of the given degree within tol of
** the curve (a copy, an exact elevation, a degree-1 curve through a
** linear approximation, or a non-rational least-squares refit with at
** most max_passes passes).  gdx_ConvertNurbCurveToForm turns it into the
** curve its form code names (polyline, arc, conic, composite, spline or,
** for the general form, the simplest exact curve recognised).  Both
** check that model is a GDX model (INVALIDMODEL) and never change the
** source.  Flag GDX_FIT_STORE hands back an MDA_PTR through out, else the
** address of an unstored record.                                        */

#define GDX_FIT_STORE         0x1
#define GDX_FIT_KEEP_RATIONAL 0x8   /* a rational curve stays rational */
#define GDX_FORM_SPLINE       0x200 /* general non-rational: parametric spline */

MSG_ID gdx_FitNurbCurve(int flags, MDA_PTR curve, int model, double tol, int degree,
                        int max_passes, void *out);
MSG_ID gdx_ConvertNurbCurveToForm(int flags, MDA_PTR curve, int model, double tol, void *out);

/* Any curve as one NURB curve in model: arcs and conics exact (quadratic,
** bounds [0, 1]), polylines of degree 1 with integer knots, composites
** joined (members of sense 0 run backwards), splines exactly, NURB curves
** refitted to degree within tol in at most max_passes passes, trim curves
** cut out of their base first.  GDX_FIT_STORE as above; the result's
** owner is the curve's.  Decisions: a polyline of fewer than two points,
** an arc or ellipse whose sweep is not in (0, 2 pi], a hyperbola reaching
** cos t = 0 and values that are not finite are BADDATA; offset curves are
** ENTITYNOTSUPPORTED until the offset fit is in the build; conic tangents
** that never meet give a straight middle point of weight 1. */
MSG_ID gdx_ConvertCurveToNurbCurve(int flags, MDA_PTR curve, int model, double tol, int degree,
                                   int max_passes, void *out);

/* The part of a curve between t0 and t1 (its own parameters) as a new
** curve in model: the same kind, or for a composite cut inside one member
** that member's piece, turned to run the composite's way.  tol closes the
** new curve.  GDX_FIT_STORE as above.  Decisions: parameters that are not
** finite, not increasing or outside the range are BADSUBPARMS naming the
** curve; a composite's new parm_range holds its members' lengths as the
** evaluator reads them (each piece's own range: the part of the source's
** length it stands for, except a polyline piece, whose vertex indices
** start anew); a member used backwards is cut at its mirrored
** local parameters and keeps sense 0 (no reversed copy is made); the new
** composite takes the source's plane flags and normal. */
MSG_ID gdx_ExtractSubCurve(int flags, MDA_PTR curve, int model, double t0, double t1, double tol,
                           void *out);

/* Any surface as one NURB surface in model, its form code in `type`:
** planes, cylinders, cones, spheres and tori exact (rational circle
** rows), extruded, revolved and ruled surfaces from their curves' NURB
** forms, spline surfaces exactly, offset surfaces and NURB surfaces fitted
** within tol to u_degree x v_degree in at most max_passes passes.
** GDX_FIT_STORE as above, GDX_FIT_KEEP_RATIONAL keeps a rational NURB
** surface rational, GDX_SURF_BASE_DEGREES lets an offset surface take its
** base's degrees; the result's owner is the surface's. */
#define GDX_SURF_BASE_DEGREES 0x40
MSG_ID gdx_ConvertSurfaceToNurbSurf(int flags, MDA_PTR surface, int model, double tol, int u_degree,
                                    int v_degree, int max_passes, void *out);

/* A stored NURB surface as the surface its form code names (plane,
** cylinder, cone, sphere, torus, revolved, extruded, ruled, spline), each
** taken only where the data has that shape; the general forms, and every
** shape refused, are classified from the data: the simplest surface
** recognised, else a copy of the NURB surface.  GDX_FIT_STORE stores it;
** GDX_FORM_SPLINE lets the classification choose a parametric spline,
** GDX_FORM_REVOLVED gives cylinders, cones, spheres and tori as revolved
** surfaces, GDX_FORM_CURVES turns the curves of extruded and ruled
** results into their own forms, GDX_FORM_QUIET returns a refusal without
** its message.  The result's owner is the NURB surface's; a stored
** result's curves are linked to it. */
#define GDX_FORM_REVOLVED 0x400
#define GDX_FORM_CURVES   0x800
#define GDX_FORM_QUIET    0x1000
MSG_ID gdx_ConvertNurbSurfToForm(int flags, MDA_PTR nurb, int model, void *out);

/* ------------------------------------------------------------------ */
/* Iso-parameter curves, sub-surfaces and trimmed surfaces made plain.
**
** gdx_ExtractIsoCurve: the whole curve of a surface at u = c (flag 0x20,
** the curve running along v) or v = c, as the kind that holds it exactly
** (a polyline, an arc, a moved copy of a generating curve) or a fitted or
** converted NURB or spline curve; flag 1 stores it and hands back its
** MDA_PTR through out, else out receives an unstored record's address.
** tol is the fit tolerance of offset surfaces.  Unbounded straight lines
** end at +-3.4028234663852886e+38.
** gdx_ExtractSubIsoCurve: the part from running value a to b (b < a runs
** the other way), always stored.
** gdx_ExtractSubSurf: a new untrimmed surface over [u0, u1] x [v0, v1] of
** the base (a closed direction may be crossed at its seam: second value
** below the first); *changed is 0 only where the new surface keeps the
** base's parameter values over the rectangle (see extract/gdx_iso.h); flag
** 0x20000 leaves it locked once.  tol serves ruled and offset bases. */
MSG_ID gdx_ExtractIsoCurve(int flags, MDA_PTR surface, int model, double c, double tol, int reserved,
                           void *out);
MSG_ID gdx_ExtractSubIsoCurve(int flags, MDA_PTR surface, int model, double c, double a, double b,
                              double tol, int reserved, MDA_PTR *out);
MSG_ID gdx_ExtractSubSurf(int flags, MDA_PTR surface, int model, double u0, double u1, double v0,
                          double v1, double tol, int *changed, MDA_PTR *out);
/* gdx_ConvertRTSToSurface: a new stored surface covering a rectangular
** trimmed surface: its base's sub-surface (gdx_ExtractSubSurf over the
** rectangle, tol and flag 0x20000 as there) turned to run the trim's
** ways, with the trim's normal.  Over a cylinder, cone or sphere (also
** under offsets) the new surface is revolved with u and v exchanged;
** over other bases it gives the trim's point at the same normalised
** parameters.  *changed is the extraction's flag, and 1 whenever the
** new surface was turned (its parameters are then not the base's).  The
** caller deletes the new surface. */
MSG_ID gdx_ConvertRTSToSurface(int flags, MDA_PTR trim, int model, double tol, int *changed, MDA_PTR *out);

/* ------------------------------------------------------------------ */
/* Faces as curve bounded surfaces.
**
** gdx_ConvertFaceToCBS makes a new curve bounded surface in model from a
** stored face, which it never changes: a copy of the face's surface (in a
** rectangular trimmed surface where the surface cannot be bounded or
** reversed itself), each loop as a composite edge curve of its own, the
** surface's bounds fitted to the boundaries, and surface and boundaries
** reversed when sense differs from the face's surf_sense.  Flags:
** GDX_FIT_STORE hands back an MDA_PTR through out, else the address of an
** unstored record; GDX_CBS_MERGE lets a loop become one merged edge curve;
** GDX_CBS_NO_SEAMS (without GDX_CBS_MERGE) removes the pairs of edge uses
** that run both ways along one seam.  A failure leaves no record behind.
**
** gdx_LoopToCompEdgeCurve: a stored loop as one composite edge curve, one
** new edge curve per edge with a model-space curve (copies of its curve
** and of its parameter curve on face_surface, the face entry recording
** bound_surface), walked in loop order when same_sense is set, backwards
** otherwise; out is null when the loop yields no curve.  GDX_FIT_STORE
** as above. */
#define GDX_CBS_MERGE    0x400
#define GDX_CBS_NO_SEAMS 0x8000
MSG_ID gdx_ConvertFaceToCBS(int flags, MDA_PTR face, int sense, int model, void *out);
MSG_ID gdx_LoopToCompEdgeCurve(int flags, MDA_PTR loop, int same_sense, MDA_PTR face_surface,
                               MDA_PTR bound_surface, int model, void *out);

/* ------------------------------------------------------------------ */
/* Message ids.                                                          */

#define GDX_MSG(n) MSGSET_ID(MSGSET_GDX, n)
#define GDX_NOMEMORY              GDX_MSG(1)
#define GDX_NOCONVERGE            GDX_MSG(2)
#define GDX_PARMOUTOFRANGE        GDX_MSG(3)
#define GDX_MAXDEGEXCEEDED        GDX_MSG(4)
#define GDX_DEGNURBCURVE          GDX_MSG(5)
#define GDX_NOREALLOC             GDX_MSG(6)
#define GDX_NORAT                 GDX_MSG(7)
#define GDX_SINGULAREQS           GDX_MSG(8)
#define GDX_BADDATA               GDX_MSG(9)
#define GDX_DISCONTINUOUS         GDX_MSG(10)
#define GDX_UDISCONTINUOUS        GDX_MSG(11)
#define GDX_VDISCONTINUOUS        GDX_MSG(12)
#define GDX_DEGEN_PARM            GDX_MSG(13)
#define GDX_INVALIDNURBCONIC      GDX_MSG(14)
#define GDX_UISODISCONTINUOUS     GDX_MSG(15)
#define GDX_VISODISCONTINUOUS     GDX_MSG(16)
#define GDX_NOTCORRECTED          GDX_MSG(17)
#define GDX_NOPLANE               GDX_MSG(18)
#define GDX_INVALIDMODEL          GDX_MSG(19)
#define GDX_BADEDGEINTER          GDX_MSG(20)
#define GDX_APPROXNOTFREED        GDX_MSG(21)
#define GDX_COINPNTS              GDX_MSG(22)
#define GDX_NOTMAKEG1             GDX_MSG(23)
#define GDX_BADSUBPARMS           GDX_MSG(24)
#define GDX_NOAPPROXDATA          GDX_MSG(25)
#define GDX_INVALIDPNTTYPE        GDX_MSG(26)
#define GDX_INVALIDAPPXMESH       GDX_MSG(27)
#define GDX_INVALIDTOLERANCE      GDX_MSG(28)
#define GDX_INVALIDAPPROXMETHOD   GDX_MSG(29)
#define GDX_INVALIDNUMPTS         GDX_MSG(30)
#define GDX_ENTITYNOTCURVE        GDX_MSG(31)
#define GDX_NURBNOTARC            GDX_MSG(32)
#define GDX_NURBNOTPOLYLINE       GDX_MSG(33)
#define GDX_NURBNOTCOMPOSITE      GDX_MSG(34)
#define GDX_DISCONTCOMP           GDX_MSG(35)
#define GDX_TOOMANYPNTS           GDX_MSG(36)
#define GDX_OFFSETISPNT           GDX_MSG(37)
#define GDX_NOCURVE               GDX_MSG(38)
#define GDX_ENTITYNOTSURFACE      GDX_MSG(39)
#define GDX_CURVENOTONSURF        GDX_MSG(40)
#define GDX_UNBOUNDEDPLANE        GDX_MSG(41)
#define GDX_ZEROAREASURFACE       GDX_MSG(42)
#define GDX_MISSINGBNDRY          GDX_MSG(43)
#define GDX_BADBNDRY              GDX_MSG(44)
#define GDX_INVALIDENTITYTYPE     GDX_MSG(45)
#define GDX_ENTITYNOTSUPPORTED    GDX_MSG(46)
#define GDX_INVALIDDEGREE         GDX_MSG(47)
#define GDX_NURBNOTPLANE          GDX_MSG(48)
#define GDX_NURBNOTCYLINDER       GDX_MSG(49)
#define GDX_NURBNOTCONE           GDX_MSG(50)
#define GDX_NURBNOTSPHERE         GDX_MSG(51)
#define GDX_NURBNOTTORUS          GDX_MSG(52)
#define GDX_NURBNOTREVOLVE        GDX_MSG(53)
#define GDX_NURBNOTRULED          GDX_MSG(54)
#define GDX_NURBNOTEXTRUDED       GDX_MSG(55)
#define GDX_MISSINGMODELCRV       GDX_MSG(56)
#define GDX_NOCOMPOSITE           GDX_MSG(57)
#define GDX_TOOMANYPARMCRV        GDX_MSG(58)
#define GDX_BAD_MODEL_SENSE       GDX_MSG(59)
#define GDX_BAD_PARAM_SENSE       GDX_MSG(60)
#define GDX_BAD_MODEL_PARAM_SENSE GDX_MSG(61)
#define GDX_UNBOUNDEDCONE         GDX_MSG(62)
#define GDX_UNBOUNDEDCYLINDER     GDX_MSG(63)
#define GDX_BAD_FIT_DEGREE        GDX_MSG(64)
#define GDX_LIST_ERR              GDX_MSG(65)
#define GDX_NOT_ANAL_SURF         GDX_MSG(66)
#define GDX_DEGEN_SURFACE         GDX_MSG(67)
#define GDX_DEGEN_CURVE           GDX_MSG(68)
#define GDX_INVALID_PARM_RANGE    GDX_MSG(69)
#define GDX_NON_USEABLE_SURFACE   GDX_MSG(70)
#define GDX_APPROX_SELF_INTERSECT GDX_MSG(71)
#define GDX_BADDATA2              GDX_MSG(72)
#define GDX_LINAPPROXNODATA       GDX_MSG(73)
#define GDX_NEG_DET_MATRIX        GDX_MSG(74)
#define GDX_EC_MISSING_MOD_CURVE  GDX_MSG(75)
#define GDX_EC_MISSING_PARM       GDX_MSG(76)
#define GDX_MSG_COUNT 76

#define GDB_NOMEMORY MSGSET_ID(MSGSET_GDB, 1)

#define GCC_MSG(n) MSGSET_ID(MSGSET_GCC, n)
#define GCC_INVALID_OPTION          GCC_MSG(1)
#define GCC_NOMEMORY                GCC_MSG(2)
#define GCC_INVALID_CCOLIST_INDEX   GCC_MSG(3)
#define GCC_EMPTY_CCO               GCC_MSG(4)
#define GCC_EMPTY_GDX_LOOP          GCC_MSG(5)
#define GCC_EMPTY_GDX_CEC           GCC_MSG(6)
#define GCC_EMPTY_GDX_CC            GCC_MSG(7)
#define GCC_COUNT_NOT_MATCH         GCC_MSG(8)
#define GCC_EDGE_SENSE_NOT_SET      GCC_MSG(9)
#define GCC_EDGE_USE_SENSE_NOT_SET  GCC_MSG(10)
#define GCC_CC_SENSE_NOT_SET        GCC_MSG(11)
#define GCC_CEC_SENSE_NOT_SET       GCC_MSG(12)
#define GCC_NOT_ONE_CCO_IN_CCOLIST  GCC_MSG(13)
#define GCC_NO_ECSURFPARM           GCC_MSG(14)
#define GCC_NO_ECPARM               GCC_MSG(15)
#define GCC_NO_ECMODEL              GCC_MSG(16)
#define GCC_CURVEAPPROX             GCC_MSG(17)
#define GCC_NOPARENT                GCC_MSG(18)
#define GCC_EMPTY_CCO_CC            GCC_MSG(19)

#define GCR_MSG(n) MSGSET_ID(MSGSET_GCR, n)
#define GCR_INVALID_MODEL           GCR_MSG(1)
#define GCR_INVALID_PTR             GCR_MSG(2)
#define GCR_NULL_MEMPTR             GCR_MSG(3)
#define GCR_INVALID_ARG             GCR_MSG(4)
#define GCR_ARC_RADIUS              GCR_MSG(5)
#define GCR_ARC_START_ANGLE         GCR_MSG(6)
#define GCR_ARC_END_ANGLE           GCR_MSG(7)
#define GCR_ARC_ANGLE_DIFF          GCR_MSG(8)
#define GCR_CBS_OPEN_CEC            GCR_MSG(9)
#define GCR_COMP_CURVE_NUM_CURVES   GCR_MSG(10)
#define GCR_CONE_RADIUS             GCR_MSG(11)
#define GCR_CONE_SIDE_ANGLE         GCR_MSG(12)
#define GCR_CONE_U_REF_VECTOR       GCR_MSG(13)
#define GCR_CYLINDER_RADIUS         GCR_MSG(14)
#define GCR_CYLINDER_U_REF_VECTOR   GCR_MSG(15)
#define GCR_ELLIPSE_RADIUS_1        GCR_MSG(16)
#define GCR_ELLIPSE_RADIUS_2        GCR_MSG(17)
#define GCR_ELLIPSE_T0              GCR_MSG(18)
#define GCR_ELLIPSE_T1              GCR_MSG(19)
#define GCR_HYPER_SEMI_AXIS         GCR_MSG(20)
#define GCR_HYPER_SEMI_IMAG_AXIS    GCR_MSG(21)
#define GCR_HYPER_T0                GCR_MSG(22)
#define GCR_HYPER_T1                GCR_MSG(23)
#define GCR_NURB_CTRL_PNTS          GCR_MSG(24)
#define GCR_NURB_DEGREE             GCR_MSG(25)
#define GCR_NURB_U_CTRL_PNTS        GCR_MSG(26)
#define GCR_NURB_V_CTRL_PNTS        GCR_MSG(27)
#define GCR_NURB_U_DEGREE           GCR_MSG(28)
#define GCR_NURB_V_DEGREE           GCR_MSG(29)
#define GCR_NURB_WEIGHT_ZERO        GCR_MSG(30)
#define GCR_OFF_CURVE_BOUNDS        GCR_MSG(31)
#define GCR_OFF_CURVE_TAN_CONT      GCR_MSG(32)
#define GCR_OFF_SURF_CONT           GCR_MSG(33)
#define GCR_PARA_T1                 GCR_MSG(34)
#define GCR_PLANE_U_REF_VECTOR      GCR_MSG(35)
#define GCR_REV_SURF_END_ANGLE      GCR_MSG(36)
#define GCR_REV_SURF_ANGLE_DIFF     GCR_MSG(37)
#define GCR_SPHERE_RADIUS           GCR_MSG(38)
#define GCR_SPHERE_U_REF_VECTOR     GCR_MSG(39)
#define GCR_SPLINE_DEGREE           GCR_MSG(40)
#define GCR_SPLINE_NUM_OF_SEGS      GCR_MSG(41)
#define GCR_SPLINE_SURF_U_DEGREE    GCR_MSG(42)
#define GCR_SPLINE_SURF_V_DEGREE    GCR_MSG(43)
#define GCR_SPLINE_SURF_NUM_U_SEGS  GCR_MSG(44)
#define GCR_SPLINE_SURF_NUM_V_SEGS  GCR_MSG(45)
#define GCR_TORUS_MIN_RADIUS        GCR_MSG(46)
#define GCR_TORUS_MAJ_RADIUS        GCR_MSG(47)
#define GCR_TORUS_U_REF_VECTOR      GCR_MSG(48)
#define GCR_TRIM_CURVE_PARM         GCR_MSG(49)
#define GCR_TRIM_CURVE_OPEN_SENSE   GCR_MSG(50)
#define GCR_TRIM_SURF_U_PARMS       GCR_MSG(51)
#define GCR_TRIM_SURF_V_PARMS       GCR_MSG(52)
#define GCR_TRIM_SURF_U_OPEN_SENSE  GCR_MSG(53)
#define GCR_TRIM_SURF_V_OPEN_SENSE  GCR_MSG(54)
#define GCR_POLY_NUM_OF_PNTS        GCR_MSG(55)
#define GCR_EDGE_CURVE_NEED_PARMS   GCR_MSG(56)
#define GCR_EDGE_CURVE_SURF_PTRS    GCR_MSG(57)
#define GCR_EDGE_CURVE_MOD_PREF     GCR_MSG(58)
#define GCR_FACE_NUM_OF_LOOPS       GCR_MSG(59)
#define GCR_LOOP_NUM_OF_EDGES       GCR_MSG(60)
#define GCR_SHELL_NUM_OF_FACES      GCR_MSG(61)
#define GCR_SOLID_NUM_OF_SHELLS     GCR_MSG(62)
#define GCR_ILLEGAL_KNOT_MULT       GCR_MSG(63)
#define GCR_RECT_MESH_NUM_U_POINTS  GCR_MSG(64)
#define GCR_RECT_MESH_NUM_V_POINTS  GCR_MSG(65)
#define GCR_POLY_SHELL_NUM_POINTS   GCR_MSG(66)
#define GCR_POLY_SHELL_NUM_POLYGONS GCR_MSG(67)
#define GCR_MSG_COUNT 67

#define GMP_MSG(n) MSGSET_ID(MSGSET_GMP, n)
#define GMP_NULL_MEMPTR        GMP_MSG(0x01)
#define GMP_MALLOC_ERR         GMP_MSG(0x02)
#define GMP_REALLOC_ERR        GMP_MSG(0x03)
#define GMP_INVALID_ARG        GMP_MSG(0x04)
#define GMP_INVALID_OPTIONS    GMP_MSG(0x05)
#define GMP_INVALID_PARAMETER  GMP_MSG(0x06)
#define GMP_INTERNAL_ERR       GMP_MSG(0x07)
#define GMP_WARN_MAX_CTRL      GMP_MSG(0x08)
#define GMP_NO_REDUCE          GMP_MSG(0x09)
#define GMP_METHOD             GMP_MSG(0x0a)
#define GMP_TOLERANCE          GMP_MSG(0x16)
#define GMP_NUM_OF_POINTS      GMP_MSG(0x17)
#define GMP_NUM_OF_POINTS_OR_LINEAR GMP_MSG(0x18)
#define GMP_NUM_OF_POINTS_PER_SEG   GMP_MSG(0x19)
#define GMP_REDUCE_ALG         GMP_MSG(0x2e)
#define GMP_ZERO_TOL           GMP_MSG(0x31)
#define GMP_EXACT              GMP_MSG(0x42)
#define GMP_APPROX             GMP_MSG(0x43)
#define GMP_INVALID_TF         GMP_MSG(0x44)
#define GMP_MSG_COUNT 68

/* The 52 geometry parameters, in definition order. */
#define GMP_PARAM_COUNT 52
typedef struct gmp_param {
  MSG_ID id;        /* its GMP id; the message name is the parameter name */
  int type;         /* 0 integer, 1 double, 2 enumerated, 3 flag */
  void *variable;
} gmp_param;
extern const gmp_param gmp_params[GMP_PARAM_COUNT];

#endif
