/*
** dwg_refkind13.cpp -- the kind of the object each reference of a
** release-13 entity names: a layer a LAYER, a line type an LTYPE, a text
** style a STYLE, a dimension style a DIMSTYLE, a block a BLOCK_HEADER, an
** MLINE style an MLINESTYLE, an owner the BLOCK_HEADER of its block (or,
** for an ATTRIB, VERTEX or SEQEND, the INSERT or POLYLINE it belongs to).
**
** A handle is a number like any other field: one changed to another
** object's still names an object, and the check value of a copy that
** recomputed it agrees.  A reference to an object of another kind, to a
** handle no object has, or a null one where the record calls for an
** object (a layer, a line type not BYLAYER, an owner, a text style or
** shape file) names nothing to be filed under: the entity is read with
** the reference's default (layer 0, line type BYLAYER, the standard
** styles, where its chain puts it) and told, naming the entity, its place
** and the handle found -- never filed under another record in silence,
** nor the drawing refused for one reference.  A block reference has no
** default: one to no object, a null one, one to an object of another kind
** and one to a space block, which no INSERT or DIMENSION places, refuse
** the drawing.  A dimension style or MLINE style may be null, as writers
** leave them.  An object whose frame does not read is no proof of a wrong
** kind.
**
** Handle data that run on past their last reference are read whole only
** when every reference reads as one of its kind: data read one place off
** (an entity mode or links bit gone wrong) take the owner for the
** extension dictionary and the layer for the line type, and the entity is
** left out as one whose handle data do not end with it.
*/
#include <cstdio>
#include <cstring>

#include "drawingfile/read/dwg_read_int.h"

void dwg_ObjectTypeName(uint16_t type, char *out, size_t size)
{
  static const struct {
    uint16_t type;
    const char *name;
  } objects[] = {
      {42, "DICTIONARY"},      {48, "BLOCK_CONTROL"},    {49, "BLOCK_HEADER"}, {50, "LAYER_CONTROL"},
      {51, "LAYER"},           {52, "STYLE_CONTROL"},    {53, "STYLE"},        {56, "LTYPE_CONTROL"},
      {57, "LTYPE"},           {60, "VIEW_CONTROL"},     {61, "VIEW"},         {62, "UCS_CONTROL"},
      {63, "UCS"},             {64, "VPORT_CONTROL"},    {65, "VPORT"},        {66, "APPID_CONTROL"},
      {67, "APPID"},           {68, "DIMSTYLE_CONTROL"}, {69, "DIMSTYLE"},     {70, "VX_CONTROL"},
      {71, "VX_TABLE_RECORD"}, {72, "GROUP"},            {73, "MLINESTYLE"},
  };
  const char *name = nullptr;
  for (const auto &o : objects)
    if (o.type == type) name = o.name;
  dwg_EntityKind kind = type < 48 ? dwg__KindOfType(type) : 0;
  if (!name && kind >= 1 && kind <= 35) name = dwg__EntityNames[kind - 1];
  if (!name) {
    snprintf(out, size, "an object of type %u", (unsigned)type);
    return;
  }
  /* Spoken names take "an": a vowel, or a letter said alone (LTYPE,
  ** MTEXT, XLINE). */
  bool vowel = strchr("AEIO", name[0]) || name[0] == 'X' || (strchr("LM", name[0]) && !strchr("AEIOU", name[1]));
  snprintf(out, size, "%s %s", vowel ? "an" : "a", name);
}

/* The types an owner may have: the BLOCK_HEADER of the entity's block;
** for an ATTRIB its INSERT or MINSERT, for a vertex its POLYLINE (of any
** form), for a SEQEND either. */
static bool dwg__OwnerFits(uint16_t entity, uint16_t owner)
{
  bool insert = owner == 7 || owner == 8;
  bool polyline = owner == 15 || owner == 16 || owner == 29 || owner == 30;
  if (entity == 2) return insert;
  if (entity >= 10 && entity <= 14) return polyline;
  if (entity == 6) return insert || polyline;
  return owner == 49;
}

/* What a refusal names: the entity, by its kind's name alone and its
** handle, and the handle its reference holds. */
typedef struct dwg__RefNames {
  char self[DWG_HEX_SIZE], named[DWG_HEX_SIZE], kind[40];
  const char *entity;  /* the kind's name without its article */
} dwg__RefNames;

static void dwg__NamesOf(const dwg__Entity13 *e, const dwg_Handle *ref, dwg__RefNames *n)
{
  dwg_HandleToHex(&e->header->handle, n->self);
  dwg_HandleToHex(ref, n->named);
  dwg_ObjectTypeName(e->type, n->kind, sizeof n->kind);
  n->entity = strchr(n->kind, ' ') + 1;
}

void dwg__RefNotice(dwg_DrawingContext *ctx, const dwg_Handle *self, int64_t at, uint16_t ref, uint16_t found,
                    uint16_t record, const dwg_Handle *named, uint16_t type)
{
  if (dwg_State) dwg_State->notice_type = type;
  dwg__ReadNotice(ctx, DWG_NOTICE_REF_DEFAULT, self, at, DWG_NOTICE_REF_KIND(ref, found, record),
                  dwg_HandleValue(named));
  if (dwg_State) dwg_State->notice_type = 0;
}

int16_t dwg__RefFound(const dwg_DrawingContext *ctx, const dwg_Handle *ref, uint16_t wanted, bool required,
                      uint16_t *type)
{
  *type = 0;
  if (!ctx->read.types) return -1;  /* no open: nothing to tell */
  if (dwg__IsNone(ref)) return required ? DWG_NOTICE_FOUND_NULL : -1;
  int64_t i = dwg__MapIndexOf(&ctx->map, ref);
  if (i < 0) return DWG_NOTICE_FOUND_HANDLE;
  uint16_t found = ctx->read.types[i];
  if (found == 0) return -1;
  *type = found;
  if (found != wanted) return DWG_NOTICE_FOUND_KIND;
  /* A table record its table's pass did not read (its control does not
  ** list it, or its data do not read): nothing stands under its handle. */
  int table = dwg__TableOfRecordType(wanted);
  if (table >= 0 && (ctx->read.tables_read >> table & 1) && ctx->read.ledger &&
      !(ctx->read.ledger[i] & DWG__LEDGER_RECORD_READ))
    return DWG_NOTICE_FOUND_HANDLE;
  *type = 0;
  return -1;
}

/* One reference of an entity and what the record calls for there: the
** object type it names (0 an owner, which fits as dwg__OwnerFits says),
** whether it may be null, and the kind of its default (DWG_NOTICE_REF_*;
** 0 for a block, which has none). */
typedef struct dwg__Ref {
  dwg_Handle *handle;
  const char *what;
  uint16_t wanted;
  bool required;
  uint16_t kind;
} dwg__Ref;

enum : uint16_t { DWG__OWNER = 0, DWG__BLOCK_HEADER = 49, DWG__LAYER = 51, DWG__STYLE = 53, DWG__LTYPE = 57,
                  DWG__DIMSTYLE = 69, DWG__MLINESTYLE = 73 };

/* The references of the entity just read into refs (room for five): a
** layer always, a line type unless the entity's is BYLAYER (then none is
** read), an owner when the entity is of no space (then it is read), a
** text style, shape file or block always; a dimension style or MLINE
** style may be null (writers leave them so).  Their count. */
static int dwg__RefsOf(dwg__Entity13 *e, dwg__Ref *refs)
{
  dwg_EntityHeader *h = e->header;
  dwg_EntityData *d = e->data;
  int n = 0;
  if (e->owner_read) refs[n++] = {&e->owner, "owner", DWG__OWNER, true, DWG_NOTICE_REF_OWNER};
  refs[n++] = {&h->layer, "layer", DWG__LAYER, true, DWG_NOTICE_REF_LAYER};
  if (!e->bylayer_linetype) refs[n++] = {&h->linetype, "line type", DWG__LTYPE, true, DWG_NOTICE_REF_LTYPE};
  const dwg__Ref text_style = {nullptr, "text style", DWG__STYLE, true, DWG_NOTICE_REF_TEXT_STYLE};
  const dwg__Ref dimstyle = {nullptr, "dimension style", DWG__DIMSTYLE, false, DWG_NOTICE_REF_DIMSTYLE};
  const dwg__Ref block = {nullptr, "block", DWG__BLOCK_HEADER, true, 0};
  auto add = [&](dwg__Ref r, dwg_Handle *handle) {
    r.handle = handle;
    refs[n++] = r;
  };
  switch (h->kind) {
  case DWG_TEXT: add(text_style, &d->text.options.style); break;
  case DWG_ATTRIB: add(text_style, &d->attrib.options.style); break;
  case DWG_ATTDEF: add(text_style, &d->attdef.options.style); break;
  case DWG_MTEXT: add(text_style, &d->mtext.style); break;
  case DWG_SHAPE: refs[n++] = {&d->shape.style, "shape file", DWG__STYLE, true, DWG_NOTICE_REF_SHAPE_FILE}; break;
  case DWG_INSERT: add(block, &d->insert.block); break;
  case DWG_LEADER: add(dimstyle, &d->leader.dimstyle); break;
  case DWG_TOLERANCE: add(dimstyle, &d->tolerance.dimstyle); break;
  case DWG_MLINE:
    refs[n++] = {&d->mline.style, "MLINE style", DWG__MLINESTYLE, false, DWG_NOTICE_REF_MLINE_STYLE};
    break;
  case DWG_DIMENSION:
    add(block, &d->dimension.block);
    add(dimstyle, &d->dimension.dimstyle);
    break;
  default: break;
  }
  return n;
}

/* What one reference names (DWG_NOTICE_FOUND_*: null where the record
** calls for an object, a handle no object has, an object of another
** kind, its type then in *type), or -1 when it names what the record
** calls for. */
static int16_t dwg__EntityRefFound(const dwg__Entity13 *e, const dwg__Ref &r, uint16_t *type)
{
  int16_t found = dwg__RefFound(e->ctx, r.handle, r.wanted ? r.wanted : 0xFFFF, r.required, type);
  /* An owner fits as the entity's kind allows. */
  if (found == DWG_NOTICE_FOUND_KIND && r.wanted == DWG__OWNER && dwg__OwnerFits(e->type, *type)) return -1;
  return found;
}

/* A block reference that names no block: 0 with 225 or 226 at the
** entity, naming the handle found. */
static int16_t dwg__NoBlock(const dwg__Entity13 *e, const dwg__Ref &r, int16_t found, uint16_t type)
{
  dwg__RefNames n;
  dwg__NamesOf(e, r.handle, &n);
  uint32_t at = e->at;
  if (found == DWG_NOTICE_FOUND_KIND) {
    char found_name[40];
    dwg_ObjectTypeName(type, found_name, sizeof found_name);
    dwg__FailDetail(DWG_ERR_REF_KIND, at, "the %s of handle %s at byte %u names for its %s the object of handle %s, "
                    "%s, not a BLOCK_HEADER", n.entity, n.self, at, r.what, n.named, found_name);
  } else if (type != 0) {
    char found_name[40];
    dwg_ObjectTypeName(type, found_name, sizeof found_name);
    dwg__FailDetail(DWG_ERR_REF_NONE, at, "the %s of handle %s at byte %u names for its %s handle %s, %s its table "
                    "does not read (not listed, or its data damaged)", n.entity, n.self, at, r.what, n.named,
                    found_name);
  } else if (found == DWG_NOTICE_FOUND_NULL) {
    dwg__FailDetail(DWG_ERR_REF_NONE, at, "the %s of handle %s at byte %u names no object for its %s (a null handle)",
                    n.entity, n.self, at, r.what);
  } else {
    dwg__FailDetail(DWG_ERR_REF_NONE, at, "the %s of handle %s at byte %u names for its %s handle %s, which no "
                    "object of the file has", n.entity, n.self, at, r.what, n.named);
  }
  return 0;
}

/* The block an INSERT or DIMENSION places: none of the two space blocks,
** which hold the drawing itself.  1, or 0 with 226 at the entity. */
static int16_t dwg__PlacesABlock(const dwg__Entity13 *e, const dwg_Handle *block)
{
  const dwg_SideRecord *side = dwg_SideRecords ? dwg_SideRecords[e->slot] : nullptr;
  if (!side || !e->ctx->read.types) return 1;
  const char *space = dwg_HandleCompare(block, &side->model_space) == 0   ? dwg__Names.model_space
                      : dwg_HandleCompare(block, &side->paper_space) == 0 ? dwg__Names.paper_space
                                                                          : nullptr;
  if (!space) return 1;
  dwg__RefNames n;
  dwg__NamesOf(e, block, &n);
  uint32_t at = e->at;
  dwg__FailDetail(DWG_ERR_REF_NONE, at, "the %s of handle %s at byte %u names for its block the object of handle %s, "
                  "the space block %s, which holds the drawing and is placed by nothing", n.entity, n.self, at,
                  n.named, space);
  return 0;
}

int16_t dwg__RefsOfTheirKinds(dwg__Entity13 *e)
{
  dwg__Ref refs[5];
  int n = dwg__RefsOf(e, refs);
  for (int k = 0; k < n; k++) {
    const dwg__Ref &r = refs[k];
    uint16_t type;
    int16_t found = dwg__EntityRefFound(e, r, &type);
    if (found >= 0 && !r.kind) return dwg__NoBlock(e, r, found, type);
    if (found >= 0) {
      /* Read as a null one is: with the reference's default. */
      dwg__RefNotice(e->ctx, &e->header->handle, e->at, r.kind, (uint16_t)found,
                     dwg__EntityNoticeKind(e->header->kind), r.handle, type);
      *r.handle = dwg_Handle{};
    }
    if (r.wanted == DWG__BLOCK_HEADER && !dwg__PlacesABlock(e, r.handle)) return 0;
  }
  return 1;
}

bool dwg__RefsReadAsTheirKinds(dwg__Entity13 *e)
{
  dwg__Ref refs[5];
  int n = dwg__RefsOf(e, refs);
  uint16_t type;
  /* A record its table did not read is no sign of data read a place
  ** off: the reference names an object of its kind. */
  for (int k = 0; k < n; k++) {
    int16_t found = dwg__EntityRefFound(e, refs[k], &type);
    if (found >= 0 && !(found == DWG_NOTICE_FOUND_HANDLE && type != 0)) return false;
  }
  return true;
}
