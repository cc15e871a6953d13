/*
** dwgx_rkinds.cpp -- the converters of a DWG load by kind: one row per
** library entity kind, per table in the order the tables step runs, the
** block definitions and the object kinds.  A null row passes its kind
** over: counted and reported once per load, and the load goes on.
*/
#include "dwg/dwgx_read.h"

const dwgx_EntityConverter dwgx__EntityConverters[DWGX_ENTITY_KINDS] = {
  /*  0 */ nullptr,
  /*  1 LINE */ dwgx__ConvertLine,
  /*  2 POINT */ dwgx__ConvertPoint,
  /*  3 CIRCLE */ dwgx__ConvertCircle,
  /*  4 SHAPE */ dwgx__ConvertShape,
  /*  5 ELLIPSE */ dwgx__ConvertEllipse,
  /*  6 SPLINE */ dwgx__ConvertSpline,
  /*  7 TEXT */ dwgx__ConvertText,
  /*  8 ARC */ dwgx__ConvertArc,
  /*  9 TRACE */ dwgx__ConvertTrace,
  /* 10 REGION */ dwgx__ConvertRegion,
  /* 11 SOLID */ dwgx__ConvertSolid,
  /* 12 BLOCK */ nullptr,
  /* 13 ENDBLK */ nullptr,
  /* 14 INSERT (with its ATTRIBs) */ dwgx__ConvertInsert,
  /* 15 ATTDEF */ dwgx__ConvertAttdef,
  /* 16 ATTRIB: outside an INSERT, left out by the dispatch */ nullptr,
  /* 17 SEQEND: passed over silently by the dispatch */ nullptr,
  /* 18: passed over silently by the dispatch */ nullptr,
  /* 19 POLYLINE (with its VERTEXes) */ dwgx__ConvertPolyline,
  /* 20 VERTEX */ dwgx__ConvertVertex,
  /* 21 3DLINE */ dwgx__Convert3dLine,
  /* 22 3DFACE */ dwgx__Convert3dFace,
  /* 23 DIMENSION */ dwgx__ConvertDimension,
  /* 24 VIEWPORT */ dwgx__ConvertViewport,
  /* 25 3DSOLID */ dwgx__Convert3dSolid,
  /* 26 RAY */ dwgx__ConvertRay,
  /* 27 XLINE */ dwgx__ConvertXline,
  /* 28 MTEXT */ dwgx__ConvertMtext,
  /* 29 LEADER */ dwgx__ConvertLeader,
  /* 30 TOLERANCE */ dwgx__ConvertTolerance,
  /* 31 MLINE */ dwgx__ConvertMline,
  /* 32 */ nullptr,
  /* 33 */ nullptr,
  /* 34 */ nullptr,
  /* 35 BODY */ dwgx__ConvertBody,
};

const dwgx_TableRow dwgx__TableConverters[DWGX_TABLES] = {
  {"LAYER table entries", dwg_LayerCount, dwgx__ConvertLayerTable},
  {"STYLE table entries", dwg_StyleCount, dwgx__ConvertStyleTable},
  {"VPORT table entries", dwg_VportCount, dwgx__ConvertVportTable},
  {"UCS table entries", dwg_UcsCount, dwgx__ConvertUcsTable},
  {"LTYPE table entries", dwg_LtypeCount, dwgx__ConvertLtypeTable},
  {"APPID table entries", dwg_AppidCount, dwgx__ConvertAppidTable},
  {"VIEW table entries", dwg_ViewCount, dwgx__ConvertViewTable},
  {"DIMSTYLE table entries", dwg_DimstyleCount, dwgx__ConvertDimstyleTable},
};

const dwgx_StepConverter dwgx__BlocksConverter = dwgx__ConvertBlocks;

const dwgx_ObjectHooks dwgx__ObjectConverters = {
  /* root dictionary */ dwgx__ConvertRootDictionary,
  /* dictionary */ dwgx__ConvertDictionaries,
  /* multiline style */ dwgx__ConvertMlineStyles,
  /* group */ dwgx__ConvertGroups,
};
