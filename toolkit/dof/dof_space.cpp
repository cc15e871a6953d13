/*
** dof_space.cpp -- free-space management: pieces with headers, size
** classes, first fit in offset order, splitting and merging.
*/
#include <cstdint>
#include <new>
#include <utility>

#include "toolkit/dof/dof_int.h"

/* Managed files stay below this many bytes, so every offset fits the
** 32-bit header fields and 0xFFFFFFFF is never a piece. */
#define DOF_MAX_END 0xFFFFFFFEu

// Hands out and takes back stretches of a block file by 32-bit data offset, each with a header
// just before its data. dof_Alloc picks a class by size, then reuses a free piece or appends at
// f->end; dof_Free reads the header back from the file to learn the class and capacity. The free
// lists live only in the handle's memory and change only after the header write they depend on has
// succeeded. Without DOF_FREESPACE there are no headers, and space is only ever appended.
MSG_ID dof__ReadHeader(DOF_FILE *f, uint32_t hdr, DOF_HEADER *h) {
  unsigned char b[DOF_HEADER_SIZE];
  MSG_ID id = dof__Copy(DOF_READ, f, sizeof b, hdr, b);
  if (id != 0) return id;
  h->size = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 |
            (uint32_t)b[3] << 24;
  h->capacity = (uint32_t)b[4] | (uint32_t)b[5] << 8 | (uint32_t)b[6] << 16 |
                (uint32_t)b[7] << 24;
  h->cls = (uint16_t)(b[8] | b[9] << 8);
  return 0;
}

// Low byte first, whatever the host's byte order or struct padding, and in step with
// dof__ReadHeader: a size of 300 goes out as 44, 1, 0, 0.
MSG_ID dof__WriteHeader(DOF_FILE *f, uint32_t hdr, const DOF_HEADER *h) {
  unsigned char b[DOF_HEADER_SIZE] = {0};
  for (int i = 0; i < 4; i++) {
    b[i] = (unsigned char)(h->size >> (8 * i));
    b[4 + i] = (unsigned char)(h->capacity >> (8 * i));
  }
  b[8] = (unsigned char)h->cls;
  b[9] = (unsigned char)(h->cls >> 8);
  return dof__Copy(DOF_WRITE, f, sizeof b, hdr, b);
}

/* Appends a piece of the given capacity at the end of data. */
static MSG_ID dof__Append(DOF_FILE *f, uint32_t size, uint32_t capacity,
                          uint16_t cls, uint32_t *offset) {
  // f->end is 64 bits wide, so the sum cannot wrap before it is compared.
  if (f->end + DOF_HEADER_SIZE + capacity > DOF_MAX_END)
    return dof__Post(f, DOF_BAD_SIZE);
  DOF_HEADER h = {size, capacity, cls};
  MSG_ID id = dof__WriteHeader(f, (uint32_t)f->end, &h);
  if (id != 0) return id;
  *offset = (uint32_t)f->end + DOF_HEADER_SIZE;
  // The end moves only once the header is written; after a failed write the next append starts at
  // the same place.
  f->end += DOF_HEADER_SIZE + (uint64_t)capacity;
  return 0;
}

/* Takes free entry e of the last class for size bytes: split when more
** than DOF_SPLIT_MIN bytes would stay free, else whole. */
static MSG_ID dof__Take(DOF_FILE *f, int32_t e, uint32_t size, uint16_t cls,
                        uint32_t *offset) {
  DOF_CLASS *c = f->last;
  uint32_t hdr = c->entries[(size_t)e].hdr, cap = c->entries[(size_t)e].cap;
  // The caller found e by first fit, so cap is at least size and the difference cannot wrap.
  bool split = cap - size > DOF_SPLIT_MIN;
  DOF_HEADER h = {size, split ? size : cap, cls};
  MSG_ID id = dof__WriteHeader(f, hdr, &h);
  if (id != 0) return id;
  if (split) {
    // The entry is reused for the tail, which lies inside the old piece and so keeps its place in
    // offset order; nfree stays the same. With hdr 0, cap 1000 and size 100, the tail's header is
    // at 100 + DOF_HEADER_SIZE and its capacity is 900 - DOF_HEADER_SIZE.
    dof__TreeMove(c, e, hdr + DOF_HEADER_SIZE + size,
                  cap - size - DOF_HEADER_SIZE);
  } else {
    dof__TreeErase(c, hdr);
    c->nfree--;
  }
  *offset = hdr + DOF_HEADER_SIZE;
  return 0;
}

MSG_ID dof_Alloc(DOF_FILE *f, uint32_t size, uint32_t *offset) {
  *offset = DOF_NO_OFFSET;
  if (size == 0) return dof__Post(f, DOF_BAD_SIZE);
  if (!(f->flags & DOF_FREESPACE)) {
    if (f->end + size > DOF_MAX_END) return dof__Post(f, DOF_BAD_SIZE);
    *offset = (uint32_t)f->end;
    f->end += size;
    return 0;
  }
  // Takes the first class strictly larger than the request, or else the last. With sizes {16, 64,
  // 256}, a request of 15 goes to class 0 and one of 16 to class 1.
  int32_t k = 0;
  while (k < f->nclass_1 && f->classes[k].size <= size) k++;
  DOF_CLASS *c = &f->classes[k];
  c->allocs++;
  c->requested += (float)size;

  if (c == f->last) {
    int32_t e = dof__TreeFirstFit(c, size);
    // If the header write fails, dof__Take has left the tree alone, and the request falls through
    // to an append.
    if (e >= 0 && dof__Take(f, e, size, (uint16_t)k, offset) == 0) return 0;
    return dof__Append(f, size, size, (uint16_t)k, offset);
  }
  if (!c->stack.empty()) {
    // Pieces of these classes have the full class size as capacity, so the top one fits without a
    // search.
    uint32_t hdr = c->stack.back();
    DOF_HEADER h = {size, c->size, (uint16_t)k};
    MSG_ID id = dof__WriteHeader(f, hdr, &h);
    if (id != 0) return id;
    c->stack.pop_back();
    c->nfree--;
    *offset = hdr + DOF_HEADER_SIZE;
    return 0;
  }
  return dof__Append(f, size, c->size, (uint16_t)k, offset);
}

/* Reads and checks the header of the piece at data offset. */
static MSG_ID dof__CheckedHeader(DOF_FILE *f, uint32_t offset, DOF_HEADER *h) {
  // An offset below DOF_HEADER_SIZE would wrap in the subtraction that finds the header.
  if (!(f->flags & DOF_FREESPACE) || offset < DOF_HEADER_SIZE ||
      offset >= f->end)
    return dof__Post(f, DOF_BAD_OFFSET);
  MSG_ID id = dof__ReadHeader(f, offset - DOF_HEADER_SIZE, h);
  if (id != 0) return id;
  // dof_Free indexes the class table with cls, so it must be in range before this returns 0.
  if (h->cls > f->nclass_1 || h->size == 0 || h->capacity < h->size ||
      (uint64_t)offset + h->capacity > f->end)
    return dof__Post(f, DOF_BAD_OFFSET);
  return 0;
}

MSG_ID dof_PieceSize(DOF_FILE *f, uint32_t offset, uint32_t *size) {
  DOF_HEADER h;
  *size = 0;
  MSG_ID id = dof__CheckedHeader(f, offset, &h);
  if (id == 0) *size = h.size;
  return id;
}

/* Frees a piece of the last class, merging it with free neighbours. */
static MSG_ID dof__FreeLast(DOF_FILE *f, uint32_t hdr, uint32_t cap) {
  DOF_CLASS *c = f->last;
  uint64_t stop = (uint64_t)hdr + DOF_HEADER_SIZE + cap;
  // Searching below hdr + 1 lets prev be an entry at hdr itself, which is how a second free of the
  // same piece shows up.
  int32_t prev = dof__TreeBefore(c, hdr + 1), next = dof__TreeAfter(c, hdr);
  uint64_t prev_end = 0;
  if (prev >= 0) {
    const DOF_ENTRY &p = c->entries[(size_t)prev];
    prev_end = (uint64_t)p.hdr + DOF_HEADER_SIZE + p.cap;
  }
  /* Inside or overlapping a free piece: freed already, or no piece at all. */
  if ((prev >= 0 && prev_end > hdr) ||
      (next >= 0 && c->entries[(size_t)next].hdr < stop))
    return dof__Post(f, DOF_BAD_OFFSET);

  c->frees++;
  if (prev >= 0 && prev_end == hdr) {
    const DOF_ENTRY &p = c->entries[(size_t)prev];
    uint64_t grown = (uint64_t)p.cap + cap + DOF_HEADER_SIZE;
    // The piece closes the gap between two free ones: prev takes in all three and next's entry
    // goes, so there is one free piece fewer.
    if (next >= 0 && c->entries[(size_t)next].hdr == stop) {
      grown += c->entries[(size_t)next].cap + DOF_HEADER_SIZE;
      dof__TreeErase(c, c->entries[(size_t)next].hdr);
      c->nfree--;
    }
    dof__TreeMove(c, prev, c->entries[(size_t)prev].hdr, (uint32_t)grown);
    return 0;
  }
  if (next >= 0 && c->entries[(size_t)next].hdr == stop) {
    // The entry's header moves down to hdr; prev ends before that, so the order holds.
    dof__TreeMove(c, next, hdr,
                  c->entries[(size_t)next].cap + cap + DOF_HEADER_SIZE);
    return 0;
  }
  if (dof__TreeInsert(c, hdr, cap) != 0) {
    c->frees--;
    return dof__Post(f, DOF_REALLOC_ERR);
  }
  c->nfree++;
  return 0;
}

MSG_ID dof_Free(DOF_FILE *f, uint32_t offset) {
  if (offset >= f->end) return dof__Post(f, DOF_BAD_OFFSET);
  if (!(f->flags & DOF_FREESPACE)) return 0;
  DOF_HEADER h;
  MSG_ID id = dof__CheckedHeader(f, offset, &h);
  if (id != 0) return id;
  uint32_t hdr = offset - DOF_HEADER_SIZE;
  DOF_CLASS *c = &f->classes[h.cls];
  if (c == f->last) return dof__FreeLast(f, hdr, h.capacity);

  // Freeing leaves the header in the file unchanged, so a second free passes the header checks and
  // only this search finds it.
  for (uint32_t o : c->stack)
    if (o == hdr) return dof__Post(f, DOF_BAD_OFFSET);
  try {
    c->stack.push_back(hdr);
  } catch (const std::bad_alloc &) {
    return dof__Post(f, DOF_REALLOC_ERR);
  }
  c->frees++;
  c->nfree++;
  return 0;
}
