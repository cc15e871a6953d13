/*
** dxr_detect.cpp -- what kind of drawing file a path holds: the first
** 160 bytes are kept for the column and line-end tests, then the file is
** split into words (letters, digits, ';', '-', '_'; "/ * ... * /"
** comments dropped) and the first words decide (the signs are in
** dxr_facts.cpp).  Only a DXF file is read by this program; the other
** kinds are recognised so that the user is told what the file is.
*/
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "drawingfile/dwg.h"
#include "dxf/dxr_int.h"
#include "toolkit/msg/msg.h"
#include "toolkit/tk/tk.h"

#define DET_CHUNK 160
#define DET_WORD 119

namespace {

struct Detector {
  int fd = -1;
  const char *path = nullptr;
  unsigned char first[DET_CHUNK];
  size_t first_len = 0;
  unsigned char buf[16384];
  size_t pos = 0, len = 0;      /* in first while in_first, else in buf */
  bool in_first = true;
  bool ended = false;
  int back = -1;                /* a pushed-back byte, or -1 */
};

/* 1 with the next byte, 0 at the end of the file. */
int NextByte(Detector &d, int *byte)
{
  if (d.back >= 0) {
    *byte = d.back;
    d.back = -1;
    return 1;
  }
  if (d.in_first) {
    if (d.pos < d.first_len) {
      *byte = d.first[d.pos++];
      return 1;
    }
    d.in_first = false;
    d.pos = d.len = 0;
  }
  if (d.pos >= d.len) {
    if (d.ended) return 0;
    ssize_t n;
    do n = read(d.fd, d.buf, sizeof d.buf);
    while (n < 0 && errno == EINTR);
    if (n < 0) dxf__ReadError(0, KTV_READ_ERROR, d.path);
    if (n <= 0) {
      d.ended = true;
      return 0;
    }
    d.pos = 0;
    d.len = (size_t)n;
  }
  *byte = d.buf[d.pos++];
  return 1;
}

bool WordChar(int c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == ';' || c == '-' || c == '_';
}

/* The next word, cut to 119 characters: 0, or 0xfffe when the file ended
** (the word collected up to then is kept). */
int NextWord(Detector &d, std::string &w)
{
  w.clear();
  int c;
  for (;;) {
    if (!NextByte(d, &c)) return 0xfffe;
    if (c == '/') {
      int c2;
      if (!NextByte(d, &c2)) return 0xfffe;
      if (c2 == '*') {
        int prev = 0;
        for (;;) {
          if (!NextByte(d, &c)) return 0xfffe;
          if (prev == '*' && c == '/') break;
          prev = c;
        }
        continue;
      }
      d.back = c2;
      if (!w.empty()) return 0;
      continue;
    }
    if (WordChar(c)) {
      if (w.size() < DET_WORD) w.push_back((char)c);
      continue;
    }
    if (!w.empty()) return 0;
  }
}

/* Four integers at the start of the first chunk, as "%d %d %d %d" reads
** them, never beyond the bytes read. */
bool FourNumbers(const Detector &d, int32_t *first)
{
  size_t i = 0, n = d.first_len;
  for (int k = 0; k < 4; k++) {
    while (i < n && (d.first[i] == ' ' || (d.first[i] >= '\t' && d.first[i] <= '\r'))) i++;
    bool neg = false;
    if (i < n && (d.first[i] == '-' || d.first[i] == '+')) neg = d.first[i++] == '-';
    if (i >= n || d.first[i] < '0' || d.first[i] > '9') return false;
    int64_t v = 0;
    for (; i < n && d.first[i] >= '0' && d.first[i] <= '9'; i++)
      if (v < 1000000000) v = v * 10 + (d.first[i] - '0');
    if (k == 0) *first = (int32_t)(neg ? -v : v);
  }
  return true;
}

bool Printable(unsigned char c) { return c >= 0x20 && c <= 0x7e; }

/* From byte `from` on: pass printable bytes, then count the line-end
** bytes up to the next printable one. */
size_t LineEndBytes(const Detector &d, size_t from, size_t *at)
{
  size_t i = from;
  while (i < d.first_len && Printable(d.first[i])) i++;
  *at = i;
  size_t k = i;
  while (k < d.first_len && !Printable(d.first[k])) k++;
  return k - i;
}

int32_t WordToInt(const std::string &w)
{
  return (int32_t)strtol(w.c_str(), nullptr, 10);
}

/* Read the whole start of the file: at most DET_CHUNK bytes. */
MSG_ID ReadFirst(Detector &d, int quiet)
{
  while (d.first_len < DET_CHUNK) {
    ssize_t n = read(d.fd, d.first + d.first_len, DET_CHUNK - d.first_len);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return quiet ? KTV_READ_ERROR : dxf__ReadError(0, KTV_READ_ERROR, d.path);
    if (n == 0) {
      d.ended = true;
      break;
    }
    d.first_len += (size_t)n;
  }
  return 0;
}

txl_FileKind Classify(Detector &d)
{
  txl_FileKind kind = TXL_KIND_UNKNOWN;
  /* A DWG file of a release before the AC10nn marks ("AC2.10"): the DWG
  ** exchange refuses it by its release. */
  char mark[7] = {0};
  memcpy(mark, d.first, d.first_len < 6 ? d.first_len : 6);
  int16_t order = 0;
  if (dwg_ReleaseOfMark(mark, &order) && order < 0) return TXL_KIND_DWG;
  if (d.first_len >= (size_t)dxf_IgesColumn) {
    int c = d.first[dxf_IgesColumn - 1];
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c == 'S') kind = TXL_KIND_IGES;
    else if (c == 'C') kind = TXL_KIND_IGES_C;
    else if (c == 'B') kind = TXL_KIND_IGES_B;
  }
  std::string w;
  int count = 0;
  for (;;) {
    int end = NextWord(d, w);
    if (w.empty()) return TXL_KIND_UNKNOWN;
    count++;
    if (w == dxf_SignStep) return TXL_KIND_STEP;
    if (w.find(dxf_SignVdaText) != std::string::npos) return TXL_KIND_VDAFS;
    if (count <= 4 && (w == "HEADER" || w == dxf_SignVdaWord) && kind != TXL_KIND_IGES)
      kind = TXL_KIND_VDAFS;
    if (kind == TXL_KIND_VDAFS && count > 100) return kind;
    if (w == dxf_SignModel) return TXL_KIND_MODEL;
    /* A sign word is followed by its second word; any other word there
    ** is examined in its place by the checks that follow. */
    if (w == "0" && !end) {
      end = NextWord(d, w);
      if (w.empty()) return TXL_KIND_UNKNOWN;
      count++;
      if (w == "SECTION") return TXL_KIND_DXF;
    }
    if (w == dxf_SignDxb1 && !end) {
      end = NextWord(d, w);
      if (w.empty()) return TXL_KIND_UNKNOWN;
      count++;
      if (w == dxf_SignDxb2) return TXL_KIND_DXB;
    }
    /* A DWG file opens with its version string; the mark further on (a
    ** DXF comment naming a release, a $ACADVER value) is no sign. */
    if (count == 1 && w.compare(0, 4, dxf_SignDwg) == 0) return TXL_KIND_DWG;
    if (count == 5) {
      int32_t first;
      if (FourNumbers(d, &first)) return TXL_KIND_SAT;
    }
    if (count >= 20 && (kind == TXL_KIND_IGES || kind == TXL_KIND_IGES_C || kind == TXL_KIND_IGES_B))
      return kind;
    if (end) return TXL_KIND_UNKNOWN;
  }
}

/* The result block of the kind; null for the kinds without one, or
** after EXC_MEMORY. */
dxf_FileKindInfo *MakeInfo(Detector &d, txl_FileKind kind)
{
  if (kind != TXL_KIND_DXF && kind != TXL_KIND_DWG && kind != TXL_KIND_SAT &&
      kind != TXL_KIND_IGES && kind != TXL_KIND_MODEL && kind != TXL_KIND_STEP &&
      kind != TXL_KIND_VDAFS)
    return nullptr;
  auto *info = (dxf_FileKindInfo *)calloc(1, sizeof(dxf_FileKindInfo));
  if (!info) {
    msg_IssuePrint(MSG_F_DISCARD, KTV_EXC_MEMORY, MSG_FATAL);
    return nullptr;
  }
  std::string w;
  switch (kind) {
  case TXL_KIND_DXF: {
    /* The end of the first line (LF, CR LF or a CR alone): the reader
    ** decides by its own first line end. */
    info->dxf.eol = '\n';
    info->dxf.step = 1;
    for (size_t i = 0; i < d.first_len; i++) {
      if (d.first[i] == '\n') break;
      if (d.first[i] != '\r') continue;
      info->dxf.eol = '\r';
      info->dxf.step = i + 1 < d.first_len && d.first[i + 1] == '\n' ? 2 : 1;
      break;
    }
    break;
  }
  case TXL_KIND_SAT:
    FourNumbers(d, &info->sat_version);
    break;
  case TXL_KIND_MODEL: {
    std::string a, b, c, e;
    NextWord(d, a), NextWord(d, b), NextWord(d, c), NextWord(d, e);
    info->model.number = WordToInt(a);
    snprintf(info->model.name, sizeof info->model.name, "%s", b.c_str());
    info->model.version = WordToInt(c);
    info->model.release = WordToInt(e);
    break;
  }
  case TXL_KIND_STEP:
    for (;;) {
      int end = NextWord(d, w);
      if (w.find("ENDSEC") != std::string::npos) break;
      if (w == dxf_SignStepSchema) {
        NextWord(d, w);
        snprintf(info->step_schema, sizeof info->step_schema, "%s", w.c_str());
        break;
      }
      if (end) break;
    }
    break;
  case TXL_KIND_IGES: {
    size_t at, n = LineEndBytes(d, dxf_IgesColumn, &at);
    info->iges.eol_count = (int32_t)n;
    info->iges.record_length = (int32_t)n + 80;
    if (n > 0) {
      info->iges.eol = (char *)malloc(n);
      if (!info->iges.eol) {
        free(info);
        msg_IssuePrint(MSG_F_DISCARD, KTV_EXC_MEMORY, MSG_FATAL);
        return nullptr;
      }
      memcpy(info->iges.eol, d.first + at, n);
    }
    break;
  }
  case TXL_KIND_VDAFS: {
    size_t at, n = LineEndBytes(d, 0, &at);
    info->vdafs.eol_count = (int32_t)n;
    for (size_t k = 0; k < n && k < 2; k++) info->vdafs.eol[k] = (char)d.first[at + k];
    break;
  }
  default:
    break;
  }
  return info;
}

}  // namespace

const char *dxf_FileKindName(txl_FileKind kind)
{
  switch (kind) {
  case TXL_KIND_SAT: return "ACIS SAT";
  case TXL_KIND_DXF: return "ASCII DXF";
  case TXL_KIND_DXB: return "binary DXF";
  case TXL_KIND_DWG: return "DWG";
  case TXL_KIND_IGES: return "IGES";
  case TXL_KIND_IGES_C: return "compressed IGES";
  case TXL_KIND_IGES_B: return "binary IGES";
  case TXL_KIND_MODEL: return "saved-model text";
  case TXL_KIND_STEP: return "STEP";
  case TXL_KIND_VDAFS: return "VDA-FS";
  default: return "unknown";
  }
}

const char *dxf__FileKindSign(txl_FileKind kind)
{
  switch (kind) {
  case TXL_KIND_SAT: return "it begins with four numbers";
  case TXL_KIND_DXF: return "it begins with a group 0 and SECTION";
  case TXL_KIND_DXB: return "it begins with the sentinel of a binary DXF file";
  case TXL_KIND_DWG: return "it begins with the version mark of a DWG file";
  case TXL_KIND_IGES: return "column 73 of its first line holds the letter S";
  case TXL_KIND_IGES_C: return "column 73 of its first line holds the letter C";
  case TXL_KIND_IGES_B: return "column 73 of its first line holds the letter B";
  case TXL_KIND_MODEL: return "it holds the word BEGIN_MODEL";
  case TXL_KIND_STEP: return "it holds the word ISO-10303-21;";
  case TXL_KIND_VDAFS: return "it holds a word with VDAFS, or HEADER or VDA-FS among its first four words";
  default: return "no sign of a known kind";
  }
}

const char *dxf__Article(const char *name)
{
  return strchr("AEIOUaeiou", name[0]) && name[0] ? "an" : "a";
}

void dxf_FreeFileKindInfo(txl_FileKind kind, dxf_FileKindInfo *info)
{
  if (!info) return;
  if (kind == TXL_KIND_IGES) free(info->iges.eol);
  free(info);
}

/* Why a drawing file is not opened: its full path and the reason. */
static void dxr__OpenReason(const char *path, const char *reason)
{
  char *full = tk_FullPath(path);
  dxf__ReadError(0, TKS_SYSTEM_REASON, full ? full : path, reason);
  free(full);
}

MSG_ID dxf_DetectFileKind(int32_t flags, const char *path, txl_FileKind *kind,
                          dxf_FileKindInfo **info)
{
  const int quiet = (flags & DXF_DETECT_QUIET) != 0;
  *kind = TXL_KIND_UNKNOWN;
  *info = nullptr;
  if (!path || !path[0]) return quiet ? KTV_BAD_FILENAME : dxf__ReadError(0, KTV_BAD_FILENAME);
  Detector *d = new (std::nothrow) Detector;
  if (!d) return msg_IssuePrint(MSG_F_DISCARD, KTV_EXC_MEMORY, MSG_FATAL);
  d->path = path;
  MSG_ID st = 0;
  struct stat sb;
  /* Non-blocking: a FIFO without a writer would stall the open. */
  do d->fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  while (d->fd < 0 && errno == EINTR);
  if (d->fd < 0) {
    int err = errno;
    st = err == ENOENT ? KTV_NOT_FOUND : KTV_OPEN_ERROR;
    if (!quiet) dxf__ReadError(0, st, path);
    if (!quiet && err != ENOENT) dxr__OpenReason(path, strerror(err));
    delete d;
    return st;
  }
  /* Only a regular file is read: a directory or a device is no drawing
  ** (and a device may never end).  The refusal says what the file is. */
  if (fstat(d->fd, &sb) != 0) {
    int err = errno;
    st = KTV_OPEN_ERROR;
    if (!quiet) dxf__ReadError(0, st, path);
    if (!quiet) dxr__OpenReason(path, strerror(err));
  } else if (!S_ISREG(sb.st_mode)) {
    st = KTV_OPEN_ERROR;
    if (!quiet) dxf__ReadError(0, st, path);
    if (!quiet) dxr__OpenReason(path, (std::string("it is ") + txl_FileKindPhrase((unsigned)sb.st_mode) +
                           ", not a regular file").c_str());
  } else {
    int fl = fcntl(d->fd, F_GETFL);
    if (fl >= 0) fcntl(d->fd, F_SETFL, fl & ~O_NONBLOCK);
  }
  if (!st) st = ReadFirst(*d, quiet);
  /* An empty file is no drawing of any kind: an error that says so. */
  if (!st && d->first_len == 0) st = quiet ? DXR_EMPTY_FILE : dxf__ReadError(0, DXR_EMPTY_FILE, path);
  if (!st) {
    *kind = Classify(*d);
    *info = MakeInfo(*d, *kind);
  }
  if (close(d->fd) != 0 && !st) st = quiet ? KTV_CLOSE_ERROR : dxf__ReadError(0, KTV_CLOSE_ERROR, path);
  if (st) {
    dxf_FreeFileKindInfo(*kind, *info);
    *info = nullptr;
    *kind = TXL_KIND_UNKNOWN;
  } else if (*kind == TXL_KIND_UNKNOWN && !quiet) {
    dxf__ReadWarning(0, KTV_UNKNOWN_FILETYPE, path);
  }
  delete d;
  return st;
}
