// full_folder.h -- a folder on a file system that is full, for the runs
// that must show what a full disk does to the files they write: a tmpfs
// of one page mounted over the folder in the process's own mount
// namespace (the test's other processes never see it) and filled to the
// last byte, so every later write there fails with "No space left on
// device"; or one that takes a single file, so that no other file can be
// made there.  Called in the forked child before the program starts.
#ifndef ZV_PROGRAMS_TESTS_FULL_FOLDER_H
#define ZV_PROGRAMS_TESTS_FULL_FOLDER_H

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// A tmpfs mounted over folder with the options given, in the process's own
// mount namespace: 0, or -1 when this process may not mount.
inline int zv_test_MountOver(const std::string &folder, const char *options) {
  if (unshare(CLONE_NEWNS) != 0) return -1;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return -1;
  return mount("tmpfs", folder.c_str(), "tmpfs", 0, options) != 0 ? -1 : 0;
}

// 0 with folder a file system that takes one file and no other (every
// later file made there fails with "No space left on device"), or -1 as
// above.
inline int zv_test_OneFileFolder(const std::string &folder) {
  return zv_test_MountOver(folder, "size=64k,nr_inodes=2");
}

// 0 with folder full, or -1 when this process may not mount (then the
// caller skips, visibly, and fails under CI).
inline int zv_test_FillFolder(const std::string &folder) {
  if (zv_test_MountOver(folder, "size=4k") != 0) return -1;
  int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return -1;
  char block[512] = {0};
  while (write(fd, block, sizeof block) > 0) {
  }
  close(fd);
  return 0;
}

#endif
