// The links of release-13 entities as the tests change them: an entity's
// links to the entities before and after it, its owner and its entity
// mode, a BLOCK_HEADER's first and last entity and an INSERT's or
// POLYLINE's links to its run, each made any handle (of any width, or
// written where the object had none: the links of an entity whose links
// are its handle's neighbours, the ends of a space block that names
// none), the object made anew with its size and check value and the
// offsets behind it moved.  Where each stands is parsed from the
// published layout behind the frame the library's reader gives.
#ifndef ZV_DWG_TESTS_DWGX_LINKS13_H
#define ZV_DWG_TESTS_DWGX_LINKS13_H

#include <string>
#include <utility>
#include <vector>

#include "drawingfile/read/tests/dwgt_objects.h"
#include "drawingfile/read/tests/dwgt_refs.h"

// What an entity's common data say of its links.
struct DwgtCommon {
  uint32_t mode_bit;       // of its entity mode's two bits, from the start of its data
  uint8_t mode;
  uint32_t no_links_bit;   // of its bit "the links are the handle's neighbours"
  bool no_links;
  size_t links_at;         // its link to the entity before, among its handle references
};

inline DwgtCommon DwgtCommonOf(const std::string &b, const DwgtFrame &f)
{
  const uint64_t data = (uint64_t)f.data_offset * 8;
  DwgtCommon c;
  // The entity mode follows the size in bits (an RL).
  c.mode_bit = f.size_at + 32;
  c.mode = (uint8_t)DwgtBitsAt(b, data + c.mode_bit, 2);
  // The reactor count, a BL: 00 an RL, 01 an RC, 10 none (0).
  const int code = (int)DwgtBitsAt(b, data + c.mode_bit + 2, 2);
  const int width = code == 0 ? 32 : code == 1 ? 8 : 0;
  uint64_t reactors = 0;
  for (int i = 0; i < width; i += 8) reactors |= DwgtBitsAt(b, data + c.mode_bit + 4 + i, 8) << i;
  const bool bylayer = DwgtBitsAt(b, data + c.mode_bit + 4 + width, 1) != 0;
  c.no_links_bit = c.mode_bit + 5 + width;
  c.no_links = DwgtBitsAt(b, data + c.no_links_bit, 1) != 0;
  // The owner (of an entity of no space), the reactors, the extension
  // dictionary, the layer, the line type unless BYLAYER, then the links.
  c.links_at = (c.mode == 0 ? 1 : 0) + reactors + 2 + (bylayer ? 0 : 1);
  return c;
}

// The file with the object at offset made anew: its data up to its handle
// data with the bits given set (bit within the data, value), then the
// handle references given (code, handle: each as wide as it needs).
inline std::string DwgtRewritten(const std::string &b, const std::vector<DwgtMapObject> &all, uint32_t offset,
                                 const DwgtFrame &f, const std::vector<std::pair<int, uint64_t>> &refs,
                                 const std::vector<std::pair<uint32_t, int>> &bits = {})
{
  DwgtBits w;
  for (uint32_t i = 0; i < f.size_bits; i++) w.Bit((int)DwgtBitsAt(b, (uint64_t)f.data_offset * 8 + i, 1));
  for (const auto &[at, v] : bits) {
    const uint8_t mask = (uint8_t)(0x80 >> (at % 8));
    w.bytes[at / 8] = (char)(v ? (uint8_t)w.bytes[at / 8] | mask : (uint8_t)w.bytes[at / 8] & ~mask);
  }
  for (const auto &[code, value] : refs) w.H(code, value);
  return DwgtSpliced(b, all, offset, f.data_offset + f.object_size + 2, DwgtObject(w.bytes));
}

// The handle references of an object as (code, handle) pairs.
inline std::vector<std::pair<int, uint64_t>> DwgtRefPairs(const std::string &b, const DwgtFrame &f)
{
  std::vector<std::pair<int, uint64_t>> out;
  for (const DwgtRef &r : DwgtHandleRefs(b, f)) out.push_back({r.code, r.value});
  return out;
}

enum DwgtLink { kLinkBefore, kLinkAfter, kLinkOwner };

// The entity of handle at offset with its link made handle to (the owner
// only where it has one: empty otherwise); an entity whose links are its
// handle's neighbours is given both, the other its neighbour.
inline std::string DwgtWithLink(const std::string &b, const std::vector<DwgtMapObject> &all, uint64_t handle,
                                uint32_t offset, const DwgtFrame &f, DwgtLink link, uint64_t to)
{
  const DwgtCommon c = DwgtCommonOf(b, f);
  std::vector<std::pair<int, uint64_t>> refs = DwgtRefPairs(b, f);
  std::vector<std::pair<uint32_t, int>> bits;
  if (link == kLinkOwner) {
    if (c.mode != 0 || refs.empty()) return "";
    refs[0] = {4, to};
  } else if (c.no_links) {
    if (c.links_at > refs.size()) return "";
    bits.push_back({c.no_links_bit, 0});
    refs.insert(refs.begin() + (long)c.links_at,
                {{4, link == kLinkBefore ? to : handle - 1}, {4, link == kLinkAfter ? to : handle + 1}});
  } else {
    if (c.links_at + 1 >= refs.size()) return "";
    refs[c.links_at + (link == kLinkAfter ? 1 : 0)] = {4, to};
  }
  return DwgtRewritten(b, all, offset, f, refs, bits);
}

// The copy with a link of the entity of handle made to (as DwgtWithLink),
// its objects parsed from the copy itself, written at path: a change made
// upon another.  Empty when the copy holds no such entity.
inline std::string DwgtWithLinkIn(const std::string &path, const std::string &bytes, uint64_t handle, DwgtLink link,
                                  uint64_t to)
{
  FILE *f = bytes.empty() ? nullptr : fopen(path.c_str(), "wb");
  if (!f) return "";
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  const std::vector<DwgtMapObject> in = DwgtR13Objects(path);
  const std::map<uint32_t, DwgtFrame> at = DwgtR13Frames(path);
  for (const DwgtMapObject &o : in)
    if (o.handle == handle && at.count(o.offset))
      return DwgtWithLink(bytes, in, handle, o.offset, at.at(o.offset), link, to);
  return "";
}

// The entity at offset with its entity mode made mode (its two bits only:
// whether an owner stands in its handle data follows the mode read).
inline std::string DwgtWithMode(const std::string &b, const std::vector<DwgtMapObject> &all, uint32_t offset,
                                const DwgtFrame &f, uint8_t mode)
{
  const DwgtCommon c = DwgtCommonOf(b, f);
  return DwgtRewritten(b, all, offset, f, DwgtRefPairs(b, f), {{c.mode_bit, mode >> 1}, {c.mode_bit + 1, mode & 1}});
}

// The object at offset with its reference n made to (of the same code), or
// with to inserted there as a new reference of code 4 (insert).
inline std::string DwgtWithRefAt(const std::string &b, const std::vector<DwgtMapObject> &all, uint32_t offset,
                                 const DwgtFrame &f, size_t n, uint64_t to, bool insert = false)
{
  std::vector<std::pair<int, uint64_t>> refs = DwgtRefPairs(b, f);
  if (n > refs.size() || (!insert && n == refs.size())) return "";
  if (insert) refs.insert(refs.begin() + (long)n, {4, to});
  else refs[n] = {refs[n].first >= 6 ? 4 : refs[n].first, to};  // a relative code made absolute
  return DwgtRewritten(b, all, offset, f, refs);
}

#endif
