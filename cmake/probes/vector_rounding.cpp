// Exits 0 when the optimiser keeps two doubles rounded to single precision
// as the source rounds them.  One compiler's vectoriser turned the pair's
// (double)(float) into the unrounded doubles where a record kept them
// beside a copy made of them (the shape below, taken from a reader that
// files an angle as the store keeps its centre).
struct Held {
  long kind;
  double v[2];
};
struct Use {
  int n;
  double copy[4];
  const void *held;
};
__attribute__((noinline)) double Sum(const Use *u) {
  const Held *h = (const Held *)u->held;
  return h->v[0] + h->v[1] * 3 + u->copy[0];
}
static double Keep(long kind, const double v[2]) {
  const Held h = {kind, {v[0], v[1]}};
  const double x = h.v[0], y = h.v[1];
  Use u = {2, {0, 0, 0, 0}, &h};
  if (kind == 5 || kind == 6) u = Use{4, {x, y, x, y}, &h};
  return Sum(&u);
}
__attribute__((noinline)) double Run(long kind, const double *in) {
  const double v[2] = {(double)(float)in[0], (double)(float)in[1]};
  return kind >= 1 ? Keep(kind, v) : 0;
}
int main(int argc, char **) {
  const double in[2] = {0.1, 0.2};
  const double want = (double)0.1f + (double)0.2f * 3 + (double)0.1f;
  return Run(argc + 4, in) == want ? 0 : 1;
}
