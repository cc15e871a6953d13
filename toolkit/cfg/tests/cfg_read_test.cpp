// Reading into records: binding sections to entity types, filling fields
// of every kind the reader fills, the messages of binding and filling, the
// drawing-list example, and the models' life (clean-up, swap files).
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>

#include <cstring>
#include <sstream>

#include "cfg_test_util.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

using cfgtest::Summarise;
using cfgtest::TempFile;

// A definition with one field of every kind the reader fills.
const DDF_SRC kOptsRows[] = {
    ddf_Type(0x10000, "opts", "Options"),
    ddf_Field(DDF_INT, "level", "", 7),
    ddf_Field(DDF_DOUBLE, "scale"),
    ddf_Field(DDF_VSTRING, "name"),
    ddf_Array(DDF_INT, "pair", "", ddf_Dim(2)),
    ddf_VarArray(DDF_DOUBLE, "vals", ""),
    ddf_Field(DDF_COUNT, "nc"),
    ddf_Block(DDF_INT, "cv", "", ddf_Dim("nc")),
    ddf_StructVar("layer_mapping"),
      ddf_Field(DDF_INT, "zvattr"),
      ddf_Field(DDF_VSTRING, "layername"),
    ddf_End(),
    ddf_Struct("origin"),
      ddf_Field(DDF_DOUBLE, "x"),
      ddf_Field(DDF_DOUBLE, "y"),
    ddf_End(),
    ddf_Field(DDF_SHORT, "untouched", "", 3),
    ddf_Type(0x20000, "other", "Another section"),
    ddf_Field(DDF_VSTRING, "text"),
    ddf_Type(0x30000, "third", "A third section"),
    ddf_Field(DDF_INT, "k", "", -1),
};

// Laid over one element of the layer_mapping block, so the members must keep the order and types
// of the two rows inside that structure in kOptsRows.
struct LayerMap {
  int32_t zvattr;
  char *layername;
};
// Cast straight onto the locked record of type 0x10000. The four header integers take the first 16
// bytes, and the fields then follow in the order of the rows. Nothing checks the match, so a row
// added, moved or retyped in kOptsRows needs the same change here, or each later member reads the
// wrong bytes.
struct Opts {
  int32_t hdr[4];
  int32_t level;
  double scale;
  char *name;
  int32_t pair[2];
  // Null when the text gives no values. The record holds no length for it; the tests work that out
  // from the size of the block.
  double *vals;
  // Works both ways with cv: left out of the text, it is set from the number of values given for
  // cv; given, it limits how many of them are kept.
  int32_t nc;
  int32_t *cv;
  LayerMap *layer_mapping;
  struct {
    double x, y;
  } origin;
  // Stays 0 in the expected records, whether the key is absent, despite the row's default of 3, or
  // set to 5 in the text.
  int16_t untouched;
};
struct Other {
  int32_t hdr[4];
  char *text;
};
struct Third {
  int32_t hdr[4];
  int32_t k;
};

// The same single type alone, for the rules of one-type definitions.
const DDF_SRC kOneRows[] = {
    ddf_Type(0x50000, "only", "The only type"),
    ddf_Field(DDF_INT, "k", "", 4),
    ddf_Field(DDF_VSTRING, "s"),
};

// The drawing list, as the translator defines it.
const DDF_SRC kTransRows[] = {
    ddf_Type(0x20000, "config_file", "Configuration file"),
    ddf_Field(DDF_VSTRING, "config_file_name"),
    ddf_Type(0x10000, "translations", "Translations"),
    ddf_StructVar("trans_list"),
      ddf_Field(DDF_VSTRING, "drive"),
      ddf_Field(DDF_VSTRING, "group"),
      ddf_Field(DDF_VSTRING, "user"),
      ddf_Field(DDF_VSTRING, "zv_dwg"),
      ddf_Field(DDF_VSTRING, "dxf_file"),
    ddf_End(),
    ddf_Type(0x30000, "direction_trans", "Direction"),
    ddf_Field(DDF_VSTRING, "dir"),
    ddf_Field(DDF_VSTRING, "logfile"),
    ddf_Field(DDF_VSTRING, "overwrite"),
    ddf_Field(DDF_VSTRING, "file_type"),
};
// One brace group of trans_list: the five strings of a group land in these pointers in this order.
struct TransPair {
  char *drive, *group, *user, *zv_dwg, *dxf_file;
};

// Size in bytes of an array the reader allocated. A null pointer gives 0, so the loops over an
// array that was not given run no times. Callers divide by the element size: four doubles are 32
// bytes, and 32 / 8 gives 4.
uint32_t BlockBytes(const void *p) {
  uint32_t n = 0;
  if (p)
    mda_GetMemorySize(MDA_MEMSIZE_PLAIN, (void *)p, &n);
  return n;
}

// Quotes a string but leaves null bare, so an empty string and a missing one look different in the
// expected text.
std::string Str(const char *s) { return s ? "\"" + std::string(s) + "\"" : "null"; }

std::string Num(double d) {
  char b[32];
  snprintf(b, sizeof b, "%g", d);
  return b;
}

// Sets up the message, definition, model and configuration layers afresh for each test and defines
// the three sets of types the tests read with. Read produces a model and a summary of the
// messages, Lock reaches a record in it, and DumpOpts turns a whole kOptsRows model into text to
// compare.
struct CfgRead : ::testing::Test {
  const DDF *opts = nullptr, *one = nullptr, *trans = nullptr;
  void SetUp() override {
    msg_Init();
    ddf_Init(0);
    mda_Init(0);
    cfg_Init();
    ASSERT_EQ(ddf_Define("cfgt", 1, 0, kOptsRows, std::size(kOptsRows), &opts), 0);
    ASSERT_EQ(ddf_Define("one", 1, 0, kOneRows, std::size(kOneRows), &one), 0);
    ASSERT_EQ(ddf_Define("trans", 1, 0, kTransRows, std::size(kTransRows), &trans), 0);
  }
  void TearDown() override {
    // Goes first because models left by the test were built on the definitions released below.
    cfg_Cleanup();
    ddf_Release(opts);
    ddf_Release(one);
    ddf_Release(trans);
    msg_Shutdown();
  }

  // Reads text as a file with definition d; the model, messages printed.
  MSG_ID Read(const DDF *d, const std::string &text, int *model, std::string *msgs,
              const char *second = nullptr) {
    // The file lives only until this function returns, so whatever the caller looks at later comes
    // from the model alone.
    TempFile f(text);
    // Google Test allows one capture of stderr at a time, so a caller must close its own before
    // calling this.
    testing::internal::CaptureStderr();
    MSG_ID st = cfg_ReadFile(0, d, f.path.c_str(), second, model);
    *msgs = Summarise(testing::internal::GetCapturedStderr());
    return st;
  }

  // Finds the record of type dtf and locks it, returning null if either step fails. On success the
  // caller must unlock it through ptr. The cast is unchecked: T has to match the layout of that
  // type's rows.
  template <class T>
  T *Lock(int model, DTF dtf, MDA_PTR *ptr) {
    void *rec = nullptr;
    // A status of 0 means success, and the lock is tried only when the lookup has filled in the
    // pointer.
    if (cfg_GetEntity(model, dtf, ptr) || mda_LockEntity(0, *ptr, &rec))
      return nullptr;
    return (T *)rec;
  }

  // The records of a model of kOptsRows, as text.
  std::string DumpOpts(int model) {
    // A type without a record adds nothing, so a model with no records gives an empty string.
    std::string out;
    MDA_PTR p;
    // Looking up a type the model lacks prints an error. That is an ordinary case here, so the
    // output is caught and thrown away at the end.
    testing::internal::CaptureStderr();
    if (Opts *o = Lock<Opts>(model, 0x10000, &p)) {
      out += "opts{level=" + std::to_string(o->level) + " scale=" + Num(o->scale) +
             " name=" + Str(o->name) + " pair=" + std::to_string(o->pair[0]) + "," +
             std::to_string(o->pair[1]) + " vals=";
      for (uint32_t i = 0; i < BlockBytes(o->vals) / 8; i++)
        out += (i ? "," : "") + Num(o->vals[i]);
      out += " nc=" + std::to_string(o->nc) + " cv=";
      // Counts by the size of the block and not by nc, so a count that disagrees with its array
      // shows up in the dump.
      for (uint32_t i = 0; i < BlockBytes(o->cv) / 4; i++)
        out += (i ? "," : "") + std::to_string(o->cv[i]);
      out += " map=";
      // With 8-byte pointers an element is 16 bytes: 4 for the integer, 4 of padding and 8 for the
      // string pointer. Four elements are then a block of 64 bytes.
      for (uint32_t i = 0; i < BlockBytes(o->layer_mapping) / sizeof(LayerMap); i++)
        out += (i ? "," : "") + std::to_string(o->layer_mapping[i].zvattr) + ":" +
               Str(o->layer_mapping[i].layername);
      out += " origin=" + Num(o->origin.x) + "," + Num(o->origin.y) +
             " untouched=" + std::to_string(o->untouched) + "}";
      mda_UnlockEntity(0, p);
    }
    if (Other *o = Lock<Other>(model, 0x20000, &p)) {
      out += " other{" + Str(o->text) + "}";
      mda_UnlockEntity(0, p);
    }
    if (Third *t = Lock<Third>(model, 0x30000, &p)) {
      out += " third{" + std::to_string(t->k) + "}";
      mda_UnlockEntity(0, p);
    }
    testing::internal::GetCapturedStderr();
    // Also drops messages still pending from the failed lookups, so they cannot turn up in a later
    // step of the test.
    msg_DiscardPending();
    return out;
  }
};

// The record when no key was filled: level has the 7 from its row, and the rest is zero or null.
const char *kDefaults =
    "opts{level=7 scale=0 name=null pair=0,0 vals= nc=0 cv= map= origin=0,0 untouched=0}";

// One text with the exact dump and message summary it must give. The records are in the form of
// DumpOpts and the messages in that of Summarise; what labels a failure.
struct FillCase {
  const char *what;
  const char *text;
  const char *records;
  const char *msgs;
};

// An absent key and an empty item differ: without the key, level is 7, while "level = ;" makes it
// 0. An empty item still takes a place in an array, so "1.5, 2, , 4.25" gives four elements with a
// 0 in the third. Extra values for an array are reported as DATA_IGNORED, but the 99 too many in a
// brace group of layer_mapping goes without a message. Doubles are cut towards zero for an
// integer, -2.75 to -2, and 3.0e10, past the 32-bit range, leaves 0.
const FillCase kFill[] = {
    {"absent keys take defaults", "opts:\n", kDefaults, ""},
    {"scalars", "opts:\nlevel = -3; scale = 2.5; name = \"abc\";\n",
     "opts{level=-3 scale=2.5 name=\"abc\" pair=0,0 vals= nc=0 cv= map= origin=0,0 untouched=0}", ""},
    {"empty item is zero, not the default", "opts:\nlevel = ;\nname = ;\n",
     "opts{level=0 scale=0 name=null pair=0,0 vals= nc=0 cv= map= origin=0,0 untouched=0}", ""},
    {"double into an int and int into a double", "opts:\nlevel = -2.75;\nscale = 3;\n",
     "opts{level=-2 scale=3 name=null pair=0,0 vals= nc=0 cv= map= origin=0,0 untouched=0}",
     "w:D_TO_I w:I_TO_D"},
    {"double past the int range", "opts:\nlevel = 3.0e10;\n",
     "opts{level=0 scale=0 name=null pair=0,0 vals= nc=0 cv= map= origin=0,0 untouched=0}",
     "w:D_TO_I RANGE_ERROR"},
    {"string into numbers", "opts:\nlevel = \"x\";\nscale = {1};\nname = 5;\n",
     "opts{level=0 scale=0 name=null pair=0,0 vals= nc=0 cv= map= origin=0,0 untouched=0}",
     "INVALID_COMBO INVALID_COMBO DATA_IGNORED INVALID_COMBO"},
    {"fixed array: fewer values than elements", "opts:\npair = 1;\n",
     "opts{level=7 scale=0 name=null pair=1,0 vals= nc=0 cv= map= origin=0,0 untouched=0}", ""},
    {"fixed array: more values than elements", "opts:\npair = 1, 2, 3;\n",
     "opts{level=7 scale=0 name=null pair=1,2 vals= nc=0 cv= map= origin=0,0 untouched=0}",
     "DATA_IGNORED"},
    {"array sized from the text", "opts:\nvals = 1.5, 2, , 4.25;\n",
     "opts{level=7 scale=0 name=null pair=0,0 vals=1.5,2,0,4.25 nc=0 cv= map= origin=0,0 untouched=0}",
     "w:I_TO_D"},
    {"array sized by a count not given", "opts:\ncv = 4, 5, 6;\n",
     "opts{level=7 scale=0 name=null pair=0,0 vals= nc=3 cv=4,5,6 map= origin=0,0 untouched=0}", ""},
    {"array sized by a count given", "opts:\nnc = 2;\ncv = 4, 5, 6;\n",
     "opts{level=7 scale=0 name=null pair=0,0 vals= nc=2 cv=4,5 map= origin=0,0 untouched=0}",
     "DATA_IGNORED"},
    {"count of more values and a negative count", "opts:\nnc = -1;\n",
     "opts{level=7 scale=0 name=null pair=0,0 vals= nc=0 cv= map= origin=0,0 untouched=0}",
     "INVALID_COUNT"},
    {"count with two values", "opts:\nnc = 1, 2;\ncv = 9;\n",
     "opts{level=7 scale=0 name=null pair=0,0 vals= nc=1 cv=9 map= origin=0,0 untouched=0}",
     "DATA_IGNORED"},
    {"structure array from brace groups",
     "opts:\nlayer_mapping = {1, \"a\"}, , {2}, {3, \"c\", 99};\n",
     "opts{level=7 scale=0 name=null pair=0,0 vals= nc=0 cv= map=1:\"a\",0:null,2:null,3:\"c\" "
     "origin=0,0 untouched=0}",
     ""},
    {"single structure", "opts:\norigin = {1.5, -2.0};\n",
     "opts{level=7 scale=0 name=null pair=0,0 vals= nc=0 cv= map= origin=1.5,-2 untouched=0}", ""},
    {"fields of other types are left alone", "opts:\nuntouched = 5;\n", kDefaults, ""},
    {"unknown key", "opts:\nlevel = 1;\nbogus = 2;\n",
     "opts{level=1 scale=0 name=null pair=0,0 vals= nc=0 cv= map= origin=0,0 untouched=0}",
     "UNDEFINED_SYMBOL"},
    {"three sections", "third:\nk = 5;\nother:\ntext = \"t\";\nopts:\nlevel = 2;\n",
     "opts{level=2 scale=0 name=null pair=0,0 vals= nc=0 cv= map= origin=0,0 untouched=0} "
     "other{\"t\"} third{5}",
     ""},
    {"section of no type", "opts:\nnowhere:\nx = 1;\n", kDefaults, "INVALID_SECTION"},
    {"no header with three types", "level = 1;\n", "", "INVALID_DEFAULT"},
};

TEST_F(CfgRead, FillTable) {
  for (const FillCase &c : kFill) {
    int model = 0;
    std::string msgs;
    // The status is 0 even for rows that print errors: a bad value, key or section is reported,
    // and the read still yields a model.
    EXPECT_EQ(Read(opts, c.text, &model, &msgs), 0) << c.what;
    EXPECT_GT(model, 0) << c.what;
    EXPECT_EQ(DumpOpts(model), c.records) << c.what;
    EXPECT_EQ(msgs, c.msgs) << c.what;
    // Clears the models of this row before the next one is read.
    cfg_Cleanup();
  }
}

TEST_F(CfgRead, MessagesNameLineAndKey) {
  int model;
  std::string msgs;
  TempFile f("opts:\n\npair = 1, 2, 3;\nbogus = 1;\n");
  testing::internal::CaptureStderr();
  cfg_ReadFile(0, opts, f.path.c_str(), nullptr, &model);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Line #3: Data points discarded: 'pair'\nOnly 2 of 3 data points extracted."),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("Line #4:  Undefined symbol: 'bogus'"), std::string::npos) << err;
}

// With a single type in the definition, statements before any header belong to that type. A header
// with the type's own name works as well, and one with another name leaves the type without a
// record.
TEST_F(CfgRead, OneTypeTakesTheUnnamedSectionOrItsOwn) {
  int model;
  std::string msgs;
  MDA_PTR p;
  EXPECT_EQ(Read(one, "k = 9;\ns = \"x\";\n", &model, &msgs), 0);
  EXPECT_EQ(msgs, "");
  struct Only {
    int32_t hdr[4];
    int32_t k;
    char *s;
  };
  Only *o = Lock<Only>(model, 0x50000, &p);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->k, 9);
  EXPECT_STREQ(o->s, "x");
  mda_UnlockEntity(0, p);
  // Upper case in both the header and the key: names match without regard to case.
  EXPECT_EQ(Read(one, "ONLY:\nK = 1;\n", &model, &msgs), 0);
  o = Lock<Only>(model, 0x50000, &p);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->k, 1);
  mda_UnlockEntity(0, p);
  // The read itself succeeds; the missing record shows only in the message and in the lookup that
  // follows.
  EXPECT_EQ(Read(one, "elsewhere:\nk = 1;\n", &model, &msgs), 0);
  EXPECT_EQ(msgs, "ENT_WO_SECTION");
  testing::internal::CaptureStderr();
  EXPECT_EQ(cfg_GetEntity(model, 0x50000, &p), CFG_ENT_NOT_FOUND);
  // The pair in the message is the type number split into its upper and lower 16 bits: 0x50000
  // gives 5:0.
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "Configuration entity only (5:0) not found."),
            std::string::npos);
  // The pointer still held the record of the earlier lookup, so a failed lookup has to clear it.
  EXPECT_EQ(p, MDA_NULL_PTR);
}

// A type the model lacks is named by the model's own definition, whatever
// definition is current: the drawing list's 0x10000 is "translations",
// never the current definition's "opts".
TEST_F(CfgRead, MissingTypeIsNamedByTheModelsDefinition) {
  int model;
  std::string msgs;
  EXPECT_EQ(Read(trans, "config_file:\nconfig_file_name = \"c\";\n", &model, &msgs), 0);
  const DDF *prev = ddf_SetCurrent(opts);
  MDA_PTR p;
  testing::internal::CaptureStderr();
  EXPECT_EQ(cfg_GetEntity(model, 0x10000, &p), CFG_ENT_NOT_FOUND);
  std::string err = testing::internal::GetCapturedStderr();
  // Put back before the check, so the tear-down runs with the definition that was current earlier.
  ddf_SetCurrent(prev);
  EXPECT_NE(err.find("Configuration entity translations (1:0) not found."), std::string::npos)
      << err;
}

TEST_F(CfgRead, DrawingListExampleAndEachSyntaxError) {
  const std::string text =
      "# drawing list\n"
      "translations:\n"
      "trans_list = {\"C\", \"PROJ\", \"SMITH\", \"PLAN1\", \"plan1.dxf\"},\n"
      "             {\"D\", \"PROJ\", \"JONES\", \"PLAN2\", \"plan2.dxf\"};\n"
      "config_file:\n"
      "config_file_name = \"zvdwg.cfg\";\n"
      "direction_trans:\n"
      "dir = \"OUTPUT\";\n"
      "logfile = \"zvdwg.log\";\n"
      "overwrite = \"YES\";\n"
      "file_type = \"DXF\";\n";
  // Reads one variant of the drawing list, compares messages and error count, then confirms that
  // the records of all three types are intact. An ASSERT in here leaves only the lambda, so the
  // remaining variants still run.
  auto check = [&](const std::string &t, const char *expect_msgs, const char *what) {
    int model;
    std::string msgs;
    EXPECT_EQ(Read(trans, t, &model, &msgs), 0) << what;
    EXPECT_EQ(msgs, expect_msgs) << what;
    /* Every message but a warning counts as an error the read recovered
    ** from. */
    int errors = 0;
    std::istringstream words(expect_msgs);
    // Counts the expected errors from the summary: words starting with @ are echoes of a line and
    // those starting with w: are warnings. "@12:9 COP_EXP UNDEFINED_SYMBOL" counts 2, and "@12:5
    // w:NESTED_COMMENT" counts 0.
    for (std::string w; words >> w;) errors += w[0] != '@' && w.rfind("w:", 0) != 0;
    EXPECT_EQ(cfg_ErrorCount(), errors) << what;
    MDA_PTR p;
    testing::internal::CaptureStderr();
    struct Tr {
      int32_t hdr[4];
      TransPair *trans_list;
    } *tr = Lock<Tr>(model, 0x10000, &p);
    ASSERT_NE(tr, nullptr) << what;
    // Has to hold before the two elements are indexed below.
    ASSERT_EQ(BlockBytes(tr->trans_list), 2 * sizeof(TransPair)) << what;
    EXPECT_STREQ(tr->trans_list[0].user, "SMITH") << what;
    EXPECT_STREQ(tr->trans_list[1].dxf_file, "plan2.dxf") << what;
    mda_UnlockEntity(0, p);
    struct Cf {
      int32_t hdr[4];
      char *config_file_name;
    } *cf = Lock<Cf>(model, 0x20000, &p);
    ASSERT_NE(cf, nullptr) << what;
    EXPECT_STREQ(cf->config_file_name, "zvdwg.cfg") << what;
    mda_UnlockEntity(0, p);
    struct Dt {
      int32_t hdr[4];
      char *dir, *logfile, *overwrite, *file_type;
    } *dt = Lock<Dt>(model, 0x30000, &p);
    ASSERT_NE(dt, nullptr) << what;
    EXPECT_STREQ(dt->dir, "OUTPUT") << what;
    EXPECT_STREQ(dt->file_type, "DXF") << what;
    mda_UnlockEntity(0, p);
    testing::internal::GetCapturedStderr();
  };
  check(text, "", "as written");
  std::string crlf;
  for (char ch : text)
    crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  check(crlf, "", "with CR LF line ends");
  check(crlf + "junk = 1 2;\r\n", "@12:9 COP_EXP UNDEFINED_SYMBOL", "CR LF with an error");
  // Each kind of syntax error in a statement of its own, which is then
  // skipped; the records come out whole.
  const struct {
    // UNDEFINED_SYMBOL follows where a value was read before the error: the key junk is then kept
    // with that value and later found to match no field. Where the error comes before a first good
    // value, as in "junk = bad;", only the syntax error is printed.
    const char *bad;
    const char *msgs;
  } errors[] = {
      {"= \"x\";\n", "@12:0 IDEN_EXP"},
      {"junk \"x\";\n", "@12:5 CEQ_EXP"},
      {"junk = \"x\" \"y\";\n", "@12:11 COP_EXP UNDEFINED_SYMBOL"},
      {"junk = bad;\n", "@12:7 PVAL_EXP"},
      {"junk = {\"x\";\n", "@12:11 CB_EXP UNDEFINED_SYMBOL"},
      {"junk = \"x\"};\n", "@12:10 CB_INVAL UNDEFINED_SYMBOL"},
      {"junk = \"x\", {\"y\"};\n", "@12:12 OB_INVAL UNDEFINED_SYMBOL"},
      {"junk = {\"x\"}, \"y\";\n", "@12:14 OB_EXP UNDEFINED_SYMBOL"},
      {"junk = \"x\n;\n", "@12:7 NEWLINE_STRING"},
      {"junk = 1e;\n", "@12:7 PVAL_EXP"},
      {"junk = 99999999999;\n", "@12:7 RANGE_ERROR"},
      {"/* a /* b */\n", "@12:5 w:NESTED_COMMENT"},
  };
  for (const auto &e : errors)
    check(text + e.bad, e.msgs, e.bad);
}

// Statements without a section followed by a named section are fatal. The same statement alone, in
// the last row of kFill, gives only INVALID_DEFAULT and status 0.
TEST_F(CfgRead, FatalParseErrorsKeepTheModelWithoutRecords) {
  int model;
  std::string msgs;
  EXPECT_EQ(Read(opts, "level = 1;\nopts:\n", &model, &msgs), CFG_PARSE_ERROR);
  EXPECT_EQ(msgs, "SECTION_MISSING PARSE_ERROR");
  // The model handle is valid in spite of the error status.
  EXPECT_GT(model, 0);
  EXPECT_EQ(DumpOpts(model), "");
}

// Fields the reader refuses: an array of two dimensions, an array inside a
// structure.
const DDF_SRC kOddRows[] = {
    ddf_Type(0x60000, "odd", "Refused shapes"),
    ddf_Field(DDF_INT, "first", "", 1),
    ddf_Array(DDF_INT, "grid", "", ddf_Dim(2), ddf_Dim(2)),
    ddf_StructVar("rows"),
      ddf_Array(DDF_INT, "v", "", ddf_Dim(2)),
      ddf_Field(DDF_INT, "w"),
    ddf_End(),
};

// Both shapes are refused with a message while the read still returns 0. In the first text grid
// has no value, and only the array inside rows is reported, once for the two groups.
TEST_F(CfgRead, RefusedShapes) {
  const DDF *odd;
  ASSERT_EQ(ddf_Define("odd", 1, 0, kOddRows, std::size(kOddRows), &odd), 0);
  int model;
  std::string msgs;
  EXPECT_EQ(Read(odd, "rows = {1, 2}, {3};\n", &model, &msgs), 0);
  EXPECT_EQ(msgs, "ST_ARRAY");
  struct Row {
    int32_t v[2];
    int32_t w;
  };
  // The refused grid must stay declared, since it still takes its 16 bytes ahead of rows.
  struct Odd {
    int32_t hdr[4];
    int32_t first;
    int32_t grid[2][2];
    Row *rows;
  } *o;
  MDA_PTR p;
  ASSERT_NE(o = Lock<Odd>(model, 0x60000, &p), nullptr);
  ASSERT_EQ(BlockBytes(o->rows), 2 * sizeof(Row));
  // The first value of each group goes to w, as v is passed over: {1, 2} gives 1 and {3} gives 3.
  EXPECT_EQ(o->rows[0].w, 1);   // the array member takes no value
  EXPECT_EQ(o->rows[1].w, 3);
  mda_UnlockEntity(0, p);
  EXPECT_EQ(Read(odd, "first = 5; grid = 1;\n", &model, &msgs), 0);
  EXPECT_EQ(msgs, "MULT_DIM_ARRAY TRAVERSE_ENT_ERROR TRAVERSE_MODEL_ERROR");
  ddf_Release(odd);
}

// Every configuration model has a swap file in the temporary directory:
// gone when the model is deleted, and gone when the process exits without
// deleting it.
TEST_F(CfgRead, SwapFilesAreRemovedOnDeleteAndAtExit) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char tmpl[] = "/tmp/cfgswapXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  // Counts the names that do not start with a dot, which leaves out the directory's own two
  // entries. A directory that cannot be opened counts as 0.
  auto entries = [&] {
    int n = 0;
    DIR *d = opendir(dir.c_str());
    while (dirent *e = d ? readdir(d) : nullptr)
      n += e->d_name[0] != '.';
    if (d)
      closedir(d);
    return n;
  };
  const char *old = getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer getenv returned; old itself serves afterwards
  // only to tell set from unset.
  std::string saved = old ? old : "";
  setenv("TMPDIR", dir.c_str(), 1);
  int model;
  std::string msgs;
  EXPECT_EQ(Read(opts, "opts:\nlevel = 1;\n", &model, &msgs), 0);
  // Just the swap file: the configuration text was written directly under /tmp, outside this
  // directory.
  EXPECT_EQ(entries(), 1);
  EXPECT_EQ(cfg_Cleanup(), 0);
  EXPECT_EQ(entries(), 0);
  // No configuration model is open at this point, so the child's exit concerns only the model it
  // makes itself.
  pid_t pid = fork();
  if (pid == 0) {
    testing::internal::CaptureStderr();
    int m;
    // Reads from a string, so the child has no temporary file of its own to remove.
    int rc = cfg_ReadFile(CFG_SOURCE_TEXT, opts, "opts: level = 2;", nullptr, &m) == 0 &&
                     entries() == 1 ? 0 : 3;
    // Must be exit and not _exit, since the removal under test happens in the exit handling that
    // _exit skips. A code of 3 reports a failed read or a missing swap file.
    exit(rc);
  }
  int status = 0;
  // The child must have ended before the directory is counted again.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(entries(), 0);
  if (old)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
  rmdir(dir.c_str());
}

// The second text carries its own section headers and is merged key by key: level becomes 5, scale
// keeps the 2.5 of the file, and the section other is added. A key given in both sources causes no
// message.
TEST_F(CfgRead, SecondTextOverridesTheFile) {
  int model;
  std::string msgs;
  EXPECT_EQ(Read(opts, "opts:\nlevel = 1;\nscale = 2.5;\n", &model, &msgs,
                 "opts:\nlevel = 5;\nother:\ntext = \"t\";\n"),
            0);
  EXPECT_EQ(msgs, "");
  EXPECT_EQ(DumpOpts(model),
            "opts{level=5 scale=2.5 name=null pair=0,0 vals= nc=0 cv= map= origin=0,0 "
            "untouched=0} other{\"t\"}");
}

TEST_F(CfgRead, TextAsSourceAndBadArguments) {
  int model = -1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(cfg_ReadFile(CFG_SOURCE_TEXT, opts, "opts: level = 3;", nullptr, &model), 0);
  EXPECT_EQ(cfg_ReadFile(0, nullptr, "x", nullptr, &model), CFG_INVALID_DDF);
  // The refused read must reset the handle to 0 and not leave the one from the successful read
  // before it.
  EXPECT_EQ(model, 0);
  EXPECT_EQ(cfg_ReadFile(0, opts, "/nonexistent/x.cfg", nullptr, &model), CFG_OPEN_ERROR);
  MDA_PTR p;
  EXPECT_EQ(cfg_GetEntity(17, 0x10000, &p), CFG_INVALID_MODEL);
  EXPECT_EQ(cfg_GetEntity(-1, 0x10000, &p), CFG_INVALID_MODEL);
  EXPECT_EQ(cfg_GetEntity(15, 0x10000, &p), CFG_INVALID_MODEL);
  testing::internal::GetCapturedStderr();
  msg_DiscardPending();
}

// The model is made directly with mda_CreateModel and not by a read. Its definition has the type
// asked for, yet the lookup fails with a different status from the one for a missing record.
TEST_F(CfgRead, ModelOfAnotherKindHasNoTypeIndex) {
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = one;
  int m;
  ASSERT_EQ(mda_CreateModel(0, &o, &m), 0);
  MDA_PTR p;
  testing::internal::CaptureStderr();
  EXPECT_EQ(cfg_GetEntity(m, 0x50000, &p), CFG__MOD_UDATA_ERROR);
  testing::internal::GetCapturedStderr();
  mda_DeleteModel(0, m);
}

TEST(CfgStrToLower, LowersAsciiInPlace) {
  // The last byte lies outside ASCII and must stay as it is. It is at the end of the literal
  // because a hex escape would swallow any hex digit after it.
  char s[] = "ABC-xyz_09\xC4";
  cfg_StrToLower(s);
  EXPECT_STREQ(s, "abc-xyz_09\xC4");
  // A null string must be accepted; the test passes only if this call returns.
  cfg_StrToLower(nullptr);
}

}  // namespace
