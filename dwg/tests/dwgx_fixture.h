// Drawing databases built directly in test code (the DXF writer's test
// builder), handed to the drawing-file library by the DWG save, and the
// library's drawing read back while it is still in memory.
#ifndef ZV_DWG_TESTS_DWGX_FIXTURE_H
#define ZV_DWG_TESTS_DWGX_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dwg/dwgx_int.h"
#include "dxw_fixture.h"
#include "toolkit/mda/mda_mblock.h"

// The origin and the x axis, where an entity's points need not matter.
inline constexpr double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0};

// The records a drawing's load hands over, in order: Collect is the hook
// that gathers them.
inline std::vector<MDA_PTR> g_handed;
inline MSG_ID Collect(MDA_PTR ptr, void *)
{
  g_handed.push_back(ptr);
  return 0;
}

// One entity of a library entity list, as the list gives it back.
struct DwgEntity {
  dwg_EntityHeader h;
  dwg_EntityData d;
};

struct DwgxDb : DxwDb {
  void SetUp() override;
  void TearDown() override;

  // A drawing database of the version, saved as DWG.
  void MakeDwg(int version = 13);
  // The hand-over up to the drawing's header (dwgx__BeginSave): the
  // library's drawing stays open until End.  Its status.
  MSG_ID Begin();
  void End();

  // The record's handle in the save (the record must have one).
  dwg_Handle HandleOf(MDA_PTR ptr);
  // The library's records of each table, in list order.
  std::vector<dwg_LayerRecord> Layers();
  std::vector<dwg_LtypeRecord> Ltypes();
  std::vector<dwg_StyleRecord> Styles();
  std::vector<dwg_DimstyleRecord> Dimstyles();
  std::vector<dwg_VportRecord> Vports();
  std::vector<dwg_AppidRecord> Appids();
  std::vector<dwg_UcsRecord> Ucss();
  std::vector<dwg_ViewRecord> Views();
  std::vector<dwg_BlockRecord> Blocks();
  // The entities of a list: model space, paper space, a block's.
  std::vector<DwgEntity> Entities(dwg_RecordList *list);
  std::vector<DwgEntity> ModelSpace();
  std::vector<DwgEntity> PaperSpace();
  std::vector<DwgEntity> BlockEntities(const dwg_Handle &block);
  // The kinds of a list's entities, in order.
  std::vector<int> Kinds(const std::vector<DwgEntity> &list);
  // The items of an entity's extended-data stream.
  std::vector<dwg_XdataItem> Xdata(dwg_StreamData *xdata);
  // The bytes of a stream.
  std::string StreamBytes(dwg_StreamData *data);

  // Builders beyond the DXF writer's.
  void Name(char *field, const char *name) { snprintf(field, TXL_NAME_LEN, "%s", name); }
  MDA_PTR Block(const char *name, const std::vector<MDA_PTR> &entities,
                const std::vector<MDA_PTR> &attdefs = {}, int flags = 0);
  // The flag byte of written-only-through-its-owner set on a record.
  void Owned(MDA_PTR ptr);
};

// A point's three coordinates set, and compared exactly.
inline void Set3(double *p, double x, double y, double z)
{
  p[0] = x;
  p[1] = y;
  p[2] = z;
}
#define EXPECT_P3(p, x, y, z) \
  do {                        \
    EXPECT_EQ((p)[0], x);     \
    EXPECT_EQ((p)[1], y);     \
    EXPECT_EQ((p)[2], z);     \
  } while (0)

// The bytes of a file ("" when it cannot be read).
inline std::string ReadBytes(const std::string &path)
{
  FILE *f = fopen(path.c_str(), "rb");
  std::string out;
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

// A message text without blanks or line ends: the printer breaks its
// lines at 80 columns, a long path inside a word.
inline std::string Squeezed(const std::string &text)
{
  std::string t;
  for (char ch : text)
    if (ch != ' ' && ch != '\n') t += ch;
  return t;
}

struct DwgdBuilder;
// A release-13 drawing the library writes at path, with what fill puts
// into it (the library started for the save alone: a load starts its
// own): its bytes, or "" when it cannot be made.
std::string SavedR13(const std::string &path, const std::function<void(DwgdBuilder &)> &fill);
// The blocks named, the k-th holding one LINE to (0, k + 1), and in model
// space an INSERT of each at (k, 0).
void PlaceBlocks(DwgdBuilder &b, const std::vector<std::string> &names);

// An n-byte little-endian value of a file's bytes, read and written.
inline uint32_t Le(const std::string &b, size_t at, int n)
{
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = v << 8 | (uint8_t)b[at + i];
  return v;
}

inline void PutLe(std::string &b, size_t at, uint32_t v, int n)
{
  for (int i = 0; i < n; i++) b[at + i] = (char)(v >> (8 * i));
}

// The records of an older DWG file between file offsets lo and hi, as
// their lengths chain them up to an end marker: where each begins.
inline std::vector<uint32_t> OldRecords(const std::string &b, uint32_t lo, uint32_t hi)
{
  std::vector<uint32_t> out;
  for (uint32_t p = lo; p + 4 <= hi && p + 4 <= b.size() && (uint8_t)b[p] != 0xFF && Le(b, p + 2, 2) >= 8;
       p += Le(b, p + 2, 2))
    out.push_back(p);
  return out;
}

// Equal handles, as a test condition.
inline bool SameHandle(const dwg_Handle &a, const dwg_Handle &b)
{
  return dwg_HandleCompare(&a, &b) == 0;
}

#endif
