/*
** mda_edit_test.cpp -- the field editor driven by scripted answers: every
** field type changed, kept, skipped, refused, finished, cancelled and cut
** off by the end of input, with the parents of the pointers it changes
** following and the locks given back.
*/
#include <cstring>
#include <string>

#include "mda_dbg_fixture.h"

namespace {

// Seven thirds has no finite decimal form, and the result is compared exactly, so a kept value
// that had been reread from too few printed digits would fail the test.
const double kThird = 7 / 3.0;

/* What the edited entity holds afterwards.  Pointers by letter: 'c' and
** 'd' the two leaves, '0' none. */
struct Want {
  int16_t s;
  int32_t i, l;
  float f;
  double d;
  int c;
  const char *name, *text;
  char link, pair0, pair1;
  double v0, v1;
  int c_parents, d_parents;
};

// These values mirror the record the test builds before each edit. The leaf c counts two parents
// because link and pair[1] both name it: one entry per referring field, not per entity.
const Want kAsMade = {-5, 7, 70, 0.5f, kThird, 5, "alpha", "hello", 'c', '0', 'c', 0.5, 1.5, 2, 0};

struct EditCase {
  const char *name;
  std::string answers;  /* {c} {d}: "model:number", {cx} hex, {dd} decimal */
  Want want;
  const char *note;     /* a text the editor prints, or null */
};

// Each line answers one prompt, in the order s, i, l, f, d, c, name, text, link, pair[0], pair[1],
// vals[0], vals[1]. In the skipping case nine blank lines pass s to link, n at pair[0] also passes
// over pair[1], and 3.5 therefore lands in vals[0]. A new field in the record shifts every later
// answer.
const EditCase cases[] = {
    {"every type changed, in every pointer form",
     "12\n-34\n56\n0.25\n-1e300\n-7\nhello world\nfresh text\n{d}\n{cx}\n0\n9.5\n-2\n",
     {12, -34, 56, 0.25f, -1e300, -7, "hello w", "fresh text", 'd', 'c', '0', 9.5, -2, 1, 1},
     "Text cut to 7 characters.\n"},
    {"decimal pointer", "\n\n\n\n\n\n\n\n{dd}\n",
     {-5, 7, 70, 0.5f, kThird, 5, "alpha", "hello", 'd', '0', 'c', 0.5, 1.5, 1, 1}, nullptr},
    {"blank keeps, n skips the rest of the field", "\n \n\t\n\n\n\n\n\n\nn\n3.5\n",
     {-5, 7, 70, 0.5f, kThird, 5, "alpha", "hello", 'c', '0', 'c', 3.5, 1.5, 2, 0}, nullptr},
    {"d ends keeping the changes", "99\n  d\n77\n",
     {99, 7, 70, 0.5f, kThird, 5, "alpha", "hello", 'c', '0', 'c', 0.5, 1.5, 2, 0}, nullptr},
    {"c drops the changes and puts the parents back", "1\n2\n3\n4\n5\n6\nlabel\nwords\n{d}\n{c}\n0\nc\n",
     kAsMade, "Edit cancelled: the changes are dropped.\n"},
    {"end of input keeps the changes", "5\n6",
     {5, 6, 70, 0.5f, kThird, 5, "alpha", "hello", 'c', '0', 'c', 0.5, 1.5, 2, 0}, nullptr},
    {"refused answers keep the values",
     "70000\n12abc\n99999999999\n1e40\n1e999\n300\n\n\n{m}:99\n12:1\n0xZZ\nabc\n\n",
     kAsMade, "Value kept: \"0xZZ\" names no entity.\n"},
    {"a number that does not fit its type", "-32769\n2147483648\n\n-3.5e38\n",
     kAsMade, "Value kept: \"-3.5e38\" is not a float value.\n"},
    {"infinities and NaN are no number of either type", "\n\n\ninf\n-Infinity\n\n\n\n\n\n\nNaN\n-inf\n",
     kAsMade, "Value kept: \"-inf\" is not a double value.\n"},
    {"a line longer than an answer is refused whole",
     std::string(5000, '7') + "\n4\n",
     {-5, 4, 70, 0.5f, kThird, 5, "alpha", "hello", 'c', '0', 'c', 0.5, 1.5, 2, 0},
     "Value kept: the answer is longer than 1023 characters.\n"},
    {"a zero byte refuses the line", std::string("1\0002\n3\n", 6),
     {-5, 3, 70, 0.5f, kThird, 5, "alpha", "hello", 'c', '0', 'c', 0.5, 1.5, 2, 0},
     "Value kept: the answer holds a zero byte.\n"},
    {"nothing to read", "", kAsMade, nullptr},
};

// Placeholders are needed because the entity numbers exist only once the case's model has been
// filled. The closing brace is part of each key, so {c} cannot match inside {cx}, and no
// replacement contains a brace, so the search for each key ends.
std::string Fill(std::string t, int model, MDA_PTR c, MDA_PTR d) {
  char hex[16];
  snprintf(hex, sizeof hex, "0x%08X", c);
  const std::pair<std::string, std::string> subs[] = {
      {"{c}", std::to_string(model) + ":" + std::to_string(MDA_PTR_NUMBER(c))},
      {"{d}", std::to_string(model) + ":" + std::to_string(MDA_PTR_NUMBER(d))},
      {"{cx}", hex},
      {"{dd}", std::to_string(d)},
      {"{m}", std::to_string(model)}};
  for (const auto &s : subs)
    for (size_t at; (at = t.find(s.first)) != std::string::npos;) t.replace(at, s.first.size(), s.second);
  return t;
}

class EditTest : public DbgTest {};

TEST_F(EditTest, AnswersChangeKeepOrRefuseEachFieldAndParentsFollow) {
  // Each case gets its own model, so entities and parent counts of one case cannot reach the next.
  for (const EditCase &k : cases) {
    SCOPED_TRACE(k.name);
    int m = EveryModel();
    MDA_PTR c = MakeEvery(m, {3, 30, "leaf", nullptr, 0, 0, 0, false});
    MDA_PTR d = MakeEvery(m, {4, 40, "leaf", nullptr, 0, 0, 0, false});
    // The leaf c is given twice, for link and pair[1], and the 2 makes two vals elements.
    MDA_PTR a = MakeEvery(m, {-5, 7, "alpha", "hello", c, c, 2, false});
    // Starting from -1 means that a status of 0 must have been set by the call.
    MSG_ID st = -1;
    std::string out = Edit(a, Fill(k.answers, m, c, d), &st);
    EXPECT_EQ(st, 0) << out;
    if (k.note) {
      EXPECT_NE(out.find(k.note), std::string::npos) << out;
    }
    // Counted before the test takes its own lock below; a lock the editor kept would show here.
    EXPECT_EQ(mda_dbgCountLocked(0, m), 0);

    void *r;
    ASSERT_EQ(mda_LockEntity(0, a, &r), 0);
    const EveryRec *e = (const EveryRec *)r;
    const Want &w = k.want;
    // The table is built before any entity exists, so its letters are turned into this case's
    // pointers here.
    auto ref = [&](char x) { return x == 'c' ? c : x == 'd' ? d : MDA_NULL_PTR; };
    EXPECT_EQ(e->s, w.s);
    EXPECT_EQ(e->i, w.i);
    EXPECT_EQ(e->l, w.l);
    EXPECT_EQ(e->f, w.f);
    EXPECT_EQ(e->d, w.d);
    EXPECT_EQ(e->c, w.c);
    EXPECT_STREQ(e->name, w.name);
    EXPECT_STREQ(e->text, w.text);
    EXPECT_EQ(e->link, ref(w.link));
    EXPECT_EQ(e->pair[0], ref(w.pair0));
    EXPECT_EQ(e->pair[1], ref(w.pair1));
    // This one stops the test on failure, since the next two lines index vals and rely on two
    // elements being there.
    ASSERT_EQ(e->n, 2);
    EXPECT_EQ(e->vals[0], w.v0);
    EXPECT_EQ(e->vals[1], w.v1);
    EXPECT_EQ(mda_UnlockEntity(0, a), 0);
    EXPECT_EQ(mda_dbgCheckEntity(a), 0);
    int n = -1;
    EXPECT_EQ(mda_GetParentCount(0, c, &n), 0);
    EXPECT_EQ(n, w.c_parents);
    EXPECT_EQ(mda_GetParentCount(0, d, &n), 0);
    EXPECT_EQ(n, w.d_parents);
    // The counts above cover only the two leaves; this compares the back pointers of the whole
    // model with the pointer fields.
    EXPECT_EQ(mda_CheckBackPtrs(0, m), 0);
    mda_DeleteModel(0, m);
  }
}

TEST_F(EditTest, PromptsShowEachElementWithItsValue) {
  int m = EveryModel();
  MDA_PTR c = MakeEvery(m, {3, 30, "leaf", nullptr, 0, 0, 0, false});
  MDA_PTR a = MakeEvery(m, {-5, 7, "alpha", "hello", c, 0, 2, true});
  MSG_ID st = -1;
  // With no input at all the editor still prints its first prompt and then stops, so s is shown
  // and i is not.
  std::string out = Edit(a, "", &st);
  EXPECT_NE(out.find("s = -5 ? "), std::string::npos) << out;
  EXPECT_EQ(out.find("i = 7 ? "), std::string::npos) << "read past the end of input";
  /* Every prompt, when every one is answered. */
  std::string blanks(20, '\n');
  // Blank answers keep every value, so the prompts show the record as it was made, and there are
  // enough of them to reach grid[1][2].
  out = Edit(a, blanks, &st);
  EXPECT_EQ(st, 0);
  for (const char *p : {"s = -5 ? ", "f = 0.5 ? ", "name = \"alpha\" ? ", "text = \"hello\" ? ",
                        "pair[0] = NULL ? ", "vals[1] = 1.5 ? ", "grid[1][2] = 12 ? "})
    EXPECT_NE(out.find(p), std::string::npos) << p << "\n" << out;
  // A pointer is shown as model:number, the same form the editor accepts as an answer.
  EXPECT_NE(out.find("link = " + std::to_string(m) + ":" + std::to_string(MDA_PTR_NUMBER(c)) + " ? "),
            std::string::npos);
  EXPECT_EQ(out.find("n = 2 ? "), std::string::npos);   /* a count is not edited */
  EXPECT_NE(out.find("Parents: none\n"), std::string::npos);
}

TEST_F(EditTest, CancelWhileAnotherHolderKeepsTheLockSaysSo) {
  int m = EveryModel();
  MDA_PTR c = MakeEvery(m, {3, 30, "leaf", nullptr, 0, 0, 0, false});
  MDA_PTR a = MakeEvery(m, {-5, 7, "alpha", "hello", 0, 0, 0, false});
  void *r;
  // This lock stays open across the edit and plays the other holder; the editor's own lock comes
  // on top of it.
  ASSERT_EQ(mda_LockEntity(0, a, &r), 0);
  MSG_ID st = -1;
  // Eight blanks pass s to text, the ninth answer sets link to the leaf, and c cancels at pair[0].
  // One parent entry has therefore been made by then and has to be taken back.
  std::string out = Edit(a, Fill("\n\n\n\n\n\n\n\n{c}\nc\n", m, c, c), &st);
  EXPECT_EQ(st, 0);
  EXPECT_NE(out.find("stays locked by another holder"), std::string::npos) << out;
  // The one locked entity left is the test's own.
  EXPECT_EQ(mda_dbgCountLocked(0, m), 1);
  int n = -1;
  EXPECT_EQ(mda_GetParentCount(0, c, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(mda_UnlockEntity(0, a), 0);
  EXPECT_EQ(mda_dbgCountLocked(0, m), 0);
  EXPECT_EQ(mda_CheckBackPtrs(0, m), 0);
}

}  // namespace
