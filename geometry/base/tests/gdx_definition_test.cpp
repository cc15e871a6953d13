/* The "gdx" definition: every kind's record has the fields of its
** definition, in order, at the offsets of the structs of gdx.h. */
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "geo_test.h"
#include "geometry/base/gdx_int.h"
#include "toolkit/ddf/ddf.h"

namespace {

// Compares the "gdx" definition with the C structs it describes, so that a change made to only one
// of them is caught. Kinds holds the expected side, with names, sizes and offsets taken from the
// structs by the compiler. For the actual side ddf_VisitType walks a record and calls Collect,
// which appends the name and offset of the field reached. Collect gets its target through the
// globals g_seen and g_record, so both must be set before a walk. Further tests check the counts a
// walk computes and the names given to members of nested structures.
struct Field {
  const char *name;
  size_t offset; /* from the start of the record */
};

// What the definition must say about one kind of record. The refs flag is compared with
// DDF_ENT_HAS_PTRS and is not about arrays: the B-spline surface has pointers to knots and control
// points and still expects false.
struct Kind {
  DTF code;
  // The struct's own name, spelled by K from its type argument.
  const char *name;
  const char *display;
  size_t size;
  bool refs;
  std::vector<Field> fields; /* every field the walk reaches, in order */
  std::vector<const char *> lets;
};

// Takes the name and the offset from the same member, so the two cannot disagree. A member renamed
// in the struct alone still compiles once the row is adapted, but then fails against the name in
// the definition.
#define F(T, f) Field{#f, offsetof(T, f)}
// The arguments after refs become the field list, in the order written. The size comes from
// sizeof, so it follows the struct without an edit here.
#define K(code, T, display, refs, ...) Kind{code, #T, display, sizeof(T), refs, {__VA_ARGS__}, {}}

// A row has to follow the order of the definition, since fields are compared by position. Members
// that the walk computes, such as u_order and u_coords of the B-spline surface, are not listed.
// Arrays of structures appear as one field: the loop has edges but not edges.edge.
std::vector<Kind> Kinds() {
  std::vector<Kind> k = {
      K(GDX_CONIC, gdx_conic, "Parametric Conic Arc", false, F(gdx_conic, crvtyp),
        F(gdx_conic, coeffs), F(gdx_conic, t0), F(gdx_conic, t1), F(gdx_conic, angle),
        F(gdx_conic, matrix)),
      K(GDX_NURB_CURVE, gdx_nurb_curve, "General Rational B-Spline Curve", false,
        F(gdx_nurb_curve, type), F(gdx_nurb_curve, degree), F(gdx_nurb_curve, num_of_knots),
        F(gdx_nurb_curve, num_of_ctrl_pts), F(gdx_nurb_curve, planar),
        F(gdx_nurb_curve, xy_planar), F(gdx_nurb_curve, closed), F(gdx_nurb_curve, rational),
        F(gdx_nurb_curve, periodic), F(gdx_nurb_curve, knots), F(gdx_nurb_curve, ctrl_pts),
        F(gdx_nurb_curve, bounds), F(gdx_nurb_curve, plane_normal)),
      K(GDX_ARC, gdx_arc, "Parametric Circular Arc", false, F(gdx_arc, center),
        F(gdx_arc, z_depth), F(gdx_arc, radius), F(gdx_arc, start_angle), F(gdx_arc, end_angle),
        F(gdx_arc, matrix)),
      K(GDX_SPLINE_CURVE, gdx_spline_curve, "Parametric Spline Curve", false,
        F(gdx_spline_curve, type), F(gdx_spline_curve, xy_planar), F(gdx_spline_curve, degree),
        F(gdx_spline_curve, nsegs), F(gdx_spline_curve, t), F(gdx_spline_curve, xyz_coefs)),
      K(GDX_POLYLINE, gdx_polyline, "Polyline Curve", false, F(gdx_polyline, planar),
        F(gdx_polyline, xy_planar), F(gdx_polyline, closed), F(gdx_polyline, num_of_pnts),
        F(gdx_polyline, points), F(gdx_polyline, plane_normal)),
      K(GDX_COMP_CURVE, gdx_comp_curve, "Composite Curve", true, F(gdx_comp_curve, continuity),
        F(gdx_comp_curve, planar), F(gdx_comp_curve, xy_planar), F(gdx_comp_curve, closed),
        F(gdx_comp_curve, num_of_curves), F(gdx_comp_curve, curves), F(gdx_comp_curve, sense),
        F(gdx_comp_curve, trans_code), F(gdx_comp_curve, parm_range),
        F(gdx_comp_curve, plane_normal)),
      K(GDX_OFFSET_CURVE, gdx_offset_curve, "Offset Curve", true,
        F(gdx_offset_curve, plane_normal), F(gdx_offset_curve, off_distance),
        F(gdx_offset_curve, t0), F(gdx_offset_curve, t1), F(gdx_offset_curve, curve)),
      K(GDX_TRIM_CURVE, gdx_trim_curve, "Trim Curve", true, F(gdx_trim_curve, sense),
        F(gdx_trim_curve, t0), F(gdx_trim_curve, t1), F(gdx_trim_curve, curve)),
      K(GDX_NURB_SURF, gdx_nurb_surf, "General Rational B-Spline Surface", false,
        F(gdx_nurb_surf, type), F(gdx_nurb_surf, u_degree), F(gdx_nurb_surf, v_degree),
        F(gdx_nurb_surf, num_of_u_knots), F(gdx_nurb_surf, num_of_v_knots),
        F(gdx_nurb_surf, num_of_u_ctrl_pts), F(gdx_nurb_surf, num_of_v_ctrl_pts),
        F(gdx_nurb_surf, u_closed), F(gdx_nurb_surf, v_closed), F(gdx_nurb_surf, rational),
        F(gdx_nurb_surf, u_periodic), F(gdx_nurb_surf, v_periodic), F(gdx_nurb_surf, u_knots),
        F(gdx_nurb_surf, v_knots), F(gdx_nurb_surf, ctrl_pts), F(gdx_nurb_surf, u_bounds),
        F(gdx_nurb_surf, v_bounds)),
      K(GDX_SPLINE_SURF, gdx_spline_surf, "Parametric Spline Surface", false,
        F(gdx_spline_surf, type), F(gdx_spline_surf, u_degree), F(gdx_spline_surf, v_degree),
        F(gdx_spline_surf, nusegs), F(gdx_spline_surf, nvsegs), F(gdx_spline_surf, ubrkpt),
        F(gdx_spline_surf, vbrkpt), F(gdx_spline_surf, poly_surf)),
      K(GDX_RULED_SURF, gdx_ruled_surf, "Ruled Surface", true, F(gdx_ruled_surf, end_flag),
        F(gdx_ruled_surf, first_curve), F(gdx_ruled_surf, second_curve)),
      K(GDX_REV_SURF, gdx_rev_surf, "Revolved Surface", true, F(gdx_rev_surf, revolve_pnt),
        F(gdx_rev_surf, revolve_vec), F(gdx_rev_surf, start_angle), F(gdx_rev_surf, end_angle),
        F(gdx_rev_surf, gen_curve)),
      K(GDX_EXT_SURF, gdx_ext_surf, "Extruded Surface", true, F(gdx_ext_surf, extrude_vec),
        F(gdx_ext_surf, gen_curve), F(gdx_ext_surf, v_parm)),
      K(GDX_PLANE, gdx_plane, "Plane Surface", false, F(gdx_plane, center),
        F(gdx_plane, axis_vec), F(gdx_plane, ref_vec), F(gdx_plane, u_parm), F(gdx_plane, v_parm)),
      K(GDX_CYLINDER, gdx_cylinder, "Cylindrical Surface", false, F(gdx_cylinder, center),
        F(gdx_cylinder, axis_vec), F(gdx_cylinder, ref_vec), F(gdx_cylinder, radius),
        F(gdx_cylinder, top_parm)),
      K(GDX_CONE, gdx_cone, "Conical Surface", false, F(gdx_cone, center), F(gdx_cone, axis_vec),
        F(gdx_cone, ref_vec), F(gdx_cone, radius), F(gdx_cone, angle), F(gdx_cone, top_parm)),
      K(GDX_SPHERE, gdx_sphere, "Spherical Surface", false, F(gdx_sphere, center),
        F(gdx_sphere, axis_vec), F(gdx_sphere, ref_vec), F(gdx_sphere, radius)),
      K(GDX_TORUS, gdx_torus, "Toroidal Surface", false, F(gdx_torus, center),
        F(gdx_torus, axis_vec), F(gdx_torus, ref_vec), F(gdx_torus, maj_radius),
        F(gdx_torus, min_radius)),
      K(GDX_OFFSET_SURF, gdx_offset_surf, "Offset Surface", true,
        F(gdx_offset_surf, off_distance), F(gdx_offset_surf, surface)),
      K(GDX_RECT_TRIM_SURF, gdx_rect_trim_surf, "Rectangular Trimmed Surface", true,
        F(gdx_rect_trim_surf, u_sense), F(gdx_rect_trim_surf, v_sense), F(gdx_rect_trim_surf, u0),
        F(gdx_rect_trim_surf, u1), F(gdx_rect_trim_surf, v0), F(gdx_rect_trim_surf, v1),
        F(gdx_rect_trim_surf, surface)),
      K(GDX_CURVE_MESH, gdx_curve_mesh, "Curve Mesh Surface", true,
        F(gdx_curve_mesh, num_surf_curves), F(gdx_curve_mesh, curves),
        F(gdx_curve_mesh, parm_curves)),
      K(GDX_RECT_MESH, gdx_rect_mesh, "Rectangular Surface Point Mesh", false,
        F(gdx_rect_mesh, num_u_points), F(gdx_rect_mesh, num_v_points),
        F(gdx_rect_mesh, mesh_points), F(gdx_rect_mesh, mesh_parms)),
      K(GDX_FACET_SHELL, gdx_facet_shell, "Facet Shell Surface", false,
        F(gdx_facet_shell, num_facet_points), F(gdx_facet_shell, facet_points),
        F(gdx_facet_shell, facet_parms), F(gdx_facet_shell, num_facet_segs),
        F(gdx_facet_shell, facet_seg)),
      K(GDX_POLY_SHELL, gdx_poly_shell, "Polygon Shell Surface", false,
        F(gdx_poly_shell, num_points), F(gdx_poly_shell, points), F(gdx_poly_shell, parms),
        F(gdx_poly_shell, num_polygons), F(gdx_poly_shell, polygons)),
      K(GDX_VERTEX, gdx_vertex, "Vertex", false, F(gdx_vertex, xyz_loc)),
      K(GDX_EDGE, gdx_edge, "Edge", true, F(gdx_edge, start_vertex), F(gdx_edge, end_vertex),
        F(gdx_edge, edge_curve), F(gdx_edge, sense)),
      K(GDX_EDGE_CURVE, gdx_edge_curve, "Edge Curve", true, F(gdx_edge_curve, mod_curve),
        F(gdx_edge_curve, num_faces), F(gdx_edge_curve, faces), F(gdx_edge_curve, mod_pref_flag),
        F(gdx_edge_curve, approx_curv)),
      K(GDX_COMP_EDGE_CURVE, gdx_comp_edge_curve, "Composite Edge Curve", true,
        F(gdx_comp_edge_curve, num_of_edge_curves), F(gdx_comp_edge_curve, closed),
        F(gdx_comp_edge_curve, surf_curves)),
      K(GDX_LOOP, gdx_loop, "Loop", true, F(gdx_loop, num_of_edges), F(gdx_loop, edges)),
      K(GDX_CURVE_BOUNDED_SURF, gdx_curve_bounded_surf, "Curve Bounded Surface", true,
        F(gdx_curve_bounded_surf, surf), F(gdx_curve_bounded_surf, open_surf),
        F(gdx_curve_bounded_surf, implicit_outer), F(gdx_curve_bounded_surf, first_is_outer),
        F(gdx_curve_bounded_surf, num_of_bounds), F(gdx_curve_bounded_surf, comp_edge_curve)),
      K(GDX_FACE, gdx_face, "Face", true, F(gdx_face, surf_sense), F(gdx_face, surf),
        F(gdx_face, first_is_outer), F(gdx_face, num_of_loops), F(gdx_face, loops)),
      K(GDX_SHELL, gdx_shell, "Shell", true, F(gdx_shell, num_of_faces), F(gdx_shell, faces)),
      K(GDX_SOLID, gdx_solid, "Solid", true, F(gdx_solid, first_is_outer),
        F(gdx_solid, num_of_shells), F(gdx_solid, shells)),
  };
  return k;
}

/* What the walk reached: field names and their offsets in the record. */
std::vector<Field> *g_seen;
// Start of the record being walked; Collect subtracts it from an address to get an offset.
char *g_record;

// Called by ddf_VisitType for each step of a walk. The first two parameters are not needed because
// the results go to the globals, and returning 0 lets the walk go on.
MSG_ID Collect(void *, int, int type, void *address, const DDF_FIELD *desc) {
  // The end markers stand for no field. Recording them would add entries that have no counterpart
  // in Kinds.
  if (type == DDF_ENDENT || type == DDF_ENDSTRUCT) return 0;
  char *where = (char *)address;
  // For an array kept outside the record the address passed in is not that of the member, so its
  // offset would mean nothing. ddf_ArrayField gives the place of the member itself; it takes no
  // argument and answers for the walk in progress, so it belongs inside the callback. Inline
  // arrays lie in the record and keep the address they came with.
  if (desc->flags_b & DDF_FB_ARRAY && !(desc->flags_b & DDF_FB_INLINE))
    where = (char *)ddf_ArrayField();
  // The difference is a valid offset only while g_record points to the record being walked.
  g_seen->push_back(Field{ddf_FieldName(desc), (size_t)(where - g_record)});
  return 0;
}

TEST_F(GeoTest, EveryKindHasTheFieldsOfItsDefinitionInOrder) {
  const DDF *d = gdx__Definition();
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "gdx");
  EXPECT_EQ(d->ntypes, GDX_KIND_COUNT);
  // Models are typed by this same definition object, not by a copy of it.
  EXPECT_EQ(gdx__model_type, d);
  for (const Kind &k : Kinds()) {
    // Turns the code of the kind into its index; a negative result means it is unknown. The test
    // must stop then, because ti indexes the parallel ent_ arrays below.
    int ti = ddf_TypeIndex(d, k.code);
    ASSERT_GE(ti, 0) << k.name;
    EXPECT_STREQ(d->ent_names[ti], k.name);
    EXPECT_STREQ(d->ent_descs[ti], k.display);
    EXPECT_EQ(d->ent_sizes[ti], k.size) << k.name;
    // The masked bit is compared with 0 first, so that a bool is compared with a bool whatever the
    // value of the bit.
    EXPECT_EQ((d->ent_info[ti] & DDF_ENT_HAS_PTRS) != 0, k.refs) << k.name;
    // This bit is expected on the conic and the arc and must be clear on the other kinds.
    EXPECT_EQ((d->ent_info[ti] & 0x8) != 0, k.code == GDX_CONIC || k.code == GDX_ARC) << k.name;

    // The record is all zero, so counts are 0 and pointers null and the walk has nothing to follow
    // out of it. The 64 spare bytes keep a walk that runs a little past the struct inside the
    // buffer, where the offset check can report it.
    std::vector<char> record(k.size + 64, 0);
    std::vector<Field> seen;
    // The list is local to this round of the loop, so the global has to be set again for each
    // kind.
    g_seen = &seen;
    g_record = record.data();
    ASSERT_EQ(ddf_VisitType(0, d, ti, record.data(), Collect), 0) << k.name;
    // Must stop on a difference, because the loop below uses one index for both lists.
    ASSERT_EQ(seen.size(), k.fields.size()) << k.name;
    for (size_t i = 0; i < seen.size(); i++) {
      // The std::string makes this a comparison of characters; two plain pointers would be
      // compared by address.
      EXPECT_EQ(seen[i].name, std::string(k.fields[i].name)) << k.name << " field " << i;
      EXPECT_EQ(seen[i].offset, k.fields[i].offset) << k.name << "." << k.fields[i].name;
    }
  }
}

TEST_F(GeoTest, DerivedCountsAreComputedByTheWalk) {
  const DDF *d = gdx__Definition();
  // Only degrees and control point counts are filled in. The orders and u_coords start at 0, so
  // the values found later can only come from the walk.
  gdx_nurb_surf s{};
  s.u_degree = 3;
  s.v_degree = 2;
  s.num_of_u_ctrl_pts = 3;
  // Differs from the count in u, so a mix-up of the directions would give 2 * 4 = 8 coordinates
  // instead of 12.
  s.num_of_v_ctrl_pts = 2;
  std::vector<Field> seen;
  g_seen = &seen;
  g_record = (char *)&s;
  ASSERT_EQ(ddf_VisitType(0, d, ddf_TypeIndex(d, GDX_NURB_SURF), &s, Collect), 0);
  // An order is the degree plus one: 3 + 1 = 4 in u and 2 + 1 = 3 in v.
  EXPECT_EQ(s.u_order, 4);
  EXPECT_EQ(s.v_order, 3);
  // Three control points in u with four doubles each make 12.
  EXPECT_EQ(s.u_coords, 12);
  gdx_spline_curve c{};
  c.degree = 5;
  // Only the record changes for the second walk. The list goes on collecting into the same vector,
  // which this test does not examine.
  g_record = (char *)&c;
  ASSERT_EQ(ddf_VisitType(0, d, ddf_TypeIndex(d, GDX_SPLINE_CURVE), &c, Collect), 0);
  EXPECT_EQ(c.order, 6);
}

TEST_F(GeoTest, StructMembersAreNamedByTheirStructure) {
  const DDF *d = gdx__Definition();
  // The expected names have two parts: the field that holds the structure, a dot and the member
  // inside it.
  const struct {
    DTF code;
    const char *member;
  } cases[] = {{GDX_EDGE_CURVE, "faces.surf"},     {GDX_EDGE_CURVE, "faces.parm"},
               {GDX_LOOP, "edges.edge"},           {GDX_SHELL, "faces.face"},
               {GDX_SOLID, "shells.shell"},        {GDX_FACE, "loops.loop"},
               {GDX_FACET_SHELL, "facet_seg.facet_edge_points"},
               {GDX_POLY_SHELL, "polygons.polygon_pnts"},
               {GDX_SPLINE_SURF, "poly_surf.patches"},
               {GDX_COMP_EDGE_CURVE, "surf_curves.edge_curve"}};
  for (const auto &c : cases) {
    int ti = ddf_TypeIndex(d, c.code);
    const DDF_FIELD *f = ddf_FirstField(d, ti);
    // ddf_FieldName is given only the field, so outside a walk the definition it belongs to must
    // be made current first. The previous one is kept for putting back.
    const DDF *prev = ddf_SetCurrent(d);
    bool found = false;
    // Looks through all field entries of the kind, nested members included. An entry with a
    // negative name number has no name and must be skipped before ddf_FieldName is asked.
    for (int i = 0; i < d->ent_fldcnts[ti]; i++)
      if (f[i].name >= 0 && std::strcmp(ddf_FieldName(&f[i]), c.member) == 0) found = true;
    // Restored after the lookups, so that later code finds the definition that was current before.
    ddf_SetCurrent(prev);
    EXPECT_TRUE(found) << c.member;
  }
}

}  // namespace
