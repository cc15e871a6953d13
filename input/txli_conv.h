/*
** txli_conv.h -- the workers of the curve and surface conversion
** (txli_ConvertToGeometry), shared by its source files and its tests.
** Every converter takes (flags, record, geometry model, out pointer),
** locks the record only while it reads it and answers 0 or a message id.
** A converter is reached through the dispatch of its record class, which
** vouches for the record's layout.  A failed unlock or release during
** clean-up is KTV CLEANUP_ERR at level error naming the source file
** (txli_convert.cpp, txli_convsingle.cpp, ...) and line, and that id is
** returned.
*/
#ifndef ZV_INPUT_TXLI_CONV_H
#define ZV_INPUT_TXLI_CONV_H

#include "input/txli.h"
#include "toolkit/mda/mda_types.h"

typedef MSG_ID (*txli__Converter)(int flags, MDA_PTR record, int model, MDA_PTR *out);

/* Single entities.  LINE keeps its world points; POINT, CIRCLE and ARC
** go through the object coordinate system; ELLIPSE is placed by the
** frame of its major axis (x) and extrusion (z), made a rotation even
** when the file's axis and extrusion are not quite perpendicular (y is
** z x x normalised, z rebuilt as x x y; a zero extrusion counts as
** (0, 0, 1), one along the axis takes the arbitrary-axis perpendicular);
** 3DFACE is one quadrilateral of its corners with parms (0, 0). */
MSG_ID txli__ConvertLine(int flags, MDA_PTR record, int model, MDA_PTR *out);
MSG_ID txli__ConvertPoint(int flags, MDA_PTR record, int model, MDA_PTR *out);
MSG_ID txli__ConvertCircle(int flags, MDA_PTR record, int model, MDA_PTR *out);
MSG_ID txli__ConvertArc(int flags, MDA_PTR record, int model, MDA_PTR *out);
MSG_ID txli__ConvertEllipse(int flags, MDA_PTR record, int model, MDA_PTR *out);
MSG_ID txli__Convert3DFace(int flags, MDA_PTR record, int model, MDA_PTR *out);

/* The polyline family and SPLINE. */
MSG_ID txli__ConvertPolyline2D(int flags, MDA_PTR record, int model, MDA_PTR *out);
MSG_ID txli__ConvertPolyline3D(int flags, MDA_PTR record, int model, MDA_PTR *out);
MSG_ID txli__ConvertSplineFitPolyline(int flags, MDA_PTR record, int model, MDA_PTR *out);
MSG_ID txli__ConvertPolygonMesh(int flags, MDA_PTR record, int model, MDA_PTR *out);
MSG_ID txli__ConvertPolyfaceMesh(int flags, MDA_PTR record, int model, MDA_PTR *out);
MSG_ID txli__ConvertSmoothMesh(int flags, MDA_PTR record, int model, MDA_PTR *out);
MSG_ID txli__ConvertBezierMesh(int flags, MDA_PTR record, int model, MDA_PTR *out);
MSG_ID txli__ConvertSpline(int flags, MDA_PTR record, int model, MDA_PTR *out);

/* A non-zero thickness as an extruded surface over the entity's curve.
** Decisions: the surface runs along the unit extrusion direction (a zero
** one counts as (0, 0, 1)) for the thickness's length, the other way for
** a negative thickness, so the surface is always bounded; a base that is
** not a curve (a 3DFACE's shell) is the result as it is, and so is the
** curve of a record whose thickness is 0 after all; when the surface
** cannot be made its base curve is deleted again. */
MSG_ID txli__ExtrudeByThickness(int flags, MDA_PTR record, int model, MDA_PTR *out);

/* The object coordinate system of an extrusion direction: columns a, b,
** n of the 3 x 4 matrix (rows of rotation and translation), translation
** zero; the identity for a direction not longer than MODEL_SPACE_PNT_TOL
** or not finite.  Always 0. */
MSG_ID txli__OcsMatrix(const double extrusion[3], double matrix[12]);
/* Start into [0, 2 pi), end into (start - tol, start + 2 pi + tol]; an end
** within tol of the start makes a full circle.  Whole turns go in one
** step, so any finite angle is cheap.  Angles that are not finite are
** left as they are (the arc constructor refuses them).  Always 0. */
MSG_ID txli__NormalizeArcAngles(double *start, double *end, double tol);
/* The lengths of the three columns of the matrix's 3 x 3 part.  Always 0. */
MSG_ID txli__MatrixScales(const double matrix[12], double *sx, double *sy, double *sz);
/* The ellipse an arc becomes under a matrix that scales unevenly, in the
** arc's model with the arc's owner.  It goes through the points the
** matrix takes the arc's points to, whatever the matrix and the arc's own
** placement: its semi-axes are the images of the radius made
** perpendicular, its placement a rotation whose translation is the image
** of the centre (centre (0, 0), depth 0), its parameters the arc's angles
** less the turn that made the axes perpendicular.  The arc is left as it
** is. */
MSG_ID txli__ArcToEllipse(int flags, MDA_PTR arc, const double matrix[12], MDA_PTR *out);

/* The polyline and mesh converters decide, where the file leaves them a
** choice:
**  - A record the converter cannot read soundly is refused with
**    TXLI_TOO_FEW_VERTICES (level error, printed at once) and nothing is
**    made: a vertex count below zero or beyond the vertex block, an entry
**    of the list that is no VERTEX record, a 2-D polyline of fewer than
**    two vertices, a spline-fit polyline of fewer than two frame points
**    (flag 16), a mesh whose M or N is below 1 or whose M x N (counted in
**    64 bits) exceeds its vertices (polygon mesh) or its frame points
**    (smoothed and Bezier meshes), a polygon-mesh row with fewer than N
**    mesh vertices (flag 64: its missing places would be left unset), a
**    smoothed mesh with fewer than p + 1 rows or columns in a direction
**    that is not closed (no span to evaluate), and a polyface face whose
**    index magnitude exceeds the mesh's points.
**  - A work array that cannot be had, or a net of more than 2^26 points,
**    is TXLI_NO_WORK_ARRAY (level error, printed at once).
**  - A closed spline-fit polyline has c + p control points (the first p
**    frame points again behind the last) over periodic knots, so that the
**    curve ends where it starts after one round of c spans.
**  - Degrees outside 0 .. 30 (fit kinds of a bad record, Bezier meshes of
**    more than 31 rows or columns) are handed to the geometry constructors
**    without arrays sized by them; the constructors refuse them.
**  - Segments of a 2-D polyline made before a failure are deleted; the
**    polyface arrays are counted first and made once at their sizes. */
/* A bulge's arc centre (z the first point's) from the bulge b and the
** points p1, p2 of its chord; b not zero. */
void txli__BulgeCenter(double bulge, const double p1[3], const double p2[3], double centre[3]);
/* The arc from start to end about centre (counter-clockwise), placed by
** the object coordinate system matrix, owned by owner. */
MSG_ID txli__BulgeArc(int flags, const double centre[3], const double start[2],
                      const double end[2], const double ocs[12], MDA_PTR owner, int model,
                      MDA_PTR *out);
/* Owner of a geometry entity set; the entity is unlocked marked modified. */
MSG_ID txli__SetGeomOwner(MDA_PTR geom, MDA_PTR owner);

#endif
