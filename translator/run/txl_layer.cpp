/*
** txl_layer.cpp -- start-up and teardown of the drawing-database layer:
** its eight message sets, the drawing data definition, the current
** drawing header and the default entity header new records are given.
*/
#include "dxf/dxr.h"
#include "dxf/dxw.h"
#include "translator/run/txl_run.h"

/* The DXF reader owns the DXR set. */
MSG_ID txl__RegisterMsgSet1(int32_t flags)
{
  return dxf_RegisterReaderSet(flags);
}

/* The DXF writer owns the DXW set. */
MSG_ID txl__RegisterMsgSet2(int32_t flags)
{
  return dxf_RegisterWriterSet(flags);
}

MSG_ID txl_InitXlateLayer(int32_t flags)
{
  (void)flags;
  static MSG_ID (*const sets[])(int32_t) = {
    txl__RegisterMsgSet1, txl__RegisterMsgSet2, txl__RegisterMsgSet3,
    txl__RegisterMsgSet4, txl__RegisterMsgSet5, txl__RegisterMsgSet6,
  };
  MSG_ID st = txl_RegisterDrawingDbSets(0);
  if (st) return st;
  st = txl_InitDrawingDdf(0);
  if (st) return st;
  for (auto reg : sets)
    if ((st = reg(0)) != 0) return st;
  txl_CurrentDrawingHeader = nullptr;
  txl_InitDefaultEntityHeader(&txl_EntityDefaults);
  /* Drawing databases made from now on load through the DXF reader and
  ** save through the DXF writer (each of which hands DWG on). */
  txl_SetDrawingFileOps(txl_LoadDrawingFile, txl_SaveDrawingFile);
  return 0;
}

/* The registered sets stay until the toolkit shuts down; the definition
** built at start-up is released here. */
MSG_ID txl_TermXlateLayer(int32_t flags)
{
  (void)flags;
  txl_TermDrawingDdf();
  txl_CurrentDrawingHeader = nullptr;
  txl_SetDrawingFileOps(nullptr, nullptr);
  return 0;
}
