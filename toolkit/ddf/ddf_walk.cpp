/*
** ddf_walk.cpp -- the field walk: visits a record's fields in definition
** order, computes element counts from dimensions and count variables, runs
** let sequences, and (by mode) gives arrays kept outside the record their
** storage.  Also the defaults of ddf_StoreTypedValue.
*/
#include <cstring>

#include "toolkit/ddf/ddf_int.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

/* Count variables of the walk in progress, by -number; an outer walk's
** table comes back when a nested one ends.  Outside a walk every variable
** reads 0. */
static int32_t no_vars[DDF_MAXVARS + 1];
// Points at the table of the innermost walk. Index 0 is unused, since variables are numbered from
// 1.
static int32_t *vars = no_vars;
// Lets a visitor reach the pointer in the record through ddf_ArrayField, because for these arrays
// the walk passes it only the block.
static void *array_field;          /* block pointer of the current array */

static DDF_ARRAY_ALLOC array_alloc;
static DDF_ARRAY_REALLOC array_realloc;

void ddf_SetArrayAllocator(DDF_ARRAY_ALLOC alloc, DDF_ARRAY_REALLOC realloc) {
  array_alloc = alloc;
  array_realloc = realloc;
}

void *ddf_ArrayField(void) { return array_field; }

// Decodes what resolve encoded: zero and above is a constant, -k is variable k. Numbers beyond the
// table read as 0.
int32_t ddf__Operand(int16_t v) {
  if (v >= 0) return v;
  return -v <= DDF_MAXVARS ? vars[-v] : 0;
}

int32_t ddf__Apply(int op, int32_t a, int32_t b) {
  // Worked in 64 bits and then clamped, so 100000 * 100000 gives INT32_MAX instead of wrapping
  // round.
  int64_t r;
  switch (op) {
    case DDF_OP_VALUE: r = a; break;
    case DDF_OP_ADD: r = (int64_t)a + b; break;
    case DDF_OP_SUB: r = (int64_t)a - b; break;
    case DDF_OP_MUL: r = (int64_t)a * b; break;
    case DDF_OP_DIV: r = b ? (int64_t)a / b : 0; break;
    default: return 1;
  }
  if (r > INT32_MAX) return INT32_MAX;
  if (r < INT32_MIN) return INT32_MIN;
  return (int32_t)r;
}

static int32_t dimValue(const DDF_DIM &d) {
  return ddf__Apply(d.op, ddf__Operand(d.a), ddf__Operand(d.b));
}

static void *readPtr(const void *field) {
  void *p;
  memcpy(&p, field, sizeof p);
  return p;
}

static void writePtr(void *field, void *p) { memcpy(field, &p, sizeof p); }

bool ddf__InArrayBlock(const DDF_FIELD *fd) {
  // True only if the array bit is set and both the inline and the plain-block bits are clear.
  // Other flags, such as varsize, make no difference.
  return (fd->flags_b & (DDF_FB_ARRAY | DDF_FB_INLINE | DDF_FB_BLOCK)) == DDF_FB_ARRAY;
}

char *ddf__Elements(const DDF_FIELD *fd, void *block) {
  if (!block || !ddf__InArrayBlock(fd)) return (char *)block;
  // The head lies directly before the address the field holds, and head_size is measured from the
  // start of the head to the first element.
  const MDA_ARRAY_HEAD *h = (const MDA_ARRAY_HEAD *)((char *)block - sizeof(MDA_ARRAY_HEAD));
  return (char *)h + h->head_size;
}

char *ddf_FirstElement(const DDF_FIELD *fd, void *block) { return ddf__Elements(fd, block); }

int32_t ddf_ElementSize(const DDF_FIELD *fd) {
  if (fd->type == DDF_FSTRING) return fd->ndims ? fd->dims[fd->ndims - 1].a : 0;
  if (fd->type == DDF_STRUCT) return fd->value;
  if (fd->type >= DDF_NTYPES) return 0;
  return ddf_Types[fd->type].size;
}

/* Bytes of the block a field points to (0 without one). */
static uint32_t blockBytes(const DDF_FIELD *fd, const void *block) {
  uint32_t n = 0;
  if (block) mda_GetMemorySize(ddf__InArrayBlock(fd) ? 2 : MDA_MEMSIZE_PLAIN, block, &n);
  return n;
}

int32_t ddf_ElementCount(const DDF_FIELD *fd, const void *field) {
  int n = fd->ndims - (fd->type == DDF_FSTRING ? 1 : 0);
  if (n > DDF_MAXDIM) n = DDF_MAXDIM;
  if ((fd->flags_b & DDF_FB_INLINE) && n == 1) return fd->dims[0].a;
  if (fd->flags_b & DDF_FB_VARSIZE) {
    int32_t es = ddf_ElementSize(fd);
    // field is the address of the pointer inside the record, not the block, and it is needed only
    // for arrays sized by their block. 80 bytes of 8-byte elements give 10.
    if (!field || es <= 0) return 0;
    return (int32_t)(blockBytes(fd, readPtr(field)) / (uint32_t)es);
  }
  if (n < 1) return 1;
  int64_t count = 1;
  for (int i = 0; i < n; i++) {
    count *= dimValue(fd->dims[i]);
    // Tested after every factor, so the next 64-bit product cannot overflow. A negative result
    // within range is returned as it is, and callers treat anything below 1 as no elements.
    if (count > INT32_MAX || count < INT32_MIN) return count < 0 ? 0 : INT32_MAX;
  }
  return (int32_t)count;
}

MSG_ID ddf_Dimensions(const DDF_FIELD *fd, const void *block, int32_t extents[DDF_MAXDIM],
                      int *ndims) {
  int n = fd->ndims > DDF_MAXDIM ? DDF_MAXDIM : fd->ndims;
  int64_t inner = 1;
  for (int i = 0; i < n; i++) {
    extents[i] = dimValue(fd->dims[i]);
    if (i > 0) inner *= extents[i];
  }
  if ((fd->flags_b & DDF_FB_VARSIZE) && n > 0) {
    int32_t es = ddf_ElementSize(fd);
    // inner includes the string length, but so does the element size, so it is divided out once.
    if (fd->type == DDF_FSTRING) inner /= extents[n - 1] ? extents[n - 1] : 1;
    // The leading extent is what the block has room for. For doubles with an inner extent of 3, a
    // block of 240 bytes gives 240 / 3 / 8 = 10. Without a block it is 0.
    extents[0] = (block && inner > 0 && es > 0)
                     ? (int32_t)(blockBytes(fd, block) / (uint64_t)inner / (uint32_t)es)
                     : 0;
  }
  *ndims = n;
  return 0;
}

MSG_ID ddf_FindField(DTF dtf, const DDF_FIELD *array, const DDF_FIELD **out) {
  const DDF *d = ddf_GetCurrent();
  int ti = ddf_TypeIndex(d, dtf);
  const DDF_FIELD *f = ddf_FirstField(d, ti);
  *out = nullptr;
  // Looks only at the first operand of the first dimension. A constant there, or a variable
  // computed by a let, ends in DDF_FIELD_NOT_FOUND, since only count fields are compared.
  if (f && array && array->dims[0].a < 0)
    for (int i = 0; i < d->ent_fldcnts[ti]; i++)
      if (f[i].type == DDF_COUNT && f[i].dims[0].a == array->dims[0].a) {
        *out = &f[i];
        return 0;
      }
  return ddf__Issue(DDF_FIELD_NOT_FOUND);
}

MSG_ID ddf_StoreTypedValue(const DDF_FIELD *fd, void *el) {
  int16_t v = fd->value;
  switch (fd->type) {
    case DDF_SHORT: memcpy(el, &v, 2); break;
    case DDF_INT:
    case DDF_LONG: {
      // Widening keeps the sign, so a default of -1 stays -1 in the 32-bit field.
      int32_t w = v;
      memcpy(el, &w, 4);
      break;
    }
    case DDF_FLOAT:
    case DDF_DOUBLE: {
      /* The table of double constants is empty: only 0 is a default. */
      if (v != 0) return ddf__Issue(DDF_INVALID_ARG);
      if (fd->type == DDF_FLOAT) {
        float f = 0;
        memcpy(el, &f, sizeof f);
      } else {
        double g = 0;
        memcpy(el, &g, sizeof g);
      }
      break;
    }
    case DDF_CHAR: *(char *)el = (char)(v & 0xFF); break;
    // Only the first byte is cleared, which makes the string empty; the rest of the element keeps
    // its old contents.
    case DDF_FSTRING: *(char *)el = 0; break;
    case DDF_VSTRING: writePtr(el, nullptr); break;
    case DDF_PTR:
    case DDF_COUNT: memset(el, 0, 4); break;
    default: break;
  }
  return 0;
}

MSG_ID ddf_EvalLet(const DDF_LETOP *op, void *field) {
  int dest = 0;
  for (; op->op != DDF_OP_END; op++) {
    if (op->op < DDF_OP_ADD || op->op > DDF_OP_DIV || op->dest >= 0 || -op->dest > DDF_MAXVARS)
      return DDF_BAD_LET;
    // Each result goes back into the variable table at once, so the next operation can use it. The
    // record gets only the final value, and nothing is written to it if an operation is refused.
    vars[-op->dest] = ddf__Apply(op->op, ddf__Operand(op->a), ddf__Operand(op->b));
    dest = op->dest;
  }
  if (dest) {
    int32_t v = vars[-dest];
    memcpy(field, &v, 4);
  }
  return 0;
}

/* ---- The walk ------------------------------------------------------------ */

namespace {

struct Walk {
  int mode;
  void *record;
  DDF_VISITOR visit;
  const DDF *ddf;
  bool ended;          /* endent or derived met */
};

/* A visitor's answer: 0 go on; anything else but a skip ends the walk. */
inline bool stops(MSG_ID r) { return r != 0 && r != DDF_SKIP_SUBENT; }

/* Gives the array at field the storage its count asks for, by mode; the
** count handed on is what the storage holds. */
MSG_ID storage(Walk &w, const DDF_FIELD *fd, void *field, int32_t count, int32_t *usable) {
  int32_t es = ddf_ElementSize(fd);
  bool arr = ddf__InArrayBlock(fd);
  void *blk = readPtr(field);
  MSG_ID st = 0;
  // An array sized by its block takes its count from that block, so there is no separate count to
  // allocate for.
  if (w.mode && !(fd->flags_b & DDF_FB_VARSIZE) && es > 0) {
    int32_t ext[DDF_MAXDIM];
    int n;
    ddf_Dimensions(fd, nullptr, ext, &n);
    if (fd->type == DDF_FSTRING) n--;
    if (count < 1) {
      if ((w.mode & DDF_MODE_FREE) && blk) {
        st = mda_FreeSubMemory(arr ? MDA_SUBMEM_ARRAY : 0, w.record, blk);
        // The pointer is cleared along with the memory, so neither the record nor the code below
        // uses the freed block.
        writePtr(field, blk = nullptr);
      }
    } else if ((w.mode & DDF_MODE_REALLOC) && blk) {
      if (!arr)
        st = mda_ReallocMemory(0, w.record, blk, (uint32_t)((uint64_t)count * es), field);
      else if (array_realloc)
        st = array_realloc(0, w.record, blk, es, n, ext, (void **)field);
    } else {
      if ((w.mode & DDF_MODE_FREE) && blk) {
        st = mda_FreeSubMemory(arr ? MDA_SUBMEM_ARRAY : 0, w.record, blk);
        writePtr(field, blk = nullptr);
      }
      // Reached with no block, after freeing the old one, or without the realloc mode. A failed
      // free leaves st set and prevents the allocation.
      if (!st && (w.mode & DDF_MODE_ALLOC)) {
        if ((uint64_t)count * es > UINT32_MAX)
          st = ddf__Issue(DDF_INVALID_ARG);
        else if (!arr)
          st = mda_AllocMemory(0, w.record, (uint32_t)((uint64_t)count * es), field);
        else if (array_alloc)
          st = array_alloc(0, w.record, es, n, ext, (void **)field);
      }
    }
    if (st) return st;
  }
  blk = readPtr(field);
  // Whatever the mode, the visitor is told no more elements than the block holds. A count of 10
  // doubles over a block of 64 bytes becomes 8.
  uint32_t room = es > 0 ? blockBytes(fd, blk) / (uint32_t)es : 0;
  *usable = count < 0 ? 0 : ((uint32_t)count < room ? count : (int32_t)room);
  return 0;
}

MSG_ID walkRange(Walk &w, const DDF_FIELD *fd, const DDF_FIELD *stop, char **addr);

MSG_ID walkSubent(Walk &w, const DDF_FIELD *fd, char *addr) {
  const DDF *d = w.ddf;
  if (!d || fd->value < 0 || fd->value >= d->nsubent_tfis) return ddf__Issue(DDF_INVALID_ARG);
  const DDF_FIELD *first = ddf_FirstField(d, d->subent_tfis[fd->value]);
  if (!first) return ddf__Issue(DDF_INVALID_ARG);
  // Variables are numbered afresh in each type, so the sub-entity needs its own table; otherwise
  // its first count would overwrite the outer type's.
  int32_t own[DDF_MAXVARS + 1] = {0};
  int32_t *outer = vars;
  void *outer_field = array_field;
  vars = own;
  Walk inner = w;
  // The sub-entity's end marker sets ended on this copy only, so the outer walk continues after
  // it.
  inner.ended = false;
  char *a = addr;
  // Runs on a copy of the address; the caller moves on by the span of the sub-entity field.
  MSG_ID st = walkRange(inner, first, nullptr, &a);
  vars = outer;
  array_field = outer_field;
  return st;
}

/* One element of a structure or union at el: its members. */
MSG_ID walkMembers(Walk &w, const DDF_FIELD *fd, char *el) {
  const DDF_FIELD *end = fd + fd->span;
  if (!(fd->flags_b & DDF_FB_UNION)) {
    char *a = el;
    return walkRange(w, fd + 1, end, &a);
  }
  // The selector counts members from 0. If it matches none, no member is visited and the walk goes
  // on.
  int16_t sel;
  memcpy(&sel, el, 2);
  const DDF_FIELD *m = fd + 1;
  for (int k = 0; m < end; k++) {
    // A nested structure counts as one member, so its inner descriptors and its end are skipped
    // together.
    const DDF_FIELD *next = m->type == DDF_STRUCT ? m + m->span + 1 : m + 1;
    if (k == sel) {
      char *a = el + fd->member_offset;
      return walkRange(w, m, next, &a);
    }
    m = next;
  }
  return 0;
}

MSG_ID walkStruct(Walk &w, const DDF_FIELD *fd, char **addr) {
  bool is_union = fd->flags_b & DDF_FB_UNION;
  int start = is_union ? DDF_UNION : DDF_STRUCT;
  int finish = is_union ? DDF_ENDUNION : DDF_ENDSTRUCT;
  bool outside = (fd->flags_b & DDF_FB_ARRAY) && !(fd->flags_b & DDF_FB_INLINE);
  const DDF_FIELD *end = fd + fd->span;
  char *field = *addr;
  MSG_ID r;
  int32_t count = ddf_ElementCount(fd, field);
  if (outside) {
    array_field = field;
    if ((r = storage(w, fd, field, count, &count))) return r;
  }
  bool announced = false;
  if (count < 1) {
    // With no elements the visitor still gets a start call, with count 0 and a null address. It
    // may supply the count or the block at this point, which is why both are read again
    // afterwards.
    if (stops(r = w.visit(w.record, 0, start, nullptr, fd))) return r;
    announced = true;
    count = ddf_ElementCount(fd, field);
    if (outside) {
      uint32_t room = blockBytes(fd, readPtr(field)) / (uint32_t)(fd->value > 0 ? fd->value : 1);
      if ((uint32_t)count > room) count = (int32_t)room;
    }
  }
  int32_t size = fd->value;
  if (count < 1) {
    if (stops(r = w.visit(w.record, 0, finish, nullptr, fd))) return r;
    *addr += (outside ? (int)sizeof(void *) : 0) + fd->gap + end->end_gap;
    return 0;
  }
  // Read only now, because storage or the visitor may have replaced the block.
  char *base = outside ? ddf__Elements(fd, readPtr(field)) : field;
  for (int32_t k = 0; k < count; k++) {
    char *el = base + (int64_t)k * size;
    // The first element was already announced if the start call above was made, so it does not get
    // a second one.
    if (!(announced && k == 0) && stops(r = w.visit(w.record, 1, start, el, fd))) return r;
    if ((r = walkMembers(w, fd, el))) return r;
    if (stops(r = w.visit(w.record, 0, finish, nullptr, fd))) return r;
  }
  *addr += (outside ? (int64_t)sizeof(void *) : (int64_t)count * size) + fd->gap + end->end_gap;
  return 0;
}

MSG_ID walkRange(Walk &w, const DDF_FIELD *fd, const DDF_FIELD *stop, char **addr) {
  MSG_ID r;
  while (!w.ended && (!stop || fd < stop)) {
    const DDF_FIELD *next = fd + 1;
    switch (fd->type) {
      case DDF_ENDENT:
      case DDF_DERIVED:
        w.ended = true;
        // A derived marker is reported as the end of the entity too, and nothing after it is
        // visited.
        r = w.visit(w.record, 0, DDF_ENDENT, nullptr, fd);
        return stops(r) ? r : 0;
      case DDF_COUNT:
        // The visitor runs before the value is loaded, so a count it writes into the record
        // applies to the arrays that follow.
        if (stops(r = w.visit(w.record, 1, DDF_COUNT, *addr, fd))) return r;
        if (fd->dims[0].a < 0 && -fd->dims[0].a <= DDF_MAXVARS)
          memcpy(&vars[-fd->dims[0].a], *addr, 4);
        *addr += 4 + fd->gap;
        break;
      case DDF_LET: {
        const DDF *d = w.ddf;
        if (!d || fd->member_offset < 0 || fd->member_offset >= d->nopcodes)
          return ddf__Issue(DDF_INVALID_ARG);
        // Lets are computed and stored in the record without calling the visitor.
        if ((r = ddf_EvalLet(&d->opcodes[fd->member_offset], *addr))) return r;
        *addr += 4 + fd->gap;
        break;
      }
      case DDF_STRUCT:
        if ((r = walkStruct(w, fd, addr))) return r;
        next = fd + fd->span + 1;
        break;
      case DDF_SUBENT:
        r = w.visit(w.record, 1, DDF_SUBENT, *addr, fd);
        if (stops(r)) return r;
        // DDF_SKIP_SUBENT leaves out the members only; the address still moves past the whole
        // sub-entity.
        if (r != DDF_SKIP_SUBENT && (r = walkSubent(w, fd, *addr))) return r;
        *addr += fd->span + fd->gap;
        break;
      case DDF_METHOD:
      case DDF_UNION:
      case DDF_ENDUNION:
      case DDF_ENDSTRUCT:
        break;
      default: {
        if (fd->type < DDF_SHORT || fd->type > DDF_PTR) return ddf__Issue(DDF_INVALID_ARG);
        int32_t es = ddf_ElementSize(fd);
        if (!(fd->flags_b & DDF_FB_ARRAY)) {
          if (stops(r = w.visit(w.record, 1, fd->type, *addr, fd))) return r;
          *addr += es + fd->gap;
        } else if (fd->flags_b & DDF_FB_INLINE) {
          int32_t n = ddf_ElementCount(fd, *addr);
          if (stops(r = w.visit(w.record, n, fd->type, *addr, fd))) return r;
          *addr += (int64_t)n * es + fd->gap;
        } else {
          char *field = *addr;
          int32_t n = ddf_ElementCount(fd, field);
          array_field = field;
          if ((r = storage(w, fd, field, n, &n))) return r;
          // The pointer is read again because storage may have changed it. The visitor gets the
          // block itself, which is null with a count of 0 if there is none.
          if (stops(r = w.visit(w.record, n, fd->type, readPtr(field), fd))) return r;
          array_field = nullptr;
          *addr += sizeof(void *) + fd->gap;
        }
        break;
      }
    }
    fd = next;
  }
  return 0;
}

}  // namespace

MSG_ID ddf_VisitFields(int mode, void *record, void *first, const DDF_FIELD *fd,
                       DDF_VISITOR visitor) {
  if (!fd || !first || !visitor) return ddf__Issue(DDF_NULL_MEMPTR);
  int32_t own[DDF_MAXVARS + 1] = {0};
  int32_t *outer = vars;
  void *outer_field = array_field;
  // Saving and restoring both globals lets a visitor start another walk. They are restored on
  // errors too, since walkRange returns here in every case.
  vars = own;
  // Lets and sub-entities are looked up in the definition current at this moment, so fd has to
  // belong to it. The list must finish with an end or derived marker, as no other stop is given.
  Walk w{mode, record, visitor, ddf_GetCurrent(), false};
  char *a = (char *)first;
  MSG_ID st = walkRange(w, fd, nullptr, &a);
  vars = outer;
  array_field = outer_field;
  return st;
}

MSG_ID ddf_VisitType(int mode, const DDF *ddf, int type_index, void *record,
                     DDF_VISITOR visitor) {
  const DDF_FIELD *first = ddf_FirstField(ddf, type_index);
  if (!first || !record) return ddf__Issue(DDF_INVALID_ARG);
  // The walk takes its tables from the current definition, so ddf is made current for its duration
  // and the previous one is put back whatever the result.
  const DDF *prev = ddf_SetCurrent(ddf);
  MSG_ID st = ddf_VisitFields(mode, record, (char *)record + DDF_RECORD_HEADER, first, visitor);
  ddf_SetCurrent(prev);
  return st;
}
