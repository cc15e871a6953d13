/*
** txl_units.cpp -- the unit-factor table, scaling by it, and the tolerance
** comparison of value arrays.
*/
#include <cmath>

#include "translator/txl.h"

double txl_UnitTable[TXL_UNIT_COUNT][TXL_UNIT_COUNT];
int32_t txl_SourceUnit = TXL_UNIT_INCH;
int32_t txl_TargetUnit = TXL_UNIT_INCH;

/* Length of each unit code in millimetres; 0 marks "no unit".  Every
** factor is the ratio of two exact lengths, so a round trip s -> t -> s
** comes back to 1 within rounding. */
static const double txl__unit_mm[TXL_UNIT_COUNT] = {
  0.0,                 /* 0  none */
  25.4e-6,             /* 1  millionth of an inch */
  25.4e-4,             /* 2  ten-thousandth of an inch */
  25.4e-3,             /* 3  mil */
  25.4,                /* 4  inch */
  25.4 * 12.0,         /* 5  foot */
  25.4 * 36.0,         /* 6  yard */
  25.4 * 63360.0,      /* 7  mile */
  1e-5,                /* 8  hundred-thousandth of a millimetre */
  1e-3,                /* 9  thousandth of a millimetre */
  1.0,                 /* 10 millimetre */
  10.0,                /* 11 centimetre */
  1000.0,              /* 12 metre */
  1e6,                 /* 13 kilometre */
  0.0,                 /* 14 none */
};

void txlo_InitUnitTable(MSG_ID *status)
{
  *status = 0;
  for (int s = 0; s < TXL_UNIT_COUNT; s++) {
    for (int t = 0; t < TXL_UNIT_COUNT; t++) {
      double from = txl__unit_mm[s], to = txl__unit_mm[t];
      txl_UnitTable[s][t] = (from == 0.0 || to == 0.0) ? 1.0 : from / to;
    }
  }
}

void txl_ScaleToUnits(int32_t n, double *values)
{
  if (txl_SourceUnit < 0 || txl_SourceUnit >= TXL_UNIT_COUNT ||
      txl_TargetUnit < 0 || txl_TargetUnit >= TXL_UNIT_COUNT)
    return;
  double f = txl_UnitTable[txl_SourceUnit][txl_TargetUnit];
  for (int32_t i = 0; i < n; i++) values[i] *= f;
}

int txl_DiffersBeyondTol(double tol, int32_t n, const double *a, const double *b)
{
  for (int32_t i = 0; i < n; i++)
    if (std::fabs(a[i] - b[i]) > tol) return 1;
  return 0;
}
