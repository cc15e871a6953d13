/*
** text_fixture.h -- the text engine's test set-up on top of the geometry
** fixture: text elements added to a store model, the text handler run on
** them, and the records it made read back as plain values.
*/
#ifndef TEXT_FIXTURE_H
#define TEXT_FIXTURE_H

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "output/txlo_text.h"
#include "test_geom_fixture.h"

/* A 2-byte text from (high, low) pairs. */
inline std::string Wide(std::vector<std::pair<int, int>> chars)
{
  std::string s;
  for (auto [h, l] : chars) {
    s += (char)h;
    s += (char)l;
  }
  return s;
}

/* A text element: bytes, form and the text parameters as stored. */
struct TextSpec {
  std::string bytes;
  int32_t bpc = 1;
  float x = 0, y = 0;
  float height = 2, width = 1, pitch = 1.5f, spacing = 3;
  float rotation = 0, slant = 0;
  int32_t field = 0, horizontal = 0, vertical = 0, justify = 0;
};

/* One made record, as plain values. */
struct Made {
  int family = 0;
  std::string text;           /* TEXT group 1 */
  double x = 0, y = 0;        /* TEXT insertion, LINE start */
  double x2 = 0, y2 = 0;      /* LINE end */
  double height = 0, factor = 0, rotation = 0, oblique = 0;
  std::string style, layer;
  int colour = 0;
  std::vector<std::pair<double, double>> corners;  /* POLYLINE vertices */
};

class TextTest : public Geom {
protected:
  void SetUp() override
  {
    Geom::SetUp();
    View(1, "A ");
    strcpy(txl_Options.textstyle, "STANDARD");
    txlo_RegisterTextHandlers();
  }
  void TearDown() override
  {
    free(txlo_DimText);
    txlo_DimText = nullptr;
    txlo_CaptureDimText = 0;
    txlo_VariableTexts = nullptr;
    txlo_VariableTextCount = txlo_VariableTextNext = 0;
    Geom::TearDown();
  }

  /* The element data of a spec: attribute block at 7 (words 5 and 6 are
  ** part starts), text part at 15, the 14 text parameters after the text. */
  Buf Data(const TextSpec &s, int32_t pen = 2)
  {
    Buf b;
    b.Attr(7, 0, pen);
    b.I(5, 15);
    b.R(15, s.x);
    b.R(16, s.y);
    b.I(17, s.bpc);
    b.I(18, (int32_t)s.bytes.size());
    memcpy(&b.w[18], s.bytes.data(), s.bytes.size());
    long p = 19 + ((long)s.bytes.size() + 3) / 4;
    b.I(6, (int32_t)p);
    float reals[7] = {s.height, s.width, s.pitch, s.spacing, s.rotation, s.slant, 0};
    for (int i = 0; i < 7; i++) b.R(p + i, reals[i]);
    int32_t words[7] = {s.field, s.horizontal, s.vertical, s.justify, 1, 1, 1};
    for (int i = 0; i < 7; i++) b.I(p + 7 + i, words[i]);
    return b;
  }
  int32_t AddText(const TextSpec &s, int32_t itype = 1400) { return Add(itype, Data(s)); }

  /* Runs the text handler on an element with messages captured. */
  MSG_ID RunText(int32_t element, txlo_ElementHandler h = txlo_OutText)
  {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    MSG_ID st = Run(h, element);
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    return st;
  }

  /* The records of the last run, in the order they were made. */
  std::vector<Made> Records()
  {
    std::vector<Made> all;
    for (int32_t i = 0; i < recs.count; i++) all.push_back(Describe(recs.ptrs[i]));
    return all;
  }
  Made Describe(MDA_PTR p)
  {
    Made m;
    m.family = Family(p);
    void *data = nullptr;
    EXPECT_EQ(mda_LockEntity(0, p, &data), 0);
    const txl_EntityHeader &eh = ((const txl_EntityPrefix *)data)->eh;
    m.layer = eh.layer;
    m.colour = eh.colour;
    if (m.family == TXL_FAM_TEXT) {
      const txl_TextRec *t = (const txl_TextRec *)data;
      m.text = t->value ? t->value : "";
      m.x = t->insert[0];
      m.y = t->insert[1];
      m.height = t->height;
      m.factor = t->width;
      m.rotation = t->rotation;
      m.oblique = t->oblique;
      m.style = t->style;
    } else if (m.family == TXL_FAM_LINE) {
      const txl_LineRec *l = (const txl_LineRec *)data;
      m.x = l->start[0];
      m.y = l->start[1];
      m.x2 = l->end[0];
      m.y2 = l->end[1];
    }
    mda_UnlockEntity(0, p);
    if (m.family == TXL_FAM_POLYLINE)
      for (const txl_VertexRec &v : Vertices(p)) m.corners.push_back({v.location[0], v.location[1]});
    return m;
  }
  /* Texts of the TEXT records, in order. */
  std::vector<std::string> Texts()
  {
    std::vector<std::string> t;
    for (const Made &m : Records())
      if (m.family == TXL_FAM_TEXT) t.push_back(m.text);
    return t;
  }
};

#endif
