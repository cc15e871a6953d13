/*
** ndf_writer_fixture.h -- a scratch model store with one model open for
** reading in zvndf's space, elements added to it word by word, and the NDF
** writer run on one element at a time into a scratch file; the expected
** record lines are built with printf's own formats.
*/
#ifndef ZV_NDF_TESTS_NDF_WRITER_FIXTURE_H
#define ZV_NDF_TESTS_NDF_WRITER_FIXTURE_H

#include "ndf_check.h"
#include "ndf_fixture.h"

#include "ndf/writer/ndf_write_int.h"
#include "platform/zvacc1/zvacc1.h"

#include <cstdarg>
#include <cstring>
#include <initializer_list>
#include <sys/stat.h>
#include <numbers>
#include <sstream>

inline constexpr double kPi = std::numbers::pi;

/* Element words numbered from 1. */
struct Words {
  std::vector<int32_t> w = std::vector<int32_t>(ZV_MAX_ELEMENT_WORDS, 0);
  Words &I(long i, int32_t v) {
    w.at((size_t)i - 1) = v;
    return *this;
  }
  Words &R(long i, double d) {
    float f = (float)d;
    int32_t v;
    memcpy(&v, &f, 4);
    return I(i, v);
  }
  Words &Rs(long i, std::initializer_list<double> v) {
    for (double d : v) R(i++, d);
    return *this;
  }
  /* Characters from word i on, NUL-filled to whole words. */
  Words &T(long i, const std::string &s) {
    for (size_t k = 0; k < s.size(); k += 4) {
      char c[4] = {0, 0, 0, 0};
      memcpy(c, s.data() + k, std::min<size_t>(4, s.size() - k));
      int32_t v;
      memcpy(&v, c, 4);
      I(i + (long)(k / 4), v);
    }
    return *this;
  }
  /* Attribute block at a (line-type code, 1, colour, style, 2, pen,
  ** widths) and the geometry at k; elements with blocks named in words 4
  ** to 6 take theirs at 7. */
  Words &Head(long k = 11, int32_t colour = 3, const char *style = "SLD ", int32_t code = 0,
              long a = 3) {
    I(1, (int32_t)a).I(2, (int32_t)k);
    I(a, code).I(a + 1, 1).I(a + 2, colour).T(a + 3, style).I(a + 4, 2).T(a + 5, "NP  ");
    return R(a + 6, 0.25).R(a + 7, 0);
  }
  Words &Head7(long k = 15, int32_t colour = 3) { return Head(k, colour, "SLD ", 0, 7); }
  /* A text block at t: position, bytes per character, count, bytes. */
  Words &Text(long t, double x, double y, int32_t bytes, const std::string &s) {
    Rs(t, {x, y});
    I(t + 2, bytes).I(t + 3, (int32_t)s.size());
    return T(t + 4, s);
  }
  const int32_t *data() const { return w.data(); }
};

inline std::string Fmt(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char buf[1024];
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

/* A record line: the keyword field and reals, one blank between reals. */
inline std::string Rec(const char *kw, std::initializer_list<double> v, int precision = 6) {
  std::string s = Fmt("%-10.10s", kw);
  bool first = true;
  for (double d : v) {
    if (!first) s += " ";
    s += Fmt("%22.*E", precision, d);
    first = false;
  }
  return s + "\n";
}

/* The attribute line. */
inline std::string Att(long colour, long layer, long show, long type, long thick, long mark) {
  return Fmt("          %5ld%5ld%5ld%5ld%5ld%5ld\n", colour, layer, show, type, thick, mark);
}

/* The checker on one element's lines, wrapped as a file with one view. */
inline std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  std::string l;
  while (std::getline(s, l)) out.push_back(l);
  return out;
}

/* The reals of a record line (after its keyword field). */
inline std::vector<double> Values(const std::string &line) {
  std::vector<double> v;
  std::stringstream s(line.size() > 10 ? line.substr(10) : "");
  double d;
  while (s >> d) v.push_back(d);
  return v;
}

inline void CheckLines(const std::string &lines) {
  std::string file = "ZELVAR\n*NDFVER      3.0   \n*DWGNAM(  1):  M                   \n"
                     "FILENAME  " + std::string(70, 'M') + "\nZVFILENAMEM                   \n" +
                     Rec("UNIT", {1}) + "VIEW          0 A     2    0                 \n";
  for (int i = 0; i < 6; i++) file += Rec("", {0, 0, 0}, 14);
  file += Rec("", {0, 0, 0, 0}, 14) + lines + "ENDVIEW       0 A               \n" +
          Rec("", {0, 0, 0, 0}, 14) + "END\n";
  std::vector<std::string> problems = ndfcheck::Check(file);
  EXPECT_TRUE(problems.empty()) << problems.front() << "\n" << lines;
}

class NdfWriterTest : public NdfTest {
 protected:
  FILE *out = nullptr;

  void SetUp() override {
    NdfTest::SetUp();
    std::string models = dir + "/store/A/PROJ/DEMO";
    ASSERT_EQ(system(("mkdir -p '" + models + "' '" + dir + "/journal'").c_str()), 0);
    setenv("KAVRO_STORE", (dir + "/store").c_str(), 1);
    zvacc_InjectFault(nullptr, 0);
    ASSERT_EQ(IUE_batch_init(), 0);
    const int32_t req[3] = {31, 0, 1};
    int32_t reply[2] = {0, 0};
    ASSERT_EQ(ZV_bubegn(0, req, reply, 1), 0);
    ASSERT_EQ(ZV_budriv(1, NDF_SPACE, "A", 1), 0);
    ndf_InitTranslationSettings(2);
    Tables();
    ndf__ResetWriter();
    ndf_Run.journal = dir + "/journal/";
    out = tmpfile();
    ASSERT_NE(out, nullptr);
    ndf_Ndf.fp = out;
    ndf_Ndf.writing = 0;
    testing::internal::CaptureStdout();   /* the reports' console copy */
  }
  void TearDown() override {
    /* The console copy holds the failures' own messages too. */
    std::string console = testing::internal::GetCapturedStdout();
    if (HasFailure()) fputs(console.c_str(), stderr);
    ndf__ResetWriter();
    ndf_Ndf.fp = nullptr;
    if (out) fclose(out);
    ZV_buend(1, 1);
    zvacc_InjectFault(nullptr, 0);
    unsetenv("KAVRO_STORE");
    NdfTest::TearDown();
  }

  /* The sample configuration's tables for writing NDF. */
  void Tables() {
    const char *rows[][4] = {
        {"col", "1", "1", "1"}, {"col", "2", "2", "2"}, {"col", "3", "1", "3"}, {"col", "4", "1", "4"},
        {"col", "5", "1", "5"}, {"col", "6", "1", "6"}, {"col", "7", "1", "7"}, {"lnt", "1", "1", "0"},
        {"lnt", "2", "1", "1"}, {"lnt", "3", "1", "2"}, {"lnt", "4", "2", "7"}, {"lst", "2", "1", "1"},
        {"lst", "4", "2", "10"}};
    for (auto &r : rows) {
      std::string v[4] = {r[0], r[1], r[2], r[3]};
      ASSERT_EQ(ndf_LoadConversionTables(v, 2), 0);
    }
    ndf_FillUnsetTables(2);
  }

  /* Model M: details 1 "D1" and 2 "D2", view 1 "A " (identity) and view 2
  ** "B " (origin 100 50, angle 0.5, scale 2), then `body`; opened for
  ** reading in zvndf's space. */
  void Model(const std::string &body = "") {
    std::string text =
        "KAVRO-MODEL 1\nDESCRIPTION \"Writer test\"\n"
        "ENVIRONMENT 25.4 11 3.175 2.54 3.175 5.08 0 0 0 0 0 0 0 0 0 0\n"
        "DETAIL 1 \"D1\"\nDETAIL 2 \"D2\"\n"
        "VIEW 1 \"A \" 0.0 0.0 0 1.0 : 1.0 0 0 0 0 1.0 0 0 0 0 1.0 0 0 0 0 1.0\n"
        "VIEW 2 \"B \" 100.0 50.0 0.5 2.0 : 1.0 0 0 0 0 1.0 0 0 0 0 1.0 0 0 0 0 1.0\n" +
        body + "END\n";
    WriteAll(dir + "/store/A/PROJ/DEMO/M.kvm", text);
    ASSERT_EQ(ZV_buopen(2, NDF_SPACE, "PROJ", "DEMO", "M", 1), 0);
  }

  /* Makes `container` current (-n detail n, n view n) as the view walk
  ** does, with the detail list of the model. */
  void Enter(int32_t container) {
    ndf_WriterState &w = ndf_Writer;
    int32_t sub = container, o = 0;
    ASSERT_EQ(ZV_bucds(1, NDF_SPACE, 1, &sub, &o, 1), 0);
    w.container = container;
    w.scale = 1.0;
    for (float &v : w.view) v = 0;
    if (container > 0) {
      char id[2];
      int32_t word = 0;
      float matrix[16];
      ASSERT_EQ(ZV_buview(1, NDF_SPACE, container, id, &word, w.view, matrix, 1), 0);
      w.scale = w.view[3];
    }
    int32_t count = 0;
    if (ZV_budrct(3, NDF_SPACE, &count, w.details, 1) != 0) count = 0;
    w.ndetails = count;
    w.unit = 1.0;
    w.pass = 2;
  }

  int32_t Add(int32_t itype, const Words &b) {
    int32_t p = 0;
    EXPECT_EQ(ZV_buadd(1, NDF_SPACE, itype, b.data(), &p, 1), 0) << itype;
    return p;
  }

  /* What the writer wrote so far, and a fresh start. */
  std::string Taken() {
    fflush(out);
    long n = ftell(out);
    std::string s((size_t)(n > 0 ? n : 0), '\0');
    rewind(out);
    if (n > 0 && fread(s.data(), 1, s.size(), out) != s.size()) ADD_FAILURE() << "short read";
    rewind(out);
    if (ftruncate(fileno(out), 0) != 0) ADD_FAILURE() << "truncate";
    return s;
  }

  /* Writes one element of the current container. */
  std::string Write(int32_t element) {
    Taken();
    ndf__Push(element, 0);
    EXPECT_EQ(ndf_WriteElement(ndf_Writer.view, ndf_Writer.container), 0);
    return Taken();
  }
};

#endif
