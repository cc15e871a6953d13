/*
** ndf_writer.h -- the NDF writer: models of the model store into a
** neutral data file (the output direction of zvndf).
*/
#ifndef ZV_NDF_WRITER_NDF_WRITER_H
#define ZV_NDF_WRITER_NDF_WRITER_H

/* Writes the models of the open translation list (ndf_Run.list) to the
** open NDF file (ndf_Ndf); sets ndf_Ndf.complete when the whole file is
** written, reports its own failures and calls ndf_NoteFailure for a model
** it skips or cannot write completely. */
void ndf_WriteNeutralFile(void);

#endif
