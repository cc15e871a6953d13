/*
** ndf_journal.cpp -- the run's environment: registry values (taken from
** the environment), the journal directory, the locked translation list,
** and the version text.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/driver/ndf_run.h"
#include "platform/tmpfile/zvtmp.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#define NDF_REGISTRY_VALUE 512

const char *ndf_ReadRegistryValue(const char *name) {
  static char value[NDF_REGISTRY_VALUE];
  std::string var = "KAVRO_";
  for (const char *p = name; *p; p++)
    var += (char)(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
  const char *v = getenv(var.c_str());
  if (!v) return nullptr;
  size_t n = strlen(v);
  if (n >= sizeof value) return nullptr;     /* refused: never cut */
  memcpy(value, v, n + 1);
  return value;
}

int ndf_SetJournalDirectory(void) {
  const char *v = ndf_ReadRegistryValue("Journal");
  std::string dir = v ? v : "";
  while (!dir.empty() && (dir.back() == ' ' || dir.back() == 0)) dir.pop_back();
  if (dir.empty()) {
    ndf_ReportMessage("030020");
    return 1;
  }
  if (dir.back() != '/') dir += '/';
  ndf_Run.journal = dir;
  ndf_Run.list_name = dir + "zvdwgs";
  return 0;
}

static int ndf__ListFailed(const std::string &why) {
  ndf_ReportMessage("020010");
  ndf_MessageArgs.texts[0] = ndf_Run.list_name;
  ndf_MessageArgs.texts[1] = why;
  ndf_ReportMessage(NDF_MSG_FILE_REASON);
  return 1;
}

/* The list is opened without truncating it and held (locked): a run that
** does not get it leaves the other run's list alone.  It is opened by the
** rule every file of the run is: only a regular file, never through a
** symbolic link nor through another name of a file (a hard link: it would
** be written too), never one of the run's files known by then nor, by
** what it is or leads to, one of the store's (020017); it is written (and
** cut) only once all the run's files are known and it is none of them
** (ndf_WriteTranslationList). */
int ndf_CreateTranslationList(void) {
  const char *path = ndf_Run.list_name.c_str();
  ndf_Run.list_text.clear();
  zvwrite_Refusal r;
  int fd = zvwrite_Open(path, ZVWRITE_JOURNAL,
                        ZVWRITE_KEEP | ZVWRITE_RDWR | ZVWRITE_NEAR | ZVWRITE_HOLD, &r);
  if (fd < 0 && (r.why == ZVWRITE_RUN_FILE || r.why == ZVWRITE_STORE_FILE)) {
    ndf_ReportWritesOver("translation list", ndf_Run.list_name, r);
    return 1;
  }
  if (fd < 0 && r.why == ZVWRITE_BUSY) {
    /* The live run may be writing the "merla.err" of this folder: this
    ** run's messages stay on the console. */
    ndf_DropHeldMessages();
    return ndf__ListFailed("in use by another run of zvndf; this run writes no merla.err, which "
                           "may be that run's: its messages are on the console only");
  }
  if (fd < 0) return ndf__ListFailed(ndf_RefusalText(r));
  if (!(ndf_Run.list = fdopen(fd, "w+"))) {
    const int err = errno;
    close(fd);
    return ndf__ListFailed(strerror(err));
  }
  /* Pointer files a killed run left beside the list go, now that the
  ** folder is this run's. */
  zvtmp_RemoveStale(ndf_Run.journal.c_str(), nullptr);
  return 0;
}

int ndf_FileNotWritten(const std::string &name, int err) {
  ndf_MessageArgs.texts[0] = name;
  ndf_ReportMessage("020012");
  ndf_MessageArgs.texts[0] = name;
  ndf_MessageArgs.texts[1] = err ? strerror(err) : "a write to it failed";
  ndf_ReportMessage(NDF_MSG_FILE_REASON);
  return 1;
}

int ndf_WriteTranslationList(void) {
  FILE *f = ndf_Run.list;
  const std::string &text = ndf_Run.list_text;
  errno = 0;
  if (fseek(f, 0, SEEK_SET) != 0 || fwrite(text.data(), 1, text.size(), f) != text.size() ||
      fflush(f) != 0 || ftruncate(fileno(f), (off_t)text.size()) != 0)
    return ndf_FileNotWritten(ndf_Run.list_name, errno);
  return 0;
}

int ndf_FlushTranslationList(void) {
  errno = 0;
  if (fflush(ndf_Run.list) == 0 && !ferror(ndf_Run.list)) return 0;
  return ndf_FileNotWritten(ndf_Run.list_name, errno);
}

/* Day count of a date "Mmm dd yyyy": day of month, 365 per year since
** 1994, and the months before (February of 29 days). */
static int ndf__BuildDays(const char *date) {
  static const char months[] = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
  static const int lengths[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  char m[4] = {0, 0, 0, 0};
  for (int i = 0; i < 3 && date[i]; i++)
    m[i] = (char)(date[i] >= 'a' && date[i] <= 'z' ? date[i] - 'a' + 'A' : date[i]);
  int day = atoi(date + 4), year = atoi(date + 7);
  int days = day + 365 * (year - 1994);
  for (int k = 0; k < 12 && strncmp(months + 3 * k, m, 3) != 0; k++) days += lengths[k];
  return days;
}

const char *ndf_VersionText(const char *program, char *buf) {
  static char fixed[128];
  char *out = buf ? buf : fixed;
  int days = ndf__BuildDays("Dec 20 1996");
  if (program)
    snprintf(out, 128, "%s Version 14.%d.%d", program, 0, days);
  else
    snprintf(out, 128, "Version 14.%d.%d", 0, days);
  return out;
}
