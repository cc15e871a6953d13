// The translator's geometry and field utilities.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "drawingdb/ddb.h"
#include "toolkit/msg/msg.h"

namespace {

// Checks the translator's small utilities by calling them with hand-worked values: text
// justification, distances, 3 by 4 transforms, element data blocks and entity header defaults. The
// Util fixture starts the message system and registers the message sets, because refused arguments
// are reported as messages. The entity header tests run without it. Output buffers are filled with
// a marker beforehand, so that bytes left unwritten or written too far are noticed.
struct Util : ::testing::Test {
  void SetUp() override {
    msg_Init();
    ASSERT_EQ(txl_RegisterDrawingDbSets(0), 0);
  }
  void TearDown() override { msg_Shutdown(); }
};

// Modes 1 to 3 put the text left, right and centred, and mode 4 right with leading zeros; other
// modes give blanks. An odd spare blank goes to the right when centring: "123" in 6 has three
// spare, one before and two after. Trimming comes first, so three blanks in mode 4 become "0000".
// Text that is too long keeps its beginning.
TEST_F(Util, JustifyField) {
  struct { const char *text; int width, mode, trim; const char *want; } cases[] = {
    {"ab", 5, 1, 0, "ab   "}, {"ab", 5, 2, 0, "   ab"}, {"ab", 5, 3, 0, " ab  "},
    {"ab", 5, 4, 0, "000ab"}, {"ab", 5, 7, 0, "     "}, {"ab", 5, 0, 0, "     "},
    {"abcdefg", 3, 1, 0, "abc"}, {"abcdefg", 3, 2, 0, "abc"},
    {"  ab ", 5, 2, 1, "   ab"}, {"  ab ", 5, 2, 0, "  ab "},
    {"   ", 4, 4, 1, "0000"}, {"", 2, 1, 0, "  "}, {"x", 0, 1, 0, ""},
    {"12", 6, 3, 0, "  12  "}, {"123", 6, 3, 0, " 123  "},
  };
  for (auto &c : cases) {
    char out[16];
    memset(out, '#', sizeof out);
    ASSERT_EQ(txl_JustifyField(c.text, c.width, c.mode, c.trim, out), 0);
    EXPECT_EQ(std::string(out, c.width), c.want) << c.text << " " << c.mode;
    EXPECT_EQ(out[c.width], '#');  // no terminator, nothing beyond the width
  }
}

TEST_F(Util, JustifyFieldRefusesWidthBeyondItsWorkField) {
  char out[300];
  memset(out, '#', sizeof out);
  EXPECT_EQ(txl_JustifyField("ab", 257, 1, 0, out), TXU_BAD_WIDTH);
  int32_t status = 0;
  // The status argument is optional and repeats the return value. A refused call leaves the output
  // untouched.
  EXPECT_EQ(txl_JustifyField("ab", -1, 1, 0, out, &status), TXU_BAD_WIDTH);
  EXPECT_EQ(status, TXU_BAD_WIDTH);
  EXPECT_EQ(out[0], '#');
  msg_DiscardPending();
  EXPECT_EQ(txl_JustifyField("ab", 256, 2, 0, out, &status), 0);
  EXPECT_EQ(status, 0);
  // 256 is the largest width accepted; right justified, the two letters take the last two places,
  // 254 and 255.
  EXPECT_EQ(out[254], 'a');
  EXPECT_EQ(out[255], 'b');
}

TEST_F(Util, WithinTolAndDistances) {
  EXPECT_EQ(txlo_WithinTol(1.0, 1.5, 0.5), 1);
  EXPECT_EQ(txlo_WithinTol(1.5, 1.0, 0.5), 1);
  EXPECT_EQ(txlo_WithinTol(1.0, 1.5001, 0.5), 0);
  double p[3] = {1, 2, 3}, q[3] = {4, 6, 15};
  EXPECT_DOUBLE_EQ(txlo_Distance(2, p, q), 5.0);
  // The differences are 3, 4 and 12, which give 5 in two dimensions and 13 in three. Other
  // dimensions yield 0 and no error.
  EXPECT_DOUBLE_EQ(txlo_Distance(3, p, q), 13.0);
  EXPECT_EQ(txlo_Distance(4, p, q), 0.0);
  EXPECT_EQ(txlo_Distance(1, p, q), 0.0);
  EXPECT_DOUBLE_EQ(txl_Distance2D(p, q), 5.0);
  EXPECT_DOUBLE_EQ(txl_Distance2D(p, q, 1e-3), 5.0);
  EXPECT_EQ(txl_Distance2D(p, p), 0.0);
}

// Rotation by angle a about z with a translation.
void RotZ(double a, double tx, double ty, double tz, double m[12]) {
  double c = std::cos(a), s = std::sin(a);
  double r[12] = {c, -s, 0, tx, s, c, 0, ty, 0, 0, 1, tz};
  memcpy(m, r, sizeof r);
}

TEST_F(Util, TransformPointsForwardAndInverse) {
  double m[12];
  RotZ(std::numbers::pi / 2, 10, 20, 5, m);
  double in[4] = {1, 0, 3, 4}, out[6], back[6];
  // Input is pairs of x and y with one z for all points; output is triples. The point (1,0) turns
  // to (0,1) and moves to (10,21), with z 2 + 5 = 7; (3,4) turns to (-4,3) and moves to (6,23).
  ASSERT_EQ(txlo_TransformPoints(0, 2, m, 2.0, in, out), 0);
  EXPECT_NEAR(out[0], 10, 1e-12);
  EXPECT_NEAR(out[1], 21, 1e-12);
  EXPECT_NEAR(out[2], 7, 1e-12);
  EXPECT_NEAR(out[3], 6, 1e-12);
  EXPECT_NEAR(out[4], 23, 1e-12);
  // The inverse mode undoes the forward mode.
  double xy[4] = {out[0], out[1], out[3], out[4]};
  ASSERT_EQ(txlo_TransformPoints(1, 2, m, out[2], xy, back), 0);
  EXPECT_NEAR(back[0], 1, 1e-12);
  EXPECT_NEAR(back[1], 0, 1e-12);
  EXPECT_NEAR(back[2], 2, 1e-12);
  EXPECT_NEAR(back[3], 3, 1e-12);
  EXPECT_NEAR(back[4], 4, 1e-12);
}

TEST_F(Util, ComposeTransformAppliesInnerFirst) {
  double a[12], b[12], c[12];
  RotZ(0.3, 1, 2, 3, a);
  RotZ(-1.1, -4, 5, 0.5, b);
  // The result c equals applying b first and then a, which the two separate steps below reproduce.
  // The order matters, as the turns and translations do not commute.
  ASSERT_EQ(txlo_ComposeTransform(0, a, b, c), 0);
  double p[2] = {0.7, -2.5}, pb[3], pab[3], pc[3];
  txlo_TransformPoints(0, 1, b, 1.25, p, pb);
  double pbxy[2] = {pb[0], pb[1]};
  txlo_TransformPoints(0, 1, a, pb[2], pbxy, pab);
  txlo_TransformPoints(0, 1, c, 1.25, p, pc);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(pc[i], pab[i], 1e-12) << i;
  // The result may replace either operand.
  double a2[12];
  memcpy(a2, a, sizeof a);
  txlo_ComposeTransform(0, a2, b, a2);
  // Exact equality is expected, since the same inputs go through the same arithmetic; a difference
  // would mean an operand was overwritten while still needed.
  for (int i = 0; i < 12; i++) EXPECT_EQ(a2[i], c[i]);
  double b2[12];
  memcpy(b2, b, sizeof b);
  txlo_ComposeTransform(0, a, b2, b2);
  for (int i = 0; i < 12; i++) EXPECT_EQ(b2[i], c[i]);
}

TEST_F(Util, ElementDataBlocks) {
  const int32_t p1[3] = {11, 12, 13}, p2[4] = {21, 22, 23, 24}, w34[2] = {3, 4};
  const double r[3] = {1.5, -2.0, 1e10};
  int32_t *b = nullptr;
  ASSERT_EQ(txlo_NewElementData(7, 8, p1, p2, &b), 0);
  // The first two words are one more than the indices 4 and 8, where the two data parts begin.
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(b[1], 9);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(memcmp(b + 4, p1, sizeof p1), 0);
  EXPECT_EQ(memcmp(b + 8, p2, sizeof p2), 0);
  EXPECT_EQ(b[2047], 0);
  // The same pointer is reused for the next block, so each one is freed first.
  txlo_FreeElementData(b);
  ASSERT_EQ(txlo_NewElementData6(0, 0, w34, p1, r, &b), 0);
  EXPECT_EQ(b[2], 3);
  EXPECT_EQ(b[3], 4);
  EXPECT_EQ(memcmp(b + 8, r, sizeof r), 0);
  txlo_FreeElementData(b);
  ASSERT_EQ(txlo_NewElementData6b(0, 0, p1, r, &b), 0);
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(memcmp(b + 4, p1, sizeof p1), 0);
  EXPECT_EQ(memcmp(b + 8, r, sizeof r), 0);
  txlo_FreeElementData(b);
}

TEST(EntityHeader, InitialValuesAndDefaults) {
  txl_EntityHeader h;
  memset(&h, 0x77, sizeof h);
  txl_InitEntityHeader(&h);
  EXPECT_STREQ(h.ltype, "");
  EXPECT_STREQ(h.layer, "");
  EXPECT_EQ(h.elevation, 0.0);
  EXPECT_EQ(h.thickness, 0.0);
  EXPECT_EQ(h.ltscale, 1.0);
  EXPECT_EQ(h.colour, 0);
  EXPECT_EQ(h.paperspace, 0);
  EXPECT_EQ(h.invisible, 0);
  EXPECT_EQ(h.extrusion[0], 0.0);
  EXPECT_EQ(h.extrusion[1], 0.0);
  EXPECT_EQ(h.extrusion[2], 1.0);
  EXPECT_EQ(h.inblock, 0);
  EXPECT_EQ(h.layer_ptr, MDA_NULL_PTR);

  txl_InitDefaultEntityHeader(&h);
  EXPECT_STREQ(h.ltype, "BYLAYER");
  EXPECT_STREQ(h.layer, "0");
  EXPECT_EQ(h.colour, 256);
  EXPECT_EQ(h.ltscale, 1.0);
  EXPECT_EQ(h.extrusion[2], 1.0);
}

TEST(EntityHeader, SetDefaultsCopiesTheCurrentEntityDefaults) {
  txl_EntityHeader saved = txl_EntityDefaults;
  txl_InitEntityHeader(&txl_EntityDefaults);  // empty names, as after start-up
  txl_EntityDefaults.colour = 5;
  txl_EntityDefaults.thickness = 2.5;
  txl_EntityDefaults.extrusion[0] = 0.6;
  txl_EntityDefaults.extrusion[2] = 0.8;
  txl_EntityDefaults.inblock = TXL_INBLOCK;
  txl_EntityHeader h;
  // Leaves no terminator in the names, so the empty strings expected below must really have been
  // copied.
  memset(&h, 'x', sizeof h);
  h.layer_ptr = 1234;
  EXPECT_EQ(txl_SetEntityHeaderDefaults(0, &h), 0);
  EXPECT_STREQ(h.ltype, "");
  EXPECT_STREQ(h.layer, "");
  EXPECT_EQ(h.colour, 5);
  EXPECT_EQ(h.thickness, 2.5);
  EXPECT_EQ(h.ltscale, 1.0);
  EXPECT_EQ(h.extrusion[0], 0.6);
  EXPECT_EQ(h.extrusion[2], 0.8);
  EXPECT_EQ(h.inblock, TXL_INBLOCK);
  EXPECT_EQ(h.layer_ptr, 1234u);  // the table pointers are not defaults
  txl_InitDefaultEntityHeader(&txl_EntityDefaults);
  txl_SetEntityHeaderDefaults(0, &h);
  EXPECT_STREQ(h.ltype, "BYLAYER");
  EXPECT_STREQ(h.layer, "0");
  EXPECT_EQ(h.colour, 256);
  txl_EntityDefaults = saved;
}

}  // namespace
