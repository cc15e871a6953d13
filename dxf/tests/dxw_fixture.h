// Drawing databases built directly in test code, the save into a file,
// and the checks every written file goes through: the project's own
// file-wide checker and, where python3-ezdxf is installed, its auditor.
#ifndef ZV_DXF_TESTS_DXW_FIXTURE_H
#define ZV_DXF_TESTS_DXW_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf/dxw_int.h"
#include "toolkit/mda/mda.h"

struct DxwDb : ::testing::Test {
  txl_DrawingHeaderBlock hb = {};
  int model = 0;
  std::string dir;

  void SetUp() override;
  void TearDown() override;

  // A drawing database of the given version with its header record.
  void Make(int version);
  // The same for another database (one a load fills): its header block,
  // version and file format; made current, its model in *id.
  void MakeModel(txl_DrawingHeaderBlock *block, int version, int format, int *id);
  // A new record of the type, locked, with a cleared entity header on
  // layer "0" where the type has one; Done unlocks it.
  void *New(DTF type, MDA_PTR *ptr);
  void Done(MDA_PTR ptr);
  // A text block hung on a record, its address stored in the record's
  // field (the block chain remembers the field).
  void Str(void *record, char **field, const char *text);
  // One "ACAD" application of n items hung on a record's extended data;
  // its items, for the caller to fill.
  txl_XDataItem *XData(void *record, txl_ExtendedData *xd, int32_t n);
  // A table of kind n holding the entries given.
  MDA_PTR Table(int n, const std::vector<MDA_PTR> &entries);
  MDA_PTR LayerEntry(const char *name, int colour, const char *ltype);
  MDA_PTR LtypeEntry(const char *name, const char *description);
  MDA_PTR StyleEntry(const char *name, int key, const char *font);
  // Tables every checked file needs: LTYPE CONTINUOUS, LAYER 0, STYLE.
  void BasicTables();
  MDA_PTR Line(const double a[3], const double b[3], const char *layer = "0");

  // Save through the hook into dir/name; the file's text.
  MSG_ID Save(const char *name, std::string *text, int flags = TXL_SAVE_OVERWRITE);
  // The text must equal the expected file golden/name (DXW_UPDATE_GOLDEN
  // set: the text becomes the expected file).
  void Golden(const char *name, const std::string &text);
  std::string Path(const char *name) const { return dir + "/" + name; }
};

// The file-wide rules: CR LF pairs, sections in order, EOF last, unique
// handles below $HANDSEED, every referenced layer, line type and block
// defined, every handle reference resolved (version 13).  Empty when the
// file keeps them all, else what it breaks.
std::string dxw_CheckFile(const std::string &text);
// The independent reader's audit of a file: empty when it loads and the
// auditor reports no error and no fix; "skip" when no ezdxf is installed.
std::string dxw_AuditWithEzdxf(const std::string &path);
// Both, as test assertions.  Without ezdxf the test is marked skipped
// (GTEST_SKIP, after the checker has run); under CI (CI set) it fails.
void dxw_ExpectGoodFile(const std::string &path, const std::string &text);
// The (code, value) pairs of a file.
std::vector<std::pair<int, std::string>> dxw_Groups(const std::string &text);
// The groups between the first "0 name" at or after from and the next 0.
std::string dxw_Slice(const std::string &text, const std::string &start, const std::string &end);

// The file's bytes ("" when it cannot be read).
std::string dxw_ReadFile(const std::string &path);
// How often what occurs in text.
int dxw_Count(const std::string &text, const std::string &what);
// The value of the first group code in the skip-th "0 name" record, or
// "" when that record has none.
std::string dxw_GroupOf(const std::string &text, const std::string &name, int code, int skip = 0);
// The codes of the groups of the skip-th "0 name" record.
std::vector<int> dxw_CodesOf(const std::string &text, const std::string &name, int skip = 0);

#endif
