/*
** txlo_chain.cpp -- the output translation of one chain of drawing-list
** entries that name one output file: every model (and every overlay
** member of a parent) is opened, its environment loaded, its views walked
** element by element, and at the end the drawing database is saved.  This
** file owns the failure policy of the chain: what ends an element, a
** model, the chain and the run.
*/
#include "output/txlo.h"
#include "output/txlo_blocks.h"
#include "output/txlo_geom.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "geometry/gdx.h"
#include "platform/zvacc1/zvacc1.h"
#include "toolkit/mda/mda.h"
#include "toolkit/tk/tk.h"
#include "translator/txl.h"
#include "translator/txl_options.h"
#include "translator/run/txl_run.h"


#define TXLO_OPEN_FAILED      TXLO_ID(1)
#define TXLO_PARENT_QUERY     TXLO_ID(2)
#define TXLO_DETAIL_LIST      TXLO_ID(7)
#define TXLO_VIEW_LIST        TXLO_ID(8)
#define TXLO_MODEL_SUBPART    TXLO_ID(9)
#define TXLO_VIEW_SUBPART     TXLO_ID(12)
#define TXLO_NEXT_POINTER     TXLO_ID(13)
#define TXLO_READING          TXLO_ID(22)
#define TXLO_VIEW_BEING       TXLO_ID(23)
#define TXLO_CHANGED          TXLO_ID(56)   /* (count, what): txl_ReportChanges */
#define TXLC_FILE_EXISTS      TXLC_ID(14)
#define TXLC_BAD_DRIVE        TXLC_ID(71)
#define TXLC_TOO_LARGE        TXLC_ID(28)

/* Open failures that have a message of their own. */
static const struct {
  int16_t status;
  MSG_ID id;
} txlo__OpenMessages[] = {
  {5, TXLC_ID(28)},   {10, TXLC_ID(106)}, {13, TXLC_ID(107)}, {16, TXLC_ID(108)},
  {18, TXLC_ID(109)}, {23, TXLC_ID(110)}, {24, TXLC_ID(111)}, {25, TXLC_ID(112)},
  {30, TXLC_ID(127)}, {31, TXLC_ID(128)}, {200, TXLC_ID(113)},
};

/* Bounded copy into a field of n bytes, terminated. */
static void txlo__Copy(char *out, size_t n, const char *in)
{
  size_t len = in ? strnlen(in, n - 1) : 0;
  if (len) memcpy(out, in, len);
  out[len] = '\0';
}

static void txlo__ReportOpen(int16_t st)
{
  const txl_OptionRecord *o = &txl_Options;
  for (const auto &m : txlo__OpenMessages)
    if (m.status == st) {
      if (st == 5)
        msg_IssuePrint(MSG_F_DISCARD, m.id, MSG_FATAL);
      else if (st == 25)
        msg_IssuePrint(MSG_F_DISCARD, m.id, MSG_FATAL, o->drive);
      else
        msg_IssuePrint(MSG_F_DISCARD, m.id, MSG_FATAL, o->group, o->user, o->model);
      return;
    }
  msg_IssuePrint(MSG_F_DISCARD, TXLO_OPEN_FAILED, MSG_FATAL, o->group, o->user, o->model);
}

/* The working directory of the run's first chain: nothing before it
** changes the directory, so it is the one the program started in. */
static char txlo__StartDirectory[TXLO_PATH_MAX];

/* The default output folder belongs to the installation: make it (and its
** parent) on first use, so a fresh working directory can take a run. */
static void txlo__MakeDefaultFolder(void)
{
  char dir[TXLO_PATH_MAX];
  const char *base = txlo__StartDirectory[0] == '/' ? txlo__StartDirectory : ".";
  if (snprintf(dir, sizeof dir, "%s/zelvar", base) >= (int)sizeof dir) return;
  if (mkdir(dir, 0777) != 0 && errno != EEXIST) return;
  if (snprintf(dir, sizeof dir, "%s/zelvar/dxf", base) >= (int)sizeof dir) return;
  if (mkdir(dir, 0777) != 0 && errno != EEXIST) return;
}

/* A folder named by the user ($ZELVAR_DXF_DIR) is made too, with every
** missing folder above it.  What cannot be made (a regular file in the
** way, no permission) is left for the output checks, which name the path
** and the reason. */
static void txlo__MakeFolders(const char *dir)
{
  char path[TXLO_PATH_MAX];
  if (snprintf(path, sizeof path, "%s", dir) >= (int)sizeof path) return;
  for (char *p = path + 1;; p++) {
    if (*p != '/' && *p != '\0') continue;
    char c = *p;
    *p = '\0';
    if (mkdir(path, 0777) != 0 && errno != EEXIST) return;
    *p = c;
    if (c == '\0') return;
  }
}

int32_t txlo_BuildOutputPath(const char *name, char path[TXLO_PATH_MAX])
{
  int n;
  const char *dir = getenv("ZELVAR_DXF_DIR");
  if (name[0] == '/')
    n = snprintf(path, TXLO_PATH_MAX, "%s", name);
  else if (dir && dir[0]) {
    txlo__MakeFolders(dir);
    n = snprintf(path, TXLO_PATH_MAX, "%s%s%s", dir, dir[strlen(dir) - 1] == '/' ? "" : "/", name);
  }
  else if (txlo__StartDirectory[0] == '/') {
    txlo__MakeDefaultFolder();
    n = snprintf(path, TXLO_PATH_MAX, "%s/zelvar/dxf/%s", txlo__StartDirectory, name);
  } else {
    txlo__MakeDefaultFolder();
    n = snprintf(path, TXLO_PATH_MAX, "zelvar/dxf/%s", name);
  }
  if (n < 0 || n >= TXLO_PATH_MAX) {
    path[0] = '\0';
    return -1;
  }
  return 0;
}

void txlo_ViewName(const char id[2], char name[3])
{
  name[0] = id[0];
  name[1] = id[1];
  if (name[0] == ' ') {
    name[0] = name[1];
    name[1] = ' ';
  }
  name[name[1] == ' ' ? 1 : 2] = '\0';
}

/* Folders whose leftover temporaries this run has removed: each once, as
** the run first writes there. */
static std::set<std::string> txlo__CleanedFolders;

static void txlo__RemoveLeftovers(const char *path)
{
  std::string dir = path;
  size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
  if (txlo__CleanedFolders.insert(dir).second) tk_RemoveStaleTemps(dir.c_str());
}

void txlo_PrepareOutputFile(const txlo_ChainEntry *first, int32_t *skip, int32_t *db_created,
                            int32_t *list_created, MSG_ID *status)
{
  *skip = *db_created = *list_created = 0;
  *status = 0;
  if (txlo_BuildOutputPath(first->file ? first->file : "", txlo_Context.output_path) != 0) {
    msg_IssuePrint(MSG_F_DISCARD, KTV_BAD_FILENAME, MSG_FATAL);
    *skip = 1;
    return;
  }
  txlo__Copy(txl_Options.output_path, sizeof txl_Options.output_path, txlo_Context.output_path);
  txlo__RemoveLeftovers(txlo_Context.output_path);

  /* Refused before the translation, not after it: only a new name or a
  ** regular file is written. */
  const char *problem = txl_OutputProblem(txlo_Context.output_path);
  if (problem && txl_Options.layertarget == 0) {
    msg_IssuePrint(MSG_F_DISCARD, TXL_NOT_REGULAR, MSG_FATAL, txl_Options.file_type,
                   txlo_Context.output_path, problem);
    *skip = 1;
    return;
  }
  const char *ow = txl_Options.overwrite ? txl_Options.overwrite : "";
  if (txl_FileExists(0, txlo_Context.output_path) && strcmp(ow, "NO") == 0 &&
      txl_Options.layertarget == 0) {
    msg_IssuePrint(MSG_F_DISCARD, TXLC_FILE_EXISTS, MSG_FATAL, txl_Options.file_type,
                   txlo_Context.output_path);
    *skip = 1;
    return;
  }

  MDA_MODEL_OPTIONS db_options;
  txlo_CreateDrawingDb(&db_options, &txlo_Context.drawing_model, status);
  txlo_ForgetBlocks();
  if (*status == 0) {
    MSG_ID st = mda_CreateEntityList(0, 1, &txlo_Context.block_list);
    if (st) {
      txlo_IssueStop("block list", st);
      *status = TXLO_ST_REPORTED;
      txlo_Context.block_list = nullptr;
    } else {
      *list_created = 1;
    }
  }
  if (txlo_Context.drawing_model) *db_created = 1;

  if (*status == 0) {
    MDA_MODEL_OPTIONS geo;
    MSG_ID st = mda_InitModelOptions(0, &geo);
    if (st == 0) st = gdx_GetModuleInfo(0, &geo);
    if (st == 0) st = mda_CreateModel(0, &geo, &txlo_Context.geometry_model);
    if (st) {
      txlo_IssueStop("scratch geometry model", st);
      *status = TXLO_ST_REPORTED;
      txlo_Context.geometry_model = 0;
    }
  }
  if (txlo_Context.drawing_model) mda_SetCurrentModel(txlo_Context.drawing_model);
  if (*status != 0) *skip = 1;
}

/* The view transform of a view read; a failed read or a scale that cannot
** divide leaves the identity or a scale of 1. */
static void txlo__SetViewTransform(int16_t read_status, const float values[4])
{
  txlo_ViewTransform *v = &txlo_Context.view;
  float x = 0.0f, y = 0.0f, a = 0.0f, s = 1.0f;
  if (read_status == 0) {
    x = values[0];
    y = values[1];
    a = values[2];
    s = values[3];
    if (!std::isfinite(x) || !std::isfinite(y)) x = y = 0.0f;
    if (!std::isfinite(a)) a = 0.0f;
    if (!std::isfinite(s) || s == 0.0f) s = 1.0f;
  }
  v->scale = s;
  v->inverse = 1.0f / s;
  v->sine = std::sin(a);
  v->cosine = std::cos(a);
  v->minus_sine = -v->sine;
  v->x = x;
  v->y = y;
}

/* The overlay layer of member k: its model name with blanks made "_",
** taken at the member's first walk under BYOVERLAY, and kept per member. */
static void txlo__OverlayLayer(int32_t k, int first)
{
  txlo_OutputContext *c = &txlo_Context;
  if (txl_Options.layer_method == TXL_LAYER_BYOVERLAY && first) {
    char member[TXLO_NAME20];
    txlo__Copy(member, sizeof member, c->overlay_names[k - 1]);
    for (size_t n = strlen(member); n > 0 && member[n - 1] == ' '; n--) member[n - 1] = '\0';
    for (char *p = member; *p; p++)
      if (*p == ' ') *p = '_';
    txlo__Copy(c->overlay_layer, sizeof c->overlay_layer, member);
  }
  if (k >= 1 && k <= TXLO_MAX_OVERLAYS)
    txlo__Copy(c->overlay_layers[k - 1], TXLO_NAME20, c->overlay_layer);
}

/* The element walk of the current subpart (subpart as the handlers
** restore it), from its first element st and element on. */
static void txlo__WalkElements(int32_t subpart, int16_t st, int32_t element, MSG_ID *status)
{
  txlo_OutputContext *c = &txlo_Context;
  c->subpart[0] = 1;
  c->subpart[1] = 1;
  c->subpart[2] = subpart;
  int32_t space = 1;
  while (*status == 0) {
    if (st == ZV_ST_MORE) break;
    if (st != 0) {
      msg_IssuePrint(MSG_F_DISCARD, TXLO_NEXT_POINTER, MSG_FATAL);
      *status = TXLO_ST_REPORTED;
      break;
    }
    txlo_DispatchElement(&space, &element, status);
    if (*status == 0) st = ZV_bunext(1, 1, element, &element, 1);
  }
}

/* One view of the current model: subparts, view read, element walk. */
static void txlo__TranslateView(int32_t k, int32_t view, const int32_t id_word, int first,
                                MSG_ID *status)
{
  txlo_OutputContext *c = &txlo_Context;
  char id[2];
  memcpy(id, &id_word, 2);
  char name[3];
  txlo_ViewName(id, name);
  if (txl_Options.unique_layer_names)
    snprintf(c->view_layer, sizeof c->view_layer, "%.2s_%.3s", name, c->counter_text);
  else
    snprintf(c->view_layer, sizeof c->view_layer, "%s", name);
  txlo__OverlayLayer(k, first);
  msg_Print(0, TXLO_VIEW_BEING, name);

  int32_t sub = 1000, out = 0;
  int16_t st = ZV_bucds(1, 1, 1, &sub, &out, 1);
  if (st != 0 && st != 3) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_MODEL_SUBPART, MSG_FATAL);
    *status = TXLO_ST_REPORTED;
    return;
  }
  c->apply_view_scale = txl_Options.view_scale ? 0 : 1;
  char vid[2] = {' ', ' '};
  int32_t word = 0;
  float values[4] = {0, 0, 0, 1};
  float matrix[16];
  st = ZV_buview(1, 1, view, vid, &word, values, matrix, 1);
  if (st != 0) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_VIEW_LIST, MSG_FATAL);
    *status = TXLO_ST_REPORTED;
  }
  txlo__SetViewTransform(st, values);
  if (*status) return;

  sub = view;
  if (ZV_bucds(1, 1, 1, &sub, &out, 1) != 0) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_VIEW_SUBPART, MSG_FATAL, name);
    c->failures++;   /* the walk goes on, over the whole model */
  }
  int32_t element = 0;
  st = ZV_bunext(1, 1, 1, &element, 1);
  txlo__WalkElements(view, st, element, status);
}

/* The model level's own elements (those of no view or detail that no
** other element reaches, see the model store's ZV_MODEL_LEVEL) are
** translated as one more view after the views: untransformed, on layer
** "0" as the elements of details are (under BYOVERLAY on the member's
** layer).  A model filed by the input direction keeps its elements
** there; nothing of a model is left out for lying outside its views. */
static void txlo__TranslateModelLevel(int32_t k, int first, MSG_ID *status)
{
  txlo_OutputContext *c = &txlo_Context;
  int32_t sub = ZV_MODEL_LEVEL, out = 0;
  if (ZV_bucds(1, 1, 1, &sub, &out, 1) != 0) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_MODEL_SUBPART, MSG_FATAL);
    *status = TXLO_ST_REPORTED;
    return;
  }
  int32_t element = 0;
  int16_t st = ZV_bunext(1, 1, 1, &element, 1);
  if (st == ZV_ST_MORE) return;   /* nothing of its own */
  snprintf(c->view_layer, sizeof c->view_layer, "0");
  txlo__OverlayLayer(k, first);
  msg_Print(0, TXL_MODEL_LEVEL);
  c->apply_view_scale = 0;
  const float identity[4] = {0, 0, 0, 1};
  txlo__SetViewTransform(0, identity);
  txlo__WalkElements(ZV_MODEL_LEVEL, st, element, status);
}

/* Environment, lists, details and views of member k of the model in hand. */
static void txlo__TranslateMember(int32_t k, int32_t kind, MSG_ID *status)
{
  txlo_OutputContext *c = &txlo_Context;
  txlo__Copy(c->model_name, sizeof c->model_name, c->overlay_names[k - 1]);
  txlo_LoadModelEnvironment(status);
  if (*status == 0) txlo_NoteChainExtents();
  if (*status == 0) txlo_ResetModelDefaults(status);
  if (*status) return;

  static int32_t details[ZV_MAX_DETAILS], views[ZV_MAX_VIEWS], ids[ZV_MAX_VIEWS];
  int32_t ndetails = 0, nviews = 0, nids = 0;
  int16_t st = ZV_budrct(3, 1, &ndetails, details, 1);
  if (st != 0 && st != 1 && st != 4) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_DETAIL_LIST, MSG_FATAL);
    *status = TXLO_ST_REPORTED;
    return;
  }
  if (st == 4) ndetails = 0;
  st = ZV_budrct(1, 1, &nviews, views, 1);
  if (st == 0 || st == 1) st = ZV_budrct(2, 1, &nids, ids, 1);
  if (st != 0 && st != 1) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_VIEW_LIST, MSG_FATAL);
    *status = TXLO_ST_REPORTED;
    return;
  }
  /* Counts the library hands back are bounded by the lists it fills. */
  if (nviews < 0 || nviews > ZV_MAX_VIEWS) nviews = 0;
  if (nids < nviews) nviews = nids < 0 ? 0 : nids;

  if (kind == 1) c->model_prefix[0] = '\0';
  else snprintf(c->model_prefix, sizeof c->model_prefix, "%.3s_", c->counter_text);
  if (ndetails < 0 || ndetails > ZV_MAX_DETAILS) ndetails = 0;
  int32_t space = 1;
  txlo_OutDetails(&space, ndetails, details, status);
  for (int32_t v = 0; v < nviews && *status == 0; v++)
    txlo__TranslateView(k, views[v], ids[v], v == 0, status);
  if (*status == 0) txlo__TranslateModelLevel(k, nviews == 0, status);
}

/* Every member of the model in hand (one for a plain model).  Failures
** are reported and counted in txlo_Context.failures; the next member
** still runs. */
static void txlo__TranslateModelMembers(const txlo_ChainEntry *e, MSG_ID *status)
{
  txlo_OutputContext *c = &txlo_Context;
  int32_t count = 0;
  static int32_t list[ZV_MAX_OVERLAYS];
  static char names[ZV_MAX_OVERLAYS * 20];
  int16_t st = zvacc_ParentQuery(txl_Options.drive, txl_Options.group, txl_Options.user,
                                 txl_Options.model, &count, list, names);
  if (st == ZV_ST_NOTPARENT) count = 0, st = 0;
  if (st != 0) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_PARENT_QUERY, MSG_FATAL);
    c->failures++;
    return;
  }
  if (count < 0 || count > TXLO_MAX_OVERLAYS) count = TXLO_MAX_OVERLAYS;
  int32_t kind = count == 0 ? 1 : 2;
  int32_t handle = 1;
  if (kind == 1) {
    count = 1;
    txlo__Copy(c->overlay_names[0], TXLO_NAME20, e->model);
  } else if (zvacc_OverlaySetLookup(1, 1080, &handle) != 0) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_PARENT_QUERY, MSG_FATAL);
    c->failures++;
    return;
  }
  c->overlay_count = count;

  for (int32_t k = 1; k <= count; k++) {
    c->symbol_words[0] = c->symbol_words[1] = 0;
    if (kind == 2) {
      /* The member's name from the parent's list, so that a member that
      ** cannot be opened is named in its report. */
      memcpy(c->overlay_names[k - 1], names + (size_t)(k - 1) * 20, 20);
      c->overlay_names[k - 1][20] = '\0';
      int32_t out[5] = {0, 0, 0, 0, 0};
      char slot[TXLO_NAME20] = {0};
      st = zvacc_OpenOverlayMember(1, handle, k, slot, out);
      if (st == 0) {
        if (slot[0]) txlo__Copy(c->overlay_names[k - 1], TXLO_NAME20, slot);
        c->overlay_colour = out[3];
        c->overlay_colours[k - 1] = out[3];
        int32_t member = k;
        st = zvacc_SelectOverlayMember(2, 1, &member);
      }
      if (st == ZV_ST_TOOLARGE) {
        msg_IssuePrint(MSG_F_DISCARD, TXLC_TOO_LARGE, MSG_FATAL);
      } else if (st != 0) {
        msg_IssuePrint(MSG_F_DISCARD, TXLO_OPEN_FAILED, MSG_ERROR, txl_Options.group,
                       txl_Options.user, c->overlay_names[k - 1]);
      }
      if (st != 0) {
        c->failures++;
        continue;
      }
    } else {
      c->overlay_colour = 0;
    }
    msg_Print(0, TXLO_READING, txl_Options.group, txl_Options.user, c->overlay_names[k - 1]);
    c->model_counter++;
    txlo_Digits3(c->model_counter, c->counter_text);
    MSG_ID member_status = 0, released = 0;
    txlo__TranslateMember(k, kind, &member_status);
    /* The blocks its instances gave ATTDEFs are stored, however it ended. */
    txlo_ReleaseAttdefBlocks(&released);
    if (member_status || released) c->failures++;
  }
  *status = 0;
}

/* Whether the drawing database holds an entity of its own (one outside
** every block): the file's ENTITIES section would not be empty. */
static int txlo__found;
static int txlo__TopLevelEntity(MDA_PTR ptr)
{
  int family = 0, member = 0;
  if (mda_GetPtrType(ptr, &family, &member) != 0 || family < TXL_FAM_LINE ||
      family > TXL_FAM_PLINE_BMESH)
    return 0;
  void *rec = nullptr;
  if (mda_LockEntity(0, ptr, &rec) != 0) return 0;
  txlo__found = ((const txl_EntityPrefix *)rec)->eh.inblock == 0;
  mda_UnlockEntity(0, ptr);
  return txlo__found;
}

static int txlo__HasTopLevelEntity(void)
{
  txlo__found = 0;
  mda_ForEachEntity(0, txlo_Context.drawing_model, txlo__TopLevelEntity);
  return txlo__found;
}

/* The save at the end of a chain; 0 or its failure, reported. */
static MSG_ID txlo__SaveChain(const txlo_ChainEntry *last)
{
  MSG_ID st = 0;
  if (txl_Options.layertarget == 0) {
    txlo_FormatAndSave(&st);
  } else {
    mda_SetCurrentModel(txlo_Context.drawing_model);
    txlo_SplitByLayer(last, &st);
  }
  /* The save hook returns these without issuing them. */
  if (st == DDH_FILE_EXISTS)
    msg_IssuePrint(MSG_F_DISCARD, TXLC_FILE_EXISTS, MSG_FATAL, txl_Options.file_type,
                   txlo_Context.output_path);
  else if (st == DDH_MODEL_EMPTY || st == DDH_MODEL_NOT_OPEN)
    msg_IssuePrint(MSG_F_DISCARD, st, MSG_FATAL);
  return st;
}

void txlo_TranslateChain(const txlo_ChainEntry *head, MSG_ID *status)
{
  txlo_OutputContext *c = &txlo_Context;
  int32_t first = 1, skip = 0, db_created = 0, list_created = 0;
  int32_t entries = 0, failed = 0;
  MSG_ID chain_status = 0;
  *status = 0;
  if (!txlo__StartDirectory[0] && !getcwd(txlo__StartDirectory, sizeof txlo__StartDirectory))
    txlo__StartDirectory[0] = '\0';
  c->model_counter = 0;
  c->drawing_model = c->geometry_model = 0;
  c->block_list = nullptr;
  c->translated = 0;
  c->due = 0;
  c->failed_entries = 0;
  txlo_InitOutputTables(status);
  txlo_ResetChainExtents();
  txl_ForgetChanges();
  const txlo_ChainEntry *last = nullptr;

  for (const txlo_ChainEntry *e = head; e; e = e->next) {
    last = e;
    entries++;
    c->failures = 0;
    c->overlay_count = 0;
    txlo__Copy(txl_Options.drive, sizeof txl_Options.drive, e->drive);
    txlo__Copy(txl_Options.group, sizeof txl_Options.group, e->group);
    txlo__Copy(txl_Options.user, sizeof txl_Options.user, e->user);
    txlo__Copy(txl_Options.model, sizeof txl_Options.model, e->model);
    txl_Options.model_space = 1;
    *status = 0;

    if (strcmp(txl_Options.drive, "?") != 0 && ZV_budriv(1, 1, txl_Options.drive, 1) != 0) {
      msg_IssuePrint(MSG_F_DISCARD, TXLC_BAD_DRIVE, MSG_FATAL, txl_Options.drive);
      *status = TXLO_ST_REPORTED;
    }
    if (*status == 0) {
      int16_t st = ZV_buopen(2, 1, txl_Options.group, txl_Options.user, txl_Options.model, 1);
      if (st) {
        txlo__ReportOpen(st);
        *status = TXLO_ST_REPORTED;
      }
    }
    if (*status == 0 && first) {
      first = 0;
      mda_SetCurrentModel(0);
      txlo_PrepareOutputFile(e, &skip, &db_created, &list_created, status);
      if (skip) chain_status = TXLO_ST_REPORTED;
    }
    if (*status == 0 && !skip) txlo__TranslateModelMembers(e, status);
    if (*status != 0 || c->failures > 0) failed++;
  }
  /* What the chain's drawing leaves out or changes, once per kind. */
  txl_ReportChanges(TXLO_CHANGED, MSG_F_DISCARD);

  if (!skip && db_created && list_created) {
    if (failed > 0 && c->translated == 0) {
      msg_IssuePrint(MSG_F_DISCARD, TXL_NOTHING_SAVED, MSG_FATAL, txl_Options.file_type,
                     c->output_path);
      chain_status = TXLO_ST_REPORTED;
    } else if (c->due > 0 && !txlo__HasTopLevelEntity()) {
      /* Models that hold elements never give a file without entities: a
      ** good file of that name is kept. */
      msg_IssuePrint(MSG_F_DISCARD, TXL_NONE_TRANSLATED, MSG_FATAL, (int)c->due,
                     txl_Options.file_type, c->output_path);
      chain_status = TXLO_ST_REPORTED;
    } else {
      chain_status = txlo__SaveChain(last);
    }
  }
  /* A refused or failed output file fails every entry of its chain. */
  c->failed_entries = chain_status ? entries : failed;
  *status = chain_status ? chain_status : failed ? TXLO_ST_REPORTED : 0;

  if (list_created && c->block_list) mda__FreeEntityList(c->block_list);
  c->block_list = nullptr;
  if (db_created) {
    if (c->saved_directory[0]) {
      int rc = chdir(c->saved_directory);
      (void)rc;
    }
    if (c->drawing_model) mda_DeleteModel(0, c->drawing_model);
    if (c->geometry_model) mda_DeleteModel(0, c->geometry_model);
  }
  c->drawing_model = c->geometry_model = 0;
}
