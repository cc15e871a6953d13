// Record types: the type table, the definition's field lists against the
// structs, and the shared layout of the record fronts.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "drawingdb/ddb_int.h"

namespace {

TEST(RecordTypes, TablesAreSortedAndAgree) {
  for (int i = 1; i < txl_RecordTypeCount; i++)
    EXPECT_LT(txl_RecordTypes[i - 1].type, txl_RecordTypes[i].type) << i;
  for (int i = 1; i < ddb__TypeCount; i++)
    EXPECT_LT(ddb__Types[i - 1].type, ddb__Types[i].type) << i;
  // Every defined type is known to the type table and vice versa.
  for (int i = 0; i < ddb__TypeCount; i++)
    EXPECT_NE(txl_FindRecordType(ddb__Types[i].type), nullptr) << std::hex << ddb__Types[i].type;
  for (int i = 0; i < txl_RecordTypeCount; i++)
    EXPECT_NE(ddb__FindTypeDef(txl_RecordTypes[i].type), nullptr)
        << std::hex << txl_RecordTypes[i].type;
}

TEST(RecordTypes, BothMembersOfEveryEntityFamilyAreDefined) {
  int families[] = {200, 300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311,
                    312, 313, 314, 315, 316, 317, 318, 319, 320, 321, 322, 323, 324,
                    325, 326, 327, 328, 329, 330, 331, 332, 333, 400, 500, 600, 700};
  for (int fam : families) {
    for (int mem : {0, 1}) {
      txl_RecordType t = TXL_RT(fam, mem);
      EXPECT_TRUE(txl_IsEntityType(t)) << fam << "/" << mem;
      const ddb_TypeDef *d = ddb__FindTypeDef(t);
      ASSERT_NE(d, nullptr) << fam << "/" << mem;
      EXPECT_EQ(d->fields, ddb__FindTypeDef(TXL_RT(fam, 0))->fields);
      EXPECT_EQ(txl_FindRecordType(t), txl_FindRecordType(TXL_RT(fam, 0)));
    }
    EXPECT_EQ(ddb__FindTypeDef(TXL_RT(fam, 2)), nullptr) << fam;
  }
  EXPECT_NE(ddb__FindTypeDef(TXL_RT(309, 10000)), nullptr);
  EXPECT_FALSE(txl_IsEntityType(TXL_RT_HEADER));
  EXPECT_FALSE(txl_IsEntityType(TXL_RT_TABLE(2)));
  EXPECT_FALSE(txl_IsEntityType(TXL_RT_ROOTDICT));
}

TEST(RecordTypes, NamesAndSaveLists) {
  struct { txl_RecordType t; const char *name; int list; int v13; } cases[] = {
    {TXL_RT_HEADER, "", TXL_SAVE_NONE, 0},
    {TXL_RT_TABLE(1), "LTYPE", TXL_SAVE_TABLES, 0},
    {TXL_RT_TABLE(7), "", TXL_SAVE_TABLES, 0},
    {TXL_RT_TABLE(10), "BLOCK_RECORD", TXL_SAVE_TABLES, 1},
    {TXL_RT_ENTRY(2), "LAYER", TXL_SAVE_OWNER, 0},
    {TXL_RT_BLOCK, "BLOCK", TXL_SAVE_BLOCKS, 0},
    {TXL_RT(300, 1), "LINE", TXL_SAVE_ENTITIES, 0},
    {TXL_RT(304, 0), "TRACE", TXL_SAVE_ENTITIES, 0},
    {TXL_RT(305, 0), "SOLID", TXL_SAVE_ENTITIES, 0},
    {TXL_RT_ELLIPSE, "ELLIPSE", TXL_SAVE_ENTITIES, 1},
    {TXL_RT(324, 1), "REGION", TXL_SAVE_ENTITIES, 1},
    {TXL_RT(331, 0), "POLYLINE", TXL_SAVE_ENTITIES, 0},
    {TXL_RT(309, 10000), "POLYLINE", TXL_SAVE_ENTITIES, 0},
    {TXL_RT(500, 0), "ATTRIB", TXL_SAVE_ENTITIES, 0},
    {TXL_RT(600, 1), "VERTEX", TXL_SAVE_ENTITIES, 0},
    {TXL_RT_ROOTDICT, "DICTIONARY", TXL_SAVE_OBJECTS, 1},
    {TXL_RT_MLINESTYLE, "MLINESTYLE", TXL_SAVE_OBJECTS, 1},
    {TXL_RT_CLASS, "", TXL_SAVE_NONE, 0},
  };
  for (auto &c : cases) {
    const txl_RecordTypeInfo *i = txl_FindRecordType(c.t);
    ASSERT_NE(i, nullptr) << std::hex << c.t;
    EXPECT_STREQ(i->dxf_name, c.name);
    EXPECT_EQ(i->save_list, c.list) << c.name;
    EXPECT_EQ(i->v13_only, c.v13) << c.name;
  }
  EXPECT_EQ(txl_FindRecordType(TXL_RT_NONE), nullptr);
  EXPECT_EQ(txl_FindRecordType(TXL_RT_ENTRY(7)), nullptr);
  EXPECT_TRUE(txl_FindRecordType(TXL_RT(500, 0))->through_owner);
  EXPECT_FALSE(txl_FindRecordType(TXL_RT(308, 0))->through_owner);
}

// Walks a field list; checks that every field lies inside its record or
// element, that fields do not overlap and come in address order, and that
// block arrays name a count field that comes before them.
void CheckFields(const ddb_Field *&f, int32_t size, std::set<std::string> seen,
                 const std::string &where) {
  int32_t end = (int32_t)sizeof(txl_RecordHeader);
  if (where.find('.') != std::string::npos) end = 0;
  for (; f->type != DDB_ENDENT && f->type != DDB_ENDSTRUCT; f++) {
    SCOPED_TRACE(where + "." + (f->name ? f->name : "?"));
    ASSERT_NE(f->name, nullptr);
    EXPECT_EQ(strchr(f->name, '.'), nullptr);  // the definition adds the path
    EXPECT_GE(f->offset, end);
    EXPECT_LE(f->offset + f->size, size);
    end = f->offset + f->size;
    if (f->where == DDB_IN_BLOCK) {
      EXPECT_EQ(f->size, (int32_t)sizeof(void *));
      ASSERT_NE(f->count_field, nullptr);
      EXPECT_TRUE(seen.count(f->count_field)) << f->count_field;
      EXPECT_GT(f->elem_size, 0);
    } else {
      EXPECT_GT(f->count, 0);
    }
    seen.insert(f->name);
    if (f->type == DDB_STRUCT) {
      const ddb_Field *m = f + 1;
      CheckFields(m, f->elem_size, seen, where + "." + f->name);
      ASSERT_EQ(m->type, DDB_ENDSTRUCT);
      f = m;
    }
  }
}

TEST(RecordTypes, FieldListsMatchTheLayouts) {
  for (int i = 0; i < ddb__TypeCount; i++) {
    const ddb_TypeDef &d = ddb__Types[i];
    const ddb_Field *f = d.fields;
    CheckFields(f, d.size, {}, d.name);
    EXPECT_EQ(f->type, DDB_ENDENT) << d.name;
    EXPECT_EQ(d.size % 8, 0) << d.name;
  }
}

TEST(RecordTypes, RecordFrontsAreShared) {
  // Every entity record starts with the same front, so the writers and
  // readers can reach handle, header and extended data without the type.
  EXPECT_EQ(sizeof(txl_RecordHeader), 16u);
  EXPECT_EQ(offsetof(txl_EntityPrefix, handle), 16u);
  EXPECT_EQ(offsetof(txl_LineRec, p), 0u);
  EXPECT_EQ(offsetof(txl_ViewportRec, p), 0u);
  // The entity header: names, reals, words, extrusion, flag byte, then the
  // table pointers and the DWG flags.
  EXPECT_LT(offsetof(txl_EntityHeader, layer), offsetof(txl_EntityHeader, elevation));
  EXPECT_LT(offsetof(txl_EntityHeader, extrusion), offsetof(txl_EntityHeader, inblock));
  EXPECT_LT(offsetof(txl_EntityHeader, inblock), offsetof(txl_EntityHeader, layer_ptr));
  EXPECT_LT(offsetof(txl_EntityHeader, ltype_ptr), offsetof(txl_EntityHeader, dwg_flags));
  // No field of any definition is a pointer field: references are numbers.
  for (int i = 0; i < ddb__TypeCount; i++)
    for (const ddb_Field *f = ddb__Types[i].fields; f->type != DDB_ENDENT; f++)
      EXPECT_NE(f->type, 9) << ddb__Types[i].name;
}

}  // namespace
