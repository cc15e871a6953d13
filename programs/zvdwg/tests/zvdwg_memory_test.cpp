// zvdwg under an address-space limit (ulimit -v), end to end: whatever the
// limit, from one the program starts under at all to one it runs through,
// a run ends with exit code 0 or with " Memory error" on standard error and
// exit code 2 -- at start-up as in the middle of a drawing -- never with an
// uncaught exception, an abort or a crash.  The sanitizers reserve terabytes of
// address space for their shadow memory, so a build with them cannot run
// under such a limit: there the test skips and says so, and the optimised
// build (a build tree without sanitizers, tests on) runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "zvdwg_run.h"
#include "platform/heap/zvheap.h"

namespace fs = std::filesystem;

namespace {

constexpr bool kSanitized = ZVHEAP_SANITIZED;

// The system's loader could not map the program under the limit: the run
// never reached it.
bool LoaderRefused(const ZvdwgOutcome &r) {
  return r.code == 127 && r.err.find("error while loading shared libraries") != std::string::npos;
}

TEST(ZvdwgMemory, AnAddressSpaceLimitEndsARunWithMemoryErrorNeverAnAbort) {
  if (kSanitized)
    GTEST_SKIP() << "a sanitizer build cannot run under an address-space limit; the optimised build runs this";
  const std::string root = zvdwg_StoreScratch("memory");
  ASSERT_FALSE(root.empty());
  zvdwg_WriteFile(root + "/run/list.lst",
                  "config_file:\n  config_file_name = \"cfg.cfg\";\n"
                  "direction_trans:\n  dir = \"INPUT\";\n  logfile = \"run.log\";\n"
                  "  overwrite = \"YES\";\n  file_type = \"DXF\";\n"
                  "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"MEM\", \"sample12.dxf\"};\n");
  zvdwg_WriteFile(root + "/run/cfg.cfg", "input:\n  bylayer = \"NO\";\n");
  zvdwg_WriteFile(root + "/run/zelvar/dxf/sample12.dxf",
                  zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample12.dxf"));
  // From a limit the run goes through (42 MB aborted at start-up once)
  // down to one the loader cannot start the program under.
  std::map<int, int> codes;   // exit code -> runs
  int memory_errors = 0;
  for (long long kb = 64000; kb >= 2000; kb -= 1000) {
    ZvdwgRun run = zvdwg_ScratchRun(root);
    run.address_space_limit = kb * 1024;
    ZvdwgOutcome r = zvdwg_Run(run, 60);
    if (LoaderRefused(r)) break;
    SCOPED_TRACE("ulimit -v " + std::to_string(kb));
    codes[r.code]++;
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(r.code == 0 || r.code == 2) << r.code << "\n" << r.out << r.err;
    EXPECT_EQ(r.err.find("bad_alloc"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
    if (r.code == 2) {
      memory_errors++;
      // A failure: on standard error, with the others.
      EXPECT_NE(r.err.find("Memory error"), std::string::npos) << r.out << r.err;
      EXPECT_EQ(r.out.find("Memory error"), std::string::npos) << r.out;
    }
    EXPECT_EQ(zvdwg_Temporaries(root), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(root + "/store/A/PROJ/DEMO/MEM.kvm.lock"));
  }
  // Both ends were met: runs that went through and runs memory ended.
  EXPECT_GT(codes[0], 0);
  EXPECT_GT(memory_errors, 0);
  zvdwg_RemoveTree(root);
}

}  // namespace
