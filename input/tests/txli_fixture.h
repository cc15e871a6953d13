/*
** txli_fixture.h -- the input direction's test set-up: the toolkit, the
** drawing-database layer and the translator's sets running, the input
** options at their defaults, a fresh model store in a scratch folder
** (drive A, group GRP, user USER) with the connection open for input, one
** entry in hand, and a drawing database filled in code with test handlers
** in the dispatch table.
*/
#ifndef TXLI_FIXTURE_H
#define TXLI_FIXTURE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/gdx.h"
#include "input/txli_int.h"
#include "platform/zvacc1/zvacc1.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"
#include "translator/run/txl_run.h"
#include "translator/txl_options.h"

namespace fs = std::filesystem;

/* What the test handler made of each record it was handed. */
struct Handled {
  MDA_PTR record;
  int32_t element;
  int32_t show;
};

struct LayerDef {
  const char *name;
  int32_t flags;
  int32_t colour;
  const char *ltype;
};

/* One element of a stored model file: item type and show state. */
struct StoredElement {
  int32_t itype;
  int32_t shown;
};
/* One element of a stored model file with its words (word 1 first) as
** the file spells them: quoted text keeps its quotes. */
struct StoredWords {
  int32_t itype = 0, shown = 0, sub = 0;   /* sub: 0 model level, -n detail n */
  std::vector<std::string> words;
};
struct StoredOverlay {
  int32_t k;
  std::string name;
  int32_t visible, display;
};

/* One element of the filed model: item type, show state and its words
** (word 1 first) as the model file spells them. */
struct GeomEl {
  int32_t itype = 0, shown = 0, sub = 0;
  std::vector<std::string> w;
  /* A word whose four bytes are printable the model file spells as
  ** text: its bytes are the word.  NaN or -1 for a missing word. */
  bool Bytes(int word, char b[4]) const
  {
    const std::string &t = w[word - 1];
    if (t.size() != 6 || t[0] != '"') return false;
    memcpy(b, t.data() + 1, 4);
    return true;
  }
  double R(int word) const
  {
    if (word < 1 || (size_t)word > w.size()) return NAN;
    char b[4];
    float f = 0;
    if (Bytes(word, b)) return memcpy(&f, b, 4), f;
    return std::stod(w[word - 1]);
  }
  int I(int word) const
  {
    if (word < 1 || (size_t)word > w.size()) return -1;
    char b[4];
    int32_t i = 0;
    if (Bytes(word, b)) return memcpy(&i, b, 4), i;
    return std::stoi(w[word - 1]);
  }
  /* Geometry block: word 2 names its first word. */
  double G(int k) const { return R(I(2) + k); }
};

class Txli : public ::testing::Test {
public:
  static std::vector<Handled> handled;
  static int elements_per_record;   /* the test handler adds this many */
  static MSG_ID handler_status;     /* and answers this */

protected:
  fs::path root;

  void SetUp() override;
  void TearDown() override;

  void SetOption(char *&field, const char *value);
  /* A fresh drawing: per-drawing values, tables, drawing database. */
  void BeginDrawing();
  /* Layering and teardown as the drawing's run does them. */
  MSG_ID TranslateLoaded();
  void EndDrawing();

  /* Records filled in code, handed to the record callback as a reader
  ** would. */
  MDA_PTR AddLayerTable(const std::vector<LayerDef> &layers);
  MDA_PTR AddEntity(int family, const char *layer, int32_t colour = 256,
                    const char *ltype = "BYLAYER", int32_t invisible = 0, int member = 0);
  MDA_PTR AddRecord(txl_RecordType type, void **data);
  void Publish(void *rec, MDA_PTR *ptr);

  /* The store. */
  std::string ModelPath(const std::string &name);
  bool Stored(const std::string &name) { return fs::exists(ModelPath(name)); }
  std::vector<StoredElement> Elements(const std::string &name);
  std::vector<StoredOverlay> Overlays(const std::string &name);
  std::vector<StoredWords> ElementWords(const std::string &name);
  /* The same, each as an element whose words can be read as numbers. */
  std::vector<GeomEl> FiledElements(const std::string &name);
  /* Names of the stored models, sorted. */
  std::vector<std::string> StoredModels();

  /* root/in.dxf translated into model DRAWING (a stored one removed
  ** first) through the drawing file operations; the messages printed. */
  std::string TranslateScratchFile();
  /* A DXF drawing of the given version with layers "0" and "OFF"
  ** (frozen), the blocks (none when empty) and the entities. */
  static std::string TwoLayerDrawing(const char *version, const std::string &blocks,
                                     const std::string &entities);

  /* stderr and stdout of what ran since the last call. */
  void StartCapture();
  std::string StopCapture();
  bool capturing = false;
};

/* Drawing files read and written through the drawing database's file
** operations, with the geometry handlers in the dispatch table in place of
** the test handler. */
class TxliFiles : public Txli {
protected:
  void SetUp() override;
  void TearDown() override;
  /* The DXF drawing as a DWG file of the version (13 or 12): loaded into
  ** a drawing database as the input direction loads it (each record handed
  ** to seen, when given), changed by change (when given) and saved
  ** through the database's hook. */
  void SaveAsDwg(const fs::path &dxf, const fs::path &dwg, int version = 13,
                 MSG_ID (*seen)(MDA_PTR, void *) = nullptr, const std::function<void()> &change = {});
};

/* The test handler: shows, resolves, adds elements_per_record points
** through txli_AddElement and answers handler_status. */
void TestHandler(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
/* A double with every digit it needs to come back the same. */
inline std::string Num(double v)
{
  char b[64];
  snprintf(b, sizeof b, "%.17g", v);
  return b;
}

inline constexpr double kPi = std::numbers::pi;

/* A 20-character, blank-padded model name. */
std::string Padded(const std::string &name);

/* 1 when the messages printed hold text, blanks aside: the printer breaks
** a line longer than its width inside a word (a long path), so where a
** break falls depends on the folder the tests run in. */
inline bool SaidWhateverTheBreaks(const std::string &printed, const std::string &text)
{
  auto squeeze = [](const std::string &s) {
    std::string out;
    for (char c : s)
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') out += c;
    return out;
  };
  return squeeze(printed).find(squeeze(text)) != std::string::npos;
}

/* Whether python3-ezdxf, the outside judge of the input, is installed. */
inline bool HaveEzdxf()
{
  static int have = -1;
  if (have < 0) have = system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
  return have == 1;
}

/* A test that needs ezdxf skips visibly without it, and fails under CI,
** where the judge must be there. */
#define TXLI_NEED_EZDXF()                                              \
  do {                                                                 \
    if (!HaveEzdxf()) {                                                \
      if (getenv("CI")) FAIL() << "python3-ezdxf is missing under CI"; \
      GTEST_SKIP() << "python3-ezdxf is not installed";                \
    }                                                                  \
  } while (0)

#endif
