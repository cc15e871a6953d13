/*
** dwg_refkind13.cpp -- the kind of the object each reference of a
** release-13 entity names: a layer a LAYER, a line type an LTYPE, a text
** style a STYLE, a dimension style a DIMSTYLE, a block a BLOCK_HEADER, an
** MLINE style an MLINESTYLE, an owner the BLOCK_HEADER of its block (or,
** for an ATTRIB, VERTEX or SEQEND, the INSERT or POLYLINE it belongs to).
**
** A handle is a number like any other field: one changed to another
** object's still names an object, and the check value of a copy that
** recomputed it agrees.  Read as it stands, such an entity would be
** filed under another record or none in silence (a text on layer 0, an
** INSERT whose block is never made), so the drawing is refused naming
** the entity, its place and the handle found.  An object whose frame
** does not read is no proof of a wrong kind.
**
** A reference to a handle no object has, or a null one where the record
** calls for an object (a layer, a line type not BYLAYER, an owner, a text
** style or shape file), names nothing to be filed under: the entity is
** read with the reference's default (layer 0, line type BYLAYER, the
** standard styles, where its chain puts it) and told, naming the entity,
** its place and the handle found.  A block reference has no default: one
** to no object, a null one and one to a space block, which no INSERT or
** DIMENSION places, refuse the drawing.  A dimension style or MLINE style
** may be null, as writers leave them.
*/
#include <cstdio>
#include <cstring>

#include "drawingfile/read/dwg_read_int.h"

/* The name of an object type with its article, for the message: an
** entity's DXF name, a table record's or control object's name, or "an
** object of type N". */
static void dwg__TypeName(uint16_t type, char *out, size_t size)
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
  dwg__TypeName(e->type, n->kind, sizeof n->kind);
  n->entity = strchr(n->kind, ' ') + 1;
}

/* One reference, i its record in the object map (-1 none): 1 when it is
** null, names an object the map lacks or whose frame did not read, or
** one of the type wanted (or, for an owner, one that fits); else 0 with
** 225 at the entity. */
static int16_t dwg__RefFits(const dwg__Entity13 *e, const dwg_Handle *ref, int64_t i, const char *what,
                            uint16_t wanted)
{
  if (i < 0) return 1;  /* null, no open, or a handle the map lacks */
  uint16_t found = e->ctx->read.types[i];
  if (found == 0 || (wanted ? found == wanted : dwg__OwnerFits(e->type, found))) return 1;
  dwg__RefNames n;
  char want[40], found_name[40];
  dwg__NamesOf(e, ref, &n);
  dwg__TypeName(found, found_name, sizeof found_name);
  if (wanted)
    dwg__TypeName(wanted, want, sizeof want);
  else
    snprintf(want, sizeof want, "%s", e->type == 2 ? "its INSERT" : e->type == 6 || (e->type >= 10 && e->type <= 14)
                                                                        ? "its INSERT or POLYLINE"
                                                                        : "a BLOCK_HEADER");
  uint32_t at = e->at;
  dwg__FailDetail(DWG_ERR_REF_KIND, at, "the %s of handle %s at byte %u names for its %s the object of handle %s, "
                  "%s, not %s", n.entity, n.self, at, what, n.named, found_name, want);
  return 0;
}

/* A reference, i its record in the object map (-1 none), kind the kind
** of its default (DWG_NOTICE_REF_*; 0 for a block, which has none): 1
** when it names an object of the object map, or is null where the record calls for none;
** when it is null where the record calls for an object, or names a handle
** no object has, 1 with notice 247 where the reference has a default (the
** reference made null: the host reads the entity with the default), else
** 0 with 226 at the entity, naming the handle found (or its null). */
static int16_t dwg__RefNamesOne(const dwg__Entity13 *e, dwg_Handle *ref, int64_t i, const char *what,
                                bool required, uint16_t kind)
{
  if (!e->ctx->read.types) return 1;  /* no open: nothing to refuse */
  const bool null = dwg__IsNone(ref);
  if (null ? !required : i >= 0) return 1;
  uint32_t at = e->at;
  if (kind) {
    uint16_t entity = dwg__EntityNoticeKind(e->header->kind);
    uint16_t found = null ? DWG_NOTICE_FOUND_NULL : DWG_NOTICE_FOUND_HANDLE;
    dwg__ReadNotice(e->ctx, DWG_NOTICE_REF_DEFAULT, &e->header->handle, at, DWG_NOTICE_REF_KIND(kind, found, entity),
                    dwg_HandleValue(ref));
    *ref = dwg_Handle{};  /* read as a null one is */
    return 1;
  }
  dwg__RefNames n;
  dwg__NamesOf(e, ref, &n);
  if (null)
    dwg__FailDetail(DWG_ERR_REF_NONE, at, "the %s of handle %s at byte %u names no object for its %s (a null handle)",
                    n.entity, n.self, at, what);
  else
    dwg__FailDetail(DWG_ERR_REF_NONE, at, "the %s of handle %s at byte %u names for its %s handle %s, which no "
                    "object of the file has", n.entity, n.self, at, what, n.named);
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
  enum : uint16_t { OWNER = 0, BLOCK_HEADER = 49, LAYER = 51, STYLE = 53, LTYPE = 57, DIMSTYLE = 69,
                    MLINESTYLE = 73 };
  dwg_EntityHeader *h = e->header;
  dwg_EntityData *d = e->data;
  /* Each reference, whether the record calls for an object there, and
  ** the kind of its default: a layer always, a line type unless the
  ** entity's is BYLAYER (then none is read), an owner when the entity is
  ** of no space (then it is read), a text style, shape file or block
  ** always; a dimension style or MLINE style may be null (writers leave
  ** them so).  A block has no default. */
  struct Ref {
    dwg_Handle *handle;
    const char *what;
    uint16_t wanted;
    bool required;
    uint16_t kind;
  } refs[5] = {{&e->owner, "owner", OWNER, e->owner_read != 0, DWG_NOTICE_REF_OWNER},
               {&h->layer, "layer", LAYER, true, DWG_NOTICE_REF_LAYER},
               {&h->linetype, "line type", LTYPE, !e->bylayer_linetype, DWG_NOTICE_REF_LTYPE}};
  Ref *more = &refs[3];
  more[0] = more[1] = {nullptr, nullptr, 0, false, 0};
  const Ref text_style = {nullptr, "text style", STYLE, true, DWG_NOTICE_REF_TEXT_STYLE};
  const Ref dimstyle = {nullptr, "dimension style", DIMSTYLE, false, DWG_NOTICE_REF_DIMSTYLE};
  const Ref block = {nullptr, "block", BLOCK_HEADER, true, 0};
  auto of = [](Ref r, dwg_Handle *handle) {
    r.handle = handle;
    return r;
  };
  switch (h->kind) {
  case DWG_TEXT: *more = of(text_style, &d->text.options.style); break;
  case DWG_ATTRIB: *more = of(text_style, &d->attrib.options.style); break;
  case DWG_ATTDEF: *more = of(text_style, &d->attdef.options.style); break;
  case DWG_MTEXT: *more = of(text_style, &d->mtext.style); break;
  case DWG_SHAPE: *more = {&d->shape.style, "shape file", STYLE, true, DWG_NOTICE_REF_SHAPE_FILE}; break;
  case DWG_INSERT: *more = of(block, &d->insert.block); break;
  case DWG_LEADER: *more = of(dimstyle, &d->leader.dimstyle); break;
  case DWG_TOLERANCE: *more = of(dimstyle, &d->tolerance.dimstyle); break;
  case DWG_MLINE:
    *more = {&d->mline.style, "MLINE style", MLINESTYLE, false, DWG_NOTICE_REF_MLINE_STYLE};
    break;
  case DWG_DIMENSION:
    more[0] = of(block, &d->dimension.block);
    more[1] = of(dimstyle, &d->dimension.dimstyle);
    break;
  default: break;
  }
  for (const Ref &r : refs) {
    if (!r.handle) continue;
    /* One look in the object map serves both checks. */
    int64_t i = dwg__IsNone(r.handle) || !e->ctx->read.types ? -1 : dwg__MapIndexOf(&e->ctx->map, r.handle);
    if (!dwg__RefNamesOne(e, r.handle, i, r.what, r.required, r.kind)) return 0;
    if (!dwg__RefFits(e, r.handle, i, r.what, r.wanted)) return 0;
    if (r.wanted == BLOCK_HEADER && !dwg__PlacesABlock(e, r.handle)) return 0;
  }
  return 1;
}
