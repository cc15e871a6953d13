// A million NDF record lines written and read back through the NDF line
// layer, each measured against a plain reference doing the same work in
// the same run: snprintf with the record formats and fputs for writing,
// fgets and strtod for reading.  The lines are the mix an NDF file holds:
// LINE (R4), ARC (R2 and two continuation lines), CIRCLE (R3), attribute
// lines of six 5-column integers, and text lines.  This is the floor the
// NDF writer and reader are measured against.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ndf/driver/ndf_param.h"
#include "ndf/ndf_line.h"

namespace {

constexpr int kCycle = 8;   // lines per group of records

struct Lines {
  std::vector<double> v;    // four values per line
  std::vector<long> attr;   // six integers per attribute line
  std::string text;
  explicit Lines(long n) {
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> coord(-500.0, 1500.0);
    v.resize((size_t)n * 4);
    for (double &d : v) d = (float)coord(rng);      // single-precision values, as stored
    attr.resize((size_t)n * 6);
    for (size_t i = 0; i < attr.size(); i++) attr[i] = (long)(rng() % (i % 6 == 1 ? 256 : 33));
    for (int i = 0; i < 60; i++) text += (char)('A' + i % 26);
  }
};

const char *const kKeywords[kCycle] = {"LINE", "", "ARC", "", "", "", "CIRCLE", ""};
const int kReals[kCycle] = {4, 0, 2, 2, 2, 0, 3, 0};
const bool kAttr[kCycle] = {false, true, false, false, false, true, false, false};

// The layer: builders and ndf_WriteRecordLine.
void WriteLayer(const Lines &L, long n, FILE *f) {
  ndf_Ndf.fp = f;
  for (long i = 0; i < n; i++) {
    int k = (int)(i % kCycle);
    if (kReals[k]) {
      ndf_WriteReals(kKeywords[k], kReals[k], &L.v[(size_t)i * 4]);
    } else if (kAttr[k]) {
      ndf_LineStart(&ndf_OutLine);
      ndf_PutString(&ndf_OutLine, "", 0, NDF_KEYWORD_WIDTH, 1);
      for (int j = 0; j < 6; j++) ndf_PutInt(&ndf_OutLine, L.attr[(size_t)i * 6 + j], 5);
      ndf_WriteRecordLine();
    } else {
      ndf_WriteTextLines(L.text.data(), (long)L.text.size());
    }
  }
  fflush(f);
}

// The reference: the record formats through snprintf, then fputs.
void WritePrintf(const Lines &L, long n, FILE *f) {
  char buf[256];
  const int p = 6;
  for (long i = 0; i < n; i++) {
    int k = (int)(i % kCycle);
    const double *v = &L.v[(size_t)i * 4];
    const long *a = &L.attr[(size_t)i * 6];
    const char *fmt = ndf_RecordFormats[kReals[k]];
    switch (kReals[k]) {
      case 4: snprintf(buf, sizeof buf, fmt, kKeywords[k], p, v[0], p, v[1], p, v[2], p, v[3]); break;
      case 3: snprintf(buf, sizeof buf, fmt, kKeywords[k], p, v[0], p, v[1], p, v[2]); break;
      case 2: snprintf(buf, sizeof buf, fmt, kKeywords[k], p, v[0], p, v[1]); break;
      default:
        if (kAttr[k])
          snprintf(buf, sizeof buf, "          %5ld%5ld%5ld%5ld%5ld%5ld", a[0], a[1], a[2], a[3], a[4], a[5]);
        else
          snprintf(buf, sizeof buf, "          %s", L.text.c_str());
        break;
    }
    fputs(buf, f);
    fputc('\n', f);
  }
  fflush(f);
}

// The layer: ndf_ReadRecordLine, reals by ndf_ScanReal, integers by field.
double ReadLayer(long n, FILE *f) {
  rewind(f);
  ndf_Ndf.fp = f;
  ndf_Ndf.line = 0;
  double sum = 0;
  for (long i = 0; i < n; i++) {
    if (ndf_ReadRecordLine() != 0) abort();
    int k = (int)(i % kCycle);
    if (kReals[k]) {
      ndf_Scan s;
      ndf_ScanCurrentLine(&s, 11);
      double d;
      for (int j = 0; j < kReals[k]; j++) {
        if (ndf_ScanReal(&s, &d) != 0) abort();
        sum += d;
      }
    } else if (kAttr[k]) {
      long x;
      for (int j = 0; j < 6; j++) {
        if (ndf_FieldLong(ndf_CurrentLine, (size_t)ndf_CurrentLength, 11 + 5 * j, 5, &x) != 0) abort();
        sum += (double)x;
      }
    }
  }
  return sum;
}

// The reference: fgets, then strtod and strtol.
double ReadPlain(long n, FILE *f) {
  rewind(f);
  char buf[256];
  double sum = 0;
  for (long i = 0; i < n; i++) {
    if (!fgets(buf, sizeof buf, f)) abort();
    int k = (int)(i % kCycle);
    if (kReals[k]) {
      char *p = buf + 10;
      for (int j = 0; j < kReals[k]; j++) sum += strtod(p, &p);
    } else if (kAttr[k]) {
      for (int j = 0; j < 6; j++) {
        char field[6];
        memcpy(field, buf + 10 + 5 * j, 5);
        field[5] = 0;
        sum += (double)strtol(field, nullptr, 10);
      }
    }
  }
  return sum;
}

struct File {
  FILE *f = tmpfile();
  ~File() { fclose(f); }
  long Size() {
    fflush(f);
    return ftell(f);
  }
};

// Both writers make the same bytes, or the comparison means nothing.
void CheckSameBytes(const Lines &L, long n) {
  File a, b;
  WriteLayer(L, n, a.f);
  WritePrintf(L, n, b.f);
  long size = a.Size();
  if (size != b.Size()) abort();
  std::vector<char> x((size_t)size), y((size_t)size);
  rewind(a.f);
  rewind(b.f);
  if (fread(x.data(), 1, x.size(), a.f) != x.size() || fread(y.data(), 1, y.size(), b.f) != y.size()) abort();
  if (x != y) {
    fprintf(stderr, "bench_ndf: the line layer and printf wrote different bytes\n");
    abort();
  }
}

void BM_Write(benchmark::State &state, bool layer) {
  long n = state.range(0);
  Lines L(n);
  ndf_Settings.precision = 6;
  if (layer) CheckSameBytes(L, n < 100000 ? n : 100000);
  File out;
  long bytes = 0;
  for (auto _ : state) {
    rewind(out.f);
    if (layer)
      WriteLayer(L, n, out.f);
    else
      WritePrintf(L, n, out.f);
    bytes = out.Size();
  }
  ndf_Ndf.fp = nullptr;
  state.SetItemsProcessed(state.iterations() * n);
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_Read(benchmark::State &state, bool layer) {
  long n = state.range(0);
  Lines L(n);
  File in;
  WritePrintf(L, n, in.f);
  long bytes = in.Size();
  double want = ReadPlain(n, in.f), got = 0;
  for (auto _ : state) {
    got = layer ? ReadLayer(n, in.f) : ReadPlain(n, in.f);
    benchmark::DoNotOptimize(got);
  }
  if (got != want) abort();                         // the same numbers were read
  ndf_Ndf.fp = nullptr;
  state.SetItemsProcessed(state.iterations() * n);
  state.SetBytesProcessed(state.iterations() * bytes);
}

BENCHMARK_CAPTURE(BM_Write, layer, true)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, printf, false)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, layer, true)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, strtod, false)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
