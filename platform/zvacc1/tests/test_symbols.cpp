/*
** Symbol instances: placed without their definition (4), completed from
** the symbol library by ZV_busymo with symbol-local members, and refused
** when a symbol would contain itself.  The library is the sample store's.
*/
#include "store_fixture.h"

#include <numbers>

namespace {

class SymbolTest : public StoreTest {
protected:
  fs::path lib;
  void SetUp() override {
    StoreTest::SetUp();
    fs::copy(fs::path(ZV_SOURCE_DIR) / "examples/store/S", root / "S",
             fs::copy_options::recursive);
    lib = root / "S" / "SYMB" / "SYMLIB";
    ASSERT_EQ(ZV_symdrv(1, "S"), 0);
  }
  /* A library table whose symbols are details holding the given lines. */
  void Table(int t, const std::string &body) {
    char name[32];
    snprintf(name, sizeof name, "TABLE_%03d.kvm", t);
    std::ofstream(lib / name) << "KAVRO-MODEL 1\n" << body << "END\n";
  }
  static std::string Instance(int ptr, int detail, int table, int number) {
    char buf[160];
    snprintf(buf, sizeof buf,
             "ELEMENT %d 1060 %d 1 : 7 15 0 21 0 0 0 1 0 \"SLD \" 2 \"NP  \" 0 0 "
             "0.0 0.0 0 1.0 0 0 %d %d\n",
             ptr, detail, table, number);
    return buf;
  }
  static std::string Line(int ptr, int detail) {
    return "ELEMENT " + std::to_string(ptr) + " 200 " + std::to_string(detail) +
           " 1 : 3 11 0 1 0 \"SLD \" 2 \"NP  \" 0 0 0.0 0.0 1.0 1.0\n";
  }
  std::vector<int32_t> Members(int32_t symbol) {
    std::vector<int32_t> got(ZV_QSYM_BATCH);
    int32_t n = 0;
    EXPECT_EQ(ZV_qsym1(1, symbol, 1, &n, got.data()), 0);
    got.resize((size_t)n);
    return got;
  }
  int32_t Live() {
    int32_t sub = 0, w = 0;
    ZV_bucds(1, 1, 1, &sub, &w, 1);
    return (int32_t)Walk().size();
  }
};

TEST_F(SymbolTest, MissingDefinitionIsLoadedFromTheLibrary) {
  ASSERT_EQ(Create("PLACED"), 0);
  int32_t first = 0, second = 0;
  ASSERT_EQ(ZV_sym(1, 3, 17, 150, 80, 0.25, 2, 0, 0, &first), ZV_ST_MORE);
  ASSERT_GE(first, 2);
  EXPECT_TRUE(Members(first).empty());
  ASSERT_EQ(ZV_busymo(1, 1, 3, 17, 1060), 0);
  std::vector<int32_t> m = Members(first);
  ASSERT_EQ(m.size(), 2u);
  /* symbol-local: around the insertion point (0, 0), at the model level */
  std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS);
  int32_t itype;
  ASSERT_EQ(ZV_buget(1, 1, m[0], &itype, data.data(), 1), 0);
  EXPECT_EQ(itype, 200);
  float x1, x2;
  memcpy(&x1, &data[10], 4);
  memcpy(&x2, &data[12], 4);
  EXPECT_EQ(x1, -5.0f);
  EXPECT_EQ(x2, 5.0f);
  EXPECT_EQ(ZV_biityp(1, m[1]), 300);
  /* the definition is in the model now */
  ASSERT_EQ(ZV_sym(1, 3, 17, 10, 10, 0, 1, 0, 1, &second), 0);
  EXPECT_EQ(Members(second), m);
  ASSERT_EQ(File("PLACED"), 0);
  /* reopened for editing in a new connection, the definition is there */
  Reconnect();
  ASSERT_EQ(ZV_symdrv(1, "S"), 0);
  ASSERT_EQ(ZV_buopen(3, 1, "GRP ", "USER  ", "PLACED", 1), 0);
  EXPECT_EQ(Members(first), m);
  int32_t third = 0;
  EXPECT_EQ(ZV_sym(1, 3, 17, 0, 0, 0, 1, 0, 0, &third), 0);
  EXPECT_EQ(Members(third), m);
  /* one busymo completes every instance still waiting */
  int32_t a = 0, b = 0;
  Table(5, "DETAIL 1 \"ONE\"\n" + Line(2, -1));
  ASSERT_EQ(ZV_sym(1, 5, 1, 0, 0, 0, 1, 0, 0, &a), ZV_ST_MORE);
  ASSERT_EQ(ZV_sym(1, 5, 1, 1, 1, 0, 1, 0, 0, &b), ZV_ST_MORE);
  ASSERT_EQ(ZV_busymo(1, 1, 5, 1, 1), 0);
  EXPECT_EQ(Members(a).size(), 1u);
  EXPECT_EQ(Members(b), Members(a));
}

TEST_F(SymbolTest, DeletedMemberLeavesTheSymbolAndTheFileReadable) {
  ASSERT_EQ(Create("DELETED"), 0);
  int32_t p = 0;
  ASSERT_EQ(ZV_sym(1, 3, 17, 0, 0, 0, 1, 0, 0, &p), ZV_ST_MORE);
  ASSERT_EQ(ZV_busymo(1, 1, 3, 17, 1), 0);
  std::vector<int32_t> m = Members(p);
  ASSERT_EQ(m.size(), 2u);
  int32_t gone = m[0];
  ASSERT_EQ(ZV_budel(1, 1, &gone, 1), 0);
  EXPECT_EQ(Members(p), std::vector<int32_t>{m[1]});
  ASSERT_EQ(File("DELETED"), 0);
  Reconnect();
  ASSERT_EQ(OpenRead("DELETED"), 0);
  EXPECT_EQ(Members(p), std::vector<int32_t>{m[1]});
}

/* A symbol copied in after a mark goes when what was added since is taken
** back: an instance placed before the mark, which had taken its members,
** waits for its symbol again, and a later copy gives it the new members. */
TEST_F(SymbolTest, TakeBackDropsADefinitionCopiedSinceTheMark) {
  ASSERT_EQ(Create("PLACED"), 0);
  int32_t older = 0, newer = 0, later = 0;
  ASSERT_EQ(ZV_sym(1, 3, 17, 0, 0, 0, 1, 0, 0, &older), ZV_ST_MORE);
  zvacc_Mark mark;
  ASSERT_EQ(zvacc_MarkModel(1, &mark), 0);
  ASSERT_EQ(ZV_sym(1, 3, 17, 5, 5, 0, 1, 0, 0, &newer), ZV_ST_MORE);
  ASSERT_EQ(ZV_busymo(1, 1, 3, 17, 1060), 0);
  ASSERT_EQ(Members(older).size(), 2u);
  ASSERT_EQ(zvacc_TakeBack(1, &mark, 1), 0);
  EXPECT_EQ(Walk(), std::vector<int32_t>{older});
  EXPECT_TRUE(Members(older).empty());
  ASSERT_EQ(ZV_sym(1, 3, 17, 5, 5, 0, 1, 0, 0, &later), ZV_ST_MORE);
  ASSERT_EQ(ZV_busymo(1, 1, 3, 17, 1060), 0);
  EXPECT_EQ(Members(older).size(), 2u);
  EXPECT_EQ(Members(later), Members(older));
  ASSERT_EQ(File("PLACED"), 0);
  Reconnect();
  ASSERT_EQ(OpenRead("PLACED"), 0);
  EXPECT_EQ(Walk().size(), 4u);
}

TEST_F(SymbolTest, AbsentSymbolsAndTablesAnswerTheirStatuses) {
  ASSERT_EQ(Create("ABSENT"), 0);
  int32_t p = 0;
  ASSERT_EQ(ZV_sym(1, 3, 18, 0, 0, 0, 1, 0, 0, &p), ZV_ST_MORE);
  int32_t before = Live();
  testing::internal::CaptureStderr();
  EXPECT_EQ(ZV_busymo(1, 1, 3, 18, 1060), ZV_ST_NOSYMBOL);
  EXPECT_EQ(ZV_busymo(1, 1, 4, 1, 1060), ZV_ST_NOTABLE);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("TABLE_003.kvm"), std::string::npos) << err;
  EXPECT_NE(err.find("TABLE_004.kvm"), std::string::npos) << err;
  EXPECT_EQ(Live(), before);
  /* the caller then deletes the instance, as the input direction does */
  ASSERT_EQ(ZV_budel(1, 1, &p, 1060), 0);
  EXPECT_EQ(Live(), before - 1);
}

TEST_F(SymbolTest, SymbolsThatContainThemselvesAreRefused) {
  /* 5/1 holds itself; 5/2 holds 6/1, which holds 5/2; 5/3 holds 3/17 */
  Table(5, "DETAIL 1 \"SELF\"\nDETAIL 2 \"OUTER\"\nDETAIL 3 \"NESTED\"\n" + Line(2, -1) +
               Instance(3, -1, 5, 1) + Line(4, -2) + Instance(5, -2, 6, 1) +
               Instance(6, -3, 3, 17) + Line(7, -3));
  Table(6, "DETAIL 1 \"INNER\"\n" + Line(2, -1) + Instance(3, -1, 5, 2));
  ASSERT_EQ(Create("LOOPS"), 0);
  int32_t p = 0;
  ASSERT_EQ(ZV_sym(1, 5, 1, 0, 0, 0, 1, 0, 0, &p), ZV_ST_MORE);
  int32_t before = Live();
  for (int32_t number : {1, 2}) {
    SCOPED_TRACE(number);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ZV_busymo(1, 1, 5, number, 1), ZV_ST_INVALID);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("contains itself"), std::string::npos) << err;
    EXPECT_EQ(Live(), before);
    EXPECT_TRUE(Members(p).empty());
  }
  /* a symbol that places another library symbol brings it along */
  int32_t nested = 0;
  ASSERT_EQ(ZV_sym(1, 5, 3, 0, 0, 0, 1, 0, 0, &nested), ZV_ST_MORE);
  ASSERT_EQ(ZV_busymo(1, 1, 5, 3, 1), 0);
  std::vector<int32_t> m = Members(nested);
  ASSERT_EQ(m.size(), 2u);
  ASSERT_EQ(ZV_biityp(1, m[0]), 1060);
  EXPECT_EQ(Members(m[0]).size(), 2u); /* 3/17's line and circle */
  int32_t other = 0;
  EXPECT_EQ(ZV_sym(1, 3, 17, 0, 0, 0, 1, 0, 0, &other), 0);
}

TEST_F(SymbolTest, DamagedTablesAndModelsAreRefused) {
  Table(7, "DETAIL 1 \"BAD\"\nELEMENT 2 200 -1 1 : 3 11 0 1 0 \"SLD \" 2\n");
  Table(8, "DETAIL 1 \"DITTO\"\nELEMENT 2 1050 -1 1 : 6 11 0 9 0 0 1 0 -1 0 0.0 0.0 0 1.0 0 0\n");
  ASSERT_EQ(Create("DAMAGED"), 0);
  struct {
    int32_t table;
    const char *where;
  } cases[] = {{7, "TABLE_007.kvm:3:"}, {8, "holds a ditto"}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.table);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ZV_busymo(1, 1, c.table, 1, 1), ZV_ST_INVALID);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.where), std::string::npos) << err;
  }
  EXPECT_EQ(Live(), 0);
  /* a model file whose instance lies among its own members */
  WriteModel("CYCLE", "KAVRO-MODEL 1\n" + Instance(2, 0, 3, 17) + Line(3, 0) +
                          "MEMBERS 2 : 3 2\nEND\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenRead("CYCLE", 2), ZV_ST_INVALID);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("CYCLE.kvm:4:"), std::string::npos) << err;
}

} // namespace

/* The extents filed are those of what the model draws: an ellipse within
** its semi-axes (half its axis lengths), a symbol's members where its
** instances place them (turned, scaled, mirrored), never at their
** symbol-local place around (0, 0). */
TEST_F(SymbolTest, ExtentsCountEllipsesByHalfAxesAndSymbolsWherePlaced) {
  struct Case {
    const char *name;
    bool ellipse;
    double x, y, angle, scale;
    int32_t mirror;
    double want[4];   /* min x, min y, max x, max y */
  } cases[] = {
      /* centre (100, 40), axes 30 and 10: x 85..115, y 25..55 */
      {"ellipse", true, 0, 0, 0, 0, 0, {85, 25, 115, 55}},
      /* the valve: a line (-5, 0)-(5, 0) and a circle of radius 5 */
      {"instance", false, 150, 80, 0, 2, 0, {140, 70, 160, 90}},
      {"turned instance", false, 150, 80, std::numbers::pi / 2, 1, 0, {145, 75, 155, 85}},
      {"mirrored instance", false, -20, 10, 0, 0.5, 1, {-22.5, 7.5, -17.5, 12.5}},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "EXTENT" + std::to_string(++n);
    ASSERT_EQ(Create(name.c_str()), 0);
    int32_t e = 0;
    if (c.ellipse) {
      ASSERT_EQ(ZV_elp(1, 100, 40, 30, 10, std::numbers::pi / 2, 0, 2 * std::numbers::pi, &e), 0);
    } else {
      ASSERT_EQ(ZV_sym(1, 3, 17, c.x, c.y, c.angle, c.scale, 0, c.mirror, &e), ZV_ST_MORE);
      ASSERT_EQ(ZV_busymo(1, 1, 3, 17, 1060), 0);
    }
    ASSERT_EQ(File(name.c_str()), 0);
    Reconnect();
    ASSERT_EQ(ZV_symdrv(1, "S"), 0);
    ASSERT_EQ(OpenRead(name.c_str()), 0);
    double mx, my, nx, ny;
    ASSERT_EQ(zvacc_ModelExtents(2, 1, &mx, &my, &nx, &ny), 0);
    /* the words are single precision */
    EXPECT_NEAR(nx, c.want[0], 1e-4);
    EXPECT_NEAR(ny, c.want[1], 1e-4);
    EXPECT_NEAR(mx, c.want[2], 1e-4);
    EXPECT_NEAR(my, c.want[3], 1e-4);
    Reconnect();
    ASSERT_EQ(ZV_symdrv(1, "S"), 0);
  }
}

/* Without a symbol drive the library is found on the drive that holds it:
** models on drive A place the symbols of a library kept on drive S. */
TEST_F(SymbolTest, LibraryOnADriveOfItsOwnIsFoundWithoutASymbolDrive) {
  Reconnect();   /* no symbol drive chosen; drive A selected */
  ASSERT_EQ(Create("PLACED"), 0);
  int32_t first = 0;
  ASSERT_EQ(ZV_sym(1, 3, 17, 150, 80, 0, 1, 0, 0, &first), ZV_ST_MORE);
  ASSERT_EQ(ZV_busymo(1, 1, 3, 17, 1060), 0);
  EXPECT_EQ(Members(first).size(), 2u);
  /* A library on the selected drive comes first. */
  fs::create_directories(root / "A" / "SYMB" / "SYMLIB");
  std::ofstream(root / "A" / "SYMB" / "SYMLIB" / "TABLE_003.kvm")
      << "KAVRO-MODEL 1\nDETAIL 17 \"ONE\"\n" << Line(2, -17) << "END\n";
  ASSERT_EQ(Create("OWN"), 0);
  int32_t own = 0;
  ASSERT_EQ(ZV_sym(1, 3, 17, 0, 0, 0, 1, 0, 0, &own), ZV_ST_MORE);
  ASSERT_EQ(ZV_busymo(1, 1, 3, 17, 1060), 0);
  EXPECT_EQ(Members(own).size(), 1u);
}
