/*
** The input tables and the steps every element handler shares: line-type
** names, the colour map, the attribute policy, widths and pens, the
** attribute words, single-precision reals, adding and hiding.
*/
#include "txli_fixture.h"

#include <cmath>

// Names match by case: "HIDDEN2" gives 11 but "hidden" gives 0. An unknown or empty name gives 0
// too, and so does "ByLayer" here, where no layer table has been added.
TEST_F(Txli, LineTypeNamesMapToTheirCodes) {
  BeginDrawing();
  struct {
    const char *name;
    int32_t code;
  } cases[] = {{"HIDDEN2", 11},   {"hidden", 0},     {"ZVLT_SBK1", 115}, {"CONTINUOUS", 0},
               {"PHANTOMX2", 31}, {"MITTE", 21},     {"ZVLT_DSH1", 101}, {"ZVLT_DSH6", 106},
               {"ZVLT_PL1", 107}, {"ZVLT_PL3", 109}, {"ZVLT_CL1", 110},  {"ZVLT_CL5", 114},
               {"ZVLT_SBK2", 116}, {"ZVLT_MTCH", 117}, {"ZVLT_STCH", 118}, {"ByLayer", 0},
               {"ByBlock", 0},    {"BYBLOCK", 0},    {"", 0}};
  for (auto &c : cases) {
    // Starts at -1, so an expected 0 shows that the function stored an answer.
    int32_t code = -1;
    txli_ResolveLineType(c.name, "0", &code);
    EXPECT_EQ(code, c.code) << c.name;
  }
  EXPECT_EQ(txli_ColourMap[7], 0);
  EXPECT_EQ(txli_ColourMap[1], 3);
  EXPECT_EQ(txli_ColourMap[255], 0);
  EXPECT_EQ(txli_ItemTypes[35], 1400);
  EXPECT_EQ(txli_ItemTypes[46], 0);
  EXPECT_EQ(txli_ItemTypes[55], 1312);
  EXPECT_STREQ(txli_DisplayName(TXL_RT(TXL_FAM_LINE, 1)), "Line");
  EXPECT_STREQ(txli_DisplayName(TXL_RT(TXL_FAM_PLINE_MESH, 0)), "Polyline");
  EXPECT_STREQ(txli_DisplayName(TXL_RT_TABLE(TXL_TBL_LAYER)), "Layer Table");
  EXPECT_STREQ(txli_DisplayName(TXL_RT(999, 0)), "Unknown");
}

/* The output direction's "ZVLT_" names come back as the codes it wrote
** them for. */
TEST_F(Txli, OutputLineTypeNamesMapBack) {
  BeginDrawing();
  const char *names[] = {"ZVLT_DSH1", "ZVLT_DSH2", "ZVLT_DSH3", "ZVLT_DSH4", "ZVLT_DSH5",
                         "ZVLT_DSH6", "ZVLT_PL1",  "ZVLT_PL2",  "ZVLT_PL3",  "ZVLT_CL1",
                         "ZVLT_CL2",  "ZVLT_CL3",  "ZVLT_CL4",  "ZVLT_CL5",  "ZVLT_SBK1",
                         "ZVLT_SBK2", "ZVLT_MTCH", "ZVLT_STCH"};
  // The list must stay in code order, since the expected code is worked out from the position:
  // ZVLT_PL1 at index 6 is 107 and ZVLT_STCH at index 17 is 118.
  for (int i = 0; i < 18; i++) {
    int32_t code = 0;
    txli_ResolveLineType(names[i], "0", &code);
    EXPECT_EQ(code, 101 + i) << names[i];
  }
}

// Covers where colour and line type come from. Colour 256 and BYLAYER ask the layer; colour 0 and
// BYBLOCK ask the insert, and only inside one. An entity on layer 0 inside an insert takes the
// insert's layer, not the insert's own colour: layer WALL has colour 1, so the answer is 3, while
// BYBLOCK takes the insert's colour 2 and gets 4. Colours such as 257 and -5 give 0.
TEST_F(Txli, ColourAndLineTypePolicy) {
  BeginDrawing();
  AddLayerTable({{"0", 0, 5, "DASHED"},
                 {"WALL", 0, 1, "CENTER"},
                 {"OFF", 0, -3, "HIDDEN"},
                 {"WEIRD", 0, -300, "BORDER"},
                 {"WALL", 0, 2, "PHANTOM"}});
  struct Case {
    int32_t colour;
    const char *ltype, *layer;
    int inside;
    int32_t colour_code, ltype_code;
  } cases[] = {
      {1, "CONTINUOUS", "WALL", 0, 3, 0},
      {256, "BYLAYER", "WALL", 0, 3, 21},      /* first WALL entry wins */
      {256, "bylayer", "0", 0, 10, 10},        /* layer 0 outside an insert */
      {256, "BYLAYER", "0", 1, 3, 21},         /* layer 0 inside: the insert's */
      {256, "BYLAYER", "OFF", 0, 1, 11},       /* switched off: |colour| */
      {256, "BYLAYER", "WEIRD", 0, 0, 2},
      {256, "BYLAYER", "NOWHERE", 0, 0, 0},
      {0, "BYBLOCK", "WALL", 0, 0, 0},         /* outside an insert */
      {0, "BYBLOCK", "WALL", 1, 4, 31},        /* the insert's colour 2 and PHANTOM */
      {0, "byblock", "WALL", 1, 4, 31},
      {257, "ByLayer", "WALL", 0, 0, 0},
      {-5, "ByBlock", "WALL", 1, 0, 0},
  };
  for (const Case &c : cases) {
    // Both resolvers read this shared placement. The insert's values are filled in for the outside
    // cases as well, which shows that they are ignored unless inside_insert is set.
    txli_Placement.inside_insert = c.inside;
    strcpy(txli_Placement.insert_layer, "WALL");
    strcpy(txli_Placement.insert_ltype, "PHANTOM");
    txli_Placement.insert_colour = 2;
    int32_t colour = -1, ltype = -1;
    txli_ResolveColour(c.colour, c.layer, &colour);
    txli_ResolveLineType(c.ltype, c.layer, &ltype);
    EXPECT_EQ(colour, c.colour_code) << c.colour << " " << c.layer << " " << c.inside;
    EXPECT_EQ(ltype, c.ltype_code) << c.ltype << " " << c.layer << " " << c.inside;
  }
}

/* Entities of a layer's colour take the colour the layer gives; one that
** goes out as another DXF colour is named in the drawing's report, and so
** is a layer of no colour (0, or past 255, switched off or not): it comes
** in as the default Kavro colour, which goes out as 7. */
TEST_F(Txli, LayerColoursThatChangeAreReported) {
  BeginDrawing();
  // The change counts are shared by the whole process, so they are emptied first; the report then
  // counts just the lookups made below.
  txl_ForgetChanges();
  AddLayerTable({{"RED", 0, 1, "CONTINUOUS"},
                 {"OFF", 0, -3, "CONTINUOUS"},
                 {"NONE", 0, 0, "CONTINUOUS"},
                 {"GREY", 0, 8, "CONTINUOUS"},
                 {"WIDE", 0, -300, "CONTINUOUS"}});
  const struct {
    const char *layer;
    int32_t code;
  } cases[] = {{"RED", 3}, {"OFF", 1}, {"NONE", 0}, {"NONE", 0}, {"GREY", 18}, {"WIDE", 0}};
  // Each lookup counts as one element. NONE is asked for twice, which is why the report gives "0:
  // 2".
  for (const auto &c : cases) {
    int32_t colour = -1;
    txli_ResolveColour(256, c.layer, &colour);
    EXPECT_EQ(colour, c.code) << c.layer;
  }
  testing::internal::CaptureStderr();
  // The report goes through the message printer, so it is flushed before the captured text is
  // taken; otherwise lines still held there would be missing.
  txl_ReportChanges(TXLI_CHANGED, 0);
  msg_Flush(MSG_F_ALL);
  /* The printer's line breaks made blanks. */
  std::string err;
  // Each run of blanks and line breaks becomes one blank, so the search below does not depend on
  // where the printer wraps a line.
  for (char ch : testing::internal::GetCapturedStderr())
    if (!(ch == ' ' || ch == '\n') || err.empty() || err.back() != ' ')
      err += ch == '\n' ? ' ' : ch;
  // The colours are listed in rising order, and -300 appears by its absolute value. RED and OFF
  // are absent from the sequence because their colours go out unchanged.
  EXPECT_NE(err.find("(DXF colour: elements, Kavro colour, DXF colour out): 0: 2, 0, 7; 8: 1, "
                     "18, 9; 300: 1, 0, 7."),
            std::string::npos)
      << err;
}

// STYLE2 turns the width into a pen and the line type into a style, leaving the width 0. STYLE1
// keeps the default pen and style and sets a width: 0.0 and 0.04 give the mean 0.02, but 0.3 and
// 0.30005 are close enough to count as equal and give the start width 0.3. NONE changes nothing.
TEST_F(Txli, PolylineWidthStyles) {
  BeginDrawing();
  struct Case {
    const char *option;
    double start, end;
    int32_t ltype;
    const char *pen, *style;
    double width;
  } cases[] = {
      {"STYLE2", 0.02, 0.02005, 0, "1   ", "SLD ", 0.0},
      {"STYLE2", 0.0, 0.04, 10, "1   ", "DSH3", 0.0},
      {"STYLE2", 0.067, 0.067, 21, "7   ", "CL3 ", 0.0},
      {"STYLE2", 0.00005, 0.00005, 31, "NP  ", "PL2 ", 0.0},
      {"STYLE2", 0.009, 0.009, 5, "3X  ", "SLD ", 0.0},
      {"STYLE2", 0.05, 0.05, 100, "4   ", "SLD ", 0.0},
      {"STYLE1", 0.0, 0.04, 10, "NP  ", "SLD ", 0.02},
      {"STYLE1", 0.3, 0.30005, 10, "NP  ", "SLD ", 0.3},
      {"NONE", 0.3, 0.5, 10, "NP  ", "SLD ", 0.0},
  };
  for (const Case &c : cases) {
    SetOption(txl_Options.polylinewid, c.option);
    txli_ElementAttributes a;
    MSG_ID st = 1;
    txli_InitElementAttributes(&a, &st);
    // Set after the init, which fills the whole set with defaults and would overwrite it.
    a.ltype_code = c.ltype;
    txli_ApplyPolylineWidth(c.start, c.end, &a, &st);
    EXPECT_EQ(st, 0);
    // Pen and style are four characters padded with blanks, so they are compared by length and not
    // as terminated strings.
    EXPECT_EQ(std::string(a.pen, 4), c.pen) << c.option << " " << c.start << " " << c.end;
    EXPECT_EQ(std::string(a.style, 4), c.style) << c.option << " " << c.ltype;
    EXPECT_DOUBLE_EQ(a.width, c.width);
  }
}

// Checks the layout of the attribute words first, then that a width or an index that does not fit
// is refused without moving the index.
TEST_F(Txli, AttributeWordsAndRealsThatDoNotFit) {
  BeginDrawing();
  txli_ElementAttributes a;
  MSG_ID st = 1;
  txli_InitElementAttributes(&a, &st);
  a.ltype_code = 21;
  a.colour = 45;
  a.width = 0.5;
  std::vector<int32_t> buf(ZV_MAX_ELEMENT_WORDS, 0);
  // The index counts words from 1, so 3 means buf[2]. Eight words are taken, buf[2] to buf[9], and
  // the index moves on to 11, the next free word.
  int32_t at = 3;
  txli_AppendElementAttributes(0, &at, buf.data(), &a, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(at, 11);
  EXPECT_EQ(buf[2], 21);
  EXPECT_EQ(buf[3], 1);
  EXPECT_EQ(buf[4], 45);
  EXPECT_EQ(std::string((const char *)&buf[5], 4), "SLD ");
  EXPECT_EQ(buf[6], 2);
  EXPECT_EQ(std::string((const char *)&buf[7], 4), "NP  ");
  float w;
  // The word holds the bits of a float, so they are copied over; converting the integer would give
  // another number.
  memcpy(&w, &buf[8], 4);
  EXPECT_FLOAT_EQ(w, 0.5f);

  // The first three widths have no single-precision value: the largest float is about 3.4e38, and
  // NaN is refused with them. Starting at ZV_MAX_ELEMENT_WORDS - 6, eight words would end one past
  // the buffer. Index 0 is before the first word, as words count from 1.
  struct {
    double width;
    int32_t index;
    MSG_ID status;
  } bad[] = {{1e300, 3, TXLI_REAL_TOO_LARGE},
             {-1e39, 3, TXLI_REAL_TOO_LARGE},
             {std::nan(""), 3, TXLI_REAL_TOO_LARGE},
             {0.0, ZV_MAX_ELEMENT_WORDS - 6, TXLI_BUFFER_FULL},
             {0.0, 0, TXLI_BUFFER_FULL}};
  for (auto &c : bad) {
    a.width = c.width;
    // Set again for every case, so that the check below can tell whether a refused call moved it.
    at = c.index;
    txli_AppendElementAttributes(0, &at, buf.data(), &a, &st);
    EXPECT_EQ(st, c.status) << c.width << " " << c.index;
    EXPECT_EQ(at, c.index);
  }
  // A refused value must leave the caller's float as it was, hence the 7; 3.0e38 is just inside
  // the range and is taken.
  float f = 7.0f;
  EXPECT_EQ(txli_SingleReal(1e300, &f), TXLI_REAL_TOO_LARGE);
  EXPECT_EQ(f, 7.0f);
  EXPECT_EQ(txli_SingleReal(3.0e38, &f), 0);

  StartCapture();
  txli_RejectReal(42, TXL_RT(TXL_FAM_LINE, 0), 1e300);
  std::string out = StopCapture();
  EXPECT_NE(out.find("Line entity not translated -- the value 1e+300 does not fit a "
                     "single-precision real. Database Pointer - 42"),
            std::string::npos)
      << out;
}

// The expected values fit this order: take the origin off, scale, then apply the matrix. The first
// two steps give (2 - 1) * 2 = 2 and (3 - 2) * 3 = 3. The matrix has three rows of four, the last
// number of each being the shift, so x becomes -3 + 10 = 7 and y becomes 2 + 20 = 22.
TEST_F(Txli, PlacementMovesScalesAndTransforms) {
  BeginDrawing();
  txli_Placement.origin_x = 1.0f;
  txli_Placement.origin_y = 2.0f;
  txli_Placement.scale_x = 2.0f;
  txli_Placement.scale_y = 3.0f;
  const double m[12] = {0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 0};   /* a quarter turn */
  memcpy(txli_Placement.matrix, m, sizeof m);
  float x = 2.0f, y = 3.0f;
  txli_PlacePoint(&x, &y);
  EXPECT_FLOAT_EQ(x, 10.0f - 3.0f);
  EXPECT_FLOAT_EQ(y, 20.0f + 2.0f);
}

/* Which added elements are hidden: by show state, options and item type. */
TEST_F(Txli, HideRule) {
  // Each case adds one element to an open model through txli_AddElement and then asks the store
  // whether it is shown. Item type 950 stays shown even where 100 would be hidden, and a frozen
  // entity under NOSHOW with bylayer YES stays shown too.
  BeginDrawing();
  ASSERT_EQ(ZV_buopen(1, 1, "GRP ", "USER  ", Padded("HIDE").c_str(), 1), 0);
  struct Case {
    const char *frozen, *bylayer;
    int32_t show, itype;
    int hidden;
  } cases[] = {
      {"YES", "NO", TXLI_INVISIBLE, 100, 1},     {"NOSHOW", "TOMODEL", TXLI_INVISIBLE, 100, 1},
      {"NOSHOW", "NO", TXLI_FROZEN, 100, 1},     {"NO", "TOMODEL", TXLI_FROZEN, 100, 1},
      {"NOSHOW", "NONE", TXLI_INVISIBLE, 100, 1}, {"NOSHOW", "YES", TXLI_FROZEN, 100, 0},
      {"YES", "NO", TXLI_SHOWN, 100, 0},         {"YES", "NO", TXLI_INVISIBLE, 950, 0},
      {"NO", "NO", TXLI_FROZEN, 950, 0},         {"YES", "NO", TXLI_FROZEN, 200, 1},
      /* An invisible entity under NOSHOW in the per-layer forms: no
      ** overlay hides it, so it is hidden itself. */
      {"NOSHOW", "YES", TXLI_INVISIBLE, 100, 1}, {"NOSHOW", "TOOVERLAY", TXLI_INVISIBLE, 200, 1},
  };
  for (const Case &c : cases) {
    SetOption(txl_Options.frozenlayers, c.frozen);
    SetOption(txl_Options.bylayer, c.bylayer);
    std::vector<int32_t> buf(ZV_MAX_ELEMENT_WORDS, 0);
    txli_ElementAttributes a;
    MSG_ID st = 0;
    txli_InitElementAttributes(&a, &st);
    int32_t at = 3;
    // The first two words are indexes counted from 1: where the attributes start and where the
    // geometry starts. The second is known only after the attributes have been appended, so buf[1]
    // is set last.
    buf[0] = 3;
    txli_AppendElementAttributes(0, &at, buf.data(), &a, &st);
    buf[1] = at;
    // With at = 11 the start point is buf[10] and buf[11], so buf[12] is the end point's x and the
    // bits are those of 1.0f. Without it both ends would lie at (0, 0).
    if (c.itype == 200) buf[at + 1] = 0x3f800000;   /* (0, 0) to (1, 0) */
    if (c.itype == 950) buf[3] = 1;                 /* axis: word 4 */
    int32_t el = 0;
    txli_AddElement(1, c.itype, buf.data(), &el, 0, c.show, 7, &st);
    ASSERT_EQ(st, 0);
    ASSERT_GE(el, 2) << c.itype;
    // ZV_bisho answers 1 for a shown element, the reverse of the table's flag.
    EXPECT_EQ(ZV_bisho(1, el), c.hidden ? 0 : 1) << c.frozen << " " << c.bylayer << " " << c.show;
  }
}

// Separates two outcomes of txli_AddElement: a full model sets txli_D.model_full and leaves the
// status 0, while a hide that fails gives status 1 and a message.
TEST_F(Txli, AddAnswersFullAndReportsFailures) {
  BeginDrawing();
  ASSERT_EQ(ZV_buopen(1, 1, "GRP ", "USER  ", Padded("FULL").c_str(), 1), 0);
  std::vector<int32_t> buf(ZV_MAX_ELEMENT_WORDS, 0);
  buf[0] = 3;
  // The same index that appending the eight attribute words from word 3 would give, 3 + 8 = 11;
  // the words are filled in by hand here.
  buf[1] = 11;
  buf[2 + 3] = 0x20444c53;   /* "SLD " */
  // Room for one element: the first add below fits and the second finds the model full.
  zvacc_SetElementLimit(1, 1);
  int32_t el = 0;
  MSG_ID st = 1;
  txli_AddElement(1, 100, buf.data(), &el, 0, TXLI_SHOWN, 98, &st);
  ASSERT_EQ(txli_D.model_full, 0);
  StartCapture();
  txli_AddElement(1, 100, buf.data(), &el, 0, TXLI_SHOWN, 99, &st);
  std::string out = StopCapture();
  EXPECT_EQ(st, 0);
  EXPECT_EQ(txli_D.model_full, 1);
  // A full model is no internal error: the walk files it and goes on.
  EXPECT_EQ(out.find("internal error"), std::string::npos) << out;
  // The limit is lifted again, so that the next add succeeds and gets as far as hiding the
  // element.
  zvacc_SetElementLimit(1, ZV_DEFAULT_ELEMENT_LIMIT);

  /* A hide the store refuses: named, fatal, the handler stops. */
  SetOption(txl_Options.frozenlayers, "YES");
  // An invisible entity with frozenlayers YES is hidden by a call to ZV_busho, so the fault
  // strikes after the element has been added; that is why the message can name its number.
  zvacc_InjectFault("ZV_busho", ZV_ST_INVALID);
  StartCapture();
  txli_AddElement(1, 100, buf.data(), &el, 0, TXLI_INVISIBLE, 98, &st);
  out = StopCapture();
  EXPECT_EQ(st, 1);
  EXPECT_NE(out.find("TXLI-MSGID22"), std::string::npos) << out;
  EXPECT_NE(out.find("could not hide element " + std::to_string(el) + " (answer 24)"),
            std::string::npos)
      << out;
}

// Word block[5] holds an offset w, and the answer is block[w + 2], or 0 if that lies outside the
// block. So w = 7 gives block[9], which is 109, and w runs from -2 to ZV_DIMS_WORDS - 3. The INT32
// limits check that the range test itself does not overflow.
TEST_F(Txli, DimensionDefaultWordStaysInsideTheReply) {
  int32_t block[ZV_DIMS_WORDS];
  // Each word holds its own index plus 100, so the answer tells which word was read and cannot be
  // mistaken for the 0 of a refusal.
  for (int i = 0; i < ZV_DIMS_WORDS; i++) block[i] = 100 + i;
  struct {
    int32_t w, want;
  } cases[] = {{0, 102}, {7, 109}, {ZV_DIMS_WORDS - 3, 100 + ZV_DIMS_WORDS - 1},
               {ZV_DIMS_WORDS - 2, 0}, {-2, 100}, {-3, 0}, {INT32_MAX, 0}, {INT32_MIN, 0}};
  for (auto &c : cases) {
    block[5] = c.w;
    EXPECT_EQ(txli__DimensionDefault(block), c.want) << c.w;
  }
}
