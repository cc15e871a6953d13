/*
** cfg_fill.cpp -- binding the parsed sections to the definition's entity
** types and filling each record field by field through the field walk.
**
** The visitor sees every field of a record in definition order.  Scalars
** and arrays take the values of the key named after the field; count
** fields are remembered so that arrays sized by them can be sized from the
** text; a structure named by a key takes one brace group per element.
*/
#include <cmath>
#include <cstring>
#include <new>

#include "toolkit/cfg/cfg_int.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

/* A count field met while filling: the value given in the text, -1 when
** none, and the field in the record. */
struct CfgCount {
  int32_t given;
  int32_t *field;
};

/* The structure being filled from brace groups. */
struct CfgStruct {
  const DDF_FIELD *desc;   /* null: none */
  CfgParam *param;         /* null: members go by their own names */
  const char *key;
  size_t pos;              /* next value of the list */
  int in_group;            /* the element's group is being read */
  int depth;               /* structures nested in the element */
  int warned;              /* ST_ARRAY given for this structure */
};

struct CfgFill {
  CfgSection *section;
  DTF dtf;
  void *record;
  std::map<const DDF_FIELD *, CfgCount> counts;
  CfgStruct st;
};
static CfgFill *cfg__F;
static const DDF *cfg__ddf;

/* ---- Binding ------------------------------------------------------------ */

static CfgSection *cfg__SectionNamed(const char *name) {
  auto it = cfg__P->sections.find(name);
  return it == cfg__P->sections.end() ? nullptr : &it->second;
}

static MSG_ID cfg__CreateIndexed(int model, DTF dtf) {
  void *rec;
  MDA_PTR ptr;
  MSG_ID st = mda_CreateEntity(0, model, dtf, &rec, &ptr);
  if (st)
    return st;
  CfgIndexEl el = {(int32_t)dtf, ptr};
  if (!otm_InsertFind(0, cfg__Index(model), &el))
    return cfg_Error(0, CFG__ADDT_ERROR);
  return 0;
}

MSG_ID cfg__Bind(const DDF *ddf, int model) {
  cfg__ddf = ddf;
  if (ddf->ntypes < 1)
    return cfg_Error(0, CFG_NO_ENTITIES);
  if (ddf->ntypes > 1) {
    if (cfg__P->pending)
      return cfg_Error(0, CFG_INVALID_DEFAULT);
    for (int i = 0; i < ddf->ntypes; i++) {
      CfgSection *s = cfg__SectionNamed(ddf->ent_names[i]);
      if (!s)
        continue;
      MSG_ID st = cfg__CreateIndexed(model, (DTF)ddf->typeforms[i]);
      if (st)
        return st;
      s->used = 1;
    }
  } else {
    CfgSection *s = cfg__P->pending ? cfg__SectionNamed("") : cfg__SectionNamed(ddf->ent_names[0]);
    if (!s)
      return cfg_Error(0, CFG_ENT_WO_SECTION, ddf->ent_names[0]);
    MSG_ID st = cfg__CreateIndexed(model, (DTF)ddf->typeforms[0]);
    if (st)
      return st;
    s->used = 1;
  }
  for (auto &[name, s] : cfg__P->sections)
    if (!s.used)
      cfg_Error(0, CFG_INVALID_SECTION, s.line, name.c_str());
  return 0;
}

/* ---- Storing one element ------------------------------------------------ */

/* Stores value v (null: an empty item or none left) into one element of
** type type; key and line name the parameter in messages. */
static MSG_ID cfg__StoreElement(int type, void *el, const CfgValue *v, const char *key, long line) {
  int kind = v ? v->kind : CFG_V_EMPTY;
  switch (type) {
  case DDF_INT:
  case DDF_COUNT: {
    int32_t x = 0;
    if (kind == CFG_V_INT) {
      x = v->i;
    } else if (kind == CFG_V_DOUBLE) {
      cfg_Error(CFG_WARN, CFG_D_TO_I, line, key);
      if (std::isfinite(v->d) && v->d > -2147483649.0 && v->d < 2147483648.0)
        x = (int32_t)v->d;
      else
        cfg_Error(0, CFG_RANGE_ERROR);
    } else if (kind != CFG_V_EMPTY) {
      cfg_Error(0, CFG_INVALID_COMBO, line, key);
    }
    memcpy(el, &x, sizeof x);
    return 0;
  }
  case DDF_DOUBLE: {
    double x = 0;
    if (kind == CFG_V_DOUBLE) {
      x = v->d;
    } else if (kind == CFG_V_INT) {
      cfg_Error(CFG_WARN, CFG_I_TO_D, line, key);
      x = v->i;
    } else if (kind != CFG_V_EMPTY) {
      cfg_Error(0, CFG_INVALID_COMBO, line, key);
    }
    memcpy(el, &x, sizeof x);
    return 0;
  }
  case DDF_VSTRING: {
    char *s = nullptr;
    memcpy(el, &s, sizeof s);
    if (kind == CFG_V_STRING) {
      if (mda_AllocMemory(0, cfg__F->record, (uint32_t)v->s.size() + 1, el))
        return cfg_Error(0, CFG_MALLOC_ERROR);
      memcpy(&s, el, sizeof s);
      memcpy(s, v->s.c_str(), v->s.size() + 1);
    } else if (kind != CFG_V_EMPTY) {
      cfg_Error(0, CFG_INVALID_COMBO, line, key);
    }
    return 0;
  }
  default:
    return 0;
  }
}

static int32_t cfg__ElementSize(const DDF_FIELD *d) { return ddf_ElementSize(d); }

/* Hangs a zeroed block of n elements on the record at the array field the
** walk is on; returns its address or null. */
static void *cfg__HangBlock(const DDF_FIELD *d, int32_t n, const char *key) {
  void *field = ddf_ArrayField();
  if (!field || n < 1)
    return nullptr;
  if (mda_AllocMemory(0, cfg__F->record, (uint32_t)((uint64_t)n * cfg__ElementSize(d)), field)) {
    cfg_Error(0, CFG__ARRAY_ERROR, key);
    return nullptr;
  }
  void *block;
  memcpy(&block, field, sizeof block);
  return block;
}

/* ---- Scalars, arrays and counts ----------------------------------------- */

static CfgParam *cfg__Param(const char *key) {
  auto it = cfg__F->section->params.find(key);
  return it == cfg__F->section->params.end() ? nullptr : &it->second;
}

static MSG_ID cfg__FillValues(int count, int type, void *address, const DDF_FIELD *d) {
  const char *key = ddf_FieldName(d);
  CfgParam *p = cfg__Param(key);
  int32_t es = cfg__ElementSize(d);
  if (!p) {
    for (int i = 0; address && i < count; i++)
      ddf_StoreTypedValue(d, (char *)address + (int64_t)i * es);
    return 0;
  }
  if ((d->flags_b & DDF_FB_ARRAY) && d->ndims > 1)
    return cfg_Error(0, CFG_MULT_DIM_ARRAY, p->line, key);
  p->used = 1;
  int32_t nvals = (int32_t)p->values.size();
  if ((d->flags_b & DDF_FB_ARRAY) && !address && count < 1 && nvals > 0) {
    if (d->flags_b & DDF_FB_VARSIZE) {
      address = cfg__HangBlock(d, nvals, key);
      count = address ? nvals : 0;
    } else if (d->flags_b & DDF_FB_BLOCK) {
      const DDF_FIELD *cf;
      auto it = ddf_FindField(cfg__F->dtf, d, &cf) ? cfg__F->counts.end() : cfg__F->counts.find(cf);
      if (it == cfg__F->counts.end())
        return cfg_Error(0, CFG__ARRAY_ERROR, key);
      if (it->second.given < 0) {
        address = cfg__HangBlock(d, nvals, key);
        if (address) {
          *it->second.field = nvals;
          count = nvals;
        }
      }
    }
  }
  for (int i = 0; address && i < count; i++) {
    void *el = (char *)address + (int64_t)i * es;
    MSG_ID st = i < nvals ? cfg__StoreElement(type, el, &p->values[i], key, p->line)
                          : ddf_StoreTypedValue(d, el);
    if (st)
      return st;
  }
  if (nvals > count)
    cfg_Error(0, CFG_DATA_IGNORED, p->line, key, (long)count, (long)nvals);
  return 0;
}

static MSG_ID cfg__FillCount(void *address, const DDF_FIELD *d) {
  const char *key = ddf_FieldName(d);
  CfgParam *p = cfg__Param(key);
  int32_t *field = (int32_t *)address;
  CfgCount node = {-1, field};
  *field = 0;
  if (p) {
    if (p->values.empty())
      return cfg_Error(0, CFG__GETL_ERROR);
    const CfgValue &v = p->values[0];
    if (v.kind == CFG_V_INT && v.i < 0) {
      cfg_Error(0, CFG_INVALID_COUNT, p->line, key);
    } else {
      cfg__StoreElement(DDF_COUNT, field, &v, key, p->line);
      if (*field < 0) {
        cfg_Error(0, CFG_INVALID_COUNT, p->line, key);
        *field = 0;
      }
    }
    if (p->values.size() > 1)
      cfg_Error(0, CFG_DATA_IGNORED, p->line, key, 1L, (long)p->values.size());
    p->used = 1;
    node.given = *field;
  }
  try {
    cfg__F->counts[d] = node;
  } catch (const std::bad_alloc &) {
    return cfg_Error(0, CFG__ADDT_ERROR);
  }
  return 0;
}

/* ---- Structures ----------------------------------------------------------- */

/* Elements a text-sized structure array gets: its groups and empty items. */
static int32_t cfg__CountElements(const CfgParam *p) {
  int32_t n = 0, open = 0;
  for (const CfgValue &v : p->values) {
    if (v.kind == CFG_V_GROUP) {
      n++;
      open = 1;
    } else if (v.kind == CFG_V_ENDGRP) {
      open = 0;
    } else if (v.kind == CFG_V_EMPTY && !open) {
      n++;
    }
  }
  return n;
}

static int cfg__IsMember(const DDF_FIELD *d) {
  const DDF_FIELD *s = cfg__F->st.desc;
  return s && d > s && d < s + s->span;
}

/* Moves to the next element's group: past values before it; an empty item
** or the end of the list leave the element empty. */
static void cfg__NextGroup(void) {
  CfgStruct &c = cfg__F->st;
  c.in_group = 0;
  c.depth = 0;
  if (!c.param)
    return;
  const std::vector<CfgValue> &vals = c.param->values;
  while (c.pos < vals.size()) {
    int k = vals[c.pos++].kind;
    if (k == CFG_V_GROUP) {
      c.in_group = 1;
      return;
    }
    if (k == CFG_V_EMPTY)
      return;
  }
}

/* Skips what is left of the element's group, its "}" included. */
static MSG_ID cfg__EndGroup(void) {
  CfgStruct &c = cfg__F->st;
  if (!c.param || !c.in_group)
    return 0;
  c.in_group = 0;
  const std::vector<CfgValue> &vals = c.param->values;
  while (c.pos < vals.size())
    if (vals[c.pos++].kind == CFG_V_ENDGRP)
      return 0;
  return cfg_Error(0, CFG_PS_ERROR, c.key);
}

/* A new structure field: its key, and storage for a text-sized array. */
static MSG_ID cfg__StartStruct(const DDF_FIELD *d, int make_storage) {
  CfgStruct &c = cfg__F->st;
  c = CfgStruct{};
  c.desc = d;
  c.key = ddf_FieldName(d);
  c.param = cfg__Param(c.key);
  if (!c.param)
    return 0;
  c.param->used = 1;
  if (d->flags_b & DDF_FB_ARRAY) {
    if (d->ndims < 1)
      return cfg_Error(0, CFG__DIM_ERROR, c.key);
    if (d->ndims > 1)
      return cfg_Error(0, CFG_MULT_DIM_ARRAY, c.param->line, c.key);
  }
  if (make_storage && (d->flags_b & DDF_FB_VARSIZE)) {
    int32_t n = cfg__CountElements(c.param);
    if (n < 0)
      return cfg_Error(0, CFG__STRUCT_COUNT_ERROR, c.key);
    if (n > 0 && !cfg__HangBlock(d, n, c.key))
      return CFG_REPORTED;
  }
  return 0;
}

static MSG_ID cfg__FillMember(int count, int type, void *address, const DDF_FIELD *d) {
  CfgStruct &c = cfg__F->st;
  if (d->flags_b & DDF_FB_ARRAY) {
    if (!c.warned)
      cfg_Error(0, CFG_ST_ARRAY, ddf_FieldName(d), c.key, c.param->line);
    c.warned = 1;
    return 0;
  }
  if (type != DDF_INT && type != DDF_DOUBLE && type != DDF_VSTRING && type != DDF_COUNT)
    return 0;
  /* Past the group's last value (or in an empty element) members get
  ** zero; the "}" is left for the element's end. */
  const std::vector<CfgValue> &vals = c.param->values;
  const CfgValue *v = nullptr;
  if (c.in_group && c.pos < vals.size() && vals[c.pos].kind != CFG_V_ENDGRP)
    v = &vals[c.pos++];
  for (int i = 0; i < count && address; i++)
    if (MSG_ID st = cfg__StoreElement(type, address, v, c.key, c.param->line))
      return st;
  return 0;
}

/* ---- The visitor ---------------------------------------------------------- */

static MSG_ID cfg__Visit(void *record, int count, int type, void *address, const DDF_FIELD *d) {
  (void)record;
  CfgStruct &c = cfg__F->st;
  int member = cfg__IsMember(d);
  if (!member && c.desc && d != c.desc)
    c = CfgStruct{};   /* past the structure */
  switch (type) {
  case DDF_STRUCT:
  case DDF_UNION:
    if (member && c.param) {
      c.depth++;
      return 0;
    }
    if (c.desc != d) {
      if (MSG_ID st = cfg__StartStruct(d, count == 0))
        return st;
    }
    if (c.param)
      cfg__NextGroup();
    return 0;
  case DDF_ENDSTRUCT:
  case DDF_ENDUNION:
    if (c.param && c.depth > 0) {
      c.depth--;
      return 0;
    }
    return c.param ? cfg__EndGroup() : 0;
  case DDF_ENDENT:
    return 0;
  default:
    break;
  }
  if (member && c.param)
    return cfg__FillMember(count, type, address, d);
  switch (type) {
  case DDF_INT:
  case DDF_DOUBLE:
  case DDF_VSTRING:
    return cfg__FillValues(count, type, address, d);
  case DDF_COUNT:
    return cfg__FillCount(address, d);
  default:
    return 0;
  }
}

/* ---- Filling every entity ------------------------------------------------- */

/* A key that names a field of the type, filled or not. */
static int cfg__IsFieldOf(int ti, const std::string &key) {
  const DDF_FIELD *f = ddf_FirstField(cfg__ddf, ti);
  for (int i = 0; f && i < cfg__ddf->ent_fldcnts[ti]; i++)
    if (f[i].name >= 0 && key == ddf_FieldName(&f[i]))
      return 1;
  return 0;
}

static int cfg__FillEntity(MDA_PTR ptr) {
  long number = (long)MDA_PTR_NUMBER(ptr);
  void *rec;
  if (mda_LockEntity(MDA_LOCK_WRITE, ptr, &rec)) {
    cfg_Error(0, CFG_LOCK_ERROR, number);
    return 1;
  }
  const MDA_ENTITY_HEADER *h = (const MDA_ENTITY_HEADER *)rec;
  int ti = ddf_TypeIndex(cfg__ddf, h->dtf);
  CfgSection *s = cfg__P->pending ? cfg__SectionNamed("")
                                  : ti >= 0 ? cfg__SectionNamed(cfg__ddf->ent_names[ti]) : nullptr;
  int stop = 0;
  if (!s) {
    cfg_Error(0, CFG_INVALID_SECTION, 0L, ti >= 0 ? cfg__ddf->ent_names[ti] : "");
    stop = 1;
  } else {
    CfgFill fill{};
    fill.section = s;
    fill.dtf = h->dtf;
    fill.record = rec;
    cfg__F = &fill;
    MSG_ID st = ddf_VisitType(DDF_MODE_ALLOC, cfg__ddf, ti, rec, cfg__Visit);
    cfg__F = nullptr;
    if (st && st != DDF_WALK_STOP) {
      cfg_Error(0, CFG_TRAVERSE_ENT_ERROR, number);
      stop = 1;
    }
    for (auto &[key, p] : s->params)
      if (!p.used && !cfg__IsFieldOf(ti, key))
        cfg_Error(0, CFG_UNDEFINED_SYMBOL, p.line, key.c_str());
  }
  mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ptr);
  return stop;
}

MSG_ID cfg__FillModel(int model) {
  MSG_ID st;
  try {
    st = mda_ForEachEntity(0, model, cfg__FillEntity);
  } catch (const std::bad_alloc &) {
    cfg__F = nullptr;
    return cfg_Error(0, CFG_MALLOC_ERROR);
  }
  if (st)
    return cfg_Error(0, CFG_TRAVERSE_MODEL_ERROR, (long)model);
  return 0;
}
