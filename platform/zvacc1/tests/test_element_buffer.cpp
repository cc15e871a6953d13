/*
** The library's element buffer: ZV_buget clears it only as far as the
** longest element it held before, and the caller still sees the element
** followed by zeros to the end, whatever order long and short elements
** come in and whether a read failed in between.
*/
#include "store_fixture.h"

namespace {

/* A line of n words (14 at least): attributes at 3, its four geometry
** words last, reals from word 11 to the end. */
Buf Words(long n) {
  Buf b;
  b.Attr(3, 4);
  b.I(2, (int32_t)n - 3);
  for (long i = 11; i <= n; i++) b.R(i, (float)i + 0.5f);
  return b;
}

/* Lines of lengths in an order that shrinks, grows past the longest so
** far and shrinks again, down to the shortest, added to the open model. */
template <class AddFn>
std::vector<std::pair<int32_t, Buf>> AddLengths(AddFn add) {
  const long lengths[] = {14, 4000, 20, 4096, 300, 4095, 15, 14};
  std::vector<std::pair<int32_t, Buf>> added;
  for (long n : lengths) {
    Buf b = Words(n);
    added.push_back({add(b), b});
  }
  return added;
}

/* Each element read into buf shows its words, then zeros to the end. */
void ExpectEachThenZeros(const std::vector<std::pair<int32_t, Buf>> &added, int32_t *buf) {
  for (size_t k = 0; k < added.size(); k++) {
    SCOPED_TRACE(testing::Message() << "element " << k);
    const Buf &b = added[k].second;
    int32_t itype = 0;
    ASSERT_EQ(ZV_buget(1, 1, added[k].first, &itype, buf, 1), 0);
    EXPECT_EQ(itype, 200);
    for (size_t w = 0; w < (size_t)ZV_MAX_ELEMENT_WORDS; w++)
      ASSERT_EQ(buf[w], w < (size_t)b.used ? b.w[w] : 0) << "word " << w + 1;
    /* A failed read in between leaves the buffer as it was. */
    EXPECT_EQ(ZV_buget(1, 1, 999999, &itype, buf, 1), ZV_ST_INVALID);
  }
}

TEST_F(StoreTest, ElementBufferHoldsEachElementThenZeros) {
  ASSERT_EQ(Create("LENGTHS"), 0);
  std::vector<std::pair<int32_t, Buf>> added = AddLengths([this](const Buf &b) { return Add(200, b); });
  int32_t *buf = zvacc_ElementBuffer();
  ASSERT_EQ(buf, zvacc_ElementBuffer());
  for (int pass = 0; pass < 2; pass++) {
    SCOPED_TRACE(testing::Message() << "pass " << pass);
    ExpectEachThenZeros(added, buf);
  }
}

/* A buffer of the caller's own is cleared whole beyond the element, even
** when the library's buffer last held something shorter. */
TEST_F(StoreTest, CallersBufferIsClearedWholeBeyondTheElement) {
  ASSERT_EQ(Create("OWN"), 0);
  Buf shortb = Words(14), longb = Words(3000);
  int32_t s = Add(200, shortb), l = Add(200, longb);
  int32_t itype = 0;
  ASSERT_EQ(ZV_buget(1, 1, s, &itype, zvacc_ElementBuffer(), 1), 0);
  std::vector<int32_t> own(ZV_MAX_ELEMENT_WORDS, -1);
  ASSERT_EQ(ZV_buget(1, 1, s, &itype, own.data(), 1), 0);
  for (size_t w = 14; w < own.size(); w++) ASSERT_EQ(own[w], 0) << "word " << w + 1;
  ASSERT_EQ(ZV_buget(1, 1, l, &itype, own.data(), 1), 0);
  std::fill(own.begin() + 3000, own.end(), -1);
  ASSERT_EQ(ZV_buget(1, 1, s, &itype, own.data(), 1), 0);
  for (size_t w = 14; w < own.size(); w++) ASSERT_EQ(own[w], 0) << "word " << w + 1;
}

/* Elements of every length, more words than one piece of the model's
** word pool holds: each reads back whole after it is added and after the
** model is filed and opened again (an element never straddles two pieces,
** and the pieces never move as the model grows). */
TEST_F(StoreTest, ElementsPastManyPoolPiecesReadBackWhole) {
  ASSERT_EQ(Create("PIECES"), 0);
  const long lengths[] = {4096, 14, 4000, 3001, 4095};
  std::vector<std::pair<int32_t, Buf>> added;
  for (int k = 0; k < 150; k++) {
    Buf b = Words(lengths[k % 5]);
    b.R(11, (float)k);
    added.push_back({Add(200, b), b});
  }
  ExpectEachThenZeros(added, zvacc_ElementBuffer());
  ASSERT_EQ(File("PIECES"), 0);
  Reconnect();
  ASSERT_EQ(OpenRead("PIECES"), 0);
  ExpectEachThenZeros(added, zvacc_ElementBuffer());
}

} // namespace

namespace {

/* A registered buffer of the caller's own is kept as the library's is:
** every read shows the element followed by zeros to the end, in any order
** of long and short elements, though each read clears only as far as the
** longest element before; registering clears what the caller left in it,
** and once unregistered it is cleared whole again. */
TEST_F(StoreTest, RegisteredBufferHoldsEachElementThenZeros) {
  ASSERT_EQ(Create("REGISTERED"), 0);
  std::vector<std::pair<int32_t, Buf>> added = AddLengths([this](const Buf &b) { return Add(200, b); });
  std::vector<int32_t> own(ZV_MAX_ELEMENT_WORDS, -1);
  zvacc_RegisterElementBuffer(own.data());
  for (size_t w = 0; w < own.size(); w++) ASSERT_EQ(own[w], 0) << "word " << w + 1;
  zvacc_RegisterElementBuffer(own.data()); /* a second time: no change */
  ExpectEachThenZeros(added, own.data());
  zvacc_UnregisterElementBuffer(own.data());
  std::fill(own.begin() + 20, own.end(), -1);
  int32_t itype = 0;
  ASSERT_EQ(ZV_buget(1, 1, added[0].first, &itype, own.data(), 1), 0);
  for (size_t w = 14; w < own.size(); w++) ASSERT_EQ(own[w], 0) << "word " << w + 1;
}

} // namespace
