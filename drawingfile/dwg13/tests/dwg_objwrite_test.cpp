// The object writers read back in their field order: DICTIONARY, GROUP,
// MLINESTYLE and other objects with their streams, the classes section's
// records, the viewport entity headers; counts their streams cannot give
// refused with nothing written; writers whose file fails.
#include "dwgw.h"

namespace {

using DwgObjWrite = DwgwObjects;

// The record is zeroed before the copy because strncpy adds no terminator when the name fills its
// limit. Copying at most sizeof e.name - 1 characters leaves the last byte 0, so a long name is
// cut and still ends properly.
dwg_DictionaryEntry Entry(const char *name, uint64_t h) {
  dwg_DictionaryEntry e;
  memset(&e, 0, sizeof e);
  strncpy(e.name, name, sizeof e.name - 1);
  e.handle = dwg_HandleMake(h);
  return e;
}

// Writes four objects to one file, closes it with Finish, then looks each up by handle and reads
// it field by field. The reads depend on one another: a field skipped or read with the wrong type
// shifts those behind it, and AtTheEnd catches what is left over.
TEST_F(DwgObjWrite, DictionaryGroupAndMultilineStyle) {
  dwg_DictionaryRecord root = {}, sub = {};
  root.handle = dwg_HandleMake(0xC);
  root.entry_count = 2;
  root.entries = Stream(std::vector<dwg_DictionaryEntry>{Entry("ACAD_GROUP", 0xD), Entry("ACAD_MLINESTYLE", 0xE)});
  ASSERT_EQ(dwg_WriteDictionaryObject(out, &root), 1);
  sub.handle = dwg_HandleMake(0xD);
  sub.reactor_count = 1;
  sub.reactors = Stream(std::vector<dwg_Handle>{dwg_HandleMake(0xC)});
  // The entries stream stays null here. That is accepted because the count is 0; the same null
  // stream with a count of 1 is refused in CountsPastTheirStreamsAreRefused.
  ASSERT_EQ(dwg_WriteDictionaryObject(out, &sub), 1);  // no entries
  dwg_GroupRecord g = {};
  strcpy(g.description, "door set");
  g.handle = dwg_HandleMake(0x40);
  g.unnamed = 1, g.selectable = 1;
  g.reactor_count = 1;
  g.reactors = Stream(std::vector<dwg_Handle>{dwg_HandleMake(0xD)});
  g.member_count = 3;
  g.members = Stream(std::vector<dwg_Handle>{dwg_HandleMake(0x300), dwg_HandleMake(0x301), dwg_HandleMake(0x1234)});
  ASSERT_EQ(dwg_WriteGroupObject(out, &g), 1);
  dwg_MlineStyleRecord m;
  // The defaults also fill the start and end angles, which this test never sets and later compares
  // with the values read back.
  dwg_MlineStyleDefaults(&m);
  strcpy(m.name, "TWIN");
  strcpy(m.description, "two lines");
  m.handle = dwg_HandleMake(0x41);
  m.owner = dwg_HandleMake(0xE);
  m.flags = 0x200 | 2;
  m.fill_colour = 5;
  m.element_count = 2;
  // The initialisers run 1, 2, no handle, 0.5, but the file holds the 0.5 first and then 1 and 2,
  // as the reads further down show.
  dwg_MlineStyleElement e1 = {1, 2, {}, 0.5}, e2 = {256, DWG_LTYPE_INDEX_BYLAYER, {}, -0.5};
  m.elements = Stream(std::vector<dwg_MlineStyleElement>{e1, e2});
  m.extra = nullptr;
  ASSERT_EQ(dwg_WriteMlineStyleObject(out, &m), 1);
  Finish();

  ASSERT_EQ(Object(root.handle), 42);
  EXPECT_EQ(Ctx(in)->bits.reactors, 0) << "reactor count";
  EXPECT_EQ(BL(), 2u);
  // An entry is split in the file. Its name lies here among the data, and its handle comes later
  // in the handle area, behind the null code 3 handle. Both lists keep the entries' order, which
  // is what pairs ACAD_GROUP with 0xD.
  EXPECT_EQ(TV(), "ACAD_GROUP");
  EXPECT_EQ(TV(), "ACAD_MLINESTYLE");
  // The size recorded for the object must equal the reader's position once the last data field is
  // read, so this check has to stand before the first handle. Moved below an H() it would compare
  // against the wrong place.
  EXPECT_EQ(Ctx(in)->bits.size_bits, ReaderBits());
  EXPECT_EQ(H(), std::make_pair(4, (uint64_t)0)) << "no owner";
  EXPECT_EQ(H(), std::make_pair(3, (uint64_t)0));
  EXPECT_EQ(H(), std::make_pair(2, (uint64_t)0xD));
  EXPECT_EQ(H(), std::make_pair(2, (uint64_t)0xE));
  AtTheEnd();

  ASSERT_EQ(Object(sub.handle), 42);
  EXPECT_EQ(Ctx(in)->bits.reactors, 1);
  EXPECT_EQ(BL(), 0u);
  EXPECT_EQ(Ctx(in)->bits.size_bits, ReaderBits());
  // The one reactor, 0xC, shows up twice: first as the owner, stored relative to the object's own
  // handle and resolved by Rel, then as a reactor with code 4. The root above has no reactors, so
  // its owner is a plain null handle and no reactor follows it.
  EXPECT_EQ(Rel(sub.handle), 0xCu) << "owner: the reactor";
  EXPECT_EQ(H(), std::make_pair(4, (uint64_t)0xC));
  EXPECT_EQ(H(), std::make_pair(3, (uint64_t)0));
  AtTheEnd();

  ASSERT_EQ(Object(g.handle), 72);
  EXPECT_EQ(Ctx(in)->bits.reactors, 1);
  EXPECT_EQ(TV(), "door set");
  EXPECT_EQ(BS(), 1);
  EXPECT_EQ(BS(), 1);
  EXPECT_EQ(BL(), 3u);
  EXPECT_EQ(Ctx(in)->bits.size_bits, ReaderBits());
  EXPECT_EQ(Rel(g.handle), 0xDu);
  EXPECT_EQ(H(), std::make_pair(4, (uint64_t)0xD));
  EXPECT_EQ(H(), std::make_pair(3, (uint64_t)0));
  // Group members carry code 5, where the dictionary's entries carry code 2.
  for (uint64_t h : {0x300, 0x301, 0x1234}) EXPECT_EQ(H(), std::make_pair(5, h));
  AtTheEnd();

  ASSERT_EQ(Object(m.handle), 73);
  EXPECT_EQ(Ctx(in)->bits.reactors, 1) << "its owner as its reactor";
  EXPECT_EQ(TV(), "TWIN");
  EXPECT_EQ(TV(), "two lines");
  // The record's flags are 0x202, and the writer adds 0x400, so 0x602 is read back.
  EXPECT_EQ(BS(), 0x200 | 0x400 | 2);
  EXPECT_EQ(BS(), 5);
  EXPECT_EQ(BD(), m.start_angle);
  EXPECT_EQ(BD(), m.end_angle);
  // The line count is a single byte here, unlike the BL counts of the dictionary and the group.
  EXPECT_EQ(RC(), 2);
  EXPECT_EQ(BD(), 0.5);
  EXPECT_EQ(BS(), 1);
  EXPECT_EQ(BS(), 2);
  EXPECT_EQ(BD(), -0.5);
  EXPECT_EQ(BS(), 256);
  EXPECT_EQ(BS(), DWG_LTYPE_INDEX_BYLAYER);
  EXPECT_EQ(Ctx(in)->bits.size_bits, ReaderBits());
  EXPECT_EQ(Rel(m.handle), 0xEu);
  EXPECT_EQ(H(), std::make_pair(4, (uint64_t)0xE));
  EXPECT_EQ(H(), std::make_pair(3, (uint64_t)0));
  AtTheEnd();
}

TEST_F(DwgObjWrite, OtherObjectsWithDataAndHandleReferences) {
  dwg_OtherObjectRecord o = {};
  o.form = 0;
  o.handle = dwg_HandleMake(0x50);
  o.class_id = 500;
  // 21 bits of data in a three-byte stream: the file gives the length rounded up to 3 bytes but
  // holds just the 21 bits.
  o.data_bits = 2 * 8 + 5;
  uint8_t data[3] = {0xA1, 0xB2, 0xF8};  // the last 5 bits: 11111
  o.data = Stream(data, 3);
  // No reactor count is set on this record; the single reactor read back comes from the stream's
  // length.
  o.reactors = Stream(std::vector<dwg_Handle>{dwg_HandleMake(0xC)});
  // A reference takes nine bytes: eight for the handle, highest byte first, then one for its kind.
  // The second starts at byte 9, so its lowest handle byte is 16 and its kind is 17.
  uint8_t refs[18] = {};
  refs[7] = 0x33, refs[8] = 1;  // handle 0x33, kind 1 (code 3)
  refs[16] = 0x44, refs[17] = 3;  // handle 0x44, kind 3 (code 5)
  o.ref_count = 2;
  o.refs = Stream(refs, 18);
  ASSERT_EQ(dwg_WriteOtherObject(out, &o), 1);
  Finish();
  ASSERT_EQ(Object(o.handle), 500);
  EXPECT_EQ(Ctx(in)->bits.reactors, 1);
  EXPECT_EQ(BL(), 3u) << "the data's byte length";
  EXPECT_EQ(RC(), 0xA1);
  EXPECT_EQ(RC(), 0xB2);
  // 0xF8 is 11111000, and its top five bits are the ones written. The size check below would fail
  // if the three low zeros had followed them.
  for (int i = 0; i < 5; i++) EXPECT_EQ(B(), 1);
  EXPECT_EQ(Ctx(in)->bits.size_bits, ReaderBits());
  EXPECT_EQ(Rel(o.handle), 0xCu);
  EXPECT_EQ(H(), std::make_pair(4, (uint64_t)0xC));
  EXPECT_EQ(H(), std::make_pair(3, (uint64_t)0));
  EXPECT_EQ(H(), std::make_pair(3, (uint64_t)0x33));
  EXPECT_EQ(H(), std::make_pair(5, (uint64_t)0x44));
  AtTheEnd();
}

// Counts their streams cannot give: refused (205), nothing written, no
// map entry, no leak.
TEST_F(DwgObjWrite, CountsPastTheirStreamsAreRefused) {
  dwg_Handle h = dwg_HandleMake(0x60);
  // The cases run later, in the loop below, so a stream is built only when its case is called.
  // They can share handle 0x60 because a refused object leaves no map entry.
  struct Case { const char *what; std::function<int16_t()> write; } cases[] = {
      {"dictionary entries", [&] {
         dwg_DictionaryRecord d = {};
         d.handle = h, d.entry_count = 3;
         d.entries = Stream(std::vector<dwg_DictionaryEntry>{Entry("A", 1), Entry("B", 2)});
         return dwg_WriteDictionaryObject(out, &d);
       }},
      {"dictionary without an entry stream", [&] {
         dwg_DictionaryRecord d = {};
         d.handle = h, d.entry_count = 1;
         return dwg_WriteDictionaryObject(out, &d);
       }},
      {"dictionary reactors", [&] {
         dwg_DictionaryRecord d = {};
         d.handle = h, d.reactor_count = 2;
         d.reactors = Stream(std::vector<dwg_Handle>{dwg_HandleMake(1)});
         return dwg_WriteDictionaryObject(out, &d);
       }},
      {"a negative entry count", [&] {
         dwg_DictionaryRecord d = {};
         d.handle = h, d.entry_count = -1;
         return dwg_WriteDictionaryObject(out, &d);
       }},
      {"group members", [&] {
         dwg_GroupRecord g = {};
         // Taken as a signed 32-bit number this count would be -294967296, which a plain
         // comparison with the stream's length would let through.
         g.handle = h, g.member_count = 4000000000u;
         g.members = Stream(std::vector<dwg_Handle>{dwg_HandleMake(1)});
         return dwg_WriteGroupObject(out, &g);
       }},
      {"group reactors", [&] {
         dwg_GroupRecord g = {};
         g.handle = h, g.reactor_count = 1;
         g.reactors = Stream("\x01\x02\x03", 3);
         return dwg_WriteGroupObject(out, &g);
       }},
      {"multiline style lines", [&] {
         dwg_MlineStyleRecord m;
         dwg_MlineStyleDefaults(&m);
         m.handle = h, m.element_count = 3;
         m.elements = Stream(std::vector<dwg_MlineStyleElement>(2));
         return dwg_WriteMlineStyleObject(out, &m);
       }},
      {"object data", [&] {
         dwg_OtherObjectRecord o = {};
         // 17 bits need three bytes, and the stream has two.
         o.handle = h, o.class_id = 500, o.data_bits = 17;
         o.data = Stream("\x01\x02", 2);
         return dwg_WriteOtherObject(out, &o);
       }},
      {"object references", [&] {
         dwg_OtherObjectRecord o = {};
         // Two references need 18 bytes; the stream is one short.
         o.handle = h, o.class_id = 500, o.ref_count = 2;
         o.refs = Stream(std::string(17, 'r').data(), 17);
         return dwg_WriteOtherObject(out, &o);
       }},
      {"object reactors", [&] {
         dwg_OtherObjectRecord o = {};
         o.handle = h, o.class_id = 500;
         // Five bytes are not even one whole handle, and there is no count to compare with, so the
         // length itself is what gets refused.
         o.reactors = Stream("\x01\x02\x03\x04\x05", 5);
         return dwg_WriteOtherObject(out, &o);
       }},
      {"line type dashes", [&] {
         dwg_LtypeRecord l;
         dwg_LtypeDefaults(&l);
         l.handle = h, l.element_count = 16;
         return dwg_WriteLtypeObject(out, &l);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    long at = Tell();
    // Cleared so that the code left by the case before cannot satisfy the check below.
    dwg_ErrorCode = 0;
    EXPECT_EQ(c.write(), 0);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
    EXPECT_EQ(Tell(), at) << "nothing written";
    EXPECT_EQ(Save()->map.fill, 0) << "no map entry";
  }
}

TEST_F(DwgObjWrite, ClassRecordsOfTheClassesSection) {
  dwg_ClassRecord c[2] = {};
  // The initialisers give the DXF name, the class name and the application name; the file stores
  // these three the other way round, as the reads below show.
  c[0] = {500, "DICTIONARYVAR", "AcDbDictionaryVar", "ObjectDBX Classes", 0, 0, 0x1F3, nullptr};
  c[1] = {501, "WIPEOUT", "AcDbWipeout", "WipeOut|Product Desc", 127, 1, DWG_ITEM_CLASS_ENTITY, nullptr};
  ASSERT_EQ(dwg_BitsBeginSection(out, 0), 1);
  for (const dwg_ClassRecord &r : c) dwg_WriteClassRecord(out, &r);
  uint8_t *bytes;
  uint32_t n;
  ASSERT_EQ(dwg_BitsTakeSection(out, &bytes, &n), 1);
  dwg_StreamData *block = Stream(bytes, n);
  // The section's buffer is the test's to free. Freeing it before the block is read relies on
  // Stream holding its own copy of the bytes.
  dwg_Free(bytes);
  ASSERT_EQ(dwg_BitsFromStream(in, block), 1);
  for (const dwg_ClassRecord &r : c) {
    EXPECT_EQ(BS(), r.number);
    EXPECT_EQ(BS(), r.proxy_flags);
    EXPECT_EQ(TV(), r.app_name);
    EXPECT_EQ(TV(), r.class_name);
    EXPECT_EQ(TV(), r.dxf_name);
    EXPECT_EQ(B(), r.was_proxy);
    EXPECT_EQ(BS(), r.item_class_id);
  }
  EXPECT_EQ(dwg_BitsFailed(), 0);
}

TEST_F(DwgObjWrite, ViewportEntityHeaders) {
  dwg_R13Save *r = Save();
  r->viewport_count = 3;
  // Allocated with the library's allocator and handed over to the save state; the test does not
  // free it.
  r->viewports = (dwg_Handle(*)[2])dwg_Alloc(3 * sizeof(dwg_Handle[2]));
  // A row is a VIEWPORT's handle and its header's handle. Row 0 has no VIEWPORT: the control lists
  // its header 0x80, but no object is written for it, which is why the loops start at 1.
  const uint64_t pairs[3][2] = {{0, 0x80}, {0x70, 0x81}, {0x71, 0x82}};
  for (int i = 0; i < 3; i++)
    for (int k = 0; k < 2; k++) r->viewports[i][k] = dwg_HandleMake(pairs[i][k]);
  ASSERT_EQ(dwg_WriteVpEntHdrControl(out, drw, 3), 1);
  for (int i = 1; i < 3; i++) ASSERT_EQ(dwg_WriteVpEntHdrObject(out, i), 1);
  EXPECT_EQ(dwg_WriteVpEntHdrObject(out, 3), 0) << "no such entry";
  EXPECT_EQ(dwg_WriteVpEntHdrControl(out, drw, 4), 0) << "more than the table holds";
  Finish();
  ExpectControl(Control(DWG_R13_VPENTHDR_CONTROL), 70, 3, {{2, 0x80}, {2, 0x81}, {2, 0x82}});
  for (int i = 1; i < 3; i++) {
    SCOPED_TRACE(i);
    const dwg_Handle own = r->viewports[i][1];
    ASSERT_EQ(Object(own), 71);
    EXPECT_EQ(TV(), "");
    EXPECT_EQ(B(), 0);
    EXPECT_EQ(BS(), 0);
    EXPECT_EQ(B(), 0) << "not from an external reference";
    EXPECT_EQ(B(), 1) << "on";
    HandleArea(own, Control(DWG_R13_VPENTHDR_CONTROL));
    EXPECT_EQ(H(), std::make_pair(4, pairs[i][0])) << "its VIEWPORT";
    // The headers form a chain: 0x81 points to 0x82, and 0x82, the last, to a null handle.
    EXPECT_EQ(H(), std::make_pair(5, i + 1 < 3 ? pairs[i + 1][1] : (uint64_t)0)) << "the next header";
    AtTheEnd();
  }
}

// Each writer on a file that fails: 0 with 210, no map entry, no leak.
TEST_F(DwgObjWrite, WritersOnAFileThatFails) {
  dwg_TableRecord r;
  dwg_LayerDefaults(drw, &r.layer);
  r.layer.handle = dwg_HandleMake(0x101);
  dwg_LayerRecord layer = r.layer;
  dwg_DictionaryRecord d = {};
  d.handle = dwg_HandleMake(0xC);
  d.entry_count = 1;
  d.entries = Stream(std::vector<dwg_DictionaryEntry>{Entry("ACAD_GROUP", 0xD)});
  dwg_BlockRecord model;
  ASSERT_EQ(dwg_BlockGet(drw, &Control(DWG_R13_MODEL_SPACE), &model), 1);
  struct Case { const char *what; std::function<int16_t()> write; } cases[] = {
      {"layer", [&] { return dwg_WriteLayerObject(out, &layer); }},
      {"layer control", [&] { return dwg_WriteLayerControl(out, drw, 1); }},
      {"block control", [&] { return dwg_WriteBlockControl(drw, out); }},
      {"block header", [&] { return dwg_WriteBlockHeader(out, &model); }},
      {"dictionary", [&] { return dwg_WriteDictionaryObject(out, &d); }},
  };
  for (const Case &c : cases) {
    // Budgets smaller than any of these objects, so the write fails at the first byte or soon
    // after.
    for (long budget : {0L, 1L, 5L}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(budget) + " bytes");
      // The budget counts from the start of the file, so the file is emptied first; otherwise
      // bytes from an earlier run would use it up.
      Truncate();
      Budget(budget);
      dwg_ErrorCode = 0;
      EXPECT_EQ(c.write(), 0);
      EXPECT_EQ(dwg_ErrorCode, DWG_ERR_WRITE);
      // A map entry must not be added for an object whose write failed, or the map would point at
      // a broken object.
      EXPECT_EQ(Save()->map.fill, 0);
    }
  }
  NoBudget();
}

}  // namespace
