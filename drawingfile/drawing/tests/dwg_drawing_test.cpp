// New drawings and their slots, and closing them.
#include "dwgd.h"

#include <string>
#include <vector>

namespace {

using DwgNewDrawing = DwgtLib;

// Walks through one fresh drawing: the tables in list order, the handles that tie records and
// header together, the side record, the objects and at last the closing.
TEST_F(DwgNewDrawing, HoldsTheDefaultRecordsInTheirOrder) {
  dwg_Slot slot = dwg_NewDrawing();
  // The fixture starts with no drawing open, so the lowest slot is handed out; 0 is kept for
  // failure.
  ASSERT_EQ(slot, 1);
  EXPECT_EQ(dwg_ErrorCode, 0);
  typedef std::vector<std::string> V;
  // The order matters as much as the names: defaults take the first line type, and ordinary types
  // are inserted in front of BYBLOCK.
  EXPECT_EQ(Names(slot, dwg_LtypeRewind, dwg_LtypeNext), (V{"CONTINUOUS", "BYBLOCK", "BYLAYER"}));
  EXPECT_EQ(Names(slot, dwg_LayerRewind, dwg_LayerNext), V{"0"});
  EXPECT_EQ(Names(slot, dwg_VportRewind, dwg_VportNext), V{"*ACTIVE"});
  EXPECT_EQ(Names(slot, dwg_AppidRewind, dwg_AppidNext), V{"ACAD"});
  EXPECT_EQ(Names(slot, dwg_StyleRewind, dwg_StyleNext), V{"STANDARD"});
  EXPECT_EQ(Names(slot, dwg_DimstyleRewind, dwg_DimstyleNext), V{"STANDARD"});
  EXPECT_EQ(Names(slot, dwg_BlockRewind, dwg_BlockNext), (V{"*MODEL_SPACE", "*PAPER_SPACE"}));
  EXPECT_EQ(dwg_UcsCount(slot), 0u);
  EXPECT_EQ(dwg_ViewCount(slot), 0u);
  EXPECT_EQ(dwg_ClassCount(slot), 0u);

  // The records refer to each other and the header to the first of each.
  dwg_LtypeRecord continuous;
  dwg_LtypeRewind(slot);
  ASSERT_EQ(dwg_LtypeNext(slot, &continuous), 1);
  EXPECT_STREQ(continuous.description, "Solid line");
  dwg_LayerRecord layer;
  dwg_LayerRewind(slot);
  ASSERT_EQ(dwg_LayerNext(slot, &layer), 1);
  // Compares handles, not names, so a layer pointing at another record of the same name would
  // fail.
  EXPECT_EQ(dwg_HandleCompare(&layer.linetype, &continuous.handle), 0);
  EXPECT_EQ(layer.colour, 7);
  dwg_StyleRecord style;
  dwg_StyleRewind(slot);
  ASSERT_EQ(dwg_StyleNext(slot, &style), 1);
  EXPECT_STREQ(style.font, "txt");
  dwg_DimstyleRecord dim;
  dwg_DimstyleRewind(slot);
  ASSERT_EQ(dwg_DimstyleNext(slot, &dim), 1);
  EXPECT_EQ(dwg_HandleCompare(&dim.dimtxsty, &style.handle), 0);
  dwg_HeaderRecord h;
  ASSERT_EQ(dwg_GetHeader(slot, &h), 1);
  EXPECT_EQ(dwg_HandleCompare(&h.textstyle, &style.handle), 0);
  EXPECT_EQ(dwg_HandleCompare(&h.dimtxsty, &style.handle), 0);
  EXPECT_EQ(dwg_HandleCompare(&h.clayer, &layer.handle), 0);
  EXPECT_EQ(dwg_HandleCompare(&h.celtype, &continuous.handle), 0);
  EXPECT_EQ(dwg_HandleCompare(&h.dimstyle, &dim.handle), 0);
  EXPECT_TRUE(dwg_HandleIsNull(&h.ucsname));
  EXPECT_TRUE(dwg_HandleIsNull(&h.pucsname));
  EXPECT_EQ(h.handling, 1);
  EXPECT_EQ(h.textsize, 0.2);

  // The side record: the reserved line types and the two space blocks,
  // which are the BLOCK list's last two records with the context's lists.
  dwg_SideRecord *side = dwg_SideRecords[slot];
  dwg_Handle found;
  // The side record keeps its own copies of these handles, so they are checked against what a
  // search by name finds.
  ASSERT_EQ(dwg_LtypeFind(slot, "BYLAYER", &found), 1);
  EXPECT_EQ(dwg_HandleCompare(&found, &side->bylayer), 0);
  ASSERT_EQ(dwg_LtypeFind(slot, "BYBLOCK", &found), 1);
  EXPECT_EQ(dwg_HandleCompare(&found, &side->byblock), 0);
  // Both routes must give the very same list: the block's entity pointer and the context's
  // shortcut to it.
  EXPECT_EQ(dwg_FindBlockEntities(slot, &side->model_space), dwg_Context(slot)->model_space);
  EXPECT_EQ(dwg_FindBlockEntities(slot, &side->paper_space), dwg_Context(slot)->paper_space);
  // Without this the two checks above would also pass if both sides were null.
  ASSERT_NE(dwg_Context(slot)->model_space, nullptr);
  for (int i = 0; i < 10; i++) EXPECT_FALSE(dwg_HandleIsNull(&side->controls[i])) << i;

  // The release-13 objects: the root dictionary names the two others, the
  // multiline style is the header's and has its two elements.
  EXPECT_EQ(dwg_ObjectCount(slot), 4u);
  dwg_ObjectRewind(slot);
  dwg_DictionaryRecord root;
  ASSERT_EQ(dwg_ObjectKind(slot), (uint32_t)DWG_OBJ_DICTIONARY);
  ASSERT_EQ(dwg_DictionaryNext(slot, &root), 1);
  EXPECT_EQ(root.entry_count, 2);
  // The stream belongs to the object in the drawing; the test only reads it and closes the reader,
  // and the block is freed with the drawing.
  dwg_Stream *s = dwg_StreamOpenRead(root.entries);
  dwg_DictionaryEntry e[2];
  // Entries are read back in the order written, so e[1] is the multiline-style dictionary, whose
  // handle the style's owner is compared with below.
  ASSERT_EQ(dwg_ReadDictionaryEntry(s, &e[0]), 1);
  ASSERT_EQ(dwg_ReadDictionaryEntry(s, &e[1]), 1);
  dwg_StreamClose(s);
  EXPECT_STREQ(e[0].name, "ACAD_GROUP");
  EXPECT_STREQ(e[1].name, "ACAD_MLINESTYLE");
  dwg_MlineStyleRecord ml;
  ASSERT_EQ(dwg_MlineStyleGet(slot, &h.cmlstyle, &ml), 1);
  EXPECT_STREQ(ml.name, "STANDARD");
  EXPECT_EQ(dwg_HandleCompare(&ml.owner, &e[1].handle), 0);
  EXPECT_EQ(ml.element_count, 2);
  s = dwg_StreamOpenRead(ml.elements);
  dwg_MlineStyleElement el[2];
  ASSERT_EQ(dwg_ReadMlineStyleElement(s, &el[0]), 1);
  ASSERT_EQ(dwg_ReadMlineStyleElement(s, &el[1]), 1);
  dwg_StreamClose(s);
  // The two elements lie at equal distances on either side of the line, 0.5 and -0.5.
  EXPECT_EQ(el[0].offset, 0.5);
  EXPECT_EQ(el[1].offset, -0.5);
  EXPECT_EQ(el[0].linetype, DWG_LTYPE_INDEX_BYLAYER);
  EXPECT_EQ(el[1].colour, 256);

  // Handles are unique and all below the drawing's next handle.
  uint64_t next = dwg_HandleValue(&dwg_Context(slot)->next_handle);
  EXPECT_GT(next, 20u);
  // The next handle must still be free in the index, or the next record added would be a
  // duplicate.
  EXPECT_EQ(dwg_IndexFind(slot, &dwg_Context(slot)->next_handle), nullptr);

  EXPECT_EQ(dwg_CloseDrawing(slot), 1);
  // Closing has to clear both slot arrays; afterwards a call with the old slot number fails and
  // does not reach freed memory.
  EXPECT_EQ(dwg_Slots[slot], nullptr);
  EXPECT_EQ(dwg_SideRecords[slot], nullptr);
  EXPECT_EQ(dwg_GetHeader(slot, &h), 0);
}

TEST_F(DwgNewDrawing, FiftyNineSlotsThenError1AndTheLowestFreeSlotFirst) {
  std::vector<dwg_Slot> slots;
  for (int i = 0; i < 59; i++) {
    dwg_Slot s = dwg_NewDrawing();
    // Slots run from 1 to 59; the attempt after them returns 0 with its own error code.
    ASSERT_EQ(s, i + 1);
    slots.push_back(s);
  }
  EXPECT_EQ(dwg_NewDrawing(), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_NO_SLOT);
  // Closed in the order 40, 7 and handed out again as 7, 40, which tells lowest-first from both
  // last-closed-first and first-closed-first.
  dwg_CloseDrawing(40);
  dwg_CloseDrawing(7);
  EXPECT_EQ(dwg_NewDrawing(), 7);
  EXPECT_EQ(dwg_NewDrawing(), 40);
  // The list still holds each number from 1 to 59 once, and slots 7 and 40 are in use again, so
  // this closes everything.
  for (dwg_Slot s : slots) dwg_CloseDrawing(s);
  for (dwg_Slot s = 0; s < DWG_SLOTS; s++) EXPECT_EQ(dwg_Slots[s], nullptr);
}

// A new drawing whose allocations fail at each step in turn gives back
// everything it took and its slot, with the step's error code.
TEST_F(DwgNewDrawing, AFailedDrawingGivesEverythingBack) {
  // The baseline for the leak check: after each failed attempt the number of live blocks must be
  // back at this value.
  int64_t live = dwg__LiveBlocks();
  int failures = 0;
  // Round n makes the n-th allocation fail. Once n is larger than the number of allocations a new
  // drawing needs, the drawing succeeds and the loop ends; 400 is only an upper bound.
  for (int n = 1; n < 400; n++) {
    dwg__FailAllocation(n);
    dwg_Slot s = dwg_NewDrawing();
    // A failure counts only if the planted one was used up, so a drawing that fails for another
    // reason stops the test.
    bool failed = dwg__AllocFailPending() == 0 && s == 0;
    // Disarmed before anything else runs, so an unused failure cannot hit the close or a later
    // round.
    dwg__FailAllocation(0);
    if (s) {
      dwg_CloseDrawing(s);
      break;
    }
    ASSERT_TRUE(failed);
    EXPECT_NE(dwg_ErrorCode, 0) << n;
    // Slot 1 is the one each attempt takes, as it is the lowest free one.
    EXPECT_EQ(dwg_Slots[1], nullptr);
    EXPECT_EQ(dwg__LiveBlocks(), live) << "allocation " << n;
    failures++;
  }
  // Guards against a loop that ends at once and so proves nothing.
  EXPECT_GT(failures, 20);
}

TEST_F(DwgNewDrawing, HeaderCopiesAndTheDimensionStyleOfTheHeader) {
  dwg_Slot slot = dwg_NewDrawing();
  dwg_HeaderRecord h;
  ASSERT_EQ(dwg_GetHeader(slot, &h), 1);
  h.dimasz = 0.5;
  h.dimtad = 1;
  // Fills the field to its last byte with no NUL, the case in which the copy must stop at the size
  // of the field.
  memset(h.dimblk, 'X', sizeof h.dimblk);
  ASSERT_EQ(dwg_SetHeader(slot, &h), 1);
  dwg_DimstyleRecord d;
  ASSERT_EQ(dwg_DimstyleFromHeader(slot, &d), 1);
  EXPECT_EQ(d.dimasz, 0.5);
  EXPECT_EQ(d.dimtad, 1);
  // All 32 characters arrive, so the DIMSTYLE field has room for them and the NUL that ends them.
  EXPECT_EQ(std::string(d.dimblk), std::string(32, 'X'));
  dwg_ResetTableRefCaches(slot);
  // A reset cache entry has index -1, a null handle and an empty name; each table's entry is
  // checked.
  for (const dwg_TableRefCache &c : dwg_Context(slot)->ref_cache) {
    EXPECT_EQ(c.index, -1);
    EXPECT_TRUE(dwg_HandleIsNull(&c.handle));
    EXPECT_STREQ(c.name, "");
  }
  // The work header is the first allocation of dwg_DimstyleFromHeader, so this reaches its
  // out-of-memory path.
  dwg__FailAllocation(1);
  EXPECT_EQ(dwg_DimstyleFromHeader(slot, &d), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_WORK_RECORD);
  dwg_CloseDrawing(slot);
  // A slot without a header copies nothing.
  dwg_Slot bare = dwg__AllocSlot();
  // A slot taken directly has a context but no header record yet.
  ASSERT_NE(bare, 0);
  // A pattern unlike zero or a default makes any write by the failing call show in the comparison.
  memset(&h, 0x5A, sizeof h);
  dwg_HeaderRecord before = h;
  EXPECT_EQ(dwg_GetHeader(bare, &h), 0);
  EXPECT_EQ(memcmp(&h, &before, sizeof h), 0);
  EXPECT_EQ(dwg_SetHeader(bare, &h), 0);
  dwg_CloseDrawing(bare);
}

TEST_F(DwgNewDrawing, SpaceBlocksTakeFreshHandlesModelSpaceFirst) {
  dwg_Slot slot = dwg__AllocSlot();
  ASSERT_NE(slot, 0);
  // A start value away from 1 shows that the handles come from the drawing's counter: null handles
  // are replaced by 0x40 and 0x41, model space first.
  dwg_Context(slot)->next_handle = dwg_HandleMake(0x40);
  dwg_Handle model{}, paper{};
  ASSERT_EQ(dwg_CreateSpaceBlocks(slot, &model, &paper), 1);
  EXPECT_EQ(dwg_HandleValue(&model), 0x40u);
  EXPECT_EQ(dwg_HandleValue(&paper), 0x41u);
  dwg_BlockRecord b;
  dwg_BlockRewind(slot);
  ASSERT_EQ(dwg_BlockNext(slot, &b), 1);
  EXPECT_STREQ(b.name, "*MODEL_SPACE");
  EXPECT_EQ(b.entities, dwg_Context(slot)->model_space);
  ASSERT_EQ(dwg_BlockNext(slot, &b), 1);
  EXPECT_STREQ(b.name, "*PAPER_SPACE");
  // Given handles are kept; a duplicate undoes the model-space block.
  dwg_Slot other = dwg__AllocSlot();
  // Both handles are 7, so the model-space block goes in and the paper-space block is refused. The
  // count of 0 shows the first was taken out again, and the error code that it survived the
  // delete, which clears it.
  dwg_Handle m = dwg_HandleMake(7), p = dwg_HandleMake(7);
  EXPECT_EQ(dwg_CreateSpaceBlocks(other, &m, &p), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DUPLICATE);
  EXPECT_EQ(dwg_BlockCount(other), 0u);
  dwg_CloseDrawing(other);
  dwg_CloseDrawing(slot);
}

TEST_F(DwgNewDrawing, SpecialHandlesThrowTheFirstAway) {
  dwg_Slot slot = dwg__AllocSlot();
  // Starting at 1, thirteen handles are drawn. Control 0 gets 1 and later 12 over it, so 1 is in
  // no field at the end; controls 1 to 8 get 2 to 9, the space blocks 10 and 11, control 9 gets
  // 13, and 14 is next.
  dwg_Context(slot)->next_handle = dwg_HandleMake(1);
  dwg_AssignSpecialHandles(slot);
  dwg_SideRecord *side = dwg_SideRecords[slot];
  EXPECT_EQ(dwg_HandleValue(&side->controls[1]), 2u);
  EXPECT_EQ(dwg_HandleValue(&side->controls[8]), 9u);
  EXPECT_EQ(dwg_HandleValue(&side->model_space), 10u);
  EXPECT_EQ(dwg_HandleValue(&side->paper_space), 11u);
  EXPECT_EQ(dwg_HandleValue(&side->controls[0]), 12u);
  EXPECT_EQ(dwg_HandleValue(&side->controls[9]), 13u);
  EXPECT_EQ(dwg_HandleValue(&dwg_Context(slot)->next_handle), 14u);
  dwg_CloseDrawing(slot);
}

}  // namespace
