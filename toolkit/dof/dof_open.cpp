/*
** dof_open.cpp -- opening and closing block files.
*/
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/write/zvwrite.h"
#include "toolkit/dof/dof_int.h"
#include "toolkit/tk/tk.h"

/* The class table of the system: every request exceeds both sizes, so
** every piece goes to the last class, whose free list is kept by offset. */
static const uint32_t dof__class_sizes[] = {0, 1};

/* Name collisions with other processes are skipped by counter; this many
** in a row means the directory is not usable. */
#define DOF_TEMP_TRIES 1000

static void dof__FreeHandle(DOF_FILE *f) {
  if (f->slots != nullptr)
    for (int32_t i = 0; i < f->nslots; i++) free(f->slots[i].buf);
  free(f->slots);
  dof__LookupFree(f);
  delete[] f->classes;
  free(f->name);
  delete f;
}

/* Creates a temporary file exclusively under a fresh name and records the
** name for removal at exit.  Returns the descriptor or -1. */
static int dof__CreateTemp(DOF_FILE *f) {
  for (int i = 0; i < DOF_TEMP_TRIES; i++) {
    const char *name = dof_TempName();
    int fd = open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    free(f->name);
    f->name = strdup(name);
    if (fd < 0) return -1;
    if (f->name == nullptr || tk_AddTempName(name) != 0) {
      close(fd);
      unlink(name);
      return -2;
    }
    return fd;
  }
  return -1;
}

MSG_ID dof__OpenClasses(int32_t flags, const char *name, int32_t nslots,
                        int32_t block_size, const uint32_t *sizes,
                        int32_t nsizes, DOF_FILE **out) {
  *out = nullptr;
  DOF_FILE *f = new (std::nothrow) DOF_FILE{};
  if (f == nullptr) return dof__Post(nullptr, DOF_MALLOC_ERR);
  f->fd = -1;
  f->flags = flags;
  f->nslots = nslots > 0 ? nslots : 16;
  f->block_size = block_size > 0 ? block_size : 4096;

  if (!(flags & DOF_TEMP)) {
    f->name = strdup(name != nullptr ? name : "");
    if (f->name == nullptr) goto nomem;
  }
  f->slots = (DOF_SLOT *)calloc((size_t)f->nslots, sizeof *f->slots);
  if (f->slots == nullptr) goto nomem;
  for (int32_t i = 0; i < f->nslots; i++) {
    f->slots[i].block = -1;
    f->slots[i].buf = (unsigned char *)malloc((size_t)f->block_size);
    if (f->slots[i].buf == nullptr) goto nomem;
  }
  if (dof__LookupMake(f) != 0) goto nomem;
  if (flags & DOF_FREESPACE) {
    f->classes = new (std::nothrow) DOF_CLASS[(size_t)nsizes];
    if (f->classes == nullptr) goto nomem;
    for (int32_t i = 0; i < nsizes; i++) f->classes[i].size = sizes[i];
    f->nclass_1 = nsizes - 1;
    f->last = &f->classes[nsizes - 1];
  }

  if (flags & DOF_TEMP) {
    f->fd = dof__CreateTemp(f);
    if (f->fd == -2) goto nomem;
  } else if (name == nullptr || *name == '\0') {
    f->fd = -1;
  } else if (flags & (DOF_READONLY | DOF_EXISTING)) {
    f->fd = open(name, (flags & DOF_READONLY ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  } else {
    /* A new block file under a name: made by the rule every file of a run
    ** is written by (only a regular file, no link followed, never one of
    ** the run's own files nor the store's). */
    f->fd = zvwrite_Open(name, ZVWRITE_NONE, ZVWRITE_RDWR, nullptr);
  }
  if (f->fd < 0) {
    MSG_ID id = dof__Post(f, DOF_OPEN_ERR);
    dof__FreeHandle(f);
    return id;
  }

  if (flags & (DOF_EXISTING | DOF_READONLY)) {
    struct stat st;
    if (fstat(f->fd, &st) != 0) {
      MSG_ID id = dof__Post(f, DOF_OPEN_ERR);
      close(f->fd);
      dof__FreeHandle(f);
      return id;
    }
    /* A partial last block is held too, so that it is read, not zeroed. */
    f->end = (uint64_t)st.st_size;
    f->nblocks = (st.st_size + f->block_size - 1) / f->block_size;
  }
  *out = f;
  return 0;

nomem:
  {
    MSG_ID id = dof__Post(f, DOF_MALLOC_ERR);
    if (f->fd >= 0) close(f->fd);
    dof__FreeHandle(f);
    return id;
  }
}

MSG_ID dof_Open(int32_t flags, const char *name, int32_t nslots,
                int32_t block_size, DOF_FILE **out) {
  return dof__OpenClasses(flags, name, nslots, block_size, dof__class_sizes,
                          2, out);
}

MSG_ID dof_Close(int32_t flags, DOF_FILE *f) {
  (void)flags;
  if (f == nullptr) return 0;
  if (f->flags & DOF_STATS) dof__Report(f, stdout);
  if (!(f->flags & (DOF_TEMP | DOF_READONLY))) {
    for (int32_t i = 0; i < f->nslots; i++) {
      if (f->slots[i].dirty) {
        MSG_ID id = dof_Write(f, &f->slots[i]);
        if (id != 0) return id;
      }
    }
  }
  if (f->fd >= 0) {
    /* The descriptor is released even when close fails, so a second
    ** dof_Close must not close it again but may finish the teardown. */
    int rc = close(f->fd);
    f->fd = -1;
    if (rc != 0) return dof__Post(f, DOF_CLOSE_ERR);
  }
  if (f->flags & DOF_TEMP) {
    if (unlink(f->name) == 0 || errno == ENOENT) tk_ForgetTempName(f->name);
  }
  dof__FreeHandle(f);
  return 0;
}
