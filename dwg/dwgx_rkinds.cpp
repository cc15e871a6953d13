/*
** dwgx_rkinds.cpp -- the converters of a DWG load by kind: one row per
** library entity kind, per table in the order the tables step runs, the
** block definitions and the object kinds.  A null row passes its kind
** over: counted and reported once per load, and the load goes on.
*/
#include "dwg/dwgx_read.h"

const dwgx_EntityConverter dwgx__EntityConverters[DWGX_ENTITY_KINDS] = {
  /*  0 */ nullptr,
  /*  1 LINE */ nullptr,
  /*  2 POINT */ nullptr,
  /*  3 CIRCLE */ nullptr,
  /*  4 SHAPE */ nullptr,
  /*  5 ELLIPSE */ nullptr,
  /*  6 SPLINE */ nullptr,
  /*  7 TEXT */ nullptr,
  /*  8 ARC */ nullptr,
  /*  9 TRACE */ nullptr,
  /* 10 REGION */ nullptr,
  /* 11 SOLID */ nullptr,
  /* 12 BLOCK */ nullptr,
  /* 13 ENDBLK */ nullptr,
  /* 14 INSERT (with its ATTRIBs) */ nullptr,
  /* 15 ATTDEF */ nullptr,
  /* 16 ATTRIB: outside an INSERT, left out by the dispatch */ nullptr,
  /* 17 SEQEND: passed over silently by the dispatch */ nullptr,
  /* 18: passed over silently by the dispatch */ nullptr,
  /* 19 POLYLINE (with its VERTEXes) */ nullptr,
  /* 20 VERTEX */ nullptr,
  /* 21 3DLINE */ nullptr,
  /* 22 3DFACE */ nullptr,
  /* 23 DIMENSION */ nullptr,
  /* 24 VIEWPORT */ nullptr,
  /* 25 3DSOLID */ nullptr,
  /* 26 RAY */ nullptr,
  /* 27 XLINE */ nullptr,
  /* 28 MTEXT */ nullptr,
  /* 29 LEADER */ nullptr,
  /* 30 TOLERANCE */ nullptr,
  /* 31 MLINE */ nullptr,
  /* 32 */ nullptr,
  /* 33 */ nullptr,
  /* 34 */ nullptr,
  /* 35 BODY */ nullptr,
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
