/*
** test_ddf_define.cpp -- building compiled-in definitions: tables, sorted
** names and types, layouts against the compiler's, refused tables, and the
** type-index lookup.
*/
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "ddf_fixtures.h"
#include "toolkit/ddf/ddf_int.h"
#include "toolkit/msg/msg.h"

namespace {

// Uses EXPECT because an ASSERT can't return from a function with a result. After a failure the
// caller may get null and has to test for it; otherwise the caller owns one reference and gives it
// back with ddf_Release.
const DDF *define(const char *name, const DDF_SRC *rows, int n) {
  const DDF *d = nullptr;
  EXPECT_EQ(ddf_Define(name, 1, 0, rows, n, &d), 0);
  return d;
}

// Scans the type's own descriptors in order. Members go by their qualified name, such as
// "items.m", and end descriptors are passed over because their name index is negative. The null
// test on f comes first in the loop condition, so a missing type never reads ent_fldcnts at index
// -1. The result points into the definition and dies with it.
const DDF_FIELD *fieldNamed(const DDF *d, DTF dtf, const char *name) {
  int ti = ddf_TypeIndex(d, dtf);
  const DDF_FIELD *f = ddf_FirstField(d, ti);
  for (int i = 0; f && i < d->ent_fldcnts[ti]; i++)
    if (f[i].name >= 0 && strcmp(d->fld_names[f[i].name], name) == 0) return &f[i];
  return nullptr;
}

TEST(DdfDefine, TransTablesAndLayout) {
  const DDF *d = define("trans", trans_rows, (int)std::size(trans_rows));
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "trans");
  EXPECT_EQ(d->version, 1);
  EXPECT_EQ(d->release, 0);
  ASSERT_EQ(d->ntypes, 3);
  /* Sorted by type id whatever the source order. */
  EXPECT_EQ(d->typeforms[0], 0x10000);
  EXPECT_EQ(d->typeforms[1], 0x20000);
  EXPECT_EQ(d->typeforms[2], 0x30000);
  EXPECT_STREQ(d->ent_names[0], "translations");
  EXPECT_STREQ(d->ent_descs[0], "Zelvar Translations");
  EXPECT_EQ(d->ent_sizes[0], sizeof(Translations));
  // The 16-byte header and the one string pointer of config_file.
  EXPECT_EQ(d->ent_sizes[1], 16 + sizeof(char *));
  EXPECT_EQ(d->ent_sizes[2], sizeof(DirectionTrans));
  EXPECT_EQ(d->ent_fldcnts[0], 8);  /* struct, 5 members, endstruct, endent */
  EXPECT_EQ(d->ent_fldcnts[1], 2);
  EXPECT_EQ(d->ent_fldcnts[2], 5);
  /* Field names: sorted by byte compare, members under the structure's. */
  std::vector<std::string> names(d->fld_names, d->fld_names + d->nfld_names);
  std::vector<std::string> want = {
      "config_file_name", "dir", "file_type", "logfile", "overwrite", "trans_list",
      "trans_list.drive", "trans_list.dxf_file", "trans_list.group", "trans_list.user",
      "trans_list.zv_dwg"};
  EXPECT_EQ(names, want);
  EXPECT_STREQ(d->fld_descs[0], "");
  const DDF_FIELD *tl = fieldNamed(d, 0x10000, "trans_list");
  ASSERT_NE(tl, nullptr);
  EXPECT_EQ(tl->type, DDF_STRUCT);
  // The same bits that the dump test spells out for this field: array, block and varsize.
  EXPECT_EQ(tl->flags_b, 0x85);
  EXPECT_EQ(tl->value, (int16_t)sizeof(TransPair));
  // Counts descriptors from the structure to its end: five members and the end itself, so tl +
  // span is the DDF_ENDSTRUCT tested next.
  EXPECT_EQ(tl->span, 6);
  EXPECT_EQ(tl[6].type, DDF_ENDSTRUCT);
  EXPECT_EQ(tl[6].name, -1);
  EXPECT_EQ(tl[7].type, DDF_ENDENT);
  const DDF_FIELD *dir = fieldNamed(d, 0x30000, "dir");
  ASSERT_NE(dir, nullptr);
  // A scalar is stored as an array of one dimension with the constant extent 1, so element counts
  // need no special case for it.
  EXPECT_EQ(dir->ndims, 1);
  EXPECT_EQ(dir->dims[0].a, 1);
  EXPECT_EQ(dir->dims[0].b, 0);
  EXPECT_EQ(dir->dims[0].op, DDF_OP_VALUE);
  EXPECT_EQ(dir->gap, 0);
  EXPECT_STREQ(d->fld_descs[dir->desc], "Direction");
  for (int i = 0; i < 3; i++) EXPECT_EQ(d->ent_info[i], 0);
  ddf_Release(d);
}

/* Walks a type with mode 0 and returns the offset of every scalar or
** in-record field from the record start, by name. */
std::map<std::string, long> *offsets;
// The visitor gets no argument for a caller's own data, so a test has to set both offsets and
// rec_base before it starts the walk.
char *rec_base;
// Drops end calls and null addresses, the latter being arrays without storage. Entries are keyed
// by field name, so a field visited more than once keeps the offset of its last visit.
MSG_ID offsetVisitor(void *, int, int type, void *addr, const DDF_FIELD *f) {
  if (addr && type != DDF_ENDENT && type != DDF_ENDSTRUCT && type != DDF_ENDUNION)
    (*offsets)[ddf_FieldName(f)] = (char *)addr - rec_base;
  return 0;
}

TEST(DdfDefine, NestedLayoutIsTheCompilers) {
  const DDF *d = define("demo", demo_rows, (int)std::size(demo_rows));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ent_sizes[ddf_TypeIndex(d, PART_DTF)], sizeof(Part));
  // As a type of its own the point has a header in front of its two doubles, 32 bytes in all;
  // inside Part it takes 16.
  EXPECT_EQ(d->ent_sizes[ddf_TypeIndex(d, POINT_DTF)], 16 + sizeof(Point));
  EXPECT_EQ(d->ent_sizes[ddf_TypeIndex(d, BAG_DTF)], sizeof(Bag));
  EXPECT_EQ(d->ent_sizes[ddf_TypeIndex(d, GRID_DTF)], sizeof(Grid));
  EXPECT_EQ(fieldNamed(d, PART_DTF, "items")->value, (int16_t)sizeof(Item));
  // Offset of the members from the start of the union field, past the selector: 8, because of the
  // double.
  EXPECT_EQ(fieldNamed(d, PART_DTF, "u")->member_offset, (int16_t)offsetof(Part, u.i) - (int16_t)offsetof(Part, u));
  // For a sub-entity the span is a size in bytes, 16 here, and not a number of descriptors as it
  // is for a structure.
  EXPECT_EQ(fieldNamed(d, PART_DTF, "pos")->span, (int16_t)sizeof(Point));
  /* ptr fields mark the type. */
  EXPECT_EQ(d->ent_info[ddf_TypeIndex(d, PART_DTF)], DDF_ENT_HAS_PTRS);
  EXPECT_EQ(d->ent_info[ddf_TypeIndex(d, POINT_DTF)], 0);

  // The zeroes decide what is visited: n is 0 and the pointers are null, so vals and items leave
  // no entry in the map, and selector 0 picks u.i, which is why u.d is not in the list. The
  // alignment is needed because doubles are laid over a char buffer.
  alignas(8) char rec[sizeof(Part)] = {};
  std::map<std::string, long> got;
  offsets = &got;
  rec_base = rec;
  ASSERT_EQ(ddf_VisitType(0, d, ddf_TypeIndex(d, PART_DTF), rec, offsetVisitor), 0);
  std::map<std::string, long> want = {
      {"id", offsetof(Part, id)},       {"kind", offsetof(Part, kind)},
      {"n", offsetof(Part, n)},         {"grid", offsetof(Part, grid)},
      {"code", offsetof(Part, code)},   {"u", offsetof(Part, u)},
      {"u.i", offsetof(Part, u.i)},     {"pos", offsetof(Part, pos)},
      {"x", offsetof(Part, pos.x)},     {"y", offsetof(Part, pos.y)},
      {"label", offsetof(Part, label)},
  };
  EXPECT_EQ(got, want);
  ddf_Release(d);
}

// Count and let fields are numbered -1, -2, -3 in source order (n, n2, items.m), and an extent
// that names one carries the same negative number. A positive operand is a plain constant, as the
// 2 in the let shows.
TEST(DdfDefine, CountsAndLetsGetVariables) {
  const DDF *d = define("demo", demo_rows, (int)std::size(demo_rows));
  const DDF_FIELD *n = fieldNamed(d, PART_DTF, "n");
  const DDF_FIELD *n2 = fieldNamed(d, PART_DTF, "n2");
  const DDF_FIELD *vals = fieldNamed(d, PART_DTF, "vals");
  const DDF_FIELD *m = fieldNamed(d, PART_DTF, "items.m");
  const DDF_FIELD *w = fieldNamed(d, PART_DTF, "items.w");
  EXPECT_EQ(n->dims[0].a, -1);
  EXPECT_EQ(n2->dims[0].a, -2);
  EXPECT_EQ(m->dims[0].a, -3);
  EXPECT_EQ(vals->dims[0].a, -1);
  EXPECT_EQ(vals->flags_b, DDF_FB_ARRAY | DDF_FB_BLOCK);
  EXPECT_EQ(w->dims[0].a, -3);
  // A let field uses member_offset as the index of its first operation in the opcode table; the
  // sequence runs from there to DDF_OP_END.
  const DDF_LETOP *op = &d->opcodes[n2->member_offset];
  EXPECT_EQ(op[0].op, DDF_OP_MUL);
  EXPECT_EQ(op[0].a, -1);
  EXPECT_EQ(op[0].b, 2);
  EXPECT_EQ(op[0].dest, -2);
  EXPECT_EQ(op[1].op, DDF_OP_END);
  EXPECT_EQ(fieldNamed(d, GRID_DTF, "mesh")->flags_b, DDF_FB_ARRAY);  /* array block */
  EXPECT_EQ(fieldNamed(d, BAG_DTF, "nums")->flags_b, 0x85);
  // The extents 2 and 3 are constants, so the elements lie in the record itself and the block bit
  // is absent.
  EXPECT_EQ(fieldNamed(d, PART_DTF, "grid")->flags_b, DDF_FB_ARRAY | DDF_FB_INLINE);
  ddf_Release(d);
}

// One table that must be refused, with the reason printed when it isn't.
struct BadCase {
  const char *why;
  std::vector<DDF_SRC> rows;
};

// Each table has a single fault among otherwise valid rows, so a refusal can be put down to that
// fault. The "count after its array" case shows that names are resolved in row order.
TEST(DdfDefine, FaultyTablesAreRefused) {
  const BadCase cases[] = {
      {"non-zero float default",
       {ddf_Type(1, "t"), ddf_Field(DDF_DOUBLE, "x", "", 3)}},
      {"unknown count",
       {ddf_Type(1, "t"), ddf_Block(DDF_INT, "a", "", ddf_Dim("nope"))}},
      {"count after its array",
       {ddf_Type(1, "t"), ddf_Block(DDF_INT, "a", "", ddf_Dim("n")), ddf_Field(DDF_COUNT, "n")}},
      {"variable extent in the record",
       {ddf_Type(1, "t"), ddf_Field(DDF_COUNT, "n"), ddf_Array(DDF_INT, "a", "", ddf_Dim("n"))}},
      {"type id twice", {ddf_Type(1, "t"), ddf_Type(1, "u")}},
      {"structure not closed", {ddf_Type(1, "t"), ddf_Struct("s"), ddf_Field(DDF_INT, "i")}},
      {"end without structure", {ddf_Type(1, "t"), ddf_End()}},
      {"field before a type", {ddf_Field(DDF_INT, "i"), ddf_Type(1, "t")}},
      {"same name twice", {ddf_Type(1, "t"), ddf_Field(DDF_INT, "i"), ddf_Field(DDF_INT, "i")}},
      {"missing sub-entity", {ddf_Type(1, "t"), ddf_Subent("s", 7)}},
      {"sub-entity cycle", {ddf_Type(1, "t"), ddf_Subent("s", 2), ddf_Type(2, "u"), ddf_Subent("s", 1)}},
      {"fstring without length", {ddf_Type(1, "t"), ddf_Field(DDF_FSTRING, "s")}},
      {"zero extent", {ddf_Type(1, "t"), ddf_Array(DDF_INT, "a", "", ddf_Dim(0))}},
      {"the no-type id", {ddf_Type(DTF_NONE, "t")}},
  };
  for (const BadCase &c : cases) {
    // Starts as a non-null junk pointer, so the null found afterwards proves that a refused
    // definition clears the output.
    const DDF *d = (const DDF *)1;
    EXPECT_EQ(ddf_Define("bad", 1, 0, c.rows.data(), (int)c.rows.size(), &d), DDF_INVALID_ARG)
        << c.why;
    EXPECT_EQ(d, nullptr) << c.why;
  }
}

/* A record with a nested struct, listed flat: natural alignment alone would
** put colour at 36; the placement puts it where the compiler does. */
struct Eh {
  // Nine bytes of data padded to 16 for the double. Listing the members flat loses these 7 bytes
  // of tail padding.
  double elevation;
  char inblock;
};
// With hdr to 16 and handle to 21, eh starts at 24, inblock is at 32 and eh ends at 40. That is
// where colour goes, pairs follow at 48, and the whole record is 80 bytes.
struct Ent {
  int32_t hdr[4];
  char handle[5];
  Eh eh;
  int32_t colour;
  Eh pairs[2];
};
// The rows list a and b alone, which need 8 bytes with padding; the declared size of 16 has to
// carry the stride over spare.
struct Link {
  int32_t a;
  char b;
  char spare[11];
};

// Offsets given with ddf_At count from the start of the record, header included, for top-level
// fields, and from the start of the element inside a structure. That is why inblock appears once
// with its offset in Ent and once with its offset in Eh.
TEST(DdfDefine, PlacedFieldsAndDeclaredSizes) {
  const DDF_SRC rows[] = {
      ddf_Sized(ddf_Type(1, "ent"), sizeof(Ent)),
      ddf_String("handle", 5),
      ddf_At(offsetof(Ent, eh.elevation), ddf_Field(DDF_DOUBLE, "elevation")),
      ddf_At(offsetof(Ent, eh.inblock), ddf_Field(DDF_CHAR, "inblock")),
      ddf_At(offsetof(Ent, colour), ddf_Field(DDF_INT, "colour")),
      ddf_At(offsetof(Ent, pairs), ddf_Struct("pairs", "", ddf_Dim(2))),
        ddf_Field(DDF_DOUBLE, "elevation"),
        ddf_At(offsetof(Eh, inblock), ddf_Field(DDF_CHAR, "inblock")),
      ddf_End(),
      ddf_Type(2, "links"),
      ddf_Field(DDF_COUNT, "n"),
      ddf_Sized(ddf_StructBlock("links", "", ddf_Dim("n")), sizeof(Link)),
        ddf_Field(DDF_INT, "a"),
        ddf_Field(DDF_CHAR, "b"),
      ddf_End(),
  };
  const DDF *d = define("placed", rows, (int)std::size(rows));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ent_sizes[0], sizeof(Ent));
  // The declared size of 16 wins over the 8 bytes that the members add up to.
  EXPECT_EQ(fieldNamed(d, 2, "links")->value, (int16_t)sizeof(Link));
  EXPECT_EQ(fieldNamed(d, 1, "pairs")->value, (int16_t)sizeof(Eh));

  alignas(8) char rec[sizeof(Ent)] = {};
  std::map<std::string, long> got;
  offsets = &got;
  rec_base = rec;
  ASSERT_EQ(ddf_VisitType(0, d, 0, rec, offsetVisitor), 0);
  std::map<std::string, long> want = {
      {"handle", offsetof(Ent, handle)},          {"elevation", offsetof(Ent, eh.elevation)},
      {"inblock", offsetof(Ent, eh.inblock)},     {"colour", offsetof(Ent, colour)},
      {"pairs", offsetof(Ent, pairs[1])},         {"pairs.elevation", offsetof(Ent, pairs[1])},
      {"pairs.inblock", offsetof(Ent, pairs[1].inblock)},
  };
  EXPECT_EQ(got, want);  /* the last element's visits stay in the map */
  ddf_Release(d);

  // The numbers follow from the 16-byte header: a fills 16 to 19, so 17 overlaps it; a record with
  // one double needs 24 bytes, not 20; and an element holding a double can't fit in 4.
  const BadCase bad[] = {
      {"placed over the previous field",
       {ddf_Type(1, "t"), ddf_Field(DDF_INT, "a"), ddf_At(17, ddf_Field(DDF_INT, "b"))}},
      {"record smaller than its fields",
       {ddf_Sized(ddf_Type(1, "t"), 20), ddf_Field(DDF_DOUBLE, "a")}},
      {"element smaller than its members",
       {ddf_Type(1, "t"), ddf_Sized(ddf_Struct("s"), 4), ddf_Field(DDF_DOUBLE, "a"), ddf_End()}},
      {"placed union member",
       {ddf_Type(1, "t"), ddf_Union("u"), ddf_At(8, ddf_Field(DDF_INT, "a")), ddf_End()}},
  };
  for (const BadCase &c : bad) {
    const DDF *x = nullptr;
    EXPECT_EQ(ddf_Define("bad", 1, 0, c.rows.data(), (int)c.rows.size(), &x), DDF_INVALID_ARG)
        << c.why;
  }
}

// The array must be in ascending signed order. 0x80000000 is the smallest signed key, so it has to
// miss below -7; an unsigned compare would place it above 0x7FFFFFFF.
TEST(DdfDefine, BinarySearch) {
  const int32_t a[] = {-7, 0, 3, 0x10000, 0x7FFFFFFF};
  struct {
    int32_t key;
    int want;
  } cases[] = {{-7, 0}, {0, 1}, {3, 2}, {0x10000, 3}, {0x7FFFFFFF, 4}, {1, -1}, {-8, -1},
               {(int32_t)0x80000000, -1}};
  for (auto &c : cases) EXPECT_EQ(ddf_BinarySearch(a, 5, c.key), c.want) << c.key;
  // With a length of 0 even a key that is in the array is not found.
  EXPECT_EQ(ddf_BinarySearch(a, 0, 3), -1);
}

TEST(DdfDefine, TypeIndexCacheAndMisses) {
  const DDF *d = define("demo", demo_rows, (int)std::size(demo_rows));
  ddf_SetCurrent(nullptr);  /* resets the cache */
  // The counter is global and other tests raise it too, so only its difference from this value is
  // compared.
  int before = ddf__searches;
  EXPECT_EQ(ddf_TypeIndex(d, GRID_DTF), 3);
  EXPECT_EQ(ddf_TypeIndex(d, GRID_DTF), 3);
  EXPECT_EQ(ddf__searches, before + 1);  /* asked twice, searched once */
  /* The no-type id is never an index and leaves the cache alone. */
  EXPECT_EQ(ddf_TypeIndex(d, DTF_NONE), -1);
  // Still answered from the cache: the lookup of the no-type id in between has not displaced the
  // grid entry.
  EXPECT_EQ(ddf_TypeIndex(d, GRID_DTF), 3);
  EXPECT_EQ(ddf__searches, before + 1);
  /* A missing type gives -1, and nothing indexes with it. */
  EXPECT_EQ(ddf_TypeIndex(d, 0x50000), -1);
  EXPECT_EQ(ddf_FirstField(d, -1), nullptr);
  EXPECT_EQ(ddf_VisitType(0, d, -1, nullptr, offsetVisitor), DDF_INVALID_ARG);
  // ddf_DumpEntityFields takes a type id but no definition, so it works on the current one. A type
  // that is not there is no error and gives status 0.
  ddf_SetCurrent(d);
  EXPECT_EQ(ddf_DumpEntityFields(0, 0x50000), 0);
  // Taken off as the current definition before the release, so that no pointer to it stays behind.
  ddf_SetCurrent(nullptr);
  ddf_Release(d);
}

}  // namespace
