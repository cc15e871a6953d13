// spelt.h -- the names a run may be given for a file it uses: the file's
// own name, one through "..", a symbolic link to it, another name of it (a
// hard link); for the tables that show a rule holds whatever the name.
#ifndef ZV_PROGRAMS_TESTS_SPELT_H
#define ZV_PROGRAMS_TESTS_SPELT_H

#include <string>

enum class zv_test_Spelt { kAsItIs, kThroughDotDot, kThroughALink, kAsAnotherName };

inline constexpr zv_test_Spelt zv_test_kSpellings[] = {
    zv_test_Spelt::kAsItIs, zv_test_Spelt::kThroughDotDot, zv_test_Spelt::kThroughALink,
    zv_test_Spelt::kAsAnotherName};

// The spelling's name in a test's name.
inline std::string zv_test_SpeltName(zv_test_Spelt s) {
  return s == zv_test_Spelt::kAsItIs ? "AsItIs"
       : s == zv_test_Spelt::kThroughDotDot ? "ThroughDotDot"
       : s == zv_test_Spelt::kThroughALink ? "ThroughALink" : "AsAnotherName";
}

#endif
