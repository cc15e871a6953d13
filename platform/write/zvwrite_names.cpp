/*
** zvwrite_names.cpp -- whether two names are one file: the same device
** and inode, or the same absolute name once symbolic links are resolved,
** where a name not made yet resolves as an open for writing would make it.
*/
#include "platform/write/zvwrite.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

/* A name made absolute with its symbolic links resolved.  A name that
** does not exist yet resolves through its folder (and a dangling link
** through the name it points to), since that is where an open for writing
** would create the file. */
static std::string zvwrite__Resolve(const std::string &path, int depth)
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
      return zvwrite__Resolve(to[0] == '/' ? to : dir + "/" + to, depth + 1);
    }
  }
  std::string folder = zvwrite__Resolve(dir, depth + 1);
  if (name == "." || name.empty()) return folder;
  if (name == "..") {
    size_t up = folder.rfind('/');
    return up == 0 || up == std::string::npos ? "/" : folder.substr(0, up);
  }
  return folder == "/" ? "/" + name : folder + "/" + name;
}

/* Made before main, so that it outlives a handler the program registers
** with atexit (a trace written as the process ends). */
static std::string zvwrite__resolved;

const char *zvwrite_ResolvedName(const char *path)
{
  std::string &name = zvwrite__resolved;
  name = path && *path ? zvwrite__Resolve(path, 0) : "";
  return name.c_str();
}

int zvwrite_SameFile(const char *a, const char *b)
{
  if (!a || !b || !*a || !*b) return 0;
  struct stat sa, sb;
  if (stat(a, &sa) == 0 && stat(b, &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return zvwrite__Resolve(a, 0) == zvwrite__Resolve(b, 0);
}
