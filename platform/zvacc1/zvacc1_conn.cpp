/*
** zvacc1_conn.cpp -- start-up, the connection, drives, names and paths,
** the sweep of leftovers, messages, and the test hooks (call trace, fault
** injection).
*/
#include "platform/zvacc1/zvacc1_int.h"
#include "platform/tmpfile/zvtmp.h"
#include "platform/write/zvwrite.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

zvacc_ArgBlock ACCARG = {0, nullptr};
zvacc_Conn zvacc__conn;

static std::string g_trace;
static bool g_trace_on = false;
static std::map<std::string, int16_t> g_faults;
static zvacc_ReportHook g_report_hook = nullptr;

zvacc_ReportHook zvacc_SetReportHook(zvacc_ReportHook hook) {
  zvacc_ReportHook was = g_report_hook;
  g_report_hook = hook;
  return was;
}

static void Say(int kind, const char *file, long line, const char *fmt, va_list ap) {
  static bool in_hook = false;
  std::string said;
  if (file) {
    said = file;
    if (line > 0) {
      said += ':';
      said += std::to_string(line);
    }
    said += ": ";
  }
  char small[512];
  va_list again;
  va_copy(again, ap);
  int n = vsnprintf(small, sizeof small, fmt, ap);
  if (n < 0) {
    said += fmt;
  } else if (n < (int)sizeof small) {
    said += small;
  } else {
    std::string big((size_t)n + 1, '\0');
    vsnprintf(&big[0], big.size(), fmt, again);
    said += big.c_str();
  }
  va_end(again);
  if (g_report_hook && !in_hook) {
    in_hook = true;
    g_report_hook(kind, said.c_str());
    in_hook = false;
  } else {
    fprintf(stderr, "zvacc1: %s\n", said.c_str());
  }
}

void zvacc_Report(const char *file, long line, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  Say(ZV_REPORT_REASON, file, line, fmt, ap);
  va_end(ap);
}

void zvacc_Notice(const char *file, long line, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  Say(ZV_REPORT_NOTICE, file, line, fmt, ap);
  va_end(ap);
}

int zvacc__Enter(const char *op, const char *fmt, ...) {
  if (g_trace_on || zvacc__conn.trace_stderr) {
    char args[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(args, sizeof args, fmt, ap);
    va_end(ap);
    std::string line = std::string(op) + (args[0] ? " " : "") + args + "\n";
    if (g_trace_on) g_trace += line;
    if (zvacc__conn.trace_stderr) fputs(line.c_str(), stderr);
  }
  if (!g_faults.empty()) {
    auto it = g_faults.find(op);
    if (it != g_faults.end()) {
      int16_t st = it->second;
      g_faults.erase(it);
      return st;
    }
  }
  return -1;
}

void zvacc_InjectFault(const char *operation, int16_t status) {
  if (!operation) {
    g_faults.clear();
    return;
  }
  g_faults[operation] = status;
}

void zvacc_TraceEnable(int on) { g_trace_on = on != 0; }
const char *zvacc_TraceText(void) { return g_trace.c_str(); }
void zvacc_TraceClear(void) { g_trace.clear(); }

void zvacc_WriteTrace(const char *program, const char *path, const char *tail) {
  /* Opened by the rule every file of the run is: never one of the run's
  ** own files nor the store's, no link followed, only a regular file. */
  FILE *f = zvwrite_OpenStream(path, ZVWRITE_TRACE, 0);
  if (!f) {
    fprintf(stderr, "%s: the trace %s is not written: %s\n", program, path,
            zvwrite_Phrase(zvwrite_Last()));
    return;
  }
  /* The first failure's reason is kept: the calls after it may set errno
  ** anew. */
  errno = 0;
  bool whole = fputs(g_trace.c_str(), f) != EOF && fputs(tail ? tail : "", f) != EOF &&
               fflush(f) == 0 && !ferror(f);
  int err = whole ? 0 : errno;
  if (fclose(f) != 0 && whole) {
    whole = false;
    err = errno;
  }
  if (!whole)
    fprintf(stderr, "%s: the trace %s is not written whole: %s\n", program, path,
            strerror(err ? err : EIO));
}

/* ---- names ---------------------------------------------------------------- */

/* A fixed-width field becomes a folder or file name, or is refused: the
** store never follows a name out of its own folder. */
bool zvacc__FieldName(const char *field, size_t width, std::string *out) {
  out->clear();
  if (!field) return false;
  size_t n = 0;
  while (n < width && field[n]) n++;
  while (n > 0 && field[n - 1] == ' ') n--;
  if (n == 0) return false;
  std::string s(field, n);
  if (s == "." || s == "..") return false;
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7e || c == '/' || c == '\\') return false;
  *out = s;
  return true;
}

static bool IsDir(const std::string &p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/* A folder the store needs: one that is missing (or no folder) is
** reported with its path and the reason, so a user can tell which of the
** store's folders to make. */
static bool NeedDir(const std::string &p, const char *what) {
  struct stat st;
  if (stat(p.c_str(), &st) != 0) {
    zvacc_Report(p.c_str(), 0, "cannot use the %s folder: %s", what, strerror(errno));
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    zvacc_Report(p.c_str(), 0, "cannot use the %s folder: it is not a folder", what);
    return false;
  }
  return true;
}

/* Folder of a group and user on the selected drive.  Opening answers 13
** for either folder missing; filing tells the user folder apart (14). */
int16_t zvacc__UserDir(const char *group, const char *user, bool filing,
                       std::string *dir) {
  zvacc_Conn &c = zvacc__conn;
  if (!c.open || !c.drive) return ZV_ST_NODRIVE;
  std::string drv = c.root + "/" + std::string(1, c.drive);
  if (!IsDir(drv)) return ZV_ST_NODRIVE;
  std::string g, u;
  if (!zvacc__FieldName(group, 4, &g) || !zvacc__FieldName(user, 6, &u)) {
    zvacc_Report(drv.c_str(), 0, "group or user name refused");
    return ZV_ST_INVALID;
  }
  std::string gd = drv + "/" + g;
  if (!NeedDir(gd, "group")) return ZV_ST_NOGROUP;
  std::string ud = gd + "/" + u;
  if (!NeedDir(ud, "user")) return filing ? ZV_ST_NOUSER : ZV_ST_NOGROUP;
  zvacc__SweepFolder(ud);
  *dir = ud;
  return 0;
}

std::string zvacc__ModelPath(const std::string &dir, const std::string &name) {
  return dir + "/" + name + ".kvm";
}

/* ---- leftovers ------------------------------------------------------------ */

/* Leftovers of killed runs in a user folder go the first time this process
** uses the folder: temporaries of models that were being filed, and locks
** nobody holds (the lock of a name nobody opens again would stay for ever
** otherwise). */
void zvacc__SweepFolder(const std::string &dir) {
  static std::set<std::string> swept;
  if (!swept.insert(dir).second) return;
  zvtmp_RemoveStale(dir.c_str(), nullptr);
  DIR *d = opendir(dir.c_str());
  if (!d) return;
  static const char kLock[] = ".kvm.lock";
  const size_t k = sizeof kLock - 1;
  std::vector<std::string> locks;
  for (struct dirent *e; (e = readdir(d)) != nullptr;) {
    size_t n = strlen(e->d_name);
    if (n > k && strcmp(e->d_name + n - k, kLock) == 0) locks.push_back(dir + "/" + e->d_name);
  }
  closedir(d);
  for (const std::string &lock : locks) zvacc__RemoveLeftLock(lock);
}

/* ---- start-up and connection -------------------------------------------- */

int16_t IUE_batch_init(void) {
  int st = zvacc__Enter("IUE_batch_init", "%s", "");
  if (st >= 0) return (int16_t)st;
  zvacc_Conn &c = zvacc__conn;
  char buf[4096];
  c.start_dir = getcwd(buf, sizeof buf) ? buf : ".";
  const char *lim = getenv("KAVRO_MAX_ELEMENTS");
  if (lim && *lim) {
    char *end = nullptr;
    long v = strtol(lim, &end, 10);
    if (*end == 0 && v > 0 && v <= 100000000)
      for (auto &sp : c.spaces) sp.limit = (int32_t)v;
    else
      zvacc_Notice(nullptr, 0, "KAVRO_MAX_ELEMENTS \"%s\" ignored", lim);
  }
  /* A test's fault for a whole program: "OPERATION=STATUS". */
  const char *fault = getenv("KAVRO_FAULT");
  if (fault && *fault) {
    const char *eq = strchr(fault, '=');
    char *end = nullptr;
    long v = eq ? strtol(eq + 1, &end, 10) : 0;
    if (eq && eq != fault && end && *end == 0 && v > 0 && v < 32768)
      zvacc_InjectFault(std::string(fault, (size_t)(eq - fault)).c_str(), (int16_t)v);
    else
      zvacc_Notice(nullptr, 0, "KAVRO_FAULT \"%s\" ignored", fault);
  }
  return 0;
}

int16_t IUE_set_parm(const char *program_path) {
  int st = zvacc__Enter("IUE_set_parm", "%s", program_path ? program_path : "");
  if (st >= 0) return (int16_t)st;
  zvacc__conn.program = program_path ? program_path : "";
  return 0;
}

int16_t ZV_bubegn(int32_t mode, const int32_t request[3], int32_t reply[2],
                  int32_t code) {
  int st = zvacc__Enter("ZV_bubegn", "%d %d %d %d %d", mode,
                        request ? request[0] : 0, request ? request[1] : 0,
                        request ? request[2] : 0, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Conn &c = zvacc__conn;
  if (!request || !reply) return ZV_ST_INVALID;
  if (c.start_dir.empty()) {
    char buf[4096];
    c.start_dir = getcwd(buf, sizeof buf) ? buf : ".";
  }
  const char *env = getenv("KAVRO_STORE");
  std::string root = (env && *env) ? env : "kavro-store";
  if (root[0] != '/') root = c.start_dir + "/" + root;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  struct stat sb;
  if (stat(root.c_str(), &sb) == 0 && !S_ISDIR(sb.st_mode)) {
    zvacc_Report(root.c_str(), 0, "the model store is not a folder");
    return ZV_ST_NODRIVE;
  }
  c.root = root;
  c.open = true;
  zvacc__ResetSettings();
  reply[0] = 31;
  reply[1] = 1;
  return 0;
}

int16_t ZV_bumode(int32_t one, const int32_t block[3], int32_t code) {
  int st = zvacc__Enter("ZV_bumode", "%d %d %d %d %d", one, block ? block[0] : 0,
                        block ? block[1] : 0, block ? block[2] : 0, code);
  if (st >= 0) return (int16_t)st;
  if (!zvacc__conn.open) return ZV_ST_NODRIVE;
  if (!block) return ZV_ST_INVALID;
  /* zvdwg always passes 1 here, zvndf only when its debug level
  ** (KVDEDBG) is above 0: the trace goes to stderr only with that level,
  ** so that a plain zvdwg run prints nothing of it. */
  const char *dbg = getenv("KVDEDBG");
  zvacc__conn.trace_stderr = block[0] == 1 && dbg && atoi(dbg) > 0;
  return 0;
}

int16_t ZV_buend(int32_t one, int32_t code) {
  int st = zvacc__Enter("ZV_buend", "%d %d", one, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Conn &c = zvacc__conn;
  /* Filings never committed replace nothing. */
  zvacc_DropFilings();
  for (auto &sp : c.spaces) zvacc__CloseSpace(&sp);
  c.open = false;
  c.drive = c.symdrive = 0;
  c.trace_stderr = false;
  return 0;
}

static int16_t SelectDrive(const char *drive, char *slot) {
  zvacc_Conn &c = zvacc__conn;
  if (!c.open) return ZV_ST_NODRIVE;
  std::string d;
  if (!zvacc__FieldName(drive, 1, &d)) {
    zvacc_Report(c.root.c_str(), 0, "drive name refused");
    return ZV_ST_INVALID;
  }
  if (!IsDir(c.root)) {
    NeedDir(c.root, "model store's root");
    return ZV_ST_NODRIVE;
  }
  if (!NeedDir(c.root + "/" + d, "drive")) return ZV_ST_NODRIVE;
  *slot = d[0];
  return 0;
}

int16_t ZV_budriv(int32_t one, int32_t space, const char *drive, int32_t code) {
  int st = zvacc__Enter("ZV_budriv", "%d %d %.1s %d", one, space,
                        drive ? drive : "", code);
  if (st >= 0) return (int16_t)st;
  return SelectDrive(drive, &zvacc__conn.drive);
}

int16_t ZV_symdrv(int32_t one, const char *drive) {
  int st = zvacc__Enter("ZV_symdrv", "%d %.1s", one, drive ? drive : "");
  if (st >= 0) return (int16_t)st;
  return SelectDrive(drive, &zvacc__conn.symdrive);
}

void zvacc_SetElementLimit(int32_t space, int32_t limit) {
  zvacc_Space *sp = zvacc__Space(space);
  if (sp && limit > 0) sp->limit = limit;
}
