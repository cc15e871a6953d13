/*
** oenv_extents.cpp -- the drawing extents of a chain (the union of the
** extents of every model read, written into the drawing header) and the
** numbered file names of a chain's layer files.
*/
#include "output/txlo_geom_int.h"

#include <cctype>
#include <cstdio>

/* ---- Chain extents --------------------------------------------------------- */
static int32_t txlo__ExtentCount = 0;
static double txlo__ExtMin[2], txlo__ExtMax[2];

void txlo_ResetChainExtents(void)
{
  txlo__ExtentCount = 0;
}

void txlo_NoteChainExtents(void)
{
  const txlo_OutputContext *c = &txlo_Context;
  for (int i = 0; i < 2; i++) {
    if (txlo__ExtentCount == 0 || c->ext_min[i] < txlo__ExtMin[i]) txlo__ExtMin[i] = c->ext_min[i];
    if (txlo__ExtentCount == 0 || c->ext_max[i] > txlo__ExtMax[i]) txlo__ExtMax[i] = c->ext_max[i];
  }
  txlo__ExtentCount++;
}

void txlo_SetHeaderExtents(MSG_ID *status)
{
  *status = 0;
  txl_DrawingHeaderBlock *hb = txl_CurrentDrawingHeader;
  if (!hb || MDA_PTR_IS_NULL(hb->header)) return;
  const double *lo = txlo__ExtentCount ? txlo__ExtMin : txlo_Context.ext_min;
  const double *hi = txlo__ExtentCount ? txlo__ExtMax : txlo_Context.ext_max;
  void *data = nullptr;
  MSG_ID st = mda_LockEntity(MDA_LOCK_WRITE, hb->header, &data);
  if (st) {
    *status = txlo__DbFailure(st);
    return;
  }
  txl_DrawingHeader *h = (txl_DrawingHeader *)data;
  h->extmin[0] = lo[0];
  h->extmin[1] = lo[1];
  h->extmax[0] = hi[0];
  h->extmax[1] = hi[1];
  st = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, hb->header);
  if (st) *status = txlo__DbFailure(st);
}


void txlo_LayerFileName(const char *path, int32_t number, const char *file_type,
                        char out[TXLO_PATH_MAX])
{
  const char *sep = strrchr(path, '/');
  const char *back = strrchr(path, '\\');
  if (!sep || (back && back > sep)) sep = back;
  if (!sep) sep = strrchr(path, ':');
  size_t dir = sep ? (size_t)(sep - path) + 1 : 0;
  char tail[32];
  snprintf(tail, sizeof tail, "%.5s%03d", path + dir, (int)number);
  /* The directory keeps its case; the generated name is lower case. */
  for (char *c = tail; *c; c++) *c = (char)tolower((unsigned char)*c);
  const char *ext = strcmp(file_type, "DWG") == 0 ? ".dwg" : ".dxf";
  snprintf(out, TXLO_PATH_MAX, "%.*s%s%s", (int)(dir < TXLO_PATH_MAX - 40 ? dir : TXLO_PATH_MAX - 40),
           path, tail, ext);
}
