/*
** curve_fixture.h -- a GDX model with builders for every curve kind (and
** the surfaces made from curves), and the comparisons the curve tests
** share.
*/
#ifndef ZV_GEOMETRY_CURVES_TESTS_CURVE_FIXTURE_H
#define ZV_GEOMETRY_CURVES_TESTS_CURVE_FIXTURE_H

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/base/gdx_int.h"
#include "geometry/base/tests/geo_test.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

/* Gives each test an in-memory GDX model and stores curve and surface records in it field by
   field, without the constructors, so that a test chooses exactly what a record holds. The
   builders go through Make, which takes a record from its counts to a stored MDA_PTR. That pointer
   then goes into the composite, offset, trim and surface builders as a reference, or into the
   evaluation and range helpers, which check the status themselves. The records live in the model
   that SetUp creates and TearDown deletes, so a pointer is of no use beyond its test. */
constexpr double kPi = std::numbers::pi;

/* One derivative array of n + 1 vectors. */
using Derivs = std::vector<std::array<double, 3>>;

class CurveTest : public GeoTest {
 protected:
  /* Stays 0 until mda_CreateModel has succeeded, and TearDown tests it, so a set-up that failed
     early deletes no model. */
  int model = 0;

  void SetUp() override {
    GeoTest::SetUp();
    /* The options are initialised first, and the name and the GDX module's information are then
       added to them; the model is created from the finished set. */
    MDA_MODEL_OPTIONS o;
    mda_InitModelOptions(0, &o);
    std::strcpy(o.name, "curves");
    gdx_GetModuleInfo(0, &o);
    /* A fatal failure here makes GoogleTest skip the test body, so no builder runs with model 0. */
    ASSERT_EQ(mda_CreateModel(MDA_CREATE_IN_MEMORY, &o, &model), 0);
  }
  void TearDown() override {
    /* The model goes before the base fixture is torn down, the reverse of the order in SetUp. */
    if (model) mda_DeleteModel(0, model);
    GeoTest::TearDown();
  }

  /* A stored record of kind dtf: counts set, arrays allocated from them,
  ** then filled; ptr_flags MDA_CREATE_BACKPTRS records its references as
  ** its children, as the constructors' records do. */
  template <typename R>
  MDA_PTR Make(DTF dtf, const std::function<void(R *)> &counts, const std::function<void(R *)> &fill,
               int ptr_flags = 0) {
    /* This function returns a value, so it can use EXPECT but not ASSERT; a failed step is
       reported and the function runs on. */
    void *rec = nullptr;
    EXPECT_EQ(mda_NewRecord(0, model, dtf, &rec), 0);
    R *r = (R *)rec;
    /* The counts have to be in the record before the allocating visit below, which takes the array
       lengths from them. A count changed later, in fill, would no longer match its array. */
    counts(r);
    const DDF *d = gdx__Definition();
    /* The visit walks the record's type description in allocation mode; the callback has nothing
       to add and returns 0 to report success. */
    EXPECT_EQ(ddf_VisitType(DDF_MODE_ALLOC, d, ddf_TypeIndex(d, dtf), rec,
                            [](void *, int, int, void *, const DDF_FIELD *) -> MSG_ID { return 0; }),
              0);
    fill(r);
    /* The pointer is made after fill, so the references are already in their fields when
       MDA_CREATE_BACKPTRS asks for them to be recorded. */
    MDA_PTR p = MDA_NULL_PTR;
    EXPECT_EQ(mda_CreatePointer(ptr_flags, rec, &p), 0);
    return p;
  }

  /* Changes a stored record in place. */
  template <typename R>
  void Change(MDA_PTR p, const std::function<void(R *)> &edit) {
    void *rec;
    /* A write lock and the MODIFIED unlock belong together: the edit works directly on the stored
       record, and the unlock tells MDA that it changed. */
    ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, p, &rec), 0);
    edit((R *)rec);
    ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p), 0);
  }

  /* Gives an optional array back to its record and clears the field, so that the record does not
     keep the address of a freed block. A field that is already null is left as it is. */
  static void Drop(void *rec, void **field) {
    if (*field) {
      EXPECT_EQ(mda_FreeSubMemory(0, rec, *field), 0);
    }
    *field = nullptr;
  }

  /* Hangs a copy of the 3 x 4 matrix on the record, so the caller's array may go away afterwards.
     Arc and Conic call this only when a matrix is given; otherwise the field is not set, and a
     null matrix counts as the identity. */
  static void Matrix(void *rec, double **field, const double m[12]) {
    ASSERT_EQ(mda_AllocMemory(0, rec, 12 * sizeof(double), field), 0);
    for (int i = 0; i < 12; i++) (*field)[i] = m[i];
  }

  MDA_PTR Arc(double cx, double cy, double z, double r, double a0, double a1,
              const double *m = nullptr) {
    return Make<gdx_arc>(
        GDX_ARC, [](gdx_arc *) {},
        [&](gdx_arc *a) {
          a->center[0] = cx;
          a->center[1] = cy;
          a->z_depth = z;
          a->radius = r;
          a->start_angle = a0;
          a->end_angle = a1;
          if (m) Matrix(a, &a->matrix, m);
        });
  }

  MDA_PTR Conic(int type, std::array<double, 5> co, double t0, double t1, double angle = 0,
                const double *m = nullptr) {
    return Make<gdx_conic>(
        GDX_CONIC, [](gdx_conic *) {},
        [&](gdx_conic *c) {
          c->crvtyp = (char)type;
          for (int i = 0; i < 5; i++) c->coeffs[i] = co[i];
          c->t0 = t0;
          c->t1 = t1;
          c->angle = angle;
          if (m) Matrix(c, &c->matrix, m);
        });
  }

  /* ctrl: homogeneous (w x, w y, w z, w) per point. */
  MDA_PTR Nurb(int degree, const std::vector<double> &knots, const std::vector<double> &ctrl,
               bool rational = false, bool closed = false, const double *bounds = nullptr,
               bool xy_planar = false) {
    /* Four values make one point, so 20 values give 5 points. The knot count is taken from the
       knots as given and not derived from n and the degree, which lets a test store a record whose
       counts do not fit together. */
    const int n = (int)ctrl.size() / 4;
    return Make<gdx_nurb_curve>(
        GDX_NURB_CURVE,
        [&](gdx_nurb_curve *c) {
          c->degree = degree;
          c->num_of_ctrl_pts = n;
          c->num_of_knots = (int)knots.size();
        },
        [&](gdx_nurb_curve *c) {
          std::copy(knots.begin(), knots.end(), c->knots);
          std::copy(ctrl.begin(), ctrl.end(), c->ctrl_pts);
          c->rational = rational;
          c->closed = closed;
          c->xy_planar = xy_planar;
          /* Without bounds the curve gets its natural range, knots[degree] to knots[n]. For degree
             2, knots 0 0 0 1 2 2 2 and 4 points these are knots[2] = 0 and knots[4] = 2. */
          c->bounds[0] = bounds ? bounds[0] : knots[degree];
          c->bounds[1] = bounds ? bounds[1] : knots[n];
        });
  }

  /* coefs[j]: 3 x (degree + 1) values, x then y then z. */
  MDA_PTR Spline(int degree, const std::vector<double> &bp,
                 const std::vector<std::vector<double>> &coefs) {
    return Make<gdx_spline_curve>(
        GDX_SPLINE_CURVE,
        [&](gdx_spline_curve *s) {
          s->degree = degree;
          s->nsegs = (int)coefs.size();
        },
        [&](gdx_spline_curve *s) {
          /* The copy runs over the length of bp, while t was allocated from the counts set above;
             bp must not hold more values than fit there. */
          std::copy(bp.begin(), bp.end(), s->t);
          for (size_t j = 0; j < coefs.size(); j++)
            std::copy(coefs[j].begin(), coefs[j].end(), s->xyz_coefs[j]);
        });
  }

  /* The closed flag is stored as given and adds no point: a polyline that is to return to its
     start must repeat the first point in pts. */
  MDA_PTR Polyline(const std::vector<std::array<double, 3>> &pts, bool closed = false) {
    return Make<gdx_polyline>(
        GDX_POLYLINE, [&](gdx_polyline *p) { p->num_of_pnts = (int)pts.size(); },
        [&](gdx_polyline *p) {
          for (size_t i = 0; i < pts.size(); i++)
            for (int c = 0; c < 3; c++) p->points[i][c] = pts[i][c];
          p->closed = closed;
        });
  }

  /* Only the number of members sizes the arrays, so sense and parm_range, when given, must fit
     that number. A sense of 0 runs a member backwards. The members are stored as pointers and not
     copied, so one curve may appear in several composites. */
  MDA_PTR Comp(const std::vector<MDA_PTR> &members, const std::vector<char> &sense = {},
               const std::vector<double> &parm_range = {}) {
    return Make<gdx_comp_curve>(
        GDX_COMP_CURVE, [&](gdx_comp_curve *c) { c->num_of_curves = (int)members.size(); },
        [&](gdx_comp_curve *c) {
          std::copy(members.begin(), members.end(), c->curves);
          /* Optional arrays left out are given back to the record. */
          if (sense.empty())
            Drop(c, (void **)&c->sense);
          else
            std::copy(sense.begin(), sense.end(), c->sense);
          if (parm_range.empty())
            Drop(c, (void **)&c->parm_range);
          else
            std::copy(parm_range.begin(), parm_range.end(), c->parm_range);
        });
  }

  MDA_PTR Offset(MDA_PTR base, std::array<double, 3> normal, double d, double t0, double t1) {
    return Make<gdx_offset_curve>(
        GDX_OFFSET_CURVE, [](gdx_offset_curve *) {},
        [&](gdx_offset_curve *o) {
          for (int i = 0; i < 3; i++) o->plane_normal[i] = normal[i];
          o->off_distance = d;
          o->t0 = t0;
          o->t1 = t1;
          o->curve = base;
        });
  }

  MDA_PTR Trim(MDA_PTR base, int sense, double t0, double t1) {
    return Make<gdx_trim_curve>(
        GDX_TRIM_CURVE, [](gdx_trim_curve *) {},
        [&](gdx_trim_curve *t) {
          t->sense = (char)sense;
          t->t0 = t0;
          t->t1 = t1;
          t->curve = base;
        });
  }

  /* Surfaces made from curves. */
  MDA_PTR Ruled(MDA_PTR a, MDA_PTR b, int end_flag) {
    /* The fill callback captures by value here, but Make runs it before returning, so capturing by
       reference as above would do as well. */
    return Make<gdx_ruled_surf>(GDX_RULED_SURF, [](gdx_ruled_surf *) {}, [=](gdx_ruled_surf *s) {
      s->end_flag = (char)end_flag;
      s->first_curve = a;
      s->second_curve = b;
    });
  }
  MDA_PTR Rev(MDA_PTR g, std::array<double, 3> p, std::array<double, 3> a, double s0, double s1) {
    return Make<gdx_rev_surf>(GDX_REV_SURF, [](gdx_rev_surf *) {}, [=](gdx_rev_surf *s) {
      for (int i = 0; i < 3; i++) {
        s->revolve_pnt[i] = p[i];
        s->revolve_vec[i] = a[i];
      }
      s->start_angle = s0;
      s->end_angle = s1;
      s->gen_curve = g;
    });
  }
  MDA_PTR Ext(MDA_PTR g, std::array<double, 3> e, double vp) {
    return Make<gdx_ext_surf>(GDX_EXT_SURF, [](gdx_ext_surf *) {}, [=](gdx_ext_surf *s) {
      for (int i = 0; i < 3; i++) s->extrude_vec[i] = e[i];
      s->gen_curve = g;
      s->v_parm = vp;
    });
  }

  public:
  /* The curve's derivatives, status checked. */
  static Derivs Eval(MDA_PTR c, double t, int n, int flags = 0) {
    /* Element 0 is the point and element k the derivative of order k, hence n + 1 vectors. The
       cast relies on std::array<double, 3> lying in memory like a gdx_point, three doubles in a
       row. */
    Derivs d(n + 1);
    MSG_ID st = gdx_EvalCurveDerivs(flags, c, t, n, (gdx_point *)d.data());
    EXPECT_EQ(st, 0) << "at t = " << t << " flags " << flags;
    return d;
  }

  static std::array<double, 2> Range(MDA_PTR c) {
    /* Starts at 0, 0 so that the returned pair is defined even when the call fails and leaves it
       alone. */
    double r[2] = {0, 0};
    EXPECT_EQ(gdx_GetCurveParmRange(0, c, r), 0);
    return {r[0], r[1]};
  }
};

/* |a - b| within tol (absolute) for three components. */
#define EXPECT_VEC_NEAR(a, b, tol, what)                                                   \
  do {                                                                                     \
    for (int c_ = 0; c_ < 3; c_++)                                                         \
      EXPECT_NEAR((a)[c_], (b)[c_], (tol)) << (what) << " component " << c_;               \
  } while (0)

#endif
