/*
** mda_save.h -- internals of the saved-model text format shared with the
** module's tests: the line limit and the steps of the writer and reader.
*/
#ifndef ZV_TOOLKIT_MDA_MDA_SAVE_H
#define ZV_TOOLKIT_MDA_MDA_SAVE_H

#include "toolkit/mda/mda.h"

struct DDF_FIELD;

/* Characters of one line of a saved model, its line break included. */
#define MDA_LINE_MAX 32767
/* Characters of a line that holds a piece of a long text, its marks
** included. */
#define MDA_TEXT_LINE 4096

int mda__SaveEntity(MDA_PTR ptr);
MSG_ID mda__WriteField(void *record, int count, int type, void *address,
                       const DDF_FIELD *desc);
MSG_ID mda__ReadField(void *record, int count, int type, void *address,
                      const DDF_FIELD *desc);
MSG_ID mda__NextToken(void);

#endif
