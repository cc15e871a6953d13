/*
** otm.cpp -- ordered trees: AVL trees of fixed-size elements.
**
** Each element is a separate allocation reached from its node, so that a
** removal which moves a predecessor's element into another node keeps the
** element's address, which callers hold on to.
*/
#include <cstdlib>
#include <cstring>

#include "toolkit/lst/lst_int.h"

static MSG_ID otm__Fail(MSG_ID id) {
  return msg_Issue(0, id, MSG_ERROR);
}

OTM_TREE *otm_Create(int32_t flags, int32_t size, OTM_COMPARE compare, void *user) {
  (void)flags;
  if (size <= 0) {
    otm__Fail(OTM_BADSIZE);
    return nullptr;
  }
  if (!compare) {
    otm__Fail(OTM_NULL);
    return nullptr;
  }
  OTM_TREE *t = (OTM_TREE *)lst__Alloc(sizeof(OTM_TREE));
  if (!t) {
    otm__Fail(OTM_NOMEM);
    return nullptr;
  }
  t->size = size;
  t->compare = compare;
  t->user = user;
  return t;
}

/* Fix a node whose left side is two higher.  Returns 1 when the subtree
** got lower by the rotation (always after an insertion; after a removal
** unless the left child was balanced). */
static int otm__FixLeft(OTM_NODE **p) {
  OTM_NODE *a = *p, *b = a->left;
  if (b->balance <= 0) {
    int lower = b->balance != 0;
    a->left = b->right;
    b->right = a;
    if (lower) {
      a->balance = b->balance = 0;
    } else {
      a->balance = -1;
      b->balance = 1;
    }
    *p = b;
    return lower;
  }
  OTM_NODE *c = b->right;
  b->right = c->left;
  a->left = c->right;
  c->left = b;
  c->right = a;
  a->balance = c->balance == -1 ? 1 : 0;
  b->balance = c->balance == 1 ? -1 : 0;
  c->balance = 0;
  *p = c;
  return 1;
}

static int otm__FixRight(OTM_NODE **p) {
  OTM_NODE *a = *p, *b = a->right;
  if (b->balance >= 0) {
    int lower = b->balance != 0;
    a->right = b->left;
    b->left = a;
    if (lower) {
      a->balance = b->balance = 0;
    } else {
      a->balance = 1;
      b->balance = -1;
    }
    *p = b;
    return lower;
  }
  OTM_NODE *c = b->left;
  b->left = c->right;
  a->right = c->left;
  c->right = b;
  c->left = a;
  a->balance = c->balance == 1 ? -1 : 0;
  b->balance = c->balance == -1 ? 1 : 0;
  c->balance = 0;
  *p = c;
  return 1;
}

/* Recursive insertion; *grew tells the caller that the subtree got higher.
** Returns the node holding the key (found or new), null on no memory. */
static OTM_NODE *otm__Insert(OTM_TREE *t, OTM_NODE **p, const void *key, int *grew) {
  OTM_NODE *n = *p;
  if (!n) {
    n = (OTM_NODE *)lst__Alloc(sizeof(OTM_NODE));
    void *e = n ? lst__Alloc((size_t)t->size) : nullptr;
    if (!e) {
      free(n);
      return nullptr;
    }
    memcpy(e, key, (size_t)t->size);
    n->elem = e;
    *p = n;
    t->count++;
    *grew = 1;
    return n;
  }
  int c = t->compare(key, n->elem);
  if (c == 0) {
    *grew = 0;
    return n;
  }
  OTM_NODE *r;
  if (c < 0) {
    r = otm__Insert(t, &n->left, key, grew);
    if (r && *grew) {
      if (n->balance == 1) {
        n->balance = 0;
        *grew = 0;
      } else if (n->balance == 0) {
        n->balance = -1;
      } else {
        otm__FixLeft(p);
        *grew = 0;
      }
    }
  } else {
    r = otm__Insert(t, &n->right, key, grew);
    if (r && *grew) {
      if (n->balance == -1) {
        n->balance = 0;
        *grew = 0;
      } else if (n->balance == 0) {
        n->balance = 1;
      } else {
        otm__FixRight(p);
        *grew = 0;
      }
    }
  }
  return r;
}

void *otm_InsertFind(int32_t flags, OTM_TREE *tree, const void *key) {
  (void)flags;
  if (!tree || !key) {
    otm__Fail(OTM_NULL);
    return nullptr;
  }
  int grew = 0;
  OTM_NODE *n = otm__Insert(tree, &tree->root, key, &grew);
  if (!n) {
    otm__Fail(OTM_NOMEM);
    return nullptr;
  }
  tree->cursor = n;
  return n->elem;
}

void *otm_Find(int32_t flags, OTM_TREE *tree, const void *key) {
  if (!tree || !key) {
    otm__Fail(OTM_NULL);
    return nullptr;
  }
  OTM_NODE *n = tree->root;
  while (n) {
    int c = tree->compare(key, n->elem);
    if (c == 0) {
      tree->cursor = n;
      return n->elem;
    }
    n = c < 0 ? n->left : n->right;
  }
  if (!(flags & OTM_QUIET))
    otm__Fail(OTM_NOTFOUND);
  return nullptr;
}

/* The left subtree of *p got lower; returns 1 when *p got lower too. */
static int otm__LeftLower(OTM_NODE **p) {
  OTM_NODE *n = *p;
  if (n->balance == -1) {
    n->balance = 0;
    return 1;
  }
  if (n->balance == 0) {
    n->balance = 1;
    return 0;
  }
  return otm__FixRight(p);
}

static int otm__RightLower(OTM_NODE **p) {
  OTM_NODE *n = *p;
  if (n->balance == 1) {
    n->balance = 0;
    return 1;
  }
  if (n->balance == 0) {
    n->balance = -1;
    return 0;
  }
  return otm__FixLeft(p);
}

/* Unhook the rightmost node of *p; its element goes to *elem. */
static int otm__TakeMax(OTM_NODE **p, void **elem) {
  OTM_NODE *n = *p;
  if (n->right) {
    return otm__TakeMax(&n->right, elem) ? otm__RightLower(p) : 0;
  }
  *elem = n->elem;
  *p = n->left;
  free(n);
  return 1;
}

/* Returns -1 when absent, else 1 when the subtree got lower, 0 if not. */
static int otm__Remove(OTM_TREE *t, OTM_NODE **p, const void *key) {
  OTM_NODE *n = *p;
  if (!n)
    return -1;
  int c = t->compare(key, n->elem);
  if (c < 0) {
    int r = otm__Remove(t, &n->left, key);
    return r == 1 ? otm__LeftLower(p) : r;
  }
  if (c > 0) {
    int r = otm__Remove(t, &n->right, key);
    return r == 1 ? otm__RightLower(p) : r;
  }
  free(n->elem);
  if (!n->left || !n->right) {
    *p = n->left ? n->left : n->right;
    free(n);
    return 1;
  }
  return otm__TakeMax(&n->left, &n->elem) ? otm__LeftLower(p) : 0;
}

MSG_ID otm_Remove(int32_t flags, OTM_TREE *tree, const void *key) {
  (void)flags;
  if (!tree || !key)
    return otm__Fail(OTM_NULL);
  if (otm__Remove(tree, &tree->root, key) < 0)
    return otm__Fail(OTM_NOTFOUND);
  tree->count--;
  tree->cursor = nullptr;
  tree->walk = 0;
  tree->walk_next = nullptr;
  return 0;
}

/* Thread the nodes in walk order through their walk links; returns the
** last node threaded. */
static OTM_NODE *otm__Thread(OTM_NODE *n, OTM_NODE *prev, OTM_NODE **first, int desc) {
  if (!n)
    return prev;
  prev = otm__Thread(desc ? n->right : n->left, prev, first, desc);
  if (prev)
    prev->walk = n;
  else
    *first = n;
  n->walk = nullptr;
  return otm__Thread(desc ? n->left : n->right, n, first, desc);
}

void *otm_Next(int32_t flags, OTM_TREE *tree) {
  if (!tree)
    return nullptr;
  OTM_NODE *n;
  if (tree->walk == 0) {
    n = nullptr;
    otm__Thread(tree->root, nullptr, &n, (flags & OTM_DESCENDING) != 0);
  } else {
    n = tree->walk_next;
  }
  if (!n) {
    tree->walk = 0;
    tree->walk_next = nullptr;
    return nullptr;
  }
  tree->walk++;
  tree->walk_next = n->walk;
  tree->cursor = n;
  return n->elem;
}

static void otm__Free(OTM_NODE *n) {
  while (n) {
    otm__Free(n->left);
    OTM_NODE *r = n->right;
    free(n->elem);
    free(n);
    n = r;
  }
}

MSG_ID otm_Delete(int32_t flags, OTM_TREE *tree) {
  (void)flags;
  if (!tree)
    return 0;
  otm__Free(tree->root);
  free(tree);
  return 0;
}

int otm_CompareInt32(const void *key, const void *elem) {
  int32_t a, b;
  memcpy(&a, key, 4);
  memcpy(&b, elem, 4);
  return a < b ? -1 : a > b;
}

int otm_CompareUInt32(const void *key, const void *elem) {
  uint32_t a, b;
  memcpy(&a, key, 4);
  memcpy(&b, elem, 4);
  return a < b ? -1 : a > b;
}

int otm_CompareDouble(const void *key, const void *elem) {
  double a, b;
  memcpy(&a, key, sizeof a);
  memcpy(&b, elem, sizeof b);
  return a < b ? -1 : a > b;
}

int otm_CompareString(const void *key, const void *elem) {
  return strcmp((const char *)key, (const char *)elem);
}
