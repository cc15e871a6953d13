/*
** zvacc1_runfiles.cpp -- whether two names are one file and whether a
** name lies inside the model store: what both translators ask before they
** write a log or an output file, so that neither writes over a file the
** run reads or a stored model.
*/
#include "platform/zvacc1/zvacc1_runfiles.h"
#include "platform/zvacc1/zvacc1_int.h"

#include <climits>
#include <cstdlib>
#include <string>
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

int zvacc_InsideStore(const char *path)
{
  if (!path || !*path) return 0;
  std::string root = zvacc__Resolve(zvacc_StoreRoot(), 0);
  std::string at = zvacc__Resolve(path, 0);
  if (at == root) return 1;
  if (root == "/") return 1;
  return at.size() > root.size() && at.compare(0, root.size(), root) == 0 &&
         at[root.size()] == '/';
}
