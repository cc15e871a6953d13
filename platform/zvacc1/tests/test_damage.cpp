/*
** Damaged model files, hostile names and refused element buffers: a
** status and a message naming the file and line, never a crash.
*/
#include "store_fixture.h"

#include <sys/stat.h>

namespace {

const char kGood[] =
    "KAVRO-MODEL 1\n"
    "DESCRIPTION \"small\"\n"
    "DETAIL 1 \"D1\"\n"
    "VIEW 1 \"A \" 0 0 0 1.0 : 1.0 0 0 0 0 1.0 0 0 0 0 1.0 0 0 0 0 1.0\n"
    "ELEMENT 2 200 1 1 : 3 11 0 1 4 \"SLD \" 2 \"NP  \" 0 0 0.0 0.0 10.0 5.5\n"
    "ELEMENT 3 210 -1 1 : 3 11 0 1 4 \"SLD \" 2 \"NP  \" 0 0 2 0 0.0 0.0 1.0 1.0\n"
    "END\n";

// Changes the first match only, in a copy. A pattern that no longer occurs fails the test here
// instead of passing undamaged text on; the check also matters because replace() at npos would
// throw.
std::string Replace(std::string s, const std::string &from, const std::string &to) {
  size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// Shows that the text is accepted undamaged, so the refusals below come from the damage alone.
// With detail 1 current (-1), the walk gives element 3 and not element 2, which lies in view 1.
TEST_F(StoreTest, HandWrittenModelOpens) {
  WriteModel("GOOD", kGood);
  ASSERT_EQ(OpenRead("GOOD"), 0);
  int32_t sub = -1, out;
  ASSERT_EQ(ZV_bucds(1, 1, 1, &sub, &out, 1), 0);
  EXPECT_EQ(Walk(), std::vector<int32_t>{3});
}

TEST_F(StoreTest, DamagedFileGivesStatusAndFileLine) {
  // The first cut takes off the last 5 characters, the newline and END line; the second leaves 250
  // of 256, ending inside the last real of ELEMENT 3. Count 9 in the multiline claims 18
  // coordinates where four follow. The NUL case gives its length, or the string would stop at
  // "sm".
  struct {
    const char *what;
    std::string text;
    const char *where;
  } cases[] = {
      {"truncated", std::string(kGood).substr(0, sizeof kGood - 6), "truncated"},
      {"cut inside an element", std::string(kGood).substr(0, 250), "truncated"},
      {"bad number", Replace(kGood, "10.0 5.5", "10.0 5.5x"), ":5: bad real"},
      {"word index outside the buffer", Replace(kGood, "2 0 0.0 0.0 1.0 1.0", "9 0 0.0 0.0 1.0 1.0"),
       ":6:"},
      {"negative index", Replace(kGood, ": 3 11 0 1 4", ": 3 -11 0 1 4"), ":5:"},
      {"element in a missing view", Replace(kGood, "ELEMENT 2 200 1 1", "ELEMENT 2 200 7 1"),
       ":5:"},
      {"detail number that has no positive", Replace(kGood, "ELEMENT 3 210 -1", "ELEMENT 3 210 -2147483648"),
       ":6:"},
      {"pointer given twice", Replace(kGood, "ELEMENT 3 210", "ELEMENT 2 210"), ":6:"},
      {"unknown line", Replace(kGood, "DETAIL", "DETIAL"), ":3:"},
      {"password after the elements", Replace(kGood, "END\n", "PASSWORD \"x\"\nEND\n"), ":7:"},
      {"not a model", "hello\n", ":1:"},
      {"empty", "", "empty"},
      {"NUL byte", Replace(kGood, "small", std::string("sm\0ll", 5)), ":2:"},
      {"huge integer", Replace(kGood, ": 3 11 0", ": 3 11 99999999999999999999"), ":5:"},
  };
  // The same name is opened again and again in one connection, so a refused open must not leave
  // anything in space 1 that stops the next.
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    WriteModel("BAD", c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenRead("BAD"), ZV_ST_INVALID);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(ModelPath("BAD").string()), std::string::npos) << err;
    EXPECT_NE(err.find(c.where), std::string::npos) << err;
  }
}

/* Only a regular file of bounded size is read, as model or lock: a FIFO,
** which would stall the open or the read, or a device, which would never
** end it, is reported and refused at once; so is a file past the limit
** (a sparse one, read as nothing). */
TEST_F(StoreTest, OnlyBoundedRegularFilesAreRead) {
  // GOOD is a sound model whose lock alone is bad, which keeps the check of the lock apart from
  // that of the model.
  WriteModel("GOOD", kGood);
  fs::path lock = ModelPath("GOOD").string() + ".lock";
  ASSERT_EQ(mkfifo(ModelPath("FIFO").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0);
  { std::ofstream big(ModelPath("BIG")); }
  // Growing an empty file leaves a hole, so a size one byte past the limit costs almost no disk.
  fs::resize_file(ModelPath("BIG"), (uintmax_t)ZV_MODEL_FILE_LIMIT + 1);
  struct {
    const char *model;
    int16_t status;
    const char *says;
  } cases[] = {
      {"FIFO", ZV_ST_INVALID, "not a regular file"},
      {"BIG", ZV_ST_TOOLARGE, "larger than 1073741824 bytes"},
      {"GOOD", ZV_ST_LOCKED, "not a regular file"},   /* its lock is a FIFO */
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.model);
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenRead(c.model), c.status);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  // Without the FIFO the same model opens, so the lock was the only reason for the refusal.
  fs::remove(lock);
  EXPECT_EQ(OpenRead("GOOD"), 0);
}

TEST_F(StoreTest, HostileNamesAreRefusedNeverFollowed) {
  fs::create_directories(root / "A" / "GRP" / "x");
  // The names cover path separators, dot names, a control byte, a byte outside ASCII, and names
  // that are empty or blank throughout.
  const char *names[] = {"../../../escape", "a/b", "..", ".", "bad\x01name", "", "    ",
                         "back\\slash", "\xff"};
  for (const char *n : names) {
    SCOPED_TRACE(n);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Create(n), ZV_ST_INVALID);
    EXPECT_EQ(OpenRead(n), ZV_ST_INVALID);
    EXPECT_EQ(ZV_buddwg(1, "GRP ", "USER  ", n, 1), ZV_ST_INVALID);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("refused"), std::string::npos);
  }
  // A model must be open in space 1 here, so that the refused filings are due to the names and not
  // to an empty space.
  ASSERT_EQ(Create("FINE"), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(File("../FINE"), ZV_ST_INVALID);
  EXPECT_EQ(ZV_bufile(4, 1, "..  ", "USER  ", "FINE", 1), ZV_ST_INVALID);
  EXPECT_EQ(ZV_bufile(4, 1, "GRP ", "/     ", "FINE", 1), ZV_ST_INVALID);
  EXPECT_EQ(ZV_budriv(1, 1, "/", 1), ZV_ST_INVALID);
  EXPECT_EQ(ZV_budriv(1, 1, ".", 1), ZV_ST_INVALID);
  testing::internal::GetCapturedStderr();
  /* nothing was written anywhere */
  size_t files = 0;
  // Creating FINE leaves just its lock on disk; a model file appears when filing succeeds. A
  // refused filing that still wrote something below root would raise the count above 1.
  for (auto &e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files++;
  EXPECT_EQ(files, 1u); /* the lock of FINE */
  EXPECT_FALSE(fs::exists(root.parent_path() / "escape.kvm"));
}

TEST_F(StoreTest, BlankPaddedNamesMapToTrimmedFiles) {
  ASSERT_EQ(Create("PADDED MODEL        "), 0);
  ASSERT_EQ(File("PADDED MODEL        "), 0);
  EXPECT_TRUE(fs::exists(ModelPath("PADDED MODEL")));
  // The new connection makes the open read the stored file, found by the name without its padding.
  // The blank inside the name is kept.
  Reconnect();
  EXPECT_EQ(OpenRead("PADDED MODEL"), 0);
}

TEST_F(StoreTest, BuffersPointingOutsideAreRefused) {
  ASSERT_EQ(Create("REFUSE"), 0);
  // Each case breaks one index or count. 5000 points would need 10000 words of coordinates; a line
  // starting at the last word but one has two of its four reals past the end; word 18 is the
  // text's character count; owner 999 cannot exist in an empty model.
  struct {
    const char *what;
    int32_t itype;
    std::function<void(Buf &)> build;
  } cases[] = {
      {"multiline count too large", 210, [](Buf &b) { b.Attr(3, 1); b.I(2, 11); b.I(11, 5000); }},
      {"geometry index beyond the largest element", 200,
       [](Buf &b) { b.Attr(3, 1); b.I(2, ZV_MAX_ELEMENT_WORDS - 1); }},
      {"negative text length", 1400, [](Buf &b) { b.Attr(7, 1); b.I(5, 15); b.I(18, -3); }},
      {"polygon beyond the element", 1600,
       [](Buf &b) { b.I(1, 5); b.I(2, 23); b.I(4, 13); b.I(24, 1); b.I(25, 1000000); }},
      {"too many polygons", 1600, [](Buf &b) { b.I(1, 5); b.I(2, 23); b.I(4, 13); b.I(24, 51); }},
      {"attribute of a missing owner", 1100,
       [](Buf &b) { b.I(1, 10); b.I(4, 15); b.I(15, 45); b.I(45, 1); b.I(46, 999); }},
      {"unknown item type", 20000, [](Buf &b) { b.Attr(3, 1); }},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A new buffer for each case starts as all zeros, so no words of the case before remain.
    Buf b;
    c.build(b);
    // The -5 is a marker: a refused add must leave the caller's pointer as it was.
    int32_t p = -5;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ZV_buadd(1, 1, c.itype, b.data(), &p, 1029), ZV_ST_REFUSED);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("refused"), std::string::npos) << err;
    EXPECT_EQ(p, -5);
  }
  EXPECT_TRUE(Walk().empty());
}

} // namespace

namespace {

/* A model file is read in pieces of a megabyte: lines that straddle two
** pieces read whole, and damage far into the file names its own line. */
TEST_F(StoreTest, LargeFileReadInPiecesKeepsLinesAndLineNumbers) {
  std::string head = "KAVRO-MODEL 1\nDESCRIPTION \"big\"\n";
  std::string text = head;
  const int n = 40000;  /* about 3 MB */
  // Element i gets pointer i + 2 and stands on file line i + 3, after the two head lines. Its
  // first x, i + 0.5, identifies it when read back.
  for (int i = 0; i < n; i++)
    text += "ELEMENT " + std::to_string(i + 2) + " 200 0 1 : 3 11 0 1 4 \"SLD \" 2 \"NP  \" 0 0 " +
            std::to_string(i) + ".5 1.25 -3.0e-7 " + std::to_string(i % 977) + ".0\n";
  // Keeps the test meaningful: a shorter text might no longer span several pieces.
  ASSERT_GT(text.size(), (size_t)3 << 20);
  WriteModel("BIG", text + "END\n");
  ASSERT_EQ(OpenRead("BIG"), 0);
  EXPECT_EQ(Walk().size(), (size_t)n);
  std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS, -1);
  int32_t itype = 0;
  // Looks at the first, an inner and the last element. data[10] is word 11, the first x; values up
  // to 39999.5 are exact in a float, so plain equality holds.
  for (int i : {0, 12345, n - 1}) {
    ASSERT_EQ(ZV_buget(2, 1, i + 2, &itype, data.data(), 1), 0);
    float x;
    memcpy(&x, &data[10], 4);
    EXPECT_EQ(x, (float)i + 0.5f);
  }
  ZV_buend(1, 1);
  Connect();
  /* Damage on line 2 + 30001, well past the first pieces. */
  std::string bad = text;
  size_t at = bad.find("ELEMENT 30002 ");
  ASSERT_NE(at, std::string::npos);
  bad.replace(bad.find("1.25", at), 4, "1.2x");
  WriteModel("BIG", bad + "END\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenRead("BIG"), ZV_ST_INVALID);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(":30003: bad real \"1.2x\""), std::string::npos) << err;
  /* Cut off inside its last line: truncated, whatever the piece. */
  WriteModel("BIG", text.substr(0, text.size() - 3));
  // The text has no END line, and losing its last three characters leaves the final number as 919
  // (39999 % 977) with no newline. That still reads as a number, so the missing end has to be
  // noticed.
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenRead("BIG"), ZV_ST_INVALID);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("truncated"), std::string::npos) << err;
}

} // namespace
