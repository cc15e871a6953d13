/*
** gdx_TransformSurface_test.cpp -- surfaces moved and mirrored in place:
** every point lands where the matrix takes it; refusals change nothing.
*/
#include <cmath>
#include <random>

#include "geometry/base/gdx_int.h"
#include "geometry/nurbs/tests/nurb_fixture.h"

namespace {

// The tests share one pattern: sample a surface, transform it in place, sample it again and
// compare with the first points taken through the matrix by gdx_TransformPoints.
class XformSurf : public NurbTest {
 protected:
  // The record is taken off owned before the database gets it, so that it has one owner. A record
  // that is not listed there is no problem.
  MDA_PTR Store(void *rec) {
    owned.erase(std::remove(owned.begin(), owned.end(), rec), owned.end());
    MDA_PTR p = 0;
    EXPECT_EQ(mda_CreatePointer(0, rec, &p), 0);
    return p;
  }
  // The centre is moved off the origin to x = 1, y = -2, so a transformation that turned the axes
  // but forgot the centre would be caught. fill runs last and may override the placement.
  template <typename R>
  MDA_PTR Analytic(DTF kind, std::function<void(R *)> fill) {
    return Make<R>(kind, [](R *) {}, [&](R *r) {
      r->center[0] = 1;
      r->center[1] = -2;
      r->axis_vec[2] = 1;
      r->ref_vec[0] = 1;
      fill(r);
    });
  }
  /* Points over a grid of normalised parameters. */
  static std::vector<Pt> Sample(MDA_PTR s) {
    // The grid gives 16 points in a fixed order, so point i before and point i after a move belong
    // to the same parameters. The values 0 and 1 take in the edges, which on a sphere include both
    // poles.
    std::vector<Pt> out;
    for (double a : {0.0, 0.2, 0.55, 1.0})
      for (double b : {0.0, 0.35, 0.8, 1.0}) {
        double p[3];
        EXPECT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, s, a, b, p), 0);
        out.push_back({p[0], p[1], p[2]});
      }
    return out;
  }
  // Copies the record itself under a lock. Arrays and entities it refers to are compared by
  // pointer and not by content, and size has to be that of the kind's own struct.
  std::vector<unsigned char> Bytes(MDA_PTR s, size_t size) {
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, s, &rec), 0);
    // The copy has to be made before the unlock, since rec may not be used afterwards.
    std::vector<unsigned char> b((unsigned char *)rec, (unsigned char *)rec + size);
    mda_UnlockEntity(0, s);
    return b;
  }
};

TEST_F(XformSurf, PointsFollowTheMatrix) {
  std::mt19937 g(27);
  std::uniform_real_distribution<double> ang(-3, 3), tr(-10, 10);
  // A function, because the transformation works in place: each round needs new surfaces. They
  // draw from the shared generator, so the random ones differ from round to round, while the fixed
  // seed keeps a run repeatable.
  auto make = [&]() {
    MDA_PTR nurb = Store(RandomSurf(g, 3, 2, 6, 5, true, true));
    return std::vector<std::pair<std::string, MDA_PTR>>{
        {"plane", Analytic<gdx_plane>(GDX_PLANE, [](gdx_plane *s) { s->u_parm = 2; s->v_parm = 3; })},
        {"cylinder", Analytic<gdx_cylinder>(GDX_CYLINDER, [](gdx_cylinder *s) { s->radius = 2; s->top_parm = 3; })},
        {"cone", Analytic<gdx_cone>(GDX_CONE, [](gdx_cone *s) { s->radius = 1; s->angle = 0.2; s->top_parm = 3; })},
        {"sphere", Analytic<gdx_sphere>(GDX_SPHERE, [](gdx_sphere *s) { s->radius = 2; })},
        {"torus", Analytic<gdx_torus>(GDX_TORUS, [](gdx_torus *s) { s->maj_radius = 4; s->min_radius = 1; })},
        {"rational NURB", nurb},
        {"spline", Store(RandomSplineSurf(g, 3, 2, {0, 1, 2.5}, {0, 0.5}))},
        {"offset NURB", Make<gdx_offset_surf>(GDX_OFFSET_SURF, [](gdx_offset_surf *) {},
                                              [&](gdx_offset_surf *s) { s->off_distance = 0.3; s->surface = Store(RandomSurf(g, 2, 2, 4, 4, true, false)); })},
        {"trimmed sphere", Make<gdx_rect_trim_surf>(GDX_RECT_TRIM_SURF, [](gdx_rect_trim_surf *) {},
                                                    [&](gdx_rect_trim_surf *s) {
                                                      // Sense 0 in u runs down from 5 to 1, sense 1 in v
                                                      // runs up from -1 to 1, so both directions of travel
                                                      // have to survive the move.
                                                      s->u_sense = 0;
                                                      s->v_sense = 1;
                                                      s->u0 = 5;
                                                      s->u1 = 1;
                                                      s->v0 = -1;
                                                      s->v1 = 1;
                                                      s->surface = Analytic<gdx_sphere>(GDX_SPHERE, [](gdx_sphere *q) { q->radius = 2; });
                                                    })},
    };
  };
  for (int k = 0; k < 3; k++) {
    double m[12];
    // Angles and a shift make a rigid motion, which keeps radii and cone angles. The analytic
    // kinds can therefore take it without changing their shape.
    gdx_MatrixFromAngles(0, ang(g), ang(g), ang(g), tr(g), tr(g), tr(g), m);
    for (auto &[what, s] : make()) {
      const auto before = Sample(s);
      ASSERT_EQ(gdx_TransformSurface(0, s, m), 0) << what;
      const auto after = Sample(s);
      for (size_t i = 0; i < before.size(); i++) {
        double want[3];
        gdx_TransformPoints(0, 1, m, before[i].data(), want);
        // The bound is 2e-11, which leaves room for shifts of up to 10 in each direction.
        EXPECT_LT(Dist(after[i], {want[0], want[1], want[2]}), 1e-12 * 20) << what << " point " << i;
      }
    }
  }
}

// A matrix with a negative determinant turns handedness round. Planes and NURB-based surfaces can
// follow it; the cylinder, the torus and an offset over the cylinder have to refuse it.
TEST_F(XformSurf, Mirrors) {
  std::mt19937 g(5);
  // Three rows of four, the shift last in each: x becomes x + 0.5, y stays and z becomes 2 - z.
  // The determinant is -1.
  const double mirror_z[12] = {1, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, -1, 2};
  MDA_PTR plane = Analytic<gdx_plane>(GDX_PLANE, [](gdx_plane *s) { s->u_parm = 2; s->v_parm = 3; });
  auto before = Sample(plane);
  ASSERT_EQ(gdx_TransformSurface(0, plane, mirror_z), 0);
  auto after = Sample(plane);
  for (size_t i = 0; i < before.size(); i++) {
    double want[3];
    gdx_TransformPoints(0, 1, mirror_z, before[i].data(), want);
    EXPECT_LT(Dist(after[i], {want[0], want[1], want[2]}), 1e-14);
  }
  // The points alone do not show which way the normal was stored, so the record is read directly.
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, plane, &rec), 0);
  EXPECT_EQ(((gdx_plane *)rec)->axis_vec[2], 1.0); /* normal (0,0,1) mirrored is (0,0,-1), then flipped */
  mda_UnlockEntity(0, plane);
  /* Refused kinds and refusals: the record byte for byte as it was. */
  MDA_PTR line = Nurb(1, {0, 0, 1, 1}, {1, 0, 0, 1, 1, 0, 2, 1});
  // size goes with each case because Bytes cannot tell the kind from the pointer.
  struct Case {
    std::string what;
    MDA_PTR s;
    size_t size;
    MSG_ID want;
  } cases[] = {
      {"cylinder", Analytic<gdx_cylinder>(GDX_CYLINDER, [](gdx_cylinder *s) { s->radius = 2; s->top_parm = 3; }),
       sizeof(gdx_cylinder), GDX_NEG_DET_MATRIX},
      {"torus", Analytic<gdx_torus>(GDX_TORUS, [](gdx_torus *s) { s->maj_radius = 3; s->min_radius = 1; }),
       sizeof(gdx_torus), GDX_NEG_DET_MATRIX},
      /* A revolution stretched unevenly is no revolution. */
      {"revolved", Make<gdx_rev_surf>(GDX_REV_SURF, [](gdx_rev_surf *) {}, [&](gdx_rev_surf *s) {
         s->revolve_vec[2] = 1;
         s->end_angle = 1;
         s->gen_curve = line;
       }), sizeof(gdx_rev_surf), GDX_BADDATA},
  };
  double turn[12];
  gdx_MatrixFromAngles(0, 0.3, 0.2, 0.1, 1, 2, 3, turn);
  for (const Case &c : cases) {
    const auto bytes = Bytes(c.s, c.size);
    // Doubles x and leaves y and z. A circle of radius 1 about z would become an ellipse with half
    // axes 2 and 1, which an axis and an angle range cannot describe.
    const double stretch[12] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    // The expected status picks the matrix: the mirror for the negative determinant, the stretch
    // for bad data.
    const double *m = c.want == GDX_NEG_DET_MATRIX ? mirror_z : c.want == GDX_BADDATA ? stretch : turn;
    EXPECT_EQ(gdx_TransformSurface(0, c.s, m), c.want) << c.what;
    // The bytes were taken before the call, so a refusal after a partial change would be caught
    // here.
    EXPECT_EQ(Bytes(c.s, c.size), bytes) << c.what;
  }
  /* An offset of a cylinder: the base refuses, the offset stays too. */
  MDA_PTR cyl = cases[0].s;
  // The cylinder came through the loop above unchanged, so it can be used again as a base.
  MDA_PTR off = Make<gdx_offset_surf>(GDX_OFFSET_SURF, [](gdx_offset_surf *) {}, [&](gdx_offset_surf *s) {
    s->off_distance = 0.5;
    s->surface = cyl;
  });
  const auto bytes = Bytes(off, sizeof(gdx_offset_surf));
  EXPECT_EQ(gdx_TransformSurface(0, off, mirror_z), GDX_NEG_DET_MATRIX);
  EXPECT_EQ(Bytes(off, sizeof(gdx_offset_surf)), bytes);
  /* A mirrored offset of a NURB surface lands where the mirror takes it. */
  MDA_PTR nurb_off = Make<gdx_offset_surf>(GDX_OFFSET_SURF, [](gdx_offset_surf *) {}, [&](gdx_offset_surf *s) {
    s->off_distance = 0.4;
    s->surface = Store(RandomSurf(g, 2, 3, 4, 5, true, true));
  });
  before = Sample(nurb_off);
  // Under a mirror the cross product of the two tangents comes out opposite to the mirrored
  // normal. Keeping the distance and the base's directions as they were would put the offset on
  // the wrong side, so one of them has to change with the mirror.
  ASSERT_EQ(gdx_TransformSurface(0, nurb_off, mirror_z), 0);
  after = Sample(nurb_off);
  for (size_t i = 0; i < before.size(); i++) {
    double want[3];
    gdx_TransformPoints(0, 1, mirror_z, before[i].data(), want);
    EXPECT_LT(Dist(after[i], {want[0], want[1], want[2]}), 1e-12 * 10) << i;
  }
  // The NaN sits in the x shift, so the rotation part alone would pass. The whole matrix has to be
  // checked.
  const double bad[12] = {1, 0, 0, NAN, 0, 1, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(gdx_TransformSurface(0, plane, bad), GDX_BADDATA);
  EXPECT_EQ(gdx_TransformSurface(0, line, turn), GDX_ENTITYNOTSURFACE);
  // The refusals above may have left messages pending; they are expected and dropped.
  msg_DiscardPending();
}

TEST_F(XformSurf, MatrixHelpers) {
  double a[12], b[12], ab[12], id[12];
  gdx_MatrixFromAngles(0, 0.3, -1.2, 2.0, 1, 2, 3, a);
  gdx_MatrixFromAngles(0, -0.7, 0.4, 0.1, -4, 0, 9, b);
  // The product ab applies b first and then a, as the two routes compared below show: p through b
  // and a in turn, and p through ab at once.
  gdx__ConcatMatrix(0, a, b, ab);
  const double p[3] = {0.5, -2, 7};
  double q1[3], q2[3], q[3];
  gdx_TransformPoints(0, 1, b, p, q);
  gdx_TransformPoints(0, 1, a, q, q1);
  gdx_TransformPoints(0, 1, ab, p, q2);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(q1[i], q2[i], 1e-13);
  gdx_MatrixFromAngles(0, 0, 0, 0, 0, 0, 0, id);
  EXPECT_EQ(gdx__MatrixEqual(0, id, id), 1);
  EXPECT_EQ(gdx__MatrixEqual(0, a, b), 0);
  // Two null matrices count as equal, while a null and a real one do not.
  EXPECT_EQ(gdx__MatrixEqual(0, nullptr, nullptr), 1);
  EXPECT_EQ(gdx__MatrixEqual(0, a, nullptr), 0);
  double t[12];
  gdx_MatrixFromAngles(0, 0, 0, 0, 5, 5, 5, t);
  // t is a pure shift by 5 in each direction. Vectors ignore the shift, so for them t is the same
  // as the identity.
  EXPECT_EQ(gdx__MatrixEqual(GDX_XFORM_VECTORS, t, id), 1);
  /* Rational points: divided by the weight, moved, multiplied back. */
  const double in[8] = {2, 4, 6, 2, 1, 1, 1, 1};
  double out[8];
  // The first point (2, 4, 6, 2) stands for (1, 2, 3). It moves to (6, 7, 8) and is stored as (12,
  // 14, 16, 2). Shifting without the division would give 7 where 12 is expected. The second has
  // weight 1 and simply goes from 1 to 6.
  gdx__TransformCtrlPnts(0, 2, t, 1, in, out);
  EXPECT_EQ(out[0], 12);
  EXPECT_EQ(out[3], 2);
  EXPECT_EQ(out[4], 6);
  // Taken as vectors the points do not feel the shift, so the first coordinate stays 2.
  gdx__TransformCtrlPnts(GDX_XFORM_VECTORS, 2, t, 1, in, out);
  EXPECT_EQ(out[0], 2);
}

}  // namespace
