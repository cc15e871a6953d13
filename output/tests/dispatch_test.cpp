/*
** The element dispatch over a small store: routing, the noshow, points and
** fill filters, unsupported and unknown item types, and the element-level
** failure policy of a handler's statuses.
*/
#include "out_fixture.h"

namespace {

class Dispatch : public Out {
protected:
  void SetUp() override {
    Out::SetUp();
    ASSERT_EQ(Create("ELEMS"), 0);
    View(1, "A ");
  }
  MSG_ID Go(int32_t element) {
    int32_t space = 1, el = element;
    MSG_ID st = 7;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    txlo_DispatchElement(&space, &el, &st);
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    return st;
  }
};

/* A handler that answers the status it is told to, after reading the
** element through the checked read. */
MSG_ID g_handler_status;
int g_handler_calls;
void TestHandler(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status) {
  int32_t data[ZV_MAX_ELEMENT_WORDS];
  g_handler_calls++;
  *status = txlo_ReadElement(*space, *element, 200, data);
  if (*status) return;
  txlo_AppendRecord(records, MDA_MAKE_PTR(1, 5));
  *status = g_handler_status;
}

TEST_F(Dispatch, HandlerStatusesBecomeTheElementPolicy) {
  int32_t line = Line(0, 0, 1, 1);
  txlo_ElementHandler old = txlo_SetHandler(200, TestHandler);
  EXPECT_EQ(old, nullptr);
  const struct { MSG_ID handler; MSG_ID result; const char *message; } cases[] = {
      {0, 0, nullptr},
      {TXLO_ST_ACCESS, 0, "Error accessing ACCESS data."},
      {TXLO_ST_DATABASE, TXLO_ST_DATABASE, "Error accessing MDA data."},
      {TXLO_ST_DROPPED, 0, nullptr},
      {12345, 0, "Entity not translated - Unknown error."},
  };
  for (auto c : cases) {
    g_handler_status = c.handler;
    EXPECT_EQ(Go(line), c.result) << c.handler;
    if (c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
      EXPECT_NE(err.find("MPTR - " + std::to_string(line) + ", Type - 200   2D Line entity."),
                std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "") << c.handler;
    }
    EXPECT_EQ(out, "");
  }

  /* An element whose read fails: reported as an access failure, and the
  ** walk may go on. */
  zvacc_InjectFault("ZV_buget", ZV_ST_INVALID);
  EXPECT_EQ(Go(line), 0);
  EXPECT_NE(err.find("Error accessing ACCESS data."), std::string::npos) << err;
  txlo_SetHandler(200, nullptr);
}

/* A handler that reads the element, puts word `g_word` to `g_value` in its
** copy (the store refuses such elements, damaged files are refused on
** opening) and takes the geometry block and a count as the handlers do. */
int32_t g_word, g_value;
void BadWordHandler(int32_t *space, int32_t *element, txlo_Records *, MSG_ID *status) {
  int32_t data[ZV_MAX_ELEMENT_WORDS];
  *status = txlo_ReadElement(*space, *element, 200, data);
  if (*status) return;
  if (g_word) data[g_word - 1] = g_value;
  int32_t geom = txlo_ElementPart(data, 2, 4);
  if (geom < 0 || txlo_ElementCount(data, 100, 1, 50, 100) < 0) *status = TXLO_ST_ACCESS;
}

/* After "Error accessing ACCESS data" and the element's line comes the
** reason: the word missing or out of range, or the store's refusal; an
** element read whole after a failed one says nothing of the old reason. */
TEST_F(Dispatch, AccessFailureNamesTheWordAndWhatIsWrong) {
  int32_t line = Line(0, 0, 1, 1);
  txlo_SetHandler(200, BadWordHandler);
  const struct { int32_t word, value; const char *fault; const char *reason; } cases[] = {
      {2, 0, nullptr, "Reason - word 2, the start of a block, is missing (0)."},
      {2, -7, nullptr, "Reason - word 2, the start of a block, is -7, outside words 2 to 4096."},
      {2, 5000, nullptr, "Reason - word 2, the start of a block, is 5000, outside words 2 to 4096."},
      {2, 4094, nullptr, "Reason - word 2: the block of 4 words from word 4094 runs past word 4096."},
      {101, -1, nullptr, "Reason - word 101, a count, is -1, outside 0 to 100."},
      {101, 90, nullptr, "Reason - word 101, a count, is 90: its entries run past word 4096."},
      {0, 0, "ZV_buget", "Reason - the model store cannot read element "},
      {0, 0, nullptr, nullptr},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.reason ? c.reason : "none");
    g_word = c.word;
    g_value = c.value;
    if (c.fault) zvacc_InjectFault(c.fault, ZV_ST_INVALID);
    EXPECT_EQ(Go(line), 0);
    if (!c.reason) {
      EXPECT_EQ(err, "");
      continue;
    }
    const std::string head = "Entity not translated - Error accessing ACCESS data.\nMPTR - " +
                             std::to_string(line) + ", Type - 200   2D Line entity.\n" + c.reason;
    EXPECT_NE(err.find(head), std::string::npos) << err;
    EXPECT_EQ(err.find("Reason - ", err.find("Reason - ") + 1), std::string::npos) << err;
  }
  txlo_SetHandler(200, nullptr);
}

TEST_F(Dispatch, UnsupportedUnknownAndUnbuiltTypesAreReported) {
  Buf b;
  b.Attr(3, 0, 1);
  b.I(2, 11);
  /* A line has no handler in this build: unsupported, with its name. */
  int32_t line = Line(0, 0, 1, 1);
  EXPECT_EQ(Go(line), 0);
  EXPECT_NE(out.find("Entity not translated - Unsupported type.\nMPTR - " + std::to_string(line) +
                     ", Type - 200   2D Line entity."),
            std::string::npos) << out;
  EXPECT_EQ(err, "");

  /* Route rows by item type. */
  const struct { int32_t itype; int32_t kind; const char *name; } rows[] = {
      {1308, TXLO_ROUTE_UNSUPPORTED, "Spline Dimension"},
      {4711, TXLO_ROUTE_UNSUPPORTED, "Unknown"},
      {150, TXLO_ROUTE_UNSUPPORTED, "Grid of Points"},
      {1700, TXLO_ROUTE_UNSUPPORTED, ""},
      {1404, TXLO_ROUTE_HANDLER, ""},
      {1560, TXLO_ROUTE_HANDLER, "Annotation Text"},
      {1000, TXLO_ROUTE_SILENT, "Set"},
      {1080, TXLO_ROUTE_SILENT, "Overlay Member"},
      {-1, TXLO_ROUTE_SILENT, "Unknown"},
  };
  for (auto r : rows) {
    const txlo_Route *route = txlo_FindRoute(r.itype);
    EXPECT_EQ(route->kind, r.kind) << r.itype;
    EXPECT_STREQ(txlo_KindNames[route->name_index], r.name) << r.itype;
  }

  /* An element pointer the store does not know has item type -1: no
  ** output, no message. */
  EXPECT_EQ(Go(99999), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
}

TEST_F(Dispatch, NoshowPointsAndFillFilters) {
  int32_t hidden = Line(0, 0, 2, 2);
  ASSERT_EQ(ZV_busho(2, 1, hidden, 1), 0);
  int32_t point = Point(1, 1);

  const struct { const char *noshow; int32_t points; int32_t element; bool reported; } cases[] = {
      {"NO", 0, hidden, false}, {"no", 0, hidden, false}, {"YES", 0, hidden, true},
      {"NO", 0, point, false},  {"NO", 1, point, true},
  };
  for (auto c : cases) {
    free(txl_Options.noshow);
    txl_Options.noshow = strdup(c.noshow);
    txl_Options.points = c.points;
    EXPECT_EQ(Go(c.element), 0);
    EXPECT_EQ(out.find("Unsupported type") != std::string::npos, c.reported)
        << c.noshow << " " << c.points << " " << out;
    EXPECT_EQ(err, "");
  }

  /* Annotation lines outside a dimension yield nothing. */
  const txlo_Route *r = txlo_FindRoute(1540);
  EXPECT_EQ(r->condition, TXLO_IF_ANNOTATION);
  EXPECT_EQ(txlo_FindRoute(1600)->condition, TXLO_IF_FILL);
}

TEST_F(Dispatch, HandlerRecordsGrowWithoutBound) {
  txlo_Records r = {0, 0, nullptr};
  for (int i = 0; i < 5000; i++) ASSERT_EQ(txlo_AppendRecord(&r, MDA_MAKE_PTR(1, i + 1)), 0);
  EXPECT_EQ(r.count, 5000);
  EXPECT_EQ(r.ptrs[4999], MDA_MAKE_PTR(1, 5000));
  for (int i = 0; i < 1500; i++) txlo_AppendRecord(&txlo_MadeRecords, MDA_MAKE_PTR(1, i + 1));
  MSG_ID st = 9;
  txlo_TakeMadeRecords(&r, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(r.count, 6500);
  EXPECT_EQ(txlo_MadeRecords.count, 0);
  txlo_FreeRecords(&r);
}

TEST_F(Dispatch, ElementPartsAndCountsAreChecked) {
  Buf b;
  b.I(1, 3);
  b.I(2, 4094);
  b.I(3, 0);
  b.I(10, 7);
  const struct { int32_t word, length, want; } parts[] = {
      {1, 8, 2}, {2, 3, 4093}, {2, 4, -1}, {3, 1, -1}, {0, 1, -1}, {10, 1, -1}};
  for (auto p : parts) EXPECT_EQ(txlo_ElementPart(b.data(), p.word, p.length), p.want);
  EXPECT_EQ(txlo_ElementCount(b.data(), 9, 1, 2, 100), 7);
  EXPECT_EQ(txlo_ElementCount(b.data(), 9, 1, 2, 6), -1);
  b.I(10, -1);
  EXPECT_EQ(txlo_ElementCount(b.data(), 9, 1, 2, 100), -1);
  b.I(10, 3000);
  EXPECT_EQ(txlo_ElementCount(b.data(), 9, 1, 2, 5000), -1);
}

}  // namespace
