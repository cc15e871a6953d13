/*
** zvacc1_mark.cpp -- marks of an open model, and taking back what was
** added after one: a caller that adds several elements for one thing (a
** record of a drawing) and meets the element limit halfway removes them
** all, so that a model holds that thing whole or not at all.
*/
#include "platform/zvacc1/zvacc1_int.h"

#include <algorithm>

int16_t zvacc_MarkModel(int32_t space, zvacc_Mark *mark) {
  zvacc_Space *sp = zvacc__Space(space);
  zvacc_Model *m = zvacc__Current(space);
  if (!m || !mark) return ZV_ST_INVALID;
  mark->model = m->serial;
  mark->elements = (uint32_t)m->elems.size();
  mark->next = m->next_ptr;
  mark->detail = m->top_detail;
  mark->subpart = sp->subpart;
  mark->level = sp->own_level ? 1 : 0;
  memcpy(mark->dims[0], m->dims1, sizeof m->dims1);
  memcpy(mark->dims[1], m->dims2, sizeof m->dims2);
  return 0;
}

/* Whether the element of a pointer is in the model and not deleted. */
static bool Live(const zvacc_Model *m, int32_t ptr) {
  int32_t slot = m->slot_of.Find(ptr);
  return slot >= 0 && !m->elems[(size_t)slot].deleted;
}

int16_t zvacc_TakeBack(int32_t space, const zvacc_Mark *mark, int32_t code) {
  int st = zvacc__Enter("zvacc_TakeBack", "%d %d", space, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Space *sp = zvacc__Space(space);
  zvacc_Model *m = zvacc__Current(space);
  if (!m || !mark || !sp->writable || mark->model != m->serial ||
      mark->elements > m->elems.size())
    return ZV_ST_INVALID;
  /* The elements, each as ZV_budel deletes one (the details their dittos
  ** place included), but for the attribute links that name them: those go
  ** in one pass after, not one pass over every owner per element. */
  bool gone = false;
  for (size_t slot = mark->elements; slot < m->elems.size(); slot++) {
    zvacc_Elem &e = m->elems[slot];
    if (e.deleted) continue;
    zvacc__DropElem(m, &e);
    gone = true;
  }
  if (gone) {
    for (auto it = m->attrs.begin(); it != m->attrs.end();) {
      auto &v = it->second;
      v.erase(std::remove_if(v.begin(), v.end(),
                             [m](const zvacc_AttrLink &l) { return !Live(m, l.attr); }),
              v.end());
      it = v.empty() ? m->attrs.erase(it) : std::next(it);
    }
  }
  /* Symbol definitions copied since, which go with their members; an
  ** older instance that took them waits for its symbol again. */
  auto since = [mark](int32_t ptr) { return ptr >= mark->next; };
  for (auto it = m->symdefs.begin(); it != m->symdefs.end();) {
    if (std::any_of(it->second.begin(), it->second.end(), since)) it = m->symdefs.erase(it);
    else ++it;
  }
  for (auto it = m->members.begin(); it != m->members.end();) {
    zvacc_SymKey key;
    zvacc_Elem *e = zvacc__Find(m, it->first);
    if (e && zvacc__SymbolKey(m, *e, &key) && !m->symdefs.count(key) &&
        std::any_of(it->second.begin(), it->second.end(), since)) {
      m->pending[key].push_back(it->first);
      it = m->members.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = m->pending.begin(); it != m->pending.end();) {
    auto &v = it->second;
    v.erase(std::remove_if(v.begin(), v.end(), since), v.end());
    it = v.empty() ? m->pending.erase(it) : std::next(it);
  }
  /* Details begun since: a new detail takes a number above every one the
  ** model holds, so theirs lie above the mark's highest (and none do when
  ** the highest is not). */
  if (m->top_detail > mark->detail) {
    for (auto it = m->details.begin(); it != m->details.end();) {
      if (it->n > mark->detail) {
        m->subs.erase(-it->n);
        m->detail_at.erase(it->n);
        it = m->details.erase(it);
      } else {
        ++it;
      }
    }
    zvacc__DetailsGone(m);
  }
  sp->subpart = mark->subpart;
  sp->own_level = mark->level != 0;
  memcpy(m->dims1, mark->dims[0], sizeof m->dims1);
  memcpy(m->dims2, mark->dims[1], sizeof m->dims2);
  return 0;
}
