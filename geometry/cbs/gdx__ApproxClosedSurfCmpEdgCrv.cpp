/*
** gdx__ApproxClosedSurfCmpEdgCrv.cpp -- a composite edge curve on a
** surface closed in u or v as one closed run whose pairs are continuous
** across the seams, with seam flags telling in which parameter it wraps:
** the road chosen once from the first member, either the members' model
** curves projected onto the surface, or their parameter curves (a
** composite parameter curve member by member) sampled, carried from one
** sub-curve to the next by whole periods and placed on the surface.
*/
#include <array>
#include <cmath>
#include <new>
#include <vector>

#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_loop.h"

namespace {

/* One piece of a member's parameter curve: a composite's members one by
** one (each the way round the composite runs it), else the curve. */
struct Piece {
  MDA_PTR curve;
  bool reversed;
};

MSG_ID PiecesOf(MDA_PTR parm, std::vector<Piece> *out) {
  return gdx__WithLocked(parm, GDX_ENTITYNOTCURVE, "gdx__ApproxClosedSurfCmpEdgCrv", __LINE__, [&](void *rec) {
    const gdx_comp_curve *c = (const gdx_comp_curve *)rec;
    out->clear();
    if (c->hdr.dtf != GDX_COMP_CURVE) {
      out->push_back({parm, false});
      return (MSG_ID)0;
    }
    if (c->num_of_curves < 1 || !c->curves) return gdx__Error(GDX_BADDATA);
    for (int i = 0; i < c->num_of_curves; i++) out->push_back({c->curves[i], c->sense && c->sense[i] == 0});
    return (MSG_ID)0;
  });
}

/* The requester word, put back on every path. */
struct RequesterGuard {
  gdx_approx_ws *ws;
  int depth;
  int32_t requester;
  RequesterGuard() : ws(gdx__approx_top), depth(gdx__ApproxDepth()), requester(ws->requester) {}
  ~RequesterGuard() {
    if (gdx__ApproxDepth() == depth && gdx__approx_top == ws) ws->requester = requester;
  }
  RequesterGuard(const RequesterGuard &) = delete;
  RequesterGuard &operator=(const RequesterGuard &) = delete;
};

/* The sample lists of the parameter road. */
struct Samples {
  std::vector<std::array<double, 2>> pairs;
  std::vector<double> ts;
  std::vector<int32_t> ends;
  std::vector<MDA_PTR> subs;
};

/* Every piece of every member approximated in a nested workspace (its
** tolerance the surface's parameter step of the model-space one); each
** piece's samples carried by the whole periods that bring its first one
** next to the last sample before it. */
MSG_ID Collect(const gdx_comp_edge_curve *cec, MDA_PTR surface, const int closed[2], Samples *s) {
  double r[4];
  MSG_ID st = gdx_GetSurfaceParmRange(0, surface, r);
  if (st) return st;
  for (int i = 0; i < 4; i += 2)
    if (!std::isfinite(r[i]) || !std::isfinite(r[i + 1]) || !(r[i + 1] > r[i])) return gdx__Error(GDX_PARMOUTOFRANGE);
  const int depth = gdx__ApproxDepth();
  if ((st = gdx__PushApproxWorkspaceCopy())) return st;
  struct PopGuard {
    int depth;
    ~PopGuard() { gdx__PopApproxTo(depth); }
  } pop{depth};
  if ((st = gdx__UseSurfaceParmStep(surface))) return st;
  std::vector<Piece> pieces;
  for (int m = 0; m < cec->num_of_edge_curves; m++) {
    gdx_loop_member mb;
    if ((st = gdx__ReadLoopMember(cec->surf_curves[m].edge_curve, &mb))) return st;
    if (!mb.parm) return gdx__Error(GDX_BADDATA);
    if ((st = PiecesOf(mb.parm, &pieces))) return st;
    for (const Piece &p : pieces) {
      gdx_approx_ws *ws = gdx__approx_top;
      ws->count = ws->run_count = ws->run_start = 0;
      ws->merge_at = -1;
      st = gdx_ApproxCurveEntity(0, p.curve);
      if (gdx__ApproxDepth() != depth + 1) return st;
      if (st && !gdx__IsApproxWarning(st)) return st;
      ws = gdx__approx_top;
      if (ws->count < 1) continue;
      if (!ws->parms) return gdx__Error(GDX_BADDATA);
      const size_t from = s->pairs.size();
      double shift[2] = {0.0, 0.0};
      for (int i = 0; i < ws->count; i++) {
        const int k = p.reversed ? ws->count - 1 - i : i;
        double q[2];
        for (int c = 0; c < 2; c++) {
          /* An open direction is not folded back: a value past its range
          ** (a loop beyond the surface's edge) is refused as the
          ** evaluator refuses it, not clipped to the edge (a mesh of
          ** another region). */
          double y = ws->points[k][c];
          if (!closed[c] && (st = gdx__ClampParm(0, &y, r[2 * c], r[2 * c + 1]))) return st;
          double x = (y - r[2 * c]) / (r[2 * c + 1] - r[2 * c]);
          if (std::fabs(x) <= GDX__EPS) x = 0.0;
          if (std::fabs(x - 1.0) <= 1.0 - GDX__ONE_EPS) x = 1.0;
          q[c] = closed[c] ? x : std::fmin(std::fmax(x, 0.0), 1.0);
        }
        if (i == 0 && from > 0)
          for (int c = 0; c < 2; c++)
            if (closed[c]) shift[c] = std::round(s->pairs.back()[c] - q[c]);
        q[0] += shift[0];
        q[1] += shift[1];
        if (!std::isfinite(q[0]) || !std::isfinite(q[1])) return gdx__Error(GDX_BADDATA);
        /* Within a piece, a pair repeated is one sample. */
        if (s->pairs.size() > from && std::fabs(q[0] - s->pairs.back()[0]) < 1e-13 &&
            std::fabs(q[1] - s->pairs.back()[1]) < 1e-13)
          continue;
        s->pairs.push_back({q[0], q[1]});
        s->ts.push_back(ws->parms[k][0]);
      }
      s->ends.push_back((int32_t)s->pairs.size());
      s->subs.push_back(p.curve);
    }
  }
  return 0;
}

}  // namespace

MSG_ID gdx__ApproxClosedSurfCmpEdgCrv(int, const gdx_comp_edge_curve *cec, int *seam_u, int *seam_v,
                                      double *deviation) {
  *seam_u = *seam_v = 0;
  *deviation = 0.0;
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (cec->num_of_edge_curves < 1) return 0;
  if (!cec->surf_curves) return gdx__Error(GDX_BADDATA);
  gdx_loop_member first;
  MSG_ID st = gdx__ReadLoopMember(cec->surf_curves[0].edge_curve, &first);
  if (st) return st;
  if (!first.surface) return gdx__Error(GDX_BADDATA);
  int closed[2];
  if ((st = gdx_GetSurfaceClosed(0, first.surface, &closed[0], &closed[1]))) return st;
  RequesterGuard requester;
  gdx_approx_ws *ws = gdx__approx_top;
  ws->requester = 0;
  const bool inherited = ws->settings && ws->settings->inherited;
  if ((first.prefers_model && first.model && inherited) || !first.parm) {
    if ((st = gdx__AllocUVBuffer())) return st;
    return gdx__ApproxProjSurfLoopCurve(0, first.surface, cec, seam_u, seam_v, deviation);
  }
  Samples s;
  try {
    st = Collect(cec, first.surface, closed, &s);
  } catch (const std::bad_alloc &) {
    return gdx__NoMemory();
  }
  if (st) return st;
  if (s.pairs.empty()) return gdx__Error(GDX_BADDATA);
  return gdx__SampleClosedSurfParmPnts(1, first.surface, (const gdx_pair *)s.pairs.data(), s.ends.data(), s.subs.data(), s.ts.data(),
                                       (int)s.pairs.size(), seam_u, seam_v);
}
