// The handles of the object stream: a length byte of 0..8 and the bytes,
// found through the object map.
#include <gtest/gtest.h>

#include <string>

#include "drawingfile/core/tests/dwgt.h"

namespace {

struct DwgStreamHandle : DwgtLib {
  dwg_Slot slot = 0;
  void SetUp() override {
    DwgtLib::SetUp();
    slot = DwgtOpenSlot();
  }
  void TearDown() override {
    DwgtCloseSlot(slot);
    DwgtLib::TearDown();
  }
};

dwg_StreamData *Block(const std::string &bytes) {
  dwg_StreamData *block = dwg_StreamDataNew();
  dwg_Stream *s = dwg_StreamOpenWrite(block);
  dwg_StreamWrite(s, bytes.data(), (int16_t)bytes.size());
  dwg_StreamCloseWrite(s);
  return block;
}

// The handle of the object stream: a length byte of 0..8 and the bytes;
// a longer length is damage.
TEST_F(DwgStreamHandle, RefusesLengthsAboveEight) {
  dwg_Handle h;
  dwg_State->object_stream = nullptr;
  dwg_ErrorCode = 0;
  EXPECT_EQ(dwg_ReadStreamHandle(slot, &h), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_NO_READ_STREAM);
  for (int n : {9, 10, 200, 255}) {
    dwg_StreamData *b = Block(std::string(1, (char)n) + std::string(16, '\x11'));
    dwg_State->object_stream = dwg_StreamOpenRead(b);
    memset(&h, 0x5A, sizeof h);
    dwg_ErrorCode = 0;
    EXPECT_EQ(dwg_ReadStreamHandle(slot, &h), 0) << n;
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED) << n;
    EXPECT_TRUE(dwg_HandleIsNull(&h));
    dwg_StreamClose(dwg_State->object_stream);
    dwg_State->object_stream = nullptr;
    dwg_StreamDataFree(b);
  }
  // Two bytes, right-aligned; the drawing has no object map, so the
  // lookup finds nothing.
  dwg_StreamData *b = Block(std::string("\x02\x12\x34", 3));
  dwg_State->object_stream = dwg_StreamOpenRead(b);
  EXPECT_EQ(dwg_ReadStreamHandle(slot, &h), 0);
  EXPECT_EQ(dwg_HandleValue(&h), 0x1234u);
  dwg_StreamClose(dwg_State->object_stream);
  dwg_State->object_stream = nullptr;
  dwg_StreamDataFree(b);
}

}  // namespace
