/*
** zvacc1_dittos.cpp -- the details that dittos place: for each detail, how
** many dittos in it place each other detail, kept as elements come, go and
** change, and the check that no new ditto closes a loop of details (a
** detail that places itself, directly or through others, would be drawn
** without end).
**
** A walk of every detail a new pair reaches would make adding dittos
** quadratic (a thousand details each placing the next fifty, added from
** the last, took minutes).  So each detail of a pair keeps a rank, lower
** than those of the details it places: a new pair that runs from a lower
** rank to a higher closes no loop, and one that runs the other way is
** walked only among the details ranked between its ends, which are then
** ranked again so that it runs forward too.
*/
#include "platform/zvacc1/zvacc1_int.h"

#include <algorithm>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

typedef std::unordered_map<int32_t, std::unordered_map<int32_t, int32_t>> zvacc__Pairs;

int32_t zvacc__DittoDetail(const int32_t *w, uint32_t len) {
  if (len < 4) return 0;
  const int32_t at = w[3];
  if (at < 1 || (uint32_t)at > len) return 0;
  const int32_t d = w[at - 1];
  return d == INT32_MIN ? 0 : d < 0 ? -d : d;
}

/* One ditto fewer of the pair (a, b): true when it was the pair's last. */
static bool Drop(zvacc__Pairs *pairs, int32_t a, int32_t b) {
  auto from = pairs->find(a);
  if (from == pairs->end()) return false;
  auto to = from->second.find(b);
  if (to == from->second.end()) return false;
  const bool last = --to->second <= 0;
  if (last) from->second.erase(to);
  if (from->second.empty()) pairs->erase(from);
  return last;
}

void zvacc__CountDitto(zvacc_Model *m, const zvacc_Elem &e, int delta) {
  if (e.itype != 1050 || e.subpart >= 0 || e.deleted) return;
  const int32_t of = zvacc__DittoDetail(zvacc__Words(m, e), e.len);
  if (!of) return;
  const int32_t in = -e.subpart;
  zvacc_Dittos &g = m->dittos;
  if (delta < 0) {
    Drop(&g.placed_by, of, in);
    /* A pair fewer keeps every rank right, and may end a loop. */
    if (Drop(&g.placed, in, of) && g.state == zvacc_Dittos::kLooped) g.state = zvacc_Dittos::kStale;
    return;
  }
  g.placed_by[of][in] += delta;
  if ((g.placed[in][of] += delta) > delta || g.state != zvacc_Dittos::kRanked) return;
  /* A detail new to the pairs is ranked below (above) all others. */
  if (!g.rank.count(in)) g.rank[in] = --g.low;
  if (!g.rank.count(of)) g.rank[of] = ++g.high;
  /* A pair the check did not see (a model file's) may run backwards. */
  if (g.rank[in] >= g.rank[of]) g.state = zvacc_Dittos::kStale;
}

/* Ranks every detail of the pairs, each below the details it places; a
** loop among the pairs leaves them unranked. */
static void Rank(zvacc_Dittos *g) {
  g->state = zvacc_Dittos::kStale;
  g->rank.clear();
  std::unordered_map<int32_t, size_t> waiting;   /* placers not yet ranked */
  std::vector<int32_t> ready;
  for (const auto &of : g->placed_by) waiting[of.first] = of.second.size();
  for (const auto &in : g->placed)
    if (!waiting.count(in.first)) ready.push_back(in.first);
  int64_t next = 0;
  while (!ready.empty()) {
    const int32_t d = ready.back();
    ready.pop_back();
    g->rank[d] = next++;
    auto it = g->placed.find(d);
    if (it == g->placed.end()) continue;
    for (const auto &of : it->second)
      if (--waiting[of.first] == 0) ready.push_back(of.first);
  }
  size_t details = waiting.size();
  for (const auto &in : g->placed) details += !g->placed_by.count(in.first);
  if (g->rank.size() < details) {
    g->rank.clear();
    g->state = zvacc_Dittos::kLooped;
    return;
  }
  g->low = 0;
  g->high = next;
  g->state = zvacc_Dittos::kRanked;
}

/* The path from `d` back to the start of a walk, start first. */
static std::vector<int32_t> Path(const std::unordered_map<int32_t, int32_t> &came_from, int32_t d) {
  std::vector<int32_t> chain;
  for (int32_t at = d; at; at = came_from.at(at)) chain.push_back(at);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

/* The details from `of` to `in` through the dittos of each, both ends
** included, or an empty list when `in` is not reached.  With ranks, only
** details ranked up to `in` are walked, and when `in` is not reached
** those met and the ones that place `in` ranked from `of` up are ranked
** again, these first, so that a pair from `in` to `of` runs forward.
** Without (a loop among the pairs), every detail `of` reaches is walked. */
static std::vector<int32_t> Chain(zvacc_Dittos *g, int32_t of, int32_t in) {
  const bool ranked = g->state == zvacc_Dittos::kRanked;
  int64_t lo = 0, hi = 0;
  if (ranked) {
    auto a = g->rank.find(of), b = g->rank.find(in);
    /* A detail without a rank is in no pair: nothing joins the two. */
    if (a == g->rank.end() || b == g->rank.end() || a->second > b->second) return {};
    lo = a->second;
    hi = b->second;
  }
  std::unordered_map<int32_t, int32_t> came_from{{of, 0}};
  std::vector<int32_t> todo{of}, ahead;
  while (!todo.empty()) {
    const int32_t d = todo.back();
    todo.pop_back();
    if (d == in) return Path(came_from, d);
    ahead.push_back(d);
    auto it = g->placed.find(d);
    if (it == g->placed.end()) continue;
    for (const auto &next : it->second)
      if ((!ranked || g->rank.at(next.first) <= hi) && came_from.emplace(next.first, d).second)
        todo.push_back(next.first);
  }
  if (!ranked) return {};
  std::unordered_set<int32_t> seen{in};
  std::vector<int32_t> behind;
  todo = {in};
  while (!todo.empty()) {
    const int32_t d = todo.back();
    todo.pop_back();
    behind.push_back(d);
    auto it = g->placed_by.find(d);
    if (it == g->placed_by.end()) continue;
    for (const auto &prev : it->second)
      if (g->rank.at(prev.first) >= lo && seen.insert(prev.first).second) todo.push_back(prev.first);
  }
  auto by_rank = [g](int32_t x, int32_t y) { return g->rank.at(x) < g->rank.at(y); };
  std::sort(behind.begin(), behind.end(), by_rank);
  std::sort(ahead.begin(), ahead.end(), by_rank);
  std::vector<int64_t> ranks;
  for (int32_t d : behind) ranks.push_back(g->rank.at(d));
  for (int32_t d : ahead) ranks.push_back(g->rank.at(d));
  std::sort(ranks.begin(), ranks.end());
  size_t k = 0;
  for (int32_t d : behind) g->rank[d] = ranks[k++];
  for (int32_t d : ahead) g->rank[d] = ranks[k++];
  return {};
}

int16_t zvacc__CheckDitto(int32_t space, int32_t subpart, const int32_t *w, uint32_t len) {
  zvacc_Model *m = zvacc__Current(space);
  if (!m || subpart >= 0) return 0;
  const int32_t detail = -subpart, placed = zvacc__DittoDetail(w, len);
  if (!placed) return 0;
  /* The model file's name only for a message: it is a path built anew. */
  if (placed == detail) {
    zvacc_Report(zvacc__ModelFile(space).c_str(), 0, "ditto of detail %d refused: it lies in detail %d, which would place itself without end",
                 placed, detail);
    return ZV_ST_INVALID;
  }
  zvacc_Dittos &g = m->dittos;
  /* A pair of details already joined adds no new way round. */
  auto known = g.placed.find(detail);
  if (known != g.placed.end() && known->second.count(placed)) return 0;
  std::vector<int32_t> chain;
  try {
    if (g.state == zvacc_Dittos::kStale) Rank(&g);
    chain = Chain(&g, placed, detail);
  } catch (const std::bad_alloc &) {
    g.state = zvacc_Dittos::kStale;
    return ZV_ST_NOMEMORY;
  }
  if (chain.empty()) return 0;
  std::string path;
  for (int32_t d : chain) path += (path.empty() ? "" : " > ") + std::to_string(d);
  zvacc_Report(zvacc__ModelFile(space).c_str(), 0,
               "ditto of detail %d refused: it lies in detail %d, which detail %d places through dittos (%s), so the details would place each other without end",
               placed, detail, placed, path.c_str());
  return ZV_ST_INVALID;
}
