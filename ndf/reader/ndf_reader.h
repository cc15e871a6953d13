/*
** ndf_reader.h -- the NDF reader: a neutral data file into models of the
** model store (the input direction of zvndf).
*/
#ifndef ZV_NDF_READER_NDF_READER_H
#define ZV_NDF_READER_NDF_READER_H

/* Reads the open NDF file (ndf_Ndf) with the open translation list
** (ndf_Run.list) and files its models; reports its own failures and calls
** ndf_NoteFailure for a model it skips or cannot file. */
void ndf_ReadNeutralFile(void);

#endif
