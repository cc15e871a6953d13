// Pre-R13 entity records at byte level: the common head, the rules for
// optional values and the bodies, one drawing saved per case.
#include "dwgo.h"

#include <functional>

namespace {

class DwgOldEntity : public DwgtLib {
 protected:
  DwgtScratch scratch;
  std::vector<int16_t> notices;
  static DwgOldEntity *current;
  static void Notice(int16_t n) { current->notices.push_back(n); }
  void SetUp() override {
    DwgtLib::SetUp();
    current = this;
    dwg_SetNoticeHook(Notice);
  }
  // Saves a new drawing (handles off) holding the entities that setup
  // adds at a version code: the model-space records of the file.
  std::vector<DwgoRecord> Save(int16_t version, const std::function<void(DwgdBuilder &)> &setup,
                               bool handles = false) {
    dwg_Slot slot = dwg_NewDrawing();
    EXPECT_NE(slot, 0);
    DwgoHandling(slot, handles);
    DwgdBuilder b(slot);
    setup(b);
    std::string path = scratch.Path("e.dwg");
    EXPECT_EQ(dwg_SaveDrawing(slot, path.c_str(), 0, version, 0, 6, 1, 1), 1) << dwg_ErrorCode;
    dwg_CloseDrawing(slot);
    std::string file = DwgoRead(path);
    DwgoLayout l = DwgoLayoutOf(file);
    return DwgoRecords(file, l.entities_start, l.entities_end);
  }
};
DwgOldEntity *DwgOldEntity::current = nullptr;

// The doubles of a record from byte at on.
std::vector<double> Doubles(const std::string &r, size_t at, size_t n) {
  std::vector<double> out;
  for (size_t i = 0; i < n; i++) out.push_back(DwgoGetD(r, at + 8 * i));
  return out;
}

TEST_F(DwgOldEntity, RecordsByTheirOptionalValues) {
  struct Case {
    const char *name;
    int16_t version;
    std::function<void(DwgdBuilder &)> add;
    uint8_t flags;
    uint16_t options;
    size_t length;                                     // CRC included at code 4
    std::function<void(const std::string &)> body;     // further checks
  };
  const Case cases[] = {
      {"LINE with both z 0: flag 4, no z", 4,
       [](DwgdBuilder &b) {
         b.Begin(DWG_LINE);
         DwgoSet3(b.ed.line.start, 1, 2, 0);
         DwgoSet3(b.ed.line.end, 3, 4, 0);
         b.Add(b.Model());
       },
       4, 0, 8 + 32 + 2,
       [](const std::string &r) { EXPECT_EQ(Doubles(r, 8, 4), (std::vector<double>{1, 2, 3, 4})); }},
      {"LINE with end z 5: both z", 4,
       [](DwgdBuilder &b) {
         b.Begin(DWG_LINE);
         DwgoSet3(b.ed.line.start, 1, 2, 0);
         DwgoSet3(b.ed.line.end, 3, 4, 5);
         b.Add(b.Model());
       },
       0, 0, 8 + 48 + 2,
       [](const std::string &r) {
         EXPECT_EQ(Doubles(r, 8, 6), (std::vector<double>{1, 2, 0, 3, 4, 5}));
       }},
      {"LINE at code 2: the start z as elevation", 2,
       [](DwgdBuilder &b) {
         b.Begin(DWG_LINE);
         DwgoSet3(b.ed.line.start, 1, 2, 7);
         DwgoSet3(b.ed.line.end, 3, 4, 7);
         b.Add(b.Model());
       },
       4, 0, 8 + 8 + 32,
       [](const std::string &r) { EXPECT_EQ(DwgoGetD(r, 8), 7.0); }},
      {"colour by layer, line type by layer, no thickness: flags 0", 4,
       [](DwgdBuilder &b) {
         b.Begin(DWG_CIRCLE);
         b.Add(b.Model());
       },
       0, 0, 8 + 24 + 2, nullptr},
      {"colour, BYBLOCK as 255 and thickness at code 3", 3,
       [](DwgdBuilder &b) {
         b.Begin(DWG_CIRCLE);
         b.eh.colour = 3;
         b.eh.linetype = b.Side()->byblock;
         b.eh.thickness = 2.5;
         b.Add(b.Model());
       },
       1 | 2 | 8, 0, 8 + 1 + 1 + 8 + 24,
       [](const std::string &r) {
         EXPECT_EQ((uint8_t)r[8], 3);
         EXPECT_EQ((uint8_t)r[9], 255);
         EXPECT_EQ(DwgoGetD(r, 10), 2.5);
       }},
      {"BYBLOCK stays 32766 at code 4", 4,
       [](DwgdBuilder &b) {
         b.Begin(DWG_CIRCLE);
         b.eh.linetype = b.Side()->byblock;
         b.Add(b.Model());
       },
       2, 0, 8 + 2 + 24 + 2, [](const std::string &r) { EXPECT_EQ(DwgtGet2(r, 8), 32766); }},
      {"INSERT of scales 1, no rotation, one row and column: options 0", 4,
       [](DwgdBuilder &b) {
         dwg_Handle blk = b.FramedBlock("B");
         b.Begin(DWG_INSERT);
         b.ed.insert.block = blk;
         b.Add(b.Model());
       },
       0, 0, 8 + 2 + 16 + 2, [](const std::string &r) { EXPECT_EQ(DwgtGet2(r, 8), 0); }},
      {"INSERT with every option", 4,
       [](DwgdBuilder &b) {
         dwg_Handle blk = b.FramedBlock("B");
         b.Begin(DWG_INSERT);
         b.eh.flags |= DWG_ENT_EXTRUSION;
         b.ed.insert.block = blk;
         b.ed.insert.x_scale = 2, b.ed.insert.y_scale = 3, b.ed.insert.z_scale = 4;
         b.ed.insert.rotation = 1;
         b.ed.insert.columns = 2, b.ed.insert.rows = 5;
         b.ed.insert.column_spacing = 6, b.ed.insert.row_spacing = 7;
         b.Add(b.Model());
       },
       0, 511, 8 + 2 + 16 + 4 * 8 + 2 + 2 + 16 + 24 + 2,
       [](const std::string &r) {
         EXPECT_EQ(Doubles(r, 26, 4), (std::vector<double>{2, 3, 1, 4}));
         EXPECT_EQ(DwgtGet2(r, 58), 2);
         EXPECT_EQ(DwgtGet2(r, 60), 5);
       }},
      {"a face record: options 16384 + 32 + 64 + 128, no location", 4,
       [](DwgdBuilder &b) {
         b.Begin(DWG_VERTEX);
         DwgoSet3(b.ed.vertex.location, 9, 9, 0);
         b.ed.vertex.flags = 128;
         b.ed.vertex.face_count = 3;
         b.ed.vertex.faces[0] = 1, b.ed.vertex.faces[1] = -2, b.ed.vertex.faces[2] = 3;
         b.Add(b.Model());
       },
       0, 16384 + 32 + 64 + 128 + 8, 8 + 1 + 6 + 2,
       [](const std::string &r) {
         EXPECT_EQ((uint8_t)r[8], 128);
         EXPECT_EQ(DwgtGet2(r, 9), 1);
         EXPECT_EQ((int16_t)DwgtGet2(r, 11), -2);
         EXPECT_EQ(DwgtGet2(r, 13), 3);
       }},
      {"a SEQEND with no complex entity open: the head only", 4,
       [](DwgdBuilder &b) {
         b.Begin(DWG_SEQEND);
         b.Add(b.Model());
       },
       0, 0, 8 + 2, nullptr},
      {"a POLYLINE's SEQEND points at the POLYLINE", 3,
       [](DwgdBuilder &b) {
         b.Begin(DWG_POINT);
         b.Add(b.Model());
         b.Begin(DWG_POLYLINE);
         b.ed.polyline.flags = 1;
         b.Add(b.Model());
         b.Begin(DWG_SEQEND);
         b.Add(b.Model());
       },
       0, 0, 8 + 4, nullptr},
      {"TEXT: justified, rotated, in a style", 4,
       [](DwgdBuilder &b) {
         dwg_Handle s = b.Style("S", "romans");
         b.Begin(DWG_TEXT);
         b.ed.text.options.height = 2;
         b.ed.text.options.rotation = 0.5;
         b.ed.text.options.style = s;
         b.ed.text.options.halign = 1;
         b.ed.text.options.valign = 2;
         snprintf(b.ed.text.text, sizeof b.ed.text.text, "ok");
         b.Add(b.Model());
       },
       0, 1 | 8 | 32 | 64 | 256, 8 + 16 + 8 + 4 + 8 + 1 + 1 + 16 + 1 + 2,
       [](const std::string &r) {
         EXPECT_EQ(r.substr(32, 4), std::string("\x02\x00ok", 4));
         EXPECT_EQ(DwgoGetD(r, 36), 0.5);
         EXPECT_EQ((uint8_t)r[44], 1);   // the style's index
         EXPECT_EQ((uint8_t)r[45], 1);   // horizontal justification
         EXPECT_EQ((uint8_t)r[62], 2);   // vertical justification
       }},
      {"SHAPE: its style index always", 4,
       [](DwgdBuilder &b) {
         b.Begin(DWG_SHAPE);
         dwg_StyleFind(b.slot, "STANDARD", &b.ed.shape.style);
         b.ed.shape.number = 3;
         b.Add(b.Model());
       },
       0, 2, 8 + 16 + 8 + 1 + 1 + 2, nullptr},
      {"DIMENSION without a style at code 4: no style index", 4,
       [](DwgdBuilder &b) {
         dwg_Handle blk = b.FramedBlock("*D");
         b.Begin(DWG_DIMENSION);
         b.ed.dimension.block = blk;
         b.ed.dimension.dimstyle = dwg_State->no_reference;
         b.ed.dimension.type = 3;
         b.Add(b.Model());
       },
       0, 2 | 32, 8 + 2 + 24 + 16 + 1 + 24 + 2, nullptr},
      {"a paper-space LINE with extended data", 4,
       [](DwgdBuilder &b) {
         dwg_Handle acad;
         dwg_AppidFind(b.slot, "ACAD", &acad);
         b.Begin(DWG_LINE);
         b.eh.flags |= DWG_ENT_PAPER_SPACE;
         b.eh.xdata = DwgdBuilder::Xdata(
             {DwgdBuilder::HandleItem(1001, acad), DwgdBuilder::ValueItem<int16_t>(1070, 5)});
         b.Add(b.Model());
       },
       4 | 64, 0, 8 + 1 + 2 + 6 + 2 + 32 + 2,
       [](const std::string &r) {
         EXPECT_EQ((uint8_t)r[8], 2 + 4);
         EXPECT_EQ(DwgtGet2(r, 9), 6);
         EXPECT_EQ(r.substr(11, 6), std::string("\x01\x00\x00\x46\x05\x00", 6));
         EXPECT_EQ(DwgtGet2(r, 17), 1);   // the paper-space word
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DwgoRecord> records = Save(c.version, c.add);
    ASSERT_FALSE(records.empty());
    const DwgoRecord &r = records.back();
    EXPECT_EQ(r.flags, c.flags);
    EXPECT_EQ(r.options, c.options);
    EXPECT_EQ(r.bytes.size(), c.length);
    if (c.version == 4) {
      EXPECT_EQ(dwg_Crc16(0xC0C1, r.bytes.data(), (uint32_t)r.bytes.size() - 2),
                DwgtGet2(r.bytes, r.bytes.size() - 2));
    }
    if (c.body) c.body(r.bytes);
  }
}

TEST_F(DwgOldEntity, TheSeqendOfAPolylineHoldsThePolylinesPosition) {
  std::vector<DwgoRecord> records = Save(4, [](DwgdBuilder &b) {
    b.Begin(DWG_POINT);
    b.Add(b.Model());
    b.Begin(DWG_POLYLINE);
    b.Add(b.Model());
    b.Begin(DWG_VERTEX);
    b.Add(b.Model());
    b.Begin(DWG_SEQEND);
    b.Add(b.Model());
  });
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(DwgtGet4(records[3].bytes, 8), records[1].at);
}

TEST_F(DwgOldEntity, HandlesAreWrittenAtCode4AndOutsideBlocksAtCode3) {
  for (int16_t version : {2, 3, 4}) {
    SCOPED_TRACE(version);
    std::vector<DwgoRecord> records = Save(
        version,
        [](DwgdBuilder &b) {
          b.Begin(DWG_POINT);
          b.eh.handle = dwg_HandleMake(0x1234);
          b.Add(b.Model());
        },
        true);
    ASSERT_EQ(records.size(), 1u);
    const std::string &r = records[0].bytes;
    EXPECT_EQ((records[0].flags & 32) != 0, version >= 3);
    if (version >= 3) {
      EXPECT_EQ(r.substr(8, 3), "\x02\x12\x34");
    }
  }
}

TEST_F(DwgOldEntity, KindsTheVersionCannotHoldAndTooLongRecordsAreLeftOutWithANotice) {
  std::vector<DwgoRecord> records = Save(4, [](DwgdBuilder &b) {
    b.Begin(DWG_CLASS_ENTITY);
    b.Add(b.Model());
    b.Begin(DWG_MTEXT);
    b.Add(b.Model());
    dwg_Handle acad;
    dwg_AppidFind(b.slot, "ACAD", &acad);
    std::vector<dwg_XdataItem> items = {DwgdBuilder::HandleItem(1001, acad)};
    dwg_XdataItem chunk = DwgdBuilder::Item(1004);
    chunk.length = 255;
    memset(chunk.value, 'x', 255);
    for (int i = 0; i < 275; i++) items.push_back(chunk);   // 70,675 bytes packed
    b.Begin(DWG_LINE);
    b.eh.xdata = DwgdBuilder::Xdata(items);
    b.Add(b.Model());
    b.Begin(DWG_POINT);
    b.Add(b.Model());
  });
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, DWG_POINT);
  EXPECT_EQ(notices, (std::vector<int16_t>{DWG_NOTICE_KIND_REFUSED, DWG_NOTICE_KIND_REFUSED,
                                          DWG_NOTICE_TOO_LONG}));
}

TEST_F(DwgOldEntity, ExtendedDataOfNoApplicationOrADeletedLayerIsLeftOut) {
  std::vector<DwgoRecord> records = Save(4, [](DwgdBuilder &b) {
    dwg_Handle acad;
    dwg_AppidFind(b.slot, "ACAD", &acad);
    b.Begin(DWG_POINT);
    b.eh.xdata = DwgdBuilder::Xdata({DwgdBuilder::ValueItem<int16_t>(1070, 1),   // no application
                                     DwgdBuilder::HandleItem(1001, acad),
                                     DwgdBuilder::HandleItem(1003, dwg_HandleMake(0x999)),
                                     DwgdBuilder::ValueItem<int16_t>(1070, 2),
                                     DwgdBuilder::HandleItem(1001, dwg_HandleMake(0x998)),
                                     DwgdBuilder::ValueItem<int16_t>(1070, 3)});
    b.Add(b.Model());
  });
  ASSERT_EQ(records.size(), 1u);
  const std::string &r = records[0].bytes;
  EXPECT_EQ((uint8_t)r[8], 2);
  EXPECT_EQ(DwgtGet2(r, 9), 6);
  EXPECT_EQ(r.substr(11, 6), std::string("\x01\x00\x00\x46\x02\x00", 6));
  EXPECT_EQ(notices, (std::vector<int16_t>{DWG_NOTICE_XDATA_ITEM}));
}

}  // namespace
