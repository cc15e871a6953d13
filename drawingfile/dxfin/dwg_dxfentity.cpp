/*
** dwg_dxfentity.cpp -- the DXF entity reader: one entity per call from the
** entity section into the library's entity buffers, with its variable-
** length parts (points, knots, parameters, text lines, opaque data) in
** memory streams that the caller then owns.
**
** A list's declared count bounds the groups taken, and only while the
** expected codes come; what was read becomes the count, so that a record
** always matches its stream.  The parts are gathered in memory while the
** entity is read and become streams at its end, so that a file that ends
** inside an entity leaves nothing behind.
*/
#include <cstring>
#include <vector>

#include "drawingfile/dxfin/dwg_dxfin_int.h"

namespace {

// Both lists are led in the file by a count, group 74 for params[0] and 75 for params[1].
// dwg__DxfFinish writes each as a two-byte count followed by its reals.
struct MlineElement {
  std::vector<double> params[2];    /* segment (41) and area-fill (42) */
};

// The three points come from groups 11, 12 and 13, with y and z 10 and 20 higher. A vertex may
// hold fewer elements than declared, as dwg__DxfFinish evens them out.
struct MlineVertex {
  double points[3][3];
  std::vector<MlineElement> elements;
};

/* What an entity gathers before its streams are made. */
struct Gathered {
  std::string leader;               /* LEADER points */
  uint32_t leader_n = 0;
  // Set once a group 10 has been met, even if no point could be taken. The stream is then made,
  // perhaps empty, while an entity without the list keeps a null pointer.
  int leader_run = 0;
  std::vector<MlineVertex> mline;
  int mline_run = 0;
  std::string knots, control, fit;  /* SPLINE */
  uint32_t knots_n = 0, control_n = 0, fit_n = 0;
  int knots_run = 0, control_run = 0, fit_run = 0;
  std::string modeler;              /* REGION, 3DSOLID, BODY lines */
  int modeler_run = 0;
  std::string mtext;                /* MTEXT pieces joined */
  int mtext_run = 0;
  std::string graphics;             /* an OLE frame's graphics */
  // While this is set, the corner groups are caught for the graphics. The last corner value (31)
  // clears it, and so does a group 92 that brings graphics of its own.
  int graphics_open = 0;
  double corners[6] = {0, 0, 0, 0, 0, 0};
  std::string refs;                 /* opaque entity: 9-byte references */
  int refs_run = 0;
};

}  // namespace

/* ---- Small readers -------------------------------------------------------------- */

/* 1 when the next group's code is code; the file does not move. */
static int16_t dwg__DxfPeekIs(dwg_Slot slot, uint16_t code)
{
  // Only the position is put back. The current group in dwg_State is now the one peeked at, so any
  // value still needed must be copied before the call.
  int32_t at = dwg__DxfTell(slot);
  dwg_DxfReadGroup(slot);
  int16_t is = !dwg__DxfAtEnd(slot) && dwg_State->group.code == code;
  dwg__DxfSeek(slot, at);
  return is;
}

/* A point of a list: 1 when its x came (code), y and z from their codes
** when they follow (else 0). */
static int16_t dwg__DxfListPoint(dwg_Slot slot, uint16_t code, double p[3])
{
  // A group that does not match is given back by dwg__DxfNextIs, so a missing y or z costs
  // nothing. In the run 10, 20, 10, 20 the first z finds the next 10, leaves it unread and becomes
  // 0. When x is missing, p stays untouched.
  if (!dwg__DxfNextIs(slot, code)) return 0;
  p[0] = dwg_State->group.real;
  p[1] = dwg__DxfNextIs(slot, (uint16_t)(code + 10)) ? dwg_State->group.real : 0.0;
  p[2] = dwg__DxfNextIs(slot, (uint16_t)(code + 20)) ? dwg_State->group.real : 0.0;
  return 1;
}

static void dwg__DxfPutPoint(std::string &out, const double p[3])
{
  for (int i = 0; i < 3; i++) dwg__DxfPutReal(out, p[i]);
}

/* A list run that took nothing still passes the group that started it,
** so that every run moves the file on. */
static void dwg__DxfRunTook(dwg_Slot slot, int32_t at)
{
  // The list readers go back to the group that called them. With a declared count of 0 they would
  // leave the file there, and the loop in dwg_DxfReadEntity would read the same group forever.
  if (dwg__DxfTell(slot) != at) return;
  dwg_DxfReadGroup(slot);
  dwg__DxfNotice(DWG_NOTICE_DXF_COUNT);
}

/* ---- Lists -------------------------------------------------------------------------- */

static void dwg__DxfLeaderPoints(dwg_Slot slot, dwg_EntityData *data, Gathered *g, int32_t at)
{
  // The main loop has already read the first group 10. Going back lets the loop below take it like
  // every other point.
  dwg__DxfSeek(slot, at);
  double p[3];
  // The count is the one known by now, zero if no earlier group has set it. leader_n is kept
  // between runs, so a list broken by another group goes on where it stopped, up to the same
  // total.
  while (g->leader_n < data->leader.vertex_count && dwg__DxfListPoint(slot, 10, p)) {
    dwg__DxfPutPoint(g->leader, p);
    g->leader_n++;
  }
  g->leader_run = 1;
  dwg__DxfRunTook(slot, at);
  if (dwg__DxfPeekIs(slot, 10)) dwg__DxfNotice(DWG_NOTICE_DXF_COUNT);
}

static void dwg__DxfMlineVertices(dwg_Slot slot, dwg_EntityData *data, Gathered *g, int32_t at)
{
  // The two tables run in step: group 74 counts the 41 values and group 75 the 42 values.
  static const uint16_t counts[2] = {74, 75}, values[2] = {41, 42};
  dwg__DxfSeek(slot, at);
  MlineVertex v;
  while (g->mline.size() < data->mline.vertex_count && dwg__DxfListPoint(slot, 11, v.points[0])) {
    // dwg__DxfListPoint leaves its point alone when x is missing, and v is reused for each vertex.
    // Without the zeros, the point of the previous vertex would show through.
    for (int i = 1; i < 3; i++)
      if (!dwg__DxfListPoint(slot, (uint16_t)(11 + i), v.points[i]))
        v.points[i][0] = v.points[i][1] = v.points[i][2] = 0.0;
    v.elements.clear();
    /* The elements while their counts come: a vertex that has fewer than
    ** the declared count lowers the count of every vertex at the end. */
    while (v.elements.size() < data->mline.element_count && dwg__DxfNextIs(slot, counts[0])) {
      MlineElement e;
      for (int k = 0; k < 2; k++) {
        // For k 0 the loop condition has just read group 74, so the count is already the current
        // group. For k 1 group 75 has to be read first, and without it the list stays empty.
        int32_t n = 0;
        if (k == 0 || dwg__DxfNextIs(slot, counts[1]))
          n = dwg_State->group.value16;
        else
          dwg__DxfNotice(DWG_NOTICE_DXF_COUNT);
        // A negative count takes nothing and is reported below. The count comes from a 16-bit
        // value, so the list length fits the two bytes that dwg__DxfFinish gives it.
        while ((int32_t)e.params[k].size() < n && dwg__DxfNextIs(slot, values[k]))
          e.params[k].push_back(dwg_State->group.real);
        if ((int32_t)e.params[k].size() != n) dwg__DxfNotice(DWG_NOTICE_DXF_COUNT);
      }
      v.elements.push_back(std::move(e));
    }
    g->mline.push_back(v);
  }
  g->mline_run = 1;
  dwg__DxfRunTook(slot, at);
}

static void dwg__DxfSplineList(dwg_Slot slot, dwg_EntityData *data, Gathered *g, uint16_t code,
                               int32_t at)
{
  // Knots, control points and fit points each have their own total and buffer, so their runs may
  // come in any order or in parts. Any code other than 40 and 10 is treated as fit points;
  // dwg__DxfKindGroup passes just 11 besides those two.
  dwg_SplineData *sp = &data->spline;
  dwg__DxfSeek(slot, at);
  double p[3];
  if (code == 40) {
    while (g->knots_n < sp->knot_count && dwg__DxfNextIs(slot, 40)) {
      dwg__DxfPutReal(g->knots, dwg_State->group.real);
      g->knots_n++;
    }
    g->knots_run = 1;
  } else if (code == 10) {
    while (g->control_n < sp->control_count && dwg__DxfListPoint(slot, 10, p)) {
      dwg__DxfPutPoint(g->control, p);
      // With this flag each control point carries a fourth real, from group 41. A missing one is
      // written as 1.0, because every record must keep the same length: 32 bytes with it, 24
      // without. The flag has to be known before the points are read.
      if (sp->flags & 4) {
        double w = 1.0;
        if (dwg__DxfNextIs(slot, 41))
          w = dwg_State->group.real;
        else
          dwg__DxfNotice(DWG_NOTICE_DXF_COUNT);
        dwg__DxfPutReal(g->control, w);
      }
      g->control_n++;
    }
    g->control_run = 1;
  } else {
    while (g->fit_n < sp->fit_count && dwg__DxfListPoint(slot, 11, p)) {
      dwg__DxfPutPoint(g->fit, p);
      g->fit_n++;
    }
    g->fit_run = 1;
  }
  dwg__DxfRunTook(slot, at);
}

static void dwg__DxfAppendUnescaped(std::string &out)
{
  const char *text = dwg_DxfText();
  // Unescaping turns a caret pair into one byte and never lengthens the text, so the source length
  // plus the terminator is enough room.
  std::string piece(strlen(text) + 1, '\0');
  dwg__DxfUnescapeField(piece.data(), piece.size(), text);
  // Going through c_str leaves off the unused zeros at the end of piece, which appending the
  // string itself would carry into the output.
  out += piece.c_str();
}

/* Modeler lines: unescaped (a caret is written "^ "), then each byte
** 0x21-0x7E becomes 0x9F minus it, CR LF after. */
static void dwg__DxfModelerLines(dwg_Slot slot, Gathered *g, int32_t at)
{
  dwg__DxfSeek(slot, at);
  // No count bounds these lines; the run ends at the first group that is not a 1.
  while (dwg__DxfNextIs(slot, 1)) {
    std::string line;
    // The escapes must be undone before the bytes are mapped: "^ " first becomes a lone caret,
    // 0x5E, which then maps to 0x41. Mapped the other way round, the blank would survive as an
    // extra byte.
    dwg__DxfAppendUnescaped(line);
    for (char b : line) {
      uint8_t c = (uint8_t)b;
      // The mapping is its own inverse, as 0x21 gives 0x7E and 0x7E gives 0x21. Blanks, control
      // bytes and bytes above 0x7E pass unchanged.
      g->modeler += (char)(c >= 0x21 && c <= 0x7E ? 0x9F - c : c);
    }
    g->modeler += "\r\n";
  }
  g->modeler_run = 1;
  dwg__DxfRunTook(slot, at);
}

/* MTEXT pieces: groups 3 and the group 1 that ends them, joined. */
static void dwg__DxfMtextPieces(dwg_Slot slot, Gathered *g, int32_t at)
{
  dwg__DxfSeek(slot, at);
  for (;;) {
    int32_t here = dwg__DxfTell(slot);
    dwg_DxfReadGroup(slot);
    if (dwg__DxfAtEnd(slot)) {
      // The position goes back so that the main loop meets the end of the file itself; it frees
      // the streams and reports the damage there.
      dwg__DxfSeek(slot, here);
      break;
    }
    uint16_t c = dwg_State->group.code;
    // The pieces broke off without their closing group 1. What was joined is kept, and the strange
    // group is left for the main loop.
    if (c != 1 && c != 3) {
      dwg__DxfNotice(DWG_NOTICE_DXF_COUNT);
      dwg__DxfSeek(slot, here);
      break;
    }
    dwg__DxfAppendUnescaped(g->mtext);
    if (c == 1) break;
  }
  g->mtext_run = 1;
}

/* Object references of an opaque entity: a run of 330-360 groups, 9 bytes
** each; a 94 ends it and is taken, any other code is read again. */
static void dwg__DxfReferences(dwg_Slot slot, dwg_EntityData *data, Gathered *g, int32_t at)
{
  dwg__DxfSeek(slot, at);
  for (;;) {
    int32_t here = dwg__DxfTell(slot);
    dwg_DxfReadGroup(slot);
    if (dwg__DxfAtEnd(slot)) {
      dwg__DxfSeek(slot, here);
      break;
    }
    uint16_t c = dwg_State->group.code;
    if (c == 330 || c == 340 || c == 350 || c == 360) {
      dwg_Handle h = dwg__DxfGroupHandle();
      g->refs.append((const char *)h.b, 8);
      // The ninth byte tells the kind of reference: 330 gives 1, 340 gives 2, 350 gives 3 and 360
      // gives 4.
      g->refs += (char)((c - 320) / 10);
      // The count grows with the bytes, so a later run in the same entity adds to both and they
      // stay in step.
      data->klass.ref_count++;
      continue;
    }
    if (c != 94) dwg__DxfSeek(slot, here);
    break;
  }
  g->refs_run = 1;
}

/* A chunk run into *place (a stream replaced is freed): 1, or 0 (7). */
static int16_t dwg__DxfChunkRun(dwg_Slot slot, dwg_StreamData **place, uint32_t *length)
{
  dwg_StreamData *block = nullptr;
  // dwg_DxfReadChunks has already reported the failure, so callers just pass it on. *place still
  // holds its old stream, which dwg__DxfDropStreams then frees.
  if (!dwg_DxfReadChunks(slot, &block)) return 0;
  dwg_StreamDataFree(*place);
  *place = block;
  // The length is that of the bytes really read, not one declared in the file.
  if (length) *length = (uint32_t)dwg_StreamDataLength(block);
  return 1;
}

/* ---- The entity ------------------------------------------------------------------- */

/* The kind of an entity name: 1-35, DWG_CLASS_ENTITY with *sub_kind for
** the opaque ones, 0 for a name the library does not know. */
static dwg_EntityKind dwg__DxfKindOf(const char *name, int16_t *sub_kind)
{
  // The place in the table gives the kind, entry 0 being kind 1. Empty entries are skipped.
  for (int i = 0; i < 35; i++)
    if (dwg__EntityNames[i] && strcmp(name, dwg__EntityNames[i]) == 0) return (dwg_EntityKind)(i + 1);
  for (int16_t i = 0; i < 3; i++)
    if (strcmp(name, dwg__OpaqueEntityNames[i]) == 0) {
      *sub_kind = i;
      return DWG_CLASS_ENTITY;
    }
  return 0;
}

/* Frees the streams the reader put into the data of an entity of kind. */
static void dwg__DxfDropStreams(dwg_EntityKind kind, dwg_EntityData *data)
{
  // Needs data that dwg__DxfDefaults has cleared, as every pointer that is not null is freed. kind
  // must be the one found from the name, not a class number.
  dwg_StreamData **places[4] = {nullptr, nullptr, nullptr, nullptr};
  switch (kind) {
    case DWG_SPLINE: places[0] = &data->spline.data; break;
    case DWG_REGION:
    case DWG_3DSOLID:
    case DWG_BODY: places[0] = &data->modeler.data; break;
    case DWG_MTEXT: places[0] = &data->mtext.data; break;
    case DWG_LEADER: places[0] = &data->leader.data; break;
    case DWG_MLINE: places[0] = &data->mline.data; break;
    case DWG_CLASS_ENTITY:
      places[0] = &data->klass.data;
      places[1] = &data->klass.refs;
      places[2] = &data->klass.graphics;
      places[3] = &data->klass.ole;
      break;
    default: break;
  }
  for (dwg_StreamData **p : places)
    if (p && *p) {
      // The pointer is cleared after the free, so a second call, or a caller that looks at data
      // after a failure, finds no stale stream.
      dwg_StreamDataFree(*p);
      *p = nullptr;
    }
}

static void dwg__DxfDefaults(dwg_EntityKind kind, int16_t sub_kind, dwg_EntityHeader *header,
                             dwg_EntityData *data, Gathered *g)
{
  memset(header, 0, sizeof *header);
  header->kind = kind;
  header->colour = 256;
  header->ltscale = 1.0;
  header->extrusion[2] = 1.0;
  // Stream pointers left from an earlier entity are overwritten, not freed. A caller that reuses
  // data must have taken or freed them before.
  memset(data, 0, sizeof *data);
  dwg_DxfNames *names = &dwg_State->names;
  memset(names, 0, sizeof *names);
  dwg__DxfCopyField(names->layer, sizeof names->layer, dwg__Names.layer);
  dwg__DxfCopyField(names->linetype, sizeof names->linetype, dwg__Names.bylayer);
  // Cleared for each entity, so that the elevation of one (group 38) does not carry over to the
  // next.
  dwg_State->current_elevation = 0.0;
  const double one = 1.0;
  switch (kind) {
    case DWG_SHAPE:
      data->shape.x_scale = 1.0;
      break;
    case DWG_TEXT:
    case DWG_ATTDEF:
    case DWG_ATTRIB:
    case DWG_MTEXT: {
      dwg__DxfCopyField(names->text_style, sizeof names->text_style, dwg__Names.standard);
      if (kind == DWG_TEXT) data->text.options.width_factor = 1.0;
      if (kind == DWG_ATTDEF) data->attdef.options.width_factor = 1.0;
      if (kind == DWG_ATTRIB) data->attrib.options.width_factor = 1.0;
      /* MTEXT: its line-spacing scale. */
      if (kind == DWG_MTEXT) data->mtext.reserved[0] = 1.0;
      break;
    }
    case DWG_INSERT:
      data->insert.x_scale = data->insert.y_scale = data->insert.z_scale = 1.0;
      data->insert.rows = data->insert.columns = 1;
      break;
    case DWG_VIEWPORT:
      data->viewport.lead = 1;
      data->viewport.reserved_word = 65535;
      break;
    case DWG_LEADER:
      dwg__DxfCopyField(names->dimstyle, sizeof names->dimstyle, dwg__Names.standard);
      break;
    case DWG_TOLERANCE:
      dwg__DxfCopyField(names->dimstyle, sizeof names->dimstyle, dwg__Names.standard);
      memcpy(data->tolerance.reserved, &one, 8);
      break;
    case DWG_CLASS_ENTITY:
      data->klass.sub_kind = (uint16_t)sub_kind;
      // These fixed heads stand in for graphics the file may not bring; a group 92 discards them.
      // For sub-kind 2 the six corner reals follow the 16 bytes, 64 bytes in all.
      if (sub_kind == 1) g->graphics.assign((const char *)dwg__OpaqueGraphicsHead1, 8);
      if (sub_kind == 2) {
        g->graphics.assign((const char *)dwg__OpaqueGraphicsHead2, 16);
        g->graphics_open = 1;
      }
      break;
    default:
      break;
  }
}

/* The name groups of each kind into the name buffers: 1 when taken. */
static int16_t dwg__DxfNameGroup(dwg_EntityKind kind, uint16_t c)
{
  dwg_DxfNames *n = &dwg_State->names;
  char *to = nullptr;
  switch (kind) {
    case DWG_SHAPE: if (c == 2) to = n->shape; break;
    case DWG_INSERT: if (c == 2) to = n->block; break;
    case DWG_DIMENSION: to = c == 2 ? n->block : c == 3 ? n->dimstyle : nullptr; break;
    case DWG_LEADER:
    case DWG_TOLERANCE: if (c == 3) to = n->dimstyle; break;
    case DWG_TEXT:
    case DWG_ATTDEF:
    case DWG_ATTRIB:
    case DWG_MTEXT: if (c == 7) to = n->text_style; break;
    case DWG_MLINE: if (c == 2) to = n->mlinestyle; break;
    default: break;
  }
  if (!to) return 0;
  // The size of the layer buffer is used for every target, so each name buffer chosen above must
  // be at least that long.
  dwg__DxfCopyField(to, sizeof n->layer, dwg_DxfText());
  return 1;
}

/* The groups of an opaque entity: 1 when taken, 0 to store, -1 (7) when a
** stream cannot be had. */
static int16_t dwg__DxfOpaqueGroup(dwg_Slot slot, uint16_t c, dwg_EntityData *data, Gathered *g,
                                   int32_t at)
{
  dwg_ClassEntityData *k = &data->klass;
  const dwg_DxfGroup *gr = &dwg_State->group;
  switch (c) {
    case 70:
      k->sub_kind = (uint16_t)gr->value16;
      return 1;
    case 90:
      // The meaning of 90 depends on the sub-kind: a plain number for 0, otherwise the head of a
      // chunk run. A group 70 that changes the sub-kind therefore has to come first.
      if (k->sub_kind == 0) {
        k->reserved = (uint16_t)gr->value32;
        return 1;
      }
      return dwg__DxfChunkRun(slot, &k->ole, &k->ole_length) ? 1 : -1;
    case 91:
      if (k->sub_kind != 0) return 0;
      k->class_number = (int16_t)gr->value32;
      return 1;
    case 92:
      // Graphics from the file replace the prepared head, and closing the corners keeps later 10
      // to 31 groups from adding to it.
      g->graphics.clear();
      g->graphics_open = 0;
      return dwg__DxfChunkRun(slot, &k->graphics, nullptr) ? 1 : -1;
    case 93:
      k->data_bits = (uint32_t)gr->value32;
      return dwg__DxfChunkRun(slot, &k->data, nullptr) ? 1 : -1;
    case 330:
    case 340:
    case 350:
    case 360:
      dwg__DxfReferences(slot, data, g, at);
      return 1;
    default:
      break;
  }
  if (k->sub_kind == 2 && g->graphics_open) {
    static const uint16_t codes[6] = {10, 20, 30, 11, 21, 31};
    for (int i = 0; i < 6; i++)
      if (c == codes[i]) {
        g->corners[i] = gr->real;
        // Group 31 ends the set: all six values are written at once in the order of codes, and a
        // corner group that never came counts as 0. Later groups with these codes are no longer
        // caught here.
        if (c == 31) {
          for (double v : g->corners) dwg__DxfPutReal(g->graphics, v);
          g->graphics_open = 0;
        }
        return 1;
      }
  }
  return 0;
}

/* The lists and names of the kinds that have them: 1 when taken, 0 to
** store, -1 when a stream cannot be had. */
static int16_t dwg__DxfKindGroup(dwg_Slot slot, dwg_EntityKind kind, uint16_t c,
                                 dwg_EntityData *data, Gathered *g, int32_t at)
{
  switch (kind) {
    case DWG_LEADER:
      if (c == 10) {
        dwg__DxfLeaderPoints(slot, data, g, at);
        return 1;
      }
      break;
    case DWG_MLINE:
      if (c == 11) {
        dwg__DxfMlineVertices(slot, data, g, at);
        return 1;
      }
      break;
    case DWG_SPLINE:
      if (c == 40 || c == 10 || c == 11) {
        dwg__DxfSplineList(slot, data, g, c, at);
        return 1;
      }
      break;
    case DWG_REGION:
    case DWG_3DSOLID:
    case DWG_BODY:
      if (c == 1) {
        dwg__DxfModelerLines(slot, g, at);
        return 1;
      }
      break;
    case DWG_MTEXT:
      // Reached for a text that fits in one group. A 1 that closes a run of 3s is taken by
      // dwg__DxfMtextPieces and does not come here.
      if (c == 1) {
        if (!dwg__DxfUnescapeField(data->mtext.text, sizeof data->mtext.text, dwg_DxfText()))
          dwg__DxfNotice(DWG_NOTICE_DXF_CUT);
        return 1;
      }
      if (c == 3) {
        dwg__DxfMtextPieces(slot, g, at);
        return 1;
      }
      break;
    case DWG_CLASS_ENTITY:
      return dwg__DxfOpaqueGroup(slot, c, data, g, at);
    default:
      break;
  }
  // Codes not taken as lists may still be names, such as group 3 of a LEADER.
  return dwg__DxfNameGroup(kind, c);
}

/* The header's groups: 1 when taken. */
static int16_t dwg__DxfCommonGroup(dwg_Slot slot, uint16_t c, dwg_EntityHeader *header,
                                   dwg_EntityData *data, uint8_t *has_xdata)
{
  const dwg_DxfGroup *g = &dwg_State->group;
  dwg_DxfNames *names = &dwg_State->names;
  switch (c) {
    case 5: header->handle = dwg__DxfGroupHandle(); return 1;
    case 6: dwg__DxfCopyField(names->linetype, sizeof names->linetype, dwg_DxfText()); return 1;
    case 8: dwg__DxfCopyField(names->layer, sizeof names->layer, dwg_DxfText()); return 1;
    case 39: header->thickness = g->real; return 1;
    case 48: header->ltscale = g->real; return 1;
    case 60:
      header->flags = (uint8_t)(g->value16 ? header->flags | DWG_ENT_INVISIBLE
                                           : header->flags & ~DWG_ENT_INVISIBLE);
      return 1;
    case 62: header->colour = g->value16; return 1;
    case 67:
      header->flags = (uint8_t)(g->value16 ? header->flags | DWG_ENT_PAPER_SPACE
                                           : header->flags & ~DWG_ENT_PAPER_SPACE);
      return 1;
    case 210:
    case 220:
    case 230:
      // 210, 220 and 230 give index 0, 1 and 2. The flag is set even for the default direction;
      // dwg_DxfReadEntity clears it again at the end.
      header->extrusion[(c - 210) / 10] = g->real;
      header->flags |= DWG_ENT_EXTRUSION;
      return 1;
    case 38: {
      dwg_State->current_elevation = g->real;
      uint8_t *bytes = (uint8_t *)data;
      for (int16_t i = 0; i < dwg_DxfElevationCount; i++) {
        const dwg_DxfElevationEntry *e = &dwg_DxfElevations[i];
        // The table lists where each kind keeps its elevation: a byte offset and the number of a
        // double from there, so index 2 lies 16 bytes further on. header->kind must still be the
        // kind from the name here.
        if (e->kind == header->kind) memcpy(bytes + e->offset + 8 * e->index, &g->real, 8);
      }
      return 1;
    }
    default:
      break;
  }
  if (c >= 1000) {
    dwg__DxfReadXdataItem(slot, (int16_t)c);
    *has_xdata = 1;
    return 1;
  }
  return 0;
}

/* Turns what the entity gathered into its streams: 1, or 0 (7). */
static int16_t dwg__DxfFinish(dwg_EntityKind kind, dwg_EntityData *data, Gathered *g)
{
  dwg_StreamData **place = nullptr;
  std::string bytes;
  switch (kind) {
    case DWG_LEADER:
      if (g->leader_n != data->leader.vertex_count) dwg__DxfNotice(DWG_NOTICE_DXF_COUNT);
      data->leader.vertex_count = (uint16_t)g->leader_n;
      // The pointer is set only when a group 10 was met; otherwise no stream is made and the
      // entity still succeeds.
      if (g->leader_run) place = &data->leader.data;
      bytes.swap(g->leader);
      break;
    case DWG_MLINE: {
      dwg_MlineData *m = &data->mline;
      size_t elements = m->element_count;
      // Every vertex must have the same number of elements for the stream to be readable. With 3
      // declared and vertices of 3 and 2, the count becomes 2 and the third element of the first
      // is dropped.
      for (const MlineVertex &v : g->mline)
        if (v.elements.size() < elements) elements = v.elements.size();
      if (g->mline.size() != m->vertex_count || elements != m->element_count)
        dwg__DxfNotice(DWG_NOTICE_DXF_COUNT);
      m->vertex_count = (uint16_t)g->mline.size();
      m->element_count = (uint16_t)elements;
      for (const MlineVertex &v : g->mline) {
        for (const double *p : v.points) dwg__DxfPutPoint(bytes, p);
        for (size_t e = 0; e < elements; e++)
          for (const std::vector<double> &params : v.elements[e].params) {
            // The count is written low byte first: 300 values give 0x2C, 0x01.
            bytes += (char)(params.size() & 0xFF);
            bytes += (char)(params.size() >> 8);
            for (double value : params) dwg__DxfPutReal(bytes, value);
          }
      }
      if (g->mline_run) place = &m->data;
      break;
    }
    case DWG_SPLINE: {
      dwg_SplineData *sp = &data->spline;
      if (g->knots_n != sp->knot_count || g->control_n != sp->control_count || g->fit_n != sp->fit_count)
        dwg__DxfNotice(DWG_NOTICE_DXF_COUNT);
      sp->knot_count = (uint16_t)g->knots_n;
      sp->control_count = (uint16_t)g->control_n;
      sp->fit_count = (uint16_t)g->fit_n;
      // The stream order is fixed as knots, control points, fit points, whatever order the file
      // had.
      bytes = g->knots + g->control + g->fit;
      if (!bytes.empty()) place = &sp->data;
      break;
    }
    case DWG_REGION:
    case DWG_3DSOLID:
    case DWG_BODY:
      if (g->modeler_run) place = &data->modeler.data;
      bytes.swap(g->modeler);
      break;
    case DWG_MTEXT:
      if (g->mtext_run) place = &data->mtext.data;
      bytes.swap(g->mtext);
      break;
    case DWG_CLASS_ENTITY: {
      dwg_ClassEntityData *k = &data->klass;
      // An opaque entity can need two streams. The references are made here at once, and the
      // graphics go through the common end below.
      if (g->refs_run) {
        dwg_StreamData *refs = dwg__DxfStreamOf(g->refs);
        if (!refs) return 0;
        dwg_StreamDataFree(k->refs);
        k->refs = refs;
      }
      // Graphics that a group 92 brought are already in place; the prepared bytes serve only when
      // there are none.
      if (!k->graphics && !g->graphics.empty()) place = &k->graphics;
      bytes.swap(g->graphics);
      break;
    }
    default:
      break;
  }
  if (!place) return 1;
  *place = dwg__DxfStreamOf(bytes);
  // On failure the pointer is null and streams made earlier remain in data, for the caller to
  // drop.
  return *place != nullptr;
}

// Returns 1 with the file at the next group 0 and the streams handed to the caller. A 0 means
// either the end of the section, with no error set here, or a failure that has been reported; the
// streams of a half-read entity are freed first.
int16_t dwg_DxfReadEntity(dwg_Slot slot, dwg_EntityHeader *header, dwg_EntityData *data,
                          uint8_t *has_xdata)
{
  *has_xdata = 0;
  if (!dwg_State) return 0;
  dwg_GlobalState *st = dwg_State;
  st->xdata_length = 0;
  st->xdata_full = 0;
  st->dxf_slot = slot;
  // Each notice is given at most once between resets, so a reset here lets every entity report its
  // own.
  dwg__DxfNoticeReset();
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_FileEntry *f = dwg__DxfFile(slot);
  // dwg__DxfFile gives null without a context, so this check also covers the use of ctx below.
  if (!f) return 0;
  if (!ctx->entities_unbound && dwg_FileTell(f) >= ctx->entities_end) return 0;

  /* The name: a group 0 of a known kind; any other is passed over with
  ** its groups. */
  int16_t sub_kind = 0;
  dwg_EntityKind kind = 0;
  dwg_DxfReadGroup(slot);
  for (;;) {
    if (f->eof) {
      // The section should close with its end name, so running out of file while looking for an
      // entity counts as damage.
      dwg__Fail(DWG_ERR_DAMAGED, dwg_FileTell(f));
      return 0;
    }
    if (st->group.code == 0) {
      if (strcmp(dwg_DxfText(), dwg__DxfEndSection) == 0) return 0;
      kind = dwg__DxfKindOf(dwg_DxfText(), &sub_kind);
      if (kind) break;
    }
    // At least one group is read before the test, which moves past the group 0 of the unknown
    // entity itself.
    do dwg_DxfReadGroup(slot);
    while (!f->eof && st->group.code != 0);
  }

  Gathered g;
  dwg__DxfDefaults(kind, sub_kind, header, data, &g);
  int32_t end = 0;
  for (;;) {
    // The start of every group is kept: the list readers go back to it, and for a group 0 it is
    // where the next entity begins.
    int32_t at = dwg_FileTell(f);
    dwg_DxfReadGroup(slot);
    if (f->eof) {
      dwg__DxfDropStreams(kind, data);
      dwg__Fail(DWG_ERR_DAMAGED, at);
      return 0;
    }
    uint16_t c = st->group.code;
    if (c == 0) {
      end = at;
      break;
    }
    // The common groups are tried first, so a code taken there never reaches the lists and names
    // of the kind.
    if (dwg__DxfCommonGroup(slot, c, header, data, has_xdata)) continue;
    int16_t taken = dwg__DxfKindGroup(slot, kind, c, data, &g, at);
    // No error is set here, since the chunk reader has done so. The failure after dwg__DxfFinish
    // is different: building a stream from gathered bytes reports nothing by itself.
    if (taken < 0) {
      dwg__DxfDropStreams(kind, data);
      return 0;
    }
    if (!taken) dwg__DxfStoreEntityField((int16_t)c, header, data);
  }

  if (!dwg__DxfFinish(kind, data, &g)) {
    dwg__DxfDropStreams(kind, data);
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  // Done last, because finishing and freeing both go by the kind found from the name. The caller
  // then sees the class number, 500 or more, as the kind.
  if (kind == DWG_CLASS_ENTITY && data->klass.sub_kind == 0 && data->klass.class_number >= 500)
    header->kind = (dwg_EntityKind)data->klass.class_number;
  if (kind == DWG_DIMENSION) {
    // An all-zero point is taken as not given, and gets the elevation as its z.
    double *p = data->dimension.clone_insert;
    if (p[0] == 0.0 && p[1] == 0.0 && p[2] == 0.0) p[2] = data->dimension.elevation;
  }
  // The direction 0, 0, 1 is the default, so an entity that spells it out is marked the same as
  // one that leaves it out.
  if ((header->flags & DWG_ENT_EXTRUSION) && header->extrusion[0] == 0.0 &&
      header->extrusion[1] == 0.0 && header->extrusion[2] == 1.0)
    header->flags &= (uint8_t)~DWG_ENT_EXTRUSION;
  // The group 0 that ended this entity is the name of the next, so it must be read again by the
  // next call.
  dwg_FileSeek(f, end, 0);
  return 1;
}

int16_t dwg_DxfRewindEntities(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_FileEntry *f = dwg__DxfFile(slot);
  if (!ctx) return 1;
  if (f) dwg_FileSeek(f, ctx->entities_start, 0);
  // Puts the check against entities_end back in force for the reads that follow.
  ctx->entities_unbound = 0;
  return 1;
}
