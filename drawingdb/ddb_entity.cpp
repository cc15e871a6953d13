/*
** ddb_entity.cpp -- initial values of the common entity header and the
** current-entity defaults that new records are given.
*/
#include <cstring>

#include "drawingdb/ddb.h"

txl_EntityHeader txl_EntityDefaults;

void txl_InitEntityHeader(txl_EntityHeader *h)
{
  memset(h, 0, sizeof *h);
  h->ltscale = 1.0;
  h->extrusion[2] = 1.0;
}

void txl_InitDefaultEntityHeader(txl_EntityHeader *h)
{
  txl_InitEntityHeader(h);
  memcpy(h->ltype, "BYLAYER", 8);
  memcpy(h->layer, "0", 2);
  h->colour = 256;
}

/* The names are copied as terminated strings, cut to fit should the
** defaults ever lack their terminator. */
static void CopyName(char *dst, const char *src)
{
  size_t n = strnlen(src, TXL_NAME_LEN - 1);
  memcpy(dst, src, n);
  dst[n] = 0;
}

MSG_ID txl_SetEntityHeaderDefaults(int32_t flags, txl_EntityHeader *h)
{
  (void)flags;
  const txl_EntityHeader *d = &txl_EntityDefaults;
  CopyName(h->ltype, d->ltype);
  CopyName(h->layer, d->layer);
  h->elevation = d->elevation;
  h->thickness = d->thickness;
  h->ltscale = d->ltscale;
  h->colour = d->colour;
  h->paperspace = d->paperspace;
  h->invisible = d->invisible;
  memcpy(h->extrusion, d->extrusion, sizeof h->extrusion);
  h->inblock = d->inblock;
  return 0;
}
