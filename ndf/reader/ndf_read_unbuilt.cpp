/*
** ndf_read_unbuilt.cpp -- the input direction while this build does not
** hold the NDF reader: the run says so and fails.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_run.h"
#include "ndf/reader/ndf_reader.h"

void ndf_ReadNeutralFile(void) {
  ndf_MessageArgs.texts[0] = "input (NDF to model)";
  ndf_ReportMessage(NDF_MSG_NOT_AVAILABLE);
  ndf_NoteFailure();
}
