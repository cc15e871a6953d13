/*
** ndf_read_annot.cpp -- NDF annotation records into drafting elements:
** arrows, section arrows, multi-arrows, axis systems, area fills, deltas,
** symbol instances (with their exploded members when the symbol is
** missing), texts, notes and attributes.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/ndf_line.h"
#include "ndf/ndf_text.h"
#include "ndf/ndf_util.h"
#include "ndf/reader/ndf_read_int.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <vector>

/* The attribute block at `a` from the current settings. */
static void ndf__Attributes(int32_t *w, long a) {
  ndf_ReaderState &r = ndf_Reader;
  w[a - 1] = r.linetype_code;
  w[a] = 1;
  w[a + 1] = (int32_t)r.colour;
  ndf__PutText(w, a + 3, ndf_LineStyleNames[r.style >= 0 && r.style < NDF_LINE_STYLES ? r.style : 0], 4);
  w[a + 3] = 2;
  ndf__PutText(w, a + 5, "NP  ", 4);
}

int ndf_ReadArrow(void) {
  double p[4];
  if (ndf__Reals(4, p) || ndf_ReadAttributeLine()) return 1;
  ndf__Making(1500, "ARROW");
  int32_t e = 0;
  if (ndf__Status(ZV_arw(NDF_IN_SPACE, 1, p[0], p[1], p[2], p[3], p[2], p[3], 0, 0, nullptr, &e)))
    return 1;
  ndf__Made(e);
  return 0;
}

int ndf_ReadMultiArrow(void) {
  ndf_ReaderState &r = ndf_Reader;
  ndf__Values s;
  ndf__From(&s, NDF_KEYWORD_WIDTH + 1);
  long n;
  if (ndf__Long(&s, &n)) return 1;
  std::vector<double> v;
  for (long i = 0; i < n; i++) {
    double a[4];
    if (ndf__ContReals(4, a)) return 1;
    v.insert(v.end(), a, a + 4);
  }
  if (ndf_ReadAttributeLine()) return 1;
  ndf__Making(1502, "MULTI-ARROW");
  long count = n < 0 ? 0 : n;
  if (14 + 4 * count > ZV_MAX_ELEMENT_WORDS) return ndf__TooLarge(14 + 4 * count);
  int32_t *w = ndf__Words();
  w[0] = 5;
  w[1] = 13;
  w[5] = 1;
  w[12] = (int32_t)count;
  for (size_t i = 0; i < v.size(); i++) ndf__PutReal(w, 15 + (long)i, v[i]);
  w[6] = (int32_t)r.colour;
  ndf__PutText(w, 8, "SLD ", 4);
  ndf__PutText(w, 10, "NP  ", 4);
  int32_t e = 0;
  if (ndf__Status(ZV_buadd(2, NDF_IN_SPACE, 1502, w, &e, 504010))) return 1;
  ndf__Made(e);
  return 0;
}

int ndf_ReadAxis(void) {
  ndf_ReaderState &r = ndf_Reader;
  ndf__Values s;
  ndf__From(&s, NDF_KEYWORD_WIDTH + 1);
  const char *word;
  size_t n;
  ndf_Scan sc = {s.p, s.end};
  if (ndf_ScanWord(&sc, &word, &n)) return ndf__Broken("a value the record needs is missing");
  s.p = sc.p;
  double a[4], o[2];
  for (double &x : a)
    if (ndf__Real(&s, &x)) return 1;
  if (ndf__ContReals(2, o)) return 1;
  ndf__Making(950, "AXIS");
  double a1 = ndf__SettledDirection(a);
  double a2 = a[2] == 0 && a[3] == 0 ? 0.0 : atan2(a[3], a[2]);
  if (a2 <= a1) a2 += 2 * ndf_Settings.pi;
  if (std::fabs(a2 - ndf_Settings.pi / 2 - a1) > 0.00001) {
    ndf_ReportMessage("502010");
    ndf__Where();
  }
  /* The axis has no attribute line: the block of the current settings
  ** lies apart from its geometry. */
  int32_t *w = ndf__Words();
  w[0] = 12;
  w[1] = 7;
  w[3] = 11;
  ndf__PutReal(w, 7, o[0]);
  ndf__PutReal(w, 8, o[1]);
  ndf__PutReal(w, 9, a1);
  ndf__PutReal(w, 10, r.scale);
  w[10] = 1;
  ndf__Attributes(w, 12);
  int32_t e = 0;
  if (ndf__Status(ZV_buadd(2, NDF_IN_SPACE, 950, w, &e, 502020))) return 1;
  ndf__Made(e);
  ZV_chgax(NDF_IN_SPACE, 0);
  return 0;
}

int ndf_ReadAreafill(void) {
  ndf_ReaderState &r = ndf_Reader;
  char name[8];
  for (int i = 0; i < 8; i++)
    name[i] = NDF_KEYWORD_WIDTH + i < ndf_CurrentLength ? ndf_CurrentLine[NDF_KEYWORD_WIDTH + i] : ' ';
  ndf__Values s;
  ndf__From(&s, NDF_KEYWORD_WIDTH + 9);
  long polygons, q;
  double f[5];
  if (ndf__Long(&s, &polygons) || ndf__Long(&s, &q) || ndf__ContReals(5, f)) return 1;
  std::vector<std::vector<double>> poly;
  for (long j = 0; j < polygons; j++) {
    long c;
    if (ndf__Cont()) return 1;
    ndf__Values cs;
    ndf__From(&cs, NDF_KEYWORD_WIDTH + 1);
    if (ndf__Long(&cs, &c)) return 1;
    std::vector<double> pts;
    for (long i = 0; i < c; i++) {
      double p[2];
      if (ndf__ContReals(2, p)) return 1;
      pts.push_back(p[0]);
      pts.push_back(p[1]);
    }
    /* Only the first 50 are kept; the others are read past. */
    if (j < ZV_FILL_BATCH) poly.push_back(std::move(pts));
  }
  if (ndf_ReadAttributeLine()) return 1;
  ndf__Making(1600, "AREAFILL");
  if (polygons > ZV_FILL_BATCH) {
    ndf_MessageArgs.ints[0] = (int32_t)polygons;
    ndf_MessageArgs.ints[1] = ZV_FILL_BATCH;
    ndf_ReportMessage("503010");
    ndf__Where();
  }
  long stored = (long)poly.size(), total = 24 + stored;
  for (const auto &p : poly) total += 2 + (long)p.size();
  if (total > ZV_MAX_ELEMENT_WORDS) return ndf__TooLarge(total);
  double angle = ndf_DegToRad(f[2]);
  if (memcmp(name, "HATCH ", 6) == 0) angle -= ndf_Settings.pi / 4;
  angle = ndf_NormaliseRadians(angle, -ndf_Settings.pi, ndf_Settings.pi);
  int32_t *w = ndf__Words();
  w[0] = 5;
  w[1] = 23;
  w[3] = 13;
  w[5] = 1;
  ndf__PutText(w, 13, name, 8);
  ndf__PutReal(w, 18, f[0]);
  ndf__PutReal(w, 19, f[1]);
  ndf__PutReal(w, 20, angle);
  ndf__PutReal(w, 21, f[3]);
  ndf__PutReal(w, 22, f[4]);
  w[22] = (int32_t)q;
  w[23] = (int32_t)stored;
  long at = 25 + stored;
  for (long j = 0; j < stored; j++) {
    const std::vector<double> &p = poly[(size_t)j];
    long n = (long)p.size() / 2;
    w[24 + j - 1 + 1] = (int32_t)at;
    w[at - 1] = (int32_t)(2 * n + 1);
    w[at] = (int32_t)n;
    for (size_t i = 0; i < p.size(); i++) ndf__PutReal(w, at + 2 + (long)i, p[i]);
    at += 2 * n + 2;
  }
  w[6] = (int32_t)r.colour;
  int32_t e = 0;
  if (ndf__Status(ZV_buadd(2, NDF_IN_SPACE, 1600, w, &e, 503020))) return 1;
  ndf__Made(e);
  return 0;
}

/* Decodes a text, the model lost when it cannot be decoded (reported). */
static int ndf__Decode(const std::string &raw, std::string *text, int *mode) {
  if (ndf_DecodeText(raw.data(), (long)raw.size(), text, mode) == 0) return 0;
  ndf_Reader.lost = 1;
  return 1;
}

/* `count` characters of the current line from a column, blank-filled;
** a count beyond the line's room is cut (050014). */
static std::string ndf__LineText(long count, int column, const char *what) {
  long room = NDF_LINE_MAX - (column - 1);
  if (count > room) {
    ndf_MessageArgs.texts[0] = what;
    ndf_MessageArgs.ints[0] = (int32_t)room;
    ndf_ReportMessage(NDF_MSG_TEXT_CUT);
    ndf__Where();
    count = room;
  }
  if (count < 0) count = 0;
  long have = ndf_CurrentLength - (column - 1);
  if (have < 0) have = 0;
  if (have > count) have = count;
  std::string s(ndf_CurrentLine + (column - 1), (size_t)have);
  s.resize((size_t)count, ' ');
  return s;
}

int ndf_ReadDelta(void) {
  double p[2];
  if (ndf__Reals(2, p) || ndf__Cont()) return 1;
  ndf__Values s;
  ndf__From(&s, NDF_KEYWORD_WIDTH + 1);
  long count;
  if (ndf__Long(&s, &count)) return 1;
  ndf__Making(1510, "DELTA");
  if (count < 0) {
    ndf_MessageArgs.ints[0] = (int32_t)count;
    ndf_MessageArgs.ints[1] = 0;
    ndf_ReportMessage("508010");
    ndf__Where();
    count = 0;
  }
  std::string raw = ndf__LineText(count, 17, "DELTA"), text;
  int mode = 1;
  if (ndf__Decode(raw, &text, &mode) || ndf_ReadAttributeLine()) return 1;
  long n = (long)text.size();
  if (n > 2 * mode) {
    ndf_MessageArgs.ints[0] = (int32_t)n;
    ndf_MessageArgs.ints[1] = 2 * mode;
    ndf_ReportMessage("508010");
    ndf__Where();
    n = 2 * mode;
  }
  int32_t e = 0;
  if (ndf__Status(ZV_dlt(NDF_IN_SPACE, p[0], p[1], mode - 1, (int32_t)n, text.data(), &e))) return 1;
  ndf__Made(e);
  return 0;
}

/* Whether the current line's keyword field holds one of the keywords. */
static bool ndf__KeywordIn(std::initializer_list<const char *> keywords) {
  for (const char *k : keywords) {
    size_t n = strlen(k), end = (size_t)ndf_CurrentLength < 10 ? (size_t)ndf_CurrentLength : 10;
    if (strncmp(ndf_CurrentLine, k, n) != 0) continue;
    bool blank = true;
    for (size_t i = n; i < end; i++) blank = blank && ndf_CurrentLine[i] == ' ';
    if (blank) return true;
  }
  return false;
}

int ndf_FindRecord(const char *keyword) {
  ndf_ReaderState &r = ndf_Reader;
  size_t n = strlen(keyword);
  const long from = r.record_line;
  const bool group = strcmp(keyword, "ENDEXP") == 0;
  r.passed = 0;
  for (;;) {
    if (ndf__Line()) return 1;
    if (strncmp(ndf_CurrentLine, keyword, n) == 0) return 0;
    if (strncmp(ndf_CurrentLine, "ZVFILENAME", 10) == 0 ||
        ndf__KeywordIn({"FILENAME", "END", "VIEW", "ENDVIEW", "DETAIL", "ENDDET"})) {
      /* The model, view or detail ends first: the group is cut off. */
      ndf_MessageArgs.texts[0] = keyword;
      ndf__Broken("the record's closing line is missing");
      ndf__Unread();
      return 1;
    }
    /* A line of the file's or a model's head, or an ATTRIBUTE among
    ** exploded members (which carry none): a stray line, or the record's
    ** own attribute put where its members are passed over. */
    const bool head = strncmp(ndf_CurrentLine, "ZELVAR", 6) == 0 || strncmp(ndf_CurrentLine, "CATIA", 5) == 0 ||
                      ndf_CurrentLine[0] == '*' || ndf__KeywordIn({"UNIT"});
    if (head || (group && ndf__KeywordIn({"ATTRIBUTE"}))) {
      const std::string word = ndf__Keyword();
      const std::string why = (word == "ATTRIBUTE" ? "an " : "a ") + word + " line among the " +
                              (group ? "exploded members of the SYMBOL" : "lines of the DIMENSION") + " of line " +
                              std::to_string(from) + (group ? ", before their ENDEXP" : ", before its ENDDIM");
      return ndf__Broken(why.c_str());
    }
    if (group && ndf__KeywordIn({"DIMENSION"})) {
      /* The writer puts no dimension inside an exploded group: the group
      ** ended before, its ENDEXP missing.  The dimension is read. */
      ndf_MessageArgs.ints[0] = (int32_t)from;
      ndf_MessageArgs.ints[1] = (int32_t)ndf_Ndf.line;
      ndf_ReportMessage(NDF_MSG_GROUP_UNCLOSED);
      ndf_ReportRecordLine();
      ndf__Unread();
      return 0;
    }
    r.passed += ndf_ElementRecord();
  }
}

/* The records the writer makes of a symbol instance's members: one a
** member, and a member that places a symbol its own members' too (they
** follow it, with no ENDEXP of their own).  -1 when they cannot be
** counted; deeper than the store nests symbols is not followed. */
static long ndf__MemberRecords(int32_t symbol, int depth) {
  if (depth > 32) return -1;
  std::vector<int32_t> members(ZV_QSYM_BATCH);
  long n = 0;
  for (int32_t batch = 1;; batch++) {
    int32_t count = 0;
    int16_t st = ZV_qsym1(NDF_IN_SPACE, symbol, batch, &count, members.data());
    if (st != 0 && st != ZV_ST_MORE) return -1;
    for (int32_t i = 0; i < count && i < ZV_QSYM_BATCH; i++) {
      n++;
      const int32_t itype = ZV_biityp(NDF_IN_SPACE, members[(size_t)i]);
      if (itype != 1060 && itype != 1061) continue;
      const long inner = ndf__MemberRecords(members[(size_t)i], depth + 1);
      if (inner < 0) return -1;
      n += inner;
    }
    if (st != ZV_ST_MORE) return n;
  }
}

/* A symbol's members passed over up to their ENDEXP (the current line)
** against the library's: other element records in the file than the
** symbol's members make (a record swallowed, or one of them lost, with
** the ENDEXP moved) are said, as the library's members are the ones
** filed.  Counted once a symbol and model. */
static void ndf__CompareMembers(int32_t instance, long table, long number) {
  ndf_ReaderState &r = ndf_Reader;
  auto it = r.library.find({table, number});
  if (it == r.library.end()) it = r.library.insert({{table, number}, ndf__MemberRecords(instance, 0)}).first;
  if (it->second < 0 || it->second == r.passed) return;
  ndf_MessageArgs.ints[0] = (int32_t)r.record_line;
  ndf_MessageArgs.ints[1] = (int32_t)(r.passed > INT32_MAX ? INT32_MAX : r.passed);
  ndf_MessageArgs.ints[2] = (int32_t)(it->second > INT32_MAX ? INT32_MAX : it->second);
  ndf_ReportMessage(NDF_MSG_MEMBERS_DIFFER);
  ndf_ReportRecordLine();
}

int ndf_ReadSymbol(void) {
  ndf_ReaderState &r = ndf_Reader;
  ndf__Values s;
  ndf__From(&s, NDF_KEYWORD_WIDTH + 1);
  long table, number, second, third;
  double p[2], d[2], scale;
  if (ndf__Long(&s, &table) || ndf__Long(&s, &number) || ndf__ContReals(2, p) ||
      ndf__ContReals(2, d) || ndf__Cont())
    return 1;
  ndf__From(&s, NDF_KEYWORD_WIDTH + 1);
  if (ndf__Real(&s, &scale) || ndf__Long(&s, &second) || ndf__Long(&s, &third) ||
      ndf_ReadAttributeLine())
    return 1;
  ndf__Making(1060, "SYMBOL");
  double angle = ndf__SettledDirection(d);
  if (table < 0 || table > 255) {
    ndf_MessageArgs.ints[0] = (int32_t)table;
    ndf_MessageArgs.ints[1] = 0;
    ndf_ReportMessage("505010");
    ndf__Where();
    table = 0;
  }
  if (number < 1 || number > 200) {
    ndf_MessageArgs.ints[0] = (int32_t)number;
    ndf_MessageArgs.ints[1] = 1;
    ndf_ReportMessage("505020");
    ndf__Where();
    number = 1;
  }
  if (scale < 0 || scale > 1000) {
    ndf_MessageArgs.reals[0] = scale;
    ndf_MessageArgs.reals[1] = 1.0;
    ndf_ReportMessage("505030");
    ndf__Where();
    scale = 1.0;
  }
  scale *= r.scale;
  int32_t e = 0;
  int16_t failure = 0;
  int16_t st = ZV_sym(NDF_IN_SPACE, (int32_t)table, (int32_t)number, p[0], p[1], angle, scale,
                      (int32_t)third, (int32_t)second, &e);
  bool whole = st == 0;             /* the instance has the library's members */
  if (st == ZV_ST_MORE) {
    int16_t rr = ZV_busymo(1, NDF_IN_SPACE, (int32_t)table, (int32_t)number, 505040);
    whole = rr == 0;
    if (rr == 7 || rr == 8) {
      ndf_MessageArgs.ints[0] = (int32_t)number;
      ndf_MessageArgs.ints[1] = (int32_t)table;
      ndf_ReportMessage("505040");
      if (!ndf_Settings.symbol_transfer) {
        ndf_ReportMessage("505043");
      } else if (r.mark == 2) {
        ndf_ReportMessage("505041");
        ZV_budel(1, NDF_IN_SPACE, &e, 505041);
        e = 0;
      } else {
        ndf_ReportMessage("505042");
      }
      ndf__Where();
    } else if (rr != 0) {
      failure = (int16_t)(rr + 100);
    }
  } else if (st != 0) {
    e = 0;
    failure = st;
  }
  if (e) ndf__Made(e);
  if (r.mark == 2 && e) {
    /* The symbol's own ATTRIBUTE pairs stand before its members. */
    for (;;) {
      if (ndf__Line()) return 1;
      if (strncmp(ndf_CurrentLine, "ATTRIBUTE", 9) != 0) {
        ndf__Unread();
        break;
      }
      r.owner = e;
      if (ndf_ReadAttribute()) return 1;
    }
  }
  if (r.mark == 2) {
    if (ndf_Settings.symbol_transfer && !e) {
      /* The members follow: read as elements in place of a missing symbol. */
      r.group_line = r.record_line;
    } else {
      if (ndf_FindRecord("ENDEXP")) return 1;
      if (whole && e && !r.pending) ndf__CompareMembers(e, table, number);
    }
  }
  if (failure) return ndf__Status(failure);
  return 0;
}

int ndf_ReadAttribute(void) {
  ndf_ReaderState &r = ndf_Reader;
  ndf__Values s;
  ndf__From(&s, NDF_KEYWORD_WIDTH + 1);
  long id, length;
  const long line = ndf_Ndf.line;
  if (ndf__Long(&s, &id) || ndf__Long(&s, &length) || ndf__Cont()) return 1;
  if (!ndf_Settings.attribute_transfer) return 0;
  ndf__Making(1100, "ATTRIBUTE");
  std::string text = ndf__LineText(length, NDF_KEYWORD_WIDTH + 1, "ATTRIBUTE");
  if (!r.owner) return ndf__Status(1001);
  if (r.owner != r.attr_owner) {
    r.attr_owner = r.owner;
    r.attr_numbers.clear();
  }
  if (!r.attr_numbers.insert(id).second) {
    /* The writer gives an element each of its attributes once: a pair
    ** written twice (or moved) gives the element one more. */
    ndf_MessageArgs.ints[0] = (int32_t)id;
    ndf_ReportMessage(NDF_MSG_ATTRIBUTE_TWICE);
    ndf__At(line);
  }
  long n = (long)text.size(), b = 37 + n / 4;
  int32_t *w = ndf__Words();
  w[0] = 10;
  w[3] = 15;
  w[4] = 25;
  w[10] = 1;
  w[15] = (int32_t)id;
  w[26] = 1;
  w[27] = (int32_t)n;
  ndf__PutText(w, 29, text.data(), text.size());
  w[14] = (int32_t)b;
  w[b - 1] = 1;
  w[b] = r.owner;
  int32_t e = 0;
  return ndf__Status(ZV_buadd(2, NDF_IN_SPACE, 1100, w, &e, 700100));
}

/* ---- texts and notes ------------------------------------------------------------------------ */

/* The TEXT record of the current line: *made the text element (0 when
** none was made). */
static int ndf__Text(int32_t *made, bool in_note) {
  ndf_ReaderState &r = ndf_Reader;
  *made = 0;
  double first[4], sizes[4];
  long t[7];
  if (ndf__Reals(4, first) || ndf__Cont()) return 1;
  const long ints_line = ndf_Ndf.line;
  ndf__Values s;
  ndf__From(&s, NDF_KEYWORD_WIDTH + 1);
  for (long &v : t)
    if (ndf__Long(&s, &v)) return 1;
  if (ndf__ContReals(4, sizes)) return 1;
  long length = t[0];
  ndf__Making(1400, "TEXT");
  if (length < 0) {
    ndf_MessageArgs.ints[0] = (int32_t)length;
    ndf_MessageArgs.ints[1] = 0;
    ndf_ReportMessage("510010");
    ndf__Where();
    length = 0;
  }
  if (t[3] > NDF_TEXT_VERTICAL_MAX) {
    /* The writer gives a vertical alignment past the last one as 0: one
    ** filed as given would come back 0 without a word. */
    ndf_MessageArgs.ints[0] = 4;
    ndf_MessageArgs.texts[0] = "TEXT (its vertical alignment)";
    ndf_MessageArgs.ints[1] = (int32_t)t[3];
    ndf_MessageArgs.ints[2] = 0;
    ndf_MessageArgs.ints[3] = NDF_TEXT_VERTICAL_MAX;
    ndf_MessageArgs.ints[4] = 0;
    ndf_ReportMessage(NDF_MSG_FIELD_RANGE);
    ndf__At(ints_line);
    t[3] = 0;
  }
  std::string raw, text;
  int mode = 1;
  if (ndf__TextLines(length, &raw) || ndf__Decode(raw, &text, &mode) || ndf_ReadAttributeLine())
    return 1;
  long n = (long)text.size();
  if (n > 256 * mode) {
    ndf_MessageArgs.ints[0] = (int32_t)n;
    ndf_MessageArgs.ints[1] = 256 * mode;
    ndf_ReportMessage("510010");
    ndf__Where();
    n = 256 * mode;
  }
  /* A note's text angle is written as stored, a text's with its view's;
  ** the store keeps it in single precision, turned into -180..180
  ** degrees, and the word is settled so that the next trip reads it
  ** again (180 degrees read as 3.141593 is filed as -3.141592, which the
  ** writer gives back as it is). */
  const double rotation = r.subpart > 0 && !in_note ? r.rotation : 0.0;
  ndf__AngleForm form = {
      1,
      [](const ndf__AngleForm *f, float w, double v[4]) {
        v[0] = ndf_ReadBackReal((double)w + (double)(float)*(const double *)f->ctx, ndf_Settings.precision);
      },
      [](ndf__AngleForm *, const double v[4]) { return v[0]; },
      [](const ndf__AngleForm *f, double v) {
        const double turned = v - *(const double *)f->ctx;
        return (float)(ndf_NormaliseDegrees(ndf_RadToDeg(turned), -180.0, 180.0) * (std::numbers::pi / 180.0));
      },
      0, {}, {}, {}, &rotation, 0};
  const double given[4] = {first[2], 0, 0, 0};
  const float word = ndf__SettledAngle(&form, given);
  const double angle = (double)word * (180.0 / std::numbers::pi);
  double slant = ndf_RadToDeg(sizes[3]);
  if (slant < -70 || slant > 70) {
    ndf_MessageArgs.reals[0] = slant;
    ndf_MessageArgs.reals[1] = slant < 0 ? -70.0 : 70.0;
    ndf_ReportMessage("510020");
    ndf__Where();
    slant = slant < 0 ? -70.0 : 70.0;
  }
  int16_t st = ZV_stp2((int32_t)t[2], (int32_t)t[3], (int32_t)t[4], (int32_t)t[1]);
  if (st != 0) {
    ndf_MessageArgs.ints[0] = st;
    ndf_ReportMessage("510030");
    ndf__Where();
  }
  int32_t e = 0;
  if (ndf__Status(ZV_txt(NDF_IN_SPACE, first[0], first[1], mode - 1, (int32_t)n, text.data(), &e)))
    return 1;
  st = ZV_chgtp1(NDF_IN_SPACE, e, sizes[0], sizes[1], sizes[2], first[3], angle, slant);
  if (st != 0) {
    ndf_MessageArgs.ints[0] = st;
    ndf_ReportMessage("510030");
    ndf__Where();
  }
  /* Its last two integers are the parameter words the store keeps as
  ** given.  A note's text lends the note its words and goes; the note's
  ** own are the writer's fixed ones. */
  st = !in_note && (t[5] != 0 || t[6] != 0) ? zvacc_SetTextWords(NDF_IN_SPACE, e, (int32_t)t[5], (int32_t)t[6]) : 0;
  ndf__Made(e);
  *made = e;
  return ndf__Status(st);
}

int ndf_ReadText(void) {
  int32_t made;
  return ndf__Text(&made, false);
}

int ndf_ReadNote(void) {
  ndf_ReaderState &r = ndf_Reader;
  ndf__Values s;
  ndf__From(&s, NDF_KEYWORD_WIDTH + 1);
  long arrows, lines, c3, c4;
  if (ndf__Long(&s, &arrows) || ndf__Long(&s, &lines) || ndf__Long(&s, &c3) || ndf__Long(&s, &c4))
    return 1;
  std::vector<double> tips, leaders;
  std::vector<long> sides;
  for (long i = 0; i < arrows; i++) {
    double p[2];
    long side;
    if (ndf__Cont()) return 1;
    ndf__Values a;
    ndf__From(&a, NDF_KEYWORD_WIDTH + 1);
    if (ndf__Real(&a, &p[0]) || ndf__Real(&a, &p[1]) || ndf__Long(&a, &side)) return 1;
    if (i < 20) {
      tips.insert(tips.end(), p, p + 2);
      sides.push_back(side);
    }
  }
  for (long i = 0; i < lines; i++) {
    double l[4];
    if (ndf__ContReals(4, l)) return 1;
    if (i < 20) leaders.insert(leaders.end(), l, l + 4);
  }
  const char *counts[2] = {"509010", "509020"};
  const long given[2] = {arrows, lines};
  for (int k = 0; k < 2; k++)
    if (given[k] > 20 || given[k] < 0) {
      ndf_MessageArgs.ints[0] = (int32_t)given[k];
      ndf_MessageArgs.ints[1] = given[k] < 0 ? 0 : 20;
      ndf_ReportMessage(counts[k]);
      ndf__Where();
    }
  /* The note's text: a TEXT record of its own. */
  if (ndf__Line()) return 1;
  if (strncmp(ndf_CurrentLine, "TEXT      ", 10) != 0) {
    ndf__Broken("a NOTE without its TEXT line");
    ndf__Unread();
    return 1;
  }
  int32_t text = 0;
  if (ndf__Text(&text, true)) return 1;
  /* The leader's ends, told apart by x in the view the leader lies in. */
  long left = -1, right = -1;
  double lx = 0, rx = 0;
  for (size_t i = 0; i < leaders.size(); i += 2) {
    double in[2] = {leaders[i], leaders[i + 1]}, m[2] = {in[0], in[1]};
    if (r.subpart > 0 && ZV_butr2d(2, NDF_IN_SPACE, r.subpart, in, m, 509030) != 0) {
      m[0] = in[0];
      m[1] = in[1];
    }
    if (left < 0 || m[0] < lx) left = (long)i, lx = m[0];
    if (right < 0 || m[0] > rx) right = (long)i, rx = m[0];
  }
  /* One leader upright in the view (the writer clips one to the text's
  ** edge): its ends go in the order written, the knee first on side 1 and
  ** last on side 2, whatever the file's seven digits make of their x. */
  if (leaders.size() == 4 && std::fabs(rx - lx) <= 1e-5 * std::max(1.0, std::fabs(rx))) left = 0, right = 2;
  auto point = [&](long at, double tx, double ty, double *x, double *y) {
    if (at < 0) {
      *x = tx, *y = ty;
    } else {
      *x = leaders[(size_t)at], *y = leaders[(size_t)at + 1];
    }
  };
  if (tips.size() == 2 && c3 == 1 && text) {
    ndf__Making(1500, "ARROW");
    int32_t itype = 0;
    std::vector<int32_t> td(ZV_MAX_ELEMENT_WORDS);
    double q[6];
    if (ndf__Status(ZV_buget(2, NDF_IN_SPACE, text, &itype, td.data(), 50970)) ||
        ndf__Status(ZV_gettp1(NDF_IN_SPACE, text, &q[0], &q[1], &q[2], &q[3], &q[4], &q[5])))
      return 1;
    long t = td[4];
    if (t < 1 || t + 4 > ZV_MAX_ELEMENT_WORDS) return ndf__Status(ZV_ST_REFUSED);
    double tx = ndf__GetReal(td.data(), t), ty = ndf__GetReal(td.data(), t + 1);
    int32_t bytes = td[t + 1], length = td[t + 2];
    if (length < 0 || t + 3 + (length + 3) / 4 > ZV_MAX_ELEMENT_WORDS) return ndf__Status(ZV_ST_REFUSED);
    std::string chars(reinterpret_cast<const char *>(&td[t + 3]), (size_t)length);
    double kx, ky, ex, ey;
    bool side2 = sides[0] == 2;
    point(side2 ? right : left, tips[0], tips[1], &kx, &ky);
    point(side2 ? left : right, kx, ky, &ex, &ey);
    int32_t note = 0;
    if (ndf__Status(ZV_arw(NDF_IN_SPACE, 1, tips[0], tips[1], kx, ky, ex, ey, bytes != 1, length,
                           chars.data(), &note)))
      return 1;
    /* The text stays where the TEXT line put it, not at the leader's end.
    ** A note the store cannot move (a full model) is not made: left at the
    ** leader's end it would be filed other than the file gives it. */
    std::vector<int32_t> nd(ZV_MAX_ELEMENT_WORDS);
    if (ZV_buget(2, NDF_IN_SPACE, note, &itype, nd.data(), 50975) == 0 && nd[4] >= 1 &&
        nd[4] + 1 <= ZV_MAX_ELEMENT_WORDS) {
      int32_t moved = 0;
      ndf__PutReal(nd.data(), nd[4], tx);
      ndf__PutReal(nd.data(), nd[4] + 1, ty);
      const int16_t st = ZV_buadd(2, NDF_IN_SPACE, 1500, nd.data(), &moved, 50976);
      ZV_budel(1, NDF_IN_SPACE, &note, 50977);
      if (ndf__Status(st)) return 1;
      note = moved;
    }
    ZV_chgtp1(NDF_IN_SPACE, note, q[0], q[1], q[2], q[3], ndf_RadToDeg(q[4]), ndf_RadToDeg(q[5]));
    ZV_budel(1, NDF_IN_SPACE, &text, 50980);
    r.created.pop_back();
    ndf__Made(note);
    return 0;
  }
  ndf__Making(1500, "ARROW");
  for (size_t i = 0; i < sides.size(); i++) {
    double kx, ky;
    point(sides[i] == 2 ? right : left, tips[2 * i], tips[2 * i + 1], &kx, &ky);
    int32_t e = 0;
    if (ndf__Status(ZV_arw(NDF_IN_SPACE, 1, tips[2 * i], tips[2 * i + 1], kx, ky, kx, ky, 0, 0,
                           nullptr, &e)))
      return 1;
    ndf__Made(e);
  }
  for (size_t i = 0; i < leaders.size(); i += 4) {
    int32_t e = 0;
    if (ndf__Status(ZV_ln(NDF_IN_SPACE, leaders[i], leaders[i + 1], leaders[i + 2], leaders[i + 3], &e)))
      return 1;
    ndf__Made(e);
  }
  return 0;
}
