/*
** oenv_tables.cpp -- the end of a chain: the default tables, the header
** extents (the union over the chain's models), the save of the one
** drawing of a TOLAYERS chain, and the split of a TOFILES chain into one
** numbered drawing file per layer.
*/
#include "output/txlo_geom_int.h"

#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/write/zvwrite.h"

#include "toolkit/lst/lst.h"
#include "translator/txl.h"
#include "translator/txl_options.h"
#include "translator/run/txl_run.h"

extern int txlo__LayerModel;
void txlo__ClearBlockIndex(void);

int32_t txlo_FailedLayerFiles = 0;

/* ---- Default tables ---------------------------------------------------------- */
#define TXLO_NO_LTYPES TXLO_ID(16)
#define TXLO_NO_LAYERS TXLO_ID(17)
#define TXLO_NO_STYLES TXLO_ID(18)
#define TXLO_NO_VPORTS TXLO_ID(19)
#define TXLO_FORMATTING TXLO_ID(24)
#define TXLO_SPLITTING TXLO_ID(51)
#define TXLO_NEW_LAYER TXLO_ID(52)
#define TXLO_EMPTY_LAYER TXLO_ID(53)
#define TXLO_DWG_V13 TXLO_ID(55)
#define TXLC_FILE_EXISTS TXLC_ID(14)

/* The four tables of a drawing; a missing one is reported and the next
** is built all the same. */
static void txlo__DefaultTables(int one_layer)
{
  typedef void (*Builder)(MSG_ID *);
  const struct {
    Builder build;
    MSG_ID message;
  } steps[4] = {
    {txlo_BuildLtypeTable, TXLO_NO_LTYPES},
    {one_layer ? txlo_BuildLayerTableOneLayer : txlo_BuildLayerTable, TXLO_NO_LAYERS},
    {txlo_BuildStyleTable, TXLO_NO_STYLES},
    {txlo_BuildVportTable, TXLO_NO_VPORTS},
  };
  for (const auto &s : steps) {
    MSG_ID st = 0;
    s.build(&st);
    if (st) msg_IssuePrint(MSG_F_DISCARD, s.message, MSG_ERROR, txl_Options.file_type);
  }
}

static void txlo__CheckDwgVersion(const char *path)
{
  txl_DrawingHeaderBlock *hb = txl_CurrentDrawingHeader;
  if (hb && hb->format == TXL_FORMAT_DWG && hb->version > 13) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_DWG_V13, MSG_ERROR, path);
    hb->version = 13;
  }
}

void txlo_FormatAndSave(MSG_ID *status)
{
  *status = 0;
  mda_SetCurrentModel(txlo_Context.drawing_model);
  txlo__DefaultTables(0);
  MSG_ID st = 0;
  txlo_SetHeaderExtents(&st);
  txlo__CheckDwgVersion(txlo_Context.output_path);
  txlo_SaveDrawing(status);
}

/* ---- Layer files -------------------------------------------------------------- */
/* Creation record of the layer drawing in hand: its save hook. */
static MDA_MODEL_OPTIONS txlo__LayerOptions;

/* The layer files this run has written, by resolved name.  Two chains
** whose list names share their first five characters ("floor1.dxf",
** "floor2.dxf") name their layer files alike; the later chain numbers
** its files on past those the run wrote, so no output of the run
** replaces another, and past a file the run may not write (its log, the
** drawing list, one of the store's).  The shift holds for the rest of the
** chain, so its files keep their layers' order. */
static std::set<std::string> txlo__LayerFilesWritten;
static int32_t txlo__LayerShift;

void txlo_ForgetRunFiles(void)
{
  txlo__LayerFilesWritten.clear();
  txlo__LayerShift = 0;
}

MSG_ID txlo_WriteLayerFile(int32_t number, int model, MSG_ID *status)
{
  char name[TXLO_PATH_MAX];
  txlo_LayerFileName(txlo_Context.output_path, number + txlo__LayerShift,
                     txl_Options.file_type, name);
  while (txlo__LayerFilesWritten.count(zvwrite_ResolvedName(name)) ||
         zvwrite_Clash(name, ZVWRITE_OUTPUT, 0, nullptr)) {
    txlo__LayerShift++;
    txlo_LayerFileName(txlo_Context.output_path, number + txlo__LayerShift,
                       txl_Options.file_type, name);
  }
  const uint32_t flags = txlo_SaveFlags();
  const char *problem = txl_OutputProblem(name);
  if (problem) {
    msg_IssuePrint(MSG_F_DISCARD, TXL_NOT_REGULAR, MSG_FATAL, txl_Options.file_type, name, problem);
    *status = TXLO_ST_REPORTED;
    return *status;
  }
  if (!(flags & 4u) && txl_FileExists(0, name)) {
    msg_IssuePrint(MSG_F_DISCARD, TXLC_FILE_EXISTS, MSG_FATAL, txl_Options.file_type, name);
    *status = TXLO_ST_REPORTED;
    return *status;
  }
  msg_Print(0, TXLO_FORMATTING, txl_Options.file_type, name);
  txlo__CheckDwgVersion(name);
  txl_SaveHook save = txl_SaveHookOf(&txlo__LayerOptions);
  MSG_ID st = save ? save(flags, model, name, 0) : DDH_NOT_AVAILABLE;
  /* Taken by another writer while this file was made. */
  if (st == DDH_FILE_EXISTS)
    msg_IssuePrint(MSG_F_DISCARD, TXLC_FILE_EXISTS, MSG_FATAL, txl_Options.file_type, name);
  /* A file of the run from now on: no writer of another kind (a trace)
  ** writes over it. */
  if (st == 0) {
    txlo__LayerFilesWritten.insert(zvwrite_ResolvedName(name));
    zvwrite_AddRunFile(ZVWRITE_OUTPUT, "a layer file of the run", name);
  }
  *status = st;
  return st;
}

/* Walk result of the record sort. */
static int txlo__SortStatus;
static int txlo__Sort(MDA_PTR ptr)
{
  txlo__SortStatus = txlo_SortRecord(ptr);
  return txlo__SortStatus;
}

/* One layer's drawing: made, filled with the layer's entities, given its
** tables and extents, written unless empty, deleted. */
static void txlo__OneLayer(const char *layer, int32_t number, MSG_ID *status)
{
  snprintf(txlo_CurrentLayer, sizeof txlo_CurrentLayer, "%.32s", layer);
  msg_Print(0, TXLO_NEW_LAYER, txlo_CurrentLayer);
  if (*status) return;
  int model = 0;
  txlo_CreateDrawingDb(&txlo__LayerOptions, &model, status);
  if (*status) return;
  txlo__LayerModel = model;
  txlo_CopiedBlocks = otm_Create(0, TXLO_LAYER_LEN, txl_CompareNames32, nullptr);
  txlo_LayerCopies = 0;
  if (!txlo_CopiedBlocks) *status = TXLO_ST_REPORTED;
  mda_SetCurrentModel(txlo_SourceModel);
  /* The copies below may add nothing to the walk: they go to the layer
  ** drawing, a model of its own. */
  txlo_IndependentRecords->cursor[0] = txlo_IndependentRecords->head[0];
  MDA_PTR ptr = MDA_NULL_PTR;
  while (*status == 0 && mda_NextEntity(txlo_IndependentRecords, 0, &ptr) == 0)
    *status = txlo_CopyLayerEntity(ptr);

  if (*status == 0) {
    mda_SetCurrentModel(model);
    txlo__DefaultTables(1);
    MSG_ID st = 0;
    txlo_SetHeaderExtents(&st);
    if (txlo_LayerCopies == 0) {
      msg_Print(0, TXLO_EMPTY_LAYER, txlo_CurrentLayer);
    } else {
      MSG_ID save = 0;
      if (txlo_WriteLayerFile(number, model, &save) != 0) txlo_FailedLayerFiles++;
    }
  }
  mda_SetCurrentModel(txlo_SourceModel);
  mda_DeleteModel(0, model);
  txlo__LayerModel = 0;
  if (txlo_CopiedBlocks) otm_Delete(0, txlo_CopiedBlocks);
  txlo_CopiedBlocks = nullptr;
}

/* 1 when a record left on the walk is an entity on layer "0". */
static int txlo__AnyOnLayerZero(void)
{
  txlo_IndependentRecords->cursor[0] = txlo_IndependentRecords->head[0];
  MDA_PTR ptr = MDA_NULL_PTR;
  int found = 0;
  while (!found && mda_NextEntity(txlo_IndependentRecords, 0, &ptr) == 0) {
    int fam = 0, mem = 0;
    void *data = nullptr;
    if (mda_GetPtrType(ptr, &fam, &mem) != 0 || !txl_IsEntityType(TXL_RT(fam, mem))) continue;
    if (mda_LockEntity(0, ptr, &data) != 0) continue;
    found = strncmp(((const txl_EntityPrefix *)data)->eh.layer, "0", TXL_NAME_LEN) == 0;
    mda_UnlockEntity(0, ptr);
  }
  return found;
}

void txlo_SplitByLayer(const void *last_entry, MSG_ID *status)
{
  (void)last_entry;
  *status = 0;
  txlo_FailedLayerFiles = 0;
  txlo__LayerShift = 0;
  txlo_SourceModel = txlo_Context.drawing_model;
  txlo__ClearBlockIndex();
  txlo_CurrentLayer[0] = '\0';
  MSG_ID st = mda_CreateEntityList(0, 1, &txlo_AllRecords);
  if (st == 0) st = mda_CreateEntityList(0, 1, &txlo_IndependentRecords);
  if (st) {
    txlo__PrintFailure(st);
    *status = TXLO_ST_REPORTED;
  }
  if (*status == 0) {
    txlo__SortStatus = 0;
    mda_ForEachEntity(0, txlo_SourceModel, txlo__Sort);
    if (txlo__SortStatus) {
      txlo__PrintFailure(txlo__SortStatus);
      *status = TXLO_ST_REPORTED;
    }
  }
  if (*status == 0) {
    msg_Print(0, TXLO_SPLITTING);
    txlo_AllRecords->cursor[0] = txlo_AllRecords->head[0];
    MDA_PTR ptr = MDA_NULL_PTR;
    while (*status == 0 && mda_NextEntity(txlo_AllRecords, 0, &ptr) == 0)
      if (txlo_DropOwnedRecords(ptr, &st)) *status = TXLO_ST_REPORTED;
  }

  /* The layer names in ascending order, taken before any layer drawing is
  ** made, so nothing the layers do can disturb the walk. */
  std::vector<std::string> names;
  if (*status == 0 && txlo_LayerNames) {
    txlo_LayerNames->walk = 0;
    txlo_LayerNames->walk_next = nullptr;
    for (const char *n = (const char *)otm_Next(0, txlo_LayerNames); n;
         n = (const char *)otm_Next(0, txlo_LayerNames))
      names.emplace_back(n, strnlen(n, TXLO_LAYER_LEN));
  }
  /* Layer "0" is in no mapping, but entities lie on it (a top-level
  ** symbol's INSERT and its attributes): they get a file of their own,
  ** numbered after the mapped layers so that those keep their numbers. */
  if (*status == 0 && txlo__AnyOnLayerZero()) names.emplace_back("0");
  int32_t number = 0;
  for (const std::string &n : names) txlo__OneLayer(n.c_str(), ++number, status);
  mda_SetCurrentModel(txlo_SourceModel);

  if (txlo_AllRecords) mda__FreeEntityList(txlo_AllRecords);
  if (txlo_IndependentRecords) mda__FreeEntityList(txlo_IndependentRecords);
  txlo_AllRecords = txlo_IndependentRecords = nullptr;
  txlo__ClearBlockIndex();
  if (txlo_LayerNames) otm_Delete(0, txlo_LayerNames);
  txlo_LayerNames = nullptr;
  txlo_CurrentLayer[0] = '\0';

  if (*status == 0 && txlo_FailedLayerFiles > 0) {
    msg_Printf(" %d layer file(s) of %s could not be written.\n", (int)txlo_FailedLayerFiles,
               txlo_Context.output_path);
    *status = TXLO_ST_REPORTED;
  }
}
