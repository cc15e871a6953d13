// The drawing data definition as the definition module builds it: the
// same layout as the record structs, and the header fields named as the
// header variables.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "drawingdb/ddb_int.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/msg/msg.h"

namespace {

struct DrawingDdf : ::testing::Test {
  void SetUp() override {
    msg_Init();
    ASSERT_EQ(ddf_Init(0), 0);
    MSG_ID st = txl_InitDrawingDdf(0);
    if (st) msg_Flush(MSG_F_ALL);  // the definition module says which row
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    txl_TermDrawingDdf();
    msg_Shutdown();
  }
};

// Top-level field offsets of one record as the definition walk sees them.
std::vector<std::pair<std::string, long>> g_seen;
char *g_base;
MSG_ID Collect(void *record, int count, int type, void *address, const DDF_FIELD *desc) {
  (void)record, (void)count;
  if (type == DDF_ENDSTRUCT || type == DDF_ENDENT) return 0;
  std::string name = ddf_FieldName(desc);
  if (name.rfind("spare", 0) == 0 || name.find('.') != std::string::npos) return 0;
  // Arrays kept in a block: the field is the block pointer, not the block.
  bool in_block = (desc->flags_b & DDF_FB_ARRAY) && !(desc->flags_b & DDF_FB_INLINE);
  char *at = in_block ? (char *)ddf_ArrayField() : (char *)address;
  g_seen.push_back({name, at ? (long)(at - g_base) : -1});
  return 0;
}

TEST_F(DrawingDdf, DefinitionLaysRecordsOutLikeTheStructs) {
  for (int i = 0; i < ddb__TypeCount; i++) {
    const ddb_TypeDef &t = ddb__Types[i];
    SCOPED_TRACE(t.name);
    int ti = ddf_TypeIndex(txl_DrawingDdf, t.type);
    ASSERT_GE(ti, 0);
    EXPECT_EQ(txl_DrawingDdf->ent_sizes[ti], t.size);
    std::vector<char> rec((size_t)t.size, 0);
    g_base = rec.data();
    g_seen.clear();
    ASSERT_EQ(ddf_VisitType(0, txl_DrawingDdf, ti, rec.data(), Collect), 0);
    size_t k = 0;
    for (const ddb_Field *f = t.fields; f->type != DDB_ENDENT; f++) {
      if (f->type == DDB_STRUCT) {  // the array itself; its members skipped
        const ddb_Field *s = f;
        int depth = 1;
        while (depth) {
          f++;
          if (f->type == DDB_STRUCT) depth++;
          if (f->type == DDB_ENDSTRUCT) depth--;
        }
        ASSERT_LT(k, g_seen.size());
        EXPECT_EQ(g_seen[k].first, s->name);
        if (g_seen[k].second >= 0) {
          EXPECT_EQ(g_seen[k].second, s->offset) << s->name;
        }
        k++;
        continue;
      }
      ASSERT_LT(k, g_seen.size()) << f->name;
      EXPECT_EQ(g_seen[k].first, f->name);
      if (g_seen[k].second >= 0) {
        EXPECT_EQ(g_seen[k].second, f->offset) << f->name;
      }
      k++;
    }
    EXPECT_EQ(k, g_seen.size());
  }
}

// The HEADER reader matches upper-cased field names with the variables.
std::vector<std::string> g_hdr_names;
MSG_ID Names(void *record, int count, int type, void *address, const DDF_FIELD *desc) {
  (void)record, (void)count, (void)address;
  if (type == DDF_ENDENT) return 0;
  std::string n = ddf_FieldName(desc);
  for (char &c : n) c = (char)toupper((unsigned char)c);
  g_hdr_names.push_back(n + ":" + std::to_string(type));
  return 0;
}

TEST_F(DrawingDdf, HeaderFieldsCarryTheVariableNames) {
  int ti = ddf_TypeIndex(txl_DrawingDdf, TXL_RT_HEADER);
  ASSERT_GE(ti, 0);
  std::vector<char> rec(sizeof(txl_DrawingHeader), 0);
  g_hdr_names.clear();
  ASSERT_EQ(ddf_VisitType(0, txl_DrawingDdf, ti, rec.data(), Names), 0);
  ASSERT_EQ(g_hdr_names.size(), (size_t)TXL_HEADER_FIELD_COUNT);
  // Kinds as the reader copies them: 2 integer, 3 words, 5 reals, 7 text.
  EXPECT_EQ(g_hdr_names.front(), "ACADVER:7");
  EXPECT_EQ(g_hdr_names[1], "ANGBASE:5");
  EXPECT_EQ(g_hdr_names[2], "ANGDIR:2");
  EXPECT_EQ(g_hdr_names.back(), "WORLDVIEW:2");
  int dates = 0;
  for (auto &n : g_hdr_names) dates += n == "TDCREATE:3" || n == "TDUPDATE:3";
  EXPECT_EQ(dates, 2);
}

TEST_F(DrawingDdf, BuiltOnceAndReleased) {
  const DDF *d = txl_DrawingDdf;
  EXPECT_EQ(txl_InitDrawingDdf(0), 0);
  EXPECT_EQ(txl_DrawingDdf, d);
  EXPECT_STREQ(d->name, "drawing");
  EXPECT_EQ(d->ntypes, ddb__TypeCount);
  txl_TermDrawingDdf();
  EXPECT_EQ(txl_DrawingDdf, nullptr);
  EXPECT_EQ(txl_InitDrawingDdf(0), 0);
}

}  // namespace
