/*
** mda_place.cpp -- the placeholders that print facts of the entity
** database: the entity counts of the current model and the origin of an
** entity.
**
** The origin is told by the name of the owner's model definition: a name
** beginning "iges" gives the IGES form (owner's family, member and entity
** number), "dxf" the DXF form (type name, the entity number in hex as the
** handle), "step" the STEP form (entity number, type name), "vda" the
** VDA-FS form (type name, entity number as text); any other the entity
** database's own form (model, entity number, type name).
*/
#include <cstdio>
#include <cstring>

#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_place.h"

static MSG_ID mda__PhEntities(int32_t flags, MSG_CONV *c, va_list *args) {
  (void)flags;
  (void)args;
  int model = mda_GetCurrentModel();
  MDA_MODEL_INFO info;
  if (model < 1 || model > MDA_MAX_MODELS || mda_GetModelInfo(model, &info) || !info.ddf)
    return msg_Format(0, FMT_NOMODEL, &c->out);
  msg_Format(0, FMT_ENTITYHEADER, &c->out);
  long total = 0;
  const MDA_ENTLIST *l = info.entity_list;
  for (int i = 0; l && i < info.ddf->ntypes && i < l->types; i++) {
    if (l->count[i] > 0)
      msg_Format(0, FMT_ENTITYCOUNT, &c->out, (int)l->count[i], info.ddf->ent_names[i]);
    total += l->count[i];
  }
  return msg_Format(0, FMT_ENTITYTOTAL, &c->out, (int)total);
}

static int mda__Prefix(const char *name, const char *prefix) {
  return strncmp(name, prefix, strlen(prefix)) == 0;
}

static MSG_ID mda__PhOrigin(int32_t flags, MSG_CONV *c, va_list *args) {
  (void)flags;
  MDA_PTR ptr = va_arg(*args, MDA_PTR);
  void *rec;
  if (mda_LockEntity(0, ptr, &rec))
    return 0;
  MDA_PTR owner = ((const MDA_ENTITY_HEADER *)rec)->owner;
  mda_UnlockEntity(0, ptr);
  int prev = mda_GetCurrentModel();
  int model = MDA_PTR_MODEL(owner);
  MSG_ID st = 0;
  MDA_MODEL_INFO info;
  int family, member;
  if (!mda_SetCurrentModel(model) && !mda_GetModelInfo(model, &info) && info.ddf &&
      !mda_GetPtrType(owner, &family, &member)) {
    int ti = ddf_TypeIndex(info.ddf, DTF_MAKE(family, member));
    const char *type = ti >= 0 ? info.ddf->ent_names[ti] : "?";
    int number = (int)MDA_PTR_NUMBER(owner);
    char text[16];
    if (mda__Prefix(info.ddf->name, "iges")) {
      st = msg_Format(0, FMT_IGES_ORIG, &c->out, family, member, number);
    } else if (mda__Prefix(info.ddf->name, "dxf")) {
      snprintf(text, sizeof text, "%X", (unsigned)number);
      st = msg_Format(0, FMT_DXFI_ORIG, &c->out, type, text);
    } else if (mda__Prefix(info.ddf->name, "step")) {
      st = msg_Format(0, FMT_STEP_ORIG, &c->out, number, type);
    } else if (mda__Prefix(info.ddf->name, "vda")) {
      snprintf(text, sizeof text, "%d", number);
      st = msg_Format(0, FMT_VDAF_ORIG, &c->out, type, text);
    } else {
      st = msg_Format(0, FMT_MDA_ORIG, &c->out, model, number, type);
    }
  }
  /* The current model comes back whatever happened above. */
  if (prev != mda_GetCurrentModel())
    mda_SetCurrentModel(prev);
  return st;
}

MSG_ID mda_InitPlaceholders(void) {
  msg_RegisterFormatter(MSG_PH_ENTITIES, mda__PhEntities);
  msg_RegisterFormatter(MSG_PH_ORIGIN, mda__PhOrigin);
  return 0;
}
