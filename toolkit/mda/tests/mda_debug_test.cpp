/*
** mda_debug_test.cpp -- the debug commands that print, check and save:
** what they print of a small model, the faults they find in a damaged one,
** the files they write read back, and the locks they give back.
*/
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mda_dbg_fixture.h"
#include "toolkit/msg/msg.h"

namespace {

bool Has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// Gives the "model:number" form the commands print; 0x08000003 becomes "1:3", since the model sits
// above bit 26.
std::string Ptr(MDA_PTR p) {
  return std::to_string(MDA_PTR_MODEL(p)) + ":" + std::to_string(MDA_PTR_NUMBER(p));
}

std::string Hex(MDA_PTR p) {
  char t[16];
  snprintf(t, sizeof t, "0x%08x", p);
  return t;
}

// Tests compare this count before and after a command to see that it gave back the locks it took.
int Locks(int model) { return mda_dbgCountLocked(0, model); }

/* Three entities: a and b point at c; one deleted entity leaves a free
** slot between them. */
struct Small {
  int model;
  // gone keeps the pointer of the deleted entity, so tests can ask for a slot that is free.
  MDA_PTR a, b, c, gone;
};

class DebugTest : public DbgTest {
 protected:
  // c is made first because a and b need its pointer: a reaches it through link, b through
  // pair[1]. gone is deleted last, after a and b have taken their own numbers, as a free number
  // would be handed out again.
  Small MakeSmall(int flags = 0) {
    Small s{};
    s.model = EveryModel(flags);
    s.c = MakeEvery(s.model, {3, 30, "leaf", nullptr, 0, 0, 0, false});
    s.gone = MakeEvery(s.model, {9, 90, "gone", nullptr, 0, 0, 0, false});
    s.a = MakeEvery(s.model, {-5, 7, "alpha", "hello \"you\"", s.c, 0, 3, true});
    s.b = MakeEvery(s.model, {2, 20, "beta", "", 0, s.c, 1, false});
    EXPECT_EQ(mda_DeleteEntity(0, s.gone), 0);
    return s;
  }
};

// Checks the full print of a small model against the values MakeSmall stored, then the answer for
// entities that do not exist. The lock count must be the same after printing as before.
TEST_F(DebugTest, PrintModelShowsEveryEntityFieldAndParent) {
  Small s = MakeSmall();
  int locks = Locks(s.model);
  MSG_ID st = -1;
  std::string out = Dump([&] { st = mda_dbgPrintModel(0, s.model); });
  EXPECT_EQ(st, 0);
  for (MDA_PTR p : {s.a, s.b, s.c})
    EXPECT_TRUE(Has(out, "Entity " + Ptr(p) + " (" + Hex(p) + "), owner " + Ptr(p) + "\n")) << Ptr(p);
  EXPECT_FALSE(Has(out, "Entity " + Ptr(s.gone)));
  EXPECT_TRUE(Has(out, "Type 30:0 every, " + std::to_string(sizeof(EveryRec)) + " bytes\n"));
  // The values come from MakeEvery: a has i = 7, so l is 70; s = -5, so c is 5; vals[2] is 2 + 0.5
  // and grid[1][2] is 10 * 1 + 2. Quotes inside a text are printed without escapes. The last two
  // rows belong to c and b.
  const char *fields[] = {"s = -5\n", "i = 7\n", "l = 70L\n", "f = 0.5\n", "c = 5\n",
                          "name = \"alpha\"\n", "text = \"hello \"you\"\"\n",
                          "pair[0] = NULL\n", "vals[2] = 2.5\n", "grid[1][2] = 12\n",
                          "name = \"leaf\"\n", "text = \"\"\n"};
  for (const char *f : fields) EXPECT_TRUE(Has(out, f)) << f;
  EXPECT_TRUE(Has(out, "link = " + Ptr(s.c) + "\n"));
  EXPECT_TRUE(Has(out, "pair[1] = " + Ptr(s.c) + "\n"));
  EXPECT_TRUE(Has(out, "Parents: " + Ptr(s.a) + " " + Ptr(s.b) + "\n"));
  EXPECT_TRUE(Has(out, "Parents: none\n"));
  EXPECT_EQ(Locks(s.model), locks);

  // A deleted entity and a number that was not handed out are both reported in the output, while
  // the status stays 0.
  out = Dump([&] { EXPECT_EQ(mda_dbgPrintEntity(0, s.gone), 0); });
  EXPECT_EQ(out, "No entity " + Ptr(s.gone) + " (" + Hex(s.gone) + ").\n");
  out = Dump([&] { EXPECT_EQ(mda_dbgPrintEntity(0, MDA_MAKE_PTR(s.model, 4000)), 0); });
  EXPECT_TRUE(Has(out, "No entity"));
}

TEST_F(DebugTest, LayoutNamesEveryFieldWithItsAddresses) {
  Small s = MakeSmall();
  std::string out = Dump([&] { EXPECT_EQ(mda_dbgPrintLayout(0, s.a), 0); });
  std::istringstream lines(out);
  std::vector<std::string> rows;
  for (std::string l; std::getline(lines, l);) rows.push_back(l);
  /* Twelve fields and the end of the type. */
  ASSERT_EQ(rows.size(), 14u) << out;
  const char *names[] = {"s", "i", "l", "f", "d", "c", "name", "text", "link", "pair", "n",
                         "vals", "grid"};
  // The 13 field rows are numbered from 1 and start with number, count, type keyword and name. Row
  // 14, rows[13], closes the type and is checked apart below.
  for (int k = 0; k < 13; k++) {
    std::istringstream row(rows[k]);
    int n, count;
    std::string kw, name;
    row >> n >> count >> kw >> name;
    EXPECT_EQ(n, k + 1);
    EXPECT_EQ(name, names[k]) << rows[k];
  }
  EXPECT_TRUE(Has(rows[9], " 2 ptr"));
  EXPECT_TRUE(Has(rows[11], " 3 double"));
  EXPECT_TRUE(Has(rows[13], "endent    -")) << rows[13];
  EXPECT_EQ(Locks(s.model), 0);
}

// Brings slots into different states (free, reserved, cached, locked, newly created, held in
// memory) and checks how the slot, lock and cache commands show each. The steps build on each
// other: the free slot must be printed before its number is reserved.
TEST_F(DebugTest, SlotsLocksAndCacheShowTheirState) {
  Small s = MakeSmall();
  void *r;
  /* a stays locked; b is read and so cached. */
  ASSERT_EQ(mda_LockEntity(0, s.a, &r), 0);
  ASSERT_EQ(mda_LockEntity(0, s.b, &r), 0);
  ASSERT_EQ(mda_UnlockEntity(0, s.b), 0);
  std::string out = Dump([&] { mda_dbgPrintSlot(0, s.gone); });
  EXPECT_TRUE(Has(out, "stored none, flags free, ")) << out;
  /* The free number is the next one handed out. */
  MDA_PTR reserved;
  // Reserving takes the number gone had, so the entity created next must get a different one, and
  // the two states can be shown side by side.
  ASSERT_EQ(mda_ReservePointer(0, s.model, &reserved), 0);
  ASSERT_EQ(reserved, s.gone);
  MDA_PTR fresh;
  ASSERT_EQ(mda_CreateEntity(0, s.model, T_EVERY, &r, &fresh), 0);
  // The two locks are the one on a and the one that creating fresh left on it. Unlocking b gave
  // its lock back, and a reserved number has none.
  int locks = Locks(s.model);
  EXPECT_EQ(locks, 2);

  // The text after "flags" is matched up to the comma for the first three, so an extra flag after
  // the expected ones would fail. For fresh just the run of three flags is looked for.
  struct Case {
    MDA_PTR ptr;
    const char *flags;
  } cases[] = {{s.a, "flags cached locked, "}, {s.b, "flags cached, "}, {reserved, "flags reserved, "}, {fresh, "locked modified created"}};
  for (const Case &c : cases) {
    std::string out = Dump([&] { EXPECT_EQ(mda_dbgPrintSlot(0, c.ptr), 0); });
    EXPECT_TRUE(Has(out, "Slot " + Ptr(c.ptr) + " (" + Hex(c.ptr) + "): type ")) << out;
    EXPECT_TRUE(Has(out, c.flags)) << out;
  }
  // c was unlocked when it was made, so its slot must show a place in the file and no locks.
  out = Dump([&] { mda_dbgPrintSlot(0, s.c); });
  EXPECT_TRUE(Has(out, "stored at offset ")) << out;
  EXPECT_TRUE(Has(out, "locks 0\n")) << out;
  /* A record whose stored form is held in memory says so. */
  mda_SetRecordMemory((size_t)1 << 20);
  MDA_PTR held;
  ASSERT_EQ(mda_CreateEntity(MDA_CREATE_NOCACHE | MDA_CREATE_STORE, s.model, T_EVERY, &r, &held), 0);
  out = Dump([&] { mda_dbgPrintSlot(0, held); });
  EXPECT_TRUE(Has(out, "stored held in memory at ")) << out;
  EXPECT_TRUE(Has(out, " held, cache index")) << out;
  mda_SetRecordMemory(0);

  // b was read and unlocked, so it must be missing here although it is still in the cache.
  out = Dump([&] { EXPECT_EQ(mda_dbgPrintLocked(0, s.model), 0); });
  EXPECT_TRUE(Has(out, "Slot " + Ptr(s.a) + " ") && Has(out, "Slot " + Ptr(fresh) + " ")) << out;
  EXPECT_FALSE(Has(out, "Slot " + Ptr(s.b) + " "));
  EXPECT_TRUE(Has(out, "locks 1\n"));

  out = Dump([&] { EXPECT_EQ(mda_dbgPrintCache(0, s.model), 0); });
  int used = 0;
  // Stepping at by one past each match lets find move on to the next entry; without it the loop
  // would find the same one forever. The count is then compared with the number in the heading.
  for (size_t at = 0; (at = out.find("Entry ", at)) != std::string::npos; at++) used++;
  // At least a and b must be cached; other entities may be as well, so no exact number is
  // required.
  EXPECT_GE(used, 2);
  EXPECT_TRUE(Has(out, "model " + std::to_string(s.model) + ", number " +
                           std::to_string(MDA_PTR_NUMBER(s.b)) + "\nSlot " + Ptr(s.b)))
      << out;
  EXPECT_TRUE(Has(out, "Cache of model " + std::to_string(s.model) + ": 32 entries, " +
                           std::to_string(used) + " in use\n"))
      << out;
  // Creating held left no lock behind and the print commands gave theirs back, so the count is
  // still the 2 taken above.
  EXPECT_EQ(Locks(s.model), locks);
  EXPECT_EQ(mda_UnlockEntity(0, s.a), 0);
  EXPECT_EQ(mda_UnlockEntity(0, fresh), 0);
  EXPECT_EQ(Locks(s.model), 0);

  /* An in-memory model keeps stored copies and has no cache. */
  Small m = MakeSmall(MDA_CREATE_IN_MEMORY);
  out = Dump([&] { mda_dbgPrintSlot(0, m.c); });
  EXPECT_TRUE(Has(out, "stored copy at ")) << out;
  out = Dump([&] { mda_dbgPrintCache(0, m.model); });
  EXPECT_EQ(out, "Cache of model " + std::to_string(m.model) + ": 0 entries, 0 in use\n");
}

// Checks the listing of named values, then that of models in its detailed form, where a model with
// back pointers stands beside one without.
TEST_F(DebugTest, NamedValuesAndModelsAreListed) {
  Small s = MakeSmall();
  // ZERO_TOL is set before ANGLE, but the expected rows have ANGLE first: the listing goes by
  // name, not by the order of setting. Each value is printed as its two 32-bit words.
  ASSERT_NE(mda_SetNamedValue(s.model, "ZERO_TOL", 0x3e112e0b, 0xe826d695), nullptr);
  ASSERT_NE(mda_SetNamedValue(s.model, "ANGLE", 1, 2), nullptr);
  std::string out = Dump([&] { EXPECT_EQ(mda_dbgPrintNamedValues(0, s.model), 0); });
  char rows[160];
  snprintf(rows, sizeof rows, "  %-31s 0x00000001 0x00000002\n  %-31s 0x3e112e0b 0xe826d695\n",
           "ANGLE", "ZERO_TOL");
  EXPECT_EQ(out, "Named values of model " + std::to_string(s.model) + ":\n" + rows);

  int plain = NewModel();
  out = Dump([&] { EXPECT_EQ(mda_dbgPrintModels(MDA_DBG_DETAIL), 0); });
  EXPECT_TRUE(Has(out, "Model " + std::to_string(s.model) +
                           " \"\": definition every, version 100, 3 entities, back pointers yes\n"))
      << out;
  // The deleted entity counts as the one free slot and not among the 3 entities. The name is
  // empty, which this row shows as "(unnamed)" and the detailed line as an empty pair of quotes.
  char line[128];
  snprintf(line, sizeof line, "%2d %-39s %8d entities %6d free %6d locked\n", s.model,
           "(unnamed)", 3, 1, 0);
  EXPECT_TRUE(Has(out, line)) << out;
  EXPECT_TRUE(Has(out, "Model " + std::to_string(plain) + " "));
  EXPECT_TRUE(Has(out, "keeps no back pointers")) << out;
}

// Runs the checks on a sound model, then breaks one record's memory and later one pointer's parent
// record. Each break must be reported with its own status, and the memory fault is mended before
// the second break so that the two do not mix.
TEST_F(DebugTest, ChecksPassOnASoundModelAndReportTheFirstFault) {
  Small s = MakeSmall();
  // A sound model gives status 0 and prints nothing at all.
  EXPECT_EQ(Dump([&] { EXPECT_EQ(mda_dbgCheckModel(0, s.model), 0); }), "");
  Dump([&] { EXPECT_EQ(mda_dbgPrintModels(0), 0); });

  /* A memory chain broken while a lock holds the record in memory. */
  void *r;
  // The damage is done to the record in memory, so the lock must stay until the check has run and
  // the pointer is restored.
  ASSERT_EQ(mda_LockEntity(0, s.a, &r), 0);
  EveryRec *e = (EveryRec *)r;
  char *text = e->text;
  // The pointer now lies one byte past the start of its block's data, so the link variable and the
  // memory chain disagree.
  e->text = text + 1;
  std::string out = Dump([&] { EXPECT_EQ(mda_dbgCheckModel(0, s.model), MDA_DBG_BADMEMREF); });
  EXPECT_EQ(out, "Invalid memory reference found in entity " + Hex(s.a) + ".\n");
  // The fault belongs to a alone, so checking b must still succeed.
  EXPECT_EQ(mda_dbgCheckEntity(s.b), 0);
  e->text = text;
  // The one lock left is the test's own on a; the check must have given back its locks even though
  // it stopped at a fault.
  EXPECT_EQ(Locks(s.model), 1);
  ASSERT_EQ(mda_UnlockEntity(0, s.a), 0);
  EXPECT_EQ(mda_dbgCheckModel(0, s.model), 0);

  /* Back pointers broken: a field changed behind the parents' back. */
  ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, s.b, &r), 0);
  ((EveryRec *)r)->link = s.a;
  // The unlock marks the record as modified so that the changed link is kept. Since link was
  // written without mda_SetPtrField, a has no record of b as a parent, and the check must name b
  // as the missing one.
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, s.b), 0);
  out = Dump([&] { EXPECT_EQ(mda_dbgPrintModels(0), MDA_BAD_BACKPTRS); });
  EXPECT_TRUE(Has(out, "missing parent " + std::string("(") + std::to_string(s.model) + "," +
                           std::to_string(MDA_PTR_NUMBER(s.b)) + ")"))
      << out;
  EXPECT_EQ(Locks(s.model), 0);
}

/* Damage done to a record's chain for mda_dbgPrintMemory: the record, its
** blocks in chain order, and a variable outside every block. */
struct Chain {
  EveryRec *rec;
  std::vector<MDA_MBLOCK *> blocks;
  void *outside;
};

// harm breaks the chain and mend must undo exactly that, since all cases run in turn on the same
// locked record. A null note marks the sound case, where the print must succeed; the others must
// print the note.
struct MemoryCase {
  const char *name;
  void (*harm)(Chain &c);
  void (*mend)(Chain &c);
  const char *note;
  MSG_ID check;     /* what mda_CheckMemory returns */
};

// harm saves here what mend puts back. The cases are plain function pointers, so their lambdas
// cannot capture and need globals for this.
void *g_saved;
// Holds the 4 bytes of a block's tag, copied with memcpy in both directions.
uint32_t g_saved_word;

// With the blocks in the order record, text, vals, grid, the case without a tag damages vals, and
// the loop leads from grid back to text. For the missing tag mda_CheckMemory returns
// MDA_BAD_MBLOCK, while mda_dbgPrintMemory reports MDA_DBG_BADMEMREF for every kind of damage
// listed.
const MemoryCase memory_cases[] = {
    {"sound", [](Chain &) {}, [](Chain &) {}, nullptr, 0},
    {"link variable holds another address",
     [](Chain &c) { g_saved = c.rec->text; c.rec->text += 1; },
     [](Chain &c) { c.rec->text = (char *)g_saved; },
     "not the next block's data", MDA_DBG_BADMEMREF},
    {"tag missing",
     [](Chain &c) { memcpy(&g_saved_word, c.blocks[2]->magic, 4); memset(c.blocks[2]->magic, 0, 4); },
     [](Chain &c) { memcpy(c.blocks[2]->magic, &g_saved_word, 4); },
     "no \"KLBM\" tag", MDA_BAD_MBLOCK},
    {"loop back to block 1",
     [](Chain &c) { c.blocks.back()->next = c.blocks[1]; },
     [](Chain &c) { c.blocks.back()->next = nullptr; },
     "block 1 again", MDA_DBG_BADMEMREF},
    {"link variable outside the chain",
     [](Chain &c) { g_saved = c.blocks[0]->next_holder; c.blocks[0]->next_holder = (void **)c.outside; },
     [](Chain &c) { c.blocks[0]->next_holder = (void **)g_saved; },
     "outside the chain", MDA_DBG_BADMEMREF},
};

// Applies each damage to the chain of entity a and compares the printing walk with
// mda_CheckMemory. The walk must end even when the chain loops, and must still print the first
// block and the total.
TEST_F(DebugTest, MemoryChainIsPrintedAndADamagedOneEndsTheWalk) {
  Small s = MakeSmall();
  void *r;
  ASSERT_EQ(mda_LockEntity(0, s.a, &r), 0);
  Chain c{(EveryRec *)r, {}, nullptr};
  // A local variable lies in no block of the chain, which makes its address a wrong holder for the
  // next link.
  void *outside_var = nullptr;
  c.outside = &outside_var;
  // Collected while the chain is sound, so mend can reach each block even when next no longer
  // leads to it.
  for (MDA_MBLOCK *b = mda__BlockOf(r); b; b = b->next) c.blocks.push_back(b);
  ASSERT_EQ(c.blocks.size(), 4u);   /* record, text, vals, grid */
  for (const MemoryCase &m : memory_cases) {
    SCOPED_TRACE(m.name);
    m.harm(c);
    MSG_ID st = -1;
    std::string out = Dump([&] { st = mda_dbgPrintMemory(0, r); });
    MSG_ID check = -1;
    std::string checked = Dump([&] { check = mda_CheckMemory(0, r); });
    // Mended before the results are compared, so each case starts from a sound chain and the final
    // unlock and model check see one too.
    m.mend(c);
    EXPECT_EQ(check, m.check) << checked;
    EXPECT_TRUE(Has(out, "Block 0 at ")) << out;
    EXPECT_TRUE(Has(out, "Total: ")) << out;
    // In the sound case the last of the 4 blocks is Block 3, as numbering starts at 0, and the
    // line for an array block must appear because of grid.
    if (!m.note) {
      EXPECT_EQ(st, 0);
      EXPECT_TRUE(Has(out, "Block 3 at ")) << out;
      EXPECT_TRUE(Has(out, "  array: self ")) << out;
      EXPECT_TRUE(Has(out, " in 4 blocks\n")) << out;
      EXPECT_FALSE(Has(out, "Invalid memory reference"));
      EXPECT_EQ(checked, "");
      continue;
    }
    EXPECT_EQ(st, MDA_DBG_BADMEMREF);
    EXPECT_TRUE(Has(out, m.note)) << out;
    EXPECT_TRUE(Has(out, "Invalid memory reference found in entity " + Hex(s.a) + ".\n")) << out;
  }
  ASSERT_EQ(mda_UnlockEntity(0, s.a), 0);
  EXPECT_EQ(mda_dbgCheckModel(0, s.model), 0);
}

// Calls the commands with null, absent and deleted arguments and compares status and output with a
// table. Null arguments and model 0 give 0 in silence; an absent model or a free slot must print
// something.
TEST_F(DebugTest, NullAndUnknownArgumentsAreHandledWithoutACrash) {
  Small s = MakeSmall();
  const int absent = 12;
  // The cases for an absent model mean nothing if number 12 is in use, so the test stops here in
  // that case.
  ASSERT_EQ(mda__Model(absent), nullptr);
  // Its number is not 0, so it does not count as null, and the command has to look up the model.
  const MDA_PTR stray = MDA_MAKE_PTR(absent, 1);
  std::string f = ScratchDir("mda_debug_null") + "/x.mdl";
  // result is the expected status and prints tells whether output is expected. A deleted entity
  // gives MDA_INVALID_PTR from the save and check commands, but 0 with a printed line from layout
  // and edit. The lock count is cast, so its 0 for an absent model is a count and not a status.
  struct Call {
    const char *name;
    std::function<MSG_ID()> run;
    MSG_ID result;
    bool prints;
  } calls[] = {
      {"save list, null text", [&] { return mda_dbgSaveList(0, f.c_str(), nullptr); }, 0, false},
      {"save list, null file", [&] { return mda_dbgSaveList(0, nullptr, "1"); }, 0, false},
      {"save entity, null", [&] { return mda_dbgSaveEntity(0, f.c_str(), MDA_NULL_PTR); }, 0, false},
      {"save entity, null file", [&] { return mda_dbgSaveEntity(0, nullptr, s.a); }, 0, false},
      {"save model, null file", [&] { return mda_dbgSaveModel(0, nullptr, s.model); }, 0, false},
      {"save model 0", [&] { return mda_dbgSaveModel(0, f.c_str(), 0); }, 0, false},
      {"print model 0", [&] { return mda_dbgPrintModel(0, 0); }, 0, false},
      {"print entity null", [&] { return mda_dbgPrintEntity(0, MDA_NULL_PTR); }, 0, false},
      {"layout null", [&] { return mda_dbgPrintLayout(0, MDA_NULL_PTR); }, 0, false},
      {"slot null", [&] { return mda_dbgPrintSlot(0, MDA_NULL_PTR); }, 0, false},
      {"locked model 0", [&] { return mda_dbgPrintLocked(0, 0); }, 0, false},
      {"cache model 0", [&] { return mda_dbgPrintCache(0, 0); }, 0, false},
      {"memory null", [&] { return mda_dbgPrintMemory(0, nullptr); }, 0, false},
      {"named model 0", [&] { return mda_dbgPrintNamedValues(0, 0); }, 0, false},
      {"count model 0", [&] { return (MSG_ID)mda_dbgCountLocked(0, 0); }, 0, false},
      {"check entity null", [&] { return mda_dbgCheckEntity(MDA_NULL_PTR); }, 0, false},
      {"check model 0", [&] { return mda_dbgCheckModel(0, 0); }, 0, false},
      {"edit null", [&] { return mda_dbgEditEntity(0, MDA_NULL_PTR); }, 0, false},
      {"save model absent", [&] { return mda_dbgSaveModel(0, f.c_str(), absent); }, MDA_INVALID_MODEL, true},
      {"save entity absent", [&] { return mda_dbgSaveEntity(0, f.c_str(), stray); }, MDA_INVALID_MODEL, true},
      {"save entity free", [&] { return mda_dbgSaveEntity(0, f.c_str(), s.gone); }, MDA_INVALID_PTR, true},
      {"print model absent", [&] { return mda_dbgPrintModel(0, absent); }, MDA_INVALID_MODEL, true},
      {"print entity absent", [&] { return mda_dbgPrintEntity(0, stray); }, MDA_INVALID_MODEL, true},
      {"layout free", [&] { return mda_dbgPrintLayout(0, s.gone); }, 0, true},
      {"slot absent", [&] { return mda_dbgPrintSlot(0, stray); }, MDA_INVALID_MODEL, true},
      {"locked absent", [&] { return mda_dbgPrintLocked(0, absent); }, MDA_INVALID_MODEL, true},
      {"cache absent", [&] { return mda_dbgPrintCache(0, absent); }, MDA_INVALID_MODEL, true},
      {"named absent", [&] { return mda_dbgPrintNamedValues(0, absent); }, MDA_INVALID_MODEL, true},
      {"count absent", [&] { return (MSG_ID)mda_dbgCountLocked(0, absent); }, 0, true},
      {"check entity free", [&] { return mda_dbgCheckEntity(s.gone); }, MDA_INVALID_PTR, true},
      {"check model absent", [&] { return mda_dbgCheckModel(0, absent); }, MDA_INVALID_MODEL, true},
      {"edit absent", [&] { return mda_dbgEditEntity(0, stray); }, MDA_INVALID_MODEL, true},
      {"edit free", [&] { return mda_dbgEditEntity(0, s.gone); }, 0, true},
  };
  // Taken before the calls, so that messages already pending do not matter to the comparison
  // afterwards.
  const int32_t issued = msg_PendingCount();
  for (const Call &c : calls) {
    SCOPED_TRACE(c.name);
    MSG_ID st = -1;
    std::string out = Dump([&] { st = c.run(); });
    EXPECT_EQ(st, c.result);
    EXPECT_EQ(!out.empty(), c.prints) << out;
    if (c.result == MDA_INVALID_MODEL) {
      EXPECT_EQ(out, "Invalid model number specified.\n");
    }
  }
  /* Printed, not issued. */
  EXPECT_EQ(msg_PendingCount(), issued);
  // The path is shared by the save cases, so a file there would mean that one of the refused saves
  // had opened it.
  struct stat sb;
  EXPECT_NE(stat(f.c_str(), &sb), 0);
  EXPECT_EQ(Locks(s.model), 0);
}

/* Compares an entity of one model with its copy in another, field by
** field, pointers by number. */
void ExpectSameEntity(MDA_PTR a, MDA_PTR b) {
  // Both entities stay locked while their fields are compared, as text, vals and grid lie in
  // memory of the records. Pointers are compared without their model bits, because the two models
  // have different numbers.
  void *ra, *rb;
  ASSERT_EQ(mda_LockEntity(0, a, &ra), 0);
  ASSERT_EQ(mda_LockEntity(0, b, &rb), 0);
  const EveryRec *x = (const EveryRec *)ra, *y = (const EveryRec *)rb;
  EXPECT_EQ(MDA_PTR_NUMBER(x->h.self), MDA_PTR_NUMBER(y->h.self));
  EXPECT_EQ(x->s, y->s);
  EXPECT_EQ(x->i, y->i);
  EXPECT_EQ(x->l, y->l);
  EXPECT_EQ(x->f, y->f);
  EXPECT_EQ(x->d, y->d);
  EXPECT_EQ(x->c, y->c);
  EXPECT_EQ(memcmp(x->name, y->name, sizeof x->name), 0);
  /* An empty text reads back as none. */
  EXPECT_EQ(std::string(x->text ? x->text : ""), std::string(y->text ? y->text : ""));
  EXPECT_EQ(MDA_PTR_NUMBER(x->link), MDA_PTR_NUMBER(y->link));
  for (int k = 0; k < 2; k++) EXPECT_EQ(MDA_PTR_NUMBER(x->pair[k]), MDA_PTR_NUMBER(y->pair[k]));
  // A fatal check, because the loop below reads vals of both records up to the count of the first.
  ASSERT_EQ(x->n, y->n);
  for (int k = 0; k < x->n; k++) EXPECT_EQ(x->vals[k], y->vals[k]);
  // Both must have a grid or both none; after that, testing one of them in the loop is enough.
  ASSERT_EQ(x->grid == nullptr, y->grid == nullptr);
  for (int i = 0; x->grid && i < 2; i++)
    for (int j = 0; j < 3; j++) EXPECT_EQ(x->grid[i][j], y->grid[i][j]);
  EXPECT_EQ(mda_UnlockEntity(0, a), 0);
  EXPECT_EQ(mda_UnlockEntity(0, b), 0);
}

// Saves the same model in four ways, restores each file into a new model and checks which entities
// arrived and that their fields match. Entity numbers survive the round trip, which is how an
// original finds its copy. Lists without a usable item must write no file.
TEST_F(DebugTest, SavedEntitiesListsAndModelsReadBackFieldByField) {
  Small s = MakeSmall();
  /* Enough loose entities for a list of 33 items. */
  std::vector<MDA_PTR> loose;
  // One more than the longest list needs: loose[32] is the item over the limit of 32, and
  // loose[33] appears in the check of the whole model.
  for (int k = 0; k < 34; k++)
    loose.push_back(MakeEvery(s.model, {(int16_t)k, k, "loose", nullptr, 0, 0, 0, false}));
  std::string dir = ScratchDir("mda_debug_save");
  std::string thirty_three;
  // Mixes the accepted forms: the list starts with two spaces and loose[0] in hex, then a comma
  // and loose[1] in decimal, and k = 3 gives a comma with hex again.
  for (int k = 0; k < 33; k++)
    thirty_three += (k % 2 ? "," : "  ") + (k % 3 ? std::to_string(loose[k]) : Hex(loose[k]));

  // saved need not name everything in the file, and left names entities whose absence is checked.
  // note is a line the command must print, or null.
  struct SaveCase {
    const char *name;
    std::function<MSG_ID(const char *)> save;
    std::vector<MDA_PTR> saved;      /* entities the file must hold */
    std::vector<MDA_PTR> left;       /* entities it must not */
    const char *note;
  } cases[] = {
      {"model", [&](const char *f) { return mda_dbgSaveModel(0, f, s.model); },
       {s.a, s.b, s.c, loose[33]}, {}, nullptr},
      {"entity and what it reaches",
       [&](const char *f) { return mda_dbgSaveEntity(0, f, s.b); }, {s.b, s.c}, {s.a}, nullptr},
      {"list with bad items",
       [&](const char *f) {
         // Mixes usable items with words that are not numbers, a deleted entity, a pointer into
         // model 12 and an empty item, separated by commas, spaces and a tab. The save must still
         // succeed with a and loose[0]; c comes along because a links to it.
         std::string list = Hex(s.a) + ", bogus,0x,12x " + std::to_string(s.gone) + "\t" +
                            std::to_string(MDA_MAKE_PTR(12, 1)) + ",," + std::to_string(loose[0]);
         return mda_dbgSaveList(0, f, list.c_str());
       },
       {s.a, s.c, loose[0]}, {s.b, loose[1]}, "Item \"bogus\" is not a number: skipped.\n"},
      {"list of 33 items",
       [&](const char *f) { return mda_dbgSaveList(0, f, thirty_three.c_str()); },
       {loose[0], loose[31]}, {loose[32], s.a}, "More than 32 items: the rest is not read.\n"},
  };
  for (const SaveCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::string f = dir + "/saved.mdl";
    std::ofstream(f) << "old\n";   /* replaced */
    MSG_ID st = -1;
    std::string out = Dump([&] { st = c.save(f.c_str()); });
    // Fatal, because without a saved file the restore and comparisons below would have nothing to
    // work on.
    ASSERT_EQ(st, 0) << out;
    if (c.note) {
      EXPECT_TRUE(Has(out, c.note)) << out;
    }
    int back = EveryModel();
    ASSERT_EQ(mda_RestoreModel(0, f.c_str(), 0, &back), 0);
    // The copy is addressed by joining the new model with the original's number.
    for (MDA_PTR p : c.saved) ExpectSameEntity(p, MDA_MAKE_PTR(back, MDA_PTR_NUMBER(p)));
    // For the single entity, b brings c but not a: a points at c, and saving does not go from an
    // entity back to its parents.
    for (MDA_PTR p : c.left) EXPECT_FALSE(mda_IsValidPtr(MDA_MAKE_PTR(back, MDA_PTR_NUMBER(p))));
    EXPECT_EQ(mda_CheckBackPtrs(0, back), 0);
    // The restored model is removed so that the next case reads into a fresh one.
    mda_DeleteModel(0, back);
    EXPECT_EQ(Locks(s.model), 0);
  }
  // An empty item and a word leave nothing to save. That is status 0 with a printed line, and the
  // file must not come into being.
  std::string out = Dump([&] { EXPECT_EQ(mda_dbgSaveList(0, (dir + "/none.mdl").c_str(), ", junk"), 0); });
  EXPECT_TRUE(Has(out, "No entity to save.\n")) << out;
  struct stat sb;
  EXPECT_NE(stat((dir + "/none.mdl").c_str(), &sb), 0);
}

}  // namespace
