// Reading DXF files in tests: a scratch folder per test, files written
// from text, a drawing database made as the layer start-up makes one (the
// hooks of txl_SetDrawingDbHooks), the load through the model's hook, and
// the messages a read printed.
#ifndef ZV_DXF_TESTS_DXR_FIXTURE_H
#define ZV_DXF_TESTS_DXR_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf/dxr_int.h"
#include "toolkit/mda/mda.h"

struct DxrTest : ::testing::Test {
  std::string dir;
  int model = 0;
  MDA_MODEL_OPTIONS options{};

  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string &name) const { return dir + "/" + name; }
  // Write text (LF line ends) into dir/name; with crlf every LF becomes
  // CR LF.  Returns the path.
  std::string Write(const std::string &name, const std::string &text, bool crlf = false);
  // The same with every LF made eol ("\r" for a file of CR line ends).
  std::string Write(const std::string &name, const std::string &text, const char *eol);
  // A drawing database with the drawing-database hooks, current (flags
  // of mda_CreateModel: MDA_CREATE_IN_MEMORY keeps no block file).
  void MakeDrawing(int flags = 0);
  // Its header block and its header record's data (locked by the hooks
  // for the drawing's life).
  txl_DrawingHeaderBlock *Block() const;
  txl_DrawingHeader *Header() const;
  // Load through the hook kept in the model's creation record.
  MSG_ID Load(const std::string &path, int flags = 0, txl_RecordCallback cb = nullptr);
  // The same, with what the load printed on stderr.
  MSG_ID LoadCapturing(const std::string &path, std::string *err, int flags = 0,
                       txl_RecordCallback cb = nullptr);
  // Live records of the model (the header record included).
  int RecordCount() const;
};

// The records a load handed to Remember, the load's record callback, in
// order: pointer, kind and in-block byte (-1 for records that are no
// entities).
struct Seen {
  MDA_PTR ptr;
  DTF type;
  int inblock;
};
inline std::vector<Seen> g_seen;
inline MSG_ID Remember(MDA_PTR p, void *record)
{
  const txl_RecordHeader *h = (const txl_RecordHeader *)record;
  int fam = DTF_FAMILY(h->type);
  int inblock = fam >= 200 && fam < 800 ? ((txl_EntityPrefix *)record)->eh.inblock : -1;
  g_seen.push_back({p, h->type, inblock});
  return 0;
}

// Expects each of texts in err, one after the other.
inline void ExpectInOrder(const std::string &err, const std::vector<std::string> &texts)
{
  size_t at = 0;
  for (const std::string &t : texts) {
    size_t f = err.find(t, at);
    EXPECT_NE(f, std::string::npos) << "'" << t << "' (in order) not in:\n" << err;
    if (f == std::string::npos) return;
    at = f + t.size();
  }
}

// How often what stands in text.
inline size_t dxr_Occurrences(const std::string &text, const std::string &what)
{
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// A text of n characters c, for values longer than a field holds.
inline std::string Long(size_t n, char c = 'n') { return std::string(n, c); }

// Groups as "code\nvalue\n" lines from pairs.
std::string dxr_Groups(const std::vector<std::pair<int, std::string>> &groups);
// A minimal file: HEADER with the variables given (already as groups),
// then an ENTITIES section with the entity groups given, then EOF.
std::string dxr_File(const std::string &header_groups, const std::string &entity_groups);
// Printed messages with every run of white space made one blank (the
// printer wraps lines at 80 columns).
std::string dxr_Flat(const std::string &text);
// Stop capturing stderr; the capture, flattened.
std::string dxr_Captured();
// 1 when TEXT stands in FLAT whatever the blanks: the printer breaks a line
// longer than its width inside a word (a long path), so where the break falls
// depends on the folder the tests run in.
bool dxr_Has(const std::string &flat, const std::string &text);
// 1 when python3-ezdxf can be run (CI set: a missing ezdxf fails).
bool dxr_HaveEzdxf();
// The bytes of a file.
std::string dxr_ReadBytes(const std::string &path);

#endif
