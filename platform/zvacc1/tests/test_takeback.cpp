/*
** Marks and taking back: what was added to a model after a mark goes
** (elements with their attributes and set memberships, details begun with
** their elements and names), the subpart and dimension defaults of the
** mark come back, and what the model held at the mark stays as it was,
** in the model and in the file filed after.
*/
#include "store_fixture.h"

#include <algorithm>
#include <chrono>

namespace {

/* An attribute (1100) of an owner, its number and text, laid out as the
** input direction lays one out (owner list at word 45). */
Buf Attribute(int32_t owner, int32_t number, const char *text) {
  Buf b;
  b.I(1, 10);
  b.I(4, 15);
  b.I(5, 25);
  b.I(11, 1);
  b.I(15, 45);
  b.I(16, number);
  b.I(27, 1);
  b.I(28, (int32_t)strlen(text));
  b.T(29, text);
  b.I(45, 1);
  b.I(46, owner);
  return b;
}

/* A set (1000) named NAME whose first member is given in its words. */
Buf Set(int32_t first) {
  Buf b;
  b.I(2, 5);
  b.I(5, 20);
  b.I(6, 30);
  b.T(7, "USER    ");
  b.I(10, 4);
  b.T(11, "NAME");
  b.I(20, 1);
  b.I(21, first);
  b.I(30, 0);
  return b;
}

/* The attribute numbers of an element, in order. */
std::vector<int32_t> AttributesOf(int32_t owner) {
  int32_t pairs[2 * ZV_MAX_ATTRIBUTES], n = 0;
  std::vector<int32_t> out;
  if (ZV_bugatr(1, 1, owner, &n, pairs, 1) != 0) return out;
  for (int32_t i = 0; i < n; i++) out.push_back(pairs[2 * i]);
  return out;
}

std::vector<int32_t> Details() {
  int32_t list[ZV_MAX_DETAILS], n = 0;
  if (ZV_budrct(3, 1, &n, list, 1) != 0) return {};
  return std::vector<int32_t>(list, list + n);
}

int32_t Subpart() {
  int32_t sub = 0, out = 0;
  EXPECT_EQ(ZV_bucds(2, 1, 1, &sub, &out, 1), 0);
  return sub;
}

/* A step on the model open in space 1: 'm' makes a detail (named D and
** its number) with a line in it, 'd' deletes detail n, 'k' takes a mark,
** 't' takes back to the last mark. */
struct DetailStep {
  char op;
  int32_t n;
};

void ApplyDetailSteps(const std::vector<DetailStep> &steps) {
  std::vector<zvacc_Mark> marks;
  int32_t det = 0, out = 0, p = 0;
  for (const DetailStep &s : steps) {
    if (s.op == 'm') {
      ASSERT_EQ(ZV_bubdtl(1, 1, &det, &out, 1), 0);
      ASSERT_EQ(ZV_adtlnm(1, det, ("D" + std::to_string(-det)).c_str()), 0);
      ASSERT_EQ(ZV_ln(1, 0, 0, 1, 1, &p), 0);
    } else if (s.op == 'd') {
      ASSERT_EQ(ZV_bufdtl(1, -s.n, 1), 0);
    } else if (s.op == 'k') {
      marks.emplace_back();
      ASSERT_EQ(zvacc_MarkModel(1, &marks.back()), 0);
    } else {
      ASSERT_EQ(zvacc_TakeBack(1, &marks.back(), 1), 0);
      marks.pop_back();
    }
  }
}

}  // namespace

TEST_F(StoreTest, TakeBackLeavesTheModelAsMarked) {
  ASSERT_EQ(Create("MARKED"), 0);
  int32_t a = 0, b = 0, old_line = 0, old_detail = 0, out = 0;
  ASSERT_EQ(ZV_ln(1, 0, 0, 1, 0, &a), 0);
  ASSERT_EQ(ZV_ln(1, 0, 1, 1, 1, &b), 0);
  const int32_t x = Add(1100, Attribute(a, 1, "KEPT"));
  ASSERT_EQ(ZV_bubdtl(1, 1, &old_detail, &out, 1), 0);
  ASSERT_EQ(ZV_adtlnm(1, old_detail, "OLD"), 0);
  ASSERT_EQ(ZV_ln(1, 0, 0, 2, 2, &old_line), 0);
  int32_t level = 0;
  ASSERT_EQ(ZV_bucds(1, 1, 1, &level, &out, 1), 0);
  const int32_t set = Add(1000, Set(b));
  int32_t d1[ZV_DIMS_WORDS], d2[ZV_DIMS_WORDS];
  ASSERT_EQ(ZV_budims(2, d1, d2, 1), 0);
  const std::vector<int32_t> walked = Walk();

  zvacc_Mark mark;
  ASSERT_EQ(zvacc_MarkModel(1, &mark), 0);
  /* What one record of a drawing may add: elements, attributes on them
  ** and on an older element, a detail with its elements and name (left
  ** current), set members (a new element, and an older one, which stays
  ** in the set: older elements keep what was done to them), other
  ** dimension defaults. */
  int32_t c = 0, detail = 0, inner = 0, ditto = 0;
  ASSERT_EQ(ZV_ln(1, 5, 5, 6, 6, &c), 0);
  Add(1100, Attribute(a, 2, "GONE"));
  Add(1100, Attribute(c, 1, "GONE"));
  ASSERT_EQ(ZV_aset(1, set, 1, &c), 0);
  ASSERT_EQ(ZV_aset(1, set, 1, &a), 0);
  int32_t n1[ZV_DIMS_WORDS];
  memcpy(n1, d1, sizeof n1);
  n1[n1[2]] = 7;
  ASSERT_EQ(ZV_budims(3, n1, d2, 1), 0);
  ASSERT_EQ(ZV_bubdtl(1, 1, &detail, &out, 1), 0);
  ASSERT_EQ(ZV_adtlnm(1, detail, "NEW"), 0);
  ASSERT_EQ(ZV_ln(1, 0, 0, 3, 3, &inner), 0);
  ASSERT_EQ(ZV_dit(1, old_detail, 9, 9, 0, 1, 0, 0, &ditto), 0);
  ASSERT_EQ(Subpart(), detail);

  ASSERT_EQ(zvacc_TakeBack(1, &mark, 1), 0);
  EXPECT_EQ(Subpart(), 0);
  EXPECT_EQ(Walk(), walked);
  for (int32_t p : {c, inner, ditto}) EXPECT_EQ(ZV_biityp(1, p), -1) << p;
  EXPECT_EQ(AttributesOf(a), std::vector<int32_t>{1});
  EXPECT_EQ(Details(), std::vector<int32_t>{old_detail});
  int32_t values[2];
  char name[ZV_SET_NAME_MAX + 1];
  /* The new element left the set; the older one it took stays in it. */
  ASSERT_EQ(ZV_setinf(1, set, values, name), 0);
  EXPECT_EQ(values[0], 2);
  int32_t q1[ZV_DIMS_WORDS], q2[ZV_DIMS_WORDS];
  ASSERT_EQ(ZV_budims(2, q1, q2, 1), 0);
  EXPECT_EQ(std::vector<int32_t>(q1, q1 + ZV_DIMS_WORDS), std::vector<int32_t>(d1, d1 + ZV_DIMS_WORDS));
  /* Pointers taken back are not handed out again. */
  int32_t after = 0;
  ASSERT_EQ(ZV_pt(1, 0, 0, &after), 0);
  EXPECT_GT(after, ditto);

  ASSERT_EQ(File("MARKED"), 0);
  const std::string text = ReadFile(ModelPath("MARKED"));
  EXPECT_EQ(text.find("GONE"), std::string::npos) << text;
  EXPECT_EQ(text.find("\"NEW\""), std::string::npos) << text;
  EXPECT_NE(text.find("DETAIL " + std::to_string(-old_detail) + " \"OLD\""), std::string::npos) << text;
  EXPECT_NE(text.find("ATTRIBUTE " + std::to_string(a) + " 1 " + std::to_string(x)), std::string::npos)
      << text;
  EXPECT_NE(text.find("SET " + std::to_string(set) + " : " + std::to_string(b) + " " + std::to_string(a) + "\n"),
            std::string::npos)
      << text;
  Reconnect();
  ASSERT_EQ(OpenRead("MARKED"), 0);
  std::vector<int32_t> kept = walked;
  kept.push_back(after);
  EXPECT_EQ(Walk(), kept);
}

/* The elements taken back no longer count against the limit: a model full
** halfway through a record takes as many again after the take-back. */
TEST_F(StoreTest, TakeBackFreesTheLimit) {
  ASSERT_EQ(Create("LIMIT"), 0);
  zvacc_SetElementLimit(1, 3);
  int32_t p = 0;
  ASSERT_EQ(ZV_pt(1, 0, 0, &p), 0);
  zvacc_Mark mark;
  ASSERT_EQ(zvacc_MarkModel(1, &mark), 0);
  ASSERT_EQ(ZV_pt(1, 1, 0, &p), 0);
  ASSERT_EQ(ZV_pt(1, 2, 0, &p), 0);
  ASSERT_EQ(ZV_pt(1, 3, 0, &p), ZV_ST_FULL);
  ASSERT_EQ(zvacc_TakeBack(1, &mark, 1), 0);
  EXPECT_EQ(Walk().size(), 1u);
  ASSERT_EQ(ZV_pt(1, 1, 0, &p), 0);
  ASSERT_EQ(ZV_pt(1, 2, 0, &p), 0);
  EXPECT_EQ(Walk().size(), 3u);
}

/* A mark holds for the model it was made of, open for writing; a refused
** or failed take-back changes nothing. */
TEST_F(StoreTest, TakeBackRefusesAnotherModel) {
  zvacc_Mark mark;
  EXPECT_EQ(zvacc_MarkModel(1, &mark), ZV_ST_INVALID);   /* no model open */
  ASSERT_EQ(Create("FIRST"), 0);
  int32_t p = 0;
  ASSERT_EQ(ZV_pt(1, 0, 0, &p), 0);
  ASSERT_EQ(zvacc_MarkModel(1, &mark), 0);
  ASSERT_EQ(File("FIRST"), 0);
  ASSERT_EQ(Create("SECOND"), 0);
  ASSERT_EQ(ZV_pt(1, 0, 0, &p), 0);
  ASSERT_EQ(ZV_pt(1, 1, 0, &p), 0);
  EXPECT_EQ(zvacc_TakeBack(1, &mark, 1), ZV_ST_INVALID);
  EXPECT_EQ(Walk().size(), 2u);
  ASSERT_EQ(zvacc_MarkModel(1, &mark), 0);
  ASSERT_EQ(ZV_pt(1, 2, 0, &p), 0);
  zvacc_InjectFault("zvacc_TakeBack", ZV_ST_IOERR);
  EXPECT_EQ(zvacc_TakeBack(1, &mark, 1), ZV_ST_IOERR);
  EXPECT_EQ(Walk().size(), 3u);
  EXPECT_EQ(zvacc_TakeBack(1, &mark, 1), 0);
  EXPECT_EQ(Walk().size(), 2u);
  ASSERT_EQ(OpenRead("FIRST"), 0);
  ASSERT_EQ(zvacc_MarkModel(1, &mark), 0);
  EXPECT_EQ(zvacc_TakeBack(1, &mark, 1), ZV_ST_INVALID);
}

/* The dittos taken back no longer count among the details that dittos
** place: a detail made again under a number taken back may be placed by
** the detail that the taken-back one placed, which is no loop. */
TEST_F(StoreTest, TakeBackForgetsWhatItsDittosPlaced) {
  ASSERT_EQ(Create("PLACES"), 0);
  int32_t first = 0, again = 0, out = 0, p = 0;
  ASSERT_EQ(ZV_bubdtl(1, 1, &first, &out, 1), 0);
  ASSERT_EQ(ZV_ln(1, 0, 0, 1, 1, &p), 0);
  zvacc_Mark mark;
  ASSERT_EQ(zvacc_MarkModel(1, &mark), 0);
  int32_t gone = 0;
  ASSERT_EQ(ZV_bubdtl(1, 1, &gone, &out, 1), 0);
  ASSERT_EQ(ZV_dit(1, first, 0, 0, 0, 1, 0, 0, &p), 0);
  ASSERT_EQ(zvacc_TakeBack(1, &mark, 1), 0);
  ASSERT_EQ(ZV_bubdtl(1, 1, &again, &out, 1), 0);
  ASSERT_EQ(again, gone);
  ASSERT_EQ(ZV_ln(1, 0, 0, 2, 2, &p), 0);
  ASSERT_EQ(ZV_bucds(1, 1, 1, &first, &out, 1), 0);
  EXPECT_EQ(ZV_dit(1, again, 3, 3, 0, 1, 0, 0, &p), 0);
  ASSERT_EQ(File("PLACES"), 0);
}

/* The highest detail number is the model's whatever came and went before
** the mark: the detail made after it takes the next number, the take-back
** removes that detail with its element and no older one, and the same
** number is taken again after it. */
TEST_F(StoreTest, TheNextDetailNumberFollowsTheHighestHeld) {
  struct Case {
    const char *what;
    const char *stored;          /* the DETAIL lines of a model opened for writing; null: a new model */
    std::vector<DetailStep> steps;
    int32_t next;                /* the number of the detail made after the mark */
    std::vector<int32_t> kept;   /* the numbers held after the take-back */
  };
  const Case cases[] = {
      {"made", nullptr, {{'m', 0}, {'m', 0}, {'m', 0}}, 4, {1, 2, 3}},
      {"loaded, highest first", "DETAIL 7 \"SEVEN\"\nDETAIL 3 \"THREE\"\n", {}, 8, {3, 7}},
      {"loaded, then made", "DETAIL 3 \"THREE\"\nDETAIL 7 \"SEVEN\"\n", {{'m', 0}}, 9, {3, 7, 8}},
      {"loaded, the highest deleted", "DETAIL 7 \"SEVEN\"\nDETAIL 3 \"THREE\"\n", {{'d', 7}}, 4, {3}},
      {"the highest deleted", nullptr, {{'m', 0}, {'m', 0}, {'m', 0}, {'d', 3}}, 3, {1, 2}},
      {"a lower one deleted", nullptr, {{'m', 0}, {'m', 0}, {'m', 0}, {'d', 2}}, 4, {1, 3}},
      {"every one deleted", nullptr, {{'m', 0}, {'m', 0}, {'d', 2}, {'d', 1}}, 1, {}},
      {"the highest taken back", nullptr, {{'m', 0}, {'k', 0}, {'m', 0}, {'m', 0}, {'t', 0}}, 2, {1}},
      {"taken back to two marks", nullptr,
       {{'m', 0}, {'k', 0}, {'m', 0}, {'k', 0}, {'m', 0}, {'t', 0}, {'m', 0}, {'t', 0}}, 2, {1}},
      {"nothing made since the mark", nullptr, {{'m', 0}, {'m', 0}, {'k', 0}, {'t', 0}}, 3, {1, 2}},
  };
  int made = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "TOP" + std::to_string(made++);
    if (c.stored) {
      WriteModel(name.c_str(), std::string("KAVRO-MODEL 1\n") + c.stored + "END\n");
      ASSERT_EQ(ZV_buopen(3, 1, "GRP ", "USER  ", name.c_str(), 1), 0);
    } else {
      ASSERT_EQ(Create(name.c_str()), 0);
    }
    ApplyDetailSteps(c.steps);
    if (HasFatalFailure()) return;
    int32_t det = 0, out = 0, p = 0;
    const std::vector<int32_t> walked = Walk();
    zvacc_Mark mark;
    ASSERT_EQ(zvacc_MarkModel(1, &mark), 0);
    ASSERT_EQ(ZV_bubdtl(1, 1, &det, &out, 1), 0);
    EXPECT_EQ(det, -c.next);
    ASSERT_EQ(ZV_adtlnm(1, det, "NEW"), 0);
    ASSERT_EQ(ZV_ln(1, 0, 0, 2, 2, &p), 0);
    ASSERT_EQ(zvacc_TakeBack(1, &mark, 1), 0);
    std::vector<int32_t> held;
    for (int32_t d : Details()) held.push_back(-d);
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, c.kept);
    EXPECT_EQ(Walk(), walked);
    EXPECT_EQ(ZV_biityp(1, p), -1);
    ASSERT_EQ(ZV_bubdtl(1, 1, &det, &out, 1), 0);
    EXPECT_EQ(det, -c.next) << "made again after the take-back";
    ASSERT_EQ(File(name.c_str()), 0);
  }
}

/* A mark costs the same whatever the model holds: one is taken before
** every record of a drawing, and a model of the most details a model
** holds once paid a pass over all of them for each (the best of three
** runs of each, so that a moment of load on the machine does not count). */
TEST_F(StoreTest, AMarkCostsTheSameWhateverTheModelHolds) {
  const int marks = 1000000;
  double took[2] = {0, 0};
  int64_t seen = 0;
  for (int many = 0; many < 2; many++) {
    ASSERT_EQ(Create(many ? "MANY" : "ONE"), 0);
    for (int i = 0; i < (many ? ZV_MAX_DETAILS : 1); i++) {
      int32_t det = 0, out = 0;
      ASSERT_EQ(ZV_bubdtl(1, 1, &det, &out, 1), 0);
    }
    took[many] = 1e9;
    for (int run = 0; run < 3; run++) {
      const auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < marks; i++) {
        zvacc_Mark mark;
        ASSERT_EQ(zvacc_MarkModel(1, &mark), 0);
        seen += mark.detail;
      }
      took[many] = std::min(took[many], std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    ASSERT_EQ(File(many ? "MANY" : "ONE"), 0);
  }
  EXPECT_EQ(seen, 3LL * marks * (1 + ZV_MAX_DETAILS));
  EXPECT_LT(took[1], 3 * took[0] + 0.1) << "one detail " << took[0] << " s, " << ZV_MAX_DETAILS << " details "
                                        << took[1] << " s";
}

/* Deleting an element costs the same whatever attributes the model holds:
** a reader that makes an element again in its place deletes one per
** record, and each delete once passed over every owner of an attribute
** (the best of three runs of each, as above).  An attribute deleted is
** still gone from its owner's list, and the other owners keep theirs. */
TEST_F(StoreTest, DeletingAnElementCostsTheSameWhateverAttributesTheModelHolds) {
  const int owners = 20000, deletes = 20000;
  double took[2] = {0, 0};
  for (int many = 0; many < 2; many++) {
    ASSERT_EQ(Create(many ? "MANY" : "ONE"), 0);
    std::vector<int32_t> lines;
    for (int i = 0; i < (many ? owners : 1); i++) {
      int32_t line = 0;
      ASSERT_EQ(ZV_ln(1, 0, 0, 1, i, &line), 0);
      Add(1100, Attribute(line, 1, "A"));
      lines.push_back(line);
    }
    took[many] = 1e9;
    for (int run = 0; run < 3; run++) {
      std::vector<int32_t> gone((size_t)deletes);
      for (int32_t &g : gone) {
        ASSERT_EQ(ZV_ln(1, 5, 5, 6, 6, &g), 0);
      }
      const auto t0 = std::chrono::steady_clock::now();
      for (int32_t &g : gone) {
        ASSERT_EQ(ZV_budel(1, 1, &g, 1), 0);
      }
      took[many] = std::min(took[many], std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    const int32_t last = lines.back();
    int32_t pairs[2 * ZV_MAX_ATTRIBUTES], n = 0;
    ASSERT_EQ(ZV_bugatr(1, 1, last, &n, pairs, 1), 0);
    ASSERT_EQ(n, 1);
    int32_t attr = pairs[1];
    ASSERT_EQ(ZV_budel(1, 1, &attr, 1), 0);
    EXPECT_TRUE(AttributesOf(last).empty());
    if (many) {
      EXPECT_EQ(AttributesOf(lines.front()), std::vector<int32_t>{1});
    }
    ASSERT_EQ(File(many ? "MANY" : "ONE"), 0);
  }
  EXPECT_LT(took[1], 3 * took[0] + 0.1) << "one owner " << took[0] << " s, " << owners << " owners " << took[1]
                                        << " s";
}

/* Each detail is found by its number whatever came and went before: made,
** loaded in any order (with elements in them, which the load checks
** against the details), deleted from the middle, taken back, filed and
** opened again.  Each held detail is selected, named and placed by a
** ditto under its own number and no other; a number not held is none. */
TEST_F(StoreTest, EachDetailIsFoundByItsNumberWhateverCameAndWent) {
  struct Case {
    const char *what;
    const char *stored;          /* a model file opened for writing; null: a new model */
    std::vector<DetailStep> steps;
    bool refiled;                /* filed and opened again after the steps */
    std::vector<int32_t> held;
  };
  const char *const loaded =
      "KAVRO-MODEL 1\nDETAIL 7 \"D7\"\nDETAIL 3 \"D3\"\nDETAIL 5 \"D5\"\n"
      "ELEMENT 2 200 -7 1 : 3 11 0 1 4 \"SLD \" 2 \"NP  \" 0 0 0.0 0.0 10.0 5.5\n"
      "ELEMENT 3 200 -3 1 : 3 11 0 1 4 \"SLD \" 2 \"NP  \" 0 0 0.0 0.0 10.0 5.5\n"
      "ELEMENT 4 200 -5 1 : 3 11 0 1 4 \"SLD \" 2 \"NP  \" 0 0 0.0 0.0 10.0 5.5\nEND\n";
  const Case cases[] = {
      {"made", nullptr, {{'m', 0}, {'m', 0}, {'m', 0}}, false, {1, 2, 3}},
      {"loaded out of order", loaded, {}, false, {3, 5, 7}},
      {"loaded, then made", loaded, {{'m', 0}}, false, {3, 5, 7, 8}},
      {"loaded, the first deleted", loaded, {{'d', 7}}, false, {3, 5}},
      {"a middle one deleted", nullptr, {{'m', 0}, {'m', 0}, {'m', 0}, {'d', 2}}, false, {1, 3}},
      {"the first deleted, then made", nullptr, {{'m', 0}, {'m', 0}, {'m', 0}, {'d', 1}, {'m', 0}}, false, {2, 3, 4}},
      {"taken back", nullptr, {{'m', 0}, {'k', 0}, {'m', 0}, {'m', 0}, {'t', 0}}, false, {1}},
      {"taken back, then made", nullptr, {{'m', 0}, {'k', 0}, {'m', 0}, {'m', 0}, {'t', 0}, {'m', 0}}, false, {1, 2}},
      {"one deleted before a take-back", nullptr,
       {{'m', 0}, {'m', 0}, {'m', 0}, {'k', 0}, {'d', 1}, {'m', 0}, {'t', 0}}, false, {2, 3}},
      {"filed and opened again", nullptr, {{'m', 0}, {'m', 0}, {'m', 0}, {'d', 1}}, true, {2, 3}},
  };
  int made = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "FIND" + std::to_string(made++);
    if (c.stored) {
      WriteModel(name.c_str(), c.stored);
      ASSERT_EQ(ZV_buopen(3, 1, "GRP ", "USER  ", name.c_str(), 1), 0);
    } else {
      ASSERT_EQ(Create(name.c_str()), 0);
    }
    ApplyDetailSteps(c.steps);
    if (HasFatalFailure()) return;
    if (c.refiled) {
      ASSERT_EQ(File(name.c_str()), 0);
      ASSERT_EQ(ZV_buopen(3, 1, "GRP ", "USER  ", name.c_str(), 1), 0);
    }
    int32_t out = 0, p = 0;
    for (int32_t n = 1; n <= 9; n++) {
      SCOPED_TRACE(n);
      const bool held = std::find(c.held.begin(), c.held.end(), n) != c.held.end();
      int32_t sub = -n, level = 0;
      EXPECT_EQ(ZV_bucds(1, 1, 1, &sub, &out, 1), held ? 0 : ZV_ST_MORE);
      if (held) {
        EXPECT_EQ(Subpart(), -n);
      }
      ASSERT_EQ(ZV_bucds(1, 1, 1, &level, &out, 1), 0);
      char text[9] = "";
      EXPECT_EQ(ZV_gdtlnm(1, -n, text), held ? 0 : ZV_ST_INVALID);
      if (held) {
        EXPECT_STREQ(text, ("D" + std::to_string(n)).c_str());
      }
      EXPECT_EQ(ZV_dit(1, -n, 1, 1, 0, 1, 0, 0, &p), held ? 0 : ZV_ST_INVALID);
    }
    ASSERT_EQ(File(name.c_str()), 0);
  }
}

/* Finding a detail costs the same whatever the model holds: a drawing of
** many blocks selects, names and places a detail for each record that
** places one, and a model of the most details a model holds once paid a
** pass over all of them for each (the best of three runs of each, so
** that a moment of load on the machine does not count). */
TEST_F(StoreTest, FindingADetailCostsTheSameWhateverTheModelHolds) {
  const int finds = 500000;
  double took[2] = {0, 0};
  for (int many = 0; many < 2; many++) {
    ASSERT_EQ(Create(many ? "MANY" : "ONE"), 0);
    int32_t det = 0, out = 0;
    for (int i = 0; i < (many ? ZV_MAX_DETAILS : 1); i++) ASSERT_EQ(ZV_bubdtl(1, 1, &det, &out, 1), 0);
    took[many] = 1e9;
    for (int run = 0; run < 3; run++) {
      const auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < finds; i++) {
        int32_t sub = det;
        char name[9];
        ASSERT_EQ(ZV_bucds(1, 1, 1, &sub, &out, 1), 0);
        ASSERT_EQ(ZV_adtlnm(1, det, "LAST"), 0);
        ASSERT_EQ(ZV_gdtlnm(1, det, name), 0);
      }
      took[many] = std::min(took[many], std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    ASSERT_EQ(File(many ? "MANY" : "ONE"), 0);
  }
  EXPECT_LT(took[1], 3 * took[0] + 0.1) << "one detail " << took[0] << " s, " << ZV_MAX_DETAILS << " details "
                                        << took[1] << " s";
}
