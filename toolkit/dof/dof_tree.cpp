/*
** dof_tree.cpp -- the free pieces of the last class: a randomised search
** tree in offset order over the class's entry table, each entry knowing
** the largest capacity beneath it.  Finding the first piece in offset
** order that holds a request, and the neighbours of a freed piece, takes
** one descent, however fragmented the file.
*/
#include <new>

#include "toolkit/dof/dof_int.h"

static uint32_t dof__Max(const DOF_CLASS *c, int32_t e) {
  return e < 0 ? 0 : c->entries[(size_t)e].max;
}

static void dof__Fix(DOF_CLASS *c, int32_t e) {
  DOF_ENTRY &n = c->entries[(size_t)e];
  uint32_t m = n.cap, l = dof__Max(c, n.left), r = dof__Max(c, n.right);
  n.max = m > l ? (m > r ? m : r) : (l > r ? l : r);
}

/* Splits tree t into keys below hdr (*lo) and the rest (*hi). */
static void dof__Split(DOF_CLASS *c, int32_t t, uint32_t hdr, int32_t *lo,
                       int32_t *hi) {
  if (t < 0) {
    *lo = *hi = -1;
    return;
  }
  DOF_ENTRY &n = c->entries[(size_t)t];
  if (n.hdr < hdr) {
    dof__Split(c, n.right, hdr, &c->entries[(size_t)t].right, hi);
    *lo = t;
  } else {
    dof__Split(c, n.left, hdr, lo, &c->entries[(size_t)t].left);
    *hi = t;
  }
  dof__Fix(c, t);
}

/* Joins two trees whose keys are all below / all above each other. */
static int32_t dof__Join(DOF_CLASS *c, int32_t a, int32_t b) {
  if (a < 0) return b;
  if (b < 0) return a;
  if (c->entries[(size_t)a].prio > c->entries[(size_t)b].prio) {
    int32_t r = dof__Join(c, c->entries[(size_t)a].right, b);
    c->entries[(size_t)a].right = r;
    dof__Fix(c, a);
    return a;
  }
  int32_t l = dof__Join(c, a, c->entries[(size_t)b].left);
  c->entries[(size_t)b].left = l;
  dof__Fix(c, b);
  return b;
}

int dof__TreeInsert(DOF_CLASS *c, uint32_t hdr, uint32_t cap) {
  if (c->spare < 0) {
    /* The table grows by a fixed number of entries, chained as spares. */
    size_t old = c->entries.size();
    try {
      c->entries.resize(old + DOF_ENTRY_GROWTH);
    } catch (const std::bad_alloc &) {
      return -1;
    }
    for (size_t i = old; i < c->entries.size(); i++)
      c->entries[i].left = i + 1 < c->entries.size() ? (int32_t)(i + 1) : -1;
    c->spare = (int32_t)old;
  }
  int32_t e = c->spare;
  DOF_ENTRY &n = c->entries[(size_t)e];
  c->spare = n.left;
  c->seed ^= c->seed << 13;
  c->seed ^= c->seed >> 17;
  c->seed ^= c->seed << 5;
  n = DOF_ENTRY{hdr, cap, cap, c->seed, -1, -1};
  int32_t lo, hi;
  dof__Split(c, c->root, hdr, &lo, &hi);
  c->root = dof__Join(c, dof__Join(c, lo, e), hi);
  return 0;
}

void dof__TreeErase(DOF_CLASS *c, uint32_t hdr) {
  int32_t lo, mid, hi;
  dof__Split(c, c->root, hdr, &lo, &mid);
  dof__Split(c, mid, hdr + 1, &mid, &hi);
  if (mid >= 0) {
    c->entries[(size_t)mid].left = c->spare;
    c->spare = mid;
  }
  c->root = dof__Join(c, lo, hi);
}

/* Mends the maxima on the way from t down to entry e, found by hdr. */
static void dof__Refix(DOF_CLASS *c, int32_t t, int32_t e, uint32_t hdr) {
  if (t < 0) return;
  if (t != e) {
    const DOF_ENTRY &n = c->entries[(size_t)t];
    dof__Refix(c, hdr < n.hdr ? n.left : n.right, e, hdr);
  }
  dof__Fix(c, t);
}

void dof__TreeMove(DOF_CLASS *c, int32_t e, uint32_t hdr, uint32_t cap) {
  c->entries[(size_t)e].hdr = hdr;
  c->entries[(size_t)e].cap = cap;
  dof__Refix(c, c->root, e, hdr);
}

int32_t dof__TreeBefore(const DOF_CLASS *c, uint32_t hdr) {
  int32_t best = -1;
  for (int32_t t = c->root; t >= 0;) {
    const DOF_ENTRY &n = c->entries[(size_t)t];
    if (n.hdr < hdr) {
      best = t;
      t = n.right;
    } else {
      t = n.left;
    }
  }
  return best;
}

int32_t dof__TreeAfter(const DOF_CLASS *c, uint32_t hdr) {
  int32_t best = -1;
  for (int32_t t = c->root; t >= 0;) {
    const DOF_ENTRY &n = c->entries[(size_t)t];
    if (n.hdr > hdr) {
      best = t;
      t = n.left;
    } else {
      t = n.right;
    }
  }
  return best;
}

int32_t dof__TreeFirstFit(const DOF_CLASS *c, uint32_t size) {
  int32_t t = c->root;
  if (dof__Max(c, t) < size) return -1;
  for (;;) {
    const DOF_ENTRY &n = c->entries[(size_t)t];
    if (dof__Max(c, n.left) >= size) t = n.left;
    else if (n.cap >= size) return t;
    else t = n.right;
  }
}

static void dof__Walk(const DOF_CLASS *c, int32_t t,
                      std::vector<std::pair<uint32_t, uint32_t>> *out) {
  while (t >= 0) {
    dof__Walk(c, c->entries[(size_t)t].left, out);
    out->push_back({c->entries[(size_t)t].hdr, c->entries[(size_t)t].cap});
    t = c->entries[(size_t)t].right;
  }
}

std::vector<std::pair<uint32_t, uint32_t>> dof__TreeList(const DOF_CLASS *c) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  dof__Walk(c, c->root, &out);
  return out;
}
