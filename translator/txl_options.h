/*
** txl_options.h -- the run's option record txl_Options, the configuration
** file's compiled-in definition "cfh", and the checks that fill the record
** from the configuration records: the keyword tables and initial values,
** the layer maps by line type and colour, the input and the output checks.
**
** txl_Options is the one place the output and input directions read the
** run's options from: the general options of the drawing list, the
** current model address, the output path, the element mode word, the
** model space, the checked option fields and the layer maps.
**
** A configuration file holds sections "output:" and "input:"; each becomes
** one record of the "cfh" definition (txl_CfhOutput, txl_CfhInput).  Text
** values are vstrings (null when the key is absent); layer_mapping is an
** array of {zvattr, layername} pairs in a memory block hung on the record.
**
** Decisions taken here, once:
**  - Every text field of txl_Options is an own copy (malloc), the defaults
**    included; txl_FreeOptions releases them and txl_BuildMaptableKeywords
**    starts from a cleared record (it calls txl_FreeOptions first).
**  - The messages TXLC has no text for are given their texts in unused
**    TXLC numbers, in the wording of their neighbours:
**      TXLC 5  elementcolor, TXLC 6  unique_layer_names, TXLC 7 widelines,
**      TXLC 8  a layer_mapping block that is not a whole number of pairs,
**      TXLC 15 frozenlayers, TXLC 16 rndblocks, TXLC 17 retaindxfcharcodes,
**      TXLC 18 the warning for a layer name cut to fit a map slot.
**  - A layer name longer than a map slot (31 characters) is cut to its
**    first 31 characters; the cut is reported with TXLC 18 at level
**    warning, printed at once, and the map is built all the same.
**  - `textfont` is upper-cased in the copy only, like `textstyle`; the
**    record keeps the text as given.
**  - A copy that cannot be allocated fails the check with the toolkit's
**    memory message (KTV 2) at level fatal.
**  - txl_CheckInputRecord and txl_CheckOutputRecord run a check on a record
**    already in hand (no locking); txl_ParseInputOptions and
**    txl_ParseOutputOptions lock the record by its pointer around them.
*/
#ifndef ZV_TRANSLATOR_TXL_OPTIONS_H
#define ZV_TRANSLATOR_TXL_OPTIONS_H

#include <cstdint>

#include "drawingdb/ddb.h"
#include "toolkit/mda/mda_types.h"
#include "toolkit/msg/msg.h"
#include "translator/txl.h"

struct DDF;

/* ---- The configuration definition "cfh" --------------------------------- */
#define TXL_CFH_OUTPUT 0x10000u   /* section output: family 1, member 0 */
#define TXL_CFH_INPUT  0x20000u   /* section input: family 2, member 0 */

typedef struct txl_CfhPair {
  char *zvattr;
  char *layername;
} txl_CfhPair;

typedef struct txl_CfhOutput {
  txl_RecordHeader rh;
  char *blockname;
  char *colorwhite;
  char *elementcolor;
  char *layertarget;
  char *layer;
  txl_CfhPair *layer_mapping;   /* block hung on the record, or null */
  char *fill;
  char *noshow;
  char *points;
  char *textstyle;
  char *textfont;
  char *createdimension;
  double linapp;
  char *rndtext;
  char *subordblocks;
  char *unique_layer_names;
  char *file_version;
  char *geotol;
  char *view_scale;
  char *widelines;
} txl_CfhOutput;

typedef struct txl_CfhInput {
  txl_RecordHeader rh;
  char *bylayer;
  char *dimexplode;
  char *polyline;
  char *polylinewid;
  double textscale;
  char *frozenlayers;
  char *rndblocks;
  char *trans_unused_blks;
  char *retaindxfcharcodes;
} txl_CfhInput;

/* The definition, built on first use; 0 or the definition module's
** failure.  txl_ReleaseCfhDefinition frees it (teardown). */
MSG_ID txl_CfhDefinition(const DDF **out);
void txl_ReleaseCfhDefinition(void);

/* ---- The option record ---------------------------------------------------- */
#define TXL_MAX_LAYER_MAPS   126
#define TXL_MAP_TEXT         256   /* layer_map members, textstyle */
#define TXL_LINETYPES        120   /* line-type codes 0..119 */
#define TXL_COLORS           121   /* colour numbers 0..120 */
#define TXL_KEYWORD_LEN      17
#define TXL_MAP_LAYER_LEN    32    /* 31 characters and NUL */
#define TXL_TEXTFONT_MAX     32
#define TXL_PATH_MAX         1024

/* layer_method */
#define TXL_LAYER_BYVIEW     1
#define TXL_LAYER_BYLINETYPE 2
#define TXL_LAYER_BYCOLOR    3
#define TXL_LAYER_BYOVERLAY  5

/* elementcolor */
#define TXL_COLOR_ELEMENT    1
#define TXL_COLOR_OVERLAY    2
#define TXL_COLOR_BOTH       3
#define TXL_COLOR_WHITE      4

typedef struct txl_LayerMapPair {
  char zvattr[TXL_MAP_TEXT];
  char layername[TXL_MAP_TEXT];
} txl_LayerMapPair;

typedef struct txl_OptionRecord {
  /* General options of the drawing list. */
  char *dir;                  /* "INPUT" or "OUTPUT" */
  char *logfile;
  char *overwrite;            /* "YES" or "NO" */
  char file_type[4];          /* "DXF" or "DWG" */

  /* Current model address, output path, access-library words. */
  char drive[2];
  char group[5];
  char user[7];
  char model[21];
  char output_path[TXL_PATH_MAX];
  int32_t element_mode;       /* mode word of element reads: 1 */
  int32_t model_space;        /* model space of access calls: 1 */

  /* Output options. */
  char *blockname;            /* "1", "2", "3" */
  int32_t colorwhite;
  int32_t elementcolor;       /* TXL_COLOR_* */
  int32_t layertarget;        /* 0 TOLAYERS, 1 TOFILES */
  char *layertarget_name;
  int32_t layer_method;       /* TXL_LAYER_* */
  int32_t layer_map_count;
  txl_LayerMapPair layer_map[TXL_MAX_LAYER_MAPS];
  int32_t fill;
  char *noshow;               /* "YES", "NO" */
  int32_t points;
  int32_t createdimension;
  char textstyle[TXL_MAP_TEXT];
  int32_t textstyle_custom;
  char *textfont;
  int32_t textfont_custom;
  double linapp;
  int32_t rndtext;
  int32_t unique_layer_names;
  int32_t file_version;       /* 12 or 13 */
  int32_t geotol;
  int32_t view_scale;
  int32_t widelines;

  /* Input options. */
  char *bylayer;              /* "YES", "NO", "NONE", "TOMODEL", "TOOVERLAY" */
  char *dimexplode;
  char *polyline;
  char *polylinewid;          /* "NONE", "STYLE1", "STYLE2" */
  double textscale;
  char *frozenlayers;         /* "YES", "NO", "NOSHOW" */
  char *rndblocks;
  char *trans_unused_blks;
  int32_t retaindxfcharcodes;

  /* Keyword tables and layer maps. */
  char linetype_names[TXL_LINETYPES][TXL_KEYWORD_LEN];
  char color_names[TXL_COLORS][TXL_KEYWORD_LEN];
  char linetype_layer[TXL_LINETYPES][TXL_MAP_LAYER_LEN];
  char color_layer[TXL_COLORS][TXL_MAP_LAYER_LEN];
} txl_OptionRecord;

extern txl_OptionRecord txl_Options;

/* Messages the set has no text for (texts given in txl_msg_common.cpp). */
#define TXLC_BAD_ELEMENTCOLOR    TXLC_ID(5)
#define TXLC_BAD_UNIQUE_LAYERS   TXLC_ID(6)
#define TXLC_BAD_WIDELINES       TXLC_ID(7)
#define TXLC_BAD_MAPPING_ARRAY   TXLC_ID(8)
#define TXLC_BAD_FROZENLAYERS    TXLC_ID(15)
#define TXLC_BAD_RNDBLOCKS       TXLC_ID(16)
#define TXLC_BAD_RETAINCODES     TXLC_ID(17)
#define TXLC_LAYERNAME_CUT       TXLC_ID(18)   /* (name, cut name) */

/* Frees the text fields and clears the record. */
void txl_FreeOptions(void);

/* Initial values, keyword tables, maps all "0".  Status always 0. */
void txl_BuildMaptableKeywords(MSG_ID *status);
/* Layer maps from layer_map[0 .. layer_map_count - 1].  Status 0, or 1
** after the failure was issued at level fatal. */
void txl_BuildLinetypeLayerMap(MSG_ID *status);
void txl_BuildColorLayerMap(MSG_ID *status);

/* The checks of one section.  Status 0, or 1 after the failure was issued
** at level fatal. */
void txl_ParseInputOptions(MDA_PTR record, MSG_ID *status);
void txl_ParseOutputOptions(MDA_PTR record, MSG_ID *status);
void txl_CheckInputRecord(txl_CfhInput *rec, MSG_ID *status);
void txl_CheckOutputRecord(txl_CfhOutput *rec, MSG_ID *status);

#endif
