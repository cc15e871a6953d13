/*
** mda_edit.cpp -- the field editor of the debug commands: an entity is
** locked for writing and each element of its short, int, long, float,
** double, char, fstring, vstring and ptr fields is shown with a prompt and
** changed by the answer read from standard input.  Pointer changes go
** through the back-pointer operations so that parents follow them.
**
** Answers are untrusted text: every one is converted whole and checked
** against its field before anything is stored.
*/
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda_int.h"

FILE *mda__editInput;

namespace {

/* A pointer field changed by the edit and the value it held before. */
struct PtrChange {
  MDA_PTR *field;
  MDA_PTR before;
};

/* The one edit in progress. */
struct EditState {
  MDA_PTR ptr = MDA_NULL_PTR;
  void *record = nullptr;
  bool done = false;        /* 'd', 'c' or the end of input */
  bool cancelled = false;
  MSG_ID status = 0;        /* first failure of a change */
  std::vector<PtrChange> changes;
};

EditState E;

enum Answer { ANSWER_LINE, ANSWER_REFUSED, ANSWER_END };

}  // namespace

/* Reads one answer line into buf (MDA_DBG_ANSWER_MAX + 1 bytes), without
** its line end.  A longer line, or one with a zero byte, is read to its
** end and refused, so it never becomes several answers. */
static Answer mda__ReadAnswer(char *buf) {
  FILE *in = mda__editInput ? mda__editInput : stdin;
  size_t len = 0;
  bool any = false, zero = false;
  for (int c; (c = getc(in)) != EOF;) {
    any = true;
    if (c == '\n') break;
    if (c == 0) zero = true;
    if (len < MDA_DBG_ANSWER_MAX + 1) buf[len] = (char)c;
    len++;
  }
  if (!any) return ANSWER_END;
  if (len > MDA_DBG_ANSWER_MAX) {
    fprintf(mda__dump, MDA_DBG_EDIT_LONG, MDA_DBG_ANSWER_MAX);
    return ANSWER_REFUSED;
  }
  if (zero) {
    fputs(MDA_DBG_EDIT_ZERO, mda__dump);
    return ANSWER_REFUSED;
  }
  if (len && buf[len - 1] == '\r') len--;
  buf[len] = 0;
  return ANSWER_LINE;
}

/* The running index of element i of an array field ("[1][2]"). */
static std::string mda__IndexText(const DDF_FIELD *d, void *block, int32_t i) {
  if (!(d->flags_b & DDF_FB_ARRAY)) return "";
  int32_t ext[DDF_MAXDIM];
  int n = 0;
  ddf_Dimensions(d, block, ext, &n);
  if (d->type == DDF_FSTRING) n--;
  int32_t at[DDF_MAXDIM] = {};
  for (int k = n - 1; k >= 0; k--) {
    if (ext[k] > 0) {
      at[k] = i % ext[k];
      i /= ext[k];
    }
  }
  char t[DDF_MAXDIM * 13 + 1];
  size_t len = 0;
  t[0] = 0;
  for (int k = 0; k < n; k++) len += (size_t)snprintf(t + len, sizeof t - len, "[%d]", (int)at[k]);
  return t;
}

/* The type's keyword without the blank some keywords carry. */
static std::string mda__TypeName(int type) {
  const char *kw = ddf_Types[type].keyword;
  return std::string(kw, strcspn(kw, " "));
}

/* Prints the prompt of one element with its current value. */
static void mda__Prompt(int type, const char *name, const std::string &index, const char *el,
                        int32_t es) {
  char t[64];
  std::string value;
  switch (type) {
    case DDF_SHORT: {
      int16_t v;
      memcpy(&v, el, 2);
      value = std::to_string(v);
      break;
    }
    case DDF_INT:
    case DDF_LONG: {
      int32_t v;
      memcpy(&v, el, 4);
      value = std::to_string(v);
      break;
    }
    case DDF_CHAR:
      value = std::to_string((int)(signed char)*el);
      break;
    case DDF_FLOAT: {
      float v;
      memcpy(&v, el, 4);
      snprintf(t, sizeof t, "%.9g", (double)v);
      value = t;
      break;
    }
    case DDF_DOUBLE: {
      double v;
      memcpy(&v, el, 8);
      snprintf(t, sizeof t, "%.17g", v);
      value = t;
      break;
    }
    case DDF_FSTRING:
      value.assign(1, '"').append(el, strnlen(el, (size_t)es)).append(1, '"');
      break;
    case DDF_VSTRING: {
      const char *s;
      memcpy(&s, el, sizeof s);
      if (s)
        value.assign(1, '"').append(s).append(1, '"');
      else
        value = MDA_DBG_EDIT_NULL;
      break;
    }
    case DDF_PTR: {
      MDA_PTR p;
      memcpy(&p, el, 4);
      if (!MDA_PTR_IS_NULL(p)) {
        msg_Fprintf(mda__dump, MDA_DBG_EDIT_PROMPTP, name, index.c_str(), p);
        return;
      }
      value = MDA_DBG_EDIT_NULL;
      break;
    }
  }
  fprintf(mda__dump, MDA_DBG_EDIT_PROMPT, name, index.c_str(), value.c_str());
}

static bool mda__WholeInt(const char *s, int64_t lo, int64_t hi, int64_t *out) {
  char *end;
  errno = 0;
  long long v = strtoll(s, &end, 10);
  if (end == s || errno == ERANGE || v < lo || v > hi || end[strspn(end, " \t")]) return false;
  *out = v;
  return true;
}

static bool mda__WholeDouble(const char *s, bool single, double *out) {
  char *end;
  errno = 0;
  double v = strtod(s, &end);
  if (end == s || end[strspn(end, " \t")]) return false;
  /* Infinities and NaN are no number of the type's range (strtod reads
  ** "inf" and "nan" without setting errno); too large for the type
  ** likewise.  A value too small for it comes in as 0 or a denormal, as
  ** the conversion rounds it. */
  if (!std::isfinite(v)) return false;
  if (single && std::fabs(v) > FLT_MAX) return false;
  *out = v;
  return true;
}

/* A pointer answer: model:number, or a whole 32-bit value (decimal, or
** hexadecimal after the prefix).  Any null pointer comes back as 0. */
static bool mda__ParsePtr(const char *s, MDA_PTR *out) {
  const char *colon = strchr(s, ':');
  uint32_t v;
  if (colon) {
    int64_t model, number;
    std::string m(s, (size_t)(colon - s));
    if (!mda__WholeInt(m.c_str(), 0, 31, &model) ||
        !mda__WholeInt(colon + 1, 0, 0x07FFFFFF, &number))
      return false;
    v = MDA_MAKE_PTR(model, (uint32_t)number);
  } else if (!mda__ParseU32(s, &v)) {
    return false;
  }
  *out = MDA_PTR_IS_NULL(v) ? MDA_NULL_PTR : v;
  return true;
}

/* Stores a pointer answer through the back-pointer operations, keeping
** what it replaced so that a cancel can put it back. */
static void mda__StorePtr(char *el, const char *answer) {
  MDA_PTR p;
  if (!mda__ParsePtr(answer, &p) || (p && !mda_IsValidPtr(p))) {
    fprintf(mda__dump, MDA_DBG_EDIT_NOPTR, answer);
    return;
  }
  MDA_PTR *field = (MDA_PTR *)el;
  MDA_PTR before = *field;
  MSG_ID st = MDA_PTR_IS_NULL(before) ? mda_SetPtrField(E.ptr, p, field)
                                      : mda_ReplacePtrField(E.ptr, p, field);
  if (st) {
    fputs(MDA_DBG_EDIT_FAILED, mda__dump);
    if (!E.status) E.status = st;
    return;
  }
  E.changes.push_back({field, before});
}

/* Converts an answer by the field's type and stores it in the element. */
static void mda__Store(int type, char *el, int32_t es, const char *answer) {
  const char *a = answer + strspn(answer, " \t");
  int64_t v = 0;
  double f = 0;
  bool ok = true;
  switch (type) {
    case DDF_SHORT:
      if ((ok = mda__WholeInt(a, INT16_MIN, INT16_MAX, &v))) {
        int16_t h = (int16_t)v;
        memcpy(el, &h, 2);
      }
      break;
    case DDF_INT:
    case DDF_LONG:
      if ((ok = mda__WholeInt(a, INT32_MIN, INT32_MAX, &v))) {
        int32_t w = (int32_t)v;
        memcpy(el, &w, 4);
      }
      break;
    case DDF_CHAR:
      if ((ok = mda__WholeInt(a, -128, 255, &v))) *el = (char)v;
      break;
    case DDF_FLOAT:
      if ((ok = mda__WholeDouble(a, true, &f))) {
        float g = (float)f;
        memcpy(el, &g, 4);
      }
      break;
    case DDF_DOUBLE:
      if ((ok = mda__WholeDouble(a, false, &f))) memcpy(el, &f, 8);
      break;
    case DDF_FSTRING: {
      if (es < 1) return;
      size_t len = strlen(answer);
      if (len > (size_t)es - 1) {
        len = (size_t)es - 1;
        fprintf(mda__dump, MDA_DBG_EDIT_CUT, (int)len);
      }
      memset(el, 0, (size_t)es);
      memcpy(el, answer, len);
      return;
    }
    case DDF_VSTRING: {
      char *old;
      memcpy(&old, el, sizeof old);
      if (old) mda_FreeSubMemory(0, E.record, old);
      old = nullptr;
      memcpy(el, &old, sizeof old);
      MSG_ID st = mda_StrDup(0, E.record, answer, el);
      if (st) {
        fputs(MDA_DBG_EDIT_FAILED, mda__dump);
        if (!E.status) E.status = st;
      }
      return;
    }
    case DDF_PTR:
      mda__StorePtr(el, a);
      return;
  }
  if (!ok) fprintf(mda__dump, MDA_DBG_EDIT_BADNUM, answer, mda__TypeName(type).c_str());
}

/* The field visitor of the edit. */
static MSG_ID mda__EditField(void *record, int count, int type, void *address,
                             const DDF_FIELD *d) {
  (void)record;
  if (E.done) return MDA_WALK_STOPPED;
  if (!d || !address || count < 1 || type < DDF_SHORT || type > DDF_PTR) return 0;
  bool outside = (d->flags_b & DDF_FB_ARRAY) && !(d->flags_b & DDF_FB_INLINE);
  char *base = outside ? ddf_FirstElement(d, address) : (char *)address;
  int32_t es = ddf_ElementSize(d);
  const char *name = ddf_FieldName(d);
  static char answer[MDA_DBG_ANSWER_MAX + 1];
  for (int32_t i = 0; i < count && !E.done; i++) {
    char *el = base + (int64_t)i * es;
    mda__Prompt(type, name, mda__IndexText(d, outside ? address : nullptr, i), el, es);
    Answer got = mda__ReadAnswer(answer);
    if (got == ANSWER_END) E.done = true;
    if (got != ANSWER_LINE) continue;
    const char *a = answer + strspn(answer, " \t");
    if (!*a) continue;
    if (*a == 'c') E.done = E.cancelled = true;
    else if (*a == 'd') E.done = true;
    else if (*a == 'n') break;
    else mda__Store(type, el, es, answer);
  }
  return E.done ? MDA_WALK_STOPPED : 0;
}

MSG_ID mda_dbgEditEntity(int flags, MDA_PTR ptr) {
  (void)flags;
  if (MDA_PTR_IS_NULL(ptr)) return 0;
  MDA_MODEL *m = mda__Model(MDA_PTR_MODEL(ptr));
  if (!m || !m->in_use) return mda__Dump(MDA_INVALID_MODEL);
  if (!mda__LiveSlot(ptr, nullptr)) {
    msg_Fprintf(mda__dump, MDA_DBG_NOENTITY, ptr, ptr);
    return 0;
  }
  fputs(MDA_DBG_EDIT_HELP, mda__dump);
  void *rec;
  MSG_ID st = mda_LockEntity(MDA_LOCK_WRITE, ptr, &rec);
  if (st) return st;
  mda__PrintEntityHead(ptr, rec);
  E = EditState();
  E.ptr = ptr;
  E.record = rec;
  st = mda_VisitFields(0, rec, mda__EditField);
  if (st == MDA_WALK_STOPPED) st = 0;
  if (!st) st = E.status;
  MSG_ID un;
  if (E.cancelled) {
    /* The record comes back as it was stored; so must the parents. */
    for (auto c = E.changes.rbegin(); c != E.changes.rend(); ++c) {
      MSG_ID back = mda_ReplacePtrField(ptr, c->before, c->field);
      if (back && !st) st = back;
    }
    fputs(MDA_DBG_EDIT_CANCEL, mda__dump);
    un = mda_UnlockEntity(MDA_UNLOCK_RELEASE, ptr);
    MDA_SLOT *s = mda__LiveSlot(ptr, nullptr);
    if (s && (s->flags & MDA_SLOT_LOCKED)) msg_Fprintf(mda__dump, MDA_DBG_EDIT_SHARED, ptr);
  } else {
    un = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ptr);
  }
  E = EditState();
  MSG_ID pa = mda__PrintParents(ptr);
  return st ? st : un ? un : pa;
}
