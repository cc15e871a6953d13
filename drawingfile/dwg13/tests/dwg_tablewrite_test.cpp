// Table, block and object writers, read back through the object map and
// the library's bit reader in the documented field order: control
// objects and their counts, each record kind, BLOCK_HEADER with its
// entities, the objects with their streams, class records, the viewport
// entity headers, and writers that are refused or whose file fails.
#include "dwgw.h"

namespace {

using DwgTableWrite = DwgwObjects;

// The handles each control should list are taken from the drawing's own tables with Handles, the
// four controls are written one after another, and Finish must come before the checks, since it
// writes the map by which ExpectControl finds each object.
TEST_F(DwgTableWrite, ControlObjectsAndTheirCounts) {
  // LTYPE: CONTINUOUS, then BYBLOCK and BYLAYER, uncounted hard owners.
  std::vector<uint64_t> lt = Handles(DWG_LIST_LTYPE);
  ASSERT_EQ(lt.size(), 3u);
  // The 3 passed in covers the whole table, while the count read back below is 1: the two reserved
  // line types are left out of it, yet still follow as handles with code 3 instead of 2.
  ASSERT_EQ(dwg_WriteLtypeControl(out, drw, 3), 1);
  // VPORT: one more counted, an extra null soft owner first.
  std::vector<uint64_t> vp = Handles(DWG_LIST_VPORT);
  ASSERT_EQ(dwg_WriteVportControl(out, drw, (int32_t)vp.size()), 1);
  // LAYER: a skipped record is listed as a null handle.
  dwg_LayerRecord l;
  for (uint64_t h : {0x900, 0x901}) {
    dwg_LayerDefaults(drw, &l);
    snprintf(l.name, sizeof l.name, "L%llx", (unsigned long long)h);
    l.handle = dwg_HandleMake(h);
    ASSERT_EQ(dwg_LayerAdd(drw, &l), 1);
  }
  // After the loop l still holds the last layer added, 0x901, so the update marks that one and
  // leaves 0x900 as an ordinary entry.
  l.skip = 1;
  ASSERT_EQ(dwg_LayerUpdate(drw, &l), 1);
  std::vector<uint64_t> la = Handles(DWG_LIST_LAYER);
  ASSERT_EQ(dwg_WriteLayerControl(out, drw, (int32_t)la.size()), 1);
  // BLOCK: only the space blocks, no entry counted.
  ASSERT_EQ(dwg_WriteBlockControl(drw, out), 1);
  Finish();
  ExpectControl(Control(DWG_R13_LTYPE_CONTROL), 56, 1, {{2, lt[0]}, {3, lt[1]}, {3, lt[2]}});
  std::vector<std::pair<int, uint64_t>> ve;
  for (uint64_t h : vp) ve.push_back({2, h});
  ExpectControl(Control(DWG_R13_VPORT_CONTROL), 64, (uint32_t)vp.size() + 1, ve, true);
  std::vector<std::pair<int, uint64_t>> le;
  // The skipped layer keeps its place and still counts, so the expected count is the full
  // la.size(); only its handle turns into 0, still under code 2.
  for (uint64_t h : la) le.push_back({2, h == 0x901 ? 0 : h});
  ExpectControl(Control(DWG_R13_LAYER_CONTROL), 50, (uint32_t)la.size(), le);
  std::vector<uint64_t> bl = Handles(DWG_LIST_BLOCK);
  ExpectControl(Control(DWG_R13_BLOCK_CONTROL), 48, 0, {{3, bl[0]}, {3, bl[1]}});
}

TEST_F(DwgTableWrite, AControlThatCannotBeListedIsRefused) {
  // The position is kept so that a refusal can be shown to leave no trace: the file has not grown
  // by a byte, and the map has no entry for an object that was never written.
  long at = Tell();
  EXPECT_EQ(dwg_WriteLayerControl(out, drw, 5), 0) << "more than the table holds";
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
  EXPECT_EQ(dwg_WriteLtypeControl(out, drw, 1), 0) << "fewer than its two reserved line types";
  EXPECT_EQ(Tell(), at);
  EXPECT_EQ(Save()->map.fill, 0);
  // A block added: counted, a soft owner in front of the space blocks.
  Block("PART", 0x600);
  // This writer takes the drawing first and the output slot second, the reverse of the other
  // control writers, and no count. Both arguments are plain slots, so the compiler does not notice
  // a swap.
  ASSERT_EQ(dwg_WriteBlockControl(drw, out), 1);
  Finish();
  std::vector<uint64_t> bl = Handles(DWG_LIST_BLOCK);
  // The added block comes first in the table's walk, which moves the two space blocks from places
  // 0 and 1 to places 1 and 2. The count goes from 0 to 1 because of PART alone.
  ExpectControl(Control(DWG_R13_BLOCK_CONTROL), 48, 1, {{2, 0x600}, {3, bl[1]}, {3, bl[2]}});
}

// One record of each kind is filled through r, copied and written; after Finish the copies supply
// the expected values. Fields are read strictly in file order, as each read moves one shared
// position. Each kind starts with a fresh seek by handle, so a misread in one record does not
// shift the next.
TEST_F(DwgTableWrite, EveryRecordKindInItsFieldOrder) {
  dwg_TableRecord r;
  // LAYER with colour -7: off, colour 7.
  dwg_LayerDefaults(drw, &r.layer);
  strcpy(r.layer.name, "WALLS");
  r.layer.handle = dwg_HandleMake(0x101);
  r.layer.colour = -7;
  // The sum is 85. Flag 64 comes back in the common part, 16, 1 and 4 as single bits of their own,
  // and the missing 2 as the 0 for new viewports.
  r.layer.flags = 1 | 4 | 16 | 64;
  // The file holds the index plus one, so 2 is read back as 3.
  r.layer.xref_index = 2;
  dwg_LayerRecord layer = r.layer;
  ASSERT_EQ(dwg_WriteLayerObject(out, &layer), 1);
  // STYLE
  dwg_StyleDefaults(&r.style);
  strcpy(r.style.name, "NOTES");
  strcpy(r.style.font, "romans.shx");
  strcpy(r.style.bigfont, "big.shx");
  r.style.handle = dwg_HandleMake(0x102);
  r.style.flags = 4;
  r.style.fixed_height = 2.5, r.style.width_factor = 0.75, r.style.oblique = 0.25, r.style.last_height = 3.5;
  r.style.generation = 6;
  dwg_StyleRecord style = r.style;
  ASSERT_EQ(dwg_WriteStyleObject(out, &style), 1);
  // LTYPE with two dashes, the second a shape of a style.
  dwg_LtypeDefaults(&r.ltype);
  strcpy(r.ltype.name, "DASHED");
  strcpy(r.ltype.description, "__ __");
  r.ltype.handle = dwg_HandleMake(0x103);
  r.ltype.element_count = 2;
  r.ltype.pattern_length = 0.75;
  // The initialiser runs length, shape, scale, rotation, x, y, style, flags, but the file has x
  // and y ahead of scale and rotation. The second dash uses different numbers for these, so a
  // swapped pair would fail: 2.0, 0.5, 0.125, -0.125 here is read as 0.125, -0.125, 2.0, 0.5.
  r.ltype.elements[0] = {0.5, 0, 1.0, 0, 0, 0, dwg_HandleMake(0x33), 0, 0};
  r.ltype.elements[1] = {-0.25, 131, 2.0, 0.5, 0.125, -0.125, dwg_HandleMake(0x102), 4, 0};
  // The text has zero bytes inside it, the very first one included, so a string copy would stop at
  // once; the six bytes are copied by length.
  memcpy(r.ltype.text_area, "\0AB\0CD", 6);
  dwg_LtypeRecord ltype = r.ltype;
  ASSERT_EQ(dwg_WriteLtypeObject(out, &ltype), 1);
  // VIEW, UCS, VPORT
  dwg_ViewDefaults(&r.view);
  strcpy(r.view.name, "TOP");
  r.view.handle = dwg_HandleMake(0x104);
  r.view.view_mode = 1 | 4;
  r.view.flags = 1;
  r.view.twist = 0.5;
  dwg_ViewRecord view = r.view;
  ASSERT_EQ(dwg_WriteViewObject(out, &view), 1);
  dwg_UcsDefaults(&r.ucs);
  strcpy(r.ucs.name, "TILTED");
  r.ucs.handle = dwg_HandleMake(0x105);
  r.ucs.origin[0] = 1, r.ucs.x_axis[0] = 1, r.ucs.y_axis[1] = -1;
  dwg_UcsRecord ucs = r.ucs;
  ASSERT_EQ(dwg_WriteUcsObject(out, &ucs), 1);
  dwg_VportDefaults(&r.vport);
  strcpy(r.vport.name, "*ACTIVE");
  r.vport.handle = dwg_HandleMake(0x106);
  // The mode is 26. Bits 1, 2 and 4 read 0, 1, 0, then comes the inverse of 16, which is 0 because
  // 16 is set. Bit 8 is not beside them but further on, behind the corner points.
  r.vport.view_mode = 8 | 16 | 2;
  r.vport.grid_on = 1, r.vport.snap_on = 0, r.vport.snap_style = 1, r.vport.snap_isopair = 2;
  r.vport.ucs_icon = 3;
  dwg_VportRecord vport = r.vport;
  ASSERT_EQ(dwg_WriteVportObject(out, &vport), 1);
  // APPID
  dwg_AppidDefaults(&r.appid);
  strcpy(r.appid.name, "KAVRO");
  r.appid.handle = dwg_HandleMake(0x107);
  r.appid.flags = 16;  // not written: the place of flag 16 is a 0 bit
  dwg_AppidRecord appid = r.appid;
  ASSERT_EQ(dwg_WriteAppidObject(out, &appid), 1);
  Finish();

  ExpectCommon(layer.handle, 51, "WALLS", 1, 3);
  EXPECT_EQ(B(), 1) << "flag 16";
  EXPECT_EQ(B(), 1) << "frozen";
  EXPECT_EQ(B(), 1) << "off: the colour is negative";
  EXPECT_EQ(B(), 0) << "frozen in new viewports";
  EXPECT_EQ(B(), 1) << "locked";
  EXPECT_EQ(BS(), 7) << "the colour without its sign";
  // HandleArea compares the reader's position with the object's size in bits, so it must be called
  // right after the last data field; a field too many or too few shows here, before the owner
  // links are read.
  HandleArea(layer.handle, Control(DWG_R13_LAYER_CONTROL));
  EXPECT_EQ(H(), std::make_pair(5, dwg_HandleValue(&layer.linetype)));
  AtTheEnd();

  ExpectCommon(style.handle, 53, "NOTES", 0, 0);
  EXPECT_EQ(B(), 0);
  EXPECT_EQ(B(), 0) << "shape file";
  EXPECT_EQ(B(), 1) << "vertical";
  EXPECT_EQ(BD(), 2.5);
  EXPECT_EQ(BD(), 0.75);
  EXPECT_EQ(BD(), 0.25);
  EXPECT_EQ(RC(), 6);
  EXPECT_EQ(BD(), 3.5);
  EXPECT_EQ(TV(), "romans.shx");
  EXPECT_EQ(TV(), "big.shx");
  HandleArea(style.handle, Control(DWG_R13_STYLE_CONTROL));
  AtTheEnd();

  ExpectCommon(ltype.handle, 57, "DASHED", 0, 0);
  EXPECT_EQ(B(), 0);
  EXPECT_EQ(TV(), "__ __");
  EXPECT_EQ(BD(), 0.75);
  EXPECT_EQ(RC(), 'A');
  EXPECT_EQ(RC(), 2);
  struct { double length; uint16_t shape; double x, y, scale, rotation; uint16_t flags; } dashes[2] = {
      {0.5, 0, 0, 0, 1.0, 0, 0}, {-0.25, 131, 0.125, -0.125, 2.0, 0.5, 4}};
  for (auto &d : dashes) {
    EXPECT_EQ(BD(), d.length);
    EXPECT_EQ(BS(), d.shape);
    EXPECT_EQ(RD(), d.x);
    EXPECT_EQ(RD(), d.y);
    EXPECT_EQ(BD(), d.scale);
    EXPECT_EQ(BD(), d.rotation);
    EXPECT_EQ(BS(), d.flags);
  }
  uint8_t area[256];
  dwg_BitsReadBytes(area, 256);
  EXPECT_EQ(memcmp(area, ltype.text_area, 256), 0);
  HandleArea(ltype.handle, Control(DWG_R13_LTYPE_CONTROL));
  // There is one style handle per dash, in dash order, even for the first dash, whose shape number
  // is 0.
  EXPECT_EQ(H(), std::make_pair(5, dwg_HandleValue(&ltype.elements[0].style)));
  EXPECT_EQ(H(), std::make_pair(5, (uint64_t)0x102));
  AtTheEnd();

  ExpectCommon(view.handle, 61, "TOP", 0, 0);
  EXPECT_EQ(B(), 0);
  EXPECT_EQ(BD(), view.height);
  EXPECT_EQ(BD(), view.width);
  EXPECT_EQ(RD(), view.centre[0]);
  EXPECT_EQ(RD(), view.centre[1]);
  for (double v : view.target) EXPECT_EQ(BD(), v);
  for (double v : view.direction) EXPECT_EQ(BD(), v);
  EXPECT_EQ(BD(), 0.5);
  EXPECT_EQ(BD(), view.lens_length);
  EXPECT_EQ(BD(), view.front_clip);
  EXPECT_EQ(BD(), view.back_clip);
  // Mode 5 gives 1, 0, 1. The fourth bit is the inverse of 16, so it is 1 while 16 is clear, and
  // the last comes from flag 1 of the record, not from the mode.
  for (int bit : {1, 0, 1, 1, 1}) EXPECT_EQ(B(), bit) << "view mode 1, 2, 4, not 16; paper space";
  HandleArea(view.handle, Control(DWG_R13_VIEW_CONTROL));
  AtTheEnd();

  ExpectCommon(ucs.handle, 63, "TILTED", 0, 0);
  EXPECT_EQ(B(), 0);
  for (const double *p : {ucs.origin, ucs.x_axis, ucs.y_axis})
    for (int i = 0; i < 3; i++) EXPECT_EQ(BD(), p[i]);
  HandleArea(ucs.handle, Control(DWG_R13_UCS_CONTROL));
  AtTheEnd();

  ExpectCommon(vport.handle, 65, "*ACTIVE", 0, 0);
  EXPECT_EQ(B(), 0);
  EXPECT_EQ(BD(), vport.height);
  // The record holds an aspect, the file a width, so the product is expected: a height of 10 and
  // an aspect of 1.5 would be read as 15.
  EXPECT_EQ(BD(), vport.aspect * vport.height);
  EXPECT_EQ(RD(), vport.centre[0]);
  EXPECT_EQ(RD(), vport.centre[1]);
  for (double v : vport.target) EXPECT_EQ(BD(), v);
  for (double v : vport.direction) EXPECT_EQ(BD(), v);
  EXPECT_EQ(BD(), vport.twist);
  EXPECT_EQ(BD(), vport.lens_length);
  EXPECT_EQ(BD(), vport.front_clip);
  EXPECT_EQ(BD(), vport.back_clip);
  for (int bit : {0, 1, 0, 0}) EXPECT_EQ(B(), bit) << "view mode 1, 2, 4, not 16";
  for (double v : {vport.lower_left[0], vport.lower_left[1], vport.upper_right[0], vport.upper_right[1]})
    EXPECT_EQ(RD(), v);
  EXPECT_EQ(B(), 1) << "view mode 8";
  EXPECT_EQ(BS(), vport.circle_zoom);
  EXPECT_EQ(B(), vport.fast_zoom != 0);
  EXPECT_EQ(B(), 1) << "UCS icon";
  EXPECT_EQ(B(), 0);
  EXPECT_EQ(B(), 1) << "grid";
  EXPECT_EQ(RD(), vport.grid_spacing[0]);
  EXPECT_EQ(RD(), vport.grid_spacing[1]);
  EXPECT_EQ(B(), 0) << "snap";
  EXPECT_EQ(B(), 1) << "snap style";
  EXPECT_EQ(BS(), 2);
  EXPECT_EQ(BD(), vport.snap_rotation);
  for (double v : {vport.snap_base[0], vport.snap_base[1], vport.snap_spacing[0], vport.snap_spacing[1]})
    EXPECT_EQ(RD(), v);
  HandleArea(vport.handle, Control(DWG_R13_VPORT_CONTROL));
  AtTheEnd();

  ExpectCommon(appid.handle, 67, "KAVRO", 0, 0);
  // This has to be measured before the two reads below, which use up exactly these nine bits, one
  // single bit and one byte.
  EXPECT_EQ(Ctx(in)->bits.size_bits - ReaderBits(), 9u) << "nine 0 bits";
  EXPECT_EQ(B(), 0);
  EXPECT_EQ(RC(), 0);
  HandleArea(appid.handle, Control(DWG_R13_APPID_CONTROL));
  AtTheEnd();
}

TEST_F(DwgTableWrite, DimstyleVariablesInThePublishedOrder) {
  dwg_DimstyleRecord d;
  dwg_DimstyleDefaults(drw, &d);
  strcpy(d.name, "ISO");
  d.handle = dwg_HandleMake(0x110);
  d.flags = 16;
  // The eight on/off variables of the first byte: 1 0 1 1 0 1 0 1.
  d.dimtol = 1, d.dimlim = 0, d.dimtih = 1, d.dimtoh = 1, d.dimse1 = 0, d.dimse2 = 1, d.dimalt = 0, d.dimtofl = 1;
  d.dimsah = 1, d.dimtix = 0, d.dimsoxd = 1;
  d.dimaltd = 3, d.dimzin = 8, d.dimsd1 = 1, d.dimsd2 = 0, d.dimtolj = 2, d.dimjust = 4, d.dimfit = 5;
  d.dimupt = 1, d.dimtzin = 6, d.dimaltz = 7, d.dimalttz = 9, d.dimtad = 10;
  // These values are above 255, so a field written or read as a single byte could not pass.
  d.dimunit = 301, d.dimaunit = 302, d.dimdec = 303, d.dimtdec = 304, d.dimaltu = 305, d.dimalttd = 306;
  double *reals[] = {&d.dimscale, &d.dimasz, &d.dimexo, &d.dimdli, &d.dimexe, &d.dimrnd, &d.dimdle, &d.dimtp,
                     &d.dimtm, &d.dimtxt, &d.dimcen, &d.dimtsz, &d.dimaltf, &d.dimlfac, &d.dimtvp, &d.dimtfac,
                     &d.dimgap};
  // The reals become 10.5, 11.5 and so on up to 26.5 for dimgap. The array's order is the file's
  // order, so a misplaced variable shows as a wrong value at its index.
  for (int i = 0; i < 17; i++) *reals[i] = 10.5 + i;
  strcpy(d.dimpost, "<> mm"), strcpy(d.dimapost, "[]"), strcpy(d.dimblk, "A"), strcpy(d.dimblk1, "B1"),
      strcpy(d.dimblk2, "B2");
  d.dimclrd = 1, d.dimclre = 2, d.dimclrt = 3;
  d.dimtxsty = dwg_HandleMake(0x102);
  ASSERT_EQ(dwg_WriteDimstyleObject(out, &d), 1);
  Finish();
  ExpectCommon(d.handle, 69, "ISO", 0, 0);
  EXPECT_EQ(B(), 1) << "flag 16";
  // The eight variables are single bits, read here as one byte with the first as the highest: 1011
  // 0101 is 0xB5.
  EXPECT_EQ(RC(), 0xB5);
  for (int v : {1, 0, 1}) EXPECT_EQ(B(), v);
  EXPECT_EQ(RC(), 3);
  EXPECT_EQ(RC(), 8);
  EXPECT_EQ(B(), 1);
  EXPECT_EQ(B(), 0);
  for (int v : {2, 4, 5}) EXPECT_EQ(RC(), v);
  EXPECT_EQ(B(), 1);
  for (int v : {6, 7, 9, 10}) EXPECT_EQ(RC(), v);
  for (int v = 301; v <= 306; v++) EXPECT_EQ(BS(), v);
  for (int i = 0; i < 17; i++) EXPECT_EQ(BD(), 10.5 + i) << i;
  for (const char *t : {"<> mm", "[]", "A", "B1", "B2"}) EXPECT_EQ(TV(), t);
  for (int v : {1, 2, 3}) EXPECT_EQ(BS(), v);
  EXPECT_EQ(B(), 0);
  HandleArea(d.handle, Control(DWG_R13_DIMSTYLE_CONTROL));
  // No style object is written in this test; the handle is taken from the record and stored as a
  // hard pointer, code 5.
  EXPECT_EQ(H(), std::make_pair(5, (uint64_t)0x102));
  AtTheEnd();
}

TEST_F(DwgTableWrite, BlockHeadersWithTheirEntities) {
  dwg_BlockRecord b = Block("*U12", 0x600);
  b.flags = 1 | 2;
  b.overlaid = 1;
  dwg_RecordList *list = b.entities;
  Add(list, DWG_BLOCK, 0x601);
  Add(list, DWG_ATTDEF, 0x602);
  Add(list, DWG_POLYLINE, 0x603);
  Add(list, DWG_VERTEX, 0x604);
  Add(list, DWG_SEQEND, 0x605);
  // The flag ties the ATTRIB and SEQEND that follow to this INSERT, which makes 0x606 the last
  // entity of the block's own level although 0x608 stands later in the list.
  Add(list, DWG_INSERT, 0x606, [](dwg_EntityHeader &, dwg_EntityData &d) { d.insert.attribs_follow = 1; });
  Add(list, DWG_ATTRIB, 0x607);
  Add(list, DWG_SEQEND, 0x608);
  Add(list, DWG_ENDBLK, 0x609);
  // The caller stands on the second entity; the writer leaves it there.
  dwg_EntityHeader h;
  dwg_EntityData dd;
  dwg_EntityListRewind(list);
  dwg_EntityListNext(list, &h, &dd);
  dwg_ListNode *cursor = dwg_ListCurrent(list);
  dwg_R13Save *r = Save();
  // The begin and end handles, base point and path come from the save state and not from the block
  // record, so they must be set before the header is written. The base's second coordinate is not
  // set and is read back as 0.
  r->block_begin = dwg_HandleMake(0x601);
  r->block_end = dwg_HandleMake(0x609);
  r->block_base[0] = 1.5, r->block_base[2] = -2;
  strcpy(r->block_path, "parts/u.dwg");
  ASSERT_EQ(dwg_WriteBlockHeader(out, &b), 1);
  EXPECT_EQ(dwg_ListCurrent(list), cursor);
  dwg_BlockRecord stored;
  ASSERT_EQ(dwg_BlockGet(drw, &b.handle, &stored), 1);
  EXPECT_STREQ(stored.name, "*U12") << "the drawing keeps the name";
  // Model space: no entities of its own in the object, no path.
  dwg_BlockRecord model;
  ASSERT_EQ(dwg_BlockGet(drw, &Control(DWG_R13_MODEL_SPACE), &model), 1);
  // The path of the previous block is not cleared here, so the empty path read back for model
  // space is not the test's own doing.
  r->block_begin = dwg_HandleMake(0x701);
  r->block_end = dwg_HandleMake(0x702);
  ASSERT_EQ(dwg_WriteBlockHeader(out, &model), 1);
  Finish();

  ASSERT_EQ(Object(b.handle), 49);
  EXPECT_EQ(TV(), "*U") << "an anonymous name, cut";
  EXPECT_EQ(B(), 0);
  EXPECT_EQ(BS(), 0);
  for (int v : {0, 1, 1, 0, 1}) EXPECT_EQ(B(), v) << "flag 16, anonymous, attributes, xref, overlaid";
  EXPECT_EQ(BD(), 1.5);
  EXPECT_EQ(BD(), 0.0);
  EXPECT_EQ(BD(), -2.0);
  EXPECT_EQ(TV(), "parts/u.dwg");
  HandleArea(b.handle, Control(DWG_R13_BLOCK_CONTROL));
  EXPECT_EQ(H(), std::make_pair(3, (uint64_t)0x601));
  EXPECT_EQ(H(), std::make_pair(4, (uint64_t)0x602)) << "first: behind the BLOCK";
  EXPECT_EQ(H(), std::make_pair(4, (uint64_t)0x606)) << "last: its ATTRIB and SEQEND left out";
  EXPECT_EQ(H(), std::make_pair(3, (uint64_t)0x609));
  AtTheEnd();

  ASSERT_EQ(Object(model.handle), 49);
  EXPECT_EQ(TV(), "*MODEL_SPACE");
  EXPECT_EQ(B(), 0);
  EXPECT_EQ(BS(), 0);
  // These reads check nothing; they carry the reader over the five flag bits and the three base
  // coordinates to the path.
  for (int i = 0; i < 5; i++) B();
  for (int i = 0; i < 3; i++) BD();
  EXPECT_EQ(TV(), "") << "a space block has no path";
  HandleArea(model.handle, Control(DWG_R13_BLOCK_CONTROL));
  EXPECT_EQ(H(), std::make_pair(3, (uint64_t)0x701));
  EXPECT_EQ(H(), std::make_pair(3, (uint64_t)0x702)) << "no first and last entity";
  AtTheEnd();
}

}  // namespace
