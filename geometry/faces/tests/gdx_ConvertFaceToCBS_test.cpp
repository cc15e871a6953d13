/* Faces as curve bounded surfaces, and loops as composite edge curves:
** faces built here (a plane with a hole, a cylinder whose seam edge is
** used twice, a full sphere, empty loops), each boundary traced through
** its model-space curves and through its parameter curves on the
** surface, seam pairs removed, merged boundaries, the other sense, the
** face never changed, and nothing left behind by a failure. */
#include <sstream>

#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_loop.h"
#include "geometry/curves/tests/curve_fixture.h"
#include "geometry/faces/gdx_face.h"

namespace {

using P3 = std::array<double, 3>;

double Dist(const P3 &a, const P3 &b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

/* One boundary traced member by member along its uses: the model-space
** points and, where the member has one, the parameter curve's points. */
struct Trace {
  std::vector<std::vector<P3>> model, parm;
  std::vector<P3> uv_start; /* each parameter curve's first (u, v) */
  std::vector<int> sense;
  std::vector<int> pref;
  int members = 0;
  bool closed = false;
};

class FaceToCBS : public CurveTest {
 protected:
  /* A stored record that registers itself with its children, as the
  ** constructors' records do. */
  template <typename R>
  MDA_PTR Topo(DTF dtf, const std::function<void(R *)> &counts, const std::function<void(R *)> &fill) {
    return Make<R>(dtf, counts, fill, MDA_CREATE_BACKPTRS);
  }
  MDA_PTR Vertex(const P3 &p) {
    return Topo<gdx_vertex>(GDX_VERTEX, [](gdx_vertex *) {}, [&](gdx_vertex *v) {
      for (int c = 0; c < 3; c++) v->xyz_loc[c] = p[c];
    });
  }
  MDA_PTR EdgeCurve(MDA_PTR mod, const std::vector<std::pair<MDA_PTR, MDA_PTR>> &faces, int pref = 0) {
    return Topo<gdx_edge_curve>(
        GDX_EDGE_CURVE, [&](gdx_edge_curve *e) { e->num_faces = (int)faces.size(); },
        [&](gdx_edge_curve *e) {
          e->mod_curve = mod;
          for (size_t k = 0; k < faces.size(); k++) e->faces[k] = {faces[k].first, faces[k].second};
          e->mod_pref_flag = (char)pref;
        });
  }
  MDA_PTR Edge(MDA_PTR v0, MDA_PTR v1, MDA_PTR ec, int sense = 1) {
    return Topo<gdx_edge>(GDX_EDGE, [](gdx_edge *) {}, [&](gdx_edge *e) {
      e->start_vertex = v0;
      e->end_vertex = v1;
      e->edge_curve = ec;
      e->sense = (char)sense;
    });
  }
  MDA_PTR Loop(const std::vector<std::pair<int, MDA_PTR>> &uses) {
    return Topo<gdx_loop>(
        GDX_LOOP, [&](gdx_loop *l) { l->num_of_edges = (int)uses.size(); },
        [&](gdx_loop *l) {
          for (size_t i = 0; i < uses.size(); i++) l->edges[i] = {(char)uses[i].first, uses[i].second};
        });
  }
  MDA_PTR Face(int surf_sense, MDA_PTR surf, int first_is_outer, const std::vector<std::pair<int, MDA_PTR>> &loops) {
    return Topo<gdx_face>(
        GDX_FACE, [&](gdx_face *f) { f->num_of_loops = (int)loops.size(); },
        [&](gdx_face *f) {
          f->surf_sense = (char)surf_sense;
          f->surf = surf;
          f->first_is_outer = (char)first_is_outer;
          for (size_t i = 0; i < loops.size(); i++) f->loops[i] = {(char)loops[i].first, loops[i].second};
        });
  }
  template <typename R>
  MDA_PTR Surface(DTF kind, const std::function<void(R *)> &fill) {
    return Topo<R>(kind, [](R *) {}, [&](R *s) {
      s->axis_vec[2] = 1;
      s->ref_vec[0] = 1;
      fill(s);
    });
  }
  MDA_PTR Line(const P3 &a, const P3 &b) { return Polyline({a, b}); }

  /* The plane z = 0 over [0, 10] x [0, 8], a rectangle (1, 1) .. (9, 7)
  ** as its outer loop and a circle of radius 1.5 about (5, 4) as a hole
  ** run clockwise; the parameter curves are the model curves (u = x,
  ** v = y). */
  MDA_PTR PlaneWithHole(int surf_sense = 1) {
    plane = Surface<gdx_plane>(GDX_PLANE, [](gdx_plane *p) {
      p->u_parm = 10;
      p->v_parm = 8;
    });
    const std::vector<P3> c = {{1, 1, 0}, {9, 1, 0}, {9, 7, 0}, {1, 7, 0}};
    std::vector<MDA_PTR> v;
    for (const P3 &p : c) v.push_back(Vertex(p));
    std::vector<std::pair<int, MDA_PTR>> outer;
    for (int i = 0; i < 4; i++) {
      const P3 &a = c[i], &b = c[(i + 1) % 4];
      /* The second side is stored the other way round and used with sense 0. */
      const bool back = i == 1;
      MDA_PTR ec = back ? EdgeCurve(Line(b, a), {{plane, Line(b, a)}}) : EdgeCurve(Line(a, b), {{plane, Line(a, b)}});
      outer.push_back({back ? 0 : 1, back ? Edge(v[(i + 1) % 4], v[i], ec) : Edge(v[i], v[(i + 1) % 4], ec)});
    }
    const MDA_PTR hv = Vertex({6.5, 4, 0});
    const MDA_PTR circle = EdgeCurve(Arc(5, 4, 0, 1.5, 0, 2 * kPi), {{plane, Arc(5, 4, 0, 1.5, 0, 2 * kPi)}});
    const MDA_PTR hole = Loop({{0, Edge(hv, hv, circle)}});
    return Face(surf_sense, plane, 1, {{1, Loop(outer)}, {1, hole}});
  }

  /* The cylinder of radius 2 about z from 0 to 3, whole: the bottom
  ** circle, the seam up at u = 2 pi, the top circle backwards, the seam
  ** down at u = 0.  The seam's edge curve holds its u = 0 line first. */
  MDA_PTR CylinderFace(int first_is_outer = 1, int surf_sense = 1) {
    cyl = Surface<gdx_cylinder>(GDX_CYLINDER, [](gdx_cylinder *s) {
      s->radius = 2;
      s->top_parm = 3;
    });
    const MDA_PTR A = Vertex({2, 0, 0}), B = Vertex({2, 0, 3});
    const MDA_PTR bottom = EdgeCurve(Arc(0, 0, 0, 2, 0, 2 * kPi), {{cyl, Line({0, 0, 0}, {2 * kPi, 0, 0})}});
    const MDA_PTR top = EdgeCurve(Arc(0, 0, 3, 2, 0, 2 * kPi), {{cyl, Line({0, 3, 0}, {2 * kPi, 3, 0})}});
    const MDA_PTR seam = EdgeCurve(Line({2, 0, 0}, {2, 0, 3}),
                                   {{cyl, Line({0, 0, 0}, {0, 3, 0})}, {cyl, Line({2 * kPi, 0, 0}, {2 * kPi, 3, 0})}});
    const MDA_PTR seam_edge = Edge(A, B, seam);
    return Face(surf_sense, cyl, first_is_outer,
                {{1, Loop({{1, Edge(A, A, bottom)}, {1, seam_edge}, {0, Edge(B, B, top)}, {0, seam_edge}})}});
  }

  /* The sphere of radius 2 about the origin, whole: its only loop the
  ** seam meridian from pole to pole, up and down again. */
  MDA_PTR SphereFace(int surf_sense = 1) {
    sphere = Surface<gdx_sphere>(GDX_SPHERE, [](gdx_sphere *s) { s->radius = 2; });
    const MDA_PTR S = Vertex({0, 0, -2}), N = Vertex({0, 0, 2});
    const MDA_PTR meridian = EdgeCurve(Arc(0, 0, 0, 2, 3 * kPi / 2, 5 * kPi / 2, kMeridianFrame),
                                       {{sphere, Line({0, -kPi / 2, 0}, {0, kPi / 2, 0})},
                                        {sphere, Line({2 * kPi, -kPi / 2, 0}, {2 * kPi, kPi / 2, 0})}});
    const MDA_PTR e = Edge(S, N, meridian);
    return Face(surf_sense, sphere, 1, {{1, Loop({{1, e}, {0, e}})}});
  }
  /* The arc's plane turned onto x-z: x stays, y becomes z. */
  static constexpr double kMeridianFrame[12] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0};

  int Entities() {
    MDA_MODEL_INFO info;
    EXPECT_EQ(mda_GetModelInfo(model, &info), 0);
    return info.entity_count;
  }
  template <typename R>
  R Read(MDA_PTR p) {
    void *rec = nullptr;
    EXPECT_EQ(mda_LockEntity(0, p, &rec), 0);
    R r{};
    if (rec) std::memcpy((void *)&r, rec, sizeof r);
    EXPECT_EQ(mda_UnlockEntity(0, p), 0);
    return r;
  }
  P3 CurvePnt(MDA_PTR c, double s) {
    gdx_point P{};
    EXPECT_EQ(gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, c, s, 0, &P), 0);
    return {P[0], P[1], P[2]};
  }
  P3 SurfPnt(MDA_PTR s, double u, double v) {
    P3 P{};
    EXPECT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, s, u, v, P.data()), 0);
    return P;
  }

  /* The members of a composite curve (sense 1 each, as the conversion
  ** makes them), or the curve itself. */
  std::vector<MDA_PTR> Members(MDA_PTR c) {
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, c, &rec), 0);
    std::vector<MDA_PTR> out{c};
    const gdx_comp_curve *cc = (const gdx_comp_curve *)rec;
    if (cc->hdr.dtf == GDX_COMP_CURVE) {
      out.assign(cc->curves, cc->curves + cc->num_of_curves);
      EXPECT_EQ(cc->sense, nullptr);
    }
    EXPECT_EQ(mda_UnlockEntity(0, c), 0);
    return out;
  }
  /* A boundary traced at 9 points per member, each member along its use. */
  Trace TraceOf(MDA_PTR bound) {
    Trace t;
    const gdx_comp_edge_curve c = Read<gdx_comp_edge_curve>(bound);
    EXPECT_EQ(c.hdr.dtf, (DTF)GDX_COMP_EDGE_CURVE);
    t.closed = c.closed;
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, bound, &rec), 0);
    std::vector<gdx_surf_curve> members(((gdx_comp_edge_curve *)rec)->surf_curves,
                                        ((gdx_comp_edge_curve *)rec)->surf_curves + c.num_of_edge_curves);
    EXPECT_EQ(mda_UnlockEntity(0, bound), 0);
    t.members = (int)members.size();
    for (const gdx_surf_curve &m : members) {
      EXPECT_EQ(mda_LockEntity(0, m.edge_curve, &rec), 0);
      const gdx_edge_curve *e = (const gdx_edge_curve *)rec;
      EXPECT_EQ(e->num_faces, 1);
      const MDA_PTR mod = e->mod_curve, surf = e->faces[0].surf, parm = e->faces[0].parm;
      t.pref.push_back(e->mod_pref_flag);
      EXPECT_EQ(mda_UnlockEntity(0, m.edge_curve), 0);
      double r[4] = {0, 1, 0, 1};
      if (parm) {
        EXPECT_EQ(gdx_GetSurfaceParmRange(0, surf, r), 0);
      }
      /* A merged edge curve's composites member by member. */
      std::vector<MDA_PTR> mods = Members(mod), parms = parm ? Members(parm) : std::vector<MDA_PTR>{};
      EXPECT_TRUE(parms.empty() || parms.size() == mods.size());
      for (size_t jj = 0; jj < mods.size(); jj++) {
        const size_t j = m.sense ? jj : mods.size() - 1 - jj;
        const MDA_PTR pc = parms.empty() ? 0 : parms[j];
        std::vector<P3> mp, pp;
        for (int k = 0; k <= 8; k++) {
          const double s = m.sense ? k / 8.0 : 1 - k / 8.0;
          mp.push_back(CurvePnt(mods[j], s));
          if (pc) {
            double uv[2];
            P3 P{};
            EXPECT_EQ(gdx__EvalCurveOnSurf(GDX_PARM_NORMALISED, surf, r, pc, s, uv, P.data()), 0);
            pp.push_back(P);
          }
        }
        t.model.push_back(mp);
        t.parm.push_back(pp);
        t.uv_start.push_back(pc ? CurvePnt(pc, m.sense ? 0.0 : 1.0) : P3{});
        t.sense.push_back(m.sense);
      }
    }
    return t;
  }
  /* Both roads agree at every sample, each member starts where the one
  ** before it ends, and the last ends where the first starts. */
  static void ExpectAgreesAndCloses(const Trace &t, bool want_parm = true) {
    const double tol = MODEL_SPACE_PNT_TOL;
    ASSERT_FALSE(t.model.empty());
    for (size_t i = 0; i < t.model.size(); i++) {
      SCOPED_TRACE(i);
      if (want_parm) {
        ASSERT_EQ(t.parm[i].size(), t.model[i].size());
        for (size_t k = 0; k < t.model[i].size(); k++) EXPECT_LE(Dist(t.model[i][k], t.parm[i][k]), tol) << k;
      }
      EXPECT_LE(Dist(t.model[i].back(), t.model[(i + 1) % t.model.size()].front()), tol);
    }
    EXPECT_TRUE(t.closed);
  }

  /* Everything reachable from the face, written down. */
  std::string Fingerprint(MDA_PTR face) {
    std::ostringstream o;
    o.precision(17);
    auto curve = [&](MDA_PTR c) {
      o << " c" << c;
      if (c)
        for (int k = 0; k <= 4; k++) {
          const P3 p = CurvePnt(c, k / 4.0);
          o << " " << p[0] << "," << p[1] << "," << p[2];
        }
    };
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, face, &rec), 0);
    const gdx_face *f = (const gdx_face *)rec;
    o << "face " << (int)f->surf_sense << " " << f->surf << " " << (int)f->first_is_outer << " " << f->num_of_loops;
    const MDA_PTR surf = f->surf;
    std::vector<gdx_loop_use> loops(f->loops, f->loops + f->num_of_loops);
    EXPECT_EQ(mda_UnlockEntity(0, face), 0);
    /* An unbounded surface at parameters 0 .. 4 instead. */
    double r[4];
    EXPECT_EQ(gdx_GetSurfaceParmRange(0, surf, r), 0);
    const bool bounded = std::fabs(r[1] - r[0]) < 1e300 && std::fabs(r[3] - r[2]) < 1e300;
    for (int i = 0; i <= 4; i++)
      for (int j = 0; j <= 4; j++) {
        P3 p{};
        EXPECT_EQ(gdx_EvalSurfacePnt(bounded, surf, bounded ? i / 4.0 : i, bounded ? j / 4.0 : j, p.data()), 0);
        o << " " << p[0] << "," << p[1] << "," << p[2];
      }
    for (const gdx_loop_use &lu : loops) {
      EXPECT_EQ(mda_LockEntity(0, lu.loop, &rec), 0);
      const gdx_loop *l = (const gdx_loop *)rec;
      std::vector<gdx_edge_use> edges(l->edges, l->edges + l->num_of_edges);
      EXPECT_EQ(mda_UnlockEntity(0, lu.loop), 0);
      o << "\nloop " << (int)lu.sense << " " << edges.size();
      for (const gdx_edge_use &eu : edges) {
        const gdx_edge e = Read<gdx_edge>(eu.edge);
        o << "\n edge " << (int)eu.sense << " " << e.start_vertex << " " << e.end_vertex << " " << (int)e.sense;
        EXPECT_EQ(mda_LockEntity(0, e.edge_curve, &rec), 0);
        const gdx_edge_curve *ec = (const gdx_edge_curve *)rec;
        std::vector<gdx_edge_face> faces(ec->faces, ec->faces + ec->num_faces);
        const MDA_PTR mod = ec->mod_curve;
        o << " pref " << (int)ec->mod_pref_flag;
        EXPECT_EQ(mda_UnlockEntity(0, e.edge_curve), 0);
        curve(mod);
        for (const gdx_edge_face &fe : faces) {
          o << " s" << fe.surf;
          curve(fe.parm);
        }
      }
    }
    return o.str();
  }

  /* The conversion as a record; nothing locked before or after. */
  gdx_curve_bounded_surf *Convert(MDA_PTR face, int flags, int sense, MSG_ID want = 0) {
    const int locked = mda_dbgCountLocked(0, model);
    void *out = nullptr;
    EXPECT_EQ(gdx_ConvertFaceToCBS(flags & ~GDX_FIT_STORE, face, sense, model, &out), want);
    EXPECT_EQ(mda_dbgCountLocked(0, model), locked);
    if (out) records.push_back(out);
    return (gdx_curve_bounded_surf *)out;
  }
  std::vector<MDA_PTR> Bounds(const gdx_curve_bounded_surf *c) {
    return std::vector<MDA_PTR>(c->comp_edge_curve, c->comp_edge_curve + c->num_of_bounds);
  }
  void TearDown() override {
    for (void *r : records) EXPECT_EQ(gdx_DiscardEntityRecord(0, r), 0);
    CurveTest::TearDown();
  }
  std::vector<void *> records;
  MDA_PTR plane = 0, cyl = 0, sphere = 0;
};

/* The plane with a hole: two boundaries, each traced alike by both roads
** and closed; the outer one starts at the first corner and runs round
** the rectangle as the loop does, the hole clockwise; the face is the
** same afterwards. */
TEST_F(FaceToCBS, PlaneWithAHole) {
  const MDA_PTR face = PlaneWithHole();
  const std::string before = Fingerprint(face);
  gdx_curve_bounded_surf *c = Convert(face, 0, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->hdr.dtf, (DTF)GDX_CURVE_BOUNDED_SURF);
  EXPECT_EQ(c->num_of_bounds, 2);
  EXPECT_EQ(c->first_is_outer, 1);
  EXPECT_EQ(c->implicit_outer, 0);
  EXPECT_EQ(c->open_surf, 1);
  EXPECT_NE(c->surf, plane);
  EXPECT_EQ(Read<gdx_header>(c->surf).dtf, (DTF)GDX_PLANE);
  EXPECT_LE(Dist(SurfPnt(c->surf, 0.3, 0.6), SurfPnt(plane, 0.3, 0.6)), 1e-12);
  const Trace outer = TraceOf(c->comp_edge_curve[0]);
  ExpectAgreesAndCloses(outer);
  ASSERT_EQ(outer.model.size(), 4u);
  const std::vector<P3> corners = {{1, 1, 0}, {9, 1, 0}, {9, 7, 0}, {1, 7, 0}};
  for (int i = 0; i < 4; i++) EXPECT_LE(Dist(outer.model[i].front(), corners[i]), 1e-12) << i;
  EXPECT_EQ(outer.sense, (std::vector<int>{1, 0, 1, 1}));
  const Trace hole = TraceOf(c->comp_edge_curve[1]);
  ExpectAgreesAndCloses(hole);
  ASSERT_EQ(hole.model.size(), 1u);
  /* Clockwise: a quarter along, the point is below the centre. */
  EXPECT_LE(Dist(hole.model[0][2], {5, 2.5, 0}), 1e-12);
  EXPECT_EQ(Fingerprint(face), before);
}

/* Walked backwards (the loops run against the face): every copy is
** reversed, the boundary runs the other way round, the sources stay. */
TEST_F(FaceToCBS, LoopWalkedBackwards) {
  const MDA_PTR face = PlaneWithHole();
  const gdx_face f = Read<gdx_face>(face);
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, face, &rec), 0);
  const MDA_PTR outer = ((gdx_face *)rec)->loops[0].loop;
  ASSERT_EQ(mda_UnlockEntity(0, face), 0);
  const std::string before = Fingerprint(face);
  MDA_PTR fwd = 0, back = 0;
  ASSERT_EQ(gdx_LoopToCompEdgeCurve(GDX_FIT_STORE, outer, 1, f.surf, f.surf, model, &fwd), 0);
  ASSERT_EQ(gdx_LoopToCompEdgeCurve(GDX_FIT_STORE, outer, 0, f.surf, f.surf, model, &back), 0);
  const Trace a = TraceOf(fwd), b = TraceOf(back);
  ExpectAgreesAndCloses(a);
  ExpectAgreesAndCloses(b);
  ASSERT_EQ(a.model.size(), b.model.size());
  const size_t n = a.model.size();
  for (size_t i = 0; i < n; i++)
    for (size_t k = 0; k <= 8; k++) EXPECT_LE(Dist(a.model[i][k], b.model[n - 1 - i][8 - k]), 1e-12) << i << " " << k;
  EXPECT_EQ(Fingerprint(face), before);
  const int now = Entities();
  EXPECT_EQ(gdx__DeleteBoundary(fwd), 0);
  EXPECT_EQ(gdx__DeleteBoundary(back), 0);
  /* Each boundary held 4 edge curves with 2 curves each. */
  EXPECT_EQ(Entities(), now - 2 * (1 + 4 * 3));
  EXPECT_EQ(Fingerprint(face), before);
}

/* The cylinder: the seam edge's two uses get its two parameter curves
** (u = 2 pi going up, u = 0 coming down), so both roads agree; with seam
** removal the pair goes and the two circles stay as closed boundaries. */
TEST_F(FaceToCBS, CylinderSeamUsedTwice) {
  const MDA_PTR face = CylinderFace();
  const std::string before = Fingerprint(face);
  gdx_curve_bounded_surf *c = Convert(face, 0, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->open_surf, 0);
  ASSERT_EQ(c->num_of_bounds, 1);
  const Trace t = TraceOf(c->comp_edge_curve[0]);
  ExpectAgreesAndCloses(t);
  ASSERT_EQ(t.model.size(), 4u);
  EXPECT_EQ(t.sense, (std::vector<int>{1, 1, 0, 0}));
  EXPECT_LE(Dist(t.model[1].front(), {2, 0, 0}), 1e-12);
  EXPECT_LE(Dist(t.model[1].back(), {2, 0, 3}), 1e-12);
  /* Up along u = 2 pi, down along u = 0. */
  EXPECT_LE(Dist(t.uv_start[1], {2 * kPi, 0, 0}), 1e-12);
  EXPECT_LE(Dist(t.uv_start[3], {0, 3, 0}), 1e-12);

  gdx_curve_bounded_surf *s = Convert(face, GDX_CBS_NO_SEAMS, 1);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->num_of_bounds, 2);
  EXPECT_EQ(s->first_is_outer, 0);
  EXPECT_EQ(s->implicit_outer, 0);
  for (int b = 0; b < 2; b++) {
    const Trace r = TraceOf(s->comp_edge_curve[b]);
    ExpectAgreesAndCloses(r);
    ASSERT_EQ(r.model.size(), 1u);
    for (const P3 &p : r.model[0]) EXPECT_NEAR(p[2], b == 0 ? 0 : 3, 1e-12);
  }
  EXPECT_EQ(Fingerprint(face), before);
}

/* Merging (flag 0x400): a face whose first loop is its outer one gets
** one edge curve per loop, its model-space composite and parameter-space
** composite tracing the same points; with first_is_outer 0 and a
** parameter curve on the first edge, one edge curve per edge stays. */
TEST_F(FaceToCBS, MergedLoops) {
  struct {
    int first_is_outer, members;
  } cases[] = {{1, 1}, {0, 4}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.first_is_outer);
    const MDA_PTR face = CylinderFace(k.first_is_outer);
    gdx_curve_bounded_surf *c = Convert(face, GDX_CBS_MERGE | GDX_CBS_NO_SEAMS, 1);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->num_of_bounds, 1);
    const Trace t = TraceOf(c->comp_edge_curve[0]);
    ExpectAgreesAndCloses(t);
    ASSERT_EQ(t.members, k.members);
    ASSERT_EQ(t.model.size(), 4u);
    EXPECT_EQ(t.sense[0], 1);
    /* Merged or not, the boundary starts along the bottom circle,
    ** counterclockwise. */
    EXPECT_LE(Dist(t.model[0][0], {2, 0, 0}), 1e-9);
    EXPECT_GT(t.model[0][1][1], 0.1);
    EXPECT_NEAR(t.model[0][1][2], 0, 1e-9);
  }
  /* Backwards, merged and not merged trace the same way round. */
  const MDA_PTR face = CylinderFace(1, 0);
  const Trace merged = TraceOf(Bounds(Convert(face, GDX_CBS_MERGE, 0))[0]);
  const Trace plain = TraceOf(Bounds(Convert(face, 0, 0))[0]);
  ExpectAgreesAndCloses(merged);
  ExpectAgreesAndCloses(plain);
  /* Both start up the seam. */
  EXPECT_LE(Dist(merged.model[0][0], {2, 0, 0}), 1e-9);
  EXPECT_LE(Dist(plain.model[0][0], {2, 0, 0}), 1e-9);
  EXPECT_GT(merged.model[0][1][2], 0.1);
  EXPECT_GT(plain.model[0][1][2], 0.1);
}

/* A whole sphere asked for the other sense: a trimmed surface over the
** whole sphere with v reversed, the seam boundary walked the other way
** with its parameter curves dropped; with seam removal no boundary stays
** and the outer one is implicit. */
TEST_F(FaceToCBS, FullSphereOtherSense) {
  const MDA_PTR face = SphereFace();
  const std::string before = Fingerprint(face);
  gdx_curve_bounded_surf *same = Convert(face, 0, 1);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(Read<gdx_header>(same->surf).dtf, (DTF)GDX_SPHERE);
  const Trace a = TraceOf(same->comp_edge_curve[0]);
  ExpectAgreesAndCloses(a);

  gdx_curve_bounded_surf *c = Convert(face, 0, 0);
  ASSERT_NE(c, nullptr);
  const gdx_rect_trim_surf rts = Read<gdx_rect_trim_surf>(c->surf);
  ASSERT_EQ(rts.hdr.dtf, (DTF)GDX_RECT_TRIM_SURF);
  for (double u : {0.1, 0.4, 0.8})
    for (double v : {0.0, 0.3, 0.5, 1.0}) EXPECT_LE(Dist(SurfPnt(c->surf, u, v), SurfPnt(sphere, u, 1 - v)), 1e-12);
  ASSERT_EQ(c->num_of_bounds, 1);
  const Trace b = TraceOf(c->comp_edge_curve[0]);
  ExpectAgreesAndCloses(b, false);
  EXPECT_EQ(b.pref, (std::vector<int>{1, 1}));
  for (const auto &m : b.parm) EXPECT_TRUE(m.empty());
  ASSERT_EQ(a.model.size(), b.model.size());
  for (size_t i = 0; i < 2; i++)
    for (size_t k = 0; k <= 8; k++) EXPECT_LE(Dist(a.model[i][k], b.model[1 - i][8 - k]), 1e-12);

  gdx_curve_bounded_surf *s = Convert(face, GDX_CBS_NO_SEAMS, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->num_of_bounds, 0);
  EXPECT_EQ(s->implicit_outer, 1);
  EXPECT_EQ(s->first_is_outer, 0);
  EXPECT_EQ(Fingerprint(face), before);
}

/* A face on an unbounded plane: the copy is wrapped in a trimmed surface
** fitted to the boundaries, and the parameter curves are moved into the
** wrapper's parameters, so both roads still agree; asked the other way,
** the boundaries run round the other way on the plane. */
TEST_F(FaceToCBS, UnboundedPlaneIsWrapped) {
  const MDA_PTR face = PlaneWithHole();
  Change<gdx_plane>(plane, [](gdx_plane *p) { p->u_parm = p->v_parm = -1; });
  const std::string before = Fingerprint(face);
  for (int sense : {1, 0}) {
    SCOPED_TRACE(sense);
    gdx_curve_bounded_surf *c = Convert(face, 0, sense);
    ASSERT_NE(c, nullptr);
    const gdx_rect_trim_surf w = Read<gdx_rect_trim_surf>(c->surf);
    ASSERT_EQ(w.hdr.dtf, (DTF)GDX_RECT_TRIM_SURF);
    EXPECT_EQ(Read<gdx_header>(w.surface).dtf, (DTF)GDX_PLANE);
    ASSERT_EQ(c->num_of_bounds, 2);
    for (MDA_PTR b : Bounds(c)) {
      const Trace t = TraceOf(b);
      ExpectAgreesAndCloses(t, sense == 1);
      for (const auto &m : t.model)
        for (const P3 &p : m) EXPECT_NEAR(p[2], 0, 1e-12);
    }
    const Trace outer = TraceOf(c->comp_edge_curve[0]);
    /* From the first corner along the bottom, or back up the left side. */
    EXPECT_LE(Dist(outer.model[0].front(), {1, 1, 0}), 1e-12);
    EXPECT_LE(Dist(outer.model[0].back(), sense ? P3{9, 1, 0} : P3{1, 7, 0}), 1e-12);
  }
  EXPECT_EQ(Fingerprint(face), before);
}

/* A cylinder of no height cannot be turned round: the reversal's refusal
** is issued, and nothing is made. */
TEST_F(FaceToCBS, SurfaceThatCannotTurn) {
  const MDA_PTR face = CylinderFace();
  Change<gdx_cylinder>(cyl, [](gdx_cylinder *s) { s->top_parm = 0; });
  const int before = Entities();
  msg_DiscardPending();
  EXPECT_EQ(Convert(face, 0, 0, GDX_ENTITYNOTSUPPORTED), nullptr);
  EXPECT_EQ(msg_PendingCount(), 1);
  EXPECT_EQ(Entities(), before);
  msg_DiscardPending();
}

/* Loops without edges, or none of whose edges has a model-space curve,
** bound nothing and are not counted. */
TEST_F(FaceToCBS, EmptyLoops) {
  const MDA_PTR hole = PlaneWithHole();
  const MDA_PTR v = Vertex({1, 1, 0});
  const MDA_PTR bare = Loop({{1, Edge(v, v, EdgeCurve(0, {{plane, Arc(5, 4, 0, 1, 0, 2 * kPi)}}))}});
  const MDA_PTR empty = Loop({});
  const MDA_PTR w = Vertex({9, 1, 0});
  const MDA_PTR unmodelled = Loop({{1, Edge(v, w, EdgeCurve(0, {{plane, Line({1, 1, 0}, {9, 1, 0})}}))},
                                   {1, Edge(w, v, EdgeCurve(0, {{plane, Line({9, 1, 0}, {1, 1, 0})}}))}});
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, hole, &rec), 0);
  const MDA_PTR outer = ((gdx_face *)rec)->loops[0].loop;
  ASSERT_EQ(mda_UnlockEntity(0, hole), 0);
  struct {
    std::vector<std::pair<int, MDA_PTR>> loops;
    int flags, bounds;
  } cases[] = {{{{1, empty}}, 0, 0},
               {{{1, empty}, {1, outer}, {1, bare}}, 0, 1},
               {{{1, bare}}, GDX_CBS_MERGE, 0},
               {{{1, unmodelled}, {1, outer}}, 0, 1},
               {{{1, unmodelled}}, GDX_CBS_MERGE, 0},
               {{{1, outer}, {1, empty}}, GDX_CBS_MERGE, 1},
               {{{1, empty}, {1, outer}}, GDX_CBS_NO_SEAMS, 1}};
  for (const auto &k : cases) {
    const MDA_PTR face = Face(1, plane, 1, k.loops);
    const std::string before = Fingerprint(face);
    gdx_curve_bounded_surf *c = Convert(face, k.flags, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->num_of_bounds, k.bounds);
    for (MDA_PTR b : Bounds(c)) ExpectAgreesAndCloses(TraceOf(b));
    EXPECT_EQ(Fingerprint(face), before);
  }
}

/* Refusals: a face pointer that holds a loop, an edge use that names a
** vertex, a face on a curve; each issues its message and makes nothing. */
TEST_F(FaceToCBS, WrongKindsMakeNothing) {
  PlaneWithHole();
  const MDA_PTR v = Vertex({0, 0, 0});
  struct {
    MDA_PTR face;
    MSG_ID want;
  } cases[] = {{Loop({}), GDX_INVALIDENTITYTYPE},
               {Face(1, plane, 1, {{1, Loop({{1, v}})}}), GDX_INVALIDENTITYTYPE},
               {Face(1, Line({0, 0, 0}, {1, 0, 0}), 1, {}), GDX_ENTITYNOTSURFACE}};
  for (const auto &k : cases) {
    const int before = Entities();
    const int pending = msg_PendingCount();
    EXPECT_EQ(Convert(k.face, 0, 1, k.want), nullptr);
    EXPECT_EQ(Entities(), before);
    EXPECT_GT(msg_PendingCount(), pending);
    msg_DiscardPending();
  }
}

/* Every allocation failing in turn, for each face and flag set: a
** status, nothing left behind, nothing locked, the face as it was. */
TEST_F(FaceToCBS, AllocationFailuresLeaveNothingBehind) {
  struct {
    MDA_PTR face;
    int flags, sense;
  } cases[] = {{PlaneWithHole(), 0, 1},
               {PlaneWithHole(), GDX_FIT_STORE, 0},
               {CylinderFace(), GDX_CBS_NO_SEAMS, 1},
               {CylinderFace(), GDX_CBS_MERGE | GDX_FIT_STORE, 1},
               {SphereFace(), 0, 0},
               {SphereFace(), GDX_CBS_NO_SEAMS | GDX_FIT_STORE, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.flags);
    const std::string before = Fingerprint(c.face);
    const int entities = Entities();
    const int locked = mda_dbgCountLocked(0, model);
    int k = 1;
    for (; k < 2000; k++) {
      SCOPED_TRACE(k);
      gdx__fail_countdown = k;
      void *rec = nullptr;
      MDA_PTR ptr = 0;
      const MSG_ID st = gdx_ConvertFaceToCBS(c.flags, c.face, c.sense, model,
                                             (c.flags & GDX_FIT_STORE) ? (void *)&ptr : (void *)&rec);
      gdx__fail_countdown = -1;
      msg_DiscardPending();
      EXPECT_EQ(mda_dbgCountLocked(0, model), locked);
      if (st == 0) {
        if (c.flags & GDX_FIT_STORE) {
          EXPECT_NE(ptr, 0u);
          EXPECT_EQ(gdx_DeleteEntity(0, ptr), 0);
        } else {
          EXPECT_NE(rec, nullptr);
          EXPECT_EQ(gdx_DiscardEntityRecord(0, rec), 0);
        }
        EXPECT_EQ(Entities(), entities);
        break;
      }
      EXPECT_EQ(st, GDX_NOMEMORY);
      EXPECT_EQ(ptr, 0u);
      EXPECT_EQ(rec, nullptr);
      EXPECT_EQ(Entities(), entities);
    }
    EXPECT_GT(k, 5);
    EXPECT_LT(k, 2000);
    EXPECT_EQ(Fingerprint(c.face), before);
  }
}

/* A loop made a boundary on a surface no one else holds: whatever fails,
** the surface stays, and the boundary's deletion leaves it too. */
TEST_F(FaceToCBS, BoundarySurfaceOutlivesItsBoundaries) {
  const MDA_PTR face = CylinderFace();
  const gdx_face f = Read<gdx_face>(face);
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, face, &rec), 0);
  const MDA_PTR loop = ((gdx_face *)rec)->loops[0].loop;
  ASSERT_EQ(mda_UnlockEntity(0, face), 0);
  const MDA_PTR alone = Surface<gdx_cylinder>(GDX_CYLINDER, [](gdx_cylinder *s) {
    s->radius = 2;
    s->top_parm = 3;
  });
  const int entities = Entities();
  int k = 1;
  for (; k < 500; k++) {
    gdx__fail_countdown = k;
    MDA_PTR out = 0;
    const MSG_ID st = gdx_LoopToCompEdgeCurve(GDX_FIT_STORE, loop, k % 2, f.surf, alone, model, &out);
    gdx__fail_countdown = -1;
    msg_DiscardPending();
    EXPECT_TRUE(mda_IsValidPtr(alone)) << k;
    if (st == 0) {
      ExpectAgreesAndCloses(TraceOf(out));
      EXPECT_EQ(gdx__DeleteBoundary(out), 0);
      EXPECT_TRUE(mda_IsValidPtr(alone));
      EXPECT_EQ(Entities(), entities);
      break;
    }
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(Entities(), entities) << k;
  }
  EXPECT_LT(k, 500);
}


/* Faces approximated through gdx_LinearApprox: each becomes a temporary
** curve bounded surface, tessellated in strips (the mesh flag), then
** deleted.  The strips' area is the face's, nothing stays behind. */
TEST_F(FaceToCBS, FacesAreTessellatedThroughTheirCurveBoundedSurfaces) {
  const double tol = 1e-3;
  const struct {
    const char *name;
    std::function<MDA_PTR()> make;
    double area;
  } cases[] = {
      {"plane with a hole", [&] { return PlaneWithHole(); }, 8 * 6 - kPi * 1.5 * 1.5},
      {"whole cylinder", [&] { return CylinderFace(); }, 2 * kPi * 2 * 3},
      /* Bounded by its seam edge alone, used up and back: the whole sphere. */
      {"whole sphere", [&] { return SphereFace(); }, 4 * kPi * 2 * 2},
  };
  gdx_lin_approx_opts o;
  gdx_DefaultLinearApproxOpts(0, &o);
  o.method = GDX_APPROX_TOLERANCE;
  o.tolerance = tol;
  o.mesh_flag = 1;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const MDA_PTR face = c.make();
    const int before = Entities();
    int count = 0;
    gdx_lin_result *res = nullptr;
    ASSERT_EQ(gdx_LinearApprox(0, &o, face, model, &count, &res), 0);
    EXPECT_EQ(Entities(), before) << "the temporary is gone";
    ASSERT_EQ(count, 1);
    const gdx_header *h = (const gdx_header *)res[0].record;
    double area = 0;
    if (h->dtf == GDX_FACET_SHELL) {
      const gdx_facet_shell *f = (const gdx_facet_shell *)h;
      auto P = [&](int i) { return P3{f->facet_points[i][0], f->facet_points[i][1], f->facet_points[i][2]}; };
      auto tri = [&](int a, int b, int c) {
        const P3 p = P(a), q = P(b), r = P(c);
        const double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]}, v[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
      };
      for (int g = 0; g < f->num_facet_segs; g++)
        for (int e = 0; e + 1 < f->facet_seg[g].num_facet_edges; e++) {
          const int32_t *x = f->facet_seg[g].facet_edge_points[e], *y = f->facet_seg[g].facet_edge_points[e + 1];
          area += tri(x[0], x[1], y[1]) + tri(x[0], y[1], y[0]);
        }
    } else {
      ADD_FAILURE() << "kind " << std::hex << h->dtf;
    }
    EXPECT_NEAR(area, c.area, 2 * tol * c.area);
    gdx__DiscardLinApproxRecord(res[0].record);
    std::free(res);
  }
}

}  // namespace
