/* The option checks on configuration texts read through the configuration
** reader against the "cfh" definition. */
#include <cstdio>
#include <string>

#include <unistd.h>

#include "toolkit/cfg/cfg.h"
#include "txl_test_env.h"

/* Reads a configuration text written to a small file; model 0 when the
** reader failed. */
static int ReadText(const char *text, MSG_ID *st) {
  const DDF *cfh;
  // EXPECT is used instead of ASSERT because a fatal assertion returns without a value, which a
  // function returning int cannot do.
  EXPECT_EQ(txl_CfhDefinition(&cfh), 0);
  /* CTest runs the cases as parallel processes: one file each. */
  std::string path = testing::TempDir() + "txl_cfg_test_" + std::to_string(getpid()) + ".cfg";
  FILE *f = fopen(path.c_str(), "w");
  EXPECT_NE(f, nullptr);
  fputs(text, f);
  fclose(f);
  int model = 0;
  // Whatever the reader prints is captured and dropped, so the test log stays readable; the status
  // carries the result.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  *st = cfg_ReadFile(0, cfh, path.c_str(), nullptr, &model);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  remove(path.c_str());
  return *st ? 0 : model;
}

/* Reads the text and runs the check of one section. */
static MSG_ID Check(const char *text, unsigned section, std::string *printed = nullptr) {
  MSG_ID st;
  int model = ReadText(text, &st);
  EXPECT_EQ(st, 0) << text;
  // The options get their initial values and keyword tables before a section is parsed, so a case
  // does not start from what the previous one stored.
  txl_BuildMaptableKeywords(&st);
  MDA_PTR rec = MDA_NULL_PTR;
  testing::internal::CaptureStdout();
  // A section missing from the text ends here: its status is returned and no option check runs.
  st = cfg_GetEntity(model, section, &rec);
  if (st == 0) {
    if (section == TXL_CFH_OUTPUT) txl_ParseOutputOptions(rec, &st);
    else txl_ParseInputOptions(rec, &st);
  }
  std::string out = testing::internal::GetCapturedStdout();
  if (printed) *printed = out;
  mda_DeleteModel(0, model);
  return st;
}

// The reader is started after the base fixture and cleaned up before it, so teardown runs in the
// reverse order of setup.
class TxlCfg : public Txl {
 protected:
  void SetUp() override {
    Txl::SetUp();
    cfg_Init();
  }
  void TearDown() override {
    cfg_Cleanup();
    Txl::TearDown();
  }
};

// One text is checked twice. The input check passes and fills the omitted rndblocks with YES,
// while asking for the absent output section returns the reader's not-found status.
TEST_F(TxlCfg, OnlyTheRunsSectionIsNeeded) {
  const char *input_only =
      "input:\n  bylayer = \"tooverlay\";\n  textscale = 2;\n"
      "  frozenlayers = \"no\";\n  retaindxfcharcodes = \"yes\";\n";
  EXPECT_EQ(Check(input_only, TXL_CFH_INPUT), 0);
  EXPECT_STREQ(txl_Options.bylayer, "TOOVERLAY");
  EXPECT_EQ(txl_Options.textscale, 2.0);
  EXPECT_STREQ(txl_Options.rndblocks, "YES");
  EXPECT_STREQ(txl_Options.frozenlayers, "NO");
  EXPECT_EQ(txl_Options.retaindxfcharcodes, 1);
  EXPECT_EQ(Check(input_only, TXL_CFH_OUTPUT), CFG_ENT_NOT_FOUND);
}

TEST_F(TxlCfg, EmptyOutputSectionGivesEveryDefault) {
  EXPECT_EQ(Check("output:\ninput:\n", TXL_CFH_OUTPUT), 0);
  const txl_OptionRecord &o = txl_Options;
  EXPECT_STREQ(o.blockname, "1");
  EXPECT_EQ(o.colorwhite, 0);
  EXPECT_EQ(o.elementcolor, 1);
  EXPECT_EQ(o.layertarget, 0);
  EXPECT_STREQ(o.layertarget_name, "TOLAYERS");
  EXPECT_EQ(o.layer_method, 1);
  EXPECT_EQ(o.fill, 1);
  EXPECT_STREQ(o.noshow, "NO");
  EXPECT_EQ(o.points, 0);
  EXPECT_STREQ(o.textstyle, "STANDARD");
  EXPECT_STREQ(o.textfont, "monotxt");
  EXPECT_EQ(o.linapp, 0.01);
  EXPECT_EQ(o.file_version, 12);
  // The initial value is 1, so this 0 shows that the check itself stores a default for an absent
  // key.
  EXPECT_EQ(o.view_scale, 0);
  EXPECT_EQ(o.widelines, 0);
}

// Covers what the reader lets through as well as what the check makes of it; the refused number
// does not fail the read.
TEST_F(TxlCfg, ValuesThroughTheReader) {
  std::string printed;
  EXPECT_EQ(Check("output:\n"
                  "  FILL = \"no\";  # keys are case-insensitive\n"
                  "  file_version = 13;   /* a number for a text key: refused */\n"
                  "  subordblocks = \"whatever\";\n"
                  "  linapp = 0;\n"
                  "  layer = \"bycolor\";\n"
                  "  layer_mapping = {\"7\", \"Walls/Doors 1\"}, {\"120\", \"x\"};\n",
                  TXL_CFH_OUTPUT, &printed), 0);
  EXPECT_EQ(txl_Options.fill, 0);
  // The 13 is not quoted, so it never reaches the text field and the default 12 applies. Quoted,
  // "13" would be accepted.
  EXPECT_EQ(txl_Options.file_version, 12);
  // A linapp of 0 counts as not given, hence 0.01.
  EXPECT_EQ(txl_Options.linapp, 0.01);
  EXPECT_EQ(txl_Options.layer_method, TXL_LAYER_BYCOLOR);
  EXPECT_EQ(txl_Options.layer_map_count, 2);
  // The slash and the blank turn into underscores and the name is upper-cased.
  EXPECT_STREQ(txl_Options.color_layer[7], "WALLS_DOORS_1");
  EXPECT_STREQ(txl_Options.color_layer[120], "X");

  // The first group has no layer name, which makes the whole map count as empty although the
  // second group is complete. The method falls back to by view with a notice, not an error.
  EXPECT_EQ(Check("output: layer = \"bylinetype\"; layer_mapping = {\"dash1\"}, {\"solid\", \"s\"};",
                  TXL_CFH_OUTPUT, &printed), 0);
  EXPECT_EQ(txl_Options.layer_method, TXL_LAYER_BYVIEW);
  EXPECT_NE(printed.find("Empty linetype map - defaulting to map by view."), std::string::npos);

  // "07" is refused although its number, 7, is in range: the leading zero alone makes it invalid.
  EXPECT_EQ(Check("output: layer = \"bycolor\"; layer_mapping = {\"07\", \"a\"};",
                  TXL_CFH_OUTPUT), 1);
  EXPECT_EQ(msg_LastStatus.id, TXLC_BAD_COLOR_MAP);
}

TEST_F(TxlCfg, MissingFileIsTheReadersOpenError) {
  const DDF *cfh;
  ASSERT_EQ(txl_CfhDefinition(&cfh), 0);
  int model = 0;
  testing::internal::CaptureStderr();
  // The directory does not exist, so the open fails before any text is parsed.
  MSG_ID st = cfg_ReadFile(0, cfh, "/nonexistent/zvdwg.cfg", nullptr, &model);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(st, CFG_OPEN_ERROR);
}
