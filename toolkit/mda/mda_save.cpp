/*
** mda_save.cpp -- the saved-model text format: a model (or the part of it
** that given entities reach) written to a text file record by record in
** the field walk's order, and read back into an empty model with every
** entity keeping its number.
*/
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/write/zvwrite.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda_int.h"
#include "toolkit/mda/mda_save.h"

namespace {

/* {descriptor, structures still to come} of the structures being walked. */
struct Repeat {
  const DDF_FIELD *desc;
  int32_t left;
};

/* State of the one save or restore in progress. */
struct SaveState {
  FILE *fp = nullptr;
  int model = 0;                  /* the model whose pointers are written */
  int column = 0;
  int values = 0;                 /* values written in the current record */
  MDA_PTR entity = MDA_NULL_PTR;  /* record being written */
  std::vector<Repeat> stack;
  std::unordered_set<MDA_PTR> *selection = nullptr;
  MSG_ID status = 0;
  std::string value;
};

struct ReadState {
  FILE *fp = nullptr;
  const char *file = "";
  int model = 0;
  int file_model = 0;             /* model number of the file's first line */
  char *line = nullptr;           /* MDA_LINE_MAX + 2 bytes */
  size_t len = 0;                 /* characters in line */
  size_t pos = 0;                 /* cursor within line */
  long line_no = 0;
  uint64_t size = 0;              /* bytes of the file */
  uint64_t line_start = 0;        /* offset of the current line */
  void *record = nullptr;
  std::vector<Repeat> stack;
  std::vector<std::pair<uint32_t, long>> targets;  /* pointers read, line */
  MSG_ID status = 0;
};

SaveState S;
ReadState R;

const char kNullToken[] = "NULL";
const char kIndent[] = "   ";   /* a continued value: three blanks, then one */

}  // namespace

/* ---- Writing --------------------------------------------------------------- */

/* Writes a quoted text (its quotes and backslashes already doubled) from
** column 4 on.  A text whose line would grow past MDA_TEXT_LINE characters
** goes on over lines: each piece but the last ends in a lone backslash
** right before the line break, which the reader drops.  A piece never
** ends inside a backslash pair, and a line break of the text itself
** starts a new line as it is, so no line of the file grows long. */
static void mda__PutText(const std::string &text)
{
  std::string out;
  out.reserve(text.size() + text.size() / MDA_TEXT_LINE * 2 + 2);
  out += '"';
  size_t col = 4;
  for (size_t i = 0; i < text.size();) {
    size_t unit = text[i] == '\\' && i + 1 < text.size() ? 2 : 1;
    if (text[i] == '\n') {
      col = 0;
    } else {
      if (col + unit + 1 > MDA_TEXT_LINE) {
        out += "\\\n";
        col = 0;
      }
      col += unit;
    }
    out.append(text, i, unit);
    i += unit;
  }
  out += '"';
  fputs(out.c_str(), S.fp);
  S.column = (int)col + 1;
}

/* Puts one value into the file with its separator, breaking the line before
** a value that would reach column 79. */
static void mda__PutValue(const std::string &text, bool quoted)
{
  const char *sep = S.values ? "," : "";
  if (quoted) {
    fprintf(S.fp, "%s\n%s", sep, kIndent);
    mda__PutText(text);
  } else if (S.values && S.column + 1 + (int)text.size() >= 79) {
    fprintf(S.fp, ",\n%s %s", kIndent, text.c_str());
    S.column = (int)sizeof kIndent + (int)text.size();
  } else {
    fprintf(S.fp, "%s%s", sep, text.c_str());
    S.column += (int)strlen(sep) + (int)text.size();
  }
  S.values++;
}

static std::string mda__Quote(const char *text, size_t n)
{
  std::string out;
  out.reserve(n + 2);
  for (size_t i = 0; i < n && text[i]; i++) {
    if (text[i] == '"' || text[i] == '\\') out += '\\';
    out += text[i];
  }
  return out;
}

/* Floating text that always reads back as the same bits: a decimal point
** or an exponent always, trailing zeros cut to one digit after the point. */
static std::string mda__FloatText(double v, bool single)
{
  char t[64];
  if (!std::isfinite(v)) {
    snprintf(t, sizeof t, single ? "%.9g" : "%.17g", v);
    return t;
  }
  /* The text of "%.17g" (or "%.9g"), from the library's exact conversion,
  ** which costs a fraction of printf's on doubles this long. */
  std::string s(t, std::to_chars(t, t + sizeof t, v, std::chars_format::general, single ? 9 : 17).ptr);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  if (s.find('e') == std::string::npos) {
    size_t dot = s.find('.');
    while (s.size() > dot + 2 && s.back() == '0') s.pop_back();
  }
  return s;
}

/* Element count of a structure field as the walk sees it. */
static int32_t mda__StructCount(const DDF_FIELD *d)
{
  bool outside = (d->flags_b & DDF_FB_ARRAY) && !(d->flags_b & DDF_FB_INLINE);
  if (!outside) return ddf_ElementCount(d, nullptr);
  void *field = ddf_ArrayField();
  if (!field) return 0;
  void *block;
  memcpy(&block, field, sizeof block);
  int32_t n = ddf_ElementCount(d, field);
  uint32_t bytes = 0;
  if (block) mda_GetMemorySize((d->flags_b & DDF_FB_BLOCK) ? MDA_MEMSIZE_PLAIN : 2, block, &bytes);
  uint32_t room = d->value > 0 ? bytes / (uint32_t)d->value : 0;
  return n < 0 ? 0 : (int32_t)std::min<uint32_t>((uint32_t)n, room);
}

static bool mda__Outside(const DDF_FIELD *d)
{
  return (d->flags_b & DDF_FB_ARRAY) && !(d->flags_b & DDF_FB_INLINE);
}

/* The end of one structure element: its entry counts down, and goes when
** the field's last element is done. */
static void mda__EndRepeat(std::vector<Repeat> &st)
{
  if (!st.empty() && --st.back().left <= 0) st.pop_back();
}

MSG_ID mda__WriteField(void *record, int count, int type, void *address, const DDF_FIELD *d)
{
  (void)record;
  if (type == DDF_ENDSTRUCT || type == DDF_ENDUNION) {
    mda__EndRepeat(S.stack);
    return 0;
  }
  if (!d) return 0;
  int32_t es = ddf_ElementSize(d);
  if (type == DDF_STRUCT || type == DDF_UNION) {
    if (S.stack.empty() || S.stack.back().desc != d) {
      int32_t n = mda__StructCount(d);
      if (d->flags_b & DDF_FB_VARSIZE) mda__PutValue(std::to_string(n), false);
      if (n < 1 && mda__Outside(d)) mda__PutValue(" ", false);
      S.stack.push_back({d, n < 1 ? 1 : n});
    }
    if (address && type == DDF_UNION) {
      int16_t tag;
      memcpy(&tag, address, 2);
      mda__PutValue(std::to_string(tag), false);
    }
    return 0;
  }
  if (type < DDF_SHORT || type > DDF_COUNT || type == DDF_ENDSTRUCT) return 0;
  if (d->flags_b & DDF_FB_VARSIZE) mda__PutValue(std::to_string(count), false);
  if ((count < 1 || !address) && mda__Outside(d)) {
    mda__PutValue(" ", false);
    return 0;
  }
  if (mda__Outside(d) && !(d->flags_b & DDF_FB_BLOCK)) {
    /* The walk hands an array block's row pointers; the elements follow. */
    const MDA_ARRAY_HEAD *h = (const MDA_ARRAY_HEAD *)((char *)address - sizeof(MDA_ARRAY_HEAD));
    address = (char *)h + h->head_size;
  }
  for (int i = 0; address && i < count; i++) {
    const char *el = (const char *)address + (int64_t)i * es;
    switch (type) {
      case DDF_SHORT: {
        int16_t v;
        memcpy(&v, el, 2);
        mda__PutValue(std::to_string(v), false);
        break;
      }
      case DDF_INT:
      case DDF_LONG:
      case DDF_COUNT: {
        int32_t v;
        memcpy(&v, el, 4);
        mda__PutValue(std::to_string(v), false);
        break;
      }
      case DDF_FLOAT: {
        float v;
        memcpy(&v, el, 4);
        mda__PutValue(mda__FloatText(v, true), false);
        break;
      }
      case DDF_DOUBLE: {
        double v;
        memcpy(&v, el, 8);
        mda__PutValue(mda__FloatText(v, false), false);
        break;
      }
      case DDF_CHAR:
        mda__PutValue(std::to_string((int)(signed char)*el), false);
        break;
      case DDF_FSTRING:
        mda__PutValue(mda__Quote(el, (size_t)es), true);
        break;
      case DDF_VSTRING: {
        const char *text;
        memcpy(&text, el, sizeof text);
        mda__PutValue(text ? mda__Quote(text, SIZE_MAX) : std::string(), true);
        break;
      }
      case DDF_PTR: {
        MDA_PTR p;
        memcpy(&p, el, 4);
        char t[32];
        if (MDA_PTR_IS_NULL(p)) {
          snprintf(t, sizeof t, "%s", kNullToken);
        } else if (MDA_PTR_MODEL(p) != S.model) {
          mda__Warn(MDA_CROSS_MODEL_PTR, S.entity, S.entity, p, p);
          snprintf(t, sizeof t, "%s", kNullToken);
        } else {
          snprintf(t, sizeof t, "%d:%d", MDA_PTR_MODEL(p), (int)MDA_PTR_NUMBER(p));
        }
        mda__PutValue(t, false);
        break;
      }
      default:
        break;
    }
  }
  return 0;
}

int mda__SaveEntity(MDA_PTR ptr)
{
  if (S.selection && !S.selection->count(ptr)) return 0;
  void *rec = nullptr;
  MSG_ID st = mda_LockEntity(0, ptr, &rec);
  if (st) {
    S.status = st;
    return 1;
  }
  const MDA_MODEL *m = mda__Model(MDA_PTR_MODEL(ptr));
  const MDA_ENTITY_HEADER *h = (const MDA_ENTITY_HEADER *)rec;
  const char *name = h->type_index < (uint32_t)m->ddf->nent_names
                         ? m->ddf->ent_names[h->type_index] : "?";
  S.values = 0;
  S.entity = ptr;
  S.column = fprintf(S.fp, "#%ld = %s(", (long)MDA_PTR_NUMBER(ptr), name);
  st = mda_VisitFields(0, rec, mda__WriteField);
  fputs(");\n", S.fp);
  MSG_ID un = mda_UnlockEntity(0, ptr);
  if (st || un) {
    S.status = st ? st : un;
    return 1;
  }
  return 0;
}

/* A failure of the saved file itself: issued, or with MDA_SAVE_QUIET only
** returned, errno saying why. */
static MSG_ID mda__SaveFailed(int flags, MSG_ID id, const char *file, int err)
{
  if (!(flags & MDA_SAVE_QUIET)) mda__Error(id, file);
  errno = err ? err : EIO;
  return id;
}

MSG_ID mda_SaveModel(int flags, const char *file, int unused, int *model)
{
  (void)unused;
  if (flags & MDA_SAVE_NOTHING) return 0;
  if (!file || !model) return mda__Error(MDA_NULL_MEMPTR);
  MDA_MODEL *m = mda__Model(*model);
  if (!m) return mda__Error(MDA_INVALID_MODEL);
  /* By the rule every file of a run is written by: nothing but a regular
  ** file is replaced (not a link, a device, a folder), and never one of
  ** the run's own files nor the model store's.  The open in place asks it
  ** itself. */
  const bool in_place = (flags & MDA_SAVE_IN_PLACE) != 0;
  const bool overwrite = (flags & MDA_SAVE_OVERWRITE) != 0;
  if ((!in_place || !overwrite) && !zvwrite_MayReplace(file, ZVWRITE_NONE, 0, nullptr))
    return mda__SaveFailed(flags, MDA_OPEN_ERR, file, errno);
  struct stat sb;
  if (!overwrite && lstat(file, &sb) == 0) return mda__Error(MDA_FILE_EXISTS);

  /* Written under a temporary name beside the file and renamed over it
  ** when whole, so a failed save leaves the old file as it was; or, with
  ** MDA_SAVE_IN_PLACE, written over the file itself and cut to its new
  ** length (no rename and no cut to zero, which make some file systems
  ** put the file on the disk at once).  Either way only a regular file
  ** is written: the open follows no link and waits for no FIFO, the
  ** descriptor is checked, and a file with other names is given a file
  ** of its own first. */
  std::string tmp = std::string(file) + ".XXXXXX";
  int fd;
  if (in_place) {
    fd = zvwrite_Open(file, ZVWRITE_NONE, ZVWRITE_NO_CUT, nullptr);
  } else {
    fd = mkstemp(tmp.data());
    if (fd >= 0) {
      mode_t mask = umask(0);
      umask(mask);
      fchmod(fd, 0666 & ~mask);
    }
  }
  if (fd < 0) return mda__SaveFailed(flags, MDA_OPEN_ERR, file, errno);
  FILE *fp = fdopen(fd, "w");
  if (!fp) {
    const int err = errno;
    close(fd);
    if (!in_place) unlink(tmp.c_str());
    return mda__SaveFailed(flags, MDA_OPEN_ERR, file, err);
  }
  int previous = mda_GetCurrentModel();
  mda_SetCurrentModel(*model);
  S.fp = fp;
  S.model = *model;
  S.stack.clear();
  S.status = 0;
  fprintf(fp, "BEGIN_MODEL %d %s %d %d\n", *model, m->ddf->name, m->ddf->version,
          m->ddf->release);
  mda_ForEachEntity(0, *model, mda__SaveEntity);
  fprintf(fp, "END_MODEL %d\n", *model);
  if (!S.status && !S.stack.empty())
    S.status = msg_Issue(0, MDA_INTERNAL_ERR, MSG_FATAL, "mda_SaveModel");
  /* The first failure's reason is kept: the calls after it may set errno
  ** anew. */
  errno = 0;
  bool failed = fflush(fp) != 0 || ferror(fp) != 0;
  int err = failed ? errno : 0;
  if (in_place) {
    /* What is left of a longer old text goes; a failed save leaves an
    ** empty file rather than a mixture. */
    off_t end = ftello(fp);
    if (S.status || failed || end < 0) end = 0;
    if (ftruncate(fd, end) != 0 && !failed) {
      failed = true;
      err = errno;
    }
  }
  if (fclose(fp) != 0 && !failed) {
    failed = true;
    err = errno;
  }
  S.fp = nullptr;
  S.stack.clear();
  MSG_ID st = S.status;
  if (!st && failed) st = mda__SaveFailed(flags, MDA_FILE_WRITE_ERR, file, err);
  if (!in_place) {
    if (!st && !zvwrite_MayReplace(file, ZVWRITE_NONE, 0, nullptr))
      st = mda__SaveFailed(flags, MDA_OPEN_ERR, file, errno);
    if (!st && rename(tmp.c_str(), file) != 0)
      st = mda__SaveFailed(flags, MDA_FILE_WRITE_ERR, file, errno);
    if (st) {
      err = errno;
      unlink(tmp.c_str());
      errno = err;
    }
  }
  err = errno;
  mda_SetCurrentModel(previous);
  errno = err;
  return st;
}

/* Adds to the selection every entity of the saved model that ptr reaches
** through pointer fields; a work list instead of recursion, so long chains
** need no deep stack. */
static MSG_ID mda__CollectReached(MDA_PTR start)
{
  std::vector<MDA_PTR> work{start};
  int model = MDA_PTR_MODEL(start);
  while (!work.empty()) {
    MDA_PTR p = work.back();
    work.pop_back();
    void *rec = nullptr;
    MSG_ID st = mda_LockEntity(0, p, &rec);
    if (st) return st;
    struct Ctx {
      std::vector<MDA_PTR> *work;
      int model;
    } ctx{&work, model};
    st = mda__ForEachPtrField(
        rec,
        [](void *c, void *, MDA_PTR *field) -> MSG_ID {
          Ctx *x = (Ctx *)c;
          MDA_PTR q = *field;
          if (!MDA_PTR_IS_NULL(q) && MDA_PTR_MODEL(q) == x->model &&
              mda__LiveSlot(q, nullptr) && S.selection->insert(q).second)
            x->work->push_back(q);
          return 0;
        },
        &ctx);
    MSG_ID un = mda_UnlockEntity(0, p);
    if (st) return st;
    if (un) return un;
  }
  return 0;
}

MSG_ID mda_SaveEntities(int flags, const char *file, int count, const MDA_PTR *ptrs)
{
  if (flags & MDA_SAVE_NOTHING) return 0;
  if (!file || (count > 0 && !ptrs)) return mda__Error(MDA_NULL_MEMPTR);
  if (count < 1) return mda__Error(MDA_INVALID_ARG);
  std::unordered_set<MDA_PTR> selection;
  S.selection = &selection;
  int model = MDA_PTR_MODEL(ptrs[0]);
  MSG_ID st = 0;
  for (int i = 0; i < count && !st; i++) {
    if (MDA_PTR_MODEL(ptrs[i]) != model) continue;
    if (!mda__LiveSlot(ptrs[i], nullptr)) {
      st = mda__Error(MDA_INVALID_PTR);
      break;
    }
    if (selection.insert(ptrs[i]).second) st = mda__CollectReached(ptrs[i]);
  }
  if (!st) st = mda_SaveModel(flags, file, 0, &model);
  S.selection = nullptr;
  return st;
}

/* ---- Reading --------------------------------------------------------------- */

static MSG_ID mda__Bad(const char *what)
{
  if (!R.status) R.status = mda__Error(MDA_SAVED_FILE_BAD, R.file, (int)R.line_no, what);
  return R.status;
}

/* Reads the next line into the buffer; false at the end of the file (or
** after a refused line, with R.status set). */
static bool mda__ReadLine(void)
{
  R.line_start += R.len;
  R.len = R.pos = 0;
  R.line[0] = 0;
  if (!fgets(R.line, MDA_LINE_MAX + 2, R.fp)) return false;
  R.line_no++;
  R.len = strlen(R.line);
  if (R.len == MDA_LINE_MAX + 1 && R.line[R.len - 1] != '\n') {
    mda__Bad("the line is too long");
    return false;
  }
  return true;
}

/* Bytes of the file after the cursor. */
static uint64_t mda__Remaining(void)
{
  uint64_t at = R.line_start + R.pos;
  return at < R.size ? R.size - at : 0;
}

static void mda__SkipBlanks(void)
{
  for (;;) {
    while (R.pos < R.len && (R.line[R.pos] == ' ' || R.line[R.pos] == '\t' ||
                             R.line[R.pos] == '\r' || R.line[R.pos] == '\n'))
      R.pos++;
    if (R.pos < R.len) return;
    if (!mda__ReadLine()) return;
  }
}

/* Steps over the separator before a value and the blanks after it; the
** cursor is then at the value.  Non-zero at the end of the file. */
MSG_ID mda__NextToken(void)
{
  if (R.status) return R.status;
  mda__SkipBlanks();
  if (R.status) return R.status;
  if (R.pos >= R.len) return R.status = mda__Error(MDA_FILE_READ_ERR, R.file);
  if (R.line[R.pos] != ',' && R.line[R.pos] != '(') return mda__Bad("a separator is missing");
  R.pos++;
  mda__SkipBlanks();
  if (R.status) return R.status;
  if (R.pos >= R.len) return R.status = mda__Error(MDA_FILE_READ_ERR, R.file);
  return 0;
}

static bool mda__AtEmpty(void)
{
  return R.line[R.pos] == ',' || R.line[R.pos] == ')';
}

static MSG_ID mda__ReadInt(int64_t lo, int64_t hi, int64_t *out)
{
  const char *s = R.line + R.pos;
  char *end;
  errno = 0;
  long long v = strtoll(s, &end, 10);
  if (end == s || errno == ERANGE || v < lo || v > hi) return mda__Bad("bad integer value");
  R.pos += (size_t)(end - s);
  *out = v;
  return 0;
}

static MSG_ID mda__ReadFloat(double *out)
{
  const char *s = R.line + R.pos;
  char *end;
  double v = strtod(s, &end);
  if (end == s) return mda__Bad("bad floating value");
  R.pos += (size_t)(end - s);
  *out = v;
  return 0;
}

/* A quoted text from the cursor (may run over lines). */
static MSG_ID mda__ReadText(std::string *out)
{
  if (R.line[R.pos] != '"') return mda__Bad("a text does not start with a quote");
  R.pos++;
  out->clear();
  for (;;) {
    if (R.pos >= R.len) {
      if (!mda__ReadLine()) return R.status ? R.status : (R.status = mda__Error(MDA_FILE_READ_ERR, R.file));
      continue;
    }
    char c = R.line[R.pos++];
    if (c == '"') return 0;
    if (c == '\\') {
      if (R.pos >= R.len) continue;
      c = R.line[R.pos++];
      if (c == '\n') continue;   /* the text goes on on the next line */
    }
    *out += c;
  }
}

/* Count of a field kept outside the record, checked against what the rest
** of the file can hold (every element takes two bytes at least). */
static MSG_ID mda__CheckCount(int64_t n)
{
  if (n < 0) return mda__Bad("negative count");
  if ((uint64_t)n > mda__Remaining() / 2 + 1) return mda__Bad("count larger than the file can hold");
  return 0;
}

/* Hangs a zeroed block for n elements on the record at field. */
static MSG_ID mda__Storage(const DDF_FIELD *d, void *field, int32_t n, int32_t es, void **block)
{
  *block = nullptr;
  if (!field) return mda__Bad("field without storage");
  if ((uint64_t)n * (uint64_t)es > UINT32_MAX) return mda__Bad("count too large");
  MSG_ID st;
  if (d->flags_b & DDF_FB_BLOCK) {
    st = mda_AllocMemory(0, R.record, (uint32_t)((uint64_t)n * es), field);
  } else {
    int32_t ext[DDF_MAXDIM];
    int nd;
    ddf_Dimensions(d, nullptr, ext, &nd);
    if (d->type == DDF_FSTRING) nd--;
    int64_t inner = 1;
    for (int i = 1; i < nd; i++) inner *= ext[i];
    if (nd < 1 || inner <= 0 || n % inner) return mda__Bad("count does not fit the array");
    ext[0] = (int32_t)(n / inner);
    st = mda__AllocArrayBlock(0, R.record, es, nd, ext, (void **)field);
  }
  if (st) return R.status = st;
  memcpy(block, field, sizeof *block);
  return 0;
}

static void mda__DropStorage(const DDF_FIELD *d, void *field)
{
  void *block;
  memcpy(&block, field, sizeof block);
  if (block)
    mda_FreeSubMemory((d->flags_b & DDF_FB_BLOCK) ? 0 : MDA_SUBMEM_ARRAY, R.record, block);
  block = nullptr;
  memcpy(field, &block, sizeof block);
}

/* One element of a scalar type at el; the cursor is at its value. */
static MSG_ID mda__ReadElement(int type, char *el, int32_t es)
{
  int64_t v;
  double f = 0.0;
  std::string text;
  switch (type) {
    case DDF_SHORT: {
      if (mda__ReadInt(INT16_MIN, INT16_MAX, &v)) return R.status;
      int16_t h = (int16_t)v;
      memcpy(el, &h, 2);
      return 0;
    }
    case DDF_INT:
    case DDF_LONG:
    case DDF_COUNT: {
      if (mda__ReadInt(INT32_MIN, INT32_MAX, &v)) return R.status;
      int32_t w = (int32_t)v;
      memcpy(el, &w, 4);
      return 0;
    }
    case DDF_CHAR:
      if (mda__ReadInt(-128, 255, &v)) return R.status;
      *el = (char)v;
      return 0;
    case DDF_FLOAT: {
      /* Nine significant digits name one float; through double and
      ** back it is the same float. */
      if (mda__ReadFloat(&f)) return R.status;
      float g = (float)f;
      memcpy(el, &g, 4);
      return 0;
    }
    case DDF_DOUBLE:
      if (mda__ReadFloat(&f)) return R.status;
      memcpy(el, &f, 8);
      return 0;
    case DDF_FSTRING:
      if (mda__ReadText(&text)) return R.status;
      memset(el, 0, (size_t)es);
      memcpy(el, text.data(), std::min(text.size(), (size_t)es));
      return 0;
    case DDF_VSTRING: {
      if (mda__ReadText(&text)) return R.status;
      char *none = nullptr;
      memcpy(el, &none, sizeof none);
      if (!text.empty()) {
        if (text.find('\0') != std::string::npos) return mda__Bad("a text holds a zero byte");
        MSG_ID st = mda_StrDup(0, R.record, text.c_str(), el);
        if (st) return R.status = st;
      }
      return 0;
    }
    case DDF_PTR: {
      MDA_PTR p = MDA_NULL_PTR;
      if (!strncmp(R.line + R.pos, kNullToken, sizeof kNullToken - 1)) {
        R.pos += sizeof kNullToken - 1;
      } else {
        int64_t model, number;
        if (mda__ReadInt(0, MDA_MAX_MODELS, &model)) return R.status;
        if (R.line[R.pos] != ':') return mda__Bad("a pointer lacks its colon");
        R.pos++;
        if (mda__ReadInt(1, 0x07FFFFFF, &number)) return R.status;
        if (model != R.file_model) return mda__Bad("a pointer names another model");
        p = MDA_MAKE_PTR(R.model, (uint32_t)number);
        R.targets.push_back({(uint32_t)number, R.line_no});
      }
      memcpy(el, &p, 4);
      return 0;
    }
    default:
      return 0;
  }
}

/* A union's tag, a short, into address. */
static MSG_ID mda__ReadTag(void *address)
{
  int64_t tag;
  if (mda__NextToken() || mda__ReadInt(INT16_MIN, INT16_MAX, &tag)) return R.status;
  int16_t t = (int16_t)tag;
  memcpy(address, &t, 2);
  return 0;
}

/* The elements of a field kept outside the record: their count (read
** for a variable-size field, else the declared one) and their storage.
** An empty field steps over its empty value (*n below 1, *block null). */
static MSG_ID mda__ReadOutside(const DDF_FIELD *d, void *field, int32_t es, int32_t *n,
                               void **block)
{
  *block = nullptr;
  int64_t want;
  if (d->flags_b & DDF_FB_VARSIZE) {
    if (mda__NextToken() || mda__ReadInt(0, INT32_MAX, &want)) return R.status;
  } else {
    want = ddf_ElementCount(d, field);
  }
  if (mda__CheckCount(want)) return R.status;
  *n = (int32_t)want;
  if (*n < 1) {
    if (mda__NextToken()) return R.status;
    if (!mda__AtEmpty()) return mda__Bad("values where the field is empty");
    return 0;
  }
  if (mda__Storage(d, field, *n, es, block)) return R.status;
  return 0;
}

MSG_ID mda__ReadField(void *record, int count, int type, void *address, const DDF_FIELD *d)
{
  (void)record;
  if (R.status) return R.status;
  if (type == DDF_ENDSTRUCT || type == DDF_ENDUNION) {
    mda__EndRepeat(R.stack);
    return 0;
  }
  if (!d) return 0;
  int32_t es = ddf_ElementSize(d);
  bool outside = mda__Outside(d);
  if (type == DDF_STRUCT || type == DDF_UNION) {
    if (!R.stack.empty() && R.stack.back().desc == d) {
      if (address && type == DDF_UNION) return mda__ReadTag(address);
      return 0;
    }
    int32_t n = count;
    char *first = (char *)address;
    if (outside) {
      void *block;
      if (mda__ReadOutside(d, ddf_ArrayField(), es, &n, &block)) return R.status;
      if (block) first = (char *)block;
    } else {
      n = ddf_ElementCount(d, nullptr);
    }
    R.stack.push_back({d, n < 1 ? 1 : n});
    if (first && n > 0 && type == DDF_UNION) return mda__ReadTag(first);
    return 0;
  }
  if (type < DDF_SHORT || type > DDF_COUNT || type == DDF_ENDSTRUCT) return 0;
  char *base = (char *)address;
  int32_t n = count;
  void *field = nullptr;
  if (outside) {
    field = ddf_ArrayField();
    void *block;
    if (mda__ReadOutside(d, field, es, &n, &block)) return R.status;
    if (!block) return 0;
    base = (char *)block;
    if (!(d->flags_b & DDF_FB_BLOCK)) {
      /* Elements of an array block lie after its row pointers. */
      const MDA_ARRAY_HEAD *h = (const MDA_ARRAY_HEAD *)((char *)block - sizeof(MDA_ARRAY_HEAD));
      base = (char *)h + h->head_size;
    }
  }
  for (int32_t i = 0; i < n; i++) {
    if (mda__NextToken()) return R.status;
    if (i == 0 && outside && mda__AtEmpty()) {
      mda__DropStorage(d, field);
      return 0;
    }
    if (mda__ReadElement(type, base + (int64_t)i * es, es)) return R.status;
  }
  return 0;
}

/* Deletes whatever a failed restore made, so the model is empty again. */
static void mda__EmptyModel(MDA_MODEL *m, int model)
{
  for (int32_t n = 1; n < m->high_water; n++) {
    MDA_SLOT *s = mda__SlotOf(m, (uint32_t)n);
    if (s->flags & (MDA_SLOT_FREE | MDA_SLOT_RESERVED)) continue;
    MDA_PTR p = MDA_MAKE_PTR(model, (uint32_t)n);
    while (MDA_LOCKS(s->flags) > 0 && mda_UnlockEntity(0, p) == 0) {
    }
    mda_DeleteEntity(MDA_DEL_FORCE | MDA_DEL_NO_BACKPTRS, p);
  }
  m->free_head = 0;
  m->high_water = m->high_water > 0 ? 1 : 0;
}

/* Reads the records of the open file into the empty model. */
static MSG_ID mda__ReadRecords(MDA_MODEL *m, int model)
{
  struct Name {
    const char *name;
    DTF dtf;
  };
  std::vector<Name> names;
  for (int i = 0; i < m->ddf->ntypes; i++) names.push_back({m->ddf->ent_names[i], (DTF)m->ddf->typeforms[i]});
  std::sort(names.begin(), names.end(),
            [](const Name &a, const Name &b) { return strcmp(a.name, b.name) < 0; });

  if (!mda__ReadLine()) return R.status ? R.status : (R.status = mda__Error(MDA_FILE_READ_ERR, R.file));
  char dbname[MDA_LINE_MAX + 1];
  int fmodel, version, release;
  if (sscanf(R.line, "BEGIN_MODEL %d %32767s %d %d", &fmodel, dbname, &version, &release) != 4)
    return mda__Bad("the first line is not BEGIN_MODEL");
  if (strcmp(dbname, m->ddf->name))
    return R.status = mda__Error(MDA_INCORRECT_DBNAME, R.file, m->ddf->name, dbname);
  if (version != m->ddf->version)
    return R.status = mda__Error(MDA_INCORRECT_DBVERSION, R.file, m->ddf->version, version);
  if (release > m->ddf->release)
    mda__Warn(MDA_NEWER_DBRELEASE, R.file, m->ddf->release, release);
  else if (release < m->ddf->release)
    mda__Warn(MDA_OLDER_DBRELEASE, R.file, m->ddf->release, release);
  R.file_model = fmodel;

  /* A number may leave a gap of reserved numbers; one far beyond what a
  ** file of this size can describe is refused before it takes memory. */
  const uint64_t max_number = std::min<uint64_t>(0x07FFFFFF, 64 * R.size + 2048);
  int64_t next = 1;
  bool ended = false;
  while (!R.status && mda__ReadLine()) {
    while (R.pos < R.len && (R.line[R.pos] == ' ' || R.line[R.pos] == '\t')) R.pos++;
    if (R.pos >= R.len || R.line[R.pos] != '#') {
      if (!strncmp(R.line + R.pos, "END_MODEL", 9)) ended = true;
      continue;
    }
    if (ended) return mda__Bad("a record after END_MODEL");
    R.pos++;
    int64_t number;
    if (mda__ReadInt(1, (int64_t)max_number, &number)) return R.status;
    while (R.pos < R.len && R.line[R.pos] == ' ') R.pos++;
    if (R.pos >= R.len || R.line[R.pos] != '=') return mda__Bad("a record lacks its '='");
    R.pos++;
    while (R.pos < R.len && R.line[R.pos] == ' ') R.pos++;
    size_t start = R.pos;
    while (R.pos < R.len && !strchr(" \t(\r\n", R.line[R.pos])) R.pos++;
    std::string name(R.line + start, R.pos - start);
    auto it = std::lower_bound(names.begin(), names.end(), name.c_str(),
                               [](const Name &a, const char *b) { return strcmp(a.name, b) < 0; });
    if (it == names.end() || strcmp(it->name, name.c_str()))
      return R.status = mda__Error(MDA_UNKNOWN_NAME, name.c_str(), R.file);
    while (R.pos < R.len && R.line[R.pos] == ' ') R.pos++;
    if (R.pos >= R.len || R.line[R.pos] != '(') return mda__Bad("a record lacks its '('");

    MDA_PTR ptr = MDA_MAKE_PTR(model, (uint32_t)number);
    int cflags = 0;
    MSG_ID st = 0;
    if (number > next) {
      for (int64_t k = next; k < number && !st; k++) {
        MDA_PTR r;
        st = mda_ReservePointer(0, model, &r);
      }
      next = number;
    }
    if (!st && number < next) {
      if (mda__SlotOf(m, (uint32_t)number)->flags != MDA_SLOT_RESERVED)
        return mda__Bad("a record number comes twice");
      cflags = MDA_USE_RESERVED;
    } else if (!st) {
      next++;
    }
    void *rec = nullptr;
    if (!st) st = mda_CreateEntity(cflags, model, it->dtf, &rec, &ptr);
    if (st) return R.status = st;
    if (MDA_PTR_NUMBER(ptr) != number) {
      mda_UnlockEntity(0, ptr);
      return R.status = msg_Issue(0, MDA_INTERNAL_ERR, MSG_FATAL, "mda_RestoreModel");
    }
    R.record = rec;
    R.stack.clear();
    st = mda_VisitFields(0, rec, mda__ReadField);
    if (!st && !R.status) {
      mda__SkipBlanks();
      if (!R.status && (R.pos >= R.len || R.line[R.pos] != ')'))
        mda__Bad(R.pos >= R.len ? "the file ends inside a record" : "a record holds more values than its type");
    }
    if (!R.status && !R.stack.empty())
      R.status = msg_Issue(0, MDA_INTERNAL_ERR, MSG_FATAL, "mda_RestoreModel");
    MSG_ID un = mda_UnlockEntity(0, ptr);
    R.record = nullptr;
    if (!R.status && st) R.status = st;
    if (!R.status && un) R.status = un;
    if (R.status) return R.status;
    R.pos = R.len;   /* the rest of the record's last line is not read */
  }
  if (R.status) return R.status;
  if (!ended) return R.status = mda__Error(MDA_FILE_READ_ERR, R.file);
  for (const auto &t : R.targets)
    if (!mda__LiveSlot(MDA_MAKE_PTR(model, t.first), nullptr)) {
      R.line_no = t.second;
      return mda__Bad("a pointer names an entity the file does not hold");
    }
  return 0;
}

MSG_ID mda_RestoreModel(int flags, const char *file, int unused, int *model)
{
  (void)unused;
  if (flags & MDA_SAVE_NOTHING) return 0;
  if (!file || !model) return mda__Error(MDA_NULL_MEMPTR);
  MDA_MODEL *m = mda__Model(*model);
  if (!m) return mda__Error(MDA_INVALID_MODEL);
  int previous = mda_GetCurrentModel();
  mda_SetCurrentModel(*model);
  MSG_ID st = 0;
  if (m->release_hook) st = m->release_hook(0, *model);
  if (!st && m->entity_count > 0) st = mda__Error(MDA_MODEL_NOT_EMPTY, *model);
  struct stat sb;
  FILE *fp = nullptr;
  if (!st) {
    fp = fopen(file, "r");
    if (!fp || fstat(fileno(fp), &sb) != 0 || !S_ISREG(sb.st_mode)) st = mda__Error(MDA_OPEN_ERR, file);
  }
  char *line = st ? nullptr : (char *)malloc(MDA_LINE_MAX + 2);
  if (!st && !line) st = mda__Error(MDA_MALLOC_ERR);
  if (!st) {
    /* Numbering starts again: every number was free or reserved. */
    mda__EmptyModel(m, *model);
    R = ReadState();
    R.fp = fp;
    R.file = file;
    R.model = *model;
    R.line = line;
    R.line[0] = 0;
    R.size = (uint64_t)sb.st_size;
    st = mda__ReadRecords(m, *model);
    if (!st) st = mda_RebuildBackPtrs(0, *model);
    if (!st && m->lock_hook) st = m->lock_hook(0, *model);
    if (st) mda__EmptyModel(m, *model);
    R = ReadState();
  }
  if (fp) fclose(fp);
  free(line);
  mda_SetCurrentModel(previous);
  return st;
}
