/*
** zvacc1_real.cpp -- the shortest text of a single-precision real that
** reads back to the same bits, as std::to_chars(float) writes it, in a
** fraction of its instructions (filing a model is mostly the writing of
** its reals).
**
** The digits come from the Schubfach method (R. Giulietti): the real's
** rounding interval scaled by a power of ten with a 64-bit multiplier,
** rounded to odd, gives the candidate digits of the shortest length and
** one more; the one that lies inside the interval (else the nearest) is
** the answer.  The multipliers, ceil(10^k * 2^-r) with 2^63 <= value <
** 2^64, are worked out exactly once, from powers of two and ten in a
** small big-number.  The layout is std::to_chars's: plain or scientific
** notation, whichever is shorter (plain on a tie), a two-digit exponent
** at least, and a whole number written plain written exactly (16777216
** and 33871888, not the shortest 33871890).
*/
#include "platform/zvacc1/zvacc1_int.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace {

const int kPowMin = -31, kPowMax = 45;

/* Big integers as little-endian 32-bit limbs. */
typedef std::vector<uint32_t> Big;

int BitLength(const Big &b) {
  for (int i = (int)b.size() - 1; i >= 0; i--)
    if (b[(size_t)i]) return i * 32 + 32 - __builtin_clz(b[(size_t)i]);
  return 0;
}

void MulSmall(Big &b, uint32_t m) {
  uint64_t carry = 0;
  for (uint32_t &l : b) {
    uint64_t v = (uint64_t)l * m + carry;
    l = (uint32_t)v;
    carry = v >> 32;
  }
  if (carry) b.push_back((uint32_t)carry);
}

/* b = floor(b / d); true when something was left over. */
bool DivSmall(Big &b, uint32_t d) {
  uint64_t rem = 0;
  for (int i = (int)b.size() - 1; i >= 0; i--) {
    uint64_t v = (rem << 32) | b[(size_t)i];
    b[(size_t)i] = (uint32_t)(v / d);
    rem = v % d;
  }
  return rem != 0;
}

/* The 64 bits of b from its highest set bit down (zeros appended when
** it is shorter); *rest tells whether any bit below them is set. */
uint64_t Top64(const Big &b, bool *rest) {
  const int n = BitLength(b);
  uint64_t top = 0;
  *rest = false;
  for (int i = 0; i < 64; i++) {
    const int bit = n - 1 - i;
    top = top << 1 | (bit >= 0 ? (b[(size_t)bit / 32] >> (bit % 32)) & 1u : 0u);
  }
  for (int bit = n - 65; bit >= 0 && !*rest; bit--) *rest = (b[(size_t)bit / 32] >> (bit % 32)) & 1u;
  return top;
}

struct Pow10Table {
  uint64_t g[kPowMax - kPowMin + 1];
  Pow10Table() {
    for (int k = kPowMin; k <= kPowMax; k++) {
      bool rest = false;
      uint64_t top;
      if (k >= 0) {
        Big b{1};
        for (int i = 0; i < k; i++) MulSmall(b, 10);
        top = Top64(b, &rest);
      } else {
        /* 2^s / 10^-k, s large enough to leave more than 64 bits; the
        ** quotient is never exact (10^-k holds a factor 5). */
        const int s = 64 + 4 * (-k) + 8;
        Big b((size_t)s / 32 + 1, 0);
        b[(size_t)s / 32] = 1u << (s % 32);
        for (int i = 0; i < -k; i++) DivSmall(b, 10);
        top = Top64(b, &rest);
        rest = true;
      }
      g[k - kPowMin] = top + (rest ? 1 : 0);
    }
  }
};

const Pow10Table &Pow10() {
  static const Pow10Table t;
  return t;
}

inline uint32_t RoundToOdd(uint64_t g, uint32_t cp) {
  const unsigned __int128 p = (unsigned __int128)g * cp;
  const uint32_t y1 = (uint32_t)(uint64_t)(p >> 64);
  const uint32_t y0 = (uint32_t)(uint64_t)(p >> 32);
  return y1 | (y0 > 1 ? 1u : 0u);
}

inline int FloorDivPow2(int32_t x, int p) { return x >> p; }

/* Digits m and exponent k with value m * 10^k, m without trailing zeros,
** of a finite real above zero. */
void Decimal(uint32_t bits, uint32_t *digits, int *exponent) {
  const uint32_t sig = bits & 0x7FFFFFu, exp = (bits >> 23) & 0xFFu;
  uint32_t c;
  int32_t q;
  uint32_t m = 0;
  int k = 0;
  if (exp != 0) {
    c = 0x800000u | sig;
    q = (int32_t)exp - 150;
    if (q <= 0 && -q < 24) {
      uint32_t whole = c >> -q;
      if ((whole << -q) == c) {
        m = whole;
        goto strip;
      }
    }
  } else {
    c = sig;
    q = -149;
  }
  {
    const bool even = (c % 2) == 0;
    const bool closer = sig == 0 && exp > 1;
    const uint32_t cbl = 4 * c - 2 + (closer ? 1 : 0), cb = 4 * c, cbr = 4 * c + 2;
    k = FloorDivPow2(q * 1262611 - (closer ? 524031 : 0), 22);
    const int32_t h = q + FloorDivPow2(-k * 1741647, 19) + 1;
    const uint64_t pow10 = Pow10().g[-k - kPowMin];
    const uint32_t vbl = RoundToOdd(pow10, cbl << h);
    const uint32_t vb = RoundToOdd(pow10, cb << h);
    const uint32_t vbr = RoundToOdd(pow10, cbr << h);
    const uint32_t lower = vbl + (even ? 0 : 1), upper = vbr - (even ? 0 : 1);
    const uint32_t s = vb / 4;
    if (s >= 10) {
      const uint32_t sp = s / 10;
      const bool up_in = lower <= 40 * sp, wp_in = 40 * sp + 40 <= upper;
      if (up_in != wp_in) {
        m = sp + (wp_in ? 1 : 0);
        k += 1;
        goto strip;
      }
    }
    const bool u_in = lower <= 4 * s, w_in = 4 * s + 4 <= upper;
    if (u_in != w_in) {
      m = s + (w_in ? 1 : 0);
    } else {
      const uint32_t mid = 4 * s + 2;
      m = s + ((vb > mid || (vb == mid && (s & 1) != 0)) ? 1 : 0);
    }
  }
strip:
  while (m >= 10 && m % 10 == 0) {
    m /= 10;
    k++;
  }
  *digits = m;
  *exponent = k;
}

const uint32_t kTens[10] = {1,      10,      100,      1000,      10000,
                            100000, 1000000, 10000000, 100000000, 1000000000};

const char kPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

/* Digits of m (1 to 10 of them). */
inline int DigitCount(uint32_t m) {
  int n = ((32 - __builtin_clz(m | 1)) * 1233) >> 12;
  return n + (n < 10 && m >= kTens[n] ? 1 : 0);
}

/* The n digits of m at p, a point after the first `whole` of them unless
** that is all of them; the end.  Copies of fixed size, so up to 24 bytes
** from p may be written (zvacc__ShortestFloat's room). */
inline char *PutDigits(char *p, uint32_t m, int n, int whole) {
  char d[32] = {};
  char *q = d + 16;
  while (m >= 100) {
    const uint32_t r = m % 100;
    m /= 100;
    q -= 2;
    memcpy(q, kPairs + 2 * r, 2);
  }
  if (m >= 10) {
    q -= 2;
    memcpy(q, kPairs + 2 * m, 2);
  } else {
    *--q = (char)('0' + m);
  }
  memcpy(p, q, 12);
  if (whole >= n) return p + n;
  p[whole] = '.';
  memcpy(p + whole + 1, q + whole, 12);
  return p + n + 1;
}

}  // namespace

char *zvacc__ShortestFloat(char *p, float f) {
  uint32_t bits;
  memcpy(&bits, &f, 4);
  const uint32_t mag = bits & 0x7FFFFFFFu;
  if (mag == 0 || mag >= 0x7F800000u) return std::to_chars(p, p + 32, f).ptr;
  if (bits >> 31) *p++ = '-';
  uint32_t m;
  int k;
  Decimal(mag, &m, &k);
  const int n = DigitCount(m);
  const int e = k + n - 1; /* the exponent of scientific notation */
  const int sci = n + (n > 1 ? 1 : 0) + 2 + (e <= -100 || e >= 100 ? 3 : 2);
  const int plain = k >= 0 ? n + k : e >= 0 ? n + 1 : n + 1 - e;
  if (plain <= sci) {
    if (k > 0) {
      /* A whole number written plain is written exactly, as printf's
      ** "%.0f" writes it, not as its shortest digits followed by zeros. */
      const int q = (int)((mag >> 23) & 0xFFu) - 150;
      if (q < 0 || q > 39) return std::to_chars(p, p + 48, bits >> 31 ? -f : f).ptr;
      return std::to_chars(p, p + 24, (uint64_t)(0x800000u | (mag & 0x7FFFFFu)) << q).ptr;
    }
    if (e < 0) {
      /* 0.000ddd */
      *p++ = '0';
      *p++ = '.';
      for (int i = 0; i < -e - 1; i++) *p++ = '0';
      return PutDigits(p, m, n, n);
    }
    return PutDigits(p, m, n, k == 0 ? n : e + 1);
  }
  /* d.ddde+XX */
  p = PutDigits(p, m, n, 1);
  *p++ = 'e';
  int a = e;
  *p++ = a < 0 ? '-' : '+';
  if (a < 0) a = -a;
  if (a >= 100) *p++ = (char)('0' + a / 100);
  *p++ = (char)('0' + a / 10 % 10);
  *p++ = (char)('0' + a % 10);
  return p;
}
