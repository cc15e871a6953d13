/*
** dwg_modular.cpp -- the modular numbers of the object map: handles as
** unsigned runs of 7-bit groups, offsets as signed ones.
*/
#include "drawingfile/core/dwg_int.h"

int16_t dwg_ModularCharFromHandle(uint8_t *out, const dwg_Handle *handle, uint16_t *n)
{
  uint64_t v = dwg_HandleValue(handle);
  uint16_t count = 0;
  /* Least significant group first; every byte but the last says "more". */
  do {
    out[count++] = (uint8_t)((v & 0x7F) | 0x80);
    v >>= 7;
  } while (v != 0);
  out[count - 1] &= 0x7F;
  *n = count;
  return 1;
}

int16_t dwg_ModularCharFromLong(uint8_t *out, int32_t value, uint16_t *n)
{
  /* The magnitude of -2^31 needs 32 bits: taken over 64. */
  uint64_t m = value < 0 ? (uint64_t)(-(int64_t)value) : (uint64_t)value;
  uint16_t count = 0;
  while (m >= 0x40) {
    out[count++] = (uint8_t)((m & 0x7F) | 0x80);
    m >>= 7;
  }
  /* The last group leaves the value-64 bit for the sign. */
  out[count++] = (uint8_t)(m | (value < 0 ? 0x40 : 0));
  *n = count;
  return 1;
}
