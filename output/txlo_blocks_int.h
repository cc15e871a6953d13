/*
** txlo_blocks_int.h -- helpers the block-building handlers share inside
** the output direction: placements of symbols and dittos, the user
** attributes of an element, and the warning of a cut value.
*/
#ifndef ZV_OUTPUT_TXLO_BLOCKS_INT_H
#define ZV_OUTPUT_TXLO_BLOCKS_INT_H

#include "output/txlo_blocks.h"

/* Placement of a symbol or ditto, in output units and degrees. */
struct txlo__Placement {
  double point[3];
  double rotation;
  double scale;
  int32_t mirror;
};

/* The six placement words at 0-based index at: x, y, rotation (radians),
** scale, a word, mirror flag; a ditto's scale takes the view scale too.
** 0, or 10 when a value is not finite. */
MSG_ID txlo__ReadPlacement(const int32_t *data, int32_t at, int ditto, txlo__Placement *p);
/* A new INSERT placed (point, rotation, scales, mirror, one copy), given
** its attribute array and handed to the drawing and the records list;
** *insert its pointer.  0, or the failure also set in *status (r is freed
** when it could not be handed over). */
MSG_ID txlo__PublishInsert(txl_InsertRec *r, const txlo__Placement *p, txlo_Records *records,
                           MDA_PTR *insert, MSG_ID *status);
/* The user attributes of an element through the dispatcher; a list that
** cannot be read is reported (TXLO 36) and only the attributes are lost. */
void txlo__OutAttributes(int32_t space, int32_t element, int32_t itype, const char *kind,
                         int32_t code, MSG_ID *status);
/* TXLO 45 at level warning: what was cut, and the element. */
void txlo__ReportCut(const char *what, int32_t element, int32_t itype);
/* Group 1 of a DIMENSION: the captured dimension text (then freed), else
** "<> ". */
void txlo__DimensionText(txl_DimensionRec *rec);
/* The LINE records of one hatch line (view-scaled here), solid, or cut
** into dashes when dashed and dash + gap is positive; made-records list. */
void txlo__HatchLine(const double start[2], const double end[2], int dashed, double dash,
                     double gap, MSG_ID *status);
/* The detail blocks of the model in hand are forgotten (a new model). */
void txlo__ForgetDetails(void);

#endif
