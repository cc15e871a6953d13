// A sweep of damaged code and number lines: drawings of every kind the
// reader takes, each of their group code lines and number value lines
// damaged in turn (something after the number, a letter for a digit, a
// number too large, a code no release defines), every damaged file loaded
// and judged against its undamaged seed.  A load that succeeds must hold
// what the seed holds, record for record (as the writer saves it): the
// damaged value was one the reader passes over, as those of a SEQEND or
// an ENDBLK; one that fails must say so, naming the file, the line
// damaged and what it holds.  No run is a silent partial read.
#include <cstdio>
#include <cstdlib>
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

}  // namespace
