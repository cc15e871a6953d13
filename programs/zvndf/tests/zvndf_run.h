/*
** zvndf_run.h -- running the zvndf program in a scratch folder for the
** end-to-end tests: its console, "merla.err", exit code, the model-store
** call trace and the temporary files a run may leave behind.
*/
#ifndef ZV_PROGRAMS_ZVNDF_TESTS_ZVNDF_RUN_H
#define ZV_PROGRAMS_ZVNDF_TESTS_ZVNDF_RUN_H

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace zvndf_test {

inline std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string &path, const std::string &text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

inline bool Has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

struct Outcome {
  int code = -1;
  std::string out, err, trace, merla;
};

// The calls every run makes before the driver starts.
inline std::string StartTrace() {
  return std::string("IUE_batch_init\nIUE_set_parm ") + ZVNDF_PROGRAM + "\n";
}
inline const char kConnected[] = "ZV_bubegn 0 31 0 1 100010\nZV_bumode 1 0 0 11 100020\n";
inline const char kClosed[] = "ZV_buend 1 999\n";

inline const char kCfg[] =
    "/* both directions */\n"
    "ZV_NDF:\n  layertrans = \"YES\";\n  ndf_mapping = \"col\" \"2\" \"1\" \"5\";\n"
    "NDF_ZV:\n  symboldrive = \"S\";\n  ndf_mapping = \"col\" \"2\" \"1\" \"5\";\n";

inline std::string Param(const std::string &dir, const std::string &more = "") {
  return dir + "config_file_name = \"run.cfg\";\nlogfile = \"run.log\";\n" + more +
         "trans_list = \"A\" \"PROJ\" \"DEMO\" \"SAMPLE\" \"out.ndf\";\n";
}

// An NDF record line: the keyword in 10 columns and the values.
inline std::string Record(const std::string &key, std::initializer_list<double> v) {
  char b[48];
  snprintf(b, sizeof b, "%-10.10s", key.c_str());
  std::string s = b;
  bool first = true;
  for (double x : v) {
    snprintf(b, sizeof b, first ? "%22.6E" : " %22.6E", x);
    s += b;
    first = false;
  }
  return s + "\n";
}

// An NDF file of one model of n lines (offset dx).
inline std::string Ndf(const std::string &model, int n, double dx = 0) {
  std::string s = "ZELVAR\n*NDFVER      3.0   \n*DWGNAM(  1):  " + model + "\nFILENAME  " + model +
                  "\nZVFILENAME" + model + "\n" + Record("UNIT", {1.0});
  for (int i = 0; i < n; i++)
    s += Record("LINE", {i % 500 + dx, i / 500.0, i % 500 + dx + 0.5, i / 500.0 + 0.5}) +
         "              1    0    1    1    1    0\n";
  return s + "END\n";
}

class Zvndf : public ::testing::Test {
 protected:
  std::string dir;
  long address_space_limit = 0;   // bytes of address space a run gets, 0: no limit
  // Run in the child before the program starts: 0 to go on; otherwise the
  // child ends with kSetUpRefused without running the program.
  std::function<int()> in_child;
  static constexpr int kSetUpRefused = 125;

  void SetUp() override {
    char tmpl[] = "/tmp/zvndf_e2e_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(mkdir((dir + "/journal").c_str(), 0755), 0);
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  std::string Path(const std::string &name) { return dir + "/" + name; }

  // Runs zvndf in the test's folder (or in `folder`, which has a journal
  // folder of its own), its console in stdout.txt and stderr.txt (after
  // tag, when one is given: two runs in one folder); env: variables to set
  // (a null value unsets it).
  // KAVRO_JOURNAL is the folder's journal folder unless given.  With a
  // file-size limit SIGXFSZ is ignored here, unless the program is to show
  // that it ignores the signal itself.
  Outcome Run(const std::vector<std::string> &args,
              const std::map<std::string, const char *> &env = {}, long file_size_limit = 0,
              bool program_ignores_xfsz = false) {
    return Wait(Start(args, env, file_size_limit, program_ignores_xfsz));
  }
  pid_t Start(const std::vector<std::string> &args,
              const std::map<std::string, const char *> &env = {}, long file_size_limit = 0,
              bool program_ignores_xfsz = false, const std::string &folder = "",
              const std::string &tag = "") {
    const std::string at = folder.empty() ? dir : folder;
    pid_t pid = fork();
    if (pid == 0) {
      if (file_size_limit > 0) {
        /* Writes past the limit fail (EFBIG) instead of ending the process. */
        signal(SIGXFSZ, program_ignores_xfsz ? SIG_DFL : SIG_IGN);
        struct rlimit lim = {(rlim_t)file_size_limit, (rlim_t)file_size_limit};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(122);
      }
      if (address_space_limit > 0) {
        struct rlimit lim = {(rlim_t)address_space_limit, (rlim_t)address_space_limit};
        if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(123);
      }
      if (in_child && in_child() != 0) _exit(kSetUpRefused);
      if (chdir(at.c_str()) != 0) _exit(120);
      int out = open((tag + "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open((tag + "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(err, 2);
      setenv("ZVNDF_TRACE", (at + "/trace.txt").c_str(), 1);
      setenv("KAVRO_STORE", ZV_SOURCE_DIR "/examples/store", 1);
      setenv("KAVRO_JOURNAL", (at + "/journal").c_str(), 1);
      unsetenv("KVDEDBG");
      for (const auto &e : env) {
        if (e.second)
          setenv(e.first.c_str(), e.second, 1);
        else
          unsetenv(e.first.c_str());
      }
      std::vector<char *> argv;
      argv.push_back((char *)ZVNDF_PROGRAM);
      for (auto &a : args) argv.push_back((char *)a.c_str());
      argv.push_back(nullptr);
      execv(ZVNDF_PROGRAM, argv.data());
      _exit(121);
    }
    return pid;
  }
  // Waits for a started run (in `folder`, when it was started there, its
  // console in files named after tag when it was given one); one still
  // running after timeout seconds is killed (a hang: code -1).
  Outcome Wait(pid_t pid, double timeout = 60, const std::string &folder = "",
               const std::string &tag = "") {
    const std::string at = (folder.empty() ? dir : folder) + "/";
    Outcome r;
    int st = 0;
    for (int waited_ms = 0;; waited_ms += 5) {
      pid_t done = waitpid(pid, &st, WNOHANG);
      if (done == pid) break;
      if (done < 0) return r;
      if (waited_ms > timeout * 1000) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        break;
      }
      usleep(5000);
    }
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = ReadFile(at + tag + "stdout.txt");
    r.err = ReadFile(at + tag + "stderr.txt");
    r.trace = ReadFile(at + "trace.txt");
    r.merla = ReadFile(at + "merla.err");
    return r;
  }

  // Names in the test's folder that a run may have left there.
  std::vector<std::string> Leftovers() {
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    while (struct dirent *e = readdir(d)) {
      std::string n = e->d_name;
      if (Has(n, ".tmp.") || Has(n, ".zvtmp.")) names.push_back(n);
    }
    closedir(d);
    return names;
  }
};


}  // namespace zvndf_test

#endif
