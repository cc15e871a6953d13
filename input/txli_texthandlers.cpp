/*
** txli_texthandlers.cpp -- the entity handlers of texts and annotation:
** TEXT, MTEXT and SHAPE, the UCS table (axis systems), LEADER (arrow and
** multiline) and TOLERANCE (a feature-control text).
*/
#include <cmath>
#include <cstdio>
#include <cstring>

#include "input/txli_int.h"
#include "translator/txl_options.h"

namespace {

/* Lock with the handler frame's report; 0 or -1. */
int txli__Lock(MDA_PTR record, const char *kind, void **rec, MSG_ID *status)
{
  // On success status is left alone, so callers zero it first. On failure it becomes -1 and
  // nothing is locked, so a caller must return without unlocking.
  MSG_ID st = mda_LockEntity(0, record, rec);
  if (st == 0) return 0;
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_MDA_ERROR, MSG_FATAL, kind, (int)record);
  txli_IssueEntityStop(kind, record, st);
  *status = -1;
  return -1;
}

// Writes status only when the unlock fails, so an error the handler set earlier survives a good
// unlock. The message and stop report match those of txli__Lock.
void txli__Unlock(MDA_PTR record, int flags, const char *kind, MSG_ID *status)
{
  MSG_ID st = mda_UnlockEntity(flags, record);
  if (st == 0) return;
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_MDA_ERROR, MSG_FATAL, kind, (int)record);
  txli_IssueEntityStop(kind, record, st);
  *status = -1;
}

/* A text given by world points and a world direction d (MTEXT,
** TOLERANCE) reads mirrored in the plan under an extrusion that shows it
** from below, told as a TEXT written backward is; one of a tilted plane
** is counted. */
void txli__TellPlan(MDA_PTR record, const txl_EntityPrefix &p, const double d[3], const char *name,
                    const char *kind)
{
  // The two tests are independent: a tilted extrusion whose direction also reads mirrored is both
  // told as mirrored and counted as tilted.
  const txli__Ocs o = txli__OcsOf(p.eh.extrusion);
  if (txli__ReadsMirrored(o, d)) txli__TellMirrored(p, name, kind);
  if (o.kind == TXLI_OCS_TILTED) txli__CountTilted(record, name);
}

/* Show state and the frozen-layer skip; true when the entity is skipped. */
bool txli__Skipped(const txl_EntityHeader &eh, int32_t *show)
{
  MSG_ID st = 0;
  txli_EntityShowState(&eh, show, &st);
  // A frozen entity is dropped only when the frozenlayers option is "NO". Otherwise it goes on,
  // with show still TXLI_FROZEN for the handler to pass along. Show is filled in either case.
  return *show == TXLI_FROZEN && txli__Is(txl_Options.frozenlayers, "NO");
}

// Stores value as the bits of a single-precision float in the integer word buffer[i]; memcpy keeps
// the bit pattern where an assignment would convert to an integer. Returns false and leaves the
// word untouched when the value cannot be made a single, so callers chain the calls with && and
// reject the whole element.
bool txli__Real(int32_t *buffer, int i, double value)
{
  float f = 0;
  if (txli_SingleReal(value, &f) != 0) return false;
  memcpy(&buffer[i], &f, 4);
  return true;
}

} // namespace

void txli_HandleText(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  void *rec = nullptr;
  if (txli__Lock(record, "Text", &rec, status)) return;
  // A working copy: the steps below overwrite rotation, generation and possibly the points, which
  // must not reach the locked record.
  txl_TextRec text = *(const txl_TextRec *)rec;
  int32_t show = 0;
  if (!txli__Skipped(text.p.eh, &show)) {
    /* Its points and direction as the plan shows them. */
    if (txli__TextInPlan(text.p.eh, text.hjust, text.insert, text.align, &text.rotation,
                          &text.generation))
      txli__CountTilted(record, "Text");
    /* A text that reads mirrored in the plan -- written backward or upside
    ** down (what mirroring a text makes; both at once is a half turn), or
    ** shown from below -- is filed at its place with its string, read
    ** forward: its mirroring is what differs, told and counted. */
    if (text.generation != 0) txli__TellMirrored(text.p, "Text", "TEXT");
    int32_t buffer[ZV_MAX_ELEMENT_WORDS];
    int32_t skip = 0;
    // The build reports a failure through status and a text with nothing to file through skip. In
    // both cases no element is added and status is put back to 0, so only a failed add or unlock
    // can leave an error here.
    txli_BuildTextElement(&text.p.eh, &text, buffer, &skip, record, status);
    if (*status != 0 || skip) *status = 0;
    else txli_AddElement(*space, 1400, buffer, element, 35, show, record, status);
  }
  txli__Unlock(record, MDA_UNLOCK_RELEASE, "Text", status);
}

void txli_HandleMtext(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  // Done before the lock, so the line state is cleared even when this MTEXT cannot be read.
  txli__ResetMtextLines();
  void *rec = nullptr;
  // txli__Lock has already reported the failure and set -1. This handler hands its caller only 0
  // or 1, so the value is replaced.
  if (txli__Lock(record, "Mtext", &rec, status)) {
    *status = 1;
    return;
  }
  txl_MtextRec mtext = *(const txl_MtextRec *)rec;
  int32_t show = 0;
  if (!txli__Skipped(mtext.p.eh, &show)) {
    /* Its point and direction are world ones. */
    txli__TellPlan(record, mtext.p, mtext.xdir, "Mtext", "MTEXT");
    int32_t buffer[ZV_MAX_ELEMENT_WORDS];
    int32_t skip = 0;
    // No txli_AddElement follows as in the TEXT handler: space, element and show go into this
    // call, which files the lines itself.
    txli_AddMtextLines(&mtext.p.eh, &mtext, buffer, &skip, *space, element, show, record,
                       status);
  }
  txli__Unlock(record, MDA_UNLOCK_RELEASE, "Mtext", status);
  // Folds every other code, such as the -1 of a failed unlock, into 1. A status of 1 passes
  // through without a further report.
  if (*status != 0 && *status != 1) {
    txli_IssueEntityStop("Mtext", record, *status);
    *status = 1;
  }
}

// Files no element: the shape is only named in a warning with its place in the plan, size,
// rotation, x scale and oblique value.
void txli_HandleShape(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  (void)space, (void)element;
  *status = 0;
  void *rec = nullptr;
  if (txli__Lock(record, "Shape", &rec, status)) return;
  txl_ShapeRec shape = *(const txl_ShapeRec *)rec;
  int32_t show = 0;
  if (!txli__Skipped(shape.p.eh, &show)) {
    const txli__Ocs ocs = txli__OcsOf(shape.p.eh.extrusion);
    if (ocs.kind == TXLI_OCS_MIRROR) {
      // For a mirrored plane only x changes sign: an insert of (5, 2) is reported at (-5, 2).
      shape.insert[0] = -shape.insert[0];
    } else if (ocs.kind == TXLI_OCS_TILTED) {
      // The three coordinates are saved first because each pass of the loop overwrites one of them
      // while later passes still need all the originals.
      const double at[3] = {shape.insert[0], shape.insert[1], shape.insert[2]};
      for (int i = 0; i < 3; i++) shape.insert[i] = at[0] * ocs.x[i] + at[1] * ocs.y[i] + at[2] * ocs.z[i];
    }
    char name[TXL_NAME_LEN];
    memcpy(name, shape.name, TXL_NAME_LEN);
    // Forces an end on the copied name, which may fill its whole field, before it is printed as a
    // string.
    name[TXL_NAME_LEN - 1] = '\0';
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NOT_SUPPORTED_DESC, MSG_WARNING, "Shape", name,
                   shape.insert[0], shape.insert[1], shape.insert[2], shape.size,
                   shape.rotation, shape.xscale, shape.oblique);
  }
  txli__Unlock(record, 0, "Shape", status);
}

void txli_HandleUcs(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  void *rec = nullptr;
  // Locked directly rather than through txli__Lock, because failures of this table carry their own
  // message.
  MSG_ID st = mda_LockEntity(0, record, &rec);
  if (st != 0) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_UCS_MDA_ERROR, MSG_FATAL, "UCS Table", " ");
    txli_IssueEntityStop("UCS Table", record, st);
    *status = -1;
    return;
  }
  const txl_TableRec *table = (const txl_TableRec *)rec;
  // Stops at the first entry that leaves a nonzero status. A null entry array files nothing,
  // whatever count says.
  for (int32_t i = 0; i < table->count && table->entries && *status == 0; i++) {
    // Tested before the entry is locked, so leaving here needs no unlock beyond that of the table
    // below.
    if (txli_D.model_full) break;
    void *e = nullptr;
    if ((st = mda_LockEntity(0, table->entries[i], &e)) != 0) {
      msg_IssuePrint(MSG_F_NOFLUSH, TXLI_UCS_MDA_ERROR, MSG_FATAL, "UCS Table", " ");
      txli_IssueEntityStop("UCS", table->entries[i], st);
      *status = -1;
      break;
    }
    const txl_UcsEntry *ucs = (const txl_UcsEntry *)e;
    char name[TXL_ENTRY_NAME_LEN];
    memcpy(name, ucs->p.name, TXL_ENTRY_NAME_LEN);
    name[TXL_ENTRY_NAME_LEN - 1] = '\0';
    /* Every look-up of a name takes its first entry, and the reader has
    ** said so of a later one: that one is no UCS of the drawing, and only
    ** the first is filed. */
    const bool again = !txli_D.ucs_names.insert(std::string(name)).second;
    // A repeated name still falls through to the unlock at the end of the loop; leaving early here
    // would keep the entry locked.
    if (again) {
      /* passed over */
    } else if (fabs(ucs->xaxis[2]) > TXLI_TOL || fabs(ucs->yaxis[2]) > TXLI_TOL) {
      // An axis with a z component beyond the tolerance cannot be told by one angle in the plan,
      // so the UCS is warned about and not filed.
      msg_IssuePrint(MSG_F_NOFLUSH, TXLI_AXES_NOT_2D, MSG_WARNING, "UCS Table", name);
    } else {
      const double origin[2] = {0.0, 0.0}, axis[2] = {ucs->xaxis[0], ucs->xaxis[1]};
      double degrees = 0.0, radians = 0.0;
      // Only the x axis gives the angle, measured from the origin of the plan; the y axis is not
      // carried into the element.
      txl_LineAngle(origin, axis, &degrees, &radians, TXLI_TOL);
      // Brings the angle to at most half a turn: a result of 3*pi/2 is stored as -pi/2.
      if (radians > M_PI) radians -= 2.0 * M_PI;
      int32_t buffer[ZV_MAX_ELEMENT_WORDS] = {0};
      buffer[0] = 6;
      buffer[1] = 10;
      buffer[3] = 8;
      buffer[6] = 1;
      buffer[7] = 1;
      // Words 9 to 12 hold origin x, origin y, the angle in radians and 1.0. The z of the origin
      // is dropped.
      if (txli__Real(buffer, 9, ucs->origin[0]) && txli__Real(buffer, 10, ucs->origin[1]) &&
          txli__Real(buffer, 11, radians) && txli__Real(buffer, 12, 1.0))
        txli_AddElement(*space, 950, buffer, element, 10, TXLI_SHOWN, table->entries[i], status);
      else
        txli_RejectReal(record, TXL_RT(TXL_FAM_TABLE, TXL_TBL_UCS), ucs->origin[0]);
    }
    *status = mda_UnlockEntity(0, table->entries[i]);
  }
  st = mda_UnlockEntity(0, record);
  if (st != 0) {
    char name[TXL_NAME_LEN];
    memcpy(name, table->name, TXL_NAME_LEN);
    name[TXL_NAME_LEN - 1] = '\0';
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_UCS_MDA_ERROR, MSG_FATAL, "UCS Table", name);
    *status = -1;
  }
}

void txli_HandleLeader(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  void *rec = nullptr;
  if (txli__Lock(record, "Leader", &rec, status)) return;
  // Used in place, not copied, since the vertices are read through it; the record must stay locked
  // until both elements are built.
  const txl_LeaderRec *leader = (const txl_LeaderRec *)rec;
  int32_t show = 0;
  // A missing vertex array counts as zero vertices and so takes the branch for fewer than two.
  int32_t n = leader->vertices ? leader->vertex_count : 0;
  if (txli__Skipped(leader->p.eh, &show)) {
    /* frozen: nothing */
  } else if (n < 2) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NOT_TRANSLATED, MSG_WARNING, "Leader",
                   "it has fewer than two vertices.", (int)record);
    txli_CountDropped(record, "Leader", "they have fewer than two vertices");
  } else if (n > (ZV_MAX_ELEMENT_WORDS - 16) / 2) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_TOO_LARGE, MSG_WARNING, "Leader", (int)record);
    txli_CountDropped(record, "Leader", "they have more vertices than an element holds");
  } else {
    /* The vertices are world points, whatever the extrusion. */
    txli_ElementAttributes attr;
    txli_InitElementAttributes(&attr, status);
    txli_ResolveLineType(leader->p.eh.ltype, leader->p.eh.layer, &attr.ltype_code);
    txli_ResolveColour(leader->p.eh.colour, leader->p.eh.layer, &attr.colour);
    if (txli_Placement.width_mode == 1)
      txli_ApplyPolylineWidth(txli_Placement.start_width, txli_Placement.end_width, &attr,
                              status);
    int32_t buffer[ZV_MAX_ELEMENT_WORDS] = {0};
    buffer[0] = 15;
    buffer[1] = 25;
    int32_t index = 15;
    MSG_ID st = 0;
    txli_AppendElementAttributes(0, &index, buffer, &attr, &st);
    double bad = 0.0;
    bool ok = st == 0;
    // The first element holds just the first two vertices, in words 24 to 27: the arrow and its
    // first segment.
    for (int v = 0; v < 2 && ok; v++) {
      ok = txli__Real(buffer, 24 + 2 * v, leader->vertices[v][0]) &&
           txli__Real(buffer, 25 + 2 * v, leader->vertices[v][1]);
      if (!ok) bad = leader->vertices[v][0];
    }
    int32_t line[ZV_MAX_ELEMENT_WORDS] = {0};
    // With more than two vertices a second element takes the whole path, the first segment
    // included. Its count is in word 13 and vertex v in words 15 + 2v and 16 + 2v, so vertex 2
    // lies in words 19 and 20.
    if (ok && n > 2) {
      line[0] = 6;
      line[1] = 14;
      index = 6;
      txli_AppendElementAttributes(0, &index, line, &attr, &st);
      ok = st == 0;
      line[13] = n;
      for (int v = 0; v < n && ok; v++) {
        ok = txli__Real(line, 15 + 2 * v, leader->vertices[v][0]) &&
             txli__Real(line, 16 + 2 * v, leader->vertices[v][1]);
        if (!ok) bad = leader->vertices[v][0];
      }
    }
    // Both elements are complete before either is added, so a coordinate that does not fit a
    // single rejects the leader as a whole.
    if (!ok) {
      txli_RejectReal(record, TXL_RT(TXL_FAM_LEADER, 0), bad);
    } else {
      txli_AddElement(*space, 1500, buffer, element, 36, show, record, status);
      // The polyline follows only if the arrow was added and did not fill the model.
      if (*status == 0 && n > 2 && !txli_D.model_full)
        txli_AddElement(*space, 210, line, element, 5, show, record, status);
    }
  }
  txli__Unlock(record, 0, "Leader", status);
}

namespace {

/* The dimension style named name (else the first entry) and the width
** factor of its text style; false without any dimension style. */
bool txli__ToleranceStyle(const char *name, double *height, double *factor)
{
  *factor = 1.0;
  // On a false return height is untouched, and the caller must supply its own.
  if (txli_D.current_dimstyle == MDA_NULL_PTR) return false;
  void *rec = nullptr;
  if (mda_LockEntity(0, txli_D.current_dimstyle, &rec) != 0) return false;
  const txl_TableRec *table = (const txl_TableRec *)rec;
  int32_t key = 0;
  bool found = false;
  // The first pass looks for the name; the second, run only if that found nothing, accepts the
  // first entry that can be locked. Entries that fail to lock are passed over.
  for (int pass = 0; pass < 2 && !found; pass++) {
    for (int32_t i = 0; i < table->count && table->entries && !found; i++) {
      void *e = nullptr;
      if (mda_LockEntity(0, table->entries[i], &e) != 0) continue;
      const txl_DimstyleEntry *ds = (const txl_DimstyleEntry *)e;
      if (pass == 1 || strncmp(ds->p.name, name, TXL_ENTRY_NAME_LEN) == 0) {
        found = true;
        *height = ds->dimtxt;
        key = ds->style_key;
      }
      mda_UnlockEntity(0, table->entries[i]);
    }
  }
  mda_UnlockEntity(MDA_UNLOCK_RELEASE, txli_D.current_dimstyle);
  // From here the height is known, so a missing or unreadable style table still returns true, with
  // the factor left at 1.0.
  if (!found || txli_D.current_style == MDA_NULL_PTR) return found;
  if (mda_LockEntity(0, txli_D.current_style, &rec) != 0) return found;
  table = (const txl_TableRec *)rec;
  for (int32_t i = 0; i < table->count && table->entries; i++) {
    void *e = nullptr;
    if (mda_LockEntity(0, table->entries[i], &e) != 0) continue;
    const txl_StyleEntry *style = (const txl_StyleEntry *)e;
    bool match = style->key == key;
    if (match) *factor = style->width;
    // The match is kept in a variable so that the entry is unlocked before the loop is left.
    mda_UnlockEntity(0, table->entries[i]);
    if (match) break;
  }
  mda_UnlockEntity(MDA_UNLOCK_RELEASE, txli_D.current_style);
  return found;
}

} // namespace

void txli_HandleTolerance(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  void *rec = nullptr;
  if (txli__Lock(record, "Tolerance", &rec, status)) {
    *status = 1;
    return;
  }
  txl_ToleranceRec tol = *(const txl_ToleranceRec *)rec;
  int32_t show = 0;
  if (!txli__Skipped(tol.p.eh, &show)) {
    /* Its point and direction are world ones. */
    txli__TellPlan(record, tol.p, tol.xdir, "Tolerance", "TOLERANCE");
    uint8_t stream[TXLI_TOL_BUF];
    int32_t length = 0, complex = 0;
    txli_ToleranceToTextStream(&tol, stream, &length, &complex, status);
    /* The element holds the stream between word 28 and its text
    ** parameters at word 99; a longer one would overwrite them. */
    if (length > (99 - 28) * 4) complex = 1;
    // Words 28 to 98 are 71 words, or 284 bytes: a stream of 284 bytes is still written as one
    // text, one of 285 goes the complex way.
    if (complex) {
      msg_IssuePrint(MSG_F_NOFLUSH, TXLI_COMPLEX_TOLERANCE, MSG_WARNING, (int)record);
      txli_ComplexToleranceStep(record, *space, element, show, status);
    } else {
      txli_ElementAttributes attr;
      txli_InitElementAttributes(&attr, status);
      txli_ResolveColour(tol.p.eh.colour, tol.p.eh.layer, &attr.colour);
      char name[TXL_NAME_LEN];
      memcpy(name, tol.style, TXL_NAME_LEN);
      name[TXL_NAME_LEN - 1] = '\0';
      double h = 0.0, f = 1.0;
      if (!txli__ToleranceStyle(name, &h, &f)) {
        const txl_DrawingHeaderBlock *hb = txl_CurrentDrawingHeader;
        // Without a dimension style the height comes from the drawing header, and 0.18 is used
        // when there is no header or its value is zero.
        h = hb && hb->data && hb->data->dimtxt != 0.0 ? hb->data->dimtxt : 0.18;
      }
      double sx = 1.0, sy = 1.0;
      if (txli_Placement.transform == 1) {
        // Absolute values, so a mirroring scale does not make the text sizes negative.
        sx = fabs((double)txli_Placement.scale_x);
        sy = fabs((double)txli_Placement.scale_y);
      }
      // The height and P follow the y scale, the widths the x scale and style factor. With h = 2,
      // f = 0.5 and scales 2 and 3: H = 6, W = 2, S = 1.332 and P = 3.996 + 6 = 9.996.
      double H = h * sy, W = f * sx * h, S = f * sx * h * 0.666, P = sy * h * 0.666 + sy * h;
      double point[2] = {tol.insert[0] + txli_Placement.offset[0],
                         tol.insert[1] + txli_Placement.offset[1]};
      // The offset is already in the point when it is placed. The placing works on floats, hence
      // the round trip through x and y.
      if (txli_Placement.transform == 1) {
        float x = (float)point[0], y = (float)point[1];
        txli_PlacePoint(&x, &y);
        point[0] = x;
        point[1] = y;
      }
      // The angle of the direction over the full circle. For (-1, 1) atan gives -pi/4 and adding
      // pi makes 3*pi/4; for (-1, -1) it gives pi/4 and becomes -3*pi/4. A vertical direction is
      // handled apart to avoid dividing by zero, and a zero direction gives 0.
      double dx = tol.xdir[0], dy = tol.xdir[1], a = 0.0;
      if (dx != 0.0) {
        a = atan(dy / dx);
        if (dx < 0.0) a += dy >= 0.0 ? M_PI : -M_PI;
      } else if (dy != 0.0) {
        a = dy > 0.0 ? M_PI / 2 : -M_PI / 2;
      }
      // Applied last, to the finished world angle, so the text turns with the placement as its
      // point does.
      a = txli_PlacedAngle(a);
      int32_t buffer[ZV_MAX_ELEMENT_WORDS] = {0};
      buffer[0] = 15;
      buffer[4] = 25;
      buffer[5] = 100;
      buffer[15] = attr.word2;
      buffer[16] = attr.colour;
      buffer[26] = 2;
      buffer[27] = length;
      // The bytes go in as they are, packed four to a word; the zeroed buffer leaves the rest of
      // the last word blank.
      memcpy(&buffer[28], stream, (size_t)length);
      const double reals[7] = {H, S, W, P, a, 0.0, 0.0};
      bool ok = txli__Real(buffer, 24, point[0]) && txli__Real(buffer, 25, point[1]);
      // Fills words 99 to 105 in the order of reals and stops at the first value that does not
      // fit.
      for (int i = 0; i < 7 && ok; i++) ok = txli__Real(buffer, 99 + i, reals[i]);
      // The byte length is stored twice, here and in word 27; both must change together.
      buffer[106] = length;
      buffer[107] = 0;
      buffer[108] = 2;
      buffer[109] = 0;
      buffer[110] = buffer[111] = buffer[112] = 1;
      if (ok) txli_AddElement(*space, 1400, buffer, element, 35, show, record, status);
      else txli_RejectReal(record, TXL_RT(TXL_FAM_TOLERANCE, 0), h);
    }
  }
  txli__Unlock(record, MDA_UNLOCK_RELEASE, "Tolerance", status);
  // As for MTEXT, the caller sees only 0 or 1.
  if (*status != 0 && *status != 1) {
    txli_IssueEntityStop("Tolerance", record, *status);
    *status = 1;
  }
}

// Binds each record type to its handler. The UCS handler is set for the table family together with
// its UCS subtype, the others for subtype 0 of their family.
void txli_SetTextHandlers(void)
{
  txli_SetHandler(TXL_RT(TXL_FAM_TEXT, 0), txli_HandleText);
  txli_SetHandler(TXL_RT(TXL_FAM_MTEXT, 0), txli_HandleMtext);
  txli_SetHandler(TXL_RT(TXL_FAM_SHAPE, 0), txli_HandleShape);
  txli_SetHandler(TXL_RT(TXL_FAM_TABLE, TXL_TBL_UCS), txli_HandleUcs);
  txli_SetHandler(TXL_RT(TXL_FAM_LEADER, 0), txli_HandleLeader);
  txli_SetHandler(TXL_RT(TXL_FAM_TOLERANCE, 0), txli_HandleTolerance);
}
