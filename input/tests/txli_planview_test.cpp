/*
** txli_planview_test.cpp -- entities placed where the plan view draws
** them: world-coordinate kinds (ELLIPSE, MTEXT, LEADER, TOLERANCE, 3-D
** POLYLINE) under the extrusion (0, 0, -1) stay where the drawing gives
** them, a TEXT and an INSERT under it are mirrored whole, and entities of
** tilted planes stand where their object coordinate systems put them in
** the plan; a DIMENSION's measured points stay, its text goes through its
** own system; TEXTs and ATTRIBs of every alignment and generation flags
** stand where their glyphs are drawn.  python3-ezdxf makes the drawings
** and says where it draws each element (input/tests/ezdxf_planview.py,
** ezdxf_dimension.py); each drawing is read as DXF and as the DWG file
** (13, some also 12) this system's DWG exchange writes of it.
*/
#include <cmath>
#include <set>

#include "txli_fixture.h"

#include "drawingdb/ddb.h"
#include "dwg/dwgx.h"
#include "dxf/dxr.h"
#include "dxf/dxw.h"

namespace txli_planview {

constexpr double kTol = 1e-5;

struct Pt {
  double x, y;
};

MSG_ID Loaded(MDA_PTR, void *) { return 0; }

bool Near(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y) <= kTol; }

std::string Show(const std::vector<Pt> &pts)
{
  std::string s;
  for (const Pt &p : pts) s += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
  return s;
}

/* The place, turn and mirror of a ditto as the store draws its detail:
** the detail's point p at pivot + R(angle) M scale (p - pivot), M the
** mirror about the detail's x axis. */
struct DittoMap {
  Pt at, pivot;
  double angle = 0, scale = 1;
  bool mirror = false;
  Pt operator()(Pt p) const
  {
    double x = (p.x - pivot.x) * scale, y = (p.y - pivot.y) * scale;
    if (mirror) y = -y;
    return {at.x + x * cos(angle) - y * sin(angle), at.y + x * sin(angle) + y * cos(angle)};
  }
};

/* The points of a filed element, through map: a curve's (arc 300,
** ellipse 400) at 0, 1/4, 1/2, 3/4 and the whole of its sweep; a line's
** ends, a point, a multiline's or linear spline's points, an arrow's two
** points. */
std::vector<Pt> PointsOf(const GeomEl &e, const DittoMap *map = nullptr)
{
  std::vector<Pt> pts;
  auto add = [&](Pt p) { pts.push_back(map ? (*map)(p) : p); };
  switch (e.itype) {
  case 300:
  case 400: {
    const bool arc = e.itype == 300;
    const double a = arc ? e.G(2) : e.G(2) / 2, b = arc ? e.G(2) : e.G(3) / 2;
    const double rot = arc ? 0.0 : e.G(4), s = arc ? e.G(3) : e.G(5), t = arc ? e.G(4) : e.G(6);
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      const double u = s + f * (t - s), x = a * cos(u), y = b * sin(u);
      add({e.G(0) + x * cos(rot) - y * sin(rot), e.G(1) + x * sin(rot) + y * cos(rot)});
    }
    break;
  }
  case 100: add({e.G(0), e.G(1)}); break;
  case 200:
  case 1500:
    add({e.G(0), e.G(1)});
    add({e.G(2), e.G(3)});
    break;
  case 210:
    for (int i = 0; i < e.G(0); i++) add({e.G(2 + 2 * i), e.G(3 + 2 * i)});
    break;
  case 540:
    for (int i = 0; i < e.I(e.I(2)); i++) add({e.G(7 + 2 * i), e.G(8 + 2 * i)});
    break;
  default: break;
  }
  return pts;
}

/* One line of the judge's file against one filed element. */
class Judged {
public:
  explicit Judged(const std::string &line) : in(line) { in >> what; }
  std::string what;

  std::vector<Pt> Read(int n)
  {
    std::vector<Pt> pts((size_t)n);
    for (Pt &p : pts) in >> p.x >> p.y;
    return pts;
  }
  int Int()
  {
    int v = 0;
    in >> v;
    return v;
  }
  double Real()
  {
    double v = 0;
    in >> v;
    return v;
  }

private:
  std::istringstream in;
};

/* A turn in degrees against one in radians, a whole turn apart or not. */
void ExpectSameTurn(double degrees, double radians)
{
  const double d = std::remainder(degrees * kPi / 180.0 - radians, 2 * kPi);
  EXPECT_NEAR(d, 0.0, kTol) << degrees << " degrees, filed " << radians;
}

/* How far p lies off a filed circle (300) or ellipse (400), through map
** (which keeps a circle a circle), measured along the smaller axis; and
** whether the curve is whole. */
double OffCurve(const GeomEl &e, const DittoMap *map, Pt p, bool *whole)
{
  const bool arc = e.itype == 300;
  Pt c{e.G(0), e.G(1)};
  double a = arc ? e.G(2) : e.G(2) / 2, b = arc ? e.G(2) : e.G(3) / 2, rot = arc ? 0.0 : e.G(4);
  const double s = arc ? e.G(3) : e.G(5), t = arc ? e.G(4) : e.G(6);
  *whole = fabs(t - s - 2 * kPi) <= kTol;
  if (map) {
    c = (*map)(c);
    a *= map->scale;
    b *= map->scale;
  }
  const double dx = p.x - c.x, dy = p.y - c.y;
  const double u = dx * cos(rot) + dy * sin(rot), v = -dx * sin(rot) + dy * cos(rot);
  return (std::sqrt(u * u / (a * a) + v * v / (b * b)) - 1.0) * std::min(a, b);
}

/* The element's points against the judge's: a curve's either way, a
** whole one's as points that lie on it. */
void ExpectPoints(Judged &j, const GeomEl &e, const DittoMap *map = nullptr)
{
  const int itype = j.Int();
  EXPECT_EQ(e.itype, itype);
  if (j.what == "closed") {
    ASSERT_TRUE(e.itype == 300 || e.itype == 400);
    for (const Pt &p : j.Read(5)) {
      bool whole = false;
      EXPECT_NEAR(OffCurve(e, map, p, &whole), 0.0, kTol) << Show({p});
      EXPECT_TRUE(whole);
    }
    return;
  }
  const std::vector<Pt> got = PointsOf(e, map);
  std::vector<Pt> want;
  if (j.what == "curve") {
    want = j.Read(5);
    ASSERT_EQ(got.size(), 5u);
    bool ahead = true, back = true;
    for (size_t i = 0; i < 5; i++) {
      ahead = ahead && Near(got[i], want[i]);
      back = back && Near(got[i], want[4 - i]);
    }
    EXPECT_TRUE(ahead || back) << "filed " << Show(got) << "\njudged " << Show(want);
    return;
  }
  want = j.Read(j.Int());
  ASSERT_EQ(got.size(), want.size()) << Show(got);
  for (size_t i = 0; i < want.size(); i++) {
    bool found = j.what == "points" ? Near(got[i], want[i]) : false;
    for (size_t k = 0; k < got.size() && j.what == "corners"; k++) found = found || Near(got[k], want[i]);
    EXPECT_TRUE(found) << "point " << i << ": filed " << Show(got) << "\njudged " << Show(want);
  }
}

class TxliPlanView : public Txli {
protected:
  std::string out;
  int mirrored = 0;   /* texts the judge saw read mirrored */

  void SetUp() override
  {
    Txli::SetUp();
    ASSERT_EQ(dwgx_RegisterSets(0), 0);
    txl_SetDrawingFileOps(txl_LoadDrawingFile, txl_SaveDrawingFile);
    for (int family : {TXL_FAM_LINE, TXL_FAM_POINT, TXL_FAM_INSERT, TXL_FAM_CIRCLE})
      txli_SetHandler(TXL_RT(family, 0), nullptr);
    txli_RegisterGeomHandlers();
    txli_RegisterBlockHandlers();
  }
  void TearDown() override
  {
    txl_SetDrawingFileOps(nullptr, nullptr);
    Txli::TearDown();
  }

  /* The drawing as a DWG file of the version (13 or 12): loaded into a
  ** drawing database as the input direction loads it and saved through the
  ** database's hook. */
  void SaveAsDwg(const fs::path &dxf, const fs::path &dwg, int version = 13)
  {
    MDA_MODEL_OPTIONS o;
    mda_InitModelOptions(0, &o);
    txl_SetDrawingDbHooks(0, &o);
    int model = 0;
    ASSERT_EQ(mda_CreateModel(0, &o, &model), 0);
    ASSERT_EQ(txl_LoadHookOf(&o)(TXL_LOAD_QUIET, model, dxf.c_str(), Loaded), 0);
    txl_DrawingHeaderBlock *hb = (txl_DrawingHeaderBlock *)o.user_block;
    ASSERT_NE(hb, nullptr);
    hb->format = TXL_FORMAT_DWG;
    hb->version = version;
    EXPECT_EQ(txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, model, dwg.c_str(), 0), 0);
    mda_DeleteModel(0, model);
  }

  /* The file translated into model DRAWING: its elements. */
  std::vector<GeomEl> TranslateAs(const std::string &file)
  {
    free(txl_CurrentEntry->file);
    txl_CurrentEntry->file = strdup(file.c_str());
    out = TranslateScratchFile();
    return FiledElements("DRAWING");
  }

  bool Said(const std::string &what) const { return SaidWhateverTheBreaks(out, what); }

  /* The drawings input/tests/<script> makes with ezdxf, and its judgement
  ** of them, in the scratch folder; skipped without python3-ezdxf (a
  ** failure under CI). */
  void MakeDrawings(const char *script)
  {
    TXLI_NEED_EZDXF();
    const std::string cmd = "/usr/bin/python3 '" + std::string(ZV_SOURCE_DIR) + "/input/tests/" +
                            script + "' '" + root.string() + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }

  /* Each model-level element against its line of the judge's file; a
  ** ditto's detail against the lines of "draws". */
  void ExpectPlanView(const std::vector<GeomEl> &els, const fs::path &judge, bool dwg)
  {
    /* A DWG file holds the inserts after the other entities. */
    std::ifstream file(judge);
    std::string lines, inserts;
    for (std::string line; std::getline(file, line);) {
      if (line.rfind("insert ", 0) != 0) {
        lines += line + "\n";
        continue;
      }
      std::string &to = dwg ? inserts : lines;
      for (int n = std::stoi(line.substr(7)); n > 0 && std::getline(file, line); n--)
        to += line + "\n";
    }
    std::istringstream in(lines + inserts);
    std::vector<GeomEl> top;
    for (const GeomEl &e : els)
      if (e.sub == 0) top.push_back(e);
    size_t k = 0;
    for (std::string line; std::getline(in, line); k++) {
      SCOPED_TRACE("element " + std::to_string(k) + ": " + line);
      ASSERT_LT(k, top.size()) << out;
      const GeomEl &e = top[k];
      Judged j(line);
      if (j.what == "curve" || j.what == "closed" || j.what == "points" || j.what == "corners") {
        ExpectPoints(j, e);
      } else if (j.what == "any") {
        EXPECT_EQ(e.itype, j.Int());
      } else if (j.what == "text" || j.what == "mtext" || j.what == "tolerance") {
        ASSERT_EQ(e.itype, 1400);
        const Pt at = j.Read(1)[0];
        const double turn = j.Real();
        /* A TEXT's words: its point at 10 and 11, its sizes and turn from
        ** the word word 6 names; an MTEXT line's and a TOLERANCE's: the
        ** point at 25 and 26, the sizes and turn from 100. */
        const bool text = j.what == "text";
        const int sizes = text ? e.I(6) : 100;
        Pt p = text ? Pt{e.R(10), e.R(11)} : Pt{e.R(25), e.R(26)};
        const double a = e.R(sizes + 4);
        if (j.what == "mtext") {
          /* An MTEXT line's point stands half a character gap before its
          ** first glyph. */
          const double gap = e.R(102) - e.R(101);
          p.x += gap / 2 * cos(a);
          p.y += gap / 2 * sin(a);
        }
        EXPECT_TRUE(Near(p, at)) << Show({p}) << " judged " << Show({at});
        ExpectSameTurn(turn, a);
      } else if (j.what == "start" || j.what == "middle" || j.what == "baseline") {
        /* Where a text's glyphs stand as ezdxf draws them: a left-aligned
        ** one's start (on the baseline), a middle-centred one's middle, or
        ** the ends of its baseline (its first glyph at the first).  One
        ** that reads mirrored there is counted (it is filed read forward,
        ** and told). */
        ASSERT_EQ(e.itype, 1400);
        const std::vector<Pt> ends = j.Read(j.what == "baseline" ? 2 : 1);
        const double turn = j.Real();
        if (j.Int()) {
          mirrored++;
          continue;
        }
        const int sizes = e.I(6);
        const double h = e.R(sizes), gap = e.R(sizes + 2) - e.R(sizes + 1), a = e.R(sizes + 4);
        Pt p{e.R(10), e.R(11)}, at = ends.front();
        if (j.what != "middle") {
          /* The element's point stands half its height above the baseline:
          ** left-aligned, half a character gap before the start; centred,
          ** at the middle; right-aligned, half a gap beyond the end. */
          ASSERT_EQ(e.I(sizes + 9), 3) << "the point stands at the middle of the height";
          const int across = e.I(sizes + 8);
          if (j.what == "start") {
            EXPECT_EQ(across, 0) << "left-aligned";
          }
          const double step = across == 0 ? gap / 2 : across == 4 ? -gap / 2 : 0.0;
          p = {p.x + step * cos(a) + h / 2 * sin(a), p.y + step * sin(a) - h / 2 * cos(a)};
          if (across == 4) at = ends.back();
          if (across == 2) at = {(ends.front().x + ends.back().x) / 2, (ends.front().y + ends.back().y) / 2};
        }
        EXPECT_TRUE(Near(p, at)) << Show({p}) << " judged " << Show({at});
        ExpectSameTurn(turn, a);
      } else if (j.what == "ditto") {
        ASSERT_EQ(e.itype, 1050);
        const Pt at = j.Read(1)[0];
        const double turn = j.Real();
        const int mirror = j.Int();
        EXPECT_TRUE(Near({e.G(0), e.G(1)}, at)) << Show({{e.G(0), e.G(1)}}) << " judged " << Show({at});
        ExpectSameTurn(turn, e.G(2));
        EXPECT_EQ(e.I(e.I(2) + 5), mirror);
        std::streampos back = in.tellg();
        std::string draws;
        if (!std::getline(in, draws) || draws.rfind("draws ", 0) != 0) {
          in.clear();
          in.seekg(back);
          continue;
        }
        /* The detail, its pivot, and the ditto drawing it. */
        const int detail = e.I(9) < 0 ? -e.I(9) : e.I(9);
        DittoMap map{{e.G(0), e.G(1)}, {0, 0}, e.G(2), e.G(3), e.I(e.I(2) + 5) != 0};
        std::vector<const GeomEl *> parts;
        for (const GeomEl &d : els) {
          if (d.sub != -detail) continue;
          if (d.itype == 110) map.pivot = {d.G(0), d.G(1)};
          else if (d.itype != 120) parts.push_back(&d);
        }
        const int n = std::stoi(draws.substr(6));
        ASSERT_EQ(parts.size(), (size_t)n);
        for (int i = 0; i < n; i++) {
          std::string part;
          ASSERT_TRUE(std::getline(in, part));
          SCOPED_TRACE("block entity " + std::to_string(i) + ": " + part);
          Judged pj(part);
          ExpectPoints(pj, *parts[i], &map);
        }
      } else {
        ADD_FAILURE() << "unknown line " << line;
      }
    }
    EXPECT_EQ(k, top.size()) << out;
  }
};

/* ezdxf's drawings, read as DXF and as DWG 13: every element where ezdxf
** draws it in the plan; the mirrored TEXT, MTEXTs and TOLERANCE told
** (their glyphs read mirrored there), and the tilted TEXTs and dittos told
** once a drawing with their count. */
TEST_F(TxliPlanView, PlacesAsEzdxfDraws)
{
  MakeDrawings("ezdxf_planview.py");
  if (IsSkipped() || HasFatalFailure()) return;
  for (const char *drawing : {"down", "up", "updown"}) {
    SaveAsDwg(root / (std::string(drawing) + ".dxf"), root / (std::string(drawing) + ".dwg"));
    for (const char *as : {".dxf", ".dwg"}) {
      const std::string file = std::string(drawing) + as;
      SCOPED_TRACE(file);
      std::vector<GeomEl> els = TranslateAs(file);
      ExpectPlanView(els, root / (std::string(drawing) + ".txt"), std::string(as) == ".dwg");
      if (std::string(drawing) == "down") {
        for (const char *kind : {"Text", "Mtext", "Tolerance"})
          EXPECT_TRUE(Said(std::string(kind) + " entity is mirrored about the X and/or Y axis"))
              << kind << "\n" << out;
        EXPECT_FALSE(Said("tilted")) << out;
      } else {
        for (const char *kind : {"Text", "Insert"})
          EXPECT_TRUE(Said(std::string("1 ") + kind + " entities of the drawing file " +
                           (root / file).string() + " lie in planes tilted against the plan view"))
              << kind << "\n" << out;
      }
    }
  }
}

/* Texts written backward, upside down or both (generation flags 2, 4,
** 6), left-aligned and middle-centred, TEXTs and an INSERT's ATTRIBs,
** under no extrusion and under (0, 0, -1), read as DXF and as DWG 13 and
** 12: each that reads forward as ezdxf draws it stands there and runs its
** way (both flags at once are a half turn, not a mirror; a backward one
** under (0, 0, -1) runs along -r, not 180 - r), and exactly those that read
** mirrored are told.  A circle 1e-7 off the world's z axis at elevation
** 1000 stands where its plane puts it, 1e-4 from where a flat one would. */
TEST_F(TxliPlanView, TextFlagsReadAsEzdxfDraws)
{
  MakeDrawings("ezdxf_planview.py");
  if (IsSkipped() || HasFatalFailure()) return;
  SaveAsDwg(root / "flags.dxf", root / "flags.dwg");
  SaveAsDwg(root / "flags.dxf", root / "flags12.dwg", 12);
  for (const char *file : {"flags.dxf", "flags.dwg", "flags12.dwg"}) {
    SCOPED_TRACE(file);
    mirrored = 0;
    std::vector<GeomEl> els = TranslateAs(file);
    ExpectPlanView(els, root / "flags.txt", std::string(file) != "flags.dxf");
    size_t told = 0;
    for (size_t at = 0; (at = out.find("entity is mirrored about", at)) != std::string::npos; at++) told++;
    EXPECT_EQ(told, (size_t)mirrored) << out;
    EXPECT_GT(mirrored, 0);
  }
}

/* TEXTs and an INSERT's ATTRIBs of each of the 15 alignments (groups 72
** and 73, or 72 and 74), written forward under no extrusion, backward
** under (0, 0, -1) and both ways (a half turn) under no extrusion, read
** as DXF 12, 2000 and 2018 and as DWG 12 and 13: each stands where ezdxf
** draws it (the ends of its baseline) and runs its way.  Before, an
** ATTRIB aligned at the bottom, middle or top was placed on the baseline
** rules by its group 72 alone, and a text aligned or fit between two
** points that reads forward only once turned round started at the first
** point and ran away from the second. */
TEST_F(TxliPlanView, AlignmentsReadAsEzdxfDraws)
{
  MakeDrawings("ezdxf_planview.py");
  if (IsSkipped() || HasFatalFailure()) return;
  SaveAsDwg(root / "aligned12.dxf", root / "aligned12.dwg", 12);
  SaveAsDwg(root / "aligned2000.dxf", root / "aligned13.dwg");
  const struct {
    const char *file, *judge;
  } rows[] = {{"aligned12.dxf", "aligned12"},   {"aligned2000.dxf", "aligned2000"},
              {"aligned2018.dxf", "aligned2018"}, {"aligned12.dwg", "aligned12"},
              {"aligned13.dwg", "aligned2000"}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.file);
    mirrored = 0;
    std::vector<GeomEl> els = TranslateAs(row.file);
    ExpectPlanView(els, root / (std::string(row.judge) + ".txt"), fs::path(row.file).extension() == ".dwg");
    EXPECT_EQ(mirrored, 0);
    EXPECT_FALSE(Said("mirrored about")) << out;
  }
}

}  // namespace txli_planview

namespace txli_planview {

/* ezdxf's linear, aligned and radius DIMENSIONs under the extrusion
** (0, 0, -1) and a tilted one, read as DXF and as DWG 13: the measured
** points where the drawing gives them (world points), the text's middle
** through the dimension's own system, the direction measured along as the
** plan shows it, and the measurement the plan holds unchanged; the tilted
** dimensions told once a drawing with their count. */
TEST_F(TxliPlanView, DimensionsMeasureAndLieAsEzdxfDraws)
{
  MakeDrawings("ezdxf_dimension.py");
  if (IsSkipped() || HasFatalFailure()) return;
  SaveAsDwg(root / "dims.dxf", root / "dims.dwg");
  for (const char *file : {"dims.dxf", "dims.dwg"}) {
    SCOPED_TRACE(file);
    std::vector<const GeomEl *> dims;
    const std::vector<GeomEl> els = TranslateAs(file);
    for (const GeomEl &e : els)
      if (e.sub == 0 && e.itype >= 1300 && e.itype <= 1310) dims.push_back(&e);
    std::ifstream judged(root / "dims.txt");
    size_t k = 0;
    for (std::string line; std::getline(judged, line); k++) {
      SCOPED_TRACE("dimension " + std::to_string(k) + ": " + line);
      ASSERT_LT(k, dims.size()) << out;
      const GeomEl &e = *dims[k];
      Judged j(line);
      EXPECT_EQ(e.itype, j.Int());
      /* The text's middle: words 55 and 56. */
      const Pt text{e.R(55), e.R(56)};
      if (j.what == "linear") {
        const std::vector<Pt> want = j.Read(3);
        const Pt p13{e.G(4), e.G(5)}, p14{e.G(6), e.G(7)};
        EXPECT_TRUE(Near(p13, want[0]) && Near(p14, want[1]))
            << "filed " << Show({p13, p14}) << "\njudged " << Show({want[0], want[1]});
        EXPECT_TRUE(Near(text, want[2])) << Show({text}) << " judged " << Show({want[2]});
        /* The direction measured along, either way. */
        const double dir = j.Real() * kPi / 180.0, m = j.Real(), a = e.G(9);
        EXPECT_NEAR(std::remainder(dir - a, kPi), 0.0, kTol) << a;
        if (m >= 0) {
          EXPECT_NEAR(fabs((p13.x - p14.x) * cos(a) + (p13.y - p14.y) * sin(a)), m, kTol);
        }
      } else {
        const std::vector<Pt> want = j.Read(3);
        const Pt centre{e.G(5), e.G(6)};
        EXPECT_TRUE(Near(centre, want[0])) << Show({centre}) << " judged " << Show({want[0]});
        EXPECT_NEAR(e.G(7), std::hypot(want[1].x - want[0].x, want[1].y - want[0].y), kTol);
        EXPECT_TRUE(Near(text, want[2])) << Show({text}) << " judged " << Show({want[2]});
        const double m = j.Real();
        if (m >= 0) {
          EXPECT_NEAR(e.G(7), m, kTol);
        }
      }
    }
    EXPECT_EQ(k, dims.size()) << out;
    EXPECT_TRUE(Said("3 Dimension entities of the drawing file " + (root / file).string() +
                     " lie in planes tilted against the plan view"))
        << out;
  }
}

}  // namespace txli_planview
