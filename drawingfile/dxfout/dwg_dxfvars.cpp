/*
** dwg_dxfvars.cpp -- header variables of a DXF file: a group 9 with the
** variable's name, then its value's groups; and the number format the
** real writers follow.
*/
#include "drawingfile/dxfout/dwg_dxfout_int.h"

int16_t dwg_DxfWriteTextVar(dwg_Slot slot, const char *name, int16_t code, const char *text)
{
  return dwg_DxfWriteGroup(slot, 9, name) && dwg_DxfWriteGroup(slot, code, text);
}

int16_t dwg_DxfWriteShortVar(dwg_Slot slot, const char *name, int16_t code, int16_t value)
{
  return dwg_DxfWriteGroup(slot, 9, name) && dwg_DxfWriteShortGroup(slot, code, value);
}

int16_t dwg_DxfWriteFlagVar(dwg_Slot slot, const char *name, int16_t value)
{
  return dwg_DxfWriteShortVar(slot, name, 70, value);
}

int16_t dwg_DxfWriteDoubleVar(dwg_Slot slot, const char *name, const double *value)
{
  return dwg_DxfWriteGroup(slot, 9, name) && dwg_DxfWriteDoubleGroup(slot, 40, value);
}

int16_t dwg_DxfWriteAngleVar(dwg_Slot slot, const char *name, const double *radians)
{
  return dwg_DxfWriteGroup(slot, 9, name) && dwg_DxfWriteAngleGroup(slot, 50, radians);
}

/* n coordinates at code, code + 10 ... */
static int16_t dwg__DxfCoords(dwg_Slot slot, int16_t code, const double *p, int n)
{
  for (int i = 0; i < n; i++)
    if (!dwg_DxfWriteDoubleGroup(slot, (int16_t)(code + 10 * i), &p[i])) return 0;
  return 1;
}

int16_t dwg_DxfWritePoint2dVar(dwg_Slot slot, const char *name, int16_t code, const double *p)
{
  return dwg_DxfWriteGroup(slot, 9, name) && dwg__DxfCoords(slot, code, p, 2);
}

int16_t dwg_DxfWritePoint3dVar(dwg_Slot slot, const char *name, int16_t code, const double *p)
{
  return dwg_DxfWriteGroup(slot, 9, name) && dwg__DxfCoords(slot, code, p, 3);
}

int16_t dwg_DxfWriteFullPoint3dVar(dwg_Slot slot, const char *name, int16_t code,
                                   const double *p)
{
  return dwg_DxfWriteGroup(slot, 9, name) && dwg_DxfWriteFullPoint3d(slot, code, p);
}

int16_t dwg_DxfWriteDateVar(dwg_Slot slot, const char *name, const int32_t *date,
                            int16_t selector)
{
  /* The day number and its fraction: 1.1574074074074074e-8 is 1/86400000. */
  double value = (double)date[1] * 1.1574074074074074e-8 + (double)date[0];
  if (!dwg_DxfWriteGroup(slot, 9, name)) return 0;
  if (dwg_DxfIsBinary(slot)) return dwg_DxfWriteDoubleGroup(slot, 40, &value);
  char text[64];
  snprintf(text, sizeof text, selector == 9 ? "%.9f" : "%.10f", value);
  return dwg_DxfWriteGroup(slot, 40, text);
}

void dwg_DxfSetNumberFormat(int16_t negative_zero, int16_t places, int16_t always_z)
{
  if (!dwg_State) return;
  dwg_DxfNumberFormat *f = &dwg_State->dxf_number;
  if (places < 0) places = 0;
  if (places > 16) places = 16;
  /* 10^p is exact up to 10^22, so 0.5 / 10^p is the double nearest
  ** 0.5 x 10^-p (5e-7 for six places, as at start-up); steps of 0.1
  ** would drift from it. */
  double scale = 1.0;
  for (int i = 0; i < places; i++) scale *= 10.0;
  f->keep_negative_zero = negative_zero ? 1 : 0;
  f->zero_threshold = 0.5 / scale;
  f->digits = places;
  snprintf(f->fixed_format, sizeof f->fixed_format, "%%.%df", (int)places);
  snprintf(f->exponent_format, sizeof f->exponent_format, "%%.%dE", (int)places);
  f->force_z = always_z ? 1 : 0;
}
