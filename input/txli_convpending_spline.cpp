/*
** txli_convpending_spline.cpp -- placeholders of the SPLINE converter and
** handler until they are built: nothing is made.
*/
#include "input/txli_conv.h"

MSG_ID txli__ConvertSpline(int, MDA_PTR, int, MDA_PTR *) { return 0; }
MSG_ID txli__SetGeomOwner(MDA_PTR, MDA_PTR) { return 0; }
void txli_HandleSpline(MDA_PTR, int32_t *, int32_t *, MSG_ID *status) { *status = 0; }
