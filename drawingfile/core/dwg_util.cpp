/*
** dwg_util.cpp -- small utilities: tiny reals, the angle of a vector, the
** horizontal test, the per-drawing version accessors, file length, the
** run counter and the write-progress report.
*/
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <sys/stat.h>

#include "drawingfile/core/dwg_int.h"

int16_t dwg_IsTinyReal(const double *value)
{
  uint64_t bits;
  memcpy(&bits, value, sizeof bits);
  return (bits >> 52 & 0x7FF) == 0;
}

double dwg_VectorAngle(const double v[2])
{
  const double pi = std::numbers::pi;
  double x = v[0], y = v[1];
  if (x == 0.0) return y >= 0.0 ? pi / 2 : -pi / 2;
  double a = atan(y / x);
  if (x > 0.0) return a;
  return y > 0.0 ? a + pi : a - pi;
}

uint8_t dwg_IsOffHorizontal(const double start[3], const double end[3])
{
  /* 15 and 165 degrees; a direction computed at exactly one of them may
  ** come out an ulp beyond it, and still counts as horizontal. */
  const double slack = 1e-12;
  const double low = std::numbers::pi / 12 + slack;
  const double high = 11 * std::numbers::pi / 12 - slack;
  double v[2] = {end[0] - start[0], end[1] - start[1]};
  double a = dwg_VectorAngle(v);
  if (a >= -low && a <= low) return 0;
  if (a >= high || a <= -high) return 0;
  return 1;
}

int16_t dwg_GetVersion(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  return ctx ? ctx->version : -1;
}

int16_t dwg_GetFileMode(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  return ctx ? ctx->file_kind : -1;
}

int16_t dwg_VersionNeedsFlag(dwg_Slot slot, int16_t flag)
{
  return dwg_GetVersion(slot) >= 4 && flag == 0 ? 0 : 1;
}

int16_t dwg_HasVersionCount(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  return ctx && ctx->version >= 4 && ctx->version_count > 0;
}

int32_t dwg_FileLength(int32_t fd)
{
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size > INT32_MAX) return -1;
  return (int32_t)st.st_size;
}

void dwg_CountRuns(const int32_t *list, int16_t count, int32_t *heads, int32_t *total)
{
  *heads = 0;
  *total = 0;
  int32_t i = 0;
  while (i < count) {
    int64_t v = list[i++];
    if (v >= 0) (*heads)++;
    /* A run longer than the list counts the elements that are there. */
    int64_t run = v < 0 ? -v : v;
    if (run > count - i) run = count - i;
    *total += (int32_t)run;
    i += (int32_t)run;
  }
}

void dwg_SetProgress(int16_t percent)
{
  if (!dwg_State || !dwg_State->write_progress) return;
  dwg_State->write_progress(percent > 100 ? 100 : percent);
}

void dwg_Notice(int16_t notice)
{
  if (dwg_State && dwg_State->notice) dwg_State->notice(notice);
}
