// The header and DIMSTYLE templates against the drawing database's
// defaults of a new drawing: both hold the published defaults of a new
// imperial drawing, so every variable that the two records share must
// agree, apart from the short list of known differences below.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>

#include "drawingdb/ddb.h"
#include "drawingfile/drawing/dwg_drawing_int.h"

namespace {

// A field of one of the two records: its kind, place and element count.
enum Kind { kInt8, kInt16, kInt32, kReal, kText, kDate };
struct Field {
  Kind kind;
  size_t offset;
  int count;  // points: 2 or 3; texts: the field's size
};

double Number(const void *record, const Field &f, int i) {
  const char *p = (const char *)record + f.offset;
  switch (f.kind) {
    case kInt8: return *(const int8_t *)p;
    case kInt16: return *(const int16_t *)p;
    case kInt32: return *(const int32_t *)p;
    case kReal: return ((const double *)p)[i];
    default: return 0;
  }
}

// The drawing database's variables, from its field list, by name.
std::map<std::string, Field> DdbFields() {
  std::map<std::string, Field> m;
#define TXL_HDR_I(n, v) m[#n] = {kInt32, offsetof(txl_DrawingHeader, n), 1};
#define TXL_HDR_D(n, v) m[#n] = {kReal, offsetof(txl_DrawingHeader, n), 1};
#define TXL_HDR_P2(n, x, y) m[#n] = {kReal, offsetof(txl_DrawingHeader, n), 2};
#define TXL_HDR_P3(n, x, y, z) m[#n] = {kReal, offsetof(txl_DrawingHeader, n), 3};
#define TXL_HDR_T(n, len, t) m[#n] = {kText, offsetof(txl_DrawingHeader, n), len};
#define TXL_HDR_DATE(n) m[#n] = {kDate, offsetof(txl_DrawingHeader, n), 1};
#include "drawingdb/ddb_header_fields.h"
#undef TXL_HDR_I
#undef TXL_HDR_D
#undef TXL_HDR_P2
#undef TXL_HDR_P3
#undef TXL_HDR_T
#undef TXL_HDR_DATE
  return m;
}

template <typename T> Kind KindOf() {
  if (std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t>) return kInt8;
  if (std::is_same_v<T, int16_t>) return kInt16;
  if (std::is_same_v<T, int32_t>) return kInt32;
  if (std::is_same_v<T, dwg_DatePair>) return kDate;
  return kReal;
}

// The header record's fields that carry a variable of the published list
// (the DXF header writer's variables), by name.
#define H(n) {#n, {KindOf<std::remove_all_extents_t<decltype(dwg_HeaderRecord::n)>>(), \
                   offsetof(dwg_HeaderRecord, n), \
                   (int)(sizeof(dwg_HeaderRecord::n) / sizeof(std::remove_all_extents_t<decltype(dwg_HeaderRecord::n)>))}}
#define HT(n) {#n, {kText, offsetof(dwg_HeaderRecord, n), (int)sizeof(dwg_HeaderRecord::n)}}
const std::map<std::string, Field> kHeader = {
    H(angbase), H(angdir), H(attdia), H(attmode), H(attreq), H(aunits), H(auprec),
    H(axismode), H(axisunit), H(blipmode), H(cecolor), H(celtscale), H(chamfera),
    H(chamferb), H(chamferc), H(chamferd), H(cmljust), H(cmlscale), H(coords),
    H(delobj), H(dimalt), H(dimaltd), H(dimaltf), H(dimalttd), H(dimalttz), H(dimaltu),
    H(dimaltz), HT(dimapost), H(dimaso), H(dimasz), H(dimaunit), HT(dimblk), HT(dimblk1),
    HT(dimblk2), H(dimcen), H(dimclrd), H(dimclre), H(dimclrt), H(dimdec), H(dimdle),
    H(dimdli), H(dimexe), H(dimexo), H(dimfit), H(dimgap), H(dimjust), H(dimlfac),
    H(dimlim), HT(dimpost), H(dimrnd), H(dimsah), H(dimscale), H(dimsd1), H(dimsd2),
    H(dimse1), H(dimse2), H(dimsho), H(dimsoxd), H(dimtad), H(dimtdec), H(dimtfac),
    H(dimtih), H(dimtix), H(dimtm), H(dimtofl), H(dimtoh), H(dimtol), H(dimtolj), H(dimtp),
    H(dimtsz), H(dimtvp), H(dimtxt), H(dimtzin), H(dimunit), H(dimupt), H(dimzin),
    H(dispsilh), H(dragmode), H(elevation), H(extmin), H(extmax), H(filletrad),
    H(fillmode), H(gridmode), H(gridunit), H(handling), H(insbase), H(limcheck),
    H(limmin), H(limmax), H(ltscale), H(lunits), H(luprec), H(maxactvp), HT(menu),
    H(mirrtext), H(orthomode), H(osmode), H(pdmode), H(pdsize), H(pelevation),
    H(pextmin), H(pextmax), H(pickstyle), H(pinsbase), H(plimcheck), H(plimmin),
    H(plimmax), H(plinegen), H(plinewid), H(psltscale), H(pucsorg), H(pucsxdir),
    H(pucsydir), H(qtextmode), H(regenmode), H(saveimages), H(shadedge), H(shadedif),
    H(sketchinc), H(skpoly), H(snapang), H(snapbase), H(snapisopair), H(snapmode),
    H(snapstyle), H(snapunit), H(splframe), H(splinesegs), H(splinetype), H(surftab1),
    H(surftab2), H(surftype), H(surfu), H(surfv), H(tdcreate), H(tdindwg), H(tdupdate),
    H(tdusrtimer), H(textsize), H(thickness), H(tilemode), H(tracewid), H(treedepth),
    H(ucsorg), H(ucsxdir), H(ucsydir), H(unitmode), H(useri1), H(useri2), H(useri3),
    H(useri4), H(useri5), H(userr1), H(userr2), H(userr3), H(userr4), H(userr5),
    H(usrtimer), H(viewctr),
    H(viewsize), H(visretain), H(worldview),
};
#undef H
#undef HT

#define D(n) {#n, {KindOf<std::remove_all_extents_t<decltype(dwg_DimstyleRecord::n)>>(), \
                   offsetof(dwg_DimstyleRecord, n), 1}}
#define DT(n) {#n, {kText, offsetof(dwg_DimstyleRecord, n), (int)sizeof(dwg_DimstyleRecord::n)}}
const std::map<std::string, Field> kDimstyle = {
    D(dimalt), D(dimaltd), D(dimaltf), DT(dimapost), D(dimasz), DT(dimblk), DT(dimblk1),
    DT(dimblk2), D(dimcen), D(dimclrd), D(dimclre), D(dimclrt), D(dimdle), D(dimdli),
    D(dimexe), D(dimexo), D(dimgap), D(dimlfac), D(dimlim), DT(dimpost), D(dimrnd),
    D(dimsah), D(dimscale), D(dimse1), D(dimse2), D(dimtfac), D(dimtih), D(dimtm),
    D(dimtoh), D(dimtofl), D(dimtol), D(dimtp), D(dimtsz), D(dimtxt), D(dimtvp),
    D(dimsoxd), D(dimtad), D(dimtix), D(dimzin), D(dimalttd), D(dimalttz), D(dimaltu),
    D(dimaltz), D(dimaunit), D(dimdec), D(dimfit), D(dimjust), D(dimsd1), D(dimsd2),
    D(dimtdec), D(dimtolj), D(dimtzin), D(dimunit), D(dimupt),
};
#undef D
#undef DT

// Variables of the drawing database that the header record keeps in
// another form, and values that differ, each with the published source
// of the library's value.
const std::map<std::string, std::string> kKnown = {
    // Kept beside the record: the version comes from the version code,
    // the current names from the tail's handles (resolved on writing).
    {"acadver", "the version code's mark"},
    {"celtype", "current-object handle"}, {"clayer", "current-object handle"},
    {"cmlstyle", "current-object handle"}, {"dimstyle", "current-object handle"},
    {"dimtxsty", "current-object handle"}, {"textstyle", "current-object handle"},
    {"ucsname", "current-object handle"}, {"pucsname", "current-object handle"},
    // A code-page number, compared by its name below.
    {"dwgcodepage", "code-page number"},
    // An 8-byte handle, set from the library's handle seed.
    {"handseed", "handle"},
    // TREEDEPTH: 3020, the initial value the published command reference
    // gives; the drawing database starts at 0.
    {"treedepth", "the published command reference, TREEDEPTH, initial value 3020"},
};

std::string Text(const void *record, const Field &f) {
  const char *p = (const char *)record + f.offset;
  return std::string(p, strnlen(p, (size_t)f.count));
}

// Compares one variable; returns a description of the difference, or "".
std::string Differ(const std::string &name, const void *ours, const Field &mine,
                   const txl_DrawingHeader &theirs, const Field &ddb) {
  if (ddb.kind == kText || mine.kind == kText) {
    std::string a = mine.kind == kText ? Text(ours, mine) : "?";
    std::string b = ddb.kind == kText ? Text(&theirs, ddb) : "?";
    return a == b ? "" : name + ": \"" + a + "\" against \"" + b + "\"";
  }
  if (ddb.kind == kDate) {
    const auto *d = (const txl_Date *)((const char *)&theirs + ddb.offset);
    const auto *p = (const dwg_DatePair *)((const char *)ours + mine.offset);
    return d->day == p->day && (d->fraction == 0) == (p->ms == 0) ? "" : name + ": dates differ";
  }
  if (mine.kind == kDate) {  // an elapsed time the drawing database keeps in days
    const auto *p = (const dwg_DatePair *)((const char *)ours + mine.offset);
    double days = p->day + p->ms / 86400000.0;
    return days == Number(&theirs, ddb, 0) ? "" : name + ": elapsed times differ";
  }
  int n = ddb.count;
  if (mine.count < n) return name + ": fewer coordinates";
  for (int i = 0; i < n; i++) {
    double a = Number(ours, mine, i), b = Number(&theirs, ddb, i);
    if (a != b) return name + "[" + std::to_string(i) + "]: " + std::to_string(a) + " against " + std::to_string(b);
  }
  return "";
}

TEST(DwgHeaderTemplate, AgreesWithTheDrawingDatabase) {
  txl_DrawingHeader theirs;
  memset(&theirs, 0, sizeof theirs);
  ASSERT_EQ(txl_InitDrawingHeader(0, &theirs), 0);
  dwg_HeaderRecord ours;
  memset(&ours, 0x5A, sizeof ours);
  dwg_HeaderDefaults(&ours);

  int compared = 0;
  std::string differences;
  for (const auto &[name, ddb] : DdbFields()) {
    if (kKnown.count(name)) continue;
    auto it = kHeader.find(name);
    if (it == kHeader.end()) {
      differences += name + ": no field in the header record\n";
      continue;
    }
    std::string d = Differ(name, &ours, it->second, theirs, ddb);
    if (!d.empty()) differences += d + "\n";
    compared++;
  }
  EXPECT_EQ(differences, "");
  EXPECT_GT(compared, 140);

  // The known differences hold what the list says.
  char page[DWG_CODEPAGE_NAME_SIZE];
  ASSERT_EQ(dwg_CodePageName(ours.dwgcodepage, page), 1);
  EXPECT_STRCASEEQ(page, theirs.dwgcodepage);
  EXPECT_EQ(ours.treedepth, 3020);
  EXPECT_EQ(ours.handling, 1);
}

TEST(DwgHeaderTemplate, DimstyleTemplateAgreesWithTheDrawingDatabase) {
  txl_DrawingHeader theirs;
  memset(&theirs, 0, sizeof theirs);
  ASSERT_EQ(txl_InitDrawingHeader(0, &theirs), 0);
  dwg_DimstyleRecord ours;
  memset(&ours, 0x5A, sizeof ours);
  dwg__DimstyleTemplate(&ours);

  auto ddb = DdbFields();
  int compared = 0;
  std::string differences;
  for (const auto &[name, mine] : kDimstyle) {
    auto it = ddb.find(name);
    if (it == ddb.end()) {
      differences += name + ": not a variable of the drawing database\n";
      continue;
    }
    std::string d = Differ(name, &ours, mine, theirs, it->second);
    if (!d.empty()) differences += d + "\n";
    compared++;
  }
  EXPECT_EQ(differences, "");
  EXPECT_EQ(compared, (int)kDimstyle.size());
  EXPECT_STREQ(ours.name, "STANDARD");
  EXPECT_EQ(ours.xref_index, -1);
  EXPECT_TRUE(dwg_HandleIsNull(&ours.dimtxsty));
  EXPECT_EQ(ours.xdata, nullptr);
}

// Texts of the header that fill their field without a NUL reach the
// DIMSTYLE record cut and terminated, never read past.
TEST(DwgHeaderTemplate, DimensionTextsWithoutNulAreCutToTheirField) {
  dwg_HeaderRecord h;
  dwg_HeaderDefaults(&h);
  memset(h.dimblk, 'B', sizeof h.dimblk);
  memset(h.dimpost, 'P', sizeof h.dimpost);
  memset(h.dimapost, 'A', sizeof h.dimapost);
  dwg_DimstyleRecord d;
  memset(&d, 0x5A, sizeof d);
  dwg__DimstyleFromHeaderFields(&h, &d);
  EXPECT_EQ(std::string(d.dimblk), std::string(32, 'B'));
  EXPECT_EQ(std::string(d.dimpost), std::string(16, 'P'));
  EXPECT_EQ(std::string(d.dimapost), std::string(15, 'A'));
}

}  // namespace
