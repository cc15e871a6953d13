/*
** oannot_int.h -- the checked readers of the annotation handlers' lists,
** shared with their tests: the arrows of a multi-arrow and the members of
** a composite delta.
*/
#ifndef ZV_OUTPUT_OANNOT_INT_H
#define ZV_OUTPUT_OANNOT_INT_H

#include <cstdint>
#include <vector>

#include "output/txlo_annot.h"

/* The (tip, tail) pairs of a multi-arrow whose geometry part starts at
** the 0-based index geom of data: 4 widened values an arrow.  0, or 10
** when the count does not fit the element or a value is not finite. */
MSG_ID txlo__ReadArrowPairs(const int32_t *data, int32_t geom, std::vector<double> *values);
/* The element pointers listed by a composite delta's word-6 part (a
** count and the 1-based index of the pointers).  0, or 10 when the part,
** the count or the index does not fit the element. */
MSG_ID txlo__ReadMemberList(const int32_t *data, std::vector<int32_t> *members);

#endif
