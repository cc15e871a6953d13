/*
** dwgx_rentry.cpp -- record entry and extended data of a DWG load: a new
** record gets its database pointer under its DWG handle (taking over the
** pointer a reference reserved for it), is handed to the record callback
** and unlocked; the library's extended-data items become the record's
** extended-data list in the drawing database's own form.
*/
#include <cstdio>
#include <cstring>

#include "dwg/dwgx_read.h"
#include "toolkit/mda/mda_mblock.h"

/* The handle text of the records that carry one at the front (entities,
** blocks, objects, class records: families 200 to 9999). */
static char *dwgx__OwnHandleText(void *record)
{
  int family = DTF_FAMILY(((txl_RecordHeader *)record)->type);
  if (family < TXL_FAM_BLOCK || family >= TXL_FAM_ENTRY - 1) return nullptr;
  return (char *)record + sizeof(txl_RecordHeader);
}

static int dwgx__IsZero(const dwg_Handle *h)
{
  for (uint8_t b : h->b)
    if (b) return 0;
  return 1;
}

MSG_ID dwgx__EnterRecord(const dwg_Handle *handle, void *record, MDA_PTR *out)
{
  *out = MDA_NULL_PTR;
  char text[DWG_HEX_SIZE] = "";
  int has = handle && !dwgx__IsZero(handle);
  if (has) dwg_HandleToHex(handle, text);
  char *own = dwgx__OwnHandleText(record);
  if (own) {
    memset(own, 0, TXL_HANDLE_LEN);
    memcpy(own, text, strlen(text));
    memset(own + TXL_HANDLE_LEN, 0, sizeof(uint32_t));   /* the start line */
  }
  MDA_PTR p = MDA_NULL_PTR;
  int flags = MDA_CREATE_LOCKED;
  if (has) {
    MSG_ID st = dwgx__HandleTextToPointer(text, &p);
    if (st) return st;
    if (!mda_IsValidPtr(p)) {
      flags |= MDA_USE_RESERVED;
    } else {
      /* A second record of one handle: kept under a pointer of its own;
      ** the file's references keep naming the first. */
      dwgx__Post(MSG_ERROR, DWGR_HANDLE_IN_USE, text);
      if (own) own[0] = '\0';
      p = MDA_NULL_PTR;
    }
  }
  MSG_ID st = mda_CreatePointer(flags, record, &p);
  if (st) return st;
  *out = p;
  return 0;
}

MSG_ID dwgx__Handover(MDA_PTR ptr, void *record)
{
  if (dwgx_Load.callback) dwgx_Load.callback(ptr, record);
  return mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ptr);
}

/* ---- Extended data ---------------------------------------------------------- */

/* Room for one more element in an array hung on the record (array_field
** holds it, *room its capacity): it grows by at least 15 elements and by
** half what it holds, so a long list costs linear copying. */
static MSG_ID dwgx__Grow(void *record, void *array_field, int32_t count, uint32_t *room,
                         uint32_t size)
{
  if ((uint32_t)count < *room) return 0;
  void *array;
  memcpy(&array, array_field, sizeof array);
  uint64_t want = (uint64_t)*room + (*room / 2 > 15 ? *room / 2 : 15);
  if (want * size > UINT32_MAX / 2) return dwgx__Post(MSG_ERROR, DWGR_NO_MEMORY);
  MSG_ID st = array ? mda_ReallocMemory(0, record, array, (uint32_t)(want * size), array_field)
                    : mda_AllocMemory(0, record, (uint32_t)(want * size), array_field);
  if (st) return st;
  *room = (uint32_t)want;
  return 0;
}

/* An array cut to its count (none for 0). */
static MSG_ID dwgx__Cut(void *record, void *array_field, int32_t count, uint32_t room,
                        uint32_t size)
{
  void *array;
  memcpy(&array, array_field, sizeof array);
  if (!array || (uint32_t)count == room) return 0;
  if (count == 0) {
    mda_FreeSubMemory(0, record, array);
    array = nullptr;
    memcpy(array_field, &array, sizeof array);
    return 0;
  }
  return mda_ReallocMemory(0, record, array, (uint32_t)count * size, array_field);
}

/* The capacity of the item array of the application being filled. */
static uint32_t dwgx__ItemRoom;

MSG_ID dwgx__ConvertXdataItem(const txl_XDataItem *item, void *record, txl_XDataApp *app)
{
  MSG_ID st = dwgx__Grow(record, &app->items, app->count, &dwgx__ItemRoom, sizeof *item);
  if (st) return st;
  app->items[app->count++] = *item;
  return 0;
}

/* An item holding a copy of text (n bytes at most, to the first NUL). */
static MSG_ID dwgx__TextItem(int32_t code, const char *text, size_t n, void *record,
                             txl_XDataApp *app)
{
  char buffer[2 * DWG_XDATA_VALUE + 1];
  if (n > sizeof buffer - 1) n = sizeof buffer - 1;
  memcpy(buffer, text, n);
  buffer[n] = '\0';
  txl_XDataItem x;
  memset(&x, 0, sizeof x);
  x.code = code;
  x.kind = TXL_XD_TEXT;
  MSG_ID st = dwgx__ConvertXdataItem(&x, record, app);
  if (st) return st;
  return mda_StrDup(0, record, buffer, &app->items[app->count - 1].value.text);
}

static MSG_ID dwgx__RealItem(int32_t code, double value, void *record, txl_XDataApp *app)
{
  txl_XDataItem x;
  memset(&x, 0, sizeof x);
  x.code = code;
  x.kind = TXL_XD_REAL;
  x.value.r[0] = value;
  return dwgx__ConvertXdataItem(&x, record, app);
}

/* One library item into app. */
static MSG_ID dwgx__Item(const dwg_XdataItem *it, void *record, txl_XDataApp *app)
{
  dwgx_LoadState &L = dwgx_Load;
  txl_XDataItem x;
  memset(&x, 0, sizeof x);
  x.code = it->code;
  /* The reader gives a length for binary data only. */
  uint32_t length = it->length < DWG_XDATA_VALUE ? it->length : DWG_XDATA_VALUE;
  switch (it->code) {
  case 1000:
    return dwgx__TextItem(1000, (const char *)it->value,
                          strnlen((const char *)it->value, DWG_XDATA_VALUE), record, app);
  case 1002:
    return dwgx__TextItem(1002, (const char *)it->value, it->value[0] ? 1 : 0, record, app);
  case 1004: {
    /* The database keeps binary data as its hexadecimal text. */
    char hex[2 * DWG_XDATA_VALUE + 1];
    dwg_BytesToHex(it->value, (int16_t)length, hex);
    return dwgx__TextItem(1004, hex, strlen(hex), record, app);
  }
  case 1003: {
    /* A layer, which the database names. */
    dwg_Handle h;
    memcpy(h.b, it->value, 8);
    dwg_LayerRecord layer;
    memset(&layer, 0, sizeof layer);
    const char *name = dwg_LayerGet(L.slot, &h, &layer) ? layer.name : "";
    dwg_ErrorCode = 0;   /* a miss leaves the name empty: no failure */
    return dwgx__TextItem(1003, name, strnlen(name, sizeof layer.name), record, app);
  }
  case 1005: {
    dwg_Handle h;
    memcpy(h.b, it->value, 8);
    x.kind = TXL_XD_HANDLE;
    MSG_ID st = dwgx__HandleToPointer(&h, &x.value.ptr);
    return st ? st : dwgx__ConvertXdataItem(&x, record, app);
  }
  case 1010: case 1011: case 1012: case 1013: {
    /* A point is three items of one real each. */
    double p[3];
    memcpy(p, it->value, sizeof p);
    MSG_ID st = 0;
    for (int i = 0; i < 3 && !st; i++) st = dwgx__RealItem(it->code + 10 * i, p[i], record, app);
    return st;
  }
  case 1040: case 1041: case 1042: {
    double d;
    memcpy(&d, it->value, sizeof d);
    return dwgx__RealItem(it->code, d, record, app);
  }
  case 1070: {
    int16_t v;
    memcpy(&v, it->value, sizeof v);
    x.kind = TXL_XD_INT;
    x.value.i = v;
    return dwgx__ConvertXdataItem(&x, record, app);
  }
  case 1071: {
    int32_t v;
    memcpy(&v, it->value, sizeof v);
    x.kind = TXL_XD_INT;
    x.value.i = v;
    return dwgx__ConvertXdataItem(&x, record, app);
  }
  default:
    return 0;   /* no such group code: left out */
  }
}

MSG_ID dwgx__ConvertXdata(dwg_StreamData *block, txl_ExtendedData *list, void *record,
                          int32_t selector)
{
  dwgx_LoadState &L = dwgx_Load;
  list->count = 0;
  if (!block) return 0;
  dwg_Stream *s = dwg_StreamOpenRead(block);
  dwgx__CheckRead();
  if (!s) return 0;
  dwg_XdataItem *it = L.item;
  txl_XDataApp *app = nullptr;
  uint32_t apps_room = 0;
  dwgx__ItemRoom = 0;
  MSG_ID st = 0;
  while (!st && dwg_ReadXdataItem(s, it)) {
    if (it->code == 1001) {
      if (app && (st = dwgx__Cut(record, &app->items, app->count, dwgx__ItemRoom,
                                 sizeof(txl_XDataItem))))
        break;
      if ((st = dwgx__Grow(record, &list->apps, list->count, &apps_room, sizeof(txl_XDataApp))))
        break;
      app = &list->apps[list->count++];
      memset(app, 0, sizeof *app);
      app->selector = selector;
      dwgx__ItemRoom = 0;
      dwg_Handle h;
      memcpy(h.b, it->value, 8);
      dwg_AppidRecord appid;
      memset(&appid, 0, sizeof appid);
      if (dwg_AppidGet(L.slot, &h, &appid))
        memcpy(app->name, appid.name, strnlen(appid.name, sizeof app->name - 1));
      dwg_ErrorCode = 0;   /* a miss leaves the name empty: no failure */
      continue;
    }
    if (!app) {
      dwgx__Post(MSG_ERROR, DWGR_XDATA_NO_APPLICATION);
      break;
    }
    st = dwgx__Item(it, record, app);
  }
  dwg_StreamClose(s);
  dwgx__CheckRead();
  if (st) return st;
  if (app && (st = dwgx__Cut(record, &app->items, app->count, dwgx__ItemRoom, sizeof(txl_XDataItem))))
    return st;
  return dwgx__Cut(record, &list->apps, list->count, apps_room, sizeof(txl_XDataApp));
}
