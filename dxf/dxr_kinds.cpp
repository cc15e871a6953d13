/*
** dxr_kinds.cpp -- the entity, table and object kinds the reader knows,
** each with its record type and its reader, and their lookup by the name
** that follows a group 0 (whole, without regard to case).  A kind whose
** reader is null is passed over, reported once per read.
*/
#include <cstring>
#include <string>

#include "dxf/dxr_v13items.h"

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
  {"ELLIPSE", TXL_FAM_ELLIPSE, dxf__ReadEllipse},
  {"LEADER", TXL_FAM_LEADER, dxf__ReadLeader},
  {"MLINE", TXL_FAM_MLINE, dxf__ReadMline},
  {"MTEXT", TXL_FAM_MTEXT, dxf__ReadMtext},
  {"OLEFRAME", TXL_FAM_OLEFRAME, dxf__ReadOleFrame},
  {"RAY", TXL_FAM_RAY, dxf__ReadRay},
  {"XLINE", TXL_FAM_XLINE, dxf__ReadXline},
  {"SPLINE", TXL_FAM_SPLINE, dxf__ReadSpline},
  {"TOLERANCE", TXL_FAM_TOLERANCE, dxf__ReadTolerance},
  {"3DSOLID", TXL_FAM_3DSOLID, dxf__Read3dSolid},
  {"BODY", TXL_FAM_BODY, dxf__ReadBody},
  {"REGION", TXL_FAM_REGION, dxf__ReadRegion},
  {"ATTDEF", TXL_FAM_ATTDEF, dxf__ReadAttdef},
  {"VIEWPORT", TXL_FAM_VIEWPORT, dxf__ReadViewport},
};
const int dxf_EntityKindCount = (int)(sizeof dxf_EntityKinds / sizeof dxf_EntityKinds[0]);

dxf_TableKind dxf_TableKinds[] = {
  {"LTYPE", TXL_TBL_LTYPE, dxf__ReadLtypeTable},
  {"LAYER", TXL_TBL_LAYER, dxf__ReadLayerTable},
  {"STYLE", TXL_TBL_STYLE, dxf__ReadStyleTable},
  {"VIEW", TXL_TBL_VIEW, dxf__ReadViewTable},
  {"UCS", TXL_TBL_UCS, dxf__ReadUcsTable},
  {"VPORT", TXL_TBL_VPORT, dxf__ReadVportTable},
  {"APPID", TXL_TBL_APPID, dxf__ReadAppidTable},
  {"DIMSTYLE", TXL_TBL_DIMSTYLE, dxf__ReadDimstyleTable},
  {"BLOCK_RECORD", TXL_TBL_BLOCK_RECORD, dxf__ReadBlockRecordTable},
};
const int dxf_TableKindCount = (int)(sizeof dxf_TableKinds / sizeof dxf_TableKinds[0]);

/* DICTIONARY: the first of an OBJECTS section is the root dictionary. */
dxf_ObjectKind dxf_ObjectKinds[] = {
  {"DICTIONARY", dxf__ReadDictionary, dxf__ReadRootDictionary},
  {"GROUP", dxf__ReadGroup, nullptr},
  {"MLINESTYLE", dxf__ReadMlineStyle, nullptr},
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

void dxf__NoteSkipped(char section, MSG_ID id)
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
  dxf__ReadWarning(0, id, key.c_str() + 2, in.base.c_str(), in.line);
}
