// Untrusted input, one table of cases over both file forms: each damage
// ends the reading with its error code and the file offset of the value
// that failed, or, for texts and dash lists too long for their fields,
// reads with the cut and tells the host once.  ASan and UBSan watch every
// case.
#include <algorithm>
#include <functional>

#include "dwgt_old.h"
#include "dwgt_r13drawing.h"
#include "dwgt_read.h"

namespace {

// Builds drawings in memory, damages them, and checks how DwgtReadPhases ends on them. A case
// makes well-formed bytes with one of the two builders, breaks a field through the builder's
// settings or with Patch, writes the result to the scratch folder and opens it as a slot. A notice
// hook gets nothing but the notice number, so what it learns goes into variables of this
// namespace, which a test clears before the reading and checks after it. The hook is set just
// before the phases run and taken off once the test is done reading.
int cut_notices = 0;
void CountNotice(int16_t n) { cut_notices += n == DWG_NOTICE_READ_CUT; }

class DwgReadBad : public DwgtLib {
 protected:
  DwgtScratch scratch;
};

// Overwrites in place, so the rest of the file keeps its offsets; a patch that runs past the end
// first grows the file with zeros. Four bytes put at 3 in a 5-byte text make it 7 bytes long.
std::string Patch(std::string bytes, size_t at, const std::string &with) {
  if (bytes.size() < at + with.size()) bytes.resize(at + with.size(), '\0');
  bytes.replace(at, with.size(), with);
  return bytes;
}

struct Built {
  std::string bytes;
  // The cases that read through give -1 here, which is not compared, since the loop moves on to
  // the cut counts for them.
  int64_t offset;                             // where the reading must fail
};

TEST_F(DwgReadBad, EachDamageEndsWithItsCodeAndOffset) {
  using D = DwgtOldFile;
  struct Case {
    const char *what;
    // A function and not finished bytes, so a case's file is made only when the loop reaches it.
    std::function<Built()> build;
    const char *phase;                          // "" when the file reads with cuts
    int32_t code;
  } cases[] = {
      {"a newer mark (AC1015)", [] {
         DwgtR13Drawing d;
         return Built{Patch(d.Build(), 0, "AC1015"), 0};
       }, "head", DWG_ERR_VERSION},
      {"a 5-byte file", [] { return Built{"AC101", 0}; }, "head", DWG_ERR_VERSION},
      {"a header section of 70000 bytes", [] {
         DwgtR13Drawing d;
         std::string b = d.Build();
         // The section's size stands behind 16 leading bytes, and the failure is told at the size
         // itself, not at the section's start.
         return Built{Patch(b, (size_t)d.file.header_at + 16, D::LE(70000, 4)), d.file.header_at + 16};
       }, "head", DWG_ERR_DAMAGED},
      {"a classes section beyond the file", [] {
         DwgtR13Drawing d;
         std::string b = d.Build();
         // 0x7FFF0000 is still positive as a signed 32-bit number, so a check for negative sizes
         // alone would let it pass.
         return Built{Patch(b, (size_t)d.file.classes_at + 16, D::LE(0x7FFF0000, 4)), d.file.classes_at + 16};
       }, "class", DWG_ERR_DAMAGED},
      {"an object-map locator past the end", [] {
         DwgtR13Drawing d;
         std::string b = d.Build();
         return Built{Patch(b, 44, D::LE(b.size() + 10, 4)), 44};
       }, "head", DWG_ERR_DAMAGED},
      {"a header locator past the end", [] {
         DwgtR13Drawing d;
         std::string b = d.Build();
         // The four bytes at 30 are the locator's length and those at 26 its start. A length equal
         // to the whole file passes the end from any start above 0, and the failure is told at the
         // start field, hence 26 and not 30.
         return Built{Patch(b, 30, D::LE(b.size(), 4)), 26};
       }, "head", DWG_ERR_DAMAGED},
      {"a control handle missing from the object map", [] {
         DwgtR13Drawing d;
         d.file.unmapped = {H_VIEW_CTL};
         std::string b = d.Build();
         // The data begin 20 bytes into the section, behind the 16 leading bytes and the 4 of the
         // size; control_bytes adds the place of the fifth control handle within them.
         return Built{b, d.file.header_at + 20 + (int64_t)d.control_bytes[4]};
       }, "head", DWG_ERR_DAMAGED},
      {"an LTYPE with 200 dashes", [] {
         DwgtR13Drawing d;
         d.dashes = 200;
         return Built{d.Build(), -1};
       }, "", 0},
      {"300-character names", [] {
         DwgtR13Drawing d;
         d.long_name = std::string(300, 'N');
         return Built{d.Build(), -1};
       }, "", 0},
      {"an older record size of 65535", [] {
         D f(4, 205);
         f.tables[DWG_OT_LAYER].size = 65535;
         f.Add(DWG_OT_LAYER, f.Head(0, "0"));
         // The 70000 zeros leave room for a whole record of 65535 bytes, so the size itself has to
         // be refused and not the end of the file.
         return Built{f.Build() + std::string(70000, '\0'), 0x36};
       }, "head", DWG_ERR_DAMAGED},
      {"an older record size below its fields", [] {
         D f(4, 205);
         // Far too small: the fields behind a style's head alone take 161 bytes, 33 for the
         // numbers and 128 for the two font names.
         f.tables[DWG_OT_STYLE].size = 40;
         f.Add(DWG_OT_STYLE, f.Head(0, "STANDARD"));
         return Built{f.Build(), 0x40};
       }, "head", DWG_ERR_DAMAGED},
      {"an older table area past the end", [] {
         D f(3, 160);
         f.tables[DWG_OT_LTYPE].size = 187;
         f.Add(DWG_OT_LTYPE, f.Head(0, "DASHED"));
         std::string b = f.Build();
         // The record size of 187 is right for this version (33 + 58 + 96). The damage is the
         // count behind it: 1000 such records would take 187000 bytes. The failure is told at the
         // table's entry, 0x4A, not at the patched count.
         return Built{Patch(b, 0x4A + 2, D::LE(1000, 4)), 0x4A};
       }, "head", DWG_ERR_DAMAGED},
      {"an entities section that starts at 100", [] {
         D f(4, 205);
         std::string b = f.Build();
         // Byte 100 lies inside the header block, whose variables go on well beyond it.
         return Built{Patch(b, 20, D::LE(100, 4)), 20};
       }, "head", DWG_ERR_DAMAGED},
      {"an entities section that starts past the end", [] {
         D f(2, 129);
         std::string b = f.Build();
         return Built{Patch(b, 20, D::LE(b.size() + 1, 4)), 20};
       }, "head", DWG_ERR_DAMAGED},
      {"an older head cut short", [] {
         D f(4, 205);
         // The offset expected is the cut file's own end, where the bytes run out.
         return Built{f.Build().substr(0, 600), 600};
       }, "head", DWG_ERR_DAMAGED},
  };
  dwg_SetNoticeHook(CountNotice);
  for (Case &c : cases) {
    Built b = c.build();
    cut_notices = 0;
    DwgtFileSlot f(scratch.Write("bad.dwg", b.bytes));
    ASSERT_NE(f.ctx()->file, nullptr) << c.what;
    DwgtRead r = DwgtReadPhases(f.slot);
    EXPECT_EQ(r.failed, c.phase) << c.what;
    if (*c.phase) {
      EXPECT_EQ(r.code, c.code) << c.what;
      EXPECT_EQ(r.offset, b.offset) << c.what;
      continue;
    }
    // Cut, and each cut the phases make told (the head's look-ahead reads
    // count theirs, and tell nothing).
    EXPECT_GE(cut_notices, 1) << c.what;
    EXPECT_LE((uint32_t)cut_notices, r.cuts) << c.what;
  }
  dwg_SetNoticeHook(nullptr);
}

// A LAYER record whose size field says 2^30 bytes, past the file's end:
// its data do not read, so it is left out and told at its own byte, and
// every phase reads on.
std::vector<std::pair<int16_t, int64_t>> g_records;
// The place must be taken from dwg_State while the notice is being told, as the hook is given the
// number alone.
void NoteRecord(int16_t n) { g_records.push_back({n, dwg_State->notice_offset}); }

TEST_F(DwgReadBad, ATableRecordWhoseDataDoNotReadIsLeftOutAndTold) {
  DwgtR13Drawing d;
  std::string b = d.Build();
  const int32_t at = d.file.offsets[H_LAYER_OFF];
  // Both words are 0x8000: no value bits, only the mark that another word follows, so the size's
  // low 30 bits are 0 and the rest comes from the bytes already there. The length 4 is needed
  // because the literal starts with a zero byte.
  DwgtFileSlot f(scratch.Write("bad.dwg", Patch(b, (size_t)at, std::string("\x00\x80\x00\x80", 4))));
  g_records.clear();
  dwg_SetNoticeHook(NoteRecord);
  DwgtRead r = DwgtReadPhases(f.slot);
  dwg_SetNoticeHook(nullptr);
  EXPECT_EQ(r.failed, "") << r.code << " at " << r.offset;
  EXPECT_NE(std::find(g_records.begin(), g_records.end(), std::make_pair((int16_t)DWG_NOTICE_RECORD_DAMAGED, (int64_t)at)),
            g_records.end());
}

// A class name too long for its field is told at the class's own byte,
// not at the classes section's.
std::vector<int64_t> cut_places;
void NoteCutPlace(int16_t n) {
  if (n == DWG_NOTICE_READ_CUT) cut_places.push_back(dwg_State->notice_offset);
}

TEST_F(DwgReadBad, AClassCutIsToldAtTheClassesByte) {
  DwgtR13Drawing d;
  d.long_class_name = std::string(300, 'K');
  std::string bytes = d.Build();
  DwgtR13Drawing first;
  first.classes.resize(1);
  // A second drawing with the first class alone measures where the next one starts. Classes are
  // packed in bits, so the division rounds down to the byte that holds the first bit: 1003 bits
  // would give byte 125.
  const int64_t second_at = d.file.classes_at + 16 + 4 + (int64_t)(first.ClassBits().bits / 8);
  DwgtFileSlot f(scratch.Write("classcut.dwg", bytes));
  cut_places.clear();
  dwg_SetNoticeHook(NoteCutPlace);
  DwgtRead r = DwgtReadPhases(f.slot);
  dwg_SetNoticeHook(nullptr);
  ASSERT_EQ(r.failed, "");
  ASSERT_EQ(r.classes.size(), 2u);
  EXPECT_EQ(std::string(r.classes[1].dxf_name).substr(0, 3), "KKK");
  // Comparing the whole list also proves that the cut is told once only.
  EXPECT_EQ(cut_places, (std::vector<int64_t>{second_at}));
}

TEST_F(DwgReadBad, CutsKeepWhatTheFieldsHold) {
  DwgtR13Drawing d;
  d.dashes = 200;
  d.long_name = std::string(300, 'N');
  DwgtFileSlot f(scratch.Write("cut.dwg", d.Build()));
  cut_notices = 0;
  dwg_SetNoticeHook(CountNotice);
  DwgtRead r = DwgtReadPhases(f.slot);
  dwg_SetNoticeHook(nullptr);
  ASSERT_EQ(r.failed, "");
  EXPECT_EQ(cut_notices, 3) << "each cut told";
  EXPECT_EQ(r.cuts, 3u) << "the dashes, the layer name, the dictionary entry's name";
  ASSERT_EQ(r.ltypes.size(), 3u);
  const dwg_LtypeRecord &l = r.ltypes[1];
  EXPECT_EQ(l.element_count, DWG_LTYPE_ELEMENTS);
  for (int i = 2; i < DWG_LTYPE_ELEMENTS; i++) {
    EXPECT_EQ(l.elements[i].length, i) << i;
    EXPECT_EQ(dwg_HandleValue(&l.elements[i].style), H_STANDARD) << i;
  }
  EXPECT_EQ(r.ltypes[2].element_count, 3) << "the record behind reads in its place";
  ASSERT_EQ(r.layers.size(), 3u);
  EXPECT_EQ(std::string(r.layers[2].name), std::string(32, 'N'));
  // The colour stands behind the name, so it reads right only if all 300 characters were consumed
  // and not just the 32 kept.
  EXPECT_EQ(r.layers[2].colour, 250);
  ASSERT_EQ(r.dictionaries.size(), 3u);
  ASSERT_EQ(r.dictionaries[1].entries.size(), 1u);
  EXPECT_EQ(std::string(r.dictionaries[1].entries[0].name), std::string(63, 'N'));
  EXPECT_EQ(dwg_HandleValue(&r.dictionaries[1].entries[0].handle), H_GROUP);
}

}  // namespace
