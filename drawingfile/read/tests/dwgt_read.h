// Test support for the readers of DWG files: a drawing slot whose file is
// opened through the page cache, and a stand-in for the open that calls
// the reading-callback entries in its phase order (file head, line types,
// layers, classes, viewports, UCSs, applications, views, styles,
// dimension styles, blocks, objects, viewport entities) and keeps every
// record read as plain data.  Where a reader fails, the phase and the
// error code and offset are kept and the walk stops.
#ifndef ZV_DRAWINGFILE_READ_TESTS_DWGT_READ_H
#define ZV_DRAWINGFILE_READ_TESTS_DWGT_READ_H

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "drawingfile/core/tests/dwgt.h"
#include "drawingfile/read/dwg_read_int.h"

// A drawing slot holding the file of path (the library must be started).
struct DwgtFileSlot {
  // Stays 0 when no slot could be had; the constructor then returns before touching a context, and
  // the destructor skips the close.
  dwg_Slot slot = 0;
  explicit DwgtFileSlot(const std::string &path) {
    slot = dwg__AllocSlot();
    if (!slot) return;
    dwg_DrawingContext *ctx = dwg_Context(slot);
    ctx->file = dwg_FileOpen(path.c_str(), "rb");
    ctx->close_after_read = 0;
  }
  ~DwgtFileSlot() {
    dwg__EndTable(slot);
    // The bit-reader pointer lives in the global state, not in the slot, so closing the slot is
    // preceded by clearing it; dwg_State itself may be null here.
    if (dwg_State) dwg_State->bits = nullptr;
    if (slot) dwg_CloseDrawing(slot);
  }
  dwg_DrawingContext *ctx() const { return dwg_Context(slot); }
  // The destructor closes the slot, so a copy would close the same slot a second time.
  DwgtFileSlot(const DwgtFileSlot &) = delete;
  DwgtFileSlot &operator=(const DwgtFileSlot &) = delete;
};

// The plain data of what a file read gave.
struct DwgtDictionary {
  dwg_DictionaryRecord record;              // streams freed
  std::vector<dwg_DictionaryEntry> entries;
  std::vector<dwg_Handle> reactors;
};
struct DwgtGroup {
  dwg_GroupRecord record;
  std::vector<dwg_Handle> members, reactors;
};
struct DwgtMlineStyle {
  dwg_MlineStyleRecord record;
  std::vector<dwg_MlineStyleElement> elements;
};
struct DwgtOther {
  dwg_OtherObjectRecord record;
  std::string data;
  std::vector<dwg_HandleRef> refs;
  std::vector<dwg_Handle> reactors;
};

// Records read before a failure stay in the vectors, so a test must look at failed before trusting
// their sizes. Records flagged as skipped are left out, which can make a vector shorter than the
// table's count.
struct DwgtRead {
  std::string failed;                       // the phase that failed, "" when none
  int32_t code = 0;
  int64_t offset = -1;
  dwg_HeaderRecord header{};
  std::vector<dwg_LtypeRecord> ltypes;
  std::vector<dwg_LayerRecord> layers;
  // Filled for each kept layer whatever the version, so entry i belongs to layers[i].
  std::vector<uint16_t> layer_ltypes;       // pre-R13: each layer's line-type index
  std::vector<dwg_ClassRecord> classes;
  std::vector<dwg_VportRecord> vports;
  std::vector<dwg_UcsRecord> ucs;
  std::vector<dwg_AppidRecord> appids;
  std::vector<dwg_ViewRecord> views;
  std::vector<dwg_StyleRecord> styles;
  std::vector<dwg_DimstyleRecord> dimstyles;
  std::vector<dwg_BlockRecord> blocks;
  std::vector<DwgtDictionary> dictionaries;
  std::vector<DwgtGroup> groups;
  std::vector<DwgtMlineStyle> mlinestyles;
  std::vector<DwgtOther> others;
  std::vector<dwg_VportEntityRecord> vport_entities;
  // Each kind is added before its object is read, so after a failed object read the last entry is
  // the kind that failed.
  std::vector<uint16_t> object_kinds;       // in file order
  // Copied only at the end of a complete walk; it remains 0 when a phase fails.
  uint32_t cuts = 0;
};

// The cast is unchecked: F must be the exact signature of entry n, or the call has undefined
// behaviour.
template <typename F>
inline F DwgtEntry(int n) {
  return reinterpret_cast<F>(dwg_DwgReaders[n]);
}

// Copies in pieces of at most 256 bytes, since the read takes its count as int16_t: 600 bytes go
// as 256, 256 and 88. If the stream does not open, the string keeps its full length in zero bytes.
inline std::string DwgtStreamBytes(dwg_StreamData *block) {
  std::string out((size_t)dwg_StreamDataLength(block), '\0');
  dwg_Stream *s = block ? dwg_StreamOpenRead(block) : nullptr;
  for (size_t at = 0; s && at < out.size(); at += 256)
    dwg_StreamRead(s, &out[at], (int16_t)std::min<size_t>(256, out.size() - at));
  if (s) dwg_StreamClose(s);
  return out;
}

// T must be trivially copyable. The division drops an incomplete last item: 20 bytes of 8-byte
// items give 2.
template <typename T>
inline std::vector<T> DwgtStreamItems(dwg_StreamData *block) {
  std::string bytes = DwgtStreamBytes(block);
  std::vector<T> out(bytes.size() / sizeof(T));
  if (!out.empty()) memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

// Runs the phases on the slot.  max_records bounds every loop.
inline DwgtRead DwgtReadPhases(dwg_Slot slot, uint32_t max_records = 100000) {
  using Begin = int16_t (*)(dwg_Slot);
  DwgtRead r;
  dwg_DrawingContext *ctx = dwg_Context(slot);
  // Changes r by reference, so callers may drop the returned copy. The error globals are copied
  // before the table is ended, so that call cannot alter what is reported.
  auto fail = [&](const char *phase) {
    r.failed = phase;
    r.code = dwg_ErrorCode;
    r.offset = dwg_ErrorOffset;
    dwg__EndTable(slot);
    return r;
  };
  // An error left from earlier work would otherwise be taken for a failure by the class and object
  // phases, which test dwg_ErrorCode after their loops.
  dwg__ClearError();
  if (!DwgtEntry<Begin>(10)(slot)) return fail("head");
  dwg_GetHeader(slot, &r.header);
  bool r13 = ctx->version >= DWG_VERSION_R13;
  // The counts stand in different places by version; the lambda is called at each round of a loop,
  // so it sees the value current after the begin entry.
  auto count = [&](int t) { return r13 ? ctx->read.counts[t] : ctx->read.tables[t].count; };
  // One plain table: begin entry, then count records.
  auto table = [&](const char *phase, int begin, int entry, int t, auto &out) -> bool {
    using R = typename std::remove_reference_t<decltype(out)>::value_type;
    using Next = int16_t (*)(dwg_Slot, R *, uint8_t *);
    // The comma runs fail for its effect on r and yields false, which makes the outer function
    // return r.
    if (!DwgtEntry<Begin>(begin)(slot)) return fail(phase), false;
    for (uint32_t i = 0; i < count(t) && i < max_records; i++) {
      R rec;
      uint8_t xdata = 0;
      if (!DwgtEntry<Next>(entry)(slot, &rec, &xdata)) return fail(phase), false;
      if (rec.skip) continue;
      // Taken right after the layer's own read, because the context has room for just one such
      // index.
      if constexpr (std::is_same_v<R, dwg_LayerRecord>) r.layer_ltypes.push_back(ctx->read.layer_ltype);
      out.push_back(rec);
    }
    dwg__EndTable(slot);
    return true;
  };
  if (!table("ltype", 26, 12, DWG_OT_LTYPE, r.ltypes) || !table("layer", 25, 11, DWG_OT_LAYER, r.layers)) return r;
  if (!DwgtEntry<Begin>(22)(slot)) return fail("class");
  if (r13) {
    using ClassNext = int16_t (*)(dwg_Slot, dwg_ClassRecord *);
    dwg_ClassRecord c;
    // A zero return means either the end of the classes or an error; the error code tested next
    // tells them apart.
    for (uint32_t i = 0; i < max_records && DwgtEntry<ClassNext>(6)(slot, &c); i++) r.classes.push_back(c);
    if (dwg_ErrorCode) return fail("class");
    // The class pass notes the binary object class.
    for (const dwg_ClassRecord &k : r.classes)
      if (std::string(k.dxf_name) == dwg_NotedClassNames[2]) ctx->read.class_object = (uint16_t)k.number;
  }
  if (!table("vport", 35, 18, DWG_OT_VPORT, r.vports) || !table("ucs", 32, 16, DWG_OT_UCS, r.ucs) ||
      !table("appid", 30, 14, DWG_OT_APPID, r.appids) || !table("view", 33, 17, DWG_OT_VIEW, r.views) ||
      !table("style", 31, 15, DWG_OT_STYLE, r.styles) ||
      !table("dimstyle", 23, 7, DWG_OT_DIMSTYLE, r.dimstyles))
    return r;
  {
    using BlockNext = int16_t (*)(dwg_Slot, dwg_BlockRecord *, uint8_t *);
    // Blocks need their own loop because their skip mark is a byte inside name, not a skip member
    // as the table lambda expects.
    if (!DwgtEntry<Begin>(21)(slot)) return fail("block");
    for (uint32_t i = 0; i < count(DWG_OT_BLOCK) && i < max_records; i++) {
      dwg_BlockRecord b;
      uint8_t xdata = 0;
      if (!DwgtEntry<BlockNext>(4)(slot, &b, &xdata)) return fail("block");
      if (!b.name[DWG_BLOCK_SKIP]) r.blocks.push_back(b);
    }
    dwg__EndTable(slot);
  }
  if (r13) {
    using Kind = uint16_t (*)(dwg_Slot);
    if (!DwgtEntry<Begin>(28)(slot)) return fail("objects");
    for (uint32_t i = 0; i < max_records; i++) {
      // Entry 1 tells the kind, and the branch below must call the entry whose record type fits
      // it. Kind 0 ends the loop for the end of the objects and for an error alike; the check
      // after the loop separates them.
      uint16_t kind = DwgtEntry<Kind>(1)(slot);
      if (kind == 0) break;
      r.object_kinds.push_back(kind);
      uint8_t xdata = 0;
      if (kind == DWG_OBJ_DICTIONARY) {
        DwgtDictionary d;
        if (!DwgtEntry<int16_t (*)(dwg_Slot, dwg_DictionaryRecord *, uint8_t *)>(2)(slot, &d.record, &xdata))
          return fail("objects");
        d.entries = DwgtStreamItems<dwg_DictionaryEntry>(d.record.entries);
        d.reactors = DwgtStreamItems<dwg_Handle>(d.record.reactors);
        dwg_DictionaryFreeStreams(&d.record);
        r.dictionaries.push_back(d);
      } else if (kind == DWG_OBJ_MLINESTYLE) {
        DwgtMlineStyle m;
        if (!DwgtEntry<int16_t (*)(dwg_Slot, dwg_MlineStyleRecord *, uint8_t *)>(13)(slot, &m.record, &xdata))
          return fail("objects");
        m.elements = DwgtStreamItems<dwg_MlineStyleElement>(m.record.elements);
        dwg_StreamDataFree(m.record.elements);
        // The record is about to be copied into r, so the freed pointer must not go with it.
        m.record.elements = nullptr;
        r.mlinestyles.push_back(m);
      } else if (kind == DWG_OBJ_GROUP) {
        DwgtGroup g;
        if (!DwgtEntry<int16_t (*)(dwg_Slot, dwg_GroupRecord *, uint8_t *)>(9)(slot, &g.record, &xdata))
          return fail("objects");
        g.members = DwgtStreamItems<dwg_Handle>(g.record.members);
        g.reactors = DwgtStreamItems<dwg_Handle>(g.record.reactors);
        dwg_StreamDataFree(g.record.members);
        dwg_StreamDataFree(g.record.reactors);
        g.record.members = g.record.reactors = nullptr;
        r.groups.push_back(g);
      } else {
        DwgtOther o;
        if (!DwgtEntry<int16_t (*)(dwg_Slot, dwg_OtherObjectRecord *, uint8_t *)>(3)(slot, &o.record, &xdata))
          return fail("objects");
        o.data = DwgtStreamBytes(o.record.data);
        o.reactors = DwgtStreamItems<dwg_Handle>(o.record.reactors);
        // References are packed as 9 bytes, 8 of handle and 1 of code, and are unpacked field by
        // field so that padding in dwg_HandleRef does not matter. The size of refs doubles as the
        // read position: 27 bytes give items at 0, 9 and 18.
        for (const std::string &bytes = DwgtStreamBytes(o.record.refs); o.refs.size() * 9 < bytes.size();) {
          dwg_HandleRef ref;
          memcpy(ref.handle.b, bytes.data() + o.refs.size() * 9, 8);
          ref.code = (uint8_t)bytes[o.refs.size() * 9 + 8];
          o.refs.push_back(ref);
        }
        // std::ref lets the loop set the record's own fields to null; a plain list would hold
        // copies of the pointers.
        for (dwg_StreamData *&s : {std::ref(o.record.data), std::ref(o.record.reactors), std::ref(o.record.refs)}) {
          dwg_StreamDataFree(s);
          s = nullptr;
        }
        r.others.push_back(o);
      }
    }
    if (dwg_ErrorCode) return fail("objects");
  }
  {
    using VxNext = int16_t (*)(dwg_Slot, dwg_VportEntityRecord *);
    // Runs for every version, unlike the objects phase.
    if (!DwgtEntry<Begin>(34)(slot)) return fail("vport entities");
    for (uint32_t i = 0; i < count(DWG_OT_VX) && i < max_records; i++) {
      dwg_VportEntityRecord v;
      if (!DwgtEntry<VxNext>(19)(slot, &v)) return fail("vport entities");
      if (!v.skip) r.vport_entities.push_back(v);
    }
    dwg__EndTable(slot);
  }
  r.cuts = ctx->read.cuts;
  return r;
}

#endif
