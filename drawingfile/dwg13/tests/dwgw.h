// Test support for the release-13 writers: an output slot whose file is a
// scratch file (which can be made to fail past a size, through the
// process's file-size limit), opened again in a reading slot, so that what
// the writers wrote is read back by the library's own reader.
#ifndef ZV_DRAWINGFILE_DWG13_TESTS_DWGW_H
#define ZV_DRAWINGFILE_DWG13_TESTS_DWGW_H

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <sys/resource.h>
#include <vector>

#include "drawingfile/read/tests/dwgt_bits.h"

// A started library with an output slot (its save state taken, its file
// a scratch file, unbuffered so that a failed write shows at its call) and
// a reading slot for what was written.
class DwgwOut : public DwgtLib {
 protected:
  DwgtScratch scratch;
  dwg_Slot out = 0, in = 0;
  rlimit saved_limit = {};
  void SetUp() override {
    DwgtLib::SetUp();
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_limit);
    out = DwgtOpenSlot();
    in = DwgtOpenSlot();
    ASSERT_NE(out, 0);
    ASSERT_NE(in, 0);
    ASSERT_FALSE(scratch.dir.empty());
    Ctx(out)->output = fopen(scratch.Path("out.dwg").c_str(), "w+b");
    ASSERT_NE(Ctx(out)->output, nullptr);
    setvbuf(Ctx(out)->output, nullptr, _IONBF, 0);
    ASSERT_EQ(dwg_R13Start(out), 1);
  }
  void TearDown() override {
    setrlimit(RLIMIT_FSIZE, &saved_limit);
    dwg_R13End(out);
    if (Ctx(out)->output) fclose(Ctx(out)->output);
    Ctx(out)->output = nullptr;
    dwg_ObjectMapFree(in);
    dwg_State->bits = nullptr;
    DwgtCloseSlot(in);
    DwgtCloseSlot(out);
    DwgtLib::TearDown();
  }
  static dwg_DrawingContext *Ctx(dwg_Slot s) { return dwg_Context(s); }
  dwg_R13Save *Save() { return Ctx(out)->r13; }
  long Tell() { return ftell(Ctx(out)->output); }
  // Writes past size bytes of the file fail from now on.
  void Budget(long size) {
    rlimit r = saved_limit;
    r.rlim_cur = (rlim_t)size;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  void NoBudget() { setrlimit(RLIMIT_FSIZE, &saved_limit); }
  // Empties the output file.
  void Truncate() {
    NoBudget();
    fflush(Ctx(out)->output);
    ASSERT_EQ(ftruncate(fileno(Ctx(out)->output), 0), 0);
    rewind(Ctx(out)->output);
  }
  // The bytes written so far.
  std::string Bytes() {
    fflush(Ctx(out)->output);
    std::ifstream f(scratch.Path("out.dwg"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  // What was written, opened in the reading slot (the object map taken to
  // start at map_offset; by default the end of the file); its bytes in
  // written.
  std::string written;
  void Reopen(int32_t map_offset = -1) {
    written = Bytes();
    std::string path = scratch.Write("written.dwg", written);
    dwg_DrawingContext *ctx = Ctx(in);
    if (ctx->file) dwg_FileClose(ctx->file);
    ctx->file = dwg_FileOpen(path.c_str(), "rb");
    ASSERT_NE(ctx->file, nullptr);
    ctx->map.map_offset = map_offset >= 0 ? map_offset : (int32_t)written.size();
  }
  // The second file header at offset s of f walked as a reader of the
  // published release-13 layout walks it: the size field, the bit-coded
  // fields in order (their bits read from all of f behind the size, so the
  // walk alone says where they end) and the check value at the byte where
  // the walk ends.
  struct SecondHeader {
    uint32_t size = 0;                // the size field
    uint32_t offset = 0;              // the first field: the sentinel's offset
    std::string fixed;                // the 11 bytes behind it
    uint8_t head0b = 0, head0c = 0;
    uint16_t head11 = 0, codepage = 0;
    std::vector<std::vector<uint32_t>> locators;   // number, seeker, size
    std::vector<std::pair<int, uint64_t>> handles; // code, value
    bool short_handles = true;        // each record's length the handle's own
    bool padding_zero = true;         // the bits behind the walk to the byte's end
    bool failed = false;              // a field ran past the file
    size_t end = 0;                   // offset of the check value
    uint16_t check = 0, want_check = 0;  // found; CRC from s + 16 to end
  };
  SecondHeader WalkSecondHeader(const std::string &f, size_t s) {
    SecondHeader h;
    if (f.size() < s + 20) {
      h.failed = true;
      return h;
    }
    h.size = DwgtGet4(f, s + 16);
    dwg_StreamData *body = dwg_StreamDataNew();
    dwg_Stream *w = dwg_StreamOpenWrite(body);
    for (size_t at = s + 20; at < f.size(); at += 30000)
      dwg_StreamWrite(w, f.data() + at, (int16_t)std::min<size_t>(30000, f.size() - at));
    dwg_StreamCloseWrite(w);
    if (dwg_BitsFromStream(in, body) == 1) {
      h.offset = dwg_BitsReadLong();
      char fixed[11];
      dwg_BitsReadBytes(fixed, 11);
      h.fixed.assign(fixed, 11);
      h.head0b = dwg_BitsReadRawChar();
      h.head0c = dwg_BitsReadRawChar();
      h.head11 = dwg_BitsReadShort();
      h.codepage = dwg_BitsReadRawShort();
      for (uint16_t i = 0, n = dwg_BitsReadShort(); i < n && !dwg_BitsFailed(); i++) {
        uint32_t number = dwg_BitsReadRawChar(), seeker = dwg_BitsReadLong();
        h.locators.push_back({number, seeker, dwg_BitsReadLong()});
      }
      for (uint16_t i = 0, n = dwg_BitsReadShort(); i < n && !dwg_BitsFailed(); i++) {
        uint8_t len = dwg_BitsReadRawChar(), code = dwg_BitsReadRawChar(), b[8] = {};
        if (len > 8) break;
        dwg_BitsReadBytes(b, len);
        uint64_t v = 0;
        for (int k = 0; k < len; k++) v = v << 8 | b[k];
        dwg_Handle handle = dwg_HandleMake(v);
        h.short_handles = h.short_handles && len == dwg_HandleLength(&handle);
        h.handles.push_back({code, v});
      }
      const dwg_BitState &bits = Ctx(in)->bits;
      h.failed = dwg_BitsFailed() != 0 || bits.chunk_index != 0;
      for (uint32_t bit = bits.bit; bit % 8 && !h.failed; bit++)
        h.padding_zero = h.padding_zero && ((uint8_t)f[s + 20 + bit / 8] >> (7 - bit % 8) & 1) == 0;
      h.end = s + 20 + (bits.bit + 7) / 8;
    } else {
      h.failed = true;
    }
    dwg_StreamDataFree(body);
    if (h.failed || h.end + 2 > f.size()) {
      h.failed = true;
      return h;
    }
    h.check = DwgtGet2(f, h.end);
    h.want_check = dwg_Crc16(0xC0C1, f.data() + s + 16, (uint32_t)(h.end - (s + 16)));
    return h;
  }
  // Reads the frame of the object at offset as a non-entity: its type.
  int32_t ReadFrame(int32_t offset, dwg_Handle *handle, uint8_t *has_xdata = nullptr) {
    uint8_t x = 0;
    dwg_FileSeek(Ctx(in)->file, offset, 0);
    int32_t t = dwg_ReadObjectHeader(in, handle, &x, 0, nullptr);
    if (has_xdata) *has_xdata = x;
    return t;
  }
  // The reader's position in the object, in bits.
  uint64_t ReaderBits() {
    const dwg_BitState &b = Ctx(in)->bits;
    uint64_t start = b.chunk_index == 0 ? 0 : b.first_chunk + 32768ull * (uint32_t)(b.chunk_index - 1);
    return start * 8 + b.bit;
  }
};

// An output slot as above beside a new drawing (the save state's drawing,
// its handle table filled from the side record), with entities added by
// kind.
class DwgwDrawing : public DwgwOut {
 protected:
  dwg_Slot drw = 0;
  void SetUp() override {
    DwgwOut::SetUp();
    drw = dwg_NewDrawing();
    ASSERT_NE(drw, 0);
    dwg_R13Save *r = Save();
    r->drawing = drw;
    const dwg_SideRecord *side = dwg_SideRecords[drw];
    for (int i = 0; i < 10; i++) r->handles[DWG_R13_BLOCK_CONTROL + i] = side->controls[i];
    r->handles[DWG_R13_MODEL_SPACE] = side->model_space;
    r->handles[DWG_R13_PAPER_SPACE] = side->paper_space;
    r->handles[DWG_R13_BYBLOCK] = side->byblock;
    r->handles[DWG_R13_BYLAYER] = side->bylayer;
  }
  void TearDown() override {
    dwg_CloseDrawing(drw);
    DwgwOut::TearDown();
  }
  dwg_RecordList *Model() { return Ctx(drw)->model_space; }
  dwg_RecordList *Paper() { return Ctx(drw)->paper_space; }
  // Adds an entity of kind with handle h, its data set by fill.
  template <class F>
  void Add(dwg_RecordList *list, dwg_EntityKind kind, uint64_t h, F fill) {
    dwg_EntityHeader head;
    dwg_EntityData data;
    memset(&head, 0, sizeof head);
    memset(&data, 0, sizeof data);
    head.kind = kind;
    dwg_ResetEntity(drw, &head, &data);
    head.handle = dwg_HandleMake(h);
    fill(head, data);
    ASSERT_EQ(dwg_AddEntity(drw, list, &head, &data), 1) << h << " error " << dwg_ErrorCode;
  }
  void Add(dwg_RecordList *list, dwg_EntityKind kind, uint64_t h) {
    Add(list, kind, h, [](dwg_EntityHeader &, dwg_EntityData &) {});
  }
  // A block of the drawing: its record (the entity list made by the add).
  dwg_BlockRecord Block(const char *name, uint64_t h) {
    dwg_BlockRecord b;
    memset(&b, 0, sizeof b);
    strncpy(b.name, name, sizeof b.name - 1);
    b.handle = dwg_HandleMake(h);
    EXPECT_EQ(dwg_BlockAdd(drw, &b), 1);
    dwg_BlockRecord got;
    EXPECT_EQ(dwg_BlockGet(drw, &b.handle, &got), 1);
    return got;
  }
};

// Objects written through the output slot and found again through their
// map, with readers of each value code and the checks every object shares.
class DwgwObjects : public DwgwDrawing {
 protected:
  std::vector<dwg_StreamData *> streams;
  void SetUp() override {
    DwgwDrawing::SetUp();
    ASSERT_EQ(dwg_MapBegin(out), 1);
  }
  void TearDown() override {
    for (dwg_StreamData *s : streams) dwg_StreamDataFree(s);
    DwgwDrawing::TearDown();
  }
  dwg_StreamData *Stream(const void *bytes, size_t n) {
    dwg_StreamData *block = dwg_StreamDataNew();
    dwg_Stream *s = dwg_StreamOpenWrite(block);
    if (n) dwg_StreamWrite(s, bytes, (int16_t)n);
    dwg_StreamCloseWrite(s);
    streams.push_back(block);
    return block;
  }
  template <class T>
  dwg_StreamData *Stream(const std::vector<T> &items) { return Stream(items.data(), items.size() * sizeof(T)); }
  const dwg_Handle &Control(int which) { return Save()->handles[which]; }

  // The objects written, found through their map.
  void Finish() {
    int32_t at = (int32_t)Tell();
    ASSERT_GT(dwg_MapWrite(out), 0);
    Reopen(at);
    ASSERT_EQ(dwg_BuildObjectMap(in), 1);
  }
  // Positions the reader at the object of handle h: its type.
  int32_t Object(const dwg_Handle &h) {
    if (!dwg_SeekObject(in, &h)) return -2;
    dwg_Handle got;
    uint8_t x;
    int32_t type = dwg_ReadObjectHeader(in, &got, &x, 0, nullptr);
    EXPECT_EQ(dwg_HandleValue(&got), dwg_HandleValue(&h));
    return type;
  }
  static uint8_t B() { return dwg_BitsReadBit(); }
  static uint16_t BS() { return dwg_BitsReadShort(); }
  static uint32_t BL() { return dwg_BitsReadLong(); }
  static uint8_t RC() { return dwg_BitsReadRawChar(); }
  static double BD() { double d; dwg_BitsReadDouble(&d); return d; }
  static double RD() { double d; dwg_BitsReadRawDouble(&d); return d; }
  static std::string TV() { char t[1024]; dwg_BitsReadText(t, sizeof t); return t; }
  // An H: its code (high four bits) and its handle.
  static std::pair<int, uint64_t> H() {
    dwg_HandleRef r = {{}, 0xEE};
    dwg_BitsReadHandleRef(&r);
    return {r.code == 0xEE ? -1 : r.code + 2, dwg_HandleValue(&r.handle)};
  }
  static uint64_t Rel(const dwg_Handle &base) {
    dwg_Handle h;
    dwg_BitsReadRelHandle(&base, &h);
    return dwg_HandleValue(&h);
  }
  // The handle area begins here, and the owner links follow.
  void HandleArea(const dwg_Handle &own, const dwg_Handle &control) {
    EXPECT_EQ(Ctx(in)->bits.size_bits, ReaderBits()) << "the size in bits marks the handle area";
    EXPECT_EQ(Rel(own), dwg_HandleValue(&control)) << "owner";
    EXPECT_EQ(Rel(own), 0u) << "no extended dictionary";
    EXPECT_EQ(Rel(own), 0u) << "no external-reference block";
  }
  void AtTheEnd() {
    EXPECT_EQ(dwg_BitsFailed(), 0);
    EXPECT_LT((uint64_t)Ctx(in)->bits.object_size * 8 - ReaderBits(), 8u) << "nothing left but padding";
  }
  // A control object: count, its handles (code, handle).
  void ExpectControl(const dwg_Handle &control, int type, uint32_t count,
                     const std::vector<std::pair<int, uint64_t>> &entries, bool vport = false) {
    SCOPED_TRACE("control of type " + std::to_string(type));
    ASSERT_EQ(Object(control), type);
    EXPECT_EQ(Ctx(in)->bits.reactors, 0);
    EXPECT_EQ(BL(), count);
    EXPECT_EQ(Ctx(in)->bits.size_bits, ReaderBits());
    EXPECT_EQ(H(), std::make_pair(4, (uint64_t)0));
    EXPECT_EQ(H(), std::make_pair(3, (uint64_t)0));
    if (vport) {
      EXPECT_EQ(H(), std::make_pair(2, (uint64_t)0));
    }
    for (auto &e : entries) EXPECT_EQ(H(), e);
    AtTheEnd();
  }
  // The common part of a table record.
  void ExpectCommon(const dwg_Handle &h, int type, const char *name, int flag64, int xref_plus_1) {
    ASSERT_EQ(Object(h), type);
    EXPECT_EQ(Ctx(in)->bits.reactors, 0);
    EXPECT_EQ(TV(), name);
    EXPECT_EQ(B(), flag64);
    EXPECT_EQ(BS(), xref_plus_1);
  }
  std::vector<uint64_t> Handles(int list) {
    std::vector<uint64_t> v;
    dwg_TableRecord r;
    auto fam = [&](auto rewind, auto next, auto *rec) {
      rewind(drw);
      while (next(drw, rec)) v.push_back(dwg_HandleValue(&rec->handle));
    };
    if (list == DWG_LIST_LTYPE) fam(dwg_LtypeRewind, dwg_LtypeNext, &r.ltype);
    if (list == DWG_LIST_LAYER) fam(dwg_LayerRewind, dwg_LayerNext, &r.layer);
    if (list == DWG_LIST_VPORT) fam(dwg_VportRewind, dwg_VportNext, &r.vport);
    if (list == DWG_LIST_BLOCK) fam(dwg_BlockRewind, dwg_BlockNext, &r.block);
    return v;
  }
};

#endif
