// The named-parameter registry: definition, refusal of a second
// definition, the dump by id order and type, and a second start-up.
#include <gtest/gtest.h>

#include "toolkit/map/map.h"

namespace {

// A small set standing for a module that names its parameters.
const char *const kTexts[] = {" method", " tolerance", " degree", " closed", " odd"};
// The position counts from 0 while ids count from 1: kDeg is message 3 of the set and names the
// row DEGREE with 2.
const MSG_NAME kNames[] = {{"METHOD", 1, 0}, {"TOLERANCE", 1, 1}, {"DEGREE", 1, 2},
                           {"CLOSED", 1, 3}, {"ODD", 1, 4}};
const MSG_SET kSet = {200, 5, "TST", kTexts, kNames};
const MSG_ID kMethod = MSGSET_ID(200, 1), kTol = MSGSET_ID(200, 2), kDeg = MSGSET_ID(200, 3),
             kClosed = MSGSET_ID(200, 4), kOdd = MSGSET_ID(200, 5);

// The message system starts first because map_Init registers a set with it, and it goes down last
// for the same reason.
struct Map : ::testing::Test {
  void SetUp() override {
    msg_Init();
    map_Init();
    msg_RegisterSet(&kSet);
  }
  void TearDown() override {
    map_Cleanup();
    msg_Shutdown();
  }
  // Returns what the dump wrote to standard output and passes its status through st, so a test can
  // check both from one run.
  static std::string Dump(MSG_ID *st) {
    testing::internal::CaptureStdout();
    *st = map_DumpParams();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(Map, SetIsRegisteredWithItsClasses) {
  // Samples the set at both ends, numbers 1 and 38, and in between.
  for (MSG_ID id : {MAP_INVALID_PTR, MAP_TREE_ERR, MAP_PARAM_ALREADY_DEFINED, MAP_CNDTL_NEST_TOO_DEEP})
    EXPECT_EQ(msg_CheckId(0, id, nullptr, nullptr), 0) << std::hex << id;
  EXPECT_STREQ(msg_GetName(MAP_REALLOC_ERR), "MAP-REALLOC_ERR");
}

TEST_F(Map, DumpsEveryTypeInIdOrder) {
  int32_t deg = 3, closed = 1;
  double tol = 0.001;
  MSG_ID method = kTol;   // an enumerated value names a message
  // Defined in the order 3, 4, 2, 1, so the ascending output below comes from the tree and not
  // from the order of definition.
  EXPECT_EQ(map_DefineParam(0, kDeg, MAP_INT, &deg), 0);
  EXPECT_EQ(map_DefineParam(0, kClosed, MAP_FLAG, &closed), 0);
  EXPECT_EQ(map_DefineParam(0, kTol, MAP_DOUBLE, &tol), 0);
  EXPECT_EQ(map_DefineParam(0, kMethod, MAP_ENUM, &method), 0);
  MSG_ID st;
  EXPECT_EQ(Dump(&st),
            "Named parameters:\n"
            "  TST-METHOD                       TST-TOLERANCE\n"
            "  TST-TOLERANCE                    0.001\n"
            "  TST-DEGREE                       3\n"
            "  TST-CLOSED                       ON\n");
  EXPECT_EQ(st, 0);
  // The registry holds addresses, so changed variables appear in the next dump without a new
  // definition.
  closed = 0;
  deg = -7;
  std::string again = Dump(&st);
  EXPECT_NE(again.find("TST-DEGREE                       -7\n"), std::string::npos);
  EXPECT_NE(again.find("TST-CLOSED                       OFF\n"), std::string::npos);
}

TEST_F(Map, SecondDefinitionIsRefusedAndTheFirstStays) {
  int32_t a = 1, b = 2;
  EXPECT_EQ(map_DefineParam(0, kDeg, MAP_INT, &a), 0);
  EXPECT_EQ(map_DefineParam(0, kDeg, MAP_INT, &b), MAP_PARAM_ALREADY_DEFINED);
  EXPECT_EQ(msg_LastStatus.id, MAP_PARAM_ALREADY_DEFINED);
  EXPECT_EQ(msg_LastStatus.level, MSG_ERROR);
  // Capture can start after the refused definition, because its message waits until msg_Flush
  // writes it out.
  testing::internal::CaptureStderr();
  msg_Flush(MSG_F_ALL);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "Mapping parameter \"TST-DEGREE\" is already defined."),
            std::string::npos);
  MSG_ID st;
  // The value 1 comes from a; 2 would mean that the refused definition had replaced the address.
  EXPECT_NE(Dump(&st).find("TST-DEGREE                       1\n"), std::string::npos);
}

TEST_F(Map, UnknownTypeEndsTheDumpWithInternalError) {
  int32_t a = 5, b = 6;
  map_DefineParam(0, kDeg, MAP_INT, &a);
  // Type 9 is accepted here and fails only in the dump. Its id lies between kDeg and kOdd, so one
  // parameter is printed before the error and one is suppressed after it.
  map_DefineParam(0, kClosed, 9, &b);
  map_DefineParam(0, kOdd, MAP_INT, &b);
  MSG_ID st;
  std::string out = Dump(&st);
  EXPECT_EQ(st, MAP_INTERNAL_ERR);
  EXPECT_EQ(out, "Named parameters:\n  TST-DEGREE                       5\n");
  // The walk was finished, so a later dump starts from the first again.
  EXPECT_EQ(Dump(&st).rfind("Named parameters:\n  TST-DEGREE", 0), 0u);
  // Drops the errors issued by the two dumps, which this test expects.
  msg_DiscardPending();
}

TEST_F(Map, SecondStartUpForgetsTheParameters) {
  int32_t a = 1;
  map_DefineParam(0, kDeg, MAP_INT, &a);
  map_Init();
  MSG_ID st;
  EXPECT_EQ(Dump(&st), "Named parameters:\n");
  // Succeeds because the restart left an empty registry; in the old one the id would be refused as
  // already defined.
  EXPECT_EQ(map_DefineParam(0, kDeg, MAP_INT, &a), 0);
}

TEST_F(Map, WithoutRegistryDumpWritesNothing) {
  // TearDown will clean up a second time, which map_Cleanup allows.
  map_Cleanup();
  MSG_ID st;
  // Not even the heading appears, unlike the dump of an empty registry.
  EXPECT_EQ(Dump(&st), "");
  int32_t a = 1;
  EXPECT_EQ(map_DefineParam(0, kDeg, MAP_INT, &a), MAP_TREE_ERR);
  msg_DiscardPending();
}

}  // namespace
