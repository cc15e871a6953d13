/*
** zvacc1_add.cpp -- adding, changing and deleting elements: the one path
** every new element takes (ZV_buadd, the creators, symbol members, mirrored
** copies), so that the same words always give the same element and the
** same links.
*/
#include "platform/zvacc1/zvacc1_int.h"

#include <new>

std::string zvacc__ModelFile(int32_t space) {
  zvacc_Space *sp = zvacc__Space(space);
  zvacc_Model *m = zvacc__Current(space);
  if (!sp || !m) return "";
  return zvacc__ModelPath(sp->dir, m->name);
}

/* Owner of an attribute buffer (item type 1100) and its number: the block
** at word 4 holds the owner list index and the number; the owner list a
** count and the owners, of which the first counts. */
static void AttributeOwner(const int32_t *w, int32_t *owner, int32_t *number) {
  *owner = *number = 0;
  int32_t b = w[3];
  if (b <= 1) return;
  *number = w[b];
  int32_t l = w[b - 1];
  if (l > 1 && w[l - 1] >= 1) *owner = w[l];
}

int16_t zvacc__AddElement(int32_t space, int32_t itype, const int32_t *data,
                          int32_t subpart, int32_t show, int32_t *element) {
  zvacc_Space *sp = zvacc__Space(space);
  zvacc_Model *m = zvacc__Current(space);
  if (!m || !data || !element) return ZV_ST_INVALID;
  if (m->live >= sp->limit) return ZV_ST_FULL;
  auto file = [space] { return zvacc__ModelFile(space); };
  uint32_t ext = 0;
  std::string why;
  if (!zvacc__Extent(itype, data, ZV_MAX_ELEMENT_WORDS, &ext, &why)) {
    zvacc_Report(file().c_str(), 0, "element of item type %d refused: %s", itype,
                 why.c_str());
    return ZV_ST_REFUSED;
  }
  if (itype == 1050) {
    int16_t loop = zvacc__CheckDitto(space, subpart, data, ext);
    if (loop) return loop;
  }
  /* An attribute names its owner; the owner lists it for ZV_bugatr. */
  int32_t owner = 0, number = 0;
  if (itype == 1100) {
    AttributeOwner(data, &owner, &number);
    if (owner) {
      if (!zvacc__Find(m, owner)) {
        zvacc_Report(file().c_str(), 0,
                     "attribute refused: owner %d is not in the model", owner);
        return ZV_ST_REFUSED;
      }
      auto it = m->attrs.find(owner);
      if (it != m->attrs.end() && it->second.size() >= ZV_MAX_ATTRIBUTES) {
        zvacc_Report(file().c_str(), 0,
                     "attribute refused: element %d has %d already", owner,
                     ZV_MAX_ATTRIBUTES);
        return ZV_ST_REFUSED;
      }
    }
  }
  int32_t ptr = m->next_ptr;
  if (ptr >= 0x7fffffff) return ZV_ST_FULL;
  try {
    /* A set buffer in the old form carries its members: they go into the
    ** relation and the stored set keeps none of those words. */
    std::vector<int32_t> members, words;
    const int32_t *store = data;
    if (itype == 1000 && data[4] > 1) {
      if (!zvacc__OldSetMembers(m, data, ext, &members, &why)) {
        zvacc_Report(file().c_str(), 0, "set refused: %s", why.c_str());
        return ZV_ST_REFUSED;
      }
      words.assign(data, data + ext);
      zvacc__DropOldSetMembers(&words);
      zvacc__Extent(itype, words.data(), (uint32_t)words.size(), &ext, &why);
      store = words.data();
    }
    int16_t s = zvacc__AddElem(m, ptr, itype, subpart, show, store, ext);
    if (s) return s;
    if (owner) m->attrs[owner].push_back({number, ptr});
    if (itype == 1000) {
      m->sets[ptr];
      for (int32_t p : members) zvacc__AddMember(m, ptr, p);
    }
    if (itype == 1060 || itype == 1061) zvacc__LinkInstance(m, ptr);
  } catch (const std::bad_alloc &) {
    return ZV_ST_NOMEMORY;
  }
  *element = ptr;
  return 0;
}

void zvacc__DropElem(zvacc_Model *m, zvacc_Elem *e) {
  zvacc__CountDitto(m, *e, -1);
  e->deleted = true;
  m->live--;
  zvacc__ForgetRelations(m, e);
  m->attrs.erase(e->ptr);
  m->members.erase(e->ptr);
}

void zvacc__DeleteElem(zvacc_Model *m, zvacc_Elem *e) {
  int32_t ptr = e->ptr;
  const bool attribute = e->itype == 1100;
  zvacc__DropElem(m, e);
  /* Only a user attribute is listed by an owner (the add and the load link
  ** nothing else), so no other element pays a pass over every owner: a
  ** reader that makes an element again in its place deleted one per record. */
  if (!attribute) return;
  for (auto it = m->attrs.begin(); it != m->attrs.end();) {
    auto &v = it->second;
    for (size_t i = 0; i < v.size();)
      if (v[i].attr == ptr) v.erase(v.begin() + (long)i);
      else i++;
    it = v.empty() ? m->attrs.erase(it) : std::next(it);
  }
}

void zvacc__SetWords(zvacc_Model *m, zvacc_Elem *e, const std::vector<int32_t> &w) {
  zvacc__CountDitto(m, *e, -1);
  if (w.size() <= e->len) {
    std::copy(w.begin(), w.end(), m->pool.data(e->off));
  } else {
    /* The old words stay unused in the pool; filing writes the new ones. */
    e->off = m->pool.Append(w.data(), w.size());
  }
  e->len = (uint32_t)w.size();
  zvacc__CountDitto(m, *e, 1);
}
