/*
** mda_dbg_fixture.cpp -- the debug commands' test definition and fixture.
*/
#include "mda_dbg_fixture.h"

#include <cstdio>
#include <cstring>

#include "toolkit/ddf/ddf.h"

namespace {
// The rows follow the members of EveryRec after its header, in the same order, so a change here
// needs the same change there. The extent of vals is named by the field n, while grid has the
// fixed extents 2 and 3.
const DDF_SRC every_rows[] = {
    ddf_Type(T_EVERY, "every"),
    ddf_Field(DDF_SHORT, "s"),
    ddf_Field(DDF_INT, "i"),
    ddf_Field(DDF_LONG, "l"),
    ddf_Field(DDF_FLOAT, "f"),
    ddf_Field(DDF_DOUBLE, "d"),
    ddf_Field(DDF_CHAR, "c"),
    ddf_String("name", 8),
    ddf_Field(DDF_VSTRING, "text"),
    ddf_Field(DDF_PTR, "link"),
    ddf_Array(DDF_PTR, "pair", "", ddf_Dim(2)),
    ddf_Field(DDF_COUNT, "n"),
    ddf_Block(DDF_DOUBLE, "vals", "", ddf_Dim("n")),
    ddf_Block(DDF_DOUBLE, "grid", "", ddf_Dim(2), ddf_Dim(3)),
};
// Null until the first SetUp defines it; later tests reuse the same definition.
const DDF *every = nullptr;
}  // namespace

const DDF *every_Ddf(void) { return every; }

void DbgTest::SetUp() {
  MdaTest::SetUp();
  if (!every) {
    ASSERT_EQ(ddf_Define("every", 1, 0, every_rows, (int)std::size(every_rows), &every), 0);
  }
  // Compares the total size, so two swapped members of equal size would still pass.
  ASSERT_EQ(every->ent_sizes[0], sizeof(EveryRec));
}

void DbgTest::TearDown() {
  mda__editInput = nullptr;
  mda_SetDumpStream(nullptr);
  MdaTest::TearDown();
}

int DbgTest::EveryModel(int flags, bool back_pointers) {
  return NewModelOf(every, flags | MDA_CREATE_KEEP_CURRENT, back_pointers);
}

// Pointers go through mda_SetPtrField so that the parents are recorded. With s = -5 and i = 7 the
// record gets c = 5, l = 70 and d = 7/3; pair[0] is not set here.
MDA_PTR DbgTest::MakeEvery(int model, const EveryInit &in) {
  void *r;
  MDA_PTR p = MDA_NULL_PTR;
  EXPECT_EQ(mda_CreateEntity(0, model, T_EVERY, &r, &p), 0);
  EveryRec *e = (EveryRec *)r;
  e->s = in.s;
  e->i = in.i;
  e->l = in.i * 10;
  e->f = 0.5f;
  e->d = in.i / 3.0;
  e->c = (char)-in.s;
  // Copies at most 7 characters and leaves the eighth byte as creation made it.
  strncpy(e->name, in.name, sizeof e->name - 1);
  if (in.text) {
    EXPECT_EQ(mda_StrDup(0, e, in.text, &e->text), 0);
  }
  EXPECT_EQ(mda_SetPtrField(p, in.link, &e->link), 0);
  EXPECT_EQ(mda_SetPtrField(p, in.pair1, &e->pair[1]), 0);
  e->n = in.n;
  if (in.n) {
    EXPECT_EQ(mda_AllocMemory(0, e, (uint32_t)(in.n * sizeof(double)), &e->vals), 0);
    for (int k = 0; k < in.n; k++) e->vals[k] = k + 0.5;
  }
  if (in.grid) {
    EXPECT_EQ(mda_AllocArray(0, e, sizeof(double), &e->grid, 2, 2, 3), 0);
    for (int a = 0; a < 2; a++)
      for (int b = 0; b < 3; b++) e->grid[a][b] = 10 * a + b;
  }
  EXPECT_EQ(mda_UnlockEntity(0, p), 0);
  return p;
}

std::string DbgTest::Dump(const std::function<void()> &run) {
  FILE *f = tmpfile();
  EXPECT_NE(f, nullptr);
  FILE *old = mda_SetDumpStream(f);
  run();
  // The former stream is put back before the temporary file is read and closed.
  mda_SetDumpStream(old);
  std::string out;
  rewind(f);
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  fclose(f);
  return out;
}

std::string DbgTest::Edit(MDA_PTR ptr, const std::string &answers, MSG_ID *status) {
  FILE *in = tmpfile();
  EXPECT_NE(in, nullptr);
  fwrite(answers.data(), 1, answers.size(), in);
  rewind(in);
  mda__editInput = in;
  std::string out = Dump([&] { *status = mda_dbgEditEntity(0, ptr); });
  mda__editInput = nullptr;
  fclose(in);
  return out;
}

// Copies the text out while the lock holds, then nulls the copy's block pointers, since those
// blocks belong to the entity. A failed lock gives an all-zero record.
EveryRec DbgTest::Read(MDA_PTR ptr, std::string *text) {
  void *r;
  EveryRec copy{};
  EXPECT_EQ(mda_LockEntity(0, ptr, &r), 0);
  if (!r) return copy;
  copy = *(EveryRec *)r;
  if (text) *text = copy.text ? copy.text : "(null)";
  copy.text = nullptr;
  copy.vals = nullptr;
  copy.grid = nullptr;
  EXPECT_EQ(mda_UnlockEntity(0, ptr), 0);
  return copy;
}
