/*
** dwg_copybits.cpp -- the data of an object kept whole: the bits up to
** its handle data packed into a stream, and the handle references behind
** them, for entities of classes whose fields this library does not know.
*/
#include "drawingfile/read/dwg_read_int.h"

#define DWG__COPY_PIECE 256

int16_t dwg__CopyObjectBits(dwg_StreamData **out, uint32_t *bits)
{
  dwg_BitState *b = dwg__Bits();
  *bits = 0;
  uint64_t at = dwg__BitsAt(b);
  if (b->failed) return 0;
  if (b->size_bits < at || b->size_bits > (uint64_t)b->object_size * 8) return dwg__BitsFail(dwg__Begin());
  uint64_t n = b->size_bits - at;
  if (n == 0) return 1;
  dwg_Stream *s = dwg__NewEntityStream(out);
  if (!s) return 0;
  uint8_t piece[DWG__COPY_PIECE];
  for (uint64_t bytes = n / 8; bytes > 0 && !b->failed;) {
    uint16_t k = (uint16_t)(bytes < DWG__COPY_PIECE ? bytes : DWG__COPY_PIECE);
    dwg_BitsReadBytes(piece, k);
    dwg_StreamWrite(s, piece, (int16_t)k);
    bytes -= k;
  }
  /* The bits left over, from the high bit of a last byte down. */
  if (n % 8) {
    uint8_t last = 0;
    for (uint64_t i = 0; i < n % 8; i++) last = (uint8_t)(last | dwg_BitsReadBit() << (7 - i));
    dwg_StreamPutByte(s, last);
  }
  if (!dwg__EndEntityStream(s, out)) return 0;
  *bits = (uint32_t)n;
  return !b->failed;
}

int16_t dwg__CopyHandleRefs(dwg_StreamData **out, uint32_t *count)
{
  dwg_BitState *b = dwg__Bits();
  *count = 0;
  if (b->failed) return 0;
  /* A reference takes a byte at least; what is left below that is the
  ** padding of the object's last byte. */
  if (dwg__BitsLeft(b) < 8) return 1;
  dwg_Stream *s = dwg__NewEntityStream(out);
  if (!s) return 0;
  uint32_t n = 0;
  while (dwg__BitsLeft(b) >= 8 && !b->failed) {
    dwg_HandleRef ref = {};
    dwg_BitsReadHandleRef(&ref);
    /* The layout dwg_ReadHandleRef reads: the handle, then the code. */
    uint8_t item[9];
    for (int i = 0; i < 8; i++) item[i] = ref.handle.b[i];
    item[8] = ref.code;
    dwg_StreamWrite(s, item, 9);
    n++;
  }
  if (!dwg__EndEntityStream(s, out)) return 0;
  *count = n;
  return !b->failed;
}
