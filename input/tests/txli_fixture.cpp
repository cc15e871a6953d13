/*
** txli_fixture.cpp -- the input direction's test set-up.
*/
#include "txli_fixture.h"

#include "dxf/dxr.h"
#include "dxf/dxw.h"

#include <algorithm>

// These three are static because TestHandler is a plain function with no test object to reach.
// Tests set them to steer the handler or read what it did, and SetUp resets them for each test.
std::vector<Handled> Txli::handled;
int Txli::elements_per_record = 1;
MSG_ID Txli::handler_status = 0;

// Cuts or pads a name to exactly 20 characters, the form in which the tests pass model names to
// the store: "DRAWING" gets 13 blanks.
std::string Padded(const std::string &name)
{
  std::string s = name.substr(0, 20);
  s.resize(20, ' ');
  return s;
}

static char *Dup(const std::string &s) { return strdup(s.c_str()); }

// Brings up messages, database, options, a store in a folder of its own and one current entry, in
// that order, since the later steps use the earlier ones. TearDown takes it all down again.
void Txli::SetUp()
{
  msg_Init();
  ddf_Init(0);
  mda_Init(0);
  ASSERT_EQ(txl_RegisterDrawingDbSets(0), 0);
  dxf_RegisterReaderSet(0);   /* the reader's warnings print as in a run */
  ASSERT_EQ(txl_InitDrawingDdf(0), 0);
  ASSERT_EQ(gdx_InitLibrary(0), 0);
  MSG_ID st = 1;
  txl_RegisterMessageSets(&st);
  ASSERT_EQ(st, 0);
  txl_BuildMaptableKeywords(&st);
  // The option strings are heap copies because SetOption frees the old value before it stores a
  // new one.
  txl_Options.overwrite = strdup("YES");
  memcpy(txl_Options.file_type, "DXF", 4);
  txl_Options.model_space = 1;
  txl_Options.bylayer = strdup("NO");
  txl_Options.dimexplode = strdup("NO");
  txl_Options.polyline = strdup("NO");
  txl_Options.polylinewid = strdup("NONE");
  txl_Options.frozenlayers = strdup("NOSHOW");
  txl_Options.rndblocks = strdup("NO");
  txl_Options.trans_unused_blks = strdup("NO");

  // A writable array, since mkdtemp replaces the X's in place with the name it chose.
  char tmpl[] = "/tmp/zvin-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  root = tmpl;
  // The folders mirror the entry's drive A, group GRP and user USER; ModelPath and StoredModels
  // look for the filed models here.
  fs::create_directories(root / "store" / "A" / "GRP" / "USER");
  setenv("KAVRO_STORE", (root / "store").c_str(), 1);
  // A folder set in the caller's environment would otherwise change where drawings are looked for.
  unsetenv("ZELVAR_DXF_DIR");
  /* Temporary files of the run (the SPLINE dumps among them) stay in the
  ** test's own folder. */
  fs::create_directories(root / "tmp");
  setenv("TMPDIR", (root / "tmp").c_str(), 1);
  zvacc_InjectFault(nullptr, 0);
  ASSERT_EQ(IUE_batch_init(), 0);
  int32_t req[3] = {31, 0, 1}, reply[2] = {0, 0};
  ASSERT_EQ(ZV_bubegn(0, req, reply, 567), 0);
  // The second reply word is the connection handle, which the translator reads from this global.
  txl_ConnectionHandle = reply[1];
  ASSERT_EQ(ZV_budriv(1, 1, "A", 1), 0);

  // Zeroed, so fields not set below are null or 0. Its strings are heap copies, and TearDown frees
  // the entry as a chain of one.
  TransEntry *e = (TransEntry *)calloc(1, sizeof(TransEntry));
  e->drive = Dup("A");
  e->group = Dup("GRP ");
  e->user = Dup("USER  ");
  e->file = Dup("in.dxf");
  e->model = Dup(Padded("DRAWING"));
  txl_CurrentEntry = e;
  handled.clear();
  elements_per_record = 1;
  handler_status = 0;
  // Four entity families go to TestHandler, so the walk can be tested without the real geometry
  // handlers.
  for (txl_RecordType t : {TXL_RT(TXL_FAM_LINE, 0), TXL_RT(TXL_FAM_POINT, 0),
                           TXL_RT(TXL_FAM_INSERT, 0), TXL_RT(TXL_FAM_CIRCLE, 0)})
    txli_SetHandler(t, TestHandler);
}

void Txli::TearDown()
{
  // A test that stops at a failed ASSERT may leave the capture on; without this, all later output
  // would go on into its file.
  if (capturing) StopCapture();
  /* Every slot emptied: a drawing's run registers the element handlers,
  ** and the next test starts without them. */
  for (int family = TXL_FAM_LINE; family <= TXL_FAM_TOLERANCE; family++)
    txli_SetHandler(TXL_RT(family, 0), nullptr);
  txli_SetHandler(TXL_RT_BLOCK, nullptr);
  txli_SetHandler(TXL_RT_TABLE(TXL_TBL_UCS), nullptr);
  txli_SetHandler(TXLI_DIMENSION_EXPLODED, nullptr);
  // Ended first, while the store session and the libraries that its models need are still up.
  EndDrawing();
  ZV_buend(1, 1);
  // An injected fault and an element limit outlast the test that set them, so both are put back
  // here even if the test stopped early.
  zvacc_InjectFault(nullptr, 0);
  zvacc_SetElementLimit(1, ZV_DEFAULT_ELEMENT_LIMIT);
  txl_ConnectionHandle = 0;
  txl_FreeEntryChain(txl_CurrentEntry);
  txl_CurrentEntry = nullptr;
  gdx_TermLibrary(0);
  txl_TermDrawingDdf();
  txl_CurrentDrawingHeader = nullptr;
  txl_FreeOptions();
  txl_ReleaseCfhDefinition();
  msg_DiscardPending();
  msg_Shutdown();
  // With an error code remove_all does not throw, so a folder that cannot be removed does not
  // break the teardown.
  std::error_code ec;
  fs::remove_all(root, ec);
  // TMPDIR still names a folder that has just been removed.
  unsetenv("TMPDIR");
}

// Turns the base set-up into one that reads and writes real drawing files. It must run after the
// base, whose TestHandler slots it empties before the geometry handlers are registered.
void TxliFiles::SetUp()
{
  Txli::SetUp();
  txl_SetDrawingFileOps(txl_LoadDrawingFile, txl_SaveDrawingFile);
  for (int family : {TXL_FAM_LINE, TXL_FAM_POINT, TXL_FAM_INSERT, TXL_FAM_CIRCLE})
    txli_SetHandler(TXL_RT(family, 0), nullptr);
  txli_RegisterGeomHandlers();
}

void TxliFiles::TearDown()
{
  txl_SetDrawingFileOps(nullptr, nullptr);
  Txli::TearDown();
}

// Used where the caller gives no callback for loaded records: it accepts each one and does
// nothing.
static MSG_ID Unseen(MDA_PTR, void *) { return 0; }

// Loads a DXF file into a model of its own, lets the caller change it and saves it as DWG of the
// given version. The translator's current drawing is not used.
void TxliFiles::SaveAsDwg(const fs::path &dxf, const fs::path &dwg, int version,
                          MSG_ID (*seen)(MDA_PTR, void *), const std::function<void()> &change)
{
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  txl_SetDrawingDbHooks(0, &o);
  int model = 0;
  ASSERT_EQ(mda_CreateModel(0, &o, &model), 0);
  /* The model goes whatever fails on the way. */
  [&] {
    // A failed ASSERT returns only from the enclosing lambda, so control still reaches the delete
    // below it.
    ASSERT_EQ(txl_LoadHookOf(&o)(TXL_LOAD_QUIET, model, dxf.c_str(), seen ? seen : Unseen), 0);
    if (change) change();
    // A failed ASSERT inside change ends change alone, so the failure has to be asked for here
    // before going on to save.
    if (HasFatalFailure()) return;
    txl_DrawingHeaderBlock *hb = (txl_DrawingHeaderBlock *)o.user_block;
    ASSERT_NE(hb, nullptr);
    // The save call takes neither format nor version, so both are set in the model's header block
    // beforehand.
    hb->format = TXL_FORMAT_DWG;
    hb->version = version;
    EXPECT_EQ(txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, model, dwg.c_str(), 0), 0);
  }();
  mda_DeleteModel(0, model);
}

// The field must hold a heap string or null, and value must not point into the old string, which
// is freed before the copy is made.
void Txli::SetOption(char *&field, const char *value)
{
  free(field);
  field = strdup(value);
}

// Sets up an empty drawing without reading a file: old state is cleared, then the tables are
// filled, then the drawing's models are created. Tests call it before they add records or use the
// resolvers.
void Txli::BeginDrawing()
{
  txli__ResetDrawing();
  MSG_ID st = 1;
  txli_InitTables(&st);
  ASSERT_EQ(st, 0);
  txli__CreateDrawingObjects(&st);
  ASSERT_EQ(st, 0);
}

// Translates the records already in the database model. The status is returned unchecked, so a
// test can expect a failure.
MSG_ID Txli::TranslateLoaded()
{
  MSG_ID st = 0;
  txli__TranslateLoaded(&st);
  return st;
}

// TearDown calls this for every test, so it must do nothing if no drawing was begun, and still
// clean up if only one of the two models exists.
void Txli::EndDrawing()
{
  if (txli_D.db_model || txli_D.geo_model) txli__EndDrawing();
}

// Gives a filled record its pointer and has it sorted in as a new record. The pointer is created
// locked so that the record stays in place for the sorting, and the unlock ends that lock. Fields
// must be set before the call.
void Txli::Publish(void *rec, MDA_PTR *ptr)
{
  ASSERT_EQ(mda_CreatePointer(MDA_CREATE_LOCKED, rec, ptr), 0);
  txli_SortNewRecord(*ptr, rec);
  mda_UnlockEntity(0, *ptr);
}

// Creates a record but no pointer, so the answer is the null pointer; the caller fills the record
// through data and then calls Publish.
MDA_PTR Txli::AddRecord(txl_RecordType type, void **data)
{
  EXPECT_EQ(mda_NewRecord(0, txli_D.db_model, type, data), 0);
  return MDA_NULL_PTR;
}

// Builds the layer entries first, since the table record needs their pointers. Only the table is
// published; the entries are reached through it, in the order given.
MDA_PTR Txli::AddLayerTable(const std::vector<LayerDef> &layers)
{
  std::vector<MDA_PTR> entries;
  for (const LayerDef &l : layers) {
    void *rec = nullptr;
    EXPECT_EQ(mda_NewRecord(0, txli_D.db_model, TXL_RT_ENTRY(TXL_TBL_LAYER), &rec), 0);
    txl_LayerEntry *e = (txl_LayerEntry *)rec;
    strncpy(e->p.name, l.name, TXL_ENTRY_NAME_LEN - 1);
    e->flags = l.flags;
    e->colour = l.colour;
    strncpy(e->ltype, l.ltype, TXL_NAME_LEN - 1);
    MDA_PTR p = MDA_NULL_PTR;
    EXPECT_EQ(mda_CreatePointer(0, rec, &p), 0);
    entries.push_back(p);
  }
  void *rec = nullptr;
  EXPECT_EQ(mda_NewRecord(0, txli_D.db_model, TXL_RT_TABLE(TXL_TBL_LAYER), &rec), 0);
  txl_TableRec *t = (txl_TableRec *)rec;
  strcpy(t->name, "LAYER");
  t->count = (int32_t)entries.size();
  // An empty table has count 0 and no entry array.
  if (!entries.empty()) {
    EXPECT_EQ(mda_AllocMemory(0, t, (uint32_t)(entries.size() * sizeof(MDA_PTR)), &t->entries), 0);
    memcpy(t->entries, entries.data(), entries.size() * sizeof(MDA_PTR));
  }
  MDA_PTR p = MDA_NULL_PTR;
  Publish(rec, &p);
  return p;
}

MDA_PTR Txli::AddEntity(int family, const char *layer, int32_t colour, const char *ltype,
                        int32_t invisible, int member)
{
  void *rec = nullptr;
  EXPECT_EQ(mda_NewRecord(0, txli_D.db_model, TXL_RT(family, member), &rec), 0);
  txl_EntityPrefix *p = (txl_EntityPrefix *)rec;
  // Fills the header with defaults first; called later, it would undo the fields set below.
  txl_InitEntityHeader(&p->eh);
  strncpy(p->eh.layer, layer, TXL_NAME_LEN - 1);
  strncpy(p->eh.ltype, ltype, TXL_NAME_LEN - 1);
  p->eh.colour = colour;
  p->eh.invisible = invisible;
  MDA_PTR ptr = MDA_NULL_PTR;
  Publish(rec, &ptr);
  return ptr;
}

// Trailing blanks are dropped, so both "DRAWING" and its padded form lead to DRAWING.kvm.
std::string Txli::ModelPath(const std::string &name)
{
  std::string n = name;
  while (!n.empty() && n.back() == ' ') n.pop_back();
  return (root / "store" / "A" / "GRP" / "USER" / (n + ".kvm")).string();
}

// A file that cannot be opened gives no lines, so a model that was not filed looks like one
// without elements.
static std::vector<std::string> Lines(const std::string &path)
{
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Reads the filed model as text. Of the four numbers after "ELEMENT " only the item type and the
// show flag are kept.
std::vector<StoredElement> Txli::Elements(const std::string &name)
{
  std::vector<StoredElement> out;
  for (const std::string &l : Lines(ModelPath(name))) {
    if (l.rfind("ELEMENT ", 0) != 0) continue;
    std::istringstream s(l.substr(8));
    int ptr, itype, sub, show;
    s >> ptr >> itype >> sub >> show;
    out.push_back({itype, show});
  }
  return out;
}

// Like Elements, but also splits the text after the colon into words, which stay text so that a
// test can compare them as filed.
std::vector<StoredWords> Txli::ElementWords(const std::string &name)
{
  std::vector<StoredWords> out;
  for (const std::string &l : Lines(ModelPath(name))) {
    if (l.rfind("ELEMENT ", 0) != 0) continue;
    StoredWords e;
    std::istringstream s(l.substr(8));
    int ptr = 0;
    s >> ptr >> e.itype >> e.sub >> e.shown;
    const std::string rest = l.substr(l.find(':') + 1);
    for (size_t i = 0; i < rest.size();) {
      if (rest[i] == ' ') {
        i++;
        continue;
      }
      // A quoted word runs to its closing quote and keeps quotes and blanks: in "SLD " the quotes
      // are at 0 and 5, so j is 6 and the word has six characters.
      size_t j = rest[i] == '"' ? rest.find('"', i + 1) + 1 : rest.find(' ', i);
      // A last word has no blank after it, and an unclosed quote makes j wrap to 0. Both then run
      // to the end of the line; with j = 0 the loop would start over for ever.
      if (j == std::string::npos || j == 0) j = rest.size();
      e.words.push_back(rest.substr(i, j - i));
      i = j;
    }
    out.push_back(e);
  }
  return out;
}

std::vector<GeomEl> Txli::FiledElements(const std::string &name)
{
  std::vector<GeomEl> els;
  for (StoredWords &s : ElementWords(name)) {
    GeomEl e;
    e.itype = s.itype;
    e.shown = s.shown;
    e.sub = s.sub;
    e.w = std::move(s.words);
    els.push_back(e);
  }
  return els;
}

// Translates the entry's in.dxf from the test's own folder, where the caller must have written it,
// and returns the captured messages.
std::string Txli::TranslateScratchFile()
{
  setenv("ZELVAR_DXF_DIR", root.c_str(), 1);
  // A model left by an earlier call is removed, so what the test reads afterwards comes from this
  // run.
  fs::remove(ModelPath("DRAWING"));
  MSG_ID st = 1;
  StartCapture();
  txli_TranslateDrawing(&st);
  std::string out = StopCapture();
  EXPECT_EQ(st, 0) << out;
  return out;
}

// Puts together a DXF text with layer 0 and a layer OFF whose flag 1 marks it as frozen. The
// caller's parts must be whole pairs of group code and value, each line ended; without blocks the
// BLOCKS section is left out.
std::string Txli::TwoLayerDrawing(const char *version, const std::string &blocks,
                                  const std::string &entities)
{
  return std::string("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n") + version +
         "\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n2\n"
         "  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n"
         "  0\nLAYER\n  2\nOFF\n 70\n1\n 62\n7\n  6\nCONTINUOUS\n"
         "  0\nENDTAB\n  0\nENDSEC\n" +
         (blocks.empty() ? "" : "  0\nSECTION\n  2\nBLOCKS\n" + blocks + "  0\nENDSEC\n") +
         "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

std::vector<StoredOverlay> Txli::Overlays(const std::string &name)
{
  std::vector<StoredOverlay> out;
  for (const std::string &l : Lines(ModelPath(name))) {
    if (l.rfind("OVERLAY ", 0) != 0) continue;
    StoredOverlay o;
    // The name may contain blanks, so it is cut out by its quotes; the numbers before and after it
    // are read separately.
    size_t q1 = l.find('"'), q2 = l.find('"', q1 + 1);
    o.k = atoi(l.substr(8, q1 - 8).c_str());
    o.name = l.substr(q1 + 1, q2 - q1 - 1);
    std::istringstream s(l.substr(q2 + 1));
    s >> o.visible >> o.display;
    out.push_back(o);
  }
  return out;
}

std::vector<std::string> Txli::StoredModels()
{
  std::vector<std::string> out;
  for (auto &e : fs::directory_iterator(root / "store" / "A" / "GRP" / "USER"))
    if (e.path().extension() == ".kvm") out.push_back(e.path().stem().string());
  // A directory is listed in no fixed order, so the names are sorted for comparison.
  std::sort(out.begin(), out.end());
  return out;
}

static int saved_err = -1, saved_out = -1;
static std::string capture_path;

// Redirects descriptors 1 and 2 themselves, so that text printed through C streams is caught as
// well. Captures cannot be nested, as there is one set of saved descriptors.
void Txli::StartCapture()
{
  // Text still buffered belongs to the time before the capture and must go out to the old target.
  fflush(stdout);
  fflush(stderr);
  capture_path = (root / "capture.txt").string();
  FILE *f = fopen(capture_path.c_str(), "w");
  saved_err = dup(2);
  saved_out = dup(1);
  dup2(fileno(f), 2);
  dup2(fileno(f), 1);
  // Closes only the stream's own descriptor; the copies made on 1 and 2 keep the file open.
  fclose(f);
  capturing = true;
}

std::string Txli::StopCapture()
{
  // Flushed while the redirection still holds, so the last messages reach the file.
  fflush(stdout);
  fflush(stderr);
  dup2(saved_err, 2);
  dup2(saved_out, 1);
  close(saved_err);
  close(saved_out);
  // Keeps TearDown from stopping the capture again with descriptors that are already closed.
  capturing = false;
  std::ifstream in(capture_path);
  std::stringstream ss;
  ss << in.rdbuf();
  /* The printer breaks lines at 80 columns: join them for searching. */
  std::string s = ss.str();
  std::replace(s.begin(), s.end(), '\n', ' ');
  std::string out;
  for (char c : s)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

// Handler used in place of the real ones: it takes show state, line type and colour from the
// record's header and adds elements_per_record point elements, noting each in Txli::handled.
void TestHandler(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  void *rec = nullptr;
  if (mda_LockEntity(0, record, &rec) != 0) {
    *status = -1;
    return;
  }
  const txl_EntityPrefix *p = (const txl_EntityPrefix *)rec;
  int32_t show = 0;
  txli_EntityShowState(&p->eh, &show, status);
  // With frozenlayers NO a frozen entity adds nothing, and nothing is noted for it.
  if (!(show == TXLI_FROZEN && txli__Is(txl_Options.frozenlayers, "NO"))) {
    txli_ElementAttributes a;
    txli_InitElementAttributes(&a, status);
    txli_ResolveLineType(p->eh.ltype, p->eh.layer, &a.ltype_code);
    txli_ResolveColour(p->eh.colour, p->eh.layer, &a.colour);
    // A full model leaves the status 0, so model_full has to be tested as well to stop the loop.
    for (int n = 0; n < Txli::elements_per_record && *status == 0 && !txli_D.model_full; n++) {
      int32_t buf[ZV_MAX_ELEMENT_WORDS] = {0};
      int32_t at = 3;
      buf[0] = 3;
      txli_AppendElementAttributes(0, &at, buf, &a, status);
      buf[1] = at;
      float x = 1.0f, y = 2.0f;
      // Word at, counted from 1, is buf[at - 1]: with at = 11 the point goes into buf[10] and
      // buf[11].
      memcpy(&buf[at - 1], &x, 4);
      memcpy(&buf[at], &y, 4);
      txli_AddElement(*space, 100, buf, element, 0, show, record, status);
      // Noted whatever the add answered, so a call that found the model full is in the list too.
      Txli::handled.push_back({record, *element, show});
    }
  }
  mda_UnlockEntity(0, record);
  // The status a test asks for is given only if the handler itself met no error, so a real failure
  // is not hidden.
  if (*status == 0) *status = Txli::handler_status;
}
