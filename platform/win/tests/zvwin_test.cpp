// Window records: classes, parent and child, edit-control text.
#include <gtest/gtest.h>

#include "platform/win/zvwin.h"

// Drives the window records through their public calls alone: a class name registers once and an
// unknown class makes no window, then an edit control is filled, read back and destroyed through
// its parent.
TEST(Zvwin, ClassRegisteredOnce) {
  EXPECT_NE(zvwin_RegisterClass("ZvwinTestClass", 6, zvwin_ModuleInstance()), 0);
  EXPECT_EQ(zvwin_RegisterClass("ZvwinTestClass", 6, zvwin_ModuleInstance()), 0);
  EXPECT_EQ(zvwin_CreateWindow("NoSuchClass", "t", 0, 0, 0, 1, 1, 0, 0), 0);
}

TEST(Zvwin, EditTextAndDestroyWithChildren) {
  zvwin_RegisterClass("ZvwinTestMain", 6, zvwin_ModuleInstance());
  // The records outlive a single test, so the count is compared with its value here and not with
  // zero.
  int before = zvwin_WindowCount();
  zvwin_Handle m = zvwin_CreateWindow("ZvwinTestMain", "Title", 0x00C80000u, 5, 6, 70, 80, 0, 0);
  ASSERT_NE(m, 0);
  zvwin_Handle e = zvwin_CreateWindow("edit", nullptr, 0x50A00044u, 0, 0, 70, 60, m, 0);
  ASSERT_NE(e, 0);
  zvwin_SendMessage(e, ZVWIN_EM_REPLACESEL, 0, (intptr_t) "abc");
  zvwin_SendMessage(e, ZVWIN_EM_SETSEL, 1, 1);
  zvwin_SendMessage(e, ZVWIN_EM_REPLACESEL, 0, (intptr_t) "X");
  // 99 lies past the four bytes of "aXbc", so both ends clamp to 4 and "!" lands at the end.
  zvwin_SendMessage(e, ZVWIN_EM_SETSEL, 99, 99);
  zvwin_SendMessage(e, ZVWIN_EM_REPLACESEL, 0, (intptr_t) "!");
  zvwin_Info info;
  ASSERT_EQ(zvwin_GetInfo(e, &info), 1);
  EXPECT_STREQ(info.text, "aXbc!");
  EXPECT_EQ(zvwin_GetTextLength(e), 5);
  EXPECT_EQ(info.parent, m);
  EXPECT_EQ(info.visible, 1);
  zvwin_DestroyWindow(m);
  EXPECT_EQ(zvwin_GetInfo(e, &info), 0);
  EXPECT_EQ(zvwin_WindowCount(), before);
}
