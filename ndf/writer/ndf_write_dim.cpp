/*
** ndf_write_dim.cpp -- DIMENSION records: the deferral to the second pass
** through the pointer file, the linear, angular and radial dimensions with
** their text, text parameters and end conditions, the special dimensions
** written as their exploded members, and the splitting of dimension texts.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/driver/ndf_run.h"
#include "ndf/ndf_line.h"
#include "ndf/ndf_text.h"
#include "ndf/ndf_util.h"
#include "ndf/writer/ndf_write_int.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

/* ---- the dimension text ---------------------------------------------------------------- */

void ndf_SplitDimensionText(const char *chars, long count, long code_set, std::string *out,
                            long *total, long *first, long *third) {
  *total = *first = *third = 0;
  out->clear();
  int width = code_set == 1 ? 1 : 2;
  /* The separators are taken out of the stored text: the character set
  ** conversion would turn them into other characters. */
  std::string kept;
  long seps = 0, first_end = -1, middle_end = -1;
  for (long i = 0; i + width <= count; i += width) {
    unsigned char c = (unsigned char)chars[i + width - 1];
    if (c == 0xFF) {
      seps++;
      if (seps == 1) first_end = (long)kept.size();
      if (seps == 2) middle_end = (long)kept.size();
      continue;
    }
    kept.append(chars + i, (size_t)width);
  }
  if (first_end < 0) first_end = (long)kept.size();
  auto encoded = [&](long bytes, std::string *s) {
    long n = bytes;
    ndf_EncodeText(s, kept.data(), &n, width);
    return (long)s->size();
  };
  *total = encoded((long)kept.size(), out);
  std::string part;
  *first = encoded(first_end, &part);
  if (seps >= 2) *third = *total - encoded(middle_end, &part);
}

/* ---- shared steps ------------------------------------------------------------------------ */

/* First pass: the dimension's pointer goes to the pointer file and its
** record waits for the second pass.  1 when deferred. */
static int ndf__Deferred(int32_t element) {
  ndf_WriterState &w = ndf_Writer;
  if (w.pass != 1) return 0;
  errno = 0;
  if (!w.ptr || fprintf(w.ptr, "%ld\n", (long)element) < 0) {
    ndf_FileNotWritten(w.ptr_name, w.ptr ? errno : EBADF);
    w.ptr_failed = 1;
  }
  return 1;
}

/* The parts a dimension names in its five lists (word 4). */
typedef struct ndf__DimParts {
  long nlines;            /* dimension lines */
  int32_t line[2];        /* the first two dimension-line elements */
  int32_t ext[2];         /* the first extension element of lists 2 and 3 */
  int32_t text;           /* the first element of list 5 */
} ndf__DimParts;

static void ndf__Parts(ndf__DimParts *p) {
  *p = ndf__DimParts{0, {0, 0}, {0, 0}, 0};
  long d = ndf__Block(4, 12);
  if (!d) return;
  int32_t first[5] = {0, 0, 0, 0, 0}, second = 0;
  long counts[5];
  for (int i = 0; i < 5; i++) {
    counts[i] = ndf__Word(d + 2 + 2 * i);
    long at = ndf__Word(d + 3 + 2 * i);
    if (counts[i] < 1 || at < 1 || at > ZV_MAX_ELEMENT_WORDS) continue;
    first[i] = ndf__Word(at);
    if (i == 0 && counts[i] >= 2) second = ndf__Word(at + 1);
  }
  p->nlines = counts[0] < 0 ? 0 : counts[0];
  p->line[0] = first[0];
  p->line[1] = second;
  p->ext[0] = first[1];
  p->ext[1] = first[2];
  p->text = first[4];
}

/* The first two geometry values of a part (its words from k). */
static int ndf__PartStart(int32_t element, double *a, double *b) {
  if (!element) return 1;
  std::vector<int32_t> words(ZV_MAX_ELEMENT_WORDS);
  int32_t itype = 0;
  if (ndf__Get(element, &itype, words.data(), 301010) != 0) return 1;
  long k = ndf__BlockOf(words.data(), 2, 2);
  if (!k) return 1;
  *a = ndf__RealOf(words.data(), k);
  *b = ndf__RealOf(words.data(), k + 1);
  return 0;
}

/* What the DIMENSION record says besides its geometry. */
typedef struct ndf__DimRecord {
  long kind;
  double third, fourth;   /* line 2's third and fourth values */
  double height, slant;   /* text parameters */
  long ends[4];           /* end conditions */
  int32_t text;           /* its text part, or 0 */
} ndf__DimRecord;

/* The characters a dimension shows: those of its own text block or, when
** that holds none, those of its text part.  A DIMENSION record whose
** header field 4 is 0 gives the text the drawing shows (the measured
** value, with the kind's usual prefix) without putting it in the element:
** the reader files it as the dimension's text part alone, and the record
** must carry it again.  A radius's "R " or a diameter's sign and blank is
** given as the text's first part, which the reader takes for the kind's
** usual prefix.  `words` and `marked` keep the bytes `shown` points to. */
static void ndf__ShownText(const ndf_TextBlock &own, const ndf__DimRecord &r, long flag,
                           std::vector<int32_t> *words, std::string *marked, ndf_TextBlock *shown) {
  *shown = own;
  if (own.count > 0 || !r.text) return;
  words->assign(ZV_MAX_ELEMENT_WORDS, 0);
  int32_t itype = 0;
  ndf_TextBlock part;
  if (ndf__Get(r.text, &itype, words->data(), 301010) != 0 || itype != 1400 ||
      !ndf__TextBlockOf(words->data(), ndf__WordOf(words->data(), 5), &part) || part.count < 1)
    return;
  shown->bytes = part.bytes;
  shown->count = part.count;
  shown->code_set = part.code_set;
  if (r.kind != 5 && r.kind != 6) return;
  const char prefix[2] = {r.kind == 5 ? 'R' : flag ? '\xED' : '{', ' '};
  if (part.count < 2 || memcmp(part.bytes, prefix, 2) != 0) return;
  const std::string sep(part.code_set == 1 ? 1 : 2, '\xFF');
  *marked = std::string(part.bytes, 2) + sep + std::string(part.bytes + 2, (size_t)part.count - 2) + sep;
  shown->bytes = marked->data();
  shown->count = (long)marked->size();
}

/* Text height and slant from the text element (or the dimension itself);
** default height 3.5 units after 040010.  The query's status. */
static int16_t ndf__TextParams(int32_t element, const ndf__DimParts &parts, ndf__DimRecord *r) {
  double v[6];
  int16_t st = ZV_gettp1(NDF_SPACE, parts.text ? parts.text : element, &v[0], &v[1], &v[2],
                         &v[3], &v[4], &v[5]);
  if (st == 0) {
    r->height = v[0];
    r->slant = v[5];
  } else {
    ndf_ReportMessage("040010");
    r->height = 3.5 * ndf_Writer.unit;
    r->slant = 0;
  }
  return st;
}

/* An end-condition query of a part: its two codes, or the defaults after
** 040010.  A part the dimension does not have keeps the defaults. */
static void ndf__Ends(int32_t part, int32_t *first, int32_t *second, const char *log) {
  if (!part) return;
  int32_t a = 0, b = 0;
  int16_t st = ZV_getend(NDF_SPACE, part, &a, &b);
  if (st == 0) {
    *first = a;
    *second = b;
    return;
  }
  ndf_ReportMessage("040010");
  if (log) ndf__Log("%s%d", log, st);
}

/* The record from its header to ENDDIM; `geometry` writes the lines of
** its kind. */
template <typename Geometry>
static int ndf__DimensionRecord(int32_t element, const ndf__DimRecord &r, long k, Geometry geometry) {
  long f = ndf__Block(6, 1);
  long code = f ? ndf__Word(f) : 0, g = ndf__Word(k + 2);
  const long flag = code == 3 || code == 4 ? 1 : 0;
  ndf__Start("DIMENSION");
  ndf__PutInt(flag);
  ndf__PutInt(2);
  ndf__PutInt(r.kind);
  ndf__PutInt(ndf__Word(k));
  ndf__PutInt(g);
  if (ndf__End()) return 1;
  ndf_TextBlock tb;
  ndf__TextBlockOf(ndf_Writer.data, ndf__Word(5), &tb);
  const double line2[4] = {tb.x, tb.y, r.third, r.fourth};
  if (ndf__Reals("", g ? 4 : 3, line2) || geometry()) return 1;
  std::vector<int32_t> words;
  std::string marked, text;
  ndf_TextBlock shown;
  ndf__ShownText(tb, r, flag, &words, &marked, &shown);
  long total = 0, first = 0, third = 0;
  ndf_SplitDimensionText(shown.bytes, shown.count, shown.code_set, &text, &total, &first, &third);
  ndf__Start("");
  ndf__PutInt(total);
  ndf__PutInt(first);
  ndf__PutInt(third);
  if (ndf__End() || ndf__TextLines(text)) return 1;
  ndf__Start("");
  ndf__PutReal(r.height);
  ndf__PutNextReal(0.0);
  ndf__PutNextReal(r.slant);
  ndf__PutText(" ", 1);
  for (long e : r.ends) ndf__PutInt(e);
  if (ndf__End()) return 1;
  ndf_LineStart(&ndf_OutLine);
  ndf__PutText("ENDDIM", 6);
  if (ndf__End()) return 1;
  (void)element;
  return 0;
}

/* The steps of a linear, angular or radial dimension: deferred in the
** first pass; in the second `fill` gives the record's kind, values and end
** conditions from the words at k and the parts, `geometry` writes its
** geometry lines; then the mask and, when g is set, the exploded members. */
template <typename Fill, typename Geometry>
static int ndf__Dimension(int32_t element, int *mask, const float *view, int32_t container,
                          Fill fill, Geometry geometry) {
  *mask = 0;
  if (ndf__Deferred(element)) return ndf_Writer.ptr_failed;
  long k = ndf__Block(2, 12);
  if (!k) {
    ndf__Skip("no dimension block in its words");
    return 1;
  }
  ndf__DimParts parts;
  ndf__Parts(&parts);
  ndf__DimRecord r = {0, 0, 0, 0, 0, {0, 0, 1, 1}, parts.text};
  fill(k, parts, &r);
  if (ndf__DimensionRecord(element, r, k, [&] { return geometry(k); })) return 1;
  *mask = 15;
  if (ndf__Word(k + 2) != 0 && ndf__MayExplode() && ndf_ExplodeElement(element, container, view) == 0) {
    ndf_Writer.explode = 1;
    ndf_Writer.mark = 1;
  }
  return 0;
}

/* Four reals from k + i, then two from k + j. */
static int ndf__FourAndTwo(long k, long i, long j) {
  const double four[4] = {ndf__Real(k + i), ndf__Real(k + i + 1), ndf__Real(k + i + 2), ndf__Real(k + i + 3)};
  const double two[2] = {ndf__Real(k + j), ndf__Real(k + j + 1)};
  return ndf__Reals("", 4, four) || ndf__Reals("", 2, two);
}

/* ---- the four writers ----------------------------------------------------------------- */

int ndf_WriteLinearDimension(int32_t element, int32_t itype, int *mask, const float *view,
                             int32_t container) {
  double dir[4] = {0, 0, 0, 0};
  auto fill = [&](long k, const ndf__DimParts &parts, ndf__DimRecord *r) {
    r->third = ndf__Real(k + 8);
    r->fourth = ndf__Real(k + 3);
    /* The kind is the item type's and line 4 the direction the angle word
    ** keeps, which is what the reader takes line 4 for: a point of the
    ** dimension line there (its first one not on x = 0 made a horizontal
    ** dimension parallel) would not come back as the dimension it was. */
    r->kind = itype - 1299;
    ndf_DimensionAngleValues(r->kind, (float)ndf__Real(k + 9), nullptr, dir);
    ndf__Log("Return code: %d", ndf__TextParams(element, parts, r));
    int32_t e[4] = {0, 0, 1, 1}, unused = 0;
    if (itype != 1303) {
      ndf__Ends(parts.ext[0], &e[0], &unused, "Return code (2) : ");
      ndf__Ends(parts.ext[1], &e[1], &unused, "Return code (3) : ");
    }
    ndf__Ends(parts.line[0], &e[2], &e[3], "Return code (4) : ");
    if (parts.nlines == 2) ndf__Ends(parts.line[1], &unused, &e[3], "Return code (5) : ");
    for (int i = 0; i < 4; i++) r->ends[i] = e[i];
  };
  return ndf__Dimension(element, mask, view, container, fill, [&](long k) {
    const double points[4] = {ndf__Real(k + 4), ndf__Real(k + 5), ndf__Real(k + 6), ndf__Real(k + 7)};
    return ndf__Reals("", 4, points) || ndf__Reals("", 2, dir);
  });
}

int ndf_WriteAngleDimension(int32_t element, int32_t, int *mask, const float *view,
                            int32_t container) {
  auto fill = [&](long k, const ndf__DimParts &parts, ndf__DimRecord *r) {
    r->kind = 7;
    r->third = ndf__Real(k + 11);
    r->fourth = ndf__Real(k + 4);
    ndf__TextParams(element, parts, r);
    int32_t e[4] = {0, 0, 1, 1}, unused = 0;
    ndf__Ends(parts.ext[0], &e[0], &unused, nullptr);
    ndf__Ends(parts.ext[1], &e[1], &unused, nullptr);
    ndf__Ends(parts.line[0], &e[2], &e[3], nullptr);
    for (int i = 0; i < 4; i++) r->ends[i] = e[i];
  };
  return ndf__Dimension(element, mask, view, container, fill,
                        [](long k) { return ndf__FourAndTwo(k, 5, 9); });
}

int ndf_WriteRadialDimension(int32_t element, int32_t itype, int *mask, const float *view,
                             int32_t container) {
  double p[4];
  auto fill = [&](long k, const ndf__DimParts &parts, ndf__DimRecord *r) {
    r->kind = itype - 1300;
    r->third = ndf__Real(k + 9);
    r->fourth = ndf__Real(k + 8);
    ndf__TextParams(element, parts, r);
    int32_t e[4] = {0, 0, 1, 1};
    ndf__Ends(parts.line[0], &e[2], &e[3], nullptr);
    for (int i = 0; i < 4; i++) r->ends[i] = e[i];
    if (parts.nlines < 2 || ndf__PartStart(parts.line[0], &p[0], &p[1]) ||
        ndf__PartStart(parts.line[1], &p[2], &p[3])) {
      /* One dimension line through the centre, from the first point to the
      ** second along the line angle (the reader files an angle whose line
      ** reads back as it). */
      const double centre[2] = {ndf__Real(k + 5), ndf__Real(k + 6)};
      ndf_DimensionAngleValues(r->kind, (float)ndf__Real(k + 10), centre, p);
    }
  };
  return ndf__Dimension(element, mask, view, container, fill, [&](long k) {
    const double centre[3] = {ndf__Real(k + 5), ndf__Real(k + 6), ndf__Real(k + 7)};
    return ndf__Reals("", 4, p) || ndf__Reals("", 3, centre);
  });
}

int ndf_WriteSpecialDimension(int32_t element, int32_t itype, int *mask, const float *view,
                              int32_t container) {
  *mask = 0;
  if (ndf__Deferred(element)) return ndf_Writer.ptr_failed;
  const char *name = "DIMENSION";
  switch (itype) {
    case 1307: name = "CURVE DIMENSION"; break;
    case 1308: name = "SPLINE DIMENSION"; break;
    case 1309: case 1310: case 1312: case 1313: name = "DATUM DIMENSION"; break;
    case 1311: name = "CHAMFER DIMENSION"; break;
    case 1314: name = "RADIUS BEND DIMENSION"; break;
    case 1315: name = "RADIUS EXTENSION DIMENSION"; break;
    case 1316: name = "DIAMETER EXTENSION DIMENSION"; break;
    case 1323: name = "RADIUS END LEADER DIMENSION"; break;
    case 1324: name = "DIAMETER END LEADER DIMENSION"; break;
    case 1325: name = "RADIUS ARROW DIMENSION"; break;
    case 1326: name = "DIAMETER ARROW DIMENSION"; break;
    default: break;
  }
  ndf_MessageArgs.texts[0] = name;
  ndf_ReportMessage("220003");
  ndf__Start("DIMENSION");
  const long header[5] = {0, 2, 999, 0, 0};
  for (long v : header) ndf__PutInt(v);
  if (ndf__End()) return 1;
  ndf_LineStart(&ndf_OutLine);
  ndf__PutText("ENDDIM", 6);
  if (ndf__End()) return 1;
  *mask = 1;
  if (ndf__MayExplode() && ndf_ExplodeElement(element, container, view) == 0) {
    ndf_Writer.explode = 1;
    ndf_Writer.mark = 1;
  }
  return 0;
}
