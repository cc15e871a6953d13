/*
** txli_convvert.h -- what the polyline and mesh converters share: one
** POLYLINE and its VERTEX records copied into a plain work array, so that
** no record stays locked while the geometry is built, and the release of
** the blocks a converter still owns.
*/
#ifndef ZV_INPUT_TXLI_CONVVERT_H
#define ZV_INPUT_TXLI_CONVVERT_H

#include <cstdint>
#include <vector>

#include "input/txli_conv.h"

/* VERTEX flag bits the converters read. */
#define TXLI_VTX_FRAME   16   /* frame control point of a spline fit */
#define TXLI_VTX_MESH    64   /* polygon-mesh vertex (with 128: a point) */
#define TXLI_VTX_PFACE   128  /* polyface vertex (without 64: a face) */

typedef struct txli__PolyVertex {
  double point[3];   /* 10, 20, 30 */
  double bulge;      /* 42 */
  int32_t flags;     /* 70 */
  int32_t face[4];   /* 71 .. 74 */
} txli__PolyVertex;

typedef struct txli__PolyData {
  MDA_PTR owner;          /* the POLYLINE's owner: every new entity's */
  int32_t closed;         /* 70 bit 1 */
  int32_t closed_n;       /* 70 bit 32 */
  int32_t m_count;        /* 71 */
  int32_t n_count;        /* 72 */
  int32_t fit;            /* fit kind: 2, 3, or 0 */
  double extrusion[3];    /* 210, 220, 230 */
  int32_t count;          /* vertices in v */
  txli__PolyVertex *v;    /* malloc'd work array, file order */
} txli__PolyData;

/* Copies the polyline and its vertices, each record locked only while it
** is read.  A vertex list that does not hold what it claims (a count below
** zero or beyond its block, an entry that is no VERTEX record) is refused
** with TXLI_TOO_FEW_VERTICES, printed at once; a work array that cannot be
** had with TXLI_NO_WORK_ARRAY, likewise; lock failures return their
** status.  On failure nothing is held. */
MSG_ID txli__ReadPolyline(MDA_PTR record, txli__PolyData *pd);
void txli__FreePolyline(txli__PolyData *pd);
/* The points of the frame control vertices (flag 16), in file order. */
std::vector<const double *> txli__FramePoints(const txli__PolyData &pd);

/* The converters' two own messages, at level error, printed at once. */
MSG_ID txli__TooFewVertices(void);
MSG_ID txli__NoWorkArray(void);

/* An independent block of count x size bytes (zeroed), or the failure: a
** size beyond the block allocator's reach is TXLI_NO_WORK_ARRAY. */
MSG_ID txli__AllocBlock(size_t count, size_t size, void *holder);
/* Frees an independent block the converter still owns (null is nothing);
** a failure is issued as the toolkit's CLEANUP_ERR and returned. */
MSG_ID txli__FreeBlock(void *block, int line);
/* Deletes a geometry entity made on the way to a failure; CLEANUP_ERR as
** above. */
MSG_ID txli__DropEntity(MDA_PTR entity, int line);

/* Uniform knots of n control points of degree p (n + p + 1 values, range
** [0, n - p]): clamped, or periodic (i - p). */
void txli__UniformKnots(int n, int p, int periodic, double *knots);

#endif
