// The version text.
#include <gtest/gtest.h>

#include "driver/txl_driver.h"

// Checks that a null buffer still yields the text and that a given buffer is returned itself.
TEST(TxlFormatVersion, WithAndWithoutPrefix) {
  char buf[TXL_VERSION_MAX];
  EXPECT_STREQ(txl_FormatVersion(nullptr, nullptr), "Release 2.1.Apr 29 1997");
  EXPECT_EQ(txl_FormatVersion("zvdwg", buf), buf);
  EXPECT_STREQ(buf, "zvdwg Release 2.1.Apr 29 1997");
}
