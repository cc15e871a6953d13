/*
** test_ddf_dump.cpp -- descriptor dumps and the field printer against
** their expected texts.
*/
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "ddf_fixtures.h"
#include "toolkit/ddf/ddf_int.h"
#include "toolkit/msg/msg.h"

namespace {

// Compares the whole text, so a change of wording, spacing or order in the dump shows up here. The
// type id prints as its upper and lower 16 bits, 0x20000 as (2:0).
TEST(DdfDump, EntityDumpText) {
  const DDF *d = nullptr;
  ASSERT_EQ(ddf_Define("trans", 1, 0, trans_rows, (int)std::size(trans_rows), &d), 0);
  ddf_SetCurrent(d);
  testing::internal::CaptureStdout();
  // Without addresses the text is the same on every run and can be compared literally.
  ddf_DumpEntityFields(DDF_DUMP_NOADDR, 0x20000);
  ddf_DumpField(DDF_DUMP_NOADDR, ddf_FirstField(d, 0));
  // A null field and the no-type id print nothing: the expected text ends with the trans_list dump
  // before them.
  ddf_DumpField(0, nullptr);
  ddf_DumpEntityFields(0, DTF_NONE);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "Entity (2:0) config_file \"Configuration file\", 24 bytes, 2 descriptors\n"
            "vstring config_file_name \"Name of the configuration file\"\n"
            "  flags A: -; flags B: -\n"
            "  ordinal 0, dimensions 1, gap 0\n"
            "  default: 0\n"
            "endent  \"\"\n"
            "  flags A: -; flags B: -\n"
            "  ordinal 1, dimensions 0, gap 0\n"
            "  end: 0\n"
            "struct trans_list \"List of translations\"\n"
            "  flags A: -; flags B: array block varsize\n"
            "  ordinal 0, dimensions 1, gap 0\n"
            "  element size: 40\n"
            "  span: 6\n");
  /* With its address. */
  testing::internal::CaptureStdout();
  // Flags of 0 add the address to the first line, so the expected line is built at run time and
  // only that much of the output is compared.
  ddf_DumpField(0, ddf_FirstField(d, 1));
  out = testing::internal::GetCapturedStdout();
  char want[200];
  snprintf(want, sizeof want, "vstring config_file_name \"Name of the configuration file\" @%p\n",
           (const void *)ddf_FirstField(d, 1));
  EXPECT_EQ(out.substr(0, strlen(want)), want);
  ddf_SetCurrent(nullptr);
  ddf_Release(d);
}

TEST(DdfDump, PrintFieldText) {
  static const DDF_SRC rows[] = {
      ddf_Type(1, "sample"),
      ddf_Array(DDF_INT, "m", "", ddf_Dim(2), ddf_Dim(2)),
      ddf_Array(DDF_FSTRING, "tags", "", ddf_Dim(2), ddf_Dim(4)),
      ddf_Field(DDF_VSTRING, "s"),
      ddf_Field(DDF_VSTRING, "none"),
      ddf_Field(DDF_PTR, "p"),
      ddf_Field(DDF_DOUBLE, "x"),
      ddf_Field(DDF_LONG, "l"),
      ddf_Field(DDF_SHORT, "h"),
  };
  // Must follow the rows member by member; the size is compared with the definition's before the
  // walk reads the record through its offsets. The first tag fills its four characters without a
  // terminator, so the printer has to stop at the declared length, while the second stops at its
  // null.
  struct Sample {
    int32_t hdr[4];
    int32_t m[2][2];
    char tags[2][4];
    const char *s, *none;
    MDA_PTR p;
    double x;
    int32_t l;
    int16_t h;
  } r = {{1, 0, 0, 0}, {{1, 2}, {3, 4}}, {{'a', 'b', 'c', 'd'}, {'e', 0, 0, 0}}, "text",
         nullptr, 0, 0.25, -9, 12};
  const DDF *d = nullptr;
  ASSERT_EQ(ddf_Define("sample", 1, 0, rows, (int)std::size(rows), &d), 0);
  ASSERT_EQ(d->ent_sizes[0], sizeof(Sample));
  // Array elements print one to a line with the last index running fastest. A fixed string's last
  // extent is its length, so tags gives two strings and not eight characters. A null string and a
  // null set pointer have texts of their own, and a long gets an L.
  EXPECT_EQ(printed(d, 0, &r),
            "m[0][0] = 1\n"
            "m[0][1] = 2\n"
            "m[1][0] = 3\n"
            "m[1][1] = 4\n"
            "tags[0] = \"abcd\"\n"
            "tags[1] = \"e\"\n"
            "s = \"text\"\n"
            "none = (null)\n"
            "p = NULL\n"
            "x = 0.25\n"
            "l = -9L\n"
            "h = 12\n");
  ddf_Release(d);
}

}  // namespace
