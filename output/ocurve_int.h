/*
** ocurve_int.h -- what the curve handlers (ellipses, splines, offset
** splines, linear splines, conics) and the offset-spline writer share:
** the element read, the scratch conic of an ellipse, the points of a
** rational conic span, the point-chain POLYLINE and the hand-over of an
** approximation's polylines to the drawing.
*/
#ifndef ZV_SRC_OUTPUT_OCURVE_INT_H
#define ZV_SRC_OUTPUT_OCURVE_INT_H

#include <array>
#include <vector>

#include "output/txlo_geom_int.h"
#include "translator/txl.h"

#define TXLO_NOT_WITHIN_TOL TXLO_ID(32)
#define TXLO_APPROX_FAILED  TXLO_ID(33)

/* Chords of the conic spans and of the geometry library's approximation
** stay within this distance of the curve. */
#define TXLO_CONIC_TOL 0.001

typedef std::vector<std::array<double, 2>> txlo_Points;

/* One element, read and checked: the access library's buffer (valid until
** the next read), the 0-based start of part 2 and the decoded attributes
** with the pen override applied. */
typedef struct txlo_CurveElement {
  const int32_t *data;
  int32_t geom;
  txlo_Attributes attr;
} txlo_CurveElement;

/* Reads the element with the call-site code; part 1 must hold the
** attribute block and part 2 geom_words words.  0 or 10. */
MSG_ID txlo__ReadCurve(int32_t space, int32_t element, int32_t call, int32_t geom_words,
                       txlo_CurveElement *e);
/* The single-precision real at a 0-based index of the data. */
double txlo__CurveReal(const int32_t *data, int32_t index);
/* View scale, then drawing units. */
void txlo__ScaleValues(int32_t n, double *values);
/* 1 when all n values are finite numbers. */
int txlo__AllFinite(int32_t n, const double *values);
/* The kind name of an item type, as the dispatcher reports it. */
const char *txlo__KindName(int32_t itype);

/* An elliptical conic in the scratch geometry model from an ellipse's
** values in drawing units: centre x, y, the two full axis lengths, the
** rotation and the start and end angle (radians).  The longer axis
** becomes the major one.  0, or the geometry library's status with its
** message pending. */
MSG_ID txlo__EllipseConic(const double v[7], MDA_PTR *conic);
/* Angles of the element's ellipse v (from its first axis) as angles of
** the conic txlo__EllipseConic makes of it, whose range starts at start:
** turned with the axes when they were swapped, then moved by whole turns
** to lie past start. */
void txlo__ConicAngles(const double v[7], double start, double angles[2]);

/* The points of a conic span (rational cubic from the element's fourteen
** values, t1 and t2 first, the rest in drawing units), cut to t1..t2 when
** t2 > 0, at TXLO_CONIC_TOL.  0, or 10 when the span cannot give finite
** points (s3 = 0, a weight that is not positive on the kept part, a cut
** outside 0 <= t1 <= t2 <= 1). */
MSG_ID txlo__ConicPoints(const double v[14], txlo_Points *points);

/* POLYLINEs through the points with the element's header, their default
** widths the attribute width, their vertices the attribute width under
** wide lines (else not given): one when the chain has at most
** TXLO_CHAIN_POINTS points, closed when its first and last point agree
** within the point tolerance, else open pieces of that many (each from the
** last point of the one before); each appended to records.  Fewer than two
** points make nothing.  0 or 20 (printed). */
MSG_ID txlo__PointPolyline(const txlo_Attributes *attr, const txlo_Points &points,
                           txlo_Records *records);

/* Approximates a curve of the scratch model (the geometry library's
** default settings) and writes every resulting polyline into the drawing
** through txlo_ApproxPolylineOut, deleting it and freeing the result
** array.  0; 99 after the library's message and TXLO 33 when the
** approximation fails; 20 when the drawing database fails. */
MSG_ID txlo__WriteApproximation(MDA_PTR curve, const txlo_Attributes *attr, int32_t element,
                                int32_t itype, txlo_Records *records);

/* A failure of the geometry library: its pending messages printed, its
** status handed on (the dispatcher adds the "not translated" line). */
MSG_ID txlo__GeometryFailure(MSG_ID st);

/* Deletes a scratch entity (and what it alone refers to); a failure is
** printed as a clean-up error. */
void txlo__DeleteScratch(MDA_PTR entity, int line);

#endif
