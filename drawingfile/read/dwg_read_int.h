/*
** dwg_read_int.h -- workers the readers of drawing files share: the bit
** cursor in use, its failure, and what is left of its object; the cuts of
** texts too long for their fields; the handle and text reads of the
** release-13 record readers.
*/
#ifndef ZV_DRAWINGFILE_READ_DWG_READ_INT_H
#define ZV_DRAWINGFILE_READ_DWG_READ_INT_H

#include <initializer_list>

#include "drawingfile/core/dwg_int.h"

/* The cursor of the object being read; without one, a cursor that has
** failed, so that every read gives 0. */
dwg_BitState *dwg__Bits(void);
/* The cursor, with the start of the value about to be read noted: a
** failure names the offset where that value began. */
dwg_BitState *dwg__Begin(void);
/* Fails the object (205 and the file offset where the value being read
** began, the first time): 0.  dwg__BitsFailAt names the offset. */
int16_t dwg__BitsFail(dwg_BitState *b);
int16_t dwg__BitsFailAt(dwg_BitState *b, int64_t offset);
/* Bits of the object not read yet (0 once it failed). */
uint64_t dwg__BitsLeft(const dwg_BitState *b);
/* The bit of the object the cursor stands at, from its first data bit. */
uint64_t dwg__BitsAt(const dwg_BitState *b);

/* Points the slot's bit cursor at size bytes of data (work buffer 4 for
** the sections of the file head) that begin at file offset at, so that a
** failure names the file offset. */
void dwg__BitsOverBuffer(dwg_Slot slot, const uint8_t *data, uint32_t size, uint32_t at);

/* Counts one cut in the drawing's reading state and tells the host's
** notice hook at the first of an open. */
void dwg__ReadCut(dwg_Slot slot);
/* A TV into a field of size bytes: a longer text is cut (and counted)
** and the rest read past.  1, or 0 when the object failed. */
int16_t dwg__ReadTextCut(char *out, uint32_t size);
/* The drawing of the bit cursor in use. */
dwg_Slot dwg__BitsSlot(void);

/* An H resolved against base as dwg_BitsReadRelHandle does: its code. */
uint8_t dwg__BitsReadCodedHandle(const dwg_Handle *base, dwg_Handle *out);
/* A handle reference resolved against the object's own handle. */
void dwg__ReadRef(const dwg_Handle *self, dwg_Handle *out);
/* Moves the cursor to the object's handle data (its size in bits from
** the first data bit): 1, or 0 (failed) when the cursor stands past it. */
int16_t dwg__BitsToHandles(void);

/* A new stream data block and a stream writing it: the stream, or null
** (nothing kept) when either cannot be had. */
dwg_Stream *dwg__NewStream(dwg_StreamData **block);
/* Closes the stream of dwg__NewStream: the block, or null (the block
** given back) when ok is 0, the close fails or the object being read
** failed; a failure of the object's own is 129 (nothing to store into). */
dwg_StreamData *dwg__EndStream(dwg_Stream *s, dwg_StreamData *block, int16_t ok);

/* Positions the file at the object of handle: 1, or 0 with 205 at place
** when the handle is null or the object map lacks it. */
int16_t dwg__SeekOrFail(dwg_Slot slot, const dwg_Handle *handle, int64_t place);
/* Reads the frame of the object at the file's position and checks its
** type: the type, or 0 after 205 (a damaged object, or one of another
** type, whose offset is named). */
int32_t dwg__ObjectOfType(dwg_Slot slot, int32_t type, dwg_Handle *handle, uint8_t *has_xdata);

/* The bit-coded header variables of a release-13 file (the bit cursor
** over its header section): 1, or 0 when the section fails.  The file
** offset of each control handle's H goes to control_at. */
int16_t dwg__ReadR13HeaderVars(dwg_Slot slot, dwg_HeaderRecord *header, int64_t control_at[10]);
/* The release-13 BLOCK_HEADER object at the file's position into record
** (its chain, base point and path too): 1, or 0 with 205. */
int16_t dwg__ReadBlockHeader13(dwg_Slot slot, dwg_BlockRecord *record, uint8_t *has_xdata);
/* The dimension variables, in the order of the header section and of the
** DIMSTYLE object (R: dwg_HeaderRecord or dwg_DimstyleRecord, whose
** fields are named alike): the switches and bytes up to DIMTAD and the
** six BS; then, behind the header's DIMTXSTY handle, the 17 BD, the five
** texts and the three colours.  Eight switches stand in one RC, the
** first in its value-128 bit (the bits of eight B). */
template <typename R>
void dwg__ReadDimvarsA(R *r)
{
  uint8_t s = dwg_BitsReadRawChar();
  auto bit = [s](int n) { return (s >> n) & 1; };
  r->dimtol = (decltype(r->dimtol))bit(7);
  r->dimlim = (decltype(r->dimlim))bit(6);
  r->dimtih = (decltype(r->dimtih))bit(5);
  r->dimtoh = (decltype(r->dimtoh))bit(4);
  r->dimse1 = (decltype(r->dimse1))bit(3);
  r->dimse2 = (decltype(r->dimse2))bit(2);
  r->dimalt = (decltype(r->dimalt))bit(1);
  r->dimtofl = (decltype(r->dimtofl))bit(0);
  r->dimsah = (decltype(r->dimsah))dwg_BitsReadBit();
  r->dimtix = (decltype(r->dimtix))dwg_BitsReadBit();
  r->dimsoxd = (decltype(r->dimsoxd))dwg_BitsReadBit();
  r->dimaltd = (decltype(r->dimaltd))dwg_BitsReadRawChar();
  r->dimzin = (decltype(r->dimzin))dwg_BitsReadRawChar();
  r->dimsd1 = (decltype(r->dimsd1))dwg_BitsReadBit();
  r->dimsd2 = (decltype(r->dimsd2))dwg_BitsReadBit();
  r->dimtolj = (decltype(r->dimtolj))dwg_BitsReadRawChar();
  r->dimjust = (decltype(r->dimjust))dwg_BitsReadRawChar();
  r->dimfit = (decltype(r->dimfit))dwg_BitsReadRawChar();
  r->dimupt = (decltype(r->dimupt))dwg_BitsReadBit();
  r->dimtzin = (decltype(r->dimtzin))dwg_BitsReadRawChar();
  r->dimaltz = (decltype(r->dimaltz))dwg_BitsReadRawChar();
  r->dimalttz = (decltype(r->dimalttz))dwg_BitsReadRawChar();
  r->dimtad = (decltype(r->dimtad))dwg_BitsReadRawChar();
  for (int16_t *v : {&r->dimunit, &r->dimaunit, &r->dimdec, &r->dimtdec, &r->dimaltu, &r->dimalttd})
    *v = (int16_t)dwg_BitsReadShort();
}

template <typename R>
void dwg__ReadDimvarsB(R *r)
{
  for (double *d : {&r->dimscale, &r->dimasz, &r->dimexo, &r->dimdli, &r->dimexe, &r->dimrnd, &r->dimdle,
                    &r->dimtp, &r->dimtm, &r->dimtxt, &r->dimcen, &r->dimtsz, &r->dimaltf, &r->dimlfac,
                    &r->dimtvp, &r->dimtfac, &r->dimgap})
    dwg_BitsReadDouble(d);
  dwg__ReadTextCut(r->dimpost, sizeof r->dimpost);
  dwg__ReadTextCut(r->dimapost, sizeof r->dimapost);
  dwg__ReadTextCut(r->dimblk, sizeof r->dimblk);
  dwg__ReadTextCut(r->dimblk1, sizeof r->dimblk1);
  dwg__ReadTextCut(r->dimblk2, sizeof r->dimblk2);
  r->dimclrd = (int16_t)dwg_BitsReadShort();
  r->dimclre = (int16_t)dwg_BitsReadShort();
  r->dimclrt = (int16_t)dwg_BitsReadShort();
}

#endif
