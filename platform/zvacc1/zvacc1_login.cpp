/*
** zvacc1_login.cpp -- the login check of zvndf's command line: a group may
** hold a file ".logins" naming who may use which of its users.  A group
** without one lets every login through.
*/
#include "platform/zvacc1/zvacc1_int.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

/* A login file is small; anything larger is not one. */
static const off_t kMaxLoginFile = 1 << 20;

/* Up to `width` characters of a field, to a NUL, trailing blanks dropped. */
static std::string Field(const char *s, size_t width) {
  size_t n = 0;
  while (s && n < width && s[n]) n++;
  while (n > 0 && s[n - 1] == ' ') n--;
  return std::string(s ? s : "", n);
}

/* Reads a regular file of at most kMaxLoginFile bytes: 0, or a status. */
static int16_t ReadSmallFile(const std::string &path, std::string *text) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ZV_ST_NOTFOUND;
    zvacc_Report(path.c_str(), 0, "cannot open: %s", strerror(errno));
    return ZV_ST_IOERR;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxLoginFile) {
    close(fd);
    zvacc_Report(path.c_str(), 0, "not a login file (a regular file of at most %ld bytes)",
                 (long)kMaxLoginFile);
    return ZV_ST_INVALID;
  }
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0 && (off_t)text->size() <= kMaxLoginFile)
    text->append(buf, (size_t)n);
  close(fd);
  if (n < 0) {
    zvacc_Report(path.c_str(), 0, "read error");
    return ZV_ST_IOERR;
  }
  return 0;
}

int16_t ZV_usrid2(const char *login, const char *password, const char *group,
                  const char *user) {
  std::string lg = Field(login, 8), pw = Field(password, 8);
  int st = zvacc__Enter("ZV_usrid2", "%s %.4s %.6s", lg.c_str(), group ? group : "",
                        user ? user : "");
  if (st >= 0) return (int16_t)st;
  zvacc_Conn &c = zvacc__conn;
  if (!c.open || !c.drive) return ZV_ST_NODRIVE;
  std::string g, u;
  if (!zvacc__FieldName(group, 4, &g) || !zvacc__FieldName(user, 6, &u))
    return ZV_ST_INVALID;
  std::string gdir = c.root + "/" + std::string(1, c.drive) + "/" + g;
  struct stat sb;
  if (stat(gdir.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode)) return ZV_ST_NOGROUP;
  std::string path = gdir + "/.logins", text;
  int16_t s = ReadSmallFile(path, &text);
  if (s == ZV_ST_NOTFOUND) return 0;
  if (s) return s;
  /* Lines "login password user ..." where a user "*" stands for all. */
  std::istringstream in(text);
  std::string line;
  long no = 0;
  bool allowed = false;
  while (std::getline(in, line)) {
    no++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream f(line);
    std::string id, secret, who;
    if (!(f >> id) || id[0] == '#') continue;
    if (!(f >> secret) || id.size() > 8 || secret.size() > 8) {
      zvacc_Report(path.c_str(), no, "expected a login and a password of at most 8 "
                   "characters, then the users");
      return ZV_ST_INVALID;
    }
    int users = 0;
    bool match = id == lg && secret == pw;
    while (f >> who) {
      users++;
      if (who != "*" && who.size() > 6) {
        zvacc_Report(path.c_str(), no, "user name \"%s\" longer than 6 characters",
                     who.c_str());
        return ZV_ST_INVALID;
      }
      if (match && (who == "*" || who == u)) allowed = true;
    }
    if (!users) {
      zvacc_Report(path.c_str(), no, "login %s names no user", id.c_str());
      return ZV_ST_INVALID;
    }
  }
  return allowed ? 0 : ZV_ST_LOGIN;
}
