/*
** dof_property_test.cpp -- seeded random allocate / write / read / free
** through small caches, checked against a plain model of the file: the
** same first-fit, split and merge rules over a sorted vector, and the
** expected bytes of every live piece.
*/
#include <algorithm>
#include <map>
#include <random>

#include "dof_fixture.h"

namespace {

/* The reference: free pieces {header, capacity} sorted by header. */
struct Model {
  std::vector<std::pair<uint32_t, uint32_t>> free;
  uint64_t end = 0;

  uint32_t Alloc(uint32_t size, uint32_t *capacity) {
    for (size_t i = 0; i < free.size(); i++) {
      auto [hdr, cap] = free[i];
      if (cap < size) continue;
      if (cap - size > 144) {
        free[i] = {hdr + 16 + size, cap - size - 16};
        *capacity = size;
      } else {
        free.erase(free.begin() + (long)i);
        *capacity = cap;
      }
      return hdr + 16;
    }
    uint32_t off = (uint32_t)end + 16;
    end += 16 + size;
    *capacity = size;
    return off;
  }

  void Free(uint32_t hdr, uint32_t cap) {
    size_t i = 0;
    while (i < free.size() && free[i].first < hdr) i++;
    bool joined = false;
    if (i > 0 && free[i - 1].first + 16 + free[i - 1].second == hdr) {
      free[i - 1].second += cap + 16;
      joined = true;
      if (i < free.size() &&
          free[i].first == free[i - 1].first + 16 + free[i - 1].second) {
        free[i - 1].second += free[i].second + 16;
        free.erase(free.begin() + (long)i);
      }
    }
    if (!joined && i < free.size() && free[i].first == hdr + 16 + cap) {
      free[i] = {hdr, free[i].second + cap + 16};
      joined = true;
    }
    if (!joined) free.insert(free.begin() + (long)i, {hdr, cap});
  }
};

struct Live {
  uint32_t capacity;
  std::vector<unsigned char> data;
};

struct Config {
  int32_t slots, block_size;
  uint32_t seed;
  int32_t flags;
};

class DofProperty : public DofTest,
                    public ::testing::WithParamInterface<Config> {};

/* Checks order, heap priorities and maxima below entry t; returns the
** subtree's largest capacity and counts its entries. */
uint32_t CheckSubtree(const DOF_CLASS *c, int32_t t, uint64_t lo, uint64_t hi,
                      int64_t *count) {
  if (t < 0) return 0;
  const DOF_ENTRY &n = c->entries[(size_t)t];
  EXPECT_GE(n.hdr, lo);
  EXPECT_LT(n.hdr, hi);
  for (int32_t k : {n.left, n.right})
    if (k >= 0) {
      EXPECT_LE(c->entries[(size_t)k].prio, n.prio);
    }
  (*count)++;
  uint32_t m = std::max({n.cap, CheckSubtree(c, n.left, lo, n.hdr, count),
                         CheckSubtree(c, n.right, (uint64_t)n.hdr + 1, hi, count)});
  EXPECT_EQ(n.max, m);
  return m;
}

/* The tree is sound and every entry is either in it or a spare. */
void ExpectSoundTree(const DOF_CLASS *c) {
  int64_t count = 0, spares = 0;
  CheckSubtree(c, c->root, 0, UINT64_MAX, &count);
  for (int32_t s = c->spare; s >= 0; s = c->entries[(size_t)s].left) spares++;
  EXPECT_EQ(count, c->nfree);
  EXPECT_EQ(count + spares, (int64_t)c->entries.size());
}

/* Every byte of [0, end) belongs to exactly one live or free piece. */
void ExpectTiling(const DOF_FILE *f, const std::map<uint32_t, Live> &live) {
  std::vector<std::pair<uint64_t, uint64_t>> spans;
  for (const auto &[off, l] : live) spans.push_back({off - 16, off + l.capacity});
  for (const auto &[hdr, cap] : dof__TreeList(f->last))
    spans.push_back({hdr, (uint64_t)hdr + 16 + cap});
  std::sort(spans.begin(), spans.end());
  uint64_t at = 0;
  for (const auto &[a, b] : spans) {
    ASSERT_EQ(a, at) << "gap or overlap";
    at = b;
  }
  ASSERT_EQ(at, f->end);
}

TEST_P(DofProperty, PiecesMatchTheModel) {
  const Config cfg = GetParam();
  std::mt19937 rng(cfg.seed);
  std::string path = Path("prop");
  DOF_FILE *f;
  ASSERT_EQ(dof_Open(DOF_FREESPACE | cfg.flags, path.c_str(), cfg.slots,
                     cfg.block_size, &f),
            0);
  std::string name = f->name;
  Model model;
  std::map<uint32_t, Live> live;
  std::vector<uint32_t> freed;  /* offsets freed once, for double frees */

  auto Pick = [&]() {
    auto it = live.begin();
    std::advance(it, (long)(rng() % live.size()));
    return it;
  };
  auto Fill = [&](std::vector<unsigned char> &v) {
    for (auto &c : v) c = (unsigned char)rng();
  };

  for (int step = 0; step < 3000; step++) {
    unsigned op = rng() % 100;
    if (live.empty() || op < 35) {
      /* Mostly small records, now and then one spanning many blocks. */
      uint32_t size = rng() % 10 == 0 ? 1 + rng() % 9000 : 1 + rng() % 300;
      uint32_t cap;
      uint32_t want = model.Alloc(size, &cap);
      uint32_t off;
      ASSERT_EQ(dof_Alloc(f, size, &off), 0);
      ASSERT_EQ(off, want) << "step " << step;
      ASSERT_EQ(f->end, model.end);
      Live l{cap, std::vector<unsigned char>(size)};
      Fill(l.data);
      ASSERT_EQ(dof_Transfer(DOF_WRITE, f, size, off, l.data.data()), 0);
      live[off] = std::move(l);
      freed.erase(std::remove(freed.begin(), freed.end(), off), freed.end());
    } else if (op < 60) {
      auto it = Pick();
      ASSERT_EQ(dof_Free(f, it->first), 0);
      model.Free(it->first - 16, it->second.capacity);
      freed.push_back(it->first);
      live.erase(it);
    } else if (op < 85) {
      auto it = Pick();
      std::vector<unsigned char> got(it->second.data.size());
      ASSERT_EQ(dof_Transfer(DOF_READ, f, got.size(), it->first, got.data()), 0);
      ASSERT_EQ(got, it->second.data) << "step " << step;
      uint32_t size;
      ASSERT_EQ(dof_PieceSize(f, it->first, &size), 0);
      ASSERT_EQ(size, it->second.data.size());
    } else if (op < 95) {
      /* Overwrite part of a piece. */
      auto it = Pick();
      auto &d = it->second.data;
      size_t a = rng() % d.size(), n = 1 + rng() % (d.size() - a);
      std::vector<unsigned char> part(n);
      Fill(part);
      ASSERT_EQ(dof_Transfer(DOF_WRITE, f, n, it->first + a, part.data()), 0);
      std::copy(part.begin(), part.end(), d.begin() + (long)a);
    } else if (!freed.empty()) {
      /* A second free of a freed piece must change nothing. */
      uint32_t off = freed[rng() % freed.size()];
      bool covered = false;
      for (const auto &[o, l] : live) covered |= off >= o - 16 && off < o + l.capacity;
      if (!covered) {
        ASSERT_EQ(dof_Free(f, off), DOF_BAD_OFFSET) << "step " << step;
      }
    }
    ASSERT_EQ(dof__TreeList(f->last), model.free) << "step " << step;
    if (step % 10 == 0) ExpectSoundTree(f->last);
    if (step % 100 == 0) ExpectTiling(f, live);
  }
  ExpectTiling(f, live);
  EXPECT_EQ(f->last->nfree, (int64_t)model.free.size());
  if (cfg.slots < 16) {
    EXPECT_GT(f->block_reads, 0);  /* evictions happened */
  }
  uint64_t end = f->end;
  ASSERT_EQ(dof_Close(0, f), 0);

  if (cfg.flags & DOF_TEMP) {
    EXPECT_FALSE(FileExists(name));
    return;
  }
  /* The file on disk holds every live piece behind its header, byte for
  ** byte, and nothing past the last block touched. */
  std::vector<unsigned char> bytes = FileBytes(path);
  ASSERT_GE(bytes.size(), end);
  EXPECT_EQ(bytes.size() % (size_t)cfg.block_size, 0u);
  for (const auto &[off, l] : live) {
    const unsigned char *h = &bytes[off - 16];
    uint32_t size = h[0] | h[1] << 8 | h[2] << 16 | (uint32_t)h[3] << 24;
    uint32_t cap = h[4] | h[5] << 8 | h[6] << 16 | (uint32_t)h[7] << 24;
    ASSERT_EQ(size, l.data.size());
    ASSERT_EQ(cap, l.capacity);
    ASSERT_EQ(h[8] | h[9] << 8, 1);
    ASSERT_TRUE(std::equal(l.data.begin(), l.data.end(), &bytes[off]));
  }
  /* Reopened, the same pieces read back through the cache. */
  ASSERT_EQ(dof_Open(DOF_FREESPACE | DOF_READONLY, path.c_str(), 2,
                     cfg.block_size, &f),
            0);
  for (const auto &[off, l] : live) {
    std::vector<unsigned char> got(l.data.size());
    ASSERT_EQ(dof_Transfer(DOF_READ, f, got.size(), off, got.data()), 0);
    ASSERT_EQ(got, l.data);
  }
  ASSERT_EQ(dof_Close(0, f), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, DofProperty,
    ::testing::Values(Config{1, 64, 1, 0}, Config{3, 64, 2, 0},
                      Config{4, 512, 3, 0}, Config{16, 4096, 4, 0},
                      Config{2, 128, 5, DOF_TEMP}, Config{16, 4096, 6, DOF_TEMP},
                      Config{5, 1000, 7, 0}),
    [](const ::testing::TestParamInfo<Config> &i) {
      return "slots" + std::to_string(i.param.slots) + "_block" +
             std::to_string(i.param.block_size) + "_seed" +
             std::to_string(i.param.seed) +
             (i.param.flags & DOF_TEMP ? "_temp" : "");
    });

}  // namespace
