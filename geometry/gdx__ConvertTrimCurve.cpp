/*
** gdx__ConvertTrimCurve.cpp -- a plain curve of the base's kind for a piece
** of a base curve.
**
** The per-kind pieces come with the conversion layer (sub-curves, joins,
** reversal), which is not in this build yet: the conversion answers
** ENTITYNOTSUPPORTED with its message, and nothing is made.
*/
#include "geometry/gdx_int.h"

MSG_ID gdx__ConvertTrimCurve(int, MDA_PTR, double, double, int, int, void *) {
  return gdx__Error(GDX_ENTITYNOTSUPPORTED);
}
