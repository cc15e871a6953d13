// Sweeps of damaged DXF files, each damaged file loaded and judged against
// its undamaged seed.  First the code and number lines: drawings of every
// kind the reader takes, each of their group code lines and number value
// lines damaged in turn (something after the number, a letter for a digit,
// a number too large, a code no release defines).  A load that succeeds
// must hold what the seed holds, record for record (as the writer saves
// it): the damaged value was one the reader passes over, as those of a
// SEQEND or an ENDBLK; one that fails must say so, naming the file, the
// line damaged and what it holds.  Then the file's structure: stray group
// 0 lines, records swapped or given twice, a code turned into another
// (StructureSweep below).  No run is a silent partial read.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dxr_fixture.h"
#include "toolkit/msg/msg.h"

namespace {

// The published value types of group codes: 'R' a real, 'I' an integer,
// 'T' a text or handle.
char SweepValueKind(int code)
{
  if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
      (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059))
    return 'R';
  if ((code >= 60 && code <= 99) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289) ||
      (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 420 && code <= 429) ||
      (code >= 440 && code <= 459) || (code >= 1060 && code <= 1071))
    return 'I';
  return 'T';
}

// The damages of a group code line and of a number line, taking turns.
std::string SweepDamage(const std::string &line, bool code, size_t turn)
{
  std::string d = line;
  size_t digit = d.find_first_of("0123456789");
  switch (turn % (code ? 5 : 4)) {
  case 0: return d + "x";
  case 1:
    if (digit != std::string::npos) d[digit] = 'l';
    return d;
  case 2: return code ? "2147483647" : "1e99999";
  case 3: return code ? "1e999" : d + " 5";
  default: return "  3000";   // a code no release defines
  }
}

struct SweepRun {
  int runs = 0, refused = 0, harmless = 0, silent = 0;
};

struct Sweep : DxrTest {
  // What the current drawing holds, as the writer saves it.
  std::string Filed(const std::string &name)
  {
    txl_SaveHook save = txl_SaveHookOf(&options);
    std::string path = Path(name);
    testing::internal::CaptureStderr();
    MSG_ID st = save(TXL_SAVE_OVERWRITE, model, path.c_str(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(st, 0) << err;
    return dxr_ReadBytes(path);
  }
  // The file at path loaded into a fresh drawing database, then saved.
  std::string LoadAndFile(const std::string &path, MSG_ID *st, std::string *err)
  {
    for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
    MakeDrawing(MDA_CREATE_IN_MEMORY);
    *st = LoadCapturing(path, err, TXL_LOAD_QUIET);
    return *st ? "" : Filed("filed.dxf");
  }
  // Every stride-th group of the seed (from the first), its code line and,
  // when the code carries a number, its value line, each damaged in turn.
  void Run(const std::string &seed_path, size_t stride, SweepRun *out)
  {
    const std::string seed = dxr_ReadBytes(seed_path);
    std::vector<size_t> starts;   // of each line; the last entry the end
    for (size_t a = 0; a < seed.size();) {
      starts.push_back(a);
      size_t b = seed.find('\n', a);
      a = b == std::string::npos ? seed.size() : b + 1;
    }
    starts.push_back(seed.size());
    auto line = [&](size_t i) {
      std::string l = seed.substr(starts[i], starts[i + 1] - starts[i]);
      while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
      return l;
    };
    const std::string eol = seed.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::string err;
    MSG_ID st;
    const std::string want = LoadAndFile(seed_path, &st, &err);
    ASSERT_EQ(st, 0) << err;
    // The damaged loads go into one drawing database; a load that reads
    // to the end is loaded again alone and judged by what it filed.
    for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
    MakeDrawing(MDA_CREATE_IN_MEMORY);
    const std::string path = Path("d.dxf");
    size_t turn = 0;
    const size_t lines = starts.size() - 1;
    for (size_t i = 0; i + 1 < lines; i += 2 * stride) {
      const std::string code_line = line(i);
      const int code = atoi(code_line.c_str());
      for (int which = 0; which < 2; which++) {
        const bool is_code = which == 0;
        if (!is_code && SweepValueKind(code) == 'T') continue;
        const size_t at = i + which;
        const std::string damaged = SweepDamage(line(at), is_code, turn++);
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(seed.data(), 1, starts[at], f);
        fwrite(damaged.data(), 1, damaged.size(), f);
        fwrite(eol.data(), 1, eol.size(), f);
        fwrite(seed.data() + starts[at + 1], 1, seed.size() - starts[at + 1], f);
        fclose(f);
        st = LoadCapturing(path, &err, TXL_LOAD_QUIET | TXL_LOAD_NOT_EMPTY);
        out->runs++;
        if (st != 0 && st != DXR_READ_INCOMPLETE && at == 0) {
          // The first line damaged: no DXF file any more, refused by name
          // before anything is read.
          out->refused++;
          EXPECT_TRUE(dxr_Has(err, path)) << err;
          continue;
        }
        if (st != 0) {
          // The cause, the file and the damaged line with what it holds.
          out->refused++;
          const std::string place = "d.dxf holds at line " + std::to_string(at + 1);
          EXPECT_TRUE(dxr_Has(err, place) && dxr_Has(err, "'" + Trim(damaged) + "'"))
              << "line " << at + 1 << " '" << damaged << "':\n" << err;
          continue;
        }
        std::string again;
        if (LoadAndFile(path, &st, &again) == want) {
          out->harmless++;
        } else {
          out->silent++;
          ADD_FAILURE() << "line " << at + 1 << " '" << damaged << "' filed other records, exit 0:\n"
                        << err;
        }
        for (int m = 1; m <= MDA_MAX_MODELS; m++) mda_DeleteModel(0, m);
        MakeDrawing(MDA_CREATE_IN_MEMORY);
      }
    }
  }
  static std::string Trim(const std::string &s)
  {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
  }
};

// The sample drawing (every kind of release 12: tables, blocks, an INSERT
// with its ATTRIB, polylines, a DIMENSION) and the writer's drawing of
// the kinds of release 13 (with its tables and objects): every second
// group of the first and every fifth of the second, so that the sweep of
// some 1,300 loads keeps to a few seconds under the sanitizers.
TEST_F(Sweep, NoDamagedCodeOrNumberLineIsReadInSilence) {
  const struct {
    const char *seed;
    size_t stride;
  } seeds[] = {
      {"/examples/zelvar/dxf/sample12.dxf", 2},
      {"/dxf/tests/golden/ent13_v13.dxf", 5},
  };
  SweepRun total;
  for (const auto &s : seeds) {
    SCOPED_TRACE(s.seed);
    SweepRun r;
    Run(std::string(ZV_SOURCE_DIR) + s.seed, s.stride, &r);
    printf("%s: %d runs, %d refused naming file, line and text, %d harmless, %d silent\n", s.seed,
           r.runs, r.refused, r.harmless, r.silent);
    total.runs += r.runs, total.refused += r.refused, total.harmless += r.harmless, total.silent += r.silent;
  }
  EXPECT_EQ(total.silent, 0);
  EXPECT_GT(total.refused, total.runs * 9 / 10);
}

// The header dates ($TDCREATE, $TDUPDATE) of each seed set to a day and
// time, then rewritten in the other forms a real may take: a sign, no
// point, an exponent (E, e or D), the shortest form that rounds to six
// digits.  Each rewritten file must read as the seed with that date written
// as digits, a point and nine digits (the day the form gives, its fraction
// rounded to 1e-9 of a day); none is refused or read otherwise.
TEST_F(Sweep, HeaderDatesInEveryFormOfARealReadAsTheirSeed) {
  const char *const seeds[] = {"/examples/zelvar/dxf/sample12.dxf", "/dxf/tests/golden/ent13_v13.dxf"};
  // A date written as text: the day and its nine fraction digits.
  auto classic = [](std::string text) {
    for (char &c : text) c = c == 'D' ? 'E' : c;   // the C library knows no D
    const double v = strtod(text.c_str(), nullptr);
    double day = std::floor(v) + 0.0;   // -0 is 0
    long long frac = std::llround((v - day) * 1e9);
    if (frac >= 1000000000) day += 1, frac -= 1000000000;
    char out[64];
    snprintf(out, sizeof out, "%.0f.%09lld", day, frac);
    return std::string(out);
  };
  std::vector<std::string> forms;
  for (double v : {0.0, 2456680.0, 2456680.5, 2451545.034, 2459000.999999999}) {
    char b[64];
    snprintf(b, sizeof b, "%.9f", v), forms.push_back(b);
    snprintf(b, sizeof b, "+%.9f", v), forms.push_back(b);
    snprintf(b, sizeof b, "%.16e", v), forms.push_back(b);
    snprintf(b, sizeof b, "%.16E", v), forms.push_back(b);
    std::string d = b;
    d[d.find('E')] = 'D';
    forms.push_back(d);
    snprintf(b, sizeof b, "%g", v), forms.push_back(b);
    snprintf(b, sizeof b, "%.0f", std::floor(v)), forms.push_back(b);
  }
  forms.push_back("0.000e0");
  forms.push_back("+0.000000000");
  forms.push_back("-0.0");
  forms.push_back(".5");
  int runs = 0, same = 0, silent = 0;
  for (const char *seed : seeds) {
    SCOPED_TRACE(seed);
    const std::string text = dxr_ReadBytes(std::string(ZV_SOURCE_DIR) + seed);
    const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    // The value line of each date.
    std::vector<std::pair<size_t, size_t>> values;   // offset, length
    for (const char *name : {"$TDCREATE", "$TDUPDATE"}) {
      size_t at = text.find(std::string(name) + eol);
      ASSERT_NE(at, std::string::npos) << name;
      at = text.find(eol, at) + eol.size();   // the group code line
      at = text.find(eol, at) + eol.size();   // the value line
      values.push_back({at, text.find(eol, at) - at});
    }
    auto with = [&](const std::string &create, const std::string &update) {
      std::string t = text;
      t.replace(values[1].first, values[1].second, update);
      t.replace(values[0].first, values[0].second, create);
      return t;
    };
    for (size_t i = 0; i < forms.size(); i++) {
      // Each form as the creation date, the next as the update date.
      const std::string &c = forms[i], &u = forms[(i + 1) % forms.size()];
      SCOPED_TRACE(c + " / " + u);
      MSG_ID st;
      std::string err, err2;
      FILE *f = fopen(Path("seed.dxf").c_str(), "wb");
      ASSERT_TRUE(f);
      const std::string want_text = with(classic(c), classic(u));
      fwrite(want_text.data(), 1, want_text.size(), f);
      fclose(f);
      const std::string want = LoadAndFile(Path("seed.dxf"), &st, &err);
      ASSERT_EQ(st, 0) << err;
      f = fopen(Path("d.dxf").c_str(), "wb");
      ASSERT_TRUE(f);
      const std::string damaged = with(c, u);
      fwrite(damaged.data(), 1, damaged.size(), f);
      fclose(f);
      const std::string got = LoadAndFile(Path("d.dxf"), &st, &err2);
      runs++;
      if (st == 0 && got == want) {
        same++;
      } else {
        silent++;
        ADD_FAILURE() << "status " << st << ", not read as its seed:\n" << err2;
      }
    }
  }
  printf("header dates in other forms: %d runs, %d read as their seed, %d otherwise\n", runs, same, silent);
  EXPECT_EQ(silent, 0);
}

}  // namespace

namespace {

// The outcomes of a structure sweep's runs.
struct StructureTally {
  int runs = 0, refused = 0, told = 0, harmless = 0, reordered = 0, exempt = 0, silent = 0;
  void Add(const StructureTally &t)
  {
    runs += t.runs, refused += t.refused, told += t.told, harmless += t.harmless;
    reordered += t.reordered, exempt += t.exempt, silent += t.silent;
  }
  std::string Line() const
  {
    return std::to_string(runs) + " runs: " + std::to_string(refused) + " refused naming file and line, " +
           std::to_string(told) + " read with a message naming file and line, " + std::to_string(harmless) +
           " harmless (" + std::to_string(reordered) + " of them the same records in another order), " +
           std::to_string(exempt) + " exempt, " + std::to_string(silent) + " silent";
  }
};

// The records of a file the writer saved, each with what holds it (its
// section, block and owner) and in order of their text, without handles
// (the writer numbers records in turn): two files of the same records in
// another order within their holders give the same list.
std::vector<std::string> HeldRecords(const std::string &text)
{
  std::vector<std::string> lines;
  for (size_t a = 0; a < text.size();) {
    size_t b = text.find('\n', a);
    std::string l = text.substr(a, b == std::string::npos ? std::string::npos : b - a);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
    a = b == std::string::npos ? text.size() : b + 1;
  }
  std::vector<std::string> out;
  std::string section, block, owner, record;
  int owners = 0;
  auto trim = [](const std::string &s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  };
  auto close = [&]() {
    if (!record.empty()) out.push_back(section + "|" + block + "|" + owner + "|" + record);
    record.clear();
  };
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::string code = trim(lines[i]), value = lines[i + 1];
    if (code == "0") {
      close();
      if (value == "ENDBLK") block.clear();
      if (value == "POLYLINE" || value == "INSERT") owner = std::to_string(++owners);
      else if (value != "VERTEX" && value != "ATTRIB" && value != "SEQEND") owner.clear();
    }
    if (code == "2" && record.rfind("0\nSECTION\n", 0) == 0) section = value;
    if (code == "2" && record.rfind("0\nBLOCK\n", 0) == 0) block = value;
    const int c = atoi(code.c_str());
    if (c == 5 || c == 105 || (c >= 320 && c <= 369) || (c >= 390 && c <= 399) || c == 1005) continue;
    record += code + "\n" + value + "\n";
  }
  close();
  std::sort(out.begin(), out.end());
  return out;
}

// Damage to a file's structure: whole lines added, moved or changed, each
// damaged file loaded as zvdwg loads one (warnings off) and judged against
// its undamaged seed.  A run that fails must name the file and a line; one
// that reads must file what the seed files, or print a message the seed's
// load does not, naming the file and a line; or the damaged file is one a
// sound file could be (a rule of the sweep says which), which no reader can
// tell.  Everything else is a silent misreading.
struct StructureSweep : Sweep {
  std::vector<std::string> lines;   // the seed's, without their ends
  std::string text, eol;            // the seed's bytes, its line end
  std::vector<size_t> at;           // where each line begins; then the end
  std::vector<size_t> records;      // the code line of each group 0
  std::string want;                 // what the seed files
  std::vector<std::string> seed_said;   // the seed's messages

  static std::vector<std::string> Messages(const std::string &err)
  {
    std::vector<std::string> out;
    for (size_t a = err.find("*** "); a != std::string::npos;) {
      size_t b = err.find("*** ", err.find(" *** ", a + 4) + 5);
      out.push_back(err.substr(a, b == std::string::npos ? std::string::npos : b - a));
      a = b;
    }
    return out;
  }
  static std::string Trim(const std::string &s) { return Sweep::Trim(s); }
  static int Code(const std::string &line) { return atoi(line.c_str()); }

  void Seed(const std::string &path)
  {
    text = dxr_ReadBytes(path);
    eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    lines.clear();
    at.clear();
    for (size_t a = 0; a < text.size();) {
      size_t b = text.find('\n', a);
      std::string l = text.substr(a, b == std::string::npos ? std::string::npos : b - a);
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
      at.push_back(a);
      a = b == std::string::npos ? text.size() : b + 1;
    }
    at.push_back(text.size());
    records.clear();
    for (size_t i = 0; i + 1 < lines.size(); i += 2)
      if (Trim(lines[i]) == "0") records.push_back(i);
    records.push_back(lines.size());
    MSG_ID st;
    std::string err;
    WriteFile(text);
    want = LoadAndFile(Path("d.dxf"), &st, &err);
    ASSERT_EQ(st, 0) << err;
    seed_said = Messages(err);
  }
  void WriteFile(const std::string &bytes)
  {
    FILE *f = fopen(Path("d.dxf").c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  // The seed's lines from first up to last (not included), with their ends.
  std::string Span(size_t first, size_t last) const { return text.substr(at[first], at[last] - at[first]); }
  // The kind of the record whose code line is at index i.
  std::string KindAt(size_t i) const { return Trim(lines[i + 1]); }
  // The record that holds line i.
  size_t RecordOf(size_t i) const
  {
    size_t r = 0;
    while (r + 1 < records.size() && records[r + 1] <= i) r++;
    return r;
  }
  // The line numbers a message gives after "line" or "lines" (a list
  // joined by ", ").
  static std::vector<long> LinesNamed(const std::string &m)
  {
    std::vector<long> out;
    for (size_t at = m.find("line"); at != std::string::npos; at = m.find("line", at + 4)) {
      size_t p = at + 4;
      if (p < m.size() && m[p] == 's') p++;
      while (p < m.size() && m[p] == ' ') {
        char *end = nullptr;
        long n = strtol(m.c_str() + p + 1, &end, 10);
        if (end == m.c_str() + p + 1) break;
        out.push_back(n);
        p = (size_t)(end - m.c_str());
        if (m.compare(p, 2, ", ") == 0) p++;
      }
    }
    return out;
  }
  // Load the damaged lines and judge them: a message counts when the
  // seed's load does not print it and it names the file and a line from
  // first to last (the damaged records in the damaged file, from 1);
  // exempt says whether the damage makes a file a sound file could be.
  void Judge(const std::string &damaged, const std::string &what, size_t first, size_t last,
             bool exempt, StructureTally *t)
  {
    WriteFile(damaged);
    MSG_ID st;
    std::string err;
    const std::string filed = LoadAndFile(Path("d.dxf"), &st, &err);
    t->runs++;
    if (st != 0) {
      // A file no longer taken for a DXF file is refused with what was
      // found at its start.
      t->refused++;
      EXPECT_TRUE(dxr_Has(err, "d.dxf") && (dxr_Has(err, " line ") || dxr_Has(err, "is taken for")))
          << what << ":\n" << err;
      return;
    }
    if (filed == want || HeldRecords(filed) == HeldRecords(want)) {
      t->harmless++;
      if (filed != want) t->reordered++;
      return;
    }
    for (const std::string &m : Messages(err)) {
      bool old = false, here = false;
      for (const std::string &s : seed_said) old = old || s == m;
      for (long n : LinesNamed(m)) here = here || (n >= (long)first && n <= (long)last);
      if (!old && here && dxr_Has(m, "d.dxf")) {
        t->told++;
        return;
      }
    }
    if (exempt) {
      // Listed, so that a reader of the log can weigh the rule's cases.
      t->exempt++;
      printf("exempt: %s\n", what.c_str());
      return;
    }
    t->silent++;
    ADD_FAILURE() << what << ": filed other records, exit 0, no message:\n" << err;
  }
};

// The group codes the DXF reference gives each kind of record the seeds
// hold, beside the groups every entity, table entry or object takes (a
// handle, subclass markers, owners; an entity's layer, line type, colour,
// elevation, thickness, line-type scale, visibility, space and extrusion).
bool KindTakes(const std::string &kind, int code)
{
  static const std::map<std::string, std::set<int>> kKinds = {
      {"LINE", {10, 20, 30, 11, 21, 31}},
      {"3DLINE", {10, 20, 30, 11, 21, 31}},
      {"POINT", {10, 20, 30, 50}},
      {"CIRCLE", {10, 20, 30, 40}},
      {"ARC", {10, 20, 30, 40, 50, 51}},
      {"TRACE", {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33}},
      {"SOLID", {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33}},
      {"3DFACE", {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33, 70}},
      {"TEXT", {1, 7, 10, 20, 30, 11, 21, 31, 40, 41, 50, 51, 71, 72, 73}},
      {"ATTRIB", {1, 2, 7, 10, 20, 30, 11, 21, 31, 40, 41, 50, 51, 70, 71, 72, 73, 74}},
      {"ATTDEF", {1, 2, 3, 7, 10, 20, 30, 11, 21, 31, 40, 41, 50, 51, 70, 71, 72, 73, 74}},
      {"INSERT", {2, 10, 20, 30, 41, 42, 43, 44, 45, 50, 66, 70, 71}},
      {"POLYLINE", {10, 20, 30, 40, 41, 66, 70, 71, 72, 73, 74, 75}},
      {"VERTEX", {10, 20, 30, 40, 41, 42, 50, 70, 71, 72, 73, 74}},
      {"DIMENSION", {1, 2, 3, 10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33, 14, 24, 34, 15, 25, 35,
                     16, 26, 36, 40, 41, 42, 50, 51, 52, 53, 70, 71, 72}},
      {"BLOCK", {1, 2, 3, 10, 20, 30, 70}},
      {"ELLIPSE", {10, 20, 30, 11, 21, 31, 40, 41, 42}},
      {"MTEXT", {1, 3, 7, 10, 20, 30, 11, 21, 31, 40, 41, 42, 43, 44, 50, 71, 72, 73}},
      {"LEADER", {3, 10, 20, 30, 40, 41, 71, 72, 73, 74, 75, 76, 77, 211, 221, 231, 212, 222, 232,
                  213, 223, 233, 340}},
      {"MLINE", {2, 10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33, 40, 41, 42, 70, 71, 72, 73, 74, 75,
                 340}},
      {"SPLINE", {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33, 40, 41, 42, 43, 44, 70, 71, 72, 73, 74}},
      {"TOLERANCE", {1, 3, 10, 20, 30, 11, 21, 31}},
      {"RAY", {10, 20, 30, 11, 21, 31}},
      {"XLINE", {10, 20, 30, 11, 21, 31}},
      {"OLEFRAME", {1, 70, 90, 310}},
      {"REGION", {1, 3, 70}},
      {"BODY", {1, 3, 70}},
      {"3DSOLID", {1, 3, 70}},
      {"LTYPE", {3, 9, 40, 44, 45, 46, 49, 50, 72, 73, 74, 75, 340}},
      {"LAYER", {6, 62}},
      {"STYLE", {3, 4, 40, 41, 42, 50, 71}},
      {"VPORT", {10, 20, 11, 21, 12, 22, 13, 23, 14, 24, 15, 25, 16, 26, 36, 17, 27, 37, 40, 41, 42, 43,
                 44, 50, 51, 68, 69, 71, 72, 73, 74, 75, 76, 77, 78}},
      {"VIEW", {10, 20, 11, 21, 31, 12, 22, 32, 40, 41, 42, 43, 44, 50, 71}},
      {"UCS", {10, 20, 30, 11, 21, 31, 12, 22, 32}},
      {"APPID", {}},
      {"DIMSTYLE", {3, 4, 5, 6, 7, 40, 41, 42, 43, 44, 45, 46, 47, 48, 71, 72, 73, 74, 75, 76, 77, 78,
                    140, 141, 142, 143, 144, 145, 146, 147, 170, 171, 172, 173, 174, 175, 176, 177, 178,
                    270, 271, 272, 273, 274, 275, 280, 281, 282, 283, 284, 285, 286, 287, 288, 340}},
      {"BLOCK_RECORD", {}},
      {"DICTIONARY", {3, 280, 281, 350, 360}},
      {"MLINESTYLE", {2, 3, 6, 49, 51, 52, 62, 70, 71}},
      {"GROUP", {70, 71, 300, 340}},
  };
  static const std::set<std::string> kEntries = {"LTYPE", "LAYER", "STYLE", "VPORT", "VIEW", "UCS",
                                                 "APPID", "DIMSTYLE", "BLOCK_RECORD"};
  static const std::set<std::string> kObjects = {"DICTIONARY", "MLINESTYLE", "GROUP"};
  auto k = kKinds.find(kind);
  if (k == kKinds.end()) return false;
  if (k->second.count(code) || code == 5 || code == 100 || code == 102 || code == 330 || code == 360)
    return true;
  if (kEntries.count(kind)) return code == 2 || code == 70 || (kind == "DIMSTYLE" && code == 105);
  if (kObjects.count(kind)) return false;
  static const std::set<int> kCommon = {6, 8, 38, 39, 48, 60, 62, 67, 210, 220, 230};
  return kCommon.count(code) > 0;
}

// The two seeds: the sample drawing of release 12 (tables, blocks, an INSERT
// with its ATTRIB, polylines, a DIMENSION) and the writer's drawing of the
// kinds of release 13 with its tables and objects.
const char *const kStructureSeeds[] = {"/examples/zelvar/dxf/sample12.dxf",
                                       "/dxf/tests/golden/ent13_v13.dxf"};

// A stray group 0 (an entity kind, SECTION or ENDSEC, in turn) before every
// third group; every record swapped with the next, and every record given
// twice.  Two records of one kind swapped make a sound file of another
// drawing (exempt), as a record given twice does in a file without handles.
TEST_F(StructureSweep, NoStrayGroup0NorMovedRecordIsReadInSilence) {
  const char *const strays[] = {"LINE", "SECTION", "ENDSEC", "TEXT"};
  StructureTally total;
  for (const char *seed : kStructureSeeds) {
    SCOPED_TRACE(seed);
    Seed(std::string(ZV_SOURCE_DIR) + seed);
    StructureTally stray, moved;
    size_t turn = 0;
    for (size_t i = 2; i + 1 < lines.size(); i += 6) {
      const char *s = strays[turn++ % 4];
      const std::string d = Span(0, i) + "  0" + eol + s + eol + Span(i, lines.size());
      // The record the stray cuts and the one after it.
      const size_t r = RecordOf(i);
      Judge(d, std::string("'0/") + s + "' before line " + std::to_string(i + 1), records[r] + 1,
            records[std::min(r + 2, records.size() - 1)] + 2, false, &stray);
    }
    for (size_t r = 0; r + 2 < records.size(); r++) {
      const size_t a = records[r], b = records[r + 1], c = records[r + 2];
      const std::string d = Span(0, a) + Span(b, c) + Span(a, b) + Span(c, lines.size());
      Judge(d, "records at lines " + std::to_string(a + 1) + " and " + std::to_string(b + 1) + " swapped",
            a + 1, c, KindAt(a) == KindAt(b), &moved);
    }
    for (size_t r = 0; r + 1 < records.size(); r++) {
      const size_t a = records[r], b = records[r + 1];
      bool handle = false;
      for (size_t i = a + 2; i + 1 < b; i += 2) handle = handle || Code(lines[i]) == 5;
      const std::string d = Span(0, b) + Span(a, b) + Span(b, lines.size());
      Judge(d, "record at line " + std::to_string(a + 1) + " given twice", a + 1, b + (b - a), !handle,
            &moved);
    }
    printf("%s: stray group 0: %s\n%s: records swapped or twice: %s\n", seed, stray.Line().c_str(), seed,
           moved.Line().c_str());
    total.Add(stray);
    total.Add(moved);
  }
  printf("all: %s\n", total.Line().c_str());
  EXPECT_EQ(total.silent, 0);
}

// A group code turned into another code the seed uses (in turn): the
// group's value becomes one of another field, of another type, or of a
// group the item does not take.  Exempt: what a sound file could hold --
// the record's kind takes the new code (KindTakes), this record did not
// give it, and the value is one the new code's type takes; what the old
// code carried is then simply not given, which a sound file may do when
// the kind does not need it (a group it needs is reported lacking).
TEST_F(StructureSweep, NoCodeTurnedIntoAnotherIsReadInSilence) {
  StructureTally total;
  for (const char *seed : kStructureSeeds) {
    SCOPED_TRACE(seed);
    Seed(std::string(ZV_SOURCE_DIR) + seed);
    // The codes of the seed.
    std::vector<int> codes;
    for (size_t r = 0; r + 1 < records.size(); r++)
      for (size_t i = records[r] + 2; i + 1 < records[r + 1]; i += 2) codes.push_back(Code(lines[i]));
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    codes.insert(codes.begin(), 0);
    StructureTally t;
    size_t turn = 0;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
      const int from = Code(lines[i]);
      int to = codes[turn++ % codes.size()];
      if (to == from) to = codes[turn++ % codes.size()];
      const size_t r = RecordOf(i);
      const size_t start = records[r], end = records[r + 1];
      bool gives = false;
      for (size_t k = start + 2; k + 1 < end; k += 2) gives = gives || Code(lines[k]) == to;
      const char kind = SweepValueKind(to);
      const std::string value = Trim(lines[i + 1]);
      char *stop = nullptr;
      bool typed = kind == 'T' || (kind == 'R' ? (strtod(value.c_str(), &stop), *stop == '\0')
                                               : (strtol(value.c_str(), &stop, 10), *stop == '\0'));
      typed = typed && !value.empty();
      const bool exempt = i != start && to != 0 && KindTakes(KindAt(start), to) && !gives && typed;
      char code[16];
      snprintf(code, sizeof code, "%3d", to);
      Judge(Span(0, i) + code + eol + Span(i + 1, lines.size()), "code " + std::to_string(from) + " at line " + std::to_string(i + 1) + " made " +
                   std::to_string(to) + " (value '" + value + "')",
            start + 1, records[std::min(r + 2, records.size() - 1)], exempt, &t);
    }
    printf("%s: codes turned: %s\n", seed, t.Line().c_str());
    total.Add(t);
  }
  printf("all: %s\n", total.Line().c_str());
  EXPECT_EQ(total.silent, 0);
}

}  // namespace
