/*
** The mapping tables and the layer, colour and line-type policy, as
** tables of cases.
*/
#include "out_fixture.h"

namespace {

// Checks how the options and the context decide layers, colours, line types, block names, pen
// attributes and view scaling. A test sets the globals, calls the routine concerned and compares
// what it wrote; where a table of cases is used, the loop assigns each global its rows vary,
// because values from one row stay in place for the next. The tests run on the set-up of Out, so
// they begin with the default options.
struct PolicyCase {
  const char *what;
  int32_t method;          /* layer_method */
  int32_t elementcolor;
  int32_t colorwhite;
  int32_t style, pen;      /* of the element */
  int32_t overlay_colour;  /* of the current member */
  const char *layer;
  int32_t colour;
  const char *ltype;
};

/* Context: view layer "A_002" (unique names), overlay layer "MEMBER_ONE";
** maps: DASH3 -> HIDDEN, SOLID-LIT -> THIN, pen 5 -> MAGENTA. */
const PolicyCase kPolicy[] = {
  {"by view", TXL_LAYER_BYVIEW, TXL_COLOR_ELEMENT, 0, 103, 3, 0, "A_002", 1, "ZVLT_DSH3"},
  {"by line type, mapped", TXL_LAYER_BYLINETYPE, TXL_COLOR_ELEMENT, 0, 103, 5, 0, "HIDDEN", 6, "ZVLT_DSH3"},
  {"by line type, mapped style 1", TXL_LAYER_BYLINETYPE, TXL_COLOR_ELEMENT, 0, 1, 2, 0, "THIN", 4, "CONTINUOUS"},
  {"by line type, not mapped", TXL_LAYER_BYLINETYPE, TXL_COLOR_ELEMENT, 0, 10, 1, 0, "0", 3, "DASHED"},
  {"by line type, style out of range", TXL_LAYER_BYLINETYPE, TXL_COLOR_ELEMENT, 0, 120, 1, 0, "0", 3, "CONTINUOUS"},
  {"by line type, negative style", TXL_LAYER_BYLINETYPE, TXL_COLOR_ELEMENT, 0, -1, 1, 0, "0", 3, "CONTINUOUS"},
  {"by colour, mapped", TXL_LAYER_BYCOLOR, TXL_COLOR_ELEMENT, 0, 0, 5, 0, "MAGENTA", 6, "CONTINUOUS"},
  {"by colour, not mapped", TXL_LAYER_BYCOLOR, TXL_COLOR_ELEMENT, 0, 21, 4, 0, "0", 2, "CENTER"},
  {"by colour, pen out of range", TXL_LAYER_BYCOLOR, TXL_COLOR_ELEMENT, 0, 0, 121, 0, "0", 7, "CONTINUOUS"},
  {"by colour, negative pen", TXL_LAYER_BYCOLOR, TXL_COLOR_ELEMENT, 0, 0, -3, 0, "0", 7, "CONTINUOUS"},
  {"by overlay, overlay colour", TXL_LAYER_BYOVERLAY, TXL_COLOR_OVERLAY, 0, 31, 9, 4, "MEMBER_ONE", 256, "PHANTOM"},
  {"by overlay, element colour", TXL_LAYER_BYOVERLAY, TXL_COLOR_ELEMENT, 0, 0, 9, 4, "MEMBER_ONE", 163, "CONTINUOUS"},
  {"element colour, pen 0", TXL_LAYER_BYVIEW, TXL_COLOR_ELEMENT, 0, 0, 0, 4, "A_002", 7, "CONTINUOUS"},
  {"element colour, pen 41", TXL_LAYER_BYVIEW, TXL_COLOR_ELEMENT, 0, 0, 41, 4, "A_002", 7, "CONTINUOUS"},
  {"element colour, pen 120", TXL_LAYER_BYVIEW, TXL_COLOR_ELEMENT, 0, 0, 120, 4, "A_002", 35, "CONTINUOUS"},
  {"overlay colour, any pen", TXL_LAYER_BYVIEW, TXL_COLOR_OVERLAY, 0, 0, 9, 4, "A_002", 2, "CONTINUOUS"},
  {"overlay colour out of range", TXL_LAYER_BYVIEW, TXL_COLOR_OVERLAY, 0, 0, 9, 500, "A_002", 7, "CONTINUOUS"},
  {"both, pen 0 takes the overlay's", TXL_LAYER_BYVIEW, TXL_COLOR_BOTH, 0, 0, 0, 4, "A_002", 2, "CONTINUOUS"},
  {"both, own pen", TXL_LAYER_BYVIEW, TXL_COLOR_BOTH, 0, 0, 9, 4, "A_002", 163, "CONTINUOUS"},
  {"both, pen out of range", TXL_LAYER_BYVIEW, TXL_COLOR_BOTH, 0, 0, 200, 4, "A_002", 7, "CONTINUOUS"},
  {"white", TXL_LAYER_BYVIEW, TXL_COLOR_WHITE, 1, 0, 9, 4, "A_002", 7, "CONTINUOUS"},
  {"colorwhite with element colour", TXL_LAYER_BYCOLOR, TXL_COLOR_ELEMENT, 1, 0, 5, 4, "MAGENTA", 7, "CONTINUOUS"},
  {"colorwhite by overlay", TXL_LAYER_BYOVERLAY, TXL_COLOR_WHITE, 1, 0, 5, 4, "MEMBER_ONE", 7, "CONTINUOUS"},
};

class Policy : public Out {};

TEST_F(Policy, LayerColourAndLineTypeByTheOptions) {
  /* Maps as the option check builds them from layer_mapping pairs. */
  auto map = [](std::vector<std::pair<const char *, const char *>> pairs, bool colours) {
    // Both calls of this helper fill the same slots from 0 on, so the colour pairs overwrite the
    // line-type pairs. The line-type map must therefore already stand in a table of its own, which
    // the HIDDEN and THIN rows prove, as they run after the second call.
    txl_Options.layer_map_count = (int32_t)pairs.size();
    for (size_t i = 0; i < pairs.size(); i++) {
      strcpy(txl_Options.layer_map[i].zvattr, pairs[i].first);
      strcpy(txl_Options.layer_map[i].layername, pairs[i].second);
    }
    MSG_ID st = 0;
    if (colours) txl_BuildColorLayerMap(&st);
    else txl_BuildLinetypeLayerMap(&st);
    return st;
  };
  // The layer is given as "hidden" and expected as "HIDDEN", so building the map also turns names
  // to upper case.
  ASSERT_EQ(map({{"DASH3", "hidden"}, {"SOLID-LIT", "THIN"}}, false), 0);
  ASSERT_EQ(map({{"5", "MAGENTA"}}, true), 0);
  // The keyword "5" is the pen number and becomes the index.
  ASSERT_STREQ(txl_Options.color_layer[5], "MAGENTA");
  strcpy(txlo_Context.view_layer, "A_002");
  strcpy(txlo_Context.overlay_layer, "MEMBER_ONE");

  for (const PolicyCase &c : kPolicy) {
    // With both colours allowed, pen 0 falls back on the overlay: overlay colour 4 goes through
    // the colour map and gives 2. Pen 9 is the element's own and gives 163, whatever the overlay
    // says.
    txl_Options.layer_method = c.method;
    txl_Options.elementcolor = c.elementcolor;
    txl_Options.colorwhite = c.colorwhite;
    txlo_Context.overlay_colour = c.overlay_colour;
    // Junk values on entry make a routine that writes nothing fail the comparison, which stale
    // results of the previous row could hide.
    char layer[TXLO_LAYER_LEN] = "junk", ltype[TXLO_LAYER_LEN] = "junk";
    int32_t colour = -5;
    txlo_EntityLayer(c.style, c.pen, layer);
    txlo_EntityLineType(c.style, ltype);
    txlo_EntityColor(c.pen, &colour);
    EXPECT_STREQ(layer, c.layer) << c.what;
    EXPECT_EQ(colour, c.colour) << c.what;
    EXPECT_STREQ(ltype, c.ltype) << c.what;
  }

  /* Every layer handed out but "0" is in the layer-name set, once. */
  std::vector<std::string> names;
  // The set comes back in alphabetical order, not in order of first use: THIN was handed out
  // before MAGENTA and stands last.
  for (char *n; (n = (char *)otm_Next(0, txlo_LayerNames)) != nullptr;) names.push_back(n);
  EXPECT_EQ(names, (std::vector<std::string>{"A_002", "HIDDEN", "MAGENTA", "MEMBER_ONE", "THIN"}));
}

TEST_F(Policy, UnknownLayerMethodIsReportedAndWritesNothing) {
  txl_Options.layer_method = 4;
  char layer[TXLO_LAYER_LEN] = "kept";
  testing::internal::CaptureStderr();
  txlo_EntityLayer(0, 1, layer);
  // The message is matched letter for letter, so this text and the translator's must change
  // together.
  std::string e = testing::internal::GetCapturedStderr();
  // On this path the caller's buffer keeps what it held, so a caller has to fill it beforehand.
  EXPECT_STREQ(layer, "kept");
  EXPECT_NE(e.find("Unkown map type"), std::string::npos) << e;
}

TEST_F(Policy, HeaderResetAndBlockMemberMark) {
  txl_EntityHeader h;
  // A pattern that is not zero in any byte exposes a field the reset leaves out.
  memset(&h, 0x5a, sizeof h);
  h.invisible = 1;
  MSG_ID st = 9;
  // Raised before the reset, because the header takes its inblock mark from this flag at that
  // moment.
  txlo_InBlock = 1;
  txlo_ResetEntityHeader(&h, &st);
  EXPECT_EQ(st, 0);
  EXPECT_STREQ(h.ltype, "");
  EXPECT_STREQ(h.layer, "");
  EXPECT_EQ(h.elevation, 0.0);
  EXPECT_EQ(h.thickness, 0.0);
  EXPECT_EQ(h.ltscale, 1.0);
  EXPECT_EQ(h.colour, -1);
  EXPECT_EQ(h.paperspace, 0);
  // Handlers reset headers on the stack: no word of what was there before
  // may stay (group 60 of a stack header made entities hidden).
  EXPECT_EQ(h.invisible, 0);
  EXPECT_EQ(h.spare, 0);
  EXPECT_EQ(h.layer_ptr, MDA_NULL_PTR);
  EXPECT_EQ(h.ltype_ptr, MDA_NULL_PTR);
  EXPECT_EQ(h.dwg_flags, 0);
  EXPECT_EQ(h.spare2[0] | h.spare2[1] | h.spare2[2], 0);
  EXPECT_EQ(h.extrusion[0], 0.0);
  EXPECT_EQ(h.extrusion[1], 0.0);
  EXPECT_EQ(h.extrusion[2], 1.0);
  EXPECT_EQ(h.inblock, 1);
  // The flag is not part of txlo_Context, which TearDown clears, so it is put back here for the
  // next test.
  txlo_InBlock = 0;
}

// One call of txlo_MakeBlockName. The block buffer is both input and output: entry is what it
// holds before the call and block what it must hold after. warns tells whether the message about a
// non-unique name is expected.
struct BlockCase {
  const char *mode;
  const char *model, *prefix;
  int32_t overlays;
  const char *name;
  int32_t number;
  const char *entry;
  const char *block;
  bool warns;
};

const BlockCase kBlocks[] = {
  {"1", "PLATE", "", 1, "BRKT", 7, "", "BRKT", false},
  {"1", "PLATE", "", 1, "        ", 7, "", "007", false},
  {"1", "PLATE", "002_", 2, "BRKT", 7, "", "002_BRKT", false},
  {"1", "PLATE", "", 1, "A B", 7, "", "A_B", false},
  {"1", "PLATE", "", 1, "brk.t", -12, "", "BRK_T", false},
  {"2", "PLATE", "", 2, "BRKT", 7, "", "____-007", true},
  {"2", "PLATE", "", 2, "BRKT", 7, "insrt", "____-007", false},
  {"2", "PLATE", "", 1, "BRKT", 7, "", "____-007", false},
  {"2", "ABCDEFGHIJKLMNOPQRST", "", 2, "BRKT", 7, "", "QRST-007", false},
  {"3", "PLATE", "", 1, "BRKT", 7, "", "PLATE007BRKT", false},
};

TEST_F(Policy, BlockNamesByTheBlocknameOption) {
  for (const BlockCase &c : kBlocks) {
    // The old string is freed first, so blockname has to be a heap string at every round.
    free(txl_Options.blockname);
    txl_Options.blockname = strdup(c.mode);
    snprintf(txlo_Context.model_name, sizeof txlo_Context.model_name, "%s", c.model);
    strcpy(txlo_Context.model_prefix, c.prefix);
    txlo_Context.overlay_count = c.overlays;
    char block[TXLO_LAYER_LEN];
    strcpy(block, c.entry);
    MSG_ID st = 9;
    testing::internal::CaptureStdout();
    // Mode 1 joins prefix and name, "002_" and "BRKT" to "002_BRKT"; a blank name gives way to the
    // number, 7 to "007", and "brk.t" becomes "BRK_T". Mode 2 takes the end of a 20-character
    // model name, "QRST-007", while the short "PLATE" leaves only blanks there, written as "____".
    // Mode 3 runs model, number and name together.
    txlo_MakeBlockName(c.name, c.number, block, &st);
    std::string o = testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, 0);
    EXPECT_STREQ(block, c.block) << c.mode << " " << c.name;
    // The warning needs all of this in mode 2: more than one overlay, no usable model characters
    // and an empty buffer on entry. With "insrt" on entry the same name is made silently.
    EXPECT_EQ(o.find("non-unique DXF BLOCK name") != std::string::npos, c.warns) << o;
  }
}

TEST_F(Policy, MappingTables) {
  const struct { int32_t pen, colour; } colours[] = {{0, 7}, {1, 3}, {9, 163}, {41, 7}, {47, 240}, {110, 204}, {120, 35}};
  // The table is read directly, so the index must be in range; pens such as 121 or -3 are caught
  // in txlo_EntityColor, which gives 7 for them.
  for (auto c : colours) EXPECT_EQ(txlo_ColourMap[c.pen], c.colour) << c.pen;
  const struct { int32_t style; const char *name; } ltypes[] = {
      {0, "CONTINUOUS"}, {5, "CONTINUOUS"}, {11, "DASHED"}, {21, "CENTER"}, {31, "PHANTOM"},
      {40, "CONTINUOUS"}, {106, "ZVLT_DSH6"}, {109, "ZVLT_PL3"}, {114, "ZVLT_CL5"},
      {116, "ZVLT_SBK2"}, {118, "ZVLT_STCH"}, {119, "CONTINUOUS"}};
  for (auto c : ltypes) EXPECT_STREQ(txlo_LineTypeNames[c.style], c.name) << c.style;
  const struct { const char *keyword; int32_t style; } keys[] = {
      {"SOLID-MED", 0}, {"SOLID-HVY", 2}, {"DASH3", 103}, {"PHANTOM-LIT", 31}, {"STITCH", 118},
      {"SOLID", 119}, {"dash3", 0}, {"DASH", 0}};
  for (auto c : keys) {
    // Starts at -1 to show that a keyword not found still writes a result. That result is 0, the
    // same as for SOLID-MED, so a caller cannot tell the two apart. The match is on the whole
    // keyword and its case: "DASH" and "dash3" both miss.
    int32_t i = -1;
    txlo_FindLineStyleIndex(c.keyword, &i);
    EXPECT_EQ(i, c.style) << c.keyword;
  }
  const struct { int32_t index; const char *name; } kinds[] = {
      {0, "2D Point"}, {31, "Spline Dimension"}, {45, "Unknown"}, {52, "Multi-Arrow"}, {53, ""}, {68, ""}};
  for (auto c : kinds) EXPECT_STREQ(txlo_KindNames[c.index], c.name) << c.index;
}

// One attribute block and what decoding must make of it. Expected widths are millimetres turned
// into inches, so 0.7 / 25.4 is about 0.0276.
struct AttrCase {
  const char *what;
  int32_t style;
  const char *code, *size;
  float width;
  int32_t want_style;
  double want_width;
};

const AttrCase kAttrs[] = {
  {"code gives the style", 0, "DSH3", "NP  ", 0.0f, 103, 0.0},
  {"own style kept", 21, "DSH3", "NP  ", 0.0f, 21, 0.0},
  {"unknown code", 0, "XYZ ", "NP  ", 0.0f, 0, 0.0},
  {"pen size 2+", 0, "SLD ", "2+  ", 0.0f, 0, 0.7 / 25.4},
  {"pen size 4X", 0, "SLD ", "4X  ", 0.0f, 0, 0.18 / 25.4},
  {"pen size without its blanks", 0, "SLD ", "2+", 0.0f, 0, 0.0},
  {"width given", 0, "SLD ", "2+  ", 0.5f, 0, 0.5},
};

TEST_F(Policy, AttributeBlockDecoding) {
  for (const AttrCase &c : kAttrs) {
    Buf b;
    b.Attr(3, c.style, 9, c.code, c.size, c.width);
    txlo_Attributes a;
    MSG_ID st = 9;
    // The block starts at word 3 counted from 1, which is passed as 2, counted from 0.
    txlo_ReadPenAttributes(1, 2, b.data(), &a, &st);
    EXPECT_EQ(st, 0);
    // The code is looked at only when the style is 0: DSH3 then gives 103, but a style of 21 stays
    // 21.
    EXPECT_EQ(a.line_style, c.want_style) << c.what;
    EXPECT_EQ(a.pen, 9) << c.what;
    // A width other than 0 wins over the pen size, so 0.5 stays 0.5 beside "2+  ". The size must
    // match with its blanks; Buf pads a short "2+" with NULs, which is not found and leaves 0.
    EXPECT_NEAR(a.width, c.want_width, 1e-9) << c.what;
  }
  txlo_Attributes a;
  MSG_ID st = 0;
  Buf b;
  // A block takes eight words, so one that starts this near the end would run past the data. The
  // routine must answer with the access status instead of reading on.
  txlo_ReadPenAttributes(1, ZV_MAX_ELEMENT_WORDS - 4, b.data(), &a, &st);
  EXPECT_EQ(st, TXLO_ST_ACCESS);
}

TEST_F(Policy, InheritanceMaskTakesTheKeptFields) {
  Buf b;
  b.Attr(3, 21, 5, "DSH1", "1   ", 0.0f);
  txlo_Attributes kept, own;
  MSG_ID st = 0;
  txlo_ReadPenAttributes(1, 2, b.data(), &kept, &st);
  // Keeping comes before applying, since the override takes its values from the attributes kept
  // last.
  txlo_KeepPenAttributes(&kept, &st);
  Buf c;
  c.Attr(3, 10, 9, "SLD ", "3   ", 0.0f);
  txlo_ReadPenAttributes(1, 2, c.data(), &own, &st);
  txlo_Context.override_mask = 0;
  txlo_ApplyPenOverride(&own, &st);
  EXPECT_EQ(own.pen, 9);
  txlo_Context.override_mask = TXLO_INHERIT_ALL;
  txlo_ApplyPenOverride(&own, &st);
  // Even with the full mask the element keeps its own line style, 10 and not 21. Pen, pen size and
  // the width that goes with it come from the kept block: 5, "1   " and 0.5 / 25.4.
  EXPECT_EQ(own.line_style, 10);
  EXPECT_EQ(own.pen, 5);
  EXPECT_STREQ(own.pen_size, "1   ");
  EXPECT_NEAR(own.width, 0.5 / 25.4, 1e-9);
  txlo_Context.override_mask = 0;
}

TEST_F(Policy, ViewScaleAppliedOnlyWhenAskedAndNotOne) {
  const struct { int32_t apply; float scale; double want; } cases[] = {
      {1, 2.0f, 5.0}, {1, 1.0f, 10.0}, {0, 2.0f, 10.0}};
  for (auto c : cases) {
    txlo_Context.apply_view_scale = c.apply;
    txlo_Context.view.scale = c.scale;
    // scale and inverse are separate fields and have to agree. Lengths are divided by the scale,
    // so 10 at scale 2 becomes 5.
    txlo_Context.view.inverse = 1.0f / c.scale;
    double v[2] = {10.0, 10.0};
    txlo_ApplyViewScale(2, v);
    EXPECT_EQ(v[0], c.want);
    EXPECT_EQ(v[1], c.want);
  }
}

TEST_F(Policy, FillBlockNamesCountFromOne) {
  // The counter is global and goes on from earlier calls, so the test sets its start.
  txlo_AnonymousBlocks = 0;
  Buf b;
  // Word 4 holds the position of the pattern name, here word 20.
  b.I(4, 20);
  b.T(20, "CROSS HATCH");
  char name[TXLO_LAYER_LEN];
  MSG_ID st = 9;
  txlo_MakeFillBlockName(b.data(), name, &st);
  EXPECT_EQ(st, 0);
  // A star, at most six characters of the pattern name, and the counter after an underscore.
  // "CROSS HATCH" is cut at its blank, "BRICKWORK" after the W.
  EXPECT_STREQ(name, "*CROSS_001");
  b.T(20, "BRICKWORK");
  txlo_MakeFillBlockName(b.data(), name, &st);
  EXPECT_STREQ(name, "*BRICKW_002");
  /* Past 999 the number widens: no name repeats an earlier one. */
  txlo_AnonymousBlocks = 999;
  txlo_MakeFillBlockName(b.data(), name, &st);
  EXPECT_STREQ(name, "*BRICKW_1000");
  // A name position outside the element is refused with the access status.
  b.I(4, ZV_MAX_ELEMENT_WORDS + 5);
  txlo_MakeFillBlockName(b.data(), name, &st);
  EXPECT_EQ(st, TXLO_ST_ACCESS);
}

}  // namespace
