/*
** dwg_header13.cpp -- the header variables of a release-13 file: the
** bit-coded values of the header section, in the order of the published
** release-13 header-variables section, each into its field of the header
** record; the current viewport, the handle seed and the table and
** dictionary handles into the drawing's context and side record.
**
** Runs of on/off variables are read as one RC and split by bit (the
** first variable in the value-128 bit), which reads the same bits as
** eight B.  Variables the header record has no field for are read and
** dropped.
*/
#include <initializer_list>
#include "drawingfile/read/dwg_read_int.h"

static int16_t dwg__BS(void) { return (int16_t)dwg_BitsReadShort(); }
static double dwg__BD(void)
{
  double d;
  dwg_BitsReadDouble(&d);
  return d;
}
static void dwg__2RD(double *p)
{
  dwg_BitsReadRawDouble(&p[0]);
  dwg_BitsReadRawDouble(&p[1]);
}
static int16_t dwg__Bit(uint8_t byte, int bit) { return (int16_t)((byte >> bit) & 1); }

/* One space's settings: base point, extents, limits, elevation, UCS. */
static void dwg__SpaceSettings(double *insbase, double *extmin, double *extmax, double *limmin,
                               double *limmax, double *elevation, double *org, double *xdir,
                               double *ydir)
{
  dwg_BitsReadPoint3(insbase);
  dwg_BitsReadPoint3(extmin);
  dwg_BitsReadPoint3(extmax);
  dwg__2RD(limmin);
  dwg__2RD(limmax);
  *elevation = dwg__BD();
  dwg_BitsReadPoint3(org);
  dwg_BitsReadPoint3(xdir);
  dwg_BitsReadPoint3(ydir);
}

int16_t dwg__ReadR13HeaderVars(dwg_Slot slot, dwg_HeaderRecord *h, int64_t control_at[10])
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_SideRecord *side = dwg_SideRecords ? dwg_SideRecords[slot] : nullptr;
  if (!ctx || !side) return 0;
  dwg_BitsSkipBits(64);
  for (double &d : h->r13_reals) d = dwg__BD();
  for (char *t : h->r13_texts) dwg__ReadTextCut(t, DWG_NAME_SIZE);
  h->r13_longs[0] = (int32_t)dwg_BitsReadLong();
  h->r13_longs[1] = (int32_t)dwg_BitsReadLong();
  h->r13_short = dwg__BS();
  dwg_BitsReadHandle(&ctx->read.current_vport);

  uint8_t r = dwg_BitsReadRawChar();
  h->dimaso = (int8_t)dwg__Bit(r, 7);
  h->dimsho = (int8_t)dwg__Bit(r, 6);
  h->plinegen = dwg__Bit(r, 4);                  /* bit 5: DIMSAV */
  h->orthomode = dwg__Bit(r, 3);
  h->regenmode = dwg__Bit(r, 2);
  h->fillmode = dwg__Bit(r, 1);
  h->qtextmode = dwg__Bit(r, 0);
  r = dwg_BitsReadRawChar();
  h->psltscale = dwg__Bit(r, 7);
  h->limcheck = dwg__Bit(r, 6);
  h->blipmode = dwg__Bit(r, 5);
  h->usrtimer = dwg__Bit(r, 4);
  h->skpoly = dwg__Bit(r, 3);
  h->angdir = dwg__Bit(r, 2);
  h->splframe = dwg__Bit(r, 1);
  h->attreq = dwg__Bit(r, 0);
  r = dwg_BitsReadRawChar();
  h->attdia = dwg__Bit(r, 7);
  h->mirrtext = dwg__Bit(r, 6);
  h->worldview = dwg__Bit(r, 5);                 /* bit 4: WIREFRAME */
  h->tilemode = dwg__Bit(r, 3);
  h->plimcheck = dwg__Bit(r, 2);
  h->visretain = dwg__Bit(r, 1);
  h->delobj = (int8_t)dwg__Bit(r, 0);
  h->dispsilh = (int8_t)dwg_BitsReadBit();
  dwg_BitsReadBit();                             /* PELLIPSE */

  dwg__BS();                                     /* PROXYGRAPHICS */
  h->dragmode = dwg__BS();
  h->treedepth = dwg__BS();
  h->lunits = dwg__BS();
  h->luprec = dwg__BS();
  h->aunits = dwg__BS();
  h->auprec = dwg__BS();
  h->osmode = dwg__BS();
  h->attmode = dwg__BS();
  h->coords = dwg__BS();
  h->pdmode = dwg__BS();
  h->pickstyle = (int8_t)dwg__BS();
  for (int16_t *u : {&h->useri1, &h->useri2, &h->useri3, &h->useri4, &h->useri5}) *u = dwg__BS();
  h->splinesegs = dwg__BS();
  h->surfu = dwg__BS();
  h->surfv = dwg__BS();
  h->surftype = dwg__BS();
  h->surftab1 = dwg__BS();
  h->surftab2 = dwg__BS();
  h->splinetype = dwg__BS();
  h->shadedge = dwg__BS();
  h->shadedif = dwg__BS();
  h->unitmode = dwg__BS();
  h->maxactvp = dwg__BS();
  dwg__BS();                                     /* ISOLINES */
  h->cmljust = dwg__BS();
  dwg__BS();                                     /* TEXTQLTY */

  h->ltscale = dwg__BD();
  h->textsize = dwg__BD();
  h->tracewid = dwg__BD();
  h->sketchinc = dwg__BD();
  h->filletrad = dwg__BD();
  h->thickness = dwg__BD();
  h->angbase = dwg__BD();
  h->pdsize = dwg__BD();
  h->plinewid = dwg__BD();
  for (double *u : {&h->userr1, &h->userr2, &h->userr3, &h->userr4, &h->userr5}) *u = dwg__BD();
  h->chamfera = dwg__BD();
  h->chamferb = dwg__BD();
  h->chamferc = dwg__BD();
  h->chamferd = dwg__BD();
  dwg__BD();                                     /* FACETRES */
  h->cmlscale = dwg__BD();
  h->celtscale = dwg__BD();
  dwg__ReadTextCut(h->menu, sizeof h->menu);
  for (dwg_DatePair *d : {&h->tdcreate, &h->tdupdate, &h->tdindwg, &h->tdusrtimer}) {
    d->day = (int32_t)dwg_BitsReadLong();
    d->ms = (int32_t)dwg_BitsReadLong();
  }
  h->cecolor = dwg__BS();
  dwg_BitsReadHandle(&h->handseed);
  ctx->file_seed = h->handseed;
  ctx->seed_present = 1;
  for (dwg_Handle *c : {&h->clayer, &h->textstyle, &h->celtype, &h->dimstyle, &h->cmlstyle})
    dwg_BitsReadHandle(c);

  dwg__SpaceSettings(h->pinsbase, h->pextmin, h->pextmax, h->plimmin, h->plimmax, &h->pelevation,
                     h->pucsorg, h->pucsxdir, h->pucsydir);
  dwg_BitsReadHandle(&h->pucsname);
  dwg__SpaceSettings(h->insbase, h->extmin, h->extmax, h->limmin, h->limmax, &h->elevation,
                     h->ucsorg, h->ucsxdir, h->ucsydir);
  dwg_BitsReadHandle(&h->ucsname);

  dwg__ReadDimvarsA(h);
  dwg_BitsReadHandle(&h->dimtxsty);
  dwg__ReadDimvarsB(h);

  /* The control objects of the ten tables, where each H stands noted for
  ** a control that the object map lacks. */
  for (int i = 0; i < 10; i++) {
    control_at[i] = dwg_BitsPosition();
    dwg_BitsReadHandle(&side->controls[i]);
  }
  for (dwg_Handle *x : {&side->dictionaries[0], &side->dictionaries[1], &side->dictionaries[2],
                        &side->paper_space, &side->model_space, &side->bylayer, &side->byblock})
    dwg_BitsReadHandle(x);
  return !dwg_BitsFailed();
}
