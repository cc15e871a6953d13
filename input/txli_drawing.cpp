/*
** txli_drawing.cpp -- the input translation of one drawing-list entry: the
** file's path, the target check, the drawing database and scratch
** geometry model, the load with the record callback that sorts every new
** record into the drawing's lists, the layering, the teardown and the
** summary of rejected lines and arcs.
*/
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>
#include <unistd.h>

#include "dxf/dxr.h"
#include "geometry/gdx.h"
#include "input/txli_int.h"
#include "platform/zvacc1/zvacc1.h"
#include "toolkit/lst/lst.h"
#include "translator/run/txl_run.h"
#include "translator/txl_options.h"

txli_DrawingState txli_D;

void txli__NoMemory(void)
{
  msg_IssuePrint(MSG_F_NOFLUSH, OLM_NOMEM, MSG_FATAL);
}

int txli__Is(const char *option, const char *value)
{
  return option && strcmp(option, value) == 0;
}

int txli__OneModelForm(void)
{
  const char *b = txl_Options.bylayer;
  return !(txli__Is(b, "TOMODEL") || txli__Is(b, "TOOVERLAY") || txli__Is(b, "YES"));
}

const char *txli__FileType(void)
{
  if (txli_D.read_as) return txli_D.read_as;
  return txl_Options.file_type[0] ? txl_Options.file_type : "DXF";
}

int32_t txli_BuildInputPath(const char *name, char path[TXLI_PATH_MAX])
{
  int n;
  const char *dir = getenv("ZELVAR_DXF_DIR");
  if (name[0] == '/')
    n = snprintf(path, TXLI_PATH_MAX, "%s", name);
  else if (dir && dir[0])
    n = snprintf(path, TXLI_PATH_MAX, "%s%s%s", dir, dir[strlen(dir) - 1] == '/' ? "" : "/",
                 name);
  else
    n = snprintf(path, TXLI_PATH_MAX, "zelvar/dxf/%s", name);
  if (n < 0 || n >= TXLI_PATH_MAX) {
    path[0] = '\0';
    return -1;
  }
  return 0;
}

void txli__ResetDrawing(void)
{
  txli_D.db_model = txli_D.geo_model = 0;
  memset(&txli_D.db_options, 0, sizeof txli_D.db_options);
  txli_D.path[0] = '\0';
  txli_D.saved_dir.clear();
  txli_D.blocks.clear();
  txli_D.layers.clear();
  txli_D.entities.clear();
  txli_D.ucs.clear();
  txli_D.ucs_next = 0;
  txli_D.ucs_names.clear();
  txli_D.current_style = txli_D.current_dimstyle = MDA_NULL_PTR;
  txli_D.block_details = nullptr;
  txli_D.filed_names.clear();
  txli__ForgetFrozen();
  txli_D.layer_info.clear();
  txli_D.layer_info_built = 0;
  txli_D.overlay_form = 0;
  txli_D.overlays.clear();
  txli_D.filed = 0;
  txli_D.parent_short = 0;
  txli_D.frozen_mark = 0;
  txli_D.dispatched = 0;
  txli_D.made = 0;
  txli_D.model_full = txli_D.retry = txli_D.insert_in_progress = 0;
  txli_D.current = MDA_NULL_PTR;
  txli_D.ditto_depth = 0;
  txli_D.block_names.clear();
  txli_D.unhandled.clear();
  txli_D.read_as = nullptr;
  txli_D.dimension_parts = nullptr;
  txli_D.dimensions_as_entities.clear();
  txli_D.cut_names.clear();
  txli_D.codepage = "ANSI_1252";
  txli_D.attdefs.clear();
  txli_D.dropped.clear();
  txli_D.tilted.clear();
  txl_ForgetChanges();
}

std::string txli__FirstPlace(MDA_PTR record)
{
  /* Where an entity stands, as a drafter finds it in the drawing: its
  ** handle, else the line a DXF reader met it at. */
  void *data = nullptr;
  std::string place = "no handle";
  if (mda_LockEntity(0, record, &data) == 0) {
    const txl_EntityPrefix *p = (const txl_EntityPrefix *)data;
    /* A handle field may carry blanks around it: the handle is its text. */
    std::string handle(p->handle, strnlen(p->handle, sizeof p->handle));
    size_t from = handle.find_first_not_of(' '), to = handle.find_last_not_of(' ');
    if (from != std::string::npos)
      place = "handle " + handle.substr(from, to - from + 1);
    else if (p->start_line > 0)
      place = "line " + std::to_string(p->start_line);
    mda_UnlockEntity(0, record);
  }
  return place;
}

void txli_CountDropped(MDA_PTR record, const char *kind, const char *why)
{
  txli_DrawingState::Dropped &d = txli_D.dropped[{kind, why}];
  if (d.count++ == 0) d.place = txli__FirstPlace(record);
}

std::string txli__HandleOrLine(const txl_EntityPrefix &p, const char *kind)
{
  const size_t n = strnlen(p.handle, sizeof p.handle);
  if (n > 0) return std::string(p.handle, n);
  if (p.start_line > 0)
    return "none (the " + std::string(kind) + " at line " + std::to_string(p.start_line) + ")";
  return "none";
}

std::string txli__RecordHandleOrLine(MDA_PTR record, const char *kind)
{
  void *data = nullptr;
  if (mda_LockEntity(0, record, &data) != 0) return "none";
  std::string place = txli__HandleOrLine(*(const txl_EntityPrefix *)data, kind);
  mda_UnlockEntity(0, record);
  return place;
}

void txli__TellTextCut(MDA_PTR record, const char *kind)
{
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_TEXT_TRUNCATED, MSG_WARNING, txli_D.path,
                 txli__RecordHandleOrLine(record, kind).c_str());
}

void txli__TellMirrored(const txl_EntityPrefix &p, const char *name, const char *kind)
{
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_MIRRORED, MSG_WARNING, name, txli_D.path,
                 txli__HandleOrLine(p, kind).c_str());
  txl_CountChangeOf("%s entities written backward or upside down came in read forward: their "
                    "mirroring is lost",
                    kind);
}

void txli__ForgetFrozen(void)
{
  txli_D.frozen.clear();
  txli_D.layer_names.clear();
  txli_D.frozen_entries.clear();
}

const txli_LayerInfo *txli__FindLayer(const char *name)
{
  if (!txli_D.layer_info_built) {
    txli_D.layer_info_built = 1;
    MDA_PTR table = txli_D.layers.empty() ? MDA_NULL_PTR : txli_D.layers.front();
    void *trec = nullptr;
    if (table && mda_LockEntity(0, table, &trec) == 0) {
      const txl_TableRec *t = (const txl_TableRec *)trec;
      for (int32_t i = 0; t->entries && i < t->count; i++) {
        void *rec = nullptr;
        /* A record that cannot be locked ends the look-up's table. */
        if (mda_LockEntity(0, t->entries[i], &rec) != 0) break;
        const txl_LayerEntry *le = (const txl_LayerEntry *)rec;
        std::string key(le->p.name, strnlen(le->p.name, TXL_ENTRY_NAME_LEN));
        txli_D.layer_info.emplace(
            key, txli_LayerInfo{le->colour, std::string(le->ltype, strnlen(le->ltype, TXL_NAME_LEN))});
        mda_UnlockEntity(0, t->entries[i]);
      }
      mda_UnlockEntity(0, table);
    }
  }
  auto it = txli_D.layer_info.find(name ? name : "");
  return it == txli_D.layer_info.end() ? nullptr : &it->second;
}

/* The hook the question below replaces for a moment. */
static zvacc_ReportHook txli__asked_hook;

/* Only the store's notices (what it did, such as removing a killed run's
** lock the first time it uses a folder) pass while the question is asked:
** the reasons it gives for a refusal come again with the open. */
static void txli__NoticesOnly(int kind, const char *line)
{
  if (kind != ZV_REPORT_NOTICE) return;
  if (txli__asked_hook)
    txli__asked_hook(kind, line);
  else
    zvacc_Notice(nullptr, 0, "%s", line);   /* standard error, as without a hook */
}

void txli_ModelExists(const char *name, int32_t *exists, int32_t space, MSG_ID *status)
{
  *status = 0;
  *exists = 0;
  /* Only a question: the open that follows makes the same calls and says
  ** why the store refuses, under the drawing's heading, once. */
  zvacc_ReportHook hook = zvacc_SetReportHook(txli__NoticesOnly);
  txli__asked_hook = hook;
  const char *drive = txli__Drive();
  if (strcmp(drive, "?") != 0) (void)ZV_budriv(1, space, drive, TXLI_SITE);
  *exists = ZV_buopen(1, space, txli__Group(), txli__User(), name, TXLI_SITE) == ZV_ST_EXISTS;
  zvacc_SetReportHook(hook);
}

void txli_ReadHeaderMode(int model)
{
  MDA_MODEL_INFO info;
  if (mda_GetModelInfo(model, &info) != 0 || !info.user_block) return;
  const txl_DrawingHeaderBlock *block = (const txl_DrawingHeaderBlock *)info.user_block;
  void *rec = nullptr;
  if (!block->header || mda_LockEntity(0, block->header, &rec) != 0) return;
  const txl_DrawingHeader *header = (const txl_DrawingHeader *)rec;
  txli_Run.attribute_display = header->attmode;
  txli_D.codepage.assign(header->dwgcodepage, strnlen(header->dwgcodepage, sizeof header->dwgcodepage));
  mda_UnlockEntity(0, block->header);
}

void txli_SortNewRecord(MDA_PTR record, void *data)
{
  if (!data) return;
  DTF type = ((const txl_RecordHeader *)data)->type;
  int family = (int)((uint32_t)type >> 16), member = (int)((uint32_t)type & 0xFFFFu);
  try {
    if (family == TXL_FAM_HEADER) {
      txli_D.entities.push_back(record);
    } else if (family == TXL_FAM_TABLE) {
      switch (member) {
      case TXL_TBL_LTYPE: case TXL_TBL_VIEW: case TXL_TBL_VPORT: case TXL_TBL_APPID:
        txli_D.entities.push_back(record);
        break;
      case TXL_TBL_STYLE:
        txli_D.entities.push_back(record);
        txli_D.current_style = record;
        break;
      case TXL_TBL_DIMSTYLE:
        txli_D.entities.push_back(record);
        txli_D.current_dimstyle = record;
        break;
      case TXL_TBL_LAYER:
        if (!txli__Is(txl_Options.frozenlayers, "YES")) {
          MSG_ID st = 0;
          txli_CollectFrozenLayers(record, &st);
        }
        txli_D.layers.push_back(record);
        break;
      case TXL_TBL_UCS:
        txli_D.ucs.push_back(record);
        break;
      default:
        break;
      }
    } else if (family == TXL_FAM_BLOCK && (member == 0 || member == 1)) {
      txli_D.blocks.push_back(record);
      if (!txli__Is(txl_Options.trans_unused_blks, "NO") &&
          ((const txl_BlockRec *)data)->name[0] != '*')
        txli_D.entities.push_back(record);
    } else if (((family >= TXL_FAM_LINE && family <= TXL_FAM_REGION) ||
                (family >= TXL_FAM_PLINE_3D && family <= TXL_FAM_PLINE_BMESH)) &&
               (member == 0 || member == 1 ||
                (family == TXL_FAM_POLYLINE && member == TXL_VARIANT_PLINE_INPUT))) {
      if (((const txl_EntityPrefix *)data)->eh.inblock == 0) txli_D.entities.push_back(record);
    } else if (family == TXL_FAM_ATTDEF) {
      txli_D.attdefs.push_back(record);
    }
  } catch (const std::bad_alloc &) {
    /* The callback cannot answer: a record left out of the lists would be
    ** lost without a word, so the run ends as on any memory failure. */
    txli__NoMemory();
  }
}

static MSG_ID txli__SortCallback(MDA_PTR record, void *data)
{
  txli_SortNewRecord(record, data);
  return 0;
}

static void txli__SaveDirectory(void)
{
  char *cwd = getcwd(nullptr, 0);
  txli_D.saved_dir = cwd ? cwd : "";
  free(cwd);
}

void txli__CreateDrawingObjects(MSG_ID *status)
{
  *status = 0;
  MSG_ID st = mda_InitModelOptions(0, &txli_D.db_options);
  if (st == 0) st = txl_SetDrawingDbHooks(0, &txli_D.db_options);
  if (st == 0) {
    txli__SaveDirectory();
    st = mda_CreateModel(0, &txli_D.db_options, &txli_D.db_model);
    if (st) txli_D.db_model = 0;
  }
  if (st == 0) {
    MDA_MODEL_OPTIONS geo;
    st = mda_InitModelOptions(0, &geo);
    if (st == 0) st = gdx_GetModuleInfo(0, &geo);
    if (st == 0) {
      txli__SaveDirectory();
      st = mda_CreateModel(0, &geo, &txli_D.geo_model);
      if (st) txli_D.geo_model = 0;
    }
  }
  if (st == 0) st = mda_SetCurrentModel(txli_D.db_model);
  if (st) {
    txli_IssueDrawingStop(st);
    *status = -1;
  }
}

/* An attribute definition has its place in a block, whose inserts carry
** its values; one that no block lists stands in the drawing itself and
** makes nothing: counted for the drawing's report. */
static void txli__CountLooseAttdefs(void)
{
  if (txli_D.attdefs.empty()) return;
  std::unordered_set<MDA_PTR> owned;
  for (MDA_PTR b : txli_D.blocks) {
    void *rec = nullptr;
    if (mda_LockEntity(0, b, &rec) != 0) continue;
    const txl_BlockRec *block = (const txl_BlockRec *)rec;
    for (int32_t i = 0; block->attdefs && i < block->attdef_count; i++)
      owned.insert(block->attdefs[i]);
    mda_UnlockEntity(0, b);
  }
  for (MDA_PTR a : txli_D.attdefs)
    if (!owned.count(a))
      txl_CountChange("ATTDEF entities outside a block made no element: an attribute "
                      "definition has its place in a block");
}

void txli__TranslateLoaded(MSG_ID *status)
{
  *status = 0;
  txli__CountLooseAttdefs();
  MSG_ID st = mda__CreatePtrMap(0x10000, 8, &txli_D.block_details);
  if (st) {
    txli_D.block_details = nullptr;
    txli_IssueDrawingStop(st);
    *status = -1;
    return;
  }
  txli_ReadHeaderMode(txli_D.db_model);
  int32_t space = TXLI_SPACE, element = 0;
  MSG_ID parent = 0;
  const char *bylayer = txl_Options.bylayer;
  /* A parent is filed only after a walk that did not stop, and only over
  ** models that were filed: never one that lost its overlays. */
  if (txli__Is(bylayer, "TOMODEL")) {
    txli_TranslateByLayer(&space, &element, status);
    if (*status == 0 && txli_D.filed > 1) txli_BuildParentFromModels(&space, &element, &parent);
  } else if (txli__Is(bylayer, "TOOVERLAY") || txli__Is(bylayer, "YES")) {
    txli_D.overlay_form = 1;
    txli_TranslateByLayer(&space, &element, status);
    if (*status == 0 && txli_D.filed > 0) txli_BuildParentFromOverlays(&space, &element, &parent);
  } else {
    txli_TranslateOneModel(&space, &element, status);
    if (*status == 0 && txli_D.filed > 1) txli_BuildParentFromModels(&space, &element, &parent);
  }
  if (*status == 0 && txli_D.filed == 0 && !txli__OneModelForm())
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NO_ENTITIES, MSG_ERROR, txli__FileType(), txli_D.path);
  txli__ForgetFrozen();
  for (const auto &[kind, count] : txli_D.unhandled)
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NO_HANDLER, MSG_WARNING, (int)count, kind.c_str());
  if (!txli_D.dimensions_as_entities.empty())
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_DIMENSIONS_AS_ENTITIES, MSG_WARNING,
                   (int)txli_D.dimensions_as_entities.size());
  txl_ReportChanges(TXLI_CHANGED, MSG_F_NOFLUSH);
  if (*status == 0) *status = parent;
}

static void txli__DeleteModel(int *model)
{
  if (!*model) return;
  if (!txli_D.saved_dir.empty() && chdir(txli_D.saved_dir.c_str()) != 0)
    msg_IssuePrint(MSG_F_NOFLUSH, KTV_BAD_FILENAME, MSG_WARNING, txli_D.saved_dir.c_str());
  MSG_ID st = mda_DeleteModel(0, *model);
  if (st) txli_IssueDrawingStop(st);
  *model = 0;
}

void txli__EndDrawing(void)
{
  if (txli_D.block_details) {
    MSG_ID st = mda__FreePtrMap(txli_D.block_details);
    if (st) txli_IssueDrawingStop(st);
    txli_D.block_details = nullptr;
  }
  txli_D.overlays.clear();
  txli_D.blocks.clear();
  txli_D.layers.clear();
  txli_D.entities.clear();
  txli_D.ucs.clear();
  txli_D.attdefs.clear();
  for (const auto &[what, d] : txli_D.dropped)
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_DROPPED, MSG_WARNING, (int)d.count, what.first.c_str(), txli_D.path,
                   what.second.c_str(), d.place.c_str());
  txli_D.dropped.clear();
  for (const auto &[kind, d] : txli_D.tilted)
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_TILTED, MSG_WARNING, (int)d.count, kind.c_str(), txli_D.path,
                   d.place.c_str());
  txli_D.tilted.clear();
  txli__DeleteModel(&txli_D.geo_model);
  txli__DeleteModel(&txli_D.db_model);
}

/* Loads the drawing; 1 when the drawing is to be translated, which only a
** whole read is; *failed is set for everything else. */
static int txli__Load(int *failed)
{
  if (!txl_FileExists(0, txli_D.path)) {
    msg_IssuePrint(MSG_F_NOFLUSH, KTV_NOT_FOUND, MSG_FATAL, txli_D.path);
    *failed = 1;
    return 0;
  }
  /* The content, not the list's file_type, decides how the file is read,
  ** and the progress line says which; the load reports a file of neither
  ** kind. */
  txl_FileKind kind = TXL_KIND_UNKNOWN;
  dxf_FileKindInfo *info = nullptr;
  if (dxf_DetectFileKind(DXF_DETECT_QUIET, txli_D.path, &kind, &info) == 0 &&
      (kind == TXL_KIND_DXF || kind == TXL_KIND_DWG)) {
    txli_D.read_as = kind == TXL_KIND_DWG ? "DWG" : "DXF";
    msg_Print(0, TXLI_PARSING, txli_D.path, txli_D.read_as);
  }
  dxf_FreeFileKindInfo(kind, info);
  txl_LoadHook load = txl_LoadHookOf(&txli_D.db_options);
  MSG_ID st = load ? load(TXL_LOAD_QUIET, txli_D.db_model, txli_D.path, txli__SortCallback)
                   : DDH_NOT_AVAILABLE;
  if (st == 0) return 1;
  *failed = 1;
  /* The reader has said up to which line it read.  A drawing that was not
  ** read whole files nothing: its stored models keep what they hold. */
  if (st == DXR_READ_INCOMPLETE)
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NOT_READ_WHOLE, MSG_FATAL, txli_D.path);
  if (st == KTV_NOT_FOUND) msg_IssuePrint(MSG_F_NOFLUSH, KTV_NOT_FOUND, MSG_FATAL, txli_D.path);
  return 0;
}

/* The models an input run's entries have filed, each with the drawing
** file of its entry, while the driver runs a list (txli_WatchRunModels):
** an entry never replaces a model an earlier entry of the run filed. */
static std::map<std::string, std::string> txli__RunModels;
static int txli__Watching;

void txli_WatchRunModels(int on)
{
  txli__RunModels.clear();
  txli__Watching = on;
}

/* A field as the store names its folder or file: trailing blanks dropped. */
static std::string txli__Field(const char *text)
{
  std::string s = text ? text : "";
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

/* The model of the entry's drive, group and user by that name, as the
** store tells models apart: the same text, letter case counting. */
static std::string txli__RunModelKey(const std::string &name)
{
  return txli__Field(txli__Drive()) + "/" + txli__Field(txli__Group()) + "/" +
         txli__Field(txli__User()) + "/" + txli__Field(name.c_str());
}

/* 1 after TXLI_FILED_BEFORE when one of the drawing's models is one an
** earlier entry of the run filed: the drawing then files none. */
static int txli__FiledBefore(const std::vector<std::string> &names)
{
  for (const std::string &n : names) {
    auto earlier = txli__RunModels.find(txli__RunModelKey(n));
    if (earlier == txli__RunModels.end()) continue;
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_FILED_BEFORE, MSG_FATAL, txli_D.path,
                   txli__Field(txli__Group()).c_str(), txli__Field(txli__User()).c_str(),
                   txli__Field(n.c_str()).c_str(), earlier->second.c_str());
    return 1;
  }
  return 0;
}

/* The end of the held filings: committed after a whole translation, else
** dropped, the stored models keeping what they hold. */
static void txli__EndFilings(int failed)
{
  std::vector<std::string> names;
  names.swap(txli_D.filed_names);
  if (!failed && txli__Watching && txli__FiledBefore(names)) {
    zvacc_DropFilings();
    return;
  }
  if (failed) {
    zvacc_DropFilings();
    if (txli_D.filed > 0) msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NONE_FILED, MSG_ERROR, txli_D.path);
    return;
  }
  for (const std::string &n : names) msg_Print(0, TXLI_FILING, txli__Group(), txli__User(), n.c_str());
  char name[21];
  int16_t answer = zvacc_CommitFilings(name);
  /* The models replaced: all, or those before the one that failed. */
  for (const std::string &n : names) {
    if (answer != 0 && txli__Field(n.c_str()) == txli__Field(name)) break;
    if (txli__Watching) txli__RunModels.emplace(txli__RunModelKey(n), txli_D.path);
  }
  if (answer != 0) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLC_MODEL_IO, MSG_FATAL, txli__Group(), txli__User(), name);
    txli__FileReason();
  }
}

void txli_TranslateDrawing(MSG_ID *status)
{
  txli_InitTables(status);
  if (*status != 0) {
    /* The store's answer is no message id: say what failed, reported. */
    msg_IssuePrint(MSG_F_NOFLUSH, TXLC_NO_KAVRO, MSG_FATAL);
    *status = 1;
    return;
  }
  if (!txl_CurrentEntry) return;
  txli_RegisterGeomHandlers();
  txli__ResetDrawing();
  int failed = 0;
  /* Any fatal message of this drawing fails its entry, whatever stopped or
  ** went on after it. */
  const int32_t fatal0 = msg_LevelCount(MSG_FATAL);
  TransEntry *e = txl_CurrentEntry;

  if (txli_BuildInputPath(e->file, txli_D.path) != 0) {
    const char *dir = getenv("ZELVAR_DXF_DIR");
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NAME_TOO_LONG, MSG_FATAL, e->file,
                   dir && dir[0] ? dir : "zelvar/dxf");
    txl_CountFailedEntries(1);
    return;
  }
  int32_t exists = 0;
  MSG_ID st = 0;
  txli_ModelExists(e->model, &exists, TXLI_SPACE, &st);
  if (exists && txli__Is(txl_Options.overwrite, "NO")) {
    /* The same case as an existing output file: not translated, failed. */
    msg_IssuePrint(MSG_F_NOFLUSH, TXLC_MODEL_EXISTS, MSG_FATAL, e->model);
    txl_CountFailedEntries(1);
    return;
  }
  txli__CreateDrawingObjects(&st);
  if (st) failed = 1;
  if (st == 0 && txli__Load(&failed)) {
    /* The drawing's models replace the stored ones all together, once the
    ** whole drawing is translated, or not at all. */
    zvacc_HoldFilings();
    txli__TranslateLoaded(&st);
    if (st) failed = 1;
    /* A drawing that yields no element (a file read with the wrong layout,
    ** every entity rejected) was not translated: the models it would file
    ** are empty, and a stored model must not be replaced by one. */
    if (st == 0 && txli_D.made == 0 && txli_D.filed > 0) {
      msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NO_ELEMENT, MSG_ERROR, txli_D.path);
      failed = 1;
    }
    /* A drawing that files no model was not translated. */
    if (txli_D.filed == 0) failed = 1;
    if (msg_LevelCount(MSG_FATAL) > fatal0) failed = 1;
    txli__EndFilings(failed);
  }
  txli__EndDrawing();
  if (msg_LevelCount(MSG_FATAL) > fatal0) failed = 1;
  if (failed || txli_D.parent_short) txl_CountFailedEntries(1);
  *status = 0;
}
