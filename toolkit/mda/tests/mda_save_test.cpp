/*
** mda_save_test.cpp -- saved-model files: round trips of a model shaped
** like the geometry library's (NURB curve with knot and control-point
** blocks, composite curve with a pointer array, polygon shell with nested
** index blocks, a mesh in an array block), numbering, the line rule,
** overwriting, damaged files and saving a selection.
*/
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "mda_fixture.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda_save.h"
#include "toolkit/msg/msg.h"

namespace {

// These codes tie a record struct to its rows in geo_rows: the same code opens the type's rows
// there and is passed to mda_CreateEntity.
#define G_CURVE DTF_MAKE(10, 0)
#define G_COMP DTF_MAKE(11, 0)
#define G_SHELL DTF_MAKE(12, 0)
#define G_MESH DTF_MAKE(13, 0)

// Memory image of a G_CURVE entity. Its fields must keep the order and types of the matching rows
// in geo_rows, because the library fills the record by that description. SetUp compares only the
// total size, so swapping two fields of equal size would not be noticed there.
struct CurveRec {
  MDA_ENTITY_HEADER h;
  char type;
  // order is computed as degree + 1 by the ddf_Let row. It is not written to the file, so
  // MakeSample leaves it unset and a saved record goes straight from degree to num_of_knots.
  int32_t degree, order, num_of_knots, num_of_ctrl_pts;
  // The lengths come from the counts above: num_of_knots doubles for knots and four doubles per
  // control point, so 6 points take 24.
  double *knots, *ctrl_pts;
  double bounds[2];
  float weight;
  int16_t flags;
  char name[12];
  char *label;
};

struct CompRec {
  MDA_ENTITY_HEADER h;
  int32_t num_of_curves;
  MDA_PTR *curves;
  // One byte per curve, counted by num_of_curves. It is data rather than text, so a zero byte
  // inside it does not end it.
  char *sense;
  MDA_PTR other;
};

// One element of the nested struct block in geo_rows. Rows and members are matched by position,
// since the names differ (num_polygon_pnts is n here), and each element owns a block of its own
// length.
struct Polygon {
  int32_t n;
  int32_t *pnts;
};

struct ShellRec {
  MDA_ENTITY_HEADER h;
  int32_t num_points;
  double *points;
  int32_t num_polygons;
  Polygon *polygons;
};

struct MeshRec {
  MDA_ENTITY_HEADER h;
  int32_t nu, nv;
  // Row pointers into an array of nu rows with nv * 3 doubles each.
  double **mesh;
  // No field of the record gives the length of this block. In a saved file the count is written in
  // front of the values, as the "huge var count" case below shows.
  double *matrix;
};

// The row order is both the member order in memory and the value order in a saved record. The rows
// between ddf_StructBlock and ddf_End describe one Polygon, not members of the shell itself.
const DDF_SRC geo_rows[] = {
    ddf_Type(G_CURVE, "g_nurb_curve"),
    ddf_Field(DDF_CHAR, "type"), ddf_Field(DDF_COUNT, "degree"),
    ddf_Let("order", "", ddf_Add("degree", 1)), ddf_Field(DDF_COUNT, "num_of_knots"),
    ddf_Field(DDF_COUNT, "num_of_ctrl_pts"),
    ddf_Block(DDF_DOUBLE, "knots", "", ddf_Dim("num_of_knots")),
    ddf_Block(DDF_DOUBLE, "ctrl_pts", "", ddf_Mul(4, "num_of_ctrl_pts")),
    ddf_Array(DDF_DOUBLE, "bounds", "", ddf_Dim(2)), ddf_Field(DDF_FLOAT, "weight"),
    ddf_Field(DDF_SHORT, "flags"), ddf_String("name", 12), ddf_Field(DDF_VSTRING, "label"),

    ddf_Type(G_COMP, "g_comp_curve", "", DDF_ENT_HAS_PTRS),
    ddf_Field(DDF_COUNT, "num_of_curves"),
    ddf_Block(DDF_PTR, "curves", "", ddf_Dim("num_of_curves")),
    ddf_Block(DDF_CHAR, "sense", "", ddf_Dim("num_of_curves")),
    ddf_Field(DDF_PTR, "other"),

    ddf_Type(G_SHELL, "g_poly_shell"),
    ddf_Field(DDF_COUNT, "num_points"),
    ddf_Block(DDF_DOUBLE, "points", "", ddf_Mul("num_points", 3)),
    ddf_Field(DDF_COUNT, "num_polygons"),
    ddf_StructBlock("polygons", "", ddf_Dim("num_polygons")),
      ddf_Field(DDF_COUNT, "num_polygon_pnts"),
      ddf_Block(DDF_LONG, "polygon_pnts", "", ddf_Dim("num_polygon_pnts")),
    ddf_End(),

    ddf_Type(G_MESH, "g_mesh"),
    ddf_Field(DDF_COUNT, "nu"), ddf_Field(DDF_COUNT, "nv"),
    ddf_Block(DDF_DOUBLE, "mesh", "", ddf_Dim("nu"), ddf_Mul("nv", 3)),
    ddf_VarArray(DDF_DOUBLE, "matrix", ""),
};

// Defined by the first SetUp that runs and then shared by every later test in the process.
const DDF *geo_ddf = nullptr;

class SaveTest : public MdaTest {
 protected:
  void SetUp() override {
    MdaTest::SetUp();
    if (!geo_ddf) {
      ASSERT_EQ(ddf_Define("geo", 3, 2, geo_rows, (int)(sizeof geo_rows / sizeof geo_rows[0]),
                           &geo_ddf), 0);
    }
    // A struct whose size differs from the described one would make the library read and write
    // past its members, so this stops the test before any entity is created.
    ASSERT_EQ(geo_ddf->ent_sizes[ddf_TypeIndex(geo_ddf, G_CURVE)], sizeof(CurveRec));
    ASSERT_EQ(geo_ddf->ent_sizes[ddf_TypeIndex(geo_ddf, G_COMP)], sizeof(CompRec));
    ASSERT_EQ(geo_ddf->ent_sizes[ddf_TypeIndex(geo_ddf, G_SHELL)], sizeof(ShellRec));
    ASSERT_EQ(geo_ddf->ent_sizes[ddf_TypeIndex(geo_ddf, G_MESH)], sizeof(MeshRec));
    // The process id keeps test processes that run at the same time out of each other's folder.
    // mkdir makes one level at a time, hence the two calls; the results are not checked, since
    // scratch may exist already.
    dir = std::string(ZV_BINARY_DIR) + "/scratch/mda_save_" + std::to_string(getpid());
    mkdir((std::string(ZV_BINARY_DIR) + "/scratch").c_str(), 0755);
    mkdir(dir.c_str(), 0755);
  }
  // Removing the folder after each test gives the next one an empty start. The tests that count
  // directory entries depend on this.
  void TearDown() override {
    MdaTest::TearDown();
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  // Creates an empty model on the geo description and returns its number without making it
  // current. It uses EXPECT because the ASSERT macros return without a value and so need a void
  // function.
  int GeoModel() {
    MDA_MODEL_OPTIONS o;
    mda_InitModelOptions(0, &o);
    o.ddf = geo_ddf;
    int model = 0;
    EXPECT_EQ(mda_CreateModel(MDA_CREATE_KEEP_CURRENT, &o, &model), 0);
    return model;
  }
  std::string Path(const char *name) { return dir + "/" + name; }
  // A file that cannot be opened gives an empty string, the same as an empty file.
  static std::string Read(const std::string &path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Replaces any earlier content. The temporary stream is destroyed at the end of the statement,
  // so the text is on file before the next call reads it.
  static void Write(const std::string &path, const std::string &text) {
    std::ofstream(path) << text;
  }
  std::string dir;
};

// 0.1, 1/3 and pi have no short exact decimal form, so they survive a text file only if enough
// digits are written.
const double kKnots[] = {0, 0, 0, 0, 0.1, 1.0 / 3, M_PI, M_PI, M_PI, M_PI};
// Edge values for the number format: negative zero, a subnormal (1e-310 lies below the smallest
// normal double, about 2.2e-308), a huge exponent, and the double next above 0.3.
const double kOdd[] = {-0.0, 1e-310, 1e300, -2.5, 0.30000000000000004, 123456789.125};

/* A model of a NURB curve, a second curve, a composite of both (with a
** null and a cross-model pointer) and a polygon shell. */
struct Sample {
  MDA_PTR curve, curve2, comp, shell, mesh;
};

// Fills the model with five entities, the mesh being the last. Each record is filled between its
// creation and the matching mda_UnlockEntity. foreign goes into the composite's last slot; callers
// that do not test cross-model pointers pass MDA_NULL_PTR.
Sample MakeSample(int model, MDA_PTR foreign) {
  Sample s{};
  void *r;
  EXPECT_EQ(mda_CreateEntity(0, model, G_CURVE, &r, &s.curve), 0);
  CurveRec *c = (CurveRec *)r;
  c->type = -3;
  c->degree = 3;
  c->num_of_knots = 10;
  c->num_of_ctrl_pts = 6;
  // The record is given as parent, so the block joins the record's chain and is freed with it. The
  // address of the member is passed too, because the chain remembers which variable holds each
  // block.
  EXPECT_EQ(mda_AllocMemory(0, c, sizeof kKnots, &c->knots), 0);
  memcpy(c->knots, kKnots, sizeof kKnots);
  EXPECT_EQ(mda_AllocMemory(0, c, 24 * sizeof(double), &c->ctrl_pts), 0);
  // The first six values are the edge cases of kOdd, the other 18 are irregular roots; the last,
  // sqrt(23) / 7, is checked again after the restore.
  for (int i = 0; i < 24; i++) c->ctrl_pts[i] = i < 6 ? kOdd[i] : std::sqrt((double)i) / 7;
  c->bounds[0] = 0;
  c->bounds[1] = M_PI;
  c->weight = 0.1f;
  // The lowest int16_t value; a reader that parsed the digits first and negated afterwards in 16
  // bits would overflow on it.
  c->flags = -32768;
  // Seven bytes are six characters and the terminator. The quote and the backslash would upset a
  // quoted text in the file unless they are escaped.
  memcpy(c->name, "ab\"c\\d", 7);
  EXPECT_EQ(mda_StrDup(0, c, "a \"quoted\" \\ label", &c->label), 0);
  EXPECT_EQ(mda_UnlockEntity(0, s.curve), 0);

  EXPECT_EQ(mda_CreateEntity(0, model, G_CURVE, &r, &s.curve2), 0);
  c = (CurveRec *)r;
  c->degree = 1;   /* no knots, no control points, no texts */
  EXPECT_EQ(mda_UnlockEntity(0, s.curve2), 0);

  EXPECT_EQ(mda_CreateEntity(0, model, G_COMP, &r, &s.comp), 0);
  CompRec *k = (CompRec *)r;
  k->num_of_curves = 4;
  EXPECT_EQ(mda_AllocMemory(0, k, 4 * sizeof(MDA_PTR), &k->curves), 0);
  k->curves[0] = s.curve;
  // A null between two real pointers must keep its place, or the curves after it would move up one
  // slot.
  k->curves[1] = MDA_NULL_PTR;
  k->curves[2] = s.curve2;
  k->curves[3] = foreign;
  EXPECT_EQ(mda_AllocMemory(0, k, 4, &k->sense), 0);
  // The bytes cover the sign bit and a zero in the middle, so the block must be handled by its
  // count and not as a string.
  memcpy(k->sense, "\x01\xff\x00\x7f", 4);
  // The composite points to itself, so the reader has to accept a pointer to the very record it is
  // reading.
  k->other = s.comp;
  EXPECT_EQ(mda_UnlockEntity(0, s.comp), 0);

  EXPECT_EQ(mda_CreateEntity(0, model, G_SHELL, &r, &s.shell), 0);
  ShellRec *sh = (ShellRec *)r;
  sh->num_points = 5;
  EXPECT_EQ(mda_AllocMemory(0, sh, 15 * sizeof(double), &sh->points), 0);
  for (int i = 0; i < 15; i++) sh->points[i] = i * 0.7;
  sh->num_polygons = 3;
  EXPECT_EQ(mda_AllocMemory(0, sh, 3 * sizeof(Polygon), &sh->polygons), 0);
  // The middle polygon has no points and gets no block; its pnts is expected to be null after a
  // restore as well.
  int32_t n[3] = {3, 0, 4};
  for (int p = 0; p < 3; p++) {
    sh->polygons[p].n = n[p];
    if (!n[p]) continue;
    // The parent is the shell record, while the variable that holds the block lies inside the
    // polygons block.
    EXPECT_EQ(mda_AllocMemory(0, sh, n[p] * 4, &sh->polygons[p].pnts), 0);
    // Polygon 0 gets 1, 2, 3 and polygon 2 gets 0, -1, -2, -3, so a mix-up of the two blocks or a
    // lost sign shows.
    for (int i = 0; i < n[p]; i++) sh->polygons[p].pnts[i] = p == 2 ? -i : i + 1;
  }
  EXPECT_EQ(mda_UnlockEntity(0, s.shell), 0);

  EXPECT_EQ(mda_CreateEntity(0, model, G_MESH, &r, &s.mesh), 0);
  MeshRec *m = (MeshRec *)r;
  m->nu = 2;
  m->nv = 3;
  // Elements of 8 bytes in 2 dimensions, 2 by 9; the 9 is nv * 3, as the mesh row in geo_rows
  // demands. A value tells its position: row 1, column 8 holds 108.5.
  EXPECT_EQ(mda_AllocArray(0, m, 8, &m->mesh, 2, 2, 9), 0);
  for (int u = 0; u < 2; u++)
    for (int v = 0; v < 9; v++) m->mesh[u][v] = u * 100 + v + 0.5;
  EXPECT_EQ(mda_AllocMemory(0, m, 12 * sizeof(double), &m->matrix), 0);
  for (int i = 0; i < 12; i++) m->matrix[i] = i == 0 || i == 5 || i == 10 ? 1 : 0;
  EXPECT_EQ(mda_UnlockEntity(0, s.mesh), 0);
  return s;
}

// Compares the bytes because == calls -0.0 and 0.0 equal, which would hide a lost sign.
bool SameBits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

// Saves a model, restores it into a second one and saves that again. Equal texts cover all written
// values at once; the field checks that follow catch a mistake that saving and restoring make
// alike and that would cancel out in the text.
TEST_F(SaveTest, RoundTripKeepsEveryFieldBitForBit) {
  int other = NewModel();
  void *r;
  MDA_PTR foreign;
  ASSERT_EQ(mda_CreateEntity(MDA_CREATE_STORE, other, T_PLAIN, &r, &foreign), 0);
  int a = GeoModel();
  Sample s = MakeSample(a, foreign);
  std::string f1 = Path("a.mdl"), f2 = Path("b.mdl");
  // The message count is taken before the save and compared as a difference, so earlier messages
  // do not matter. The sample holds exactly one foreign pointer, hence plus one.
  const int32_t crossed = msg_MessageCount(MDA_CROSS_MODEL_PTR);
  ASSERT_EQ(mda_SaveModel(0, f1.c_str(), 0, &a), 0);
  EXPECT_EQ(msg_MessageCount(MDA_CROSS_MODEL_PTR), crossed + 1);
  int b = GeoModel();
  ASSERT_EQ(mda_RestoreModel(0, f1.c_str(), 0, &b), 0);
  ASSERT_EQ(mda_SaveModel(0, f2.c_str(), 0, &b), 0);
  /* The same text but for the model numbers. */
  auto body = [](std::string t, int model) {
    // Pointers are written as model:number, so the model number is replaced by M. The leading
    // comma or bracket keeps model 1 from matching inside 11:, and stepping past the replacement
    // keeps the search moving forward.
    for (const char *before : {",", "("}) {
      std::string from = before + std::to_string(model) + ":", to = std::string(before) + "M:";
      for (size_t at = 0; (at = t.find(from, at)) != std::string::npos; at += to.size())
        t.replace(at, from.size(), to);
    }
    // The first and last lines also carry the model number, so both are cut off before the
    // comparison.
    t = t.substr(t.find('\n'));
    return t.substr(0, t.rfind("END_MODEL"));
  };
  std::string t1 = Read(f1), t2 = Read(f2);
  EXPECT_EQ(body(t1, a), body(t2, b));
  // Pins the start of the composite's pointer list: the first curve has number 1 and a null
  // pointer is written as NULL.
  EXPECT_NE(t1.find(std::to_string(a) + ":1,NULL,"), std::string::npos);
  EXPECT_EQ(t1.rfind("BEGIN_MODEL ", 0), 0u);

  // A restore keeps entity numbers, so the old number combined with the new model gives the
  // counterpart of each sample entity.
  MDA_PTR cb = MDA_MAKE_PTR(b, MDA_PTR_NUMBER(s.curve));
  ASSERT_EQ(mda_LockEntity(0, cb, &r), 0);
  CurveRec *c = (CurveRec *)r;
  EXPECT_EQ(c->type, -3);
  // Computed on restore as 3 + 1; the file does not hold it.
  EXPECT_EQ(c->order, 4);
  ASSERT_EQ(c->num_of_knots, 10);
  for (int i = 0; i < 10; i++) EXPECT_TRUE(SameBits(c->knots[i], kKnots[i])) << i;
  for (int i = 0; i < 6; i++) EXPECT_TRUE(SameBits(c->ctrl_pts[i], kOdd[i])) << i;
  EXPECT_TRUE(SameBits(c->ctrl_pts[23], std::sqrt(23.0) / 7));
  EXPECT_EQ(c->weight, 0.1f);
  EXPECT_EQ(c->flags, -32768);
  EXPECT_STREQ(c->name, "ab\"c\\d");
  EXPECT_STREQ(c->label, "a \"quoted\" \\ label");
  EXPECT_EQ(mda_UnlockEntity(0, cb), 0);

  MDA_PTR c2 = MDA_MAKE_PTR(b, MDA_PTR_NUMBER(s.curve2));
  ASSERT_EQ(mda_LockEntity(0, c2, &r), 0);
  // A block with count zero and a missing text come back as null, not as an empty block or string.
  EXPECT_EQ(((CurveRec *)r)->knots, nullptr);
  EXPECT_EQ(((CurveRec *)r)->label, nullptr);
  EXPECT_EQ(mda_UnlockEntity(0, c2), 0);

  MDA_PTR kb = MDA_MAKE_PTR(b, MDA_PTR_NUMBER(s.comp));
  ASSERT_EQ(mda_LockEntity(0, kb, &r), 0);
  CompRec *k = (CompRec *)r;
  ASSERT_EQ(k->num_of_curves, 4);
  // The pointers read must now name model b, not the model number written in the file.
  EXPECT_EQ(k->curves[0], cb);
  EXPECT_EQ(k->curves[1], MDA_NULL_PTR);
  EXPECT_EQ(k->curves[2], c2);
  EXPECT_EQ(k->curves[3], MDA_NULL_PTR);   /* the other model's entity */
  EXPECT_EQ(memcmp(k->sense, "\x01\xff\x00\x7f", 4), 0);
  EXPECT_EQ(k->other, kb);
  EXPECT_EQ(mda_UnlockEntity(0, kb), 0);

  MDA_PTR sb = MDA_MAKE_PTR(b, MDA_PTR_NUMBER(s.shell));
  ASSERT_EQ(mda_LockEntity(0, sb, &r), 0);
  ShellRec *sh = (ShellRec *)r;
  ASSERT_EQ(sh->num_polygons, 3);
  EXPECT_EQ(sh->points[14], 14 * 0.7);
  EXPECT_EQ(sh->polygons[0].n, 3);
  EXPECT_EQ(sh->polygons[0].pnts[2], 3);
  EXPECT_EQ(sh->polygons[1].pnts, nullptr);
  EXPECT_EQ(sh->polygons[2].pnts[3], -3);
  EXPECT_EQ(mda_UnlockEntity(0, sb), 0);

  MDA_PTR mb = MDA_MAKE_PTR(b, MDA_PTR_NUMBER(s.mesh));
  ASSERT_EQ(mda_LockEntity(0, mb, &r), 0);
  MeshRec *m = (MeshRec *)r;
  EXPECT_EQ(m->mesh[1][8], 108.5);
  EXPECT_EQ(m->mesh[0][3], 3.5);
  ASSERT_NE(m->matrix, nullptr);
  EXPECT_EQ(m->matrix[10], 1.0);
  EXPECT_EQ(mda_UnlockEntity(0, mb), 0);

  /* The parents were rebuilt from the pointers read. */
  int count = 0;
  // Only the composite's first slot refers to this curve, so one parent is expected.
  EXPECT_EQ(mda_GetParentCount(0, cb, &count), 0);
  EXPECT_EQ(count, 1);
}

TEST_F(SaveTest, EmptyModelIsTwoLinesAndCurrentModelComesBack) {
  int a = GeoModel();
  int other = NewModel();
  // Makes a different model current, so that a save which switches models and does not switch back
  // is noticed.
  mda_SetCurrentModel(other);
  std::string f = Path("e.mdl");
  ASSERT_EQ(mda_SaveModel(0, f.c_str(), 0, &a), 0);
  // The head line holds the model number, then the name, version and release given to ddf_Define.
  EXPECT_EQ(Read(f), "BEGIN_MODEL " + std::to_string(a) + " geo 3 2\nEND_MODEL " +
                         std::to_string(a) + "\n");
  EXPECT_EQ(mda_GetCurrentModel(), other);
  // With MDA_SAVE_NOTHING, saving an empty model succeeds but creates no file.
  EXPECT_EQ(mda_SaveModel(MDA_SAVE_NOTHING, Path("none.mdl").c_str(), 0, &a), 0);
  EXPECT_NE(access(Path("none.mdl").c_str(), F_OK), 0);
}

// Record 5 comes before record 3, which it points to, so a pointer may refer to an entity not yet
// read. The file says model 9 while the target has another number, so 9:3 must turn into number 3
// of model b. Numbers 2 and 4 are left out on purpose.
TEST_F(SaveTest, RecordsInAnyOrderKeepTheirNumbers) {
  int b = GeoModel();
  std::string f = Path("order.mdl");
  Write(f, "BEGIN_MODEL 9 geo 3 2\n"
           "#1 = g_nurb_curve(0,1,0,0, , ,0.0,0.0,0.0,0,\n   \"\",\n   \"\");\n"
           "#5 = g_comp_curve(1,9:3, 0,9:1);\n"
           "#3 = g_nurb_curve(0,2,0,0, , ,0.0,0.0,0.0,0,\n   \"\",\n   \"\");\n"
           "END_MODEL 9\n");
  ASSERT_EQ(mda_RestoreModel(0, f.c_str(), 0, &b), 0);
  EXPECT_TRUE(mda_IsValidPtr(MDA_MAKE_PTR(b, 1)));
  EXPECT_TRUE(mda_IsValidPtr(MDA_MAKE_PTR(b, 3)));
  EXPECT_TRUE(mda_IsValidPtr(MDA_MAKE_PTR(b, 5)));
  EXPECT_FALSE(mda_IsValidPtr(MDA_MAKE_PTR(b, 2)));
  EXPECT_FALSE(mda_IsValidPtr(MDA_MAKE_PTR(b, 4)));
  // A number skipped by the file leaves a reserved slot, not a valid entity.
  EXPECT_TRUE(mda__SlotOf(mda__Model(b), 4)->flags & MDA_SLOT_RESERVED);
  void *r;
  ASSERT_EQ(mda_LockEntity(0, MDA_MAKE_PTR(b, 5), &r), 0);
  EXPECT_EQ(((CompRec *)r)->curves[0], MDA_MAKE_PTR(b, 3));
  EXPECT_EQ(((CompRec *)r)->other, MDA_MAKE_PTR(b, 1));
  EXPECT_EQ(mda_UnlockEntity(0, MDA_MAKE_PTR(b, 5)), 0);
  ASSERT_EQ(mda_LockEntity(0, MDA_MAKE_PTR(b, 3), &r), 0);
  EXPECT_EQ(((CurveRec *)r)->degree, 2);
  EXPECT_EQ(mda_UnlockEntity(0, MDA_MAKE_PTR(b, 3)), 0);
}

TEST_F(SaveTest, LongRecordsWrapBeforeColumn79) {
  int a = GeoModel();
  void *r;
  MDA_PTR p;
  ASSERT_EQ(mda_CreateEntity(0, a, G_SHELL, &r, &p), 0);
  ShellRec *sh = (ShellRec *)r;
  sh->num_points = 40;
  ASSERT_EQ(mda_AllocMemory(0, sh, 120 * sizeof(double), &sh->points), 0);
  // Values such as 1/3 need many digits, so the 120 of them fill plenty of lines.
  for (int i = 0; i < 120; i++) sh->points[i] = 1.0 / (i + 3);
  ASSERT_EQ(mda_UnlockEntity(0, p), 0);
  std::string f = Path("wrap.mdl");
  ASSERT_EQ(mda_SaveModel(0, f.c_str(), 0, &a), 0);
  std::istringstream in(Read(f));
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    lines++;
    // A line may have at most 78 characters, the line end not counted.
    EXPECT_LT(line.size(), 79u) << line;
    if (lines > 2 && line.rfind("END", 0) != 0) {
      EXPECT_EQ(line.rfind("    ", 0), 0u) << line;
    }
  }
  // Makes sure the record did wrap, since the loop would pass on a file without continuation
  // lines.
  EXPECT_GT(lines, 25);
  int b = GeoModel();
  ASSERT_EQ(mda_RestoreModel(0, f.c_str(), 0, &b), 0);
  ASSERT_EQ(mda_LockEntity(0, MDA_MAKE_PTR(b, MDA_PTR_NUMBER(p)), &r), 0);
  // Compared for exact equality, so a number split or shortened at a line break would show.
  for (int i = 0; i < 120; i++) EXPECT_EQ(((ShellRec *)r)->points[i], 1.0 / (i + 3));
  EXPECT_EQ(mda_UnlockEntity(0, MDA_MAKE_PTR(b, MDA_PTR_NUMBER(p))), 0);
}

TEST_F(SaveTest, ExistingFileNeedsTheOverwriteFlagAndOnlyAFileIsReplaced) {
  int a = GeoModel();
  MakeSample(a, MDA_NULL_PTR);
  std::string f = Path("old.mdl");
  Write(f, "old");
  EXPECT_EQ(mda_SaveModel(0, f.c_str(), 0, &a), MDA_FILE_EXISTS);
  EXPECT_EQ(Read(f), "old");
  EXPECT_EQ(mda_SaveModel(MDA_SAVE_OVERWRITE, f.c_str(), 0, &a), 0);
  EXPECT_EQ(Read(f).rfind("BEGIN_MODEL", 0), 0u);
  /* A link, a folder: left alone. */
  std::string link = Path("link.mdl"), folder = Path("folder.mdl");
  // The link points to the good file just saved, so a save that followed the link would change
  // that file; the later comparison with before rules this out.
  ASSERT_EQ(symlink(f.c_str(), link.c_str()), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  std::string before = Read(f);
  EXPECT_EQ(mda_SaveModel(MDA_SAVE_OVERWRITE, link.c_str(), 0, &a), MDA_OPEN_ERR);
  EXPECT_EQ(mda_SaveModel(MDA_SAVE_OVERWRITE, folder.c_str(), 0, &a), MDA_OPEN_ERR);
  struct stat sb;
  // lstat looks at the link itself, where stat would follow it to the file.
  ASSERT_EQ(lstat(link.c_str(), &sb), 0);
  EXPECT_TRUE(S_ISLNK(sb.st_mode));
  EXPECT_EQ(Read(f), before);
  /* A folder that cannot be written: the old file stays, no stray file. */
  std::string missing = Path("no/such/dir.mdl");
  EXPECT_EQ(mda_SaveModel(MDA_SAVE_OVERWRITE, missing.c_str(), 0, &a), MDA_OPEN_ERR);
  int entries = 0;
  // The expression is true for each entry, so this counts names, including a dangling link or a
  // left-over temporary file.
  for (const auto &e : std::filesystem::directory_iterator(dir)) entries += e.exists() || true;
  EXPECT_EQ(entries, 3);   /* old.mdl, link.mdl, folder.mdl */
}

/* Saved in place: the file keeps its inode and holds exactly what a
** replacing save writes, whatever it held before (longer, shorter, absent);
** a link, a folder or a FIFO is refused without waiting and left alone. */
TEST_F(SaveTest, SavedInPlaceTheFileKeepsItsInodeAndOnlyAFileIsWritten) {
  int a = GeoModel();
  MakeSample(a, MDA_NULL_PTR);
  std::string ref = Path("ref.mdl");
  ASSERT_EQ(mda_SaveModel(0, ref.c_str(), 0, &a), 0);
  // The text of an ordinary save is the yardstick for the in-place ones.
  const std::string want = Read(ref);
  struct Case {
    const char *name;
    std::string before;  /* "" for no file */
  } cases[] = {
      {"absent.mdl", ""},
      {"short.mdl", "x"},
      {"long.mdl", std::string(want.size() * 3, 'z')},
  };
  // The long case starts with three times the final size, so a save that did not cut the file
  // would leave a tail of z characters. After the first save the file exists in all cases, which
  // is why the second call must report MDA_FILE_EXISTS even for absent.mdl.
  for (const Case &c : cases) {
    std::string f = Path(c.name);
    struct stat sb0, sb1;
    if (!c.before.empty()) {
      Write(f, c.before);
      ASSERT_EQ(stat(f.c_str(), &sb0), 0);
    }
    EXPECT_EQ(mda_SaveModel(MDA_SAVE_OVERWRITE | MDA_SAVE_IN_PLACE, f.c_str(), 0, &a), 0) << c.name;
    EXPECT_EQ(Read(f), want) << c.name;
    ASSERT_EQ(stat(f.c_str(), &sb1), 0);
    if (!c.before.empty()) {
      // The same inode shows that the file was rewritten and not replaced by a new one under its
      // name.
      EXPECT_EQ(sb1.st_ino, sb0.st_ino) << c.name;
    }
    /* Without the overwrite flag an existing file stays as it is. */
    EXPECT_EQ(mda_SaveModel(MDA_SAVE_IN_PLACE, f.c_str(), 0, &a), MDA_FILE_EXISTS) << c.name;
  }
  std::string link = Path("link.mdl"), folder = Path("folder.mdl"), fifo = Path("fifo.mdl");
  Write(Path("target.mdl"), "target");
  ASSERT_EQ(symlink(Path("target.mdl").c_str(), link.c_str()), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  // Opening a FIFO for writing normally waits for a reader. There is none here, so a save that
  // opened it that way would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string &f : {link, folder, fifo})
    EXPECT_EQ(mda_SaveModel(MDA_SAVE_OVERWRITE | MDA_SAVE_IN_PLACE, f.c_str(), 0, &a), MDA_OPEN_ERR) << f;
  EXPECT_EQ(Read(Path("target.mdl")), "target");
  struct stat sb;
  ASSERT_EQ(lstat(fifo.c_str(), &sb), 0);
  EXPECT_TRUE(S_ISFIFO(sb.st_mode));
  msg_DiscardPending();
}

/* A save that fails half-way (here the file size limit of the process)
** leaves the old file whole and no temporary file behind. */
TEST_F(SaveTest, FailedWriteKeepsTheOldFile) {
  int a = GeoModel();
  MakeSample(a, MDA_NULL_PTR);
  std::string f = Path("kept.mdl");
  Write(f, "old");
  // The size limit and the signal setting last as long as the process, so they are confined to a
  // child.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default SIGXFSZ ends the process; when it is ignored, the write beyond the limit fails
    // with an error that the save can report.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {200, 200};
    setrlimit(RLIMIT_FSIZE, &lim);
    // _exit leaves without the test framework's cleanup and without flushing copied buffers. The
    // exit code brings the result to the parent, where a child killed by a signal also counts as a
    // failure.
    _exit(mda_SaveModel(MDA_SAVE_OVERWRITE, f.c_str(), 0, &a) == MDA_FILE_WRITE_ERR ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Read(f), "old");
  int entries = 0;
  for (const auto &e : std::filesystem::directory_iterator(dir)) entries += e.exists() || true;
  // Only kept.mdl may be there; a second entry would be a left-over temporary file.
  EXPECT_EQ(entries, 1);
}

TEST_F(SaveTest, RestoreIntoAModelThatHoldsAnEntityIsRefused) {
  int a = GeoModel();
  MakeSample(a, MDA_NULL_PTR);
  std::string f = Path("full.mdl");
  ASSERT_EQ(mda_SaveModel(0, f.c_str(), 0, &a), 0);
  EXPECT_EQ(mda_RestoreModel(0, f.c_str(), 0, &a), MDA_MODEL_NOT_EMPTY);
  MDA_MODEL_INFO info;
  ASSERT_EQ(mda_GetModelInfo(a, &info), 0);
  // Still the five entities of the sample: the refused restore neither added nor removed one.
  EXPECT_EQ(info.entity_count, 5);
}

// One damaged text and the status its restore must return; name only labels the trace.
struct Damaged {
  const char *name;
  std::string text;
  MSG_ID status;
};

TEST_F(SaveTest, DamagedFilesGiveTheirMessageAndLeaveTheModelEmpty) {
  const std::string head = "BEGIN_MODEL 1 geo 3 2\n";
  // A complete record: type 0, degree 3, 2 knots, 1 control point, then the knots 1.5 and 2.5, the
  // point 1 to 4, the bounds 0 and 1, weight 0.5, flags 7 and the two texts.
  const std::string curve = "#1 = g_nurb_curve(0,3,2,1,1.5,2.5,1.0,2.0,3.0,4.0,0.0,1.0,0.5,7,\n"
                            "   \"x\",\n   \"y\");\n";
  // Texts that stop too early give MDA_FILE_READ_ERR, while complete but impossible content gives
  // MDA_SAVED_FILE_BAD. The huge counts must be refused and not allocated: a mesh of 100000 by
  // 300000 doubles would need 240 GB. The value 40000 exceeds the short limit of 32767.
  const Damaged cases[] = {
      {"truncated in a record", head + "#1 = g_nurb_curve(0,3,2,1,1.5", MDA_FILE_READ_ERR},
      {"no END_MODEL", head + curve, MDA_FILE_READ_ERR},
      {"empty file", "", MDA_FILE_READ_ERR},
      {"unknown name", head + curve + "#2 = g_nothing(1);\nEND_MODEL 1\n", MDA_UNKNOWN_NAME},
      {"wrong dbname", "BEGIN_MODEL 1 gdx 3 2\nEND_MODEL 1\n", MDA_INCORRECT_DBNAME},
      {"wrong version", "BEGIN_MODEL 1 geo 4 2\nEND_MODEL 1\n", MDA_INCORRECT_DBVERSION},
      {"huge count", head + "#1 = g_nurb_curve(0,3,2000000000,1,1.5,2.5,1.0,2.0);\nEND_MODEL 1\n",
       MDA_SAVED_FILE_BAD},
      {"huge 2-d extents", head + "#1 = g_mesh(100000,100000,1.0);\nEND_MODEL 1\n",
       MDA_SAVED_FILE_BAD},
      {"negative count", head + "#1 = g_nurb_curve(0,3,-5,1, ,1.0);\nEND_MODEL 1\n",
       MDA_SAVED_FILE_BAD},
      {"huge var count", head + "#1 = g_mesh(0,0, ,99999999,1.0);\nEND_MODEL 1\n",
       MDA_SAVED_FILE_BAD},
      {"overlong line", head + curve + "#2 = g_comp_curve(" + std::string(40000, ' ') + ");\n",
       MDA_SAVED_FILE_BAD},
      {"pointer to a missing number", head + curve + "#2 = g_comp_curve(1,1:7, 0,NULL);\nEND_MODEL 1\n",
       MDA_SAVED_FILE_BAD},
      {"pointer to another model", head + curve + "#2 = g_comp_curve(1,3:1, 0,NULL);\nEND_MODEL 1\n",
       MDA_SAVED_FILE_BAD},
      {"number far beyond the file", head + "#99999999 = g_comp_curve(0, , ,NULL);\nEND_MODEL 1\n",
       MDA_SAVED_FILE_BAD},
      {"number twice", head + curve + curve + "END_MODEL 1\n", MDA_SAVED_FILE_BAD},
      {"text for a number", head + "#1 = g_comp_curve(\"a\", , ,NULL);\nEND_MODEL 1\n",
       MDA_SAVED_FILE_BAD},
      {"short out of range", head + "#1 = g_nurb_curve(0,3,0,0, , ,1.0,2.0,3.0,40000,\n   \"x\",\n   \"y\");\nEND_MODEL 1\n",
       MDA_SAVED_FILE_BAD},
      {"too many values", head + "#1 = g_comp_curve(0, , ,NULL,5);\nEND_MODEL 1\n", MDA_SAVED_FILE_BAD},
      {"unterminated text", head + "#1 = g_nurb_curve(0,3,0,0, , ,1.0,2.0,3.0,4,\n   \"x", MDA_FILE_READ_ERR},
  };
  for (const Damaged &d : cases) {
    SCOPED_TRACE(d.name);
    std::string f = Path("bad.mdl");
    Write(f, d.text);
    int b = GeoModel();
    EXPECT_EQ(mda_RestoreModel(0, f.c_str(), 0, &b), d.status);
    MDA_MODEL_INFO info;
    ASSERT_EQ(mda_GetModelInfo(b, &info), 0);
    // Several cases have a good record before the damage, so this also checks that entities
    // already read are taken out again.
    EXPECT_EQ(info.entity_count, 0);
    /* The model takes a good file afterwards, numbered from 1 again. */
    Write(f, head + curve + "END_MODEL 1\n");
    // The same model is used again. Its numbering must have been reset as well, or record #1 would
    // find its number taken.
    EXPECT_EQ(mda_RestoreModel(0, f.c_str(), 0, &b), 0);
    EXPECT_TRUE(mda_IsValidPtr(MDA_MAKE_PTR(b, 1)));
    mda_DeleteModel(0, b);
  }
  int b = GeoModel();
  EXPECT_EQ(mda_RestoreModel(0, Path("absent.mdl").c_str(), 0, &b), MDA_OPEN_ERR);
  // A folder can exist and still not be read as a saved file, so it gives the same status as a
  // missing one.
  EXPECT_EQ(mda_RestoreModel(0, dir.c_str(), 0, &b), MDA_OPEN_ERR);
}

TEST_F(SaveTest, LinesUpTo32767CharactersAreRead) {
  const std::string rec = "#1 = g_comp_curve(0, , ,NULL);";
  // The longest accepted line and one character more. The record has 30 characters, so a limit of
  // 32767 means padding it with 32737 spaces; the line end is not counted.
  for (size_t length : {(size_t)MDA_LINE_MAX, (size_t)MDA_LINE_MAX + 1}) {
    SCOPED_TRACE(length);
    std::string f = Path("limit.mdl");
    Write(f, "BEGIN_MODEL 1 geo 3 2\n" + rec + std::string(length - rec.size(), ' ') +
                 "\nEND_MODEL 1\n");
    int b = GeoModel();
    EXPECT_EQ(mda_RestoreModel(0, f.c_str(), 0, &b),
              length <= MDA_LINE_MAX ? 0 : MDA_SAVED_FILE_BAD);
    mda_DeleteModel(0, b);
  }
}

TEST_F(SaveTest, OlderAndNewerReleasesAreReadWithAWarning) {
  // One below and one above the release 2 given to ddf_Define. Unlike a different version, which
  // is refused, a different release still restores with status 0.
  for (int release : {1, 3}) {
    std::string f = Path("rel.mdl");
    Write(f, "BEGIN_MODEL 1 geo 3 " + std::to_string(release) + "\nEND_MODEL 1\n");
    int b = GeoModel();
    EXPECT_EQ(mda_RestoreModel(0, f.c_str(), 0, &b), 0);
    mda_DeleteModel(0, b);
  }
}

// From the composite the save must follow the pointers to both curves and must not loop on the
// pointer to itself. Nothing there leads to the shell or the mesh.
TEST_F(SaveTest, SaveEntitiesWritesOnlyWhatTheGivenEntitiesReach) {
  int a = GeoModel();
  Sample s = MakeSample(a, MDA_NULL_PTR);
  std::string f = Path("sel.mdl");
  ASSERT_EQ(mda_SaveEntities(0, f.c_str(), 1, &s.comp), 0);
  std::string t = Read(f);
  // Captures t by reference, so it searches the text read last. The " = " after the number keeps
  // #1 from matching #10, and pointers have no # at all.
  auto has = [&](MDA_PTR p) {
    return t.find("#" + std::to_string(MDA_PTR_NUMBER(p)) + " = ") != std::string::npos;
  };
  EXPECT_TRUE(has(s.comp));
  EXPECT_TRUE(has(s.curve));
  EXPECT_TRUE(has(s.curve2));
  EXPECT_FALSE(has(s.shell));
  EXPECT_FALSE(has(s.mesh));
  ASSERT_EQ(mda_SaveEntities(MDA_SAVE_OVERWRITE, f.c_str(), 1, &s.shell), 0);
  t = Read(f);
  EXPECT_TRUE(has(s.shell));
  EXPECT_FALSE(has(s.comp));
  /* The selection is gone afterwards: a whole save writes everything. */
  ASSERT_EQ(mda_SaveModel(MDA_SAVE_OVERWRITE, f.c_str(), 0, &a), 0);
  t = Read(f);
  EXPECT_TRUE(has(s.comp) && has(s.mesh));
}

}  // namespace
