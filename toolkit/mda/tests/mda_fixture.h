/*
** mda_fixture.h -- a small data definition and a fixture for the entity
** database tests.
**
** Types: NODE {int value; ptr kids[4]} (has pointer fields), BLOB {data
** block address; array address} (chains and arrays hang on it), PLAIN
** {int a; double b}, GRID {a 3 x 4 array of doubles in a block}.
*/
#ifndef ZV_TOOLKIT_MDA_TESTS_MDA_FIXTURE_H
#define ZV_TOOLKIT_MDA_TESTS_MDA_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_int.h"

#define T_NODE DTF_MAKE(1, 0)
#define T_BLOB DTF_MAKE(2, 0)
#define T_PLAIN DTF_MAKE(3, 0)
#define T_GRID DTF_MAKE(4, 0)

struct NodeRec {
  MDA_ENTITY_HEADER h;
  int32_t value;
  MDA_PTR kids[4];
};

struct BlobRec {
  MDA_ENTITY_HEADER h;
  uint8_t *data;      /* first block of a chain of plain blocks */
  double **grid;      /* an array block */
};

struct PlainRec {
  MDA_ENTITY_HEADER h;
  int32_t a;
  int32_t pad;
  double b;
};

struct GridRec {
  MDA_ENTITY_HEADER h;
  double **net;       /* 3 x 4, storage made by the field walk */
};

const DDF *test_Ddf(void);

/* NewModel's flag for a model with a block file whose records are held in
** memory (a budget of MdaTest::kHeldBudget); without it the budget is 0 and
** every stored record goes to the block file. */
#define T_HELD 0x40000000

/* Initialises the module; deletes every model it created at the end. */
class MdaTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  int NewModel(int flags = 0, bool back_pointers = false);
  static const size_t kHeldBudget = (size_t)64 << 20;
  /* A model of another definition. */
  int NewModelOf(const DDF *ddf, int flags = 0, bool back_pointers = false);
  /* A scratch folder of this test (removed at the end); its path. */
  std::string ScratchDir(const char *name);

 private:
  std::string scratch_;
};

#endif
