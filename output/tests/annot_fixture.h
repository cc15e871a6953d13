/*
** annot_fixture.h -- the annotation tests' set-up on top of the text
** fixture: terminator sizes of a model whose S is 1 (A 5, B 2), the
** annotation handlers registered, and the records a run made read back
** as a family and its numbers.
*/
#ifndef ANNOT_FIXTURE_H
#define ANNOT_FIXTURE_H

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "output/txlo_annot.h"
#include "text_fixture.h"

/* One record as plain values: LINE x1 y1 x2 y2; CIRCLE cx cy r; ARC cx
** cy r start end; SOLID the four corners' x y; POLYLINE closed flag, then
** the vertices' x y; TEXT x y rotation (degrees) and its text. */
struct Drawn {
  int family = 0;
  std::vector<double> v;
  std::string text;
};

/* Expected records. */
inline Drawn L(double x1, double y1, double x2, double y2) { return {TXL_FAM_LINE, {x1, y1, x2, y2}, ""}; }
inline Drawn C(double x, double y, double r) { return {TXL_FAM_CIRCLE, {x, y, r}, ""}; }
inline Drawn A(double x, double y, double r, double s, double e) { return {TXL_FAM_ARC, {x, y, r, s, e}, ""}; }
inline Drawn S(double x0, double y0, double x1, double y1, double x2, double y2)
{
  return {TXL_FAM_SOLID, {x0, y0, x1, y1, x2, y2, x2, y2}, ""};
}
inline Drawn T(const char *text, double x, double y, double rotation = 0.0)
{
  return {TXL_FAM_TEXT, {x, y, rotation}, text};
}

inline double Cos(double deg) { return std::cos(deg * std::numbers::pi / 180.0); }
inline double Sin(double deg) { return std::sin(deg * std::numbers::pi / 180.0); }

/* The terminator's length and half angle (degrees) AnnotTest sets. */
inline constexpr double kL = 2.26, kH = 11.73;

class AnnotTest : public TextTest {
protected:
  void SetUp() override
  {
    TextTest::SetUp();
    txlo_OutputContext *c = &txlo_Context;
    c->upi = 20.0;
    c->point_tol = 0.002;
    c->arrow_length = 5.0;
    c->arrow_size = 2.0;
    c->term_size = 1.0;
    c->term_2_0 = 2.0;
    c->term_2_26 = kL;
    c->term_angle = kH;
    c->term_2_3a = c->term_2_3b = 2.3;
    txlo_LinearDimension = 0;
    txlo_DimensionLayout = 0;
    /* The dispatch table is process-wide: what the tests register is
    ** taken back afterwards. */
    for (int32_t t : kTypes) saved.push_back(txlo_FindRoute(t)->handler);
    txlo_RegisterAnnotationHandlers();
    txlo_MadeRecords.count = 0;
  }
  void TearDown() override
  {
    /* The blocks given ATTDEFs go before their drawing. */
    MSG_ID held = 0;
    txlo_ReleaseAttdefBlocks(&held);
    EXPECT_EQ(held, 0);
    txlo_CurrentInsert = txlo_AttributeBlock = MDA_NULL_PTR;
    txlo_LinearDimension = txlo_DimensionLayout = 0;
    txlo_DimValueCount = 0;
    for (size_t i = 0; i < saved.size(); i++) txlo_SetHandler(kTypes[i], saved[i]);
    TextTest::TearDown();
  }

  static constexpr int32_t kTypes[] = {100,  110,  120,  200,  210,  300,  1200, 1210,
                                       1220, 1230, 1240, 1400, 1404, 1500, 1501, 1502,
                                       1510, 1511, 1520, 1521, 1530, 1560};
  std::vector<txlo_ElementHandler> saved;

  Drawn Read(MDA_PTR p)
  {
    Drawn r;
    r.family = Family(p);
    void *data = nullptr;
    EXPECT_EQ(mda_LockEntity(0, p, &data), 0);
    switch (r.family) {
    case TXL_FAM_LINE: {
      auto *l = (const txl_LineRec *)data;
      r.v = {l->start[0], l->start[1], l->end[0], l->end[1]};
      break;
    }
    case TXL_FAM_CIRCLE: {
      auto *c = (const txl_CircleRec *)data;
      r.v = {c->centre[0], c->centre[1], c->radius};
      break;
    }
    case TXL_FAM_ARC: {
      auto *a = (const txl_ArcRec *)data;
      r.v = {a->centre[0], a->centre[1], a->radius, a->start_angle, a->end_angle};
      break;
    }
    case TXL_FAM_SOLID: {
      auto *s = (const txl_SolidRec *)data;
      for (auto &c : s->corner) r.v.insert(r.v.end(), {c[0], c[1]});
      break;
    }
    case TXL_FAM_POLYLINE:
      r.v = {(double)((const txl_PolylineRec *)data)->closed};
      break;
    case TXL_FAM_TEXT: {
      auto *t = (const txl_TextRec *)data;
      r.v = {t->insert[0], t->insert[1], t->rotation};
      r.text = t->value ? t->value : "";
      break;
    }
    default: break;
    }
    mda_UnlockEntity(0, p);
    if (r.family == TXL_FAM_POLYLINE)
      for (const txl_VertexRec &v : Vertices(p)) r.v.insert(r.v.end(), {v.location[0], v.location[1]});
    return r;
  }
  std::vector<Drawn> Made()
  {
    std::vector<Drawn> out;
    for (int32_t i = 0; i < txlo_MadeRecords.count; i++) out.push_back(Read(txlo_MadeRecords.ptrs[i]));
    return out;
  }
  std::vector<Drawn> Handed()
  {
    std::vector<Drawn> out;
    for (int32_t i = 0; i < recs.count; i++) out.push_back(Read(recs.ptrs[i]));
    return out;
  }
  /* Records equal to the expected ones, values within tol. */
  static void Expect(const std::vector<Drawn> &got, const std::vector<Drawn> &want, double tol = 1e-9)
  {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) {
      SCOPED_TRACE("record " + std::to_string(i));
      EXPECT_EQ(got[i].family, want[i].family);
      if (!want[i].text.empty()) {
        EXPECT_EQ(got[i].text, want[i].text);
      }
      ASSERT_EQ(got[i].v.size(), want[i].v.size());
      for (size_t k = 0; k < got[i].v.size(); k++) EXPECT_NEAR(got[i].v[k], want[i].v[k], tol) << k;
    }
  }
};

#endif
