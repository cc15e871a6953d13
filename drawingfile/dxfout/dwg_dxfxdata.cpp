/*
** dwg_dxfxdata.cpp -- an entity's extended data as DXF groups, read item
** by item from its stream: applications and layers by name, handles and
** binary chunks as hexadecimal text, points with their z always.
*/
#include <cstring>

#include "drawingfile/dxfout/dwg_dxfout_int.h"

/* The name of the APPID (1001) or LAYER (1003) record an item holds: 1,
** or 0 when the drawing has none of that handle. */
static int16_t dwg__DxfItemName(dwg_Slot drawing, const dwg_XdataItem *item, char *name)
{
  dwg_Handle h;
  memcpy(&h, item->value, sizeof h);
  /* A record that is not there is no failure of the save. */
  int32_t code = dwg_ErrorCode;
  int16_t found;
  if (item->code == 1001) {
    dwg_AppidRecord a;
    found = dwg_AppidGet(drawing, &h, &a);
    if (found) dwg__CopyText(name, DWG_NAME_SIZE, a.name, sizeof a.name);
  } else {
    dwg_LayerRecord l;
    found = dwg_LayerGet(drawing, &h, &l);
    if (found) dwg__CopyText(name, DWG_NAME_SIZE, l.name, sizeof l.name);
  }
  dwg_ErrorCode = code;
  return found;
}

int16_t dwg__DxfWriteChunk(dwg_Slot out, int16_t code, const uint8_t *bytes, uint16_t n)
{
  if (dwg_DxfIsBinary(out)) {
    FILE *f = dwg__DxfOut(out);
    uint8_t length = (uint8_t)n;
    return dwg__DxfWriteCode(out, code) && fwrite(&length, 1, 1, f) == 1 &&
           (n == 0 || fwrite(bytes, n, 1, f) == 1);
  }
  char hex[2 * 255 + 1];
  static const char digits[] = "0123456789ABCDEF";
  for (uint16_t i = 0; i < n; i++) {
    hex[2 * i] = digits[bytes[i] >> 4];
    hex[2 * i + 1] = digits[bytes[i] & 15];
  }
  hex[2 * n] = '\0';
  return dwg_DxfWriteGroup(out, code, hex);
}

int16_t dwg__DxfWriteXdataItem(dwg_Slot out, const dwg_XdataItem *item, const char *name)
{
  const uint8_t *v = item->value;
  int16_t code = (int16_t)item->code;
  switch (item->code) {
    case 1000: {
      char text[DWG_XDATA_VALUE + 1];
      memcpy(text, v, DWG_XDATA_VALUE);
      text[DWG_XDATA_VALUE] = '\0';
      return dwg_DxfWriteGroup(out, code, text);
    }
    case 1001:
    case 1003:
      return dwg_DxfWriteGroup(out, code, name);
    case 1002:
      /* A brace, as the text it is. */
      return dwg_DxfWriteGroup(out, code, v[0] == '{' ? "{" : "}");
    case 1004:
      return dwg__DxfWriteChunk(out, code, v, item->length > 255 ? 255 : item->length);
    case 1005: {
      dwg_Handle h;
      memcpy(&h, v, sizeof h);
      return dwg_DxfWriteHandleGroup(out, code, &h);
    }
    case 1010: case 1011: case 1012: case 1013: {
      double p[3];
      memcpy(p, v, sizeof p);
      for (int i = 0; i < 3; i++)
        if (!dwg_DxfWriteDoubleGroup(out, (int16_t)(code + 10 * i), &p[i])) return 0;
      return 1;
    }
    case 1040: case 1041: case 1042: {
      double d;
      memcpy(&d, v, sizeof d);
      return dwg_DxfWriteDoubleGroup(out, code, &d);
    }
    case 1070: {
      int16_t w;
      memcpy(&w, v, sizeof w);
      return dwg_DxfWriteShortGroup(out, code, w);
    }
    case 1071: {
      int32_t l;
      memcpy(&l, v, sizeof l);
      return dwg_DxfWriteLongGroup(out, code, l);
    }
    default:
      return 1;   /* a code no file form has */
  }
}

int16_t dwg__DxfWriteXdata(dwg_Slot out, dwg_StreamData *xdata)
{
  dwg_OutputState *o = dwg_Output(out);
  if (!o) return 0;
  dwg_Stream *s = dwg_StreamOpenRead(xdata);
  if (!s) return 0;
  dwg_XdataItem item;
  char name[DWG_NAME_SIZE] = "";
  /* Items before the first application, or of an application or layer
  ** that no record has, are left out with a notice. */
  bool skipping = true, noticed = false;
  int16_t ok = 1;
  while (ok && dwg_ReadXdataItem(s, &item)) {
    if (item.code == 1001) skipping = !dwg__DxfItemName(o->drawing, &item, name);
    bool drop = skipping || (item.code == 1003 && !dwg__DxfItemName(o->drawing, &item, name));
    if (drop) {
      if (!noticed) dwg_Notice(DWG_NOTICE_XDATA_ITEM);
      noticed = true;
      continue;
    }
    ok = dwg__DxfWriteXdataItem(out, &item, name);
  }
  dwg_StreamClose(s);
  return ok;
}
