/*
** txli_convpending_poly.cpp -- placeholders of the polyline and mesh
** converters until they are built: nothing is made.
*/
#include "input/txli_conv.h"

MSG_ID txli__ConvertPolyline2D(int, MDA_PTR, int, MDA_PTR *) { return 0; }
MSG_ID txli__ConvertPolyline3D(int, MDA_PTR, int, MDA_PTR *) { return 0; }
MSG_ID txli__ConvertSplineFitPolyline(int, MDA_PTR, int, MDA_PTR *) { return 0; }
MSG_ID txli__ConvertPolygonMesh(int, MDA_PTR, int, MDA_PTR *) { return 0; }
MSG_ID txli__ConvertPolyfaceMesh(int, MDA_PTR, int, MDA_PTR *) { return 0; }
MSG_ID txli__ConvertSmoothMesh(int, MDA_PTR, int, MDA_PTR *) { return 0; }
MSG_ID txli__ConvertBezierMesh(int, MDA_PTR, int, MDA_PTR *) { return 0; }
