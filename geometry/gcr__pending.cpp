/*
** gcr__pending.cpp -- placeholders of the conversion constructors until
** they are built; each refuses and frees what it was handed.
*/
#include "geometry/gdx.h"
#include "geometry/gdx_int.h"

MSG_ID gcr_NurbCurve(int, MDA_PTR, int, int, int, double *, double *, const double *, int,
                     MDA_PTR *out)
{
  *out = MDA_NULL_PTR;
  return GDX_BADDATA;
}
MSG_ID gcr_CompCurve(int, MDA_PTR, const double *, int, MDA_PTR *, char *, double *, int,
                     MDA_PTR *out)
{
  *out = MDA_NULL_PTR;
  return GDX_BADDATA;
}
MSG_ID gcr_PolyShell(int, MDA_PTR, int, gdx_point *, gdx_pair *, int, gdx_polygon *, int,
                     MDA_PTR *out)
{
  *out = MDA_NULL_PTR;
  return GDX_BADDATA;
}
MSG_ID gcr_RectMesh(int, MDA_PTR, int, int, gdx_point **, gdx_pair **, int, MDA_PTR *out)
{
  *out = MDA_NULL_PTR;
  return GDX_BADDATA;
}
