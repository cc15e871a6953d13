/*
** Walks, details, views, overlays, symbol members, attributes,
** environment and extents come back as stored.
*/
#include "store_fixture.h"

#include "platform/zvacc1/zvacc1_int.h"

#include <cmath>

namespace {

// Word 2 names word 11, where x and y stand in words 11 and 12; the extents test depends on these
// values.
Buf Point(float x, float y) {
  Buf b;
  b.Attr(3, 1);
  b.I(2, 11);
  b.R(11, x);
  b.R(12, y);
  return b;
}

// Defines view n and leaves it current, so elements added next belong to it. The id needs two
// characters, because three bytes are copied with the terminator. The matrix is filled with i *
// 0.5, which gives element 15 the value 7.5 that the reader checks.
int32_t DefineView(int32_t n, const char *id, float x, float y, float a, float s) {
  float v[4] = {x, y, a, s};
  float m[16];
  for (int i = 0; i < 16; i++) m[i] = (float)i * 0.5f;
  int32_t word = 0;
  char name[3];
  memcpy(name, id, 3);
  EXPECT_EQ(ZV_buview(2, 1, n, name, &word, v, m, 204010), 0);
  return word;
}

// Elements go to whichever subpart is current: a1 to view 1, b1 to view 2, d1 and d2 to the new
// detail, and b2 to view 2 again after ZV_bucds. Mixing the order this way lets the walks after
// reopening tell subpart membership from order of creation.
TEST_F(StoreTest, DetailsViewsAndWalksComeBackAsStored) {
  ASSERT_EQ(Create("LAYOUT"), 0);
  DefineView(1, "A ", 10, 20, 0.5f, 2);
  int32_t a1 = Add(100, Point(1, 1));
  DefineView(2, " B", -1, -2, 0, 0.25f);
  int32_t b1 = Add(100, Point(2, 2));
  int32_t det = 0, word = 0;
  ASSERT_EQ(ZV_bubdtl(1, 1, &det, &word, 222), 0);
  // Details are numbered downwards from -1, which keeps them apart from the positive view numbers
  // in the same subpart argument.
  EXPECT_EQ(det, -1);
  ASSERT_EQ(ZV_adtlnm(1, det, "BRACKET"), 0);
  int32_t d1 = Add(200, Point(3, 3));
  int32_t d2 = Add(100, Point(4, 4));
  int32_t sub = 2, out = 0;
  ASSERT_EQ(ZV_bucds(1, 1, 1, &sub, &out, 1), 0);
  int32_t b2 = Add(100, Point(5, 5));
  ASSERT_EQ(File("LAYOUT"), 0);

  Reconnect();
  ASSERT_EQ(OpenRead("LAYOUT"), 0);
  int32_t count = 0, list[ZV_MAX_VIEWS];
  ASSERT_EQ(ZV_budrct(3, 1, &count, list, 1), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(list[0], -1);
  char name[9];
  ASSERT_EQ(ZV_gdtlnm(1, list[0], name), 0);
  EXPECT_STREQ(name, "BRACKET");
  ASSERT_EQ(ZV_budrct(1, 1, &count, list, 1), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 2);
  ASSERT_EQ(ZV_budrct(2, 1, &count, list, 1), 0);
  // Each view id takes one word of the list, padded with blanks to four characters; the leading
  // blank of " B" is kept.
  EXPECT_EQ(std::string((char *)&list[0], 4), "A   ");
  EXPECT_EQ(std::string((char *)&list[1], 4), " B  ");

  char id[2];
  float vals[4], mat[16];
  ASSERT_EQ(ZV_buview(1, 1, 1, id, &word, vals, mat, 23), 0);
  EXPECT_EQ(std::string(id, 2), "A ");
  EXPECT_EQ(vals[0], 10);
  EXPECT_EQ(vals[2], 0.5f);
  EXPECT_EQ(vals[3], 2);
  EXPECT_EQ(mat[15], 7.5f);

  struct {
    int32_t subpart, code;
    std::vector<int32_t> want;
  } walks[] = {
      {1, 1, {a1}},
      {2, 1, {b1, b2}},
      {-1, 9898, {d1, d2}},
      {1000, 1, {a1, b1, d1, d2, b2}},
  };
  // A positive subpart walks a view, a negative one a detail, and 1000 the whole model. The whole
  // walk follows the order of adding, so b2 comes last although it shares view 2 with b1.
  for (auto &w : walks) {
    SCOPED_TRACE(w.subpart);
    sub = w.subpart;
    ASSERT_EQ(ZV_bucds(1, 1, 1, &sub, &out, w.code), 0);
    EXPECT_EQ(Walk(), w.want);
  }
  // Starting from 7 proves that the end of the walk writes 0 into next; the status there is
  // ZV_ST_MORE, not 0.
  int32_t next = 7;
  EXPECT_EQ(ZV_bunext(1, 1, b2, &next, 1), ZV_ST_MORE);
  EXPECT_EQ(next, 0);
}

TEST_F(StoreTest, KeptSubpartComesBackWithCode444) {
  ASSERT_EQ(Create("KEEP"), 0);
  DefineView(3, "C ", 0, 0, 0, 1);
  int32_t kept[2] = {0, 0};
  // Code 111 reads the current subpart, here view 3, before ZV_bubdtl makes the new detail
  // current.
  ASSERT_EQ(ZV_bucds(2, 1, 1, &kept[0], &kept[1], 111), 0);
  EXPECT_EQ(kept[0], 3);
  int32_t det = 0, w = 0;
  ASSERT_EQ(ZV_bubdtl(1, 1, &det, &w, 222), 0);
  int32_t in_detail = Add(100, Point(1, 1));
  // Code 444 returns to the kept subpart and ignores the numbers passed in, so 12345 does no harm.
  // The point added next must therefore land in view 3.
  int32_t junk[2] = {12345, 0};
  ASSERT_EQ(ZV_bucds(1, 1, 1, &junk[0], &junk[1], 444), 0);
  int32_t in_view = Add(100, Point(2, 2));
  EXPECT_EQ(Walk(), std::vector<int32_t>{in_view});
  int32_t sub = det;
  ASSERT_EQ(ZV_bucds(1, 1, 1, &sub, &w, 1), 0);
  EXPECT_EQ(Walk(), std::vector<int32_t>{in_detail});
  // No view 99 exists, and selecting it answers ZV_ST_MORE.
  sub = 99;
  EXPECT_EQ(ZV_bucds(1, 1, 1, &sub, &w, 1), ZV_ST_MORE);
}

TEST_F(StoreTest, WalkSurvivesDeletingTheCurrentElement) {
  ASSERT_EQ(Create("DELETE"), 0);
  int32_t p[4];
  for (int i = 0; i < 4; i++) p[i] = Add(100, Point((float)i, 0));
  // The delete clears the pointer it receives, so a copy is passed and p[1] stays usable as the
  // position to walk on from.
  int32_t gone = p[1], next = 0;
  ASSERT_EQ(ZV_budel(1, 1, &gone, 1), 0);
  EXPECT_EQ(gone, 0);
  EXPECT_EQ(ZV_bunext(1, 1, p[1], &next, 1), 0);
  EXPECT_EQ(next, p[2]);
  EXPECT_EQ(Walk(), (std::vector<int32_t>{p[0], p[2], p[3]}));
  EXPECT_EQ(ZV_biityp(1, p[1]), -1);
  // Hides the last element. The flag must survive filing, and the walk must still visit the
  // element.
  ASSERT_EQ(ZV_busho(2, 1, p[3], 1), 0);
  ASSERT_EQ(File("DELETE"), 0);
  Reconnect();
  ASSERT_EQ(OpenRead("DELETE"), 0);
  EXPECT_EQ(Walk(), (std::vector<int32_t>{p[0], p[2], p[3]}));
  EXPECT_EQ(ZV_bisho(1, p[0]), 1);
  EXPECT_EQ(ZV_bisho(1, p[3]), 0);
  /* new elements never take an old element's pointer */
  int32_t fresh = Add(100, Point(9, 9));
  EXPECT_GT(fresh, p[3]);
}

// Stores two models, attaches both to a parent, and then reaches them in two ways: by a query on
// the stored parent without opening it, and by opening a member through the overlay set of the
// open parent.
TEST_F(StoreTest, ParentWithOverlayMembers) {
  for (const char *m : {"MEMBER ONE", "MEMBER TWO"}) {
    ASSERT_EQ(Create(m), 0);
    Add(100, Point(1, 1));
    // The second point lets the size of a later walk tell the two members apart.
    if (std::string(m) == "MEMBER TWO") Add(100, Point(2, 2));
    ASSERT_EQ(File(m), 0);
  }
  ASSERT_EQ(Create("PARENT"), 0);
  int32_t el = 0;
  // One name is passed padded to 20 characters and the other is not; both come back padded.
  ASSERT_EQ(zvacc_AttachOverlay(1, 1, "MEMBER ONE          ", 1, 1, 1, 3, 1, &el), 0);
  ASSERT_EQ(zvacc_AttachOverlay(1, 2, "MEMBER TWO", 0, 1, 1, 4, 1, &el), 0);
  EXPECT_EQ(ZV_biityp(1, el), 1080);
  ASSERT_EQ(File("PARENT"), 0);

  Reconnect();
  int32_t count = 0, members[ZV_MAX_OVERLAYS];
  char names[20 * ZV_MAX_OVERLAYS];
  ASSERT_EQ(zvacc_ParentQuery("A", "GRP ", "USER  ", "PARENT", &count, members, names), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(std::string(names, 20), "MEMBER ONE          ");
  EXPECT_EQ(std::string(names + 20, 20), "MEMBER TWO          ");
  // A stored model without overlay elements is told apart by its own status, not by a count of 0.
  EXPECT_EQ(zvacc_ParentQuery("A", "GRP ", "USER  ", "MEMBER ONE", &count, members, names),
            ZV_ST_NOTPARENT);

  ASSERT_EQ(OpenRead("PARENT"), 0);
  int32_t handle = 1;
  ASSERT_EQ(zvacc_OverlaySetLookup(1, 1080, &handle), 0);
  char slot[21];
  int32_t out[5];
  ASSERT_EQ(zvacc_OpenOverlayMember(1, handle, 2, slot, out), 0);
  EXPECT_STREQ(slot, "MEMBER TWO          ");
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[4], 2);
  int32_t k = 2;
  ASSERT_EQ(zvacc_SelectOverlayMember(2, 1, &k), 0);
  EXPECT_EQ(Walk().size(), 2u);
  // Only member 2 was opened above, so selecting member 1 finds nothing.
  k = 1;
  EXPECT_EQ(zvacc_SelectOverlayMember(2, 1, &k), ZV_ST_NOTFOUND);
}

TEST_F(StoreTest, SymbolMembersInBatchesAndAttributes) {
  ASSERT_EQ(Create("SYMBOLS"), 0);
  Buf sym;
  sym.Attr(7, 1);
  sym.I(2, 15);
  sym.I(4, 21);
  sym.R(18, 1);
  sym.I(21, 1);
  sym.I(22, 5);
  int32_t s = Add(1060, sym);
  std::vector<int32_t> mem;
  // Seven members more than one batch force a second call: batch 1 comes back full with
  // ZV_ST_MORE, batch 2 brings the last seven with status 0.
  for (int i = 0; i < ZV_QSYM_BATCH + 7; i++) mem.push_back(Add(200, Point((float)i, 1)));
  zvacc__LinkMembers(zvacc__Current(1), s, mem, 0);
  /* an attribute: owner list at 45, as the NDF reader lays it out */
  Buf at;
  at.I(1, 10);
  // Word 4 names word 15, which in turn names word 45: there stand the owner count 1 and the owner
  // s. The word after it, 77, comes back as the first half of the pair that ZV_bugatr returns.
  at.I(4, 15);
  at.I(5, 25);
  at.I(11, 1);
  at.I(15, 45);
  at.I(16, 77);
  at.I(27, 1);
  at.I(28, 9);
  at.T(29, "PART-0042");
  at.I(45, 1);
  at.I(46, s);
  int32_t a = Add(1100, at);
  ASSERT_EQ(File("SYMBOLS"), 0);

  Reconnect();
  ASSERT_EQ(OpenRead("SYMBOLS"), 0);
  std::vector<int32_t> got(ZV_QSYM_BATCH), all;
  int32_t n = 0;
  ASSERT_EQ(ZV_qsym1(1, s, 1, &n, got.data()), ZV_ST_MORE);
  all.insert(all.end(), got.begin(), got.begin() + n);
  ASSERT_EQ(ZV_qsym1(1, s, 2, &n, got.data()), 0);
  all.insert(all.end(), got.begin(), got.begin() + n);
  EXPECT_EQ(all, mem);
  // Each attribute takes two entries, its number and its pointer, so the buffer is twice the
  // attribute limit.
  int32_t pairs[2 * ZV_MAX_ATTRIBUTES];
  ASSERT_EQ(ZV_bugatr(1, 1, s, &n, pairs, 1060), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(pairs[0], 77);
  EXPECT_EQ(pairs[1], a);
  // An element without attributes answers ZV_ST_MORE.
  EXPECT_EQ(ZV_bugatr(1, 1, mem[0], &n, pairs, 1060), ZV_ST_MORE);
  /* a caller reads at most ZV_MAX_ATTRIBUTES pairs: one more is refused */
  for (int i = 1; i < ZV_MAX_ATTRIBUTES; i++) Add(1100, at);
  int32_t extra = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ZV_buadd(1, 1, 1100, at.data(), &extra, 1), ZV_ST_REFUSED);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
  ASSERT_EQ(ZV_bugatr(1, 1, s, &n, pairs, 1060), 0);
  EXPECT_EQ(n, ZV_MAX_ATTRIBUTES);
  // Pair 0 is the first attribute a, which is kept for the last step. The pointer of pair i is at
  // 2 * i + 1.
  for (int i = 1; i < n; i++) {
    int32_t p = pairs[2 * i + 1];
    ASSERT_EQ(ZV_budel(1, 1, &p, 1), 0);
  }
  /* deleting the attribute unlinks it */
  ASSERT_EQ(ZV_budel(1, 1, &a, 1), 0);
  EXPECT_EQ(ZV_bugatr(1, 1, s, &n, pairs, 1060), ZV_ST_MORE);
}

TEST_F(StoreTest, EnvironmentDimensionsAndExtents) {
  ASSERT_EQ(Create("ENV"), 0);
  int32_t env[ZV_ENV_WORDS];
  ASSERT_EQ(ZV_buenvr(1, 1, env, 254), 0);
  float upi;
  // The environment is an array of integer words, and some hold the bits of a float, so they are
  // copied with memcpy and not converted.
  memcpy(&upi, &env[0], 4);
  EXPECT_EQ(upi, 25.4f);
  float one = 1.0f;
  memcpy(&env[0], &one, 4);
  env[1] = 11;
  ASSERT_EQ(ZV_buenvr(2, 1, env, 204010), 0);
  int32_t d1[ZV_DIMS_WORDS], d2[ZV_DIMS_WORDS];
  ASSERT_EQ(ZV_budims(2, d1, d2, 511040), 0);
  // d1[2] holds an index counted from 1, while the array counts from 0, so d1[d1[2]] is the word
  // after the one it names.
  d1[d1[2]] = 3; /* decimals at p2 + 1 */
  ASSERT_EQ(ZV_budims(3, d1, d2, 511050), 0);
  int32_t bad[ZV_DIMS_WORDS];
  // The damaged block is a copy, and its refusal must leave the stored values alone: the decimals
  // still read 3 after reopening.
  memcpy(bad, d1, sizeof bad);
  bad[0] = 99;
  EXPECT_EQ(ZV_budims(3, bad, d2, 511050), ZV_ST_REFUSED);
  // Neither point is a corner of the box. The smallest x and largest y come from the first, the
  // others from the second, giving (-3, -1.5) to (8, 4).
  Add(100, Point(-3, 4));
  Add(100, Point(8, -1.5f));
  double mx, my, nx, ny;
  // Before the model is filed there are no extents to give, and the query answers ZV_ST_MORE.
  EXPECT_EQ(zvacc_ModelExtents(2, 1, &mx, &my, &nx, &ny), ZV_ST_MORE);
  ASSERT_EQ(File("ENV"), 0);

  Reconnect();
  ASSERT_EQ(OpenRead("ENV"), 0);
  ASSERT_EQ(ZV_buenvr(1, 1, env, 123123), 0);
  memcpy(&upi, &env[0], 4);
  EXPECT_EQ(upi, 1.0f);
  int32_t q1[ZV_DIMS_WORDS], q2[ZV_DIMS_WORDS];
  ASSERT_EQ(ZV_budims(1, q1, q2, 2222), 0);
  EXPECT_EQ(q1[q1[2]], 3);
  ASSERT_EQ(zvacc_ModelExtents(2, 1, &mx, &my, &nx, &ny), 0);
  EXPECT_EQ(nx, -3);
  EXPECT_EQ(ny, -1.5);
  EXPECT_EQ(mx, 8);
  EXPECT_EQ(my, 4);
  int32_t pre[4] = {2, 0, 0, 0};
  // After this call and ZV_budims with mode 4 the decimals read back as 2 instead of the stored 3.
  EXPECT_EQ(zvacc_PreDimensionQuery(2, pre, 176), 0);
  ASSERT_EQ(ZV_budims(4, q1, q2, 513030), 0);
  ASSERT_EQ(ZV_budims(1, q1, q2, 2222), 0);
  EXPECT_EQ(q1[q1[2]], 2);
}

TEST_F(StoreTest, TextParametersFromTheElementOrTheDefaults) {
  ASSERT_EQ(Create("TEXTS"), 0);
  Buf t;
  t.Attr(7, 1);
  // Word 5 names the text block and word 6 the six parameters in words 20 to 25. The second
  // element has neither index, so its values must come from the defaults.
  t.I(5, 15);
  t.I(6, 20);
  t.I(17, 1);
  t.I(18, 2);
  t.T(19, "HI");
  float tp[6] = {2.5f, 2, 2.25f, 4, 0.5f, 0.1f};
  for (int i = 0; i < 6; i++) t.R(20 + i, tp[i]);
  int32_t te = Add(1400, t);
  Buf bal;
  bal.Attr(7, 1);
  bal.I(2, 15);
  int32_t be = Add(1520, bal);
  double v[6];
  ASSERT_EQ(ZV_gettp1(1, te, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0);
  // The expected value is widened from float, since 0.1f as a double is not equal to 0.1.
  for (int i = 0; i < 6; i++) EXPECT_EQ(v[i], (double)tp[i]) << i;
  ASSERT_EQ(ZV_gettp1(1, be, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0);
  // The default height is an eighth of 25.4, that is 3.175; a new model's environment holds the
  // same 25.4 in its first word.
  EXPECT_NEAR(v[0], 25.4 * 0.125, 1e-5);
}

} // namespace

namespace {

/* The model level's own elements (ZV_MODEL_LEVEL): the elements of no
** view or detail that nothing else reaches and that draw something.  A
** symbol's members, an element's attribute, a composite delta's
** subordinate and a dimension's parts come through their owners; a set
** and an overlay element describe the model; elements of views and
** details belong there.  A walk of the whole model still sees them all. */
TEST_F(StoreTest, ModelLevelWalkVisitsTheModelLevelsOwnElements) {
  // This is the tail shared by the plain lines. The number put before it is the subpart: 1 for the
  // view, -1 for the detail, 0 for neither.
  const std::string line = " 1 : 3 11 0 1 2 \"SLD \" 2 \"NP  \" 0.25 0 0.0 0.0 1.0 1.0\n";
  WriteModel("LEVEL",
             "KAVRO-MODEL 1\n"
             "DETAIL 1 \"D\"\n"
             "VIEW 1 \"A \" 0 0 0 1.0 : 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
             "ELEMENT 2 200 1" + line +            /* in view 1 */
             "ELEMENT 3 200 -1" + line +           /* in detail 1 */
             "ELEMENT 4 200 0" + line +            /* the model level's own */
             /* a symbol instance and its two symbol-local members */
             "ELEMENT 5 1060 0 1 : 7 15 0 21 0 0 0 1 6 \"SLD \" 2 \"NP  \" 0.25 0 150.0 80.0 0 1.0 0 0 3 17\n"
             "ELEMENT 6 200 0" + line + "ELEMENT 7 200 0" + line +
             /* an attribute of the line 4 */
             "ELEMENT 8 1100 0 1 : 6 0 0 14 16 0 1 0 \"SLD \" 2 \"NP  \" 0.25 0 24 1 1.0 1.0 1 2 \"AB\" 0 0 0 1 4\n"
             /* a composite delta and its subordinate line */
             "ELEMENT 9 1511 0 1 : 7 15 0 0 17 22 0 1 1 \"SLD \" 2 \"NP  \" 0.25 0 60.0 150.0 59.0 149.0 1 1 \"C\" 1 24 10\n"
             "ELEMENT 10 200 0" + line +
             /* a set holding the line 4, and an overlay element */
             "ELEMENT 11 1000 0 1 : 0 10 0 0 0 12 0 0 0 0 0 0\n"
             "ELEMENT 12 1080 0 1 : 0 10 0 0 0 0 0 0 0 1 1 1 1 0 1 \"OVERLAY1            \"\n"
             "MEMBERS 5 : 6 7\n"
             "ATTRIBUTE 4 1 8\n"
             "SET 11 : 4\n"
             "END\n");
  ASSERT_EQ(OpenRead("LEVEL"), 0);
  int32_t sub = ZV_MODEL_LEVEL, out = 0;
  ASSERT_EQ(ZV_bucds(1, 1, 1, &sub, &out, 1), 0);
  EXPECT_EQ(out, ZV_MODEL_LEVEL);
  EXPECT_EQ(Walk(), (std::vector<int32_t>{4, 5, 9}));
  /* Kept and restored like any subpart. */
  int32_t kept[2] = {0, 0};
  ASSERT_EQ(ZV_bucds(2, 1, 1, &kept[0], &kept[1], 111), 0);
  EXPECT_EQ(kept[0], ZV_MODEL_LEVEL);
  // Moving to view 1 first makes the restore visible; sub still holds 1 when code 444 is given,
  // yet the model level comes back.
  sub = 1;
  ASSERT_EQ(ZV_bucds(1, 1, 1, &sub, &out, 1), 0);
  EXPECT_EQ(Walk(), (std::vector<int32_t>{2}));
  ASSERT_EQ(ZV_bucds(1, 1, 1, &sub, &out, 444), 0);
  EXPECT_EQ(Walk(), (std::vector<int32_t>{4, 5, 9}));
  /* The whole model: all eleven. */
  sub = 1000;
  ASSERT_EQ(ZV_bucds(1, 1, 1, &sub, &out, 1), 0);
  EXPECT_EQ(Walk().size(), 11u);
}

}  // namespace
