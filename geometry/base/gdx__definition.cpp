/*
** gdx__definition.cpp -- the compiled-in "gdx" data definition of the 33
** geometry kinds, and the check that a model is one of it.
**
** Every record is the 16-byte header followed by the fields below, laid out
** as the structs of gdx.h.  Reference fields are ptr fields; the group or
** kind a reference may name is the field's description ("p_curves" for
** the curve kinds, "p_surfs" for the surface kinds, else a kind's name).
** Arrays with a fixed inner dimension (points of three doubles, pairs of
** indices) are one contiguous block; arrays with two variable dimensions
** are array blocks of row pointers.  Counts computed from others (order,
** u_order, v_order, u_coords) are let fields.
*/
#include "geometry/base/gdx_int.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"

// A reference field's description carries this group name as a plain string, so a misspelt one
// would still compile. C and S stay defined down to the end of the file, which is why they come
// after the includes: a header read later would have its own uses of these single letters
// replaced.
#define C "p_curves"
#define S "p_surfs"
// The string is what ties a count to its arrays: ddf_Dim, ddf_Mul and ddf_Add name the field by
// it, so renaming a count means renaming it in each dimension that uses it. In the rows below a
// count stands before the arrays it sizes.
#define COUNT(name) ddf_Field(DDF_COUNT, name)
#define CHAR(name) ddf_Field(DDF_CHAR, name)
#define DOUBLE(name) ddf_Field(DDF_DOUBLE, name)
#define PTR(name, group) ddf_Field(DDF_PTR, name, group)
// The length is a constant of the kind, such as 3 for a point or 2 for a pair of bounds, unlike
// BLOCK, whose length comes from count fields of the record.
#define DOUBLES(name, n) ddf_Array(DDF_DOUBLE, name, "", ddf_Dim(n))
// The trailing arguments are the dimensions, one or two of them. Points are flattened into a
// single dimension to stay contiguous: a polyline of 5 points has one block of 5 * 3 = 15 doubles.
// Giving 5 and 3 as two dimensions would instead make an array of row pointers, which is a
// different layout for the code that reads it.
#define BLOCK(type, name, group, ...) ddf_Block(type, name, group, __VA_ARGS__)
// Derived from the degree field, so the two cannot be set apart: degree 3 gives order 4. The
// degree must be a field of the same kind.
#define ORDER(name, degree) ddf_Let(name, "", ddf_Add(degree, 1))
// One use expands to three rows of the table, in this order. The plane, cylinder, cone, sphere and
// torus kinds all begin with it, so a change here moves the fields that follow in all five.
#define FRAME DOUBLES("center", 3), DOUBLES("axis_vec", 3), DOUBLES("ref_vec", 3)
/* An array of {sense, reference} pairs: uses of sub-entities. */
#define USES(array, count, member, kind) \
  ddf_StructBlock(array, "", ddf_Dim(count)), CHAR("sense"), PTR(member, kind), ddf_End()

/* The two kinds that own an optional block (their matrix) beside their
** fields are marked with this bit of ent_info. */
#define GDX__ENT_OPTIONAL_BLOCK 0x8

// The list is flat: a ddf_Type row opens a kind and the rows after it are its fields until the
// next ddf_Type, while ddf_StructBlock and ddf_End bracket the members of an array of structs. Row
// order is field order, so a field moved here must move in its struct too. As an example of the
// sizes, a spline curve of degree 3 with 4 segments has 4 + 1 = 5 values in t, and xyz_coefs has 4
// rows of 3 * 4 = 12 doubles, a row per segment.
static const DDF_SRC gdx__rows[] = {
    ddf_Type(GDX_CONIC, "gdx_conic", "Parametric Conic Arc", GDX__ENT_OPTIONAL_BLOCK),
    CHAR("crvtyp"), DOUBLES("coeffs", 5), DOUBLE("t0"), DOUBLE("t1"), DOUBLE("angle"),
    ddf_VarArray(DDF_DOUBLE, "matrix", "optional 3 x 4 matrix"),

    ddf_Type(GDX_NURB_CURVE, "gdx_nurb_curve", "General Rational B-Spline Curve"),
    CHAR("type"), COUNT("degree"), ORDER("order", "degree"), COUNT("num_of_knots"),
    COUNT("num_of_ctrl_pts"), CHAR("planar"), CHAR("xy_planar"), CHAR("closed"),
    CHAR("rational"), CHAR("periodic"),
    BLOCK(DDF_DOUBLE, "knots", "", ddf_Dim("num_of_knots")),
    BLOCK(DDF_DOUBLE, "ctrl_pts", "", ddf_Mul(4, "num_of_ctrl_pts")),
    DOUBLES("bounds", 2), DOUBLES("plane_normal", 3),

    ddf_Type(GDX_ARC, "gdx_arc", "Parametric Circular Arc", GDX__ENT_OPTIONAL_BLOCK),
    DOUBLES("center", 2), DOUBLE("z_depth"), DOUBLE("radius"), DOUBLE("start_angle"),
    DOUBLE("end_angle"), ddf_VarArray(DDF_DOUBLE, "matrix", "optional 3 x 4 matrix"),

    ddf_Type(GDX_SPLINE_CURVE, "gdx_spline_curve", "Parametric Spline Curve"),
    CHAR("type"), CHAR("xy_planar"), COUNT("degree"), COUNT("nsegs"), ORDER("order", "degree"),
    BLOCK(DDF_DOUBLE, "t", "", ddf_Add("nsegs", 1)),
    BLOCK(DDF_DOUBLE, "xyz_coefs", "", ddf_Dim("nsegs"), ddf_Mul(3, "order")),

    ddf_Type(GDX_POLYLINE, "gdx_polyline", "Polyline Curve"),
    CHAR("planar"), CHAR("xy_planar"), CHAR("closed"), COUNT("num_of_pnts"),
    BLOCK(DDF_DOUBLE, "points", "", ddf_Mul("num_of_pnts", 3)), DOUBLES("plane_normal", 3),

    ddf_Type(GDX_COMP_CURVE, "gdx_comp_curve", "Composite Curve"),
    CHAR("continuity"), CHAR("planar"), CHAR("xy_planar"), CHAR("closed"),
    COUNT("num_of_curves"),
    BLOCK(DDF_PTR, "curves", C, ddf_Dim("num_of_curves")),
    BLOCK(DDF_CHAR, "sense", "", ddf_Dim("num_of_curves")),
    BLOCK(DDF_INT, "trans_code", "", ddf_Dim("num_of_curves")),
    BLOCK(DDF_DOUBLE, "parm_range", "", ddf_Dim("num_of_curves")),
    DOUBLES("plane_normal", 3),

    ddf_Type(GDX_OFFSET_CURVE, "gdx_offset_curve", "Offset Curve"),
    DOUBLES("plane_normal", 3), DOUBLE("off_distance"), DOUBLE("t0"), DOUBLE("t1"),
    PTR("curve", C),

    ddf_Type(GDX_TRIM_CURVE, "gdx_trim_curve", "Trim Curve"),
    CHAR("sense"), DOUBLE("t0"), DOUBLE("t1"), PTR("curve", C),

    ddf_Type(GDX_NURB_SURF, "gdx_nurb_surf", "General Rational B-Spline Surface"),
    CHAR("type"), COUNT("u_degree"), COUNT("v_degree"), COUNT("num_of_u_knots"),
    COUNT("num_of_v_knots"), COUNT("num_of_u_ctrl_pts"), COUNT("num_of_v_ctrl_pts"),
    CHAR("u_closed"), CHAR("v_closed"), CHAR("rational"), CHAR("u_periodic"),
    CHAR("v_periodic"),
    BLOCK(DDF_DOUBLE, "u_knots", "", ddf_Dim("num_of_u_knots")),
    BLOCK(DDF_DOUBLE, "v_knots", "", ddf_Dim("num_of_v_knots")),
    ddf_Let("u_coords", "", ddf_Mul(4, "num_of_u_ctrl_pts")),
    BLOCK(DDF_DOUBLE, "ctrl_pts", "", ddf_Dim("num_of_v_ctrl_pts"), ddf_Dim("u_coords")),
    ORDER("u_order", "u_degree"), ORDER("v_order", "v_degree"),
    DOUBLES("u_bounds", 2), DOUBLES("v_bounds", 2),

    ddf_Type(GDX_SPLINE_SURF, "gdx_spline_surf", "Parametric Spline Surface"),
    CHAR("type"), COUNT("u_degree"), COUNT("v_degree"), COUNT("nusegs"), COUNT("nvsegs"),
    BLOCK(DDF_DOUBLE, "ubrkpt", "", ddf_Add("nusegs", 1)),
    BLOCK(DDF_DOUBLE, "vbrkpt", "", ddf_Add("nvsegs", 1)),
    ORDER("u_order", "u_degree"), ORDER("v_order", "v_degree"),
    ddf_StructBlock("poly_surf", "", ddf_Dim("nusegs"), ddf_Dim("nvsegs")),
      BLOCK(DDF_DOUBLE, "patches", "", ddf_Dim("v_order"), ddf_Mul("u_order", 3)),
    ddf_End(),

    ddf_Type(GDX_RULED_SURF, "gdx_ruled_surf", "Ruled Surface"),
    CHAR("end_flag"), PTR("first_curve", C), PTR("second_curve", C),

    ddf_Type(GDX_REV_SURF, "gdx_rev_surf", "Revolved Surface"),
    DOUBLES("revolve_pnt", 3), DOUBLES("revolve_vec", 3), DOUBLE("start_angle"),
    DOUBLE("end_angle"), PTR("gen_curve", C),

    ddf_Type(GDX_EXT_SURF, "gdx_ext_surf", "Extruded Surface"),
    DOUBLES("extrude_vec", 3), PTR("gen_curve", C), DOUBLE("v_parm"),

    ddf_Type(GDX_PLANE, "gdx_plane", "Plane Surface"),
    FRAME, DOUBLE("u_parm"), DOUBLE("v_parm"),

    ddf_Type(GDX_CYLINDER, "gdx_cylinder", "Cylindrical Surface"),
    FRAME, DOUBLE("radius"), DOUBLE("top_parm"),

    ddf_Type(GDX_CONE, "gdx_cone", "Conical Surface"),
    FRAME, DOUBLE("radius"), DOUBLE("angle"), DOUBLE("top_parm"),

    ddf_Type(GDX_SPHERE, "gdx_sphere", "Spherical Surface"),
    FRAME, DOUBLE("radius"),

    ddf_Type(GDX_TORUS, "gdx_torus", "Toroidal Surface"),
    FRAME, DOUBLE("maj_radius"), DOUBLE("min_radius"),

    ddf_Type(GDX_OFFSET_SURF, "gdx_offset_surf", "Offset Surface"),
    DOUBLE("off_distance"), PTR("surface", S),

    ddf_Type(GDX_RECT_TRIM_SURF, "gdx_rect_trim_surf", "Rectangular Trimmed Surface"),
    CHAR("u_sense"), CHAR("v_sense"), DOUBLE("u0"), DOUBLE("u1"), DOUBLE("v0"), DOUBLE("v1"),
    PTR("surface", S),

    ddf_Type(GDX_CURVE_MESH, "gdx_curve_mesh", "Curve Mesh Surface"),
    COUNT("num_surf_curves"),
    BLOCK(DDF_PTR, "curves", C, ddf_Dim("num_surf_curves")),
    BLOCK(DDF_PTR, "parm_curves", C, ddf_Dim("num_surf_curves")),

    ddf_Type(GDX_RECT_MESH, "gdx_rect_mesh", "Rectangular Surface Point Mesh"),
    COUNT("num_u_points"), COUNT("num_v_points"),
    BLOCK(DDF_DOUBLE, "mesh_points", "", ddf_Dim("num_u_points"), ddf_Mul("num_v_points", 3)),
    BLOCK(DDF_DOUBLE, "mesh_parms", "", ddf_Dim("num_u_points"), ddf_Mul("num_v_points", 2)),

    ddf_Type(GDX_FACET_SHELL, "gdx_facet_shell", "Facet Shell Surface"),
    COUNT("num_facet_points"),
    BLOCK(DDF_DOUBLE, "facet_points", "", ddf_Mul("num_facet_points", 3)),
    BLOCK(DDF_DOUBLE, "facet_parms", "", ddf_Mul("num_facet_points", 2)),
    COUNT("num_facet_segs"),
    ddf_StructBlock("facet_seg", "", ddf_Dim("num_facet_segs")),
      COUNT("num_facet_edges"),
      BLOCK(DDF_LONG, "facet_edge_points", "", ddf_Mul("num_facet_edges", 2)),
    ddf_End(),

    ddf_Type(GDX_POLY_SHELL, "gdx_poly_shell", "Polygon Shell Surface"),
    COUNT("num_points"),
    BLOCK(DDF_DOUBLE, "points", "", ddf_Mul("num_points", 3)),
    BLOCK(DDF_DOUBLE, "parms", "", ddf_Mul("num_points", 2)),
    COUNT("num_polygons"),
    ddf_StructBlock("polygons", "", ddf_Dim("num_polygons")),
      COUNT("num_polygon_pnts"),
      BLOCK(DDF_LONG, "polygon_pnts", "", ddf_Dim("num_polygon_pnts")),
    ddf_End(),

    ddf_Type(GDX_VERTEX, "gdx_vertex", "Vertex"),
    DOUBLES("xyz_loc", 3),

    ddf_Type(GDX_EDGE, "gdx_edge", "Edge"),
    PTR("start_vertex", "gdx_vertex"), PTR("end_vertex", "gdx_vertex"),
    PTR("edge_curve", "gdx_edge_curve"), CHAR("sense"),

    ddf_Type(GDX_EDGE_CURVE, "gdx_edge_curve", "Edge Curve"),
    PTR("mod_curve", C), COUNT("num_faces"),
    ddf_StructBlock("faces", "", ddf_Dim("num_faces")),
      PTR("surf", S), PTR("parm", C),
    ddf_End(),
    CHAR("mod_pref_flag"), PTR("approx_curv", "gdx_polyline"),

    ddf_Type(GDX_COMP_EDGE_CURVE, "gdx_comp_edge_curve", "Composite Edge Curve"),
    COUNT("num_of_edge_curves"), CHAR("closed"),
    USES("surf_curves", "num_of_edge_curves", "edge_curve", "gdx_edge_curve"),

    ddf_Type(GDX_LOOP, "gdx_loop", "Loop"),
    COUNT("num_of_edges"),
    USES("edges", "num_of_edges", "edge", "gdx_edge"),

    ddf_Type(GDX_CURVE_BOUNDED_SURF, "gdx_curve_bounded_surf", "Curve Bounded Surface"),
    PTR("surf", S), CHAR("open_surf"), CHAR("implicit_outer"), CHAR("first_is_outer"),
    COUNT("num_of_bounds"),
    BLOCK(DDF_PTR, "comp_edge_curve", "gdx_comp_edge_curve", ddf_Dim("num_of_bounds")),

    ddf_Type(GDX_FACE, "gdx_face", "Face"),
    CHAR("surf_sense"), PTR("surf", S), CHAR("first_is_outer"), COUNT("num_of_loops"),
    USES("loops", "num_of_loops", "loop", "gdx_loop"),

    ddf_Type(GDX_SHELL, "gdx_shell", "Shell"),
    COUNT("num_of_faces"),
    USES("faces", "num_of_faces", "face", "gdx_face"),

    ddf_Type(GDX_SOLID, "gdx_solid", "Solid"),
    CHAR("first_is_outer"), COUNT("num_of_shells"),
    USES("shells", "num_of_shells", "shell", "gdx_shell"),
};

// Null until a definition has been built. The address itself is the identity of the geometry
// definition: gdx__CheckGdxModel and gdx__ForeignPtr compare a model's ddf pointer with it, not a
// name or version, so it must not be replaced while models are bound to it.
static const DDF *gdx__ddf = nullptr;

/* Built on first use and kept for the life of the process: models bound
** to it may outlive any one start-up of the library. */
const DDF *gdx__Definition(void) {
  // The result goes into the local d first and is kept only when ddf_Define returns 0. After a
  // failure the static stays null, so the next call tries again instead of handing out a half-made
  // definition.
  if (!gdx__ddf) {
    const DDF *d = nullptr;
    if (ddf_Define("gdx", 1, 0, gdx__rows, (int)(sizeof gdx__rows / sizeof gdx__rows[0]), &d) == 0)
      gdx__ddf = d;
  }
  // Null here means that the build failed on this call; once it has succeeded, later calls return
  // the same pointer without building again.
  return gdx__ddf;
}

// Accepts a model only if it is bound to the very definition gdx__Definition returns. Kind codes
// alone would not do, since another definition may use the same codes for records laid out
// differently. A refusal is posted through gdx__Error, so the caller has only to pass the result
// on.
MSG_ID gdx__CheckGdxModel(int model) {
  // Left unset here; it may be read only after mda_GetModelInfo has returned 0.
  MDA_MODEL_INFO info;
  // The order of the tests matters, as each one guards the next: the number is checked against 1
  // .. MDA_MAX_MODELS before it is looked up, and info.ddf is read only after the lookup has
  // succeeded. The last test may be the call that builds the definition.
  if (model < 1 || model > MDA_MAX_MODELS || mda_GetModelInfo(model, &info) != 0 ||
      info.ddf != gdx__Definition())
    return gdx__Error(GDX_INVALIDMODEL);
  return 0;
}
