/*
** ddb_header.cpp -- the drawing header record's defaults.
*/
#include <cstring>

#include "drawingdb/ddb.h"

txl_DrawingHeaderBlock *txl_CurrentDrawingHeader = nullptr;

const char *txl_AcadVersionText(int32_t version)
{
  if (version == 10) return "AC1006";
  if (version == 12) return "AC1009";
  return "AC1012";
}

/* Text defaults are copied with their terminator; the sizes in the field
** list are checked against the defaults at compile time. */
#define SET_TEXT(field, text) \
  do { \
    static_assert(sizeof(text) <= sizeof(field), "default text too long"); \
    memcpy(field, text, sizeof(text)); \
  } while (0)

MSG_ID txl_InitDrawingHeader(int32_t flags, txl_DrawingHeader *h)
{
  (void)flags;
#define TXL_HDR_I(n, v)         h->n = (v);
#define TXL_HDR_D(n, v)         h->n = (v);
#define TXL_HDR_P2(n, x, y)     h->n[0] = (x); h->n[1] = (y);
#define TXL_HDR_P3(n, x, y, z)  h->n[0] = (x); h->n[1] = (y); h->n[2] = (z);
#define TXL_HDR_T(n, len, t)    SET_TEXT(h->n, t);
#define TXL_HDR_DATE(n)         h->n.day = 0; h->n.fraction = 0;
#include "drawingdb/ddb_header_fields.h"
#undef TXL_HDR_I
#undef TXL_HDR_D
#undef TXL_HDR_P2
#undef TXL_HDR_P3
#undef TXL_HDR_T
#undef TXL_HDR_DATE
  int32_t version = txl_CurrentDrawingHeader ? txl_CurrentDrawingHeader->version : 13;
  const char *acadver = txl_AcadVersionText(version);
  memcpy(h->acadver, acadver, strlen(acadver) + 1);
  return 0;
}
