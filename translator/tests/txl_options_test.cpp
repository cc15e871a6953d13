/* The option checks: one table of (section, key, value) -> stored value or
** the exact message, then the layer_mapping pairs and the layer maps. */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/mda/mda_mblock.h"
#include "txl_test_env.h"

/* A configuration record as the reader leaves it: an independent block,
** texts the test owns, the pair array hung on the record. */
template <class R>
struct Rec {
  R *r = nullptr;
  std::vector<char *> owned;
  // A fresh block must read as null or 0 in its fields, because the tests leave absent keys
  // untouched. EXPECT is used since a fatal assertion cannot return from a constructor.
  Rec() { EXPECT_EQ(mda_AllocMemory(0, nullptr, sizeof(R), &r), 0); }
  // Texts come from strdup and are freed one by one. The pair array was allocated against r and
  // gets no call of its own here.
  ~Rec() {
    for (char *p : owned) free(p);
    mda_FreeMemory(0, r);
  }
  // Returns a writable copy that lives as long as the Rec. The checks upper-case texts in place,
  // so a string literal could not be stored in the record directly.
  char *S(const std::string &s) {
    owned.push_back(strdup(s.c_str()));
    return owned.back();
  }
  // The record gets no pair count; the size of the allocated block is what tells how many pairs
  // there are. A null first or second stays null, which stands for a group with a value left out.
  void Pairs(const std::vector<std::pair<const char *, const char *>> &pairs) {
    ASSERT_EQ(mda_AllocMemory(0, r, (uint32_t)(pairs.size() * sizeof(txl_CfhPair)),
                              &r->layer_mapping), 0);
    for (size_t i = 0; i < pairs.size(); i++) {
      r->layer_mapping[i].zvattr = pairs[i].first ? S(pairs[i].first) : nullptr;
      r->layer_mapping[i].layername = pairs[i].second ? S(pairs[i].second) : nullptr;
    }
  }
};

// Maps a key to its text field so that the case table can name keys as strings. linapp is missing
// because it is a number. An unknown key gives null, which RunCase would dereference, so a new
// text key in the table needs an entry here.
static char **OutText(txl_CfhOutput *r, const std::string &k) {
  struct { const char *k; char **f; } m[] = {
      {"blockname", &r->blockname}, {"colorwhite", &r->colorwhite},
      {"elementcolor", &r->elementcolor}, {"layertarget", &r->layertarget},
      {"layer", &r->layer}, {"fill", &r->fill}, {"noshow", &r->noshow},
      {"points", &r->points}, {"textstyle", &r->textstyle}, {"textfont", &r->textfont},
      {"createdimension", &r->createdimension}, {"rndtext", &r->rndtext},
      {"subordblocks", &r->subordblocks}, {"unique_layer_names", &r->unique_layer_names},
      {"file_version", &r->file_version}, {"geotol", &r->geotol},
      {"view_scale", &r->view_scale}, {"widelines", &r->widelines}};
  for (auto &e : m) if (k == e.k) return e.f;
  return nullptr;
}

// The input counterpart of OutText; textscale is the numeric key that RunCase sets itself.
static char **InText(txl_CfhInput *r, const std::string &k) {
  struct { const char *k; char **f; } m[] = {
      {"bylayer", &r->bylayer}, {"dimexplode", &r->dimexplode}, {"polyline", &r->polyline},
      {"polylinewid", &r->polylinewid}, {"frozenlayers", &r->frozenlayers},
      {"rndblocks", &r->rndblocks}, {"trans_unused_blks", &r->trans_unused_blks},
      {"retaindxfcharcodes", &r->retaindxfcharcodes}};
  for (auto &e : m) if (k == e.k) return e.f;
  return nullptr;
}

// %g drops trailing zeros, so 1.0 compares as "1" and 0.01 as "0.01", while 1e-09 keeps its
// exponent.
static std::string Num(double v) {
  char b[64];
  snprintf(b, sizeof b, "%g", v);
  return b;
}
// Building a std::string from a null pointer is undefined, so a null option is shown as a marker
// and fails the comparison instead.
static std::string Str(const char *s) { return s ? s : "<null>"; }

/* What the check stored for a key, as text. */
static std::string Stored(const std::string &k) {
  // Options that fill two fields are joined with a slash: a textstyle of "Arch" reads "ARCH/1",
  // the name and its custom flag, and a layertarget of "tofiles" reads "1/TOFILES".
  const txl_OptionRecord &o = txl_Options;
  if (k == "blockname") return Str(o.blockname);
  if (k == "colorwhite") return std::to_string(o.colorwhite);
  if (k == "elementcolor") return std::to_string(o.elementcolor);
  if (k == "layertarget") return std::to_string(o.layertarget) + "/" + Str(o.layertarget_name);
  if (k == "layer") return std::to_string(o.layer_method);
  if (k == "fill") return std::to_string(o.fill);
  if (k == "noshow") return Str(o.noshow);
  if (k == "points") return std::to_string(o.points);
  if (k == "createdimension") return std::to_string(o.createdimension);
  if (k == "textstyle") return std::string(o.textstyle) + "/" + std::to_string(o.textstyle_custom);
  if (k == "textfont") return Str(o.textfont) + "/" + std::to_string(o.textfont_custom);
  if (k == "linapp") return Num(o.linapp);
  if (k == "rndtext") return std::to_string(o.rndtext);
  if (k == "unique_layer_names") return std::to_string(o.unique_layer_names);
  if (k == "file_version") return std::to_string(o.file_version);
  if (k == "geotol") return std::to_string(o.geotol);
  if (k == "view_scale") return std::to_string(o.view_scale);
  if (k == "widelines") return std::to_string(o.widelines);
  // No option is read back for this key, so its case shows just that any text is accepted.
  if (k == "subordblocks") return "-";
  if (k == "bylayer") return Str(o.bylayer);
  if (k == "dimexplode") return Str(o.dimexplode);
  if (k == "polyline") return Str(o.polyline);
  if (k == "polylinewid") return Str(o.polylinewid);
  if (k == "textscale") return Num(o.textscale);
  if (k == "frozenlayers") return Str(o.frozenlayers);
  if (k == "rndblocks") return Str(o.rndblocks);
  if (k == "trans_unused_blks") return Str(o.trans_unused_blks);
  if (k == "retaindxfcharcodes") return std::to_string(o.retaindxfcharcodes);
  return "<unknown key>";
}

// A msg of 0 marks an accepted value and makes stored count; otherwise msg is the expected message
// and stored is ignored.
struct Case {
  char section;          /* 'o' output, 'i' input */
  const char *key;
  std::string value;     /* "<absent>" leaves the key out */
  std::string stored;    /* what the option holds after a good check */
  MSG_ID msg;            /* or the message of a refused value */
};

// Differs from an empty value, which sets the key to "". Several keys are tried both ways, and
// both give the default.
static const std::string A = "<absent>";

// Checks one key alone in an otherwise empty record, starting from rebuilt options and an empty
// message queue, so the last message belongs to this case. Returns the status of the check.
static MSG_ID RunCase(const Case &c) {
  MSG_ID st = 9;
  txl_BuildMaptableKeywords(&st);
  msg_DiscardPending();
  if (c.section == 'o') {
    Rec<txl_CfhOutput> rec;
    if (c.value != A) {
      // linapp is a number field, so "0" and an absent key leave the same 0 in the record and both
      // end as 0.01.
      if (std::string(c.key) == "linapp") rec.r->linapp = atof(c.value.c_str());
      else *OutText(rec.r, c.key) = rec.S(c.value);
    }
    txl_CheckOutputRecord(rec.r, &st);
  } else {
    Rec<txl_CfhInput> rec;
    if (c.value != A) {
      if (std::string(c.key) == "textscale") rec.r->textscale = atof(c.value.c_str());
      else *InText(rec.r, c.key) = rec.S(c.value);
    }
    txl_CheckInputRecord(rec.r, &st);
  }
  return st;
}

TEST_F(Txl, EveryKeyAcceptsAndRefuses) {
  // Lengths on either side of the limits: a textstyle may have 255 characters and a textfont 32;
  // one more is refused.
  const std::string s255(255, 's'), s256(256, 's'), f32(32, 'f'), f33(33, 'f');
  // Some accepted values are looser than they seem. "130" stores 13 and "12.5" stores 12, while
  // "1" is refused; "YEP" and "nope" pass for view_scale, but "Y" does not. These results fit a
  // match on the first two characters. Other yes/no keys, such as fill, refuse anything but the
  // whole word.
  const Case cases[] = {
      /* input section */
      {'i', "bylayer", A, "NO", 0},           {'i', "bylayer", "", "NO", 0},
      {'i', "bylayer", "tooverlay", "TOOVERLAY", 0}, {'i', "bylayer", "ToModel", "TOMODEL", 0},
      {'i', "bylayer", "none", "NONE", 0},    {'i', "bylayer", "YES ", "", TXLC_BAD_BYLAYER},
      {'i', "bylayer", "Y", "", TXLC_BAD_BYLAYER},
      {'i', "dimexplode", "yes", "YES", 0},   {'i', "dimexplode", "Y", "", TXLC_BAD_DIMEXPLODE},
      {'i', "polyline", "no", "NO", 0},       {'i', "polyline", "x", "", TXLC_BAD_POLYLINE},
      {'i', "polylinewid", A, "NONE", 0},     {'i', "polylinewid", "style2", "STYLE2", 0},
      {'i', "polylinewid", "STYLE3", "", TXLC_BAD_POLYLINEWID},
      {'i', "textscale", A, "1", 0},          {'i', "textscale", "0", "1", 0},
      {'i', "textscale", "-2", "", TXLC_BAD_TEXTSCALE},
      {'i', "textscale", "-0.001", "", TXLC_BAD_TEXTSCALE},
      {'i', "textscale", "2.5", "2.5", 0},
      {'i', "frozenlayers", A, "NOSHOW", 0},  {'i', "frozenlayers", "", "NOSHOW", 0},
      {'i', "frozenlayers", "no", "NO", 0},   {'i', "frozenlayers", "noshow", "NOSHOW", 0},
      {'i', "frozenlayers", "maybe", "", TXLC_BAD_FROZENLAYERS},
      {'i', "rndblocks", A, "YES", 0},        {'i', "rndblocks", "", "YES", 0},
      {'i', "rndblocks", "No", "NO", 0},      {'i', "rndblocks", "n", "", TXLC_BAD_RNDBLOCKS},
      {'i', "trans_unused_blks", A, "NO", 0}, {'i', "trans_unused_blks", "yes", "YES", 0},
      {'i', "trans_unused_blks", "1", "", TXLC_BAD_UNUSED_BLKS},
      {'i', "retaindxfcharcodes", A, "0", 0}, {'i', "retaindxfcharcodes", "yes", "1", 0},
      {'i', "retaindxfcharcodes", "NO", "0", 0},
      {'i', "retaindxfcharcodes", "true", "", TXLC_BAD_RETAINCODES},
      /* output section */
      {'o', "blockname", A, "1", 0},          {'o', "blockname", "3", "3", 0},
      {'o', "blockname", "4", "", TXLC_BAD_BLOCKNAME},
      {'o', "blockname", " 1", "", TXLC_BAD_BLOCKNAME},
      {'o', "colorwhite", A, "0", 0},         {'o', "colorwhite", "yes", "1", 0},
      {'o', "colorwhite", "NO", "0", 0},      {'o', "colorwhite", "y", "", TXLC_BAD_COLORWHITE},
      {'o', "elementcolor", A, "1", 0},       {'o', "elementcolor", "elementcolor", "1", 0},
      {'o', "elementcolor", "overlaycolor", "2", 0}, {'o', "elementcolor", "Both", "3", 0},
      {'o', "elementcolor", "white", "4", 0}, {'o', "elementcolor", "none", "4", 0},
      {'o', "elementcolor", "black", "", TXLC_BAD_ELEMENTCOLOR},
      {'o', "layertarget", A, "0/TOLAYERS", 0}, {'o', "layertarget", "tofiles", "1/TOFILES", 0},
      {'o', "layertarget", "tolayers", "0/TOLAYERS", 0},
      {'o', "layertarget", "files", "", TXLC_BAD_LAYERTARGET},
      {'o', "layer", A, "1", 0},              {'o', "layer", "byview", "1", 0},
      {'o', "layer", "byoverlay", "5", 0},    {'o', "layer", "bycolor", "1", 0},  /* no pairs */
      {'o', "layer", "bylayer", "", TXLC_BAD_LAYER},
      {'o', "fill", A, "1", 0},               {'o', "fill", "no", "0", 0},
      {'o', "fill", "0", "", TXLC_BAD_FILL},
      {'o', "noshow", A, "NO", 0},            {'o', "noshow", "yes", "YES", 0},
      {'o', "noshow", "x", "", TXLC_BAD_NOSHOW},
      {'o', "points", "yes", "1", 0},         {'o', "points", "x", "", TXLC_BAD_POINTS},
      {'o', "createdimension", "yes", "1", 0},
      {'o', "createdimension", "x", "", TXLC_BAD_CREATEDIM},
      {'o', "textstyle", A, "STANDARD/0", 0}, {'o', "textstyle", "standard", "STANDARD/0", 0},
      {'o', "textstyle", "Arch", "ARCH/1", 0},
      {'o', "textstyle", s255, std::string(255, 'S') + "/1", 0},
      {'o', "textstyle", s256, "", TXLC_LONG_TEXTSTYLE},
      {'o', "textfont", A, "monotxt/0", 0},   {'o', "textfont", "monotxt", "MONOTXT/0", 0},
      {'o', "textfont", "romans", "ROMANS/1", 0},
      {'o', "textfont", f32, std::string(32, 'F') + "/1", 0},
      {'o', "textfont", f33, "", TXLC_BAD_TEXTFONT},
      {'o', "linapp", A, "0.01", 0},          {'o', "linapp", "0", "0.01", 0},
      {'o', "linapp", "-1", "", TXLC_BAD_LINAPP}, {'o', "linapp", "0.5", "0.5", 0},
      {'o', "linapp", "-1e-9", "", TXLC_BAD_LINAPP}, {'o', "linapp", "1e-09", "1e-09", 0},
      {'o', "rndtext", "yes", "1", 0},        {'o', "rndtext", "x", "", TXLC_BAD_RNDTEXT},
      {'o', "subordblocks", "anything at all", "-", 0},
      {'o', "unique_layer_names", "yes", "1", 0},
      {'o', "unique_layer_names", "x", "", TXLC_BAD_UNIQUE_LAYERS},
      {'o', "file_version", A, "12", 0},      {'o', "file_version", "13", "13", 0},
      {'o', "file_version", "130", "13", 0},  {'o', "file_version", "12.5", "12", 0},
      {'o', "file_version", "1", "", TXLC_BAD_FILE_VERSION},
      {'o', "file_version", "14", "", TXLC_BAD_FILE_VERSION},
      {'o', "view_scale", A, "0", 0},         {'o', "view_scale", "YEP", "1", 0},
      {'o', "view_scale", "nope", "0", 0},    {'o', "view_scale", "Y", "", TXLC_BAD_VIEW_SCALE},
      {'o', "geotol", "NOPE", "0", 0},        {'o', "geotol", "yes", "1", 0},
      {'o', "geotol", "Y", "", TXLC_BAD_GEOTOL},
      {'o', "widelines", "yes", "1", 0},      {'o', "widelines", "no", "0", 0},
      {'o', "widelines", "w", "", TXLC_BAD_WIDELINES},
  };
  for (const Case &c : cases) {
    // Some values print a notice on standard output, colorwhite = "yes" among them; it is captured
    // so that it does not clutter the log.
    testing::internal::CaptureStdout();
    MSG_ID st = RunCase(c);
    testing::internal::GetCapturedStdout();
    // The value is cut to 40 characters in the label, since the longest has 256.
    std::string what = std::string(1, c.section) + " " + c.key + " = '" + c.value.substr(0, 40) + "'";
    // A refusal is status 1 plus a fatal message; the status alone would not tell which key was
    // refused.
    if (c.msg) {
      EXPECT_EQ(st, 1) << what;
      EXPECT_EQ(msg_LastStatus.id, c.msg) << what;
      EXPECT_EQ(msg_LastStatus.level, MSG_FATAL) << what;
    } else {
      EXPECT_EQ(st, 0) << what;
      EXPECT_EQ(Stored(c.key), c.stored) << what;
    }
  }
}

// Keywords are changed in the caller's record itself, so their texts must be writable. The
// textstyle keeps its spelling there, although the option stored from it is upper-cased.
TEST_F(Txl, ConfigurationRecordIsUpperCasedInPlaceButNotTextstyle) {
  MSG_ID st;
  txl_BuildMaptableKeywords(&st);
  Rec<txl_CfhOutput> out;
  out.r->layer = out.S("byoverlay");
  out.r->textstyle = out.S("Arch");
  txl_CheckOutputRecord(out.r, &st);
  EXPECT_STREQ(out.r->layer, "BYOVERLAY");
  EXPECT_STREQ(out.r->textstyle, "Arch");
  Rec<txl_CfhInput> in;
  in.r->bylayer = in.S("tooverlay");
  txl_CheckInputRecord(in.r, &st);
  EXPECT_STREQ(in.r->bylayer, "TOOVERLAY");
}

// The keys are checked in a fixed order: dimexplode, polyline, polylinewid, then textscale. The
// bad polyline ends the check, so the second bad value posts no message and the valid textscale of
// 3 is not stored.
TEST_F(Txl, FirstInvalidKeyStopsTheCheck) {
  MSG_ID st;
  txl_BuildMaptableKeywords(&st);
  Rec<txl_CfhInput> in;
  in.r->dimexplode = in.S("yes");
  in.r->polyline = in.S("bad");
  in.r->polylinewid = in.S("bad too");
  in.r->textscale = 3.0;
  txl_CheckInputRecord(in.r, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(msg_PendingCount(), 1);
  EXPECT_EQ(msg_LastStatus.id, TXLC_BAD_POLYLINE);
  EXPECT_STREQ(txl_Options.dimexplode, "YES");   /* checked before: kept */
  EXPECT_EQ(txl_Options.polylinewid, nullptr);   /* later: initial value */
  EXPECT_EQ(txl_Options.textscale, 1.0);
}

TEST_F(Txl, ColorwhiteNoticesAndElementcolor) {
  struct {
    const char *colorwhite, *elementcolor;
    // colorwhite YES prints the notice once, and an elementcolor that ends as 4 prints it once
    // more. YES with BOTH turns 3 into 4, so 1 + 1 = 2; YES without elementcolor keeps the default
    // 1 and prints one; NO with NONE prints one.
    int elem, notices;
  } cases[] = {{"YES", "BOTH", 4, 2}, {"YES", nullptr, 1, 1}, {"NO", "NONE", 4, 1},
               {"NO", "OVERLAYCOLOR", 2, 0}};
  for (auto &c : cases) {
    MSG_ID st;
    txl_BuildMaptableKeywords(&st);
    Rec<txl_CfhOutput> out;
    out.r->colorwhite = out.S(c.colorwhite);
    if (c.elementcolor) out.r->elementcolor = out.S(c.elementcolor);
    testing::internal::CaptureStdout();
    txl_CheckOutputRecord(out.r, &st);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, 0);
    EXPECT_EQ(txl_Options.elementcolor, c.elem);
    size_t n = 0;
    // Stepping at past the start of each hit keeps find from returning the same one again.
    for (size_t at = 0; (at = printed.find("All entities will be translated with the color white.", at)) != std::string::npos; at++) n++;
    EXPECT_EQ((int)n, c.notices) << printed;
  }
}

// These are the values before any check has run. They are not all the defaults of absent keys:
// view_scale starts at 1 here, but an output check without that key stores 0.
TEST_F(Txl, InitialValuesAndKeywordTables) {
  MSG_ID st = 9;
  txl_BuildMaptableKeywords(&st);
  EXPECT_EQ(st, 0);
  const txl_OptionRecord &o = txl_Options;
  EXPECT_EQ(o.layer_method, 1);
  EXPECT_EQ(o.colorwhite, 0);
  EXPECT_EQ(o.textscale, 1.0);
  EXPECT_EQ(o.fill, 1);
  EXPECT_EQ(o.model_space, 1);
  EXPECT_EQ(o.view_scale, 1);
  // The array is indexed by linetype code, and codes without a linetype hold an empty string, as
  // slot 3 does.
  EXPECT_STREQ(o.linetype_names[40], "BREAK-MED");
  EXPECT_STREQ(o.linetype_names[100], "NC-MED");
  EXPECT_STREQ(o.linetype_names[119], "SOLID");
  EXPECT_STREQ(o.linetype_names[3], "");
  int named = 0;
  for (auto &n : o.linetype_names) named += n[0] != 0;
  EXPECT_EQ(named, 29);
  EXPECT_STREQ(o.color_names[0], "0");
  EXPECT_STREQ(o.color_names[120], "120");
  // Layer "0" fills each slot at the start, so a slot that no pair has set can be recognised by
  // it.
  for (auto &l : o.linetype_layer) EXPECT_STREQ(l, "0");
  for (auto &l : o.color_layer) EXPECT_STREQ(l, "0");
}

/* ---- layer_mapping -------------------------------------------------------- */

typedef std::vector<std::pair<const char *, const char *>> Pairs;

// Runs an output check with a layer method and its pairs from a clean start. With no pairs the
// layer_mapping field is left as allocated, which is how an absent key looks. The captured notices
// are handed back when printed is given.
static MSG_ID RunMapping(const char *layer, const Pairs &pairs, std::string *printed = nullptr) {
  MSG_ID st;
  txl_BuildMaptableKeywords(&st);
  msg_DiscardPending();
  Rec<txl_CfhOutput> out;
  out.r->layer = out.S(layer);
  if (!pairs.empty()) out.Pairs(pairs);
  testing::internal::CaptureStdout();
  txl_CheckOutputRecord(out.r, &st);
  std::string p = testing::internal::GetCapturedStdout();
  if (printed) *printed = p;
  return st;
}

// "07", "+7" and " 7" all convert to 7, yet they are refused: the text has to be the plain
// spelling of a number from 0 to 120.
TEST_F(Txl, ColourMapAcceptsOnlyPlainColourNumbers) {
  struct {
    const char *zvattr;
    MSG_ID msg;
  } cases[] = {{"7", 0}, {"120", 0}, {"0", 0}, {"121", TXLC_BAD_COLOR_MAP},
               {"07", TXLC_BAD_COLOR_MAP}, {"+7", TXLC_BAD_COLOR_MAP},
               {" 7", TXLC_BAD_COLOR_MAP}, {"", TXLC_BAD_COLOR_MAP}};
  for (auto &c : cases) {
    MSG_ID st = RunMapping("bycolor", {{c.zvattr, "walls"}});
    EXPECT_EQ(st, c.msg ? 1 : 0) << c.zvattr;
    if (c.msg) {
      EXPECT_EQ(msg_LastStatus.id, c.msg) << c.zvattr;
    } else {
      EXPECT_STREQ(txl_Options.color_layer[atoi(c.zvattr)], "WALLS");
      EXPECT_EQ(txl_Options.layer_method, TXL_LAYER_BYCOLOR);
    }
  }
}

// Names match in any case but must be complete; a trailing blank is enough to refuse one. A code
// of -1 marks a refusal, whereas 0 is a real code, that of SOLID-MED.
TEST_F(Txl, LinetypeMapByName) {
  struct {
    const char *zvattr;
    int code;
  } cases[] = {{"dash1", 101}, {"NC-MED", 100}, {"no-type", 90}, {"BREAK-MED", 40},
               {"solid", 119}, {"SOLID-MED", 0}, {"DASH7", -1}, {"SOLID-MED ", -1}};
  for (auto &c : cases) {
    MSG_ID st = RunMapping("bylinetype", {{c.zvattr, "l1"}});
    if (c.code < 0) {
      EXPECT_EQ(st, 1) << c.zvattr;
      EXPECT_EQ(msg_LastStatus.id, TXLC_BAD_LINETYPE_MAP);
      continue;
    }
    EXPECT_EQ(st, 0) << c.zvattr;
    // All slots are compared, so a layer name written to a second or wrong slot would show too.
    for (int k = 0; k < TXL_LINETYPES; k++)
      EXPECT_STREQ(txl_Options.linetype_layer[k], k == c.code ? "L1" : "0") << c.zvattr;
  }
}

// Pairs are applied one at a time in list order, so the later of two for colour 3 wins. Nothing is
// rolled back on a bad pair: with "x" third, colours 1 and 2 keep their new layers and colour 4 is
// not reached.
TEST_F(Txl, MapKeepsEarlierPairsAndTheLastOfTwo) {
  EXPECT_EQ(RunMapping("bycolor", {{"3", "first"}, {"3", "second"}}), 0);
  EXPECT_STREQ(txl_Options.color_layer[3], "SECOND");
  EXPECT_EQ(RunMapping("bycolor", {{"1", "a"}, {"2", "b"}, {"x", "c"}, {"4", "d"}}), 1);
  EXPECT_STREQ(txl_Options.color_layer[1], "A");
  EXPECT_STREQ(txl_Options.color_layer[2], "B");
  EXPECT_STREQ(txl_Options.color_layer[4], "0");
  /* A later pair without a zvattr matches nothing. */
  EXPECT_EQ(RunMapping("bycolor", {{"1", "a"}, {nullptr, "b"}}), 1);
  EXPECT_EQ(msg_LastStatus.id, TXLC_BAD_COLOR_MAP);
}

// A bad map is treated unlike a bad keyword: the check goes on to the later keys and remembers the
// failure. Here fill is still stored and points adds a second message. The second record has no
// other bad key, so its status of 1 can come from the map alone.
TEST_F(Txl, MapFailureStillChecksLaterKeys) {
  MSG_ID st;
  txl_BuildMaptableKeywords(&st);
  msg_DiscardPending();
  Rec<txl_CfhOutput> out;
  out.r->layer = out.S("bycolor");
  out.Pairs({{"999", "x"}});
  out.r->fill = out.S("no");
  out.r->points = out.S("bad");
  txl_CheckOutputRecord(out.r, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(txl_Options.fill, 0);            /* checked after the failed map */
  EXPECT_EQ(msg_PendingCount(), 2);          /* the map's and the later key's */
  EXPECT_EQ(msg_LastStatus.id, TXLC_BAD_POINTS);
  txl_BuildMaptableKeywords(&st);
  Rec<txl_CfhOutput> ok;
  ok.r->layer = ok.S("bycolor");
  ok.Pairs({{"999", "x"}});
  txl_CheckOutputRecord(ok.r, &st);
  EXPECT_EQ(st, 1);                          /* fails although the rest is valid */
}

TEST_F(Txl, PairLimitsAndLengths) {
  std::vector<std::string> names;
  // The modulo keeps the numbers valid colours: 120 stays 120, 121 becomes 0 and 126 becomes 5.
  // Any failure below is therefore due to the count.
  for (int i = 0; i < 127; i++) names.push_back(std::to_string(i % 121));
  Pairs p126, p127;
  // The pairs hold pointers into names, so they are taken after the vector has stopped growing;
  // growth could move the strings. The first 126 go to p126 and the last one to p127, which then
  // gets the others put in front to make 127.
  for (int i = 0; i < 127; i++) (i < 126 ? p126 : p127).push_back({names[i].c_str(), "l"});
  p127.insert(p127.begin(), p126.begin(), p126.end());
  EXPECT_EQ(RunMapping("bycolor", p126), 0);
  EXPECT_EQ(txl_Options.layer_map_count, 126);
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunMapping("bycolor", p127), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Maximum number of layer mappings : 126, have been exceeded."),
            std::string::npos) << err;
  EXPECT_EQ(msg_PendingCount(), 0);          /* printed at once */
  // Even 500 pairs, far over the limit, do not matter when the method uses no map.
  Pairs p500(500, {"junk", "x"});
  EXPECT_EQ(RunMapping("byview", p500), 0);  /* not looked at */

  // 255 characters is the longest text either half of a pair may have. The two refusals post
  // different messages, one for each half.
  const std::string a255(255, 'a'), a256(256, 'a');
  EXPECT_EQ(RunMapping("byoverlay", {{a255.c_str(), a255.c_str()}}), 0);
  EXPECT_EQ(strlen(txl_Options.layer_map[0].zvattr), 255u);
  EXPECT_EQ(strlen(txl_Options.layer_map[0].layername), 255u);
  EXPECT_EQ(RunMapping("byoverlay", {{a256.c_str(), "x"}}), 1);
  EXPECT_EQ(msg_LastStatus.id, TXLC_BAD_ZVATTR);
  EXPECT_EQ(RunMapping("byoverlay", {{"x", a256.c_str()}}), 1);
  EXPECT_EQ(msg_LastStatus.id, TXLC_LONG_LAYERNAME);
}

// The first pair decides whether a colour map counts as empty: without a layer name there, the
// complete pair {"4", "x"} behind it is ignored as well. The linetype and colour methods then fall
// back to by view with a notice and status 0. The overlay method stays at 5 and prints nothing,
// for it can do without pairs.
TEST_F(Txl, EmptyMapsDefaultToByview) {
  struct {
    const char *layer;
    Pairs pairs;
    int method;
    const char *notice;
  } cases[] = {
      {"bylinetype", {}, 1, "Empty linetype map - defaulting to map by view."},
      {"bycolor", {}, 1, "Empty color map - defaulting to map by view."},
      {"bycolor", {{"3", nullptr}, {"4", "x"}}, 1, "Empty color map"},
      {"byoverlay", {}, 5, nullptr},
  };
  for (auto &c : cases) {
    std::string printed;
    EXPECT_EQ(RunMapping(c.layer, c.pairs, &printed), 0);
    EXPECT_EQ(txl_Options.layer_method, c.method);
    EXPECT_EQ(txl_Options.layer_map_count, 0);
    if (c.notice) EXPECT_NE(printed.find(c.notice), std::string::npos) << printed;
    else EXPECT_EQ(printed, "");
  }
  /* The same single-value group later in the list: an empty layer name. */
  EXPECT_EQ(RunMapping("bycolor", {{"4", "x"}, {"3", nullptr}}), 0);
  EXPECT_STREQ(txl_Options.color_layer[3], "");
  EXPECT_EQ(txl_Options.layer_map_count, 2);
}

// Letters, digits, "$", "-" and "_" are kept, while the slash, the blank and the non-ASCII byte
// each become an underscore. The overlay map keeps the case of both halves; the colour map
// upper-cases the layer name.
TEST_F(Txl, LayerNamesAreCleanedAndCutToASlot) {
  EXPECT_EQ(RunMapping("byoverlay", {{"Attr", "Walls/Doors 1"}, {"b", "a\xe9$-_9"}}), 0);
  EXPECT_STREQ(txl_Options.layer_map[0].zvattr, "Attr");          /* case kept */
  EXPECT_STREQ(txl_Options.layer_map[0].layername, "Walls_Doors_1");
  EXPECT_STREQ(txl_Options.layer_map[1].layername, "a_$-_9");
  EXPECT_EQ(RunMapping("bycolor", {{"5", "Walls/Doors 1"}}), 0);
  EXPECT_STREQ(txl_Options.color_layer[5], "WALLS_DOORS_1");
  // A colour slot keeps 31 characters, so 9 of these 40 are lost. That is a warning and the status
  // stays 0, unlike the refusal of a name over 255 characters.
  const std::string longname(40, 'q');
  EXPECT_EQ(RunMapping("bycolor", {{"6", longname.c_str()}}), 0);
  EXPECT_EQ(std::string(txl_Options.color_layer[6]), std::string(31, 'Q'));
  EXPECT_EQ(msg_LastStatus.id, TXLC_LAYERNAME_CUT);
  EXPECT_EQ(msg_LastStatus.level, MSG_WARNING);
}

// The block is four bytes longer than one pair, so its size is not a whole number of pairs. The
// check refuses such a block instead of rounding the count down to 1.
TEST_F(Txl, MappingBlockOfPartPairsFails) {
  MSG_ID st;
  txl_BuildMaptableKeywords(&st);
  Rec<txl_CfhOutput> out;
  out.r->layer = out.S("bycolor");
  ASSERT_EQ(mda_AllocMemory(0, out.r, sizeof(txl_CfhPair) + 4, &out.r->layer_mapping), 0);
  txl_CheckOutputRecord(out.r, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(msg_LastStatus.id, TXLC_BAD_MAPPING_ARRAY);
}
