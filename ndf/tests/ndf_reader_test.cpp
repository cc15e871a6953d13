// The NDF reader's text workers: the decimals a dimension's value text
// asks for.  (The readers themselves run end to end in the zvndf tests.)
#include "ndf/reader/ndf_read_int.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(NdfReader, CountDecimalsOfDimensionTexts) {
  struct Case {
    const char *text;
    long kind;
    int decimals;
  } cases[] = {
      {"100.00", 1, 2},      // two digits after the point
      {"12,5", 1, 1},        // a comma when there is no point
      {"1,5.25", 1, 2},      // a point, whatever commas come before it
      {"100", 1, 0},         // no separator
      {"100.", 1, 0},
      {"R10.5", 5, 1},
      {"45.50!", 7, 2},      // an angle mark lowers the count: "50!" is 3 - 1
      {"45.5'\"", 7, 1},     // minutes and seconds marks: 3 - 2
      {"45!", 7, 0},         // never below 0
  };
  for (const Case &c : cases)
    EXPECT_EQ(ndf_CountDecimals(c.text, (long)strlen(c.text), c.kind), c.decimals) << c.text;
}

}  // namespace
