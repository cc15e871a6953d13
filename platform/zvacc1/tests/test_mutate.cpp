/*
** Damaged copies of the sample models: numbers turned into edge values
** (the integer range's ends, huge and tiny reals, NaN, nothing), lines
** dropped, repeated or swapped, the file cut.  Every copy opens or is
** refused with a status and a message naming the file; an opened one is
** walked and each element read back.  ASan and UBSan judge the rest.
** Fixed seed, bounded case count.
*/
#include "store_fixture.h"

#include <random>

namespace {

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string l;
  while (std::getline(ss, l)) out.push_back(l);
  return out;
}

std::string Damaged(const std::vector<std::string> &model, std::mt19937 &rng) {
  static const char *const kEdges[] = {
      "0", "-1", "2147483647", "-2147483648", "4294967296", "99999999999999999999",
      "1e308", "-1e308", "1e-320", "nan", "inf", "", "32767", "-32768", "65536", "1.5"};
  std::vector<std::string> lines = model;
  const int changes = 1 + (int)(rng() % 3);
  for (int k = 0; k < changes && !lines.empty(); k++) {
    size_t i = rng() % lines.size(), j = rng() % lines.size();
    switch (rng() % 6) {
      case 0: lines.erase(lines.begin() + (long)i); break;
      case 1: lines.insert(lines.begin() + (long)i, lines[j]); break;
      case 2: std::swap(lines[i], lines[j]); break;
      case 3: lines.resize(i); break;
      default: {
        /* The blank-separated words that begin like a number. */
        std::vector<std::pair<size_t, size_t>> at;
        const std::string &l = lines[i];
        for (size_t b = 0; b < l.size();) {
          size_t e = l.find(' ', b);
          if (e == std::string::npos) e = l.size();
          size_t d = b < e && (l[b] == '-' || l[b] == '+') ? b + 1 : b;
          if (d < e && l[d] >= '0' && l[d] <= '9') at.push_back({b, e - b});
          b = e + 1;
        }
        if (at.empty()) break;
        auto [pos, len] = at[rng() % at.size()];
        lines[i].replace(pos, len, kEdges[rng() % std::size(kEdges)]);
      }
    }
  }
  std::string out;
  for (const std::string &l : lines) out += l + "\n";
  return out;
}

TEST_F(StoreTest, DamagedSampleModelsOpenOrAreRefusedNamingTheFile) {
  const std::vector<std::vector<std::string>> models = {
      Lines(ReadFile(ZV_SOURCE_DIR "/examples/store/A/PROJ/DEMO/SAMPLE.kvm")),
      Lines(ReadFile(ZV_SOURCE_DIR "/examples/store/A/PROJ/DEMO/PARENT.kvm")),
      Lines(ReadFile(ZV_SOURCE_DIR "/examples/store/S/SYMB/SYMLIB/TABLE_003.kvm"))};
  for (auto &m : models) ASSERT_GT(m.size(), 3u);
  std::mt19937 rng(1213);
  int opened = 0, refused = 0;
  std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS);
  for (int n = 0; n < 150; n++) {
    SCOPED_TRACE(n);
    WriteModel("DAMAGED", Damaged(models[(size_t)n % models.size()], rng));
    testing::internal::CaptureStderr();
    int16_t s = OpenRead("DAMAGED");
    std::string err = testing::internal::GetCapturedStderr();
    if (s == 0) {
      opened++;
      for (int32_t e : Walk()) {
        int32_t itype = 0;
        ZV_buget(2, 1, e, &itype, data.data(), 1);
      }
    } else {
      refused++;
      EXPECT_NE(err.find(ModelPath("DAMAGED").string()), std::string::npos) << s << "\n" << err;
    }
    Reconnect();
  }
  /* Both outcomes occur: the damage is neither always fatal nor always missed. */
  EXPECT_GT(opened, 10);
  EXPECT_GT(refused, 10);
}

} // namespace
