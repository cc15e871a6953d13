/*
** zvacc1_query.cpp -- what the translators ask of an open model besides
** its elements: environment, dimension defaults, extents, text
** parameters, symbol members, attributes, parents and overlay members.
*/
#include "platform/zvacc1/zvacc1_int.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// Answers queries about an open model and makes a few changes to it, writing results into buffers
// the caller supplies and returning a status. Each entry point first calls zvacc__Enter and
// returns its result at once when that is zero or more, so the work below runs only on a negative
// result. Model queries then find the current model of a space, or the space itself for overlay
// work, check their arguments and copy words out. Overlay members go through a sequence: attach
// adds a numbered entry, open loads that entry's model into the space, and select makes a loaded
// one current for later queries.
static float Real(int32_t v) {
  float f;
  memcpy(&f, &v, 4);
  return f;
}

/* ---- environment and dimension defaults ---------------------------------- */

int16_t ZV_buenvr(int32_t mode, int32_t space, int32_t *block, int32_t code) {
  int st = zvacc__Enter("ZV_buenvr", "%d %d %d", mode, space, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  if (!m || !block) return ZV_ST_INVALID;
  if (mode == 1) {
    memcpy(block, m->env, sizeof m->env);
    return 0;
  }
  if (mode != 2) return ZV_ST_INVALID;
  // Words hold the bit pattern of a single-precision real. NaN, infinity, zero and negatives are
  // refused before anything is stored, so a bad block leaves the environment as it was.
  float upi = Real(block[0]);
  if (!std::isfinite(upi) || upi <= 0) return ZV_ST_INVALID;
  // Only the first two words can be set here; the words from env[2] on, which ZV_gettp1 uses as
  // text defaults, stay unchanged.
  m->env[0] = block[0];
  m->env[1] = block[1];
  return 0;
}

// Dimension defaults come from space 1 whenever it has a current model; space 2 is used only when
// it has none.
static zvacc_Model *DimsModel() {
  zvacc_Model *m = zvacc__Current(1);
  return m ? m : zvacc__Current(2);
}

int16_t ZV_budims(int32_t mode, int32_t *first, int32_t *second, int32_t code) {
  int st = zvacc__Enter("ZV_budims", "%d %d", mode, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = DimsModel();
  if (!m || !first) return ZV_ST_INVALID;
  switch (mode) {
  case 1: case 2:
    memcpy(first, m->dims1, sizeof m->dims1);
    if (second) memcpy(second, m->dims2, sizeof m->dims2);
    return 0;
  case 3:
    /* The index words say where the fields are; a block whose index
    ** words were changed would be read wrongly by the next caller. */
    if (memcmp(first, m->dims1, 6 * sizeof(int32_t)) != 0 ||
        (second && memcmp(second, m->dims2, 6 * sizeof(int32_t)) != 0))
      return ZV_ST_REFUSED;
    // Both index comparisons come before either copy, so a refusal changes neither block. With
    // second null, only dims1 is replaced.
    memcpy(m->dims1, first, sizeof m->dims1);
    if (second) memcpy(m->dims2, second, sizeof m->dims2);
    return 0;
  case 4: {
    // A newly initialised model serves just as the source of the default blocks. The caller's
    // first must still be non-null, though this mode neither reads nor writes it.
    zvacc_Model fresh;
    zvacc__InitModel(&fresh);
    memcpy(m->dims1, fresh.dims1, sizeof m->dims1);
    memcpy(m->dims2, fresh.dims2, sizeof m->dims2);
    return 0;
  }
  default:
    return ZV_ST_INVALID;
  }
}

int16_t zvacc_PreDimensionQuery(int32_t mode, int32_t *block, int32_t code) {
  int st = zvacc__Enter("zvacc_PreDimensionQuery", "%d %d %d", mode,
                        block ? block[0] : 0, code);
  if (st >= 0) return (int16_t)st;
  if (!zvacc__conn.open) return ZV_ST_NODRIVE;
  // Nothing is computed or written: success means only that the connection is open and the block
  // begins with 2.
  if (!block || block[0] != 2) return ZV_ST_INVALID;
  return 0;
}

int16_t zvacc_ModelExtents(int32_t mode, int32_t space, double *max_x,
                           double *max_y, double *min_x, double *min_y) {
  int st = zvacc__Enter("zvacc_ModelExtents", "%d %d", mode, space);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  if (!m || !max_x || !max_y || !min_x || !min_y) return ZV_ST_INVALID;
  // Without extents the four outputs are left untouched. The stored order is minimum x, minimum y,
  // maximum x, maximum y, while the parameters take the maxima first.
  if (!m->has_extents) return ZV_ST_MORE;
  *min_x = m->ext[0];
  *min_y = m->ext[1];
  *max_x = m->ext[2];
  *max_y = m->ext[3];
  return 0;
}

/* ---- text parameters, symbol members, attributes ------------------------ */

int16_t ZV_gettp1(int32_t space, int32_t element, double *height,
                  double *width, double *pitch, double *spacing,
                  double *rotation, double *slant) {
  int st = zvacc__Enter("ZV_gettp1", "%d %d", space, element);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  zvacc_Elem *e = zvacc__Find(m, element);
  if (!e) return ZV_ST_INVALID;
  const int32_t *w = zvacc__Words(m, *e);
  // Start from the model's defaults, six words from env[2]; an element that fails any test below
  // reports these.
  const int32_t *src = m->env + 2;
  bool own = zvacc__TakesTextParams(e->itype);
  // w[5] is the one-based position of the element's own six values. If it is 11, they are w[10] to
  // w[15], so len must be at least 16, which is the 11 + 5 tested here. Checking w[5] > 1 first
  // keeps a negative value from becoming a huge unsigned one.
  if (own && e->len >= 6 && w[5] > 1 && (uint32_t)w[5] + 5 <= e->len)
    src = w + w[5] - 1;
  double *out[6] = {height, width, pitch, spacing, rotation, slant};
  for (int i = 0; i < 6; i++)
    if (out[i]) *out[i] = Real(src[i]);
  return 0;
}

int16_t ZV_qsym1(int32_t space, int32_t symbol, int32_t batch, int32_t *count,
                 int32_t *members) {
  int st = zvacc__Enter("ZV_qsym1", "%d %d %d", space, symbol, batch);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  zvacc_Elem *e = zvacc__Find(m, symbol);
  if (!e || !count || !members || batch < 1) return ZV_ST_INVALID;
  if (e->itype != 1060 && e->itype != 1061) return ZV_ST_INVALID;
  return zvacc__Batch(zvacc__LiveMembers(m, symbol), batch, ZV_QSYM_BATCH, count, members);
}

int16_t ZV_bugatr(int32_t mode, int32_t space, int32_t element, int32_t *count,
                  int32_t *pairs, int32_t code) {
  int st = zvacc__Enter("ZV_bugatr", "%d %d %d %d", mode, space, element, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  if (!zvacc__Find(m, element) || !count || !pairs) return ZV_ST_INVALID;
  *count = 0;
  auto it = m->attrs.find(element);
  if (it == m->attrs.end() || it->second.empty()) return ZV_ST_MORE;
  // Each link fills two words, so three links use pairs[0] to pairs[5] and leave count at 3. No
  // capacity is passed in, so the caller must provide room for every link.
  for (auto &l : it->second) {
    pairs[2 * *count] = l.number;
    pairs[2 * *count + 1] = l.attr;
    (*count)++;
  }
  return 0;
}

/* ---- parents and overlay members ---------------------------------------- */

int16_t zvacc_ParentQuery(const char *drive, const char *group,
                          const char *user, const char *name, int32_t *count,
                          int32_t *list, char *names) {
  int st = zvacc__Enter("zvacc_ParentQuery", "%.1s %.4s %.6s %.20s",
                        drive ? drive : "", group ? group : "",
                        user ? user : "", name ? name : "");
  if (st >= 0) return (int16_t)st;
  zvacc_Conn &c = zvacc__conn;
  if (!count || !list || !names) return ZV_ST_INVALID;
  std::string d;
  if (!zvacc__FieldName(drive, 1, &d)) return ZV_ST_INVALID;
  char saved = c.drive;
  // zvacc__UserDir takes no drive argument, so the shared connection's drive is switched for the
  // call. It is put back before the status is tested, so the error return restores it too.
  c.drive = d[0];
  std::string dir, nm;
  int16_t s = zvacc__UserDir(group, user, false, &dir);
  c.drive = saved;
  if (s) return s;
  if (!zvacc__FieldName(name, 20, &nm)) return ZV_ST_INVALID;
  std::string path = zvacc__ModelPath(dir, nm);
  /* The open model, when it is this one, may hold overlays not yet filed. */
  const zvacc_Model *m = nullptr;
  // Directory and name must both match, as models in different directories may share a name.
  for (auto &sp : c.spaces)
    if (sp.model && sp.dir == dir && sp.model->name == nm) m = sp.model.get();
  zvacc_Model head;
  if (!m) {
    if ((s = zvacc__LoadModel(path, &head, true))) return s;
    m = &head;
  }
  *count = 0;
  if (m->overlays.empty()) return ZV_ST_NOTPARENT;
  for (auto &ov : m->overlays) {
    list[*count] = ov.k;
    // Names are packed in 20-byte slots, padded with blanks and not terminated; the third starts
    // at names + 40.
    char *slot = names + 20 * *count;
    memset(slot, ' ', 20);
    memcpy(slot, ov.name.data(), std::min<size_t>(20, ov.name.size()));
    (*count)++;
  }
  return 0;
}

int16_t zvacc_OverlaySetLookup(int32_t space, int32_t itype, int32_t *handle) {
  int st = zvacc__Enter("zvacc_OverlaySetLookup", "%d %d %d", space, itype,
                        handle ? *handle : 0);
  if (st >= 0) return (int16_t)st;
  zvacc_Space *sp = zvacc__Space(space);
  if (!sp || !sp->model || !handle || itype != 1080) return ZV_ST_INVALID;
  // The handle is a fixed 1, the one value zvacc_OpenOverlayMember accepts; it stays unwritten
  // when there are no overlays.
  if (sp->model->overlays.empty()) return ZV_ST_MORE;
  *handle = 1;
  return 0;
}

int16_t zvacc_OpenOverlayMember(int32_t space, int32_t handle, int32_t k,
                                char name[21], int32_t out[5]) {
  int st = zvacc__Enter("zvacc_OpenOverlayMember", "%d %d %d", space, handle, k);
  if (st >= 0) return (int16_t)st;
  zvacc_Space *sp = zvacc__Space(space);
  if (!sp || !sp->model || handle != 1 || !name || !out) return ZV_ST_INVALID;
  auto &ovs = sp->model->overlays;
  if (k < 1 || k > (int32_t)ovs.size()) return ZV_ST_INVALID;
  const zvacc_Overlay &ov = ovs[(size_t)k - 1];
  // The name is filled in before the lock check and the load, so the caller has it even when those
  // fail. The 21st byte holds the terminator.
  memset(name, ' ', 20);
  memcpy(name, ov.name.data(), std::min<size_t>(20, ov.name.size()));
  name[20] = 0;
  std::string path = zvacc__ModelPath(sp->dir, ov.name);
  if (zvacc__LockedByOther(path)) return ZV_ST_LOCKED;
  try {
    auto mm = std::make_unique<zvacc_Model>();
    int16_t s = zvacc__LoadModel(path, mm.get(), false);
    if (s) return s;
    // A member over the space's limit is dropped here, as mm frees it on return and the space has
    // not been touched yet.
    if (mm->live > sp->limit) return ZV_ST_TOOLARGE;
    mm->name = ov.name;
    out[0] = k;
    out[1] = ov.visible;
    out[2] = ov.display;
    out[3] = ov.colour;
    out[4] = mm->live;
    // Slots run parallel to the overlay list, entry k at k - 1. Those not opened stay null, which
    // zvacc_SelectOverlayMember reports as not found.
    if (sp->overlay_models.size() < ovs.size()) sp->overlay_models.resize(ovs.size());
    sp->overlay_models[(size_t)k - 1] = std::move(mm);
  } catch (const std::bad_alloc &) {
    return ZV_ST_NOMEMORY;
  }
  return 0;
}

int16_t zvacc_SelectOverlayMember(int32_t mode, int32_t space, int32_t *k) {
  int st = zvacc__Enter("zvacc_SelectOverlayMember", "%d %d %d", mode, space,
                        k ? *k : 0);
  if (st >= 0) return (int16_t)st;
  zvacc_Space *sp = zvacc__Space(space);
  if (!sp || !sp->model || !k) return ZV_ST_INVALID;
  // Zero goes back to the space's own model. In both branches current is a plain pointer, with
  // ownership staying in model or overlay_models.
  if (*k == 0) {
    sp->current = sp->model.get();
  } else {
    if (*k < 1 || *k > (int32_t)sp->overlay_models.size() ||
        !sp->overlay_models[(size_t)*k - 1])
      return ZV_ST_NOTFOUND;
    sp->current = sp->overlay_models[(size_t)*k - 1].get();
  }
  // The subpart and level state is cleared on every switch, so none of it carries over to the
  // newly current model.
  sp->subpart = sp->kept_subpart = 0;
  sp->own_level = false;
  return 0;
}

int16_t zvacc_AttachOverlay(int32_t space, int32_t k, const char *name,
                            int32_t visible, int32_t a5, int32_t a6,
                            int32_t display, int32_t a8, int32_t *element) {
  int st = zvacc__Enter("zvacc_AttachOverlay", "%d %d %.20s %d %d %d %d %d",
                        space, k, name ? name : "", visible, a5, a6, display, a8);
  if (st >= 0) return (int16_t)st;
  zvacc_Space *sp = zvacc__Space(space);
  std::string nm;
  if (!sp || !sp->model || !element || !zvacc__FieldName(name, 20, &nm))
    return ZV_ST_INVALID;
  zvacc_Model *m = sp->model.get();
  // Only the next number is accepted: with two overlays present, k must be 3. This keeps k equal
  // to list position plus one, which opening a member by k - 1 depends on.
  if (k != (int32_t)m->overlays.size() + 1) return ZV_ST_INVALID;
  if (m->overlays.size() >= ZV_MAX_OVERLAYS) return ZV_ST_FULL;
  if (m->live >= sp->limit) return ZV_ST_FULL;
  // The 20 words are zero except w[1], the six values at w[9] to w[14] and the blank-padded name
  // at w[15] to w[19].
  int32_t w[20] = {0, 10};
  int32_t geo[6] = {k, visible, a5, a6, display, a8};
  memcpy(w + 9, geo, sizeof geo);
  char padded[20];
  memset(padded, ' ', 20);
  // This copy has no bound of its own and relies on zvacc__FieldName having held the name to 20
  // characters.
  memcpy(padded, nm.data(), nm.size());
  memcpy(w + 15, padded, 20);
  int32_t ptr = m->next_ptr;
  int16_t s = zvacc__AddElem(m, ptr, 1080, 0, 1, w, 20);
  if (s) return s;
  // The overlay is listed only after its element was added, so a failure there leaves no entry
  // without an element.
  m->overlays.push_back({k, nm, visible, display, 0});
  *element = ptr;
  return 0;
}
