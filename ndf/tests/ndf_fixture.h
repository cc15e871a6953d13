/*
** ndf_fixture.h -- a scratch folder per test, made the current directory
** (the catalogue writes "merla.err" there), with the run's state reset and
** the pause without a log file switched off.
*/
#ifndef ZV_NDF_TESTS_NDF_FIXTURE_H
#define ZV_NDF_TESTS_NDF_FIXTURE_H

#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/driver/ndf_run.h"
#include "ndf/ndf_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

inline std::string ReadAll(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void WriteAll(const std::string &path, const std::string &text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

inline bool Has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

/* The catalogue set up with "merla.err" open at once, in the current
** directory, as a run has it once its files are known. */
inline void StartMessages() {
  ndf_InitMessageCatalogue();
  std::string why;
  ndf_OpenMessageFile(&why);
}

class NdfTest : public ::testing::Test {
 protected:
  std::string dir, home;

  void SetUp() override {
    char tmpl[] = "/tmp/ndf_unit_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    char *cwd = getcwd(nullptr, 0);
    home = cwd ? cwd : "/";
    free(cwd);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ndf_NoLogPauseMs = 0;
    ndf_CloseLog();
    ndf_CloseNeutralFile();
    ndf_Ndf.complete = 0;
    StartMessages();
    ndf_SetHeaderStyle(1);
    ndf_Run.failed = 0;
    ndf_Settings.precision = 6;
  }
  void TearDown() override {
    ndf_CloseLog();
    ndf_Ndf.complete = 0;
    ndf_CloseNeutralFile();
    if (ndf_Run.list) fclose(ndf_Run.list);
    ndf_Run.list = nullptr;
    if (chdir(home.c_str()) != 0) ADD_FAILURE() << "cannot return to " << home;
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  std::string Path(const std::string &name) { return dir + "/" + name; }
  /* What the reports of the test printed so far, from "merla.err". */
  std::string Messages() { return ReadAll(Path("merla.err")); }
};

#endif
