/*
** dxr_kinds.cpp -- the entity, table and object kinds the reader knows,
** each with its record type and its reader, and their lookup by the name
** that follows a group 0 (whole, without regard to case).  A kind whose
** reader is null is passed over, reported once per read.
*/
#include <cstring>
#include <string>

#include "dxf/dxr_items.h"

dxf_EntityKind dxf_EntityKinds[] = {
  {"LINE", TXL_FAM_LINE, dxf__ReadLine},
  {"POINT", TXL_FAM_POINT, dxf__ReadPoint},
  {"CIRCLE", TXL_FAM_CIRCLE, dxf__ReadCircle},
  {"ARC", TXL_FAM_ARC, dxf__ReadArc},
  {"TRACE", TXL_FAM_TRACE, dxf__ReadTrace},
  {"SOLID", TXL_FAM_SOLID, dxf__ReadSolid},
  {"TEXT", TXL_FAM_TEXT, dxf__ReadText},
  {"SHAPE", TXL_FAM_SHAPE, dxf__ReadShape},
  {"INSERT", TXL_FAM_INSERT, dxf__ReadInsert},
  {"POLYLINE", TXL_FAM_POLYLINE, dxf__ReadPolyline},
  {"3DLINE", TXL_FAM_3DLINE, dxf__Read3dLine},
  {"3DFACE", TXL_FAM_3DFACE, dxf__Read3dFace},
  {"DIMENSION", TXL_FAM_DIMENSION, dxf__ReadDimension},
  {"ELLIPSE", TXL_FAM_ELLIPSE, nullptr},
  {"LEADER", TXL_FAM_LEADER, nullptr},
  {"MLINE", TXL_FAM_MLINE, nullptr},
  {"MTEXT", TXL_FAM_MTEXT, nullptr},
  {"OLEFRAME", TXL_FAM_OLEFRAME, nullptr},
  {"RAY", TXL_FAM_RAY, nullptr},
  {"XLINE", TXL_FAM_XLINE, nullptr},
  {"SPLINE", TXL_FAM_SPLINE, nullptr},
  {"TOLERANCE", TXL_FAM_TOLERANCE, nullptr},
  {"3DSOLID", TXL_FAM_3DSOLID, nullptr},
  {"BODY", TXL_FAM_BODY, nullptr},
  {"REGION", TXL_FAM_REGION, nullptr},
  {"ATTDEF", TXL_FAM_ATTDEF, nullptr},
  {"VIEWPORT", TXL_FAM_VIEWPORT, nullptr},
};
const int dxf_EntityKindCount = (int)(sizeof dxf_EntityKinds / sizeof dxf_EntityKinds[0]);

dxf_TableKind dxf_TableKinds[] = {
  {"LTYPE", TXL_TBL_LTYPE, dxf__ReadLtypeTable},
  {"LAYER", TXL_TBL_LAYER, dxf__ReadLayerTable},
  {"STYLE", TXL_TBL_STYLE, nullptr},
  {"VIEW", TXL_TBL_VIEW, nullptr},
  {"UCS", TXL_TBL_UCS, nullptr},
  {"VPORT", TXL_TBL_VPORT, nullptr},
  {"APPID", TXL_TBL_APPID, nullptr},
  {"DIMSTYLE", TXL_TBL_DIMSTYLE, nullptr},
  {"BLOCK_RECORD", TXL_TBL_BLOCK_RECORD, nullptr},
};
const int dxf_TableKindCount = (int)(sizeof dxf_TableKinds / sizeof dxf_TableKinds[0]);

/* DICTIONARY: the first of an OBJECTS section is the root dictionary. */
dxf_ObjectKind dxf_ObjectKinds[] = {
  {"DICTIONARY", nullptr, nullptr},
  {"GROUP", nullptr, nullptr},
  {"MLINESTYLE", nullptr, nullptr},
};
const int dxf_ObjectKindCount = (int)(sizeof dxf_ObjectKinds / sizeof dxf_ObjectKinds[0]);

dxf_ItemReader dxf_BlockReader = dxf__ReadBlock;

template <typename K>
static const K *dxf__Find(const K *kinds, int count)
{
  const char *w;
  size_t n;
  dxf__LineWord(&w, &n);
  if (n == 0) return nullptr;
  char first = (w[0] >= 'a' && w[0] <= 'z') ? (char)(w[0] - 'a' + 'A') : w[0];
  for (int i = 0; i < count; i++)
    if (kinds[i].name[0] == first && strlen(kinds[i].name) == n &&
        dxf__PrefixEqual(w, kinds[i].name, (int)n) == 0)
      return &kinds[i];
  return nullptr;
}

const dxf_EntityKind *dxf__FindEntityKind(void)
{
  return dxf__Find(dxf_EntityKinds, dxf_EntityKindCount);
}

const dxf_TableKind *dxf__FindTableKind(void)
{
  return dxf__Find(dxf_TableKinds, dxf_TableKindCount);
}

const dxf_ObjectKind *dxf__FindObjectKind(void)
{
  return dxf__Find(dxf_ObjectKinds, dxf_ObjectKindCount);
}

void dxf__NoteSkipped(char section, MSG_ID id, int with_line)
{
  dxf_InputState &in = dxf_In;
  const char *w;
  size_t n;
  dxf__LineWord(&w, &n);
  if (n > 64) n = 64;
  in.stats.skipped++;
  /* The key "E:HATCH" is built in a text kept for the whole read, so a
  ** kind met again costs no allocation. */
  char text[2 + 64];
  text[0] = section;
  text[1] = ':';
  for (size_t i = 0; i < n; i++) text[2 + i] = (w[i] >= 'a' && w[i] <= 'z') ? (char)(w[i] - 'a' + 'A') : w[i];
  std::string &key = in.skip_key;
  key.assign(text, n + 2);
  if (in.skipped.count(key)) return;
  try {
    in.skipped.insert(key);
  } catch (...) {
    return;
  }
  const char *name = key.c_str() + 2;
  if (with_line) dxf__ReadWarning(0, id, name, in.line);
  else dxf__ReadWarning(0, id, name);
}
