// Running the built zvdwg program from the tests.
#include "zvdwg_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Forks a child that enters the test's folder, sends its output to files there, sets the
// environment and limits from the run description and then becomes the program, while the parent
// polls for its end and reads those files back. A run must be started before it is waited for,
// with the same description both times, because the output files are found again through it. A
// set-up step that fails ends the child with an exit code from 120 up, which reaches the test like
// the program's own code. The remaining helpers build scratch folders and model text, hold locks
// and pause a run.
pid_t zvdwg_Start(const ZvdwgRun &run)
{
  pid_t pid = fork();
  if (pid != 0) return pid;
  // _exit, unlike exit, leaves alone the exit handlers and unflushed stdio buffers the child
  // inherited from the test process. The folder is entered first so that the relative output names
  // below land in it.
  if (chdir(run.dir.c_str()) != 0) _exit(120);
  int out = open(run.out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = open(run.err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0 || err < 0) _exit(122);
  dup2(out, 1);
  dup2(err, 2);
  setenv("KAVRO_STORE", run.store.empty() ? ZV_SOURCE_DIR "/examples/store" : run.store.c_str(), 1);
  if (!run.tmpdir.empty()) {
    setenv("TMPDIR", run.tmpdir.c_str(), 1);
  } else {
    // The run's temporary files (the SPLINE dumps among them) stay in its
    // own folder, never in the machine's /tmp.
    std::string tmp = run.dir + "/.tmp";
    mkdir(tmp.c_str(), 0755);
    setenv("TMPDIR", tmp.c_str(), 1);
  }
  if (!run.trace.empty()) setenv("ZVDWG_TRACE", run.trace.c_str(), 1);
  else unsetenv("ZVDWG_TRACE");
  if (!run.fault.empty()) setenv("KAVRO_FAULT", run.fault.c_str(), 1);
  else unsetenv("KAVRO_FAULT");
  // Unset so that a value in the tester's own environment does not reach the run.
  unsetenv("KVDEDBG");
  if (!run.spline_dumps.empty()) setenv("ZVDWG_SPLINE_DUMPS", run.spline_dumps.c_str(), 1);
  else unsetenv("ZVDWG_SPLINE_DUMPS");
  if (!run.dxf_dir.empty()) setenv("ZELVAR_DXF_DIR", run.dxf_dir.c_str(), 1);
  else unsetenv("ZELVAR_DXF_DIR");
  if (run.file_size_limit > 0) {
    // A write past the limit then fails with EFBIG instead of a signal --
    // or, left at its default, only if the program ignores the signal.
    signal(SIGXFSZ, run.program_ignores_xfsz ? SIG_DFL : SIG_IGN);
    // Soft and hard limit are both set, so an unprivileged program cannot raise its limit again.
    // Limits and ignored signals survive execv.
    struct rlimit lim = {(rlim_t)run.file_size_limit, (rlim_t)run.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(123);
  }
  if (run.in_child && run.in_child() != 0) _exit(kSetUpRefused);
  if (!run.journal.empty()) setenv("KAVRO_JOURNAL", run.journal.c_str(), 1);
  else unsetenv("KAVRO_JOURNAL");
  const char *program = run.program.empty() ? ZVDWG_PROGRAM : run.program.c_str();
  std::vector<char *> argv;
  argv.push_back((char *)program);
  for (const std::string &a : run.args) argv.push_back((char *)a.c_str());
  argv.push_back(nullptr);
  // This limit comes last, after the set-up hook and the argument list, so that their allocations
  // are not bound by it.
  if (run.address_space_limit > 0) {
    struct rlimit lim = {(rlim_t)run.address_space_limit, (rlim_t)run.address_space_limit};
    if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(kSetUpRefused);
  }
  // Returns only on failure, so 121 means the program could not be started. No search path is
  // used.
  execv(program, argv.data());
  _exit(121);
}

// Polls every 5 ms, counting the timeout from this call and not from the start. If waitpid fails,
// the outcome keeps code -1 and empty texts.
ZvdwgOutcome zvdwg_Wait(pid_t pid, const ZvdwgRun &run, double timeout)
{
  ZvdwgOutcome r;
  auto t0 = std::chrono::steady_clock::now();
  int st = 0;
  for (;;) {
    pid_t done = waitpid(pid, &st, WNOHANG);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (done == pid) break;
    if (done < 0) return r;
    if (r.seconds > timeout) {
      kill(pid, SIGKILL);
      // The killed child is still reaped, which also fills st for the exit code below.
      waitpid(pid, &st, 0);
      r.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = zvdwg_ReadFile(run.dir + "/" + run.out_name);
  r.err = zvdwg_ReadFile(run.dir + "/" + run.err_name);
  return r;
}

ZvdwgOutcome zvdwg_Run(const ZvdwgRun &run, double timeout)
{
  pid_t pid = zvdwg_Start(run);
  if (pid < 0) return ZvdwgOutcome{};
  return zvdwg_Wait(pid, run, timeout);
}

std::string zvdwg_Capture(const std::string &cmd)
{
  std::string out;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// A missing file reads as "", the same as an empty one.
std::string zvdwg_ReadFile(const std::string &path)
{
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void zvdwg_WriteFile(const std::string &path, const std::string &text)
{
  std::ofstream f(path, std::ios::binary);
  f << text;
}

std::string zvdwg_ScratchDir(const char *what)
{
  std::string tmpl = std::string("/tmp/zvdwg_") + what + "_XXXXXX";
  // mkdtemp writes the final name over the X's in place, so it needs the string's own buffer.
  if (!mkdtemp(&tmpl[0])) return "";
  return tmpl;
}

std::string zvdwg_StoreScratch(const char *what)
{
  std::string root = zvdwg_ScratchDir(what);
  if (root.empty()) return root;
  std::error_code ec;
  std::filesystem::copy(ZV_SOURCE_DIR "/examples/store", root + "/store",
                        std::filesystem::copy_options::recursive, ec);
  std::filesystem::create_directories(root + "/run/zelvar/dxf", ec);
  std::filesystem::create_directories(root + "/run/tmp", ec);
  return root;
}

ZvdwgRun zvdwg_ScratchRun(const std::string &root, const std::string &list)
{
  ZvdwgRun r;
  r.dir = root + "/run/";
  r.args = {list};
  r.store = root + "/store";
  r.tmpdir = root + "/run/tmp";
  return r;
}

void zvdwg_RemoveTree(const std::string &dir)
{
  std::error_code ec;
  // The empty name is what a failed zvdwg_ScratchDir returns.
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

std::vector<std::string> zvdwg_Temporaries(const std::string &root)
{
  std::vector<std::string> t;
  for (auto &e : std::filesystem::recursive_directory_iterator(root)) {
    std::string n = e.path().filename().string();
    // The first mark may stand anywhere in the name, the second only at its start: "a.zvtmp.1" and
    // "zvdof_1" match, "a_zvdof_1" does not.
    if (n.find(".zvtmp.") != std::string::npos || n.rfind("zvdof_", 0) == 0) t.push_back(n);
  }
  return t;
}

std::string zvdwg_Flat(const std::string &text)
{
  std::string t;
  for (char c : text) {
    char d = c == '\n' ? ' ' : c;
    // A blank is dropped when the last kept character is one: "a \n b" becomes "a b". A leading
    // run still leaves one blank.
    if (!(d == ' ' && !t.empty() && t.back() == ' ')) t += d;
  }
  return t;
}

int zvdwg_HoldLock(const std::string &lock)
{
  int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  // The zero l_len covers the whole file. An open file description lock belongs to this
  // descriptor, so it also conflicts with other opens in the same process, and it is not lost when
  // one of those closes. A lock already held gives -1 at once.
  if (fd >= 0 && fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    close(fd);
    return -1;
  }
  std::string pid = std::to_string(getpid()) + "\n";
  if (fd >= 0 && write(fd, pid.data(), pid.size()) != (ssize_t)pid.size()) {
    close(fd);
    return -1;
  }
  return fd;
}

int zvdwg_HoldFile(const std::string &file)
{
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int zvdwg_StopWhenWritten(pid_t pid, const std::string &file, const std::string &part,
                          double timeout)
{
  auto t0 = std::chrono::steady_clock::now();
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() < timeout) {
    if (zvdwg_ReadFile(file).find(part) != std::string::npos) {
      kill(pid, SIGSTOP);
      // Stopped, or ended before the stop took (then nothing is let go on).
      int st = 0;
      // WUNTRACED makes waitpid report a stop as well as an end. If the run had ended, it is
      // reaped here and a later zvdwg_Wait finds no child.
      return waitpid(pid, &st, WUNTRACED) == pid && WIFSTOPPED(st);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return 0;
}

std::string zvdwg_LinesModel(int n)
{
  std::string t =
      "KAVRO-MODEL 1\nDESCRIPTION \"Generated\"\n"
      "ENVIRONMENT 25.4 11 3.175 2.54 3.175 5.08 0 0 0 0 0 0 0 0 0 0\n"
      "EXTENTS 0 0 1000 1000\n"
      "VIEW 1 \"A \" 0.0 0.0 0 1.0 : 1.0 0 0 0 0 1.0 0 0 0 0 1.0 0 0 0 0 1.0\n";
  for (int i = 0; i < n; i++) {
    // Each row holds 1000 elements: i = 2345 gives x = 345, y = 2 and element number 2347.
    int x = i % 1000, y = i / 1000;
    t += "ELEMENT " + std::to_string(i + 2) + " 200 1 1 : 3 11 0 1 2 \"SLD \" 2 \"NP  \" 0 0 " +
         std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x) + ".5 " +
         std::to_string(y) + ".5\n";
  }
  return t + "END\n";
}

std::string zvdwg_DwgJudgeMissing(void)
{
  if (system("command -v node >/dev/null 2>&1") != 0) return "node (scripts/deps.sh)";
  return "@mlightcad/libredwg-web (scripts/deps.sh)";
}
