/*
** zvacc1_runfiles.cpp -- whether two names are one file and whether a
** name is, or leads to, a file or folder of the model store: what both
** translators ask before they write a log or an output file, so that
** neither writes over a file the run reads or a stored model.
*/
#include "platform/zvacc1/zvacc1_runfiles.h"
#include "platform/zvacc1/zvacc1_int.h"

#include <climits>
#include <dirent.h>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

/* A name made absolute with its symbolic links resolved.  A name that
** does not exist yet resolves through its folder (and a dangling link
** through the name it points to), since that is where an open for writing
** would create the file. */
static std::string zvacc__Resolve(const std::string &path, int depth)
{
  std::string abs = path;
  if (abs.empty() || abs[0] != '/') {
    char *cwd = getcwd(nullptr, 0);
    abs = std::string(cwd ? cwd : ".") + "/" + path;
    free(cwd);
  }
  char *real = realpath(abs.c_str(), nullptr);
  if (real) {
    std::string out = real;
    free(real);
    return out;
  }
  while (abs.size() > 1 && abs.back() == '/') abs.pop_back();
  if (depth > 40 || abs == "/") return abs;
  size_t slash = abs.rfind('/');
  std::string dir = slash == 0 ? "/" : abs.substr(0, slash), name = abs.substr(slash + 1);
  struct stat st;
  if (lstat(abs.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char target[PATH_MAX];
    ssize_t n = readlink(abs.c_str(), target, sizeof target - 1);
    if (n > 0) {
      std::string to(target, (size_t)n);
      return zvacc__Resolve(to[0] == '/' ? to : dir + "/" + to, depth + 1);
    }
  }
  std::string folder = zvacc__Resolve(dir, depth + 1);
  if (name == "." || name.empty()) return folder;
  if (name == "..") {
    size_t up = folder.rfind('/');
    return up == 0 || up == std::string::npos ? "/" : folder.substr(0, up);
  }
  return folder == "/" ? "/" + name : folder + "/" + name;
}

const char *zvacc_ResolvedName(const char *path)
{
  static std::string name;
  name = path && *path ? zvacc__Resolve(path, 0) : "";
  return name.c_str();
}

int zvacc_SameFile(const char *a, const char *b)
{
  if (!a || !b || !*a || !*b) return 0;
  struct stat sa, sb;
  if (stat(a, &sa) == 0 && stat(b, &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return zvacc__Resolve(a, 0) == zvacc__Resolve(b, 0);
}

const char *zvacc_StoreRoot(void)
{
  zvacc_Conn &c = zvacc__conn;
  if (c.open) return c.root.c_str();
  /* Before the connection: where ZV_bubegn will put it. */
  static std::string root;
  const char *env = getenv("KAVRO_STORE");
  root = env && *env ? env : "kavro-store";
  return root.c_str();
}

/* The store's own folders: each drive folder (a folder of a one-character
** name under the root), each group folder in it and each user folder in
** those, as given and as resolved (one may be a symbolic link to a folder
** elsewhere).  A store of a few hundred users is a few hundred names. */
typedef struct zvacc__StoreFolder {
  std::string path;        /* root/drive[/group[/user]] */
  std::string resolved;    /* where it really is */
  int depth;               /* 1 drive, 2 group, 3 user */
} zvacc__StoreFolder;

static bool zvacc__IsFolder(const std::string &p)
{
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static void zvacc__StoreFolders(const std::string &root, const std::string &at, int depth,
                                std::vector<zvacc__StoreFolder> *out)
{
  DIR *d = opendir(at.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (struct dirent *e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (depth == 1 && n.size() != 1) continue;       /* a drive is one character */
    names.push_back(n);
  }
  closedir(d);
  for (const std::string &n : names) {
    std::string p = at + "/" + n;
    if (!zvacc__IsFolder(p)) continue;
    out->push_back({p, zvacc__Resolve(p, 0), depth});
    if (depth < 3) zvacc__StoreFolders(root, p, depth + 1, out);
  }
}

static bool zvacc__Within(const std::string &at, const std::string &folder)
{
  if (at == folder) return true;
  if (folder == "/") return true;
  return at.size() > folder.size() && at.compare(0, folder.size(), folder) == 0 &&
         at[folder.size()] == '/';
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

const char *zvacc_StoreFileOf(const char *path)
{
  static std::string which;
  if (!path || !*path) return nullptr;
  std::string root = zvacc__Resolve(zvacc_StoreRoot(), 0);
  std::string at = zvacc__Resolve(path, 0);
  struct stat st;
  bool exists = stat(path, &st) == 0;
  /* What it is, or the store when it is a name not made yet. */
  which = exists ? at : root;
  if (at == root) return which.c_str();
  std::vector<zvacc__StoreFolder> folders;
  zvacc__StoreFolders(root, root, 1, &folders);
  for (const zvacc__StoreFolder &f : folders)
    if (zvacc__Within(at, f.resolved) || zvacc__Within(at, f.path)) return which.c_str();
  /* Another name of a stored model (or of its lock, or of a group's
  ** logins): writing in place through it would write the stored file. */
  if (exists && S_ISREG(st.st_mode) && st.st_nlink > 1) {
    which = zvacc__LinkedFile(folders, st);
    if (!which.empty()) return which.c_str();
  }
  return nullptr;
}
