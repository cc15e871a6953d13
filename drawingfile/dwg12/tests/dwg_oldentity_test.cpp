// Pre-R13 entity records at byte level: the common head, the rules for
// optional values and the bodies, one drawing saved per case.
#include "dwgo.h"

#include <functional>
#include <memory>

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
  // adds at a version code as the file name in the scratch folder: its
  // path.
  std::string SaveAs(const char *name, int16_t version, const std::function<void(DwgdBuilder &)> &setup,
                     bool handles = false) {
    dwg_Slot slot = dwg_NewDrawing();
    EXPECT_NE(slot, 0);
    DwgoHandling(slot, handles);
    DwgdBuilder b(slot);
    setup(b);
    std::string path = scratch.Path(name);
    EXPECT_EQ(dwg_SaveDrawing(slot, path.c_str(), 0, version, 0, 6, 1, 1), 1) << dwg_ErrorCode;
    dwg_CloseDrawing(slot);
    return path;
  }
  // The same as e.dwg: the model-space records of the file.
  std::vector<DwgoRecord> Save(int16_t version, const std::function<void(DwgdBuilder &)> &setup,
                               bool handles = false) {
    std::string file = DwgoRead(SaveAs("e.dwg", version, setup, handles));
    DwgoLayout l = DwgoLayoutOf(file);
    return DwgoRecords(file, l.entities_start, l.entities_end);
  }
};
DwgOldEntity *DwgOldEntity::current = nullptr;

// An ordinate DIMENSION of (40, 25) from (10, 5), turned: oblique 0.25,
// text rotation 0.5, horizontal direction 0.75, extrusion (0, 0, -1).
void TurnedOrdinate(DwgdBuilder &b)
{
  dwg_Handle blk = b.FramedBlock("*D");
  b.Begin(DWG_DIMENSION);
  b.ed.dimension.block = blk;
  dwg_DimstyleFind(b.slot, "STANDARD", &b.ed.dimension.dimstyle);
  b.ed.dimension.type = 6;
  DwgoSet3(b.ed.dimension.point10, 10, 5, 0);
  DwgoSet3(b.ed.dimension.point13, 40, 25, 0);
  DwgoSet3(b.ed.dimension.point14, 48, 33, 0);
  b.ed.dimension.oblique = 0.25;
  b.ed.dimension.text_rotation = 0.5;
  b.ed.dimension.horizontal = 0.75;
  b.eh.flags |= DWG_ENT_EXTRUSION;
  DwgoSet3(b.eh.extrusion, 0, 0, -1);
  b.Add(b.Model());
}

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
      // The turned values of a DIMENSION come after its leader length
      // and rotation: at code 4 the oblique angle, the text rotation and
      // the horizontal direction, then the extrusion and the style; at
      // code 3 the horizontal direction and the extrusion only.
      {"turned ordinate DIMENSION at code 4: oblique, text rotation, horizontal, extrusion, style", 4,
       [](DwgdBuilder &b) { TurnedOrdinate(b); }, 0, 2 | 8 | 16 | 512 | 1024 | 8192 | 16384 | 32768,
       8 + 2 + 24 + 16 + 1 + 48 + 3 * 8 + 24 + 2 + 2,
       [](const std::string &r) {
         EXPECT_EQ(Doubles(r, 10, 3), (std::vector<double>{10, 5, 0}));
         EXPECT_EQ((uint8_t)r[50], 6);
         EXPECT_EQ(Doubles(r, 51, 6), (std::vector<double>{40, 25, 0, 48, 33, 0}));
         EXPECT_EQ(Doubles(r, 99, 6), (std::vector<double>{0.25, 0.5, 0.75, 0, 0, -1}));
       }},
      {"turned ordinate DIMENSION at code 3: horizontal and extrusion only", 3,
       [](DwgdBuilder &b) { TurnedOrdinate(b); }, 0, 2 | 8192 | 16384, 8 + 2 + 24 + 16 + 1 + 8 + 24,
       [](const std::string &r) { EXPECT_EQ(Doubles(r, 51, 4), (std::vector<double>{0.75, 0, 0, -1})); }},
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

// What the outside judge reads of a DIMENSION's turned values at code 4,
// one dimension a file, laid out as the rows above hold.  It takes the
// text rotation (1024) of every type, the oblique angle (512) of a rotated
// dimension only, the extrusion (16384) of rotated, diameter and radius
// ones only, and the horizontal direction (8192) of none: where it passes
// over a value the record holds it reads on from that value's bytes,
// whatever the record's length says, and stops with an error or runs
// until it is stopped.  Three of the records below differ in one bit of
// the options word alone (the same eight bytes as the oblique angle, the
// text rotation or the horizontal direction): it reads the second only.
// Where it reads, it gives back the text rotation (0.5) and the
// extrusion's z: with an oblique angle before it, the text rotation
// shows that it took the oblique angle's eight bytes where the file puts
// them.  The refusals are the judge's: each is a row here, so that this
// test says when the judge comes to read one.
TEST_F(DwgOldEntity, TheJudgeReadsTheTurnedValuesOfADimensionWhereItKnowsThem) {
  struct Row {
    const char *name;
    uint8_t type;
    double oblique, text_rotation, horizontal, extrusion_z;
    bool read;
  } rows[] = {
      {"ordinate, text rotation", 6, 0, 0.5, 0, 1, true},
      {"ordinate, oblique angle", 6, 0.5, 0, 0, 1, false},
      {"ordinate, horizontal direction", 6, 0, 0, 0.5, 1, false},
      {"ordinate turned 30 degrees, text along", 6, 0, 0.5, 0.5235987755982988, 1, false},
      {"ordinate, extrusion", 6, 0, 0.5, 0, -1, false},
      {"rotated, oblique angle and text rotation", 0, 0.25, 0.5, 0, 1, true},
      {"rotated, extrusion", 0, 0, 0.5, 0, -1, true},
      {"rotated, horizontal direction", 0, 0, 0.5, 0.75, 1, false},
      {"aligned, oblique angle", 1, 0.25, 0.5, 0, 1, false},
      {"radius, extrusion", 4, 0, 0.5, 0, -1, true},
      {"radius, horizontal direction", 4, 0, 0.5, 0.75, 1, false},
  };
  std::vector<std::unique_ptr<DwgoJudgeRun>> runs;
  for (const Row &row : rows) {
    const std::string path = SaveAs((std::string(row.name) + ".dwg").c_str(), 4, [&row](DwgdBuilder &b) {
      dwg_Handle blk = b.FramedBlock("*D");
      b.Begin(DWG_DIMENSION);
      b.ed.dimension.block = blk;
      dwg_DimstyleFind(b.slot, "STANDARD", &b.ed.dimension.dimstyle);
      b.ed.dimension.type = row.type;
      DwgoSet3(b.ed.dimension.point10, 10, 5, 0);
      DwgoSet3(b.ed.dimension.point13, 40, 25, 0);
      DwgoSet3(b.ed.dimension.point14, 48, 33, 0);
      DwgoSet3(b.ed.dimension.point15, 5, 7, 0);
      b.ed.dimension.oblique = row.oblique;
      b.ed.dimension.text_rotation = row.text_rotation;
      b.ed.dimension.horizontal = row.horizontal;
      if (row.extrusion_z != 1) {
        b.eh.flags |= DWG_ENT_EXTRUSION;
        DwgoSet3(b.eh.extrusion, 0, 0, row.extrusion_z);
      }
      b.Add(b.Model());
    }, true);
    // A refused file may keep the judge running (a file of twelve such
    // dimensions ran it past ten minutes and 1 GB): each run is stopped
    // after half a minute, where a file it reads takes it a second or two.
    runs.push_back(std::make_unique<DwgoJudgeRun>("--entities", std::vector<std::string>{path}, 30));
  }
  for (size_t i = 0; i < runs.size(); i++) {
    const Row &row = rows[i];
    SCOPED_TRACE(row.name);
    bool missing = false;
    const std::string out = runs[i]->Finish(&missing);
    DWGO_NEED_JUDGE(missing);
    const std::set<std::string> lines = DwgoLines(out);
    std::string dimension;
    for (const std::string &line : lines)
      if (line.find(" DIMENSION ") != std::string::npos) dimension = line + " ";
    const bool read = lines.count("status ok") && !dimension.empty();
    EXPECT_EQ(read, row.read) << out.substr(0, 2000);
    if (!read || !row.read) continue;
    char want[128];
    snprintf(want, sizeof want, " dimensionType=%d ", row.type);
    EXPECT_NE(dimension.find(want), std::string::npos) << dimension;
    snprintf(want, sizeof want, " textRotation=%g ", row.text_rotation);
    EXPECT_NE(dimension.find(want), std::string::npos) << dimension;
    snprintf(want, sizeof want, " extrusionDirection.z=%g ", row.extrusion_z == 1 ? 0 : row.extrusion_z);
    EXPECT_NE(dimension.find(want), std::string::npos) << dimension;
  }
}

}  // namespace
