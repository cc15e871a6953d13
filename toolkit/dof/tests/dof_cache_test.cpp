/*
** dof_cache_test.cpp -- the block cache: growth, weights and eviction,
** write-back, partial blocks, read-only files.
*/
#include <fcntl.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>

#include "dof_fixture.h"
#include "toolkit/tk/tk.h"

TEST_F(DofTest, LookupPastEndAddsZeroBlocks) {
  DOF_FILE *f;
  ASSERT_EQ(dof_Open(0, Path("grow").c_str(), 4, 256, &f), 0);
  DOF_SLOT *s;
  ASSERT_EQ(dof_GetBlock(f, 5, &s), 0);
  /* The blocks before it are written as zeros; it is held, dirty, and
  ** written once when its slot goes (here at the close). */
  EXPECT_EQ(f->nblocks, 6);
  EXPECT_EQ(f->block_writes, 5);
  EXPECT_EQ(f->block_reads, 0);
  EXPECT_EQ(s->block, 5);
  EXPECT_EQ(s->dirty, 1);
  EXPECT_EQ(FileSize(Path("grow")), 5 * 256);
  ASSERT_EQ(dof_Close(0, f), 0);
  EXPECT_EQ(FileSize(Path("grow")), 6 * 256);
  std::vector<unsigned char> bytes = FileBytes(Path("grow"));
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 6 * 256);
}

TEST_F(DofTest, OneSlotRereadsAndWritesBackOnEverySwitch) {
  DOF_FILE *f;
  ASSERT_EQ(dof_Open(0, Path("one").c_str(), 1, 64, &f), 0);
  unsigned char a = 'a', b = 'b';
  ASSERT_EQ(dof_Transfer(DOF_WRITE, f, 1, 0, &a), 0);    /* block 0 added */
  ASSERT_EQ(dof_Transfer(DOF_WRITE, f, 1, 64, &b), 0);   /* evicts 0, adds 1 */
  EXPECT_EQ(f->block_writes, 1);  /* two added in the cache, one written back */
  EXPECT_EQ(f->block_reads, 0);
  for (int i = 0; i < 4; i++) {
    unsigned char c = 0;
    int64_t reads = f->block_reads, writes = f->block_writes;
    uint64_t off = (i % 2 == 0) ? 0 : 64;
    ASSERT_EQ(dof_Transfer(DOF_READ, f, 1, off, &c), 0);
    EXPECT_EQ(c, i % 2 == 0 ? 'a' : 'b');
    EXPECT_EQ(f->block_reads, reads + 1);
    /* only the first switch finds the slot dirty */
    EXPECT_EQ(f->block_writes, writes + (i == 0 ? 1 : 0));
  }
  EXPECT_EQ(f->hits, 0);
  ASSERT_EQ(dof_Close(0, f), 0);
  std::vector<unsigned char> bytes = FileBytes(Path("one"));
  ASSERT_EQ(bytes.size(), 128u);
  EXPECT_EQ(bytes[0], 'a');
  EXPECT_EQ(bytes[64], 'b');
}

TEST_F(DofTest, WeightsKeepTheBusyBlock) {
  /* Block 0 is used between every other lookup; three slots never evict
  ** it while blocks 1..20 stream through the other two. */
  DOF_FILE *f;
  ASSERT_EQ(dof_Open(0, Path("w").c_str(), 3, 32, &f), 0);
  DOF_SLOT *s;
  ASSERT_EQ(dof_GetBlock(f, 0, &s), 0);
  for (int b = 1; b <= 20; b++) {
    ASSERT_EQ(dof_GetBlock(f, b, &s), 0);
    ASSERT_EQ(dof_GetBlock(f, 0, &s), 0);
  }
  EXPECT_EQ(f->hits, 20);
  EXPECT_EQ(f->lookups, 41);
  ASSERT_EQ(dof_Close(0, f), 0);
}

TEST_F(DofTest, HitRaisesWeightAndWeightsHalveEverySixteenLookups) {
  DOF_FILE *f;
  ASSERT_EQ(dof_Open(0, Path("h").c_str(), 2, 32, &f), 0);
  DOF_SLOT *s;
  ASSERT_EQ(dof_GetBlock(f, 0, &s), 0);
  EXPECT_EQ(s->weight, 128);
  ASSERT_EQ(dof_GetBlock(f, 0, &s), 0);
  EXPECT_EQ(s->weight, 256);
  EXPECT_EQ(s->stamp, 2);
  for (int i = 3; i < 16; i++) ASSERT_EQ(dof_GetBlock(f, 1, &s), 0);
  EXPECT_EQ(f->slots[0].weight, 256);
  ASSERT_EQ(dof_GetBlock(f, 1, &s), 0);  /* the 16th lookup halves first */
  EXPECT_EQ(f->slots[0].weight, 128);
  ASSERT_EQ(dof_Close(0, f), 0);
}

TEST_F(DofTest, TransferAcrossManyBlocksReachesTheFile) {
  DOF_FILE *f;
  ASSERT_EQ(dof_Open(0, Path("seq").c_str(), 2, 64, &f), 0);
  std::vector<unsigned char> data(64 * 8);
  for (size_t i = 0; i < data.size(); i++) data[i] = (unsigned char)(i * 7);
  ASSERT_EQ(dof_Transfer(DOF_WRITE, f, data.size(), 0, data.data()), 0);
  ASSERT_EQ(dof_Close(0, f), 0);
  EXPECT_EQ(FileBytes(Path("seq")), data);
}

TEST_F(DofTest, ExistingFileKeepsItsPartialLastBlock) {
  {
    std::ofstream out(Path("part"), std::ios::binary);
    out << "0123456789";  /* ten bytes, blocks of eight */
  }
  DOF_FILE *f;
  ASSERT_EQ(dof_Open(DOF_EXISTING, Path("part").c_str(), 2, 8, &f), 0);
  EXPECT_EQ(f->end, 10u);
  EXPECT_EQ(f->nblocks, 2);
  char buf[3] = {0};
  ASSERT_EQ(dof_Transfer(DOF_READ, f, 2, 8, buf), 0);
  EXPECT_STREQ(buf, "89");
  ASSERT_EQ(dof_Transfer(DOF_WRITE, f, 1, 20, (void *)"x"), 0);
  ASSERT_EQ(dof_Close(0, f), 0);
  std::vector<unsigned char> bytes = FileBytes(Path("part"));
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 10), "0123456789");
  EXPECT_EQ(bytes[20], 'x');
}

TEST_F(DofTest, ReadOnlyFileReadsAndWritesNothingAtClose) {
  {
    std::ofstream out(Path("ro"), std::ios::binary);
    out << std::string(32, 'r');
  }
  DOF_FILE *f;
  ASSERT_EQ(dof_Open(DOF_READONLY, Path("ro").c_str(), 2, 16, &f), 0);
  char c = 0;
  ASSERT_EQ(dof_Transfer(DOF_READ, f, 1, 17, &c), 0);
  EXPECT_EQ(c, 'r');
  ASSERT_EQ(dof_Transfer(DOF_WRITE, f, 1, 0, (void *)"w"), 0);  /* cached only */
  ASSERT_EQ(dof_Close(0, f), 0);
  EXPECT_EQ(FileBytes(Path("ro")), std::vector<unsigned char>(32, 'r'));
}

TEST_F(DofTest, FailuresAreReportedByTheirMessages) {
  DOF_FILE *f = nullptr;
  EXPECT_EQ(dof_Open(DOF_EXISTING, Path("missing").c_str(), 0, 0, &f),
            DOF_OPEN_ERR);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(dof_Open(0, Path("no/such/dir").c_str(), 0, 0, &f), DOF_OPEN_ERR);

  {
    std::ofstream out(Path("ro2"), std::ios::binary);
    out << std::string(16, 'r');
  }
  /* Extending a read-only file cannot work: WRITE_ERR, handle usable. */
  ASSERT_EQ(dof_Open(DOF_READONLY, Path("ro2").c_str(), 1, 16, &f), 0);
  DOF_SLOT *s;
  EXPECT_EQ(dof_GetBlock(f, 3, &s), DOF_WRITE_ERR);
  EXPECT_EQ(dof_GetBlock(f, -1, &s), DOF_BAD_OFFSET);
  EXPECT_EQ(dof_Write(f, nullptr), DOF_BAD_SLOT);
  char c;
  EXPECT_EQ(dof_Transfer(DOF_READ, f, 1, 0, &c), 0);
  EXPECT_EQ(c, 'r');
  ASSERT_EQ(dof_Close(0, f), 0);

  /* A directory opens read-only but cannot be read: the result of read
  ** says so, whatever errno held before. */
  ASSERT_EQ(dof_Open(DOF_READONLY, dir.c_str(), 1, 16, &f), 0);
  f->nblocks = 1;
  errno = 0;
  EXPECT_EQ(dof_Transfer(DOF_READ, f, 1, 0, &c), DOF_READ_ERR);
  EXPECT_EQ(msg_LastStatus.id, DOF_READ_ERR);
  ASSERT_EQ(dof_Close(0, f), 0);
}

// A block that cannot be written (here past a file-size limit, as on a
// full disk) is told with the file's full path and the system's reason,
// before WRITE_ERR itself, whose handler may end the run.
TEST_F(DofTest, AFailedWriteNamesTheFileAndTheSystemsReason) {
  ASSERT_EQ(tk_Init(), 0);
  DOF_FILE *f = nullptr;
  ASSERT_EQ(dof_Open(0, Path("limited").c_str(), 1, 4096, &f), 0);
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*was)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = {4096, old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  testing::internal::CaptureStderr();
  DOF_SLOT *s = nullptr;
  const MSG_ID got = dof_GetBlock(f, 3, &s);   /* blocks 0 to 2 added as zeros */
  const std::string err = testing::internal::GetCapturedStderr();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, was);
  EXPECT_EQ(got, DOF_WRITE_ERR);
  EXPECT_EQ(msg_LastStatus.id, DOF_WRITE_ERR);
  std::string flat = err;
  for (char &c : flat) c = c == '\n' ? ' ' : c;
  EXPECT_NE(flat.find(Path("limited") + ": " + strerror(EFBIG) + "."), std::string::npos) << err;
  msg_DiscardPending();
  ASSERT_EQ(dof_Close(0, f), 0);
}

TEST_F(DofTest, DefaultsForSlotsAndBlockSize) {
  DOF_FILE *f;
  ASSERT_EQ(dof_Open(0, Path("d").c_str(), 0, -5, &f), 0);
  EXPECT_EQ(f->nslots, 16);
  EXPECT_EQ(f->block_size, 4096);
  EXPECT_EQ(f->end, 0u);
  EXPECT_EQ(f->nblocks, 0);
  ASSERT_EQ(dof_Close(0, f), 0);
}

TEST_F(DofTest, StatisticsReportNamesTheFileAndItsCounts) {
  DOF_FILE *f;
  ASSERT_EQ(dof_Open(DOF_FREESPACE, Path("st").c_str(), 2, 64, &f), 0);
  uint32_t off;
  ASSERT_EQ(dof_Alloc(f, 40, &off), 0);
  ASSERT_EQ(dof_Free(f, off), 0);
  char *buf = nullptr;
  size_t len = 0;
  FILE *mem = open_memstream(&buf, &len);
  dof__Report(f, mem);
  fclose(mem);
  std::string text(buf, len);
  free(buf);
  EXPECT_NE(text.find(Path("st")), std::string::npos);
  EXPECT_NE(text.find("cache: 2 slots of 64 bytes"), std::string::npos);
  EXPECT_NE(text.find("lookups: 2, hits 1 (50.0%)"), std::string::npos);
  EXPECT_NE(text.find("  all          1          1       40.0"), std::string::npos)
      << text;
  ASSERT_EQ(dof_Close(0, f), 0);
}

TEST_F(DofTest, FailedWriteBackAtCloseKeepsTheHandle) {
  /* The descriptor is swapped for a read-only one after the block became
  ** dirty: the write-back fails, close says so and keeps the handle, whose
  ** block is still dirty. */
  {
    std::ofstream out(Path("wb"), std::ios::binary);
    out << std::string(64, 'o');
  }
  DOF_FILE *f;
  ASSERT_EQ(dof_Open(DOF_EXISTING, Path("wb").c_str(), 1, 64, &f), 0);
  ASSERT_EQ(dof_Transfer(DOF_WRITE, f, 1, 0, (void *)"x"), 0);
  int ro = open(Path("wb").c_str(), O_RDONLY);
  ASSERT_GE(ro, 0);
  ASSERT_EQ(dup2(ro, f->fd), f->fd);
  close(ro);
  EXPECT_EQ(dof_Close(0, f), DOF_WRITE_ERR);
  EXPECT_EQ(f->slots[0].dirty, 1);
  f->slots[0].dirty = 0;  /* give up the data */
  EXPECT_EQ(dof_Close(0, f), 0);
  EXPECT_EQ(FileBytes(Path("wb")), std::vector<unsigned char>(64, 'o'));
}

TEST_F(DofTest, StatisticsReportIsPrintedAtCloseWhenAsked) {
  for (int32_t flags : {DOF_FREESPACE, DOF_FREESPACE | DOF_STATS}) {
    DOF_FILE *f;
    ASSERT_EQ(dof_Open(flags, Path("rep").c_str(), 2, 64, &f), 0);
    uint32_t off;
    ASSERT_EQ(dof_Alloc(f, 10, &off), 0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(dof_Close(0, f), 0);
    std::string out = testing::internal::GetCapturedStdout();
    if (flags & DOF_STATS) {
      EXPECT_EQ(out.rfind("Block file " + Path("rep") + "\n", 0), 0u) << out;
      EXPECT_NE(out.find("class"), std::string::npos);
    } else {
      EXPECT_EQ(out, "");
    }
  }
}

/* The cache as a plain model: every lookup scans the slots, halves every
** weight every 16 lookups and chooses the victim in one pass over all
** slots.  The real cache, which finds blocks through an index, halves only
** the weighted slots and skips runs of weight-0 slots in its victim pass,
** must choose the same slot at every step, keep the same weights and
** stamps and count the same reads, writes and hits. */
namespace {
struct ModelSlot {
  int64_t block = -1, stamp = 0;
  int32_t weight = 0, dirty = 0;
};

struct CacheModel {
  std::vector<ModelSlot> slots;
  int64_t access = 0, nblocks = 0, reads = 0, writes = 0, hits = 0;

  explicit CacheModel(int32_t n) : slots((size_t)n) {}

  size_t Lookup(int64_t block) {
    access++;
    if (access % 16 == 0)
      for (ModelSlot &s : slots) s.weight /= 2;
    if (block < nblocks)
      for (size_t i = 0; i < slots.size(); i++)
        if (slots[i].block == block) {
          slots[i].weight += 128;
          slots[i].stamp = access;
          hits++;
          return i;
        }
    size_t v = 0;
    int32_t wbound = 32767;
    int64_t abound = 0;
    for (size_t i = 0; i < slots.size(); i++) {
      int64_t age = access - slots[i].stamp;
      if (slots[i].weight <= wbound && age > abound) {
        v = i;
        wbound = slots[i].weight;
        abound = age;
      }
    }
    if (slots[v].dirty) writes++;
    int32_t grown = block >= nblocks;
    if (!grown) {
      reads++;
    } else {
      writes += block - nblocks;   /* the one asked for is held dirty */
      nblocks = block + 1;
    }
    slots[v] = {block, access, 128, grown};
    return v;
  }
};
}  // namespace

/* Runs the lookups of blocks through a cache of n slots and the model
** side by side; every tenth lookup marks its block dirty.  The slots'
** blocks at the end in held, when given. */
static void LookupsAgree(int32_t n, const std::vector<int64_t> &blocks,
                         std::vector<int64_t> *held = nullptr) {
  DOF_FILE *f;
  ASSERT_EQ(dof_Open(DOF_TEMP, nullptr, n, 16, &f), 0);
  CacheModel model(n);
  for (size_t step = 0; step < blocks.size(); step++) {
    DOF_SLOT *s;
    ASSERT_EQ(dof_GetBlock(f, blocks[step], &s), 0);
    size_t expect = model.Lookup(blocks[step]);
    ASSERT_EQ(s - f->slots, (ptrdiff_t)expect) << "step " << step;
    if (step % 10 == 3) {
      s->dirty = 1;
      model.slots[expect].dirty = 1;
    }
  }
  EXPECT_EQ(f->hits, model.hits);
  EXPECT_EQ(f->block_reads, model.reads);
  EXPECT_EQ(f->block_writes, model.writes);
  for (int32_t i = 0; i < n; i++) {
    EXPECT_EQ(f->slots[i].block, model.slots[(size_t)i].block);
    EXPECT_EQ(f->slots[i].weight, model.slots[(size_t)i].weight);
    EXPECT_EQ(f->slots[i].stamp, model.slots[(size_t)i].stamp);
    if (held) held->push_back(f->slots[i].block);
  }
  ASSERT_EQ(dof_Close(0, f), 0);
}

TEST_F(DofTest, IndexedLookupChoosesAsTheSlotScanDoes) {
  for (int32_t n : {1, 2, 16, 37, 300, 2000}) {
    SCOPED_TRACE(testing::Message() << n << " slots");
    /* A few very busy blocks, a set a little larger than the cache, any
    ** block so far, a new one past the end; the busy and the hot blocks
    ** move every 700 lookups. */
    std::mt19937 rng((uint32_t)n);
    std::vector<int64_t> blocks;
    int64_t top = 1;
    for (int step = 0; step < 6000; step++) {
      int64_t block, base = (step / 700) * 7;
      uint32_t r = rng() % 100;
      if (r < 25) block = base + rng() % 4;
      else if (r < 60) block = base + rng() % (uint32_t)(n + n / 4 + 1);
      else if (r < 95) block = (int64_t)(rng() % (uint64_t)top);
      else block = top + rng() % 3;
      if (block >= top) top = block + 1;
      blocks.push_back(block);
    }
    LookupsAgree(n, blocks);
  }
}

/* A heavy slot outlasts lighter ones used after it: block 0 is used 40
** times, blocks 1-3 once, then 150 lookups go to blocks 4-7 only; blocks
** 1-3 are down to weight 0 while block 0 still has weight, and it is the
** oldest.  The next miss must take block 0's slot, not a weight-0 slot
** younger than it. */
TEST_F(DofTest, VictimIsTheOldHeavySlotBeforeYoungerLightOnes) {
  std::vector<int64_t> blocks(40, 0);
  for (int64_t b : {1, 2, 3}) blocks.push_back(b);
  for (int i = 0; i < 150; i++) blocks.push_back(4 + i % 4);
  blocks.push_back(8);
  std::vector<int64_t> held;
  LookupsAgree(8, blocks, &held);
  EXPECT_EQ(held, (std::vector<int64_t>{8, 1, 2, 3, 4, 5, 6, 7}));
  for (int32_t n : {64, 200})
    LookupsAgree(n, blocks);
}
