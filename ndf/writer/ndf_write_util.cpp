/*
** ndf_write_util.cpp -- the writer's shared state and small workers:
** element words read within the buffer, record lines whose reals are
** always finite, reports about the element being written, internal
** attributes, detail directions and the explosion copies.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/driver/ndf_run.h"
#include "ndf/ndf_line.h"
#include "ndf/ndf_text.h"
#include "ndf/ndf_util.h"
#include "ndf/writer/ndf_write_int.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

// The one shared instance. The record writers read the current element from it and leave their
// side results in it, so only one element can be in work at a time.
ndf_WriterState ndf_Writer;

void ndf__ResetWriter(void) {
  // The detail arrays are not cleared; with ndetails at 0 neither ndf__DetailIndex nor
  // ndf__DetailDirection reaches their old entries.
  ndf_WriterState &w = ndf_Writer;
  /* Only ZV_buget writes the element's words, so it clears beyond each
  ** element only as far as the longest one before. */
  zvacc_RegisterElementBuffer(w.data);
  w.element = w.itype = 0;
  w.depth = w.mask = w.mark = w.explode = w.nonfinite = 0;
  for (long &f : w.fields) f = 0;
  w.context.clear();
  w.work.clear();
  // In the chain the element field holds a stack slot, not an element. The slots must be freed
  // before the list is cleared, or their numbers would be lost.
  for (const ndf_WorkItem &c : w.chain) ndf_StackDelete(c.element);
  w.chain.clear();
  w.new_stack = -1;
  w.ndetails = w.detail_base = 0;
  w.handled = 0;
  w.unit = 1.0;
  w.container = 0;
  for (float &v : w.view) v = 0;
  w.scale = 1.0;
  // The default reference points are (0, 0) and (0, 1), which give the direction pi/2.
  w.ref[0] = w.ref[1] = w.ref[2] = 0, w.ref[3] = 1;
  for (double &v : w.frame) v = 0;
  w.name.clear();
  w.pass = 1;
  // On the first run ptr is null because the state has static storage; later this closes a pointer
  // file left open by the run before.
  if (w.ptr) fclose(w.ptr);
  w.ptr = nullptr;
  w.ptr_name.clear();
  w.ptr_failed = 0;
  w.copies.clear();
  w.failed = 0;
}

/* ---- element words ---------------------------------------------------------- */

int32_t ndf__WordOf(const int32_t *data, long i) {
  // Indexes count from 1. Anything outside the buffer reads as 0, which ndf__BlockOf in turn takes
  // as no block.
  return i >= 1 && i <= ZV_MAX_ELEMENT_WORDS ? data[i - 1] : 0;
}

double ndf__RealOf(const int32_t *data, long i) {
  int32_t w = ndf__WordOf(data, i);
  float f;
  // The word's bits are taken over as a 4-byte float; memcpy does this without breaking the
  // aliasing rules, and no number conversion takes place.
  memcpy(&f, &w, 4);
  return (double)f;
}

long ndf__BlockOf(const int32_t *data, long word, long length) {
  long b = ndf__WordOf(data, word);
  // The last word of the block, b + length - 1, may be at most ZV_MAX_ELEMENT_WORDS: a block of 6
  // must start at ZV_MAX_ELEMENT_WORDS - 5 or before. This checks against the buffer, not against
  // the element's own length.
  if (b < 2 || length < 0 || b > ZV_MAX_ELEMENT_WORDS - length + 1) return 0;
  return b;
}

int32_t ndf__Word(long i) { return ndf__WordOf(ndf_Writer.data, i); }
double ndf__Real(long i) { return ndf__RealOf(ndf_Writer.data, i); }
long ndf__Block(long word, long length) { return ndf__BlockOf(ndf_Writer.data, word, length); }

int16_t ndf__Get(int32_t element, int32_t *itype, int32_t *data, int32_t code) {
  return ZV_buget(1, NDF_SPACE, element, itype, data, code);
}

int ndf__TextBlockOf(const int32_t *data, long t, ndf_TextBlock *tb) {
  // The defaults make the result usable on failure too: no bytes and count 0. Position and code
  // set may already be filled in when only the count is too large.
  tb->x = tb->y = 0;
  tb->code_set = 1;
  tb->count = 0;
  tb->bytes = "";
  if (t < 2 || t > ZV_MAX_ELEMENT_WORDS - 3) return 0;
  // The text starts in word t + 4, right after the count, so the room is the words behind t + 3 at
  // four bytes each.
  long room = (long)(ZV_MAX_ELEMENT_WORDS - (t + 3)) * 4;
  long count = ndf__WordOf(data, t + 3);
  tb->x = ndf__RealOf(data, t);
  tb->y = ndf__RealOf(data, t + 1);
  tb->code_set = ndf__WordOf(data, t + 2);
  if (count > room) return 0;
  tb->count = count < 0 ? 0 : count;
  // Points into data itself and copies nothing, so the block is valid only until that buffer is
  // filled with another element.
  tb->bytes = (const char *)&data[t + 3];
  return 1;
}

void ndf__EncodeBlock(const ndf_TextBlock &tb, std::string *out) {
  // The encoder takes the length by pointer, so it gets a local copy and the block stays
  // unchanged.
  long length = tb.count;
  ndf_EncodeText(out, tb.bytes, &length, tb.code_set == 1 ? 1 : 2);
}

/* ---- record lines ------------------------------------------------------------- */

void ndf__Start(const char *keyword) {
  ndf_LineStart(&ndf_OutLine);
  ndf_PutKeyword(&ndf_OutLine, keyword);
}

void ndf__PutRealP(double v, int precision) {
  if (!std::isfinite(v)) {
    ndf_WriterState &w = ndf_Writer;
    // The flag limits the report to one while it is set; each further non-finite value is still
    // replaced by 0.0. With element 0 the report names the context instead, or a header line when
    // that is empty.
    if (!w.nonfinite) {
      w.nonfinite = 1;
      if (w.element)
        ndf_MessageArgs.texts[0] = "element " + std::to_string(w.element) + " (Itype=" +
                                   std::to_string(w.itype) + ")";
      else
        ndf_MessageArgs.texts[0] = w.context.empty() ? std::string("a header line") : w.context;
      ndf_ReportMessage(NDF_MSG_NOT_FINITE);
    }
    v = 0.0;
  }
  ndf_PutReal(&ndf_OutLine, v, precision);
}

void ndf__PutReal(double v) { ndf__PutRealP(v, ndf_Settings.precision); }

void ndf__PutNextReal(double v) {
  ndf_PutChar(&ndf_OutLine, ' ');
  ndf__PutReal(v);
}

void ndf__PutInt(long v) { ndf_PutInt(&ndf_OutLine, v, NDF_INT_WIDTH); }

void ndf__PutText(const char *s, size_t n) { ndf_PutBytes(&ndf_OutLine, s, n); }

int ndf__End(void) {
  // Failure is sticky: after one line could not be written, no later one is tried and each call
  // returns 1, so a record writer can simply stop at the first nonzero result.
  if (ndf_Writer.failed) return 1;
  if (ndf_WriteRecordLine()) {
    ndf_Writer.failed = 1;
    return 1;
  }
  return 0;
}

int ndf__Reals(const char *keyword, int n, const double *v) {
  ndf__Start(keyword);
  // Blanks go only between the values, none after the last, so a caller that adds a field must put
  // its own separator.
  for (int i = 0; i < n; i++) {
    if (i) ndf_PutChar(&ndf_OutLine, ' ');
    ndf__PutReal(v[i]);
  }
  return ndf__End();
}

int ndf__TextLines(const std::string &text) {
  if (ndf_Writer.failed) return 1;
  if (ndf_WriteTextLines(text.data(), (long)text.size())) {
    ndf_Writer.failed = 1;
    return 1;
  }
  return 0;
}

/* ---- reports ------------------------------------------------------------------- */

void ndf__Internal(long code) {
  ndf_MessageArgs.ints[0] = (int32_t)code;
  ndf_ReportMessage("010001");
}

static void ndf__ElementReport(const char *id, const char *why) {
  ndf_MessageArgs.ints[0] = ndf_Writer.element;
  ndf_MessageArgs.ints[1] = ndf_Writer.itype;
  ndf_MessageArgs.texts[0] = why;
  ndf_ReportMessage(id);
}

void ndf__Skip(const char *why) { ndf__ElementReport(NDF_MSG_ELEMENT_SKIP, why); }
void ndf__Remark(const char *why) { ndf__ElementReport(NDF_MSG_ELEMENT_REMARK, why); }

void ndf__Log(const char *fmt, ...) {
  // Without an open log the call does nothing. The line end is added below, so formats are given
  // without one.
  if (!ndf_LogFile) return;
  va_list ap;
  va_start(ap, fmt);
  vfprintf(ndf_LogFile, fmt, ap);
  va_end(ap);
  fputc('\n', ndf_LogFile);
}

/* ---- shared workers ------------------------------------------------------------ */

int ndf__InternalAttribute(int32_t element, std::string *text) {
  int32_t count = 0, pairs[2 * ZV_MAX_ATTRIBUTES];
  // A failed query counts as having no attribute, so callers then treat the element as an ordinary
  // one.
  if (ZV_bugatr(1, NDF_SPACE, element, &count, pairs, 101110) != 0) return 0;
  for (int32_t i = 0; i < count && i < ZV_MAX_ATTRIBUTES; i++) {
    if (pairs[2 * i] != NDF_INTERNAL_ATTRIBUTE) continue;
    int32_t number = 0, bytes = 0, length = 0;
    char buf[ZV_ATTR_TEXT_MAX + 1];
    // An attribute whose text cannot be read still counts as found: the result is 1 with an empty
    // text.
    if (ZV_atrinf(NDF_SPACE, pairs[2 * i + 1], &number, &bytes, &length, buf) != 0) length = 0;
    text->assign(buf, (size_t)(length > 0 ? length : 0));
    return 1;
  }
  return 0;
}

double ndf__UnitLength(void) {
  // With unit 10 in a view of scale 2 the length is 5.
  return ndf_Writer.unit * ndf_SafeReciprocal(ndf_Writer.scale);
}

int ndf__DetailIndex(int32_t detail) {
  for (int i = 0; i < ndf_Writer.ndetails; i++)
    if (ndf_Writer.details[i] == detail) return i;
  return -1;
}

double ndf__Direction(const double ref[4]) {
  double dx = ref[2] - ref[0], dy = ref[3] - ref[1];
  if (dx == 0 && dy == 0) return 0;
  return atan2(dy, dx);
}

/* The reference points of a detail not written yet, from its top-level
** points 110 and 120, as the POINT writer will take them; the current
** subpart is selected again afterwards. */
static void ndf__FindReference(int i, double ref[4]) {
  ndf_WriterState &w = ndf_Writer;
  // Set first, so a detail that cannot be selected or lacks one of its points keeps the default
  // for what is missing.
  ref[0] = ref[1] = ref[2] = 0, ref[3] = 1;
  int32_t sub = w.details[i], out = 0;
  if (ZV_bucds(1, NDF_SPACE, 1, &sub, &out, 101070) != 0) return;
  // A buffer of its own, because ndf_Writer.data still holds the element that asked for the
  // direction and its writer reads on from it.
  std::vector<int32_t> words(ZV_MAX_ELEMENT_WORDS);
  int32_t cur = 1, next = 0;
  // Starts from 1 and follows the store's order until it answers 0 or an error. If a type occurs
  // more than once, the last readable one wins.
  while (ZV_bunext(1, NDF_SPACE, cur, &next, 101080) == 0 && next) {
    cur = next;
    int16_t t = ZV_biityp(NDF_SPACE, cur);
    if (t != 110 && t != 120) continue;
    int32_t itype = 0;
    if (ndf__Get(cur, &itype, words.data(), 101090) != 0) continue;
    long k = ndf__BlockOf(words.data(), 2, 2);
    if (!k) continue;
    int at = t == 110 ? 0 : 2;
    ref[at] = ndf__RealOf(words.data(), k);
    ref[at + 1] = ndf__RealOf(words.data(), k + 1);
  }
  // The caller was working in this detail or view; without selecting it again, later calls would
  // act on the detail just searched.
  sub = w.container;
  ZV_bucds(1, NDF_SPACE, 1, &sub, &out, 101070);
}

double ndf__DetailDirection(int i) {
  ndf_WriterState &w = ndf_Writer;
  if (i < 0 || i >= w.ndetails) return 0;
  // The search runs at most once for each detail while known stays set; further dittos of the same
  // detail take the stored direction.
  if (!w.known[i]) {
    double ref[4];
    ndf__FindReference(i, ref);
    w.direction[i] = ndf__Direction(ref);
    w.known[i] = 1;
  }
  return w.direction[i];
}

void ndf__NoteCopy(int32_t element) { ndf_Writer.copies.push_back(element); }

void ndf__DeleteCopies(void) {
  for (int32_t p : ndf_Writer.copies) {
    int32_t e = p;
    ZV_budel(1, NDF_SPACE, &e, 505042);
  }
  // Cleared after the deletion so that a second call does not delete the same elements again.
  ndf_Writer.copies.clear();
}

void ndf__Push(int32_t element, int depth) { ndf_Writer.work.push_back({element, depth}); }

int ndf__MayExplode(void) {
  // The deepest element that may still be exploded has depth NDF_EXPLODE_DEPTH_MAX - 1. The limit
  // ends the explosion of symbols nested without end.
  if (ndf_Writer.depth < NDF_EXPLODE_DEPTH_MAX) return 1;
  ndf_MessageArgs.ints[0] = ndf_Writer.element;
  ndf_MessageArgs.ints[1] = ndf_Writer.itype;
  ndf_MessageArgs.ints[2] = NDF_EXPLODE_DEPTH_MAX;
  ndf_ReportMessage(NDF_MSG_EXPLODE_DEPTH);
  return 0;
}
