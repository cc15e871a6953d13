// zvndf under an address-space limit (ulimit -v), end to end on the input
// sample: whatever the limit, a run ends with exit code 0 or with "Memory
// error" and exit code 2, and one that memory ended leaves no model lock
// and no temporary in the store or beside the files, and does not end on
// a progress line that says a model is being filed.  The sanitizers
// reserve terabytes of address space for their shadow memory, so a build
// with them cannot run under such a limit: there the test skips and says
// so, and the optimised build (a build tree without sanitizers, tests on)
// runs it.
#include "zvndf_run.h"
#include "platform/heap/zvheap.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace zvndf_test {
namespace {

constexpr bool kSanitized = ZVHEAP_SANITIZED;

// Locks and temporaries anywhere under the folder.
std::vector<std::string> LocksAndTemporaries(const std::string &root) {
  std::vector<std::string> t;
  for (auto &e : fs::recursive_directory_iterator(root)) {
    std::string n = e.path().filename().string();
    if (Has(n, ".zvtmp.") || (n.size() > 5 && n.substr(n.size() - 5) == ".lock"))
      t.push_back(e.path().string());
  }
  return t;
}

// The last line of the text that holds more than blanks.
std::string LastLine(const std::string &text) {
  std::string last;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.find_first_not_of(' ') != std::string::npos) last = l;
  return last;
}

TEST_F(Zvndf, AnAddressSpaceLimitEndsAnInputRunWithoutLocksOrTemporaries) {
  if (kSanitized)
    GTEST_SKIP() << "a sanitizer build cannot run under an address-space limit; the optimised build runs this";
  fs::copy(ZV_SOURCE_DIR "/examples/store", Path("store"), fs::copy_options::recursive);
  fs::create_directories(Path("store/A/PROJ/NDFIN"));
  for (const char *f : {"input.par", "input.ndf", "sample.cfg"})
    fs::copy_file(std::string(ZV_SOURCE_DIR "/examples/ndf/") + f, Path(f));
  const std::string store = Path("store");
  std::map<int, int> codes;   // exit code -> runs
  for (long kb = 64000; kb >= 2000; kb -= 1000) {
    address_space_limit = kb * 1024;
    Outcome r = Run({"input.par"}, {{"KAVRO_STORE", store.c_str()}});
    // The system's loader could not map the program under the limit.
    if (r.code == 127 && Has(r.err, "error while loading shared libraries")) break;
    SCOPED_TRACE("ulimit -v " + std::to_string(kb));
    codes[r.code]++;
    EXPECT_TRUE(r.code == 0 || r.code == 2) << r.code << "\n" << r.out << r.err;
    EXPECT_FALSE(Has(r.err, "bad_alloc")) << r.err;
    EXPECT_FALSE(Has(r.err, "terminate")) << r.err;
    if (r.code == 2) {
      EXPECT_TRUE(Has(r.err, "Memory error")) << r.err;
      EXPECT_FALSE(Has(LastLine(r.out), "Filing model")) << r.out;
    }
    EXPECT_EQ(LocksAndTemporaries(dir), std::vector<std::string>{});
  }
  // Both ends were met: runs that went through and runs memory ended.
  EXPECT_GT(codes[0], 0);
  EXPECT_GT(codes[2], 0);
}

}  // namespace
}  // namespace zvndf_test
