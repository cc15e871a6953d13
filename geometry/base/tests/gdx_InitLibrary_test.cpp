/* Start-up and teardown: use counting, allocation failures, the message
** sets, the tolerance block and the workspace left open at teardown. */
#include <algorithm>
#include <cstring>
#include <string>

#include "geo_test.h"
#include "toolkit/msg/tests/msg_catalogue.h"
#include "geometry/base/gdx_int.h"

namespace {

// Exercises start and stop of the geometry library together with the message sets and parameters
// that start-up registers. The tests are entered with the library started once, since use_count
// reads 1 before they make a call of their own. They share global state: the tolerance block, the
// scratch tables, the top workspace, the allocation failure countdown and the last message status.
// Stopping and starting must therefore be kept in balance within a test that goes on using the
// block, because gdx_tolerances is null while the library is stopped.
TEST_F(GeoTest, StartUpFillsTheToleranceBlockWithTheDefaults) {
  // The rows stand in the order of the block's tol array and of gdx_tolerance_names, because one
  // index checks both. With a row missing, the last name would be null and its string comparison
  // would fail.
  const struct {
    const char *name;
    double value;
  } expect[GDX_TOL_COUNT] = {
      {"ZERO_TOL", 1e-13},       {"MODEL_SPACE_PNT_TOL", 1e-3}, {"PARM_SPACE_PNT_TOL", 1e-8},
      {"ISO_PARM_TOL", 1e-8},    {"CONVERGE_TOL", 1e-12},       {"KNOT_TOL", 1e-10},
      {"INTERSECT_TOL", 1e-12},  {"PARALLEL_LINES_TOL", 1e-7},  {"ANGLE_TOL", 1e-7},
      {"PNT_PROJ_TOL", 1e-10},   {"COLLINEAR_TOL", 1e-7},       {"COPLANAR_TOL", 1e-8},
      {"NORMAL_MAG_TOL", 1e-6},  {"SINGULAR_TOL", 1e-10},       {"TANGENT_TOL", 1e-4},
      {"CURVATURE_TOL", 1e-4},   {"DERIVATIVE_TOL", 1e-3}};
  // Stops the test here if there is no block, since the loop below reads through the pointer.
  ASSERT_NE(gdx_tolerances, nullptr);
  for (int i = 0; i < GDX_TOL_COUNT; i++) {
    EXPECT_STREQ(gdx_tolerance_names[i], expect[i].name);
    // Exact comparison works because the defaults are stored constants, not computed values.
    EXPECT_EQ(gdx_tolerances->tol[i], expect[i].value) << expect[i].name;
  }
  // Reads the first and the last entry through their own names, which ties those names to the two
  // ends of the array.
  EXPECT_EQ(ZERO_TOL, 1e-13);
  EXPECT_EQ(DERIVATIVE_TOL, 1e-3);
  EXPECT_EQ(gdx_tolerances->reserved, 0);
  EXPECT_EQ(gdx_tolerances->use_count, 1);
  for (double *s : gdx__scratch) EXPECT_NE(s, nullptr);
  EXPECT_EQ(gdx__approx_top, nullptr);
}

TEST_F(GeoTest, DefaultTolerancesUndoesAChange) {
  // Both values are far from their defaults, 0.5 against 1e-8 and 7 against 1e-3, so a reset that
  // skipped one would show.
  COPLANAR_TOL = 0.5;
  MODEL_SPACE_PNT_TOL = 7;
  gdx_DefaultTolerances();
  EXPECT_EQ(COPLANAR_TOL, 1e-8);
  EXPECT_EQ(MODEL_SPACE_PNT_TOL, 1e-3);
}

TEST_F(GeoTest, StartUpAndTeardownAreUseCounted) {
  // Keeps the address so that a start-up which only counts can be told from one that allocates a
  // new block.
  gdx_tolerance_block *block = gdx_tolerances;
  ASSERT_EQ(gdx_InitLibrary(0), 0);
  EXPECT_EQ(gdx_tolerances, block) << "a second start-up only counts";
  EXPECT_EQ(gdx_tolerances->use_count, 2);

  // The count goes from 2 to 1, so the block and the scratch tables have to stay.
  EXPECT_EQ(gdx_TermLibrary(0), 0);
  ASSERT_EQ(gdx_tolerances, block) << "one user is still running";
  EXPECT_EQ(gdx_tolerances->use_count, 1);
  EXPECT_NE(gdx__scratch[0], nullptr);

  // The count goes from 1 to 0; now the block and the scratch pointers must be released and set to
  // null.
  EXPECT_EQ(gdx_TermLibrary(0), 0);
  EXPECT_EQ(gdx_tolerances, nullptr) << "the second teardown really stops";
  for (double *s : gdx__scratch) EXPECT_EQ(s, nullptr);

  /* A teardown without a start-up does nothing; a new start-up is fresh. */
  EXPECT_EQ(gdx_TermLibrary(0), 0);
  // The count begins at 1 again and does not continue from the earlier run.
  ASSERT_EQ(gdx_InitLibrary(0), 0);
  EXPECT_EQ(gdx_tolerances->use_count, 1);
  EXPECT_EQ(MODEL_SPACE_PNT_TOL, 1e-3);
}

TEST_F(GeoTest, EveryFailedAllocationOfTheStartUpLeavesTheLibraryStopped) {
  // The library has to be stopped first: a start-up of a running library only counts, so none of
  // the allocations under test would take place.
  gdx_TermLibrary(0);
  ASSERT_EQ(gdx_tolerances, nullptr);
  /* Four scratch tables, then the tolerance block. */
  for (int nth = 1; nth <= 5; nth++) {
    // Makes the nth allocation fail. With nth = 3 two scratch tables already exist when the third
    // fails, and the null pointers checked below show that start-up has undone its own partial
    // work.
    gdx__fail_countdown = nth;
    EXPECT_EQ(gdx_InitLibrary(0), GDX_NOMEMORY) << "allocation " << nth;
    EXPECT_EQ(msg_LastStatus.level, MSG_FATAL);
    EXPECT_EQ(gdx_tolerances, nullptr);
    for (double *s : gdx__scratch) EXPECT_EQ(s, nullptr);
    // Drops what this round has posted, so messages do not pile up over the five rounds.
    msg_DiscardPending();
  }
  // A countdown of -1 turns the simulated failure off. The start-up that follows must then count
  // 1, which shows that the failed attempts were not counted.
  gdx__fail_countdown = -1;
  ASSERT_EQ(gdx_InitLibrary(0), 0);
  EXPECT_EQ(gdx_tolerances->use_count, 1);
}

TEST_F(GeoTest, TeardownWithAWorkspaceLeftOpenWarnsAndFreesIt) {
  ASSERT_EQ(Push(), 0);
  // The second workspace is opened on top of the first with the nesting flag, so teardown finds
  // two open and must still warn only once.
  ASSERT_EQ(Push(GDX_APPROX_NEST), 0);
  ASSERT_EQ(Depth(), 2);
  // Capturing has to begin before the teardown, because the warning is printed during that call.
  testing::internal::CaptureStderr();
  EXPECT_EQ(gdx_TermLibrary(0), 0);
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(gdx__approx_top, nullptr);
  EXPECT_EQ(msg_LastStatus.id, 0) << "printed at once, so the queue is flushed";
  EXPECT_NE(printed.find("GDX-APPROXNOTFREED"), std::string::npos) << printed;
  EXPECT_NE(printed.find("All of the approximation workspaces were not freed."), std::string::npos);
  /* Exactly one warning. */
  EXPECT_EQ(printed.find("APPROXNOTFREED", printed.find("APPROXNOTFREED") + 1), std::string::npos);
}

TEST_F(GeoTest, TeardownWhileStillInUseLeavesTheWorkspacesAlone) {
  // Raises the count to 2, so the teardown below only lowers it to 1 and must not reach the
  // release of workspaces.
  ASSERT_EQ(gdx_InitLibrary(0), 0);
  ASSERT_EQ(Push(), 0);
  EXPECT_EQ(gdx_TermLibrary(0), 0);
  EXPECT_EQ(Depth(), 1);
}

TEST_F(GeoTest, StartUpRegistersTheFiveSets) {
  // A sample from each of the five sets. The expected name is the set's name, a dash and the
  // entry's name.
  const struct {
    MSG_ID id;
    const char *name;
  } cases[] = {
      {GDX_NOMEMORY, "GDX-NOMEMORY"},
      {GDX_EC_MISSING_PARM, "GDX-EC_MISSING_PARM"},
      {GMP_TOLERANCE, "GMP-TOLERANCE"},
      {GMP_EXACT, "GMP-EXACT"},
      {GMP_ZERO_TOL, "GMP-ZERO_TOL"},
      {GMP_INVALID_TF, "GMP-INVALID_TF"},
      {GCR_INVALID_MODEL, "GCR-INVALID_MODEL"},
      {GCR_POLY_SHELL_NUM_POLYGONS, "GCR-POLY_SHELL_NUM_POLYGONS"},
      {GCC_EMPTY_CCO_CC, "GCC-EMPTY_CCO_CC"},
      {GDB_NOMEMORY, "GDB-NOMEMORY"},
  };
  for (const auto &c : cases) EXPECT_STREQ(msg_GetName(c.id), c.name);
  /* Each registered whole: every number it holds, no other. */
  for (const MSG_SET *s : {&gdx__gdx_set, &gdx__gmp_set, &gdx__gcr_set, &gdx__gcc_set, &gdx__gdb_set}) {
    // The numbers of a set end at count, so count + 1 is the first one that has to be refused.
    EXPECT_EQ(msgt_SetCount(s->set), s->count) << s->name;
    EXPECT_EQ(msg_CheckId(0, MSGSET_ID(s->set, s->count + 1), nullptr, nullptr), MSG_INVALID) << s->name;
  }
}

TEST_F(GeoTest, RegisteringTheSmallSetsTwiceKeepsTheSameDescriptors) {
  // Start-up has registered these sets already; a repeat must succeed and leave the lookups by id
  // and by number working.
  EXPECT_EQ(gdb_Init(0), 0);
  EXPECT_EQ(gcc_Init(0), 0);
  EXPECT_EQ(gcr_Init(0), 0);
  EXPECT_STREQ(msg_GetName(GCC_NOMEMORY), "GCC-NOMEMORY");
  // The template comes with its marker, here the leading blank, and the caller frees it.
  char *t = msg_GetTemplate(0, MSGSET_GDB, 1);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, " No more memory available\n");
  free(t);
}

/* Every entry of the five sets has a name of its own and a text that can
** be filled, its marker saying whether it holds a record placeholder; a
** text that says something ends with a line feed; the memory failures
** the library posts and only they raise the memory class; the geometry
** parameters are entries that name a parameter and print nothing of
** their own. */
TEST_F(GeoTest, EveryEntryHasItsOwnNameAndASoundTemplate) {
  // This list and the numbers below run in parallel: index s picks a set and the number it must
  // carry.
  const MSG_SET *sets[] = {&gdx__gdx_set, &gdx__gmp_set, &gdx__gcr_set, &gdx__gcc_set,
                           &gdx__gdb_set};
  const int numbers[] = {MSGSET_GDX, MSGSET_GMP, MSGSET_GCR, MSGSET_GCC, MSGSET_GDB};
  for (int s = 0; s < 5; s++) {
    const MSG_SET &set = *sets[s];
    EXPECT_EQ(set.set, numbers[s]);
    std::vector<std::string> faults = msgt_SetFaults(set.set);
    EXPECT_TRUE(faults.empty()) << msgt_Lines(faults);
    for (int i = 0; i < set.count; i++) {
      const MSG_NAME &n = set.names[i];
      // The text is found through text_index and not through i, so names and texts need not stand
      // in the same order.
      const char *t = set.texts[n.text_index];
      // This also rules out an empty text, for which strlen(t) - 1 below would wrap around.
      ASSERT_TRUE(t[0] == ' ' || t[0] == '+') << set.name << " " << n.name;
      // Comparing the two conditions checks both directions: a '+' without a placeholder fails,
      // and so does a placeholder without a '+'.
      EXPECT_EQ(t[0] == '+', std::strstr(t, "%<") != nullptr) << n.name;
      if (!msgt_IsBlank(t)) {
        EXPECT_EQ(t[std::strlen(t) - 1], '\n') << set.name << "-" << n.name;
      }
      /* (No code posts a GCC message: its NOMEMORY keeps the plain class.) */
      const bool memory = (std::strcmp(n.name, "NOMEMORY") == 0 && set.set != MSGSET_GCC) ||
                          std::strstr(n.name, "ALLOC_ERR") != nullptr;
      EXPECT_EQ(n.exc_class, memory ? EXC_MEMORY : EXC_NONE) << set.name << "-" << n.name;
    }
  }
  for (const gmp_param &p : gmp_params)
    EXPECT_TRUE(msgt_IsBlank(msgt_Template(MSGSET_GMP, MSG_NUM_OF(p.id)))) << msg_GetName(p.id);
}

TEST_F(GeoTest, GeometryParametersHoldTheirDefaults) {
  // Type 1 means the variable is a double; the other types are read as int32_t. A type 2 row holds
  // a message id as its value, as METHOD does with GMP_TOLERANCE.
  const struct {
    const char *name;
    int type;
    double value;
  } expect[] = {{"METHOD", 2, GMP_TOLERANCE}, {"TOLER", 1, 0.001}, {"PNTS_PER_SEG", 0, 10},
                {"NUM_OF_PNTS", 0, 100},      {"MAX_ITERS", 0, 10},  {"DEGREE", 0, 3},
                {"SPLITDISC", 3, 0},          {"G1_TOL", 1, 1e-4},   {"CONT_DEG", 0, 1},
                {"MAX_CONTROL_POINTS", 0, 100}, {"REDUCE_ALG", 2, GMP_EXACT},
                {"REVERSEV", 3, 0},           {"ZERO_TOL", 1, 1e-13}, {"DERIVATIVE_TOL", 1, 1e-3}};
  for (const auto &e : expect) {
    const gmp_param *p = nullptr;
    // Finds the parameter by its full name, so the rows above need not follow the order of
    // gmp_params. If nothing matches, p stays null and the assertion names the row.
    for (const gmp_param &q : gmp_params)
      if (std::strcmp(msg_GetName(q.id), (std::string("GMP-") + e.name).c_str()) == 0) p = &q;
    ASSERT_NE(p, nullptr) << e.name;
    EXPECT_EQ(p->type, e.type) << e.name;
    // The type decides how many bytes are read. An int32_t converts to double exactly, so one
    // column of doubles can hold every expected value.
    double v = p->type == 1 ? *(double *)p->variable : *(int32_t *)p->variable;
    EXPECT_EQ(v, e.value) << e.name;
  }
  /* The parameter ZERO_TOL and the block's ZERO_TOL are separate. */
  double *gmp_zero = (double *)gmp_params[GMP_PARAM_COUNT - GDX_TOL_COUNT].variable;
  // The tolerance parameters take the last GDX_TOL_COUNT places of gmp_params, so the index used
  // above is that of the first, ZERO_TOL.
  EXPECT_EQ(*gmp_zero, ZERO_TOL);
  *gmp_zero = 5;
  // A change on either side must not reach the other: first the parameter is set to 5, then the
  // block's value to 1e-9.
  EXPECT_EQ(ZERO_TOL, 1e-13);
  ZERO_TOL = 1e-9;
  EXPECT_EQ(*gmp_zero, 5);
  /* A new start-up stores the defaults again. */
  gmp_Init(0);
  EXPECT_EQ(*gmp_zero, 1e-13);
}

}  // namespace

namespace {

TEST_F(GeoTest, ParameterDumpNamesEveryParameterWithItsValue) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(map_DumpParams(), 0);
  std::string dump = testing::internal::GetCapturedStdout();
  // Names are padded so that the values begin in one column. Parameters holding an id show the
  // name of that id, and a switch shows OFF instead of 0.
  const char *lines[] = {
      "  GMP-METHOD                       GMP-TOLERANCE\n",
      "  GMP-TOLER                        0.001\n",
      "  GMP-PNTS_PER_SEG                 10\n",
      "  GMP-UV_DATA                      OFF\n",
      "  GMP-REDUCE_ALG                   GMP-EXACT\n",
      "  GMP-ZERO_TOL                     1e-13\n",
      "  GMP-DERIVATIVE_TOL               0.001\n",
  };
  for (const char *l : lines) EXPECT_NE(dump.find(l), std::string::npos) << l << dump;
  /* A heading and one line per parameter, in definition (= id) order. */
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 1 + GMP_PARAM_COUNT);
  // The blank after GMP-TOLER matters: without it the search would stop at GMP-TOLERANCE, the
  // value printed on the METHOD line.
  EXPECT_LT(dump.find("GMP-METHOD"), dump.find("GMP-TOLER "));
  EXPECT_LT(dump.find("GMP-REVERSEV"), dump.find("GMP-ZERO_TOL"));
  EXPECT_EQ(msg_PendingCount(), 0) << "every parameter defined once";
}

}  // namespace

namespace {

/* Texts as the issuing operations give them, formatted with arguments. */
TEST_F(GeoTest, MessageTextsFormatAsIssued) {
  // These texts take no arguments. The expected strings lack the marker character that stands
  // first in a template.
  const struct {
    MSG_ID id;
    const char *text;
  } plain[] = {
      {GDX_NOMEMORY, "No more memory available\n"},
      {GDX_NOREALLOC, "The current allocated space has been used and no reallocation is allowed\n"},
      {GDX_INVALIDMODEL, "The model for GDX entity creation is not a GDX model.\n"},
      {GDX_APPROXNOTFREED, "All of the approximation workspaces were not freed.\n"},
      {GDX_INVALIDAPPXMESH, "The requested surface mesh must be greater than 1 X 1.\n"},
      {GDX_UNBOUNDEDCONE, "The one to approximate is unbounded and can not be approximated\n"},
      {GCR_ARC_RADIUS, "The Arc radius is invalid, it's less than or equal to GDX zero tolerance.\n"},
      {GCC_EMPTY_CCO_CC, "All CCO_CELL's in a CC's CCO are empty.\n"},
  };
  for (const auto &c : plain) {
    // Starts as null so the assertion can tell whether a text was delivered; the caller frees it.
    char *t = nullptr;
    msg_Format(0, c.id, &t);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, c.text) << msg_GetName(c.id);
    free(t);
  }
  char *t = nullptr;
  // Variadic arguments are not converted to what the template expects, so the curve numbers are
  // passed as long here. The distance 0.25 prints with six decimals.
  msg_Format(0, GDX_DISCONTCOMP, &t, 3L, 4L, 0.25);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "The GDX composite curve entity is discontinuous between curve 3 and curve 4 "
                  "by 0.250000 units.\nA linear segment has been added at the discontinuity for "
                  "linear approximation.\n");
  free(t);
  t = nullptr;
  // This text takes its span numbers as plain int, unlike the one before.
  msg_Format(0, GDX_DISCONTINUOUS, &t, 2, 3);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "A geometric discontinuity has been encountered between spans 2 and 3.\n"
                  "A linear segment will be created at the discontinuity for approximation.\n");
  free(t);
}

}  // namespace
