/*
** gdx__msgsets.cpp -- the geometry library's message sets: GDX (14), the
** geometry parameters GMP (20), the constructors GCR (21), curve
** continuity and conversion GCC (22) and the geometry database GDB (23).
**
** Each stored text starts with its marker: a blank for a printf template,
** "+" for one with record placeholders such as %<PTR>.
*/
#include "geometry/base/gdx_int.h"

/* Builds the names and texts arrays of one set from a row list
** X(name, exception class, text); text index n - 1 for message n. */
#define ROW_ENUM(name, exc, text) ROW_##name,
#define ROW_NAME(name, exc, text) {#name, exc, ROW_##name},
// Drops the name and the class and keeps the string with its marker, followed by a comma, so the
// rows need no separator between them. Because the same list also feeds ROW_ENUM, the text of a
// row lands at the index its enumerator has: NOCONVERGE is the second row, has the value 1 and
// finds its text at index 1.
#define ROW_TEXT(name, exc, text) text,

// Position is the message number: NOMEMORY is 1, PARMOUTOFRANGE is 3 and EC_MISSING_PARM is 76. A
// row put in the middle would shift the numbers after it, so new ones go at the end, together with
// GDX_MSG_COUNT. Placeholders fix the arguments the poster must pass: UDISCONTINUOUS takes three
// ints, DISCONTCOMP two longs and a double. gdx__Error passes none, so a message posted through
// it, such as BADDATA or INVALIDMODEL, must have a text without placeholders.
#define GDX_ROWS(X) \
  X(NOMEMORY, 2, " No more memory available\n") \
  X(NOCONVERGE, 1, " The approximation does not converge within the requested tolerance\n") \
  X(PARMOUTOFRANGE, 1, " The parameter value is out of range\n") \
  X(MAXDEGEXCEEDED, 1, " The maximum degree of %d exceeded for degree elevation\n") \
  X(DEGNURBCURVE, 1, " The NURBS curve data is degenerative and can not be processed\n") \
  X(NOREALLOC, 1, " The current allocated space has been used and no reallocation is allowed\n") \
  X(NORAT, 1, " The NURBS curve/surface is rational but the degree of the new NURBS curve\nis less than the original NURBS curve/surface and the new NURBS curve/surface\nwill be non-rational.\n") \
  X(SINGULAREQS, 1, " A singular system of equations occurred.\n") \
  X(BADDATA, 1, " Bad data specified for the current operation.\n") \
  X(DISCONTINUOUS, 1, " A geometric discontinuity has been encountered between spans %d and %d.\nA linear segment will be created at the discontinuity for approximation.\n") \
  X(UDISCONTINUOUS, 1, " A geometric discontinuity has been encountered at U span %d,\nbetween spans %d and %d. A linear segment will be created at the\ndiscontinuity for approximation.\n") \
  X(VDISCONTINUOUS, 1, " A geometric discontinuity has been encountered at V span %d,\nbetween spans %d and %d. A linear segment will be created at the\ndiscontinuity for approximation.\n") \
  X(DEGEN_PARM, 1, " The parametric range is degenerative.\n") \
  X(INVALIDNURBCONIC, 1, " The form of the NURB conic is invalid.\n") \
  X(UISODISCONTINUOUS, 1, " A geometric discontinuity has been encountered in an iso-parametric \ncurve at the surface V parameter value of %lf.\n") \
  X(VISODISCONTINUOUS, 1, " A geometric discontinuity has been encountered in an iso-parametric \ncurve at the surface U parameter value of %lf.\n") \
  X(NOTCORRECTED, 1, " The geometry could not be corrected for this operation.\n") \
  X(NOPLANE, 1, " The geometry does not define a plane.\n") \
  X(INVALIDMODEL, 1, " The model for GDX entity creation is not a GDX model.\n") \
  X(BADEDGEINTER, 1, " A possible bad edge intersection occurred.\n") \
  X(APPROXNOTFREED, 1, " All of the approximation workspaces were not freed.\n") \
  X(COINPNTS, 1, " Invalid coincidents points encountered.\n") \
  X(NOTMAKEG1, 1, " The curve could not be made tangent continuous.\n") \
  X(BADSUBPARMS, 1, "+The parameters given to extract a sub curve or surface are bad.\nThe end parameter(s) must be greater than the start parameter(s) for \nextraction of a sub curve or surface and they must be within the \nparametric range of the curve or surface being extracted from. \nThe sub entity cannot be extracted from entity %<PTR>\n") \
  X(NOAPPROXDATA, 1, " A request for approximation data information was made and no approximation data exists.\n") \
  X(INVALIDPNTTYPE, 1, " The requested approximation point type is not valid.\n") \
  X(INVALIDAPPXMESH, 1, " The requested surface mesh must be greater than 1 X 1.\n") \
  X(INVALIDTOLERANCE, 1, " The requested approximation tolerance must be greater than 0.0.\n") \
  X(INVALIDAPPROXMETHOD, 1, " The requested approximation method is not valid.\n") \
  X(INVALIDNUMPTS, 1, " The requested number of approximation points must be greater than 1.\n") \
  X(ENTITYNOTCURVE, 1, " The GDX entity to process is not a GDX curve entity.\n") \
  X(NURBNOTARC, 1, " The GDX NURB entity to process is not the arc form.\n") \
  X(NURBNOTPOLYLINE, 1, " The GDX NURB entity to process is not the polyline form.\n") \
  X(NURBNOTCOMPOSITE, 1, " The GDX NURB entity to process is not the composite form.\n") \
  X(DISCONTCOMP, 1, " The GDX composite curve entity is discontinuous between curve %ld and curve %ld by %lf units.\nA linear segment has been added at the discontinuity for linear approximation.\n") \
  X(TOOMANYPNTS, 1, " The number of points is more than this operation can take.\n") \
  X(OFFSETISPNT, 1, " The entity to offset is a point entity and can not be offset.\n") \
  X(NOCURVE, 1, " No curve was given for this operation.\n") \
  X(ENTITYNOTSURFACE, 1, " The GDX entity to process is not a GDX surface entity.\n") \
  X(CURVENOTONSURF, 1, " The projection of the linear point approximation of a model space curve to the surface was off the surface by %lf, which is more than the projection tolerance.  The closest surface points to the point approximation of the curve will be used for approximation.\n") \
  X(UNBOUNDEDPLANE, 1, " The plane to approximate is unbounded and can not be approximated\n") \
  X(ZEROAREASURFACE, 1, " The area for the GDX surface is 0.0.\n") \
  X(MISSINGBNDRY, 1, " The boundary data for the GDX Curve Bounded Surface does not define a positive area.  The approximation data will be modified to include an outer boundary corresponding to the natural boundary of the base surface.\n") \
  X(BADBNDRY, 1, " The GDX Curve Bounded Surface entity does not contain a unique outer boundary.\n") \
  X(INVALIDENTITYTYPE, 1, " The type of GDX entity used for this operation is invalid.\n") \
  X(ENTITYNOTSUPPORTED, 1, " GDX entity is not currently supported for this operation.\n") \
  X(INVALIDDEGREE, 1, " The degree given for this operation is invalid.\n") \
  X(NURBNOTPLANE, 1, " The GDX NURB entity to process is not the plane form.\n") \
  X(NURBNOTCYLINDER, 1, " The GDX NURB entity to process is not the cylinder form.\n") \
  X(NURBNOTCONE, 1, " The GDX NURB entity to process is not the cone form.\n") \
  X(NURBNOTSPHERE, 1, " The GDX NURB entity to process is not the sphere form.\n") \
  X(NURBNOTTORUS, 1, " The GDX NURB entity to process is not the torus form.\n") \
  X(NURBNOTREVOLVE, 1, " The GDX NURB entity to process is not the revolved form.\n") \
  X(NURBNOTRULED, 1, " The GDX NURB entity to process is not the ruled form.\n") \
  X(NURBNOTEXTRUDED, 1, " The GDX NURB entity to process is not the extruded form.\n") \
  X(MISSINGMODELCRV, 1, " The model space curve of the edge curve is missing.\n") \
  X(NOCOMPOSITE, 1, " The number of curves to composite must be at least 2.\n") \
  X(TOOMANYPARMCRV, 1, " The edge curve holds more than one parameter curve on the same surface.\n") \
  X(BAD_MODEL_SENSE, 1, " The sense of the model space curve does not agree with the edge.\n") \
  X(BAD_PARAM_SENSE, 1, " The sense of the parameter space curve does not agree with the edge.\n") \
  X(BAD_MODEL_PARAM_SENSE, 1, " The senses of the model space curve and the parameter space curve do not agree.\n") \
  X(UNBOUNDEDCONE, 1, " The one to approximate is unbounded and can not be approximated\n") \
  X(UNBOUNDEDCYLINDER, 1, " The cylinder to approximate is unbounded and can not be approximated\n") \
  X(BAD_FIT_DEGREE, 1, " The degree requested for the curve fit is invalid.\n") \
  X(LIST_ERR, 1, " Error using OLM list.\n") \
  X(NOT_ANAL_SURF, 1, " The GDX entity to process is not a GDX analytical surface entity.\n") \
  X(DEGEN_SURFACE, 1, " The GDX entity to process is not a valid surface entity.\n") \
  X(DEGEN_CURVE, 1, " The GDX entity to process is not a valid curve entity.\n") \
  X(INVALID_PARM_RANGE, 1, "+The parameter range for entity %<PTR> is invalid.\n") \
  X(NON_USEABLE_SURFACE, 1, "+The surface %<PTR> can not be used for this operation.\n") \
  X(APPROX_SELF_INTERSECT, 1, "+The approximation of entity %<PTR> intersects itself.\n") \
  X(BADDATA2, 1, "+Invalid data was specified for this operation. Entity was %<PTR>\n") \
  X(LINAPPROXNODATA, 1, "+After trying to linear approx an entity, no data was produced. \nEntity was %<PTR>.\n") \
  X(NEG_DET_MATRIX, 1, " Transformation of this entity can not be done with a transformation matrix that has a negative determinant. \n") \
  X(EC_MISSING_MOD_CURVE, 1, "+The edge curve %<PTR> has no model space curve.\n") \
  X(EC_MISSING_PARM, 1, "+The edge curve %<PTR> has no parameter space curve.\n")

// A set of one message still goes through the same list and macro as the others, which gives it an
// enumerator with value 0 and a count of 1. NOMEMORY is a name in the GDX and GCC lists as well;
// the enumerators do not clash because DEFINE_SET puts each set's own into a namespace.
#define GDB_ROWS(X) \
  X(NOMEMORY, 2, " No more memory available\n")

// Numbers run from INVALID_OPTION, 1, to EMPTY_CCO_CC, 19. NOMEMORY is number 2 here and has class
// 1, while in GDX and GDB it is number 1 with class 2, so neither the number nor the class can be
// carried over from one set to another by name. None of these texts has a placeholder, so they are
// posted without further arguments.
#define GCC_ROWS(X) \
  X(INVALID_OPTION, 1, " Invalid option.\n") \
  X(NOMEMORY, 1, " No memory.\n") \
  X(INVALID_CCOLIST_INDEX, 1, " Invalid CCO_LIST index number.\n") \
  X(EMPTY_CCO, 1, " Empty CCO found.\n") \
  X(EMPTY_GDX_LOOP, 1, " Empty GDX loop found.\n") \
  X(EMPTY_GDX_CEC, 1, " Empty GDX CEC found.\n") \
  X(EMPTY_GDX_CC, 1, " Empty GDX CC found.\n") \
  X(COUNT_NOT_MATCH, 1, " The counts don't match.\n") \
  X(EDGE_SENSE_NOT_SET, 1, " The edge sense is not set.\n") \
  X(EDGE_USE_SENSE_NOT_SET, 1, " The edge use sense is not set.\n") \
  X(CC_SENSE_NOT_SET, 1, " The GDX CC sense is not set.\n") \
  X(CEC_SENSE_NOT_SET, 1, " The GDX CEC sense is not set.\n") \
  X(NOT_ONE_CCO_IN_CCOLIST, 1, " Other than one CCO in a CCO_LIST.\n") \
  X(NO_ECSURFPARM, 1, " No parm curve found on a specific surface in an edge curve.\n") \
  X(NO_ECPARM, 1, " The parm curve in an edge curve is NULL.\n") \
  X(NO_ECMODEL, 1, " The model curve in an edge curve is NULL.\n") \
  X(CURVEAPPROX, 1, " Unexpected curve approximation.\n") \
  X(NOPARENT, 1, " No parent was found for a CCO.\n") \
  X(EMPTY_CCO_CC, 1, " All CCO_CELL's in a CC's CCO are empty.\n")

#define GCR_ROWS(X) \
  X(INVALID_MODEL, 1, " Invalid model number specified.\n") \
  X(INVALID_PTR, 1, " Invalid database pointer.\n") \
  X(NULL_MEMPTR, 1, " Unexpected NULL memory pointer.\n") \
  X(INVALID_ARG, 1, " Invalid argument.\n") \
  X(ARC_RADIUS, 1, " The Arc radius is invalid, it's less than or equal to GDX zero tolerance.\n") \
  X(ARC_START_ANGLE, 1, " The Arc start angle is invalid, it's not between zero and 2PI.\n") \
  X(ARC_END_ANGLE, 1, " The Arc end angle is invalid, it's not greater than the start angle.\n") \
  X(ARC_ANGLE_DIFF, 1, " The difference between the Arc's start angle and end angle is invalid, it must be less than or equal to 2PI.\n") \
  X(CBS_OPEN_CEC, 1, " A boundary of the GDX Curve Bounded Surface is an open composite edge curve.\n") \
  X(COMP_CURVE_NUM_CURVES, 1, " The number of curves of the composite curve must be greater than zero.\n") \
  X(CONE_RADIUS, 1, " An invalid radius has been specified for the GDX Cone entity.  The radius for a cone must be >= 0.0.\n") \
  X(CONE_SIDE_ANGLE, 1, " An invalid side angle has been specified for the GDX Cone entity.  The angle must be between 0.0 and PI/2.\n") \
  X(CONE_U_REF_VECTOR, 1, " The U reference vector of the GDX Cone entity is not perpendicular to its axis.\n") \
  X(CYLINDER_RADIUS, 1, " An invalid radius has been specified for the GDX Cylinder entity.  The radius for a cylinder must be > 0.0.\n") \
  X(CYLINDER_U_REF_VECTOR, 1, " The U reference vector of the GDX Cylinder entity is not perpendicular to its axis.\n") \
  X(ELLIPSE_RADIUS_1, 1, " The Ellipse radius corresponding to radius_1 is less than or equal to zero.\n") \
  X(ELLIPSE_RADIUS_2, 1, " The Ellipse radius corresponding to radius_2 is less than or equal to zero.\n") \
  X(ELLIPSE_T0, 1, " The Ellipse start parameter is invalid, it's not between zero and 2PI.\n") \
  X(ELLIPSE_T1, 1, " The Ellipse end parameter is invalid, it's not greater than the start parameter.\n") \
  X(HYPER_SEMI_AXIS, 1, " The Hyperbola semi-axis is less than or equal to zero.\n") \
  X(HYPER_SEMI_IMAG_AXIS, 1, " The Hyperbola semi-imaginary axis is less than or equal to zero.\n") \
  X(HYPER_T0, 1, " The Hyperbola start parameter is invalid.\n") \
  X(HYPER_T1, 1, " The Hyperbola end parameter is invalid, it's not greater than the start parameter.\n") \
  X(NURB_CTRL_PNTS, 1, " The number of control points must be greater than the degree.\n") \
  X(NURB_DEGREE, 1, " The nurbs degree must be greater than zero.\n") \
  X(NURB_U_CTRL_PNTS, 1, " The number of U control points must be greater or equal to one.\n") \
  X(NURB_V_CTRL_PNTS, 1, " The number of V control points must be greater or equal to one.\n") \
  X(NURB_U_DEGREE, 1, " The nurbs U degree must be greater than zero.\n") \
  X(NURB_V_DEGREE, 1, " The nurbs V degree must be greater than zero.\n") \
  X(NURB_WEIGHT_ZERO, 1, " A nurbs control point weight value is invalid, it's less than or equal to 0.0 \n") \
  X(OFF_CURVE_BOUNDS, 1, " The offset curve bounds are invalid, they must be within the bounds of the curve and bound[0] must be less than bound[1].\n") \
  X(OFF_CURVE_TAN_CONT, 1, " The curve to be offset is not tangent continuous.\n") \
  X(OFF_SURF_CONT, 1, " The offset surface continuity is not G1 continuous.\n") \
  X(PARA_T1, 1, " The Parabola end parameter is invalid, it's not greater than the start parameter.\n") \
  X(PLANE_U_REF_VECTOR, 1, " The U reference vector of the GDX Plane entity is not perpendicular to its normal.\n") \
  X(REV_SURF_END_ANGLE, 1, " The end angle of the surface of revolution is invalid, it's not greater than the start angle.\n") \
  X(REV_SURF_ANGLE_DIFF, 1, " The difference between the start angle and end angle of the surface of revolution is invalid, it must be less than or equal to 2PI.\n") \
  X(SPHERE_RADIUS, 1, " An invalid radius has been specified for the GDX Sphere entity.  The radius for a sphere must be > 0.0.\n") \
  X(SPHERE_U_REF_VECTOR, 1, " The U reference vector of the GDX Sphere entity is not perpendicular to its axis.\n") \
  X(SPLINE_DEGREE, 1, " The spline degree must be greater than zero.\n") \
  X(SPLINE_NUM_OF_SEGS, 1, " The number of spline segments must be greater than zero.\n") \
  X(SPLINE_SURF_U_DEGREE, 1, " The spline surface U degree must be greater than zero.\n") \
  X(SPLINE_SURF_V_DEGREE, 1, " The spline surface V degree must be greater than zero.\n") \
  X(SPLINE_SURF_NUM_U_SEGS, 1, " The number of spline surface U segments must be greater than zero.\n") \
  X(SPLINE_SURF_NUM_V_SEGS, 1, " The number of spline surface V segments must be greater than zero.\n") \
  X(TORUS_MIN_RADIUS, 1, " An invalid minor radius has been specified for the GDX Torus entity.  The minor radius must be > 0.0.\n") \
  X(TORUS_MAJ_RADIUS, 1, " An invalid major radius has been specified for the GDX Torus entity.  The major radius must be > 0.0.\n") \
  X(TORUS_U_REF_VECTOR, 1, " The U reference vector of the GDX Torus entity is not perpendicular to its axis.\n") \
  X(TRIM_CURVE_PARM, 1, " One of the trim curve parameters is not in the parameter range of the base curve.  The trim curve parameter has been corrected as follows:\nIf the base curve is closed, the trim curve parameter is incremented (or decremented) by the base curve  parametric length as necessary.\nIf the base curve is not closed, the trim curve parameter is snapped to the appropriate bound (lower or upper) of the base curve parameter range.\n") \
  X(TRIM_CURVE_OPEN_SENSE, 1, " The sense did not agree with the trim curve parameters.  Since the sense on open curves is redundant, the sense has been modified to agree with the sense implied by the parameters of the trim curve.\n") \
  X(TRIM_SURF_U_PARMS, 1, " The U parameters are not in the U parametric space.\n") \
  X(TRIM_SURF_V_PARMS, 1, " The V parameters are not in the V parametric space.\n") \
  X(TRIM_SURF_U_OPEN_SENSE, 1, " The sense did not agree with the U trim parameters.  Since the sense on open surfaces is redundant, the sense has been modified to agree with the sense implied by the U parameters of the rectangular trim surface.\n") \
  X(TRIM_SURF_V_OPEN_SENSE, 1, " The sense did not agree with the V trim parameters.  Since the sense on open surfaces is redundant, the sense has been modified to agree with the sense implied by the V parameters of the rectangular trim surface.\n") \
  X(POLY_NUM_OF_PNTS, 1, " The num of polyline must be greater than zero.\n") \
  X(EDGE_CURVE_NEED_PARMS, 1, " The edge curve needs a parameter space curve for each of its surfaces.\n") \
  X(EDGE_CURVE_SURF_PTRS, 1, " The surface pointers of the edge curve are invalid.\n") \
  X(EDGE_CURVE_MOD_PREF, 1, " The model preference flag is not set correctly.  Must be KTV_TRUE or KTV_FALSE.\n") \
  X(FACE_NUM_OF_LOOPS, 1, " The number of loops of a face must be greater than zero.\n") \
  X(LOOP_NUM_OF_EDGES, 1, " The number of edges of a loop must be greater than zero.\n") \
  X(SHELL_NUM_OF_FACES, 1, " The number of faces of a shell must be greater than zero.\n") \
  X(SOLID_NUM_OF_SHELLS, 1, " The number of shells of a solid must be greater than zero.\n") \
  X(ILLEGAL_KNOT_MULT, 1, " The knot multiplicity for a GDX NURBS Curve or Surface has exceeded the order (degree + 1) for an end knot or the degree for an internal knot which is illegal for Ardel/Lib.  The unnecessary knots and their corresponding control points have been ignored resulting in an entity with no more than orderful knot multiplicity on end knots and degreeful knot multiplicity on internal knots.\n") \
  X(RECT_MESH_NUM_U_POINTS, 1, " The number of U points of the rectangular mesh must be greater than one.\n") \
  X(RECT_MESH_NUM_V_POINTS, 1, " The number of V points of the rectangular mesh must be greater than one.\n") \
  X(POLY_SHELL_NUM_POINTS, 1, " The number of points of the polygon shell must be greater than zero.\n") \
  X(POLY_SHELL_NUM_POLYGONS, 1, " The number of polygons of the polygon shell must be greater than zero.\n")

/* GMP: nine messages, the 58 names of parameters and enumerated values
** (their texts a single blank), and one message after them. */
#define GMP_NAME_ROW(name) X(name, 1, " ")
// The names are messages only so that each gets an id: they run from METHOD, number 10, to APPROX,
// number 67, and INVALID_TF closes the list as 68. The seventeen tolerances take 49 to 65 in the
// order of gdx_tolerance_names, so the name at index i has number 49 + i: KNOT_TOL, index 5, is
// 54. Similar names such as TOLER and TOLERANCE, or NUM_OF_PNTS and NUM_OF_POINTS, are separate
// rows with separate ids and cannot be merged without shifting the ones after them.
#define GMP_ROWS(X) \
  X(NULL_MEMPTR, 1, " Unexpected NULL memory pointer.\n") \
  X(MALLOC_ERR, 2, " Error allocating memory.\n") \
  X(REALLOC_ERR, 2, " Error reallocating memory.\n") \
  X(INVALID_ARG, 1, " Invalid argument.\n") \
  X(INVALID_OPTIONS, 1, " Invalid combination of options.\n") \
  X(INVALID_PARAMETER, 1, " Invalid value (%s) found for parameter %s in mapping \"%s\".\n") \
  X(INTERNAL_ERR, 1, " An internal error occurred in function %s.\n") \
  X(WARN_MAX_CTRL, 1, "+The value specified by the GMP_MAX_CONTROL_POINTS parameters is less than or equal to the degree of the GDX_NURB_CURVE %<PTR> (%<PTR2>).\n") \
  X(NO_REDUCE, 1, "+The specified curve or surface %<PTR> could not be data reduced, subject to the specified deviation tolerance.\n") \
  X(METHOD, 1, " ") X(TOLER, 1, " ") X(PNTS_PER_SEG, 1, " ") X(NUM_OF_PNTS, 1, " ") \
  X(U_MESH_CURVES, 1, " ") X(V_MESH_CURVES, 1, " ") X(UV_DATA, 1, " ") X(WARNINGS, 1, " ") \
  X(MAX_ITERS, 1, " ") X(UNNORM, 1, " ") X(U_DEGREE, 1, " ") X(V_DEGREE, 1, " ") \
  X(TOLERANCE, 1, " ") X(NUM_OF_POINTS, 1, " ") X(NUM_OF_POINTS_OR_LINEAR, 1, " ") \
  X(NUM_OF_POINTS_PER_SEG, 1, " ") X(DEGREE, 1, " ") X(TOREV, 1, " ") X(MAPCURVE, 1, " ") \
  X(MAKEPLANAR, 1, " ") X(USE_BASE_DEG, 1, " ") X(REMDUPEDGE, 1, " ") X(CHKSENSE, 1, " ") \
  X(NEWPARMCRV, 1, " ") X(NEWMODELCRV, 1, " ") X(USEUDEG, 1, " ") X(OPENCLOSED, 1, " ") \
  X(SPLITDISC, 1, " ") X(G0_TOL, 1, " ") X(G1_TOL, 1, " ") X(G2_TOL, 1, " ") \
  X(NORM_DERV_TOL, 1, " ") X(CONT_DEG, 1, " ") X(KEEPRAT, 1, " ") X(KEEPLINEAR, 1, " ") \
  X(MAX_CONTROL_POINTS, 1, " ") X(REDUCE_ALG, 1, " ") X(REVERSEU, 1, " ") X(REVERSEV, 1, " ") \
  X(ZERO_TOL, 1, " ") X(MODEL_SPACE_PNT_TOL, 1, " ") X(PARM_SPACE_PNT_TOL, 1, " ") \
  X(ISO_PARM_TOL, 1, " ") X(CONVERGE_TOL, 1, " ") X(KNOT_TOL, 1, " ") X(INTERSECT_TOL, 1, " ") \
  X(PARALLEL_LINES_TOL, 1, " ") X(ANGLE_TOL, 1, " ") X(PNT_PROJ_TOL, 1, " ") \
  X(COLLINEAR_TOL, 1, " ") X(COPLANAR_TOL, 1, " ") X(NORMAL_MAG_TOL, 1, " ") \
  X(SINGULAR_TOL, 1, " ") X(TANGENT_TOL, 1, " ") X(CURVATURE_TOL, 1, " ") \
  X(DERIVATIVE_TOL, 1, " ") X(EXACT, 1, " ") X(APPROX, 1, " ") \
  X(INVALID_TF, 1, " The %s type form is invalid.  This was detected doing the following:\n%s\n")

// ROWS is the bare name of a list macro; it is expanded only where it is followed by its argument,
// so one list can be run three times: as enumerators, as texts and as name records. ROW_COUNT
// comes after the last enumerator and so equals the number of rows. The arrays are static, and the
// set points at them instead of copying. In C++ a const object at namespace scope is itself local
// to its file unless an extern declaration comes before it, so a new set needs such a declaration
// to be used elsewhere.
#define DEFINE_SET(var, tag, number, setname, ROWS)                       \
  namespace tag { enum { ROWS(ROW_ENUM) ROW_COUNT }; }                     \
  static const char *const tag##_texts[] = { ROWS(ROW_TEXT) };             \
  static const MSG_NAME tag##_names[] = {                                  \
    ROWS(TAG_NAME_##tag) };                                                \
  const MSG_SET var = {(int16_t)(number), (int16_t)tag::ROW_COUNT, setname, \
                       tag##_texts, tag##_names};

// A list hands its row macro just the name, class and text, with no word of which set it is being
// run for. The name records are built outside the namespace, so their enumerators need the
// qualifier, and there is one macro per tag to supply it. DEFINE_SET finds it by pasting the tag
// onto TAG_NAME_, so the part after the underscore must be spelt exactly like the tag, and a new
// set needs a line of its own here.
#define TAG_NAME_gdx(name, exc, text) {#name, exc, gdx::ROW_##name},
#define TAG_NAME_gdb(name, exc, text) {#name, exc, gdb::ROW_##name},
#define TAG_NAME_gcc(name, exc, text) {#name, exc, gcc::ROW_##name},
#define TAG_NAME_gcr(name, exc, text) {#name, exc, gcr::ROW_##name},
// GMP has rows named after tolerances, such as ZERO_TOL, which code elsewhere uses as values.
// Operands of # and ## are not macro-expanded, so the row keeps its spelling as a string and as an
// enumerator even where the name is itself a macro. Passing the name through one more macro level
// would lose that.
#define TAG_NAME_gmp(name, exc, text) {#name, exc, gmp::ROW_##name},

// The tag macros above have to be defined by this point, not where DEFINE_SET is written, since
// they are looked up when it is expanded. The expansion ends with its own semicolon, so none
// follows here. The tag, the set number, the printed name and the list must belong together: the
// compiler would accept the list of another set, and only the checks on the counts below would
// notice.
DEFINE_SET(gdx__gdx_set, gdx, MSGSET_GDX, "GDX", GDX_ROWS)
DEFINE_SET(gdx__gdb_set, gdb, MSGSET_GDB, "GDB", GDB_ROWS)
DEFINE_SET(gdx__gcc_set, gcc, MSGSET_GCC, "GCC", GCC_ROWS)
DEFINE_SET(gdx__gcr_set, gcr, MSGSET_GCR, "GCR", GCR_ROWS)
DEFINE_SET(gdx__gmp_set, gmp, MSGSET_GMP, "GMP", GMP_ROWS)

static_assert(gdx::ROW_COUNT == GDX_MSG_COUNT, "GDX has 76 messages");
// The expected count is written out as a number here, so adding a row to GDB_ROWS stops the build
// until this line is changed too.
static_assert(gdb::ROW_COUNT == 1, "GDB has one message");
// Like the GDB check, this one compares with a plain number. It catches a row added or lost, but
// not two rows that changed places, so the order within the list has to be kept by hand.
static_assert(gcc::ROW_COUNT == 19, "GCC has 19 messages");
// The count comes from the header that gives callers their ids, so a constructor message added on
// one side only does not compile. The last row's number is checked separately below.
static_assert(gcr::ROW_COUNT == GCR_MSG_COUNT, "GCR has 67 messages");
// 9 messages, 58 names and the closing one make 68.
static_assert(gmp::ROW_COUNT == GMP_MSG_COUNT, "GMP has 68 entries");
// Enumerators start at 0 and message numbers at 1, hence the + 1. TOLERANCE is the thirteenth name
// after the nine messages, so its number is 9 + 13 = 22, or 0x16. The mask keeps the low half of
// the id, where the message number is; the upper half holds the set, 0x14 being 20.
static_assert(gmp::ROW_TOLERANCE + 1 == (GMP_TOLERANCE & 0xFFFF), "TOLERANCE is 0x140016");
// EXACT follows directly on the seventeen tolerances, which end at 65, so it is 66, or 0x42.
// Together with the check on ZERO_TOL this fixes how many rows the tolerance block has.
static_assert(gmp::ROW_EXACT + 1 == (GMP_EXACT & 0xFFFF), "EXACT is 0x140042");
// Fixes the start of the tolerance block at 49, or 0x31. If a parameter name were added before it,
// each tolerance would take the id of its neighbour, and code that uses the ids from the header
// would print or look up the wrong name.
static_assert(gmp::ROW_ZERO_TOL + 1 == (GMP_ZERO_TOL & 0xFFFF), "ZERO_TOL is 0x140031");
// The last message must have the number 76, equal to the count. A row inserted earlier in the
// list, with the header left as it was, would push this one to 77 and fail here as well as in the
// count.
static_assert(gdx::ROW_EC_MISSING_PARM + 1 == (GDX_EC_MISSING_PARM & 0xFFFF), "ids in order");
// The same check on the last constructor message, whose number is 67, the count of the set. When a
// row is added at the end, the check should move on to the new last name, so that it goes on
// covering the whole length of the list.
static_assert(gcr::ROW_POLY_SHELL_NUM_POLYGONS + 1 == (GCR_POLY_SHELL_NUM_POLYGONS & 0xFFFF), "ids in order");
