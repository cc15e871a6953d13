/*
** dwg_oldheader.cpp -- the header block of a pre-R13 DWG file: the
** drawing-wide settings at fixed offsets, the current objects as table
** indexes, and the places the finishing pass fills (positions, table
** entries, the first viewport record, the handle seed and the CRC).  The
** block is built whole in memory; each version code writes its length.
*/
#include <cstring>

#include "drawingfile/dwg12/dwg12_int.h"

// Turns the header settings into the fixed-offset byte image that opens the file. The small
// writers at the top place single values, dwg__OldBuildHeader lays out the whole image, and
// dwg_DwgWriteHeaderBlock keeps it in the output state and writes its first part. The table and
// section fields stay zero until dwg_DwgFinishFile patches that kept copy and writes it again at
// offset 0. Each length below is also where the next code's fields begin: 929 is 0x3A1, 981 is
// 0x3D5, 1007 is 0x3EF and 1310 is 0x51E.
const uint16_t dwg__OldHeaderLength[5] = {929, 981, 1007, 1310, 1727};

/* Values at their offsets, little-endian on every host. */
static void dwg__Put(uint8_t *buf, uint32_t at, uint64_t v, int n)
{
  // Shifting takes the low byte first whatever the host's order: 0x1234 with n = 2 is stored as 34
  // 12.
  for (int i = 0; i < n; i++) buf[at + i] = (uint8_t)(v >> (8 * i));
}
// The cast keeps the low 16 bits, so -1 is stored as FF FF.
static void dwg__P16(uint8_t *buf, uint32_t at, int32_t v) { dwg__Put(buf, at, (uint16_t)v, 2); }
static void dwg__P8(uint8_t *buf, uint32_t at, int32_t v) { buf[at] = (uint8_t)v; }
static void dwg__PD(uint8_t *buf, uint32_t at, double d)
{
  uint64_t bits;
  // Copying the bits avoids reading the double through an integer pointer, and dwg__Put then fixes
  // the byte order.
  memcpy(&bits, &d, 8);
  dwg__Put(buf, at, bits, 8);
}
static void dwg__PDs(uint8_t *buf, uint32_t at, const double *d, int n)
{
  for (int i = 0; i < n; i++) dwg__PD(buf, at + 8 * (uint32_t)i, d[i]);
}
static void dwg__PDate(uint8_t *buf, uint32_t at, const dwg_DatePair *p)
{
  dwg__Put(buf, at, (uint32_t)p->day, 4);
  dwg__Put(buf, at + 4, (uint32_t)p->ms, 4);
}
/* n bytes of a text field up to its NUL (the rest stays zero). */
static void dwg__PText(uint8_t *buf, uint32_t at, const char *text, size_t size, uint32_t n)
{
  // The bounded length lets a field without a NUL be read without passing its end. No NUL is
  // written here, so the target must already be zero.
  size_t len = strnlen(text, size);
  memcpy(buf + at, text, len < n ? len : n);
}

/* An index that names the reserved line types becomes the output's own
** value for them (255 and 256 below code 4). */
static uint16_t dwg__LtypeValue(const dwg_OutputState *o, uint16_t index)
{
  if (index == DWG_LTYPE_INDEX_BYBLOCK) return (uint16_t)o->special[0];
  if (index == DWG_LTYPE_INDEX_BYLAYER) return (uint16_t)o->special[1];
  return index;
}

// Expects b to be zeroed and DWG_OLD_HEADER_ROOM bytes long, a version code from 0 to 4, and the
// references already filled by dwg_ResolveHeaderIndexes. Most later fields are stored without a
// version test, because the clearing at the end removes those beyond the version's length.
void dwg__OldBuildHeader(dwg_Slot out, const dwg_HeaderRecord *h, uint8_t *b)
{
  dwg_OutputState *o = dwg_Output(out);
  const dwg_OutputRefs *r = dwg_Refs();
  int16_t v = dwg__OldVersion(out);
  const uint16_t *x = r->header;

  memcpy(b, dwg_VersionTable[v].name, 6);
  memcpy(b + 0x06, dwg__OldFixed06, sizeof dwg__OldFixed06);
  if (v > 0) b[0x0C] = 1;
  b[0x11] = dwg__OldVersionByte[v];
  // The gap before this offset belongs to dwg_DwgFinishFile: section positions from 0x14, then
  // five table entries of ten bytes from 0x2C, ending at 0x2C + 50 = 0x5E.
  dwg__PDs(b, 0x5E, h->insbase, 3);
  dwg__P16(b, 0x76, v == 4 ? h->plinegen : o->early_word);
  dwg__PDs(b, 0x78, h->extmin, 3);
  dwg__PDs(b, 0x90, h->extmax, 3);
  dwg__PDs(b, 0xA8, h->limmin, 2);
  dwg__PDs(b, 0xB8, h->limmax, 2);
  dwg__PDs(b, 0xC8, h->viewctr, 3);
  dwg__PD(b, 0xE0, h->viewsize);
  dwg__P16(b, 0xE8, h->snapmode);
  dwg__PDs(b, 0xEA, h->snapunit, 2);
  dwg__PDs(b, 0xFA, h->snapbase, 2);
  dwg__PD(b, 0x10A, h->snapang);
  dwg__P16(b, 0x112, h->snapstyle);
  dwg__P16(b, 0x114, h->snapisopair);
  dwg__P16(b, 0x116, h->gridmode);
  dwg__PDs(b, 0x118, h->gridunit, 2);
  const int16_t modes[] = {h->orthomode, h->regenmode, h->fillmode, h->qtextmode, h->dragmode};
  for (int i = 0; i < 5; i++) dwg__P16(b, 0x128 + 2 * (uint32_t)i, modes[i]);
  dwg__PD(b, 0x132, h->ltscale);
  dwg__PD(b, 0x13A, h->textsize);
  dwg__PD(b, 0x142, h->tracewid);
  dwg__P16(b, 0x14A, x[DWG_REF_LAYER]);
  dwg__P16(b, 0x14C, 15);
  // These offsets lie inside even the shortest header, so the clearing at the end would not remove
  // them for older codes; the test has to.
  if (v == 4) {
    dwg__P16(b, 0x156, h->psltscale);
    dwg__P16(b, 0x158, h->treedepth);
  }
  memcpy(b + 0x15C, dwg__OldFixed15C, sizeof dwg__OldFixed15C);
  dwg__P16(b, 0x164, h->lunits);
  dwg__P16(b, 0x166, h->luprec);
  dwg__P16(b, 0x168, h->axismode);
  dwg__PDs(b, 0x16A, h->axisunit, 2);
  dwg__PD(b, 0x17A, h->sketchinc);
  dwg__PD(b, 0x182, h->filletrad);
  dwg__P16(b, 0x18A, h->aunits);
  dwg__P16(b, 0x18C, h->auprec);
  dwg__P16(b, 0x18E, x[DWG_REF_TEXTSTYLE]);
  dwg__P16(b, 0x190, h->osmode);
  dwg__P16(b, 0x192, h->attmode);
  /* The menu name in two pieces: characters 1-14 (and a NUL), 15-59. */
  dwg__PText(b, 0x194, h->menu, sizeof h->menu, 14);
  size_t menu = strnlen(h->menu, sizeof h->menu);
  // A 20-character name puts 14 characters at 0x194 and the other 6 here. Without the length test
  // a shorter name would be read from behind its NUL. The 45 bytes end exactly where the elevation
  // begins, at 0x229.
  if (menu > 14) dwg__PText(b, 0x1FC, h->menu + 14, sizeof h->menu - 14, 45);
  const double dims[] = {h->dimscale, h->dimasz, h->dimexo, h->dimdli, h->dimexe,
                         h->dimtp,    h->dimtm,  h->dimtxt, h->dimcen, h->dimtsz};
  // Ten doubles fill 80 bytes, up to the flags at 0x1F3; fields are packed without alignment.
  dwg__PDs(b, 0x1A3, dims, 10);
  const int8_t flags[] = {h->dimtol, h->dimlim, h->dimtih, h->dimtoh, h->dimse1, h->dimse2, h->dimtad};
  for (int i = 0; i < 7; i++) dwg__P8(b, 0x1F3 + (uint32_t)i, flags[i]);
  dwg__P16(b, 0x1FA, h->limcheck);
  dwg__PD(b, 0x229, h->elevation);
  dwg__PD(b, 0x231, h->thickness);
  dwg__PDs(b, 0x239, h->view_dir, 3);
  // The constants are small whole numbers widened to doubles; codes 3 and 4 share the second set.
  const int8_t *small = dwg__OldHeaderReals[v >= 3 ? 1 : 0];
  for (int i = 0; i < 18; i++) dwg__PD(b, 0x251 + 8 * (uint32_t)i, small[i]);
  dwg__P16(b, 0x2E3, h->blipmode);
  dwg__P8(b, 0x2E5, h->dimzin);
  dwg__PD(b, 0x2E6, h->dimrnd);
  dwg__PD(b, 0x2EE, h->dimdle);
  dwg__PText(b, 0x2F6, h->dimblk, sizeof h->dimblk, 31);
  dwg__P16(b, 0x317, 100);
  dwg__P16(b, 0x319, h->coords);
  dwg__P16(b, 0x31B, h->cecolor);
  // Of the references in the header, only this one needs converting; the others are stored as
  // resolved.
  dwg__P16(b, 0x31D, dwg__LtypeValue(o, x[DWG_REF_LTYPE]));
  dwg__PDate(b, 0x31F, &h->tdcreate);
  dwg__PDate(b, 0x327, &h->tdupdate);
  dwg__PDate(b, 0x32F, &h->tdindwg);
  dwg__PDate(b, 0x337, &h->tdusrtimer);
  dwg__P16(b, 0x33F, h->usrtimer);
  dwg__P16(b, 0x341, h->early_setting);
  dwg__P16(b, 0x343, h->skpoly);
  dwg__PD(b, 0x353, h->angbase);
  dwg__P16(b, 0x35B, h->angdir);
  dwg__P16(b, 0x35D, h->pdmode);
  dwg__PD(b, 0x35F, h->pdsize);
  dwg__PD(b, 0x367, h->plinewid);
  const int16_t useri[] = {h->useri1, h->useri2, h->useri3, h->useri4, h->useri5};
  const double userr[] = {h->userr1, h->userr2, h->userr3, h->userr4, h->userr5};
  for (int i = 0; i < 5; i++) dwg__P16(b, 0x36F + 2 * (uint32_t)i, useri[i]);
  dwg__PDs(b, 0x379, userr, 5);
  /* Code 1 on. */
  dwg__P8(b, 0x3A1, h->dimalt);
  dwg__P8(b, 0x3A2, h->dimaltd);
  dwg__P8(b, 0x3A3, h->dimaso);
  dwg__P8(b, 0x3A4, h->dimsho);
  dwg__PText(b, 0x3A5, h->dimpost, sizeof h->dimpost, 16);
  dwg__PText(b, 0x3B5, h->dimapost, sizeof h->dimapost, 16);
  dwg__PD(b, 0x3C5, h->dimaltf);
  dwg__PD(b, 0x3CD, h->dimlfac);
  /* Code 2 on. */
  dwg__P16(b, 0x3D5, h->splinesegs);
  dwg__P16(b, 0x3D7, h->splframe);
  dwg__P16(b, 0x3D9, h->attreq);
  dwg__P16(b, 0x3DB, h->attdia);
  dwg__PD(b, 0x3DD, h->chamfera);
  dwg__PD(b, 0x3E5, h->chamferb);
  // The ten bytes behind this word, 0x3EF to 0x3F8, are left for the UCS table entry.
  dwg__P16(b, 0x3ED, h->mirrtext);
  /* Code 3 on. */
  dwg__P16(b, 0x3F9, v == 4 ? h->dwgcodepage : 0);
  dwg__PDs(b, 0x3FB, h->ucsorg, 3);
  dwg__PDs(b, 0x413, h->ucsxdir, 3);
  dwg__PDs(b, 0x42B, h->ucsydir, 3);
  dwg__PDs(b, 0x443, h->view_target, 3);
  dwg__PD(b, 0x45B, h->lens_length);
  dwg__PD(b, 0x463, h->view_twist);
  dwg__PD(b, 0x46B, h->front_clip);
  dwg__PD(b, 0x473, h->back_clip);
  dwg__P16(b, 0x47B, h->r12_setting3);
  dwg__P8(b, 0x47D, h->dimtofl);
  // Each block name has 33 bytes, 32 characters and a zero, so the next field starts at 0x49F.
  dwg__PText(b, 0x47E, h->dimblk1, sizeof h->dimblk1, 32);
  dwg__PText(b, 0x49F, h->dimblk2, sizeof h->dimblk2, 32);
  dwg__P8(b, 0x4C0, h->dimsah);
  dwg__P8(b, 0x4C1, h->dimtix);
  dwg__P8(b, 0x4C2, h->dimsoxd);
  dwg__PD(b, 0x4C3, h->dimtvp);
  dwg__PText(b, 0x4CB, h->r12_name, sizeof h->r12_name, 32);
  dwg__P16(b, 0x4EC, h->handling);
  // With handling on, codes 3 and 4 get this seed replaced in the finishing pass; otherwise the
  // header's own value stands.
  memcpy(b + 0x4EE, h->handseed.b, 8);
  const int16_t surf[] = {h->surfu, h->surfv, h->surftype, h->surftab1, h->surftab2};
  for (int i = 0; i < 5; i++) dwg__P16(b, 0x4F6 + 2 * (uint32_t)i, surf[i]);
  // The gap from 0x500 to 0x509 is for the VPORT table entry.
  dwg__P16(b, 0x50A, h->v3_setting);
  dwg__P16(b, 0x50C, h->splinetype);
  dwg__P16(b, 0x50E, h->r12_setting4);
  dwg__P16(b, 0x510, x[DWG_REF_UCS]);
  // At code 4 the finishing pass puts the APPID table entry over these same bytes, 0x512 to 0x51B.
  // For code 3 it leaves them alone, so v3_position must be final before the header is built.
  if (v == 3) {
    dwg__P16(b, 0x512, 33);
    dwg__Put(b, 0x518, o->v3_position, 4);
  }
  dwg__P16(b, 0x51C, h->worldview);
  /* Code 4 on. */
  dwg__P16(b, 0x51E, h->r12_setting2);
  dwg__P16(b, 0x520, h->r12_setting1);
  // The ten bytes before this index, from 0x522, are for the DIMSTYLE table entry.
  dwg__P16(b, 0x52C, x[DWG_REF_DIMSTYLE]);
  const int16_t colours[] = {h->dimclrd, h->dimclre, h->dimclrt, h->shadedge, h->shadedif};
  for (int i = 0; i < 5; i++) dwg__P16(b, 0x531 + 2 * (uint32_t)i, colours[i]);
  dwg__P16(b, 0x53D, h->unitmode);
  dwg__Put(b, 0x53F, dwg__OldValues53F[0], 4);
  dwg__Put(b, 0x543, dwg__OldValues53F[1], 4);
  for (int i = 0; i < 3; i++) dwg__PD(b, 0x547 + 8 * (uint32_t)i, 1.0);
  dwg__P8(b, 0x55F, 109);
  dwg__PD(b, 0x5DF, h->dimtfac);
  dwg__PDs(b, 0x5E7, h->pucsorg, 3);
  dwg__PDs(b, 0x5FF, h->pucsxdir, 3);
  dwg__PDs(b, 0x617, h->pucsydir, 3);
  dwg__P16(b, 0x62F, x[DWG_REF_PUCS]);
  dwg__P16(b, 0x631, h->tilemode);
  // The word behind this one, 0x635, later receives the place of the first viewport record.
  dwg__P16(b, 0x633, h->plimcheck);
  dwg__PDs(b, 0x637, h->pextmin, 3);
  dwg__PDs(b, 0x64F, h->pextmax, 3);
  dwg__PDs(b, 0x667, h->plimmin, 2);
  dwg__PDs(b, 0x677, h->plimmax, 2);
  dwg__PDs(b, 0x687, h->pinsbase, 3);
  // The viewport-record table entry goes into the ten bytes before this, from 0x69F.
  dwg__P16(b, 0x6A9, h->maxactvp);
  dwg__PD(b, 0x6AB, h->dimgap);
  dwg__PD(b, 0x6B3, h->pelevation);
  dwg__P16(b, 0x6BB, h->visretain);
  /* What lies beyond the version's length is not written. */
  memset(b + dwg__OldHeaderLength[v], 0, DWG_OLD_HEADER_ROOM - dwg__OldHeaderLength[v]);
}

// Writes a provisional header so that the entities start behind its full length. It must therefore
// come first in the save, and the block must stay in the output state until the finishing pass.
int16_t dwg_DwgWriteHeaderBlock(dwg_Slot out, const dwg_HeaderRecord *h)
{
  dwg_OutputState *o = dwg_Output(out);
  int16_t v = dwg__OldVersion(out);
  // The code indexes the five-entry length table, so it is checked before anything is built.
  if (!o || v < 0 || v > 4) return 0;
  // Clears values left from an earlier build, since gaps and the ends of short texts are never
  // written.
  memset(o->header_block, 0, sizeof o->header_block);
  dwg__OldBuildHeader(out, h, o->header_block);
  return dwg__OldWrite(out, o->header_block, dwg__OldHeaderLength[v]);
}
