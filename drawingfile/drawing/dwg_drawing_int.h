/*
** dwg_drawing_int.h -- workers that the files of the drawing module share
** and that are no part of the library's interface.
*/
#ifndef ZV_DRAWINGFILE_DRAWING_DWG_DRAWING_INT_H
#define ZV_DRAWINGFILE_DRAWING_DWG_DRAWING_INT_H

#include <cstddef>

#include "drawingfile/core/dwg_int.h"

#define DWG_PI 3.14159265358979323846

/* Copies the text of from (at most from_size bytes, up to its NUL) into a
** field of to_size bytes, cut to to_size - 1 and padded with NULs. */
void dwg__CopyText(char *to, size_t to_size, const char *from, size_t from_size);

/* The DIMSTYLE template (dwg_DimstyleDefaults without the text style). */
void dwg__DimstyleTemplate(dwg_DimstyleRecord *record);
/* Each dimension variable of the header into the DIMSTYLE field of the
** same name. */
void dwg__DimstyleFromHeaderFields(const dwg_HeaderRecord *h, dwg_DimstyleRecord *d);

#endif
