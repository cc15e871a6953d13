/*
** comp_edge_fixture.h -- composite edge curves for the tests: edge curves
** on a surface with their model and parameter curves, composites of them,
** and their approximation read back with the largest projection distance
** (work words 9-10) and the seam flags (work words 11 and 12).
*/
#ifndef ZV_GEOMETRY_CBS_TESTS_COMP_EDGE_FIXTURE_H
#define ZV_GEOMETRY_CBS_TESTS_COMP_EDGE_FIXTURE_H

#include <cstring>
#include <utility>
#include <vector>

#include "geometry/approx/tests/surf_layout_fixture.h"

using P3 = std::array<double, 3>;

/* What the approximation of a composite edge curve left behind. */
struct EdgeLayout : Layout {
  double deviation = -1;
  int seam_u = -1, seam_v = -1;
};

class CompEdgeFixture : public SurfLayoutTest {
 protected:
  MDA_PTR Edge(MDA_PTR surface, MDA_PTR model, MDA_PTR parm, bool prefer_model) {
    return Make<gdx_edge_curve>(GDX_EDGE_CURVE, [](gdx_edge_curve *e) { e->num_faces = 1; },
                                [=](gdx_edge_curve *e) {
                                  e->mod_curve = model;
                                  e->faces[0].surf = surface;
                                  e->faces[0].parm = parm;
                                  e->mod_pref_flag = prefer_model;
                                });
  }
  /* Members as (sense, edge curve). */
  MDA_PTR Composite(const std::vector<std::pair<int, MDA_PTR>> &members) {
    return Make<gdx_comp_edge_curve>(
        GDX_COMP_EDGE_CURVE, [&](gdx_comp_edge_curve *c) { c->num_of_edge_curves = (int)members.size(); },
        [&](gdx_comp_edge_curve *c) {
          c->closed = 1;
          for (size_t i = 0; i < members.size(); i++) {
            c->surf_curves[i].sense = (char)members[i].first;
            c->surf_curves[i].edge_curve = members[i].second;
          }
        });
  }
  static EdgeLayout Approx(MDA_PTR comp, int flags, const Settings &s = {}) {
    Configure(s);
    EdgeLayout l;
    static_cast<Layout &>(l) = Read(gdx_ApproxCurveEntity(flags, comp));
    std::memcpy(&l.deviation, &gdx__approx_top->work[8], sizeof l.deviation);
    l.seam_u = (int)gdx__approx_top->work[10];
    l.seam_v = (int)gdx__approx_top->work[11];
    gdx_PopApproxWorkspace();
    return l;
  }
  static Pt OnSurf(MDA_PTR s, double u, double v) {
    Pt p{};
    EXPECT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, s, u, v, p.data()), 0);
    return p;
  }
};

#endif
