// The driver's environment: the journal directory from KAVRO_JOURNAL, the
// locked translation list, the debug level, the version text and the
// memory handler.  The run as a whole is tested through the program.
#include "ndf_fixture.h"

#include <fcntl.h>
#include <sys/file.h>

namespace {

struct Env {
  std::string name;
  Env(const char *n, const char *value) : name(n) {
    if (value)
      setenv(n, value, 1);
    else
      unsetenv(n);
  }
  ~Env() { unsetenv(name.c_str()); }
};

TEST_F(NdfTest, JournalDirectoryFromTheEnvironment) {
  struct Case {
    const char *value;
    const char *journal;   // nullptr: 030020
  };
  std::string at511(510, 'j'), at512(511, 'j');
  at511 = "/" + at511;     // 511 characters
  at512 = "/" + at512;     // 512 characters: refused, not cut
  std::string at511_dir = at511 + "/";
  const Case cases[] = {
      {"/tmp/jr", "/tmp/jr/"}, {"/tmp/jr/", "/tmp/jr/"}, {"/tmp/jr   ", "/tmp/jr/"},
      {"jr", "jr/"}, {nullptr, nullptr}, {"", nullptr}, {"    ", nullptr},
      {at511.c_str(), at511_dir.c_str()}, {at512.c_str(), nullptr},
  };
  for (const Case &c : cases) {
    Env env("KAVRO_JOURNAL", c.value);
    StartMessages();
    ndf_Run.journal.clear();
    testing::internal::CaptureStdout();
    int r = ndf_SetJournalDirectory();
    testing::internal::GetCapturedStdout();
    if (c.journal) {
      EXPECT_EQ(r, 0) << c.value;
      EXPECT_EQ(ndf_Run.journal, c.journal);
      EXPECT_EQ(ndf_Run.list_name, std::string(c.journal) + "zvdwgs");
      EXPECT_EQ(Messages(), "");
    } else {
      EXPECT_EQ(r, 1) << (c.value ? c.value : "(unset)");
      EXPECT_EQ(Messages(), "ERROR (030020):\n         Unable to get JOURNAL environment variable value.\n");
    }
  }
  Env other("KAVRO_SOMETHING", "x");
  EXPECT_STREQ(ndf_ReadRegistryValue("Something"), "x");
  EXPECT_EQ(ndf_ReadRegistryValue("Missing"), nullptr);
}

TEST_F(NdfTest, TranslationListIsLockedForTheRun) {
  ndf_Run.list_name = Path("zvdwgs");
  WriteAll(ndf_Run.list_name, "A PROJ DEMO   OLD                 \n");
  // Another run holds the list: it is not touched.
  int other = open(ndf_Run.list_name.c_str(), O_RDWR);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ndf_CreateTranslationList(), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ndf_Run.list, nullptr);
  EXPECT_EQ(Messages(), "ERROR (020010):\n         Cannot create temporary file\n         " +
                            ndf_Run.list_name + ": in use by another run of zvndf; this run writes no "
                            "merla.err, which may be that run's: its messages are on the console only\n");
  EXPECT_EQ(ReadAll(ndf_Run.list_name), "A PROJ DEMO   OLD                 \n");
  close(other);
  // Free again: the list is ours and stays locked while open; it keeps
  // what it held until the run's files are known and its lines written,
  // the rest of the old list cut.
  ASSERT_EQ(ndf_CreateTranslationList(), 0);
  EXPECT_EQ(ReadAll(ndf_Run.list_name), "A PROJ DEMO   OLD                 \n");
  other = open(ndf_Run.list_name.c_str(), O_RDWR);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
  ndf_Run.list_text = "A PROJ DEMO   NEW\n";
  ASSERT_EQ(ndf_WriteTranslationList(), 0);
  EXPECT_EQ(ReadAll(ndf_Run.list_name), "A PROJ DEMO   NEW\n");
  // A journal directory that does not exist.
  fclose(ndf_Run.list);
  ndf_Run.list = nullptr;
  ndf_Run.list_name = Path("none/zvdwgs");
  StartMessages();
  testing::internal::CaptureStdout();
  EXPECT_EQ(ndf_CreateTranslationList(), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Has(Messages(), "none/zvdwgs: No such file or directory\n")) << Messages();
}

TEST(NdfRun, DebugLevel) {
  struct Case {
    const char *value;
    int level;
  };
  const Case cases[] = {{nullptr, 0}, {"0", 0}, {"1", 1}, {"12abc", 12}, {"abc", 0},
                        {"-3", -3}, {"99999999", 32767}, {"  4", 4}};
  for (const Case &c : cases) {
    Env env("KVDEDBG", c.value);
    ndf_GetDebugLevel();
    EXPECT_EQ(ndf_DebugLevel, c.level) << (c.value ? c.value : "(unset)");
  }
  ndf_DebugLevel = 0;
}

TEST(NdfRun, VersionText) {
  char buf[128];
  EXPECT_STREQ(ndf_VersionText("zvndf", buf), "zvndf Version 14.0.1085");
  EXPECT_STREQ(ndf_VersionText(nullptr, nullptr), "Version 14.0.1085");
  EXPECT_EQ(ndf_OpenStatusWindow("ZVDE Status Window", 0, 0, 1, 800, 400), 0);
  EXPECT_EQ(ndf_CloseStatusWindow(), 0);
}

TEST(NdfRunDeathTest, OutOfMemoryEndsWithCode2) {
  EXPECT_EXIT(ndf_OutOfMemory(), testing::ExitedWithCode(2), "Memory error");
}

}  // namespace
