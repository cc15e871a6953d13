/*
** zvacc1_dittos.cpp -- the details that dittos place: for each detail, how
** many dittos in it place each other detail, kept as elements come, go and
** change, and the check that no new ditto closes a loop of details (a
** detail that places itself, directly or through others, would be drawn
** without end).
*/
#include "platform/zvacc1/zvacc1_int.h"

#include <string>
#include <vector>

int32_t zvacc__DittoDetail(const int32_t *w, uint32_t len) {
  if (len < 4) return 0;
  const int32_t at = w[3];
  if (at < 1 || (uint32_t)at > len) return 0;
  const int32_t d = w[at - 1];
  return d == INT32_MIN ? 0 : d < 0 ? -d : d;
}

void zvacc__CountDitto(zvacc_Model *m, const zvacc_Elem &e, int delta) {
  if (e.itype != 1050 || e.subpart >= 0 || e.deleted) return;
  const int32_t placed = zvacc__DittoDetail(zvacc__Words(m, e), e.len);
  if (!placed) return;
  auto from = m->placed.find(-e.subpart);
  if (delta < 0) {
    if (from == m->placed.end()) return;
    auto to = from->second.find(placed);
    if (to == from->second.end()) return;
    if (--to->second <= 0) from->second.erase(to);
    if (from->second.empty()) m->placed.erase(from);
    return;
  }
  m->placed[-e.subpart][placed] += delta;
}

/* The details from `detail` to `target` through the dittos of each, both
** ends included, or an empty list when `target` is not reached.  Each
** detail is visited once, so the walk takes time in the number of the
** detail pairs that dittos join. */
static std::vector<int32_t> Chain(const zvacc_Model *m, int32_t detail, int32_t target) {
  std::unordered_map<int32_t, int32_t> came_from{{detail, 0}};
  std::vector<int32_t> todo{detail};
  while (!todo.empty()) {
    const int32_t d = todo.back();
    todo.pop_back();
    if (d == target) {
      std::vector<int32_t> chain;
      for (int32_t at = d; at; at = came_from[at]) chain.insert(chain.begin(), at);
      return chain;
    }
    auto it = m->placed.find(d);
    if (it == m->placed.end()) continue;
    for (const auto &next : it->second)
      if (came_from.emplace(next.first, d).second) todo.push_back(next.first);
  }
  return {};
}

int16_t zvacc__CheckDitto(int32_t space, int32_t subpart, const int32_t *w, uint32_t len) {
  const zvacc_Model *m = zvacc__Current(space);
  if (!m || subpart >= 0) return 0;
  const int32_t detail = -subpart, placed = zvacc__DittoDetail(w, len);
  if (!placed) return 0;
  const std::string file = zvacc__ModelFile(space);
  if (placed == detail) {
    zvacc_Report(file.c_str(), 0, "ditto of detail %d refused: it lies in detail %d, which would place itself without end",
                 placed, detail);
    return ZV_ST_INVALID;
  }
  /* A pair of details already joined adds no new way round. */
  auto known = m->placed.find(detail);
  if (known != m->placed.end() && known->second.count(placed)) return 0;
  const std::vector<int32_t> chain = Chain(m, placed, detail);
  if (chain.empty()) return 0;
  std::string path;
  for (int32_t d : chain) path += (path.empty() ? "" : " > ") + std::to_string(d);
  zvacc_Report(file.c_str(), 0,
               "ditto of detail %d refused: it lies in detail %d, which detail %d places through dittos (%s), so the details would place each other without end",
               placed, detail, placed, path.c_str());
  return ZV_ST_INVALID;
}
