// Runs the zvdwg program in a scratch folder on a copy of a fixture store,
// for the end-to-end tests that compare or check the files it writes.
#ifndef ZV_PROGRAMS_ZVDWG_TESTS_ZVDWG_RUN_H
#define ZV_PROGRAMS_ZVDWG_TESTS_ZVDWG_RUN_H

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

inline void zvdwg_WriteText(const std::string &path, const std::string &text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// Runs zvdwg in dir on list.txt with the store copied into dir/store
// (filing writes into the store); standard output and error go to
// dir/stdout.txt and dir/stderr.txt.  The exit code.
inline int zvdwg_RunIn(const std::string &dir, const std::string &store) {
  std::string copy = "cp -r '" + store + "' '" + dir + "/store'";
  if (system(copy.c_str()) != 0) return -2;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    if (!freopen("stdout.txt", "w", stdout) || !freopen("stderr.txt", "w", stderr)) _exit(122);
    setenv("KAVRO_STORE", (dir + "/store").c_str(), 1);
    unsetenv("ZVDWG_TRACE");
    unsetenv("KVDEDBG");
    unsetenv("ZELVAR_DXF_DIR");
    execl(ZVDWG_PROGRAM, ZVDWG_PROGRAM, "list.txt", (char *)nullptr);
    _exit(121);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A scratch folder in which zvdwg has translated one model of the store to
// one DXF file, with the configuration text given; *code is its exit code.
inline std::string zvdwg_RunOneModel(const std::string &store, const std::string &model,
                                     const std::string &file, const std::string &config,
                                     int *code) {
  char tmpl[] = "/tmp/zvdwg_run_XXXXXX";
  *code = -3;
  if (!mkdtemp(tmpl)) return "";
  std::string dir = tmpl;
  zvdwg_WriteText(dir + "/list.txt",
                  "config_file:\n  config_file_name = \"cfg.txt\";\n"
                  "direction_trans:\n  dir = \"OUTPUT\";\n  overwrite = \"YES\";\n"
                  "  file_type = \"DXF\";\n"
                  "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"" + model +
                      "\", \"" + file + "\"};\n");
  zvdwg_WriteText(dir + "/cfg.txt", config);
  *code = zvdwg_RunIn(dir, store);
  return dir;
}

#endif
