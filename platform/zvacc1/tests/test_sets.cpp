/*
** Sets: membership is a relation beside the elements, filed as SET lines;
** a layer set of every element of a full model files and reads back; an
** old-form set (members in its words) gives them to the relation.
*/
#include "store_fixture.h"

namespace {

/* A layer set as the NDF reader builds it: name and group in its words,
** the first member in the old form (word 5: count, members). */
Buf LayerSet(int layer, int32_t first) {
  Buf b;
  char name[32];
  // The name is padded with blanks to the 20 characters that word 10 announces: layer 7 gives
  // "LAYER_007" and 11 blanks, filling words 11 to 15. ZV_setinf later returns it without the
  // padding.
  snprintf(name, sizeof name, "LAYER_%3.3d           ", layer);
  b.I(2, 5);
  // Words count from 1 and can name other words: word 5 holds 20, so the member count stands in
  // word 20 and the first member in word 21.
  b.I(5, 20);
  b.I(6, 80);
  b.T(7, "USER    ");
  b.I(10, 20);
  b.T(11, name);
  b.I(20, 1);
  b.I(21, first);
  b.I(80, 0);
  return b;
}

// Asks for batch 1, 2 and so on until a status other than ZV_ST_MORE arrives. Just the first n
// entries of a batch are appended, since the buffer keeps its full size and may still hold values
// of the batch before.
std::vector<int32_t> SetsOf(int32_t element) {
  std::vector<int32_t> out, got(ZV_SET_BATCH);
  int32_t n = 0;
  int16_t s;
  int32_t batch = 1;
  do {
    s = ZV_gset(1, element, batch++, &n, got.data());
    EXPECT_TRUE(s == 0 || s == ZV_ST_MORE) << s;
    out.insert(out.end(), got.begin(), got.begin() + n);
  } while (s == ZV_ST_MORE);
  return out;
}

TEST_F(StoreTest, LayerSetOfAFullModelFilesAndReadsBack) {
  const int32_t n = 200000;
  zvacc_SetElementLimit(1, n + 1); /* the set is element n + 1 */
  ASSERT_EQ(Create("LAYERS"), 0);
  std::vector<int32_t> all((size_t)n);
  for (int32_t i = 0; i < n; i++) ASSERT_EQ(ZV_pt(1, i, -i, &all[(size_t)i]), 0);
  // The last point goes in with the set's own words, so ZV_aset below adds the remaining n - 1
  // from the front of the array. That makes the last point the first member and all[0] the second,
  // the order checked at the end.
  Buf b = LayerSet(7, all.back());
  int32_t set = 0;
  ASSERT_EQ(ZV_buadd(1, 1, 1000, b.data(), &set, 506010), 0);
  ASSERT_EQ(ZV_aset(1, set, n - 1, all.data()), 0);
  /* one more element would pass the limit */
  int32_t extra = 0;
  EXPECT_EQ(ZV_pt(1, 0, 0, &extra), ZV_ST_FULL);
  ASSERT_EQ(File("LAYERS"), 0);

  Reconnect();
  // The limit must be raised before the open, because opening a model with more elements than the
  // limit answers ZV_ST_TOOLARGE.
  zvacc_SetElementLimit(1, n + 1);
  ASSERT_EQ(OpenRead("LAYERS"), 0);
  int32_t values[2];
  char name[ZV_SET_NAME_MAX + 1];
  ASSERT_EQ(ZV_setinf(1, set, values, name), 0);
  EXPECT_STREQ(name, "LAYER_007");
  EXPECT_EQ(values[0], n);
  for (int32_t p : {all[0], all[(size_t)n / 2], all.back()}) {
    std::vector<int32_t> sets = SetsOf(p);
    ASSERT_EQ(sets, std::vector<int32_t>{set});
    ASSERT_EQ(ZV_setinf(1, sets[0], values, name), 0);
    EXPECT_STREQ(name, "LAYER_007");
  }
  /* the stored set kept its name, not its members */
  std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS);
  int32_t itype;
  ASSERT_EQ(ZV_buget(1, 1, set, &itype, data.data(), 1), 0);
  // data[k] is word k + 1, so these are word 5 and the old count and member in words 20 and 21.
  EXPECT_EQ(data[4], 0);
  EXPECT_EQ(data[19], 0);
  EXPECT_EQ(data[20], 0);
  EXPECT_EQ(std::string((char *)&data[6], 8), "USER    ");
  int32_t count = 0, members[ZV_QMEM_MAX];
  // A set larger than ZV_QMEM_MAX gives its first members and ZV_ST_MORE; count is then the number
  // returned, not the 200000 that ZV_setinf reports.
  EXPECT_EQ(ZV_qmem(1, set, &count, members), ZV_ST_MORE);
  EXPECT_EQ(count, ZV_QMEM_MAX);
  EXPECT_EQ(members[0], all.back());
  EXPECT_EQ(members[1], all[0]);
}

TEST_F(StoreTest, MembershipIsKeptOnceAndFollowsDeletes) {
  ASSERT_EQ(Create("MEMBERS"), 0);
  int32_t a, b, c;
  ASSERT_EQ(ZV_pt(1, 0, 0, &a), 0);
  ASSERT_EQ(ZV_pt(1, 1, 0, &b), 0);
  ASSERT_EQ(ZV_pt(1, 2, 0, &c), 0);
  Buf s1 = LayerSet(1, a), s2 = LayerSet(2, a);
  int32_t one = 0, two = 0;
  ASSERT_EQ(ZV_buadd(1, 1, 1000, s1.data(), &one, 1), 0);
  ASSERT_EQ(ZV_buadd(1, 1, 1000, s2.data(), &two, 1), 0);
  // Set one already holds a from its own words, so of these four entries and the repeated a below
  // only the first b is new, and the count ends at 2.
  int32_t list[4] = {a, b, a, b};
  ASSERT_EQ(ZV_aset(1, one, 4, list), 0);
  ASSERT_EQ(ZV_aset(1, one, 1, &a), 0);
  int32_t values[2];
  char name[ZV_SET_NAME_MAX + 1];
  ASSERT_EQ(ZV_setinf(1, one, values, name), 0);
  EXPECT_EQ(values[0], 2);
  EXPECT_EQ(values[1], 9);
  EXPECT_EQ(SetsOf(a), (std::vector<int32_t>{one, two}));
  int32_t count = 0, sets[ZV_SET_BATCH];
  ASSERT_EQ(ZV_buqset(1, 1, a, &count, sets, 22), 0);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(SetsOf(c).empty());
  /* refused as a whole: a missing element, the set itself, not a set */
  int32_t bad[2] = {c, 999};
  EXPECT_EQ(ZV_aset(1, one, 2, bad), ZV_ST_INVALID);
  EXPECT_EQ(ZV_aset(1, one, 1, &one), ZV_ST_INVALID);
  EXPECT_EQ(ZV_aset(1, c, 1, &a), ZV_ST_INVALID);
  EXPECT_TRUE(SetsOf(c).empty());

  // ZV_budel sets the pointer it is given to 0, so a copy is passed; two is still needed for the
  // text search below.
  int32_t gone = b;
  ASSERT_EQ(ZV_budel(1, 1, &gone, 1), 0);
  ASSERT_EQ(ZV_setinf(1, one, values, name), 0);
  EXPECT_EQ(values[0], 1);
  gone = two;
  ASSERT_EQ(ZV_budel(1, 1, &gone, 1), 0);
  EXPECT_EQ(SetsOf(a), std::vector<int32_t>{one});
  ASSERT_EQ(File("MEMBERS"), 0);
  std::string text = ReadFile(ModelPath("MEMBERS"));
  // The newline straight after a shows that the deleted b and the repeated members did not reach
  // the file.
  EXPECT_NE(text.find("SET " + std::to_string(one) + " : " + std::to_string(a) + "\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("SET " + std::to_string(two)), std::string::npos) << text;
  Reconnect();
  ASSERT_EQ(OpenRead("MEMBERS"), 0);
  EXPECT_EQ(SetsOf(a), std::vector<int32_t>{one});
}

TEST_F(StoreTest, OldFormSetInAFileJoinsTheRelation) {
  // In element 4, word 5 holds 20: word 20 is the count 2, and words 21 and 22 are the members 2
  // and 3. No SET line is present, so the relation can come only from these words.
  WriteModel("OLDSET",
             "KAVRO-MODEL 1\n"
             "ELEMENT 2 100 0 1 : 3 11 0 1 1 \"SLD \" 2 \"NP  \" 0 0 1.0 2.0\n"
             "ELEMENT 3 100 0 1 : 3 11 0 1 1 \"SLD \" 2 \"NP  \" 0 0 3.0 4.0\n"
             "ELEMENT 4 1000 0 1 : 0 5 0 0 20 23 \"USER    \" 0 5 \"WALLS\" 0 0 0 0 0 0 0 2 2 3 0\n"
             "END\n");
  ASSERT_EQ(OpenRead("OLDSET"), 0);
  EXPECT_EQ(SetsOf(2), std::vector<int32_t>{4});
  EXPECT_EQ(SetsOf(3), std::vector<int32_t>{4});
  int32_t values[2];
  char name[ZV_SET_NAME_MAX + 1];
  ASSERT_EQ(ZV_setinf(1, 4, values, name), 0);
  EXPECT_STREQ(name, "WALLS");
  EXPECT_EQ(values[0], 2);
  std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS);
  int32_t itype;
  ASSERT_EQ(ZV_buget(1, 1, 4, &itype, data.data(), 1), 0);
  EXPECT_EQ(data[4], 0);
  EXPECT_EQ(data[20], 0); /* the member words are gone */
}

TEST_F(StoreTest, DamagedSetLinesNameTheFileAndLine) {
  const std::string head =
      "KAVRO-MODEL 1\n"
      "ELEMENT 2 100 0 1 : 3 11 0 1 1 \"SLD \" 2 \"NP  \" 0 0 1.0 2.0\n"
      "ELEMENT 3 1000 0 1 : 0 5 0 0 0 11 \"USER    \" 0 1 \"A\" 0\n";
  // In the old-form case word 5 names word 12, which holds the count 1, and word 13 the member 8,
  // an element the file does not have.
  struct {
    const char *what, *tail, *where;
  } cases[] = {
      {"member not in the model", "SET 3 : 2 9\nEND\n", ":4:"},
      {"not a set", "SET 2 : 3\nEND\n", ":4:"},
      {"the set itself", "SET 3 : 3\nEND\n", ":4:"},
      {"old-form member missing",
       "ELEMENT 4 1000 0 1 : 0 5 0 0 12 11 \"USER    \" 0 1 \"B\" 1 8\nEND\n", ":4:"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    WriteModel("BADSET", head + c.tail);
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenRead("BADSET"), ZV_ST_INVALID);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("BADSET.kvm" + std::string(c.where)), std::string::npos) << err;
  }
}

TEST_F(StoreTest, CompositeMembersFromTheirLists) {
  ASSERT_EQ(Create("COMPOSITE"), 0);
  int32_t p[3];
  for (int i = 0; i < 3; i++) ASSERT_EQ(ZV_pt(1, i, 0, &p[i]), 0);
  /* composite delta: word 6 names a count and the index of the pointers */
  Buf d;
  d.Attr(7, 1);
  d.I(2, 15);
  d.I(5, 17);
  // Word 6 leads to word 22 with the count 2, and word 23 says that the pointers start at word 24.
  // p[1] is left out, so the result must be p[0], p[2].
  d.I(6, 22);
  d.I(19, 1);
  d.I(20, 1);
  d.T(21, "A");
  d.I(22, 2);
  d.I(23, 24);
  d.I(24, p[0]);
  d.I(25, p[2]);
  int32_t delta = Add(1511, d);
  /* dimension: word 4 names two words and five (count, index) lists */
  Buf dim;
  dim.I(1, 10);
  dim.I(2, 20);
  // Words 40 and 41 come first, then the pairs from word 42 on. The first pair gives one pointer
  // at word 60, the fifth two at word 61; the three pairs between are not set and add nothing. The
  // members follow list order: p[1], p[2], p[0].
  dim.I(4, 40);
  dim.I(42, 1);
  dim.I(43, 60);
  dim.I(50, 2);
  dim.I(51, 61);
  dim.I(60, p[1]);
  dim.I(61, p[2]);
  dim.I(62, p[0]);
  int32_t dm = Add(1300, dim);
  int32_t count = 0, members[ZV_QMEM_MAX];
  ASSERT_EQ(ZV_qmem(1, delta, &count, members), 0);
  EXPECT_EQ(std::vector<int32_t>(members, members + count), (std::vector<int32_t>{p[0], p[2]}));
  ASSERT_EQ(ZV_qmem(1, dm, &count, members), 0);
  EXPECT_EQ(std::vector<int32_t>(members, members + count),
            (std::vector<int32_t>{p[1], p[2], p[0]}));
  ASSERT_EQ(ZV_qmem(1, p[0], &count, members), 0);
  EXPECT_EQ(count, 0);
  /* a list reaching past the largest element is refused */
  dim.I(51, ZV_MAX_ELEMENT_WORDS);
  int32_t q = -1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ZV_buadd(1, 1, 1300, dim.data(), &q, 1), ZV_ST_REFUSED);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("COMPOSITE.kvm"), std::string::npos);
}

} // namespace
