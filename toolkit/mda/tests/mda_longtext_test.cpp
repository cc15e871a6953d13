/*
** mda_longtext_test.cpp -- texts of any length in saved-model files: a
** save that reports success always reads back, also when a text is longer
** than a line of the file may be.
*/
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "mda_fixture.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda_save.h"

namespace {

#define L_TEXT DTF_MAKE(20, 0)
#define FIXED_LEN 32767

struct TextRec {
  MDA_ENTITY_HEADER h;
  char *text;
  int32_t after;          /* a value behind the text reads back too */
  char fixed[FIXED_LEN];
};

const DDF_SRC text_rows[] = {
    ddf_Type(L_TEXT, "long_text"),
    ddf_Field(DDF_VSTRING, "text"),
    ddf_Field(DDF_INT, "after"),
    ddf_String("fixed", FIXED_LEN),
};

const DDF *text_ddf = nullptr;

class LongTextTest : public MdaTest {
 protected:
  void SetUp() override {
    MdaTest::SetUp();
    if (!text_ddf) {
      ASSERT_EQ(ddf_Define("texts", 1, 0, text_rows, (int)std::size(text_rows), &text_ddf), 0);
    }
    ASSERT_EQ(text_ddf->ent_sizes[0], sizeof(TextRec));
    dir = ScratchDir("mda_longtext");
  }
  int TextModel() { return NewModelOf(text_ddf, MDA_CREATE_KEEP_CURRENT); }
  std::string dir;
};

/* A text of n characters drawn from letters, blanks, quotes and
** backslashes (and line breaks when asked), from a fixed seed. */
std::string MakeText(size_t n, unsigned seed, bool breaks) {
  static const char alphabet[] = "abcxyz \"\\\"\\";
  std::mt19937 rng(seed);
  std::string t(n, 'a');
  for (size_t i = 0; i < n; i++) {
    t[i] = alphabet[rng() % (sizeof alphabet - 1)];
    if (breaks && rng() % 5000 == 0) t[i] = '\n';
  }
  return t;
}

std::string ReadFile(const std::string &path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct LongCase {
  size_t length;
  bool breaks;
  const char *ends;     /* characters that close the text */
};

TEST_F(LongTextTest, EveryTextTheSaveWritesReadsBackTheSame) {
  const LongCase cases[] = {
      {32766, false, ""},
      {32767, false, ""},
      {40000, false, "\\"},
      {40000, true, "\"\\\\"},
      {1000000, false, "\\\""},
      {9000, false, ""},
  };
  std::string fixed = MakeText(FIXED_LEN - 1, 99, false);   /* a terminator fits */
  for (const LongCase &c : cases) {
    SCOPED_TRACE(c.length);
    std::string text = MakeText(c.length - strlen(c.ends), (unsigned)c.length, c.breaks) + c.ends;
    int a = TextModel();
    void *r;
    MDA_PTR p;
    ASSERT_EQ(mda_CreateEntity(0, a, L_TEXT, &r, &p), 0);
    TextRec *t = (TextRec *)r;
    ASSERT_EQ(mda_StrDup(0, t, text.c_str(), &t->text), 0);
    t->after = -7;
    memcpy(t->fixed, fixed.c_str(), fixed.size() + 1);
    ASSERT_EQ(mda_UnlockEntity(0, p), 0);

    std::string f = dir + "/long.mdl";
    ASSERT_EQ(mda_SaveModel(MDA_SAVE_OVERWRITE, f.c_str(), 0, &a), 0);
    /* No line of the file comes near the reader's limit. */
    std::istringstream lines(ReadFile(f));
    size_t longest = 0;
    for (std::string line; std::getline(lines, line);) longest = std::max(longest, line.size());
    EXPECT_LE(longest, (size_t)MDA_TEXT_LINE);

    int b = TextModel();
    ASSERT_EQ(mda_RestoreModel(0, f.c_str(), 0, &b), 0);
    ASSERT_EQ(mda_LockEntity(0, MDA_MAKE_PTR(b, MDA_PTR_NUMBER(p)), &r), 0);
    t = (TextRec *)r;
    ASSERT_NE(t->text, nullptr);
    EXPECT_EQ(strlen(t->text), text.size());
    EXPECT_TRUE(t->text == text);
    EXPECT_EQ(t->after, -7);
    EXPECT_TRUE(std::string(t->fixed) == fixed);
    EXPECT_EQ(mda_UnlockEntity(0, MDA_MAKE_PTR(b, MDA_PTR_NUMBER(p))), 0);
    mda_DeleteModel(0, a);
    mda_DeleteModel(0, b);
  }
}

TEST_F(LongTextTest, ShortTextsStayOnOneLineAsBefore) {
  int a = TextModel();
  void *r;
  MDA_PTR p;
  ASSERT_EQ(mda_CreateEntity(0, a, L_TEXT, &r, &p), 0);
  TextRec *t = (TextRec *)r;
  ASSERT_EQ(mda_StrDup(0, t, "say \"hi\" \\ there", &t->text), 0);
  t->after = 3;
  ASSERT_EQ(mda_UnlockEntity(0, p), 0);
  std::string f = dir + "/short.mdl";
  ASSERT_EQ(mda_SaveModel(0, f.c_str(), 0, &a), 0);
  EXPECT_EQ(ReadFile(f), "BEGIN_MODEL " + std::to_string(a) + " texts 1 0\n#1 = long_text(\n"
                         "   \"say \\\"hi\\\" \\\\ there\",3,\n   \"\");\nEND_MODEL " +
                         std::to_string(a) + "\n");
}

TEST_F(LongTextTest, ABackslashEndingALineInsideATextJoinsTheLines) {
  /* A file written by hand: the mark may stand anywhere in a text. */
  std::string f = dir + "/joined.mdl";
  std::ofstream(f) << "BEGIN_MODEL 1 texts 1 0\n#1 = long_text(\n   \"ab\\\ncd\\\\\nef\",4,\n"
                      "   \"x\\\ny\");\nEND_MODEL 1\n";
  int b = TextModel();
  ASSERT_EQ(mda_RestoreModel(0, f.c_str(), 0, &b), 0);
  void *r;
  ASSERT_EQ(mda_LockEntity(0, MDA_MAKE_PTR(b, 1), &r), 0);
  EXPECT_STREQ(((TextRec *)r)->text, "abcd\\\nef");
  EXPECT_EQ(((TextRec *)r)->after, 4);
  EXPECT_STREQ(((TextRec *)r)->fixed, "xy");
  EXPECT_EQ(mda_UnlockEntity(0, MDA_MAKE_PTR(b, 1)), 0);
}

}  // namespace
