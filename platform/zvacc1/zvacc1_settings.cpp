/*
** zvacc1_settings.cpp -- the current settings of a space (colour, line
** style, line type, axis system) and the text settings, which the element
** creators put into every element they make.
*/
#include "platform/zvacc1/zvacc1_int.h"

#include <cstring>

// Indexed by a space's style. Each name is four characters, padded with blanks, and fills one word
// without its NUL. The bound of 18 in ZV_sstl2 and ZV_bucolr must change with the table.
static const char kStyles[19][5] = {"SLD ", "DSH1", "DSH2", "DSH3", "DSH4",
                                    "DSH5", "DSH6", "PL1 ", "PL2 ", "PL3 ",
                                    "CL1 ", "CL2 ", "CL3 ", "CL4 ", "CL5 ",
                                    "SBK1", "SBK2", "MTCH", "STCH"};
// Indexed by ltype, which ZV_styp keeps within 0 to 8: index 5 puts code 21 into the element.
static const int32_t kLineTypeCodes[9] = {0, 1, 2, 10, 11, 21, 31, 100, 40};

// Writes eight words starting at the 1-based word at, so at = 11 fills w[10] to w[17]. The caller
// provides the room and a valid space, as neither is tested.
void zvacc__AttrBlock(int32_t space, int32_t *w, long at) {
  zvacc_Space *sp = zvacc__Space(space);
  int32_t *a = w + at - 1;
  a[0] = kLineTypeCodes[sp->ltype];
  a[1] = 1;
  a[2] = sp->colour;
  memcpy(&a[3], kStyles[sp->style], 4);
  a[4] = 2;
  memcpy(&a[5], "NP  ", 4);
  a[6] = a[7] = 0; /* widths 0.0 */
}

// Zero selects the first entry of both tables, and an axis of 0 means none is set.
void zvacc__ResetSettings(void) {
  for (auto &sp : zvacc__conn.spaces) sp.colour = sp.style = sp.ltype = sp.axis = 0;
  zvacc__conn.text = zvacc_TextSettings{};
}

// Null while the connection is closed, which the setters answer with ZV_ST_INVALID.
static zvacc_Space *OpenSpace(int32_t space) {
  return zvacc__conn.open ? zvacc__Space(space) : nullptr;
}

int16_t ZV_scol(int32_t space, int32_t colour) {
  int st = zvacc__Enter("ZV_scol", "%d %d", space, colour);
  if (st >= 0) return (int16_t)st;
  zvacc_Space *sp = OpenSpace(space);
  if (!sp || colour < 0 || colour > 255) return ZV_ST_INVALID;
  sp->colour = colour;
  return 0;
}

int16_t ZV_sstl2(int32_t space, int32_t style) {
  int st = zvacc__Enter("ZV_sstl2", "%d %d", space, style);
  if (st >= 0) return (int16_t)st;
  zvacc_Space *sp = OpenSpace(space);
  if (!sp || style < 0 || style > 18) return ZV_ST_INVALID;
  sp->style = style;
  return 0;
}

int16_t ZV_styp(int32_t space, int32_t index) {
  int st = zvacc__Enter("ZV_styp", "%d %d", space, index);
  if (st >= 0) return (int16_t)st;
  zvacc_Space *sp = OpenSpace(space);
  if (!sp || index < 0 || index > 8) return ZV_ST_INVALID;
  sp->ltype = index;
  return 0;
}

int16_t ZV_stp2(int32_t horizontal, int32_t vertical, int32_t justification,
                int32_t fields) {
  int st = zvacc__Enter("ZV_stp2", "%d %d %d %d", horizontal, vertical,
                        justification, fields);
  if (st >= 0) return (int16_t)st;
  // These settings belong to the connection, not to a space, so the open test is made directly and
  // has its own status.
  if (!zvacc__conn.open) return ZV_ST_NODRIVE;
  if (horizontal < 0 || vertical < 0 || justification < 0 || fields < 0)
    return ZV_ST_INVALID;
  // The stored order differs from the parameters: fields comes first.
  zvacc__conn.text = {fields, horizontal, vertical, justification};
  return 0;
}

int16_t ZV_chgax(int32_t space, int32_t axis) {
  int st = zvacc__Enter("ZV_chgax", "%d %d", space, axis);
  if (st >= 0) return (int16_t)st;
  zvacc_Space *sp = OpenSpace(space);
  if (!sp) return ZV_ST_INVALID;
  // Any axis but 0 must be a type 950 element of the space's current model.
  if (axis != 0) {
    zvacc_Elem *e = zvacc__Find(zvacc__Current(space), axis);
    if (!e || e->itype != 950) return ZV_ST_INVALID;
  }
  sp->axis = axis;
  return 0;
}

int16_t ZV_bucolr(int32_t mode, int32_t space, int32_t one, int32_t values[2],
                  int32_t code) {
  int st = zvacc__Enter("ZV_bucolr", "%d %d %d %d", mode, space, one, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Space *sp = OpenSpace(space);
  if (!sp || !values) return ZV_ST_INVALID;
  if (mode == 1) {
    values[0] = sp->colour;
    values[1] = sp->style;
    return 0;
  }
  // Mode 1 has returned by now. Mode 2 checks both values before storing either, so a refused call
  // changes nothing.
  if (mode != 2 || values[0] < 0 || values[0] > 255 || values[1] < 0 || values[1] > 18)
    return ZV_ST_INVALID;
  sp->colour = values[0];
  sp->style = values[1];
  return 0;
}
