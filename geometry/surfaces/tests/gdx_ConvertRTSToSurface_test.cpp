/*
** gdx_ConvertRTSToSurface_test.cpp -- trimmed surfaces made plain: over
** every base kind and in all four sense pairs the new surface covers the
** trimmed surface point for point with its normal, keeps the base's
** parameters where it says so, and serves the NURB conversion and the
** approximation of trimmed surfaces.
*/
#include "geometry/extract/tests/iso_fixture.h"
#include "geometry/nurbs/gdx_nurbs.h"

namespace {

class PlainTrim : public IsoTest {
 public:
  MDA_PTR Wavy() { return Nurb(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {0, 1, 3, 1, 1, 1.5, 3.5, 1, 2, 0.5, 3, 1, 3, 1.2, 2.5, 1, 4, 1, 3, 1}); }
  /* The trim over [a0, a1] x [b0, b1] of the base (values in the base's
  ** order; a closed direction may cross its seam) in the senses given. */
  MDA_PTR Over(MDA_PTR base, int us, int vs, double a0, double a1, double b0, double b1) {
    return TrimOf(base, us, vs, us ? a0 : a1, us ? a1 : a0, vs ? b0 : b1, vs ? b1 : b0);
  }
  static double DotN(const V3 &a, const V3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
};

struct TrimCase {
  const char *name;
  std::function<MDA_PTR(PlainTrim *)> base;
  double a0, a1, b0, b1;
  bool exchanged;    /* cylinder, cone, sphere: new (s, t) is the trim's (t, 1 - s) */
  int base_changed;  /* the extraction's flag */
  double tol;
};

const std::vector<TrimCase> &Cases() {
  static const std::vector<TrimCase> cases = {
      {"plane", [](PlainTrim *t) { return t->Plane(2, 3); }, 0.5, 1.5, 0.2, 2.5, false, 0, 1e-9},
      {"cylinder across the seam", [](PlainTrim *t) { return t->Cylinder(1.5, 4); }, 5, 1, 0.5, 3, true, 1, 1e-9},
      {"cone", [](PlainTrim *t) { return t->Cone(1.0, 0.4, 3); }, 0.5, 4, 0.2, 2.5, true, 1, 1e-9},
      {"sphere to the pole", [](PlainTrim *t) { return t->Sphere(2); }, 1, 3, -0.5, kPi / 2, true, 1, 1e-9},
      {"torus across both seams", [](PlainTrim *t) { return t->Torus(3, 1); }, 5, 2, 4, 1, false, 1, 1e-9},
      {"extrusion", [](PlainTrim *t) { return t->Ext(t->Profile(), {0.3, 1, 0.2}, 2); }, 0.2, 0.7, 0.5, 1.5, false, 1, 1e-9},
      {"revolution", [](PlainTrim *t) { return t->Rev(t->Profile(), {0, 0, 0}, {0, 0, 1}, 0.3, 2.5); }, 0.1, 0.8, 0.5, 2, false, 0, 1e-9},
      {"ruled NURB rails, first backwards", [](PlainTrim *t) { return t->Ruled(t->Wavy(), t->KinkedRail(), 1); }, 0.1, 0.6, 0.2, 0.7, false, 1, 1e-9},
      {"NURB", [](PlainTrim *t) { return t->NurbSurf(3, 2, 6, 4); }, 0.2, 0.7, 0.1, 0.6, false, 0, 1e-9},
      {"offset of a cylinder", [](PlainTrim *t) { return t->OffsetOf(t->Cylinder(1.5, 4), 0.2); }, 1, 3, 0.5, 3, true, 1, 1e-9},
  };
  return cases;
}

TEST_F(PlainTrim, CoversTheTrimInEverySensePair) {
  for (const auto &c : Cases())
    for (int senses = 0; senses < 4; senses++) {
      const int us = senses & 1, vs = senses >> 1;
      SCOPED_TRACE(std::string(c.name) + " senses " + std::to_string(us) + std::to_string(vs));
      const MDA_PTR base = c.base(this);
      const MDA_PTR trim = Over(base, us, vs, c.a0, c.a1, c.b0, c.b1);
      MDA_PTR out = 0;
      int changed = -1;
      ASSERT_EQ(gdx_ConvertRTSToSurface(0, trim, model, 1e-4, &changed, &out), 0);
      EXPECT_EQ(changed, us && vs ? c.base_changed : 1);
      double worst = 0;
      for (int i = 0; i <= 8; i++)
        for (int j = 0; j <= 8; j++) {
          const double s = i / 8.0, t = j / 8.0;
          const double a = c.exchanged ? t : s, b = c.exchanged ? 1 - s : t;
          worst = std::max(worst, Dist(SurfPnt(out, s, t, GDX_PARM_NORMALISED), SurfPnt(trim, a, b, GDX_PARM_NORMALISED)));
          if (i % 4 == 2 && j % 4 == 2) {
            EXPECT_GT(DotN(UnitNormal(out, s, t), UnitNormal(trim, a, b)), 0.99) << s << " " << t;
          }
        }
      EXPECT_LE(worst, c.tol);
      /* Unchanged: the base's own parameters over the rectangle. */
      if (changed == 0) {
        for (int i = 0; i <= 4; i++)
          for (int j = 0; j <= 4; j++) {
            const double u = c.a0 + i / 4.0 * (c.a1 - c.a0), v = c.b0 + j / 4.0 * (c.b1 - c.b0);
            EXPECT_LE(Dist(SurfPnt(out, u, v), SurfPnt(base, u, v)), c.tol) << u << " " << v;
          }
      }
      EXPECT_EQ(mda_dbgCountLocked(0, model), 0);
    }
}

TEST_F(PlainTrim, RefusalsMakeNothing) {
  const MDA_PTR plane = Plane(2, 3);
  const struct {
    const char *name;
    MDA_PTR s;
    MSG_ID st;
  } cases[] = {
      {"rectangle past the base", TrimOf(plane, 1, 1, 0, 3, 0, 1), GDX_BADSUBPARMS},
      {"trim of a trim", TrimOf(TrimOf(plane, 1, 1, 0, 1, 0, 1), 1, 1, 0, 1, 0, 1), GDX_ENTITYNOTSUPPORTED},
      {"not a trimmed surface", plane, GDX_ENTITYNOTSURFACE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const int before = Entities();
    MDA_PTR out = 7;
    int changed = 0;
    EXPECT_EQ(gdx_ConvertRTSToSurface(0, c.s, model, 1e-4, &changed, &out), c.st);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Entities(), before);
    EXPECT_EQ(mda_dbgCountLocked(0, model), 0);
    msg_DiscardPending();
  }
}

TEST_F(PlainTrim, AllocationFailuresLeaveNothingBehind) {
  const MDA_PTR trim = Over(Ruled(Wavy(), KinkedRail(), 1), 0, 0, 0.1, 0.6, 0.2, 0.7);
  UnderAllocFailures([&](MDA_PTR *out) {
    int changed = 0;
    return gdx_ConvertRTSToSurface(0, trim, model, 1e-4, &changed, out);
  });
}

TEST_F(PlainTrim, TrimmedSurfacesBecomeNurbSurfacesAndApproximate) {
  for (const auto &c : Cases()) {
    if (std::string(c.name) != "plane" && std::string(c.name) != "cylinder across the seam") continue;
    SCOPED_TRACE(c.name);
    const MDA_PTR owner = Profile();
    const MDA_PTR trim = Over(c.base(this), 0, 1, c.a0, c.a1, c.b0, c.b1);
    void *rec;
    ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, trim, &rec), 0);
    ((gdx_header *)rec)->owner = owner;
    ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, trim), 0);
    const int before = Entities();
    MDA_PTR n = 0;
    ASSERT_EQ(gdx_ConvertSurfaceToNurbSurf(GDX__STORE, trim, model, 1e-6, 3, 3, 5, &n), 0);
    EXPECT_EQ(Entities(), before + 1);
    MDA_PTR got = 0;
    EXPECT_EQ(mda_GetOwner(0, n, &got), 0);
    EXPECT_EQ(got, owner);
    /* The plane's patch is the trim at the same parameters; the
    ** cylinder's rational circles run at another pace round the axis, so
    ** there the points lie on the cylinder at the trim's heights, and the
    ** corners are the trim's. */
    double worst = 0;
    for (int i = 0; i <= 8; i++)
      for (int j = 0; j <= 8; j++) {
        const double s = i / 8.0, t = j / 8.0;
        const V3 p = SurfPnt(n, s, t, GDX_PARM_NORMALISED);
        const V3 q = SurfPnt(trim, c.exchanged ? t : s, c.exchanged ? 1 - s : t, GDX_PARM_NORMALISED);
        if (!c.exchanged || ((i == 0 || i == 8) && (j == 0 || j == 8))) {
          worst = std::max(worst, Dist(p, q));
          continue;
        }
        const V3 d = {p[0] - kC[0], p[1] - kC[1], p[2] - kC[2]}, e = {q[0] - kC[0], q[1] - kC[1], q[2] - kC[2]};
        const double h = DotN(d, kA), r = std::sqrt(std::max(0.0, DotN(d, d) - h * h));
        worst = std::max({worst, std::fabs(h - DotN(e, kA)), std::fabs(r - 1.5)});
      }
    EXPECT_LE(worst, 1e-9);
    /* The approximation runs over the plain surface, whose (u, v) stand
    ** for the trim's as above; nothing of it stays behind. */
    MSG_ID st;
    void *mesh = Result(trim, Opts(GDX_APPROX_TOLERANCE, 1e-3), &st);
    ASSERT_EQ(st, 0);
    double miss = 0;
    size_t count = 0;
    for (const IsoLine &l : Lines(mesh))
      for (size_t i = 0; i < l.pts.size(); i++, count++) {
        const double s = l.uv[i][0], t = l.uv[i][1];
        miss = std::max(miss, Dist(l.pts[i], SurfPnt(trim, c.exchanged ? t : s, c.exchanged ? 1 - s : t, GDX_PARM_NORMALISED)));
      }
    Done(mesh);
    EXPECT_GT(count, 10u);
    EXPECT_LE(miss, 1e-9);
    EXPECT_EQ(Entities(), before + 1);
  }
}

}  // namespace
