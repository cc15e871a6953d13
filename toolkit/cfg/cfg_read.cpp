/*
** cfg_read.cpp -- a read from start to end: the configuration model and
** its type index, loading and parsing, binding and filling, and the
** model's records found again by type.  Also the list of configuration
** models that the clean-up deletes.
**
** Records are created locked and stay so (the one open lock keeps them in
** memory, out of the swap file) until the clean-up unlocks them and
** deletes the model.  The type index is the model's user block; the
** model's delete hook frees it and forgets the model, whoever deletes it.
*/
#include <cstdlib>
#include <cstring>
#include <new>

#include "toolkit/cfg/cfg_int.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/lst/lst.h"
#include "toolkit/mda/mda.h"

/* Configuration models in creation order, with their type indexes. */
struct CfgModel {
  int model;
  OTM_TREE *index;
};
static std::vector<CfgModel> cfg__models;

static CfgModel *cfg__FindModel(int model) {
  for (CfgModel &m : cfg__models)
    if (m.model == model)
      return &m;
  return nullptr;
}

static MSG_ID cfg__DeleteHook(int flags, int model) {
  (void)flags;
  for (size_t i = 0; i < cfg__models.size(); i++)
    if (cfg__models[i].model == model) {
      otm_Delete(0, cfg__models[i].index);
      cfg__models.erase(cfg__models.begin() + (long)i);
      break;
    }
  return 0;
}

MSG_ID cfg_Init(void) {
  msg_RegisterSet(&cfg__Set);
  /* A start-up forgets the models of an earlier run without touching them:
  ** the entity database has started afresh too. */
  for (CfgModel &m : cfg__models)
    otm_Delete(0, m.index);
  cfg__models.clear();
  return 0;
}

MSG_ID cfg_Cleanup(void) {
  MSG_ID last = 0;
  while (!cfg__models.empty()) {
    CfgModel m = cfg__models.front();
    MSG_ID st = 0;
    for (CfgIndexEl *e; (e = (CfgIndexEl *)otm_Next(0, m.index)) != nullptr;)
      if (!st)
        st = mda_UnlockEntity(0, e->ptr);
    if (!st)
      st = mda_DeleteModel(0, m.model);
    if (cfg__FindModel(m.model)) {
      /* Not deleted: forget it all the same, so that the clean-up ends. */
      otm_Delete(0, m.index);
      cfg__models.erase(cfg__models.begin());
    }
    if (st)
      last = st;
  }
  return last;
}

/* Creates the model of a read with its type index. */
static MSG_ID cfg__NewModel(const DDF *ddf, int *model) {
  MDA_MODEL_OPTIONS opt;
  mda_InitModelOptions(0, &opt);
  snprintf(opt.name, sizeof opt.name, "%.39s", ddf->name);
  opt.ddf = ddf;
  opt.cache_buffers = 2;
  opt.cache_page_size = 8192;
  opt.delete_hook = cfg__DeleteHook;
  OTM_TREE *index = otm_Create(0, sizeof(CfgIndexEl), otm_CompareInt32, nullptr);
  if (!index)
    return cfg_Error(0, CFG__TREE_ERROR);
  opt.user_block = index;
  if (mda_CreateModel(0, &opt, model)) {
    otm_Delete(0, index);
    return cfg_Error(0, CFG_MODEL_ALLOC_ERROR);
  }
  try {
    cfg__models.push_back(CfgModel{*model, index});
  } catch (const std::bad_alloc &) {
    return cfg_Error(0, CFG__ADDL_ERROR);
  }
  return 0;
}

OTM_TREE *cfg__Index(int model) {
  CfgModel *m = cfg__FindModel(model);
  return m ? m->index : nullptr;
}

MSG_ID cfg_ReadFile(int32_t flags, const DDF *ddf, const char *source, const char *second,
                    int *model) {
  cfg__Errors = 0;
  if (model)
    *model = 0;
  if (!ddf)
    return cfg_Error(0, CFG_INVALID_DDF);
  int m = 0;
  MSG_ID st = cfg__NewModel(ddf, &m);
  if (st)
    return st;
  if (model)
    *model = m;
  char *buf = nullptr;
  size_t len = 0;
  const char *file = nullptr;
  if (flags & CFG_SOURCE_TEXT) {
    if (!source)
      return cfg_Error(0, CFG_INVALID_NAME);
    len = strlen(source);
  } else {
    st = cfg__LoadFile(source, &buf, &len);
    if (st)
      return st;
    file = source;
  }
  const DDF *prev = ddf_SetCurrent(ddf);
  st = cfg__ParseTexts(buf ? buf : source, len, file, second);
  if (!st && !cfg__Bind(ddf, m))
    cfg__FillModel(m);
  cfg__ReleaseParse();
  ddf_SetCurrent(prev);
  free(buf);
  return st;
}

MSG_ID cfg_GetEntity(int model, DTF dtf, MDA_PTR *ptr) {
  *ptr = MDA_NULL_PTR;
  if (model < 0 || model > MDA_MAX_MODELS)
    return cfg_Error(0, CFG_INVALID_MODEL);
  OTM_TREE *index = cfg__Index(model);
  if (!index) {
    MDA_MODEL_INFO info;
    if (model == 0 || mda_GetModelInfo(model, &info))
      return cfg_Error(0, CFG_INVALID_MODEL);
    return cfg_Error(0, CFG__MOD_UDATA_ERROR);
  }
  int32_t key = (int32_t)dtf;
  CfgIndexEl *e = (CfgIndexEl *)otm_Find(OTM_QUIET, index, &key);
  if (!e) {
    /* The name from the model's own definition, else from the current
    ** one: another file's definition may give the same type id another
    ** name. */
    const DDF *d = nullptr;
    int ti = -1;
    MDA_MODEL_INFO info;
    if (!mda_GetModelInfo(model, &info) && (d = info.ddf) != nullptr)
      ti = ddf_TypeIndex(d, dtf);
    if (ti < 0 && (d = ddf_GetCurrent()) != nullptr)
      ti = ddf_TypeIndex(d, dtf);
    const char *name = ti >= 0 ? d->ent_names[ti] : "unknown";
    return cfg_Error(0, CFG_ENT_NOT_FOUND, name, (long)DTF_FAMILY(dtf), (long)DTF_MEMBER(dtf));
  }
  *ptr = e->ptr;
  return 0;
}

void cfg_StrToLower(char *text) {
  for (; text && *text; text++)
    if (*text >= 'A' && *text <= 'Z')
      *text = (char)(*text - 'A' + 'a');
}
