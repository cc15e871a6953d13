// Models read from neutral files (zvndf's input direction) written as
// drawings: the marks the NDF reader hangs on hidden elements (each view's
// and detail's name, a view's clip frame) are its own, and the output
// passes them over without a word about user attributes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "zvdwg_run.h"

namespace fs = std::filesystem;

namespace {

TEST(ZvdwgFromNdf, TheReadersMarksAreNoUserAttributesLeftOut) {
#ifndef ZVNDF_PROGRAM
  GTEST_SKIP() << "zvndf is not built";
#else
  const std::string dir = zvdwg_ScratchDir("ndfin");
  fs::copy(ZV_SOURCE_DIR "/examples/store", dir + "/store", fs::copy_options::recursive);
  fs::create_directories(dir + "/journal");
  fs::copy_file(ZV_SOURCE_DIR "/examples/ndf/input.ndf", dir + "/input.ndf");
  zvdwg_WriteFile(dir + "/ndf.cfg", "NDF_ZV:\n  attribtrans = \"YES\";\n");
  zvdwg_WriteFile(dir + "/ndf.par", "dir = \"input\";\nconfig_file_name = \"ndf.cfg\";\nlogfile = \"ndf.log\";\n"
                                    "trans_list = \"A\" \"PROJ\" \"DEMO\" \"NDFDEMO\" \"input.ndf\";\n");
  const std::string cmd = "cd '" + dir + "' && KAVRO_STORE=store KAVRO_JOURNAL=journal '" ZVNDF_PROGRAM
                          "' ndf.par > ndf.out 2>&1";
  ASSERT_EQ(system(cmd.c_str()), 0) << zvdwg_ReadFile(dir + "/ndf.out");
  // The model holds the reader's marks: a view's and a detail's name.
  const std::string model = zvdwg_ReadFile(dir + "/store/A/PROJ/DEMO/NDFDEMO.kvm");
  ASSERT_NE(model.find(" 32766 "), std::string::npos) << model;
  int code = 0;
  const std::string out = zvdwg_RunOneModel(dir + "/store", "NDFDEMO", "ndfdemo.dxf", "output:\n", &code);
  const std::string said = zvdwg_ReadFile(out + "/stdout.txt") + zvdwg_ReadFile(out + "/stderr.txt");
  EXPECT_EQ(code, 0) << said;
  EXPECT_EQ(said.find("user attributes"), std::string::npos) << said;
  if (!::testing::Test::HasFailure()) {
    zvdwg_RemoveTree(dir);
    zvdwg_RemoveTree(out);
  }
#endif
}

}  // namespace
