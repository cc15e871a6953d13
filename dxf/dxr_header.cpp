/*
** dxr_header.cpp -- the HEADER section: every variable is collected by
** name (the first of a name wins), and at ENDSEC the drawing header
** record is filled field by field from them; the drawing's DXF version
** follows $ACADVER.
*/
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <map>

#include "dxf/dxr_int.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"

namespace {

/* kNone: a value no field takes (an integer outside its group's 16 bits,
** told in the drawing's summary): the field keeps its default. */
enum VarKind { kPoint, kReal, kDate, kInt, kText, kNone };

/* One variable as the file gives it: 32 bytes of value. */
struct HeaderVar {
  VarKind kind;
  int32_t code;         /* its first value group */
  int32_t coords;       /* a point's coordinates read, 2 or 3 */
  union {
    double r[3];
    int32_t i;
    dxf_Decimal d;
    char text[32];
  } v;
};

/* An ordered map: GCC 12 warns, falsely, of an uninitialised rehash state
** in an unordered_map's insertion in the sanitizer build; a few hundred
** names cost no more either way. */
typedef std::map<std::string, HeaderVar> HeaderVars;

/* The walk's context: the variables and the drawing's header block. */
const HeaderVars *g_vars;
txl_DrawingHeaderBlock *g_block;

MSG_ID FillField(void *record, int count, int type, void *address, const DDF_FIELD *desc)
{
  (void)record;
  if (!address || count < 1 || type == DDF_ENDENT) return 0;
  char name[48];
  const char *fname = ddf_FieldName(desc);
  size_t n = strlen(fname);
  if (n >= sizeof name) return 0;
  for (size_t k = 0; k <= n; k++) {
    char c = fname[k];
    name[k] = (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
  }
  if (!dxf__HeaderFieldTaken(name, g_block->version)) return 0;
  auto it = g_vars->find(name);
  if (it == g_vars->end()) {
    if (dxf_In.warnings) dxf__ReadError(0, DXR_NO_VARIABLE, name);
    return 0;
  }
  const HeaderVar &v = it->second;
  if (strcmp(name, "ACADVER") == 0 && v.kind == kText) {
    int32_t version = dxf__VersionOfMark(v.v.text);
    if (version) g_block->version = version;
  }
  /* The value goes in only when it is of the field's kind, and never
  ** beyond the 32 bytes the file's value holds. */
  size_t bytes = (size_t)count * (size_t)ddf_ElementSize(desc);
  bool taken = true;
  if (type == DDF_INT && count == 1 && v.kind == kInt) {
    memcpy(address, &v.v.i, 4);
  } else if (type == DDF_LONG && v.kind == kDate && v.v.d.whole >= 0 && bytes <= 32) {
    char date[32] = {};
    memcpy(date, &v.v.d, sizeof v.v.d);
    memcpy(address, date, bytes);
  } else if (type == DDF_DOUBLE && count == 1 && v.kind == kReal) {
    memcpy(address, &v.v.r[0], 8);
  } else if (type == DDF_DOUBLE && (count == 2 || count == 3) && v.kind == kPoint) {
    memcpy(address, v.v.r, (size_t)count * 8);
  } else if (type == DDF_FSTRING && v.kind == kText && bytes > 0) {
    size_t len = strnlen(v.v.text, sizeof v.v.text);
    if (len > bytes - 1) len = bytes - 1;
    memcpy(address, v.v.text, len);
    ((char *)address)[len] = '\0';
  } else {
    taken = false;
  }
  /* A date no field can hold (a negative day, one past 2^31) is a value
  ** of the file dropped: told in either mode. */
  if (!taken && v.kind != kNone && (dxf_In.warnings || v.kind == kDate))
    dxf__ReadWarning(0, DXR_WRONG_KIND, name, v.code);
  return 0;
}

/* Fill the drawing header record from the variables. */
MSG_ID FillHeader(const HeaderVars &vars)
{
  dxf_InputState &in = dxf_In;
  MDA_MODEL_INFO info;
  txl_DrawingHeaderBlock *hb = nullptr;
  if (mda_GetModelInfo(in.model, &info) == 0) hb = (txl_DrawingHeaderBlock *)info.user_block;
  if (!hb) hb = txl_CurrentDrawingHeader;
  void *rec = nullptr;
  if (!hb || MDA_PTR_IS_NULL(hb->header) || mda_LockEntity(0, hb->header, &rec) != 0) {
    msg_DiscardPending();
    return dxf__ReadError(0, DXR_HEADER_FILL);
  }
  g_vars = &vars;
  g_block = hb;
  MSG_ID st = mda_VisitFields(0, rec, FillField);
  g_vars = nullptr;
  g_block = nullptr;
  MSG_ID un = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, hb->header);
  if (st || un) {
    msg_DiscardPending();
    return dxf__ReadError(0, DXR_HEADER_FILL);
  }
  return 0;
}

/* What the reader itself goes by: the version $ACADVER gives, and which
** records bear handles (every one from version 13; before, entities
** when $HANDLING is 1). */
void KeepVersion(const HeaderVars &vars)
{
  dxf_InputState &in = dxf_In;
  auto v = vars.find("ACADVER");
  if (v != vars.end() && v->second.kind == kText) {
    const char *mark = v->second.v.text;
    in.version = dxf__VersionOfMark(mark);
    /* A later release's mark (AC1014 ...): version 13's rules hold. */
    if (in.version == 0 && strncmp(mark, "AC", 2) == 0 && atoi(mark + 2) > 1012) in.version = 14;
  }
  auto h = vars.find("HANDLING");
  if (in.version >= 13) in.handles_borne = DXR_HANDLES_ALL;
  else if (h != vars.end() && h->second.kind == kInt && h->second.v.i != 0) in.handles_borne = DXR_HANDLES_ENTITIES;
  /* The handle seed bounds the handles to come: the handle map is sized
  ** for them once.  Only a plain hexadecimal number counts; anything else
  ** leaves the bound the file's size gives. */
  auto seed = vars.find("HANDSEED");
  if (seed != vars.end() && seed->second.kind == kText) {
    const char *t = seed->second.v.text;
    while (*t == ' ' || *t == '\t') t++;
    uint64_t n = 0;
    int digits = 0;
    for (; *t && digits < 16; t++, digits++) {
      int d = dxf__HexDigit(*t);
      if (d < 0) break;
      n = n << 4 | (uint64_t)d;
    }
    while (*t == ' ' || *t == '\t') t++;
    if (digits > 0 && *t == '\0') dxf__HandleBound(&in.handles, in.file_bytes, n);
  }
}

/* The value of a variable, by the code of its first value group. */
MSG_ID ReadVariable(const std::string &name, int32_t code, HeaderVar *v)
{
  memset(v, 0, sizeof *v);
  v->code = code;
  switch (code) {
  case 10: {
    v->kind = kPoint;
    v->coords = 2;
    if (dxf__ReadReal(&v->v.r[0])) return DXR_POSTED;
    int32_t c;
    for (;;) {
      if (dxf__ReadCode(&c)) return DXR_POSTED;
      if (c == 20) break;
      /* The next variable, or the section's end, before y: y is 0. */
      if (c == 0 || c == 9) return dxf__PushBackGroup();
      if (dxf__OtherGroup(c)) return DXR_POSTED;
    }
    if (dxf__ReadReal(&v->v.r[1])) return DXR_POSTED;
    if (dxf__ReadCode(&c)) return DXR_POSTED;
    if (c != 30) return dxf__PushBackGroup();
    v->coords = 3;
    return dxf__ReadReal(&v->v.r[2]) ? DXR_POSTED : 0;
  }
  case 40:
    if (dxf__IsDateVariable(name.c_str())) {
      v->kind = kDate;
      return dxf__ReadValue(DXR_DECIMAL, &v->v.d) ? DXR_POSTED : 0;
    }
    v->kind = kReal;
    return dxf__ReadReal(&v->v.r[0]) ? DXR_POSTED : 0;
  case 50:
    v->kind = kReal;
    return dxf__ReadReal(&v->v.r[0]) ? DXR_POSTED : 0;
  case 62:
  case 70:
    v->kind = kInt;
    if (dxf__ReadInt(&v->v.i)) return DXR_POSTED;
    if (dxf_In.wide) v->kind = kNone;
    return 0;
  default:
    /* Kept as its text; a number of another code is still checked as
    ** one, as a value passed over is. */
    v->kind = kText;
    if (dxf__CopyText(v->v.text, sizeof v->v.text, DXR_CTX_B)) return DXR_POSTED;
    return dxf__CheckLine(dxf__CodeKind(code)) ? DXR_POSTED : 0;
  }
}

}  // namespace

MSG_ID dxf__ReadHeaderSection(void)
{
  dxf_InputState &in = dxf_In;
  HeaderVars *vars = new (std::nothrow) HeaderVars;
  if (!vars) return dxf__ReadError(0, DXR_NO_VARIABLE_TABLE);
  MSG_ID st = 0;
  for (;;) {
    int32_t code;
    if (dxf__ReadCode(&code)) {
      st = DXR_POSTED;
      break;
    }
    if (code == 0) {
      if (dxf__NextLine()) st = DXR_POSTED;
      else if (!dxf__WordIs("ENDSEC")) st = dxf__UnexpectedGroup0(0);
      else {
        st = FillHeader(*vars);
        KeepVersion(*vars);
      }
      break;
    }
    if (code != 9) {
      st = dxf__ReadError(0, DXR_HEADER_CODE, in.line);
      break;
    }
    if (dxf__NextLine()) {
      st = DXR_POSTED;
      break;
    }
    const char *w;
    size_t n;
    dxf__LineWord(&w, &n);
    if (n == 0 || w[0] != '$') {
      std::string text(w, n > 64 ? 64 : n);
      st = dxf__ReadError(0, DXR_NOT_VARIABLE, text.c_str(), in.line);
      break;
    }
    w++, n--;
    if (n > 15) {
      dxf__NoteCut(DXR_CTX_B, in.line, 15);
      n = 15;
    }
    std::string name(w, n);
    int32_t vcode;
    if (dxf__ReadCode(&vcode)) {
      st = DXR_POSTED;
      break;
    }
    /* A variable without a value: the next one, or the end, follows. */
    if (vcode == 0 || vcode == 9) {
      if ((st = dxf__PushBackGroup())) break;
      continue;
    }
    HeaderVar v;
    if ((st = ReadVariable(name, vcode, &v))) break;
    try {
      vars->emplace(std::move(name), v);
    } catch (const std::bad_alloc &) {
      st = dxf__ReadError(0, DXR_VARIABLE_ENTRY);
      break;
    }
  }
  delete vars;
  return st;
}
