/*
** txl_util.cpp -- the translator's small geometry and field utilities:
** tolerance test, 3x4 transforms, distances, element data blocks and
** fixed-width fields.  They keep no state.
*/
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "drawingdb/ddb.h"
#include "toolkit/msg/msg.h"

// Stateless helpers for coordinates, element data blocks and text fields. A transform is twelve
// doubles in row-major order, each row holding three matrix terms and a translation; the point and
// compose routines share that layout. The element data constructors all get their block from one
// allocator, add the second part at index 8 and hand ownership to the caller, who releases it with
// txlo_FreeElementData.
int txlo_WithinTol(double a, double b, double tol)
{
  return std::fabs(b - a) <= tol ? 1 : 0;
}

MSG_ID txlo_TransformPoints(int32_t mode, int32_t n, const double m[12], double z,
                            const double *in, double *out)
{
  for (int32_t i = 0; i < n; i++) {
    double p[3] = {in[2 * i], in[2 * i + 1], z}, q[3];
    for (int r = 0; r < 3; r++) {
      // The transpose undoes R only while R is a pure rotation or reflection; with scale in it
      // this branch is not the inverse.
      if (mode & 1)   /* R^T (p - t) */
        q[r] = m[r] * (p[0] - m[3]) + m[4 + r] * (p[1] - m[7]) + m[8 + r] * (p[2] - m[11]);
      else            /* R p + t */
        q[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
    }
    // Input advances two doubles a point and output three, so the arrays must not overlap.
    memcpy(out + 3 * i, q, sizeof q);
  }
  return 0;
}

MSG_ID txlo_ComposeTransform(int32_t flags, const double a[12], const double b[12], double out[12])
{
  (void)flags;
  double c[12];
  for (int r = 0; r < 3; r++) {
    for (int k = 0; k < 4; k++) {
      double s = a[4 * r] * b[k] + a[4 * r + 1] * b[4 + k] + a[4 * r + 2] * b[8 + k];
      // The result applies b first, then a; only the translation column picks up a's own
      // translation.
      c[4 * r + k] = k == 3 ? s + a[4 * r + 3] : s;
    }
  }
  // Building in c lets out be the same array as a or b.
  memcpy(out, c, sizeof c);
  return 0;
}

double txlo_Distance(int32_t dim, const double *p, const double *q)
{
  if (dim != 2 && dim != 3) return 0.0;
  double s = 0.0;
  for (int32_t i = 0; i < dim; i++) s += (p[i] - q[i]) * (p[i] - q[i]);
  return std::sqrt(s);
}

double txl_Distance2D(const double *p, const double *q, double tol)
{
  (void)tol;
  double s = (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]);
  // A NaN sum fails the test and gives 0.
  return s > 0.0 ? std::sqrt(s) : 0.0;
}

/* A zeroed block with the two part positions and part 1, or null after
** the failure was issued.  Words 3 and 4 stay 0 unless the caller sets
** them. */
static int32_t *txl__NewBlock(const int32_t part1[3])
{
  int32_t *b = (int32_t *)calloc(1, TXL_ELEMENT_DATA_BYTES);
  if (!b) {
    msg_Issue(0, TXU_NO_ELEMENT_DATA, MSG_ERROR);
    return nullptr;
  }
  // Positions count words from 1: 5 means index 4, 9 means index 8.
  b[0] = 5;
  b[1] = 9;
  memcpy(b + 4, part1, 3 * sizeof(int32_t));
  return b;
}

MSG_ID txlo_NewElementData(int32_t w1, int32_t w2, const int32_t part1[3],
                           const int32_t part2[4], int32_t **out)
{
  (void)w1, (void)w2;
  int32_t *b = txl__NewBlock(part1);
  if (!b) return TXU_NO_ELEMENT_DATA;
  memcpy(b + 8, part2, 4 * sizeof(int32_t));
  *out = b;
  return 0;
}

MSG_ID txlo_NewElementData6b(int32_t w1, int32_t w2, const int32_t part1[3],
                             const double part2[3], int32_t **out)
{
  (void)w1, (void)w2;
  int32_t *b = txl__NewBlock(part1);
  if (!b) return TXU_NO_ELEMENT_DATA;
  memcpy(b + 8, part2, 3 * sizeof(double));
  *out = b;
  return 0;
}

MSG_ID txlo_NewElementData6(int32_t w1, int32_t w2, const int32_t words34[2],
                            const int32_t part1[3], const double part2[3], int32_t **out)
{
  (void)w1, (void)w2;
  int32_t *b = txl__NewBlock(part1);
  if (!b) return TXU_NO_ELEMENT_DATA;
  b[2] = words34[0];
  b[3] = words34[1];
  memcpy(b + 8, part2, 3 * sizeof(double));
  *out = b;
  return 0;
}

void txlo_FreeElementData(int32_t *block)
{
  free(block);
}

MSG_ID txl_JustifyField(const char *text, int32_t width, int32_t mode, int32_t trim, char *out,
                        int32_t *status)
{
  if (status) *status = 0;
  if (width < 0 || width > TXL_JUSTIFY_MAX) {
    MSG_ID st = msg_Issue(0, TXU_BAD_WIDTH, MSG_ERROR, (int)width);
    if (status) *status = st;
    return st;
  }
  char work[TXL_JUSTIFY_MAX];
  memset(work, mode == 4 ? '0' : ' ', (size_t)width);
  // The cut to width comes before trimming: "  ABCD" at width 4 with trim becomes "AB".
  size_t len = strnlen(text, (size_t)width);
  const char *s = text;
  if (trim == 1) {
    while (len > 0 && *s == ' ') s++, len--;
    while (len > 0 && s[len - 1] == ' ') len--;
  }
  if (len > 0) {
    size_t at;
    switch (mode) {
    case 1: at = 0; break;
    case 2: case 4: at = (size_t)width - len; break;
    // An odd spare column goes to the right: width 6, length 3 starts at 1.
    case 3: at = ((size_t)width - len) / 2; break;
    // An unknown mode leaves the field blank and still returns 0.
    default: at = (size_t)-1; break;
    }
    if (at != (size_t)-1) memcpy(work + at, s, len);
  }
  // Exactly width bytes are written, with no terminating NUL.
  memcpy(out, work, (size_t)width);
  return 0;
}
