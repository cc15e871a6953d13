/*
** The sample store under examples/store opens and holds what its README
** says: every item type the output direction translates, two views and a
** detail, a parent with an overlay member, and the symbol library.
*/
#include "platform/zvacc1/zvacc1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace {

class SampleStore : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("KAVRO_STORE", ZV_SOURCE_DIR "/examples/store", 1);
    ASSERT_EQ(IUE_batch_init(), 0);
    int32_t req[3] = {31, 1, 1}, reply[2];
    ASSERT_EQ(ZV_bubegn(10, req, reply, 567), 0);
    ASSERT_EQ(ZV_budriv(1, 1, "A", 1), 0);
  }
  void TearDown() override { ZV_buend(1, 1); }
  /* Item types met walking one subpart. */
  std::multiset<int32_t> Types(int32_t sub) {
    std::multiset<int32_t> out;
    int32_t w, cur = 1, next = 0;
    EXPECT_EQ(ZV_bucds(1, 1, 1, &sub, &w, 1), 0);
    while (ZV_bunext(1, 1, cur, &next, sub < 0 ? 9898 : 1) == 0) {
      out.insert(ZV_biityp(1, next));
      cur = next;
    }
    return out;
  }
};

TEST_F(SampleStore, SampleModelHoldsEveryTranslatedItemType) {
  ASSERT_EQ(ZV_buopen(2, 1, "PROJ", "DEMO  ", "SAMPLE", 1), 0);
  int32_t count, list[ZV_MAX_VIEWS];
  ASSERT_EQ(ZV_budrct(1, 1, &count, list, 1), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(ZV_budrct(3, 1, &count, list, 1), 0);
  ASSERT_EQ(count, 1);
  char name[9];
  ASSERT_EQ(ZV_gdtlnm(1, list[0], name), 0);
  EXPECT_STREQ(name, "BRACKET");
  std::multiset<int32_t> a = Types(1), b = Types(2), d = Types(-1);
  for (int32_t t : {100, 200, 210, 300, 400, 500, 540, 1050, 1060, 1100, 1200, 1210, 1220,
                    1230, 1240, 1300, 1400, 1500, 1502, 1510, 1520, 1600})
    EXPECT_TRUE(a.count(t)) << t;
  EXPECT_EQ(a.count(300), 2u); /* a circle and an arc */
  EXPECT_EQ(b.size(), 3u);
  EXPECT_EQ(d.size(), 3u);

  double mx, my, nx, ny;
  ASSERT_EQ(zvacc_ModelExtents(2, 1, &mx, &my, &nx, &ny), 0);
  EXPECT_EQ(mx, 240);
  /* the symbol's members and attribute, and the fill's hatch */
  int32_t members[ZV_QSYM_BATCH], n;
  ASSERT_EQ(ZV_qsym1(1, 14, 1, &n, members), 0);
  EXPECT_EQ(n, 2);
  /* symbol members are symbol-local: around the insertion point (0, 0) */
  std::vector<int32_t> w(ZV_MAX_ELEMENT_WORDS);
  int32_t itype;
  auto real = [&](long i) {
    float f;
    memcpy(&f, &w[(size_t)i - 1], 4);
    return (double)f;
  };
  ASSERT_EQ(ZV_buget(1, 1, members[0], &itype, w.data(), 1), 0);
  EXPECT_EQ(real(11), -5.0);
  EXPECT_EQ(real(13), 5.0);
  /* the ellipse's end points lie on it: semi-axes 15 and 7.5, turned by 0.5 */
  ASSERT_EQ(ZV_buget(1, 1, 7, &itype, w.data(), 1), 0);
  EXPECT_NEAR(real(18), 120 + 15 * std::cos(0.5), 1e-4);
  EXPECT_NEAR(real(19), 40 + 15 * std::sin(0.5), 1e-4);
  EXPECT_EQ(real(20), real(18));
  /* the dimension: text word, then the measured offset and the points */
  ASSERT_EQ(ZV_buget(1, 1, 13, &itype, w.data(), 1), 0);
  EXPECT_EQ(w[19], 1);
  EXPECT_EQ(real(23), -5.0);
  EXPECT_EQ(real(26), 100.0);
  EXPECT_EQ(real(w[4]), 50.0);
  int32_t pairs[2 * ZV_MAX_ATTRIBUTES];
  ASSERT_EQ(ZV_bugatr(1, 1, 14, &n, pairs, 1060), 0);
  EXPECT_EQ(pairs[1], 15);
  double s[ZV_FILL_BATCH][2], e[ZV_FILL_BATCH][2], dash, gap, scale;
  int32_t kind;
  EXPECT_EQ(zvacc_AreaFillLines(1, 17, 1, &kind, &dash, &gap, &scale, &n, s, e, nullptr,
                                nullptr),
            0);
  EXPECT_GT(n, 10);
}

TEST_F(SampleStore, ParentOverlayAndSymbolLibrary) {
  int32_t count, list[ZV_MAX_OVERLAYS];
  char names[20 * ZV_MAX_OVERLAYS];
  ASSERT_EQ(zvacc_ParentQuery("A", "PROJ", "DEMO  ", "PARENT", &count, list, names), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(std::string(names, 20), "OVERLAY1            ");
  ASSERT_EQ(ZV_buopen(2, 1, "PROJ", "DEMO  ", "PARENT", 1), 0);
  int32_t handle = 1, out[5], k = 1;
  char slot[21];
  ASSERT_EQ(zvacc_OverlaySetLookup(1, 1080, &handle), 0);
  ASSERT_EQ(zvacc_OpenOverlayMember(1, handle, 1, slot, out), 0);
  ASSERT_EQ(zvacc_SelectOverlayMember(2, 1, &k), 0);
  EXPECT_EQ(Types(1), (std::multiset<int32_t>{210, 1400}));

  ASSERT_EQ(ZV_symdrv(1, "S"), 0);
  ASSERT_EQ(ZV_budriv(1, 1, "S", 1), 0);
  ASSERT_EQ(ZV_buopen(2, 1, "SYMB", "SYMLIB", "TABLE_003", 1), 0);
  EXPECT_EQ(Types(-17).size(), 2u);
}

} // namespace
