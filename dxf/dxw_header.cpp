/*
** dxw_header.cpp -- the HEADER section: 164 header variables in their
** fixed order from the drawing header record, by the version written.
*/
#include <cstddef>
#include <cstring>

#include "dxf/dxw_int.h"
#include "toolkit/mda/mda.h"

// Writes the drawing's header variables as DXF groups by walking a static table once, in row
// order, so the table alone fixes the sequence in the file. Each row gives a variable's name, its
// group code, how its value is laid out, which versions carry it and where its field lies in the
// locked header record. Most values are copied straight from that field, but a few kinds are made
// up at save time from the version or the handle count. The handle seed is counted from the sort
// list, so that list must be filled before this section is written.
enum { HK_TEXT, HK_INT, HK_REAL, HK_P2, HK_P3, HK_P3Z, HK_DATE, HK_ACADVER, HK_DIMSTYLE,
       HK_HANDLING, HK_HANDSEED };
enum { HW_ALWAYS, HW_V13, HW_NOT_V13 };

// One row of the table below. Nothing checks kind against the real type of the field at offset, so
// the two must be changed together: HK_INT reads an int32_t, HK_REAL a double, HK_P2 and the HK_P3
// kinds two or three doubles in a row, HK_TEXT a terminated string.
typedef struct dxf_HeaderVar {
  const char *name;
  int16_t code;
  uint8_t kind;
  uint8_t when;
  uint32_t offset;      /* of the field in txl_DrawingHeader */
} dxf_HeaderVar;

// Taking the offset by field name lets the compiler reject a row whose field does not exist, and
// keeps rows right when the record's layout changes.
#define HOFF(f) ((uint32_t)offsetof(txl_DrawingHeader, f))

// Row order is file order. Adding a variable takes just a row here, as long as its kind already
// has a case in dxf__PutHeaderVar. $EXTMIN and $EXTMAX use HK_P3Z, whose third coordinate can be
// dropped, whereas $PEXTMIN and $PEXTMAX are plain HK_P3 and keep all three. The 0 offset of
// $HANDLING is a filler, since that kind never reads the record.
static const dxf_HeaderVar dxf__HeaderVars[] = {
    {"$ACADVER", 1, HK_ACADVER, HW_ALWAYS, HOFF(acadver)},
    {"$DWGCODEPAGE", 3, HK_TEXT, HW_ALWAYS, HOFF(dwgcodepage)},
    {"$INSBASE", 10, HK_P3, HW_ALWAYS, HOFF(insbase)},
    {"$EXTMIN", 10, HK_P3Z, HW_ALWAYS, HOFF(extmin)},
    {"$EXTMAX", 10, HK_P3Z, HW_ALWAYS, HOFF(extmax)},
    {"$LIMMIN", 10, HK_P2, HW_ALWAYS, HOFF(limmin)},
    {"$LIMMAX", 10, HK_P2, HW_ALWAYS, HOFF(limmax)},
    {"$ORTHOMODE", 70, HK_INT, HW_ALWAYS, HOFF(orthomode)},
    {"$REGENMODE", 70, HK_INT, HW_ALWAYS, HOFF(regenmode)},
    {"$FILLMODE", 70, HK_INT, HW_ALWAYS, HOFF(fillmode)},
    {"$QTEXTMODE", 70, HK_INT, HW_ALWAYS, HOFF(qtextmode)},
    {"$MIRRTEXT", 70, HK_INT, HW_ALWAYS, HOFF(mirrtext)},
    {"$DRAGMODE", 70, HK_INT, HW_ALWAYS, HOFF(dragmode)},
    {"$LTSCALE", 40, HK_REAL, HW_ALWAYS, HOFF(ltscale)},
    {"$OSMODE", 70, HK_INT, HW_ALWAYS, HOFF(osmode)},
    {"$ATTMODE", 70, HK_INT, HW_ALWAYS, HOFF(attmode)},
    {"$TEXTSIZE", 40, HK_REAL, HW_ALWAYS, HOFF(textsize)},
    {"$TRACEWID", 40, HK_REAL, HW_ALWAYS, HOFF(tracewid)},
    {"$TEXTSTYLE", 7, HK_TEXT, HW_ALWAYS, HOFF(textstyle)},
    {"$CLAYER", 8, HK_TEXT, HW_ALWAYS, HOFF(clayer)},
    {"$CELTYPE", 6, HK_TEXT, HW_ALWAYS, HOFF(celtype)},
    {"$CECOLOR", 62, HK_INT, HW_ALWAYS, HOFF(cecolor)},
    {"$CELTSCALE", 40, HK_REAL, HW_V13, HOFF(celtscale)},
    {"$DELOBJ", 70, HK_INT, HW_V13, HOFF(delobj)},
    {"$DISPSILH", 70, HK_INT, HW_V13, HOFF(dispsilh)},
    {"$DIMSCALE", 40, HK_REAL, HW_ALWAYS, HOFF(dimscale)},
    {"$DIMASZ", 40, HK_REAL, HW_ALWAYS, HOFF(dimasz)},
    {"$DIMEXO", 40, HK_REAL, HW_ALWAYS, HOFF(dimexo)},
    {"$DIMDLI", 40, HK_REAL, HW_ALWAYS, HOFF(dimdli)},
    {"$DIMRND", 40, HK_REAL, HW_ALWAYS, HOFF(dimrnd)},
    {"$DIMDLE", 40, HK_REAL, HW_ALWAYS, HOFF(dimdle)},
    {"$DIMEXE", 40, HK_REAL, HW_ALWAYS, HOFF(dimexe)},
    {"$DIMTP", 40, HK_REAL, HW_ALWAYS, HOFF(dimtp)},
    {"$DIMTM", 40, HK_REAL, HW_ALWAYS, HOFF(dimtm)},
    {"$DIMTXT", 40, HK_REAL, HW_ALWAYS, HOFF(dimtxt)},
    {"$DIMCEN", 40, HK_REAL, HW_ALWAYS, HOFF(dimcen)},
    {"$DIMTSZ", 40, HK_REAL, HW_ALWAYS, HOFF(dimtsz)},
    {"$DIMTOL", 70, HK_INT, HW_ALWAYS, HOFF(dimtol)},
    {"$DIMLIM", 70, HK_INT, HW_ALWAYS, HOFF(dimlim)},
    {"$DIMTIH", 70, HK_INT, HW_ALWAYS, HOFF(dimtih)},
    {"$DIMTOH", 70, HK_INT, HW_ALWAYS, HOFF(dimtoh)},
    {"$DIMSE1", 70, HK_INT, HW_ALWAYS, HOFF(dimse1)},
    {"$DIMSE2", 70, HK_INT, HW_ALWAYS, HOFF(dimse2)},
    {"$DIMTAD", 70, HK_INT, HW_ALWAYS, HOFF(dimtad)},
    {"$DIMZIN", 70, HK_INT, HW_ALWAYS, HOFF(dimzin)},
    {"$DIMBLK", 1, HK_TEXT, HW_ALWAYS, HOFF(dimblk)},
    {"$DIMASO", 70, HK_INT, HW_ALWAYS, HOFF(dimaso)},
    {"$DIMSHO", 70, HK_INT, HW_ALWAYS, HOFF(dimsho)},
    {"$DIMPOST", 1, HK_TEXT, HW_ALWAYS, HOFF(dimpost)},
    {"$DIMAPOST", 1, HK_TEXT, HW_ALWAYS, HOFF(dimapost)},
    {"$DIMALT", 70, HK_INT, HW_ALWAYS, HOFF(dimalt)},
    {"$DIMALTD", 70, HK_INT, HW_ALWAYS, HOFF(dimaltd)},
    {"$DIMALTF", 40, HK_REAL, HW_ALWAYS, HOFF(dimaltf)},
    {"$DIMLFAC", 40, HK_REAL, HW_ALWAYS, HOFF(dimlfac)},
    {"$DIMTOFL", 70, HK_INT, HW_ALWAYS, HOFF(dimtofl)},
    {"$DIMTVP", 40, HK_REAL, HW_ALWAYS, HOFF(dimtvp)},
    {"$DIMTIX", 70, HK_INT, HW_ALWAYS, HOFF(dimtix)},
    {"$DIMSOXD", 70, HK_INT, HW_ALWAYS, HOFF(dimsoxd)},
    {"$DIMSAH", 70, HK_INT, HW_ALWAYS, HOFF(dimsah)},
    {"$DIMBLK1", 1, HK_TEXT, HW_ALWAYS, HOFF(dimblk1)},
    {"$DIMBLK2", 1, HK_TEXT, HW_ALWAYS, HOFF(dimblk2)},
    {"$DIMSTYLE", 2, HK_DIMSTYLE, HW_ALWAYS, HOFF(dimstyle)},
    {"$DIMCLRD", 70, HK_INT, HW_ALWAYS, HOFF(dimclrd)},
    {"$DIMCLRE", 70, HK_INT, HW_ALWAYS, HOFF(dimclre)},
    {"$DIMCLRT", 70, HK_INT, HW_ALWAYS, HOFF(dimclrt)},
    {"$DIMTFAC", 40, HK_REAL, HW_ALWAYS, HOFF(dimtfac)},
    {"$DIMGAP", 40, HK_REAL, HW_ALWAYS, HOFF(dimgap)},
    {"$DIMJUST", 70, HK_INT, HW_V13, HOFF(dimjust)},
    {"$DIMSD1", 70, HK_INT, HW_V13, HOFF(dimsd1)},
    {"$DIMSD2", 70, HK_INT, HW_V13, HOFF(dimsd2)},
    {"$DIMTOLJ", 70, HK_INT, HW_V13, HOFF(dimtolj)},
    {"$DIMTZIN", 70, HK_INT, HW_V13, HOFF(dimtzin)},
    {"$DIMALTZ", 70, HK_INT, HW_V13, HOFF(dimaltz)},
    {"$DIMALTTZ", 70, HK_INT, HW_V13, HOFF(dimalttz)},
    {"$DIMFIT", 70, HK_INT, HW_V13, HOFF(dimfit)},
    {"$DIMUPT", 70, HK_INT, HW_V13, HOFF(dimupt)},
    {"$DIMUNIT", 70, HK_INT, HW_V13, HOFF(dimunit)},
    {"$DIMDEC", 70, HK_INT, HW_V13, HOFF(dimdec)},
    {"$DIMTDEC", 70, HK_INT, HW_V13, HOFF(dimtdec)},
    {"$DIMALTU", 70, HK_INT, HW_V13, HOFF(dimaltu)},
    {"$DIMALTTD", 70, HK_INT, HW_V13, HOFF(dimalttd)},
    {"$DIMTXSTY", 7, HK_TEXT, HW_V13, HOFF(dimtxsty)},
    {"$DIMAUNIT", 70, HK_INT, HW_V13, HOFF(dimaunit)},
    {"$LUNITS", 70, HK_INT, HW_ALWAYS, HOFF(lunits)},
    {"$LUPREC", 70, HK_INT, HW_ALWAYS, HOFF(luprec)},
    {"$AXISMODE", 70, HK_INT, HW_NOT_V13, HOFF(axismode)},
    {"$AXISUNIT", 10, HK_P2, HW_NOT_V13, HOFF(axisunit)},
    {"$SKETCHINC", 40, HK_REAL, HW_ALWAYS, HOFF(sketchinc)},
    {"$FILLETRAD", 40, HK_REAL, HW_ALWAYS, HOFF(filletrad)},
    {"$AUNITS", 70, HK_INT, HW_ALWAYS, HOFF(aunits)},
    {"$AUPREC", 70, HK_INT, HW_ALWAYS, HOFF(auprec)},
    {"$MENU", 1, HK_TEXT, HW_ALWAYS, HOFF(menu)},
    {"$ELEVATION", 40, HK_REAL, HW_ALWAYS, HOFF(elevation)},
    {"$PELEVATION", 40, HK_REAL, HW_ALWAYS, HOFF(pelevation)},
    {"$THICKNESS", 40, HK_REAL, HW_ALWAYS, HOFF(thickness)},
    {"$LIMCHECK", 70, HK_INT, HW_ALWAYS, HOFF(limcheck)},
    {"$BLIPMODE", 70, HK_INT, HW_ALWAYS, HOFF(blipmode)},
    {"$CHAMFERA", 40, HK_REAL, HW_ALWAYS, HOFF(chamfera)},
    {"$CHAMFERB", 40, HK_REAL, HW_ALWAYS, HOFF(chamferb)},
    {"$CHAMFERC", 40, HK_REAL, HW_V13, HOFF(chamferc)},
    {"$CHAMFERD", 40, HK_REAL, HW_V13, HOFF(chamferd)},
    {"$SKPOLY", 70, HK_INT, HW_ALWAYS, HOFF(skpoly)},
    {"$TDCREATE", 40, HK_DATE, HW_ALWAYS, HOFF(tdcreate)},
    {"$TDUPDATE", 40, HK_DATE, HW_ALWAYS, HOFF(tdupdate)},
    {"$TDINDWG", 40, HK_REAL, HW_ALWAYS, HOFF(tdindwg)},
    {"$TDUSRTIMER", 40, HK_REAL, HW_ALWAYS, HOFF(tdusrtimer)},
    {"$USRTIMER", 70, HK_INT, HW_ALWAYS, HOFF(usrtimer)},
    {"$ANGBASE", 50, HK_REAL, HW_ALWAYS, HOFF(angbase)},
    {"$ANGDIR", 70, HK_INT, HW_ALWAYS, HOFF(angdir)},
    {"$PDMODE", 70, HK_INT, HW_ALWAYS, HOFF(pdmode)},
    {"$PDSIZE", 40, HK_REAL, HW_ALWAYS, HOFF(pdsize)},
    {"$PLINEWID", 40, HK_REAL, HW_ALWAYS, HOFF(plinewid)},
    {"$COORDS", 70, HK_INT, HW_ALWAYS, HOFF(coords)},
    {"$SPLFRAME", 70, HK_INT, HW_ALWAYS, HOFF(splframe)},
    {"$SPLINETYPE", 70, HK_INT, HW_ALWAYS, HOFF(splinetype)},
    {"$SPLINESEGS", 70, HK_INT, HW_ALWAYS, HOFF(splinesegs)},
    {"$ATTDIA", 70, HK_INT, HW_ALWAYS, HOFF(attdia)},
    {"$ATTREQ", 70, HK_INT, HW_ALWAYS, HOFF(attreq)},
    {"$HANDLING", 70, HK_HANDLING, HW_ALWAYS, 0},
    {"$HANDSEED", 5, HK_HANDSEED, HW_ALWAYS, HOFF(handseed)},
    {"$SURFTAB1", 70, HK_INT, HW_ALWAYS, HOFF(surftab1)},
    {"$SURFTAB2", 70, HK_INT, HW_ALWAYS, HOFF(surftab2)},
    {"$SURFTYPE", 70, HK_INT, HW_ALWAYS, HOFF(surftype)},
    {"$SURFU", 70, HK_INT, HW_ALWAYS, HOFF(surfu)},
    {"$SURFV", 70, HK_INT, HW_ALWAYS, HOFF(surfv)},
    {"$UCSNAME", 2, HK_TEXT, HW_ALWAYS, HOFF(ucsname)},
    {"$UCSORG", 10, HK_P3, HW_ALWAYS, HOFF(ucsorg)},
    {"$UCSXDIR", 10, HK_P3, HW_ALWAYS, HOFF(ucsxdir)},
    {"$UCSYDIR", 10, HK_P3, HW_ALWAYS, HOFF(ucsydir)},
    {"$PUCSNAME", 2, HK_TEXT, HW_ALWAYS, HOFF(pucsname)},
    {"$PUCSORG", 10, HK_P3, HW_ALWAYS, HOFF(pucsorg)},
    {"$PUCSXDIR", 10, HK_P3, HW_ALWAYS, HOFF(pucsxdir)},
    {"$PUCSYDIR", 10, HK_P3, HW_ALWAYS, HOFF(pucsydir)},
    {"$USERI1", 70, HK_INT, HW_ALWAYS, HOFF(useri1)},
    {"$USERI2", 70, HK_INT, HW_ALWAYS, HOFF(useri2)},
    {"$USERI3", 70, HK_INT, HW_ALWAYS, HOFF(useri3)},
    {"$USERI4", 70, HK_INT, HW_ALWAYS, HOFF(useri4)},
    {"$USERI5", 70, HK_INT, HW_ALWAYS, HOFF(useri5)},
    {"$USERR1", 40, HK_REAL, HW_ALWAYS, HOFF(userr1)},
    {"$USERR2", 40, HK_REAL, HW_ALWAYS, HOFF(userr2)},
    {"$USERR3", 40, HK_REAL, HW_ALWAYS, HOFF(userr3)},
    {"$USERR4", 40, HK_REAL, HW_ALWAYS, HOFF(userr4)},
    {"$USERR5", 40, HK_REAL, HW_ALWAYS, HOFF(userr5)},
    {"$WORLDVIEW", 70, HK_INT, HW_ALWAYS, HOFF(worldview)},
    {"$SHADEDGE", 70, HK_INT, HW_ALWAYS, HOFF(shadedge)},
    {"$SHADEDIF", 70, HK_INT, HW_ALWAYS, HOFF(shadedif)},
    {"$TILEMODE", 70, HK_INT, HW_ALWAYS, HOFF(tilemode)},
    {"$MAXACTVP", 70, HK_INT, HW_ALWAYS, HOFF(maxactvp)},
    {"$PINSBASE", 10, HK_P3, HW_ALWAYS, HOFF(pinsbase)},
    {"$PLIMCHECK", 70, HK_INT, HW_ALWAYS, HOFF(plimcheck)},
    {"$PEXTMIN", 10, HK_P3, HW_ALWAYS, HOFF(pextmin)},
    {"$PEXTMAX", 10, HK_P3, HW_ALWAYS, HOFF(pextmax)},
    {"$PLIMMIN", 10, HK_P2, HW_ALWAYS, HOFF(plimmin)},
    {"$PLIMMAX", 10, HK_P2, HW_ALWAYS, HOFF(plimmax)},
    {"$UNITMODE", 70, HK_INT, HW_ALWAYS, HOFF(unitmode)},
    {"$VISRETAIN", 70, HK_INT, HW_ALWAYS, HOFF(visretain)},
    {"$PLINEGEN", 70, HK_INT, HW_V13, HOFF(plinegen)},
    {"$PSLTSCALE", 70, HK_INT, HW_V13, HOFF(psltscale)},
    {"$TREEDEPTH", 70, HK_INT, HW_V13, HOFF(treedepth)},
    {"$PICKSTYLE", 70, HK_INT, HW_V13, HOFF(pickstyle)},
    {"$CMLSTYLE", 2, HK_TEXT, HW_V13, HOFF(cmlstyle)},
    {"$CMLJUST", 70, HK_INT, HW_V13, HOFF(cmljust)},
    {"$CMLSCALE", 40, HK_REAL, HW_V13, HOFF(cmlscale)},
    {"$SAVEIMAGES", 70, HK_INT, HW_V13, HOFF(saveimages)},
};

/* The $HANDSEED value line: the counted seed, remembered by its place in
** the file so that the save can raise it once every handle is known. */
static MSG_ID dxf__PutSeed(txl_DrawingHeader *h)
{
  int32_t seed;
  // The count walks the tables part (version 13) and the entities part and leaves both rewound, so
  // this must not run inside another loop over those parts. The result is at least 11: the count
  // starts at 10 and one is added at the end.
  MSG_ID st = dxf__HandleSeed(&seed);
  if (st) return st;
  // Stored in the drawing's own record as well, which is why the section unlocks that record as
  // modified.
  h->handseed = seed;
  // The code is fixed here and not taken from the $HANDSEED row, so changing that row's code would
  // not change the line. It has to go out before the offset is taken, because the offset must
  // point at the value and not at its code line.
  if (dxf__PutGroupCode(5)) return DXW_LINE_FAILED;
  char text[16];
  int len = dxf__FormatInt(seed, 16, text);
  // From 0x100000 up the field is 8 wide, enough for any positive 32-bit value; below that it is
  // as wide as its digits. A seed of 0x100000 has six hex digits and gets two blanks in front,
  // while 0xABC takes three bytes and no padding.
  int width = seed >= 0x100000 ? 8 : len;
  /* Room for the whole line now, so that its offset is final. */
  if (dxf_Out.end - dxf_Out.cursor < width + 2 && dxf__FlushOutput()) return DXW_LINE_FAILED;
  // Bytes already in the file plus those still waiting in the buffer give the position in the
  // file: with 64000 flushed and 120 buffered, the value starts at offset 64120. This must be read
  // before the value is put, as that moves the cursor.
  dxf_Out.seed_offset = dxf_Out.flushed + (dxf_Out.cursor - dxf_Out.buffer);
  dxf_Out.seed_width = width;
  dxf_Out.seed = seed;
  char field[16];
  memset(field, ' ', sizeof field);
  // Right-aligns the digits: they end at field + width, and the blanks set above remain in front.
  // Only len bytes are copied, so the terminator is set separately.
  memcpy(field + width - len, text, (size_t)len);
  field[width] = '\0';
  return dxf__PutString(field);
}

// Writes one variable as a name group and a value group, or nothing when the row does not apply. A
// skipped row returns 0, just like a written one, so the caller's loop goes on.
static MSG_ID dxf__PutHeaderVar(const dxf_HeaderVar *v, txl_DrawingHeader *h)
{
  // For kinds that do not read the record, such as HK_HANDLING, this address is computed but not
  // used.
  const char *f = (const char *)h + v->offset;
  int v13 = dxf__IsV13();
  if ((v->when == HW_V13 && !v13) || (v->when == HW_NOT_V13 && v13)) return 0;
  // These two texts are left out altogether when empty; any other empty text is still written,
  // with an empty value. The test has to come before the name line, or the name would stand in the
  // file without a value.
  if (v->kind == HK_TEXT && f[0] == '\0' &&
      (v->offset == HOFF(dwgcodepage) || v->offset == HOFF(cmlstyle)))
    return 0;
  if (dxf__Text(9, v->name)) return DXW_LINE_FAILED;
  // Every kind used in the table needs a case here, because the name line is already out by this
  // point.
  switch (v->kind) {
  case HK_TEXT:
    return dxf__Text(v->code, f);
  case HK_INT:
    return dxf__Int(v->code, *(const int32_t *)f);
  case HK_REAL:
    return dxf__Real(v->code, *(const double *)f);
  case HK_P2:
    return dxf__Point(v->code, (const double *)f, 2);
  case HK_P3:
    return dxf__Point(v->code, (const double *)f, 3);
  // Version 13 gets three coordinates in any case; version 12 gets the third only when it is not
  // zero. A point (4, 2, 0) is thus written as two coordinates in version 12 and three in version
  // 13, and (4, 2, 5) as three in both.
  case HK_P3Z: {
    const double *p = (const double *)f;
    return dxf__Point(v->code, p, (v13 || !dxf__IsZero(p[2])) ? 3 : 2);
  }
  // dxf__PutJulianDate writes only the value line, so the code line is put first; if that fails,
  // the date is not attempted.
  case HK_DATE:
    return (dxf__PutGroupCode(v->code) || dxf__PutJulianDate((const txl_Date *)f))
               ? DXW_LINE_FAILED : 0;
  // The text follows the version being written, not the acadver field of the record, so a drawing
  // saved to another version is labelled as what it now is.
  case HK_ACADVER:
    return dxf__Text(v->code, txl_AcadVersionText(dxf_Out.version));
  // In version 13 the stored style name is ignored and the fixed name is written; version 12
  // writes the name from the record.
  case HK_DIMSTYLE:
    return dxf__Text(v->code, v13 ? "STANDARD" : f);
  case HK_HANDLING:
    return dxf__Int(v->code, 1);
  case HK_HANDSEED:
    return dxf__PutSeed(h) ? DXW_LINE_FAILED : 0;
  }
  return 0;
}

// Writes the variables only; the section's opening and closing groups are not put here. A record
// that cannot be locked has already been reported by dxf__LockRecord, and its status is passed on
// unchanged with nothing written and nothing to unlock.
MSG_ID dxf_WriteHeaderSection(MDA_PTR header)
{
  txl_DrawingHeader *h;
  MSG_ID st = dxf__LockRecord(header, (void **)&h);
  if (st) return st;
  int n = (int)(sizeof dxf__HeaderVars / sizeof dxf__HeaderVars[0]);
  // Stops at the first row that fails, so the variables after it are not written.
  for (int i = 0; i < n && st == 0; i++) st = dxf__PutHeaderVar(&dxf__HeaderVars[i], h);
  // Reached after a failed row too, so the lock is released on that path as well. A failed unlock
  // makes the whole section count as failed, even when every line was written.
  if (mda_UnlockEntity(MDA_UNLOCK_MODIFIED, header)) st = DXW_LINE_FAILED;
  return st ? DXW_LINE_FAILED : 0;
}
