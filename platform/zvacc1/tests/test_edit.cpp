/*
** Edits and queries: moving, mirroring and view transforms against closed
** forms, text replacement, text parameters in degrees stored as radians,
** end conditions, attributes, the login file, and damaged input.
*/
#include "store_fixture.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace {

struct Words {
  std::vector<int32_t> w = std::vector<int32_t>(ZV_MAX_ELEMENT_WORDS);
  int32_t itype = 0;
  Words(int32_t element, int32_t space = 1) {
    EXPECT_EQ(ZV_buget(1, space, element, &itype, w.data(), 1), 0);
  }
  // Copies the bits of the word instead of converting its integer value, since reals and integers
  // share the same 32-bit words.
  double R(long i) const {
    float f;
    memcpy(&f, &w[(size_t)i - 1], 4);
    return f;
  }
  int32_t I(long i) const { return w[(size_t)i - 1]; }
};

/* Element geometry (word 15 on) is compared with closed forms. */
void Near(const Words &w, long i, std::initializer_list<double> want) {
  for (double v : want) {
    // The tolerance is absolute near zero and relative for large values: 1e-4 for an expected 0,
    // about 2.3e-3 for 22.
    EXPECT_NEAR(w.R(i), v, 1e-4 * (1 + std::fabs(v))) << "word " << i;
    i++;
  }
}

TEST_F(StoreTest, MoveTurnsAndScalesEachItemTypeByItsLayout) {
  ASSERT_EQ(Create("MOVE"), 0);
  int32_t pt, ln, arc, el, txt, sym, rect, dot;
  ASSERT_EQ(ZV_pt(1, 1, 0, &pt), 0);
  ASSERT_EQ(ZV_ln(1, 1, 0, 2, 0, &ln), 0);
  ASSERT_EQ(ZV_crc(1, 1, 0, 1, 0, 90, &arc), 0);
  ASSERT_EQ(ZV_elp(1, 0, 0, 4, 2, 0, 0, 90, &el), 0);
  ASSERT_EQ(ZV_txt(1, 1, 0, 0, 2, "AB", &txt), 0);
  // ZV_ST_MORE still comes with a usable element here: sym is moved and read back below.
  ASSERT_EQ(ZV_sym(1, 3, 17, 1, 0, 0.5, 1.5, 0, 0, &sym), ZV_ST_MORE);
  ASSERT_EQ(ZV_rct(1, 1, 0, 4, 2, 0, &rect), 0);
  ASSERT_EQ(ZV_dot(1, 1, 0, 0.5, 0, &dot), 0);
  int32_t all[8] = {pt, ln, arc, el, txt, sym, rect, dot};
  /* p' = (10, 20) + 2 R(90) p */
  ASSERT_EQ(ZV_move(1, 8, all, 10, 20, 90, 2), 0);
  // By the formula above, (1, 0) turns to (0, 1), doubles to (0, 2) and lands on (10, 22); the
  // line's other end (2, 0) lands on (10, 24).
  Near(Words(pt), 15, {10, 22});
  Near(Words(ln), 15, {10, 22, 10, 24});
  // The radius doubles and both angles gain 90 degrees. The stored end points must follow: the old
  // end (1, 1) turns to (-1, 1), doubles to (-2, 2) and lands on (8, 22).
  Near(Words(arc), 15, {10, 22, 2, kPi / 2, kPi, 10, 24, 8, 22});
  /* ellipse: axes doubled, rotation 90, end points on the moved ellipse */
  Near(Words(el), 15, {10, 20, 8, 4, kPi / 2, 0, kPi / 2, 10, 24, 8, 20});
  Words t(txt);
  Near(t, 15, {10, 22});
  Near(t, 20, {3.175, 2.54, 3.175, 5.08, kPi / 2}); /* sizes stay */
  Words s(sym);
  // The turn adds to the angle of 0.5 radians and the factor 2 takes the symbol's scale from 1.5
  // to 3.
  Near(s, 15, {10, 22, 0.5 + kPi / 2, 3});
  Words r(rect);
  Near(r, 15, {10, 22, 4, 8}); /* a quarter turn swaps the sides */
  // A dot's size does scale, from 0.5 to 1, unlike the text sizes above.
  Near(Words(dot), 15, {10, 22, 1});
  /* other turns leave a rectangle upright and say so */
  EXPECT_EQ(ZV_move(1, 1, &rect, 0, 0, 30, 1), ZV_ST_MORE);
  /* an item type without a layout stops the whole move */
  Buf g;
  g.Attr(7, 1);
  g.I(2, 15);
  g.R(15, 3);
  int32_t other = Add(2000, g);
  // The good point stands first, so a move that worked item by item would already have shifted it
  // before meeting type 2000; the check of pt below shows that it did not.
  int32_t two[2] = {pt, other};
  testing::internal::CaptureStderr();
  EXPECT_EQ(ZV_move(1, 2, two, 1, 1, 0, 1), ZV_ST_REFUSED);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("2000"), std::string::npos);
  Near(Words(pt), 15, {10, 22});
  // A scale of zero is refused, as it would collapse the item to a point.
  EXPECT_EQ(ZV_move(1, 1, &pt, 0, 0, 0, 0), ZV_ST_INVALID);
  int32_t missing = 9999;
  EXPECT_EQ(ZV_move(1, 1, &missing, 0, 0, 0, 1), ZV_ST_INVALID);
}

TEST_F(StoreTest, MirroredCopiesAboutAnAxis) {
  ASSERT_EQ(Create("MIRROR"), 0);
  int32_t arc, el, tri, sym, ln;
  ASSERT_EQ(ZV_crc(1, 1, 1, 1, 0, 90, &arc), 0);
  ASSERT_EQ(ZV_elp(1, 0, 0, 4, 2, 30, 10, 80, &el), 0);
  ASSERT_EQ(ZV_tri(1, 0, 0, 1, 0, 0, &tri), 0);
  ASSERT_EQ(ZV_sym(1, 3, 17, 2, 3, 0.5, 1, 0, 0, &sym), ZV_ST_MORE);
  ASSERT_EQ(ZV_ln(1, 2, 0, 3, 1, &ln), 0);
  int32_t in[4] = {arc, el, tri, sym}, out[4] = {0, 0, 0, 0};
  // An axis is given by two points on it, here (0, 0) and (1, 0), so mirroring negates y.
  const double xaxis[4] = {0, 0, 1, 0};
  ASSERT_EQ(ZV_bumirr(3, 1, 0, xaxis, 4, in, out, 14), 0);
  // The copies are new elements, numbered after those they were made from.
  for (int i = 0; i < 4; i++) EXPECT_GT(out[i], sym);
  /* arc: centre (1, -1), from -90 to 0 degrees, its ends changed places */
  Near(Words(out[0]), 15, {1, -1, 1, -kPi / 2, 0, 1, -2, 2, -1});
  /* ellipse: each stored end point lies where the stored angles put it */
  Words e(out[1]);
  // Words 17 and 18 hold whole axes, hence the halves; word 19 is the rotation in radians.
  double r = e.R(19), a = e.R(17) / 2, b = e.R(18) / 2;
  // Words 20 and 21 hold the start and end angles, and the points belonging to them start at words
  // 22 and 24. Angles and points are stored separately, so the test recomputes each point from its
  // angle to catch a mirror that changes just one of the two.
  for (long at : {20L, 21L}) {
    double t = e.R(at), x = a * std::cos(t), y = b * std::sin(t);
    long p = at == 20 ? 22 : 24;
    EXPECT_NEAR(e.R(p), x * std::cos(r) - y * std::sin(r), 1e-4);
    EXPECT_NEAR(e.R(p + 1), x * std::sin(r) + y * std::cos(r), 1e-4);
  }
  EXPECT_NEAR(r, -kPi / 6, 1e-6);
  Words orig(el);
  EXPECT_NEAR(e.R(22), orig.R(24), 1e-4); /* the old end is the new start */
  EXPECT_NEAR(e.R(23), -orig.R(25), 1e-4);
  /* triangle: the same three vertices, mirrored */
  Words tr(out[2]);
  double q = tr.R(18);
  // The expected angle is -60 degrees; comparing cosine and sine accepts it with or without a full
  // turn added.
  EXPECT_NEAR(std::cos(q), 0.5, 1e-6);
  EXPECT_NEAR(std::sin(q), -std::sqrt(0.75), 1e-6);
  /* symbol: mirror flag set, angle -0.5 */
  Words sm(out[3]);
  Near(sm, 15, {2, -3, -0.5});
  EXPECT_EQ(sm.I(20), 1);
  /* about the line y = x through (1, 1) */
  const double diag[4] = {1, 1, 2, 2};
  int32_t copy = 0;
  // Mirroring in y = x swaps the coordinates, so (2, 0) becomes (0, 2) and (3, 1) becomes (1, 3).
  ASSERT_EQ(ZV_bumirr(3, 1, 0, diag, 1, &ln, &copy, 14), 0);
  Near(Words(copy), 15, {0, 2, 1, 3});
  Near(Words(ln), 15, {2, 0, 3, 1}); /* the original stays */
  // Two equal points give the axis no direction.
  const double point[4] = {1, 1, 1, 1};
  EXPECT_EQ(ZV_bumirr(3, 1, 0, point, 1, &ln, &copy, 14), ZV_ST_INVALID);
  EXPECT_EQ(ZV_bumirr(1, 1, 0, diag, 1, &ln, &copy, 14), ZV_ST_INVALID);
  /* copies that would pass the element limit: none is made */
  zvacc_SetElementLimit(1, (int32_t)Walk().size() + 1);
  // The limit leaves room for one more element and two copies are asked for.
  int32_t two[2] = {ln, arc}, got[2];
  EXPECT_EQ(ZV_bumirr(3, 1, 0, diag, 2, two, got, 14), ZV_ST_FULL);
}

TEST_F(StoreTest, ViewToModelAndBack) {
  ASSERT_EQ(Create("VIEWS"), 0);
  // Origin (300, 10), rotation 0.5 radians and scale 2. As 0.5 is exact in a float, the results
  // can be held to 1e-9.
  float vals[4] = {300, 10, 0.5f, 2};
  int32_t w = 0;
  ASSERT_EQ(ZV_buview(2, 1, 2, (char *)"B ", &w, vals, nullptr, 1), 0);
  const double m[2] = {10, 5};
  double v[2], back[2];
  // Direction 2 goes from model to view and 1 goes back. Here (10, 5) becomes about (312.757,
  // 28.364).
  ASSERT_EQ(ZV_butr2d(2, 1, 2, m, v, 31), 0);
  double c = std::cos((double)0.5f), s = std::sin((double)0.5f);
  EXPECT_NEAR(v[0], 300 + 2 * (c * 10 - s * 5), 1e-9);
  EXPECT_NEAR(v[1], 10 + 2 * (s * 10 + c * 5), 1e-9);
  ASSERT_EQ(ZV_butr2d(1, 1, 2, v, back, 31), 0);
  EXPECT_NEAR(back[0], 10, 1e-9);
  EXPECT_NEAR(back[1], 5, 1e-9);
  ASSERT_EQ(ZV_butr2d(1, 1, -1, m, back, 31), 0); /* a detail: unchanged */
  EXPECT_EQ(back[0], 10);
  // No view 7 has been made.
  EXPECT_EQ(ZV_butr2d(1, 1, 7, m, back, 31), ZV_ST_INVALID);
  // With a scale of zero the step from view to model would divide by zero, so it is refused.
  float flat[4] = {0, 0, 0, 0};
  ASSERT_EQ(ZV_buview(2, 1, 3, (char *)"C ", &w, flat, nullptr, 1), 0);
  EXPECT_EQ(ZV_butr2d(1, 1, 3, m, back, 31), ZV_ST_INVALID);
}

/* A horizontal dimension as the NDF reader adds it: no text yet. */
Buf Dimension() {
  Buf b;
  b.I(1, 10);
  b.I(2, 20);
  b.I(4, 40);
  // Word 5 is the index of the text block. The block holds the position in two words, then the
  // bytes per character, the length in bytes, and the text itself from its fifth word on.
  b.I(5, 140);
  b.I(11, 1);
  b.I(20, 0);
  b.R(23, 5);
  b.R(24, 0);
  b.R(26, 100);
  b.R(140, 50);
  b.R(141, -8);
  b.I(142, 1);
  b.I(143, 0);
  // Word 6 points to the block right behind the text. Its value 2 at word 243 lets the test see
  // whether an edit of the text disturbs it.
  b.I(6, 243);
  b.I(243, 2);
  return b;
}

TEST_F(StoreTest, EditReplacesADimensionsText) {
  ASSERT_EQ(Create("EDIT"), 0);
  int32_t dim = Add(1300, Dimension()), out = 0;
  // The literal is split because a hex escape takes in every hex digit that follows, so \xff and
  // 12 in one piece would be read as a single escape. The text has 1 + 1 + 5 + 1 + 2 = 10 bytes,
  // and the length passed leaves out the closing zero.
  const char text[] = "R\xff" "12.50\xff" "mm";
  ASSERT_EQ(ZV_buedit(1, 1, dim, 1300, 10, text, &out, 511120), 0);
  EXPECT_EQ(out, dim);
  ASSERT_EQ(File("EDIT"), 0);
  // From here on the checks see what was filed and read back, not what the edit left in memory.
  Reconnect();
  ASSERT_EQ(OpenRead("EDIT"), 0);
  Words w(dim);
  long t = w.I(5);
  Near(w, t, {50, -8});
  EXPECT_EQ(w.I(t + 2), 1);
  EXPECT_EQ(w.I(t + 3), 10);
  // The text starts at word t + 4, which is index t + 3 in the vector counted from 0.
  EXPECT_EQ(std::string((const char *)&w.w[(size_t)t + 3], 10), std::string(text, 10));
  EXPECT_EQ(w.I(6), 243); /* the other blocks stay */
  EXPECT_EQ(w.I(243), 2);
  /* a longer two-byte text moves the block; a wrong item type is refused */
  Reconnect();
  ASSERT_EQ(ZV_buopen(3, 1, "GRP ", "USER  ", "EDIT", 1), 0);
  // The length is chosen to overflow the old place: between the text block's head at 140 to 143
  // and the next block at 243 lie 99 words, or 396 bytes, and 400 do not fit. The index in word 5
  // is therefore read afresh below.
  std::string wide(400, 'x');
  ASSERT_EQ(ZV_buedit(11, 1, dim, 1300, 400, wide.c_str(), &out, 1), 0);
  Words v(dim);
  EXPECT_EQ(v.I(v.I(5) + 2), 2);
  EXPECT_EQ(v.I(v.I(5) + 3), 400);
  EXPECT_EQ(v.I(243), 2);
  EXPECT_EQ(ZV_buedit(1, 1, dim, 1301, 1, "x", &out, 1), ZV_ST_INVALID);
  // This text alone takes 5000 words. The refusal must name the model file and leave the 400-byte
  // text in place.
  std::string huge(20000, 'y');
  testing::internal::CaptureStderr();
  EXPECT_EQ(ZV_buedit(1, 1, dim, 1300, (int32_t)huge.size(), huge.c_str(), &out, 1),
            ZV_ST_REFUSED);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("EDIT.kvm"), std::string::npos);
  EXPECT_EQ(Words(dim).I(Words(dim).I(5) + 3), 400);
}

TEST_F(StoreTest, TextParametersInDegreesAreStoredInRadians) {
  ASSERT_EQ(Create("PARAMS"), 0);
  int32_t txt = 0, arw = 0, pt = 0;
  ASSERT_EQ(ZV_txt(1, 0, 0, 0, 3, "ABC", &txt), 0);
  ASSERT_EQ(ZV_arw(1, 1, 0, 0, 5, 5, 5, 5, 0, 0, "", &arw), 0);
  ASSERT_EQ(ZV_pt(1, 0, 0, &pt), 0);
  for (int32_t el : {txt, arw}) {
    SCOPED_TRACE(el);
    ASSERT_EQ(ZV_chgtp1(1, el, 5, 4, 3, 6, 90, 15), 0);
    double h, w, p, s, rot, slant;
    ASSERT_EQ(ZV_gettp1(1, el, &h, &w, &p, &s, &rot, &slant), 0);
    // 5 and 6 are exact in a float, so they are compared exactly; the angles are rounded when
    // stored and need a tolerance.
    EXPECT_EQ(h, 5);
    EXPECT_EQ(s, 6);
    EXPECT_NEAR(rot, kPi / 2, 1e-6);
    EXPECT_NEAR(slant, kPi / 12, 1e-6);
  }
  EXPECT_GT(Words(arw).I(6), 1); /* the arrow got a parameter block */
  EXPECT_EQ(ZV_chgtp1(1, pt, 1, 1, 1, 1, 0, 0), ZV_ST_INVALID);
  // A height that is not a number is refused before it can reach the element.
  EXPECT_EQ(ZV_chgtp1(1, txt, NAN, 1, 1, 1, 0, 0), ZV_ST_INVALID);
  ASSERT_EQ(File("PARAMS"), 0);
  Reconnect();
  ASSERT_EQ(OpenRead("PARAMS"), 0);
  double h, w, p, s, rot, slant;
  ASSERT_EQ(ZV_gettp1(1, arw, &h, &w, &p, &s, &rot, &slant), 0);
  EXPECT_NEAR(rot, kPi / 2, 1e-6);
}

TEST_F(StoreTest, EndConditionsAndAttributes) {
  ASSERT_EQ(Create("QUERIES"), 0);
  Buf line;
  line.Attr(7, 1);
  line.I(2, 15);
  line.I(4, 19);
  line.I(21, 1); /* start: arrowhead */
  line.I(22, 3); /* end: circle */
  int32_t l = Add(1540, line), first = 0, second = 0;
  ASSERT_EQ(ZV_getend(1, l, &first, &second), 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 3);
  int32_t pt = 0;
  ASSERT_EQ(ZV_pt(1, 0, 0, &pt), 0);
  EXPECT_EQ(ZV_getend(1, pt, &first, &second), ZV_ST_INVALID);
  Buf at;
  at.I(1, 10);
  at.I(4, 15);
  at.I(5, 25);
  // The text block at 25, named by word 5, is laid out like a dimension's: bytes per character at
  // 27, length at 28, text from 29. The attribute number is in word 16.
  at.I(15, 45);
  at.I(16, 12);
  at.I(27, 1);
  at.I(28, 3);
  at.T(29, "ABC");
  at.I(45, 1);
  at.I(46, pt);
  int32_t a = Add(1100, at), number = 0, bytes = 0, length = 0;
  // One byte more than the longest text, for the closing zero that the string comparison below
  // relies on.
  char text[ZV_ATTR_TEXT_MAX + 1];
  ASSERT_EQ(ZV_atrinf(1, a, &number, &bytes, &length, text), 0);
  EXPECT_EQ(number, 12);
  EXPECT_EQ(bytes, 1);
  EXPECT_EQ(length, 3);
  EXPECT_STREQ(text, "ABC");
  EXPECT_EQ(ZV_atrinf(1, pt, &number, &bytes, &length, text), ZV_ST_INVALID);
}

TEST_F(StoreTest, LoginFileDecidesWhoUsesAGroup) {
  /* no login file: any login passes */
  EXPECT_EQ(ZV_usrid2("ANYONE", "X", "GRP ", "USER  "), 0);
  // The stream is a temporary, so the file is closed and its text written out by the end of the
  // statement, before the next login reads it.
  std::ofstream(root / "A" / "GRP" / ".logins") << "# login password users\n"
                                                 << "JSMITH SECRET USER OTHER\n"
                                                 << "ADMIN ROOTPW *\n";
  // Names padded with blanks match the unpadded ones in the file. JSMITH is refused for THIRD
  // because only USER and OTHER are listed, while the star admits ADMIN to any user.
  struct {
    const char *login, *password, *user;
    int16_t want;
  } cases[] = {
      {"JSMITH  ", "SECRET  ", "USER  ", 0}, {"JSMITH", "WRONG", "USER", ZV_ST_LOGIN},
      {"JSMITH", "SECRET", "THIRD", ZV_ST_LOGIN}, {"ADMIN", "ROOTPW", "THIRD", 0},
      {"NOBODY", "SECRET", "USER", ZV_ST_LOGIN},
  };
  for (auto &c : cases)
    EXPECT_EQ(ZV_usrid2(c.login, c.password, "GRP ", c.user), c.want) << c.login << c.user;
  EXPECT_EQ(ZV_usrid2("ADMIN", "ROOTPW", "NOGR", "USER"), ZV_ST_NOGROUP);
  std::ofstream(root / "A" / "GRP" / ".logins") << "JSMITH SECRET USER\nBROKEN\n";
  testing::internal::CaptureStderr();
  EXPECT_EQ(ZV_usrid2("JSMITH", "SECRET", "GRP ", "USER"), ZV_ST_INVALID);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(".logins:2:"), std::string::npos);
}

TEST_F(StoreTest, DamagedCountsAndIndexWordsInFiles) {
  const std::string env =
      "KAVRO-MODEL 1\n"
      "ENVIRONMENT 25.4 11 3.175 2.54 3.175 5.08 0 0 0 0 0 0 0 0 0 0\n";
  const std::string dims2 =
      "DIMENSIONS 2 7 9 15 18 22 24 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  struct {
    const char *what;
    std::string text;
    const char *where;
  } cases[] = {
      {"multiline of no point",
       env + "ELEMENT 2 210 0 1 : 3 11 0 1 1 \"SLD \" 2 \"NP  \" 0 0 0 0\nEND\n", ":3:"},
      {"area fill without polygons",
       env + "ELEMENT 2 1600 0 1 : 0 11 0 3 0 0 0 0 0 0 0 0 0\nEND\n", ":3:"},
      {"arrowhead index past the block",
       env + "DIMENSIONS 1 7 28 15 18 22 24 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n" +
           dims2 + "END\n",
       ":3:"},
      {"default word past the block",
       env + dims2 +
           "DIMENSIONS 1 7 9 15 18 22 30 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n" +
           "END\n",
       ":4:"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    WriteModel("DAMAGED", c.text);
    testing::internal::CaptureStderr();
    // The damage must already be found when the model is opened, before any element is read.
    EXPECT_EQ(OpenRead("DAMAGED"), ZV_ST_INVALID);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string("DAMAGED.kvm") + c.where), std::string::npos) << err;
  }
}

} // namespace
