/*
** txl_cfh.cpp -- the configuration file's definition "cfh": section
** output (20 keys, layer_mapping an array of {zvattr, layername} pairs
** sized by its block) and section input (9 keys).  The rows follow the
** fields of txl_CfhOutput and txl_CfhInput in order.
*/
#include <iterator>

#include "toolkit/ddf/ddf.h"
#include "translator/txl_options.h"

// Describes the two configuration sections as one flat row table and turns it into a definition on
// the first request. The result is kept in a file-scope pointer that later requests hand out
// again, until the release function drops it and the next request builds it anew. Row order
// matters: a type row opens a section, and the rows between the structure row and its end row
// belong to each mapping pair, not to the section.
static const DDF_SRC txl__cfh_rows[] = {
  ddf_Type(TXL_CFH_OUTPUT, "output", "Output parameters"),
  ddf_Field(DDF_VSTRING, "blockname", "Block name method"),
  ddf_Field(DDF_VSTRING, "colorwhite", "All DXF entities white"),
  ddf_Field(DDF_VSTRING, "elementcolor", "element, overlay or none"),
  ddf_Field(DDF_VSTRING, "layertarget", "Layer Target"),
  ddf_Field(DDF_VSTRING, "layer", "Entity layering method"),
  ddf_StructVar("layer_mapping", "Array of mapping pairs"),
    ddf_Field(DDF_VSTRING, "zvattr", "Valid ZV attribute name"),
    ddf_Field(DDF_VSTRING, "layername", "DXF Layer name"),
  ddf_End(),
  ddf_Field(DDF_VSTRING, "fill", "Trans. Area Fill"),
  ddf_Field(DDF_VSTRING, "noshow", "Trans. No show entities"),
  ddf_Field(DDF_VSTRING, "points", "Trans. Points"),
  ddf_Field(DDF_VSTRING, "textstyle", "DXF text style"),
  ddf_Field(DDF_VSTRING, "textfont", "DXF text font"),
  ddf_Field(DDF_VSTRING, "createdimension", "Translate dimension as functional"),
  ddf_Field(DDF_DOUBLE, "linapp", "Linear Approximation Tolerance"),
  ddf_Field(DDF_VSTRING, "rndtext", "Round Trip 2-byte Text"),
  ddf_Field(DDF_VSTRING, "subordblocks", "Create blocks with inherited attributes"),
  ddf_Field(DDF_VSTRING, "unique_layer_names", "Create unique layer names for multiple models"),
  ddf_Field(DDF_VSTRING, "file_version", "DXF/DWG file version"),
  ddf_Field(DDF_VSTRING, "geotol", "Support geotol chars with font"),
  ddf_Field(DDF_VSTRING, "view_scale", "Apply View scale to views"),
  ddf_Field(DDF_VSTRING, "widelines", "Geometry with witdh becomes polylines"),

  ddf_Type(TXL_CFH_INPUT, "input", "Input Parameters"),
  ddf_Field(DDF_VSTRING, "bylayer", "Create Model for each layer"),
  ddf_Field(DDF_VSTRING, "dimexplode", "Explode dimensions"),
  ddf_Field(DDF_VSTRING, "polyline", "Trans. Polyline to line"),
  ddf_Field(DDF_VSTRING, "polylinewid", "Polyline width method"),
  ddf_Field(DDF_DOUBLE, "textscale", "Text scale"),
  ddf_Field(DDF_VSTRING, "frozenlayers", "Translate frozen layers"),
  ddf_Field(DDF_VSTRING, "rndblocks", "Round trip block names"),
  ddf_Field(DDF_VSTRING, "trans_unused_blks", "Translate Unused Blocks"),
  ddf_Field(DDF_VSTRING, "retaindxfcharcodes", "Retain DXF Char Codes"),
};

// Null means not defined: the state at program start, after a failed definition and after a
// release.
static const DDF *txl__cfh;

// The pointer handed out stays held here, so a caller must not release it itself: the next request
// would return the released definition. On failure the caller gets null and the status of
// ddf_Define.
MSG_ID txl_CfhDefinition(const DDF **out)
{
  if (!txl__cfh) {
    // The row count is taken from the array, so a row can be added without adjusting a number
    // here.
    MSG_ID st = ddf_Define("cfh", 1, 0, txl__cfh_rows, (int)std::size(txl__cfh_rows), &txl__cfh);
    if (st) {
      // Whatever the failed call stored is dropped, so the next request tries again instead of
      // returning it.
      txl__cfh = nullptr;
      *out = nullptr;
      return st;
    }
  }
  *out = txl__cfh;
  return 0;
}

// May be called with nothing defined, or twice in a row; the second call finds null and releases
// nothing.
void txl_ReleaseCfhDefinition(void)
{
  if (txl__cfh) ddf_Release(txl__cfh);
  // Without this reset the next request would skip the definition and hand out the released
  // pointer.
  txl__cfh = nullptr;
}
