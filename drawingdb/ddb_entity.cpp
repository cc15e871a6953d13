/*
** ddb_entity.cpp -- initial values of the common entity header, the
** current-entity defaults that new records are given, the object
** coordinate system a header's extrusion direction gives, and the mark
** of a block without a second name.
*/
#include <cmath>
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

static void Cross(const double a[3], const double b[3], double out[3])
{
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

/* Normalises v in place; false when it is shorter than tol. */
static bool Unit(double v[3], double tol)
{
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(l >= tol) || !std::isfinite(l)) return false;
  for (int i = 0; i < 3; i++) v[i] /= l;
  return true;
}

int txl_OcsAxes(const double extrusion[3], double tol, double x[3], double y[3], double z[3])
{
  for (int i = 0; i < 3; i++) x[i] = y[i] = z[i] = 0.0;
  x[0] = y[1] = z[2] = 1.0;
  double n[3] = {extrusion[0], extrusion[1], extrusion[2]};
  const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(l > tol) || !std::isfinite(l)) return 0;
  for (int i = 0; i < 3; i++) n[i] /= l;
  static const double kZ[3] = {0.0, 0.0, 1.0}, kY[3] = {0.0, 1.0, 0.0};
  double a[3], b[3];
  Cross(std::fabs(n[0]) >= 1.0 / 64 || std::fabs(n[1]) >= 1.0 / 64 ? kZ : kY, n, a);
  if (!Unit(a, tol)) return 0;
  Cross(n, a, b);
  if (!Unit(b, tol)) return 0;
  for (int i = 0; i < 3; i++) x[i] = a[i], y[i] = b[i], z[i] = n[i];
  return 1;
}

int txl_WantsNoNameMark(const txl_BlockRec *b)
{
  return !b->name2[0] && b->name[0] && b->name[0] != '*';
}

int txl_HasNoNameMark(const txl_BlockRec *b)
{
  const txl_ExtendedData &x = b->p.xdata;
  for (int32_t a = 0; x.apps && a < x.count; a++) {
    const txl_XDataApp &app = x.apps[a];
    if (strncmp(app.name, TXL_SECOND_NAME_APP, sizeof app.name) != 0) continue;
    for (int32_t i = 0; app.items && i < app.count; i++)
      if (app.items[i].kind == TXL_XD_TEXT)
        return !app.items[i].value.text || !app.items[i].value.text[0];
    return 1;
  }
  return 0;
}
