/*
** ndf_read_angle.cpp -- angle words settled within the file's digits.
** The file gives an angle in few digits, often as values it draws (a
** direction's cosine and sine, a point one unit or a length away), which
** many stored words write alike.  The word filed is one whose values, as
** the writer writes them, read back as the values read: the next trip
** then reads those values again and files that word again, bit for bit.
** Of such words the one nearest to the plain reading is taken, so every
** trip picks the same.  Values that no word writes (other digits, a point
** off its circle) are read plainly, and the values that word writes are
** read the same way instead: the word is then one of theirs.
*/
#include "ndf/driver/ndf_param.h"
#include "ndf/ndf_line.h"
#include "ndf/reader/ndf_read_int.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

void ndf__DigitCell(double v, double cell[2]) {
  cell[0] = cell[1] = v;
  if (v == 0 || !std::isfinite(v)) return;
  const double m = std::fabs(v), decade = std::pow(10.0, std::floor(std::log10(m)));
  const double unit = decade * std::pow(10.0, -ndf_Settings.precision);
  /* Below a mantissa of 1.000000 the decade below writes finer digits. */
  const double below = m - decade < unit / 2 ? unit / 20 : unit / 2;
  cell[0] = v - (v > 0 ? below : unit / 2);
  cell[1] = v + (v > 0 ? unit / 2 : below);
}

typedef std::vector<std::pair<double, double>> ndf__Arcs;

/* The arcs of a and b both hold, each list sorted and apart. */
static ndf__Arcs ndf__Both(const ndf__Arcs &a, const ndf__Arcs &b) {
  ndf__Arcs out;
  for (const auto &x : a)
    for (const auto &y : b) {
      const double lo = std::max(x.first, y.first), hi = std::min(x.second, y.second);
      if (lo <= hi) out.push_back({lo, hi});
    }
  std::sort(out.begin(), out.end());
  return out;
}

/* A word whose values are v, nearest to the plain angle t: 1 and *out,
** or 0 when none is found.  Each value's digits hold a stretch of its
** circle, the arcs of the words it allows; the words of every value lie
** where those arcs meet.  The float words of the meeting point nearest t
** are tried from there towards the middle of its arc. */
static int ndf__OnCircle(ndf__AngleForm *f, const double v[4], double t, float *out) {
  const double pi = ndf_Settings.pi;
  ndf__Arcs held = {{t - pi, t + pi}};
  for (int i = 0; i < f->n && !held.empty(); i++) {
    double cell[2];
    ndf__DigitCell(v[i], cell);
    if (f->radius[i] == 0) return 0;
    double a = (cell[0] - f->centre[i]) / f->radius[i], b = (cell[1] - f->centre[i]) / f->radius[i];
    if (a > b) std::swap(a, b);
    a = std::max(a, -1.0);
    b = std::min(b, 1.0);
    if (a > b) return 0;
    const double lo = std::acos(b), hi = std::acos(a), p = f->phase[i];
    ndf__Arcs allowed;
    for (int turn = -2; turn <= 2; turn++) {
      const double k = 2 * pi * turn;
      allowed.push_back({lo - p + k, hi - p + k});
      allowed.push_back({-hi - p + k, -lo - p + k});
    }
    held = ndf__Both(held, allowed);
  }
  double best = INFINITY, nearest = 0, middle = 0;
  for (const auto &arc : held) {
    const double c = std::min(std::max(t, arc.first), arc.second);
    if (std::fabs(c - t) < best) {
      best = std::fabs(c - t);
      nearest = c;
      middle = (arc.first + arc.second) / 2;
    }
  }
  if (best == INFINITY) return 0;
  float s = f->word(f, nearest);
  const float last = f->word(f, middle);
  double w[4];
  for (int k = 0; k <= 64; k++) {
    f->write(f, s, w);
    if (std::equal(w, w + f->n, v)) {
      *out = s;
      return 1;
    }
    if (s == last) break;
    s = std::nextafter(s, last);
  }
  return 0;
}

float ndf__SettledAngle(ndf__AngleForm *f, const double given[4]) {
  double v[4] = {0, 0, 0, 0}, w[4];
  std::copy(given, given + f->n, v);
  /* Values no word writes are replaced by those of their plain word, a
  ** few times at most: each step moves the word by no more than the
  ** values' digits hold it to. */
  for (int step = 0; step < 8; step++) {
    const double t = f->read(f, v);
    const float s = f->word(f, t);
    f->write(f, s, w);
    if (std::equal(w, w + f->n, v)) return s;
    float found;
    if (f->circle && ndf__OnCircle(f, v, t, &found)) return found;
    std::copy(w, w + f->n, v);
  }
  return f->word(f, f->read(f, given));
}
