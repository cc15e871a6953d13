/*
** ndf_read_dim.cpp -- the DIMENSION record into one drafting dimension:
** the current dimension defaults set from the record's arrowheads, text
** height and decimals, the element in the store's dimension layout with
** its line angle settled within the file's digits, and the record's own
** text (prefix, value, suffix) applied afterwards.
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

typedef struct ndf__DimKind {
  const char *name;
  int32_t itype;
} ndf__DimKind;

static const ndf__DimKind ndf__DimKinds[8] = {
    {"DIMENSION                 ", 0},    {"Horizontal DIMENSION      ", 1300},
    {"Vertical DIMENSION        ", 1301}, {"Parallel DIMENSION        ", 1302},
    {"Normal DIMENSION          ", 1303}, {"Radius DIMENSION          ", 1305},
    {"Diameter DIMENSION        ", 1306}, {"Angle DIMENSION           ", 1304},
};

int ndf_CountDecimals(const char *text, long length, long kind) {
  long dot = -1, comma = -1;
  for (long i = 0; i < length; i++) {
    if (text[i] == '.') dot = i;
    if (text[i] == ',') comma = i;
  }
  long at = dot >= 0 ? dot : comma;
  long n = at >= 0 ? length - at - 1 : 0;
  if (kind == 7)
    for (char mark : {'!', '\'', '"'})
      if (memchr(text, mark, (size_t)length)) n--;
  return (int)(n < 0 ? 0 : n);
}

int ndf_EditDimensionText(int32_t element, int32_t itype, const std::string &text, long prefix,
                          long suffix, int byte_mode) {
  int width = byte_mode == 1 ? 1 : 2;
  long n = (long)text.size();
  const std::string sep = width == 1 ? std::string(1, '\xFF') : std::string(2, '\xFF');
  std::string s = text.substr(0, (size_t)prefix) + sep +
                  text.substr((size_t)prefix, (size_t)(n - prefix - suffix)) + sep +
                  text.substr((size_t)(n - suffix));
  int32_t out = 0;
  return ZV_buedit((byte_mode * 5 - 5) * 2 + 1, NDF_IN_SPACE, element, itype, (int32_t)s.size(),
                   s.c_str(), &out, 511120) != 0;
}

/* The decoded text and the byte lengths of its prefix and suffix, from
** the encoded text and the encoded lengths of its parts. */
static int ndf__DecodeDimensionText(const std::string &raw, long prefix, long suffix,
                                    std::string *text, int *mode, long *bprefix, long *bsuffix) {
  long n = (long)raw.size();
  if (prefix < 0 || prefix > n) prefix = n;
  if (suffix < 0 || suffix > n - prefix) suffix = 0;
  std::string part;
  int m = 1;
  if (ndf_DecodeText(raw.data(), n, text, mode) || ndf_DecodeText(raw.data(), prefix, &part, &m))
    return 1;
  *bprefix = (long)part.size();
  if (ndf_DecodeText(raw.data(), n - suffix, &part, &m)) return 1;
  *bsuffix = (long)text->size() - (long)part.size();
  if (*bprefix > (long)text->size()) *bprefix = (long)text->size();
  if (*bsuffix < 0 || *bsuffix > (long)text->size() - *bprefix) *bsuffix = 0;
  /* A first part as long as the text is a text without parts: all value. */
  if (*bprefix == (long)text->size() && *bsuffix == 0) *bprefix = 0;
  return 0;
}

/* A field index p of a dimension-defaults block, with `more` words after
** it inside the block: its C index, or -1. */
static int ndf__Field(const int32_t *block, int p, int more) {
  int32_t at = block[p];
  return at >= 1 && at + more <= ZV_DIMS_WORDS ? at - 1 : -1;
}

/* Makes a subpart the store's current one (0 the model level): the
** store's status. */
static int16_t ndf__Select(int32_t subpart) {
  int32_t out = 0;
  return ZV_bucds(1, NDF_IN_SPACE, 1, &subpart, &out, 511100);
}

/* The text of a dimension whose file has no exploded members: a text part
** at the record's text position, of its height and slant, in the
** dimension's colour. */
static int ndf__DimensionText(double x, double y, double height, double slant) {
  ndf_ReaderState &r = ndf_Reader;
  const ndf_PendingDimension &pd = r.dim;
  int32_t e = 0;
  double v[6];
  ndf__Making(1400, "TEXT");
  ZV_scol(NDF_IN_SPACE, pd.words[11]);
  int16_t st = ZV_txt(NDF_IN_SPACE, x, y, pd.mode == 1 ? 0 : 1, (int32_t)pd.text.size(),
                      pd.text.data(), &e);
  ZV_scol(NDF_IN_SPACE, 0);
  if (ndf__Status(st)) return 1;
  if (height > 0 && ZV_gettp1(NDF_IN_SPACE, e, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 0)
    ZV_chgtp1(NDF_IN_SPACE, e, height, v[1], v[2], v[3], 0.0, ndf_RadToDeg(slant));
  r.dim.parts.push_back({e, 1400});
  return 0;
}

int ndf_FinishDimension(void) {
  ndf_ReaderState &r = ndf_Reader;
  ndf_PendingDimension &pd = r.dim;
  pd.open = 0;
  /* Members announced and none given: the record's text is the one part,
  ** as for a dimension without the mark, so it is never an empty block. */
  if (pd.parts.empty() && !pd.text.empty() &&
      ndf__DimensionText(pd.text_x, pd.text_y, pd.height, pd.slant)) {
    ndf__Select(pd.subpart);
    return 1;
  }
  if (!pd.parts.empty() && !pd.text.empty() &&
      std::none_of(pd.parts.begin(), pd.parts.end(), [](const auto &p) { return p.second == 1400; })) {
    /* The writer puts a dimension's text among its members: members
    ** without it end before their text (an ENDEXP moved up). */
    ndf_MessageArgs.ints[0] = (int32_t)pd.line;
    ndf_ReportMessage(NDF_MSG_DIMENSION_NO_TEXT);
    ndf_ReportRecordLine();
  }
  ndf__Making(pd.itype, pd.name.c_str());
  if (ndf__Status(ndf__Select(pd.subpart))) return 1;
  /* The part lists after the text style word: two unused words, five
  ** lists (count, index of the first pointer), the pointers; texts in
  ** list 5, where the writer looks for the text's height, the rest in
  ** list 4, as the drawing input direction files them. */
  const long lists = pd.style_word + 1, first = lists + 12;
  const long words = pd.parts.empty() ? pd.style_word : first - 1 + (long)pd.parts.size();
  if (words > ZV_MAX_ELEMENT_WORDS) {
    for (auto &p : pd.parts) ZV_budel(1, NDF_IN_SPACE, &p.first, 511100);
    pd.parts.clear();
    return ndf__TooLarge(words);
  }
  int32_t *w = ndf__Words();
  std::copy(pd.words.begin(), pd.words.end(), w);
  if (!pd.parts.empty()) {
    long at = first;
    for (int text = 0; text < 2; text++) {
      long n = 0;
      for (const auto &[ptr, itype] : pd.parts)
        if ((itype == 1400) == (text == 1)) w[at - 1 + n++] = ptr;
      const long list = lists + 2 + 2 * (text ? 4 : 3);
      w[list - 1] = (int32_t)n;
      w[list] = n ? (int32_t)at : 0;
      at += n;
    }
    w[3] = (int32_t)lists;
  }
  int32_t dim = 0;
  if (ndf__Status(ZV_buadd(2, NDF_IN_SPACE, pd.itype, w, &dim, 511100))) {
    for (auto &p : pd.parts) ZV_budel(1, NDF_IN_SPACE, &p.first, 511100);
    pd.parts.clear();
    return 1;
  }
  pd.parts.clear();
  ndf__Made(dim);
  r.layer = pd.layer;
  r.show = pd.show;
  if (!pd.own_text) {
    const std::string &text = pd.text;
    long bprefix = pd.bprefix, bsuffix = pd.bsuffix;
    bool standard;
    if (pd.kind == 5) {
      standard = bprefix == 2 && text.compare(0, 2, "R ") == 0;
    } else if (pd.kind == 6) {
      char sign = pd.sign == 0 ? '{' : '\xED';
      standard = bprefix == 2 && text[0] == sign && text[1] == ' ';
    } else {
      standard = bprefix == 0;
    }
    if ((bsuffix != 0 || !standard) &&
        ndf_EditDimensionText(dim, pd.itype, text, bprefix, bsuffix, (int)pd.mode) != 0) {
      ndf_ReportMessage("511020");
      ndf__Where();
    }
  }
  return 0;
}

void ndf_CloseDimension(void) {
  ndf_ReaderState &r = ndf_Reader;
  if (!r.dim.open) return;
  /* The writer ends every dimension's members with ENDEXP: an element
  ** after them, with ENDEXP missing, would have become a part. */
  ndf_MessageArgs.ints[0] = (int32_t)r.dim.line;
  ndf_ReportMessage(NDF_MSG_DIMENSION_UNCLOSED);
  ndf_ReportRecordLine();
  std::vector<int32_t> created;
  created.swap(r.created);
  long layer = r.layer, show = r.show;
  if (ndf_FinishDimension() == 0) ndf_AssignLayer();
  r.created.swap(created);
  r.layer = layer;
  r.show = show;
}

/* The line angle to file of a linear, radius or diameter dimension, given
** as a direction (cos, sin) or, for a radial line, two points one unit
** either side of the centre: settled within the values' digits
** (ndf__SettledAngle).  The writer makes the values of the stored word,
** the centre as the store holds it. */
typedef struct ndf__LineAngle {
  long kind;
  float centre[2];                 /* as the store holds it */
} ndf__LineAngle;

static void ndf__LineAngleWrite(const ndf__AngleForm *f, float a, double v[4]) {
  const ndf__LineAngle *l = (const ndf__LineAngle *)f->ctx;
  const double centre[2] = {l->centre[0], l->centre[1]};
  const int n = ndf_DimensionAngleValues(l->kind, a, centre, v);
  for (int i = 0; i < n; i++) v[i] = ndf_ReadBackReal(v[i], ndf_Settings.precision);
}

static double ndf__LineAngleRead(ndf__AngleForm *f, const double v[4]) {
  return ndf_DimensionAngleOf(((const ndf__LineAngle *)f->ctx)->kind, v);
}

static float ndf__LineAngleWord(const ndf__AngleForm *, double a) {
  return (float)ndf_NormaliseRadians(a, -ndf_Settings.pi, ndf_Settings.pi);
}

static float ndf__SettledLineAngle(long kind, const double values[4], const double centre[2]) {
  const double quarter = ndf_Settings.pi / 2, turn = kind == 3 ? quarter : 0.0;
  const ndf__LineAngle l = {kind, {(float)centre[0], (float)centre[1]}};
  const double x = l.centre[0], y = l.centre[1];
  ndf__AngleForm f = {2, ndf__LineAngleWrite, ndf__LineAngleRead, ndf__LineAngleWord, 1,
                      {0, 0}, {1, 1}, {-turn, -turn - quarter}, &l, 0};
  if (kind == 5 || kind == 6) {
    f = ndf__AngleForm{4, ndf__LineAngleWrite, ndf__LineAngleRead, ndf__LineAngleWord, 1,
                       {x, y, x, y}, {-1, -1, 1, 1}, {0, -quarter, 0, -quarter}, &l, 0};
  }
  return ndf__SettledAngle(&f, values);
}

int ndf_ReadDimension(void) {
  ndf_ReaderState &r = ndf_Reader;
  ndf__Values s;
  ndf__From(&s, NDF_KEYWORD_WIDTH + 1);
  long d[5];
  for (long &v : d)
    if (ndf__Long(&s, &v)) return 1;
  long kind = d[2];
  if (kind == 9 || kind == 10) kind -= 8;
  if (kind == 12) kind = 3;
  if (kind < 0 || kind > 7) {
    if (kind != 999) {
      ndf_MessageArgs.ints[0] = (int32_t)kind;
      ndf_ReportMessage("511005");
      ndf__Where();
    }
    /* The record and its attribute line are read past. */
    if (ndf_FindRecord("ENDDIM") || ndf__Line()) return 1;
    r.status = 0;
    return 0;
  }
  const ndf__DimKind &k = ndf__DimKinds[kind];
  ndf__Making(k.itype, k.name);
  double t[4] = {0, 0, 0, 0}, p[4], l4[3] = {0, 0, 0};
  if (ndf__ContReals(d[4] != 0 ? 4 : 3, t) || ndf__ContReals(4, p) ||
      ndf__ContReals(kind == 5 || kind == 6 ? 3 : 2, l4))
    return 1;
  const double pi = ndf_Settings.pi;
  double angle;
  if (kind <= 6) {
    angle = ndf_NormaliseRadians(ndf_DimensionAngleOf(kind, kind <= 4 ? l4 : p), -pi, pi);
    /* The word the store keeps, settled within the file's digits. */
    const double centre[2] = {(double)(float)l4[0], (double)(float)l4[1]};
    if (kind >= 1) angle = ndf__SettledLineAngle(kind, kind <= 4 ? l4 : p, centre);
  } else {
    angle = ndf_DegToRad(ndf__Direction(p[2] - p[0], p[3] - p[1])) + pi / 2;
    /* Each leg's angle as the store keeps it, settled within the file's
    ** digits (a leg at 180 degrees, read as 3.141593, is -3.141592). */
    ndf__AngleForm form = {
        1,
        [](const ndf__AngleForm *, float w, double v[4]) { v[0] = ndf_ReadBackReal(w, ndf_Settings.precision); },
        [](ndf__AngleForm *, const double v[4]) { return v[0]; },
        [](const ndf__AngleForm *, double v) {
          return (float)ndf_NormaliseRadians(v, -ndf_Settings.pi, ndf_Settings.pi);
        },
        0, {}, {}, {}, nullptr, 0};
    for (int i = 0; i < 2; i++) {
      const double given[4] = {l4[i], 0, 0, 0};
      l4[i] = ndf__SettledAngle(&form, given);
    }
    angle = ndf_NormaliseRadians(angle, -pi, pi);
  }
  if (ndf__Cont()) return 1;
  ndf__From(&s, NDF_KEYWORD_WIDTH + 1);
  long n, prefix, suffix;
  if (ndf__Long(&s, &n) || ndf__Long(&s, &prefix) || ndf__Long(&s, &suffix)) return 1;
  if (n < 0) n = 0;
  std::string raw, text;
  int mode = 1;
  long bprefix = 0, bsuffix = 0;
  if (ndf__TextLines(n, &raw)) return 1;
  if (ndf__DecodeDimensionText(raw, prefix, suffix, &text, &mode, &bprefix, &bsuffix)) {
    r.lost = 1;
    return 1;
  }
  double e[3];
  long ints[4];
  if (ndf__Cont()) return 1;
  ndf__From(&s, NDF_KEYWORD_WIDTH + 1);
  for (double &v : e)
    if (ndf__Real(&s, &v)) return 1;
  for (long &v : ints)
    if (ndf__Long(&s, &v)) return 1;
  if (ndf__Line()) return 1;
  if (strncmp(ndf_CurrentLine, "ENDDIM", 6) != 0) {
    ndf_ReportMessage("511010");
    ndf__Where();
    ndf__Unread();
  }
  if (ndf_ReadAttributeLine()) return 1;
  ZV_scol(NDF_IN_SPACE, 0);
  if (kind == 0) return 0;

  /* The current defaults follow the record. */
  int32_t block[ZV_DIMS_WORDS] = {0}, other[ZV_DIMS_WORDS] = {0};
  int32_t qcode = kind <= 4 ? 511040 : kind <= 6 ? 511060 : 511080;
  int16_t st = ZV_budims(2, block, other, qcode);
  if (st != 0) {
    ndf_MessageArgs.texts[0] = k.name;
    ndf_MessageArgs.ints[0] = st;
    ndf_ReportMessage("511045");
    ndf__Where();
  } else {
    int f0 = ndf__Field(block, 0, 1), f1 = ndf__Field(block, 1, 5), f2 = ndf__Field(block, 2, 2),
        f4 = ndf__Field(block, 4, 0);
    if (f0 >= 0) {
      bool swap = (kind == 5 || kind == 6) && d[0] == 0;
      block[f0] = (int32_t)(swap ? ints[3] : ints[2]);
      block[f0 + 1] = (int32_t)(swap ? ints[2] : ints[3]);
    }
    if (f1 >= 0) {
      for (int i = 0; i < 2; i++) block[f1 + i] = ints[i] == 4 ? 0 : (int32_t)ints[i];
      if (kind <= 4)
        for (int i = 0; i < 2; i++) block[f1 + 2 + i] = ints[i] == 4;
      ndf__PutReal(block, f1 + 6, e[2]);
    }
    if (f2 >= 0) {
      int decimals = ndf_CountDecimals(text.data(), (long)text.size(), kind);
      block[f2 + 1] = decimals;
      if (kind == 7) block[f2 + 2] = decimals;
    }
    if (f4 >= 0) ndf__PutReal(block, f4 + 1, e[0]);
    st = ZV_budims(3, block, other, kind == 7 ? 511090 : 511050);
    if (st != 0) {
      ndf_MessageArgs.texts[0] = k.name;
      ndf_MessageArgs.ints[0] = st;
      ndf_ReportMessage("511055");
      ndf__Where();
    }
  }

  /* Coincident points would make no dimension: one is set off a little. */
  double off = r.unit * 0.01;
  if (kind == 3 && std::fabs(p[0] - p[2]) < 0.001 && std::fabs(p[1] - p[3]) < 0.001) {
    p[0] -= cos(angle) * off;
    p[1] -= sin(angle) * off;
  }
  if ((kind == 5 || kind == 6) && std::hypot(t[0] - l4[0], t[1] - l4[1]) < 0.001) {
    t[0] += cos(angle) * off;
    t[1] += sin(angle) * off;
  }

  /* The stored text: its parts apart when the record has a prefix or
  ** suffix. */
  std::string stored;
  if (d[3] != 0) {
    stored = text;
    if (bprefix != 0 || bsuffix != 0) {
      std::string sep(mode == 1 ? 1 : 2, '\xFF');
      stored = text.substr(0, (size_t)bprefix) + sep +
               text.substr((size_t)bprefix, text.size() - (size_t)(bprefix + bsuffix)) + sep +
               text.substr(text.size() - (size_t)bsuffix);
    }
  }
  long ns = (long)stored.size(), f = 243 + (long)text.size();
  if (144 + (ns + 3) / 4 > f) f = 144 + (ns + 3) / 4;
  if (f > ZV_MAX_ELEMENT_WORDS) return ndf__TooLarge(f);
  int32_t *w = ndf__Words();
  w[0] = 10;
  w[1] = 20;
  w[3] = 40;
  w[4] = 140;
  w[5] = (int32_t)f;
  ndf__PutAttributes(w, 10, 2);
  const long kk = 20;
  w[kk - 1] = d[3] != 0;
  w[kk + 1] = (int32_t)d[4];
  if (kind <= 4) {
    ndf__PutReal(w, kk + 3, t[3]);
    for (int i = 0; i < 4; i++) ndf__PutReal(w, kk + 4 + i, p[i]);
    ndf__PutReal(w, kk + 8, t[2]);
    ndf__PutReal(w, kk + 9, angle);
  } else if (kind <= 6) {
    for (int i = 0; i < 3; i++) ndf__PutReal(w, kk + 5 + i, l4[i]);
    ndf__PutReal(w, kk + 8, t[3]);
    ndf__PutReal(w, kk + 9, t[2]);
    ndf__PutReal(w, kk + 10, angle);
  } else {
    ndf__PutReal(w, kk + 4, t[3]);
    for (int i = 0; i < 4; i++) ndf__PutReal(w, kk + 5 + i, p[i]);
    ndf__PutReal(w, kk + 9, l4[0]);
    ndf__PutReal(w, kk + 10, l4[1]);
    ndf__PutReal(w, kk + 11, t[2]);
  }
  ndf__PutReal(w, 140, t[0]);
  ndf__PutReal(w, 141, t[1]);
  w[141] = mode;
  w[142] = (int32_t)ns;
  ndf__PutText(w, 144, stored.data(), stored.size());
  w[f - 1] = d[0] == 0 ? 2 : 3;
  /* The element waits for its parts: the exploded members that follow
  ** (mark 1), else the text the record carries, so that what the file
  ** says of the text (its height and slant) stays with the dimension. */
  ndf_PendingDimension &pd = r.dim;
  pd.itype = k.itype;
  pd.name = k.name;
  pd.words.assign(w, w + f);
  pd.style_word = f;
  pd.layer = r.layer;
  pd.show = r.show;
  pd.kind = kind;
  pd.own_text = d[3] != 0;
  pd.mode = mode;
  pd.bprefix = bprefix;
  pd.bsuffix = bsuffix;
  pd.sign = d[0];
  pd.text = text;
  pd.text_x = t[0];
  pd.text_y = t[1];
  pd.height = e[0];
  pd.slant = e[2];
  pd.parts.clear();
  int32_t out = 0;
  pd.subpart = 0;
  pd.line = r.record_line;
  if (ndf__Status(ZV_bucds(2, NDF_IN_SPACE, 1, &pd.subpart, &out, 511100)) ||
      ndf__Status(ndf__Select(0)))
    return 1;
  if (r.mark == 1) {
    pd.open = 1;
    return 0;
  }
  return ndf_FinishDimension();
}
