/*
** dxw_group.cpp -- the groups every record writer shares: handles and
** references, the common entity groups, extrusion, extended data; the
** sort-list parts and the handle seed.
*/
#include <cstring>

#include "dxf/dxw_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"

int dxf__IsZero(double v)
{
  return v == 0.0;  /* -0.0 compares equal: the sign bit is ignored */
}

int dxf__IsV13(void)
{
  return dxf_Out.version == 13;
}

void dxf__PtrType(MDA_PTR ptr, int *family, int *member)
{
  *family = *member = 16000;
  if (MDA_PTR_IS_NULL(ptr) || mda_GetPtrType(ptr, family, member) != 0)
    *family = *member = 16000;
}

MSG_ID dxf__LockRecord(MDA_PTR ptr, void **record)
{
  *record = nullptr;
  if (!MDA_PTR_IS_NULL(ptr) && mda_LockEntity(0, ptr, record) == 0 && *record) return 0;
  int family, member;
  dxf__PtrType(ptr, &family, &member);
  return dxf__WriteError(0, DXW_LOCK_FAILED, (unsigned)ptr, family, member);
}

void dxf__RewindPart(int part)
{
  dxf_Out.sort->cursor[part] = dxf_Out.sort->head[part];
}

int32_t dxf__PartCount(int part)
{
  return dxf_Out.sort->count[part];
}

/* The value of a kept handle text, or -1 when it is not hexadecimal. */
static int64_t dxf__HexValue(const char *text)
{
  int64_t v = 0;
  int any = 0;
  for (const char *p = text; *p; p++) {
    int c = (unsigned char)*p, d;
    if (c == ' ') continue;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return -1;
    if (v > ((int64_t)1 << 40)) return -1;
    v = v * 16 + d;
    any = 1;
  }
  return any ? v : -1;
}

/* A kept handle text under a code; the seed is raised above it later. */
MSG_ID dxf__PutKeptHandle(int32_t code, const char *text)
{
  int64_t v = dxf__HexValue(text);
  if (v > dxf_Out.max_kept_handle) dxf_Out.max_kept_handle = v;
  return dxf__TextN(code, text, TXL_HANDLE_LEN);
}

MSG_ID dxf__PutHandleGroup(const char *handle_text, MDA_PTR ptr)
{
  if (dxf_Out.keep_handles) {
    if (!handle_text || !handle_text[0]) return 0;
    return dxf__PutKeptHandle(5, handle_text);
  }
  int32_t h;
  MSG_ID st = dxf__OwnHandle(ptr, &h);
  if (st) return st;
  return dxf__Hex(5, h);
}

/* The handle text a record keeps (as read from a file), cut to its field;
** empty when it has none.  0, or 1 when the record cannot be locked. */
int dxf__StoredHandle(MDA_PTR ptr, char text[TXL_HANDLE_LEN + 1])
{
  text[0] = '\0';
  void *rec;
  if (MDA_PTR_IS_NULL(ptr) || mda_LockEntity(0, ptr, &rec) != 0 || !rec) {
    msg_DiscardPending();
    return 1;
  }
  int family, member;
  dxf__PtrType(ptr, &family, &member);
  /* Table entries keep theirs after the extended data; every other record
  ** that has one (tables, entities, blocks, objects) right after its
  ** record header. */
  const char *h = nullptr;
  if (family == TXL_FAM_ENTRY) h = ((const txl_EntryPrefix *)rec)->handle;
  else if (family != TXL_FAM_HEADER) h = ((const txl_EntityPrefix *)rec)->handle;
  if (h) {
    size_t n = strnlen(h, TXL_HANDLE_LEN);
    memcpy(text, h, n);
    text[n] = '\0';
  }
  mda_UnlockEntity(0, ptr);
  return 0;
}

/* A handle reference (330, 340, 350, 360, 1005): the referenced record's
** one handle for the whole save.  With kept handles that is the handle
** text the record keeps, which its own group 5 shows; a record without
** one is numbered as in a save without kept handles. */
MSG_ID dxf__PutRefGroup(int32_t code, MDA_PTR ptr)
{
  if (dxf_Out.keep_handles) {
    char text[TXL_HANDLE_LEN + 1];
    if (dxf__StoredHandle(ptr, text) == 0 && text[0]) return dxf__PutKeptHandle(code, text);
  }
  int32_t h;
  MSG_ID st = dxf__RecordHandle(ptr, &h);
  if (st) return st;
  return dxf__Hex(code, h);
}

MSG_ID dxf__PutCommonGroups(const txl_EntityHeader *eh)
{
  int v13 = dxf__IsV13();
  if (v13 && dxf__Text(100, "AcDbEntity")) return DXW_LINE_FAILED;
  if (dxf__TextN(8, eh->layer, TXL_NAME_LEN)) return DXW_LINE_FAILED;
  if (strncmp(eh->ltype, "BYLAYER", 8) != 0 && dxf__TextN(6, eh->ltype, TXL_NAME_LEN))
    return DXW_LINE_FAILED;
  if (!dxf__IsZero(eh->elevation) && dxf__Real(38, eh->elevation)) return DXW_LINE_FAILED;
  if (eh->colour != 256 && dxf__Int(62, eh->colour)) return DXW_LINE_FAILED;
  if (!dxf__IsZero(eh->thickness) && dxf__Real(39, eh->thickness)) return DXW_LINE_FAILED;
  if (eh->paperspace != 0 && dxf__Int(67, eh->paperspace)) return DXW_LINE_FAILED;
  if (v13 && eh->invisible != 0 && dxf__Int(60, eh->invisible)) return DXW_LINE_FAILED;
  if (v13 && eh->ltscale != 1.0 && dxf__Real(48, eh->ltscale)) return DXW_LINE_FAILED;
  return 0;
}

MSG_ID dxf__PutExtrusion(const txl_EntityHeader *eh)
{
  const double *x = eh->extrusion;
  if (dxf__IsZero(x[0]) && dxf__IsZero(x[1]) && x[2] == 1.0) return 0;
  return dxf__Point(210, x, 3);
}

MSG_ID dxf__PutXData(const txl_ExtendedData *xd, int32_t selector)
{
  if (!xd || xd->count <= 0 || !xd->apps) return 0;
  for (int32_t a = 0; a < xd->count; a++) {
    const txl_XDataApp *app = &xd->apps[a];
    if (app->selector != selector) continue;
    if (dxf__Text(1001, app->name)) return DXW_LINE_FAILED;
    for (int32_t i = 0; app->items && i < app->count; i++) {
      const txl_XDataItem *it = &app->items[i];
      int32_t c = it->code;
      MSG_ID st;
      if (c == 1000 || (c >= 1002 && c <= 1004)) st = dxf__Text(c, it->value.text);
      else if (c == 1005) st = dxf__PutRefGroup(c, it->value.ptr);
      else if ((c >= 1010 && c <= 1013) || (c >= 1020 && c <= 1023) ||
               (c >= 1030 && c <= 1033) || (c >= 1040 && c <= 1042))
        st = dxf__Real(c, it->value.r[0]);
      else if (c == 1070 || c == 1071) st = dxf__Int(c, it->value.i);
      else {
        dxf__WriteError(0, DXW_BAD_XDATA_CODE, c);
        continue;
      }
      if (st) return DXW_LINE_FAILED;
    }
  }
  return 0;
}

MSG_ID dxf__TakeOwnedRecord(int part, MDA_PTR ptr)
{
  if (mda_RemoveFromEntityList(dxf_Out.sort, part, ptr) == 0 && !MDA_PTR_IS_NULL(ptr)) return 0;
  int family, member;
  dxf__PtrType(ptr, &family, &member);
  msg_DiscardPending();
  return dxf__WriteError(0, DXW_NOT_OWNED, (unsigned)ptr, family, member);
}

/* The number of handle lines the file will hold, plus one. */
MSG_ID dxf__HandleSeed(int32_t *seed)
{
  int64_t total = 10;
  MDA_PTR p;
  if (dxf__IsV13()) {
    dxf__RewindPart(DXF_PART_TABLES);
    while (mda_NextEntity(dxf_Out.sort, DXF_PART_TABLES, &p) == 0) {
      int family, member;
      dxf__PtrType(p, &family, &member);
      if (family != TXL_FAM_TABLE || member == TXL_TBL_NODXF || member < 1 || member > 10)
        continue;
      txl_TableRec *t;
      if (mda_LockEntity(0, p, (void **)&t) == 0) {
        total += t->count > 0 ? t->count : 0;
        mda_UnlockEntity(0, p);
      }
    }
    int32_t objects = dxf__PartCount(DXF_PART_OBJECTS);
    total += objects ? objects : 4;
  }
  total += 2 * (int64_t)dxf__PartCount(DXF_PART_BLOCKS);
  total += dxf__PartCount(DXF_PART_ENTITIES);
  dxf__RewindPart(DXF_PART_ENTITIES);
  while (mda_NextEntity(dxf_Out.sort, DXF_PART_ENTITIES, &p) == 0) {
    int family, member;
    dxf__PtrType(p, &family, &member);
    if (family == TXL_FAM_POLYLINE || (family >= TXL_FAM_PLINE_3D && family <= TXL_FAM_PLINE_BMESH)) {
      total++;
    } else if (family == TXL_FAM_INSERT) {
      txl_InsertRec *r;
      if (mda_LockEntity(0, p, (void **)&r) == 0) {
        if (r->attrib_count != 0) total++;
        mda_UnlockEntity(0, p);
      }
    }
  }
  dxf__RewindPart(DXF_PART_TABLES);
  dxf__RewindPart(DXF_PART_ENTITIES);
  *seed = (int32_t)(total + 1 > INT32_MAX ? INT32_MAX : total + 1);
  return 0;
}

void dxf__AppendToPart(int part, MDA_PTR ptr)
{
  if (mda_AddToEntityList(dxf_Out.sort, part, ptr) == 0) return;
  int family, member;
  dxf__PtrType(ptr, &family, &member);
  msg_DiscardPending();
  dxf__WriteError(0, DXW_SORT_FAILED, (unsigned)ptr, family, member);
}
