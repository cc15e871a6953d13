/*
** mda_dbg_fixture.h -- a definition with a field of every kind the debug
** commands print and edit, and a fixture that runs a command with its
** dump stream (and the editor's answers) in memory.
**
** EVERY {short s; int i; long l; float f; double d; char c; fstring
** name[8]; vstring text; ptr link; ptr pair[2]; count n; double vals[n]
** in a block; double grid[2][3] in an array block}.
*/
#ifndef ZV_TOOLKIT_MDA_TESTS_MDA_DBG_FIXTURE_H
#define ZV_TOOLKIT_MDA_TESTS_MDA_DBG_FIXTURE_H

#include <functional>
#include <string>

#include "mda_fixture.h"

#define T_EVERY DTF_MAKE(30, 0)

struct EveryRec {
  MDA_ENTITY_HEADER h;
  int16_t s;
  int32_t i;
  int32_t l;
  float f;
  double d;
  char c;
  char name[8];
  char *text;
  MDA_PTR link;
  MDA_PTR pair[2];
  int32_t n;
  double *vals;
  double **grid;
};

/* What MakeEvery puts into a new entity. */
struct EveryInit {
  int16_t s;
  int32_t i;
  const char *name;
  const char *text;       /* null: none */
  MDA_PTR link;
  MDA_PTR pair1;
  int32_t n;              /* vals[k] = k + 0.5 */
  bool grid;              /* grid[a][b] = 10a + b */
};

class DbgTest : public MdaTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  /* A model of the EVERY definition. */
  int EveryModel(int flags = 0, bool back_pointers = true);
  /* A new EVERY entity, stored and unlocked; its parents recorded. */
  MDA_PTR MakeEvery(int model, const EveryInit &init);
  /* What run printed on the dump stream. */
  static std::string Dump(const std::function<void()> &run);
  /* Runs the editor with answers as its standard input; what it printed. */
  static std::string Edit(MDA_PTR ptr, const std::string &answers, MSG_ID *status);
  /* Locks, reads and unlocks an entity (read lock). */
  static EveryRec Read(MDA_PTR ptr, std::string *text = nullptr);
};

const DDF *every_Ddf(void);

#endif
