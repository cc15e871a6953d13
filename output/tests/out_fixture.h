/*
** out_fixture.h -- the output direction's test set-up: the toolkit, the
** drawing-database layer and the translator's sets running, the options
** at their initial values, a fresh model store in a temporary folder
** (KAVRO_STORE) with drive A, group GRP, user USER, output files under a
** temporary ZELVAR_DXF_DIR.
*/
#ifndef OUT_FIXTURE_H
#define OUT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "geometry/gdx.h"
#include "platform/zvacc1/zvacc1.h"
#include "output/txlo.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/lst/lst.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

namespace fs = std::filesystem;

/* Element data, 1-based, as the model store takes it. */
struct Buf {
  std::vector<int32_t> w = std::vector<int32_t>(ZV_MAX_ELEMENT_WORDS, 0);
  void I(long i, int32_t v) { w.at((size_t)i - 1) = v; }
  void R(long i, float f) {
    int32_t v;
    memcpy(&v, &f, 4);
    I(i, v);
  }
  void T(long i, const char *s) {
    size_t n = strlen(s);
    for (size_t k = 0; k < n; k += 4) {
      char c[4] = {0, 0, 0, 0};
      memcpy(c, s + k, std::min<size_t>(4, n - k));
      int32_t v;
      memcpy(&v, c, 4);
      I(i + (long)(k / 4), v);
    }
  }
  /* Attribute block at word a: style, word, pen, code, word, pen size,
  ** width, second value. */
  void Attr(long a, int32_t style, int32_t pen, const char *code = "SLD ",
            const char *size = "NP  ", float width = 0.25f) {
    I(1, (int32_t)a);
    I(a, style);
    I(a + 1, 1);
    I(a + 2, pen);
    T(a + 3, code);
    I(a + 4, 2);
    T(a + 5, size);
    R(a + 6, width);
    R(a + 7, 0.0f);
  }
  const int32_t *data() const { return w.data(); }
};

class Out : public ::testing::Test {
protected:
  fs::path root;
  std::string out_dir;

  void SetUp() override;
  void TearDown() override;

  /* Fresh option record at its initial values (as the option check leaves
  ** a configuration without keys). */
  void DefaultOptions();
  /* Model store helpers. */
  int16_t Create(const char *name) { return ZV_buopen(1, 1, "GRP ", "USER  ", name, 1); }
  int16_t File(const char *name) { return ZV_bufile(4, 1, "GRP ", "USER  ", name, 1); }
  void View(int32_t n, const char *id, float scale = 1.0f);
  int32_t Add(int32_t itype, const Buf &b);
  int32_t Line(float x0, float y0, float x1, float y1, int32_t pen = 1);
  int32_t Point(float x, float y);
  std::string out, err;
};

int Count(const std::string &text, const std::string &what);

#endif
