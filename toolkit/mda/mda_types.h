/*
** mda_types.h -- the entity database's basic value types.
**
** Kept apart from mda.h so that the data-definition and block-file modules,
** which the entity database itself stands on, can name pointers and type
** ids without pulling in the whole database interface.
*/
#ifndef ZV_TOOLKIT_MDA_TYPES_H
#define ZV_TOOLKIT_MDA_TYPES_H

#include <cstdint>

/* A message id: (set << 16) | message number; 0 is success. */
typedef int32_t MSG_ID;

/* Database pointer: model in bits 27-31, pointer block in bits 11-26,
** slot in bits 0-10.  Any pointer whose low 27 bits are 0 is null. */
typedef uint32_t MDA_PTR;
#define MDA_NULL_PTR        ((MDA_PTR)0)
#define MDA_PTR_MODEL(p)    ((int)(((MDA_PTR)(p)) >> 27))
#define MDA_PTR_NUMBER(p)   ((int32_t)(((MDA_PTR)(p)) & 0x07FFFFFFu))
#define MDA_PTR_BLOCK(p)    ((int)((((MDA_PTR)(p)) >> 11) & 0xFFFFu))
#define MDA_PTR_SLOT(p)     ((int)(((MDA_PTR)(p)) & 0x7FFu))
#define MDA_PTR_IS_NULL(p)  (MDA_PTR_NUMBER(p) == 0)
#define MDA_MAKE_PTR(model, number) \
  ((MDA_PTR)((((uint32_t)(model)) << 27) | (((uint32_t)(number)) & 0x07FFFFFFu)))

/* Record type id: family in the high half, member in the low half;
** 16000 in both halves means no type. */
typedef uint32_t DTF;
#define DTF_MAKE(family, member) \
  ((DTF)((((uint32_t)(family)) << 16) | (((uint32_t)(member)) & 0xFFFFu)))
#define DTF_FAMILY(d)  ((int16_t)(((DTF)(d)) >> 16))
#define DTF_MEMBER(d)  ((int16_t)(((DTF)(d)) & 0xFFFFu))
#define DTF_NONE       DTF_MAKE(16000, 16000)

#endif
