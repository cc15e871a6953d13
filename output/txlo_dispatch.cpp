/*
** txlo_dispatch.cpp -- the element dispatch: one drafting element is
** routed by its item type to the output handler of that type, its records
** are handed to the block under construction, and the handler's status
** becomes the element-level failure policy (report and go on, or report
** and end the model).
*/
#include "output/txlo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/zvacc1/zvacc1.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

#define TXLO_ACCESS_FAILED   TXLO_ID(26)
#define TXLO_DATABASE_FAILED TXLO_ID(27)
#define TXLO_UNKNOWN_FAILURE TXLO_ID(28)
#define TXLO_UNSUPPORTED     TXLO_ID(30)

/* Index of the kinds that have no name (slots 53..68 stay empty). */
#define TXLO_NONAME  53
#define TXLO_UNKNOWN 45

#define H TXLO_ROUTE_HANDLER
#define U TXLO_ROUTE_UNSUPPORTED
#define S TXLO_ROUTE_SILENT

/* Ascending by item type.  A null handler is a kind whose output is not
** part of this build: it is reported like an unsupported type. */
static txlo_Route txlo__Routes[] = {
  {-1, S, TXLO_UNKNOWN, 0, nullptr},
  {100, H, 0, TXLO_IF_POINTS, nullptr},     /* txlo_OutPoint */
  {110, H, 1, TXLO_IF_POINTS, nullptr},     /* txlo_OutPoint */
  {120, H, 2, TXLO_IF_POINTS, nullptr},     /* txlo_OutPoint */
  {130, U, TXLO_NONAME, 0, nullptr},
  {150, U, 3, 0, nullptr},
  {200, H, 4, 0, nullptr},                  /* txlo_OutLine */
  {210, H, 5, 0, nullptr},                  /* txlo_OutMultiline */
  {300, H, 6, 0, nullptr},                  /* txlo_OutCircle */
  {400, H, 7, 0, nullptr},                  /* txlo_OutEllipse */
  {500, H, 50, 0, nullptr},                 /* txlo_OutSpline */
  {510, H, 8, 0, nullptr},                  /* txlo_OutOffsetSpline */
  {520, U, 46, 0, nullptr},
  {530, U, 47, 0, nullptr},
  {540, H, 9, 0, nullptr},                  /* txlo_OutLinearSpline */
  {550, H, 51, 0, nullptr},                 /* txlo_OutConic */
  {950, U, 10, 0, nullptr},
  {960, U, 11, 0, nullptr},
  {961, U, TXLO_NONAME, 0, nullptr},
  {1000, S, 12, 0, nullptr},
  {1050, H, 13, 0, nullptr},                /* txlo_OutDitto */
  {1060, H, 14, 0, nullptr},                /* txlo_OutSymbol */
  {1080, S, 15, 0, nullptr},
  {1100, H, 16, 0, nullptr},                /* txlo_OutUserAttribute */
  {1110, U, 17, 0, nullptr},
  {1200, H, 18, 0, nullptr},                /* txlo_OutDot */
  {1210, H, 19, 0, nullptr},                /* txlo_OutRectangle */
  {1220, H, 20, 0, nullptr},                /* txlo_OutTriangle */
  {1230, H, 21, 0, nullptr},                /* txlo_OutRivet */
  {1240, H, 22, 0, nullptr},                /* txlo_OutSectionArrow */
  {1300, H, 23, 0, nullptr},                /* txlo_OutDimension ... */
  {1301, H, 24, 0, nullptr},
  {1302, H, 25, 0, nullptr},
  {1303, H, 26, 0, nullptr},
  {1304, H, 27, 0, nullptr},
  {1305, H, 28, 0, nullptr},
  {1306, H, 29, 0, nullptr},
  {1307, H, 30, 0, nullptr},
  {1308, U, 31, 0, nullptr},
  {1309, H, 32, 0, nullptr},
  {1310, H, 33, 0, nullptr},
  {1311, H, 34, 0, nullptr},
  {1325, H, TXLO_NONAME, 0, nullptr},
  {1326, H, TXLO_NONAME, 0, nullptr},
  {1327, H, TXLO_NONAME, 0, nullptr},       /* ... txlo_OutDimension */
  {1400, H, 35, 0, nullptr},                /* txlo_OutText */
  {1404, H, TXLO_NONAME, 0, nullptr},       /* txlo_OutTextVariant */
  {1500, H, 36, 0, nullptr},                /* txlo_OutArrow */
  {1501, H, TXLO_NONAME, 0, nullptr},       /* txlo_OutArrow */
  {1502, H, 52, 0, nullptr},                /* txlo_OutMultiArrow */
  {1510, H, 37, 0, nullptr},                /* txlo_OutDelta */
  {1511, H, TXLO_NONAME, 0, nullptr},       /* txlo_OutCompositeDelta */
  {1520, H, 38, 0, nullptr},                /* txlo_OutBalloon */
  {1521, H, TXLO_NONAME, 0, nullptr},       /* txlo_OutBalloon */
  {1530, H, 39, 0, nullptr},                /* txlo_OutTextline */
  {1540, H, 40, TXLO_IF_ANNOTATION, nullptr},  /* txlo_OutAnnotationLine */
  {1550, H, 41, TXLO_IF_ANNOTATION, nullptr},  /* txlo_OutAnnotationArc */
  {1560, H, 49, TXLO_IF_ANNOTATION, nullptr},  /* txlo_OutText */
  {1570, U, TXLO_NONAME, 0, nullptr},
  {1600, H, 48, TXLO_IF_FILL, nullptr},     /* txlo_OutAreaFill */
  {1601, U, TXLO_NONAME, 0, nullptr},
  {1700, U, TXLO_NONAME, 0, nullptr},
  {1710, U, TXLO_NONAME, 0, nullptr},
  {1720, U, TXLO_NONAME, 0, nullptr},
};

#undef H
#undef U
#undef S

static const txlo_Route txlo__UnknownRoute = {0, TXLO_ROUTE_UNSUPPORTED, TXLO_UNKNOWN, 0, nullptr};

static txlo_Route *txlo__Find(int32_t itype)
{
  txlo_Route *end = txlo__Routes + sizeof txlo__Routes / sizeof txlo__Routes[0];
  txlo_Route *r = std::lower_bound(txlo__Routes, end, itype,
                                   [](const txlo_Route &a, int32_t t) { return a.itype < t; });
  return r != end && r->itype == itype ? r : nullptr;
}

const txlo_Route *txlo_FindRoute(int32_t itype)
{
  const txlo_Route *r = txlo__Find(itype);
  return r ? r : &txlo__UnknownRoute;
}

txlo_ElementHandler txlo_SetHandler(int32_t itype, txlo_ElementHandler handler)
{
  txlo_Route *r = txlo__Find(itype);
  if (!r || r->kind != TXLO_ROUTE_HANDLER) return nullptr;
  txlo_ElementHandler old = r->handler;
  r->handler = handler;
  return old;
}

static int txlo__ConditionOn(int32_t condition)
{
  switch (condition) {
  case TXLO_IF_POINTS: return txl_Options.points != 0;
  case TXLO_IF_ANNOTATION: return txlo_Context.annotation_mode != 0;
  case TXLO_IF_FILL: return txl_Options.fill != 0;
  default: return 1;
  }
}

/* Item types whose records never go into the current block. */
static int txlo__KeptOutOfBlock(int32_t itype)
{
  return itype > 1600 || itype == 150 || itype == 950 || itype == 960 || itype == 1080 ||
         itype == 1100 || itype == 1110;
}

void txlo_DispatchElement(int32_t *space, int32_t *element, MSG_ID *status)
{
  txlo_Records records = {0, 0, nullptr};
  *status = 0;
  int32_t itype = ZV_biityp(*space, *element);
  const char *noshow = txl_Options.noshow ? txl_Options.noshow : "NO";
  if ((noshow[0] == 'N' || noshow[0] == 'n') && ZV_bisho(*space, *element) == 0) return;

  const txlo_Route *route = txlo_FindRoute(itype);
  if (route->kind == TXLO_ROUTE_SILENT) return;
  if (route->kind == TXLO_ROUTE_HANDLER && !txlo__ConditionOn(route->condition)) return;
  const char *name = txlo_KindNames[route->name_index];
  /* An element of a view or of the model level itself (not a block's). */
  if (!txlo_InBlock && txlo_Context.current_block == MDA_NULL_PTR) txlo_Context.due++;
  if (route->kind == TXLO_ROUTE_UNSUPPORTED || !route->handler) {
    msg_Print(0, TXLO_UNSUPPORTED, (int)*element, (int)itype, name);
    return;
  }

  txlo_ClearAccessNote();
  route->handler(space, element, &records, status);
  if (*status == 0 && txlo_Context.current_block != MDA_NULL_PTR && records.count > 0 &&
      !txlo__KeptOutOfBlock(itype))
    txlo_AddToCurrentBlock(&records, status);
  txlo_FreeRecords(&records);

  switch (*status) {
  case 0:
    txlo_Context.translated++;
    break;
  case TXLO_ST_ACCESS: {
    /* The reader's note, when it left one, as a line of its own. */
    char reason[256] = "";
    if (txlo_AccessNote()[0]) snprintf(reason, sizeof reason, "Reason - %s.\n", txlo_AccessNote());
    msg_IssuePrint(MSG_F_DISCARD, TXLO_ACCESS_FAILED, MSG_ERROR, (int)*element, (int)itype, name,
                   reason);
    *status = 0;
    break;
  }
  case TXLO_ST_DATABASE:
    msg_IssuePrint(MSG_F_DISCARD, TXLO_DATABASE_FAILED, MSG_ERROR, (int)*element, (int)itype, name);
    break;
  case TXLO_ST_DROPPED:
    *status = 0;
    break;
  default:
    msg_IssuePrint(MSG_F_DISCARD, TXLO_UNKNOWN_FAILURE, MSG_ERROR, (int)*element, (int)itype, name);
    *status = 0;
    break;
  }
}
