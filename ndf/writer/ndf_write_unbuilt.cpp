/*
** ndf_write_unbuilt.cpp -- the output direction while this build does not
** hold the NDF writer: the run says so and fails; the NDF file is left
** incomplete, so the one named in the translation list is not touched.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_run.h"
#include "ndf/writer/ndf_writer.h"

void ndf_WriteNeutralFile(void) {
  ndf_MessageArgs.texts[0] = "output (model to NDF)";
  ndf_ReportMessage(NDF_MSG_NOT_AVAILABLE);
  ndf_NoteFailure();
}
