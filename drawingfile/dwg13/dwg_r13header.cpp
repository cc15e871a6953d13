/*
** dwg_r13header.cpp -- the head of a release-13 file and its header-
** variables section: the variables of the header record in the order of
** the published release-13 section, bit-coded, framed by the section's
** sentinels, size and check value.
**
** Runs of on/off variables are written as bits, which is what a byte of
** eight of them (the first in its value-128 bit) is.  The variables the
** record keeps no field for come from the constants table.
*/
#include <cstring>
#include <initializer_list>

#include "drawingfile/dwg13/dwg13_int.h"

#define DWG__CHECK_SEED 0xC0C1
#define DWG__HEAD 63                /* the head, its locators and check value */

static void dwg__B(int v) { dwg_BitsWriteBit(v != 0); }
static void dwg__BS(int v) { dwg_BitsWriteShort((uint16_t)v); }
static void dwg__BD(double v) { dwg_BitsWriteDouble(v); }
static void dwg__3BD(const double p[3]) { dwg_BitsWritePoint3(p); }
static void dwg__2RD(const double p[2]) { dwg_BitsWriteRawPoint2(p); }
static void dwg__TV(const char *field, size_t size) { dwg__BitsWriteField(field, size); }
static void dwg__Date(const dwg_DatePair &d)
{
  dwg_BitsWriteLong((uint32_t)d.day);
  dwg_BitsWriteLong((uint32_t)d.ms);
}

/* One space's settings: insertion base, extents, limits, elevation, UCS
** and its name. */
static void dwg__Space(const double insbase[3], const double extmin[3], const double extmax[3],
                       const double limmin[2], const double limmax[2], double elevation,
                       const double org[3], const double xdir[3], const double ydir[3],
                       const dwg_Handle *ucs)
{
  dwg__3BD(insbase);
  dwg__3BD(extmin);
  dwg__3BD(extmax);
  dwg__2RD(limmin);
  dwg__2RD(limmax);
  dwg__BD(elevation);
  dwg__3BD(org);
  dwg__3BD(xdir);
  dwg__3BD(ydir);
  dwg_BitsWriteHandle(ucs, 0x50);
}

/* The variables, from the current viewport's entity header to the end. */
static void dwg__Variables(const dwg_HeaderRecord *h, const dwg_R13Save *save, const dwg_Handle *seed,
                           const dwg_Handle *vpenthdr)
{
  const dwg__R13UnrecordedValues &u = dwg__R13Unrecorded;
  for (double v : h->r13_reals) dwg__BD(v);
  for (const char *t : h->r13_texts) dwg__TV(t, DWG_NAME_SIZE);
  dwg_BitsWriteLong((uint32_t)h->r13_longs[0]);
  dwg_BitsWriteLong((uint32_t)h->r13_longs[1]);
  dwg__BS(h->r13_short);
  dwg_BitsWriteHandle(vpenthdr, 0x50);
  const int flags[26] = {h->dimaso,    h->dimsho,   u.dimsav,     h->plinegen,  h->orthomode, h->regenmode,
                         h->fillmode,  h->qtextmode, h->psltscale, h->limcheck, h->blipmode,  h->usrtimer,
                         h->skpoly,    h->angdir,   h->splframe,  h->attreq,    h->attdia,    h->mirrtext,
                         h->worldview, u.wireframe, h->tilemode,  h->plimcheck, h->visretain, h->delobj,
                         h->dispsilh,  u.pellipse};
  for (int f : flags) dwg__B(f);
  const int shorts[31] = {u.proxygraphics, h->dragmode, h->treedepth, h->lunits,    h->luprec,   h->aunits,
                          h->auprec,       h->osmode,   h->attmode,   h->coords,    h->pdmode,   h->pickstyle,
                          h->useri1,       h->useri2,   h->useri3,    h->useri4,    h->useri5,   h->splinesegs,
                          h->surfu,        h->surfv,    h->surftype,  h->surftab1,  h->surftab2, h->splinetype,
                          h->shadedge,     h->shadedif, h->unitmode,  h->maxactvp,  u.isolines,  h->cmljust,
                          u.textqlty};
  for (int v : shorts) dwg__BS(v);
  const double reals[21] = {h->ltscale,  h->textsize, h->tracewid, h->sketchinc, h->filletrad, h->thickness,
                            h->angbase,  h->pdsize,   h->plinewid, h->userr1,    h->userr2,    h->userr3,
                            h->userr4,   h->userr5,   h->chamfera, h->chamferb,  h->chamferc,  h->chamferd,
                            u.facetres,  h->cmlscale, h->celtscale};
  for (double v : reals) dwg__BD(v);
  dwg__TV(h->menu, sizeof h->menu);
  for (const dwg_DatePair *d : {&h->tdcreate, &h->tdupdate, &h->tdindwg, &h->tdusrtimer}) dwg__Date(*d);
  dwg__BS(h->cecolor);
  dwg_BitsWriteHandle(seed, 0x00);
  for (const dwg_Handle *c : {&h->clayer, &h->textstyle, &h->celtype, &h->dimstyle, &h->cmlstyle})
    dwg_BitsWriteHandle(c, 0x50);
  dwg__Space(h->pinsbase, h->pextmin, h->pextmax, h->plimmin, h->plimmax, h->pelevation, h->pucsorg,
             h->pucsxdir, h->pucsydir, &h->pucsname);
  dwg__Space(h->insbase, h->extmin, h->extmax, h->limmin, h->limmax, h->elevation, h->ucsorg, h->ucsxdir,
             h->ucsydir, &h->ucsname);
  /* The dimension variables, in the published order of their codes. */
  for (int v : {h->dimtol, h->dimlim, h->dimtih, h->dimtoh, h->dimse1, h->dimse2, h->dimalt, h->dimtofl,
                h->dimsah, h->dimtix, h->dimsoxd})
    dwg__B(v);
  dwg_BitsWriteByte((uint8_t)h->dimaltd);
  dwg_BitsWriteByte((uint8_t)h->dimzin);
  dwg__B(h->dimsd1);
  dwg__B(h->dimsd2);
  dwg_BitsWriteByte((uint8_t)h->dimtolj);
  dwg_BitsWriteByte((uint8_t)h->dimjust);
  dwg_BitsWriteByte((uint8_t)h->dimfit);
  dwg__B(h->dimupt);
  for (int8_t v : {h->dimtzin, h->dimaltz, h->dimalttz, h->dimtad}) dwg_BitsWriteByte((uint8_t)v);
  for (int v : {h->dimunit, h->dimaunit, h->dimdec, h->dimtdec, h->dimaltu, h->dimalttd}) dwg__BS(v);
  dwg_BitsWriteHandle(&h->dimtxsty, 0x50);
  for (double v : {h->dimscale, h->dimasz, h->dimexo, h->dimdli, h->dimexe, h->dimrnd, h->dimdle, h->dimtp,
                   h->dimtm, h->dimtxt, h->dimcen, h->dimtsz, h->dimaltf, h->dimlfac, h->dimtvp, h->dimtfac,
                   h->dimgap})
    dwg__BD(v);
  dwg__TV(h->dimpost, sizeof h->dimpost);
  dwg__TV(h->dimapost, sizeof h->dimapost);
  dwg__TV(h->dimblk, sizeof h->dimblk);
  dwg__TV(h->dimblk1, sizeof h->dimblk1);
  dwg__TV(h->dimblk2, sizeof h->dimblk2);
  for (int v : {h->dimclrd, h->dimclre, h->dimclrt}) dwg__BS(v);
  /* The control objects and the drawing's special objects. */
  for (int i = DWG_R13_BLOCK_CONTROL; i <= DWG_R13_VPENTHDR_CONTROL; i++) dwg_BitsWriteHandle(&save->handles[i], 0x30);
  dwg_BitsWriteHandle(&save->handles[DWG_R13_GROUP_DICT], 0x50);
  dwg_BitsWriteHandle(&save->handles[DWG_R13_MLINESTYLE_DICT], 0x50);
  dwg_BitsWriteHandle(&save->handles[DWG_R13_NAMED_DICT], 0x30);
  for (int i : {DWG_R13_PAPER_SPACE, DWG_R13_MODEL_SPACE, DWG_R13_BYLAYER, DWG_R13_BYBLOCK})
    dwg_BitsWriteHandle(&save->handles[i], 0x50);
  dwg_BitsWriteHandle(&save->continuous, 0x50);
}

int16_t dwg__WriteSection(dwg_Slot output, const uint8_t begin[16], const uint8_t end[16], const uint8_t *lead,
                          uint32_t lead_n, dwg_Locator *where)
{
  dwg_DrawingContext *ctx = dwg_Context(output);
  uint8_t *bits = nullptr;
  uint32_t n = 0;
  if (!dwg_BitsTakeSection(output, &bits, &n)) return 0;
  long at = ctx && ctx->output ? ftell(ctx->output) : -1;
  if (at < 0 || at > (long)INT32_MAX) {
    dwg_Free(bits);
    dwg__Fail(DWG_ERR_WRITE, at);
    return 0;
  }
  /* Size (the bytes behind it), the lead, the bits, the check value over
  ** the size and everything behind it. */
  uint32_t size = lead_n + n;
  uint8_t *block = (uint8_t *)dwg_Alloc(4 + size + 2);
  if (!block) {
    dwg_Free(bits);
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  for (int i = 0; i < 4; i++) block[i] = (uint8_t)(size >> (8 * i));
  if (lead_n) memcpy(block + 4, lead, lead_n);
  if (n) memcpy(block + 4 + lead_n, bits, n);
  uint16_t check = dwg_Crc16(DWG__CHECK_SEED, block, 4 + size);
  block[4 + size] = (uint8_t)check;
  block[5 + size] = (uint8_t)(check >> 8);
  int16_t ok = dwg_FileWriteBytes(output, begin, 16) && dwg_FileWriteBytes(output, block, 4 + size + 2) &&
               dwg_FileWriteBytes(output, end, 16);
  dwg_Free(block);
  dwg_Free(bits);
  where->seeker = (uint32_t)at;
  where->size = 16 + 4 + size + 2 + 16;
  return ok;
}

void dwg__R13MakeHead(const dwg_R13Save *save, int16_t codepage, uint8_t head[DWG__HEAD])
{
  memcpy(head, dwg__R13Head, 19);
  for (int i = 0; i < 4; i++) head[13 + i] = (uint8_t)(save->image_seeker >> (8 * i));
  head[19] = (uint8_t)codepage;
  head[20] = (uint8_t)((uint16_t)codepage >> 8);
  memcpy(head + 21, dwg__R13Locators, 42);
  for (int l = 0; l < DWG_LOCATORS; l++) {
    uint8_t *rec = head + 21 + 4 + 9 * l + 1;
    for (int i = 0; i < 4; i++) {
      rec[i] = (uint8_t)(save->locators[l].seeker >> (8 * i));
      rec[4 + i] = (uint8_t)(save->locators[l].size >> (8 * i));
    }
  }
  uint16_t check = dwg_Crc16(0, head, 61) ^ 0x8101;
  head[61] = (uint8_t)check;
  head[62] = (uint8_t)(check >> 8);
}

/* The handle seed: the drawing's next handle, raised above every handle
** the file can hold (the records and entities of the drawing's index,
** its side record, the space blocks' BLOCK and ENDBLK, the viewport
** entity headers), since a caller may give its records handles beyond
** the counter; a seed at or below one of them would have the next
** program that edits the file give that handle out again. */
static void dwg__Seed(dwg_Slot drawing, dwg_R13Save *save)
{
  const dwg_DrawingContext *ctx = dwg_Context(drawing);
  dwg_Handle *seed = &save->seed;
  *seed = ctx->next_handle;
  auto above = [seed](const dwg_Handle &h) {
    if (dwg_HandleCompare(&h, seed) < 0) return;
    *seed = h;
    dwg_HandleIncrement(seed);
  };
  dwg_Handle last;
  if (dwg_IndexLast(drawing, &last)) above(last);
  if (const dwg_SideRecord *side = dwg_SideRecords[drawing]) {
    for (const dwg_Handle &h : side->controls) above(h);
    for (const dwg_Handle &h : side->dictionaries) above(h);
    for (const dwg_Handle *h : {&side->model_space, &side->paper_space, &side->byblock, &side->bylayer}) above(*h);
  }
  for (const dwg_Handle &h : ctx->space_entities) above(h);
  for (int32_t i = 0; save->viewports && i < save->viewport_count; i++) above(save->viewports[i][1]);
}

int16_t dwg_WriteR13Header(dwg_Slot drawing, dwg_Slot output, const dwg_HeaderRecord *header)
{
  dwg_DrawingContext *dctx = dwg_Context(drawing);
  dwg_R13Save *save = dwg__Save(output);
  if (!dctx || !save || !dwg_State) return dwg__Refuse();
  /* The head as far as it is known; the writer fills it in at the end. */
  uint8_t head[DWG__HEAD];
  dwg__R13MakeHead(save, header->dwgcodepage, head);
  if (!dwg_FileWriteBytes(output, head, DWG__HEAD) || !dwg_FileWriteBytes(output, dwg__R13HeadEnd, 16))
    return 0;
  dwg_Handle vpenthdr = {};
  if (save->viewport_count > 0)
    dwg_FindHandlePair(&save->current_viewport, save->viewports, &vpenthdr, save->viewport_count);
  save->codepage = header->dwgcodepage;
  dwg__Seed(drawing, save);
  dwg_BitsBeginSection(output, 0);
  dwg__Variables(header, save, &save->seed, &vpenthdr);
  if (dwg__WriteSection(output, dwg__R13HeaderBegin, dwg__R13HeaderEnd, dwg__R13HeaderLead, 8,
                        &save->locators[DWG_LOCATOR_HEADER]))
    return 1;
  if (dwg_ErrorCode != DWG_ERR_WRITE) dwg__Fail(DWG_ERR_R13_HEADER, -1);
  return 0;
}
