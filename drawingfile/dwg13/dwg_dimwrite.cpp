/*
** dwg_dimwrite.cpp -- the DIMSTYLE record as a release-13 object: its
** dimension variables in the order of the published release-13 DIMSTYLE
** object.
**
** The published order opens with eleven on/off variables and twelve
** 8-bit ones between four more on/off variables; the first eight on/off
** variables are written as one byte (the first in its value-128 bit),
** which is the same bits as eight B.  drawingfile/README.md gives the
** order and its source.
*/
#include <cstddef>
#include <cstring>

#include "drawingfile/dwg13/dwg13_int.h"

/* One of the variables before the shorts: B (an on/off variable), RC (an
** 8-bit number) or RC8 (eight on/off variables in one byte). */
typedef enum { DWG__B, DWG__RC, DWG__RC8 } dwg__DimKind;
typedef struct dwg__DimFlag {
  dwg__DimKind kind;
  size_t field[8];
} dwg__DimFlag;

#define F(x) offsetof(dwg_DimstyleRecord, x)
static const dwg__DimFlag dwg__dimFlags[] = {
    {DWG__RC8, {F(dimtol), F(dimlim), F(dimtih), F(dimtoh), F(dimse1), F(dimse2), F(dimalt), F(dimtofl)}},
    {DWG__B, {F(dimsah)}},   {DWG__B, {F(dimtix)}},   {DWG__B, {F(dimsoxd)}},
    {DWG__RC, {F(dimaltd)}}, {DWG__RC, {F(dimzin)}},  {DWG__B, {F(dimsd1)}},
    {DWG__B, {F(dimsd2)}},   {DWG__RC, {F(dimtolj)}}, {DWG__RC, {F(dimjust)}},
    {DWG__RC, {F(dimfit)}},  {DWG__B, {F(dimupt)}},   {DWG__RC, {F(dimtzin)}},
    {DWG__RC, {F(dimaltz)}}, {DWG__RC, {F(dimalttz)}}, {DWG__RC, {F(dimtad)}},
};
static const size_t dwg__dimShorts[] = {F(dimunit), F(dimaunit), F(dimdec), F(dimtdec), F(dimaltu), F(dimalttd)};
static const size_t dwg__dimReals[] = {
    F(dimscale), F(dimasz), F(dimexo), F(dimdli), F(dimexe), F(dimrnd), F(dimdle), F(dimtp), F(dimtm),
    F(dimtxt), F(dimcen), F(dimtsz), F(dimaltf), F(dimlfac), F(dimtvp), F(dimtfac), F(dimgap)};
static const size_t dwg__dimColours[] = {F(dimclrd), F(dimclre), F(dimclrt)};
#undef F

/* The variables of the record by the tables above. */
static void dwg__DimFields(const dwg_DimstyleRecord *r)
{
  const uint8_t *base = (const uint8_t *)r;
  dwg_BitsWriteBit(r->flags & 16);
  for (const dwg__DimFlag &f : dwg__dimFlags) {
    if (f.kind == DWG__B) {
      dwg_BitsWriteBit(base[f.field[0]]);
    } else if (f.kind == DWG__RC) {
      dwg_BitsWriteByte(base[f.field[0]]);
    } else {
      uint8_t packed = 0;
      for (int i = 0; i < 8; i++)
        if (base[f.field[i]]) packed |= (uint8_t)(0x80 >> i);
      dwg_BitsWriteByte(packed);
    }
  }
  for (size_t at : dwg__dimShorts) {
    int16_t v;
    memcpy(&v, base + at, 2);
    dwg_BitsWriteShort((uint16_t)v);
  }
  for (size_t at : dwg__dimReals) {
    double v;
    memcpy(&v, base + at, 8);
    dwg_BitsWriteDouble(v);
  }
  dwg__BitsWriteField(r->dimpost, sizeof r->dimpost);
  dwg__BitsWriteField(r->dimapost, sizeof r->dimapost);
  dwg__BitsWriteField(r->dimblk, sizeof r->dimblk);
  dwg__BitsWriteField(r->dimblk1, sizeof r->dimblk1);
  dwg__BitsWriteField(r->dimblk2, sizeof r->dimblk2);
  for (size_t at : dwg__dimColours) {
    int16_t v;
    memcpy(&v, base + at, 2);
    dwg_BitsWriteShort((uint16_t)v);
  }
  dwg_BitsWriteBit(0);
}

int16_t dwg_WriteDimstyleObject(dwg_Slot output, const dwg_DimstyleRecord *r)
{
  return dwg__WriteRecord(output, DWG__T_DIMSTYLE, DWG_R13_DIMSTYLE_CONTROL, r, [r] { dwg__DimFields(r); },
                          [r] { dwg_BitsWriteHandle(&r->dimtxsty, 0x50); });
}
