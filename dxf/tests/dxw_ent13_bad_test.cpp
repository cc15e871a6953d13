// Version-13-only entities as a reader could hand them over broken:
// arrays missing behind their counts, negative counts, names and chunks
// that fill their fields without a NUL, values that are not numbers,
// references that name nothing; and a save whose writes fail part-way.
// Each file still passes the project's checker and loads in ezdxf.
#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <limits>
#include <sys/resource.h>

#include "dxw_ent13_fixture.h"

namespace {

struct DxwEnt13Bad : DxwEnt13 {
  void SetUp() override
  {
    DxwEnt13::SetUp();
    Make(13);
  }
  // Save with the message log open; the log's text.
  std::string SaveLogged(const char *name, std::string *text, MSG_ID want = 0,
                         int flags = TXL_SAVE_OVERWRITE)
  {
    OpenLog();
    EXPECT_EQ(Save(name, text, flags), want) << name;
    return CloseLog();
  }
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A count with no array behind it, or a negative count, is written as 0
// with no items and reported; the rest of the record is written.
TEST_F(DxwEnt13Bad, MissingArraysAndNegativeCounts)
{
  Tables();
  Objects();
  MDA_PTR p;
  txl_SplineRec *s = Ent<txl_SplineRec>(TXL_FAM_SPLINE, &p, 0);
  s->degree = 3;
  s->knot_count = 8;       // no knots
  s->ctrl_count = 4;       // no control points, but weights
  mda_AllocMemory(0, s, 4 * sizeof(double), &s->weights);
  s->weights[0] = 0.5;
  s->fit_count = -3;
  Done(p);
  txl_LeaderRec *l = Ent<txl_LeaderRec>(TXL_FAM_LEADER, &p, 0);
  l->vertex_count = 3;     // no vertices
  Done(p);
  l = Ent<txl_LeaderRec>(TXL_FAM_LEADER, &p, 0);
  l->vertex_count = -1;
  Done(p);
  txl_MlineRec *m = Ent<txl_MlineRec>(TXL_FAM_MLINE, &p, 0);
  mda_SetPtrField(p, standard, &m->style_ptr);
  m->vertex_count = 2;     // no vertices
  m->element_count = -2;
  Done(p);
  // Two vertices: the first without its element array, the second with
  // parameters missing and a negative fill count.
  m = Ent<txl_MlineRec>(TXL_FAM_MLINE, &p, 0);
  mda_SetPtrField(p, standard, &m->style_ptr);
  m->vertex_count = 2;
  m->element_count = 2;
  mda_AllocMemory(0, m, 2 * sizeof(txl_MlineVertex), &m->vertices);
  mda_AllocMemory(0, m, 2 * sizeof(txl_MlineElement), &m->vertices[1].elements);
  m->vertices[1].elements[0].param_count = 2;
  m->vertices[1].elements[1].fill_count = -1;
  Done(p);
  txl_MtextRec *t = Ent<txl_MtextRec>(TXL_FAM_MTEXT, &p, 0);
  t->chunk_count = 2;      // no chunks
  strcpy(t->style, "STANDARD");
  Done(p);
  t = Ent<txl_MtextRec>(TXL_FAM_MTEXT, &p, 0);
  t->chunk_count = -5;
  strcpy(t->style, "STANDARD");
  Done(p);
  txl_ModelerRec *r = Ent<txl_ModelerRec>(TXL_FAM_REGION, &p, 0);
  r->record_count = 2;     // no records
  Done(p);
  // A record whose lines are missing, and one with a null line.
  r = Ent<txl_ModelerRec>(TXL_FAM_3DSOLID, &p, 0);
  r->record_count = 2;
  mda_AllocMemory(0, r, 2 * sizeof(txl_ModelerRecord), &r->records);
  r->records[0].line_count = 3;
  r->records[1].line_count = 2;
  mda_AllocMemory(0, r, 2 * sizeof(char *), &r->records[1].lines);
  Str(r, &r->records[1].lines[1], "second line");
  Done(p);

  std::string text;
  std::string log = SaveLogged("counts.dxf", &text);
  // knot, control point, fit point; two leaders; MLINE vertices and
  // elements, the missing element array, parameters and fills; two MTEXT;
  // REGION records and 3DSOLID lines.
  EXPECT_EQ(dxw_Count(log, "DXW-BAD_COUNT"), 3 + 2 + 2 + 3 + 2 + 2) << log;
  Codes sp = dxw_CodesOf(text, "SPLINE");
  EXPECT_EQ(sp, (Codes{5, 100, 8, 100, 70, 71, 72, 73, 74, 42, 43, 44}));
  EXPECT_EQ(dxw_GroupOf(text, "SPLINE", 72), "     0");
  EXPECT_EQ(dxw_GroupOf(text, "SPLINE", 73), "     0");
  EXPECT_EQ(dxw_GroupOf(text, "SPLINE", 74), "     0");
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(dxw_GroupOf(text, "LEADER", 76, i), "     0");
    EXPECT_EQ(dxw_GroupOf(text, "LEADER", 10, i), "");
  }
  EXPECT_EQ(dxw_GroupOf(text, "MLINE", 72), "     0");
  EXPECT_EQ(dxw_GroupOf(text, "MLINE", 73), "     0");
  // Every vertex holds the two elements that group 73 gives.
  Codes ml = dxw_CodesOf(text, "MLINE", 1);
  Codes tail(ml.end() - 2 * (9 + 4), ml.end());
  EXPECT_EQ(tail, (Codes{11, 21, 31, 12, 22, 32, 13, 23, 33, 74, 75, 74, 75,
                         11, 21, 31, 12, 22, 32, 13, 23, 33, 74, 75, 74, 75}));
  EXPECT_EQ(ValuesOf(text, "MLINE", 74), (std::vector<std::string>(4, "     0")));
  for (int i = 0; i < 2; i++) {
    Codes mt = dxw_CodesOf(text, "MTEXT", i);
    EXPECT_EQ(std::count(mt.begin(), mt.end(), 1) + std::count(mt.begin(), mt.end(), 3), 0);
  }
  EXPECT_EQ(dxw_CodesOf(text, "REGION"), (Codes{5, 100, 8, 100, 70}));
  EXPECT_EQ(dxw_CodesOf(text, "3DSOLID"), (Codes{5, 100, 8, 100, 70, 1, 3}));
  EXPECT_EQ(ValuesOf(text, "3DSOLID", 3), (std::vector<std::string>{"second line"}));
  if (!Loads("counts.dxf", text)) JUDGE_MISSING("python3-ezdxf");
}

// Names of 32 characters and MTEXT chunks of 256 bytes fill their fields
// without a NUL: each is written up to its size and not a byte further.
TEST_F(DxwEnt13Bad, FullFieldsWithoutTheirNul)
{
  const std::string name(TXL_NAME_LEN, 'N'), chunk(TXL_MTEXT_CHUNK, 'c');
  Tables(name.c_str());  // a layer entry's name holds 32 characters and a NUL
  Objects();
  MDA_PTR p;
  txl_MtextRec *t = Ent<txl_MtextRec>(TXL_FAM_MTEXT, &p, 0);
  memcpy(t->style, name.data(), TXL_NAME_LEN);
  memcpy(t->p.eh.layer, name.data(), TXL_NAME_LEN);
  t->chunk_count = 2;
  // Its own block, so that nothing follows the last chunk.
  mda_AllocMemory(0, t, 2 * TXL_MTEXT_CHUNK, &t->chunks);
  memcpy(t->chunks[0], chunk.data(), TXL_MTEXT_CHUNK);
  memcpy(t->chunks[1], chunk.data(), TXL_MTEXT_CHUNK);
  t->height = 1.0;
  Done(p);
  txl_LeaderRec *l = Ent<txl_LeaderRec>(TXL_FAM_LEADER, &p, 0);
  memcpy(l->style, name.data(), TXL_NAME_LEN);
  l->text_height = 1.0;
  Done(p);
  txl_MlineRec *m = Ent<txl_MlineRec>(TXL_FAM_MLINE, &p, 0);
  memcpy(m->style, name.data(), TXL_NAME_LEN);  // no such style: STANDARD
  m->scale = 1.0;
  Done(p);
  txl_ToleranceRec *o = Ent<txl_ToleranceRec>(TXL_FAM_TOLERANCE, &p, 0);
  memcpy(o->style, name.data(), TXL_NAME_LEN);
  o->xdir[0] = 1.0;
  Done(p);

  std::string text;
  std::string log = SaveLogged("fields.dxf", &text);
  EXPECT_EQ(dxw_GroupOf(text, "MTEXT", 7), name);
  EXPECT_EQ(dxw_GroupOf(text, "MTEXT", 8), name);
  EXPECT_EQ(ValuesOf(text, "MTEXT", 3), (std::vector<std::string>{chunk}));
  EXPECT_EQ(ValuesOf(text, "MTEXT", 1), (std::vector<std::string>{chunk}));
  EXPECT_EQ(dxw_GroupOf(text, "LEADER", 3), name);
  EXPECT_EQ(dxw_GroupOf(text, "MLINE", 2), name);
  EXPECT_EQ(Trim(dxw_GroupOf(text, "MLINE", 340)), Trim(dxw_GroupOf(text, "MLINESTYLE", 5)));
  EXPECT_EQ(dxw_GroupOf(text, "TOLERANCE", 3), name);
  if (!Loads("fields.dxf", text)) JUDGE_MISSING("python3-ezdxf");
}

// Values that are not numbers are reported and written as 0.0; a weight
// that is not a number makes the spline rational like any weight not 1.
TEST_F(DxwEnt13Bad, ValuesThatAreNotNumbers)
{
  Tables();
  Objects();
  MDA_PTR p;
  txl_EllipseRec *e = Ent<txl_EllipseRec>(TXL_FAM_ELLIPSE, &p, 0);
  e->major[0] = 1.0;
  e->ratio = kNaN;
  e->end_param = std::numeric_limits<double>::infinity();
  Done(p);
  const double w[4] = {1.0, kNaN, 1.0, 1.0};
  Spline(0, w, 0);
  std::string text;
  std::string log = SaveLogged("nan.dxf", &text);
  EXPECT_EQ(dxw_Count(log, "DXW-NOT_FINITE"), 3);
  EXPECT_EQ(dxw_GroupOf(text, "ELLIPSE", 40), "0.0");
  EXPECT_EQ(dxw_GroupOf(text, "ELLIPSE", 42), "0.0");
  EXPECT_EQ(ValuesOf(text, "SPLINE", 41), (std::vector<std::string>{"1.0", "0.0", "1.0", "1.0"}));
  if (!Loads("nan.dxf", text)) JUDGE_MISSING("python3-ezdxf");
}

// The handle of the MLINESTYLE whose group 2 is name; "" for "".
std::string StyleHandle(const std::string &text, const std::string &name)
{
  if (name.empty()) return "";
  for (int i = 0;; i++) {
    std::string h = dxw_GroupOf(text, "MLINESTYLE", 5, i);
    if (h.empty()) return "(no style " + name + ")";
    if (dxw_GroupOf(text, "MLINESTYLE", 2, i) == name) return Trim(h);
  }
}

// An MLINE without a usable style reference names a multiline style of
// the file: the one its group 2 names, else STANDARD; with neither it is
// written without group 340 and reported.  Never a handle of nothing.
TEST_F(DxwEnt13Bad, MlineWithoutItsStyle)
{
  struct Case {
    const char *what;
    std::vector<const char *> styles;  // the drawing's; none: no objects
    bool groups;                       // four groups instead of the objects
    const char *name;                  // the MLINE's group 2
    bool line_ref;                     // the reference names a LINE
    const char *want;                  // the style 340 names, "" none
  } cases[] = {
      {"named", {"STANDARD", "CUSTOM"}, false, "CUSTOM", false, "CUSTOM"},
      {"unknown name", {"STANDARD", "CUSTOM"}, false, "OTHER", false, "STANDARD"},
      {"case", {"STANDARD", "CUSTOM"}, false, "custom", false, "CUSTOM"},
      {"wrong type", {"STANDARD", "CUSTOM"}, false, "CUSTOM", true, "CUSTOM"},
      {"default objects", {}, false, "CUSTOM", false, "STANDARD"},
      {"no style", {}, true, "STANDARD", false, ""},
  };
  std::vector<std::string> files;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (!files.empty()) {  // a new drawing for each case
      mda_DeleteModel(0, model);
      Make(13);
    }
    Tables();
    if (!c.styles.empty()) Objects(c.styles);
    if (c.groups) {
      MDA_PTR root;
      Done((New(TXL_RT_ROOTDICT, &root), root));
      for (int i = 0; i < 3; i++) {
        MDA_PTR g;
        txl_GroupRec *gr = (txl_GroupRec *)New(TXL_RT_GROUP, &g);
        snprintf(gr->name, sizeof gr->name, "G%d", i);
        Done(g);
      }
    }
    const double a[3] = {0, 0, 0}, b[3] = {1, 1, 0};
    MDA_PTR line = Line(a, b);
    MDA_PTR p = Mline(0, c.line_ref ? line : MDA_NULL_PTR);
    txl_MlineRec *m;
    ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, p, (void **)&m), 0);
    strcpy(m->style, c.name);
    Done(p);
    std::string text;
    files.push_back("mline" + std::to_string(files.size()) + ".dxf");
    std::string log = SaveLogged(files.back().c_str(), &text);
    std::string ref = Trim(dxw_GroupOf(text, "MLINE", 340));
    EXPECT_EQ(ref, StyleHandle(text, c.want));
    EXPECT_EQ(dxw_Count(log, "DXW-NO_REFERENCE"), *c.want ? 0 : 1) << log;
    EXPECT_EQ(dxw_CheckFile(text), "");
  }
  if (!LoadAll(files)) JUDGE_MISSING("python3-ezdxf");
}

// With kept handles a reference is the referenced record's handle text:
// an MLINE whose style keeps none writes no 340; a null style reference
// cannot be read, which ends the save, reported, and the old file stays.
TEST_F(DxwEnt13Bad, KeptHandlesReferences)
{
  Tables();
  Objects();
  // A style of no dictionary, which will keep no handle text.
  MDA_PTR bare;
  txl_MlineStyleRec *st = (txl_MlineStyleRec *)New(TXL_RT_MLINESTYLE, &bare);
  strcpy(st->name, "BARE");
  Done(bare);
  MDA_PTR p = Mline(0, bare);
  // A first save makes the defaults; then every record but the bare
  // style gets a handle text, as read from a file.
  std::string text;
  ASSERT_EQ(Save("first.dxf", &text), 0);
  next_kept = 0x100;
  ASSERT_EQ(mda_ForEachEntity(0, model, KeepHandle), 0);
  ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, bare, (void **)&st), 0);
  st->p.handle[0] = '\0';
  Done(bare);
  std::string log = SaveLogged("kept.dxf", &text, 0, TXL_SAVE_OVERWRITE | TXL_SAVE_KEEP_HANDLES);
  EXPECT_EQ(dxw_GroupOf(text, "MLINE", 5), KeptOf(p));
  EXPECT_EQ(dxw_GroupOf(text, "MLINE", 340), "");
  bool judged = Loads("kept.dxf", text);

  txl_MlineRec *m;
  ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, p, (void **)&m), 0);
  mda_RemoveParent(p, bare);
  m->style_ptr = MDA_NULL_PTR;
  Done(p);
  std::string old;
  log = SaveLogged("kept.dxf", &old, DXW_LINE_FAILED, TXL_SAVE_OVERWRITE | TXL_SAVE_KEEP_HANDLES);
  EXPECT_EQ(dxw_Count(log, "DXW-LOCK_FAILED"), 1) << log;
  EXPECT_TRUE(old == text) << "the old file changed";
  if (!judged) JUDGE_MISSING("python3-ezdxf");
}

// A LEADER whose reference names a record that is gone, or one of
// another drawing, is written without group 340 and reported.
TEST_F(DxwEnt13Bad, LeaderReferenceToNoRecord)
{
  Tables();
  Objects();
  MDA_PTR gone = Mtext(0, {"gone"}, "STANDARD");
  // A second drawing database with an MTEXT of its own.
  txl_DrawingHeaderBlock hb2 = {};
  hb2.version = 13;
  hb2.format = TXL_FORMAT_DXF;
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = txl_DrawingDdf;
  o.user_block = &hb2;
  int second;
  ASSERT_EQ(mda_CreateModel(MDA_CREATE_IN_MEMORY, &o, &second), 0);
  MDA_PTR other;
  txl_MtextRec *t;
  ASSERT_EQ(mda_CreateEntity(0, second, TXL_RT(TXL_FAM_MTEXT, 0), (void **)&t, &other), 0);
  Done(other);
  mda_SetCurrentModel(model);
  for (MDA_PTR ref : {gone, other}) {
    MDA_PTR p;
    txl_LeaderRec *l = Ent<txl_LeaderRec>(TXL_FAM_LEADER, &p, 0);
    l->annotation = ref;  // as a plain number: no parent link
    Done(p);
  }
  // A first save makes the defaults of version 13, so the second makes
  // no record that could take the deleted record's number.
  std::string text;
  ASSERT_EQ(Save("first.dxf", &text), 0);
  ASSERT_EQ(mda_DeleteEntity(0, gone), 0);
  std::string log = SaveLogged("leader.dxf", &text);
  EXPECT_EQ(dxw_Count(log, "DXW-NO_REFERENCE"), 2) << log;
  EXPECT_EQ(dxw_GroupOf(text, "LEADER", 340, 0), "");
  EXPECT_EQ(dxw_GroupOf(text, "LEADER", 340, 1), "");
  if (!Loads("leader.dxf", text)) JUDGE_MISSING("python3-ezdxf");
}

// The files a directory holds.
std::vector<std::string> FilesIn(const std::string &dir)
{
  std::vector<std::string> out;
  if (DIR *d = opendir(dir.c_str())) {
    while (struct dirent *e = readdir(d))
      if (e->d_name[0] != '.') out.push_back(e->d_name);
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A save whose writes fail part-way (the file-size limit reached, its
// signal ignored) fails with DXW 7 and leaves the old file as it was.
TEST_F(DxwEnt13Bad, WriteFailingPartWayKeepsTheOldFile)
{
  Tables();
  Objects();
  for (int i = 0; i < 150; i++) Twelve(0);  // several buffers of output
  std::string path = Path("big.dxf");
  std::ofstream(path, std::ios::binary) << "the old drawing\r\n";
  OpenLog();
  std::vector<std::string> before = FilesIn(dir);

  struct rlimit was;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  struct rlimit small = was;
  small.rlim_cur = 100000;  // between the first and the second buffer
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  MSG_ID st = txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, model, path.c_str(), 0);
  int64_t written = dxf_LastSaveStats.bytes;
  setrlimit(RLIMIT_FSIZE, &was);
  signal(SIGXFSZ, old_handler);
  std::string log = CloseLog();

  EXPECT_NE(st, 0);
  EXPECT_GE(written, 64000);  // the first buffer went out
  EXPECT_EQ(dxw_Count(log, "DXW-WRITE_FAILED"), 1) << log;
  EXPECT_EQ(dxw_ReadFile(path), "the old drawing\r\n");
  EXPECT_EQ(FilesIn(dir), before);  // no temporary file left

  // Without the limit the same save goes through.
  std::string text;
  ASSERT_EQ(Save("big.dxf", &text), 0);
  EXPECT_GT(text.size(), 200000u);
  EXPECT_EQ(dxw_CheckFile(text), "");
}

}  // namespace
