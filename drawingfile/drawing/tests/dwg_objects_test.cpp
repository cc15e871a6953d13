// The class list, the object list with its kind dispatch, and the stream
// items of object records, damaged streams included.
#include "dwgd.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using DwgClasses = DwgdSlot;

// The record is zeroed before it is filled, so `extra` starts as null and a caller that needs the
// stream sets it afterwards. The name goes through the bounded copy and cannot run past
// `dxf_name`.
dwg_ClassRecord Class(int16_t number, const char *name) {
  dwg_ClassRecord c;
  memset(&c, 0, sizeof c);
  c.number = number;
  dwg__CopyText(c.dxf_name, sizeof c.dxf_name, name, (size_t)-1);
  return c;
}

// The next free number is the greatest one in the list plus one, and 500 while the list is empty.
// Deletion reports 176 when the list has no classes and 180 when it has some but not the one asked
// for.
TEST_F(DwgClasses, NextNumberAddAndDelete) {
  EXPECT_EQ(dwg_ClassNextNumber(slot), 500);
  EXPECT_EQ(dwg_ClassDelete(slot, 500), 0);
  EXPECT_EQ(dwg_ErrorCode, 176);
  struct Case {
    std::vector<int> numbers;
    uint16_t next;
  };
  // {503, 500} gives 504, so the result follows the greatest number and not the last one added. -2
  // is stored as 0xFFFE, which counts as 65534 and gives 65535.
  const Case cases[] = {
      {{500}, 501},
      {{500, 503}, 504},
      {{503, 500}, 504},
      {{32767}, 32768},
      {{-32768, 500}, 32769},   // 0x8000 counts as unsigned
      {{-2}, 65535},
  };
  for (const Case &c : cases) {
    for (int n : c.numbers) {
      dwg_ClassRecord r = Class((int16_t)n, "X");
      r.extra = DwgdStream("owned");   // freed with the record
      ASSERT_EQ(dwg_ClassAdd(slot, &r), 1);
    }
    EXPECT_EQ(dwg_ClassNextNumber(slot), c.next);
    EXPECT_EQ(dwg_ClassCount(slot), c.numbers.size());
    EXPECT_EQ(dwg_ClassDelete(slot, 12345), 0);
    EXPECT_EQ(dwg_ErrorCode, 180);
    // Emptying the list here keeps one case's numbers out of the next case's maximum. The failed
    // delete above left 180 behind, so the zero checked afterwards also shows that success clears
    // the error code.
    for (int n : c.numbers) EXPECT_EQ(dwg_ClassDelete(slot, (int16_t)n), 1) << n;
    EXPECT_EQ(dwg_ErrorCode, 0);
  }
  // The cast gives the temporary record an address, which is good only until this statement ends.
  // The names read back below therefore come from the list's own copy of the record.
  ASSERT_EQ(dwg_ClassAdd(slot, &(const dwg_ClassRecord &)Class(500, "A")), 1);
  ASSERT_EQ(dwg_ClassAdd(slot, &(const dwg_ClassRecord &)Class(501, "B")), 1);
  dwg_ClassRecord r;
  // ClassNext reads at a cursor, so the walk starts with A because of this rewind. The third call
  // finds the end and returns 0.
  dwg_ClassRewind(slot);
  ASSERT_EQ(dwg_ClassNext(slot, &r), 1);
  EXPECT_STREQ(r.dxf_name, "A");
  ASSERT_EQ(dwg_ClassNext(slot, &r), 1);
  EXPECT_STREQ(r.dxf_name, "B");
  EXPECT_EQ(dwg_ClassNext(slot, &r), 0);
}

using DwgObjects = DwgdSlot;

TEST_F(DwgObjects, MixedObjectsReadBackInOrderByKind) {
  // Kind 0 means that no record stands at the cursor, as in this empty list. The reading loop
  // below uses the same value as its end mark.
  EXPECT_EQ(dwg_ObjectKind(slot), 0u);
  dwg_DictionaryRecord d;
  memset(&d, 0, sizeof d);
  d.handle = dwg_HandleMake(1);
  d.entry_count = 1;
  d.entries = DwgdStream(std::string(72, 'e'));
  d.reactors = DwgdStream("rrrrrrrr");
  d.extra = DwgdStream("x");
  dwg_MlineStyleRecord m;
  dwg_MlineStyleDefaults(&m);
  m.handle = dwg_HandleMake(2);
  m.elements = DwgdStream(std::string(32, 'm'));
  m.extra = DwgdStream("x");
  dwg_GroupRecord g;
  memset(&g, 0, sizeof g);
  g.handle = dwg_HandleMake(3);
  dwg__CopyText(g.description, sizeof g.description, "group", (size_t)-1);
  g.members = DwgdStream(std::string(16, 'g'));
  g.reactors = DwgdStream(std::string(8, 'r'));
  dwg_OtherObjectRecord o;
  memset(&o, 0, sizeof o);
  o.handle = dwg_HandleMake(4);
  o.form = 1;
  o.class_id = 500;
  o.data = DwgdStream("d");
  o.reactors = DwgdStream("r");
  o.refs = DwgdStream("f");
  o.extra = DwgdStream("x");
  // From here on the list owns the streams hung on the four records. The test does not free them
  // itself; the deletes at the end do.
  ASSERT_EQ(dwg_DictionaryAdd(slot, &d), 1);
  ASSERT_EQ(dwg_MlineStyleAdd(slot, &m), 1);
  ASSERT_EQ(dwg_GroupAdd(slot, &g), 1);
  ASSERT_EQ(dwg_OtherObjectAdd(slot, &o), 1);
  ASSERT_EQ(dwg_ObjectCount(slot), 4u);

  // A reader asks for the kind, then reads with the matching next.
  std::vector<uint32_t> kinds;
  std::vector<uint64_t> handles;
  dwg_ObjectRewind(slot);
  // Asking for the kind does not move the cursor; the matching next does. A next that failed would
  // show the same kind again without end, so the cases use ASSERT, which leaves the test.
  for (uint32_t kind; (kind = dwg_ObjectKind(slot)) != 0;) {
    kinds.push_back(kind);
    dwg_TableRecord r;
    switch (kind) {
      case DWG_OBJ_DICTIONARY:
        ASSERT_EQ(dwg_DictionaryNext(slot, &r.dictionary), 1);
        handles.push_back(dwg_HandleValue(&r.dictionary.handle));
        // This compares pointers, not bytes: reading hands out the very stream the list holds. A
        // reader must not free it, or the later delete would free it a second time.
        EXPECT_EQ(r.dictionary.entries, d.entries);
        break;
      case DWG_OBJ_MLINESTYLE:
        ASSERT_EQ(dwg_MlineStyleNext(slot, &r.mlinestyle), 1);
        handles.push_back(dwg_HandleValue(&r.mlinestyle.handle));
        EXPECT_STREQ(r.mlinestyle.name, "STANDARD");
        break;
      case DWG_OBJ_GROUP:
        ASSERT_EQ(dwg_GroupNext(slot, &r.group), 1);
        handles.push_back(dwg_HandleValue(&r.group.handle));
        EXPECT_STREQ(r.group.description, "group");
        break;
      default:
        ASSERT_EQ(dwg_OtherObjectNext(slot, &r.other), 1);
        handles.push_back(dwg_HandleValue(&r.other.handle));
        EXPECT_EQ(r.other.class_id, 500);
        break;
    }
  }
  // The order is the order of adding. The kinds are spelled as numbers, so a changed enumerator
  // value fails here even though the switch above would still agree with itself.
  EXPECT_EQ(kinds, (std::vector<uint32_t>{32, 33, 36, 100}));
  EXPECT_EQ(handles, (std::vector<uint64_t>{1, 2, 3, 4}));
  EXPECT_EQ(dwg_ObjectKind(slot), 0u);
  dwg_OtherObjectRecord past;
  EXPECT_EQ(dwg_OtherObjectNext(slot, &past), 0);

  // Get and update check the kind; the kind word stays.
  dwg_MlineStyleRecord got;
  dwg_Handle h1 = dwg_HandleMake(1), h2 = dwg_HandleMake(2), h9 = dwg_HandleMake(9);
  // Handle 1 exists but names the dictionary, so a get for a multiline style refuses it.
  EXPECT_EQ(dwg_MlineStyleGet(slot, &h1, &got), 0);
  ASSERT_EQ(dwg_MlineStyleGet(slot, &h2, &got), 1);
  EXPECT_EQ(dwg_ObjectKind(slot), (uint32_t)DWG_OBJ_GROUP);   // the cursor behind it
  // The record is changed after a get, so the fields and stream pointers not touched here go back
  // as they were.
  got.fill_colour = 3;
  EXPECT_EQ(dwg_MlineStyleUpdate(slot, &got), 1);
  // A group record under the multiline style's handle must be refused. The get that follows still
  // finds colour 3, so the refused update left the stored record alone.
  dwg_GroupRecord pose = g;
  pose.handle = h2;
  EXPECT_EQ(dwg_GroupUpdate(slot, &pose), 0);
  ASSERT_EQ(dwg_MlineStyleGet(slot, &h2, &got), 1);
  EXPECT_EQ(got.fill_colour, 3);

  // A duplicate handle is refused; delete frees the streams of each kind.
  dwg_GroupRecord twin = g;
  // Handle 1 belongs to the dictionary, so handles must be unique across kinds and not just among
  // groups. The two streams are cleared because `twin` was copied from `g` and would otherwise
  // carry pointers the list already owns.
  twin.handle = h1;
  twin.members = twin.reactors = nullptr;
  EXPECT_EQ(dwg_GroupAdd(slot, &twin), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DUPLICATE);
  EXPECT_EQ(dwg_ObjectDelete(slot, &h9), 0);
  EXPECT_EQ(dwg_ErrorCode, 168);
  // The order covers the places a record can have in the list: 3 lies in the middle, 1 is the
  // first, 4 is then the last, and 2 is the one left over.
  for (uint64_t h : {3, 1, 4, 2}) {
    dwg_Handle handle = dwg_HandleMake(h);
    EXPECT_EQ(dwg_ObjectDelete(slot, &handle), 1) << h;
  }
  EXPECT_EQ(dwg_ObjectCount(slot), 0u);
  // On the emptied list the error is again 168, the same as for the unknown handle 9. The class
  // list, in contrast, has separate codes for these two situations.
  EXPECT_EQ(dwg_ObjectDelete(slot, &h1), 0);
  EXPECT_EQ(dwg_ErrorCode, 168);
}

// ---- Stream items ----------------------------------------------------------

struct Items : DwgtLib {
  // The bytes under the current stream, owned by the fixture. Because TearDown frees them, a test
  // that leaves early at an ASSERT does not leak them.
  dwg_StreamData *block = nullptr;
  void TearDown() override {
    dwg_StreamDataFree(block);
    DwgtLib::TearDown();
  }
  // A read stream on the bytes.
  dwg_Stream *Reader(const std::string &bytes) {
    // The previous block goes away here, so a reader opened on it has to be closed before the next
    // call. The first call in a test passes null.
    dwg_StreamDataFree(block);
    block = DwgdStream(bytes);
    return dwg_StreamOpenRead(block);
  }
};

// Low byte first: 310 is 0x0136 and becomes 36 01; -1 becomes FF FF.
std::string Le16(int v) { return std::string{(char)(v & 255), (char)((v >> 8) & 255)}; }

// Zeroing matters for text items: the tests copy letters into `value` without a terminator and
// rely on the zero that follows them.
dwg_ObjectItem Item(int16_t code) {
  dwg_ObjectItem item;
  memset(&item, 0, sizeof item);
  item.code = code;
  return item;
}

// Items of both ends of the code ranges are written to one stream and read back in the same order.
// A `value_size` of 0 marks the codes without a fixed size: text, or for 310 and 319 binary data
// with its own length.
TEST_F(Items, ObjectItemsRoundTripForEveryCodeRange) {
  struct Case {
    int16_t code;
    size_t value_size;
  };
  const Case cases[] = {{0, 0}, {9, 0}, {102, 0}, {10, 24}, {19, 24}, {40, 8}, {59, 8},
                        {140, 8}, {147, 8}, {60, 2}, {79, 2}, {170, 2}, {175, 2}, {90, 4},
                        {99, 4}, {310, 0}, {319, 0}, {330, 8}, {369, 8}};
  block = dwg_StreamDataNew();
  dwg_Stream *w = dwg_StreamOpenWrite(block);
  std::vector<dwg_ObjectItem> written;
  int k = 0;
  for (const Case &c : cases) {
    dwg_ObjectItem item = Item(c.code);
    if (c.code == 310 || c.code == 319) {
      // 255 is the most the one-byte length can hold, and 0 is the empty item, which must still
      // take its place in the stream.
      item.length = (uint8_t)(c.code == 310 ? 255 : 0);
      for (int i = 0; i < item.length; i++) item.value[i] = (uint8_t)(i * 7 + k);
    } else if (c.value_size == 0) {
      // The text grows by 40 letters with each case: codes 0, 9 and 102 come first, so they get 0,
      // 40 and 80 letters x.
      std::string text = "text " + std::to_string(c.code) + std::string((size_t)k * 40, 'x');
      memcpy(item.value, text.data(), text.size());
    } else {
      // The bytes differ within a value and from case to case, so shifted or swapped bytes show
      // up. Code 10 is the fourth case, k = 3, and gets the values 10 to 33.
      for (size_t i = 0; i < c.value_size; i++) item.value[i] = (uint8_t)(i + 3 * k + 1);
    }
    ASSERT_EQ(dwg_WriteObjectItem(w, &item), 1) << c.code;
    written.push_back(item);
    k++;
  }
  ASSERT_EQ(dwg_StreamCloseWrite(w), 1);
  dwg_Stream *r = dwg_StreamOpenRead(block);
  for (size_t i = 0; i < written.size(); i++) {
    dwg_ObjectItem got;
    // The target is filled with 0x5A so that nothing matches by luck. The text comparison below
    // includes the terminator, which the reader therefore has to write itself.
    memset(&got, 0x5A, sizeof got);
    ASSERT_EQ(dwg_ReadObjectItem(r, &got), 1) << cases[i].code;
    EXPECT_EQ(got.code, written[i].code);
    size_t n = cases[i].value_size;
    if (cases[i].code == 310 || cases[i].code == 319) {
      EXPECT_EQ(got.length, written[i].length);
      n = got.length;
    } else if (n == 0) {
      n = strlen((const char *)written[i].value) + 1;
    }
    EXPECT_EQ(memcmp(got.value, written[i].value, n), 0) << cases[i].code;
  }
  dwg_ObjectItem end;
  // Running out of items gives 0 and error 165, the same code as a damaged item, so the code alone
  // does not tell a caller which of the two happened.
  EXPECT_EQ(dwg_ReadObjectItem(r, &end), 0);
  EXPECT_EQ(dwg_ErrorCode, 165);
  dwg_StreamClose(r);
}

TEST_F(Items, CodesOutsideTheTableAreRefusedBeforeAnythingIsWritten) {
  // Several of these sit right beside an accepted range: 80 follows 79, 101 lies between 99 and
  // 102, 320 follows 319 and 370 follows 369.
  for (int16_t code : {1000, 20, 400, -1, 101, 80, 320, 370}) {
    dwg_StreamDataFree(block);
    block = dwg_StreamDataNew();
    dwg_Stream *w = dwg_StreamOpenWrite(block);
    dwg_ObjectItem item = Item(code);
    dwg_ErrorCode = 0;
    EXPECT_EQ(dwg_WriteObjectItem(w, &item), 0) << code;
    EXPECT_EQ(dwg_ErrorCode, 166);
    // The length is still 0, so the code is checked before it goes out. Otherwise a refused item
    // would leave a lone code in the stream, and a reader would take the bytes after it for its
    // value.
    EXPECT_EQ(dwg_StreamLength(w), 0) << code;
    dwg_StreamCloseWrite(w);
    // The 30 zero bytes are more than the 24 of the longest fixed value, so the read fails because
    // of the code and not for want of data.
    dwg_Stream *r = Reader(Le16(code) + std::string(30, '\0'));
    dwg_ErrorCode = 0;
    EXPECT_EQ(dwg_ReadObjectItem(r, &item), 0) << code;
    EXPECT_EQ(dwg_ErrorCode, 165);
    dwg_StreamClose(r);
  }
}

TEST_F(Items, DamagedItemsFailWithoutWritingPastTheItem) {
  struct Case {
    const char *what;
    std::string bytes;
  };
  // A text is stored as a two-byte length, the byte C0 and then the letters. With as many letters
  // as `value` has bytes there is no room for the terminator, so this length is the first that
  // must be refused.
  const std::string big = Le16(DWG_OBJECT_ITEM_VALUE) + "\xC0" + std::string(DWG_OBJECT_ITEM_VALUE, 'a');
  // The byte C0 stands in a literal of its own because a hex escape takes in the hex digits after
  // it, and "abc" would become part of the number. The fixed-size cases are cut one byte short: 23
  // of 24 for the point, 7 of 8 for the handle, 1 of 2 for the code.
  const Case cases[] = {
      {"text as long as the item's room", Le16(1) + big},
      {"text longer than the item's room", Le16(1) + Le16(0xFFFF) + "\xC0" + "abc"},
      {"text past the stream's end", Le16(1) + Le16(10) + "\xC0" + "abc"},
      {"text head cut", Le16(1) + Le16(10)},
      {"binary past the stream's end", Le16(310) + "\x09" + "1234"},
      {"point cut", Le16(10) + std::string(23, 'p')},
      {"handle cut", Le16(330) + std::string(7, 'h')},
      {"code cut", std::string(1, '\x0A')},
  };
  for (const Case &c : cases) {
    auto *item = (dwg_ObjectItem *)malloc(sizeof(dwg_ObjectItem));   // ASan sees its end
    dwg_Stream *r = Reader(c.bytes);
    dwg_ErrorCode = 0;
    EXPECT_EQ(dwg_ReadObjectItem(r, item), 0) << c.what;
    EXPECT_EQ(dwg_ErrorCode, 165) << c.what;
    dwg_StreamClose(r);
    free(item);
  }
  // The longest text that fits still reads.
  dwg_Stream *r = Reader(Le16(1) + Le16(DWG_OBJECT_ITEM_VALUE - 1) + "\xC0" +
                         std::string(DWG_OBJECT_ITEM_VALUE - 1, 'z'));
  auto *item = (dwg_ObjectItem *)malloc(sizeof(dwg_ObjectItem));
  EXPECT_EQ(dwg_ReadObjectItem(r, item), 1);
  EXPECT_EQ(strlen((const char *)item->value), (size_t)DWG_OBJECT_ITEM_VALUE - 1);
  free(item);
  dwg_StreamClose(r);
}

// A line ends at CR, LF or a pair of the two in either order. The buffer size includes the
// terminator, and what does not fit of a line is dropped, not handed out as a further line.
TEST_F(Items, TextLines) {
  struct Case {
    std::string bytes;
    uint32_t size;
    std::vector<std::string> lines;
  };
  // In "ab\r\r\ncd" the first CR ends "ab"; the second is of the same kind and so begins no pair
  // with it, but forms one with the LF and ends an empty line. The CR closing the third case adds
  // no empty line after "cd".
  const Case cases[] = {
      {"ab\r\nc", 16, {"ab", "c"}},
      {"ab\ncd", 16, {"ab", "cd"}},
      {"ab\n\rcd\r", 16, {"ab", "cd"}},
      {"ab\r\r\ncd", 16, {"ab", "", "cd"}},
      {"abcdefghij\nk", 5, {"abcd", "k"}},       // cut at the buffer
      {"abcdefghij", 4, {"abc"}},
      {"\n\nx", 8, {"", "", "x"}},          // two ends of one kind: two lines
      {"a\r\n\r\nb", 8, {"a", "", "b"}},
      {"", 8, {}},
  };
  for (const Case &c : cases) {
    dwg_Stream *r = Reader(c.bytes);
    std::vector<std::string> lines;
    // The buffer has exactly the size passed on, so a terminator written one byte too far lands
    // outside the allocation.
    char *buffer = (char *)malloc(c.size);
    while (dwg_ReadTextLine(r, buffer, c.size)) {
      lines.push_back(buffer);
      // No case has more than three lines, so this stops the loop if the reader fails to report
      // the end.
      if (lines.size() > 10) break;
    }
    EXPECT_EQ(lines, c.lines) << c.bytes;
    free(buffer);
    dwg_StreamClose(r);
  }
  // After a CR LF pair the stream stands at the next line's letter.
  dwg_Stream *r = Reader("ab\r\nc");
  char line[8];
  ASSERT_EQ(dwg_ReadTextLine(r, line, sizeof line), 1);
  uint8_t next;
  ASSERT_EQ(dwg_StreamGetByte(r, &next), 1);
  EXPECT_EQ(next, 'c');
  dwg_StreamClose(r);
}

TEST_F(Items, MissingStreamsAndCutRecords) {
  // The lambdas below capture these targets by reference, so they have to live as long as the two
  // tables do.
  dwg_DictionaryEntry entry;
  dwg_MlineStyleElement element;
  dwg_Handle handle;
  dwg_HandleRef ref;
  dwg_ObjectItem item = Item(1);
  double vertex[3][3] = {};
  // Room for the 256 bytes a multiline text read can deliver, and the terminator.
  char text[257];
  struct Read {
    const char *what;
    std::function<int16_t(dwg_Stream *)> read;
  };
  const Read reads[] = {
      {"dictionary entry", [&](dwg_Stream *s) { return dwg_ReadDictionaryEntry(s, &entry); }},
      {"multiline-style element", [&](dwg_Stream *s) { return dwg_ReadMlineStyleElement(s, &element); }},
      {"group handle", [&](dwg_Stream *s) { return dwg_ReadGroupHandle(s, &handle); }},
      {"group handle 2", [&](dwg_Stream *s) { return dwg_ReadGroupHandle2(s, &handle); }},
      {"dictionary handle", [&](dwg_Stream *s) { return dwg_ReadDictionaryHandle(s, &handle); }},
      {"reactor handle", [&](dwg_Stream *s) { return dwg_ReadReactorHandle(s, &handle); }},
      {"object handle", [&](dwg_Stream *s) { return dwg_ReadObjectHandle(s, &handle); }},
      {"handle reference", [&](dwg_Stream *s) { return dwg_ReadHandleRef(s, &ref); }},
      {"object item", [&](dwg_Stream *s) { return dwg_ReadObjectItem(s, &item); }},
      {"multiline vertex", [&](dwg_Stream *s) { return dwg_ReadMlineVertex(s, vertex); }},
      {"multiline text", [&](dwg_Stream *s) { return dwg_ReadMtextString(s, text); }},
      {"text line", [&](dwg_Stream *s) { return dwg_ReadTextLine(s, text, sizeof text); }},
  };
  for (const Read &r : reads) {
    dwg_ErrorCode = 0;
    EXPECT_EQ(r.read(nullptr), 0) << r.what;
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_NO_READ_STREAM) << r.what;
  }
  struct Write {
    const char *what;
    std::function<int16_t(dwg_Stream *)> write;
  };
  const Write writes[] = {
      {"dictionary entry", [&](dwg_Stream *s) { return dwg_WriteDictionaryEntry(s, &entry); }},
      {"object handle", [&](dwg_Stream *s) { return dwg_WriteObjectHandle(s, &handle); }},
      {"group handle", [&](dwg_Stream *s) { return dwg_WriteGroupHandle(s, &handle); }},
      {"group handle 2", [&](dwg_Stream *s) { return dwg_WriteGroupHandle2(s, &handle); }},
      {"object item", [&](dwg_Stream *s) { return dwg_WriteObjectItem(s, &item); }},
      {"multiline vertex", [&](dwg_Stream *s) { return dwg_WriteMlineVertex(s, vertex); }},
  };
  for (const Write &w : writes) {
    dwg_ErrorCode = 0;
    EXPECT_EQ(w.write(nullptr), 0) << w.what;
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_NO_WRITE_STREAM) << w.what;
  }
  // A record cut short is not read.
  for (const Read &r : reads) {
    // Seven bytes are a complete text for these two readers. The others fail: a handle alone needs
    // eight bytes, and the object item takes "12" as code 0x3231, or 12849, which lies outside its
    // ranges.
    if (!strcmp(r.what, "multiline text") || !strcmp(r.what, "text line")) continue;
    dwg_Stream *s = Reader("1234567");
    EXPECT_EQ(r.read(s), 0) << r.what;
    dwg_StreamClose(s);
  }
  // Entries and references read back as written.
  dwg_StreamDataFree(block);
  block = dwg_StreamDataNew();
  dwg_Stream *w = dwg_StreamOpenWrite(block);
  dwg_DictionaryEntry e;
  memset(&e, 0, sizeof e);
  strcpy(e.name, "ACAD_GROUP");
  e.handle = dwg_HandleMake(0xD);
  double v[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  dwg_Handle h = dwg_HandleMake(0x1234);
  ASSERT_EQ(dwg_WriteDictionaryEntry(w, &e), 1);
  ASSERT_EQ(dwg_WriteMlineVertex(w, v), 1);
  ASSERT_EQ(dwg_WriteGroupHandle(w, &h), 1);
  // A handle reference is eight handle bytes, high byte first, and one code byte: here handle 5
  // with code 3. The length is given as 9 because the bytes contain zeros.
  ASSERT_EQ(dwg_StreamWrite(w, "\x00\x00\x00\x00\x00\x00\x00\x05\x03", 9), 1);
  ASSERT_EQ(dwg_StreamCloseWrite(w), 1);
  dwg_Stream *s = dwg_StreamOpenRead(block);
  // Nothing in the stream separates the records or names their kind, so the reads must follow the
  // order of the writes.
  ASSERT_EQ(dwg_ReadDictionaryEntry(s, &entry), 1);
  EXPECT_STREQ(entry.name, "ACAD_GROUP");
  EXPECT_EQ(dwg_HandleValue(&entry.handle), 0xDu);
  ASSERT_EQ(dwg_ReadMlineVertex(s, vertex), 1);
  EXPECT_EQ(vertex[2][1], 8.0);
  ASSERT_EQ(dwg_ReadGroupHandle(s, &handle), 1);
  EXPECT_EQ(dwg_HandleValue(&handle), 0x1234u);
  ASSERT_EQ(dwg_ReadHandleRef(s, &ref), 1);
  EXPECT_EQ(dwg_HandleValue(&ref.handle), 5u);
  EXPECT_EQ(ref.code, 3);
  dwg_StreamClose(s);
}

// At most 256 bytes are taken: 300 letters give a text of 256. The buffer of 257 bytes is exactly
// that and the terminator.
TEST_F(Items, MultilineTextIsBoundedAt256Bytes) {
  for (size_t n : {1u, 255u, 256u, 300u}) {
    dwg_Stream *r = Reader(std::string(n, 'm'));
    char *out = (char *)malloc(257);
    ASSERT_EQ(dwg_ReadMtextString(r, out), 1);
    EXPECT_EQ(strlen(out), std::min(n, (size_t)256));
    free(out);
    dwg_StreamClose(r);
  }
  char out[257];
  dwg_Stream *r = Reader("");
  // With nothing to read the call fails but still writes the terminator, so `out`, which was not
  // set before, holds an empty string.
  EXPECT_EQ(dwg_ReadMtextString(r, out), 0);
  EXPECT_STREQ(out, "");
  dwg_StreamClose(r);
}

}  // namespace
