/*
** dwg_entlist.cpp -- entity lists: the packed form of a stored entity,
** adding, inserting, replacing, removing and walking entities, the
** viewport references of paper space, and the streams an entity owns.
**
** A stored entity is one list node: its kind, handle, flags and the sizes
** of its two packed parts; then its optional header fields (only those
** that differ from their defaults), its layer and line-type handles
** without their leading zero bytes, and its kind data: the fixed part of
** the kind's struct, then each text at its length.  A plain VERTEX keeps
** only its location (and flags).  Unpacking gives back the buffers that
** were handed in.
*/
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "drawingfile/drawing/dwg_drawing_int.h"

/* ---- What each kind stores ----------------------------------------------- */

typedef struct dwg__KindInfo {
  // For a kind with texts this is the offset of its first text, so everything the kind keeps
  // unshortened must stand before that text in its struct.
  uint16_t fixed;                   /* bytes of the data before its texts */
  uint8_t texts;
  uint16_t text_at[3], text_size[3];
  uint8_t streams;
  // Offsets of the stream pointers within the data struct. They must lie inside the fixed part,
  // because dwg__NodeStreams uses the same offsets on the packed bytes.
  uint16_t stream_at[4];
} dwg__KindInfo;

// Kinds below this number have a row in the table; a higher one must not index it, which
// dwg__KindOf sees to.
#define DWG__KINDS 40

static dwg__KindInfo dwg__Fixed(uint16_t size) { return dwg__KindInfo{size, 0, {}, {}, 0, {}}; }

// Appends one text to the row. The count moves on in the second statement, so both arrays are
// filled at the same index; the order of the calls is the order in which the texts are packed and
// unpacked.
#define DWG__TEXT(info, T, f)                                   \
  do {                                                          \
    (info).text_at[(info).texts] = offsetof(T, f);              \
    (info).text_size[(info).texts++] = sizeof(((T *)0)->f);     \
  } while (0)
#define DWG__STREAM(info, T, f) (info).stream_at[(info).streams++] = offsetof(T, f)

static const dwg__KindInfo *dwg__KindTable(void)
{
  // Filled on the first call and reused after that. Rows that are not assigned stay zero as static
  // storage, so such a kind packs to no data, no texts and no streams.
  static dwg__KindInfo table[DWG__KINDS];
  static bool made = false;
  if (made) return table;
  dwg__KindInfo *k = table;
  k[DWG_LINE] = k[DWG_3DLINE] = dwg__Fixed(sizeof(dwg_LineData));
  k[DWG_POINT] = dwg__Fixed(sizeof(dwg_PointData));
  k[DWG_CIRCLE] = dwg__Fixed(sizeof(dwg_CircleData));
  k[DWG_SHAPE] = dwg__Fixed(sizeof(dwg_ShapeData));
  k[DWG_ELLIPSE] = dwg__Fixed(sizeof(dwg_EllipseData));
  k[DWG_SPLINE] = dwg__Fixed(sizeof(dwg_SplineData));
  DWG__STREAM(k[DWG_SPLINE], dwg_SplineData, data);
  k[DWG_TEXT] = dwg__Fixed(offsetof(dwg_TextData, text));
  DWG__TEXT(k[DWG_TEXT], dwg_TextData, text);
  k[DWG_ARC] = dwg__Fixed(sizeof(dwg_ArcData));
  k[DWG_TRACE] = k[DWG_SOLID] = dwg__Fixed(sizeof(dwg_TraceData));
  k[DWG_REGION] = dwg__Fixed(sizeof(dwg_ModelerData));
  DWG__STREAM(k[DWG_REGION], dwg_ModelerData, data);
  // Copied after the stream was added to the REGION row, so that both kinds inherit it.
  k[DWG_3DSOLID] = k[DWG_BODY] = k[DWG_REGION];
  k[DWG_BLOCK] = dwg__Fixed(offsetof(dwg_BlockData, name));
  DWG__TEXT(k[DWG_BLOCK], dwg_BlockData, name);
  DWG__TEXT(k[DWG_BLOCK], dwg_BlockData, path);
  k[DWG_INSERT] = dwg__Fixed(sizeof(dwg_InsertData));
  k[DWG_ATTDEF] = dwg__Fixed(offsetof(dwg_AttdefData, prompt));
  DWG__TEXT(k[DWG_ATTDEF], dwg_AttdefData, prompt);
  DWG__TEXT(k[DWG_ATTDEF], dwg_AttdefData, tag);
  DWG__TEXT(k[DWG_ATTDEF], dwg_AttdefData, value);
  k[DWG_ATTRIB] = dwg__Fixed(offsetof(dwg_AttribData, tag));
  DWG__TEXT(k[DWG_ATTRIB], dwg_AttribData, tag);
  DWG__TEXT(k[DWG_ATTRIB], dwg_AttribData, value);
  k[DWG_POLYLINE] = dwg__Fixed(sizeof(dwg_PolylineData));
  k[DWG_VERTEX] = dwg__Fixed(sizeof(dwg_VertexData));
  k[DWG_3DFACE] = dwg__Fixed(sizeof(dwg_FaceData));
  k[DWG_DIMENSION] = dwg__Fixed(offsetof(dwg_DimensionData, text));
  DWG__TEXT(k[DWG_DIMENSION], dwg_DimensionData, text);
  k[DWG_VIEWPORT] = dwg__Fixed(sizeof(dwg_ViewportData));
  k[DWG_RAY] = k[DWG_XLINE] = dwg__Fixed(sizeof(dwg_RayData));
  k[DWG_MTEXT] = dwg__Fixed(offsetof(dwg_MtextData, text));
  DWG__TEXT(k[DWG_MTEXT], dwg_MtextData, text);
  DWG__STREAM(k[DWG_MTEXT], dwg_MtextData, data);
  k[DWG_LEADER] = dwg__Fixed(sizeof(dwg_LeaderData));
  DWG__STREAM(k[DWG_LEADER], dwg_LeaderData, data);
  k[DWG_TOLERANCE] = dwg__Fixed(offsetof(dwg_ToleranceData, text));
  DWG__TEXT(k[DWG_TOLERANCE], dwg_ToleranceData, text);
  k[DWG_MLINE] = dwg__Fixed(sizeof(dwg_MlineData));
  DWG__STREAM(k[DWG_MLINE], dwg_MlineData, data);
  made = true;
  return table;
}

/* The stored layout of a kind: kinds without fields (and those this
** library does not know) store nothing. */
static dwg__KindInfo dwg__KindOf(dwg_EntityKind kind)
{
  if (kind < DWG__KINDS) return dwg__KindTable()[kind];
  if (kind < DWG_CLASS_ENTITY) return dwg__Fixed(0);
  // Class entities share one layout whatever their number: the whole struct with four streams, the
  // largest stream count of a kind.
  dwg__KindInfo info = dwg__Fixed(sizeof(dwg_ClassEntityData));
  DWG__STREAM(info, dwg_ClassEntityData, data);
  DWG__STREAM(info, dwg_ClassEntityData, refs);
  DWG__STREAM(info, dwg_ClassEntityData, graphics);
  DWG__STREAM(info, dwg_ClassEntityData, ole);
  return info;
}

/* ---- The stored node ------------------------------------------------------ */

typedef struct dwg__EntityNode {
  // The link comes first, so a pointer to the node and a pointer to its link are the same address;
  // the casts between dwg_ListNode and dwg__EntityNode rest on this.
  dwg_ListNode link;
  dwg_Handle handle;
  dwg_EntityKind kind;
  uint8_t flags;
  // Tells which optional header fields were packed. Without it the bytes behind the node cannot be
  // divided, as the fields carry no tags of their own.
  uint8_t presence;                 /* DWG__HAS_* */
  // Leads straight to the kind data, without reading through the optional fields and the two
  // handles.
  uint16_t header_size;             /* bytes of the packed header part */
  uint16_t data_size;               /* bytes of the kind data */
  /* The packed header part, then the kind data. */
} dwg__EntityNode;

// The bits are tested in ascending order when reading, and the fields lie in that same order.
enum {
  DWG__HAS_THICKNESS = 1, DWG__HAS_COLOUR = 2, DWG__HAS_EXTRUSION = 4, DWG__HAS_XDATA = 8,
  DWG__HAS_LTSCALE = 16, DWG__HAS_EXTRA = 32
};

static uint8_t *dwg__Packed(dwg__EntityNode *node) { return (uint8_t *)(node + 1); }

/* The VERTEX forms: 16 bytes (x, y), 32 (location and flags), or whole. */
static uint16_t dwg__VertexSize(const dwg_VertexData *v)
{
  // Any width, bulge, tangent, face index or one of the flag bits 64 and 128 asks for the whole
  // struct. A vertex with just a bulge of 0.5 is stored whole; one at z = 5 with nothing else set
  // ends before start_width.
  if (v->start_width_present || v->end_width_present || v->bulge != 0 || v->tangent != 0 ||
      (v->flags & (64 | 128)) || v->start_width != 0 || v->end_width != 0 || v->face_count ||
      v->faces[0] || v->faces[1] || v->faces[2] || v->faces[3])
    return sizeof *v;
  // The sign is tested as well because -0.0 == 0 holds: the short form would turn a z of -0.0 into
  // +0.0 on reading.
  if (v->flags == 0 && v->location[2] == 0 && !std::signbit(v->location[2])) return 16;
  return offsetof(dwg_VertexData, start_width);
}

static uint16_t dwg__TextLength(const char *field, uint16_t size)
{
  // The search stops at the field's size, so a text that fills its field without a NUL is still
  // measured within it.
  return (uint16_t)strnlen(field, size);
}

/* The bytes the kind data takes packed. */
static uint32_t dwg__DataSize(dwg_EntityKind kind, const dwg_EntityData *data)
{
  // A VERTEX is sized by its contents, not by the table row. For the other kinds the sum is the
  // fixed part plus 2 length bytes and the characters of each text: a TEXT holding "ABC" takes
  // info.fixed + 5.
  if (kind == DWG_VERTEX) return dwg__VertexSize(&data->vertex);
  dwg__KindInfo info = dwg__KindOf(kind);
  uint32_t n = info.fixed;
  for (int i = 0; i < info.texts; i++)
    n += 2 + dwg__TextLength((const char *)data + info.text_at[i], info.text_size[i]);
  return n;
}

// Returns the byte count for the caller to add to its offset. The count is one byte wide, enough
// for the largest header field of 24 bytes.
static uint8_t dwg__Put(uint8_t *at, const void *value, size_t n)
{
  memcpy(at, value, n);
  return (uint8_t)n;
}

/* Builds the node of an entity (not linked), or null. */
static dwg__EntityNode *dwg__BuildEntityNode(const dwg_EntityHeader *h, const dwg_EntityData *data)
{
  // Room for the case where every optional field is present: thickness, colour, extrusion, the
  // xdata pointer, line-type scale and extra, then two handles of one length byte and up to 8
  // bytes each. With 8-byte pointers that is 72 bytes. A new optional field must be added to this
  // sum.
  uint8_t head[8 + 2 + 24 + sizeof(void *) + 8 + 4 + 2 * 9];
  uint16_t n = 0;
  uint8_t presence = 0;
  double thickness = h->thickness;
  if (thickness != 0) {
    presence |= DWG__HAS_THICKNESS;
    n += dwg__Put(head + n, &thickness, 8);
  }
  if (h->colour != 256) {
    presence |= DWG__HAS_COLOUR;
    n += dwg__Put(head + n, &h->colour, 2);
  }
  // The flag decides here, not the value: an extrusion set without DWG_ENT_EXTRUSION is not stored
  // and reads back as (0, 0, 1).
  if (h->flags & DWG_ENT_EXTRUSION) {
    presence |= DWG__HAS_EXTRUSION;
    n += dwg__Put(head + n, h->extrusion, 24);
  }
  // The address is stored, not the stream's contents, so from here the node and the caller's
  // header refer to the same stream.
  if (h->xdata) {
    presence |= DWG__HAS_XDATA;
    n += dwg__Put(head + n, &h->xdata, sizeof h->xdata);
  }
  if (h->ltscale != 1.0) {
    presence |= DWG__HAS_LTSCALE;
    n += dwg__Put(head + n, &h->ltscale, 8);
  }
  if (h->extra) {
    presence |= DWG__HAS_EXTRA;
    n += dwg__Put(head + n, &h->extra, 4);
  }
  // Each handle becomes a length byte and its last len bytes. With a length of 2, bytes 6 and 7 of
  // the eight are stored behind a 2, three bytes in place of eight.
  for (const dwg_Handle *ref : {&h->layer, &h->linetype}) {
    uint8_t len = dwg_HandleLength(ref);
    head[n++] = len;
    n += dwg__Put(head + n, ref->b + 8 - len, len);
  }

  uint32_t data_size = dwg__DataSize(h->kind, data);
  uint32_t size = (uint32_t)sizeof(dwg__EntityNode) + n + data_size;
  auto *node = (dwg__EntityNode *)dwg__AllocFixed(size);
  if (!node) return nullptr;
  // The node has a variable size, so the full byte count, packed parts included, goes into its
  // link.
  node->link.size = size;
  node->handle = h->handle;
  node->kind = h->kind;
  node->flags = h->flags;
  node->presence = presence;
  node->header_size = n;
  node->data_size = (uint16_t)data_size;
  uint8_t *out = dwg__Packed(node);
  memcpy(out, head, n);
  out += n;
  // The short VERTEX forms are plain prefixes of the struct, so copying the first data_size bytes
  // is enough.
  if (h->kind == DWG_VERTEX) {
    memcpy(out, data, data_size);
    return node;
  }
  dwg__KindInfo info = dwg__KindOf(h->kind);
  // The stream pointers of the kind lie in this part and are copied as addresses, like xdata.
  memcpy(out, data, info.fixed);
  out += info.fixed;
  for (int i = 0; i < info.texts; i++) {
    const char *text = (const char *)data + info.text_at[i];
    uint16_t len = dwg__TextLength(text, info.text_size[i]);
    // The length goes in front without a terminator; the offset then moves by 2 + len, so later
    // texts start at any alignment and have to be read by memcpy.
    memcpy(out, &len, 2);
    memcpy(out + 2, text, len);
    out += 2 + len;
  }
  return node;
}

static const uint8_t *dwg__Take(const uint8_t *at, void *value, size_t n)
{
  memcpy(value, at, n);
  return at + n;
}

/* Expands a node into the two buffers; *kind_data (when asked) the
** address of its packed kind data. */
static void dwg__Unpack(const dwg__EntityNode *node, dwg_EntityHeader *h, dwg_EntityData *data)
{
  // The defaults set here must match the values that dwg__BuildEntityNode leaves out, or a field
  // that was not stored would come back changed.
  memset(h, 0, sizeof *h);
  h->kind = node->kind;
  h->handle = node->handle;
  h->flags = node->flags;
  h->colour = 256;
  h->extrusion[2] = 1.0;
  h->ltscale = 1.0;
  // The fields are taken in the order they were packed. A field added on one side or moved there
  // shifts everything behind it, including the handles and the offset that dwg__NodeStreams works
  // out.
  const uint8_t *at = (const uint8_t *)(node + 1);
  if (node->presence & DWG__HAS_THICKNESS) at = dwg__Take(at, &h->thickness, 8);
  if (node->presence & DWG__HAS_COLOUR) at = dwg__Take(at, &h->colour, 2);
  if (node->presence & DWG__HAS_EXTRUSION) at = dwg__Take(at, h->extrusion, 24);
  else h->flags &= (uint8_t)~DWG_ENT_EXTRUSION;
  if (node->presence & DWG__HAS_XDATA) at = dwg__Take(at, &h->xdata, sizeof h->xdata);
  if (node->presence & DWG__HAS_LTSCALE) at = dwg__Take(at, &h->ltscale, 8);
  if (node->presence & DWG__HAS_EXTRA) at = dwg__Take(at, &h->extra, 4);
  for (dwg_Handle *ref : {&h->layer, &h->linetype}) {
    // The stored bytes go to the end of the handle; the leading ones are zero from the clear
    // above.
    uint8_t len = *at++;
    at = dwg__Take(at, ref->b + 8 - len, len);
  }

  if (node->kind == DWG_VERTEX) {
    // Cleared first so that the members beyond a short form read as zero, which is the condition
    // under which they were left out.
    memset(&data->vertex, 0, sizeof data->vertex);
    memcpy(data, at, node->data_size);
    return;
  }
  dwg__KindInfo info = dwg__KindOf(node->kind);
  at = dwg__Take(at, data, info.fixed);
  for (int i = 0; i < info.texts; i++) {
    char *field = (char *)data + info.text_at[i];
    uint16_t len;
    at = dwg__Take(at, &len, 2);
    at = dwg__Take(at, field, len);
    // Clears the rest of the field, so that a shorter text is terminated and nothing of the
    // buffer's previous entity remains behind it.
    memset(field + len, 0, info.text_size[i] - len);
  }
  // Stored with the fixed part, yet it reads back as 0 whatever was handed in.
  if (node->kind == DWG_VIEWPORT) data->viewport.flag = 0;
}

/* The streams a node carries: the extended data and the kind's own. */
static int dwg__NodeStreams(const dwg__EntityNode *node, dwg_StreamData **out)
{
  // The caller's array needs five places: one for xdata and up to four for the kind. The kind's
  // own entries may be null, since they are copied as they stand.
  int n = 0;
  const uint8_t *at = (const uint8_t *)(node + 1);
  if (node->presence & DWG__HAS_XDATA) {
    // Steps over the fields packed in front of xdata. With thickness and colour present the
    // pointer is at byte 10; with all three it is at byte 34.
    at += (node->presence & DWG__HAS_THICKNESS ? 8 : 0) + (node->presence & DWG__HAS_COLOUR ? 2 : 0) +
          (node->presence & DWG__HAS_EXTRUSION ? 24 : 0);
    memcpy(&out[n++], at, sizeof(dwg_StreamData *));
  }
  // A VERTEX stored in a short form is no concern here, as its row names no streams and the loop
  // does not run.
  const uint8_t *kind_data = (const uint8_t *)(node + 1) + node->header_size;
  dwg__KindInfo info = dwg__KindOf(node->kind);
  for (int i = 0; i < info.streams; i++) memcpy(&out[n++], kind_data + info.stream_at[i], sizeof *out);
  return n;
}

/* The same from the buffers. */
static int dwg__BufferStreams(const dwg_EntityHeader *h, const dwg_EntityData *data,
                              dwg_StreamData **out)
{
  // Gives the streams in the order of dwg__NodeStreams, read at the struct's own offsets instead
  // of from packed bytes. xdata takes a place only when it is set.
  int n = 0;
  if (h->xdata) out[n++] = h->xdata;
  dwg__KindInfo info = dwg__KindOf(h->kind);
  for (int i = 0; i < info.streams; i++)
    memcpy(&out[n++], (const uint8_t *)data + info.stream_at[i], sizeof *out);
  return n;
}

int16_t dwg_FreeEntityStreams(dwg_EntityHeader *header, dwg_EntityData *data)
{
  // The pointers are nulled after the release, so a second call on the same buffers finds nothing
  // to free. A stored node that was unpacked into these buffers still holds the old addresses and
  // has to go as well, as in dwg__UnlinkEntity.
  if (header->xdata) dwg_StreamDataFree(header->xdata);
  header->xdata = nullptr;
  dwg__KindInfo info = dwg__KindOf(header->kind);
  for (int i = 0; i < info.streams; i++) {
    dwg_StreamData *s;
    memcpy(&s, (uint8_t *)data + info.stream_at[i], sizeof s);
    if (s) dwg_StreamDataFree(s);
    memset((uint8_t *)data + info.stream_at[i], 0, sizeof s);
  }
  return 1;
}

/* Frees the streams of a stored entity, those that keep is not null
** carrying excepted (keep: a null-ended row). */
static void dwg__FreeNodeStreams(const dwg__EntityNode *node, dwg_StreamData *const *keep, int kept)
{
  dwg_StreamData *streams[5];
  int n = dwg__NodeStreams(node, streams);
  for (int i = 0; i < n; i++) {
    if (!streams[i]) continue;
    bool carried = false;
    // The row is read by its count, kept; with a count of 0 keep may be null.
    for (int j = 0; j < kept; j++) carried = carried || keep[j] == streams[i];
    // The same stream may stand in two fields of one entity; it is freed at its first place and
    // passed over at the later one.
    for (int j = 0; j < i; j++) carried = carried || streams[j] == streams[i];
    if (!carried) dwg_StreamDataFree(streams[i]);
  }
}

/* ---- Viewport references ----------------------------------------------------- */

typedef struct dwg__ViewportRef {
  // The reference borrows the entity node's address and does not own it. It has to be removed
  // before that node is freed.
  dwg_ListNode link;
  dwg_ListNode *entity;
  dwg_Handle handle;
} dwg__ViewportRef;

// The reference numbered 1 goes to the head of the list, the others to the tail in the order they
// come, so number 1 is listed first even when it was added later.
int16_t dwg__AddViewportRef(dwg_Slot slot, const dwg_Handle *handle, dwg_ListNode *node, int16_t number)
{
  dwg_RecordList *refs = dwg__List(slot, DWG_LIST_VIEWPORTS);
  if (!refs) return 0;
  dwg__ViewportRef ref;
  // Also clears the link, which has no neighbours or owner yet.
  memset(&ref, 0, sizeof ref);
  ref.entity = node;
  ref.handle = *handle;
  return dwg_ListAddCopy(&ref, sizeof ref, refs, number == 1 ? DWG_AT_HEAD : DWG_AT_TAIL, nullptr) ? 1 : 0;
}

dwg_Handle dwg__ViewportRefHandle(const dwg_ListNode *node)
{
  return ((const dwg__ViewportRef *)node)->handle;
}

static void dwg__RemoveViewportRef(dwg_Slot slot, const dwg_ListNode *entity)
{
  dwg_RecordList *refs = dwg__List(slot, DWG_LIST_VIEWPORTS);
  for (dwg_ListNode *n = dwg_ListFirst(refs); n; n = n->next) {
    // Compared by the node's address, not by handle, so the entity must still be in memory or at
    // least its address not yet reused.
    if (((dwg__ViewportRef *)n)->entity != entity) continue;
    dwg_ListUnlink(refs, n);
    dwg_MemFree(n);
    // Returns at once, since n is freed and its next link can no longer be read.
    return;
  }
}

uint32_t dwg_ViewportHandles(dwg_Slot slot, dwg_Handle *out, uint32_t room)
{
  // The count runs on past room, so the result is the full number even when out was too small:
  // with 5 references and room for 3, three handles are written and 5 is returned. A room of 0
  // asks for the count alone.
  uint32_t n = 0;
  for (dwg_ListNode *node = dwg_ListFirst(dwg__List(slot, DWG_LIST_VIEWPORTS)); node; node = node->next, n++)
    if (n < room) out[n] = ((dwg__ViewportRef *)node)->handle;
  return n;
}

/* A VIEWPORT stored in the paper-space list has a reference. */
static bool dwg__HasViewportRef(dwg_Slot slot, const dwg_RecordList *list, dwg_EntityKind kind)
{
  // A VIEWPORT in any other list, such as that of a block, has no reference, and the adding and
  // removing code must not expect one.
  dwg_DrawingContext *ctx = dwg_Context(slot);
  return kind == DWG_VIEWPORT && ctx && list == ctx->paper_space;
}

/* ---- Walking ------------------------------------------------------------------ */

dwg_RecordList *dwg_FindBlockEntities(dwg_Slot slot, const dwg_Handle *block)
{
  dwg_ListNode *node = dwg__FindNode(slot, &dwg__Tables[DWG_LIST_BLOCK], block);
  if (!node) {
    dwg_ErrorCode = 74;
    return nullptr;
  }
  dwg_ErrorCode = 0;
  // The list belongs to the block record; the caller walks or changes it but does not free it
  // through this pointer.
  return ((dwg_BlockRecord *)DWG__RECORD(node))->entities;
}

uint32_t dwg_BlockEntityCount(dwg_Slot slot, const dwg_Handle *block)
{
  dwg_ListNode *node = dwg__FindNode(slot, &dwg__Tables[DWG_LIST_BLOCK], block);
  // A result of 0 stands for an unknown block as well as for an empty one.
  return node ? dwg_ListCount(((dwg_BlockRecord *)DWG__RECORD(node))->entities) : 0;
}

int16_t dwg_EntityListRewind(dwg_RecordList *list)
{
  if (!list) return 0;
  dwg_ListRewind(list);
  return 1;
}

dwg_EntityKind dwg_EntityListNext(dwg_RecordList *list, dwg_EntityHeader *header,
                                  dwg_EntityData *data)
{
  // A return of 0 marks the end of the list or a null list, and the buffers are left untouched
  // then. Otherwise the stream pointers in the buffers are the ones the stored node holds, not
  // copies of the streams.
  auto *node = list ? (dwg__EntityNode *)dwg_ListCurrent(list) : nullptr;
  if (!node) return 0;
  dwg__Unpack(node, header, data);
  dwg_ListAdvance(list);
  return node->kind;
}

/* The stored entity of a handle in this list, or null. */
static dwg__EntityNode *dwg__EntityOf(dwg_Slot slot, const dwg_RecordList *list, const dwg_Handle *handle)
{
  if (!list || !handle) return nullptr;
  auto *node = (dwg_ListNode *)dwg_IndexFind(slot, handle);
  // The index is kept for the whole slot, so the handle may lead to a record of another list. The
  // owner test turns that away, and the cast is valid only behind it.
  return node && node->owner == list ? (dwg__EntityNode *)node : nullptr;
}

dwg_EntityKind dwg_EntityGet(dwg_Slot slot, dwg_RecordList *list, const dwg_Handle *handle,
                             dwg_EntityHeader *header, dwg_EntityData *data)
{
  dwg__EntityNode *node = dwg__EntityOf(slot, list, handle);
  if (!node) return 0;
  // Reading goes through the cursor, so a following dwg_EntityListNext continues with the entity
  // behind this one.
  dwg_ListSetCurrent(list, &node->link);
  return dwg_EntityListNext(list, header, data);
}

/* ---- Adding ------------------------------------------------------------------- */

/* Enters a linked node's handle (and its viewport reference): 1, or 0 with
** the node unlinked and freed (172, 173). */
static int16_t dwg__IndexEntity(dwg_Slot slot, dwg_RecordList *list, dwg__EntityNode *node,
                                const dwg_EntityData *data)
{
  // The node must already be linked, because each failure below takes it out of the list again.
  int32_t r = dwg_IndexInsert(slot, &node->handle, node);
  if (r == DWG_INDEX_DONE) {
    if (!dwg__HasViewportRef(slot, list, node->kind) ||
        dwg__AddViewportRef(slot, &node->handle, &node->link, (int16_t)data->viewport.id))
      return 1;
    // The handle was entered but the viewport reference failed: the index entry has to go before
    // the node it points to is freed.
    dwg_IndexRemove(slot, &node->handle);
  } else if (r == DWG_INDEX_DUPLICATE) {
    dwg_ErrorCode = DWG_ERR_DUPLICATE;
    // Copied out while the node still exists, so the caller can tell which handle clashed.
    dwg_LastDuplicate = node->handle;
  } else {
    dwg_ErrorCode = DWG_ERR_INDEX;
  }
  // The node alone is released. Its streams stay alive, as the caller's buffers still refer to
  // them.
  dwg_ListUnlink(list, &node->link);
  dwg_MemFree(node);
  return 0;
}

dwg_ListNode *dwg__PackEntity(dwg_RecordList *list, const dwg_EntityHeader *header,
                              const dwg_EntityData *data, int16_t position, dwg_ListNode *at)
{
  // Links the entity without entering its handle or a viewport reference; dwg_AddEntity and
  // dwg_InsertEntityAfter do that next through dwg__IndexEntity. at matters only when position is
  // neither head nor tail.
  dwg__EntityNode *node = dwg__BuildEntityNode(header, data);
  if (!node) return nullptr;
  int16_t r = position == DWG_AT_HEAD ? dwg_ListInsertHead(list, &node->link)
            : position == DWG_AT_TAIL ? dwg_ListAppend(list, &node->link)
                                      : dwg_ListInsertAfterNode(list, at, &node->link);
  if (r <= 0) {
    // The node did not get into a list, so nobody else would free it.
    dwg_MemFree(node);
    return nullptr;
  }
  return &node->link;
}

int16_t dwg_AddEntity(dwg_Slot slot, dwg_RecordList *list, const dwg_EntityHeader *header,
                      const dwg_EntityData *data)
{
  if (!list || !dwg_Context(slot)) return 0;
  dwg_ListNode *node = dwg__PackEntity(list, header, data, DWG_AT_TAIL, nullptr);
  return node && dwg__IndexEntity(slot, list, (dwg__EntityNode *)node, data);
}

int16_t dwg_InsertEntityAfter(dwg_Slot slot, dwg_RecordList *list, const dwg_Handle *after,
                              const dwg_EntityHeader *header, const dwg_EntityData *data)
{
  if (!list || !dwg_Context(slot)) return 0;
  dwg_ListNode *node;
  // A null handle means "before everything": the entity becomes the first of the list.
  if (dwg_HandleIsNull(after)) {
    node = dwg__PackEntity(list, header, data, DWG_AT_HEAD, nullptr);
  } else {
    dwg__EntityNode *at = dwg__EntityOf(slot, list, after);
    if (!at) {
      dwg_ErrorCode = 152;
      return 0;
    }
    node = dwg__PackEntity(list, header, data, 0, &at->link);
  }
  return node && dwg__IndexEntity(slot, list, (dwg__EntityNode *)node, data);
}

/* ---- Removing and replacing ----------------------------------------------------- */

int16_t dwg__UnlinkEntity(dwg_RecordList *list, dwg_ListNode *node, dwg_EntityHeader *header,
                          dwg_EntityData *data, int16_t free_streams)
{
  // The streams are freed through the buffers, so header and data must be the unpacked form of
  // this very node. The index and the viewport references are left alone, unlike in
  // dwg_RemoveEntity.
  if (free_streams && !dwg_FreeEntityStreams(header, data)) return 0;
  if (dwg_ListUnlink(list, node) != node) {
    dwg_ErrorCode = 100;
    return 0;
  }
  dwg_MemFree(node);
  return 1;
}

int16_t dwg_RemoveEntity(dwg_Slot slot, dwg_RecordList *list, const dwg_Handle *handle,
                         int16_t free_streams)
{
  if (!list) {
    dwg_ErrorCode = 151;
    return 0;
  }
  dwg__EntityNode *node = dwg__EntityOf(slot, list, handle);
  if (!node) {
    dwg_ErrorCode = 152;
    return 0;
  }
  // Kept apart because the index entry is removed after the node is freed, and because the
  // caller's handle may point into memory that goes with it.
  dwg_Handle h = node->handle;
  // Has to happen while the node is alive, as the reference is found by its address.
  if (dwg__HasViewportRef(slot, list, node->kind)) dwg__RemoveViewportRef(slot, &node->link);
  // Without free_streams the streams outlive the entity and belong to whoever unpacked them
  // before.
  if (free_streams) dwg__FreeNodeStreams(node, nullptr, 0);
  if (!dwg_ListUnlink(list, &node->link)) {
    dwg_ErrorCode = 100;
    return 0;
  }
  dwg_MemFree(node);
  dwg_IndexRemove(slot, &h);
  return 1;
}

int16_t dwg_ReplaceEntity(dwg_Slot slot, dwg_RecordList *list, const dwg_Handle *handle,
                          const dwg_EntityHeader *header, const dwg_EntityData *data)
{
  if (!list) {
    dwg_ErrorCode = 151;
    return 0;
  }
  dwg__EntityNode *old = dwg__EntityOf(slot, list, handle);
  if (!old) {
    dwg_ErrorCode = 152;
    return 0;
  }
  /* A new handle that another record holds is refused before anything
  ** changes. */
  if (dwg_HandleCompare(&header->handle, &old->handle) != 0 && dwg_IndexFind(slot, &header->handle)) {
    dwg_ErrorCode = DWG_ERR_DUPLICATE;
    dwg_LastDuplicate = header->handle;
    return 0;
  }
  // Built before the old entity is touched: if memory runs out, the list is still as it was.
  dwg__EntityNode *node = dwg__BuildEntityNode(header, data);
  if (!node) return 0;
  // Remembers the place in the list; null means the old entity was the first and the new one goes
  // to the head.
  dwg_ListNode *before = old->link.previous;
  dwg_Handle old_handle = old->handle;
  if (dwg__HasViewportRef(slot, list, old->kind)) dwg__RemoveViewportRef(slot, &old->link);
  dwg_ListUnlink(list, &old->link);
  // The old entry must leave the index before dwg__IndexEntity runs, or an unchanged handle would
  // be refused as a duplicate.
  dwg_IndexRemove(slot, &old_handle);
  dwg_StreamData *carried[5];
  // Streams that the new entity takes over must survive the old one. If the old entity held A and
  // B and the buffers hold A and C, B is freed while A stays, since the new node points to it.
  int kept = dwg__BufferStreams(header, data, carried);
  dwg__FreeNodeStreams(old, carried, kept);
  dwg_MemFree(old);
  int16_t r = before ? dwg_ListInsertAfterNode(list, before, &node->link)
                     : dwg_ListInsertHead(list, &node->link);
  if (r <= 0) {
    dwg_MemFree(node);
    return 0;
  }
  // Gives a paper-space VIEWPORT a fresh reference, which is placed again by its id: 1 at the
  // head, others at the tail.
  return dwg__IndexEntity(slot, list, node, data);
}

void dwg_FreeEntityList(dwg_RecordList *list)
{
  if (!list) return;
  // Releases the nodes and their streams; the emptied list itself, the index entries and the
  // viewport references are not touched here.
  while (dwg_ListFirst(list)) {
    auto *node = (dwg__EntityNode *)dwg_ListUnlinkFirst(list);
    dwg__FreeNodeStreams(node, nullptr, 0);
    dwg_MemFree(node);
  }
}
