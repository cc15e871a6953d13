/*
** dof_space_test.cpp -- pieces: headers on disk, first fit, splitting,
** merging, and refusal of bad sizes, bad offsets and double frees.
*/
#include "dof_fixture.h"

namespace {

struct Managed {
  DOF_FILE *f = nullptr;
  explicit Managed(const std::string &path, int32_t flags = DOF_FREESPACE,
                   int32_t slots = 4, int32_t bs = 256) {
    EXPECT_EQ(dof_Open(flags, path.c_str(), slots, bs, &f), 0);
  }
  ~Managed() {
    if (f != nullptr) {
      EXPECT_EQ(dof_Close(0, f), 0);
    }
  }
  uint32_t Alloc(uint32_t size) {
    uint32_t off = DOF_NO_OFFSET;
    EXPECT_EQ(dof_Alloc(f, size, &off), 0);
    return off;
  }
  std::vector<std::pair<uint32_t, uint32_t>> FreeList() const {
    return dof__TreeList(f->last);
  }
};

using Pieces = std::vector<std::pair<uint32_t, uint32_t>>;

}  // namespace

TEST_F(DofTest, FirstPieceAndReuseWithoutSplit) {
  Managed m(Path("p"));
  EXPECT_EQ(m.Alloc(100), 16u);
  EXPECT_EQ(m.f->end, 116u);
  ASSERT_EQ(dof_Free(m.f, 16), 0);
  EXPECT_EQ(m.Alloc(50), 16u);  /* 100 - 50 is not above 144 */
  EXPECT_EQ(m.f->end, 116u);
  EXPECT_TRUE(m.FreeList().empty());
  uint32_t size;
  ASSERT_EQ(dof_PieceSize(m.f, 16, &size), 0);
  EXPECT_EQ(size, 50u);
  DOF_HEADER h;
  ASSERT_EQ(dof__ReadHeader(m.f, 0, &h), 0);
  EXPECT_EQ(h.capacity, 100u);  /* the whole piece stays with it */
  EXPECT_EQ(h.cls, 1u);
}

TEST_F(DofTest, SplitOnlyWhenMoreThan144BytesRemain) {
  struct Case {
    uint32_t first, second;
    Pieces free_after;
    uint32_t capacity;
  } cases[] = {
      {300, 156, {}, 300},                   /* 144 left: no split */
      {300, 155, {{16 + 155, 129}}, 155},  /* 145 left: split */
      {1000, 1, {{16 + 1, 983}}, 1},
  };
  int n = 0;
  for (const Case &c : cases) {
    Managed m(Path(("s" + std::to_string(n++)).c_str()));
    uint32_t a = m.Alloc(c.first);
    ASSERT_EQ(dof_Free(m.f, a), 0);
    EXPECT_EQ(m.Alloc(c.second), 16u);
    EXPECT_EQ(m.FreeList(), c.free_after) << c.first << " " << c.second;
    DOF_HEADER h;
    ASSERT_EQ(dof__ReadHeader(m.f, 0, &h), 0);
    EXPECT_EQ(h.size, c.second);
    EXPECT_EQ(h.capacity, c.capacity);
  }
}

TEST_F(DofTest, NeighbouringFreePiecesMerge) {
  /* Four pieces of 100 at headers 0, 116, 232, 348; free them in every
  ** order that matters and expect one free piece over what was freed. */
  struct Case {
    std::vector<int> order;
    Pieces expect;
  } cases[] = {
      {{0, 1}, {{0, 216}}},            /* grows the earlier piece */
      {{1, 0}, {{0, 216}}},            /* later piece moves back */
      {{0, 2, 1}, {{0, 332}}},         /* bridge joins three */
      {{0, 2}, {{0, 100}, {232, 100}}},
      {{3, 1, 2, 0}, {{0, 448}}},
  };
  int n = 0;
  for (const Case &c : cases) {
    Managed m(Path(("m" + std::to_string(n++)).c_str()));
    uint32_t off[4];
    for (uint32_t &o : off) o = m.Alloc(100);
    uint32_t last = m.Alloc(10);  /* keeps the end away from the tests */
    (void)last;
    for (int i : c.order) ASSERT_EQ(dof_Free(m.f, off[i]), 0);
    EXPECT_EQ(m.FreeList(), c.expect);
    EXPECT_EQ(m.f->last->nfree, (int64_t)c.expect.size());
  }
}

TEST_F(DofTest, FreedSpaceIsReusedFirstFitByOffset) {
  Managed m(Path("ff"));
  uint32_t a = m.Alloc(200), b = m.Alloc(10), c = m.Alloc(400), d = m.Alloc(10);
  (void)b;
  (void)d;
  ASSERT_EQ(dof_Free(m.f, c), 0);
  ASSERT_EQ(dof_Free(m.f, a), 0);
  uint64_t end = m.f->end;
  EXPECT_EQ(m.Alloc(300), c);   /* a is too small */
  EXPECT_EQ(m.Alloc(190), a);   /* first in offset order */
  EXPECT_EQ(m.Alloc(500), end + 16);  /* nothing fits: appended */
}

TEST_F(DofTest, HeadersOnDiskAreLittleEndian) {
  std::string path = Path("le");
  {
    Managed m(path, DOF_FREESPACE, 2, 64);
    uint32_t off = m.Alloc(0x0102);
    std::vector<unsigned char> data(0x0102, 0xAB);
    ASSERT_EQ(dof_Transfer(DOF_WRITE, m.f, data.size(), off, data.data()), 0);
  }
  std::vector<unsigned char> bytes = FileBytes(path);
  ASSERT_EQ(bytes.size(), 320u);  /* 16 + 258 rounded up to blocks of 64 */
  const unsigned char header[16] = {0x02, 0x01, 0, 0, 0x02, 0x01, 0, 0,
                                    1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 16),
            std::vector<unsigned char>(header, header + 16));
  EXPECT_EQ(bytes[16], 0xAB);
  EXPECT_EQ(bytes[16 + 0x0101], 0xAB);
  EXPECT_EQ(bytes[16 + 0x0102], 0);
}

TEST_F(DofTest, BadSizesAndOffsetsAreRefused) {
  Managed m(Path("bad"));
  uint32_t off;
  EXPECT_EQ(dof_Alloc(m.f, 0, &off), DOF_BAD_SIZE);
  EXPECT_EQ(dof_Alloc(m.f, 0xFFFFFFF0u, &off), DOF_BAD_SIZE);
  EXPECT_EQ(m.f->end, 0u);
  uint32_t a = m.Alloc(100);
  uint32_t size;
  EXPECT_EQ(dof_Free(m.f, 116), DOF_BAD_OFFSET);   /* at the end of data */
  EXPECT_EQ(dof_Free(m.f, 5000), DOF_BAD_OFFSET);  /* past it */
  EXPECT_EQ(dof_Free(m.f, 8), DOF_BAD_OFFSET);     /* no room for a header */
  EXPECT_EQ(dof_PieceSize(m.f, 116, &size), DOF_BAD_OFFSET);
  EXPECT_EQ(msg_LastStatus.id, DOF_BAD_OFFSET);
  EXPECT_EQ(msg_LastStatus.level, MSG_ERROR);
  /* Data that does not look like a header. */
  uint32_t b = m.Alloc(100);
  unsigned char junk[16];
  memset(junk, 0xEE, sizeof junk);
  ASSERT_EQ(dof_Transfer(DOF_WRITE, m.f, sizeof junk, b, junk), 0);
  EXPECT_EQ(dof_Free(m.f, b + 16), DOF_BAD_OFFSET);
  EXPECT_TRUE(m.FreeList().empty());
  EXPECT_EQ(dof_Free(m.f, a), 0);
}

TEST_F(DofTest, DoubleFreeIsRefusedAndLeavesTheFreeListAlone) {
  Managed m(Path("df"));
  uint32_t a = m.Alloc(100), b = m.Alloc(100), c = m.Alloc(100);
  (void)c;
  ASSERT_EQ(dof_Free(m.f, a), 0);
  Pieces before = m.FreeList();
  EXPECT_EQ(dof_Free(m.f, a), DOF_BAD_OFFSET);
  EXPECT_EQ(m.FreeList(), before);
  ASSERT_EQ(dof_Free(m.f, b), 0);  /* merged into a's piece */
  before = m.FreeList();
  EXPECT_EQ(before, (Pieces{{0, 216}}));
  EXPECT_EQ(dof_Free(m.f, b), DOF_BAD_OFFSET);  /* inside the merged piece */
  EXPECT_EQ(dof_Free(m.f, a), DOF_BAD_OFFSET);
  EXPECT_EQ(m.FreeList(), before);
  EXPECT_EQ(m.f->last->frees, 2);
  /* The space is still handed out once, not twice. */
  EXPECT_EQ(m.Alloc(216), a);
  EXPECT_EQ(m.Alloc(216), c + 100 + 16);
}

TEST_F(DofTest, UnmanagedFileAppendsWithoutHeaders) {
  Managed m(Path("raw"), 0);
  EXPECT_EQ(m.Alloc(10), 0u);
  EXPECT_EQ(m.Alloc(20), 10u);
  EXPECT_EQ(m.f->end, 30u);
  EXPECT_EQ(dof_Free(m.f, 10), 0);  /* nothing to do */
  EXPECT_EQ(dof_Free(m.f, 30), DOF_BAD_OFFSET);
  uint32_t size;
  EXPECT_EQ(dof_PieceSize(m.f, 10, &size), DOF_BAD_OFFSET);  /* no headers */
}

TEST_F(DofTest, ReopenedFileHasNoFreePiecesAndAppendsAtItsSize) {
  std::string path = Path("re");
  {
    Managed m(path);
    uint32_t a = m.Alloc(100);
    m.Alloc(100);
    ASSERT_EQ(dof_Free(m.f, a), 0);
  }
  Managed m(path, DOF_FREESPACE | DOF_EXISTING);
  EXPECT_EQ(m.f->end, 256u);  /* the file size: one block */
  EXPECT_TRUE(m.FreeList().empty());
  EXPECT_EQ(m.Alloc(50), 256u + 16);
  uint32_t size;
  ASSERT_EQ(dof_PieceSize(m.f, 116 + 16, &size), 0);
  EXPECT_EQ(size, 100u);
}

TEST_F(DofTest, SmallerClassesRecordTheirSizeAsCapacity) {
  /* Classes of 64 and 256 bytes before the last: a piece of 10 bytes goes
  ** to the first and may come back for 60; 100 goes to the second. */
  const uint32_t sizes[] = {64, 256, 0};
  DOF_FILE *f;
  ASSERT_EQ(dof__OpenClasses(DOF_FREESPACE, Path("cls").c_str(), 4, 128, sizes,
                             3, &f),
            0);
  uint32_t a, b, c, d;
  ASSERT_EQ(dof_Alloc(f, 10, &a), 0);
  ASSERT_EQ(dof_Alloc(f, 100, &b), 0);
  EXPECT_EQ(a, 16u);
  EXPECT_EQ(b, 16u + 64 + 16);
  EXPECT_EQ(f->end, 80u + 16 + 256);
  DOF_HEADER h;
  ASSERT_EQ(dof__ReadHeader(f, 0, &h), 0);
  EXPECT_EQ(h.capacity, 64u);
  EXPECT_EQ(h.cls, 0u);
  ASSERT_EQ(dof_Free(f, a), 0);
  EXPECT_EQ(dof_Free(f, a), DOF_BAD_OFFSET);
  ASSERT_EQ(dof_Alloc(f, 60, &c), 0);
  EXPECT_EQ(c, a);
  ASSERT_EQ(dof_Alloc(f, 300, &d), 0);  /* last class */
  ASSERT_EQ(dof__ReadHeader(f, d - 16, &h), 0);
  EXPECT_EQ(h.cls, 2u);
  EXPECT_EQ(f->classes[0].allocs, 2);
  EXPECT_EQ(f->classes[0].frees, 1);
  ASSERT_EQ(dof_Close(0, f), 0);
}
