// What the seeded sweeps of damaged DWG files share: a load through
// dwgx_ReadFile into a fresh model, the entity records it handed over as
// the drawing database saves them (handles and pointers made alike, so
// that a damaged file's load compares record for record with its seed's),
// and what it printed.
#ifndef ZV_DWG_TESTS_DWGX_SWEEP_H
#define ZV_DWG_TESTS_DWGX_SWEEP_H

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "drawingfile/read/tests/dwgt_judge.h"
#include "dwgx_fixture.h"

inline std::vector<MDA_PTR> g_entity_records, g_block_records;

// Keeps the entity records a load hands over: the drawing's entities,
// ATTDEFs, ATTRIBs, VERTEXes and VIEWPORTs; and its BLOCK records apart.
inline MSG_ID KeepEntities(MDA_PTR ptr, void *)
{
  int family = 0, member = 0;
  if (mda_GetPtrType(ptr, &family, &member) != 0) return 0;
  if ((family >= TXL_FAM_LINE && family <= TXL_FAM_ATTDEF) || family == TXL_FAM_ATTRIB ||
      family == TXL_FAM_VERTEX || family == TXL_FAM_VIEWPORT)
    g_entity_records.push_back(ptr);
  else if (family == TXL_FAM_BLOCK)
    g_block_records.push_back(ptr);
  return 0;
}

// The text of an extended-data item is saved as the address it is kept
// at, which reads as a number below 1e-300 ("5.2285976326972824e-310"):
// each such number made "A".
inline std::string SavedAddressesAlike(const std::string &record)
{
  std::string out;
  for (size_t i = 0; i < record.size();) {
    size_t e = record.find("e-3", i);
    if (e == std::string::npos || e + 5 > record.size() || !isdigit((unsigned char)record[e + 3]) ||
        !isdigit((unsigned char)record[e + 4])) {
      out += record.substr(i, e == std::string::npos ? std::string::npos : e + 3 - i);
      i = e == std::string::npos ? record.size() : e + 3;
      continue;
    }
    size_t b = e;
    while (b > i && (isdigit((unsigned char)record[b - 1]) || record[b - 1] == '.')) b--;
    out += record.substr(i, b - i) + "A";
    i = e + 5;
  }
  return out;
}

// The records of a saved model text ("#n = type(...);") by number, each
// with its handle (its first value), every database pointer of the model
// and every address made alike, so that two loads compare record for
// record whatever handles, pointer numbers and addresses they gave.
inline std::map<int, std::string> SavedRecords(const std::string &text, int model)
{
  std::map<int, std::string> out;
  const long long lo = (long long)model << 27, hi = (long long)(model + 1) << 27;
  size_t at = 0;
  while ((at = text.find("\n#", at)) != std::string::npos) {
    size_t end = text.find(");", at);
    if (end == std::string::npos) break;
    int number = atoi(text.c_str() + at + 2);
    std::string r = text.substr(text.find('=', at) + 2, end - text.find('=', at) - 2);
    std::string flat;
    for (size_t i = 0; i < r.size(); i++) {
      if (r[i] == '\n') continue;
      bool starts = isdigit((unsigned char)r[i]) && (i == 0 || r[i - 1] == ',' || r[i - 1] == ' ');
      if (starts) {
        size_t j = i;
        while (j < r.size() && isdigit((unsigned char)r[j])) j++;
        long long v = atoll(r.substr(i, j - i).c_str());
        if (v >= lo && v < hi && (j == r.size() || r[j] == ',' || r[j] == ')')) {
          flat += "P";
          i = j - 1;
          continue;
        }
      }
      flat += r[i];
    }
    // The handle: the first quoted value.
    size_t q1 = flat.find('"'), q2 = q1 == std::string::npos ? q1 : flat.find('"', q1 + 1);
    if (q2 != std::string::npos) flat.erase(q1, q2 - q1 + 1);
    out[number] = SavedAddressesAlike(flat);
    at = end;
  }
  return out;
}

// A load's entity records or blocks with the blanks the saved text wraps
// its long values with taken out (they move with an address's digits),
// sorted: two loads of one drawing compare equal.
inline std::vector<std::string> SweptUnwrapped(std::vector<std::string> records)
{
  for (std::string &r : records) r.erase(std::remove(r.begin(), r.end(), ' '), r.end());
  std::sort(records.begin(), records.end());
  return records;
}

// The records of the first sorted list missing from the second: their
// count, and the first few for a message.
inline size_t SweptMissing(const std::vector<std::string> &from, const std::vector<std::string> &in,
                           std::string *shown = nullptr)
{
  std::vector<std::string> gone;
  std::set_difference(from.begin(), from.end(), in.begin(), in.end(), std::back_inserter(gone));
  for (size_t i = 0; shown && i < gone.size() && i < 3; i++) *shown += "\n  " + gone[i].substr(0, 160);
  return gone.size();
}

struct SweepLoad {
  MSG_ID status = 0;
  std::vector<std::string> entities;   // sorted
  // Each block: its name, then the records of its entities (sorted); the
  // entity records alone do not tell which block holds them.
  std::vector<std::string> blocks;     // sorted
  std::string out;                      // what it printed, flattened
};

// The blocks of a load as SweepLoad holds them, from its saved records.
inline std::vector<std::string> SweptBlocks(const std::map<int, std::string> &records)
{
  std::vector<std::string> blocks;
  for (MDA_PTR b : g_block_records) {
    void *r = nullptr;
    if (mda_LockEntity(0, b, &r) != 0 || !r) continue;
    const txl_BlockRec *block = (const txl_BlockRec *)r;
    std::vector<std::string> held;
    auto hold = [&](const MDA_PTR *ptrs, int32_t n) {
      for (int32_t i = 0; ptrs && i < n; i++) {
        auto it = records.find((int)MDA_PTR_NUMBER(ptrs[i]));
        held.push_back(it == records.end() ? "?" : it->second);
      }
    };
    hold(block->entities, block->entity_count);
    hold(block->attdefs, block->attdef_count);
    std::sort(held.begin(), held.end());
    std::string text(block->name, strnlen(block->name, TXL_NAME_LEN));
    for (const std::string &h : held) text += "\n  " + h;
    blocks.push_back(text);
    mda_UnlockEntity(0, b);
  }
  std::sort(blocks.begin(), blocks.end());
  return blocks;
}

// A release-11/12 file opened by the library and saved as release 13.
inline std::string AsRelease13(const std::string &from, const std::string &to)
{
  struct dwg_SideRecord **side = nullptr;
  if (!dwg_Init(16, 4096, 4096, 1024, 4096, &side, nullptr, 0)) return "";
  dwg_Slot slot = dwg_InitDwgReaders() ? dwg_OpenDrawing(from.c_str(), 1) : 0;
  int16_t saved = slot ? dwg_SaveDrawing(slot, to.c_str(), 0, DWG_VERSION_R13, 0, 0, 0, 0) : 0;
  if (slot) dwg_CloseDrawing(slot);
  dwg_Term();
  return saved ? ReadBytes(to) : "";
}

struct DwgxSweep : DwgxDb {
  // A seed: its bytes into *good and its undamaged load into *base, which
  // must read, without a word.  False when it does not.
  bool LoadSeed(const std::string &path, std::string *good, SweepLoad *base)
  {
    *good = ReadBytes(path);
    *base = Load(*good);
    EXPECT_GT(good->size(), 0x400u) << path;
    EXPECT_EQ(base->status, 0) << path << "\n" << base->out;
    EXPECT_EQ(base->out.find("DWGR-"), std::string::npos) << path << ": the seed is read without a word\n"
                                                        << base->out;
    return good->size() > 0x400 && base->status == 0 && base->out.find("DWGR-") == std::string::npos;
  }

  // The bytes written to the scratch file name: its path, or empty.
  std::string Written(const char *name, const std::string &bytes)
  {
    std::string path = Path(name);
    FILE *f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!f) return "";
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
  }

  SweepLoad Load(const std::string &bytes, const char *name = "swept.dwg")
  {
    SweepLoad l;
    std::string path = Written(name, bytes), saved = Path("swept.txt");
    if (path.empty()) return l;
    txl_DrawingHeaderBlock block = {};
    int id = 0;
    MakeModel(&block, 13, TXL_FORMAT_DWG, &id);
    g_entity_records.clear();
    g_block_records.clear();
    testing::internal::CaptureStderr();
    l.status = dwgx_ReadFile(0, path.c_str(), nullptr, KeepEntities);
    l.out = DwgtFlat(testing::internal::GetCapturedStderr());
    if (l.status == 0 && !g_entity_records.empty()) {
      EXPECT_EQ(mda_SaveModel(MDA_SAVE_OVERWRITE, saved.c_str(), 0, &id), 0);
      std::map<int, std::string> records = SavedRecords(ReadBytes(saved), id);
      for (MDA_PTR p : g_entity_records) l.entities.push_back(records[(int)MDA_PTR_NUMBER(p)]);
      std::sort(l.entities.begin(), l.entities.end());
      l.blocks = SweptBlocks(records);
    }
    mda_DeleteModel(0, id);
    return l;
  }
};

#endif
