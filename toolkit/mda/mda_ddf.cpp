/*
** mda_ddf.cpp -- what the entity database asks of a model's data
** definition: type indexes (through a one-entry cache per model, since
** creation, locking and walking ask for the same type many times in a
** row), record sizes, the pointer-field attribute and the field walk.
*/
#include <cstring>

#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda_int.h"

int mda__TypeIndex(MDA_MODEL *m, DTF dtf) {
  if (dtf == m->last_dtf) return m->last_index;
  const DDF *d = m->ddf;
  int i = ddf_BinarySearch(d->typeforms, d->ntypes, (int32_t)dtf);
  m->last_dtf = dtf;
  m->last_index = i;
  return i;
}

uint32_t mda__RecordSize(const DDF *ddf, int index) {
  return ddf->ent_sizes[index];
}

bool mda__TypeHasPtrs(const DDF *ddf, int index) {
  return (ddf->ent_info[index] & DDF_ENT_HAS_PTRS) != 0;
}

int mda__TypeCount(const DDF *ddf) { return ddf->ntypes; }

void mda__DdfNameVersion(const DDF *ddf, char name[40], int32_t *version) {
  memcpy(name, ddf->name, 39);
  name[39] = 0;
  *version = ddf->version * 100 + ddf->release;
}

MSG_ID mda_VisitFields(int flags, void *record, MDA_VISITOR visitor) {
  (void)flags;
  if (!record) return mda__Error(MDA_NULL_MEMPTR);
  MDA_ENTITY_HEADER *h = (MDA_ENTITY_HEADER *)record;
  MDA_MODEL *m = mda__Model(MDA_PTR_MODEL(h->self));
  if (!m) return mda__Error(MDA_INVALID_MODEL);
  if (h->type_index >= (uint32_t)m->ddf->ntypes)
    return mda__Error(MDA_INVALID_ARG);
  return ddf_VisitType(0, m->ddf, (int)h->type_index, record,
                       (DDF_VISITOR)visitor);
}

/* The pointer-field walk keeps its target in module state, saved around
** nested walks (a visitor may itself walk another record). */
static MDA_PTR_VISIT ptr_fn;
static void *ptr_ctx;
static MSG_ID ptr_status;

static MSG_ID mda__PtrVisitor(void *record, int count, int type, void *address,
                              const DDF_FIELD *desc) {
  (void)desc;
  if (type != DDF_PTR || !address) return 0;
  MDA_PTR *f = (MDA_PTR *)address;
  for (int i = 0; i < count; i++) {
    MSG_ID st = ptr_fn(ptr_ctx, record, &f[i]);
    if (st) {
      /* The field walk knows only "stop"; the reason is kept here. */
      ptr_status = st;
      return MDA_WALK_STOPPED;
    }
  }
  return 0;
}

MSG_ID mda__ForEachPtrField(void *record, MDA_PTR_VISIT fn, void *ctx) {
  MDA_PTR_VISIT saved_fn = ptr_fn;
  void *saved_ctx = ptr_ctx;
  ptr_fn = fn;
  ptr_ctx = ctx;
  ptr_status = 0;
  MSG_ID st = mda_VisitFields(0, record, mda__PtrVisitor);
  if (st == MDA_WALK_STOPPED && ptr_status) st = ptr_status;
  ptr_fn = saved_fn;
  ptr_ctx = saved_ctx;
  return st;
}
