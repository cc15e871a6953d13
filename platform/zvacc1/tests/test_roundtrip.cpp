/*
** Every item type the output direction translates, written with ZV_buadd,
** filed, read back in a new connection word for word.
*/
#include "store_fixture.h"

#include <charconv>
#include <functional>

namespace {

// One element to send round: build fills the words, itype is the type they are added under, and
// what names the case when a check fails.
struct TripCase {
  const char *what;
  int32_t itype;
  std::function<void(Buf &)> build;
};

/* Header of two index words, attributes at 3, geometry at 11. */
void Geo(Buf &b, std::initializer_list<float> v) {
  // Attr also sets word 1 to the place of the attributes. They take eight words, 3 to 10, so the
  // geometry starts at 11, the value put in word 2.
  b.Attr(3, 4);
  b.I(2, 11);
  long i = 11;
  for (float f : v) b.R(i++, f);
}

const TripCase kTripCases[] = {
    {"point", 100, [](Buf &b) { Geo(b, {1.5f, -2.25f}); }},
    {"line", 200, [](Buf &b) { Geo(b, {0, 0, 10.1f, 3.3f}); }},
    {"multiline", 210,
     [](Buf &b) {
       // With the attributes at 6 the geometry moves to 6 + 8 = 14. The point count stands there
       // and the points start two words later, so three points fill words 16 to 21.
       b.Attr(6, 1);
       b.I(2, 14);
       b.I(14, 3);
       for (int j = 0; j < 6; j++) b.R(16 + j, 0.1f * (float)j);
     }},
    {"circle", 300, [](Buf &b) { Geo(b, {5, 5, 2, 0, 6.2831855f, 7, 5, 7, 5}); }},
    {"arc", 300, [](Buf &b) { Geo(b, {5, 5, 2, 0, 1.5707964f, 7, 5, 5, 7}); }},
    {"ellipse", 400, [](Buf &b) { Geo(b, {1, 2, 4, 2, 0.5f, 0, 6.28f, 3, 2, 3, 2}); }},
    {"spline", 500,
     [](Buf &b) {
       b.Attr(6, 2);
       b.I(2, 14);
       b.I(14, 4);
       b.I(16, 2);
       b.I(17, 3);
       b.I(18, 1);
       b.I(19, 2);
       b.R(20, 0);
       b.R(21, 1);
       float pts[10] = {0, 0, 1, 0, 100, 5, 5, 0, 1, 100};
       for (int j = 0; j < 10; j++) b.R(22 + j, pts[j]);
     }},
    {"linear spline", 540,
     [](Buf &b) {
       b.Attr(3, 1);
       b.I(2, 11);
       b.I(11, 3);
       b.I(13, 1);
       b.I(14, 2);
       b.R(15, 0.25f);
       b.R(16, 0.5f);
       // Three points of two reals each, in words 18 to 23, to match the count of 3 in word 11.
       for (int j = 0; j < 6; j++) b.R(18 + j, (float)j);
     }},
    {"text", 1400,
     [](Buf &b) {
       b.Attr(7, 3);
       // Word 5 gives the place of the text block: two reals, an integer, the number of
       // characters, then the characters. The arrow, balloon, delta and dimension cases below lay
       // out their text the same way.
       b.I(5, 15);
       b.I(6, 24);
       b.R(15, 10);
       b.R(16, 20);
       b.I(17, 1);
       b.I(18, 11);
       // Characters are packed four to a word, so these eleven take words 19 to 21 and end before
       // the block at 24 that word 6 points to.
       b.T(19, "HELLO WORLD");
       float tp[6] = {3.5f, 3, 3.5f, 5, 0.7853982f, 0};
       for (int j = 0; j < 6; j++) b.R(24 + j, tp[j]);
       b.I(31, 11);
       b.I(32, 1);
       b.I(33, 2);
       b.I(37, 1);
     }},
    {"arrow with text", 1500,
     [](Buf &b) {
       b.Attr(7, 1);
       b.I(2, 15);
       b.I(5, 21);
       float g[6] = {0, 0, 5, 5, 9, 5};
       for (int j = 0; j < 6; j++) b.R(15 + j, g[j]);
       b.R(21, 9.5f);
       b.R(22, 5);
       b.I(23, 1);
       b.I(24, 3);
       b.T(25, "ABC");
     }},
    {"balloon", 1520,
     [](Buf &b) {
       b.Attr(7, 1);
       b.I(2, 15);
       b.I(5, 18);
       b.R(15, 4);
       b.R(16, 4);
       b.R(17, 1.25f);
       b.R(18, 3.8f);
       b.R(19, 3.8f);
       b.I(20, 1);
       b.I(21, 2);
       b.T(22, "12");
     }},
    {"multi-arrow", 1502,
     [](Buf &b) {
       b.I(1, 5);
       b.I(2, 13);
       b.I(6, 1);
       b.I(7, 2);
       b.T(8, "SLD ");
       b.T(10, "NP  ");
       b.I(13, 2);
       for (int j = 0; j < 8; j++) b.R(15 + j, (float)j);
     }},
    {"delta", 1510,
     [](Buf &b) {
       b.Attr(7, 1);
       b.I(2, 15);
       b.I(5, 17);
       b.R(15, 1);
       b.R(16, 2);
       b.R(17, 1);
       b.R(18, 2);
       b.I(19, 1);
       b.I(20, 1);
       b.T(21, "A");
     }},
    {"horizontal dimension", 1300,
     [](Buf &b) {
       b.I(1, 10);
       b.I(2, 20);
       b.I(4, 40);
       // The blocks lie far apart, with the text at 140 and a last word at 248. The words between
       // them are compared on reading as well, so gaps have to survive filing too.
       b.I(5, 140);
       b.I(11, 1);
       b.I(12, 3);
       b.I(21, 1);
       b.R(24, -2);
       float g[4] = {0, 0, 10, 0};
       for (int j = 0; j < 4; j++) b.R(25 + j, g[j]);
       b.R(30, 0);
       b.R(140, 5);
       b.R(141, 2);
       b.I(142, 1);
       b.I(143, 5);
       b.T(144, "10.00");
       b.I(6, 248);
       b.I(248, 2);
     }},
    {"angle dimension", 1304,
     [](Buf &b) {
       b.I(1, 10);
       b.I(2, 20);
       b.I(4, 40);
       b.I(5, 140);
       b.R(24, 1);
       b.R(29, 0.1f);
       b.R(30, 1.2f);
       b.R(140, 5);
       b.R(141, 2);
       b.I(142, 2);
       b.I(143, 4);
       // The literal is split because a hex escape takes every hex digit that follows: "\x01A"
       // would be the one character 0x1A. As written it has four characters, the length given in
       // word 143.
       b.T(144, "\x01" "A" "\x01" "B");
       b.I(6, 247);
       b.I(247, 3);
     }},
    {"symbol instance", 1060,
     [](Buf &b) {
       b.Attr(7, 5);
       b.I(2, 15);
       b.I(4, 21);
       b.R(15, 20);
       b.R(16, 30);
       b.R(17, 0.5f);
       b.R(18, 2);
       b.I(19, 0);
       b.I(20, 1);
       b.I(21, 3);
       b.I(22, 17);
     }},
    {"ditto", 1050,
     [](Buf &b) {
       b.I(1, 6);
       b.I(2, 11);
       b.I(4, 9);
       b.I(7, 1);
       b.I(8, 0);
       b.I(9, -1);
       b.R(11, 40);
       b.R(12, 50);
       b.R(13, 0.25f);
       b.R(14, 1);
       b.I(15, 0);
       b.I(16, 1);
     }},
    {"area fill", 1600,
     [](Buf &b) {
       b.I(1, 5);
       b.I(2, 23);
       b.I(4, 13);
       b.I(6, 1);
       b.I(7, 6);
       b.T(13, "ANSI31  ");
       b.R(18, 0.5f);
       b.R(19, 1);
       b.R(20, 0.7853982f);
       b.R(21, 0);
       b.R(22, 0);
       b.I(23, 0);
       b.I(24, 1);
       // Word 25 points to the boundary at 26. Its corner count, 4, is in word 27, and the four
       // corners take words 28 to 35.
       b.I(25, 26);
       b.I(26, 9);
       b.I(27, 4);
       float sq[8] = {0, 0, 10, 0, 10, 10, 0, 10};
       for (int j = 0; j < 8; j++) b.R(28 + j, sq[j]);
     }},
    {"dot", 1200, [](Buf &b) { Geo(b, {3, 4, 0.5f}); b.I(14, 1); }},
    {"rectangle", 1210, [](Buf &b) { Geo(b, {5, 5, 4, 2, 0}); b.I(16, 0); }},
    {"triangle", 1220, [](Buf &b) { Geo(b, {1, 1, 2, 1.0471976f}); b.I(15, 0); b.I(16, 1); }},
    {"rivet", 1230, [](Buf &b) { Geo(b, {7, 7, 0.75f, 0.3f}); }},
    {"section arrow", 1240, [](Buf &b) { Geo(b, {0, 0, 12, 0, 1.5707964f, 0, 1, 1}); }},
    /* a set keeps its name; its members are a relation (test_sets.cpp) */
    {"set", 1000,
     [](Buf &b) {
       b.I(2, 5);
       b.I(6, 80);
       b.T(7, "USER    ");
       b.I(10, 9);
       // Twenty characters, blanks included, fill words 11 to 15; the names in this layout are
       // padded to their full width.
       b.T(11, "LAYER_007           ");
       b.I(80, 0);
     }},
    {"reals that look odd", 200,
     [](Buf &b) {
       b.Attr(3, 1);
       b.I(2, 11);
       // Negative zero, the smallest denormal, the largest finite real and negative infinity. They
       // are stored as integers so that the exact bits go in.
       int32_t odd[4] = {(int32_t)0x80000000, 0x00000001, 0x7f7fffff, (int32_t)0xff800000};
       for (int j = 0; j < 4; j++) b.I(11 + j, odd[j]);
     }},
};

TEST_F(StoreTest, EveryItemTypeComesBackWordForWord) {
  ASSERT_EQ(Create("ALL ITEMS"), 0);
  std::vector<std::pair<int32_t, Buf>> added;
  for (const TripCase &c : kTripCases) {
    Buf b;
    c.build(b);
    int32_t p = Add(c.itype, b);
    // Elements are numbered from 2; 1 is the value from which a walk with ZV_bunext starts.
    ASSERT_GE(p, 2) << c.what;
    added.push_back({p, b});
  }
  ASSERT_EQ(File("ALL ITEMS"), 0);
  Reconnect();
  ASSERT_EQ(OpenRead("ALL ITEMS"), 0);
  // Filled with -1 so that the zeros expected beyond an element must come from ZV_buget. The
  // buffer is then reused without clearing, so a short element read after a long one also shows
  // that the old words are wiped.
  std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS, -1);
  for (size_t i = 0; i < added.size(); i++) {
    SCOPED_TRACE(kTripCases[i].what);
    int32_t itype = 0;
    ASSERT_EQ(ZV_buget(2, 1, added[i].first, &itype, data.data(), 101090), 0);
    EXPECT_EQ(itype, kTripCases[i].itype);
    EXPECT_EQ(ZV_biityp(1, added[i].first), kTripCases[i].itype);
    const Buf &b = added[i].second;
    for (long w = 1; w <= b.used; w++)
      ASSERT_EQ(data[(size_t)w - 1], b.w[(size_t)w - 1]) << "word " << w;
    for (size_t w = (size_t)b.used; w < data.size(); w++)
      ASSERT_EQ(data[w], 0) << "word " << w + 1 << " beyond the element";
  }
}

TEST_F(StoreTest, FileIsTextAPersonCanRead) {
  ASSERT_EQ(Create("READABLE"), 0);
  Buf b;
  Geo(b, {1.5f, 2});
  Add(100, b);
  ASSERT_EQ(File("READABLE"), 0);
  std::string text = ReadFile(ModelPath("READABLE"));
  EXPECT_NE(text.find("KAVRO-MODEL 1\n"), std::string::npos);
  // After the colon come words 1 and 2 (3 and 11), the eight attribute words, then the geometry.
  // The real 2 is written "2.0", since a bare 2 would read back as an integer word with other
  // bits.
  EXPECT_NE(text.find("ELEMENT 2 100 0 1 : 3 11 0 1 4 \"SLD \" 2 \"NP  \" 0.25 0 1.5 2.0"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.substr(text.size() - 4), "END\n");
}

} // namespace

namespace {

/* Every word a model holds comes back with its bits: reals at the edges
** of single precision (denormals, the largest values, negative zero,
** infinities, NaNs with payloads) and random bit patterns, in elements of
** every size up to the store's maximum. */
TEST_F(StoreTest, ExtremeWordsComeBackBitForBit) {
  ASSERT_EQ(Create("EXTREMES"), 0);
  // 16777217 has no float of its own and becomes 16777216; 1e-45f is the denormal with bit pattern
  // 1.
  const float special[] = {0.0f,      -0.0f,    1e-45f,   -1e-45f, 1e-40f,   1.17549435e-38f,
                           1e38f,     -1e38f,   3.4028235e38f,     -3.4028235e38f,
                           1.0f / 3,  0.1f,     16777216.0f,       16777217.0f,
                           -2.5e-7f,  123456.789f};
  // Kept as integers because a NaN passed about as a float may have its payload changed. Several
  // are both an integer and a special real: INT32_MIN has the bits of negative zero, and -1 those
  // of a NaN.
  const int32_t bits[] = {(int32_t)0x7f800000, (int32_t)0xff800000, (int32_t)0x7fc00001,
                          (int32_t)0xffbfffff, INT32_MIN, INT32_MAX, -1, 0x00ffffff, -16777215};
  std::vector<std::pair<int32_t, Buf>> added;
  uint32_t seed = 12345;
  // Unsigned arithmetic wraps at 2^32, so the sequence is the same on every platform and a failing
  // element can be found again.
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int e = 0; e < 300; e++) {
    Buf b;
    /* A multiline: its count at 11, its points from 13 on. */
    b.Attr(3, 1);
    b.I(2, 11);
    // The last element takes as many points as fit: twelve words come before the points, and each
    // point needs two. The others have 2 to 31 points.
    long n = e == 299 ? (ZV_MAX_ELEMENT_WORDS - 12) / 2 : 2 + (long)(next() % 30);
    b.I(11, (int32_t)n);
    for (long i = 0; i < 2 * n; i++) {
      uint32_t pick = next() % 3;
      if (pick == 0) b.R(13 + i, special[next() % (sizeof special / sizeof *special)]);
      else if (pick == 1) b.I(13 + i, bits[next() % (sizeof bits / sizeof *bits)]);
      else b.I(13 + i, (int32_t)next());
    }
    int32_t p = Add(210, b);
    ASSERT_GE(p, 2);
    added.push_back({p, b});
  }
  ASSERT_EQ(File("EXTREMES"), 0);
  Reconnect();
  ASSERT_EQ(OpenRead("EXTREMES"), 0);
  std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS, -1);
  for (auto &a : added) {
    int32_t itype = 0;
    ASSERT_EQ(ZV_buget(2, 1, a.first, &itype, data.data(), 1), 0);
    for (long w = 1; w <= a.second.used; w++)
      ASSERT_EQ(data[(size_t)w - 1], a.second.w[(size_t)w - 1]) << "element " << a.first << " word " << w;
  }
  /* Filed again unchanged, the file is the same byte for byte. */
  std::string first = ReadFile(ModelPath("EXTREMES"));
  // The read-only connection is ended and the model opened again in mode 3, because it is to be
  // filed. Equal bytes then mean that reading a number's text and writing it again gives the same
  // text.
  ZV_buend(1, 1);
  Connect();
  ASSERT_EQ(ZV_buopen(3, 1, "GRP ", "USER  ", "EXTREMES", 1), 0);
  ASSERT_EQ(File("EXTREMES"), 0);
  EXPECT_EQ(ReadFile(ModelPath("EXTREMES")), first);
}

/* Numbers written by hand in the forms the C library reads: a leading
** plus, leading zeros, exponents, a real past single precision. */
TEST_F(StoreTest, HandWrittenNumberFormsRead) {
  // Text without a point or exponent is an integer word, so "-0" is plain 0 while "-0.0" keeps its
  // sign bit. 4294967295 is taken as 32 bits and gives -1; 1e50 becomes infinity.
  struct {
    const char *text;
    int32_t bits;
  } cases[] = {
      {"+7", 7},
      {"007", 7},
      {"-0", 0},
      {"4294967295", -1},
      {"-2147483648", INT32_MIN},
      {"1.5E3", 0x44bb8000},
      {"+2.5", 0x40200000},
      {"-0.0", (int32_t)0x80000000},
      {"1e-45", 1},
      {"1e50", 0x7f800000},
      {"nan", 0x7fc00000},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.text);
    // Ten words stand before the tested number, which makes it word 11, or data[10]. A tab follows
    // it and the line ends in a carriage return and a newline, so the separators are tested as
    // well.
    std::string text = std::string("KAVRO-MODEL 1\nDESCRIPTION \"n\"\n") +
                       "ELEMENT 2 200 0 1 : 3 11 0 1 4 \"SLD \" 2 \"NP  \" 0 0 " + c.text +
                       "\t0 1 2\r\nEND\n";
    WriteModel("FORMS", text);
    ASSERT_EQ(OpenRead("FORMS"), 0);
    std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS, -1);
    int32_t itype = 0;
    ASSERT_EQ(ZV_buget(2, 1, 2, &itype, data.data(), 1), 0);
    EXPECT_EQ(data[10], c.bits);
    // The last number on the line, directly before the carriage return, must not be spoilt by it.
    EXPECT_EQ(data[13], 2);
    ZV_buend(1, 1);
    Connect();
  }
}

/* The numbers of an ELEMENT line's head in the forms the C library reads
** come out as written the short way. */
TEST_F(StoreTest, HandWrittenElementHeadsRead) {
  // Every head says 2, 200, 0, 1. Leading zeros must not turn a number octal: 0200 is 200, not
  // 128.
  const char *heads[] = {"2 200 0 1", "0000000002 200 0 1", "2 +200 -0 01", "+2 0200 +0 +1",
                         "2\t200\t0\t1\t"};
  for (const char *head : heads) {
    SCOPED_TRACE(head);
    WriteModel("HEADS", std::string("KAVRO-MODEL 1\nDESCRIPTION \"h\"\nELEMENT ") + head +
                            " : 3 11 0 1 4 \"SLD \" 2 \"NP  \" 0 0 1.5 0 1 2\nEND\n");
    ASSERT_EQ(OpenRead("HEADS"), 0);
    std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS, 0);
    int32_t itype = 0;
    ASSERT_EQ(ZV_buget(2, 1, 2, &itype, data.data(), 1), 0);
    EXPECT_EQ(itype, 200);
    EXPECT_EQ(ZV_bisho(1, 2), 1);
    EXPECT_EQ(data[10], 0x3fc00000);
    ZV_buend(1, 1);
    Connect();
  }
}

/* A model file may number its elements with any pointers: huge ones, and
** small ones that come after them.  Each element is found by its pointer,
** the walk keeps the file's order, and a pointer given twice is refused
** wherever it lies. */
TEST_F(StoreTest, ScatteredPointersFoundAndWalkedInFileOrder) {
  // The first pointer is larger than nearly all that follow, and INT32_MAX stands in the middle,
  // so neither order nor closeness can be relied on. The loop adds a thousand more, 6000 to 8997
  // in steps of 3.
  std::vector<int32_t> ptrs = {2000000000, 7, 2, 1500, INT32_MAX, 3, 900000, 4, 100000000, 5000};
  for (int32_t p = 6000; p < 9000; p += 3) ptrs.push_back(p);
  std::string file = "KAVRO-MODEL 1\nDESCRIPTION \"p\"\n";
  // Word 11 holds the element's position in the file, so data[10] below tells which element a
  // lookup really found. The text is kept without its END line so that further elements can be
  // appended.
  for (size_t i = 0; i < ptrs.size(); i++)
    file += "ELEMENT " + std::to_string(ptrs[i]) + " 200 0 1 : 3 11 0 1 4 \"SLD \" 2 \"NP  \" 0 0 " +
            std::to_string(i) + " 0 1 2\n";
  WriteModel("SCATTER", file + "END\n");
  ASSERT_EQ(OpenRead("SCATTER"), 0);
  std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS, 0);
  for (size_t i = 0; i < ptrs.size(); i++) {
    int32_t itype = 0;
    ASSERT_EQ(ZV_buget(2, 1, ptrs[i], &itype, data.data(), 1), 0) << ptrs[i];
    EXPECT_EQ(data[10], (int32_t)i);
  }
  // Each lies beside or between pointers that exist, such as 6001 between 6000 and 6003, so a
  // search that settles for the nearest one fails here.
  for (int32_t absent : {6, 8, 1499, 6001, 2000000001, INT32_MAX - 1}) {
    int32_t itype = 0;
    EXPECT_NE(ZV_buget(2, 1, absent, &itype, data.data(), 1), 0) << absent;
  }
  // The loop moves cur to the pointer just returned. Afterwards cur is the last element of the
  // file, from which the next step must fail.
  int32_t cur = 1, next = 0;
  for (size_t i = 0; i < ptrs.size(); i++, cur = next) {
    ASSERT_EQ(ZV_bunext(1, 1, cur, &next, 1), 0);
    EXPECT_EQ(next, ptrs[i]);
  }
  EXPECT_NE(ZV_bunext(1, 1, cur, &next, 1), 0);
  ZV_buend(1, 1);
  /* Holding the largest pointer, the model has no pointer left to give. */
  Connect();
  ASSERT_EQ(ZV_buopen(3, 1, "GRP ", "USER  ", "SCATTER", 1), 0);
  std::vector<int32_t> line(ZV_MAX_ELEMENT_WORDS, 0);
  line[0] = 3;
  line[1] = 11;
  int32_t added = 0;
  EXPECT_EQ(ZV_buadd(1, 1, 200, line.data(), &added, 1), ZV_ST_FULL);
  ZV_buend(1, 1);
  // The repeated element is appended at the end, so its twin is in turn the first element of the
  // file, one of the small pointers, and the element directly before it.
  for (int32_t twice : {2000000000, 3, 8997}) {
    SCOPED_TRACE(twice);
    Connect();
    WriteModel("SCATTER", file + "ELEMENT " + std::to_string(twice) +
                              " 200 0 1 : 3 11 0 1 4 \"SLD \" 2 \"NP  \" 0 0 1 0 1 2\nEND\n");
    EXPECT_EQ(OpenRead("SCATTER"), ZV_ST_INVALID);
    ZV_buend(1, 1);
  }
  Connect();
}

} // namespace

namespace {

/* Reals written by hand as plain decimals (digits, a point, digits) read
** as the correctly rounded float, whatever the number of digits: against
** the standard conversion, on random decimals and on ones that fall
** exactly halfway between two floats. */
TEST_F(StoreTest, PlainDecimalsReadCorrectlyRounded) {
  std::vector<std::string> texts;
  uint64_t seed = 987654321;
  auto next = [&seed] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull; };
  for (int i = 0; i < 6000; i++) {
    // The point falls before digit number point. Digits 123 give "0.123" for 0 and "1.23" for 1;
    // for 3 the loop never places it and ".5" is added, giving "123.5". Every text thus has a
    // point and is read as a real, not an integer.
    int digits = 1 + (int)(next() % 17), point = (int)(next() % (uint64_t)(digits + 1));
    std::string t = next() % 2 ? "-" : "";
    for (int d = 0; d < digits; d++) {
      if (d == point) t += d == 0 ? "0." : ".";
      t += (char)('0' + next() % 10);
    }
    if (point == digits) t += ".5";
    texts.push_back(t);
  }
  /* Halfway between two floats: 2^24 + 1, and 1 + 2^-24. */
  for (const char *t : {"16777217.0", "16777219.0", "1.000000059604644775390625", "0.50000002980232238769531"})
    texts.push_back(t);
  ASSERT_EQ(Create("DECIMALS"), 0);
  std::string file = "KAVRO-MODEL 1\nDESCRIPTION \"d\"\n";
  // The texts are spread over several elements with pointers from 2 up: 6004 texts give three
  // elements of 2000 and one of 4. The reading loop must cut them up the same way.
  const size_t per = 2000;
  for (size_t at = 0, ptr = 2; at < texts.size(); at += per, ptr++) {
    size_t n = std::min(per, texts.size() - at);
    // A point takes two reals, so an odd text at the end is left out.
    if (n % 2) n--;
    file += "ELEMENT " + std::to_string(ptr) + " 210 0 1 : 3 11 0 1 4 \"SLD \" 2 \"NP  \" 0 0 " +
            std::to_string(n / 2) + " 0";
    for (size_t i = 0; i < n; i++) file += " " + texts[at + i];
    file += "\n";
  }
  file += "END\n";
  ZV_buend(1, 1);
  Connect();
  WriteModel("DECIMALS", file);
  ASSERT_EQ(OpenRead("DECIMALS"), 0);
  std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS, 0);
  size_t checked = 0;
  for (size_t at = 0, ptr = 2; at < texts.size(); at += per, ptr++) {
    size_t n = std::min(per, texts.size() - at);
    if (n % 2) n--;
    int32_t itype = 0;
    ASSERT_EQ(ZV_buget(2, 1, (int32_t)ptr, &itype, data.data(), 1), 0);
    for (size_t i = 0; i < n; i++) {
      const std::string &t = texts[at + i];
      float want = 0;
      // from_chars rounds to the nearest float and takes a leading minus but no plus, which suits
      // the texts made above.
      std::from_chars(t.data(), t.data() + t.size(), want);
      int32_t bits;
      memcpy(&bits, &want, 4);
      // Bits are compared, not values, so a lost sign on a negative zero counts as a failure. The
      // texts start at word 13, hence data[12].
      ASSERT_EQ(data[12 + i], bits) << t;
      checked++;
    }
  }
  // Guards against a pass in which hardly anything was compared.
  EXPECT_GT(checked, 5000u);
}

} // namespace
