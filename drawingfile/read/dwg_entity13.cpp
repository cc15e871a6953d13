/*
** dwg_entity13.cpp -- the entities of a release-13 file: one object read
** per call along the chains of links that the entities carry (paper
** space, then model space, or one block), with the common entity data
** and handle data every kind shares, and the walk from one entity to the
** next through complex entities and the ends of the chains.
**
** The links come from the file, so the walk trusts none of them: a link
** to an object met before in the pass, to a handle the object map lacks
** or to an object that is no entity ends its chain.  An entity whose own
** data cannot be read is passed over when its handle data (found through
** the object's size in bits) still tells where the chain goes on, and
** ends its chain when they do not.  What a chain did not reach is found
** by the open's last look at the map (dwg_ledger13.cpp), behind every
** chain; the passes called by themselves sweep the object map instead:
** behind the two space chains always (one look at each object the chains
** left), behind a block's chain when it broke.  Every entity lost or found that way is told to the host, so
** that damage never ends a read early in silence.  An entity read whole
** but of a kind that cannot stand where it does (inside the run of a
** POLYLINE or INSERT) is passed over and told too, and a pass that met
** damage ends with a look for the vertices and attributes whose owner it
** read but whose run it no longer reached.
*/
#include <cmath>
#include <cstring>

#include "drawingfile/read/dwg_read_int.h"

dwg_Stream *dwg__NewEntityStream(dwg_StreamData **block)
{
  *block = dwg_StreamDataNew();
  dwg_Stream *s = *block ? dwg_StreamOpenWrite(*block) : nullptr;
  if (!s) {
    dwg_StreamDataFree(*block);
    *block = nullptr;
    dwg__Fail(DWG_ERR_ENTITY_STORE, -1);
  }
  return s;
}

int16_t dwg__EndEntityStream(dwg_Stream *s, dwg_StreamData **block)
{
  if (!s) return 0;
  if (dwg_StreamCloseWrite(s)) return 1;
  dwg_StreamClose(s);
  dwg_StreamDataFree(*block);
  *block = nullptr;
  dwg__Fail(DWG_ERR_ENTITY_STORE, -1);
  return 0;
}

int16_t dwg__SeekHandleData(dwg__Entity13 *e)
{
  dwg_BitState *b = e->bits;
  uint64_t at = dwg__BitsAt(b);
  if (b->failed) return 0;
  if (b->size_bits > at) dwg_BitsSkipBits((int32_t)(b->size_bits - at));
  return !b->failed;
}

/* The neighbour of a handle: +1 or -1 in 8-byte arithmetic. */
static dwg_Handle dwg__Neighbour(const dwg_Handle *h, int step)
{
  return dwg_HandleMake(dwg_HandleValue(h) + (uint64_t)(int64_t)step);
}

int16_t dwg__ReadEntityHandles(dwg__Entity13 *e)
{
  dwg_EntityHeader *h = e->header;
  dwg_BitState *b = e->bits;
  h->layer = dwg_Handle{};
  h->linetype = dwg_Handle{};
  /* The kind's fields end where the object's handle data begin.  Where
  ** the size in bits puts them elsewhere, either the size is damaged or
  ** the fields are (another kind's, a type number changed, or values gone
  ** wrong): the handle data are read from where the fields end, and
  ** whether they then end with the object tells which
  ** (dwg__ReadEntityBody). */
  e->moved = !b->failed && dwg__BitsAt(b) != b->size_bits;
  /* The owner stands in the data when the entity mode does not name the
  ** chain being read: an entity of a block. */
  int paper = !e->ctx->walk.switched;
  uint8_t chain_bit = paper ? (e->mode & 1) : (e->mode >> 1) & 1;
  /* A VIEWPORT, BLOCK or ENDBLK whose mode names a space holds none,
  ** whatever chain reads it: some writers give a paper-space layout's and
  ** the spaces' own so. */
  bool spaced = (e->type == 34 || e->type == 4 || e->type == 5) && e->mode != 0;
  int read_owner = (chain_bit == 0 && !spaced) != (e->owner_flip != 0);
  e->owner = dwg_Handle{};
  e->owner_read = (uint8_t)read_owner;
  if (read_owner) dwg_BitsReadRelHandle(&h->handle, &e->owner);
  /* The reactors (a GROUP's members have them) are read and dropped. */
  dwg_Handle dropped;
  for (uint32_t i = 0; i < e->reactors && !b->failed; i++) dwg_BitsReadRelHandle(&h->handle, &dropped);
  dwg_BitsReadRelHandle(&h->handle, &dropped);  /* the extension dictionary */
  dwg_BitsReadRefHandle(&h->handle, &h->layer);
  if (e->bylayer_linetype) {
    if (dwg_SideRecords && dwg_SideRecords[e->slot]) h->linetype = dwg_SideRecords[e->slot]->bylayer;
  } else {
    dwg_BitsReadRefHandle(&h->handle, &h->linetype);
  }
  if (!e->no_links) {
    dwg_BitsReadRelHandle(&h->handle, &e->previous);
    dwg_BitsReadRelHandle(&h->handle, &e->next);
  } else {
    e->previous = dwg__Neighbour(&h->handle, -1);
    e->next = dwg__Neighbour(&h->handle, 1);
  }
  e->handles_read = !b->failed;
  return e->handles_read;
}

/* The common entity data behind the object's frame. */
static void dwg__ReadCommon(dwg__Entity13 *e)
{
  dwg_EntityHeader *h = e->header;
  e->mode = (uint8_t)(dwg_BitsReadBit() << 1);
  e->mode |= dwg_BitsReadBit();
  e->reactors = dwg_BitsReadLong();
  /* Each reactor takes at least a byte of the handle data. */
  if ((uint64_t)e->reactors * 8 > dwg__BitsLeft(e->bits)) dwg__BitsFail(e->bits);
  e->bylayer_linetype = dwg_BitsReadBit();
  e->no_links = dwg_BitsReadBit();
  h->colour = (int16_t)dwg_BitsReadShort();
  dwg_BitsReadDouble(&h->ltscale);
  if (dwg_BitsReadShort() & 0xFF) h->flags |= DWG_ENT_INVISIBLE;
}

/* Object types that are never entities: the table controls and records,
** DICTIONARY, GROUP and MLINESTYLE.  A chain that leads to one is
** damaged. */
static int dwg__IsObjectType(uint16_t type) { return type == 42 || (type >= 48 && type <= 73); }

/* The header of an entity before it is read. */
static void dwg__ResetHeader(dwg_EntityHeader *h)
{
  memset(h, 0, sizeof *h);
  h->ltscale = 1.0;
  h->extrusion[2] = 1.0;
}

/* The outcome of an entity's kind fields and handle data. */
enum {
  DWG__BODY_FAILED = 0,  /* its fields or handles did not read */
  DWG__BODY_READ = 1,    /* read whole */
  DWG__BODY_ASTRAY = 2,  /* read, but its handle data do not end with it */
  DWG__BODY_RUN_ON = 3   /* read whole where its size in bits puts its
                         ** handle data, bytes standing behind them */
};

/* Whether the handle data just read end with the object: what is left is
** less than a byte, the padding to the object's last whole byte. */
static bool dwg__EndsTheObject(const dwg_BitState *b) { return !b->failed && dwg__BitsLeft(b) < 8; }

/* The kind's fields and the handle data of the entity whose common data
** were read.  The handle data are read from where the fields end; they
** must end with the object.  Fields that end where the size in bits does
** not put the handle data (e->moved) are read so, when the handle data
** behind them end with the object: it is the size that was damaged.
** Fields that end where the size in bits puts the handle data, whose
** handle data read whole and leave bytes behind them, are the kind's:
** the entity is read, the bytes behind passed over.
** When the entity is not read whole its links are still taken, where
** they can be, from the handle data its size in bits places (the fields
** of another kind end elsewhere; the handles stand where they stood):
** e->handles_read tells.  Looks only: no notice. */
static int16_t dwg__ReadEntityBody(dwg__Entity13 *e, dwg__KindReader13 reader)
{
  dwg_BitState *b = e->bits;
  int16_t ok = reader(e);
  int16_t outcome = !ok                      ? DWG__BODY_FAILED
                    : dwg__EndsTheObject(b) ? DWG__BODY_READ
                    : e->moved              ? DWG__BODY_ASTRAY
                                            : DWG__BODY_RUN_ON;
  if (outcome == DWG__BODY_READ || (e->handles_read && !e->moved)) return outcome;
  int32_t code = dwg_ErrorCode;
  int64_t offset = dwg_ErrorOffset;
  e->handles_read = 0;
  b->failed = 0;
  if (dwg__BitsSeek(b, b->size_bits)) dwg__ReadEntityHandles(e);
  /* The entity's own failure stays the one reported. */
  dwg_ErrorCode = code;
  dwg_ErrorOffset = offset;
  return outcome;
}

/* Whether the links of a sub-entity of the run being read, whose handle
** data do not read as its entity mode places them, read with the owner
** the mode denies (or without the one it claims): its handle data then
** end with the object and name the run's owner, or (no owner read) link
** back to the entity before.  A damaged mode leaves what stands behind
** it in the run, whose links are sound, to be read.  Looks only. */
static bool dwg__RunLinksFlipped(dwg__Entity13 *e)
{
  const dwg_EntityWalk *w = &e->ctx->walk;
  if (dwg_HandleIsNull(&w->seqend) || e->header->kind != w->sub_kind) return false;
  dwg_BitState *b = e->bits;
  int32_t code = dwg_ErrorCode;
  int64_t offset = dwg_ErrorOffset;
  b->failed = 0;
  e->owner_flip = 1;
  bool ok = dwg__BitsSeek(b, b->size_bits) && dwg__ReadEntityHandles(e) && dwg__EndsTheObject(b) &&
            (e->owner_read ? dwg_HandleCompare(&e->owner, &w->run_owner) == 0
                           : dwg_HandleCompare(&e->previous, &w->came_from) == 0);
  e->owner_flip = 0;
  e->handles_read = ok;
  dwg_ErrorCode = code;
  dwg_ErrorOffset = offset;
  return ok;
}

/* Whether the values of the entity just read are such as its kind has:
** an extrusion that is a direction, a vector of unit length (as every
** writer normalises it, up to the rounding of its digits); an ARC's or
** CIRCLE's radius above 0.  Values of another kind's fields that happened
** to fit the kind's layout (an ARC read as a LINE gives its angles to the
** extrusion; a LINE read as an ARC the x of its end to the radius) seldom
** are. */
static bool dwg__ValuesHold(const dwg_EntityHeader *h, const dwg_EntityData *d)
{
  const double *x = h->extrusion;
  double length2 = x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
  if (!(std::fabs(length2 - 1.0) <= 1e-4)) return false;
  if (h->kind == DWG_ARC) return d->arc.radius > 0.0 && std::isfinite(d->arc.radius);
  if (h->kind == DWG_CIRCLE) return d->circle.radius > 0.0 && std::isfinite(d->circle.radius);
  return true;
}

/* Reads the object of map record place (the file stands at it) as the
** walk's entity: 1 read, 2 read but passed over (the links are known), 0
** its chain ends here (an object that is no entity; or a damaged entity
** whose links are unknown, told as notice 212), -1 the pass fails (the
** error code set: an entity that cannot be stored, or a reference that
** refuses the drawing). */
static int16_t dwg__ReadEntityObject(dwg__Entity13 *e, uint32_t place, uint8_t *has_xdata)
{
  dwg_EntityHeader *h = e->header;
  dwg_StreamData *graphics = nullptr;
  const dwg_MapRecord *rec = &e->ctx->map.records[place];
  int32_t type = dwg_ReadObjectHeader(e->slot, &h->handle, has_xdata, 1, &graphics);
  if (type <= 0) {
    /* A frame that does not read: the map names the object. */
    if (dwg_ErrorCode != 0 && dwg_ErrorCode != DWG_ERR_DAMAGED) return -1;
    if (!dwg__TellBadCheck(e->ctx, place, 1, 0))
      dwg__ReadNotice(e->ctx, DWG_NOTICE_ENTITY_REFUSED, &rec->handle, rec->offset);
    return 0;
  }
  e->type = (uint16_t)type;
  e->bits = dwg__Bits();
  h->kind = dwg__KindOfType(e->type);
  if (dwg__IsObjectType(e->type)) {
    /* A chain's link to a table record or another object that is no
    ** entity: the entity the link names is damaged. */
    dwg_StreamDataFree(graphics);
    if (!dwg__TellBadCheck(e->ctx, place, 1, 0))
      dwg__ReadNotice(e->ctx, DWG_NOTICE_ENTITY_REFUSED, &rec->handle, rec->offset);
    return 0;
  }
  if (e->type >= DWG_CLASS_ENTITY)
    e->data->klass.graphics = graphics;
  else
    dwg_StreamDataFree(graphics);
  if (!e->ctx->walk.switched) h->flags |= DWG_ENT_PAPER_SPACE;
  dwg__ReadCommon(e);
  dwg__KindReader13 reader = dwg__KindReader(e->type);
  e->has_subs = 0;
  uint16_t kind = dwg__EntityNoticeKind(h->kind);
  const uint32_t at = e->at = e->bits->object_offset;
  if (!reader) {
    /* No reader: the handle data alone, for the links. */
    if (!dwg__TellBadCheck(e->ctx, place, 1, kind))
      dwg__ReadNotice(e->ctx, DWG_NOTICE_ENTITY_NO_READER, &h->handle, at);
    if (dwg__SeekHandleData(e) && dwg__ReadEntityHandles(e)) return 2;
    if (!dwg__TellBadCheck(e->ctx, place, 1, kind)) dwg__ReadNotice(e->ctx, DWG_NOTICE_ENTITY_REFUSED, &h->handle, at);
  } else {
    int16_t outcome = dwg__ReadEntityBody(e, reader);
    int16_t notice = DWG_NOTICE_ENTITY_REFUSED;
    if (outcome == DWG__BODY_ASTRAY) notice = DWG_NOTICE_HANDLES_ASTRAY;
    /* The bytes behind the last reference of handle data that run on:
    ** read whole only when every reference reads as one of its kind, else
    ** they were read one place off (an entity mode or links bit gone
    ** wrong). */
    uint64_t run_on = outcome == DWG__BODY_RUN_ON ? dwg__BitsLeft(e->bits) / 8 : 0;
    if (run_on && !dwg__RefsReadAsTheirKinds(e)) {
      run_on = 0;
      outcome = DWG__BODY_ASTRAY;
      notice = DWG_NOTICE_HANDLES_ASTRAY;
      e->handles_read = 0;  /* its links were read off as well */
    }
    if (run_on) outcome = DWG__BODY_READ;
    if (outcome == DWG__BODY_READ && !dwg__ValuesHold(h, e->data)) {
      outcome = DWG__BODY_FAILED;
      notice = DWG_NOTICE_VALUES_ASTRAY;
    }
    /* A size in bits is taken for the damage only under a check value
    ** that holds: where the check value disagrees too, the fields may as
    ** well be what changed, and the record is left out as such. */
    if (outcome == DWG__BODY_READ && e->moved && dwg__CheckDisagrees(e->ctx, place)) outcome = DWG__BODY_FAILED;
    if (outcome == DWG__BODY_READ) {
      if (run_on) dwg__ReadNotice(e->ctx, DWG_NOTICE_HANDLES_RUN_ON, &h->handle, at, kind, run_on);
      /* A reference gone wrong refuses the drawing (dwg_refkind13.cpp). */
      return dwg__RefsOfTheirKinds(e) ? 1 : -1;
    }
    dwg_FreeEntityStreams(h, e->data);
    e->has_subs = 0;
    bool kinded = notice != DWG_NOTICE_ENTITY_REFUSED;
    if (!dwg__TellBadCheck(e->ctx, place, 1, kind)) dwg__ReadNotice(e->ctx, notice, &h->handle, at, kinded ? kind : 0);
    if (e->handles_read || dwg__RunLinksFlipped(e)) return 2;  /* its links are known */
  }
  int32_t code = dwg_ErrorCode;
  if (code != 0 && code != DWG_ERR_DAMAGED) return -1;
  return 0;
}

/* Whether the handle references from the cursor on run to the object's
** end, as a whole handle data do (each its code and byte count, then
** that many bytes), less than a byte left over. */
static bool dwg__RefsRunToTheEnd(dwg_BitState *b)
{
  dwg_Handle h;
  while (!b->failed && dwg__BitsLeft(b) >= 8) dwg_BitsReadHandle(&h);
  return !b->failed;
}

int16_t dwg__PeekEntityLinks(dwg_Slot slot, uint32_t i, uint8_t any_type, uint8_t *mode, dwg_Handle *previous,
                             dwg_Handle *next, dwg_Handle *owner, dwg_Handle *layer)
{
  *mode = DWG__MODE_UNKNOWN;
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file || i >= ctx->map.count) return 0;
  /* The record made current: its object is the one its handle names. */
  if (!dwg__SeekRecord(ctx, i)) return 0;
  int32_t type = dwg__PeekObjectType(slot);
  if (type <= 0 || dwg__IsObjectType((uint16_t)type)) return 0;
  if (!any_type && (type >= DWG_CLASS_ENTITY || !dwg__KindReader((uint16_t)type))) return 0;
  dwg_EntityHeader header;
  dwg__ResetHeader(&header);
  uint8_t xdata;
  if (dwg_ReadObjectHeader(slot, &header.handle, &xdata, 1, nullptr) != type) return 0;
  header.kind = dwg__KindOfType((uint16_t)type);  /* which streams its data hold */
  dwg__Entity13 e = {};
  e.slot = slot;
  e.ctx = ctx;
  e.header = &header;
  e.type = (uint16_t)type;
  e.bits = dwg__Bits();
  dwg__ReadCommon(&e);
  const uint64_t fields = dwg__BitsAt(e.bits);
  /* The owner stands in the data of an entity of no space. */
  dwg_EntityWalk *w = &ctx->walk;
  uint8_t switched = w->switched;
  w->switched = e.mode == 2;
  dwg__KindReader13 reader = type < DWG_CLASS_ENTITY ? dwg__KindReader((uint16_t)type) : nullptr;
  /* The handle data where the size in bits puts them: the walk takes the
  ** same links when they run to the object's end, as in a sound file. */
  int16_t ok = dwg__SeekHandleData(&e) && dwg__ReadEntityHandles(&e);
  if (reader && !(ok && dwg__RefsRunToTheEnd(e.bits))) {
    /* Else the links the walk would take: the kind's fields read quietly,
    ** so that a damaged size in bits leads the look where it leads the
    ** walk (the look leaves the walk, the cuts and the error as they
    ** were). */
    dwg_EntityData data;
    memset(&data, 0, sizeof data);
    e.data = &data;
    double widths[2] = {w->poly_start_width, w->poly_end_width};
    uint32_t cuts = ctx->read.cuts;
    int32_t code = dwg_ErrorCode;
    int64_t offset = dwg_ErrorOffset;
    e.bits->failed = 0;
    ctx->read.quiet++;
    if (dwg__BitsSeek(e.bits, fields)) dwg__ReadEntityBody(&e, reader);
    ctx->read.quiet--;
    dwg_FreeEntityStreams(&header, &data);
    w->poly_start_width = widths[0];
    w->poly_end_width = widths[1];
    ctx->read.cuts = cuts;
    dwg_ErrorCode = code;
    dwg_ErrorOffset = offset;
    ok = e.handles_read;
  }
  w->switched = switched;
  *mode = e.mode;
  *previous = e.previous;
  *next = e.next;
  if (owner) *owner = e.owner;
  if (layer) *layer = header.layer;
  return ok;
}

/* Clears the mark of object-map record i: an entity a damaged link led
** to, left to the chain it belongs to. */
static void dwg__Unvisit(dwg_DrawingContext *ctx, uint32_t i)
{
  dwg_EntityWalk *w = &ctx->walk;
  if (w->visited && i < w->visited_room) w->visited[i] = 0;
}

/* The run of an INSERT or POLYLINE ends (its SEQEND read, its chain
** broken or swept past): what it was to resume and its ends forgotten. */
static void dwg__EndRun(dwg_EntityWalk *w) { w->resume = w->last_sub = w->seqend = w->run_owner = dwg_Handle{}; }

/* Marks the object-map record the file was positioned at: 1, or 0 when
** the pass met it before. */
static int16_t dwg__Visit(dwg_DrawingContext *ctx)
{
  dwg_EntityWalk *w = &ctx->walk;
  uint32_t i = ctx->map.current;
  if (!w->visited || i >= w->visited_room) return 1;
  if (w->visited[i] == w->visit_mark) return 0;
  w->visited[i] = w->visit_mark;
  return 1;
}

/* Where the walk goes after the entity just read (e->header). */
static void dwg__NextInChain(dwg__Entity13 *e)
{
  dwg_EntityWalk *w = &e->ctx->walk;
  const dwg_Handle *self = &e->header->handle;
  w->came_from = *self;
  dwg_EntityKind kind = e->header->kind;
  int complex_with_subs = (kind == DWG_INSERT || kind == DWG_POLYLINE) && e->has_subs;
  const dwg_Handle *chain_last = w->block_mode ? &w->block_last : w->switched ? &w->model_last : &w->paper_last;
  int is_last = !dwg_HandleIsNull(chain_last) && dwg_HandleCompare(self, chain_last) == 0;
  /* A block's last entity links on to nothing, itself or the ENDBLK: the
  ** chain of one that links on to another entity of the block goes on
  ** past it (its BLOCK_HEADER names another last), and is read on. */
  if (is_last && w->block_mode && !w->sweeping &&
      dwg__LeadsOnInto(e, &e->next, &w->block_owner, &w->block_entity, &w->block_end)) {
    dwg__TellBlockChain(e->ctx);
    w->broken = 1;
    is_last = 0;
  }
  /* A block whose chain is damaged is swept for what it missed before its
  ** ENDBLK is read. */
  const dwg_Handle block_end = w->broken ? dwg_Handle{} : w->block_end;

  if (complex_with_subs) {
    w->resume = e->next;
    if (w->block_mode && is_last) w->resume = block_end;
    w->last_sub = e->subs[DWG_SUB_LAST];
    w->seqend = e->subs[DWG_SUB_SEQEND];
    w->sub_kind = kind == DWG_INSERT ? DWG_ATTRIB : DWG_VERTEX;
    w->run_owner = *self;
    w->at_run_start = 1;
    w->next = dwg_HandleIsNull(&e->subs[DWG_SUB_FIRST]) ? w->seqend : e->subs[DWG_SUB_FIRST];
    dwg__CheckRunEnds(e);
  } else if ((kind == DWG_VERTEX || kind == DWG_ATTRIB) && !dwg_HandleIsNull(&w->last_sub) &&
             dwg_HandleCompare(self, &w->last_sub) == 0) {
    /* The last of a run links on to nothing, itself or its SEQEND: what
    ** stands behind one that links on to another of the run is left out
    ** (told when the pass ends). */
    if (dwg__LeadsOnInto(e, &e->next, &w->run_owner, &w->run_owner, &w->seqend)) {
      w->damaged = 1;
      dwg__TellRunAstray(e->ctx);
    }
    w->next = w->seqend;
  } else if (kind == DWG_BLOCK && w->block_mode) {
    w->next = dwg_HandleIsNull(&w->block_first) ? block_end : w->block_first;
    w->at_first = !dwg_HandleIsNull(&w->block_first);
    return;
  } else if (kind == DWG_ENDBLK && w->block_mode) {
    w->next = dwg_Handle{};  /* the block's entities end with it */
    w->endblk_read = 1;
    return;
  } else if (kind == DWG_SEQEND) {
    w->next = w->resume;
    if (w->complex == 1) w->next = block_end;
    if (w->complex == 2) w->next = dwg_Handle{};
    w->complex = 0;
    /* The entity behind the run links back to its owner. */
    w->came_from = w->run_owner;
    dwg__EndRun(w);
    return;
  } else {
    w->next = e->next;
  }
  /* The end of the chain: a complex entity ends it after its SEQEND. */
  if (!is_last) return;
  if (complex_with_subs)
    w->complex = w->block_mode ? 1 : 2;
  else
    w->next = w->block_mode ? block_end : dwg_Handle{};
}

/* Whether an entity of the kind may stand where the walk is: inside the
** run of a complex entity only its run's kind or the SEQEND that closes
** it. */
static int dwg__FitsItsRun(const dwg_EntityWalk *w, dwg_EntityKind kind)
{
  return dwg_HandleIsNull(&w->seqend) || kind == w->sub_kind || kind == DWG_SEQEND;
}

/* The first and the last entity of a space's chain link to nothing or to
** themselves.  A link on from either to an object that is no entity (an
** entity whose type was damaged, where the ends of the chain were found
** along the links) names an entity lost: told as a damaged entity. */
static void dwg__LookPastTheEnds(dwg_Slot slot, const dwg__Entity13 *e)
{
  dwg_DrawingContext *ctx = e->ctx;
  const dwg_EntityWalk *w = &ctx->walk;
  if (w->block_mode || w->sweeping) return;
  const dwg_Handle *self = &e->header->handle;
  const dwg_Handle *first = w->switched ? &w->model_first : &w->paper_first;
  const dwg_Handle *last = w->switched ? &w->model_last : &w->paper_last;
  const dwg_Handle *links[2] = {dwg_HandleCompare(self, first) == 0 ? &e->previous : nullptr,
                                dwg_HandleCompare(self, last) == 0 ? &e->next : nullptr};
  int32_t code = dwg_ErrorCode;
  int64_t offset = dwg_ErrorOffset;
  for (const dwg_Handle *link : links) {
    if (!link || dwg_HandleIsNull(link) || dwg_HandleCompare(link, self) == 0) continue;
    /* One the map lacks: the chain's ends were found along the links as
    ** far as they lead to entities, and the entity it named is lost. */
    if (!dwg_SeekObject(slot, link)) {
      dwg__ReadNotice(ctx, DWG_NOTICE_LINK_BROKEN, link, e->at);
      continue;
    }
    int32_t type = dwg__PeekObjectType(slot);
    if (type > 0 && dwg__IsObjectType((uint16_t)type)) {
      const dwg_MapRecord *rec = &ctx->map.records[ctx->map.current];
      if (!dwg__TellBadCheck(ctx, ctx->map.current, 1, 0))
        dwg__ReadNotice(ctx, DWG_NOTICE_ENTITY_REFUSED, &rec->handle, rec->offset);
    } else if (dwg__ChainedType(type)) {
      /* An entity past an end: the chain was cut there (its ends found
      ** where the entity mode changes, or named so), and what stands on
      ** either side is read where its mode or the object map puts it. */
      dwg__TellLinkAstray(slot, ctx);
    }
  }
  dwg_ErrorCode = code;
  dwg_ErrorOffset = offset;
}

/* Flag bit 1: the extrusion is not (0, 0, 1) (the sign of a zero aside). */
static void dwg__SetExtrusionFlag(dwg_EntityHeader *h)
{
  if (h->extrusion[0] != 0.0 || h->extrusion[1] != 0.0 || h->extrusion[2] != 1.0)
    h->flags |= DWG_ENT_EXTRUSION;
  else
    h->flags &= (uint8_t)~DWG_ENT_EXTRUSION;
}

/* ---- Broken chains and the sweep of the object map --------------------- */

/* The chain the walk follows ends at a link that leads nowhere or at an
** entity that cannot be read.  Within a complex entity's sub-entities
** the walk goes on behind the owner, as after its SEQEND; else the chain
** is over and broken, and what it did not reach is the sweep's. */
static void dwg__ChainEnds(dwg_EntityWalk *w)
{
  w->broken = 1;
  w->damaged = 1;
  if (dwg_HandleIsNull(&w->seqend) || w->sweeping) {
    w->next = dwg_Handle{};
  } else {
    w->next = w->resume;
    if (w->complex == 1) w->next = w->block_end;
    if (w->complex == 2) w->next = dwg_Handle{};
  }
  w->complex = 0;
  dwg__EndRun(w);
}

int dwg__WasVisited(const dwg_EntityWalk *w, uint32_t i)
{
  return w->visited && i < w->visited_room && w->visited[i] == w->visit_mark;
}

#define DWG__CLASS_BITS 8192         /* bytes: one bit for each class number */

/* The class numbers whose classes are classes of entities, as bits of
** walk.entity_classes: 1, or 0 without memory (7). */
static int16_t dwg__NoteEntityClasses(dwg_Slot slot, dwg_EntityWalk *w)
{
  if (!w->entity_classes) w->entity_classes = (uint8_t *)dwg_Alloc(DWG__CLASS_BITS);
  if (!w->entity_classes) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  memset(w->entity_classes, 0, DWG__CLASS_BITS);
  dwg_ClassRecord k;
  if (dwg_ClassRewind(slot))
    while (dwg_ClassNext(slot, &k)) {
      uint16_t n = (uint16_t)k.number;
      if (n >= DWG_CLASS_ENTITY && k.item_class_id == DWG_ITEM_CLASS_ENTITY)
        w->entity_classes[n / 8] |= (uint8_t)(1u << (n & 7));
    }
  return 1;
}

int dwg__ChainedType(int32_t type)
{
  if (type <= 0 || type >= 48 || dwg__IsObjectType((uint16_t)type)) return 0;
  dwg_EntityKind k = dwg__KindOfType((uint16_t)type);
  return k != DWG_ATTRIB && k != DWG_VERTEX && k != DWG_SEQEND && k != DWG_BLOCK && k != DWG_ENDBLK;
}

int dwg__SweepType(dwg_Slot slot, int32_t type)
{
  return type >= DWG_CLASS_ENTITY ? dwg__IsEntityType(slot, type) : dwg__ChainedType(type);
}

/* The next entity of the sweep from map record walk.sweep_at on into
** walk.next, told as notice 214 (a space's sweep sets the chain it
** belongs to): 1, or 0 when the map holds no more.  A space's sweep takes
** the entities of either space and tells each object whose frame does
** not read (215); a block's takes the entities its BLOCK_HEADER owns.
** Only looks: a failure on the way is nobody's, but for an object where
** the map places another (-1 with 218). */
static int16_t dwg__SweepNext(dwg_Slot slot, dwg_DrawingContext *ctx)
{
  dwg_EntityWalk *w = &ctx->walk;
  const dwg_ObjectMap *m = &ctx->map;
  int32_t code = dwg_ErrorCode;
  int64_t offset = dwg_ErrorOffset;
  int16_t found = 0;
  while (!found && w->sweep_at < m->count) {
    uint32_t i = w->sweep_at++;
    if (dwg__WasVisited(w, i) || dwg__Accounted(ctx, i)) continue;
    const dwg_MapRecord *rec = &m->records[i];
    if (dwg_FileSeek(ctx->file, rec->offset, 0) != 0) continue;
    int32_t type = dwg__PeekObjectType(slot);
    if (type < 0 && !w->block_mode) {
      if (!dwg__TellBadCheck(ctx, i, 1, 0))
        dwg__ReadNotice(ctx, DWG_NOTICE_OBJECT_UNREADABLE, &rec->handle, rec->offset);
      dwg__Ledger(ctx, i, DWG__LEDGER_TOLD);
    }
    if (!dwg__SweepType(slot, type)) continue;
    uint8_t mode;
    dwg_Handle previous, next, owner;
    int16_t read = dwg__PeekEntityLinks(slot, i, 1, &mode, &previous, &next, &owner);
    /* An object where the map places another fails the pass. */
    if (!read && dwg_ErrorCode == DWG_ERR_MISPLACED) return -1;
    if (w->block_mode ? mode != 0 || dwg_HandleCompare(&owner, &w->block_owner) != 0 : mode != 1 && mode != 2)
      continue;
    if (!read) {
      /* An entity of the pass whose handle data do not read: no chain
      ** reached it (the ends of a chain are found along its links), and
      ** it is left out as the walk leaves out one it meets. */
      if (!dwg__TellBadCheck(ctx, i, 1, dwg__EntityNoticeKind(dwg__KindOfType((uint16_t)type))))
        dwg__ReadNotice(ctx, DWG_NOTICE_ENTITY_REFUSED, &rec->handle, rec->offset);
      dwg__Ledger(ctx, i, DWG__LEDGER_TOLD);
      continue;
    }
    if (!w->block_mode) w->switched = mode == 2;
    w->next = rec->handle;
    w->came_from = dwg_Handle{};
    dwg__ReadNotice(ctx, DWG_NOTICE_ENTITY_UNCHAINED, &rec->handle, rec->offset);
    found = 1;
  }
  dwg_ErrorCode = code;
  dwg_ErrorOffset = offset;
  return found;
}

/* ATTRIB and the vertices: met through their owner. */
static int dwg__IsSubType(int32_t type) { return type == 2 || (type >= 10 && type <= 14); }

/* Once at the end of a pass that met damage: each VERTEX and ATTRIB of
** the map the pass did not reach but whose owner it read is told left out
** (229 with its kind, or its check value's notice), so that no complex
** entity is filed short in silence.  1; or 0 (218) when such an object
** stands where the map places another.  Only looks otherwise. */
static int16_t dwg__TellSubsLeftOut(dwg_Slot slot, dwg_DrawingContext *ctx)
{
  dwg_EntityWalk *w = &ctx->walk;
  /* The open's last look tells them, once for every pass. */
  if (!w->damaged || w->subs_told || ctx->read.settle_later) return 1;
  w->subs_told = 1;
  const dwg_ObjectMap *m = &ctx->map;
  int32_t code = dwg_ErrorCode;
  int64_t offset = dwg_ErrorOffset;
  for (uint32_t i = 0; i < m->count; i++) {
    if (dwg__WasVisited(w, i) || dwg__Accounted(ctx, i) || dwg_FileSeek(ctx->file, m->records[i].offset, 0) != 0)
      continue;
    int32_t type = dwg__PeekObjectType(slot);
    if (!dwg__IsSubType(type)) continue;
    uint8_t mode;
    dwg_Handle previous, next, owner;
    if (!dwg__PeekEntityLinks(slot, i, 1, &mode, &previous, &next, &owner)) {
      if (dwg_ErrorCode == DWG_ERR_MISPLACED) return 0;
      continue;
    }
    int64_t k = dwg__MapIndexOf(m, &owner);
    if (k < 0 || !dwg__WasVisited(w, (uint32_t)k)) continue;
    uint16_t kind = dwg__EntityNoticeKind(dwg__KindOfType((uint16_t)type));
    const dwg_MapRecord *rec = &m->records[i];
    if (!dwg__TellBadCheck(ctx, i, 1, kind))
      dwg__ReadNotice(ctx, DWG_NOTICE_SUB_LEFT_OUT, &rec->handle, rec->offset, kind);
    dwg__Ledger(ctx, i, DWG__LEDGER_TOLD);
  }
  dwg_ErrorCode = code;
  dwg_ErrorOffset = offset;
  return 1;
}

/* The next entity of a pass of the open's last look into walk.next, told
** as notice 214: 1, or 0 when the pass has read them all. */
static int16_t dwg__LedgerNext(dwg_DrawingContext *ctx)
{
  dwg_EntityWalk *w = &ctx->walk;
  while (w->ledger_next < w->ledger_count) {
    uint32_t i = w->ledger_at[w->ledger_next++];
    if (i >= ctx->map.count || dwg__WasVisited(w, i) || dwg__Accounted(ctx, i)) continue;
    const dwg_MapRecord *rec = &ctx->map.records[i];
    w->next = rec->handle;
    w->came_from = dwg_Handle{};
    if (w->ledger_pass == 1) dwg__ReadNotice(ctx, DWG_NOTICE_ENTITY_UNCHAINED, &rec->handle, rec->offset);
    return 1;
  }
  return 0;
}

/* Where the walk goes when the chain it follows has nothing more: the
** model-space chain behind the paper-space one; the sweep (behind the
** spaces always, in a block only when its chain broke or ended before
** its ENDBLK); then a block's ENDBLK.  1 with walk.next set, or 0 when the
** pass is over (with the error code set when it failed). */
static int16_t dwg__NextStart(dwg_Slot slot, dwg_DrawingContext *ctx)
{
  dwg_EntityWalk *w = &ctx->walk;
  if (w->ledger_pass) return dwg__LedgerNext(ctx);
  if (!w->block_mode && !w->switched && !w->sweeping && !w->swept) {
    w->switched = 1;
    w->came_from = dwg_Handle{};
    dwg__CheckSpaceEnds(slot);
    if (!dwg_HandleIsNull(&w->model_first)) {
      w->next = w->model_first;
      return 1;
    }
  }
  if (w->block_mode && w->endblk_read && !w->broken) {
    dwg__TellSubsLeftOut(slot, ctx);
    return 0;
  }
  if (!w->swept && !ctx->read.settle_later) {
    if (!w->sweeping) {
      if (!dwg__NoteEntityClasses(slot, w)) return 0;
      w->sweeping = 1;
      w->sweep_at = 0;
    }
    int16_t found = dwg__SweepNext(slot, ctx);
    if (found < 0) return 0;
    if (found) return 1;
    w->sweeping = 0;
    w->swept = 1;
  }
  if (w->block_mode && !w->endblk_read && !dwg_HandleIsNull(&w->block_end)) {
    w->endblk_read = 1;              /* tried once */
    w->next = w->block_end;
    return 1;
  }
  dwg__BlockPassEnds(ctx);
  dwg__TellSubsLeftOut(slot, ctx);
  return 0;
}

dwg_EntityKind dwg__ReadEntityR13(dwg_Slot slot, dwg_EntityHeader *header, dwg_EntityData *data,
                                  uint8_t *has_xdata)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_EntityWalk *w = &ctx->walk;
  for (;;) {
    *has_xdata = 0;
    if (dwg_HandleIsNull(&w->next) && !dwg__NextStart(slot, ctx)) return 0;
    dwg_Handle at = w->next;
    w->next = dwg_Handle{};
    /* The chain reached the last entity its BLOCK_HEADER names (a link to
    ** it the map lacks is told as such). */
    if (w->block_mode && dwg_HandleCompare(&at, &w->block_last) == 0) w->last_met = 1;
    /* A link to no object (the entity it names is lost), or to one met
    ** before in the pass (inside a run, the run's link is damaged). */
    int16_t mapped = dwg_SeekObject(slot, &at);
    if (!mapped) dwg__ReadNotice(ctx, DWG_NOTICE_LINK_BROKEN, &at, dwg__LinkerOffset(slot, ctx));
    if (!mapped || !dwg__Visit(ctx)) {
      if (mapped && !dwg_HandleIsNull(&w->seqend)) dwg__TellRunAstray(ctx);
      dwg__ChainEnds(w);
      continue;
    }
    /* The record read; the looks of the checks below move the map's. */
    const uint32_t place = ctx->map.current;
    /* An entity an earlier pass filed or told: the link that leads here
    ** is damaged, and the entity stays where that pass put it. */
    if (dwg__Accounted(ctx, place)) {
      dwg__TellLinkAstray(slot, ctx);
      dwg__ChainEnds(w);
      continue;
    }
    dwg__ResetHeader(header);
    memset(data, 0, sizeof *data);
    dwg__Entity13 e = {};
    e.slot = slot;
    e.ctx = ctx;
    e.header = header;
    e.data = data;
    int16_t r = dwg__ReadEntityObject(&e, place, has_xdata);
    if (r <= 0) {
      dwg_FreeEntityStreams(header, data);
      *has_xdata = 0;
      if (r < 0) return 0;
      /* Told where it was damage: the pass goes on. */
      dwg__Ledger(ctx, place, DWG__LEDGER_TOLD);
      dwg__ClearError();
      dwg__ChainEnds(w);
      continue;
    }
    int16_t fits = dwg__FitsItsChain(&e);
    if (fits <= 0) {
      dwg_FreeEntityStreams(header, data);
      *has_xdata = 0;
      if (fits < 0) return 0;
      /* A link gone astray: the chain ends there, and the entity it named
      ** is left to the chain it belongs to. */
      dwg__Unvisit(ctx, place);
      dwg__ClearError();
      dwg__ChainEnds(w);
      continue;
    }
    /* Read from where its fields end, the size in bits wrong. */
    if (r == 1 && e.moved)
      dwg__ReadNotice(ctx, DWG_NOTICE_SIZE_MOVED, &header->handle, e.at, dwg__EntityNoticeKind(header->kind));
    dwg__SetExtrusionFlag(header);
    if (e.has_subs) memcpy(dwg_State->entity_subs, e.subs, sizeof e.subs);
    if (r == 1 && !dwg__FitsItsRun(w, header->kind)) {
      /* Read whole, but of a kind that cannot stand here: its fields are
      ** another kind's that happened to fit.  The walk goes on along its
      ** links as after the kind that stands here. */
      dwg_FreeEntityStreams(header, data);
      e.has_subs = 0;
      if (!dwg__TellBadCheck(ctx, place, 1, dwg__EntityNoticeKind(header->kind)))
        dwg__ReadNotice(ctx, DWG_NOTICE_ENTITY_REFUSED, &header->handle, e.at);
      header->kind = w->sub_kind;
      r = 2;
    }
    if (r == 2) w->damaged = 1;
    dwg__LookPastTheEnds(slot, &e);
    dwg__NextInChain(&e);
    /* An entity the sweep found: its sub-entities along their links, then
    ** the sweep again. */
    dwg_EntityKind kind = header->kind;
    bool owner = (kind == DWG_INSERT || kind == DWG_POLYLINE) && e.has_subs;
    if (w->sweeping && kind != DWG_VERTEX && kind != DWG_ATTRIB && !owner) {
      w->next = dwg_Handle{};
      w->complex = 0;
      dwg__EndRun(w);
    }
    if (r == 2) {
      w->passed_over = 1;
      *has_xdata = 0;
    }
    /* A block's pass ends with its ENDBLK. */
    if (kind == DWG_ENDBLK && w->block_mode) dwg__BlockPassEnds(ctx);
    if (kind == DWG_ENDBLK && w->block_mode && !dwg__TellSubsLeftOut(slot, ctx)) {
      dwg_FreeEntityStreams(header, data);
      return 0;
    }
    /* Passed over, it is told; read, it is filed by the open when it is
    ** (dwg__FileEntity), else by the host the walk hands it to. */
    if (r == 2) dwg__Ledger(ctx, place, DWG__LEDGER_TOLD);
    else if (ctx->opening) w->filing = place;
    else dwg__Ledger(ctx, place, DWG__LEDGER_FILED);
    return kind ? kind : e.type;
  }
}

/* A fresh set of marks, one per object-map record: the next mark, the
** entries cleared only when the marks wrap or the map outgrew them.  1,
** or 0 (7). */
static int16_t dwg__ResetVisited(dwg_DrawingContext *ctx)
{
  dwg_EntityWalk *w = &ctx->walk;
  uint32_t need = ctx->map.count + 1;
  if (w->visited && w->visited_room >= need && ++w->visit_mark != 0) return 1;
  if (!w->visited || w->visited_room < need) {
    dwg_Free(w->visited);
    w->visited = need <= UINT32_MAX / sizeof(uint32_t) ? (uint32_t *)dwg_Alloc(need * (uint32_t)sizeof(uint32_t))
                                                       : nullptr;
    w->visited_room = w->visited ? need : 0;
    if (!w->visited) {
      dwg__Fail(DWG_ERR_MEMORY, -1);
      return 0;
    }
  }
  memset(w->visited, 0, w->visited_room * sizeof(uint32_t));
  w->visit_mark = 1;
  return 1;
}

/* What every pass starts with. */
static void dwg__ResetWalk(dwg_EntityWalk *w)
{
  w->next = w->resume = w->last_sub = w->seqend = dwg_Handle{};
  w->switched = w->block_mode = w->complex = w->passed_over = 0;
  w->sweeping = w->swept = w->broken = w->endblk_read = 0;
  w->damaged = w->subs_told = 0;
  w->at_first = w->at_run_start = w->last_met = w->chain_told = 0;
  w->run_owner = w->came_from = dwg_Handle{};
  w->sweep_at = 0;
  w->poly_start_width = w->poly_end_width = 0.0;
  w->ledger_pass = 0;
  w->ledger_at = nullptr;
  w->ledger_count = w->ledger_next = 0;
  w->filing = UINT32_MAX;
}

int16_t dwg__BeginEntitiesR13(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg__ResetWalk(&ctx->walk);
  dwg__CheckSpaceEnds(slot);
  ctx->walk.next = ctx->walk.paper_first;
  return dwg__ResetVisited(ctx);
}

int16_t dwg__BeginLedgerPass(dwg_Slot slot, const dwg_Handle *owner, const uint32_t *at, uint32_t n, uint8_t tell)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_EntityWalk *w = &ctx->walk;
  const dwg_SideRecord *side = dwg_SideRecords[slot];
  dwg__ResetWalk(w);
  bool paper = dwg_HandleCompare(owner, &side->paper_space) == 0;
  bool model = dwg_HandleCompare(owner, &side->model_space) == 0;
  w->block_mode = !paper && !model;
  w->switched = !paper;
  w->block_owner = w->block_mode ? *owner : dwg_Handle{};
  w->block_entity = w->block_first = w->block_last = w->block_end = dwg_Handle{};
  /* Each entity read as one the sweep of the object map found. */
  w->sweeping = 1;
  w->ledger_pass = tell ? 1 : 2;
  w->ledger_at = at;
  w->ledger_count = n;
  return dwg__ResetVisited(ctx);
}

int dwg__IsEntityType(dwg_Slot slot, int32_t type)
{
  if (type <= 0 || type > 0xFFFF) return 0;
  if (type < DWG_CLASS_ENTITY) return type < 48 && !dwg__IsObjectType((uint16_t)type);
  dwg_EntityWalk *w = &dwg_Context(slot)->walk;
  if (!w->entity_classes && !dwg__NoteEntityClasses(slot, w)) return 0;
  return (w->entity_classes[type / 8] >> (type & 7)) & 1;
}

int16_t dwg__BeginBlockEntitiesR13(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_EntityWalk *w = &ctx->walk;
  dwg__ResetWalk(w);
  w->block_mode = 1;
  w->switched = 1;
  if (!dwg__CheckBlockEnds(slot)) return 0;
  w->next = dwg_HandleIsNull(&w->block_entity) ? w->block_first : w->block_entity;
  return dwg__ResetVisited(ctx);
}
