/*
** dwgx_cpfind.cpp -- the code of a character in one of the exchange's
** code pages, read straight from the table data of dwgx_cpdata.cpp (no
** library needs to run): the input direction turns a text's "\U+XXXX"
** into the character it names where the drawing's code page has one.
*/
#include "dwg/dwgx.h"
#include "dwg/dwgx_int.h"

#include <cstring>

namespace {

/* The table data after its header text: every byte XOR 0xAA. */
struct dwgx__Tables {
  uint32_t body;   /* offset of the first byte after the header's NUL */
  bool Byte(uint32_t at, uint8_t *out) const
  {
    if (at >= dwgx__CodePageSize - body) return false;
    *out = (uint8_t)(dwgx__CodePageData[body + at] ^ 0xAA);
    return true;
  }
  bool U16(uint32_t at, uint16_t *out) const
  {
    uint8_t lo = 0, hi = 0;
    if (!Byte(at, &lo) || !Byte(at + 1, &hi)) return false;
    *out = (uint16_t)(lo | hi << 8);
    return true;
  }
};

/* The parts before the page count: a 4-byte value, 100 index entries of
** 6 bytes, 4229 bytes, 108 entries of 6 bytes, 4576 bytes. */
constexpr uint32_t kPageCount = 4 + 100 * 6 + 4229 + 108 * 6 + 4576;

} // namespace

int dwgx_CodePageCode(const char *page, uint32_t unicode, uint16_t *code)
{
  int16_t number = 0;
  if (!page || unicode == 0 || unicode > 0xFFFF ||
      !dwgx__CodePageOf(page, strlen(page), &number) || number < 2)
    return 0;
  const void *end = memchr(dwgx__CodePageData, 0, dwgx__CodePageSize);
  if (!end) return 0;
  dwgx__Tables t{(uint32_t)((const unsigned char *)end - dwgx__CodePageData) + 1};
  uint16_t count = 0;
  if (!t.U16(kPageCount, &count) || number - 2 >= count) return 0;
  /* Page heads of 8 bytes (a value, the page value, the pair count),
  ** then each page's 256 single codes, its pair keys and pair values. */
  const uint32_t heads = kPageCount + 2, table = (uint32_t)(number - 2);
  uint32_t at = heads + 8u * count;
  uint16_t pairs = 0;
  for (uint32_t i = 0; i <= table; i++) {
    if (!t.U16(heads + 8 * i + 6, &pairs)) return 0;
    if (i < table) at += 512u + 4u * pairs;
  }
  for (uint16_t c = 0; c < 256; c++) {
    uint16_t u = 0;
    if (!t.U16(at + 2u * c, &u)) return 0;
    if (u == unicode) {
      *code = c;
      return 1;
    }
  }
  const uint32_t keys = at + 512, values = keys + 2u * pairs;
  for (uint32_t i = 0; i < pairs; i++) {
    uint16_t u = 0, key = 0;
    if (!t.U16(values + 2 * i, &u)) return 0;
    if (u == unicode && t.U16(keys + 2 * i, &key)) {
      *code = key;
      return 1;
    }
  }
  return 0;
}
