/*
** txl_trans.cpp -- the drawing list's definition "trans": sections
** translations (the list of model/file pairs), config_file and
** direction_trans, every field a vstring.
*/
#include <cstddef>
#include <iterator>

#include "toolkit/ddf/ddf.h"
#include "translator/run/txl_run.h"

// Describes the three sections as a row table and hands out one definition built from it.
// txl_TransDefinition defines it on the first request and returns the same pointer afterwards,
// until txl_ReleaseTransDefinition drops it; a later request then defines it again.
static const DDF_SRC txl__trans_rows[] = {
  ddf_Type(TXL_TRANS_LIST, "translations", "Zelvar Translations"),
  ddf_StructVar("trans_list", "Model and drawing file pairs"),
    ddf_Field(DDF_VSTRING, "drive", "Kavro drive"),
    ddf_Field(DDF_VSTRING, "group", "Kavro group"),
    ddf_Field(DDF_VSTRING, "user", "Kavro user"),
    ddf_Field(DDF_VSTRING, "zv_dwg", "Kavro model name"),
    ddf_Field(DDF_VSTRING, "dxf_file", "Drawing file name"),
  ddf_End(),

  ddf_Type(TXL_TRANS_CONFIG, "config_file", "Configuration File Name"),
  ddf_Field(DDF_VSTRING, "config_file_name", "Configuration File Name"),

  ddf_Type(TXL_TRANS_DIR, "direction_trans", "Translator direction"),
  ddf_Field(DDF_VSTRING, "dir", "Direction"),
  ddf_Field(DDF_VSTRING, "logfile", "Log File Name"),
  ddf_Field(DDF_VSTRING, "overwrite", "Overwrite flag"),
  ddf_Field(DDF_VSTRING, "file_type", "DXF/DWG file type"),
};

// Null means not defined yet; the release function relies on this to be harmless when called
// twice.
static const DDF *txl__trans;

MSG_ID txl_TransDefinition(const DDF **out)
{
  if (!txl__trans) {
    MSG_ID st = ddf_Define("trans", 1, 0, txl__trans_rows, (int)std::size(txl__trans_rows),
                           &txl__trans);
    if (st) {
      // Staying null after a failure lets the next call try again.
      txl__trans = nullptr;
      *out = nullptr;
      return st;
    }
  }
  *out = txl__trans;
  return 0;
}

void txl_ReleaseTransDefinition(void)
{
  if (txl__trans) ddf_Release(txl__trans);
  txl__trans = nullptr;
}
