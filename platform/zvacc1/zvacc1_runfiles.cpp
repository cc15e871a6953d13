/*
** zvacc1_runfiles.cpp -- whether a name is, or leads to, a file or folder
** of the model store: the store's test in the rule every file both
** translators write is opened by (platform/write/zvwrite.h), so that
** neither writes over a stored model, its lock or a store folder.
*/
#include "platform/zvacc1/zvacc1_runfiles.h"
#include "platform/zvacc1/zvacc1_int.h"

#include "platform/write/zvwrite.h"

#include <cstring>
#include <dirent.h>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

/* A name made absolute with its symbolic links resolved, as the rule
** every writer opens its file by compares names. */
static std::string zvacc__Resolve(const std::string &path)
{
  return zvwrite_ResolvedName(path.c_str());
}

int zvacc_SameFile(const char *a, const char *b) { return zvwrite_SameFile(a, b); }

/* The answers of the questions below, made before main, so that they
** outlive a handler the program registers with atexit (a trace written as
** the process ends, by the rule every file of the run is written by). */
static std::string zvacc__given_root, zvacc__which;

const char *zvacc_StoreRoot(void)
{
  zvacc_Conn &c = zvacc__conn;
  if (c.open) return c.root.c_str();
  /* Before the connection: where ZV_bubegn will put it. */
  std::string &root = zvacc__given_root;
  const char *env = getenv("KAVRO_STORE");
  root = env && *env ? env : "kavro-store";
  return root.c_str();
}

/* The store's own folders: each drive folder (a folder of a one-character
** name under the root), each group folder in it and each user folder in
** those, as given and as resolved (one may be a symbolic link to a folder
** elsewhere).  A folder whose name is too long for a group (4
** characters) or a user (6) is none: a drive folder may be a link to a
** folder that holds other things too.  A store of a few hundred users is
** a few hundred names. */
typedef struct zvacc__StoreFolder {
  std::string path;        /* root/drive[/group[/user]] */
  std::string resolved;    /* where it really is */
  int depth;               /* 1 drive, 2 group, 3 user */
} zvacc__StoreFolder;

/* The longest name of a folder at each depth below the root. */
static const size_t zvacc__NameMax[4] = {0, 1, 4, 6};

static bool zvacc__IsFolder(const std::string &p)
{
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static void zvacc__StoreFolders(const std::string &at, int depth,
                                std::vector<zvacc__StoreFolder> *out)
{
  DIR *d = opendir(at.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (struct dirent *e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (n.size() > zvacc__NameMax[depth] || (depth == 1 && n.size() != 1)) continue;
    names.push_back(n);
  }
  closedir(d);
  for (const std::string &n : names) {
    std::string p = at + "/" + n;
    if (!zvacc__IsFolder(p)) continue;
    out->push_back({p, zvacc__Resolve(p), depth});
    if (depth < 3) zvacc__StoreFolders(p, depth + 1, out);
  }
}

/* Whether a file of that name, directly in a folder of that depth, is one
** the store makes: a group's marks, a model, its lock or temporary. */
static bool zvacc__StoreName(int depth, const std::string &name)
{
  auto ends = [&name](const char *tail) {
    size_t n = strlen(tail);
    return name.size() > n && name.compare(name.size() - n, n, tail) == 0;
  };
  if (depth == 2) return name == ".locked" || name == ".logins";
  return depth == 3 && (ends(".kvm") || ends(".kvm.lock") || name.find(".kvm.zvtmp.") != std::string::npos);
}

/* Whether at (resolved) lies in the store below folder, whose depth is
** given: each folder on the way has a name that fits its depth, and with
** near, at is a file the store makes, directly in folder. */
static bool zvacc__Inside(const std::string &at, const std::string &folder, int depth, bool near)
{
  if (at == folder) return true;
  if (at.size() <= folder.size() || at.compare(0, folder.size(), folder) != 0 ||
      at[folder.size()] != '/')
    return false;
  std::string rest = at.substr(folder.size() + 1);
  size_t slash = rest.find('/');
  if (near) return slash == std::string::npos && zvacc__StoreName(depth, rest);
  for (int d = depth + 1; slash != std::string::npos && d < 4; d++) {
    if (slash > zvacc__NameMax[d]) return false;
    rest.erase(0, slash + 1);
    slash = rest.find('/');
  }
  return true;
}

/* The file of a group or user folder that is the file st describes (a
** hard link of it under another name), or "". */
static std::string zvacc__LinkedFile(const std::vector<zvacc__StoreFolder> &folders,
                                     const struct stat &st)
{
  for (const zvacc__StoreFolder &f : folders) {
    if (f.depth < 2) continue;
    DIR *d = opendir(f.path.c_str());
    if (!d) continue;
    std::string found;
    while (struct dirent *e = readdir(d)) {
      if (e->d_ino != st.st_ino) continue;
      std::string p = f.path + "/" + e->d_name;
      struct stat fs;
      if (lstat(p.c_str(), &fs) == 0 && fs.st_dev == st.st_dev && fs.st_ino == st.st_ino) {
        found = p;
        break;
      }
    }
    closedir(d);
    if (!found.empty()) return found;
  }
  return "";
}

/* The store's folders of a run, looked for once: a run makes no folder of
** the store, and every file it writes asks about them.  Without
** zvacc_GuardStoreFiles (a caller that asks now and then) each question
** looks again. */
static struct {
  bool kept;                                 /* a run's list is kept */
  std::string root;                          /* the resolved root it is of */
  std::vector<zvacc__StoreFolder> folders;
} zvacc__run;

static std::vector<zvacc__StoreFolder> zvacc__asked;

static const std::vector<zvacc__StoreFolder> &zvacc__FoldersOf(const std::string &root)
{
  std::vector<zvacc__StoreFolder> &asked = zvacc__asked;
  if (zvacc__run.kept && zvacc__run.root == root) return zvacc__run.folders;
  std::vector<zvacc__StoreFolder> &out = zvacc__run.kept ? zvacc__run.folders : asked;
  out.clear();
  zvacc__StoreFolders(root, 1, &out);
  if (zvacc__run.kept) zvacc__run.root = root;
  return out;
}

/* zvacc_StoreFileOf, and with near zvacc_StoreItemOf. */
static const char *zvacc__StoreFileOf(const char *path, bool near)
{
  std::string &which = zvacc__which;
  if (!path || !*path) return nullptr;
  std::string root = zvacc__Resolve(zvacc_StoreRoot());
  std::string at = zvacc__Resolve(path);
  struct stat st;
  bool exists = stat(path, &st) == 0;
  /* What it is, or the store when it is a name not made yet. */
  which = exists ? at : root;
  if (at == root) return which.c_str();
  const std::vector<zvacc__StoreFolder> &folders = zvacc__FoldersOf(root);
  for (const zvacc__StoreFolder &f : folders)
    if (zvacc__Inside(at, f.resolved, f.depth, near) || zvacc__Inside(at, f.path, f.depth, near))
      return which.c_str();
  /* Another name of a stored model (or of its lock, or of a group's
  ** logins): writing in place through it would write the stored file. */
  if (exists && S_ISREG(st.st_mode) && st.st_nlink > 1) {
    which = zvacc__LinkedFile(folders, st);
    if (!which.empty()) return which.c_str();
  }
  return nullptr;
}

const char *zvacc_StoreFileOf(const char *path) { return zvacc__StoreFileOf(path, false); }

const char *zvacc_StoreItemOf(const char *path) { return zvacc__StoreFileOf(path, true); }

static const char *zvacc__StoreTest(const char *path, int near)
{
  return zvacc__StoreFileOf(path, near != 0);
}

void zvacc_GuardStoreFiles(void)
{
  zvacc__run.kept = true;
  zvacc__run.root.clear();
  zvacc__run.folders.clear();
  zvwrite_SetStoreTest(zvacc__StoreTest);
}
