/*
** The element creators and the current settings: every creator's element
** filed, read back in a new connection with ZV_buget, in its documented
** layout with the settings in its attribute block and its angles in
** radians; ZV_buadd of the same words gives the same element.
*/
#include "store_fixture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

float F(const std::vector<int32_t> &w, long i) {
  float f;
  memcpy(&f, &w.at((size_t)i - 1), 4);
  return f;
}
std::string Chars(const std::vector<int32_t> &w, long i, size_t n) {
  return std::string((const char *)&w.at((size_t)i - 1), n);
}

struct Case {
  const char *what;
  int32_t itype;
  std::function<int16_t(int32_t *)> make;
  /* expected reals from word 15 on (NAN: not checked) */
  std::vector<double> geometry;
  std::function<void(const std::vector<int32_t> &)> more;
};

const double xs[3] = {0, 10, 10}, ys[3] = {0, 0, 5}, txs[3] = {1, 0.6, 0}, tys[3] = {0, 0.8, 1};

const Case kCases[] = {
    {"point", 100, [](int32_t *p) { return ZV_pt(1, 1.5, -2.25, p); }, {1.5, -2.25}, nullptr},
    {"line", 200, [](int32_t *p) { return ZV_ln(1, 0, 0, 10.1, 3.3, p); }, {0, 0, 10.1, 3.3},
     nullptr},
    {"arc in degrees", 300, [](int32_t *p) { return ZV_crc(1, 5, 6, 2, 90, 180, p); },
     {5, 6, 2, kPi / 2, kPi, 5, 8, 3, 6}, nullptr},
    {"circle", 300, [](int32_t *p) { return ZV_crc(1, 0, 0, 1, 0, 360, p); },
     {0, 0, 1, 0, 2 * kPi, 1, 0, 1, 0}, nullptr},
    /* axes 30 and 15 are semi-axes 15 and 7.5; turned by 0.5 radians */
    {"ellipse", 400,
     [](int32_t *p) { return ZV_elp(1, 120, 40, 30, 15, 0.5 * 180 / kPi, 0, 360, p); },
     {120, 40, 30, 15, 0.5, 0, 2 * kPi, 120 + 15 * std::cos(0.5), 40 + 15 * std::sin(0.5),
      120 + 15 * std::cos(0.5), 40 + 15 * std::sin(0.5)},
     nullptr},
    {"spline", 500, [](int32_t *p) { return ZV_sp2(1, 3, xs, ys, txs, tys, p); },
     {NAN, NAN, NAN, NAN, NAN, NAN, 0, 1, 0, 0, 1, 0, 10, 10, 0, 0.6, 0.8, 5, 10, 5, 0, 1, 0},
     [](const std::vector<int32_t> &w) {
       EXPECT_EQ(w[14], 4);
       EXPECT_EQ(w[16], 3); /* points */
       EXPECT_EQ(w[18], 1); /* first span */
       EXPECT_EQ(w[19], 2); /* last span */
     }},
    /* the side point (0, 1) lies left of the base's start tangent (1, 0) */
    {"offset spline", 510,
     [](int32_t *p) {
       int32_t base = 0;
       if (ZV_sp2(1, 3, xs, ys, txs, tys, &base)) return (int16_t)-1;
       return ZV_offst(1, base, 0, 1, -2.5, p);
     },
     {2.5},
     [](const std::vector<int32_t> &w) {
       EXPECT_GT(w[15], 1);  /* the base */
       EXPECT_EQ(w[17], 1);  /* first and last span of the base */
       EXPECT_EQ(w[18], 2);
       EXPECT_EQ(w[3], 22);
       EXPECT_EQ(w[22], 24); /* the copy of the base's spline block */
       EXPECT_EQ(w[23], 4);
       EXPECT_EQ(w[25], 3);
       EXPECT_FLOAT_EQ(F(w, 37), 10);
     }},
    {"linear spline", 540, [](int32_t *p) { return ZV_lsp(1, 3, xs, ys, p); },
     {NAN, NAN, NAN, NAN, 0, 1, 15, 0, 0, 10, 0, 10, 5},
     [](const std::vector<int32_t> &w) {
       EXPECT_EQ(w[14], 3);
       EXPECT_EQ(w[15], 0);
       EXPECT_EQ(w[16], 1);
       EXPECT_EQ(w[17], 2);
     }},
    {"multiline", 210, [](int32_t *p) { return ZV_mln(1, 3, xs, ys, p); },
     {NAN, NAN, 0, 0, 10, 0, 10, 5},
     [](const std::vector<int32_t> &w) {
       EXPECT_EQ(w[14], 3);
       EXPECT_EQ(w[15], 0);
     }},
    {"dot", 1200, [](int32_t *p) { return ZV_dot(1, 3, 4, 0.5, 1, p); }, {3, 4, 0.5},
     [](const std::vector<int32_t> &w) { EXPECT_EQ(w[17], 1); }},
    {"rectangle", 1210, [](int32_t *p) { return ZV_rct(1, 5, 5, 4, 2, 1, p); }, {5, 5, 4, 2},
     [](const std::vector<int32_t> &w) {
       EXPECT_EQ(w[18], 0);
       EXPECT_EQ(w[19], 1);
     }},
    {"triangle", 1220, [](int32_t *p) { return ZV_tri(1, 1, 1, 2, 60, 1, p); },
     {1, 1, 2, kPi / 3},
     [](const std::vector<int32_t> &w) {
       EXPECT_EQ(w[18], 1);
       EXPECT_EQ(w[19], 0);
     }},
    {"rivet", 1230, [](int32_t *p) { return ZV_rvt(1, 7, 7, 0.75, 45, p); },
     {7, 7, 0.75, kPi / 4}, nullptr},
    {"section arrow", 1240, [](int32_t *p) { return ZV_sct(1, 180, 0, 90, 40, p); },
     {0, 0, 40, 0, kPi / 2, 0, 180, 0}, nullptr},
    {"arrow without text", 1500,
     [](int32_t *p) { return ZV_arw(1, 1, 0, 0, 5, 5, 5, 5, 0, 0, "", p); },
     {0, 0, 5, 5, 5, 5},
     [](const std::vector<int32_t> &w) {
       EXPECT_EQ(w[4], 0);
       EXPECT_EQ(w[5], 0);
     }},
    {"note arrow with text", 1500,
     [](int32_t *p) { return ZV_arw(1, 1, 0, 0, 5, 5, 9, 5, 0, 4, "NOTE", p); },
     {0, 0, 5, 5, 9, 5, 9, 5},
     [](const std::vector<int32_t> &w) {
       EXPECT_EQ(w[4], 21);
       EXPECT_EQ(w[22], 1);
       EXPECT_EQ(w[23], 4);
       EXPECT_EQ(Chars(w, 25, 4), "NOTE");
       EXPECT_EQ(w[5], 26); /* parameters: the model's text defaults */
       EXPECT_FLOAT_EQ(F(w, 26), 3.175f);
     }},
    {"delta", 1510, [](int32_t *p) { return ZV_dlt(1, 30, 150, 0, 1, "A", p); },
     {30, 150, 30, 150},
     [](const std::vector<int32_t> &w) {
       EXPECT_EQ(w[4], 17);
       EXPECT_EQ(w[19], 1);
       EXPECT_EQ(Chars(w, 21, 1), "A");
     }},
    {"ditto", 1050, [](int32_t *p) { return ZV_dit(1, 1, 160, 20, 90, 1.5, 0, 1, p); }, {},
     [](const std::vector<int32_t> &w) {
       EXPECT_EQ(w[0], 6);
       EXPECT_EQ(w[1], 11);
       EXPECT_EQ(w[3], 9);
       EXPECT_EQ(w[6], 1);
       EXPECT_EQ(w[7], 12); /* the current colour */
       EXPECT_EQ(w[8], -1); /* detail 1 */
       EXPECT_FLOAT_EQ(F(w, 11), 160);
       EXPECT_FLOAT_EQ(F(w, 13), (float)(kPi / 2));
       EXPECT_FLOAT_EQ(F(w, 14), 1.5f);
       EXPECT_EQ(w[14], 0);
       EXPECT_EQ(w[15], 1);
     }},
    {"text", 1400, [](int32_t *p) { return ZV_txt(1, 10, 80, 0, 11, "HELLO WORLD", p); }, {},
     [](const std::vector<int32_t> &w) {
       EXPECT_EQ(w[1], 0);
       EXPECT_EQ(w[4], 15);
       EXPECT_FLOAT_EQ(F(w, 15), 10);
       EXPECT_EQ(w[16], 1);
       EXPECT_EQ(w[17], 11);
       EXPECT_EQ(Chars(w, 19, 11), "HELLO WORLD");
       EXPECT_EQ(w[5], 22);
       EXPECT_FLOAT_EQ(F(w, 22), 3.175f); /* height .. spacing from the environment */
       EXPECT_FLOAT_EQ(F(w, 25), 5.08f);
       EXPECT_EQ(w[28], 11); /* field count, alignments, justification: ZV_stp2 */
       EXPECT_EQ(w[29], 1);
       EXPECT_EQ(w[30], 2);
       EXPECT_EQ(w[31], 0);
     }},
    {"symbol instance", 1060,
     [](int32_t *p) {
       int16_t s = ZV_sym(1, 3, 17, 150, 80, 0.5, 2, 7, 1, p);
       return s == ZV_ST_MORE ? (int16_t)0 : (int16_t)-1; /* no definition yet */
     },
     {150, 80, 0.5, 2},
     [](const std::vector<int32_t> &w) {
       EXPECT_EQ(w[18], 7);
       EXPECT_EQ(w[19], 1);
       EXPECT_EQ(w[3], 21);
       EXPECT_EQ(w[20], 3);
       EXPECT_EQ(w[21], 17);
     }},
};

TEST_F(StoreTest, EveryCreatorFilesItsDocumentedLayout) {
  ASSERT_EQ(Create("CREATED"), 0);
  int32_t det = 0, w = 0, sub = 1;
  ASSERT_EQ(ZV_bubdtl(1, 1, &det, &w, 222), 0);
  float vals[4] = {0, 0, 0, 1};
  ASSERT_EQ(ZV_buview(2, 1, 1, (char *)"A ", &w, vals, nullptr, 1), 0);
  ASSERT_EQ(ZV_bucds(1, 1, 1, &sub, &w, 1), 0);
  ASSERT_EQ(ZV_scol(1, 12), 0);
  ASSERT_EQ(ZV_sstl2(1, 3), 0);  /* "DSH3" */
  ASSERT_EQ(ZV_styp(1, 7), 0);   /* code 100 */
  ASSERT_EQ(ZV_stp2(1, 2, 0, 11), 0);
  std::vector<int32_t> made;
  for (const Case &c : kCases) {
    int32_t p = 0;
    ASSERT_EQ(c.make(&p), 0) << c.what;
    made.push_back(p);
  }
  ASSERT_EQ(File("CREATED"), 0);
  Reconnect();
  ASSERT_EQ(OpenRead("CREATED"), 0);
  std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS), again(ZV_MAX_ELEMENT_WORDS);
  for (size_t i = 0; i < std::size(kCases); i++) {
    const Case &c = kCases[i];
    SCOPED_TRACE(c.what);
    int32_t itype = 0;
    ASSERT_EQ(ZV_buget(2, 1, made[i], &itype, data.data(), 101090), 0);
    EXPECT_EQ(itype, c.itype);
    if (c.itype != 1050) {
      /* the current settings, in the attribute block at word 7 */
      EXPECT_EQ(data[0], 7);
      EXPECT_EQ(data[6], 100);
      EXPECT_EQ(data[7], 1);
      EXPECT_EQ(data[8], 12);
      EXPECT_EQ(Chars(data, 10, 4), "DSH3");
      EXPECT_EQ(data[10], 2);
      EXPECT_EQ(Chars(data, 12, 4), "NP  ");
      EXPECT_EQ(data[12], 0);
      EXPECT_EQ(data[13], 0);
    }
    for (size_t g = 0; g < c.geometry.size(); g++) {
      if (std::isnan(c.geometry[g])) continue;
      EXPECT_NEAR(F(data, 15 + (long)g), c.geometry[g], 2e-5 * (1 + std::fabs(c.geometry[g])))
          << "word " << 15 + g;
    }
    if (c.more) c.more(data);
  }
  /* The same words through ZV_buadd give the same element. */
  Reconnect();
  ASSERT_EQ(Create("AGAIN"), 0);
  ASSERT_EQ(ZV_bubdtl(1, 1, &det, &w, 222), 0);
  /* At the model level: the ditto places detail 1, which may not hold it. */
  sub = 0;
  ASSERT_EQ(ZV_bucds(1, 1, 1, &sub, &w, 1), 0);
  ASSERT_EQ(OpenRead("CREATED", 2), 0);
  for (size_t i = 0; i < std::size(kCases); i++) {
    SCOPED_TRACE(kCases[i].what);
    int32_t itype = 0, p = 0;
    ASSERT_EQ(ZV_buget(2, 2, made[i], &itype, data.data(), 1), 0);
    ASSERT_EQ(ZV_buadd(1, 1, itype, data.data(), &p, 1), 0);
    ASSERT_EQ(ZV_buget(2, 1, p, &itype, again.data(), 1), 0);
    EXPECT_EQ(again, data);
  }
}

TEST_F(StoreTest, OffsetSideFromTheSidePoint) {
  ASSERT_EQ(Create("OFFSET"), 0);
  int32_t base = 0, pt = 0;
  ASSERT_EQ(ZV_sp2(1, 3, xs, ys, txs, tys, &base), 0);
  ASSERT_EQ(ZV_pt(1, 0, 0, &pt), 0);
  struct {
    double sx, sy, d, want;
  } cases[] = {{0, 1, -2.5, 2.5}, {0, -1, 2.5, -2.5}, {5, 0, -2.5, -2.5}, {5, 0, 2.5, 2.5}};
  for (auto &c : cases) {
    int32_t off = 0, itype;
    ASSERT_EQ(ZV_offst(1, base, c.sx, c.sy, c.d, &off), 0);
    std::vector<int32_t> w(ZV_MAX_ELEMENT_WORDS);
    ASSERT_EQ(ZV_buget(1, 1, off, &itype, w.data(), 1), 0);
    EXPECT_FLOAT_EQ(F(w, 15), (float)c.want) << c.sx << " " << c.sy;
  }
  int32_t off = 0;
  EXPECT_EQ(ZV_offst(1, pt, 0, 1, 1, &off), ZV_ST_INVALID); /* not a curve */
  EXPECT_EQ(ZV_offst(1, 999, 0, 1, 1, &off), ZV_ST_INVALID);
}

TEST_F(StoreTest, CreatorsRefuseWhatTheyCannotStore) {
  ASSERT_EQ(Create("REFUSED"), 0);
  std::vector<double> many(3000, 1.0), one(1, 0.0);
  struct {
    const char *what;
    std::function<int16_t(int32_t *)> make;
    int16_t want;
  } cases[] = {
      {"multiline of no point", [&](int32_t *p) { return ZV_mln(1, 0, one.data(), one.data(), p); },
       ZV_ST_REFUSED},
      {"linear spline past the largest element",
       [&](int32_t *p) { return ZV_lsp(1, 3000, many.data(), many.data(), p); }, ZV_ST_REFUSED},
      {"spline past the largest element",
       [&](int32_t *p) {
         return ZV_sp2(1, 1000, many.data(), many.data(), many.data(), many.data(), p);
       },
       ZV_ST_REFUSED},
      {"negative radius", [](int32_t *p) { return ZV_crc(1, 0, 0, -1, 0, 360, p); },
       ZV_ST_REFUSED},
      {"not a number", [](int32_t *p) { return ZV_ln(1, 0, NAN, 1, 1, p); }, ZV_ST_REFUSED},
      {"beyond single precision", [](int32_t *p) { return ZV_pt(1, 1e39, 0, p); },
       ZV_ST_REFUSED},
      {"text past the largest element",
       [](int32_t *p) {
         static std::string t(20000, 'x');
         return ZV_txt(1, 0, 0, 0, (int32_t)t.size(), t.c_str(), p);
       },
       ZV_ST_REFUSED},
      {"arrow whose second argument is not 1",
       [](int32_t *p) { return ZV_arw(1, 2, 0, 0, 1, 1, 1, 1, 0, 0, "", p); }, ZV_ST_INVALID},
      {"ditto of a missing detail",
       [](int32_t *p) { return ZV_dit(1, 4, 0, 0, 0, 1, 0, 0, p); }, ZV_ST_INVALID},
      {"symbol number 0", [](int32_t *p) { return ZV_sym(1, 3, 0, 0, 0, 0, 1, 0, 0, p); },
       ZV_ST_INVALID},
      {"no model in space 2", [](int32_t *p) { return ZV_pt(2, 0, 0, p); }, ZV_ST_INVALID},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t p = -5;
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.make(&p), c.want);
    std::string err = testing::internal::GetCapturedStderr();
    if (c.want == ZV_ST_REFUSED) {
      EXPECT_NE(err.find("REFUSED.kvm"), std::string::npos) << err;
      EXPECT_NE(err.find("refused"), std::string::npos) << err;
    }
    EXPECT_EQ(p, -5);
  }
  EXPECT_TRUE(Walk().empty());
  /* a ditto of the detail it would lie in would draw itself without end */
  int32_t det = 0, w = 0, p = 0;
  ASSERT_EQ(ZV_bubdtl(1, 1, &det, &w, 222), 0);
  EXPECT_EQ(ZV_dit(1, det, 0, 0, 0, 1, 0, 0, &p), ZV_ST_INVALID);
  int32_t whole = 0;
  ASSERT_EQ(ZV_bucds(1, 1, 1, &whole, &w, 1), 0);
  EXPECT_EQ(ZV_dit(1, det, 0, 0, 0, 1, 0, 0, &p), 0);
  /* the element limit holds for the creators too */
  zvacc_SetElementLimit(1, 2);
  ASSERT_EQ(ZV_pt(1, 0, 0, &p), 0);
  EXPECT_EQ(ZV_pt(1, 0, 0, &p), ZV_ST_FULL);
}

/* Dittos that would make details place each other without end: a ditto
** of the detail it lies in, or of a detail that places that one through
** the dittos of others, is refused (24) and nothing is added, by ZV_dit and
** by ZV_buadd alike; a detail reached by two paths is no loop.  Each step
** adds a ditto to detail `in` (0: the whole model) placing detail
** `places`, or deletes the ditto of an earlier step. */
struct DittoStep {
  char op;           /* 'd' ZV_dit, 'a' ZV_buadd, 'x' delete step `in`'s ditto */
  int32_t in, places;
  int16_t want;
};
struct DittoCase {
  const char *what;
  std::vector<DittoStep> steps;
  const char *said;  /* what the refusal says, or null */
};

TEST_F(StoreTest, DittosThatWouldPlaceTheirOwnDetailAreRefused) {
  const DittoCase cases[] = {
      {"its own detail", {{'d', 1, 1, ZV_ST_INVALID}}, "it lies in detail 1, which would place itself"},
      {"its own detail, added as words", {{'a', 2, 2, ZV_ST_INVALID}}, "it lies in detail 2"},
      {"two details", {{'d', 1, 2, 0}, {'d', 2, 1, ZV_ST_INVALID}}, "dittos (1 > 2)"},
      {"two details, added as words", {{'a', 1, 2, 0}, {'a', 2, 1, ZV_ST_INVALID}}, "dittos (1 > 2)"},
      {"three details", {{'d', 1, 2, 0}, {'d', 2, 3, 0}, {'d', 3, 1, ZV_ST_INVALID}}, "dittos (1 > 2 > 3)"},
      {"three details closed by the first pair",
       {{'d', 2, 3, 0}, {'d', 3, 1, 0}, {'d', 1, 2, ZV_ST_INVALID}},
       "dittos (2 > 3 > 1)"},
      {"a detail reached by two paths",
       {{'d', 1, 2, 0}, {'d', 1, 3, 0}, {'d', 2, 4, 0}, {'d', 3, 4, 0}, {'d', 1, 4, 0}, {'a', 3, 4, 0}},
       nullptr},
      {"a pair already joined", {{'d', 1, 2, 0}, {'d', 1, 2, 0}, {'a', 1, 2, 0}}, nullptr},
      {"dittos of the whole model", {{'d', 0, 1, 0}, {'d', 1, 2, 0}, {'d', 0, 2, 0}}, nullptr},
      {"a loop whose ditto was deleted", {{'d', 1, 2, 0}, {'x', 0, 0, 0}, {'d', 2, 1, 0}}, nullptr},
      {"a loop of which one of two dittos was deleted",
       {{'d', 1, 2, 0}, {'a', 1, 2, 0}, {'x', 0, 0, 0}, {'d', 2, 1, ZV_ST_INVALID}},
       "dittos (1 > 2)"},
  };
  int made = 0;
  for (const DittoCase &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "LOOP" + std::to_string(made++);
    ASSERT_EQ(Create(name.c_str()), 0);
    for (int i = 0; i < 4; i++) {
      int32_t det = 0, out = 0;
      ASSERT_EQ(ZV_bubdtl(1, 1, &det, &out, 222), 0);
    }
    std::vector<int32_t> dittos;
    std::string said;
    for (const DittoStep &s : c.steps) {
      int32_t p = 0;
      if (s.op == 'x') {
        ASSERT_EQ(ZV_budel(1, 1, &dittos[(size_t)s.in], 1), 0);
        dittos.push_back(0);
        continue;
      }
      int32_t sub = s.in ? -s.in : 0, out = 0;
      ASSERT_EQ(ZV_bucds(1, 1, 1, &sub, &out, 1), 0);
      testing::internal::CaptureStderr();
      int16_t st;
      if (s.op == 'd') {
        st = ZV_dit(1, s.places, 5, 5, 0, 1, 0, 0, &p);
      } else {
        Buf b;
        b.I(1, 6);
        b.I(2, 11);
        b.I(4, 9);
        b.I(7, 1);
        b.I(9, -s.places);
        b.R(14, 1.0f);
        st = ZV_buadd(1, 1, 1050, b.data(), &p, 1);
      }
      said += testing::internal::GetCapturedStderr();
      EXPECT_EQ(st, s.want) << s.op << " in " << s.in << " places " << s.places;
      if (st) {
        EXPECT_EQ(p, 0);
      }
      dittos.push_back(st ? 0 : p);
    }
    const size_t kept = (size_t)std::count_if(dittos.begin(), dittos.end(), [](int32_t p) { return p; });
    int32_t whole = 0, out = 0;
    ASSERT_EQ(ZV_bucds(1, 1, 1, &whole, &out, 1), 0);
    EXPECT_EQ(Walk().size(), kept);
    if (c.said) {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
      EXPECT_NE(said.find(name + ".kvm"), std::string::npos) << said;
    } else {
      EXPECT_EQ(said, "");
    }
    ASSERT_EQ(File(name.c_str()), 0);
  }
}

/* The details a stored model's dittos join count as the ones made in this
** connection: a ditto that closes a loop with them is refused, and one the
** loop's first ditto no longer joins once it is deleted is not. */
TEST_F(StoreTest, DittosOfAStoredModelCountForTheLoopCheck) {
  WriteModel("STORED", "KAVRO-MODEL 1\nDETAIL 1 \"ONE\"\nDETAIL 2 \"TWO\"\nDETAIL 3 \"THREE\"\n"
                       "ELEMENT 2 1050 -1 1 : 6 11 0 9 0 0 1 0 -2 0 0 0 0 1.0 0 0\n"
                       "ELEMENT 3 1050 -2 1 : 6 11 0 9 0 0 1 0 -3 0 0 0 0 1.0 0 0\nEND\n");
  ASSERT_EQ(ZV_buopen(3, 1, "GRP ", "USER  ", "STORED", 1), 0);
  int32_t sub = -3, out = 0, p = 0;
  ASSERT_EQ(ZV_bucds(1, 1, 1, &sub, &out, 1), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ZV_dit(1, 1, 0, 0, 0, 1, 0, 0, &p), ZV_ST_INVALID);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("dittos (1 > 2 > 3)"), std::string::npos) << said;
  int32_t first = 2;
  ASSERT_EQ(ZV_budel(1, 1, &first, 1), 0);
  EXPECT_EQ(ZV_dit(1, 1, 0, 0, 0, 1, 0, 0, &p), 0);
  ASSERT_EQ(File("STORED"), 0);
}

/* Adding dittos stays near-linear however the details nest: the most
** details a model holds, each placing the next dozen, are added from the
** last detail up about as fast as from the first down (each new pair of
** details once walked every detail it reached, which made the first order
** quadratic); in both, a ditto that would close the chain is refused.  So
** are pairs that run against the ranks the pairs before them gave: each
** of details 1-500 places the detail 500 above it (which ranks them below
** those), then each of details 501-750 places 40 of details 251-500, which
** rank below it (ranking every detail again for each such pair made this
** order quadratic).  Each order is timed three times and its best time
** taken, so that a moment of load does not count. */
TEST_F(StoreTest, DittosOfNestedDetailsAreCheckedInNearLinearTime) {
  const int32_t n = ZV_MAX_DETAILS, k = 12, half = n / 2, quarter = n / 4, against = 40;
  struct Order {
    const char *what, *model;
    int32_t closes;   /* a detail that detail 1 reaches through dittos */
  };
  const Order orders[] = {{"from the first detail down", "DOWN", n},
                          {"from the last detail up", "UP", n},
                          {"against the ranks", "AGAINST", half + quarter + 2}};
  double took[3] = {1e9, 1e9, 1e9};
  for (int run = 0; run < 9; run++) {
    const int order = run % 3;
    SCOPED_TRACE(orders[order].what);
    const std::string model = orders[order].model + std::to_string(run / 3);
    ASSERT_EQ(Create(model.c_str()), 0);
    for (int32_t i = 0; i < n; i++) {
      int32_t det = 0, out = 0;
      ASSERT_EQ(ZV_bubdtl(1, 1, &det, &out, 222), 0);
    }
    /* Each detail in turn, with the details it places. */
    std::vector<std::pair<int32_t, std::vector<int32_t>>> turns;
    if (order < 2) {
      for (int32_t s = 0; s < n; s++) {
        const int32_t in = order ? n - s : s + 1;
        turns.push_back({in, {}});
        for (int32_t of = in + 1; of <= std::min(n, in + k); of++) turns.back().second.push_back(of);
      }
    } else {
      for (int32_t i = 1; i <= half; i++) turns.push_back({i, {half + i}});
      for (int32_t i = 1; i <= quarter; i++) {
        turns.push_back({half + i, {}});
        for (int32_t s = 0; s < against; s++) turns.back().second.push_back(quarter + 1 + (i + s) % quarter);
      }
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto &[in, places] : turns) {
      int32_t sub = -in, out = 0, p = 0;
      ASSERT_EQ(ZV_bucds(1, 1, 1, &sub, &out, 1), 0);
      for (int32_t of : places) ASSERT_EQ(ZV_dit(1, of, 0, 0, 0, 1, 0, 0, &p), 0);
    }
    took[order] = std::min(took[order], std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    int32_t sub = -orders[order].closes, out = 0, p = 0;
    ASSERT_EQ(ZV_bucds(1, 1, 1, &sub, &out, 1), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ZV_dit(1, 1, 0, 0, 0, 1, 0, 0, &p), ZV_ST_INVALID);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("dittos (1 > "), std::string::npos) << said;
    EXPECT_NE(said.find(" > " + std::to_string(orders[order].closes) + ")"), std::string::npos) << said;
    ASSERT_EQ(File(model.c_str()), 0);
  }
  EXPECT_LT(took[1], 4 * took[0] + 0.5) << "from the first down " << took[0] << " s, from the last up " << took[1]
                                        << " s";
  EXPECT_LT(took[2], 4 * took[0] + 0.05) << "from the first down " << took[0] << " s, against the ranks " << took[2]
                                         << " s";
}

TEST_F(StoreTest, SettingsTakeTheirRangesOnly) {
  ASSERT_EQ(Create("SETTINGS"), 0);
  struct {
    const char *what;
    std::function<int16_t()> set;
    int16_t want;
  } cases[] = {
      {"colour 255", [] { return ZV_scol(1, 255); }, 0},
      {"colour 256", [] { return ZV_scol(1, 256); }, ZV_ST_INVALID},
      {"style 18", [] { return ZV_sstl2(1, 18); }, 0},
      {"style 19", [] { return ZV_sstl2(1, 19); }, ZV_ST_INVALID},
      {"line type 8", [] { return ZV_styp(1, 8); }, 0},
      {"line type 9", [] { return ZV_styp(1, 9); }, ZV_ST_INVALID},
      {"negative field count", [] { return ZV_stp2(0, 0, 0, -1); }, ZV_ST_INVALID},
      {"axis that is a point", [] { return ZV_chgax(1, 2); }, ZV_ST_INVALID},
      {"model axes", [] { return ZV_chgax(1, 0); }, 0},
      {"space 3", [] { return ZV_scol(3, 1); }, ZV_ST_INVALID},
  };
  int32_t pt = 0;
  ASSERT_EQ(ZV_pt(1, 0, 0, &pt), 0);
  ASSERT_EQ(pt, 2);
  for (auto &c : cases) EXPECT_EQ(c.set(), c.want) << c.what;
  /* refused values left the settings alone: colour 255, STCH, code 40 */
  int32_t ln = 0, data[ZV_MAX_ELEMENT_WORDS], itype;
  ASSERT_EQ(ZV_ln(1, 0, 0, 1, 1, &ln), 0);
  ASSERT_EQ(ZV_buget(1, 1, ln, &itype, data, 1), 0);
  EXPECT_EQ(data[6], 40);
  EXPECT_EQ(data[8], 255);
  EXPECT_EQ(std::string((char *)&data[9], 4), "STCH");
  /* the colour settings are read and restored in one call */
  int32_t keep[2];
  ASSERT_EQ(ZV_bucolr(1, 1, 1, keep, 22), 0);
  EXPECT_EQ(keep[0], 255);
  EXPECT_EQ(keep[1], 18);
  ASSERT_EQ(ZV_scol(1, 4), 0);
  ASSERT_EQ(ZV_bucolr(2, 1, 1, keep, 22), 0);
  ASSERT_EQ(ZV_ln(1, 0, 0, 1, 1, &ln), 0);
  ASSERT_EQ(ZV_buget(1, 1, ln, &itype, data, 1), 0);
  EXPECT_EQ(data[8], 255);
  /* an axis element can be made current; a new connection starts afresh */
  Buf axis;
  axis.I(1, 5);
  axis.I(2, 7);
  axis.I(4, 11);
  axis.I(6, 1);
  axis.I(11, 1);
  int32_t ax = Add(950, axis);
  EXPECT_EQ(ZV_chgax(1, ax), 0);
  Reconnect();
  ASSERT_EQ(Create("FRESH"), 0);
  ASSERT_EQ(ZV_ln(1, 0, 0, 1, 1, &ln), 0);
  ASSERT_EQ(ZV_buget(1, 1, ln, &itype, data, 1), 0);
  EXPECT_EQ(data[6], 0);
  EXPECT_EQ(data[8], 0);
  EXPECT_EQ(std::string((char *)&data[9], 4), "SLD ");
}

} // namespace
