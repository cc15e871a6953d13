/*
** dwgx_rent_lists.cpp -- the DWG load's converters of the entities whose
** variable parts travel in a data stream: SPLINE (knots, control points
** with their weights, fit points), LEADER (vertices), MLINE (vertices with
** their element parameters), MTEXT (the text in 256-byte pieces) and the
** modeler entities 3DSOLID, BODY and REGION (text lines).
**
** The values are gathered first and hung on the record whole, so that a
** stream that ends before the values its counts announce leaves nothing
** half-filled: the entity is left out with DWGR_DATA_SHORT.
*/
#include <cstring>
#include <string>
#include <vector>

#include "dwg/dwgx_rent.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

int NonZero3(const double *v) { return v[0] != 0.0 || v[1] != 0.0 || v[2] != 0.0; }

/* The bytes a stream data block holds (none: 0). */
long Held(dwg_StreamData *data) { return data ? (long)dwg_StreamDataLength(data) : 0; }

/* An open read stream on data, or null when there is none. */
dwg_Stream *OpenRead(dwg_StreamData *data)
{
  if (!data) return nullptr;
  dwg_Stream *s = dwg_StreamOpenRead(data);
  if (!s) dwgx__CheckRead();
  return s;
}

void Close(dwg_Stream *s)
{
  if (s) dwg_StreamClose(s);
}

/* ---- SPLINE ------------------------------------------------------------------ */

MSG_ID FillSpline(void *r, const dwg_EntityData *d, int *refused)
{
  txl_SplineRec *t = (txl_SplineRec *)r;
  const dwg_SplineData *x = &d->spline;
  t->degree = (int16_t)x->degree;
  t->flags = (int16_t)x->flags;
  t->knot_tol = x->knot_tolerance;
  t->ctrl_tol = x->control_tolerance;
  t->fit_tol = x->fit_tolerance;
  dwgx__Copy3(t->start_tangent, x->start_tangent);
  dwgx__Copy3(t->end_tangent, x->end_tangent);
  /* A tangent the file gives is a non-zero vector. */
  t->tangents = (NonZero3(x->start_tangent) ? 1 : 0) | (NonZero3(x->end_tangent) ? 2 : 0);
  const long nk = x->knot_count, nc = x->control_count, nf = x->fit_count;
  const int rational = (x->flags & 4) != 0;
  const long needed = nk * 8 + nc * (rational ? 32 : 24) + nf * 24;
  if (needed > Held(x->data)) {
    dwgx__RefuseShort("bytes of knots, control points and fit points", needed, Held(x->data),
                      refused);
    return 0;
  }
  std::vector<double> knots((size_t)nk), ctrl((size_t)nc * 3), weights, fit((size_t)nf * 3);
  if (rational) weights.resize((size_t)nc);
  dwg_Stream *s = OpenRead(x->data);
  int ok = needed == 0 || s != nullptr;
  for (long i = 0; ok && i < nk; i++) ok = dwg_ReadSplineKnot(s, &knots[(size_t)i]) != 0;
  for (long i = 0; ok && i < nc; i++) {
    ok = dwg_ReadSplineControlPoint(s, &ctrl[(size_t)i * 3]) != 0;
    if (ok && rational) ok = dwg_ReadSplineWeight(s, &weights[(size_t)i]) != 0;
  }
  for (long i = 0; ok && i < nf; i++) ok = dwg_ReadSplineFitPoint(s, &fit[(size_t)i * 3]) != 0;
  Close(s);
  if (!ok) {
    dwgx__CheckRead();
    dwgx__RefuseShort("bytes of knots, control points and fit points", needed, Held(x->data),
                      refused);
    return 0;
  }
  t->knot_count = (int32_t)nk;
  t->ctrl_count = (int32_t)nc;
  t->fit_count = (int32_t)nf;
  MSG_ID st = dwgx__HangArray(t, &t->knots, knots.data(), knots.size() * sizeof(double));
  if (!st) st = dwgx__HangArray(t, &t->ctrl, ctrl.data(), ctrl.size() * sizeof(double));
  if (!st) st = dwgx__HangArray(t, &t->weights, weights.data(), weights.size() * sizeof(double));
  if (!st) st = dwgx__HangArray(t, &t->fit, fit.data(), fit.size() * sizeof(double));
  return st;
}

/* ---- LEADER ---------------------------------------------------------------------- */

MSG_ID FillLeader(void *r, const dwg_EntityData *d, int *refused)
{
  txl_LeaderRec *t = (txl_LeaderRec *)r;
  const dwg_LeaderData *x = &d->leader;
  dwgx__DimstyleName(&x->dimstyle, t->style, dwgx__StandardStyle);
  t->text_height = x->text_height;
  t->text_width = x->text_width;
  t->arrowhead = x->arrowhead;
  t->path_type = x->path_type;
  t->creation = x->creation;
  /* The library's two hook-line bytes: direction (74), then hook line (75). */
  t->hook_dir = x->reserved1;
  t->hook = x->reserved2;
  t->byblock_colour = (int16_t)x->colour;
  dwgx__Copy3(t->horiz_dir, x->horizontal);
  const long n = x->vertex_count, needed = n * 24;
  if (needed > Held(x->data)) {
    dwgx__RefuseShort("bytes of vertices", needed, Held(x->data), refused);
    return 0;
  }
  std::vector<double> points((size_t)n * 3);
  dwg_Stream *s = OpenRead(x->data);
  int ok = n == 0 || s != nullptr;
  for (long i = 0; ok && i < n; i++) ok = dwg_ReadLeaderPoint(s, &points[(size_t)i * 3]) != 0;
  Close(s);
  if (!ok) {
    dwgx__CheckRead();
    dwgx__RefuseShort("bytes of vertices", needed, Held(x->data), refused);
    return 0;
  }
  t->vertex_count = (int32_t)n;
  return dwgx__HangArray(t, &t->vertices, points.data(), points.size() * sizeof(double));
}

/* ---- MLINE ------------------------------------------------------------------------- */

struct MlElement {
  std::vector<double> params, fills;
};
struct MlVertex {
  double points[3][3];
  std::vector<MlElement> elements;
};

/* A parameter list: its count, then that many values; *used counts the
** bytes read of held. */
int ReadParams(dwg_Stream *s, int fill, std::vector<double> &out, long *used, long held)
{
  int16_t n = 0;
  if (!(fill ? dwg_ReadMlineFillCount(s, &n) : dwg_ReadMlineSegCount(s, &n)) || n < 0) return 0;
  *used += 2;
  /* No more values than the rest of the stream can hold. */
  if ((long)n * 8 > held - *used) return 0;
  out.resize((size_t)n);
  for (int16_t k = 0; k < n; k++)
    if (!(fill ? dwg_ReadMlineFillParam(s, &out[(size_t)k]) : dwg_ReadMlineSegParam(s, &out[(size_t)k])))
      return 0;
  *used += (long)n * 8;
  return 1;
}

MSG_ID FillMline(void *r, const dwg_EntityData *d, int *refused)
{
  txl_MlineRec *t = (txl_MlineRec *)r;
  const dwg_MlineData *x = &d->mline;
  dwgx__MlineStyleName(&x->style, t->style);
  MSG_ID st = dwgx__HandleToPointer(&x->style, &t->style_ptr);
  if (st) return st;
  t->scale = x->scale;
  t->justification = (int16_t)x->justification;
  t->flags = (int16_t)x->flags;
  dwgx__Copy3(t->start, x->start);
  const long nv = x->vertex_count, ne = x->element_count;
  /* Each vertex: three points, and per element two counts at least. */
  const long least = nv * (72 + ne * 4);
  const char *what = "bytes of vertices and element parameters at least";
  if (least > Held(x->data)) {
    dwgx__RefuseShort(what, least, Held(x->data), refused);
    return 0;
  }
  std::vector<MlVertex> verts((size_t)nv);
  dwg_Stream *s = OpenRead(x->data);
  int ok = nv == 0 || s != nullptr;
  long used = 0;
  for (long i = 0; ok && i < nv; i++) {
    MlVertex &v = verts[(size_t)i];
    ok = dwg_ReadMlineVertex(s, v.points) != 0;
    used += 72;
    v.elements.resize((size_t)ne);
    for (long k = 0; ok && k < ne; k++)
      ok = ReadParams(s, 0, v.elements[(size_t)k].params, &used, Held(x->data)) &&
           ReadParams(s, 1, v.elements[(size_t)k].fills, &used, Held(x->data));
  }
  Close(s);
  if (!ok) {
    dwgx__CheckRead();
    dwgx__RefuseShort(what, least, Held(x->data), refused);
    return 0;
  }
  t->vertex_count = (int32_t)nv;
  t->element_count = (int32_t)ne;
  t->vertices = nullptr;
  if (nv == 0) return 0;
  st = mda_AllocMemory(0, t, (uint32_t)(nv * sizeof(txl_MlineVertex)), &t->vertices);
  for (long i = 0; !st && i < nv; i++) {
    const MlVertex &v = verts[(size_t)i];
    txl_MlineVertex &out = t->vertices[i];
    memcpy(out.position, v.points[0], sizeof out.position);
    memcpy(out.direction, v.points[1], sizeof out.direction);
    memcpy(out.miter, v.points[2], sizeof out.miter);
    out.elements = nullptr;
    if (ne == 0) continue;
    st = mda_AllocMemory(0, t, (uint32_t)(ne * sizeof(txl_MlineElement)), &out.elements);
    for (long k = 0; !st && k < ne; k++) {
      const MlElement &e = v.elements[(size_t)k];
      txl_MlineElement &el = out.elements[k];
      el.param_count = (int32_t)e.params.size();
      el.fill_count = (int32_t)e.fills.size();
      st = dwgx__HangArray(t, &el.params, e.params.data(), e.params.size() * sizeof(double));
      if (!st) st = dwgx__HangArray(t, &el.fills, e.fills.data(), e.fills.size() * sizeof(double));
    }
  }
  return st;
}

/* ---- MTEXT --------------------------------------------------------------------------- */

/* The text as the database keeps it: pieces of up to 256 bytes, each in a
** 256-byte chunk (a full piece has no NUL of its own).  A stream is read
** piece by piece; a short text stands in the entity data itself. */
MSG_ID FillMtext(void *r, const dwg_EntityData *d, int *)
{
  txl_MtextRec *t = (txl_MtextRec *)r;
  const dwg_MtextData *x = &d->mtext;
  dwgx__StyleName(&x->style, t->style);
  dwgx__Copy3(t->insert, x->insert);
  dwgx__Copy3(t->xdir, x->x_dir);
  t->height = x->height;
  t->width = x->width;
  t->attachment = (int8_t)x->attachment;
  t->direction = (int8_t)x->direction;
  std::vector<char> chunks;
  auto add = [&chunks](const char *bytes, size_t n) {
    size_t at = chunks.size();
    chunks.resize(at + TXL_MTEXT_CHUNK, '\0');
    memcpy(&chunks[at], bytes, n);
  };
  if (x->data) {
    dwg_Stream *s = OpenRead(x->data);
    char piece[TXL_MTEXT_CHUNK + 1];
    while (s && dwg_ReadMtextString(s, piece)) add(piece, strnlen(piece, TXL_MTEXT_CHUNK));
    Close(s);
  } else {
    size_t n = strnlen(x->text, sizeof x->text);
    for (size_t at = 0; at < n; at += TXL_MTEXT_CHUNK)
      add(x->text + at, n - at < TXL_MTEXT_CHUNK ? n - at : TXL_MTEXT_CHUNK);
  }
  t->chunk_count = (int32_t)(chunks.size() / TXL_MTEXT_CHUNK);
  return dwgx__HangArray(t, &t->chunks, chunks.data(), chunks.size());
}

/* ---- 3DSOLID, BODY, REGION ----------------------------------------------------------- */

/* Each line of the data is one modeler record of one line, whole: the
** line buffer holds the whole stream, so no line is ever cut.  The bytes
** take the form the DXF reader keeps (33..126 mirrored, c -> 159 - c). */
MSG_ID FillModeler(void *r, const dwg_EntityData *d, const char *suffix)
{
  txl_ModelerRec *t = (txl_ModelerRec *)r;
  const dwg_ModelerData *x = &d->modeler;
  t->version = x->trailing;
  std::vector<std::string> lines;
  const long held = Held(x->data);
  if (held > 0) {
    std::vector<char> buffer((size_t)held + 1);
    dwg_Stream *s = OpenRead(x->data);
    while (s && dwg_ReadTextLine(s, buffer.data(), (uint32_t)buffer.size())) {
      std::string line(buffer.data());
      for (char &c : line) {
        unsigned char b = (unsigned char)c;
        if (b >= 33 && b <= 126) c = (char)(159 - b);
      }
      lines.push_back(std::move(line));
    }
    Close(s);
  }
  if (suffix && !lines.empty()) lines.back() += suffix;
  t->record_count = 0;
  t->records = nullptr;
  if (lines.empty()) return 0;
  MSG_ID st = mda_AllocMemory(0, t, (uint32_t)(lines.size() * sizeof(txl_ModelerRecord)),
                              &t->records);
  for (size_t i = 0; !st && i < lines.size(); i++) {
    txl_ModelerRecord &m = t->records[i];
    m.line_count = 1;
    st = mda_AllocMemory(0, t, (uint32_t)sizeof(char *), &m.lines);
    if (!st) st = mda_StrDup(0, t, lines[i].c_str(), &m.lines[0]);
    if (!st) t->record_count = (int32_t)(i + 1);
  }
  return st;
}

MSG_ID Fill3dSolid(void *r, const dwg_EntityData *d, int *)
{
  return FillModeler(r, d, dwgx__SolidSuffix);
}

MSG_ID FillPlainModeler(void *r, const dwg_EntityData *d, int *)
{
  return FillModeler(r, d, nullptr);
}

}  // namespace

MSG_ID dwgx__ConvertSpline(MDA_PTR *out) { return dwgx__ConvertWith(TXL_FAM_SPLINE, 0, FillSpline, out); }
MSG_ID dwgx__ConvertLeader(MDA_PTR *out) { return dwgx__ConvertWith(TXL_FAM_LEADER, 0, FillLeader, out); }
MSG_ID dwgx__ConvertMline(MDA_PTR *out) { return dwgx__ConvertWith(TXL_FAM_MLINE, 0, FillMline, out); }
MSG_ID dwgx__ConvertMtext(MDA_PTR *out) { return dwgx__ConvertWith(TXL_FAM_MTEXT, 0, FillMtext, out); }
MSG_ID dwgx__Convert3dSolid(MDA_PTR *out)
{
  return dwgx__ConvertWith(TXL_FAM_3DSOLID, 1, Fill3dSolid, out);
}
MSG_ID dwgx__ConvertBody(MDA_PTR *out)
{
  return dwgx__ConvertWith(TXL_FAM_BODY, 1, FillPlainModeler, out);
}
MSG_ID dwgx__ConvertRegion(MDA_PTR *out)
{
  return dwgx__ConvertWith(TXL_FAM_REGION, 1, FillPlainModeler, out);
}
