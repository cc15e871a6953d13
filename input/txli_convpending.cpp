/*
** txli_convpending.cpp -- placeholders of the curve and surface
** conversion until it is built: nothing is made.
*/
#include "input/txli_conv.h"

MSG_ID txli_ConvertToGeometry(int, MDA_PTR, const double *, int, MDA_PTR *) { return 0; }
MSG_ID txli__OcsMatrix(const double *, double matrix[12])
{
  for (int i = 0; i < 12; i++) matrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
  return 0;
}
