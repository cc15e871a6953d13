/*
** dwg_headold.cpp -- the head of a pre-R13 DWG file: its section and
** table positions, and the header variables at their fixed offsets in the
** header block (the first 879 bytes, then the further bytes up to the
** entities section, whose extent grew with each release: version codes
** 1 to 4 each add a tier of variables behind the last).
**
** The whole header block is held as one image in work buffer 4 at its
** file offsets; every value is decoded from its little-endian bytes, and
** a value whose bytes the file's header block does not reach keeps its
** default.  Offsets are those of the published pre-R13 header block.
*/
#include <cstddef>
#include <cstring>

#include "drawingfile/read/dwg_read_int.h"

#define DWG__HEAD 879                 /* the part of the header every file has */
#define DWG__HEADER_END 0x6BF         /* the end of the code-4 header block */

/* Value kinds of the header block. */
enum {
  H_I16, H_I8, H_F64, H_PT2, H_PT3, H_DATE, H_HANDLE, H_TEXT,
  H_REF                               /* a 16-bit index into the reading state */
};

/* Tiers: the version code from which a value is read; TIER_USER marks the
** user variables behind the first 879 bytes, read whenever the further
** bytes are. */
enum { TIER_ALL = 0, TIER_USER = 9 };

typedef struct dwg__HeaderField {
  uint16_t at;                        /* file offset */
  uint8_t kind;
  uint8_t tier;                       /* lowest version code */
  uint16_t width;                     /* H_TEXT: bytes in the file */
  size_t field;                       /* offset in the record, or in dwg_ReadState */
  uint16_t size;                      /* H_TEXT: the field's size */
} dwg__HeaderField;

#define F(at, kind, tier, member) {at, kind, tier, 0, offsetof(dwg_HeaderRecord, member), 0}
#define T(at, tier, width, member) \
  {at, H_TEXT, tier, width, offsetof(dwg_HeaderRecord, member), sizeof(((dwg_HeaderRecord *)0)->member)}
#define R(at, tier, member) {at, H_REF, tier, 0, offsetof(dwg_ReadState, member), 0}

static const dwg__HeaderField dwg__fields[] = {
    F(0x5E, H_PT3, 0, insbase),       F(0x78, H_PT3, 0, extmin),       F(0x90, H_PT3, 0, extmax),
    F(0xA8, H_PT2, 0, limmin),        F(0xB8, H_PT2, 0, limmax),       F(0xC8, H_PT3, 0, viewctr),
    F(0xE0, H_F64, 0, viewsize),      F(0xE8, H_I16, 0, snapmode),     F(0xEA, H_PT2, 0, snapunit),
    F(0xFA, H_PT2, 0, snapbase),      F(0x10A, H_F64, 0, snapang),     F(0x112, H_I16, 0, snapstyle),
    F(0x114, H_I16, 0, snapisopair),  F(0x116, H_I16, 0, gridmode),    F(0x118, H_PT2, 0, gridunit),
    F(0x128, H_I16, 0, orthomode),    F(0x12A, H_I16, 0, regenmode),   F(0x12C, H_I16, 0, fillmode),
    F(0x12E, H_I16, 0, qtextmode),    F(0x130, H_I16, 0, dragmode),    F(0x132, H_F64, 0, ltscale),
    F(0x13A, H_F64, 0, textsize),     F(0x142, H_F64, 0, tracewid),    R(0x14A, 0, ref_layer),
    F(0x164, H_I16, 0, lunits),       F(0x166, H_I16, 0, luprec),      F(0x168, H_I16, 0, axismode),
    F(0x16A, H_PT2, 0, axisunit),     F(0x17A, H_F64, 0, sketchinc),   F(0x182, H_F64, 0, filletrad),
    F(0x18A, H_I16, 0, aunits),       F(0x18C, H_I16, 0, auprec),      R(0x18E, 0, ref_style),
    F(0x190, H_I16, 0, osmode),       F(0x192, H_I16, 0, attmode),
    F(0x1A3, H_F64, 0, dimscale),     F(0x1AB, H_F64, 0, dimasz),      F(0x1B3, H_F64, 0, dimexo),
    F(0x1BB, H_F64, 0, dimdli),       F(0x1C3, H_F64, 0, dimexe),      F(0x1CB, H_F64, 0, dimtp),
    F(0x1D3, H_F64, 0, dimtm),        F(0x1DB, H_F64, 0, dimtxt),      F(0x1E3, H_F64, 0, dimcen),
    F(0x1EB, H_F64, 0, dimtsz),       F(0x1F3, H_I8, 0, dimtol),       F(0x1F4, H_I8, 0, dimlim),
    F(0x1F5, H_I8, 0, dimtih),        F(0x1F6, H_I8, 0, dimtoh),       F(0x1F7, H_I8, 0, dimse1),
    F(0x1F8, H_I8, 0, dimse2),        F(0x1F9, H_I8, 0, dimtad),       F(0x1FA, H_I16, 0, limcheck),
    F(0x229, H_F64, 0, elevation),    F(0x231, H_F64, 0, thickness),   F(0x239, H_PT3, 0, view_dir),
    F(0x2E3, H_I16, 0, blipmode),     F(0x2E5, H_I8, 0, dimzin),       F(0x2E6, H_F64, 0, dimrnd),
    F(0x2EE, H_F64, 0, dimdle),       T(0x2F6, 0, 31, dimblk),         F(0x319, H_I16, 0, coords),
    F(0x31B, H_I16, 0, cecolor),      R(0x31D, 0, ref_ltype),          F(0x31F, H_DATE, 0, tdcreate),
    F(0x327, H_DATE, 0, tdupdate),    F(0x32F, H_DATE, 0, tdindwg),    F(0x337, H_DATE, 0, tdusrtimer),
    F(0x33F, H_I16, 0, usrtimer),     F(0x341, H_I16, 0, early_setting), F(0x343, H_I16, 0, skpoly),
    F(0x353, H_F64, 0, angbase),      F(0x35B, H_I16, 0, angdir),      F(0x35D, H_I16, 0, pdmode),
    F(0x35F, H_F64, 0, pdsize),       F(0x367, H_F64, 0, plinewid),
    /* The first further bytes. */
    F(0x36F, H_I16, TIER_USER, useri1), F(0x371, H_I16, TIER_USER, useri2),
    F(0x373, H_I16, TIER_USER, useri3), F(0x375, H_I16, TIER_USER, useri4),
    F(0x377, H_I16, TIER_USER, useri5), F(0x379, H_F64, TIER_USER, userr1),
    F(0x381, H_F64, TIER_USER, userr2), F(0x389, H_F64, TIER_USER, userr3),
    F(0x391, H_F64, TIER_USER, userr4), F(0x399, H_F64, TIER_USER, userr5),
    /* Version code 1. */
    F(0x3A1, H_I8, 1, dimalt),        F(0x3A2, H_I8, 1, dimaltd),      F(0x3A3, H_I8, 1, dimaso),
    F(0x3A4, H_I8, 1, dimsho),        T(0x3A5, 1, 16, dimpost),        T(0x3B5, 1, 16, dimapost),
    F(0x3C5, H_F64, 1, dimaltf),      F(0x3CD, H_F64, 1, dimlfac),
    /* Version code 2. */
    F(0x3D5, H_I16, 2, splinesegs),   F(0x3D7, H_I16, 2, splframe),    F(0x3D9, H_I16, 2, attreq),
    F(0x3DB, H_I16, 2, attdia),       F(0x3DD, H_F64, 2, chamfera),    F(0x3E5, H_F64, 2, chamferb),
    F(0x3ED, H_I16, 2, mirrtext),
    /* Version code 3. */
    F(0x3F9, H_I16, 3, dwgcodepage),  F(0x3FB, H_PT3, 3, ucsorg),      F(0x413, H_PT3, 3, ucsxdir),
    F(0x42B, H_PT3, 3, ucsydir),      F(0x443, H_PT3, 3, view_target), F(0x45B, H_F64, 3, lens_length),
    F(0x463, H_F64, 3, view_twist),   F(0x46B, H_F64, 3, front_clip),  F(0x473, H_F64, 3, back_clip),
    F(0x47B, H_I16, 3, r12_setting3), F(0x47D, H_I8, 3, dimtofl),      T(0x47E, 3, 33, dimblk1),
    T(0x49F, 3, 33, dimblk2),         F(0x4C0, H_I8, 3, dimsah),       F(0x4C1, H_I8, 3, dimtix),
    F(0x4C2, H_I8, 3, dimsoxd),       F(0x4C3, H_F64, 3, dimtvp),      T(0x4CB, 3, 33, r12_name),
    F(0x4EC, H_I16, 3, handling),     F(0x4EE, H_HANDLE, 3, handseed), F(0x4F6, H_I16, 3, surfu),
    F(0x4F8, H_I16, 3, surfv),        F(0x4FA, H_I16, 3, surftype),    F(0x4FC, H_I16, 3, surftab1),
    F(0x4FE, H_I16, 3, surftab2),     F(0x50A, H_I16, 3, v3_setting),  F(0x50C, H_I16, 3, splinetype),
    F(0x50E, H_I16, 3, r12_setting4), R(0x510, 3, ref_ucs),
    /* Version code 4. */
    F(0x76, H_I16, 4, plinegen),      F(0x156, H_I16, 4, psltscale),   F(0x158, H_I16, 4, treedepth),
    F(0x51E, H_I16, 4, r12_setting2), F(0x520, H_I16, 4, r12_setting1), R(0x52C, 4, ref_dimstyle),
    F(0x531, H_I16, 4, dimclrd),      F(0x533, H_I16, 4, dimclre),     F(0x535, H_I16, 4, dimclrt),
    F(0x537, H_I16, 4, shadedge),     F(0x539, H_I16, 4, shadedif),    F(0x53D, H_I16, 4, unitmode),
    F(0x5DF, H_F64, 4, dimtfac),      F(0x5E7, H_PT3, 4, pucsorg),     F(0x5FF, H_PT3, 4, pucsxdir),
    F(0x617, H_PT3, 4, pucsydir),     R(0x62F, 4, ref_pucs),           F(0x631, H_I16, 4, tilemode),
    F(0x633, H_I16, 4, plimcheck),    F(0x637, H_PT3, 4, pextmin),     F(0x64F, H_PT3, 4, pextmax),
    F(0x667, H_PT2, 4, plimmin),      F(0x677, H_PT2, 4, plimmax),     F(0x687, H_PT3, 4, pinsbase),
    F(0x6A9, H_I16, 4, maxactvp),     F(0x6AB, H_F64, 4, dimgap),      F(0x6B3, H_F64, 4, pelevation),
    R(0x6BD, 4, closing_word),
};

#undef F
#undef T
#undef R

/* Where each table's descriptor stands, and the version code from which
** the header block has it. */
static const struct {
  uint16_t at;
  uint8_t tier;
} dwg__tableAt[DWG_OLD_TABLES] = {
    {0x2C, 0}, {0x36, 0}, {0x40, 0}, {0x4A, 0}, {0x54, 0},
    {0x3EF, 3}, {0x500, 3}, {0x512, 4}, {0x522, 4}, {0x69F, 4},
};

static uint64_t dwg__LE(const uint8_t *p, int n)
{
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = v << 8 | p[i];
  return v;
}

static double dwg__Double(const uint8_t *p)
{
  uint64_t bits = dwg__LE(p, 8);
  double d;
  memcpy(&d, &bits, 8);
  return d;
}

/* Bytes of one value of a kind. */
static uint32_t dwg__Width(const dwg__HeaderField *f)
{
  switch (f->kind) {
  case H_I8: return 1;
  case H_I16: case H_REF: return 2;
  case H_F64: case H_DATE: case H_HANDLE: return 8;
  case H_PT2: return 16;
  case H_PT3: return 24;
  default: return f->width;
  }
}

/* Copies one value from the image into its field. */
static void dwg__CopyField(dwg_Slot slot, const dwg__HeaderField *f, const uint8_t *image,
                           dwg_HeaderRecord *header, dwg_ReadState *rs)
{
  const uint8_t *p = image + f->at;
  uint8_t *to = (uint8_t *)header + f->field;
  switch (f->kind) {
  case H_I16: {
    int16_t v = (int16_t)dwg__LE(p, 2);
    memcpy(to, &v, 2);
    break;
  }
  case H_I8: *(int8_t *)to = (int8_t)p[0]; break;
  case H_REF: {
    uint16_t v = (uint16_t)dwg__LE(p, 2);
    memcpy((uint8_t *)rs + f->field, &v, 2);
    break;
  }
  case H_F64: case H_PT2: case H_PT3:
    for (uint32_t i = 0; i < dwg__Width(f) / 8; i++) {
      double d = dwg__Double(p + 8 * i);
      memcpy(to + 8 * i, &d, 8);
    }
    break;
  case H_DATE: {
    dwg_DatePair d = {(int32_t)(uint32_t)dwg__LE(p, 4), (int32_t)(uint32_t)dwg__LE(p + 4, 4)};
    memcpy(to, &d, sizeof d);
    break;
  }
  case H_HANDLE: memcpy(to, p, 8); break;   /* a handle's bytes, most significant first */
  case H_TEXT: {
    uint32_t n = 0;
    while (n < f->width && p[n]) n++;
    uint32_t keep = n < f->size ? n : f->size - 1u;
    memcpy(to, p, keep);
    to[keep] = '\0';
    if (keep < n) dwg__ReadCut(slot);
    break;
  }
  }
}

/* Copies the values of the tiers asked for whose bytes lie below limit. */
static void dwg__CopyTier(dwg_Slot slot, const uint8_t *image, uint32_t limit, int lowest, int highest,
                          dwg_HeaderRecord *header, dwg_ReadState *rs)
{
  for (const dwg__HeaderField &f : dwg__fields)
    if (f.tier >= lowest && f.tier <= highest && f.at + dwg__Width(&f) <= limit)
      dwg__CopyField(slot, &f, image, header, rs);
}

/* The menu's two parts: characters 1-14 at 0x194, 15-59 at 0x1FC. */
static void dwg__CopyMenu(dwg_Slot slot, const uint8_t *image, dwg_HeaderRecord *header)
{
  char menu[60];
  memcpy(menu, image + 0x194, 14);
  memcpy(menu + 14, image + 0x1FC, 45);
  menu[59] = '\0';
  size_t n = strnlen(menu, 14) < 14 ? strnlen(menu, 14) : strnlen(menu, 59);
  size_t keep = n < sizeof header->menu ? n : sizeof header->menu - 1;
  memcpy(header->menu, menu, keep);
  header->menu[keep] = '\0';
  if (keep < n) dwg__ReadCut(slot);
}

/* A table descriptor of the image: size, count (its low 16 bits below
** version code 2) and first record. */
static void dwg__Descriptor(const uint8_t *image, uint16_t at, int16_t version, dwg_OldTable *t)
{
  t->size = (uint16_t)dwg__LE(image + at, 2);
  t->count = (uint32_t)dwg__LE(image + at + 2, 4);
  if (version < 2) t->count &= 0xFFFF;
  t->first = (uint32_t)dwg__LE(image + at + 6, 4);
}

int16_t dwg__ReadOldHead(dwg_Slot slot, dwg_HeaderRecord *header)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !dwg_State) return 0;
  dwg_ReadState *rs = &ctx->read;
  const uint8_t *image = dwg_State->work4;
  memcpy(rs->head, image + 6, sizeof rs->head);
  rs->record_size = (uint16_t)dwg__LE(image + 17, 2);
  if (ctx->version == 3 && rs->record_size < 160) rs->record_size = 160;
  rs->entities_start = (uint32_t)dwg__LE(image + 20, 4);
  rs->entities_end = (uint32_t)dwg__LE(image + 24, 4);
  rs->blocks_start = (uint32_t)dwg__LE(image + 28, 4);
  rs->blocks_size = (uint32_t)dwg__LE(image + 32, 4) & 0x3FFFFFFF;
  rs->extra_start = (uint32_t)dwg__LE(image + 36, 4);
  rs->extra_size = (uint32_t)dwg__LE(image + 40, 4) & 0x3FFFFFFF;
  if (rs->extra_start == 0) rs->extra_start = rs->blocks_start + rs->blocks_size;
  for (int t = DWG_OT_BLOCK; t <= DWG_OT_VIEW; t++) dwg__Descriptor(image, dwg__tableAt[t].at, ctx->version, &rs->tables[t]);
  dwg__CopyTier(slot, image, DWG__HEAD, TIER_ALL, TIER_ALL, header, rs);
  dwg__CopyMenu(slot, image, header);
  /* Values the header block holds from version code 4 on are 0 before. */
  if (ctx->version < 4) {
    rs->early_word = (uint16_t)dwg__LE(image + 0x76, 2);
    header->plinegen = header->psltscale = header->treedepth = 0;
  }
  return 1;
}

/* The last file offset + 1 that the tiers of a version read. */
static uint32_t dwg__TierEnd(int16_t version)
{
  static const uint32_t end[5] = {0x3A1, 0x3D5, 0x3EF, 0x51E, DWG__HEADER_END};
  return end[version < 0 ? 0 : version > 4 ? 4 : version];
}

void dwg_ReadHeaderOld(dwg_Slot slot, dwg_HeaderRecord *header, int32_t further)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file || !dwg_State || !header) return;
  dwg_ReadState *rs = &ctx->read;
  int16_t v = ctx->version;
  uint8_t *image = dwg_State->work4;
  uint32_t limit = DWG__HEAD;
  if (v >= 1 || rs->record_size > 104) {
    /* The further bytes behind the first 879, as far as the version's
    ** tiers read them. */
    uint32_t want = dwg__TierEnd(v) - DWG__HEAD;
    uint32_t n = further < 0 ? 0 : (uint32_t)further < want ? (uint32_t)further : want;
    memset(image + DWG__HEAD, 0, want);
    dwg_FileSeek(ctx->file, DWG__HEAD, 0);
    dwg_FileRead(image + DWG__HEAD, 1, (int32_t)n, ctx->file);
    limit = DWG__HEAD + n;
    dwg__CopyTier(slot, image, limit, TIER_USER, TIER_USER, header, rs);
  } else {
    header->useri1 = header->useri2 = header->useri3 = header->useri4 = header->useri5 = 0;
    header->userr1 = header->userr2 = header->userr3 = header->userr4 = header->userr5 = 0.0;
  }
  dwg__CopyTier(slot, image, limit, 1, v < 0 ? 0 : v, header, rs);

  /* The current line type: the file's BYLAYER- and BYBLOCK-style indexes
  ** read as the library's 32767 and 32766. */
  if (rs->ref_ltype == rs->bylayer_index)
    rs->ref_ltype = DWG_LTYPE_INDEX_BYLAYER;
  else if (rs->ref_ltype == rs->byblock_index)
    rs->ref_ltype = DWG_LTYPE_INDEX_BYBLOCK;
  /* Settings that only some generations of the header carry. */
  if (header->mirrtext != 0 && header->mirrtext != 1) header->mirrtext = 0;
  rs->mirrtext_present = rs->record_size >= 81;
  if (!rs->mirrtext_present) header->mirrtext = 0;
  /* The code page (from version code 3 on): only release 11/12 files
  ** hold one, and a number past the library's names is none. */
  if (v >= 3 && (v < 4 || header->dwgcodepage < 0 || header->dwgcodepage >= DWG_CODEPAGES)) header->dwgcodepage = 0;
  if (header->treedepth == 0) header->treedepth = 3020;
  if (v >= 3) {
    for (int t = DWG_OT_UCS; t <= DWG_OT_VPORT; t++)
      if (dwg__tableAt[t].at + 10u <= limit) dwg__Descriptor(image, dwg__tableAt[t].at, v, &rs->tables[t]);
    if (rs->record_size < 160) {
      header->worldview = 1;
    } else {
      if (0x51C + 2u <= limit) header->worldview = (int16_t)dwg__LE(image + 0x51C, 2);
      if (v == 3 && 0x518 + 4u <= limit) rs->v3_position = (uint32_t)dwg__LE(image + 0x518, 4);
    }
  }
  if (v >= 4) {
    for (int t = DWG_OT_APPID; t <= DWG_OT_VX; t++)
      if (dwg__tableAt[t].at + 10u <= limit) dwg__Descriptor(image, dwg__tableAt[t].at, v, &rs->tables[t]);
    if (rs->record_size > 204 && 0x6BB + 2u <= limit) header->visretain = (int16_t)dwg__LE(image + 0x6BB, 2);
    if (0x635 + 2u <= limit) rs->current_viewport = (int16_t)dwg__LE(image + 0x635, 2);
  }
}
