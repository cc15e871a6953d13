/*
** txl_colours.cpp -- the colour tables of the two directions: Kavro
** colour numbers (0 to 120) to DXF colour numbers, and DXF colour numbers
** (1 to 255) to Kavro colours, and which colours come back as they went.
**
** The two tables are each other's inverse on the colours they share: a
** DXF colour that some Kavro colour is written as comes back as that
** Kavro colour.  Where several are written alike it comes back as one of
** them: the lowest, but for seven DXF colours that come back as another
** (20 as 46, 21 as 44, 33 as 115, 51 as 95, 123 as 33, 133 as 87, 151 as
** 64); the other Kavro colours written alike come back changed.  Every other
** DXF colour comes in as the Kavro colour its entry gives, which goes out
** as another DXF colour.  The colours that change are counted and
** reported by each direction (txl_CountChange).
*/
#include "translator/txl.h"

/* Kavro colour -> DXF colour; 0, the default colour, gives 7. */
const int32_t txl_DxfColourOf[TXL_KAVRO_COLOURS] = {
    7, 3, 4, 1, 2, 6, 112, 23, 33, 163, 5, 202,
    21, 211, 143, 220, 151, 123, 9, 222, 200, 230, 20, 30,
    40, 41, 51, 51, 61, 81, 70, 93, 113, 123, 133, 143,
    153, 171, 150, 152, 162, 7, 7, 31, 21, 11, 20, 240,
    22, 32, 24, 7, 7, 101, 91, 90, 70, 100, 103, 83,
    105, 7, 7, 151, 151, 161, 171, 150, 160, 172, 174, 7,
    7, 201, 201, 211, 210, 213, 212, 215, 214, 7, 7, 121,
    121, 131, 130, 133, 132, 135, 134, 7, 7, 41, 41, 51,
    50, 53, 52, 55, 54, 7, 7, 191, 191, 201, 200, 203,
    202, 205, 204, 31, 31, 31, 31, 33, 33, 35, 35, 35,
    35,
};

/* DXF colour -> Kavro colour; entry 0 (BYBLOCK) is not read. */
const int32_t txl_KavroColourOf[TXL_DXF_COLOURS] = {
    0, 3, 4, 1, 2, 10, 5, 0, 18, 18, 3, 45, 3, 45, 3, 45,
    3, 45, 3, 45, 46, 44, 48, 7, 50, 7, 50, 7, 50, 7, 23, 43,
    49, 115, 49, 117, 49, 117, 49, 117, 24, 25, 99, 98, 99, 98, 100, 98,
    100, 98, 96, 95, 98, 97, 100, 99, 100, 99, 100, 99, 29, 28, 56, 57,
    59, 60, 59, 60, 59, 60, 30, 53, 54, 55, 57, 56, 59, 60, 59, 60,
    30, 29, 54, 59, 57, 56, 59, 60, 59, 60, 55, 54, 54, 31, 57, 56,
    59, 60, 59, 60, 57, 53, 54, 58, 57, 60, 59, 60, 59, 60, 31, 33,
    6, 32, 31, 33, 31, 33, 31, 33, 33, 83, 32, 33, 31, 33, 31, 33,
    31, 33, 86, 85, 88, 87, 90, 89, 90, 89, 90, 89, 64, 63, 66, 14,
    66, 65, 66, 65, 66, 65, 38, 64, 39, 36, 68, 65, 68, 65, 68, 65,
    68, 65, 40, 9, 68, 65, 68, 65, 68, 65, 70, 37, 69, 65, 70, 65,
    68, 65, 68, 65, 70, 65, 68, 65, 68, 65, 68, 65, 68, 65, 37, 103,
    67, 75, 67, 75, 67, 75, 67, 75, 20, 73, 11, 107, 110, 109, 78, 73,
    78, 73, 76, 13, 78, 77, 80, 79, 78, 77, 78, 77, 15, 74, 19, 76,
    77, 76, 78, 77, 78, 77, 21, 74, 47, 76, 49, 76, 49, 77, 49, 77,
    47, 74, 47, 76, 49, 76, 49, 77, 49, 77, 18, 18, 18, 18, 0, 0,
};

int32_t txl_DxfColour(int32_t kavro)
{
  return kavro >= 0 && kavro < TXL_KAVRO_COLOURS ? txl_DxfColourOf[kavro] : 7;
}

int32_t txl_KavroColour(int32_t dxf)
{
  return dxf >= 1 && dxf < TXL_DXF_COLOURS ? txl_KavroColourOf[dxf] : 0;
}
