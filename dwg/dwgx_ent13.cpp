/*
** dwgx_ent13.cpp -- the writers of the entities only version-13 files
** hold: ELLIPSE, LEADER, MLINE, MTEXT, RAY, XLINE, SPLINE, TOLERANCE and
** the modeler entities 3DSOLID, BODY and REGION.  Their variable parts
** (points, knots, parameters, long texts, modeler data) go into streams
** that the library takes over with the entity.
*/
#include <cstring>
#include <string>

#include "dwg/dwgx_int.h"


/* A named dimension style, else the library's default stays. */
static MSG_ID dwgx__DimstyleOf(const char *field, dwg_Handle *out)
{
  // The call needs somewhere to report whether the name was found, but the answer is not used: a
  // missing style is not an error here, and only the returned status counts.
  int found;
  return dwgx__RefHandle(DWGX_NAME_DIMSTYLE, MDA_NULL_PTR, field, TXL_NAME_LEN, out, &found,
                         "the first dimension style is used instead");
}

// The start and end parameters are handed over unchanged, without the dwgx__Radians step that ARC
// angles get, because ellipse parameters are already in radians.
static MSG_ID dwgx__FillEllipse(const void *r, dwg_EntityData *d)
{
  const txl_EllipseRec *t = (const txl_EllipseRec *)r;
  memcpy(d->ellipse.centre, t->centre, sizeof t->centre);
  memcpy(d->ellipse.major, t->major, sizeof t->major);
  d->ellipse.ratio = t->ratio;
  d->ellipse.start = t->start_param;
  d->ellipse.end = t->end_param;
  return 0;
}

// Serves XLINE as well as RAY: both kinds are filled through the ray member, so a change here
// changes both.
static MSG_ID dwgx__FillRay(const void *r, dwg_EntityData *d)
{
  const txl_RayRec *t = (const txl_RayRec *)r;
  memcpy(d->ray.base, t->point, sizeof t->point);
  memcpy(d->ray.direction, t->direction, sizeof t->direction);
  return 0;
}

static MSG_ID dwgx__FillLeader(const void *r, dwg_EntityData *d)
{
  const txl_LeaderRec *t = (const txl_LeaderRec *)r;
  dwg_LeaderData *x = &d->leader;
  x->text_height = t->text_height;
  x->text_width = t->text_width;
  x->arrowhead = (uint16_t)t->arrowhead;
  x->path_type = (uint8_t)t->path_type;
  x->creation = (uint8_t)t->creation;
  /* The library's two hook-line bytes: direction (74), then hook line (75). */
  x->reserved1 = (uint8_t)t->hook_dir;
  x->reserved2 = (uint8_t)t->hook;
  x->colour = (uint16_t)t->byblock_colour;
  memcpy(x->horizontal, t->horiz_dir, sizeof x->horizontal);
  // The style is looked up before the stream is opened, so a failure here can return at once with
  // no stream to close.
  MSG_ID st = dwgx__DimstyleOf(t->style, &x->dimstyle);
  if (st) return st;
  // A null array or a count of zero or less is taken as no vertices; the count field is then 0 and
  // no stream is made.
  int32_t n = t->vertices && t->vertex_count > 0 ? t->vertex_count : 0;
  x->vertex_count = (uint16_t)n;
  if (!n) return 0;
  dwg_Stream *s;
  if ((st = dwgx__OpenStream(&x->data, &s))) return st;
  // The first failed write ends the loop through ok, and dwgx__CloseStream then posts the
  // library's error, frees the block and clears x->data.
  int ok = 1;
  for (int32_t i = 0; ok && i < n; i++) ok = dwg_WriteLeaderPoint(s, t->vertices[i]);
  return dwgx__CloseStream(&x->data, s, ok);
}

// The stream holds, vertex by vertex, three vectors and then for each element a parameter count,
// the parameters, a fill count and the fills. With one element that has 2 parameters and no fills,
// a vertex gives its vectors, 2, the two parameters, and 0.
static MSG_ID dwgx__FillMline(const void *r, dwg_EntityData *d)
{
  const txl_MlineRec *t = (const txl_MlineRec *)r;
  dwg_MlineData *x = &d->mline;
  int32_t nv = t->vertices && t->vertex_count > 0 ? t->vertex_count : 0;
  int32_t ne = t->element_count > 0 ? t->element_count : 0;
  x->scale = t->scale;
  x->justification = (uint16_t)t->justification;
  x->flags = (uint16_t)t->flags;
  x->element_count = (uint16_t)ne;
  x->vertex_count = (uint16_t)nv;
  memcpy(x->start, t->start, sizeof x->start);
  /* The style keeps the library's default: multiline styles are objects,
  ** which this save does not carry yet. */
  if (!nv) return 0;
  dwg_Stream *s;
  MSG_ID st = dwgx__OpenStream(&x->data, &s);
  if (st) return st;
  int ok = 1;
  for (int32_t i = 0; ok && i < nv; i++) {
    const txl_MlineVertex *v = &t->vertices[i];
    // The library takes position, direction and miter as one block of three points, so they are
    // gathered in that order first.
    double points[3][3];
    memcpy(points[0], v->position, sizeof points[0]);
    memcpy(points[1], v->direction, sizeof points[1]);
    memcpy(points[2], v->miter, sizeof points[2]);
    ok = dwg_WriteMlineVertex(s, points);
    for (int32_t j = 0; ok && j < ne; j++) {
      // An element without data, or a vertex without an element array, still writes two zero
      // counts. Leaving them out would put the stream out of step with element_count, and what
      // follows would be read as the wrong thing.
      const txl_MlineElement *e = v->elements ? &v->elements[j] : nullptr;
      int16_t np = e && e->params && e->param_count > 0 ? (int16_t)e->param_count : 0;
      int16_t nf = e && e->fills && e->fill_count > 0 ? (int16_t)e->fill_count : 0;
      ok = dwg_WriteMlineSegCount(s, &np);
      for (int16_t k = 0; ok && k < np; k++) ok = dwg_WriteMlineSegParam(s, &e->params[k]);
      if (ok) ok = dwg_WriteMlineFillCount(s, &nf);
      for (int16_t k = 0; ok && k < nf; k++) ok = dwg_WriteMlineFillParam(s, &e->fills[k]);
    }
  }
  return dwgx__CloseStream(&x->data, s, ok);
}

static MSG_ID dwgx__FillMtext(const void *r, dwg_EntityData *d)
{
  const txl_MtextRec *t = (const txl_MtextRec *)r;
  dwg_MtextData *x = &d->mtext;
  memcpy(x->insert, t->insert, sizeof x->insert);
  memcpy(x->x_dir, t->xdir, sizeof x->x_dir);
  x->height = t->height;
  x->width = t->width;
  x->attachment = (uint8_t)t->attachment;
  x->direction = (uint8_t)t->direction;
  // Not looked at after the call: unlike TEXT, an MTEXT whose style is missing does not fall back
  // on the header's current style.
  int found;
  MSG_ID st = dwgx__RefHandle(DWGX_NAME_STYLE, MDA_NULL_PTR, t->style, TXL_NAME_LEN, &x->style,
                              &found, "the first text style is used instead");
  if (st) return st;
  int32_t n = t->chunks && t->chunk_count > 0 ? t->chunk_count : 0;
  if (!n) return 0;
  dwg_Stream *s;
  if ((st = dwgx__OpenStream(&x->data, &s))) return st;
  int ok = 1;
  for (int32_t i = 0; ok && i < n; i++) {
    // A chunk may fill all TXL_MTEXT_CHUNK bytes with no closing NUL, hence the bounded length.
    // Chunks are written end to end with nothing between them, and an empty one counts as written
    // without calling the library.
    size_t len = strnlen(t->chunks[i], TXL_MTEXT_CHUNK);
    ok = len == 0 || dwg_StreamWrite(s, t->chunks[i], (int16_t)len);
  }
  return dwgx__CloseStream(&x->data, s, ok);
}

// The stream order is all knots, then the control points, then the fit points. In a rational
// spline each control point is followed directly by its weight, so 8 knots and 4 control points
// give 8 knots and then 4 pairs of point and weight.
static MSG_ID dwgx__FillSpline(const void *r, dwg_EntityData *d)
{
  const txl_SplineRec *t = (const txl_SplineRec *)r;
  dwg_SplineData *x = &d->spline;
  int32_t nk = t->knots && t->knot_count > 0 ? t->knot_count : 0;
  int32_t nc = t->ctrl && t->ctrl_count > 0 ? t->ctrl_count : 0;
  int32_t nf = t->fit && t->fit_count > 0 ? t->fit_count : 0;
  // Bit 4 alone decides whether weights are written: flags 12 (8 + 4) is rational, flags 8 is not.
  // The same flags go into the record, so the two must agree.
  int rational = (t->flags & 4) != 0;
  x->degree = (uint16_t)t->degree;
  x->flags = (uint16_t)t->flags;
  x->knot_count = (uint16_t)nk;
  x->control_count = (uint16_t)nc;
  x->fit_count = (uint16_t)nf;
  x->knot_tolerance = t->knot_tol;
  x->control_tolerance = t->ctrl_tol;
  x->fit_tolerance = t->fit_tol;
  memcpy(x->start_tangent, t->start_tangent, sizeof x->start_tangent);
  memcpy(x->end_tangent, t->end_tangent, sizeof x->end_tangent);
  if (!nk && !nc && !nf) return 0;
  dwg_Stream *s;
  MSG_ID st = dwgx__OpenStream(&x->data, &s);
  if (st) return st;
  int ok = 1;
  for (int32_t i = 0; ok && i < nk; i++) ok = dwg_WriteSplineKnot(s, &t->knots[i]);
  for (int32_t i = 0; ok && i < nc; i++) {
    ok = dwg_WriteSplineControlPoint(s, t->ctrl[i]);
    /* Weights only of a rational spline; one without stored weights has
    ** every weight 1. */
    double w = t->weights ? t->weights[i] : 1.0;
    if (ok && rational) ok = dwg_WriteSplineWeight(s, &w);
  }
  for (int32_t i = 0; ok && i < nf; i++) ok = dwg_WriteSplineFitPoint(s, t->fit[i]);
  return dwgx__CloseStream(&x->data, s, ok);
}

static MSG_ID dwgx__FillTolerance(const void *r, dwg_EntityData *d)
{
  const txl_ToleranceRec *t = (const txl_ToleranceRec *)r;
  dwg_ToleranceData *x = &d->tolerance;
  memcpy(x->insert, t->insert, sizeof x->insert);
  memcpy(x->x_dir, t->xdir, sizeof x->x_dir);
  // A null text leaves the buffer as the entity's reset left it.
  if (t->text) dwgx__CopyText(x->text, sizeof x->text, t->text, "TOLERANCE text");
  return dwgx__DimstyleOf(t->style, &x->dimstyle);
}

/* Modeler data: each record of the database (a DXF group 1 with its group
** 3 continuations) is one line of the library's stream, decoded from the
** form DXF files carry it in (0x21-0x7E as 0x9F minus the byte). */
static MSG_ID dwgx__FillModeler(const void *r, dwg_EntityData *d)
{
  const txl_ModelerRec *t = (const txl_ModelerRec *)r;
  dwg_ModelerData *x = &d->modeler;
  int32_t n = t->records && t->record_count > 0 ? t->record_count : 0;
  if (!n) return 0;
  dwg_Stream *s;
  MSG_ID st = dwgx__OpenStream(&x->data, &s);
  if (st) return st;
  int ok = 1;
  std::string line;
  // Building the line can throw when memory runs out. Catching it here turns it into a failed
  // write, so the stream is still closed and its block freed.
  try {
    for (int32_t i = 0; ok && i < n; i++) {
      const txl_ModelerRecord *m = &t->records[i];
      line.clear();
      // Null pieces are skipped; a record with no pieces at all still writes an empty line, which
      // keeps one line for each record.
      for (int32_t k = 0; m->lines && k < m->line_count; k++)
        if (m->lines[k]) line += m->lines[k];
      for (char &c : line) {
        // Unsigned, so that bytes from 0x80 up compare as large values and stay as they are, as do
        // spaces and control characters. The mapping is its own inverse: 0x41 'A' becomes 0x5E
        // '^', and '^' becomes 'A'. Results stay within 0x21-0x7E, so no NUL can arise and end the
        // line early.
        unsigned char b = (unsigned char)c;
        if (b >= 0x21 && b <= 0x7E) c = (char)(0x9F - b);
      }
      /* The stream takes one write of at most 32767 bytes. */
      if (line.size() > 32000) {
        // Posted before the cut, while the line still has its full text.
        dwgx__Post(MSG_WARNING, DWGW_TEXT_CUT, "modeler data line", line.c_str(), 32000);
        line.resize(32000);
      }
      ok = dwg_WriteTextLine(s, line.c_str());
    }
  } catch (...) {
    ok = 0;
  }
  return dwgx__CloseStream(&x->data, s, ok);
}

// Fills are shared where kinds have the same layout: RAY with XLINE, and 3DSOLID with BODY and
// REGION. The kind named here is what tells them apart.
DWGX_FILLED(dwgx__WriteEllipse, DWG_ELLIPSE, dwgx__FillEllipse)
DWGX_FILLED(dwgx__WriteLeader, DWG_LEADER, dwgx__FillLeader)
DWGX_FILLED(dwgx__WriteMline, DWG_MLINE, dwgx__FillMline)
DWGX_FILLED(dwgx__WriteMtext, DWG_MTEXT, dwgx__FillMtext)
DWGX_FILLED(dwgx__WriteRay, DWG_RAY, dwgx__FillRay)
DWGX_FILLED(dwgx__WriteXline, DWG_XLINE, dwgx__FillRay)
DWGX_FILLED(dwgx__WriteSpline, DWG_SPLINE, dwgx__FillSpline)
DWGX_FILLED(dwgx__WriteTolerance, DWG_TOLERANCE, dwgx__FillTolerance)
DWGX_FILLED(dwgx__Write3dSolid, DWG_3DSOLID, dwgx__FillModeler)
DWGX_FILLED(dwgx__WriteBody, DWG_BODY, dwgx__FillModeler)
DWGX_FILLED(dwgx__WriteRegion, DWG_REGION, dwgx__FillModeler)
