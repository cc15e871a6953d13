/*
** geo_test.h -- a fixture that starts the toolkit's message system and the
** geometry library for each test and leaves nothing behind.
*/
#ifndef ZV_GEOMETRY_BASE_TESTS_GEO_TEST_H
#define ZV_GEOMETRY_BASE_TESTS_GEO_TEST_H

#include <gtest/gtest.h>

#include <cstdlib>

#include "geometry/base/gdx_int.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/map/map.h"

/* Debian's python3-scipy, the independent judge of the NURB tests. */
inline bool HaveScipy() {
  return std::system("/usr/bin/python3 -c 'import scipy.interpolate' >/dev/null 2>&1") == 0;
}

class GeoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msg_Init();
    ddf_Init(0);
    map_Init();
    gdx__fail_countdown = -1;
    ASSERT_EQ(gdx_InitLibrary(0), 0);
  }
  void TearDown() override {
    gdx__fail_countdown = -1;
    while (gdx__approx_top) gdx_PopApproxWorkspace();
    while (gdx_tolerances) gdx_TermLibrary(0);
    msg_DiscardPending();
    map_Cleanup();
    msg_Shutdown();
  }
  /* A workspace of its own with default settings. */
  static MSG_ID Push(int flags = 0, int capacity = -1, int growth = -1) {
    gdx_approx_stack_desc desc;
    gdx_GetApproxStackSpec(0, &desc);
    return gdx_PushApproxWorkspace(flags, capacity, growth, 0, &desc);
  }
  static int Depth() {
    int n = 0;
    for (gdx_approx_ws *w = gdx__approx_top; w; w = w->below) n++;
    return n;
  }
};

#endif
