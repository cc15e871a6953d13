/*
** ndf_write_file.cpp -- the NDF file as a whole: its header lines, one
** model after the other from the translation list (opened for reading,
** written, or taken out again when it ends midway), and the details and
** views of a model and of a parent's overlay members, each walked twice
** through the pointer file (the run's own, under a fresh name).
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/driver/ndf_run.h"
#include "ndf/ndf_line.h"
#include "ndf/ndf_util.h"
#include "ndf/writer/ndf_write_int.h"
#include "platform/tmpfile/zvtmp.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

/* ---- lines of the file's and the blocks' own ---------------------------------------- */

/* A line of plain text. */
static int ndf__TextLine(const std::string &text) {
  ndf_LineStart(&ndf_OutLine);
  ndf__PutText(text.data(), text.size());
  return ndf__End();
}

/* A continuation line of n reals in a fixed precision. */
static int ndf__FixedReals(const char *keyword, int n, const double *v, int precision) {
  ndf__Start(keyword);
  for (int i = 0; i < n; i++) {
    if (i) ndf_PutChar(&ndf_OutLine, ' ');
    ndf__PutRealP(v[i], precision);
  }
  return ndf__End();
}

/* "%5d %-16.16s" after a keyword: a block's number and its name. */
static int ndf__NumberAndName(const char *keyword, long number, const std::string &name) {
  ndf__Start(keyword);
  ndf__PutInt(number);
  ndf__PutText(" ", 1);
  ndf_PutString(&ndf_OutLine, name.data(), name.size(), 16, 1);
  return ndf__End();
}

/* A field of a translation-list line, blank-padded to its width. */
static std::string ndf__Field(const std::string &line, size_t at, size_t width) {
  std::string f = at < line.size() ? line.substr(at, width) : "";
  f.resize(width, ' ');
  return f;
}

static std::string ndf__TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
  return s;
}

/* ---- details and views --------------------------------------------------------------- */

/* Both passes over the current detail or view: 0, or 1 when the model
** ends (reported). */
static int ndf__WalkSubpart(int32_t code) {
  ndf_WriterState &w = ndf_Writer;
  /* The pointer file is the run's own, made under a fresh name for the
  ** model (ndf_WriteViews): emptied here for the detail or view. */
  if (!w.ptr || fflush(w.ptr) != 0 || ftruncate(fileno(w.ptr), 0) != 0 ||
      fseek(w.ptr, 0, SEEK_SET) != 0) {
    ndf_MessageArgs.texts[0] = w.ptr_name;
    ndf_ReportMessage("020006");
    return 1;
  }
  w.pass = 1;
  w.ptr_failed = 0;
  /* The whole element list first: the copies explosion adds to this
  ** detail or view are not elements to walk. */
  std::vector<int32_t> list;
  int32_t cur = 1, next = 0;
  while (ZV_bunext(1, NDF_SPACE, cur, &next, code) == 0 && next) {
    list.push_back(next);
    cur = next;
  }
  int failed = 0;
  for (int32_t p : list) {
    ndf__Push(p, 0);
    if (ndf_WriteElement(w.view, w.container)) {
      failed = 1;
      break;
    }
  }
  errno = 0;
  bool flushed = fflush(w.ptr) == 0 && !ferror(w.ptr);
  if (!failed && !flushed) failed = ndf_FileNotWritten(w.ptr_name, errno);
  FILE *in = failed || fseek(w.ptr, 0, SEEK_SET) != 0 ? nullptr : w.ptr;
  if (!failed && !in) {
    ndf_MessageArgs.texts[0] = w.ptr_name;
    ndf_ReportMessage("020005");
    failed = 1;
  }
  if (in) {
    w.pass = 2;
    long p = 0;
    while (!w.failed && fscanf(in, "%ld", &p) == 1) {
      ndf__Push((int32_t)p, 0);
      ndf_WriteElement(w.view, w.container);
    }
    failed = w.failed;
  }
  w.pass = 1;
  ndf__DeleteCopies();
  return failed;
}

static int ndf__WriteDetail(int i) {
  ndf_WriterState &w = ndf_Writer;
  int32_t detail = w.details[i];
  const int number = w.detail_base + i + 1;
  w.context = "detail " + std::to_string(number);
  ndf__Start("DETAIL");
  ndf__PutInt(number);
  ndf__PutText("    1", 5);
  if (ndf__End()) return 1;
  char name[9] = {0};
  if (ZV_gdtlnm(NDF_SPACE, detail, name) != 0) name[0] = 0;
  w.name.assign(name, strnlen(name, 8));
  w.ref[0] = w.ref[1] = w.ref[2] = 0, w.ref[3] = 1;
  w.scale = 1.0;
  w.container = detail;
  for (float &v : w.view) v = 0;
  int32_t sub = detail, out = 0;
  if (ZV_bucds(1, NDF_SPACE, 1, &sub, &out, 101070) != 0) {
    ndf__Internal(101070);
    return 1;
  }
  ndf_MessageArgs.ints[0] = -detail;
  ndf_ReportMessage("220005");
  if (ndf__WalkSubpart(101080)) return 1;
  w.context = "detail " + std::to_string(number);
  if (ndf__FixedReals("ENDDET", 4, w.ref, 15) || ndf__NumberAndName("", number, w.name)) return 1;
  ndf_MessageArgs.texts[0] = w.name;
  ndf_ReportMessage("220006");
  w.direction[i] = ndf__Direction(w.ref);
  w.known[i] = 1;
  return 0;
}

/* View i of the file from the current subpart: its VIEW lines, both
** passes over its elements, its ENDVIEW lines. */
static int ndf__ViewBody(int i, const char id[2], const float values[4], const float matrix[16],
                         int32_t container) {
  ndf_WriterState &w = ndf_Writer;
  ndf__Start("VIEW");
  ndf__PutInt(i);
  ndf__PutText(" ", 1);
  ndf__PutText(id, 2);
  ndf__PutText("    2    0                 ", 27);
  if (ndf__End()) return 1;
  for (int row = 0; row < 4; row++) {
    const double m[3] = {matrix[3 * row], matrix[3 * row + 1], matrix[3 * row + 2]};
    if (ndf__FixedReals("", 3, m, 14)) return 1;
  }
  const double origin[3] = {values[0], values[1], 0.0};
  const double direction[3] = {cos((double)values[2]), sin((double)values[2]), values[3]};
  const double zeros[4] = {0, 0, 0, 0};
  if (ndf__FixedReals("", 3, origin, 14) || ndf__FixedReals("", 3, direction, 14) ||
      ndf__FixedReals("", 4, zeros, 14))
    return 1;
  w.name.assign(id, 2);
  for (double &v : w.frame) v = 0;
  w.scale = values[3];
  w.container = container;
  memcpy(w.view, values, sizeof w.view);
  if (ndf__WalkSubpart(101130)) return 1;
  w.context = "view " + std::to_string(i);
  if (ndf__NumberAndName("ENDVIEW", i, w.name) || ndf__FixedReals("", 4, w.frame, 14)) return 1;
  ndf_MessageArgs.texts[0] = w.name;
  ndf_ReportMessage("220008");
  return 0;
}

static int ndf__WriteView(int i, int32_t view) {
  ndf_WriterState &w = ndf_Writer;
  w.context = "view " + std::to_string(i);
  int32_t sub = view, out = 0;
  if (ZV_bucds(1, NDF_SPACE, 1, &sub, &out, 101120) != 0) {
    ndf__Internal(101120);
    return 1;
  }
  ndf_MessageArgs.ints[0] = view;
  ndf_ReportMessage("220007");
  char id[2] = {' ', ' '};
  int32_t word = 0;
  float values[4] = {0, 0, 0, 1}, matrix[16];
  if (ZV_buview(1, NDF_SPACE, view, id, &word, values, matrix, 23) != 0) {
    ndf__Internal(23);
    return 1;
  }
  return ndf__ViewBody(i, id, values, matrix, view);
}

/* The model level's own elements (those of no view or detail that no
** other element reaches: ZV_MODEL_LEVEL of the model store) as view i of
** the file after the model's views, untransformed and named "  "; a model
** without views writes them as view 0, which reads back as its principal
** view.  Nothing is written when the model level holds nothing of its
** own; *written says whether the view was. */
static int ndf__WriteModelLevel(int i, int *written) {
  ndf_WriterState &w = ndf_Writer;
  *written = 0;
  w.context = "view " + std::to_string(i);
  int32_t sub = ZV_MODEL_LEVEL, out = 0;
  if (ZV_bucds(1, NDF_SPACE, 1, &sub, &out, 101120) != 0) {
    ndf__Internal(101120);
    return 1;
  }
  int32_t first = 0;
  if (ZV_bunext(1, NDF_SPACE, 1, &first, 101130) != 0) return 0;
  *written = 1;
  ndf_MessageArgs.ints[0] = i + 1;
  ndf_ReportMessage("220007");
  const char id[2] = {' ', ' '};
  const float values[4] = {0, 0, 0, 1};
  float matrix[16] = {0};
  for (int d = 0; d < 4; d++) matrix[5 * d] = 1.0f;
  /* Container 0, the whole model: points map to themselves. */
  return ndf__ViewBody(i, id, values, matrix, 0);
}

/* ---- the model and its overlay members ------------------------------------------------ */

/* The translation-list fields of the model being written. */
static std::string ndf__Drive, ndf__Group, ndf__User, ndf__Model;

/* What a model's drawing is written from: the model itself (member 0),
** and for a parent each overlay member in turn.  The format has no
** overlays: the members' details and views are written as the model's,
** numbered on after those before them, as zvdwg draws them into the one
** drawing. */
typedef struct ndf__Source {
  int32_t member;
  std::string name;
  std::vector<int32_t> details;
  std::vector<double> direction;
  std::vector<char> known;
  int base;                  /* the file's details before this source's */
} ndf__Source;

/* A member left out of the model's file: named with why, and the run
** fails. */
static void ndf__MemberLeftOut(const std::string &member, const char *why) {
  ndf_MessageArgs.texts[0] = member;
  ndf_MessageArgs.texts[1] = ndf__TrimRight(ndf__Model);
  ndf_MessageArgs.texts[2] = why;
  ndf_ReportMessage(NDF_MSG_MEMBER_LEFT_OUT);
  ndf_NoteFailure();
}

/* The model and, when it is a parent, the overlay members that open. */
static void ndf__Sources(std::vector<ndf__Source> *sources) {
  sources->push_back({0, ndf__TrimRight(ndf__Model), {}, {}, {}, 0});
  int32_t count = 0, list[ZV_MAX_OVERLAYS];
  static char names[ZV_MAX_OVERLAYS * 20];
  if (zvacc_ParentQuery(ndf__Drive.c_str(), ndf__Group.c_str(), ndf__User.c_str(),
                        ndf__Model.c_str(), &count, list, names) != 0)
    return;
  int32_t handle = 1;
  if (count > ZV_MAX_OVERLAYS) count = ZV_MAX_OVERLAYS;
  if (count > 0 && zvacc_OverlaySetLookup(NDF_SPACE, 1080, &handle) != 0) count = 0;
  for (int32_t k = 1; k <= count; k++) {
    std::string name = ndf__TrimRight(std::string(names + (size_t)(k - 1) * 20, 20));
    char slot[21] = {0};
    int32_t out[5] = {0, 0, 0, 0, 0};
    int16_t st = zvacc_OpenOverlayMember(NDF_SPACE, handle, k, slot, out);
    if (st == 0) sources->push_back({k, name, {}, {}, {}, 0});
    else ndf__MemberLeftOut(name, st == ZV_ST_TOOLARGE ? "it holds more elements than a model may"
                                                       : "it cannot be opened");
  }
}

/* Makes a source the current model of the space, with its detail list. */
static int ndf__Select(const ndf__Source &s, bool member) {
  ndf_WriterState &w = ndf_Writer;
  int32_t k = s.member;
  if (member && zvacc_SelectOverlayMember(2, NDF_SPACE, &k) != 0) {
    ndf__Internal(100070);
    return 1;
  }
  w.ndetails = (int)s.details.size();
  for (int i = 0; i < w.ndetails; i++) {
    w.details[i] = s.details[(size_t)i];
    w.direction[i] = s.direction[(size_t)i];
    w.known[i] = s.known[(size_t)i];
  }
  w.detail_base = s.base;
  return 0;
}

/* The details of a source: listed, numbered after `*base` and written. */
static int ndf__SourceDetails(ndf__Source *s, bool member, int *base) {
  ndf_WriterState &w = ndf_Writer;
  if (ndf__Select(*s, member)) return 1;
  int32_t count = 0;
  int16_t st = ZV_budrct(3, NDF_SPACE, &count, w.details, 101010);
  if (st == ZV_ST_MORE) count = 0;
  else if (st != 0) {
    ndf__Internal(101010);
    return 1;
  }
  count = count < 0 ? 0 : count > ZV_MAX_DETAILS ? ZV_MAX_DETAILS : count;
  if (*base + count > ZV_MAX_DETAILS) {
    /* The file's model could not take them. */
    ndf__MemberLeftOut(s->name, "the model would hold more details than a model may");
    s->member = -1;
    return 0;
  }
  s->base = w.detail_base = *base;
  *base += count;
  w.ndetails = count;
  for (int i = 0; i < w.ndetails; i++) w.known[i] = 0;
  for (int i = 0; i < w.ndetails; i++)
    if (ndf__WriteDetail(i)) return 1;
  s->details.assign(w.details, w.details + w.ndetails);
  s->direction.assign(w.direction, w.direction + w.ndetails);
  s->known.assign(w.known, w.known + w.ndetails);
  return 0;
}

/* The views of a source, numbered on from *n. */
static int ndf__SourceViews(const ndf__Source &s, bool member, int *n) {
  if (ndf__Select(s, member)) return 1;
  int32_t views[ZV_MAX_VIEWS], count = 0;
  if (ZV_budrct(1, NDF_SPACE, &count, views, 101110) != 0) {
    ndf__Internal(101110);
    return 1;
  }
  if (count > ZV_MAX_VIEWS) count = ZV_MAX_VIEWS;
  for (int i = 0; i < count; i++)
    if (ndf__WriteView((*n)++, views[i])) return 1;
  return 0;
}

/* All details of the model and its members first (the reader starts the
** details it finds before the first view), then all views, then the
** model levels' own elements. */
static int ndf__WriteSubparts(void) {
  std::vector<ndf__Source> sources;
  ndf__Sources(&sources);
  const bool parent = sources.size() > 1;
  int base = 0, n = 0, rc = 0;
  for (ndf__Source &s : sources)
    if (s.member >= 0 && (rc = ndf__SourceDetails(&s, parent, &base)) != 0) break;
  for (const ndf__Source &s : sources)
    if (!rc && s.member >= 0) rc = ndf__SourceViews(s, parent, &n);
  for (const ndf__Source &s : sources) {
    if (rc || s.member < 0) continue;
    int written = 0;
    rc = ndf__Select(s, parent) || ndf__WriteModelLevel(n, &written);
    n += written;
  }
  int32_t k = 0;
  if (parent) zvacc_SelectOverlayMember(2, NDF_SPACE, &k);
  return rc;
}

int ndf_WriteViews(void) {
  ndf_WriterState &w = ndf_Writer;
  /* The pointer file of the model, under a fresh name beside the list in
  ** the journal folder (made exclusively, so it is never a file that was
  ** there: a link, another run's file, a stored model), removed after the
  ** model; a killed run's is removed by the next run that uses the
  ** folder.  Not made, each detail and view says so (020006). */
  char *made = nullptr;
  int fd = zvtmp_CreateBeside((ndf_Run.journal + "ptrfile").c_str(), &made);
  w.ptr_name = made ? made : ndf_Run.journal + "ptrfile";
  free(made);
  if (w.ptr) fclose(w.ptr);
  w.ptr = fd >= 0 ? fdopen(fd, "w+") : nullptr;
  if (fd >= 0 && !w.ptr) close(fd);
  int r = ndf__WriteSubparts();
  if (w.ptr) fclose(w.ptr);
  w.ptr = nullptr;
  ndf__DeleteCopies();
  if (fd >= 0) {
    unlink(w.ptr_name.c_str());
    zvtmp_Forget(w.ptr_name.c_str());
  }
  w.context.clear();
  return r;
}

/* ---- models ---------------------------------------------------------------------------- */

/* Takes the file back to a model's first line. */
static void ndf__TakeBack(long offset, long line) {
  FILE *f = ndf_Ndf.fp;
  errno = 0;
  if (fflush(f) != 0 || ftruncate(fileno(f), offset) != 0 || fseek(f, offset, SEEK_SET) != 0) {
    ndf_WriteFailed(errno);
    ndf_Writer.failed = 1;
    return;
  }
  ndf_Ndf.line = line;
}

/* The elements of the open model, sets and attributes aside (they go
** with other elements). */
static long ndf__Elements(void) {
  int32_t whole = 0, out = 0, cur = 1, next = 0;
  if (ZV_bucds(1, NDF_SPACE, 1, &whole, &out, 101070) != 0) return 0;
  long n = 0;
  while (ZV_bunext(1, NDF_SPACE, cur, &next, 101080) == 0 && next) {
    int16_t t = ZV_biityp(NDF_SPACE, next);
    n += t != 1000 && t != 1100;
    cur = next;
  }
  return n;
}

/* The header lines and the details and views of an open model: 0, 1 when
** the model ends midway, 2 when none of the elements it holds reached the
** file (said). */
static int ndf__WriteModelBody(const std::string &model) {
  char text[73] = {0};
  if (ZV_budtxt(1, NDF_SPACE, text, 100050) != 0) text[0] = 0;
  text[72] = 0;
  char filename[80];
  if (model.size() > 16 && model[16] == '$')
    snprintf(filename, sizeof filename, "%16.16s%54.54s", model.c_str(), text);
  else
    snprintf(filename, sizeof filename, "%20.20s%50.50s", model.c_str(), text);
  ndf_UpperCase(filename);
  if (ndf__TextLine(std::string("FILENAME  ") + filename)) return 1;
  /* The store's description may be longer than the line's field. */
  const size_t field = model.size() > 16 && model[16] == '$' ? 54 : 50;
  size_t length = strlen(text);
  while (length > 0 && text[length - 1] == ' ') length--;
  if (length > field) {
    ndf_MessageArgs.texts[0] = model.substr(0, model.find_last_not_of(' ') + 1);
    ndf_MessageArgs.ints[0] = (int32_t)field;
    ndf_ReportMessage(NDF_MSG_DESCRIPTION_CUT);
    ndf_MessageArgs.texts[0] = ndf_Ndf.name;
    ndf_MessageArgs.ints[0] = (int32_t)ndf_Ndf.line;
    ndf_ReportMessage(NDF_MSG_NDF_LINE);
  }
  if (ndf__TextLine("ZVFILENAME" + model.substr(0, 20))) return 1;
  int32_t env[ZV_ENV_WORDS] = {0};
  if (ZV_buenvr(1, NDF_SPACE, env, 100060) != 0) {
    ndf__Internal(100060);
    return 1;
  }
  float units;
  memcpy(&units, &env[0], 4);
  ndf_Writer.unit = (double)units / 25.4;
  ndf_Writer.context = "the UNIT line";
  const double unit[1] = {ndf_Writer.unit};
  if (ndf__Reals("UNIT", 1, unit)) return 1;
  ndf_Writer.handled = 0;
  if (ndf_WriteViews()) return 1;
  /* A model holding elements of which the file got none (of its own, of
  ** its overlay members') is not written, whatever the lines say. */
  long held = ndf__Elements();
  if (ndf_Writer.handled == 0 && held > 0) {
    ndf_MessageArgs.texts[0] = ndf__TrimRight(model);
    ndf_MessageArgs.ints[0] = (int32_t)held;
    ndf_ReportMessage(NDF_MSG_NOTHING_WRITTEN);
    ndf_NoteFailure();
    return 2;
  }
  return 0;
}

/* One model of the translation list: 1 when it is in the file. */
static int ndf__WriteModel(const std::string &line) {
  ndf_MessageArgs.texts[0] = line.substr(0, 34);
  ndf_ReportMessage("220002");
  std::string drive = ndf__Field(line, 0, 1), group = ndf__Field(line, 2, 4);
  std::string user = ndf__Field(line, 7, 6), model = ndf__Field(line, 14, 20);
  std::string name = ndf__TrimRight(model);
  ndf__Drive = drive, ndf__Group = group, ndf__User = user, ndf__Model = model;
  if (ZV_budriv(1, NDF_SPACE, drive.c_str(), 100030) != 0) {
    ndf_MessageArgs.texts[0] = drive;
    ndf_MessageArgs.texts[1] = name;
    ndf_ReportMessage("020055");
    ndf_NoteFailure();
    return 0;
  }
  if (ndf_Run.login_given &&
      ZV_usrid2(ndf_Run.login_id, ndf_Run.password, group.c_str(), user.c_str()) != 0) {
    ndf_ReportMessage("020041");
    ndf_NoteFailure();
    return 0;
  }
  if (ZV_buopen(2, NDF_SPACE, group.c_str(), user.c_str(), model.c_str(), 100040) != 0) {
    ndf_MessageArgs.texts[0] = name;
    ndf_MessageArgs.texts[1] = ndf__TrimRight(group);
    ndf_MessageArgs.texts[2] = ndf__TrimRight(user);
    ndf_ReportMessage("020050");
    ndf_NoteFailure();
    return 0;
  }
  long offset = ftell(ndf_Ndf.fp), lines = ndf_Ndf.line;
  if (offset < 0) {
    ndf_WriteFailed(errno);
    ndf_Writer.failed = 1;
    return 0;
  }
  /* A model that is not written whole is taken out again: its header
  ** lines alone would read back as an empty model over the stored one. */
  const int rc = ndf__WriteModelBody(model);
  if (rc == 0 || ndf_Writer.failed) return rc == 0;
  ndf__TakeBack(offset, lines);
  if (rc == 2) return 0;
  ndf_MessageArgs.texts[0] = name;
  ndf_ReportMessage(NDF_MSG_MODEL_LEFT_OUT);
  ndf_NoteFailure();
  return 0;
}

/* The next line of the translation list, without its line end. */
static bool ndf__ListLine(FILE *list, std::string *line) {
  line->clear();
  int c;
  while ((c = getc(list)) != EOF && c != '\n') line->push_back((char)c);
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return c != EOF || !line->empty();
}

void ndf_WriteNeutralFile(void) {
  ndf_WriterState &w = ndf_Writer;
  ndf__ResetWriter();
  FILE *list = ndf_Run.list;
  w.context = "the file header";
  if (!list || !ndf_Ndf.fp) {
    ndf_WriteFailed(0);
    ndf_NoteFailure();
    return;
  }
  std::string line;
  if (ndf__TextLine("ZELVAR") || ndf__TextLine("*NDFVER      3.0   ") || fseek(list, 0, SEEK_SET)) {
    ndf_NoteFailure();
    return;
  }
  for (int n = 1; !w.failed && ndf__ListLine(list, &line); n++) {
    char head[32];
    snprintf(head, sizeof head, "*DWGNAM(%3d):  ", n);
    ndf__TextLine(head + ndf__Field(line, 14, 20));
  }
  long written = 0;
  if (!w.failed && fseek(list, 0, SEEK_SET) == 0)
    while (!w.failed && ndf__ListLine(list, &line)) written += ndf__WriteModel(line);
  if (!w.failed && written == 0) {
    /* Nothing but the header lines: the file is not completed, so a file
    ** of that name is kept as it was. */
    ndf_MessageArgs.texts[0] = ndf_Ndf.name;
    ndf_ReportMessage(NDF_MSG_NO_MODEL_WRITTEN);
    ndf_NoteFailure();
    return;
  }
  w.context = "the file end";
  if (!w.failed && ndf__TextLine("END") == 0) {
    ndf_Ndf.complete = 1;
    return;
  }
  ndf_NoteFailure();
}
