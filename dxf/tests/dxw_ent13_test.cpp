// The entities only version-13 files hold: ELLIPSE, LEADER, MLINE, MTEXT,
// OLEFRAME, RAY, XLINE, SPLINE, TOLERANCE, 3DSOLID, BODY and REGION.
// Expected files of version 13 (with and without kept handles, in the
// ENTITIES section and inside a block) and of version 12 (each of them
// reported and left out), checked by the project's checker, the ezdxf
// auditor and LibreCAD.
#include <algorithm>
#include <fstream>

#include "dxw_ent13_fixture.h"

namespace {

// The groups the writers decide on, in the version-13 file without kept
// handles; then the same drawing with a handle text on every record.
TEST_F(DxwEnt13, Version13ExpectedFiles)
{
  Make(13);
  Database();
  std::string text;
  ASSERT_EQ(Save("ent13_v13.dxf", &text), 0);
  bool judged = Judged("ent13_v13.dxf", text);
  Golden("ent13_v13.dxf", text);

  // Twice each: in the ENTITIES section and inside block ENT13.
  for (const char *name : {"ELLIPSE", "LEADER", "MLINE", "MTEXT", "OLEFRAME", "RAY", "XLINE",
                           "SPLINE", "TOLERANCE", "3DSOLID", "BODY", "REGION"}) {
    int per = !strcmp(name, "ELLIPSE") || !strcmp(name, "LEADER") || !strcmp(name, "SPLINE") ||
                      !strcmp(name, "TOLERANCE") ? 2 : !strcmp(name, "MTEXT") ? 3 : 1;
    EXPECT_EQ(dxw_Count(text, std::string("\r\n") + name + "\r\n"), 2 * per) << name;
  }
  std::string bl = dxw_Slice(text, "BLOCK\r\n", "ENDBLK");
  EXPECT_NE(bl.find("AcDbModelerGeometry"), std::string::npos);
  EXPECT_EQ(dxw_CodesOf(text, "ELLIPSE", 1),
            (Codes{5, 100, 8, 39, 100, 10, 20, 30, 11, 21, 31, 40, 41, 42, 210, 220, 230}));
  // MTEXT of three, one and no chunks; a style other than the default.
  EXPECT_EQ(dxw_CodesOf(text, "MTEXT", 0),
            (Codes{5, 100, 8, 100, 10, 20, 30, 40, 41, 71, 72, 11, 21, 31, 3, 3, 1}));
  EXPECT_EQ(dxw_CodesOf(text, "MTEXT", 1),
            (Codes{5, 100, 8, 100, 10, 20, 30, 40, 41, 71, 72, 11, 21, 31, 7, 1}));
  EXPECT_EQ(dxw_CodesOf(text, "MTEXT", 2),
            (Codes{5, 100, 8, 100, 10, 20, 30, 40, 41, 71, 72, 11, 21, 31}));
  // A LEADER names its annotation, whose own group 5 gives the same
  // handle; one without a reference has no 340.
  EXPECT_EQ(dxw_GroupOf(text, "LEADER", 340), dxw_GroupOf(text, "MTEXT", 5));
  EXPECT_EQ(dxw_CodesOf(text, "LEADER", 1),
            (Codes{5, 100, 8, 100, 3, 40, 41, 71, 72, 73, 74, 75, 76, 10, 20, 30, 10, 20, 30, 10,
                   20, 30, 77, 211, 221, 231, 212, 222, 232}));
  // The MLINE names the STANDARD multiline style; its extrusion would
  // stand before the vertices.
  EXPECT_EQ(Trim(dxw_GroupOf(text, "MLINE", 340)), Trim(dxw_GroupOf(text, "MLINESTYLE", 5)));
  Codes ml = dxw_CodesOf(text, "MLINE");
  EXPECT_EQ(Codes(ml.begin(), ml.begin() + 17),
            (Codes{5, 100, 8, 100, 2, 340, 40, 70, 71, 72, 73, 10, 20, 30, 11, 21, 31}));
  EXPECT_EQ(ml.size(), 14u + 3 * (9 + 2 * (1 + 2 + 1)));
  // SPLINE without weights and tangent flags 0; with one weight 0.5 a 41
  // after every control point, and flags 2 give only the end tangent.
  Codes s0 = dxw_CodesOf(text, "SPLINE", 0), s1 = dxw_CodesOf(text, "SPLINE", 1);
  EXPECT_EQ(Codes(s0.begin(), s0.begin() + 13), (Codes{5, 100, 8, 100, 70, 71, 72, 73, 74, 42, 43, 44, 40}));
  EXPECT_EQ(std::count(s0.begin(), s0.end(), 41), 0);
  EXPECT_EQ(Codes(s1.begin() + 12, s1.begin() + 16), (Codes{13, 23, 33, 40}));
  EXPECT_EQ(ValuesOf(text, "SPLINE", 41).size(), 2 * 4u);
  EXPECT_EQ(dxw_GroupOf(text, "SPLINE", 70, 1), "    12");
  // TOLERANCE: no 11/21/31 along x, written for (0, 1, 0).
  EXPECT_EQ(dxw_CodesOf(text, "TOLERANCE", 0), (Codes{5, 100, 8, 100, 3, 10, 20, 30, 1}));
  EXPECT_EQ(dxw_CodesOf(text, "TOLERANCE", 1),
            (Codes{5, 100, 8, 100, 3, 10, 20, 30, 11, 21, 31, 1}));
  // REGION of three and one lines: 1, 3, 3, 1.
  EXPECT_EQ(dxw_CodesOf(text, "REGION"), (Codes{5, 100, 8, 100, 70, 1, 3, 3, 1}));
  EXPECT_EQ(dxw_CodesOf(text, "OLEFRAME"), (Codes{5, 100, 8, 100}));

  // Kept handles: a handle text on every record, as read from a file; the
  // defaults the first save added stay in the drawing, so this save adds
  // nothing and every reference names a kept handle text.
  next_kept = 0x100;
  ASSERT_EQ(mda_ForEachEntity(0, model, KeepHandle), 0);
  ASSERT_EQ(Save("ent13_v13_kept.dxf", &text, TXL_SAVE_OVERWRITE | TXL_SAVE_KEEP_HANDLES), 0);
  judged = Judged("ent13_v13_kept.dxf", text) && judged;
  Golden("ent13_v13_kept.dxf", text);
  EXPECT_EQ(dxw_GroupOf(text, "MLINE", 340), KeptOf(standard));
  EXPECT_EQ(dxw_GroupOf(text, "LEADER", 340), dxw_GroupOf(text, "MTEXT", 5));
  EXPECT_EQ(dxw_GroupOf(text, "DIMSTYLE", 340), dxw_GroupOf(text, "STYLE", 5));
  EXPECT_EQ(dxw_GroupOf(text, "LEADER", 340, 1), "");
  if (!judged) JUDGE_MISSING("python3-ezdxf");
}

// Version 12: each of them reported (DXW 20), inside the block too, and
// left out; the file holds everything else.
TEST_F(DxwEnt13, Version12ReportsAndLeavesOut)
{
  Make(12);
  Database();
  OpenLog();
  std::string text;
  ASSERT_EQ(Save("ent13_v12.dxf", &text), 0);
  std::string log = CloseLog();
  EXPECT_EQ(dxw_Count(log, "DXW-V13_ONLY"), 2 * 18);
  EXPECT_EQ(dxw_Count(log, "DXW-NO_WRITER"), 0);
  for (const char *name : {"ELLIPSE", "LEADER", "MLINE", "MTEXT", "OLEFRAME", "RAY", "XLINE",
                           "SPLINE", "TOLERANCE", "3DSOLID", "BODY", "REGION"})
    EXPECT_EQ(dxw_Count(text, std::string("\r\n") + name + "\r\n"), 0) << name;
  EXPECT_EQ(dxw_Count(text, "\r\nBLOCK\r\n"), 1);
  EXPECT_EQ(dxw_Count(text, "\r\nINSERT\r\n"), 1);
  bool judged = Judged("ent13_v12.dxf", text);
  Golden("ent13_v12.dxf", text);
  if (!judged) JUDGE_MISSING("python3-ezdxf");
}

// LibreCAD renders the version-13 expected file.
TEST_F(DxwEnt13, LibreCadConvertsTheVersion13File)
{
  if (!HaveLibreCad()) JUDGE_MISSING("librecad");
  std::string in = Path("ent13.dxf");
  std::ofstream(in, std::ios::binary)
      << dxw_ReadFile(std::string(ZV_SOURCE_DIR) + "/dxf/tests/golden/ent13_v13.dxf");
  // Its settings and runtime files stay in the scratch folder.
  std::string cmd = "cd '" + dir + "' && mkdir -m 700 run && HOME='" + dir +
                    "' XDG_RUNTIME_DIR='" + dir + "/run' QT_QPA_PLATFORM=offscreen timeout 30"
                    " librecad dxf2pdf -o ent13.pdf ent13.dxf >lc.out 2>&1";
  int rc = system(cmd.c_str());
  std::string out = dxw_ReadFile(Path("lc.out"));
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("DONE"), std::string::npos) << out;
  std::string pdf = dxw_ReadFile(Path("ent13.pdf"));
  EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
}

}  // namespace
