/*
** dwg_crc.cpp -- the 16-bit check value that release-13 objects and
** sections and the pre-R13 blocks carry, and the stamp of a block.
*/
#include "drawingfile/core/dwg_int.h"

uint16_t dwg_Crc16(uint16_t seed, const void *bytes, uint32_t n)
{
  const uint8_t *p = (const uint8_t *)bytes;
  uint32_t v = seed;
  for (uint32_t i = 0; i < n; i++) v = (v >> 8) ^ dwg__CrcTable[(v ^ p[i]) & 255];
  return (uint16_t)v;
}

void dwg_CrcStamp(uint8_t *buffer, int16_t length, uint16_t xor_value)
{
  if (length < 2) return;
  uint16_t v = (uint16_t)(dwg_Crc16(0, buffer, (uint32_t)(length - 2)) ^ xor_value);
  buffer[length - 2] = (uint8_t)v;
  buffer[length - 1] = (uint8_t)(v >> 8);
}
