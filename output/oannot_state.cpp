/*
** oannot_state.cpp -- the state that dimensions, symbols and dittos share
** with the annotation builders (current insert, attribute block, the
** dimension in hand) and the nesting guard of composite elements.
**
** The definitions are weak: the block handlers (dimensions, symbols,
** dittos) define the same state and guard where they are built, and theirs
** are the ones linked then.
*/
#include "output/txlo_annot.h"

#include "output/txlo_geom.h"
#include "translator/txl.h"

[[gnu::weak]] MDA_PTR txlo_CurrentInsert = MDA_NULL_PTR;
[[gnu::weak]] MDA_PTR txlo_AttributeBlock = MDA_NULL_PTR;
[[gnu::weak]] int32_t txlo_LinearDimension = 0;
[[gnu::weak]] int32_t txlo_DimensionLayout = 0;

#define TXLO_NESTED TXLO_ID(46)

/* The composites being translated, outermost first. */
static int32_t txlo__Composites[TXLO_MAX_BLOCK_DEPTH];
static int32_t txlo__CompositeDepth = 0;

[[gnu::weak]] MSG_ID txlo_EnterComposite(int32_t element, int32_t itype)
{
  bool again = false;
  for (int32_t i = 0; i < txlo__CompositeDepth; i++) again = again || txlo__Composites[i] == element;
  if (again || txlo__CompositeDepth >= TXLO_MAX_BLOCK_DEPTH) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_NESTED, MSG_ERROR, (int)TXLO_MAX_BLOCK_DEPTH, (int)element,
                   (int)itype, txlo_KindNames[txlo_FindRoute(itype)->name_index]);
    return TXLO_ST_DROPPED;
  }
  txlo__Composites[txlo__CompositeDepth++] = element;
  return 0;
}

[[gnu::weak]] void txlo_LeaveComposite(void)
{
  if (txlo__CompositeDepth > 0) txlo__CompositeDepth--;
}
