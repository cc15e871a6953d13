// File-kind detection over small files of each kind, and the load hook:
// its model checks, the kinds it refuses, the current model it restores.
#include <cstring>
#include <sys/stat.h>

#include "dxr_fixture.h"
#include "dwg/dwgx.h"
#include "toolkit/msg/msg.h"

namespace {

// Lines of 80 columns with a section letter in column 73 (IGES-like).
std::string Columns(char letter, int lines)
{
  std::string s;
  for (int i = 0; i < lines; i++) {
    char line[96];
    // The text is padded to 72 columns, so the letter lands in column 73 and a seven-wide line
    // number fills columns 74 to 80. With the LF a line takes 81 bytes, the record_length that
    // DetectsEachKind expects, and with its NUL it still fits in the buffer.
    snprintf(line, sizeof line, "%-72s%c%7d\n", "word word word", letter, i + 1);
    s += line;
  }
  return s;
}

// One row of the detection table. The name serves both as the scratch file's name and as the trace
// label, and the text is a std::string so that it can carry NUL bytes.
struct KindCase {
  const char *name;
  std::string text;
  txl_FileKind kind;
};

// Builds the table afresh on each call. Texts with a NUL inside are given an explicit length,
// because a plain literal would end at the first NUL and the file would lose its tail.
std::vector<KindCase> KindCases()
{
  const std::string dxf = "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n";
  // Several rows are near misses that must not tip the answer. In dxf_73rd_byte_S, "999" and its
  // LF take 4 bytes and the 68 x's bring that to 72, so the S is byte 73 of the file but only
  // column 69 of its own line, and the file stays DXF. The IGES rows hold eight lines; the same
  // layout with a single line is expected to be unknown.
  return {
    {"dxf_lf", dxf, TXL_KIND_DXF},
    {"dxf_comments", "999\nwritten by hand 0 TABLE\n999\nAC1015 is not a mark here\n" + dxf,
     TXL_KIND_DXF},
    {"dxf_slash_star", "/* AC1015 0 BEGIN_MODEL */\n" + dxf, TXL_KIND_DXF},
    {"dxf_long_first_line", "999\n" + std::string(300, 'x') + "\n" + dxf, TXL_KIND_DXF},
    {"dxf_long_word", std::string(500, 'w') + "\n" + dxf, TXL_KIND_DXF},
    {"dxf_after_header_word", "HEADER one two three four five six\n" + dxf, TXL_KIND_DXF},
    {"dxf_73rd_byte_S", "999\n" + std::string(68, 'x') + "S" + std::string(20, 'y') + "\n" + dxf,
     TXL_KIND_DXF},
    {"plain_text", "nothing to see here at all\n", TXL_KIND_UNKNOWN},
    {"dwg", std::string("AC1015\0\0\x01\x02\x03 binary", 19), TXL_KIND_DWG},
    {"dwg_release_2_10", std::string("AC2.10\0\x01 binary", 14), TXL_KIND_DWG},
    {"dwg_release_1_4", std::string("AC1.40\0\x01", 8), TXL_KIND_DWG},
    {"not_a_mark", "AC2.1x is a word of no kind\n", TXL_KIND_UNKNOWN},
    {"mark_not_first", "drawing AC1015 text of no kind\n", TXL_KIND_UNKNOWN},
    {"binary_dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0", 31), TXL_KIND_DXB},
    {"iges", Columns('S', 3) + Columns('G', 5), TXL_KIND_IGES},
    {"iges_lower_s", Columns('s', 8), TXL_KIND_IGES},
    {"iges_too_short", Columns('S', 1), TXL_KIND_UNKNOWN},
    {"iges_compressed", Columns('C', 8), TXL_KIND_IGES_C},
    {"iges_binary", Columns('B', 8), TXL_KIND_IGES_B},
    {"sat", "700 0 1 0\n@29 a solid modeler 7.0 NT 24 Mon\n", TXL_KIND_SAT},
    {"step", "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('a'),'2;1');\n"
             "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\n", TXL_KIND_STEP},
    {"vdafs", "HEADER   = HEADER / 20\nVDAFS VERSION : 2.0\n", TXL_KIND_VDAFS},
    {"model", "BEGIN_MODEL 3 drawing 2 1\n#1 = line(1, 2);\nEND_MODEL 3\n", TXL_KIND_MODEL},
  };
}

TEST_F(DxrTest, DetectsEachKind) {
  for (const KindCase &c : KindCases()) {
    SCOPED_TRACE(c.name);
    std::string path = Write(c.name, c.text);
    txl_FileKind kind = -1;
    dxf_FileKindInfo *info = nullptr;
    std::string err;
    testing::internal::CaptureStderr();
    // Content of no known kind is not a failed call: the result is 0 here too, and the caller
    // learns of it from the kind and the message. Only a path that cannot be read as a file gives
    // an error id, as DetectionRefusesWhatIsNoFile shows.
    EXPECT_EQ(dxf_DetectFileKind(0, path.c_str(), &kind, &info), 0);
    err = dxr_Captured();
    EXPECT_EQ(kind, c.kind);
    // Compares two truth values, so it fails both when an unknown file passes without the message
    // and when a recognised one prints it.
    EXPECT_EQ(err.find("KTV-UNKNOWN_FILETYPE") != std::string::npos, c.kind == TXL_KIND_UNKNOWN)
        << err;
    if (c.kind == TXL_KIND_UNKNOWN) {
      EXPECT_TRUE(dxr_Has(err, path)) << err;
    }
    if (kind == TXL_KIND_DXF) {
      // An ASSERT, since the lines after it read through the pointer and a null one would crash
      // the whole test run.
      ASSERT_NE(info, nullptr);
      EXPECT_EQ(info->dxf.eol, '\n');
      EXPECT_EQ(info->dxf.step, 1);
    }
    if (kind == TXL_KIND_STEP) {
      EXPECT_STREQ(info->step_schema, "CONFIG_CONTROL_DESIGN");
    }
    if (kind == TXL_KIND_SAT) {
      EXPECT_EQ(info->sat_version, 700);
    }
    if (kind == TXL_KIND_MODEL) {
      // The values follow the order of the words after BEGIN_MODEL in the row's text: "3 drawing 2
      // 1" is number, name, version, release.
      EXPECT_EQ(info->model.number, 3);
      EXPECT_STREQ(info->model.name, "drawing");
      EXPECT_EQ(info->model.version, 2);
      EXPECT_EQ(info->model.release, 1);
    }
    if (c.kind == TXL_KIND_IGES) {
      EXPECT_EQ(info->iges.eol_count, 1);
      EXPECT_EQ(info->iges.record_length, 81);
      ASSERT_NE(info->iges.eol, nullptr);
      EXPECT_EQ(info->iges.eol[0], '\n');
    }
    if (c.kind == TXL_KIND_UNKNOWN) {
      EXPECT_EQ(info, nullptr);
    }
    // The kind goes back together with the info it came with. For an unknown kind this call is
    // made with the null info checked just above.
    dxf_FreeFileKindInfo(kind, info);
  }
}

// The same small file is written with LF, CR LF and CR ends. The end is reported as its first
// character plus a step, and it takes both to tell CR LF (CR, step 2) from CR alone (CR, step 1).
TEST_F(DxrTest, DetectsLineEndsOfDxf) {
  const struct {
    const char *name, *eol;
    char ch;
    int32_t step;
  } cases[] = {{"lf.dxf", "\n", '\n', 1}, {"crlf.dxf", "\r\n", '\r', 2}, {"cr.dxf", "\r", '\r', 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "999\nhello\n  0\nSECTION\n  0\nEOF\n", eol = c.eol;
    // The search resumes behind the end just put in. With CR LF the LF at offset 3 becomes two
    // bytes at 3 and 4 and the search goes on at 5; resuming at 4 would find the new LF and
    // replace it again without end.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + eol.size()))
      text.replace(at, 1, eol);
    txl_FileKind kind;
    dxf_FileKindInfo *info;
    ASSERT_EQ(dxf_DetectFileKind(0, Write(c.name, text).c_str(), &kind, &info), 0);
    ASSERT_EQ(kind, TXL_KIND_DXF);
    EXPECT_EQ(info->dxf.eol, c.ch);
    EXPECT_EQ(info->dxf.step, c.step);
    dxf_FreeFileKindInfo(kind, info);
  }
}

TEST_F(DxrTest, DetectionRefusesWhatIsNoFile) {
  mkdir(Path("folder").c_str(), 0755);
  struct Case {
    std::string path;
    MSG_ID id;
  } cases[] = {
    {"", KTV_BAD_FILENAME},
    {Path("missing.dxf"), KTV_NOT_FOUND},
    {Path("folder"), KTV_OPEN_ERROR},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    txl_FileKind kind = -1;
    dxf_FileKindInfo *info = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(dxf_DetectFileKind(0, c.path.c_str(), &kind, &info), c.id);
    std::string err = dxr_Captured();
    EXPECT_EQ(kind, TXL_KIND_UNKNOWN);
    EXPECT_EQ(info, nullptr);
    EXPECT_NE(err.find(msg_GetName(c.id)), std::string::npos) << err;
    // An empty path leaves no name to look for in the message.
    if (!c.path.empty()) {
      EXPECT_TRUE(dxr_Has(err, c.path)) << err;
    }
    // Quiet, for a caller that only names the kind: the same answer, no word.
    testing::internal::CaptureStderr();
    // The quiet flag may silence only the message: the returned id has to match the loud call's.
    EXPECT_EQ(dxf_DetectFileKind(DXF_DETECT_QUIET, c.path.c_str(), &kind, &info), c.id);
    EXPECT_EQ(dxr_Captured(), "");
  }
  txl_FileKind kind;
  dxf_FileKindInfo *info;
  testing::internal::CaptureStderr();
  EXPECT_EQ(dxf_DetectFileKind(0, nullptr, &kind, &info), KTV_BAD_FILENAME);
  // The text is fetched and dropped just to end the capture; GoogleTest allows one stderr capture
  // at a time, so an open one would break the next.
  dxr_Captured();
}

// AC1009 gives version 12, while a drawing fresh from MakeDrawing holds 13. The tests below use
// that difference to tell whether a load reached the model.
const char kSmallDxf[] =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n1.0\n 20\n2.0\n 11\n3.0\n 21\n4.0\n"
    "  0\nENDSEC\n  0\nEOF\n";

TEST_F(DxrTest, LoadHookReadsDxfAndRestoresTheCurrentModel) {
  MakeDrawing();
  int other;
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = txl_DrawingDdf;
  ASSERT_EQ(mda_CreateModel(MDA_CREATE_IN_MEMORY, &o, &other), 0);
  // The current model is now a different one from the model being loaded, so a load that left its
  // own target current would fail the check below.
  mda_SetCurrentModel(other);
  std::string err;
  EXPECT_EQ(LoadCapturing(Write("a.dxf", kSmallDxf, true), &err), 0) << err;
  EXPECT_EQ(mda_GetCurrentModel(), other);
  EXPECT_EQ(Block()->version, 12);
  EXPECT_STREQ(Header()->acadver, "AC1009");
}

// One drawing serves all the cases. Each refusal must therefore leave it empty, or the next load
// would be turned away with DDH_MODEL_NOT_EMPTY instead of the id its case expects.
TEST_F(DxrTest, LoadHookRefusesOtherKinds) {
  MakeDrawing();
  struct Case {
    const char *name;
    std::string text;
    MSG_ID id;
    const char *says;
  } cases[] = {
    // Each refused kind says what was found, with the article its name
    // takes.
    {"a.igs", Columns('S', 30), DXR_KIND_NOT_SUPPORTED,
     "is taken for an IGES file: column 73 of its first line holds the letter S."},
    {"a.sat", "400 0 1 0\n@7 modeler\n", DXR_KIND_NOT_SUPPORTED,
     "is taken for an ACIS SAT file: it begins with four numbers."},
    // A DXF file that lost its first lines, beginning inside a LAYER
    // entry with its flags and colour, is one such.
    {"cut.dxf", " 70\n     0\n 62\n     7\n  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n  0\nEOF\n",
     DXR_KIND_NOT_SUPPORTED, "is taken for an ACIS SAT file: it begins with four numbers."},
    {"a.step", "ISO-10303-21;\n", DXR_KIND_NOT_SUPPORTED, "is taken for a STEP file: it holds the word"},
    // A DWG file goes to the DWG load, which cannot read a file cut
    // after its head: the file, the reason and the place are named.
    {"a.dwg", std::string("AC1012\0\0\x01", 9), DWGR_READ_FAILED, "a.dwg"},
    {"a.dxb", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), DXR_KIND_NOT_SUPPORTED,
     "is taken for a binary DXF file: it begins with the sentinel of a binary DXF file."},
    {"a.txt", "no drawing at all\n", KTV_UNKNOWN_FILETYPE, "a.txt"},
    // An empty file is an error that says so; a DWG file of a release
    // before the AC10nn marks is refused by its release.
    {"empty.dwg", "", DXR_EMPTY_FILE, "empty.dwg' is empty"},
    {"old.dwg", std::string("AC2.10\0\x01\x02", 9), DWGR_READ_FAILED, "a DWG file of release 2.10"},
    {"older.dwg", std::string("AC1.40", 6) + std::string(1200, '\0'), DWGR_READ_FAILED, "release 1.4"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Write(c.name, c.text), err;
    EXPECT_EQ(LoadCapturing(path, &err), c.id);
    EXPECT_NE(err.find(msg_GetName(c.id)), std::string::npos) << err;
    EXPECT_TRUE(dxr_Has(err, c.says)) << err;
    if (c.id == DXR_KIND_NOT_SUPPORTED) {
      EXPECT_TRUE(dxr_Has(err, path)) << err;
    }
    // The one record left is the header record, and version 13 is the value from before the load:
    // a refused file changes nothing in the model.
    EXPECT_EQ(RecordCount(), 1);
    EXPECT_EQ(Block()->version, 13);
  }
}

TEST_F(DxrTest, MixedLineEndsAndALongFirstLineRead) {
  // The first line is longer than detection's first chunk; the ends of
  // the lines change from CR LF to LF and back.
  std::string text = "999\r\n" + std::string(300, 'c') + "\n  0\r\nSECTION\n  2\nHEADER\r\n"
                     "  9\n$ACADVER\r\n  1\r\nAC1012\n  9\r\n$LTSCALE\n 40\r\n2.5\n"
                     "  0\r\nENDSEC\n  0\nEOF\r\n";
  MakeDrawing();
  std::string err;
  EXPECT_EQ(LoadCapturing(Write("mixed.dxf", text), &err), 0) << err;
  EXPECT_EQ(Header()->ltscale, 2.5);
  EXPECT_EQ(Block()->version, 13);
  EXPECT_STREQ(Header()->acadver, "AC1012");
  // Nine groups of two lines each, the 999 comment included, make 18. A CR LF counted as two ends
  // would give more.
  EXPECT_EQ(dxf_LastReadStats.lines, 18);
}

TEST_F(DxrTest, LoadHookChecksTheModel) {
  MakeDrawing();
  std::string path = Write("a.dxf", kSmallDxf), err;
  // The hook is called directly because LoadCapturing has no parameter for the model number.
  txl_LoadHook load = txl_LoadHookOf(&options);
  // 0 and -1 lie below the valid numbers and 17 just above the last one, 16, which
  // LoadHookTakesModelSixteen loads into. The number after the fixture's own is in range but has
  // no model behind it.
  for (int bad : {0, 17, -1, model + 1}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(0, bad, path.c_str(), nullptr), DDH_BAD_MODEL) << bad;
    err = dxr_Captured();
    EXPECT_NE(err.find("DDH-BAD_MODEL"), std::string::npos) << err;
  }
  // A model with a record besides its header record: only with flag 8.
  void *r;
  MDA_PTR p;
  ASSERT_EQ(mda_CreateEntity(0, model, TXL_RT(TXL_FAM_LINE, 0), &r, &p), 0);
  // The record is released before the load, which then meets a finished record and not one still
  // held by this test.
  mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p);
  EXPECT_EQ(LoadCapturing(path, &err), DDH_MODEL_NOT_EMPTY);
  EXPECT_NE(err.find("DDH-MODEL_NOT_EMPTY"), std::string::npos) << err;
  // Still 13, so the refusal came before the file touched the header. The same file then loads
  // with the flag and sets 12.
  EXPECT_EQ(Block()->version, 13);
  EXPECT_EQ(LoadCapturing(path, &err, TXL_LOAD_NOT_EMPTY), 0) << err;
  EXPECT_EQ(Block()->version, 12);
}

// Guards the upper end of the model range: the highest number has to be accepted by the load, not
// cut off by a check that stops one short.
TEST_F(DxrTest, LoadHookTakesModelSixteen) {
  // Fifteen models first: the drawing database is model 16.
  for (int i = 0; i < 15; i++) {
    MDA_MODEL_OPTIONS o;
    mda_InitModelOptions(0, &o);
    o.ddf = txl_DrawingDdf;
    int m;
    ASSERT_EQ(mda_CreateModel(MDA_CREATE_IN_MEMORY, &o, &m), 0);
  }
  MakeDrawing();
  // The test means nothing with any other number, so it stops here if the fifteen models did not
  // push the drawing to 16.
  ASSERT_EQ(model, 16);
  std::string err;
  EXPECT_EQ(LoadCapturing(Write("a.dxf", kSmallDxf), &err), 0) << err;
  EXPECT_EQ(Block()->version, 12);
}

}  // namespace
