// Test support: header variables by their published names, each with the
// fields of the header record that hold it and the first version code
// whose file holds it, to set beside what the DWG judge reads.
#ifndef ZV_DRAWINGFILE_READ_TESTS_DWGT_HEADERVARS_H
#define ZV_DRAWINGFILE_READ_TESTS_DWGT_HEADERVARS_H

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "drawingfile/dwg.h"

// Lists drawing header variables in a table that pairs a name with a getter returning the record's
// value as doubles, so scalars, points and dates can be compared in one form. The macros build the
// rows, and the table is constant and shared by the files that include it. Numbers turns the text
// of a value into the same kind of list, so that the two sides can be set against each other
// element by element.
struct HeaderVar {
  const char *name;
  // Yields one element for a scalar or a date, two or three for a point, in x, y, z order where
  // the field is a point.
  std::function<std::vector<double>(const dwg_HeaderRecord &)> get;
  int16_t since = 0;                        // the first version code whose header holds it
};

// The cast lets integer and flag fields share the list with real ones. The optional last argument
// becomes since: DIMGAP with 4 gets 4, while ANGBASE without one leaves a trailing comma, which a
// braced list allows, and since stays 0.
#define HV(NAME, field, ...) {NAME, [](const dwg_HeaderRecord &h) { return std::vector<double>{(double)h.field}; }, __VA_ARGS__}
// There is no cast here, so the field must be an array of floating-point values: braces reject an
// integer variable as a narrowing conversion.
#define HP2(NAME, field, ...) {NAME, [](const dwg_HeaderRecord &h) { return std::vector<double>{h.field[0], h.field[1]}; }, __VA_ARGS__}
#define HP3(NAME, field, ...) \
  {NAME, [](const dwg_HeaderRecord &h) { return std::vector<double>{h.field[0], h.field[1], h.field[2]}; }, __VA_ARGS__}
// Only the day member of the date is taken, so any other part of it goes uncompared. No version
// argument is accepted, and since stays 0.
#define HD(NAME, field) {NAME, [](const dwg_HeaderRecord &h) { return std::vector<double>{(double)h.field.day}; }}

inline const std::vector<HeaderVar> kHeaderVars = {
    HV("ANGBASE", angbase),     HV("ANGDIR", angdir),       HV("ATTMODE", attmode),
    HV("AUNITS", aunits),       HV("AUPREC", auprec),       HV("CHAMFERA", chamfera, 2),
    HV("CHAMFERB", chamferb, 2),   HV("DIMALT", dimalt, 1),       HV("DIMALTD", dimaltd, 1),
    HV("DIMALTF", dimaltf, 1),     HV("DIMASO", dimaso, 1),       HV("DIMASZ", dimasz),
    HV("DIMCEN", dimcen),       HV("DIMDLE", dimdle),       HV("DIMDLI", dimdli),
    HV("DIMEXE", dimexe),       HV("DIMEXO", dimexo),       HV("DIMGAP", dimgap, 4),
    HV("DIMLFAC", dimlfac, 1),     HV("DIMLIM", dimlim),       HV("DIMRND", dimrnd),
    HV("DIMSAH", dimsah, 3),       HV("DIMSCALE", dimscale),   HV("DIMSE1", dimse1),
    HV("DIMSE2", dimse2),       HV("DIMSHO", dimsho, 1),       HV("DIMSOXD", dimsoxd, 3),
    HV("DIMTAD", dimtad),       HV("DIMTFAC", dimtfac, 4),     HV("DIMTIH", dimtih),
    HV("DIMTIX", dimtix, 3),       HV("DIMTM", dimtm),         HV("DIMTOFL", dimtofl, 3),
    HV("DIMTOH", dimtoh),       HV("DIMTOL", dimtol),       HV("DIMTP", dimtp),
    HV("DIMTSZ", dimtsz),       HV("DIMTVP", dimtvp, 3),       HV("DIMTXT", dimtxt),
    HV("DIMZIN", dimzin),       HV("ELEVATION", elevation), HP3("EXTMAX", extmax),
    HP3("EXTMIN", extmin),      HV("FILLETRAD", filletrad), HV("FILLMODE", fillmode),
    HP3("INSBASE", insbase),    HV("LIMCHECK", limcheck),   HP2("LIMMAX", limmax),
    HP2("LIMMIN", limmin),      HV("LTSCALE", ltscale),     HV("LUNITS", lunits),
    HV("LUPREC", luprec),       HV("MAXACTVP", maxactvp, 4),   HV("MIRRTEXT", mirrtext, 2),
    HV("ORTHOMODE", orthomode), HV("PDMODE", pdmode),       HV("PDSIZE", pdsize),
    HV("PELEVATION", pelevation, 4), HP3("PEXTMAX", pextmax, 4),  HP3("PEXTMIN", pextmin, 4),
    HP3("PINSBASE", pinsbase, 4),  HV("PLIMCHECK", plimcheck, 4), HP2("PLIMMAX", plimmax, 4),
    HP2("PLIMMIN", plimmin, 4),    HV("PLINEGEN", plinegen, 4),   HV("PLINEWID", plinewid),
    HV("PSLTSCALE", psltscale, 4), HP3("PUCSORG", pucsorg, 4),    HP3("PUCSXDIR", pucsxdir, 4),
    HP3("PUCSYDIR", pucsydir, 4),  HV("QTEXTMODE", qtextmode), HV("REGENMODE", regenmode),
    HV("SHADEDGE", shadedge, 4),   HV("SHADEDIF", shadedif, 4),   HV("SKETCHINC", sketchinc),
    HV("SKPOLY", skpoly),       HV("SPLINESEGS", splinesegs, 2), HV("SPLINETYPE", splinetype, 3),
    HV("SURFTAB1", surftab1, 3),   HV("SURFTAB2", surftab2, 3),   HV("SURFTYPE", surftype, 3),
    HV("SURFU", surfu, 3),         HV("SURFV", surfv, 3),         HV("TEXTSIZE", textsize),
    HV("THICKNESS", thickness), HV("TILEMODE", tilemode, 4),   HV("TRACEWID", tracewid),
    HP3("UCSORG", ucsorg, 3),      HP3("UCSXDIR", ucsxdir, 3),    HP3("UCSYDIR", ucsydir, 3),
    HV("UNITMODE", unitmode, 4),   HV("USERR1", userr1),       HV("USERR5", userr5),
    HV("USRTIMER", usrtimer),   HV("VISRETAIN", visretain, 4), HV("WORLDVIEW", worldview, 3),
    HD("TDCREATE", tdcreate),   HD("TDUPDATE", tdupdate),
};

// Splits on whitespace and converts each word, so "1 2.5" gives {1, 2.5}. An empty result means
// either blank text or a word that is not wholly a number.
inline std::vector<double> Numbers(const std::string &text) {
  std::vector<double> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) {
    char *end = nullptr;
    double d = strtod(w.c_str(), &end);
    // strtod stops at the first character it cannot use, so a word such as "12mm" leaves end at
    // "mm". One such word discards the numbers already gathered, so a partial list is never
    // returned.
    if (!end || *end) return {};
    out.push_back(d);
  }
  return out;
}


#endif
