/*
** txli_insert.cpp -- blocks and their inserts: a BLOCK becomes a Kavro
** detail with its pivot and lever points; an INSERT becomes dittos of that
** detail (one per array copy, each followed by the insert's attributes), a
** symbol instance for a symbol-table block, or the block's own entities
** placed by the insert when its scales would distort a ditto.
*/
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drawingdb/ddb_names.h"
#include "input/txli_int.h"
#include "platform/zvacc1/zvacc1.h"
#include "translator/txl_options.h"

int32_t txli_CurrentDitto = 0;

namespace {

constexpr double kRadian = M_PI / 180.0;

/* Blocks whose contents are being walked (detail or explosion), outermost
** first: a block met again inside itself would never end. */
std::vector<MDA_PTR> open_blocks;
/* Deepest ditto nesting found below each level of the details being made. */
int32_t depth_table[TXLI_MAX_DITTO_NESTING + 2];
/* The show state of the insert being translated, for what it makes. */
int32_t insert_show = TXLI_SHOWN;

struct DetailEntry {
  int32_t detail, depth;
};

std::string FieldText(const char *field, size_t size)
{
  return std::string(field, strnlen(field, size));
}

/* The extrusion (0, 0, -1) turns a BLOCK's base point over: its x is
** read negated (the record itself is left as read, so a block walked
** again reads the same values). */
bool Flipped(const txl_EntityHeader &eh)
{
  return txli__OcsOf(eh.extrusion).kind == TXLI_OCS_MIRROR;
}

int Lock(MDA_PTR p, void **rec, const char *kind, MSG_ID *status)
{
  MSG_ID st = mda_LockEntity(0, p, rec);
  if (st == 0) return 1;
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_MDA_ERROR, MSG_FATAL, kind, (int)p);
  txli_IssueEntityStop(kind, p, st);
  *status = -1;
  return 0;
}

void Unlock(MDA_PTR p, int flags, const char *kind, MSG_ID *status)
{
  MSG_ID st = mda_UnlockEntity(flags, p);
  if (st == 0) return;
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_MDA_ERROR, MSG_FATAL, kind, (int)p);
  txli_IssueEntityStop(kind, p, st);
  *status = -1;
}

/* An INSERT left out: the run goes on, so a warning, with the drawing file
** and where the INSERT stands (its handle, else its line in a DXF file). */
void Skip(MDA_PTR record, const std::string &why)
{
  std::string place = why + " (drawing file " + txli_D.path;
  std::string handle = "none";
  void *data = nullptr;
  if (mda_LockEntity(0, record, &data) == 0) {
    const txl_EntityPrefix *p = (const txl_EntityPrefix *)data;
    const size_t n = strnlen(p->handle, sizeof p->handle);
    if (n > 0) handle.assign(p->handle, n);
    else if (p->start_line > 0) place += ", line " + std::to_string(p->start_line);
    mda_UnlockEntity(0, record);
  }
  place += ").";
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NOT_TRANSLATED_AT, MSG_WARNING, "Insert", place.c_str(),
                 handle.c_str());
}

/* The insert's BLOCK: its resolved pointer, else the drawing's block of
** that name; null when the drawing defines none. */
MDA_PTR FindBlock(const txl_InsertRec *ins)
{
  if (ins->block_ptr != MDA_NULL_PTR) return ins->block_ptr;
  return txli__BlockByName(FieldText(ins->block, TXL_NAME_LEN).c_str());
}

/* 1 when the block's contents may be walked now; otherwise the record is
** reported as skipped. */
int MayEnter(MDA_PTR block, const std::string &name, MDA_PTR record)
{
  if (std::find(open_blocks.begin(), open_blocks.end(), block) != open_blocks.end()) {
    Skip(record, "block " + name + " inserts itself, directly or through other blocks");
    return 0;
  }
  if (open_blocks.size() >= TXLI_MAX_BLOCK_NESTING) {
    Skip(record, "block " + name + " is nested more than " +
                     std::to_string(TXLI_MAX_BLOCK_NESTING) + " blocks deep");
    return 0;
  }
  return 1;
}

/* The block's entity list, checked against its count. */
std::vector<MDA_PTR> Contents(const txl_BlockRec *b)
{
  if (b->entity_count <= 0 || !b->entities) return {};
  return std::vector<MDA_PTR>(b->entities, b->entities + b->entity_count);
}

/* Each entity of the block to the dispatcher, until the model is full or
** a handler stops. */
void WalkContents(MDA_PTR block, const std::vector<MDA_PTR> &contents, int32_t space,
                  int32_t *element, MSG_ID *status)
{
  open_blocks.push_back(block);
  for (MDA_PTR e : contents) {
    if (*status != 0 || txli_D.model_full) break;
    int32_t s = space;
    txli_DispatchEntity(e, &s, element, status);
  }
  open_blocks.pop_back();
}

/* The detail name a block's name gives: its first 8 characters (an escape
** or a UTF-8 sequence is one: txl_CharLength), each that a detail name
** cannot hold -- one beyond printable ASCII, '"' or '\\' -- as '_'.
** *changed: a character was so replaced; *longer: the name has more than
** 8 characters. */
std::string DetailName(const std::string &name, bool *changed, bool *longer)
{
  std::string out;
  *changed = *longer = false;
  size_t at = 0, chars = 0;
  for (; at < name.size() && chars < 8; chars++) {
    const size_t n = txl_CharLength(name.data(), name.size(), at);
    const unsigned char c = (unsigned char)name[at];
    const bool held = n == 1 && c >= 0x20 && c <= 0x7e && c != '"' && c != '\\';
    out += held ? (char)c : '_';
    *changed |= !held;
    at += n;
  }
  *longer = name.find_first_not_of(' ', at) != std::string::npos;
  return out;
}

/* The name a detail is filed under, when it is not the block's: a block
** name longer than a detail name is reported once per drawing with the 8
** characters it keeps (blocks whose names agree in those stay details of
** their own, the detail number tells them apart, but the name they come
** back under is the cut one); one holding characters a detail name cannot
** hold names the block, the drawing and what the detail is filed as. */
void ReportDetailName(const std::string &full, const std::string &block, const std::string &kept,
                      bool changed, bool longer)
{
  std::string trimmed = full.substr(0, full.find_last_not_of(' ') + 1);
  if ((!changed && !longer) || !txli_D.cut_names.insert(trimmed).second) return;
  if (!changed) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_BLOCK_NAME_CUT, MSG_WARNING, trimmed.c_str(), kept.c_str());
    return;
  }
  const std::string named = trimmed == block ? block : block + " (named " + trimmed + ")";
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_DETAIL_NAME_CHARS, MSG_WARNING, named.c_str(), txli_D.path,
                 kept.c_str());
}

/* Whether a block name has the shape of one the output direction makes
** up for a detail without a name: the detail's number in three digits
** ("005"), after the count of the chain's model that holds the detail
** ("002_005") and, where that name was taken, after a further count
** ("001_002_005"); or, where blocks are named after their models, the end
** of the model's name (characters 17 to 20: blank, or a blank and the
** count of a numbered model) and the number ("____-005", "_002-005"), or
** the whole name, blanks made "_", and the number
** ("PLAN_____________002005").  A drafter may name a block so too (a
** year and a number, a part number): the shape alone decides nothing,
** only beside the output's mark (txli_BlockToDetail). */
bool MadeUpName(const std::string &name)
{
  auto digits = [&name](size_t at, size_t n) {
    return at + n <= name.size() && name.find_first_not_of("0123456789", at) >= at + n;
  };
  auto model_end = [&name, &digits](size_t at) {
    return name.compare(at, 4, "____") == 0 || (name[at] == '_' && digits(at + 1, 3));
  };
  if (name.size() == 8 && name[4] == '-' && digits(5, 3) && model_end(0)) return true;
  if (name.size() == 23 && digits(20, 3) && model_end(16) &&
      name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$-_") >= 16)
    return true;
  size_t at = 0;
  for (;;) {
    size_t end = name.find('_', at);
    if (end == std::string::npos) return name.size() - at == 3 && digits(at, 3);
    if (end - at < 3 || !digits(at, end - at)) return false;
    at = end + 1;
  }
}

/* The checks of the ditto and symbol roads; 0 when the insert is not
** translated.  Scales below the tolerance become 1.0. */
int InsertChecks(const std::string &name, double *xs, double *ys)
{
  if (txli_D.ditto_depth + 1 > TXLI_MAX_DITTO_NESTING) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ID(8), MSG_ERROR, "Insert", name.c_str());
    return 0;
  }
  if (!(fabs(*xs) <= 10000.0)) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ID(19), MSG_ERROR, "Insert", name.c_str());
    return 0;
  }
  if (fabs(*xs) < TXLI_TOL) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ID(20), MSG_ERROR, name.c_str(), "x", TXLI_TOL);
    *xs = 1.0;
  }
  if (!std::isfinite(*ys)) *ys = 1.0;
  if (fabs(*ys) < TXLI_TOL) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ID(20), MSG_ERROR, name.c_str(), "y", TXLI_TOL);
    *ys = 1.0;
  }
  return 1;
}

/* The angle in radians (within -pi .. pi) and the mirror flag that the
** signs of the scales give a ditto or symbol. */
void AngleMirror(double rotation, double xs, double ys, double *angle, int32_t *mirror)
{
  double a = rotation;
  *mirror = (xs < 0) != (ys < 0);
  if (xs < 0) a += 180.0;
  a = fmod(a, 360.0);
  if (a > 180.0) a -= 360.0;
  if (a <= -180.0) a += 360.0;
  *angle = a * kRadian;
}

/* The ditto's angle and mirror flag: those of the insert's rotation and
** scales as the plan shows them.  Under (0, 0, -1) the insert is mirrored
** whole: a turn r with scales (xs, ys) draws as the turn -r with scales
** (-xs, ys).  In a tilted plane the ditto takes the plan's image of the
** block's x axis, mirrored when the plan shows the plane from below. */
void DittoTurn(const txl_InsertRec *ins, const txli__Ocs &o, double xs, double ys, double *angle,
               int32_t *mirror)
{
  if (o.kind == TXLI_OCS_PLAIN) {
    AngleMirror(ins->rotation, xs, ys, angle, mirror);
  } else if (o.kind == TXLI_OCS_MIRROR) {
    AngleMirror(0.0 - ins->rotation, 0.0 - xs, ys, angle, mirror);
  } else {
    const double r = ins->rotation * kRadian, gx = xs < 0 ? -1.0 : 1.0, gy = ys < 0 ? -1.0 : 1.0;
    double d[2], u[2];
    txli__OcsDirection(o, gx * cos(r), gx * sin(r), d);
    txli__OcsDirection(o, -gy * sin(r), gy * cos(r), u);
    *angle = atan2(d[1], d[0]);
    *mirror = d[0] * u[1] - d[1] * u[0] < 0.0;
  }
}

/* Array copies (columns, rows), each at least 1, and their number, cut to
** what a model can hold. */
int64_t Copies(const txl_InsertRec *ins, const std::string &name, int32_t *cols, int32_t *rows)
{
  *cols = std::max(1, ins->columns);
  *rows = std::max(1, ins->rows);
  int64_t n = (int64_t)*cols * *rows;
  if (n > ZV_DEFAULT_ELEMENT_LIMIT) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ARRAY_CAPPED, MSG_WARNING, name.c_str(), (int)*cols,
                   (int)*rows, (int)ZV_DEFAULT_ELEMENT_LIMIT);
    n = ZV_DEFAULT_ELEMENT_LIMIT;
  }
  return n;
}

/* Copy k's position: the insertion point plus the array offset turned by
** the insert's rotation, in the insert's own coordinates, where the plan
** puts it (o: the system of the insert's extrusion, made once for all
** its copies). */
void CopyPosition(const txl_InsertRec *ins, const txli__Ocs &o, int32_t cols, int64_t k, double *x,
                  double *y)
{
  double a = ins->rotation * kRadian;
  double dx = (double)(k % cols) * ins->column_spacing, dy = (double)(k / cols) * ins->row_spacing;
  const double at[3] = {ins->insert[0] + dx * cos(a) - dy * sin(a),
                        ins->insert[1] + dx * sin(a) + dy * cos(a), ins->insert[2]};
  double plan[2];
  txli__OcsPoint(o, at, plan);
  *x = plan[0];
  *y = plan[1];
}

/* An insert of a tilted plane filed as a ditto or symbol: flat. */
void CountTilted(MDA_PTR insert, const txli__Ocs &o)
{
  if (o.kind == TXLI_OCS_TILTED) txli__CountTilted(insert, "Insert");
}

/* Hides an element made without txli_AddElement as txli_AddElement hides
** the elements it adds. */
void HideMade(int32_t space, int32_t element, MDA_PTR record, MSG_ID *status)
{
  if (insert_show != TXLI_FROZEN && insert_show != TXLI_INVISIBLE) return;
  if (txli__Is(txl_Options.frozenlayers, "NOSHOW") && !txli__OneModelForm()) return;
  int16_t answer = ZV_busho(2, space, element, TXLI_ADD_SITE);
  if (answer != 0 && answer != 1) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_HIDE_FAILED, MSG_FATAL, (int)element, (int)answer,
                   (int)record);
    *status = 1;
  }
}

/* The ditto road for a locked INSERT whose checks passed. */
void DittoRoad(MDA_PTR insert, txl_InsertRec *ins, const std::string &name, double xs,
               double ys, int32_t space, int32_t *element, MSG_ID *status)
{
  MDA_PTR block = FindBlock(ins);
  if (block == MDA_NULL_PTR) {
    Skip(insert, "block " + name + " is not defined in the drawing");
    return;
  }
  txli_PlacementContext saved = txli_Placement;
  MSG_ID st = 0;
  txli_SaveInsertAttributes(&ins->p.eh, &st);
  txli_Placement.inside_insert = 2;
  int32_t detail = 0, depth = 0, success = 0;
  txli_BlockToDetail(block, space, &detail, &depth, &success, status);
  txli_Placement = saved;
  if (*status != 0 || !success || txli_D.model_full) return;
  const int32_t level = txli_D.ditto_depth;
  if (level > 0 && level + depth > TXLI_MAX_DITTO_NESTING) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ID(8), MSG_ERROR, "Insert", name.c_str());
    return;
  }
  if (level > 0 && level - 1 <= TXLI_MAX_DITTO_NESTING)
    depth_table[level - 1] = std::max(depth_table[level - 1], depth + 1);

  double angle = 0;
  int32_t mirror = 0;
  const txli__Ocs ocs = txli__OcsOf(ins->p.eh.extrusion);
  DittoTurn(ins, ocs, xs, ys, &angle, &mirror);
  CountTilted(insert, ocs);
  int32_t cols = 1, rows = 1;
  int64_t n = Copies(ins, name, &cols, &rows);
  std::vector<MDA_PTR> attribs;
  if (ins->attrib_count > 0 && ins->attribs)
    attribs.assign(ins->attribs, ins->attribs + ins->attrib_count);
  int32_t refused = 0;   /* each copy refuses the same ATTRIBs */
  for (int64_t k = 0; k < n && *status == 0 && !txli_D.model_full; k++) {
    double x = 0, y = 0;
    CopyPosition(ins, ocs, cols, k, &x, &y);
    float fx = 0, fy = 0, fa = 0, fs = 0;
    if (txli_SingleReal(x, &fx) || txli_SingleReal(y, &fy) || txli_SingleReal(angle, &fa) ||
        txli_SingleReal(fabs(xs), &fs)) {
      txli_RejectReal(insert, TXL_RT(TXL_FAM_INSERT, 0), std::isfinite(x) ? y : x);
      return;
    }
    int32_t buf[16] = {0};
    buf[0] = 6;
    buf[1] = 11;
    buf[3] = 9;
    buf[6] = 1;
    buf[8] = detail;
    memcpy(&buf[10], &fx, 4);
    memcpy(&buf[11], &fy, 4);
    memcpy(&buf[12], &fa, 4);
    memcpy(&buf[13], &fs, 4);
    buf[15] = mirror;
    int32_t ditto = 0;
    txli_AddElement(space, 1050, buf, &ditto, -1, insert_show, insert, status);
    if (ditto == 0 || txli_D.model_full) break;
    *element = ditto;
    txli_CurrentDitto = ditto;
    txli_AttributeTally tally = {0, 0};
    for (MDA_PTR a : attribs) {
      if (*status != 0 || txli_D.model_full) break;
      txli_AddAttribute(a, space, element, &tally, status);
    }
    refused = std::max(refused, tally.refused);
  }
  txli_TellAttributesRefused(insert, refused);
}

} // namespace

MDA_PTR txli__BlockByName(const char *name)
{
  if (txli_D.block_names.empty()) {
    for (MDA_PTR b : txli_D.blocks) {
      void *rec = nullptr;
      if (mda_LockEntity(0, b, &rec) != 0) continue;
      txli_D.block_names.emplace(FieldText(((txl_BlockRec *)rec)->name, TXL_NAME_LEN), b);
      mda_UnlockEntity(0, b);
    }
  }
  auto it = txli_D.block_names.find(name ? name : "");
  return it == txli_D.block_names.end() ? MDA_NULL_PTR : it->second;
}

std::string txli__InsertBlock(MDA_PTR insert)
{
  void *rec = nullptr;
  if (mda_LockEntity(0, insert, &rec) != 0) return "";
  std::string name = FieldText(((const txl_InsertRec *)rec)->block, TXL_NAME_LEN);
  mda_UnlockEntity(0, insert);
  return name;
}

void txli_TellAttributesRefused(MDA_PTR insert, int32_t refused)
{
  /* A record the full model cut short is made again whole in the next
  ** model, and told there. */
  if (refused <= 0 || txli_D.model_full) return;
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ATTRIBUTES_REFUSED, MSG_WARNING, txli__InsertBlock(insert).c_str(),
                 txli__RecordHandleOrLine(insert, "INSERT").c_str(), txli_D.path, (int)refused,
                 (int)ZV_MAX_ATTRIBUTES);
}

void txli_SaveInsertAttributes(const txl_EntityHeader *entity, MSG_ID *status)
{
  *status = 0;
  txli_PlacementContext &p = txli_Placement;
  memcpy(p.insert_layer, entity->layer, TXL_NAME_LEN);
  p.insert_layer[TXL_NAME_LEN - 1] = '\0';
  memcpy(p.insert_ltype, entity->ltype, TXL_NAME_LEN);
  p.insert_ltype[TXL_NAME_LEN - 1] = '\0';
  p.insert_colour = entity->colour;
}

void txli_InsertAsDitto(MDA_PTR insert, int32_t space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  void *rec = nullptr;
  if (!Lock(insert, &rec, "Insert", status)) return;
  txl_InsertRec *ins = (txl_InsertRec *)rec;
  std::string name = FieldText(ins->block, TXL_NAME_LEN);
  double xs = ins->xscale, ys = ins->yscale;
  if (InsertChecks(name, &xs, &ys)) DittoRoad(insert, ins, name, xs, ys, space, element, status);
  MSG_ID st = 0;
  Unlock(insert, 0, "Insert", &st);
  if (*status == 0) *status = st;
}

/* The three digits after the last c of name; -1 without them. */
static int32_t txli__ThreeDigits(const std::string &name, char c)
{
  size_t at = name.rfind(c);
  if (at == std::string::npos || name.size() < at + 4) return -1;
  int32_t v = 0;
  for (size_t i = at + 1; i < at + 4; i++) {
    if (name[i] < '0' || name[i] > '9') return -1;
    v = v * 10 + (name[i] - '0');
  }
  return v;
}

void txli_InsertAsSymbol(MDA_PTR insert, int32_t space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  void *rec = nullptr;
  if (!Lock(insert, &rec, "Insert", status)) return;
  txl_InsertRec *ins = (txl_InsertRec *)rec;
  std::string name = FieldText(ins->block, TXL_NAME_LEN);
  double xs = ins->xscale, ys = ins->yscale;
  int32_t table = txli__ThreeDigits(name, 'B'), number = txli__ThreeDigits(name, '-');
  int ditto = name.find("-VT") != std::string::npos || table < 0 || number < 1;
  int explode = 0;
  if (!InsertChecks(name, &xs, &ys)) {
    /* reported */
  } else if (!ditto) {
    double angle = 0, x = 0, y = 0;
    int32_t mirror = 0;
    const txli__Ocs ocs = txli__OcsOf(ins->p.eh.extrusion);
    DittoTurn(ins, ocs, xs, ys, &angle, &mirror);
    CopyPosition(ins, ocs, 1, 0, &x, &y);
    double scale = fabs(xs);
    if (txli_Placement.transform == 1) {
      /* A symbol inside an exploded block is placed as the block is. */
      const txli_PlacementContext &p = txli_Placement;
      float fx = (float)x, fy = (float)y;
      txli_PlacePoint(&fx, &fy);
      x = fx;
      y = fy;
      angle += atan2(p.matrix[4], p.matrix[0]);
      scale *= fabs((double)p.scale_x);
      /* Mirrored by the scales' signs, or by the turn of an insert the
      ** plan shows from below. */
      const bool turned_over = p.matrix[0] * p.matrix[5] - p.matrix[1] * p.matrix[4] < 0.0;
      if ((((double)p.scale_x < 0) != ((double)p.scale_y < 0)) != turned_over) mirror = !mirror;
    }
    int32_t made = 0;
    int16_t r = ZV_sym(space, table, number, x, y, angle, scale, 0, mirror, &made);
    if (r == ZV_ST_FULL) {
      txli_D.model_full = 1;
    } else if (r == ZV_ST_MORE) {
      int16_t m = ZV_busymo(1, space, table, number, 1060);
      if (m != 0) ZV_budel(1, space, &made, 1060);
      if (m == ZV_ST_NOSYMBOL || m == ZV_ST_NOTABLE) {
        ditto = 1;
      } else if (m == ZV_ST_FULL) {
        txli_D.model_full = 1;
      } else if (m != 0) {
        msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ADD_FAILED, MSG_ERROR, 1060, (int)insert);
      } else {
        r = 0;
      }
    } else if (r != 0) {
      msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ADD_FAILED, MSG_ERROR, 1060, (int)insert);
    }
    if (r == 0 && made != 0) {
      txli_D.made++;
      CountTilted(insert, ocs);
      *element = made;
      HideMade(space, made, insert, status);
      /* The insert's attributes go on the instance, as a ditto's go on
      ** the ditto: none of them is left out (those past an element's
      ** room as their texts alone). */
      txli_AttributeTally tally = {0, 0};
      for (int32_t i = 0; ins->attribs && i < ins->attrib_count; i++) {
        if (*status != 0 || txli_D.model_full) break;
        txli_AddAttribute(ins->attribs[i], space, element, &tally, status);
      }
      txli_TellAttributesRefused(insert, tally.refused);
    }
    if (ditto && txli_Placement.transform == 1) explode = 1;
    else if (ditto) DittoRoad(insert, ins, name, xs, ys, space, element, status);
  } else if (txli_Placement.transform == 1) {
    explode = 1;
  } else {
    DittoRoad(insert, ins, name, xs, ys, space, element, status);
  }
  MSG_ID st = 0;
  Unlock(insert, 0, "Insert", &st);
  if (*status == 0) *status = st;
  /* Inside an exploded block the ditto road is an explosion. */
  if (explode && *status == 0) txli_ExplodeInsert(insert, space, element, status);
}

void txli_ExplodeInsert(MDA_PTR insert, int32_t space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  void *rec = nullptr;
  if (!Lock(insert, &rec, "Insert", status)) return;
  txl_InsertRec *ins = (txl_InsertRec *)rec;
  std::string name = FieldText(ins->block, TXL_NAME_LEN);
  /* Signs stay: a mirrored insert explodes mirrored. */
  double xs = std::isfinite(ins->xscale) ? ins->xscale : 0.0;
  double ys = std::isfinite(ins->yscale) ? ins->yscale : 0.0;
  if (fabs(xs) < TXLI_TOL) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ID(20), MSG_ERROR, name.c_str(), "x", TXLI_TOL);
    xs = 1.0;
  }
  if (fabs(ys) < TXLI_TOL) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ID(20), MSG_ERROR, name.c_str(), "y", TXLI_TOL);
    ys = 1.0;
  }
  MDA_PTR block = FindBlock(ins);
  void *brec = nullptr;
  if (block == MDA_NULL_PTR) {
    Skip(insert, "block " + name + " is not defined in the drawing");
  } else if (MayEnter(block, name, insert) && Lock(block, &brec, "Block", status)) {
    const txl_BlockRec *b = (const txl_BlockRec *)brec;
    std::vector<MDA_PTR> contents = Contents(b);
    double bx = Flipped(b->p.eh) ? -b->base[0] : b->base[0], by = b->base[1];
    const txli_PlacementContext saved = txli_Placement;
    const int32_t saved_show = insert_show;
    MSG_ID st = 0;
    txli_SaveInsertAttributes(&ins->p.eh, &st);
    txli_Placement.inside_insert = 2;
    txli_Placement.transform = 1;
    const bool outer = saved.transform == 1;
    const double osx = saved.scale_x, osy = saved.scale_y;
    txli_Placement.scale_x = (float)(outer ? xs * osx : xs);
    txli_Placement.scale_y = (float)(outer ? ys * osy : ys);
    txli_Placement.origin_x = (float)bx;
    txli_Placement.origin_y = (float)by;
    double a = ins->rotation * kRadian, c = cos(a), s = sin(a);
    /* The insert's turn as the plan shows it (a mirror under (0, 0, -1),
    ** the plan's image of a tilted plane): K maps the block's x and y. */
    double k00 = c, k01 = -s, k10 = s, k11 = c;
    const txli__Ocs ocs = txli__OcsOf(ins->p.eh.extrusion);
    if (ocs.kind != TXLI_OCS_PLAIN) {
      double d[2], u[2];
      txli__OcsDirection(ocs, c, s, d);
      txli__OcsDirection(ocs, -s, c, u);
      k00 = d[0], k10 = d[1], k01 = u[0], k11 = u[1];
    }
    int32_t cols = 1, rows = 1;
    int64_t n = Copies(ins, name, &cols, &rows);
    for (int64_t k = 0; k < n && *status == 0 && !txli_D.model_full; k++) {
      double tx = 0, ty = 0;
      CopyPosition(ins, ocs, cols, k, &tx, &ty);
      double l00 = k00, l01 = k01, l10 = k10, l11 = k11;
      if (outer) {
        /* The inner placement seen through the outer one: its turn under
        ** the outer scales, its position placed as a point of the outer
        ** block. */
        const double *m = saved.matrix;
        double i00 = k00, i01 = k01 * osx / osy, i10 = k10 * osy / osx, i11 = k11;
        l00 = m[0] * i00 + m[1] * i10;
        l01 = m[0] * i01 + m[1] * i11;
        l10 = m[4] * i00 + m[5] * i10;
        l11 = m[4] * i01 + m[5] * i11;
        double px = osx * (tx - saved.origin_x), py = osy * (ty - saved.origin_y);
        tx = m[0] * px + m[1] * py + m[3];
        ty = m[4] * px + m[5] * py + m[7];
      }
      double *m = txli_Placement.matrix;
      m[0] = l00, m[1] = l01, m[2] = 0, m[3] = tx;
      m[4] = l10, m[5] = l11, m[6] = 0, m[7] = ty;
      m[8] = 0, m[9] = 0, m[10] = 1, m[11] = 0;
      WalkContents(block, contents, space, element, status);
    }
    txli_Placement = saved;
    insert_show = saved_show;
    /* The ATTRIBs stand where the drawing shows them (in the insert's own
    ** surroundings, not the block's): each becomes, once, what a ditto's
    ** attribute becomes, a user attribute of no element and its text. */
    txli_AttributeTally tally = {0, 0};   /* no owner: nothing to hold them */
    for (int32_t i = 0; ins->attribs && i < ins->attrib_count; i++) {
      if (*status != 0 || txli_D.model_full) break;
      int32_t owner = 0;
      txli_AddAttribute(ins->attribs[i], space, &owner, &tally, status);
    }
    Unlock(block, 0, "Block", status);
  }
  MSG_ID st = 0;
  Unlock(insert, 0, "Insert", &st);
  if (*status == 0) *status = st;
}

static void txli__AddReferencePoint(int32_t itype, double x, double y,
                                    const txl_EntityHeader *entity, int32_t space,
                                    int32_t *element, MDA_PTR record, MSG_ID *status)
{
  txli_ElementAttributes a;
  txli_InitElementAttributes(&a, status);
  txli_ResolveColour(entity->colour, entity->layer, &a.colour);
  float fx = 0, fy = 0;
  if (txli_SingleReal(x, &fx) || txli_SingleReal(y, &fy)) {
    txli_RejectReal(record, TXL_RT_BLOCK, std::isfinite(x) ? y : x);
    return;
  }
  int32_t buf[16] = {0};
  int32_t at = 3;
  buf[0] = 3;
  int32_t full[ZV_MAX_ELEMENT_WORDS];
  txli_AppendElementAttributes(0, &at, full, &a, status);
  if (*status) return;
  memcpy(buf + 2, full + 2, 8 * sizeof(int32_t));
  buf[1] = at;
  memcpy(&buf[at - 1], &fx, 4);
  memcpy(&buf[at], &fy, 4);
  txli_AddElement(space, itype, buf, element, -1, insert_show, record, status);
}

/* The block's base point, its x read negated when the block is turned
** over; 0 when the block cannot be read (reported). */
static int txli__BlockBase(MDA_PTR block, double *x, double *y, MSG_ID *status)
{
  void *rec = nullptr;
  if (!Lock(block, &rec, "Block", status)) return 0;
  const txl_BlockRec *b = (const txl_BlockRec *)rec;
  *x = Flipped(b->p.eh) ? -b->base[0] : b->base[0];
  *y = b->base[1];
  Unlock(block, 0, "Block", status);
  return *status == 0;
}

void txli_AddPivotPoint(MDA_PTR block, const txl_EntityHeader *entity, int32_t space,
                        int32_t *element, MSG_ID *status)
{
  *status = 0;
  double x = 0, y = 0;
  if (txli__BlockBase(block, &x, &y, status))
    txli__AddReferencePoint(110, x, y, entity, space, element, block, status);
}

void txli_AddLeverPoint(MDA_PTR block, const txl_EntityHeader *entity, int32_t space,
                        int32_t *element, MSG_ID *status)
{
  *status = 0;
  double x = 0, y = 0;
  if (!txli__BlockBase(block, &x, &y, status)) return;
  /* One unit along x from the pivot as it is stored: the detail's
  ** direction (pivot to lever) is the x axis exactly, so a ditto's angle
  ** is the insert's rotation to whoever reads the detail's direction. */
  float fx = 0, fy = 0;
  if (txli_SingleReal(x, &fx) == 0 && txli_SingleReal(y, &fy) == 0) {
    x = fx;
    y = fy;
  }
  txli__AddReferencePoint(120, x + 1.0, y, entity, space, element, block, status);
}

void txli_BlockToDetail(MDA_PTR block, int32_t space, int32_t *detail, int32_t *depth,
                        int32_t *success, MSG_ID *status)
{
  *status = 0;
  *success = 0;
  *detail = *depth = 0;
  void *rec = nullptr;
  if (!Lock(block, &rec, "Block", status)) return;
  txl_BlockRec *b = (txl_BlockRec *)rec;
  DetailEntry known{0, 0};
  if (b->p.eh.inblock != 0 && txli_D.block_details &&
      mda__PtrMapGet(txli_D.block_details, block, &known) == 0 && known.detail != 0) {
    *detail = known.detail;
    *depth = known.depth;
    *success = 1;
    Unlock(block, 0, "Block", status);
    return;
  }
  std::string name = FieldText(b->name, TXL_NAME_LEN);
  if (b->flags & (4 | 16 | 32))
    msg_Print(MSG_F_NOHEADER, TXLI_ID(46), name.c_str(), FieldText(b->xref, TXL_NAME_LEN).c_str());
  if (!MayEnter(block, name, txli_D.current)) {
    Unlock(block, 0, "Block", status);
    return;
  }

  char dname[9] = "        ";
  if (name.find("SYMTB") != std::string::npos) {
    size_t at = name.rfind('B');
    if (name.size() >= at + 8) memcpy(dname, name.data() + at + 1, 7);
  } else if (txli__Is(txl_Options.rndblocks, "YES")) {
    /* The block's second name; a block of a file that carries none (DWG
    ** releases 9 and 10, DXF writers that write no group 3 or an empty
    ** one) goes by its own name.  An anonymous block's own name ("*D1",
    ** "*U2") is made up by the program that wrote the file, and renumbered
    ** by the next: it names nothing and stays unused, also where the file
    ** repeats it as the second name.  The name the output direction makes
    ** up for an unnamed detail's block (MadeUpName) is known by the mark
    ** the output gives that block alone (txl_HasNoNameMark): taken, the
    ** detail would gain a name on the next trip.  Without the mark a name
    ** of that shape is a drafter's, and kept. */
    std::string n3 = FieldText(b->name2, TXL_NAME_LEN);
    const bool anonymous = !name.empty() && name[0] == '*';
    if (anonymous && n3 == name) n3.clear();
    if (n3.find_first_not_of(' ') == std::string::npos && !name.empty() && !anonymous &&
        !(txl_HasNoNameMark(b) && MadeUpName(name)))
      n3 = name;
    bool changed = false, longer = false;
    const std::string held = DetailName(n3, &changed, &longer);
    memcpy(dname, held.data(), held.size());
    ReportDetailName(n3, name, held, changed, longer);
  }
  std::string stored(dname);
  while (!stored.empty() && stored.back() == ' ') stored.pop_back();

  int32_t kept = 0, out = 0;
  if (ZV_bucds(2, space, 1, &kept, &out, 111) != 0) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ID(5), MSG_ERROR, "Block");
    Unlock(block, 0, "Block", status);
    return;
  }
  /* The detail's elements are its own, never parts of a dimension whose
  ** block inserts it. */
  std::vector<std::pair<int32_t, int32_t>> *parts = txli_D.dimension_parts;
  txli_D.dimension_parts = nullptr;
  int32_t number = 0;
  int16_t r = ZV_bubdtl(1, space, &number, &out, 222);
  int made = 0;
  if (r == ZV_ST_MORE) {
    txli_D.model_full = 1;
  } else if (r != 0) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ID(6), MSG_ERROR, "Block");
  } else {
    if (!stored.empty() && ZV_adtlnm(space, number, stored.c_str()) != 0)
      msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ID(6), MSG_ERROR, "Block");
    const int32_t level = std::min<int32_t>(std::max(txli_D.ditto_depth, 0),
                                            TXLI_MAX_DITTO_NESTING + 1);
    depth_table[level] = 1;
    txli_D.ditto_depth++;
    int32_t inner = 0;
    WalkContents(block, Contents(b), space, &inner, status);
    txli_D.ditto_depth--;
    *depth = depth_table[level];
    *detail = number;
    if (*status == 0 && !txli_D.model_full) {
      int32_t el = 0;
      txli_AddPivotPoint(block, &b->p.eh, space, &el, status);
      if (*status == 0 && !txli_D.model_full) txli_AddLeverPoint(block, &b->p.eh, space, &el, status);
    }
    if (*status == 0 && !txli_D.model_full) {
      DetailEntry e{number, *depth};
      MSG_ID st = txli_D.block_details ? mda__PtrMapPut(txli_D.block_details, block, &e) : 0;
      if (st == 0) {
        b->p.eh.inblock = 1;
        made = 1;
      }
    }
    /* A model that filled while the detail was being made is no place
    ** for it: the walk takes it out with the rest of the record and makes
    ** it whole in the next model. */
  }
  Unlock(block, made ? MDA_UNLOCK_MODIFIED : 0, "Block", status);
  txli_D.dimension_parts = parts;
  /* Back to the subpart kept above, by its number: the store keeps one
  ** subpart for the "kept" form of this call, which a detail built during
  ** this one's walk has replaced by now. */
  if (ZV_bucds(1, space, 1, &kept, &out, 445) != 0) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ID(5), MSG_ERROR, "Block");
    made = 0;
  }
  *success = made;
}

void txli_HandleInsert(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  void *rec = nullptr;
  if (!Lock(record, &rec, "Insert", status)) return;
  const txl_InsertRec *ins = (const txl_InsertRec *)rec;
  int32_t show = TXLI_SHOWN;
  txli_EntityShowState(&ins->p.eh, &show, status);
  if (show == TXLI_FROZEN && txli__Is(txl_Options.frozenlayers, "NO")) {
    Unlock(record, 0, "Insert", status);
    return;
  }
  const int32_t saved_show = insert_show;
  insert_show = show;
  std::string name = FieldText(ins->block, TXL_NAME_LEN);
  double xs = ins->xscale, ys = ins->yscale;
  if (name.find("SYMTB") != std::string::npos)
    txli_InsertAsSymbol(record, *space, element, status);
  else if (txli_Placement.transform == 1 || !(fabs(fabs(xs) - fabs(ys)) <= TXLI_TOL))
    txli_ExplodeInsert(record, *space, element, status);
  else
    txli_InsertAsDitto(record, *space, element, status);
  insert_show = saved_show;
  if (*status == 0) txli_Placement.frozen_insert = 0;
  MSG_ID st = 0;
  Unlock(record, 0, "Insert", &st);
  if (*status == 0) *status = st;
}

void txli_HandleBlock(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  (void)element;
  *status = 0;
  /* A later block of a name that an earlier one bears (told by the
  ** reader) is no definition: the name stands for the first, whose
  ** detail would be filed twice under it. */
  void *rec = nullptr;
  if (!Lock(record, &rec, "Block", status)) return;
  const std::string name = FieldText(((const txl_BlockRec *)rec)->name, TXL_NAME_LEN);
  Unlock(record, 0, "Block", status);
  if (*status != 0) return;
  const MDA_PTR first = txli__BlockByName(name.c_str());
  if (first != MDA_NULL_PTR && first != record) return;
  int32_t detail = 0, depth = 0, success = 0;
  txli_BlockToDetail(record, *space, &detail, &depth, &success, status);
}

void txli_RegisterBlockHandlers(void)
{
  txli_SetHandler(TXL_RT(TXL_FAM_INSERT, 0), txli_HandleInsert);
  txli_SetHandler(TXL_RT_BLOCK, txli_HandleBlock);
  txli_SetHandler(TXL_RT(TXL_FAM_DIMENSION, 0), txli_HandleDimension);
  txli_SetHandler(TXLI_DIMENSION_EXPLODED, txli_HandleDimensionExploded);
}
