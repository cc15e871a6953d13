// Paged file input: random seeks and reads against std::ifstream over
// every page count and a range of page sizes, line reads, push-back,
// page reuse, files the cache refuses, and a platform read that keeps
// failing.
#include <cerrno>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "dwgt.h"

namespace {

// Drives the paged file cache and compares what comes back with std::ifstream, literal bytes or a
// count of platform reads. A test sets up the cache with dwg_CacheInit or dwg_Init before it opens
// a scratch file, then seeks and reads through the returned entry. The read hook and the counters
// g_reads, g_fail_from and g_waits are globals that outlive a test. TearDown shuts the cache,
// restores the hook and compares the live block count with the one SetUp took.
class DwgCache : public ::testing::Test {
 protected:
  DwgtScratch scratch;
  int64_t live = 0;
  void SetUp() override { live = dwg__LiveBlocks(); }
  void TearDown() override {
    // Has to come before the count below: FilesTheCacheRefuses leaves 60 entries open and relies
    // on this call to close them.
    dwg_CacheTerm();
    dwg__PlatformRead = read;
    EXPECT_EQ(dwg__LiveBlocks(), live);
  }
};

std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char &c : s) c = (char)(rng() & 255);
  return s;
}

TEST_F(DwgCache, ReadsAsTheStandardStreamDoes) {
  // None of the page sizes divides 9000, so the last page is partial in every round: 8 bytes of
  // 16, or 808 of 4096.
  const std::string data = RandomBytes(9000, 1);
  std::string path = scratch.Write("data.bin", data);
  // Seeded once outside the loops, so the rounds get different steps while the whole run stays
  // repeatable.
  std::mt19937 rng(2);
  for (int16_t pages = 1; pages <= 4; pages++) {
    for (int16_t size : {16, 64, 256, 1024, 4096}) {
      SCOPED_TRACE(std::to_string(pages) + " pages of " + std::to_string(size));
      ASSERT_EQ(dwg_CacheInit(pages, size), 1);
      dwg_FileEntry *f = dwg_FileOpen(path.c_str(), "rb");
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->length, 9000);
      std::ifstream ref(path, std::ios::binary);
      for (int step = 0; step < 400; step++) {
        int kind = (int)(rng() % 4);
        if (kind == 0) {  // absolute seek, sometimes past the end
          int32_t to = (int32_t)(rng() % 9100);
          ASSERT_EQ(dwg_FileSeek(f, to, 0), 0);
          // A read past the end leaves failbit set, and seekg would then do nothing.
          ref.clear();
          ref.seekg(to);
        } else if (kind == 1) {  // relative seek, never before 0
          int32_t here = dwg_FileTell(f);
          int32_t by = (int32_t)(rng() % 600) - 300;
          // A target below 0 would be refused, so the step is cut: from 100, a step of -250
          // becomes -100.
          if (here + by < 0) by = -here;
          ASSERT_EQ(dwg_FileSeek(f, by, 1), 0);
          ref.clear();
          // Seeks from the cache's position, since the stream's own may differ after a read past
          // the end.
          ref.seekg(here + by);
        } else if (kind == 2) {
          int32_t n = (int32_t)(rng() % 700);
          // The unlike fills show whether the cache zeroes the tail of a short read: bytes it left
          // alone would stay 'q'.
          std::string got(n, 'q'), want(n, '\0');
          int32_t here = dwg_FileTell(f);
          EXPECT_EQ(dwg_FileRead(got.data(), 1, n, f), n);
          ref.read(want.data(), n);
          std::streamsize have = ref.gcount();
          ASSERT_EQ(got, want) << "read of " << n << " at " << here;
          ASSERT_EQ(f->eof != 0, have < n) << "at " << here;
          // After a short read the position is left unchecked; the next seek starts from whatever
          // dwg_FileTell gives.
          if (have == n) {
            ASSERT_EQ(dwg_FileTell(f), here + n);
          }
        } else {
          int32_t c = dwg_FileGetc(f);
          int want = ref.get();
          ASSERT_EQ(f->eof != 0, want == EOF);
          if (want != EOF) {
            ASSERT_EQ(c, want);
          }
        }
      }
      EXPECT_EQ(dwg_FileClose(f), 0);
      dwg_CacheTerm();
    }
  }
}

// A fake platform read that counts its calls and may fail.
int g_reads = 0;
int g_fail_from = 1 << 30;
ssize_t CountingRead(int fd, void *buffer, size_t n) {
  // Counts first, then compares, so call number g_fail_from is the first to fail and later ones
  // fail too.
  if (++g_reads >= g_fail_from) return errno = EIO, -1;
  return read(fd, buffer, n);
}
int g_waits = 0;
void CountWait(int16_t w) { g_waits += w; }

TEST_F(DwgCache, PagesAreReusedAndReplacedLeastRecentlyUsedFirst) {
  std::string path = scratch.Write("data.bin", RandomBytes(1000, 3));
  ASSERT_EQ(dwg_CacheInit(9, 128), 1);  // more than 4 pages asked: 4
  dwg__PlatformRead = CountingRead;
  g_reads = 0;
  dwg_FileEntry *f = dwg_FileOpen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  // Opening already loads the page at offset 0, and the three seeks below load one page each
  // without any read call.
  EXPECT_EQ(g_reads, 1);
  for (int32_t at : {128, 256, 384}) dwg_FileSeek(f, at, 0);
  EXPECT_EQ(g_reads, 4);
  // All four pages held: going back reads nothing.
  for (int32_t at : {0, 130, 300, 500, 5}) {
    // Last uses now run 128, 256, 384, 0 from oldest to newest, because offset 5 touches page 0
    // again.
    dwg_FileSeek(f, at, 0);
    dwg_FileGetc(f);
  }
  EXPECT_EQ(g_reads, 4);
  // A fifth page replaces the one used longest ago (page 128, last used
  // at 130); the others stay.
  dwg_FileSeek(f, 700, 0);
  EXPECT_EQ(g_reads, 5);
  for (int32_t at : {0, 256, 384, 700}) dwg_FileSeek(f, at, 0);
  EXPECT_EQ(g_reads, 5);
  // Page 128 gave way to page 640, which holds offset 700, so coming back costs a sixth read.
  dwg_FileSeek(f, 128, 0);
  EXPECT_EQ(g_reads, 6);
  EXPECT_EQ(dwg_FileClose(f), 0);
}

TEST_F(DwgCache, FilesTheCacheRefuses) {
  ASSERT_EQ(dwg_CacheInit(4, 256), 1);
  std::string empty = scratch.Write("empty.bin", "");
  std::string one = scratch.Write("one.bin", "x");
  // Nothing writes to this FIFO, so a plain blocking open for reading would hang the test instead
  // of failing it.
  ASSERT_EQ(mkfifo(scratch.Path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(dwg_FileOpen(empty.c_str(), "rb"), nullptr);
  EXPECT_EQ(dwg_FileOpen(scratch.dir.c_str(), "rb"), nullptr);
  EXPECT_EQ(dwg_FileOpen(scratch.Path("fifo").c_str(), "rb"), nullptr);
  EXPECT_EQ(dwg_FileOpen(scratch.Path("missing").c_str(), "rb"), nullptr);
  // The 60 opens below also show that this refusal did not truncate the file, as an empty one is
  // refused.
  EXPECT_EQ(dwg_FileOpen(one.c_str(), "wb"), nullptr);
  EXPECT_EQ(dwg_FileOpen(one.c_str(), "a"), nullptr);
  std::vector<dwg_FileEntry *> open;
  for (int i = 0; i < 60; i++) {
    dwg_FileEntry *f = dwg_FileOpen(one.c_str(), "rb");
    ASSERT_NE(f, nullptr) << i;
    open.push_back(f);
  }
  EXPECT_EQ(dwg_FileOpen(one.c_str(), "rb"), nullptr) << "a 61st file";
  EXPECT_EQ(dwg_FileClose(open[7]), 0);
  // The same pointer comes back, so a pointer kept after dwg_FileClose may later stand for another
  // open file.
  EXPECT_EQ(dwg_FileOpen(one.c_str(), "rb"), open[7]) << "the freed entry first";
  // The cache's shutdown closes what is still open.
}

TEST_F(DwgCache, ASeekBeforeTheStartIsRefused) {
  std::string path = scratch.Write("data.bin", "0123456789");
  ASSERT_EQ(dwg_CacheInit(2, 16), 1);
  dwg_FileEntry *f = dwg_FileOpen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  dwg_FileSeek(f, 4, 0);
  // 4 - 5 gives -1, so a relative seek is judged by its target, not by the sign of its step.
  EXPECT_EQ(dwg_FileSeek(f, -5, 1), -1);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
  EXPECT_EQ(dwg_FileSeek(f, -1, 0), -1);
  EXPECT_EQ(dwg_FileTell(f), 4) << "the position stays";
  EXPECT_EQ(dwg_FileGetc(f), '4');
  // Seeking far past the end is accepted; one more byte would overflow int32_t and gets its own
  // error code.
  EXPECT_EQ(dwg_FileSeek(f, INT32_MAX, 0), 0);
  EXPECT_EQ(dwg_FileSeek(f, 1, 1), -1);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_TOO_LARGE);
  // A read across the end copies what there is, zeros the rest, sets the
  // end flag and still answers the count.
  dwg_FileSeek(f, 7, 0);
  char buf[6] = "xxxxx";
  EXPECT_EQ(dwg_FileRead(buf, 1, 5, f), 5);
  EXPECT_EQ(std::string(buf, 5), std::string("789\0\0", 5));
  EXPECT_EQ(f->eof, 1);
  dwg_FileClose(f);
}

// A platform read that keeps failing is retried DWG_READ_RETRIES times,
// the wait hook called before each retry, then ends as error 204 at the
// page's offset with the end flag set.
TEST_F(DwgCache, AReadThatKeepsFailingEndsWithItsError) {
  std::string path = scratch.Write("data.bin", RandomBytes(5000, 4));
  ASSERT_EQ(dwg_CacheInit(2, 1024), 1);
  dwg__CacheSetWaitHook(CountWait);
  dwg__PlatformRead = CountingRead;
  g_reads = 0;
  g_fail_from = 1 << 30;
  dwg_FileEntry *f = dwg_FileOpen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Armed after the open, which needs a working read. If the open took 1 read, calls 2 and up
  // fail.
  g_fail_from = g_reads + 1;
  g_waits = 0;
  dwg_ErrorCode = 0;
  // The seek answers 0 although its page could not be read; the failure shows in dwg_ErrorCode and
  // the end flag.
  EXPECT_EQ(dwg_FileSeek(f, 3000, 0), 0);
  EXPECT_EQ(g_reads - g_fail_from + 1, 1 + DWG_READ_RETRIES);
  EXPECT_EQ(g_waits, DWG_READ_RETRIES);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_READ);
  // The start of the 1024-byte page that holds 3000, not the offset asked for.
  EXPECT_EQ(dwg_ErrorOffset, 2048);
  EXPECT_EQ(f->eof, 1);
  char buf[4];
  dwg_FileRead(buf, 1, 4, f);
  EXPECT_EQ(f->eof, 1);
  // The platform recovers: a new seek reads again.
  g_fail_from = 1 << 30;
  // The same offset again: the failed page must not count as held, or no new read would happen.
  EXPECT_EQ(dwg_FileSeek(f, 3000, 0), 0);
  EXPECT_EQ(f->eof, 0);
  dwg_FileRead(buf, 1, 4, f);
  EXPECT_EQ(f->eof, 0);
  // Two failures, then success: no error.
  dwg_ErrorCode = 0;
  g_waits = 0;
  struct Once {
    static ssize_t Read(int fd, void *b, size_t n) {
      static int calls = 0;
      return ++calls <= 2 ? (errno = EIO, -1) : read(fd, b, n);
    }
  };
  dwg__PlatformRead = Once::Read;
  // Offset 4500 lies in page 4096, which no earlier step touched, so the platform read has to run.
  EXPECT_EQ(dwg_FileSeek(f, 4500, 0), 0);
  EXPECT_EQ(dwg_ErrorCode, 0);
  EXPECT_EQ(g_waits, 2);
  EXPECT_EQ(f->eof, 0);
  dwg_FileClose(f);
}

struct LineCase {
  const char *what;
  std::string file;
  // The buffer size passed to dwg_FileGets, terminating NUL included: 4 leaves room for 3
  // characters.
  int32_t size;
  std::vector<std::string> lines;  // each with its stored line end
};

// A CR ends a line and is stored, and an LF right after it is swallowed. So "\n\r\n\r" gives three
// lines, not four.
TEST_F(DwgCache, LinesEndAtCarriageReturnLineFeedOrBoth) {
  const LineCase cases[] = {
      {"CR LF", "AB\r\nCD", 80, {"AB\r", "CD"}},
      {"CR then a letter", "AB\rX\n", 80, {"AB\r", "X\n"}},
      {"LF", "A\nB\n", 80, {"A\n", "B\n"}},
      {"CR at the end", "AB\r", 80, {"AB\r"}},
      {"empty lines", "\n\r\n\r", 80, {"\n", "\r", "\r"}},
      {"cut at the buffer", "ABCDEFG\n", 4, {"ABC", "DEF", "G\n"}},
      {"CR LF across pages", std::string(15, 'a') + "\r\nZ", 80, {std::string(15, 'a') + "\r", "Z"}},
      {"CR, letter across pages", std::string(15, 'a') + "\rZ", 80, {std::string(15, 'a') + "\r", "Z"}},
  };
  // With 16-byte pages, 15 letters put the CR on a page's last byte, so the check for a following
  // LF needs the next page.
  ASSERT_EQ(dwg_CacheInit(2, 16), 1);
  for (const LineCase &c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = scratch.Write("lines.txt", c.file);
    dwg_FileEntry *f = dwg_FileOpen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[80];
    for (const std::string &want : c.lines) {
      // Unlike fgets, the result points at the terminating NUL, so end - buf is the line's length.
      char *end = dwg_FileGets(buf, c.size, f);
      ASSERT_NE(end, nullptr) << want;
      EXPECT_EQ(std::string(buf), want);
      EXPECT_EQ(end, buf + want.size());
    }
    EXPECT_EQ(dwg_FileGets(buf, c.size, f), nullptr) << "no line after the last";
    dwg_FileClose(f);
  }
}

// With a single page, stepping back from 16 to 15 needs a page that is not held, and the pushed
// byte must survive that. Getc then gives 'Y' where the file has 'f'.
TEST_F(DwgCache, PushBackAcrossAPageStart) {
  std::string path = scratch.Write("data.bin", "0123456789abcdefghij");
  ASSERT_EQ(dwg_CacheInit(1, 16), 1);
  dwg_FileEntry *f = dwg_FileOpen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dwg_FileUngetc(f, 'z'), 0) << "nothing before offset 0";
  dwg_FileSeek(f, 16, 0);
  EXPECT_EQ(dwg_FileUngetc(f, 'Y'), 1);  // before the page's first byte
  EXPECT_EQ(dwg_FileTell(f), 15);
  EXPECT_EQ(dwg_FileGetc(f), 'Y');
  EXPECT_EQ(dwg_FileGetc(f), 'g');
  EXPECT_EQ(dwg_FileUngetc(f, 'G'), 1);
  EXPECT_EQ(dwg_FileGetc(f), 'G');
  // At the end: Getc sets the end flag, Ungetc clears it.
  dwg_FileSeek(f, 19, 0);
  EXPECT_EQ(dwg_FileGetc(f), 'j');
  dwg_FileGetc(f);
  EXPECT_EQ(f->eof, 1);
  EXPECT_EQ(dwg_FileUngetc(f, 'J'), 1);
  EXPECT_EQ(f->eof, 0);
  EXPECT_EQ(dwg_FileGetc(f), 'J');
  dwg_FileClose(f);
}

TEST_F(DwgCache, ReadShortOfADrawing) {
  ASSERT_EQ(dwg_Init(16, 4096, 4096, 0, 0, nullptr, nullptr, 0), 1);
  // The low byte comes first, giving 0x1234; the second read finds one byte of two and sets the
  // end flag.
  std::string path = scratch.Write("data.bin", std::string("\x34\x12\xff", 3));
  dwg_Slot s = DwgtOpenSlot();
  dwg_Context(s)->file = dwg_FileOpen(path.c_str(), "rb");
  EXPECT_EQ(dwg_FileReadShort(s), 0x1234);
  EXPECT_EQ(dwg_Context(s)->file->eof, 0);
  dwg_FileReadShort(s);
  EXPECT_EQ(dwg_Context(s)->file->eof, 1);
  // Slots without a drawing opened here answer 0, which a stored zero would give too.
  EXPECT_EQ(dwg_FileReadShort(0), 0);
  EXPECT_EQ(dwg_FileReadShort(59), 0);
  DwgtCloseSlot(s);
  dwg_Term();
}

}  // namespace
