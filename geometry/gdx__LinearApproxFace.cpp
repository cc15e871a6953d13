/*
** gdx__LinearApproxFace.cpp -- linear approximation of one face: the face
** as a temporary curve bounded surface, approximated and deleted.
**
** The conversion of faces is not in this build yet: a face answers
** ENTITYNOTSUPPORTED with its message, and nothing is made.
*/
#include "geometry/gdx_int.h"

MSG_ID gdx__LinearApproxFace(int, const gdx_lin_approx_opts *, MDA_PTR, int, int, int *count,
                             gdx_lin_result **results) {
  *count = 0;
  *results = nullptr;
  return gdx__Error(GDX_ENTITYNOTSUPPORTED);
}
