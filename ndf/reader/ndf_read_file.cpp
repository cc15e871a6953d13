/*
** ndf_read_file.cpp -- the NDF reader loop: the keyword table, the file
** header, model headers that open and file models, the detail pre-scan,
** the attribute line, the layer step, internal attributes, and the UNIT,
** DETAIL, ENDDET, VIEW and ENDVIEW records.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/driver/ndf_run.h"
#include "ndf/ndf_line.h"
#include "ndf/ndf_util.h"
#include "ndf/reader/ndf_read_int.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <unistd.h>

/* ---- the keyword table ------------------------------------------------------------ */

/* The lines the loop reads itself rather than through a record's reader. */
enum { NDF__RECORD = 0, NDF__VERSION, NDF__FILENAME, NDF__MODEL, NDF__END };

typedef struct ndf__Record {
  const char *keyword;
  int (*reader)(void);  /* null for the loop's own lines */
  int element;          /* 1: a record of elements; 0: of the file's
                        ** structure, or an attribute of the element before */
  int head;             /* which of the loop's own lines, else NDF__RECORD */
} ndf__Record;

static const ndf__Record ndf__Records[] = {
    {"VIEW", ndf_ReadView, 0, 0},          {"ENDVIEW", ndf_ReadEndView, 0, 0},
    {"UNIT", ndf_ReadUnit, 0, 0},          {"POINT", ndf_ReadPoint, 1, 0},
    {"LINE", ndf_ReadLine, 1, 0},          {"CIRCLE", ndf_ReadCircle, 1, 0},
    {"ARC", ndf_ReadArc, 1, 0},            {"ELLIPSE", ndf_ReadEllipse, 1, 0},
    {"SPLINE", ndf_ReadSpline, 1, 0},      {"LIN_SPLINE", ndf_ReadLinSpline, 1, 0},
    {"MULTILINE", ndf_ReadMultiline, 1, 0}, {"DITTO", ndf_ReadDitto, 1, 0},
    {"DOT", ndf_ReadDot, 1, 0},            {"RECTANGLE", ndf_ReadRectangle, 1, 0},
    {"TRIANGLE", ndf_ReadTriangle, 1, 0},  {"RIVET", ndf_ReadRivet, 1, 0},
    {"SARROW", ndf_ReadSectionArrow, 1, 0}, {"ARROW", ndf_ReadArrow, 1, 0},
    {"DELTA", ndf_ReadDelta, 1, 0},        {"DETAIL", ndf_ReadDetail, 0, 0},
    {"ENDDET", ndf_ReadEndDetail, 0, 0},   {"AXSD", ndf_ReadAxis, 1, 0},
    {"AREAFILL", ndf_ReadAreafill, 1, 0},  {"HATCH", ndf_ReadAreafill, 1, 0},
    {"MARROW", ndf_ReadMultiArrow, 1, 0},  {"SYMBOL", ndf_ReadSymbol, 1, 0},
    {"ENDEXP", ndf_ReadGroupEnd, 0, 0},    {"ENDDIM", ndf_ReadGroupEnd, 0, 0},
    {"TEXT", ndf_ReadText, 1, 0},          {"DIMENSION", ndf_ReadDimension, 1, 0},
    {"NOTE", ndf_ReadNote, 1, 0},          {"ATTRIBUTE", ndf_ReadAttribute, 0, 0},
    {"*NDFVER", nullptr, 0, NDF__VERSION}, {"FILENAME", nullptr, 0, NDF__FILENAME},
    {"ZVFILENAME", nullptr, 0, NDF__MODEL}, {"END", nullptr, 0, NDF__END},
};
#define NDF__KEYWORDS ((int)(sizeof ndf__Records / sizeof ndf__Records[0]))

/* The table by a keyword's first character: the first row of each and
** the next row of the same, in table order, and each keyword's length. */
typedef struct ndf__KeywordIndex {
  int8_t first[128];
  int8_t next[NDF__KEYWORDS];
  uint8_t length[NDF__KEYWORDS];
} ndf__KeywordIndex;

static ndf__KeywordIndex ndf__BuildIndex(void) {
  ndf__KeywordIndex x;
  memset(x.first, -1, sizeof x.first);
  for (int i = NDF__KEYWORDS - 1; i >= 0; i--) {
    const unsigned char c = (unsigned char)ndf__Records[i].keyword[0];
    x.length[i] = (uint8_t)strlen(ndf__Records[i].keyword);
    x.next[i] = x.first[c];
    x.first[c] = (int8_t)i;
  }
  return x;
}
static const ndf__KeywordIndex ndf__Index = ndf__BuildIndex();

/* The row whose keyword the line's keyword field holds (the keyword, then
** blanks up to column 10 or the line's end), or null.  A line's keyword is
** looked up once: the field is read once and compared with the few
** keywords of its first character. */
static const ndf__Record *ndf__Find(const char *line) {
  size_t n = 0;
  while (n < NDF_KEYWORD_WIDTH && line[n] != ' ' && line[n] != 0) n++;
  const unsigned char c = (unsigned char)line[0];
  if (n == 0 || c >= 128) return nullptr;
  for (size_t i = n; i < NDF_KEYWORD_WIDTH && line[i] != 0; i++)
    if (line[i] != ' ') return nullptr;
  for (int i = ndf__Index.first[c]; i >= 0; i = ndf__Index.next[i])
    if (ndf__Index.length[i] == n && memcmp(ndf__Records[i].keyword, line, n) == 0) return &ndf__Records[i];
  return nullptr;
}

/* Whether a row looked up is one of the loop's own lines. */
static bool ndf__Head(const ndf__Record *k, int head) { return k && k->head == head; }

int ndf_ElementRecord(void) {
  const ndf__Record *k = ndf__Find(ndf_CurrentLine);
  return k ? k->element : 0;
}

/* A field of a text, blank-filled to its width. */
static std::string ndf__Field(const std::string &line, size_t at, size_t width) {
  std::string f = at < line.size() ? line.substr(at, width) : "";
  f.resize(width, ' ');
  return f;
}

static std::string ndf__Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') b++;
  return s.substr(b);
}

static void ndf__ReadRecords(void);

/* ---- the state ---------------------------------------------------------------------- */

static void ndf__ClearLayerSets(void) {
  for (int32_t &s : ndf_Reader.layer_sets) s = 0;
}

/* What the reader knows of the open model's structure. */
static void ndf__ResetModel(void) {
  ndf_ReaderState &r = ndf_Reader;
  r.block = nullptr;
  r.unit_line = r.element_line = r.body = r.group_line = 0;
  r.replacing = r.follows = 0;
  r.attr_owner = 0;
  r.attr_numbers.clear();
  r.library.clear();
  r.detail_lines.clear();
  r.view_lines.clear();
}

static void ndf__ResetReader(void) {
  ndf_ReaderState &r = ndf_Reader;
  r.rows.clear(), r.drive.clear(), r.model.clear();
  r.listed = 0;
  r.filename.assign(79, ' ');
  r.models = r.processing = r.lost = r.dropped = r.stop = r.stop_early = 0;
  r.unit = 1.0;
  r.detail_dir.clear();
  r.model_line = r.records = r.made = 0;
  r.outside_said = r.loose = r.ended = 0;
  r.end_line = r.block_line = r.filename_line = r.description_line = r.first_line = 0;
  r.head_twice = 0;
  r.copies.clear();
  r.created.clear();
  r.owner = r.itype = 0;
  r.name.clear();
  r.status = 0;
  r.pending = 0;
  r.record_line = 0;
  r.subpart = 0;
  r.rotation = 0, r.scale = 1.0;
  ndf__ClearLayerSets();
  for (double &v : r.frame) v = 0;
  r.view_id.clear();
  r.layer_transfer = ndf_Settings.layer_transfer;
  r.colour = r.layer = r.mark = 0;
  r.show = 1;
  r.linetype_code = 0;
  r.style = 0;
  r.unknown.clear();
  r.met.clear();
  r.last_spline = 0;
  r.last_points.clear();
  r.dim.open = 0;
  r.dim.parts.clear();
  r.named.clear();
  r.opened.clear();
  r.began = 0;
  ndf__ResetModel();
}

/* A listed model as the messages name it: its name, and the row's drive,
** group and user when the list names it in more than one row (each row
** is a model of the store of its own). */
static std::string ndf__Named(const std::string &model, const ndf_ListRow &row, size_t rows) {
  std::string name = ndf__Trim(model);
  if (rows < 2) return name;
  return name + " of drive " + ndf__Trim(row.drive) + ", group " + ndf__Trim(row.group) + " and user " +
         ndf__Trim(row.user);
}

static std::string ndf__RowModel(const ndf_ListRow &row) {
  return ndf__Named(ndf_Reader.model, row, ndf_Reader.listed);
}

/* After a message that names no model: which row's model is not filed,
** when the list names the model in more than one row. */
static void ndf__RowNotFiled(const ndf_ListRow &row) {
  if (ndf_Reader.listed < 2) return;
  ndf_MessageArgs.texts[0] = ndf__RowModel(row);
  ndf_ReportMessage("020068");
}

/* Selects a row's drive in the store: 0, or 1 after 020055 (the row's
** model is skipped, and the run fails). */
static int ndf__SelectDrive(const ndf_ListRow &row) {
  ndf_ReaderState &r = ndf_Reader;
  r.drive.clear();
  if (ZV_budriv(1, NDF_IN_SPACE, row.drive.c_str(), 203019) != 0) {
    ndf_MessageArgs.texts[0] = row.drive;
    ndf_MessageArgs.texts[1] = ndf__RowModel(row);
    ndf_ReportMessage("020055");
    ndf_NoteFailure();
    return 1;
  }
  r.drive = row.drive;
  return 0;
}

/* The open model cannot be filed any more: said once, and the run fails. */
static void ndf__LoseModel(void) {
  ndf_ReaderState &r = ndf_Reader;
  if (r.models >= 1 && !r.dropped) {
    for (const ndf_ListRow &row : r.rows) {
      ndf_MessageArgs.texts[0] = ndf__RowModel(row);
      ndf_ReportMessage("020068");
    }
    ndf_NoteFailure();
    r.dropped = 1;
  }
  r.lost = 1;
  r.processing = 0;
  r.dim.open = 0;
  r.dim.parts.clear();
  r.block = nullptr;
  r.group_line = 0;
}

/* A line that has no place where it stands: a format error with the file
** and the line; the open model (or the one END closed) is not filed. */
static void ndf__Stray(const std::string &why) {
  ndf_ReaderState &r = ndf_Reader;
  ndf_ReportFormatError(why.c_str());
  if (r.models >= 1 && !r.dropped)
    ndf__LoseModel();
  else
    ndf_NoteFailure();
}

/* ---- model headers ------------------------------------------------------------------ */

/* The open model is not filed, said by the message (its arguments set)
** with the line of its ZVFILENAME record. */
static void ndf__Refuse(const char *id) {
  ndf_ReaderState &r = ndf_Reader;
  ndf_ReportMessage(id);
  ndf__At(r.model_line);
  ndf__LoseModel();
  r.models = 0;
}

/* The filing error of a status, said for the row's model: the run fails. */
static void ndf__FilingError(int16_t st, const ndf_ListRow &row) {
  const char *id = "020067";
  switch (st) {
    case 11: id = "020060"; break;
    case 13: id = "020061"; break;
    case 16: case 70: id = "020062"; break;
    case 20: id = "020063"; break;
    case 23: id = "020064"; break;
    case 25: id = "020065"; break;
    case 71: case 72: case 73: id = "020066"; break;
    default: break;
  }
  ndf_MessageArgs.ints[0] = st;
  ndf_ReportMessage(id);
  ndf_MessageArgs.texts[0] = ndf__RowModel(row);
  ndf_ReportMessage("020068");
  ndf_NoteFailure();
}

/* A model that holds no record is filed over no stored model: said for
** the row's (050023, with its ZVFILENAME line), and the run fails. */
static void ndf__NoRecord(const ndf_ListRow &row) {
  ndf_MessageArgs.texts[0] = ndf__RowModel(row);
  ndf_ReportMessage(NDF_MSG_NO_RECORD);
  ndf__At(ndf_Reader.model_line);
  ndf_MessageArgs.texts[0] = ndf__RowModel(row);
  ndf_ReportMessage("020068");
  ndf_NoteFailure();
}

/* The open model filed for each of its rows: the first row's, which the
** store opened, and a copy under each other row's drive, group and user.
** A row whose model cannot be filed is said by its drive, group and user;
** the others are filed all the same. */
static void ndf__FileModel(void) {
  ndf_ReaderState &r = ndf_Reader;
  std::string name = ndf__Trim(r.model);
  if (r.lost) {                 /* said when it was lost */
    r.models = 0;
    return;
  }
  if (r.records > 0 && r.made == 0) {
    /* The file gives the model elements and the store got none of them:
    ** an empty model is not filed over the stored one. */
    ndf_MessageArgs.ints[0] = (int32_t)(r.records > INT32_MAX ? INT32_MAX : r.records);
    ndf_MessageArgs.texts[0] = name;
    ndf__Refuse(NDF_MSG_NONE_FILED);
    return;
  }
  r.models = 0;
  int filed = 0;
  for (size_t i = 0; i < r.rows.size(); i++) {
    const ndf_ListRow &row = r.rows[i];
    if (r.drive != row.drive && ndf__SelectDrive(row)) continue;
    /* Not even a UNIT: a header line that stands alone (another follows
    ** at once) names no model the file holds, and is filed over no stored
    ** model; a copy never replaces one then. */
    const bool bare = r.body == 0;
    if (bare && i == 0 && r.replacing) {
      ndf__NoRecord(row);
      continue;
    }
    ndf_MessageArgs.texts[0] = ndf__RowModel(row);
    ndf_ReportMessage("220001");
    if (i == 0) ndf_SetDimensionDefaults();
    const int replace = ndf_Settings.overwrite && !(bare && i > 0);
    int16_t st = ZV_bufile(replace ? 4 : 3, NDF_IN_SPACE, row.group.c_str(), row.user.c_str(), r.model.c_str(),
                           203010);
    if (st == 0) {
      filed = 1;
    } else if (st == ZV_ST_EXISTS && ndf_Settings.overwrite) {
      ndf__NoRecord(row);
    } else if (st == ZV_ST_EXISTS) {
      ndf_ReportMessage("020051");
      ndf__RowNotFiled(row);
      ndf_NoteFailure();
    } else {
      ndf__FilingError(st, row);
    }
  }
  if (filed) {
    std::vector<std::pair<long, int>> &copies = r.copies[r.model];
    if (!copies.empty()) copies.back().second = 1;
  }
}

/* The rows of the translation list that name a model, in list order:
** their count. */
static size_t ndf__FindModel(const std::string &model) {
  ndf_ReaderState &r = ndf_Reader;
  auto it = r.list.find(model);
  r.rows.clear();
  if (it != r.list.end()) r.rows = it->second;
  r.listed = r.rows.size();
  return r.listed;
}

/* Opens the model in the store as a row's: 0, or 1 after its message (the
** row's model is skipped, and the run fails). */
static int ndf__OpenRow(const ndf_ListRow &row) {
  ndf_ReaderState &r = ndf_Reader;
  if (r.drive != row.drive && ndf__SelectDrive(row)) return 1;
  int16_t st = ZV_buopen(1, NDF_IN_SPACE, row.group.c_str(), row.user.c_str(), r.model.c_str(), 203020);
  r.replacing = st == ZV_ST_EXISTS;
  if (st == ZV_ST_EXISTS) {
    if (!ndf_Settings.overwrite) {
      ndf_ReportMessage("020051");
      ndf__RowNotFiled(row);
      ndf_NoteFailure();
      return 1;
    }
    /* The stored model stays until the new one is filed over it, whole:
    ** mode 4 opens an empty model under the stored name, its lock on that
    ** name, which a later run takes over should this one be killed. */
    st = ZV_buopen(4, NDF_IN_SPACE, row.group.c_str(), row.user.c_str(), r.model.c_str(), 203022);
  }
  if (st != 0) {
    ndf_MessageArgs.texts[0] = ndf__RowModel(row);
    ndf_ReportMessage("020054");
    ndf_NoteFailure();
    return 1;
  }
  return 0;
}

int ndf_ReadHeader(void) {
  ndf_ReaderState &r = ndf_Reader;
  if (r.models >= 1) ndf__FileModel();
  if (strncmp(ndf_CurrentLine, "ZVFILE", 6) != 0) return 0;
  ndf__ResetModel();
  /* The name field is right-aligned by some writers, left-aligned by others. */
  r.model = ndf__Field(ndf__Trim(ndf__Field(std::string(ndf_CurrentLine, (size_t)ndf_CurrentLength), 10, 20)), 0, 20);
  r.lost = r.dropped = 0;
  r.ended = 0;
  if (!ndf__FindModel(r.model)) return 1;
  r.met.insert(r.model);
  r.model_line = ndf_Ndf.line;
  r.copies[r.model].push_back({r.model_line, 0});
  /* Each row of the list that names the model is a model of the store of
  ** its own: the rows whose drive and login let them through, the first
  ** of them the store opens the model for read into, and the others filed
  ** a copy of it. */
  std::vector<ndf_ListRow> rows;
  for (const ndf_ListRow &row : r.rows) {
    if (ndf__SelectDrive(row)) continue;
    if (ndf_Run.login_given &&
        ZV_usrid2(ndf_Run.login_id, ndf_Run.password, row.group.c_str(), row.user.c_str()) != 0) {
      ndf_ReportMessage("020041");
      ndf__RowNotFiled(row);
      ndf_NoteFailure();
      continue;
    }
    rows.push_back(row);
  }
  r.rows.clear();
  if (rows.empty()) return 1;
  ndf_MessageArgs.texts[0] = ndf__Trim(r.model);
  ndf_ReportMessage("220002");
  size_t first = 0;
  while (first < rows.size() && ndf__OpenRow(rows[first])) first++;
  if (first == rows.size()) return 1;
  r.rows.assign(rows.begin() + (long)first, rows.end());
  if (!ndf_Settings.symbol_drive.empty() && ZV_symdrv(1, ndf_Settings.symbol_drive.c_str()) != 0) {
    ndf_MessageArgs.texts[0] = ndf_Settings.symbol_drive;
    ndf_ReportMessage("020056");
  }
  /* The model's text follows its name in the FILENAME text, right-aligned
  ** in its field. */
  std::string text = r.filename.substr(r.model.size() > 16 && r.model[16] == '$' ? 16 : 20);
  if (text.size() > 57 && !ndf__Trim(text.substr(57)).empty()) {
    ndf_MessageArgs.texts[0] = ndf__Trim(r.model);
    ndf_MessageArgs.ints[0] = 57;
    ndf_ReportMessage(NDF_MSG_DESCRIPTION_CUT);
    ndf__At(r.description_line);
  }
  text = ndf__Trim(text.substr(0, 57));
  ZV_budtxt(2, NDF_IN_SPACE, text.data(), 203030);
  r.models++;
  r.records = r.made = 0;
  r.outside_said = r.loose = 0;
  r.unit = 1.0;
  r.subpart = 0;
  r.rotation = 0, r.scale = 1.0;
  ndf__ClearLayerSets();
  return 0;
}

/* ---- the detail pre-scan ---------------------------------------------------------------- */

/* One line for the pre-scan, without messages: 0, 1 at end of file. */
static int ndf__RawLine(std::string *line) {
  line->clear();
  int c;
  while ((c = getc_unlocked(ndf_Ndf.fp)) != EOF && c != '\n')
    if (line->size() <= NDF_LINE_MAX) line->push_back((char)c);
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return c == EOF && line->empty();
}

int ndf_PrescanNeutralFile(void) {
  ndf_ReaderState &r = ndf_Reader;
  ndf_LinePos pos = ndf_NoteLine();
  std::string line;
  int result = 0;
  long detail = 0;
  r.detail_dir.clear();
  while (ndf_Ndf.fp && ndf__RawLine(&line) == 0) {
    line.resize(line.size() < 11 ? 11 : line.size(), ' ');
    const char *l = line.c_str();
    const ndf__Record *k = ndf__Find(l);
    if (k && (k->reader == ndf_ReadView || k->head == NDF__FILENAME || k->head == NDF__END ||
              k->head == NDF__MODEL))
      break;
    ndf_Scan s;
    ndf_ScanStart(&s, l + NDF_KEYWORD_WIDTH, line.size() - NDF_KEYWORD_WIDTH);
    if (k && k->reader == ndf_ReadDetail) {
      if (ndf_ScanLong(&s, &detail) != 0) detail = 0;
      ndf__Making(0, "DETAIL");
      int32_t number = 0, out = 0;
      int16_t st = ZV_bubdtl(1, NDF_IN_SPACE, &number, &out, 501010);
      if (st != 0) {
        ndf_MessageArgs.ints[0] = (int32_t)detail;
        ndf_ReportMessage("501010");
        result = 1;
        break;
      }
    } else if (k && k->reader == ndf_ReadEndDetail) {
      double v[4];
      int ok = 1;
      for (double &x : v) ok = ok && ndf_ScanReal(&s, &x) == 0;
      /* A ditto's angle is written relative to its detail's direction,
      ** which the writer takes from the reference points as the store
      ** holds them: in single precision. */
      if (ok) {
        for (double &x : v)
          if (std::fabs(x) <= FLT_MAX) x = (float)x;
        r.detail_dir[detail] = (v[2] - v[0] == 0 && v[3] - v[1] == 0) ? 0.0 : atan2(v[3] - v[1], v[2] - v[0]);
      }
    }
  }
  /* The records are read from where the pre-scan began, whatever it met. */
  clearerr(ndf_Ndf.fp);
  if (ndf_ReturnToLine(pos) != 0) {
    ndf_Reader.lost = 1;
    return 1;
  }
  int32_t whole = 0, out = 0;
  if (ZV_bucds(1, NDF_IN_SPACE, 1, &whole, &out, 501030) != 0) {
    ndf_ReportMessage("501030");
    return 1;
  }
  return result;
}

/* ---- attribute line and layers --------------------------------------------------------------- */

int ndf_ReadAttributeLine(void) {
  ndf_ReaderState &r = ndf_Reader;
  if (ndf__Cont()) return 1;
  long f[6] = {0, 0, 0, 0, 0, 0};
  ndf_Scan s;
  ndf_ScanCurrentLine(&s, NDF_KEYWORD_WIDTH + 1);
  for (long &v : f) {
    int rc = ndf_ScanLong(&s, &v);
    if (rc == 1) break;
    if (rc == 2) return ndf__Broken("a value of the attribute line is not a whole number");
  }
  long colour = f[0], thickness = f[4], linetype = f[3];
  long kavro = 0;
  if (ndf_Settings.thickness_by_colour && thickness >= 1 && thickness <= 6)
    kavro = ndf_ThicknessTable[thickness];
  else if (colour >= 0 && colour < NDF_COLOURS)
    kavro = ndf_ColourTable[colour];
  if (kavro < 0 || kavro > 255) kavro = 0;
  r.colour = kavro;
  ZV_scol(NDF_IN_SPACE, (int32_t)kavro);
  if (linetype < 1 || linetype > 32) linetype = 1;
  if (thickness < 1 || thickness > 6) thickness = 1;
  long v = ndf_LineTypeTable[linetype][thickness];
  if (v < 0) v = ndf_LineTypeTable[linetype][0];
  if (v < 0) v = 0;               /* no entry: continuous */
  if (v >= 1000) {
    r.style = (int32_t)(v - 1000);
    r.linetype_code = 0;
    ZV_styp(NDF_IN_SPACE, 0);
    ZV_sstl2(NDF_IN_SPACE, r.style);
  } else {
    if (v >= NDF_LINE_TYPES) v = 0;
    r.style = 0;
    r.linetype_code = ndf_LineTypeCodes[v];
    ZV_sstl2(NDF_IN_SPACE, 0);
    ZV_styp(NDF_IN_SPACE, (int32_t)v);
  }
  r.layer = f[1] >= 0 && f[1] < NDF_LAYERS ? f[1] : 0;
  r.show = f[2];
  r.mark = f[5];
  return 0;
}

void ndf_AssignLayer(void) {
  ndf_ReaderState &r = ndf_Reader;
  if (r.show == 0)
    for (int32_t e : r.created) ZV_busho(2, NDF_IN_SPACE, e, 204010);
  if (!r.layer_transfer || r.layer == 0 || r.created.empty()) return;
  int32_t &set = r.layer_sets[r.layer];
  if (set) {
    ZV_aset(NDF_IN_SPACE, set, (int32_t)r.created.size(), r.created.data());
    return;
  }
  int32_t *w = ndf__Words();
  char name[32];
  snprintf(name, sizeof name, "LAYER_%3.3ld           ", r.layer);
  w[1] = 5;
  w[4] = 20;
  w[5] = 80;
  ndf__PutText(w, 7, "USER    ", 8);
  w[9] = 20;
  ndf__PutText(w, 11, name, 20);
  w[19] = 1;
  w[20] = r.created.back();
  w[79] = 0;
  int16_t st = ZV_buadd(1, NDF_IN_SPACE, 1000, w, &set, 506010);
  if (st != 0) {
    set = 0;
    ndf_MessageArgs.ints[0] = st;
    ndf_ReportMessage("506010");
    r.layer_transfer = 0;
    return;
  }
  int32_t sub = r.subpart, out = 0;
  ZV_bucds(1, NDF_IN_SPACE, 1, &sub, &out, 204020);
  if (r.created.size() > 1)
    ZV_aset(NDF_IN_SPACE, set, (int32_t)r.created.size() - 1, r.created.data());
}

void ndf_SetDimensionDefaults(void) {
  int32_t a[ZV_DIMS_WORDS] = {0}, b[ZV_DIMS_WORDS] = {0};
  int16_t st = ZV_budims(2, a, b, 513010);
  if (st != 0) {
    ndf_MessageArgs.ints[0] = st;
    ndf_ReportMessage("513020");
  }
  st = ZV_budims(4, a, b, 513030);
  if (st != 0) {
    ndf_MessageArgs.ints[0] = st;
    ndf_ReportMessage("513040");
  }
}

int16_t ndf_AddInternalAttribute(int32_t element, int32_t id, const char *text, long length,
                                 int32_t *out) {
  int32_t *w = ndf__Words();
  if (length < 0) length = 0;
  if (length > 60) length = 60;
  w[0] = 10;
  w[3] = 15;
  w[4] = 25;
  w[10] = 1;
  w[14] = 45;
  w[15] = id;
  w[26] = 1;
  w[27] = (int32_t)length;
  ndf__PutText(w, 29, text, (size_t)length);
  w[44] = 1;
  w[45] = element;
  return ZV_buadd(1, NDF_IN_SPACE, 1100, w, out, 410);
}

/* ---- UNIT, DETAIL, ENDDET ---------------------------------------------------------------------- */

int ndf_ReadUnit(void) {
  ndf_ReaderState &r = ndf_Reader;
  double v;
  if (ndf__Reals(1, &v)) return 1;
  int32_t env[ZV_ENV_WORDS] = {0};
  ndf__PutReal(env, 1, v * 25.4);
  env[1] = 11;
  r.unit = v;
  int16_t st = ZV_buenvr(2, NDF_IN_SPACE, env, 204010);
  if (st != 0) {
    ndf_MessageArgs.ints[0] = st;
    ndf_MessageArgs.reals[0] = v * 25.4;
    ndf_ReportMessage("504010");
    ndf__Where();
  }
  r.status = 0;
  return st != 0;
}

/* A view or detail that cannot be made: reported (its message, with the
** arguments set, and the line), and its lines passed over up to and
** including one that begins with `keyword` (its length); the start of
** another detail, view or model, or the file's end, on the way stays to
** be read.  The element records passed over count as the model's: a
** model none of whose records made an element is not filed over the
** stored one.  A model filed without them is not translated whole, and
** the run fails. */
static int ndf__SkipBlock(const char *id, const char *keyword) {
  ndf_ReaderState &r = ndf_Reader;
  ndf_ReportMessage(id);
  ndf__Where();
  ndf_NoteFailure();
  r.status = 0;
  size_t n = strlen(keyword);
  for (;;) {
    if (ndf__Line()) return 1;
    if (strncmp(ndf_CurrentLine, keyword, n) == 0) return 1;
    const ndf__Record *k = ndf__Find(ndf_CurrentLine);
    if (k && k->element) r.records++;
    if (k && (k->head == NDF__MODEL || k->head == NDF__FILENAME || k->head == NDF__END ||
              k->reader == ndf_ReadView || k->reader == ndf_ReadDetail)) {
      ndf__Unread();
      return 1;
    }
  }
}

/* A DETAIL or VIEW number the model gave before, on a line that `lines`
** holds: a stray line that loses the model (the two would merge into one
** subpart of the store), and 1; else its line is noted, and 0. */
static int ndf__GivenTwice(const char *keyword, std::map<long, long> &lines, long n) {
  const auto [first, fresh] = lines.insert({n, ndf_Ndf.line});
  if (fresh) return 0;
  ndf__Stray(std::string(keyword) + " " + std::to_string(n) + " is given twice in the model, first on line " +
             std::to_string(first->second));
  return 1;
}

int ndf_ReadDetail(void) {
  ndf_ReaderState &r = ndf_Reader;
  ndf__Values v;
  ndf__From(&v, NDF_KEYWORD_WIDTH + 1);
  long n;
  if (ndf__Long(&v, &n) || ndf__GivenTwice("DETAIL", r.detail_lines, n)) return 1;
  ndf_MessageArgs.ints[0] = (int32_t)n;
  ndf_ReportMessage("220005");
  ndf__Making(0, "DETAIL");
  int32_t sub = (int32_t)-n, out = 0;
  if (n < 1 || ZV_bucds(1, NDF_IN_SPACE, 1, &sub, &out, 501010) != 0) {
    /* Its elements would land in whatever subpart was current. */
    ndf_MessageArgs.ints[0] = (int32_t)n;
    return ndf__SkipBlock(NDF_MSG_DETAIL_SKIPPED, "ENDDET");
  }
  r.scale = 1.0;
  r.rotation = 0;
  r.subpart = sub;
  ndf__ClearLayerSets();
  return 0;
}

/* A mark of a view or detail (its name, clip frame or reference points)
** that the store did not make: said as any element it refuses is, with
** the line of the record that carries it.  Without it the model is filed
** short of what the file gives; a model the store finds full is filed
** with what it holds, its rest passed over, and the run fails.  The
** status back. */
static int16_t ndf__Mark(int16_t st, int32_t itype, const char *name) {
  if (st == 0) return 0;
  ndf_MessageArgs.texts[0] = name;
  ndf_MessageArgs.ints[0] = itype;
  ndf_MessageArgs.ints[1] = st;
  ndf_ReportMessage("500040");
  ndf__Where();
  if (st == ZV_ST_FULL && ndf_Reader.processing) {
    ndf_ReportMessage("500000");
    ndf_NoteFailure();
    ndf_Reader.processing = 0;
  }
  return st;
}

/* The settings a mark is made in: colour 0, a continuous solid line,
** whatever record came before it (the next trip may put another record
** there, and the mark would take its colour), and back to the current
** ones of the last attribute line after it. */
static void ndf__MarkSettings(bool mark, int32_t kept[2]) {
  ndf_ReaderState &r = ndf_Reader;
  int32_t colour[2] = {0, 0};
  if (mark) {
    ZV_bucolr(1, NDF_IN_SPACE, 1, kept, 501027);
    ZV_bucolr(2, NDF_IN_SPACE, 1, colour, 501027);
    ZV_styp(NDF_IN_SPACE, 0);
    return;
  }
  ZV_bucolr(2, NDF_IN_SPACE, 1, kept, 501027);
  ZV_styp(NDF_IN_SPACE, ndf_LineTypeIndex(r.linetype_code));
}

/* A hidden dot at the origin that carries a detail's or view's name. */
static void ndf__NameMarker(const std::string &name16) {
  int32_t dot = 0, attr = 0, kept[2] = {0, 0};
  ndf__MarkSettings(true, kept);
  const int16_t st = ZV_dot(NDF_IN_SPACE, 0.0, 0.0, 1.0, 1, &dot);
  ndf__MarkSettings(false, kept);
  if (ndf__Mark(st, 100, "POINT") != 0) return;
  ndf__Mark(ndf_AddInternalAttribute(dot, 32766, name16.data(), 16, &attr), 1100, "ATTRIBUTE");
  ZV_busho(2, NDF_IN_SPACE, dot, 501028);
}

/* A reference point of a detail (item type 110 or 120). */
static void ndf__ReferencePoint(int32_t itype, double x, double y) {
  int32_t *w = ndf__Words();
  w[0] = 7;
  w[1] = 15;
  w[7] = 1;
  w[8] = (int32_t)ndf_Reader.colour;
  ndf__PutText(w, 10, "SLD ", 4);
  w[10] = 2;
  ndf__PutText(w, 12, "NP  ", 4);
  ndf__PutReal(w, 15, x);
  ndf__PutReal(w, 16, y);
  int32_t out = 0;
  ndf__Mark(ZV_buadd(1, NDF_IN_SPACE, itype, w, &out, 501027), itype, "POINT");
}

static int ndf__SelectWhole(void) {
  ndf_ReaderState &r = ndf_Reader;
  int32_t whole = 0, out = 0;
  r.subpart = 0;
  r.rotation = 0;
  r.scale = 1.0;
  ndf__ClearLayerSets();
  if (ZV_bucds(1, NDF_IN_SPACE, 1, &whole, &out, 501030) != 0) {
    ndf_ReportMessage("501030");
    ndf__Where();
    return 1;
  }
  return 0;
}

int ndf_ReadEndDetail(void) {
  ndf_ReaderState &r = ndf_Reader;
  double ref[4];
  if (ndf__Reals(4, ref) || ndf__Cont()) return 1;
  ndf__Values v;
  ndf__From(&v, NDF_KEYWORD_WIDTH + 1);
  long n;
  if (ndf__Long(&v, &n)) return 1;
  std::string name = ndf__Field(std::string(ndf_CurrentLine, (size_t)ndf_CurrentLength), 16, 16);
  ndf_MessageArgs.texts[0] = ndf__Trim(name);
  ndf_ReportMessage("220006");
  int32_t detail = r.subpart < 0 ? r.subpart : (int32_t)-n;
  std::string eight = ndf__Trim(name.substr(0, 8));
  if (eight.empty() || ZV_adtlnm(NDF_IN_SPACE, detail, eight.c_str()) != 0) {
    char alt[16];
    snprintf(alt, sizeof alt, "DETL_%3.3ld", n < 0 ? 0 : n % 1000);
    ZV_adtlnm(NDF_IN_SPACE, detail, alt);
    /* The mark names the detail as the store does, so the next trip
    ** through the file writes and marks the same name. */
    name = ndf__Field(alt, 0, 16);
  }
  if (r.subpart < 0) {
    if (!(ref[0] == 0 && ref[1] == 0 && ref[2] == 0 && ref[3] == 1)) {
      ndf__ReferencePoint(110, ref[0], ref[1]);
      ndf__ReferencePoint(120, ref[2], ref[3]);
    }
    ndf__NameMarker(name);
  }
  return ndf__SelectWhole();
}

/* ---- VIEW, ENDVIEW ------------------------------------------------------------------------------ */

/* The clip frame x1 x2 y2 y1 (view coordinates) as a hidden rectangle. */
static void ndf__ClipFrame(const double f[4]) {
  ndf_ReaderState &r = ndf_Reader;
  if (!(std::fabs(f[0] - f[1]) > 1e-14 && std::fabs(f[2] - f[3]) > 1e-14)) return;
  const double c1[2] = {f[0], f[3]}, c2[2] = {f[1], f[2]};
  double m1[2], m2[2];
  if (ZV_butr2d(1, NDF_IN_SPACE, r.subpart, c1, m1, 507011) != 0 ||
      ZV_butr2d(1, NDF_IN_SPACE, r.subpart, c2, m2, 507011) != 0)
    return;
  int32_t rect = 0, attr = 0, kept[2] = {0, 0};
  ndf__MarkSettings(true, kept);
  const int16_t st = ZV_rct(NDF_IN_SPACE, (m1[0] + m2[0]) / 2, (m1[1] + m2[1]) / 2, std::fabs(m2[0] - m1[0]),
                            std::fabs(m2[1] - m1[1]), 0, &rect);
  ndf__MarkSettings(false, kept);
  if (ndf__Mark(st, 1210, "RECTANGLE") != 0) return;
  ndf__Mark(ndf_AddInternalAttribute(rect, 32766, "CLIP FRAME", 10, &attr), 1100, "ATTRIBUTE");
  ZV_busho(2, NDF_IN_SPACE, rect, 507020);
}

int ndf_ReadView(void) {
  ndf_ReaderState &r = ndf_Reader;
  ndf__Values v;
  ndf__From(&v, NDF_KEYWORD_WIDTH + 1);
  long n;
  if (ndf__Long(&v, &n) || ndf__GivenTwice("VIEW", r.view_lines, n)) return 1;
  char id[2] = {' ', ' '};
  for (int i = 0; i < 2; i++)
    if (ndf_CurrentLength > 16 + i) id[i] = ndf_CurrentLine[16 + i];
  double m[12], origin[2], dir[3], frame[4];
  for (int row = 0; row < 4; row++)
    if (ndf__ContReals(3, m + 3 * row)) return 1;
  if (ndf__ContReals(2, origin) || ndf__ContReals(3, dir) || ndf__ContReals(4, frame)) return 1;
  ndf_MessageArgs.ints[0] = (int32_t)n;
  ndf_ReportMessage("220007");
  r.status = 0;
  /* The file numbers views from 0, the principal view first; the store
  ** numbers them from 1, so the file's view n is the store's n + 1.  A
  ** number past the store's ZV_MAX_VIEWS views is as illegal as a
  ** negative one. */
  if (n < 0 || n >= ZV_MAX_VIEWS) {
    ndf_MessageArgs.ints[0] = (int32_t)n;
    return ndf__SkipBlock("507010", "ENDVIEW");
  }
  float values[4] = {(float)origin[0], (float)origin[1],
                     (float)(dir[0] == 0 && dir[1] == 0 ? 0.0 : atan2(dir[1], dir[0])), (float)dir[2]};
  float matrix[16] = {0};
  for (int i = 0; i < 12; i++) matrix[i] = (float)m[i];
  matrix[15] = 1.0f;
  int32_t word = 0;
  const int16_t st = n == 0 ? ZV_buview(3, NDF_IN_SPACE, 0, (char *)"PV", &word, values, matrix, 204010)
                             : ZV_buview(2, NDF_IN_SPACE, (int32_t)n + 1, id, &word, values, matrix, 204010);
  if (st != 0) {
    ndf_MessageArgs.ints[0] = st;
    return ndf__SkipBlock("507020", "ENDVIEW");
  }
  r.rotation = values[2];
  r.scale = values[3];
  r.subpart = word;
  r.view_id = n == 0 ? "PV" : std::string(id, 2);
  ndf__ClearLayerSets();
  for (int i = 0; i < 4; i++) r.frame[i] = frame[i];
  ndf__ClipFrame(frame);
  return 0;
}

int ndf_ReadEndView(void) {
  ndf_ReaderState &r = ndf_Reader;
  std::string name = ndf__Field(std::string(ndf_CurrentLine, (size_t)ndf_CurrentLength), 16, 16);
  /* A view the file names not is marked with its name in the store (the
  ** principal view's PV), which the next trip writes: the mark stays. */
  const std::string mark = ndf__Trim(name).empty() ? ndf__Field(r.view_id, 0, 16) : name;
  if (r.subpart > 0) ndf__NameMarker(mark);
  ndf_MessageArgs.texts[0] = ndf__Trim(name);
  ndf_ReportMessage("220008");
  double frame[4];
  if (ndf__ContReals(4, frame)) return 1;
  /* The writer puts the frame after ENDVIEW, leaving the VIEW block's
  ** line zero. */
  if (r.subpart > 0 && !(std::fabs(r.frame[0] - r.frame[1]) > 1e-14 &&
                         std::fabs(r.frame[2] - r.frame[3]) > 1e-14))
    ndf__ClipFrame(frame);
  int rc = ndf__SelectWhole();
  r.status = 0;
  return rc;
}

int ndf_ReadGroupEnd(void) {
  ndf_ReaderState &r = ndf_Reader;
  r.status = 0;
  if (strncmp(ndf_CurrentLine, "ENDEXP", 6) != 0) return 0;
  /* The end of a dimension's exploded members: the dimension is made
  ** with them as its parts. */
  if (r.dim.open) return ndf_FinishDimension();
  r.group_line = 0;
  return 0;
}

/* ---- the loop ------------------------------------------------------------------------------------- */

/* After the file: every row of the translation list whose model no
** ZVFILENAME record of the file named (missing, cut off by the file's end,
** on a line that could not be read, or under a name the file spells
** otherwise) is reported by name, and the run fails.  The rows of models
** that were met are filed or report their own failures. */
static void ndf__ReportUnmet(void) {
  ndf_ReaderState &r = ndf_Reader;
  for (const auto &[model, row] : r.list_lines) {
    if (r.met.count(model)) continue;
    ndf_MessageArgs.texts[0] = ndf__Named(model, row, r.list[model].size());
    ndf_MessageArgs.texts[1] = ndf_Ndf.name;
    ndf_ReportMessage(NDF_MSG_MODEL_NOT_IN_FILE);
    ndf_NoteFailure();
  }
}

/* After the file: each listed model the file holds more than once, and
** which of its copies the store now holds (the last one filed). */
static void ndf__ReportCopies(void) {
  for (const auto &[model, copies] : ndf_Reader.copies) {
    if (copies.size() < 2) continue;
    long filed = 0;
    for (const auto &[line, ok] : copies)
      if (ok) filed = line;
    ndf_MessageArgs.texts[0] = ndf__Trim(model);
    ndf_MessageArgs.texts[1] = ndf_Ndf.name;
    ndf_MessageArgs.ints[0] = (int32_t)copies.size();
    ndf_MessageArgs.texts[2] =
        filed ? "the store holds its copy of line " + std::to_string(filed) : "no copy of it is filed";
    ndf_ReportMessage(NDF_MSG_MODEL_TWICE);
  }
}

void ndf_ReadNeutralFile(void) {
  ndf__ReadRecords();
  if (ndf_Reader.stop_early) return;
  ndf__ReportUnmet();
  ndf__ReportCopies();
}

/* A line of blanks only. */
static bool ndf__BlankLine(void) {
  for (int i = 0; i < ndf_CurrentLength; i++)
    if (ndf_CurrentLine[i] != ' ' && ndf_CurrentLine[i] != '\t') return false;
  return true;
}

/* A line after END: blank, another model's header, or a record that
** belongs to no model, which the model END closed loses (reported with
** the file and the line). 1 when the line is to be read as usual. */
static int ndf__AfterEnd(const ndf__Record *k) {
  ndf_ReaderState &r = ndf_Reader;
  const char *l = ndf_CurrentLine;
  if (ndf__BlankLine() || ndf__Head(k, NDF__END)) return 0;
  if (ndf__Head(k, NDF__MODEL) || ndf__Head(k, NDF__FILENAME) || l[0] == '*') return 1;
  if (r.models >= 1 && !r.lost) {
    std::string why = "a record after the END of line " + std::to_string(r.end_line) +
                      " that opens no new model";
    ndf__Broken(why.c_str());
    ndf__LoseModel();
  }
  return 0;
}

/* A line with an empty keyword field where a record should begin: a
** continuation line that belongs to no record.  Expected after a record
** that was not read whole (skipped, failed or unknown); after one read
** whole its values are lost, and so is the model. */
static void ndf__LooseLine(void) {
  ndf_ReaderState &r = ndf_Reader;
  if (r.loose || ndf__BlankLine()) return;
  ndf__Broken("a continuation line that belongs to no record");
  ndf__LoseModel();
}

/* A view or detail still open where another begins, or the model ends:
** its end line is missing, and with it what that line carries. */
static void ndf__Unclosed(void) {
  ndf_ReaderState &r = ndf_Reader;
  if (r.subpart == 0 || !r.processing) return;
  const bool view = r.subpart > 0;
  ndf_MessageArgs.texts[0] = view ? "VIEW" : "DETAIL";
  ndf_MessageArgs.ints[0] = (int32_t)r.block_line;
  ndf_MessageArgs.texts[1] = view ? "ENDVIEW" : "ENDDET";
  ndf_MessageArgs.texts[2] = view ? "the view's name and clip frame are not kept"
                                  : "the detail's name and reference points are not kept";
  ndf_ReportMessage(NDF_MSG_UNCLOSED);
  ndf_ReportRecordLine();
  r.subpart = 0;
}

/* ---- the file's head and what has no place in a model ------------------------------ */

/* The model a *DWGNAM line names: "*DWGNAM(  n):  NAME". */
static void ndf__DrawingName(void) {
  const char *l = ndf_CurrentLine;
  if (strncmp(l, "*DWGNAM(", 8) != 0) return;
  const char *colon = strstr(l, "):");
  if (colon) ndf_Reader.named[ndf__Trim(std::string(colon + 2))]++;
}

/* The model of the file's head that a FILENAME text (from column 11)
** names and that no ZVFILENAME has opened as often as the head names it:
** the next model, whose ZVFILENAME may be missing; "" when none.  The
** name field is 20 characters, 16 for a name with "$" in its 17th. */
static std::string ndf__NextModelNamed(const std::string &text) {
  ndf_ReaderState &r = ndf_Reader;
  for (const auto &[name, times] : r.named) {
    auto it = r.opened.find(name);
    if (it != r.opened.end() && it->second >= times) continue;
    const bool dollar = name.size() > 16 && name[16] == '$';
    if (ndf__Trim(ndf__Field(text, 0, dollar ? 16 : 20)) == (dollar ? name.substr(0, 16) : name)) return name;
  }
  return "";
}

/* A ZVFILENAME of a model the file's head does not name, or names fewer
** times than the file opens it: "" when it is named, or when the head
** names no model at all (a file cut by hand, or another system's writer,
** may leave out every *DWGNAM line). */
static std::string ndf__NotInHead(const std::string &name) {
  ndf_ReaderState &r = ndf_Reader;
  const long met = ++r.opened[name];
  if (r.named.empty()) return "";
  auto it = r.named.find(name);
  const long times = it == r.named.end() ? 0 : it->second;
  if (met <= times) return "";
  if (times == 0) return "model " + name + " is named by no *DWGNAM line of the file's head";
  return "model " + name + " is met " + std::to_string(met) + " times, the file's head names it " +
         std::to_string(times) + (times == 1 ? " time" : " times");
}

/* The file's head lines (ZELVAR or CATIA, *NDFVER, *DWGNAM) anywhere but
** in the head: the system line after the file's first line (blank lines
** before it aside), the others after a model began.  Reported, and 1; 0
** for any other line. */
static int ndf__StrayHead(const ndf__Record *k) {
  ndf_ReaderState &r = ndf_Reader;
  const char *l = ndf_CurrentLine;
  const bool system = strncmp(l, "ZELVAR", 6) == 0 || strncmp(l, "CATIA", 5) == 0;
  if (system ? ndf_Ndf.line == r.first_line : !((ndf__Head(k, NDF__VERSION) || strncmp(l, "*DWG", 4) == 0) && r.began))
    return 0;
  ndf__Stray("a " + ndf__Keyword() + " line " + (system ? "after the file's first line" : "after the first model began"));
  return 1;
}

/* An open DETAIL or VIEW where a model's header line stands. */
static int ndf__InsideBlock(const char *header) {
  ndf_ReaderState &r = ndf_Reader;
  if (!r.processing || !r.block) return 0;
  const bool view = strcmp(r.block, "VIEW") == 0;
  ndf__Stray(std::string("a ") + header + " inside the " + r.block + " of line " + std::to_string(r.block_line) +
             ", before its " + (view ? "ENDVIEW" : "ENDDET"));
  return 1;
}

/* Why a record has no place where it stands in the open model, or "": a
** second UNIT or one after an element record (it would scale what came
** before), an ATTRIBUTE that follows no element record or follows a
** member of an exploded group (whose members have none). */
static std::string ndf__Misplaced(const ndf__Record *rec) {
  ndf_ReaderState &r = ndf_Reader;
  if (rec->reader == ndf_ReadUnit) {
    if (r.unit_line) return "a second UNIT in the model, its first on line " + std::to_string(r.unit_line);
    if (r.element_line)
      return "a UNIT after the model's first element record, on line " + std::to_string(r.element_line);
  } else if (rec->reader == ndf_ReadAttribute) {
    if (r.follows == 0) return "an ATTRIBUTE that follows no element record";
    if (r.follows == 2) {
      const bool symbol = r.group_line != 0;
      return std::string("an ATTRIBUTE among the exploded members of the ") + (symbol ? "SYMBOL" : "DIMENSION") +
             " of line " + std::to_string(symbol ? r.group_line : r.dim.line);
    }
  }
  return "";
}

/* A FILENAME line that no ZVFILENAME follows: another model begins whose
** name is missing.  When the head names that model, the open model ends
** there and is filed; else the FILENAME line is a stray one inside the
** open model, which is not filed.  The records of the nameless model are
** passed over, which fails the run. */
static void ndf__Nameless(void) {
  ndf_ReaderState &r = ndf_Reader;
  const bool next = !ndf__NextModelNamed(r.filename).empty();
  std::string why = "the FILENAME of line " + std::to_string(r.filename_line) + " has no ZVFILENAME";
  if (next) {
    if (r.processing) ndf_CloseDimension();
    ndf__Unclosed();
    if (r.models >= 1) ndf_ReadHeader();
    ndf_ReportFormatError((why + ": the records up to the next model are passed over").c_str());
    ndf_NoteFailure();
  } else {
    ndf__Stray(why + " and names no further model of the file's head");
  }
  r.filename_line = 0;
  r.head_twice = 0;
  r.models = 0;
  r.processing = 0;
  r.ended = 0;
}

/* A FILENAME line: the text of the model whose ZVFILENAME follows.  Where
** one waits already, the waiting one begins a model of its own when it
** names another model still to come (its ZVFILENAME is missing); else
** the model's head holds two FILENAME lines, a format error, and the
** model is not filed. */
static void ndf__Filename(void) {
  ndf_ReaderState &r = ndf_Reader;
  std::string text(ndf_CurrentLine + NDF_KEYWORD_WIDTH);
  /* Blank-filled to 79 characters; what a longer line holds past them is
  ** kept, so that a description cut at its field is said. */
  if (text.size() < 79) text.resize(79, ' ');
  if (r.filename_line) {
    const std::string waiting = ndf__NextModelNamed(r.filename);
    if (!waiting.empty() && waiting != ndf__NextModelNamed(text)) {
      ndf__Nameless();
    } else {
      ndf_ReportFormatError(
          ("a second FILENAME line in the model's head, its first on line " + std::to_string(r.filename_line)).c_str());
      ndf_NoteFailure();
      r.head_twice = 1;
    }
  }
  r.filename = text;
  r.description_line = ndf_Ndf.line;
  if (!ndf__InsideBlock("FILENAME")) r.filename_line = ndf_Ndf.line;
}

/* An element record outside every view and detail: filed at the model
** level, said once until the next VIEW or DETAIL. */
static void ndf__Outside(const char *keyword) {
  ndf_ReaderState &r = ndf_Reader;
  if (r.subpart != 0 || r.dim.open || r.outside_said) return;
  r.outside_said = 1;
  ndf_MessageArgs.texts[0] = keyword;
  ndf_ReportMessage(NDF_MSG_OUTSIDE);
  ndf__Where();
}

/* A record of the table: read, its failure reported, and what an
** ATTRIBUTE after it would belong to noted. */
static void ndf__ReadRecord(const ndf__Record *rec) {
  ndf_ReaderState &r = ndf_Reader;
  r.status = 0;
  r.itype = 0;
  r.name.clear();
  r.record_line = ndf_Ndf.line;
  if (rec->element) {
    r.records++;
    if (!r.element_line) r.element_line = ndf_Ndf.line;
    ndf__Outside(rec->keyword);
  } else if (rec->reader == ndf_ReadView || rec->reader == ndf_ReadDetail) {
    ndf__Unclosed();
    r.outside_said = 0;
    r.block_line = ndf_Ndf.line;
    r.block = rec->keyword;
    r.group_line = 0;
  } else if (rec->reader == ndf_ReadEndView || rec->reader == ndf_ReadEndDetail) {
    r.block = nullptr;
    r.group_line = 0;
  } else if (rec->reader == ndf_ReadUnit) {
    r.unit_line = ndf_Ndf.line;
  }
  const bool member = r.dim.open || r.group_line;
  const bool part = r.dim.open && rec->reader != ndf_ReadGroupEnd && rec->reader != ndf_ReadAttribute;
  int res = rec->reader();
  r.loose = res != 0;
  /* A skipped view or detail stays open when its end line was not met. */
  if (res && (rec->reader == ndf_ReadView || rec->reader == ndf_ReadDetail) && !r.pending) r.block = nullptr;
  if (part)
    for (int32_t e : r.created) r.dim.parts.push_back({e, ZV_biityp(NDF_IN_SPACE, e)});
  if (rec->reader != ndf_ReadAttribute) {
    r.owner = r.created.empty() ? 0 : r.created.front();
    r.follows = !rec->element ? 0 : member ? 2 : 1;
    if (rec->reader != ndf_ReadSpline) r.last_spline = 0;
  }
  if (r.lost) {
    ndf__LoseModel();
  } else if (res == 1 && r.status != 0 && r.itype != 0) {
    ndf_MessageArgs.texts[0] = r.name;
    ndf_MessageArgs.ints[0] = r.itype;
    ndf_MessageArgs.ints[1] = r.status;
    ndf_ReportMessage("500040");
    ndf__Where();
    if (r.status == ZV_ST_FULL) {
      /* The model is filed with what it holds: not translated whole, the
      ** run fails. */
      ndf_ReportMessage("500000");
      ndf_NoteFailure();
      r.processing = 0;
    }
    r.itype = 0;
    r.name.clear();
  }
  r.record_line = 0;
}

/* A ZVFILENAME record: the open model is filed and the one it names
** opened, when the translation list names it and the file's head does. */
static void ndf__ModelHeader(void) {
  ndf_ReaderState &r = ndf_Reader;
  const bool described = r.filename_line != 0;
  r.filename_line = 0;
  ndf__InsideBlock("ZVFILENAME");
  const std::string name = ndf__Trim(ndf__Field(std::string(ndf_CurrentLine, (size_t)ndf_CurrentLength), 10, 20));
  const std::string unnamed = ndf__NotInHead(name);
  if (!unnamed.empty()) {
    /* Where a model may begin, it cannot be told whether the open model
    ** is whole: it is not filed, and the unnamed one is passed over. */
    ndf__Stray(unnamed);
    r.met.insert(ndf__Field(name, 0, 20));
    r.filename.assign(79, ' ');
    r.head_twice = 0;
    r.models = 0;
    r.processing = 0;
    r.ended = 0;
    return;
  }
  if (r.processing) ndf_CloseDimension();
  ndf__Unclosed();
  int skipped = ndf_ReadHeader();
  /* A FILENAME text describes the one model that follows it. */
  r.filename.assign(79, ' ');
  if (!skipped && r.head_twice) {
    /* Said at its second head line: which of the two is meant cannot be
    ** told. */
    ndf__LoseModel();
    skipped = 1;
  }
  r.head_twice = 0;
  if (!skipped && !described) {
    /* The model's text comes from its FILENAME line alone. */
    ndf_MessageArgs.texts[0] = ndf__Trim(r.model);
    ndf_ReportMessage(NDF_MSG_NO_FILENAME);
    ndf__At(r.model_line);
  }
  if (skipped) {
    r.models = 0;
    r.processing = 0;
  } else {
    ndf_PrescanNeutralFile();
    r.processing = !r.lost;
    if (r.lost) ndf_NoteFailure();
  }
}

/* The translation list's rows, read once: a model's rows are looked up
** at each of its ZVFILENAME records. */
static void ndf__LoadList(void) {
  ndf_ReaderState &r = ndf_Reader;
  r.list.clear();
  r.list_lines.clear();
  FILE *list = ndf_Run.list;
  if (!list || fseek(list, 0, SEEK_SET) != 0) return;
  std::string line;
  for (int c = 0; c != EOF;) {
    line.clear();
    while ((c = getc(list)) != EOF && c != '\n') line.push_back((char)c);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string model = ndf__Field(line, 14, 20);
    const ndf_ListRow row = {ndf__Field(line, 0, 1), ndf__Field(line, 2, 4), ndf__Field(line, 7, 6)};
    r.list[model].push_back(row);
    r.list_lines.push_back({model, row});
  }
}

static void ndf__ReadRecords(void) {
  ndf_ReaderState &r = ndf_Reader;
  ndf__ResetReader();
  ndf__LoadList();
  for (;;) {
    int rc;
    if (r.pending) {
      r.pending = 0;
      rc = 0;
    } else {
      rc = r.ended ? ndf_ReadLineOrEnd() : ndf_ReadRecordLine();
    }
    if (rc == 1) {
      if (r.ended) {
        /* The file ends after END: the model END closed is filed. */
        if (r.models >= 1) ndf_ReadHeader();
        break;
      }
      /* End of file before END: the open model is not filed. */
      ndf__Where();
      if (r.models >= 1) ndf__LoseModel();
      break;
    }
    if (rc == 2) {
      if (r.processing || (r.ended && r.models >= 1)) ndf__LoseModel();
      continue;
    }
    if (ndf_CurrentLength < 11) {
      memset(ndf_CurrentLine + ndf_CurrentLength, ' ', (size_t)(11 - ndf_CurrentLength));
      ndf_CurrentLength = 11;
      ndf_CurrentLine[11] = 0;
    }
    const char *l = ndf_CurrentLine;
    /* The line's keyword, looked up once for every test below. */
    const ndf__Record *k = ndf__Find(l);
    if (!r.first_line && !ndf__BlankLine()) r.first_line = ndf_Ndf.line;
    if (ndf__StrayHead(k)) continue;
    if (r.filename_line && !ndf__Head(k, NDF__MODEL) && !ndf__Head(k, NDF__FILENAME) && l[0] != '*' &&
        !ndf__BlankLine())
      ndf__Nameless();
    if (r.ended && !ndf__AfterEnd(k)) continue;
    if (r.processing && ndf_DebugLevel > 0) ndf_Trace("Cmd [%5.5ld] %10.10s\n", ndf_Ndf.line, l);
    r.created.clear();
    if (strncmp(l, "ZELVAR", 6) == 0 || strncmp(l, "CATIA", 5) == 0) continue;   /* line 1 */
    if (strncmp(l, "*DWG", 4) == 0) {
      ndf__DrawingName();
      continue;
    }
    if (ndf__Head(k, NDF__VERSION)) {
      if (strncmp(l, "*NDFVER      3.0", 16) != 0) {
        ndf_MessageArgs.texts[0] = std::string(l + 11);
        ndf_MessageArgs.texts[1] = "3.0   ";
        ndf_ReportMessage("050001");
        ndf_NoteFailure();
        r.stop_early = 1;
        return;
      }
      continue;
    }
    if (ndf__Head(k, NDF__FILENAME)) {
      r.began = 1;
      ndf__Filename();
      continue;
    }
    if (ndf__Head(k, NDF__MODEL)) {
      r.began = 1;
      ndf__ModelHeader();
      continue;
    }
    const ndf__Record *rec = r.processing && k && k->reader ? k : nullptr;
    /* A dimension's exploded members end at its ENDEXP, and never go on
    ** past another dimension or a view's or detail's bounds.  A blank line
    ** among them is passed over, as everywhere in the file. */
    if (r.dim.open && (!rec ? !ndf__BlankLine()
                            : rec->reader == ndf_ReadDimension || rec->reader == ndf_ReadView ||
                                  rec->reader == ndf_ReadEndView || rec->reader == ndf_ReadDetail ||
                                  rec->reader == ndf_ReadEndDetail))
      ndf_CloseDimension();
    if (rec) r.body++;
    const std::string misplaced = rec ? ndf__Misplaced(rec) : "";
    if (!misplaced.empty()) {
      ndf__Stray(misplaced);
      r.loose = 1;
    } else if (rec) {
      ndf__ReadRecord(rec);
    } else if (ndf__Head(k, NDF__END)) {
      ndf__Unclosed();
      /* The model is filed once nothing but another model follows. */
      r.ended = 1;
      r.end_line = ndf_Ndf.line;
      r.processing = 0;
    } else if (r.processing && l[0] != ' ') {
      std::string key = ndf__Trim(std::string(l, 10));
      r.records++;
      r.body++;
      r.loose = 1;
      /* Its ATTRIBUTE pairs belong to no element made. */
      r.owner = 0;
      r.follows = 1;
      if (r.unknown.insert(key).second) {
        ndf_MessageArgs.texts[0] = key;
        ndf_ReportMessage(NDF_MSG_UNKNOWN_RECORD);
        ndf__Where();
      }
    } else if (r.processing) {
      ndf__LooseLine();
    }
    ndf_AssignLayer();
    if (r.stop) break;
  }
}
