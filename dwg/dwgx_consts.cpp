/*
** dwgx_consts.cpp -- the published facts the DWG exchange writes: the
** standard names of a drawing's first records, the continuous line type's
** description, the VIEWPORT entity's view-settings marker and application,
** the names of the two space blocks, the form of an anonymous block's
** name on load; what the load's entity converters fill in where the file
** gives no text.  dwg/README.md names each source.
*/
#include "dwg/dwgx_int.h"
#include "dwg/dwgx_rent.h"

const char dwgx__Layer0[] = "0";
const char *const dwgx__StandardLtypes[3] = {"CONTINUOUS", "BYBLOCK", "BYLAYER"};
const char dwgx__ContinuousText[] = "Solid line";
const char dwgx__ViewportMarker[] = "MVIEW";
const char dwgx__ViewportApp[] = "ACAD";
const char dwgx__ModelSpace[] = "*MODEL_SPACE";
const char dwgx__PaperSpace[] = "*PAPER_SPACE";
const char dwgx__AnonymousFormat[] = "*%.*s%d";
const char dwgx__StandardStyle[] = "STANDARD";
const char dwgx__ShapeNumberFormat[] = "%u";
const char dwgx__SolidSuffix[] = "";
