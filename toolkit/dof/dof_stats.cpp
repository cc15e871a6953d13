/*
** dof_stats.cpp -- the statistics report printed at close.
*/
#include "toolkit/dof/dof_int.h"

// Prints a handle's counters without changing them: cache and transfer totals first, then, for
// files with managed space, a row for each class and a row of sums. dof_Close calls it before
// writing back dirty blocks, so those last writes are not in the figures. A share of nothing
// counts as 0, which makes an empty file 100% full.
static double dof__Percent(double part, double whole) {
  return whole > 0 ? 100.0 * part / whole : 0.0;
}

/* Entries of a class's table: the free-entry table of the last class,
** the stack of the others. */
static int64_t dof__TableEntries(const DOF_CLASS *c, int64_t *bytes) {
  // The size includes spare entries, so one free piece in a new tree table gives 32 entries. A
  // stack is measured by its capacity, for the same reason.
  if (!c->entries.empty()) {
    *bytes = (int64_t)(c->entries.size() * sizeof(DOF_ENTRY));
    return (int64_t)c->entries.size();
  }
  *bytes = (int64_t)(c->stack.capacity() * sizeof(uint32_t));
  return (int64_t)c->stack.capacity();
}

void dof__Report(const DOF_FILE *f, FILE *stream) {
  fprintf(stream, "Block file %s\n", f->name != nullptr ? f->name : "");
  fprintf(stream, "  cache: %d slots of %d bytes\n", (int)f->nslots,
          (int)f->block_size);
  fprintf(stream, "  pieces: %lld read, %lld written, %lld in all\n",
          (long long)f->piece_reads, (long long)f->piece_writes,
          (long long)(f->piece_reads + f->piece_writes));
  fprintf(stream, "  blocks: %lld read, %lld written, %lld in all\n",
          (long long)f->block_reads, (long long)f->block_writes,
          (long long)(f->block_reads + f->block_writes));
  fprintf(stream, "  lookups: %lld, hits %lld (%.1f%%), file %lld bytes\n",
          (long long)f->lookups, (long long)f->hits,
          dof__Percent((double)f->hits, (double)f->lookups),
          (long long)(f->nblocks * f->block_size));
  // The class table is made only with DOF_FREESPACE.
  if (!(f->flags & DOF_FREESPACE)) return;

  fprintf(stream, "  %5s %10s %10s %10s %6s %8s %8s %8s %10s\n", "class",
          "allocs", "frees", "avg size", "fill%", "entries", "in use", "free",
          "bytes");
  int64_t ta = 0, tf = 0, te = 0, tu = 0, tb = 0;
  double treq = 0, tfree = 0;
  for (int32_t i = 0; i <= f->nclass_1; i++) {
    const DOF_CLASS *c = &f->classes[i];
    double freebytes = 0;
    for (const auto &p : dof__TreeList(c)) freebytes += p.second + DOF_HEADER_SIZE;
    // A class uses either the tree or the stack, so the other adds nothing here. Headers count as
    // free space too.
    freebytes += (double)c->stack.size() * (c->size + DOF_HEADER_SIZE);
    int64_t bytes;
    int64_t entries = dof__TableEntries(c, &bytes);
    // Fill is measured against the whole file: 250 free bytes in 1000 give 75.0. "In use" counts
    // table entries that hold free pieces, not allocated pieces.
    fprintf(stream, "  %5u %10lld %10lld %10.1f %6.1f %8lld %8lld %8lld %10lld\n",
            (unsigned)c->size, (long long)c->allocs, (long long)c->frees,
            c->allocs > 0 ? c->requested / (double)c->allocs : 0.0,
            100.0 - dof__Percent(freebytes, (double)f->end), (long long)entries,
            (long long)c->nfree, (long long)(entries - c->nfree),
            (long long)bytes);
    ta += c->allocs;
    tf += c->frees;
    te += entries;
    tu += c->nfree;
    tb += bytes;
    // Bytes are summed so that the last row weights its average by requests: one of 10 bytes and
    // three of 50 give 40.0, not 30.0.
    treq += c->requested;
    tfree += freebytes;
  }
  fprintf(stream, "  %5s %10lld %10lld %10.1f %6.1f %8lld %8lld %8lld %10lld\n",
          "all", (long long)ta, (long long)tf, ta > 0 ? treq / (double)ta : 0.0,
          100.0 - dof__Percent(tfree, (double)f->end), (long long)te,
          (long long)tu, (long long)(te - tu), (long long)tb);
}
