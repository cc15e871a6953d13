/*
** txlo_drawingdb.cpp -- the drawing database of an output file: made as a
** model of the entity database with the drawing-database hooks, its
** format and version taken from the options; and the save at the end of a
** chain, called through the hooks of that model.
*/
#include "output/txlo.h"

#include <cstring>
#include <unistd.h>

#include "toolkit/mda/mda.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

#define TXLO_FORMATTING TXLO_ID(24)

/* The creation record of the drawing database in hand: its save hook is
** the one installed in the model. */
static MDA_MODEL_OPTIONS txlo__DbOptions;

void txlo_CreateDrawingDb(MDA_MODEL_OPTIONS *options, int *model, MSG_ID *status)
{
  *status = 0;
  *model = 0;
  MSG_ID st = mda_InitModelOptions(0, options);
  if (st == 0) st = txl_SetDrawingDbHooks(0, options);
  if (st) {
    txlo_IssueStop("drawing database", st);
    *status = TXLO_ST_REPORTED;
    return;
  }
  if (!getcwd(txlo_Context.saved_directory, sizeof txlo_Context.saved_directory))
    txlo_Context.saved_directory[0] = '\0';
  st = mda_CreateModel(0, options, model);
  if (st) {
    txlo_IssueStop("drawing database", st);
    *status = TXLO_ST_REPORTED;
    *model = 0;
    return;
  }
  txl_DrawingHeaderBlock *block = (txl_DrawingHeaderBlock *)options->user_block;
  if (block) {
    if (strcmp(txl_Options.file_type, "DWG") == 0) block->format = TXL_FORMAT_DWG;
    block->version = txl_Options.file_version;
  }
  txlo__DbOptions = *options;
}

void txlo_SaveDrawing(MSG_ID *status)
{
  *status = 0;
  msg_Print(0, TXLO_FORMATTING, txl_Options.file_type, txlo_Context.output_path);
  txl_SaveHook save = txl_SaveHookOf(&txlo__DbOptions);
  if (!save) {
    *status = msg_IssuePrint(MSG_F_DISCARD, DDH_NOT_AVAILABLE, MSG_FATAL, "writing");
    if (*status == 0) *status = TXLO_ST_REPORTED;
    return;
  }
  *status = save(txlo_SaveFlags(), txlo_Context.drawing_model, txlo_Context.output_path, 0);
}

uint32_t txlo_SaveFlags(void)
{
  /* Under overwrite "NO" the save itself takes the name only while it is
  ** free, at the moment the file is complete. */
  const char *ow = txl_Options.overwrite ? txl_Options.overwrite : "";
  return strcmp(ow, "NO") == 0 ? 0u : 4u;
}
