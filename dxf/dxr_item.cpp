/*
** dxr_item.cpp -- the group loop every entity reader runs over its table
** of fields: common groups, the kind's fields and hooks, the defaults of
** what is missing, then insertion through the record frame.
*/
#include <cstring>

#include "dxf/dxr_items.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

static int dxf__FieldIndex(const dxf_ItemKind *k, int32_t code)
{
  for (int i = 0; i < k->count; i++)
    if (k->fields[i].code == code) return i;
  return -1;
}

/* A group a release after 13 gives the item's current subclass in a code
** an earlier subclass used (dxf__LaterSubclassGroup). */
static bool dxf__LaterSubclass(const dxf_ItemKind *k, int32_t code)
{
  const dxf_InputState &in = dxf_In;
  return in.version > 13 && in.marker_count > 0 &&
         dxf__LaterSubclassGroup(k->type, in.markers[in.marker_count - 1], code);
}

int dxf__Seen(const dxf_ItemRead *r, int32_t code)
{
  int i = dxf__FieldIndex(r->kind, code);
  return i >= 0 && (r->seen >> i & 1) ? 1 : 0;
}

MSG_ID dxf__ReadTextBlock(void *record, char **field)
{
  if (dxf__NextLine()) return DXR_POSTED;
  const char *t;
  size_t n;
  dxf__LineText(&t, &n);
  if (*field) {
    mda_FreeSubMemory(0, record, *field);
    *field = nullptr;
  }
  if (mda_AllocMemory(0, record, (uint32_t)n + 1, field) != 0 || !*field)
    return dxf__ReadError(DXR_CTX_E, DXR_NO_MEMORY);
  memcpy(*field, t, n);
  (*field)[n] = '\0';
  return 0;
}

static MSG_ID dxf__ReadField(dxf_ItemRead *r, const dxf_Field *f)
{
  char *at = (char *)r->rec + f->offset;
  switch (f->kind) {
  case DXR_F_REAL: return dxf__ReadReal((double *)at) ? DXR_POSTED : 0;
  case DXR_F_INT:
    if (dxf__ReadInt((int32_t *)at)) return DXR_POSTED;
    if (dxf_In.wide) *(int32_t *)at = (int32_t)f->dflt;
    return 0;
  case DXR_F_NAME: return dxf__CopyText(at, TXL_NAME_LEN, DXR_CTX_E) ? DXR_POSTED : 0;
  case DXR_F_BNAME: return dxf__CopyText(at, TXL_NAME_LEN, DXR_CTX_B) ? DXR_POSTED : 0;
  case DXR_F_COUNT: return dxf__ReadCount((int32_t *)at) ? DXR_POSTED : 0;
  case DXR_F_BLOCK: return dxf__CopyName(at, DXR_NAMES_BLOCK, DXR_CTX_B) ? DXR_POSTED : 0;
  case DXR_F_BREF: return dxf__CopyName(at, DXR_NAMES_BLOCK, DXR_CTX_E) ? DXR_POSTED : 0;
  default: return dxf__ReadTextBlock(r->rec, (char **)at);
  }
}

static void dxf__DefaultField(dxf_ItemRead *r, const dxf_Field *f)
{
  char *at = (char *)r->rec + f->offset;
  switch (f->kind) {
  case DXR_F_REAL: *(double *)at = f->dflt; break;
  case DXR_F_INT:
  case DXR_F_COUNT: *(int32_t *)at = (int32_t)f->dflt; break;
  case DXR_F_NAME:
  case DXR_F_BNAME:
  case DXR_F_BLOCK:
  case DXR_F_BREF: at[0] = '\0'; break;
  default: break;   /* a text block stays null */
  }
}

void dxf__ReportMissing(const dxf_ItemRead *r, int ctx, const int32_t *codes, int n)
{
  for (int k = 0; k < n; k++) {
    int i = dxf__FieldIndex(r->kind, codes[k]);
    if (i < 0 || (r->seen >> i & 1)) continue;
    const dxf_Field *f = &r->kind->fields[i];
    if (f->kind == DXR_F_REAL) dxf__MissingReal(ctx, f->name, f->code, f->dflt);
    else if (f->kind == DXR_F_INT || f->kind == DXR_F_COUNT) dxf__MissingInt(ctx, f->name, f->code, (int32_t)f->dflt);
    else dxf__MissingText(ctx, f->name, f->code, "");
  }
}

MSG_ID dxf__ReadItem(const dxf_ItemKind *k, MDA_PTR *out)
{
  dxf_ItemRead r;
  memset(&r, 0, sizeof r);
  r.kind = k;
  MSG_ID st = dxf__NewItem(k->type, DXR_CTX_E, &r.rec);
  if (st) return st;
  txl_EntityPrefix *e = (txl_EntityPrefix *)r.rec;
  dxf__ClearExtendedData(&e->xdata);
  for (;;) {
    int32_t code;
    if (dxf__ReadCode(&code)) {
      st = DXR_POSTED;
      break;
    }
    if (code == 0) {
      if (!k->group0) {
        st = dxf__PushBackGroup();
        break;
      }
      int done = 0;
      if ((st = k->group0(&r, &done)) || done) break;
      continue;
    }
    /* An embedded object (group 101) holds groups of its own up to the
    ** item's extended data; a later release's subclass may give codes an
    ** earlier subclass used meanings of its own.  Neither is the item's. */
    if (code == 101 || (r.embedded && code != 1001) || dxf__LaterSubclass(k, code)) {
      const int32_t line = dxf_In.line;
      if ((st = dxf__SkipValue())) break;
      dxf__PassedOverAs(code, line, 1);
      r.embedded |= code == 101;
      continue;
    }
    if (dxf__CommonGroup(code, e, &r.mask, &r.hmask, &st)) {
      if (st) break;
      continue;
    }
    int i = dxf__FieldIndex(k, code);
    if (i >= 0) {
      /* A field the item gave already: the later value is kept, and told
      ** (a group of the next item whose group 0 was lost or turned). */
      if (r.seen >> i & 1) dxf__GivenAgain(code, dxf_In.line);
      if ((st = dxf__ReadField(&r, &k->fields[i]))) break;
      r.seen |= (uint64_t)1 << i;
      continue;
    }
    if (k->group && k->group(&r, code, &st)) {
      if (st) break;
      continue;
    }
    if (dxf__OtherGroup(code)) {
      st = DXR_POSTED;
      break;
    }
  }
  if (st) {
    dxf__DropItem(r.rec);
    return st;
  }
  for (int i = 0; i < k->count; i++)
    if (!(r.seen >> i & 1)) dxf__DefaultField(&r, &k->fields[i]);
  if (k->check && (st = k->check(&r))) {
    dxf__DropItem(r.rec);
    return st;
  }
  return dxf__FinishEntity(e, r.mask, r.hmask, out);
}
