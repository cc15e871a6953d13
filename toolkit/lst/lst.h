/*
** lst.h -- the toolkit's containers and byte helpers.
**
**   otm_  balanced (AVL) trees of fixed-size elements in the order of a
**         compare function: counts, handlers, names, indexes.
**   olm_  doubly linked lists of fixed-size elements with a current
**         element, a walk and a free chain of nodes allocated in blocks;
**         list stacks on top of them.
**   mem_  byte moves and fills.
**
** Both containers copy the caller's element into memory they own and hand
** out the address of their copy; it stays valid until the element is
** removed or the container deleted.  Failing calls issue their message at
** level ERROR (sets OTM, OLM and list stacks, registered by otm_Init and
** olm_Init) and return null or the id.
*/
#ifndef ZV_TOOLKIT_LST_LST_H
#define ZV_TOOLKIT_LST_LST_H

#include <cstdint>

#include "toolkit/msg/msg.h"

/* Message ids. */
#define OLM_NOMEM      MSGSET_ID(MSGSET_OLM, 1)   /* class EXC_MEMORY */
#define OLM_BADCREATE  MSGSET_ID(MSGSET_OLM, 2)
#define OLM_NULL       MSGSET_ID(MSGSET_OLM, 3)   /* null list, walk lost */
#define OLM_RANGE      MSGSET_ID(MSGSET_OLM, 4)
#define OTM_NOMEM      MSGSET_ID(MSGSET_OTM, 1)   /* class EXC_MEMORY */
#define OTM_BADSIZE    MSGSET_ID(MSGSET_OTM, 2)
#define OTM_NULL       MSGSET_ID(MSGSET_OTM, 3)   /* null argument, walk lost */
#define OTM_NOTFOUND   MSGSET_ID(MSGSET_OTM, 6)
#define LSK_INCOMPLETE MSGSET_ID(MSGSET_LSK, 1)
#define LSK_NOMEM      MSGSET_ID(MSGSET_LSK, 2)   /* class EXC_MEMORY */
#define LSK_BADSIZE    MSGSET_ID(MSGSET_LSK, 3)

/* ---- Ordered trees ----------------------------------------------------- */

#define OTM_QUIET       0x1   /* otm_Find: no message when absent */
#define OTM_DESCENDING  0x4   /* otm_Next: walk from the largest */

/* (key element, tree element) -> negative, 0 or positive. */
typedef int (*OTM_COMPARE)(const void *key, const void *elem);

typedef struct OTM_NODE OTM_NODE;
typedef struct OTM_TREE {
  OTM_NODE *root;
  OTM_NODE *cursor;     /* last node found, inserted or walked to */
  int32_t size;         /* element size in bytes */
  int32_t count;
  OTM_COMPARE compare;
  int32_t walk;         /* 0: no walk in progress */
  OTM_NODE *walk_next;  /* next node of the walk in progress */
  void *user;
} OTM_TREE;

MSG_ID otm_Init(void);  /* registers set OTM */
OTM_TREE *otm_Create(int32_t flags, int32_t size, OTM_COMPARE compare, void *user);
void *otm_InsertFind(int32_t flags, OTM_TREE *tree, const void *key);
void *otm_Find(int32_t flags, OTM_TREE *tree, const void *key);
MSG_ID otm_Remove(int32_t flags, OTM_TREE *tree, const void *key);
void *otm_Next(int32_t flags, OTM_TREE *tree);
MSG_ID otm_Delete(int32_t flags, OTM_TREE *tree);

/* Compare functions on the elements' first field. */
int otm_CompareInt32(const void *key, const void *elem);
int otm_CompareUInt32(const void *key, const void *elem);
int otm_CompareDouble(const void *key, const void *elem);
int otm_CompareString(const void *key, const void *elem);  /* char[] field */

/* ---- Ordered lists ----------------------------------------------------- */

/* Positions. */
#define OLM_FIRST    (-1)
#define OLM_LAST     (-2)
#define OLM_CURRENT  0      /* n >= 1: the n-th element */

typedef struct OLM_NODE OLM_NODE;
typedef struct OLM_BLOCK OLM_BLOCK;
typedef struct OLM_LIST {
  OLM_BLOCK *blocks;
  OLM_NODE *first;
  OLM_NODE *last;
  OLM_NODE *free;
  OLM_NODE *current;
  int32_t size;         /* element size */
  int32_t grow;         /* nodes per block */
  int32_t node_size;
  int32_t count;
  int32_t walk;         /* 0: no walk in progress */
  void *user;
} OLM_LIST;

/* A list stack's description: the list keeps a copy as its user data. */
typedef struct OLM_STACKDESC {
  int32_t reserved;     /* not read */
  int32_t size;         /* element size, non-zero */
  int32_t depth;        /* must be non-zero */
  const void *first;    /* the first element */
} OLM_STACKDESC;

MSG_ID olm_Init(void);  /* registers sets OLM and list stacks */
OLM_LIST *olm_Create(int32_t flags, int32_t size, int32_t grow, void *user);
void *olm_Add(int32_t flags, OLM_LIST *list, int32_t position, const void *elem);
void *olm_GetAt(int32_t flags, OLM_LIST *list, int32_t position);
void *olm_Next(int32_t flags, OLM_LIST *list);
MSG_ID olm_RemoveAt(int32_t flags, OLM_LIST *list, int32_t position);
MSG_ID olm_Clear(int32_t flags, OLM_LIST *list);
MSG_ID olm_Delete(int32_t flags, OLM_LIST *list);
OLM_LIST *olm_CreateStack(int32_t flags, const OLM_STACKDESC *desc);
MSG_ID olm_DeleteStack(int32_t flags, OLM_LIST *list);

/* ---- Memory helpers ---------------------------------------------------- */

/* count >= 0 copies forward; count < 0 copies -count bytes backward (last
** byte first), which is the safe way when dst lies above src. */
void mem_Move(int64_t count, const void *src, void *dst);
void mem_Fill(int64_t count, int byte, void *dst);

#endif
