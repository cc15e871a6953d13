// The readers of the older DWG forms on files built by hand: the header
// variables of each version's tier (read when the version and the header's
// generation hold them, else left at their defaults), the settings that
// only some generations carry, and every table's records with the end of
// a table, deleted records and the fields of the older releases.
#include "dwgt_old.h"
#include "dwgt_read.h"

namespace {

// Builds files of the older versions by hand, reads them with DwgtReadPhases and compares the
// records with the values put in. TierFile fills one header block with values for the later tiers
// as well, so a reader that takes a tier too early shows up as a value that is not the default.
// The table test instead appends records field by field, after setting the table's record size to
// match the version. Each file is written under the same scratch name, so a slot belongs to one
// pass of a loop and is opened after the write.
class DwgReadOld : public DwgtLib {
 protected:
  DwgtScratch scratch;
  std::string Write(const std::string &bytes) { return scratch.Write("old.dwg", bytes); }
};

// A header block with a value in each tier: USERI1 (the first further
// bytes), DIMALT and DIMPOST (1), ATTDIA and MIRRTEXT (2), UCSORG,
// HANDLING, HANDSEED and WORLDVIEW (3), PUCSORG, DIMCLRD, DWGCODEPAGE
// and VISRETAIN (4); the current line type at 0x31D.
DwgtOldFile TierFile(int16_t v, uint16_t size, uint16_t ltype = 3, int16_t mirrtext = 1, int16_t codepage = 30) {
  DwgtOldFile f(v, size);
  f.PutD(0x132, 2.5);                               // LTSCALE, every version
  f.Put16(0x31D, ltype);
  f.Put16(0x36F, 7);                                // USERI1
  uint8_t one = 1;
  f.Put(0x3A1, &one, 1);                            // DIMALT
  f.PutText(0x3A5, "mm");                           // DIMPOST
  f.Put16(0x3DB, 1);                                // ATTDIA
  // Stored as given, even out of range: the case with 5 expects the reader to turn it into 0.
  f.Put16(0x3ED, (uint16_t)mirrtext);
  f.PutD(0x3FB, 4.0);                               // UCSORG x
  f.Put16(0x3F9, (uint16_t)codepage);
  f.Put16(0x4EC, 1);                                // HANDLING
  // Eight bytes with the high one first, so the seed reads as 0x1234. The length is passed because
  // the literal begins with zero bytes.
  f.Put(0x4EE, "\0\0\0\0\0\0\x12\x34", 8);         // HANDSEED
  // The case of version 4 with generation 159 expects 1 in spite of this 0, so there the result
  // does not come from these bytes.
  f.Put16(0x51C, 0);                                // WORLDVIEW
  f.PutD(0x5E7, 9.0);                               // PUCSORG x
  f.Put16(0x531, 5);                                // DIMCLRD
  // Generation 204 expects the default although the 1 is stored here; generation 205 expects the
  // 1.
  f.Put16(0x6BB, 1);                                // VISRETAIN
  // The header block stops short of the next release's (the later tiers'
  // bytes it still holds are not read), as the head of a file of the
  // version must.
  if (v < 4) f.header.resize(dwg__EntitiesBand[v][1] - 1);
  return f;
}

TEST_F(DwgReadOld, EachTierOfTheHeaderIsReadWhenTheFileHoldsIt) {
  dwg_HeaderRecord def;
  // The defaults are asked for and not written out as numbers, so the expectations follow any
  // change to them.
  dwg_HeaderDefaults(&def);
  struct Case {
    const char *what;
    DwgtOldFile file;
    int16_t useri1;                                 // -1: the default
    // A flag covers the variables that depend on the version alone: when it is false, the tier's
    // fields must equal the defaults although the file may hold other values.
    bool tier1, tier2, tier3, tier4;
    // These depend on the generation or the stored value too, so each case spells them out.
    // MIRRTEXT, stored as 1, is expected as 0 at generation 80, and code page 40 as 0.
    int16_t mirrtext, worldview, visretain, codepage;
    // Stored numbers for BYLAYER differ by version: 256 in version 3 and 32767 in version 4 both
    // become DWG_LTYPE_INDEX_BYLAYER.
    uint16_t ltype;                                 // the current line type index read
  } cases[] = {
      {"code 0, generation 80: no MIRRTEXT", TierFile(0, 80), 0, false, false, false, false, 0, def.worldview,
       def.visretain, def.dwgcodepage, 3},
      {"code 0, generation 110", TierFile(0, 110), 7, false, false, false, false, def.mirrtext, def.worldview,
       def.visretain, def.dwgcodepage, 3},
      {"code 1", TierFile(1, 110), 7, true, false, false, false, def.mirrtext, def.worldview, def.visretain,
       def.dwgcodepage, 3},
      {"code 2 (release 9)", TierFile(2, 129), 7, true, true, false, false, 1, def.worldview, def.visretain,
       def.dwgcodepage, 3},
      {"code 2, MIRRTEXT out of range", TierFile(2, 129, 3, 5), 7, true, true, false, false, 0, def.worldview,
       def.visretain, def.dwgcodepage, 3},
      {"code 2, generation 80: no MIRRTEXT", TierFile(2, 80), 7, true, true, false, false, 0, def.worldview,
       def.visretain, def.dwgcodepage, 3},
      {"code 3 (release 10), generation 158", TierFile(3, 158), 7, true, true, true, false, 1, 0,
       def.visretain, 0, 3},
      {"code 3, the BYLAYER index 256", TierFile(3, 158, 256), 7, true, true, true, false, 1, 0, def.visretain,
       0, DWG_LTYPE_INDEX_BYLAYER},
      {"code 3, the BYBLOCK index 255", TierFile(3, 158, 255), 7, true, true, true, false, 1, 0, def.visretain,
       0, DWG_LTYPE_INDEX_BYBLOCK},
      {"code 4 (release 11/12)", TierFile(4, 205), 7, true, true, true, true, 1, 0, 1, 30, 3},
      {"code 4, generation 159: WORLDVIEW 1", TierFile(4, 159), 7, true, true, true, true, 1, 1, def.visretain,
       30, 3},
      {"code 4, generation 204: no VISRETAIN", TierFile(4, 204), 7, true, true, true, true, 1, 0, def.visretain,
       30, 3},
      {"code 4, a code page past the table", TierFile(4, 205, 3, 1, 40), 7, true, true, true, true, 1, 0, 1, 0,
       3},
      {"code 4, BYLAYER 32767", TierFile(4, 205, 32767), 7, true, true, true, true, 1, 0, 1, 30,
       DWG_LTYPE_INDEX_BYLAYER},
  };
  for (Case &c : cases) {
    DwgtFileSlot f(Write(c.file.Build()));
    DwgtRead r = DwgtReadPhases(f.slot);
    ASSERT_EQ(r.failed, "") << c.what << ": error " << r.code << " at " << r.offset;
    const dwg_HeaderRecord &h = r.header;
    EXPECT_EQ(f.ctx()->version, c.file.version) << c.what;
    EXPECT_EQ(h.ltscale, 2.5) << c.what;
    EXPECT_EQ(h.useri1, c.useri1) << c.what;
    EXPECT_EQ(h.dimalt, c.tier1 ? 1 : def.dimalt) << c.what;
    EXPECT_STREQ(h.dimpost, c.tier1 ? "mm" : def.dimpost) << c.what;
    EXPECT_EQ(h.attdia, c.tier2 ? 1 : def.attdia) << c.what;
    EXPECT_EQ(h.mirrtext, c.mirrtext) << c.what;
    EXPECT_EQ(h.ucsorg[0], c.tier3 ? 4.0 : def.ucsorg[0]) << c.what;
    EXPECT_EQ(dwg_HandleValue(&h.handseed), c.tier3 ? 0x1234u : dwg_HandleValue(&def.handseed)) << c.what;
    // Tells a seed that was read from one that is merely the default.
    EXPECT_EQ(f.ctx()->seed_present, c.tier3 ? 1 : 0) << c.what;
    EXPECT_EQ(h.worldview, c.worldview) << c.what;
    EXPECT_EQ(h.pucsorg[0], c.tier4 ? 9.0 : def.pucsorg[0]) << c.what;
    EXPECT_EQ(h.dimclrd, c.tier4 ? 5 : def.dimclrd) << c.what;
    EXPECT_EQ(h.visretain, c.visretain) << c.what;
    EXPECT_EQ(h.dwgcodepage, c.codepage) << c.what;
    EXPECT_EQ(h.treedepth, 3020) << c.what << ": a TREEDEPTH of 0 reads as 3020";
    EXPECT_EQ(f.ctx()->read.ref_ltype, c.ltype) << c.what;
  }
}

TEST_F(DwgReadOld, ARelease10HeaderShorterThanItsTierKeepsTheValuesItLacks) {
  // Release 10 writes 1298 header bytes: WORLDVIEW (at 1308) is not in it.
  DwgtOldFile f(3, 158, 1298);
  // 0x510 is 1296, so this two-byte value ends exactly at 1298, the header's last byte. Reading it
  // proves that a short header is used up to its end and not dropped whole.
  f.Put16(0x510, 2);                                // the current UCS, the last value it has
  DwgtFileSlot s(Write(f.Build()));
  DwgtRead r = DwgtReadPhases(s.slot);
  ASSERT_EQ(r.failed, "");
  dwg_HeaderRecord def;
  dwg_HeaderDefaults(&def);
  EXPECT_EQ(s.ctx()->read.ref_ucs, 2);
  EXPECT_EQ(r.header.worldview, def.worldview);
}

// Every table of a release-11/12 file and the fields of the older releases.
TEST_F(DwgReadOld, TheRecordsOfEveryTable) {
  for (int16_t v : {2, 3, 4}) {
    DwgtOldFile f(v, v == 4 ? 205 : 158);
    // In version 4 a record's size counts two more bytes for its CRC; leaving them out would shift
    // the records that follow.
    uint16_t crc = v >= 4 ? 2 : 0;
    using D = DwgtOldFile;
    // The head is measured and not given as a number because its length depends on the version.
    // The 4 bytes behind it are the colour and the line type index.
    f.tables[DWG_OT_LAYER].size = (uint16_t)(f.Head(0, "").size() + 4 + crc);
    f.Add(DWG_OT_LAYER, f.Head(0, "0") + D::LE(7, 2) + D::LE(0, 2));
    // Flag 128 marks a deleted record. It stands between two live ones, so the test also shows
    // that the reader steps over its full length.
    f.Add(DWG_OT_LAYER, f.Head(128, "GONE") + D::LE(1, 2) + D::LE(0, 2));
    // The negative colour is stored as 0xFFFB and must come back as -5, with its sign. The 3 is
    // the xref index, which only version 4 is expected to return.
    f.Add(DWG_OT_LAYER, f.Head(1 | 4, "WALLS", 3) + D::LE((uint16_t)-5, 2) + D::LE(2, 2));
    // 33 is four doubles and the generation byte, 128 the two font names of 64 bytes each.
    f.tables[DWG_OT_STYLE].size = (uint16_t)(f.Head(0, "").size() + 33 + 128 + crc);
    f.Add(DWG_OT_STYLE, f.Head(0, "ROMANS") + D::D(2.5) + D::D(0.8) + D::D(0.25) + std::string(1, 4) + D::D(2.5) +
                            D::Text("romans", 64) + D::Text("bigfont", 64));
    // 58 is the 48-byte description, the alignment, the dash count and the pattern length; 96 is
    // room for twelve dashes of 8 bytes. The record below gives two, and its count byte says so.
    f.tables[DWG_OT_LTYPE].size = (uint16_t)(f.Head(0, "").size() + 58 + 96 + crc);
    f.Add(DWG_OT_LTYPE, f.Head(0, "DASHED") + D::Text("__ __", 48) + "A" + std::string(1, 2) + D::D(0.75) +
                            D::D(0.5) + D::D(-0.25));
    // Seven doubles make the 56 bytes. From version 3 a further 60 follow: the paper-space word,
    // seven doubles for target, lens, twist and clips, and the mode word.
    f.tables[DWG_OT_VIEW].size = (uint16_t)(f.Head(0, "").size() + 56 + (v >= 3 ? 60 : 0) + crc);
    std::string view = f.Head(0x80 | 1, "FRONT");
    // The head's first byte is the flags. Setting it to 1 takes off the 0x80, which would have the
    // view skipped as deleted.
    view[0] = 1;
    view += D::D(9) + D::D(6) + D::D(4.5) + D::D(12) + D::D(0) + D::D(0) + D::D(1);
    if (v >= 3) view += D::LE(1, 2) + D::D(1) + D::D(2) + D::D(3) + D::D(35) + D::D(0.5) + D::D(2) + D::D(-2) + D::LE(5, 2);
    f.Add(DWG_OT_VIEW, view);
    if (v >= 3) {
      f.tables[DWG_OT_UCS].size = (uint16_t)(f.Head(0, "").size() + 72 + crc);
      f.Add(DWG_OT_UCS, f.Head(0, "TILTED") + D::D(10) + D::D(0) + D::D(0) + D::D(1) + D::D(0) + D::D(0) + D::D(0) +
                            D::D(0) + D::D(1));
      // 216 is 25 doubles (18 before the words and 7 after) and eight words: 200 + 16.
      f.tables[DWG_OT_VPORT].size = (uint16_t)(f.Head(0, "").size() + 216 + crc);
      std::string vp = f.Head(0, "*ACTIVE") + D::D(0) + D::D(0) + D::D(1) + D::D(1) + D::D(1) + D::D(2) + D::D(3) +
                       D::D(0) + D::D(0) + D::D(1) + D::D(0.0625) + D::D(9) + D::D(6) + D::D(4.5) + D::D(1.5) +
                       D::D(50) + D::D(0) + D::D(0);
      // Eight different values, so a word read from a neighbour's place is noticed: the first must
      // come back as view_mode 1, the last as snap_isopair 8.
      for (int k = 1; k <= 8; k++) vp += D::LE((uint16_t)k, 2);
      vp += D::D(0.125) + D::D(1) + D::D(0) + D::D(0.25) + D::D(0.25) + D::D(0.5) + D::D(0.5);
      f.Add(DWG_OT_VPORT, vp);
    }
    if (v >= 4) {
      f.tables[DWG_OT_APPID].size = (uint16_t)(f.Head(0, "").size() + crc);
      f.Add(DWG_OT_APPID, f.Head(0, "ACAD"));
      // 287 is 15 doubles (120), 14 bytes, the texts (2 of 16 and 3 of 33, 131), three colour
      // words (6) and two doubles (16).
      f.tables[DWG_OT_DIMSTYLE].size = (uint16_t)(f.Head(0, "").size() + 287 + crc);
      std::string ds = f.Head(0, "ISO");
      // Each double holds its own position, so dimscale must read 1, dimrnd 6 and dimtvp 15.
      for (int k = 1; k <= 15; k++) ds += D::D(k);
      // The bytes run 0, 1, 2 and over again, so reading one place too early or too late gives
      // another value.
      for (int k = 0; k < 14; k++) ds += std::string(1, (char)(k % 3));
      ds += D::Text("<>mm", 16) + D::Text("[]", 16) + D::Text("CLOSED", 33) + D::Text("DOT", 33) + D::Text("OPEN", 33);
      ds += D::LE(1, 2) + D::LE(2, 2) + D::LE(3, 2) + D::D(0.5) + D::D(0.625);
      f.Add(DWG_OT_DIMSTYLE, ds);
    }
    f.tables[DWG_OT_BLOCK].size = (uint16_t)(f.Head(0, "").size() + 4 + (v >= 4 ? 4 : 0) + crc);
    // The bit 0x40000000 is not part of the offset; the reader must drop it and give 0x123.
    f.Add(DWG_OT_BLOCK, f.Head(1 | 4, "*U", 7) + D::LE(0x40000000 | 0x123, 4));
    f.Add(DWG_OT_BLOCK, f.Head(0x80, "DELETED") + D::LE(0, 4));

    DwgtFileSlot s(Write(f.Build()));
    DwgtRead r = DwgtReadPhases(s.slot);
    ASSERT_EQ(r.failed, "") << v << ": error " << r.code << " at " << r.offset;
    ASSERT_EQ(r.layers.size(), 2u) << v << ": the deleted layer is skipped";
    EXPECT_STREQ(r.layers[1].name, "WALLS");
    EXPECT_EQ(r.layers[1].colour, -5);
    EXPECT_EQ(r.layers[1].flags, 5);
    EXPECT_EQ(r.layers[1].xref_index, v >= 4 ? 3 : -1);
    // Runs parallel to the layers kept: the deleted one leaves no entry, and the 2 belongs to
    // WALLS.
    EXPECT_EQ(r.layer_ltypes, (std::vector<uint16_t>{0, 2}));
    // The records built here carry no handle, so the field must be null and not left unset.
    EXPECT_TRUE(dwg_HandleIsNull(&r.layers[1].handle));
    ASSERT_EQ(r.styles.size(), 1u);
    EXPECT_EQ(r.styles[0].fixed_height, 2.5);
    EXPECT_EQ(r.styles[0].width_factor, 0.8);
    EXPECT_EQ(r.styles[0].oblique, 0.25);
    EXPECT_EQ(r.styles[0].generation, 4);
    EXPECT_STREQ(r.styles[0].font, "romans");
    EXPECT_STREQ(r.styles[0].bigfont, "bigfont");
    ASSERT_EQ(r.ltypes.size(), 1u);
    EXPECT_STREQ(r.ltypes[0].description, "__ __");
    EXPECT_EQ(r.ltypes[0].alignment, 'A');
    EXPECT_EQ(r.ltypes[0].element_count, 2);
    EXPECT_EQ(r.ltypes[0].elements[1].length, -0.25);
    ASSERT_EQ(r.views.size(), 1u);
    const dwg_ViewRecord &w = r.views[0];
    EXPECT_EQ(w.height, 9);
    EXPECT_EQ(w.centre[1], 4.5);
    EXPECT_EQ(w.width, 12);
    EXPECT_EQ(w.direction[2], 1);
    EXPECT_EQ(w.flags, 1) << "the low 7 bits of the flag byte, and the paper-space word";
    EXPECT_EQ(w.lens_length, v >= 3 ? 35 : 50) << "release 9 views have no lens";
    EXPECT_EQ(w.front_clip, v >= 3 ? 2 : 0);
    EXPECT_EQ(w.back_clip, v >= 3 ? -2 : 0);
    EXPECT_EQ(w.view_mode, v >= 3 ? 5 : 0);
    EXPECT_EQ(r.ucs.size(), v >= 3 ? 1u : 0u);
    EXPECT_EQ(r.vports.size(), v >= 3 ? 1u : 0u);
    if (v >= 3) {
      EXPECT_EQ(r.ucs[0].origin[0], 10);
      EXPECT_EQ(r.ucs[0].y_axis[2], 1);
      const dwg_VportRecord &p = r.vports[0];
      EXPECT_EQ(p.upper_right[1], 1);
      EXPECT_EQ(p.target[2], 3);
      EXPECT_EQ(p.direction[2], 1);
      EXPECT_EQ(p.twist, 0.0625);
      EXPECT_EQ(p.height, 9);
      EXPECT_EQ(p.aspect, 1.5);
      EXPECT_EQ(p.lens_length, 50);
      EXPECT_EQ(p.view_mode, 1);
      EXPECT_EQ(p.snap_isopair, 8);
      EXPECT_EQ(p.snap_rotation, 0.125);
      EXPECT_EQ(p.grid_spacing[1], 0.5);
    }
    EXPECT_EQ(r.appids.size(), v >= 4 ? 1u : 0u);
    ASSERT_EQ(r.dimstyles.size(), v >= 4 ? 1u : 0u);
    if (v >= 4) {
      const dwg_DimstyleRecord &m = r.dimstyles[0];
      EXPECT_EQ(m.dimscale, 1);
      EXPECT_EQ(m.dimrnd, 6);
      EXPECT_EQ(m.dimtvp, 15);
      EXPECT_EQ(m.dimlim, 1);
      EXPECT_EQ(m.dimaltd, 0);
      EXPECT_EQ(m.dimsoxd, 1);
      EXPECT_STREQ(m.dimpost, "<>mm");
      EXPECT_STREQ(m.dimblk2, "OPEN");
      EXPECT_EQ(m.dimclrt, 3);
      EXPECT_EQ(m.dimgap, 0.625);
      EXPECT_EQ(m.dimunit, 2) << "what the record lacks comes from the template";
    }
    ASSERT_EQ(r.blocks.size(), 1u) << v << ": the deleted block is skipped";
    EXPECT_STREQ(r.blocks[0].name, "*U");
    EXPECT_EQ(r.blocks[0].flags, v >= 4 ? 5 : 1) << "before release 11 a block is never external";
    EXPECT_EQ(r.blocks[0].entity_offset, 0x123u);
    // The 7 given to the block's head comes back in this byte in version 4; the earlier versions
    // expect 0xFF, as the layers above expect an xref index of -1.
    EXPECT_EQ(r.blocks[0].reserved2[0], v >= 4 ? 7 : 0xFF);
  }
}

}  // namespace
