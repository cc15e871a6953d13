/*
** dxr_resolve.cpp -- names to record pointers: every entity's layer and
** line type (groups 8 and 6) to the LAYER and LTYPE entries of that exact
** name, and the block of an INSERT or DIMENSION (group 2) to the first
** BLOCK of that name; and the telling of a name defined again.
**
** Each record is resolved while it is still locked after its insertion,
** from the tables and blocks read so far, so a drawing whose tables come
** first (the usual order) is never walked a second time.  What cannot be
** resolved then is resolved after the sections: the INSERT and DIMENSION
** records whose BLOCK comes later, and -- only when a LAYER or LTYPE
** table follows entities -- every record's layer and line type again.
** A reference that leads nowhere leaves a null pointer; the reader never
** follows inserts, so blocks that insert themselves read like any other.
*/
#include <cstring>

#include "dxf/dxr_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"

/* The entry of a name, the last one looked up kept for the next record
** (entities of one layer tend to come together). */
static MDA_PTR dxf__Lookup(const std::unordered_map<std::string, MDA_PTR> &map,
                           std::string &last, MDA_PTR &last_ptr, int &last_ok, const char *name)
{
  if (map.empty()) return MDA_NULL_PTR;
  if (last_ok && last == name) return last_ptr;
  last_ok = 0;
  try {
    last = name;
    auto it = map.find(last);
    last_ptr = it == map.end() ? MDA_NULL_PTR : it->second;
    last_ok = 1;
  } catch (...) {
    return MDA_NULL_PTR;
  }
  return last_ptr;
}

static void dxf__ResolveTables(MDA_PTR ptr, txl_EntityPrefix *e)
{
  dxf_InputState &in = dxf_In;
  MDA_PTR layer = dxf__Lookup(in.layers, in.last_layer, in.last_layer_ptr, in.last_layer_ok, e->eh.layer);
  MDA_PTR ltype = dxf__Lookup(in.ltypes, in.last_ltype, in.last_ltype_ptr, in.last_ltype_ok, e->eh.ltype);
  e->eh.layer_ptr = e->eh.ltype_ptr = MDA_NULL_PTR;
  if (!MDA_PTR_IS_NULL(layer)) mda_SetPtrField(ptr, layer, &e->eh.layer_ptr);
  if (!MDA_PTR_IS_NULL(ltype)) mda_SetPtrField(ptr, ltype, &e->eh.ltype_ptr);
}

/* The block field of an INSERT or DIMENSION (both members). */
static int dxf__BlockFields(void *record, const char **name, MDA_PTR **field)
{
  int32_t fam = DTF_FAMILY(((txl_RecordHeader *)record)->type);
  if (fam == TXL_FAM_INSERT) {
    *name = ((txl_InsertRec *)record)->block;
    *field = &((txl_InsertRec *)record)->block_ptr;
    return fam;
  }
  if (fam == TXL_FAM_DIMENSION) {
    *name = ((txl_DimensionRec *)record)->block;
    *field = &((txl_DimensionRec *)record)->block_ptr;
    return fam;
  }
  return 0;
}

void dxf__ResolveNew(MDA_PTR ptr, void *record)
{
  dxf_InputState &in = dxf_In;
  int32_t fam = DTF_FAMILY(((txl_RecordHeader *)record)->type);
  if (fam < TXL_FAM_BLOCK || fam > 799) return;
  in.entities_read++;
  dxf__ResolveTables(ptr, (txl_EntityPrefix *)record);
  const char *name;
  MDA_PTR *field;
  if (!(fam = dxf__BlockFields(record, &name, &field))) return;
  *field = MDA_NULL_PTR;
  auto it = in.blocks.find(name);
  if (it != in.blocks.end()) {
    mda_SetPtrField(ptr, it->second, field);
    return;
  }
  try {
    in.unresolved.emplace_back(ptr, fam);
  } catch (...) {
    dxf__ReadError(0, DXR_NO_MAP_ENTRY);
  }
}

static int dxf__ResolveAgain(MDA_PTR ptr)
{
  int family, member;
  if (mda_GetPtrType(ptr, &family, &member) != 0 || family < TXL_FAM_BLOCK || family > 799)
    return 0;
  void *rec;
  if (mda_LockEntity(0, ptr, &rec) != 0) return 0;
  dxf__ResolveTables(ptr, (txl_EntityPrefix *)rec);
  mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ptr);
  return 0;
}

MSG_ID dxf__ResolveNames(void)
{
  dxf_InputState &in = dxf_In;
  if (in.late_tables && (!in.layers.empty() || !in.ltypes.empty()))
    mda_ForEachEntity(0, in.model, dxf__ResolveAgain);
  /* The INSERT records first, then the DIMENSION records, each in file
  ** order. */
  for (int32_t pass : {TXL_FAM_INSERT, TXL_FAM_DIMENSION}) {
    for (const auto &u : in.unresolved) {
      if (u.second != pass) continue;
      void *rec;
      if (mda_LockEntity(0, u.first, &rec) != 0) {
        msg_Flush(MSG_F_ALL);
        return dxf__ReadError(0, DXR_NO_MEMORY);
      }
      const char *name = "";
      MDA_PTR *field = nullptr;
      if (!dxf__BlockFields(rec, &name, &field)) {
        mda_UnlockEntity(0, u.first);
        continue;
      }
      auto it = in.blocks.find(name);
      /* The record is kept (without its block): a warning, with the file. */
      const int32_t line = (int32_t)((txl_EntityPrefix *)rec)->start_line;
      if (it != in.blocks.end()) mda_SetPtrField(u.first, it->second, field);
      else if (name[0]) dxf__ReadWarning(0, DXR_UNDEFINED_BLOCK, name, line, in.base.c_str());
      else dxf__ReadWarning(0, DXR_NO_BLOCK_NAMED, line, in.base.c_str());
      if (mda_UnlockEntity(MDA_UNLOCK_MODIFIED, u.first) != 0) {
        msg_Flush(MSG_F_ALL);
        return dxf__ReadError(0, DXR_NO_MEMORY);
      }
    }
  }
  return 0;
}

/* What a kind's definition is called in DXR_DEFINED_AGAIN, by the
** table's member (0: a BLOCK). */
static const char *dxf__DefinitionName(int32_t member)
{
  switch (member) {
  case 0: return "block";
  case TXL_TBL_LTYPE: return "line type";
  case TXL_TBL_LAYER: return "layer";
  case TXL_TBL_VIEW: return "view";
  case TXL_TBL_UCS: return "UCS";
  case TXL_TBL_APPID: return "application";
  case TXL_TBL_DIMSTYLE: return "dimension style";
  default: return "table entry";
  }
}

int dxf__FirstOfName(int32_t member, const std::string &name, int32_t line)
{
  dxf_InputState &in = dxf_In;
  std::string key(1, (char)('A' + member));
  key += name;
  auto r = in.first_lines.emplace(std::move(key), line);
  if (r.second) return 1;
  /* Every look-up takes the first of a name, so the later one stands in
  ** the model unused: a damaged file (a definition renamed, one copied
  ** in) that would otherwise read as sound. */
  dxf__ReadWarning(0, DXR_DEFINED_AGAIN, in.base.c_str(), dxf__DefinitionName(member), name.c_str(), line,
                   r.first->second);
  return 0;
}
