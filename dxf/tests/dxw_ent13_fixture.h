// The drawing databases of the tests of the version-13-only entities:
// the twelve types built in code in the cases their writers decide on,
// the objects of a read drawing, handle texts as a reader leaves them,
// the message log of a save, and the outside judges.
#ifndef ZV_DXF_TESTS_DXW_ENT13_FIXTURE_H
#define ZV_DXF_TESTS_DXW_ENT13_FIXTURE_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "dxw_fixture.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"


using Codes = std::vector<int>;

inline bool HaveEzdxf()
{
  static int have = -1;
  if (have < 0) have = system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
  return have == 1;
}

inline bool HaveLibreCad()
{
  static int have = -1;
  if (have < 0) have = system("command -v librecad >/dev/null 2>&1") == 0;
  return have == 1;
}

// A judge that is not installed: the test is skipped visibly, except
// under CI, where the judge must be there.
#define JUDGE_MISSING(what)                                        \
  do {                                                             \
    if (getenv("CI")) FAIL() << what << " is not installed (CI)";  \
    GTEST_SKIP() << what << " is not installed";                   \
  } while (0)

struct DxwEnt13 : DxwDb {
  MDA_PTR standard = 0;     // the STANDARD multiline style
  std::string log_path;

  // Start and read back the message log of a save.
  void OpenLog()
  {
    log_path = Path("messages.log");
    ASSERT_EQ(msg_OpenLog(0, log_path.c_str()), 0);
  }
  std::string CloseLog()
  {
    msg_CloseLog();
    return dxw_ReadFile(log_path);
  }

  template <class T> T *Ent(int family, MDA_PTR *p, int inblock, int member = 0)
  {
    T *r = (T *)New(TXL_RT(family, member), p);
    r->p.eh.inblock = (uint8_t)inblock;
    return r;
  }

  // The objects a drawing read from a version-13 file holds: the root
  // dictionary, the group and multiline-style dictionaries and the
  // STANDARD multiline style (two elements), as the defaults are made.
  // Extra styles can be named.
  void Objects(const std::vector<const char *> &styles = {"STANDARD"})
  {
    MDA_PTR rp, gp, mp;
    txl_DictionaryRec *r = (txl_DictionaryRec *)New(TXL_RT_ROOTDICT, &rp);
    txl_DictionaryRec *g = (txl_DictionaryRec *)New(TXL_RT_DICTIONARY, &gp);
    txl_DictionaryRec *m = (txl_DictionaryRec *)New(TXL_RT_DICTIONARY, &mp);
    r->entry_count = 2;
    mda_AllocMemory(0, r, 2 * sizeof(txl_RootDictEntry), &r->entries.root);
    strcpy(r->entries.root[0].name, "ACAD_GROUP");
    strcpy(r->entries.root[1].name, "ACAD_MLINESTYLE");
    mda_SetPtrField(rp, gp, &r->entries.root[0].ptr);
    mda_SetPtrField(rp, mp, &r->entries.root[1].ptr);
    g->reactor_count = 1;
    mda_AllocMemory(0, g, sizeof(MDA_PTR), &g->reactors);
    mda_SetPtrField(gp, rp, &g->reactors[0]);
    m->reactor_count = 1;
    mda_AllocMemory(0, m, sizeof(MDA_PTR), &m->reactors);
    mda_SetPtrField(mp, rp, &m->reactors[0]);
    m->entry_count = (int32_t)styles.size();
    mda_AllocMemory(0, m, (uint32_t)(styles.size() * sizeof(txl_DictEntry)), &m->entries.other);
    for (size_t i = 0; i < styles.size(); i++) {
      MDA_PTR sp;
      txl_MlineStyleRec *s = (txl_MlineStyleRec *)New(TXL_RT_MLINESTYLE, &sp);
      strcpy(s->name, styles[i]);
      s->start_angle = s->end_angle = 90.0;
      s->element_count = 2;
      mda_AllocMemory(0, s, 2 * sizeof(txl_MlineStyleElement), &s->elements);
      for (int k = 0; k < 2; k++) {
        s->elements[k].offset = k ? -0.5 : 0.5;
        s->elements[k].colour = 256;
        strcpy(s->elements[k].ltype, "BYLAYER");
      }
      s->reactor_count = 1;
      mda_AllocMemory(0, s, sizeof(MDA_PTR), &s->reactors);
      mda_SetPtrField(sp, mp, &s->reactors[0]);
      Done(sp);
      strcpy(m->entries.other[i].name, styles[i]);
      mda_SetPtrField(mp, sp, &m->entries.other[i].ptr);
      if (!strcmp(styles[i], "STANDARD")) standard = sp;
    }
    Done(rp);
    Done(gp);
    Done(mp);
  }

  // LTYPE, LAYER (with one more layer when named) and STYLE tables.
  void Tables(const char *layer = nullptr)
  {
    Table(TXL_TBL_LTYPE, {LtypeEntry("CONTINUOUS", "Solid line")});
    std::vector<MDA_PTR> layers = {LayerEntry("0", 7, "CONTINUOUS"), LayerEntry("SHAPES", 3, "CONTINUOUS")};
    if (layer) layers.push_back(LayerEntry(layer, 2, "CONTINUOUS"));
    Table(TXL_TBL_LAYER, layers);
    Table(TXL_TBL_STYLE, {StyleEntry("STANDARD", 1, "txt"), StyleEntry("ROMAN", 2, "romans")});
  }

  MDA_PTR Mtext(int inblock, const std::vector<const char *> &chunks, const char *style)
  {
    MDA_PTR p;
    txl_MtextRec *t = Ent<txl_MtextRec>(TXL_FAM_MTEXT, &p, inblock);
    t->chunk_count = (int32_t)chunks.size();
    if (!chunks.empty()) {
      mda_AllocMemory(0, t, (uint32_t)(chunks.size() * TXL_MTEXT_CHUNK), &t->chunks);
      for (size_t i = 0; i < chunks.size(); i++) strcpy(t->chunks[i], chunks[i]);
    }
    strcpy(t->style, style);
    t->insert[0] = 20, t->insert[1] = 30 + 10.0 * (double)chunks.size();
    t->xdir[0] = 1.0;
    t->height = 2.5;
    t->width = 40.0;
    t->attachment = 1;
    t->direction = 1;
    Done(p);
    return p;
  }

  MDA_PTR Spline(int inblock, const double *weights, int tangents)
  {
    MDA_PTR p;
    txl_SplineRec *s = Ent<txl_SplineRec>(TXL_FAM_SPLINE, &p, inblock);
    s->degree = 3;
    s->flags = weights ? 8 | 4 : 8;
    s->knot_count = 8;
    s->ctrl_count = 4;
    s->knot_tol = s->ctrl_tol = 1e-10;
    s->fit_tol = 1e-10;
    mda_AllocMemory(0, s, 8 * sizeof(double), &s->knots);
    for (int i = 0; i < 8; i++) s->knots[i] = i < 4 ? 0.0 : 1.0;
    mda_AllocMemory(0, s, 4 * sizeof(double[3]), &s->ctrl);
    for (int i = 0; i < 4; i++) s->ctrl[i][0] = 10.0 * i, s->ctrl[i][1] = (i % 2) ? 5.0 : -5.0;
    if (weights) {
      mda_AllocMemory(0, s, 4 * sizeof(double), &s->weights);
      memcpy(s->weights, weights, 4 * sizeof(double));
    }
    s->tangents = tangents;
    s->start_tangent[0] = 1.0;
    s->end_tangent[1] = -1.0;
    Done(p);
    return p;
  }

  MDA_PTR Leader(int inblock, MDA_PTR annotation)
  {
    MDA_PTR p;
    txl_LeaderRec *l = Ent<txl_LeaderRec>(TXL_FAM_LEADER, &p, inblock);
    strcpy(l->style, "STANDARD");
    l->text_height = 2.5;
    l->text_width = 40.0;
    l->arrowhead = 1;
    l->creation = MDA_PTR_IS_NULL(annotation) ? 3 : 0;
    l->hook_dir = 1;
    l->vertex_count = 3;
    mda_AllocMemory(0, l, 3 * sizeof(double[3]), &l->vertices);
    const double v[3][3] = {{0, 0, 0}, {10, 10, 0}, {18, 10, 0}};
    memcpy(l->vertices, v, sizeof v);
    l->byblock_colour = 256;
    l->horiz_dir[0] = 1.0;
    mda_SetPtrField(p, annotation, &l->annotation);
    Done(p);
    return p;
  }

  MDA_PTR Mline(int inblock, MDA_PTR style)
  {
    MDA_PTR p;
    txl_MlineRec *m = Ent<txl_MlineRec>(TXL_FAM_MLINE, &p, inblock);
    strcpy(m->style, "STANDARD");
    if (!MDA_PTR_IS_NULL(style)) mda_SetPtrField(p, style, &m->style_ptr);
    m->scale = 1.0;
    m->flags = 1;
    m->vertex_count = 3;
    m->element_count = 2;
    mda_AllocMemory(0, m, 3 * sizeof(txl_MlineVertex), &m->vertices);
    // Along x, then up: position, direction, miter of each vertex.
    const double at[3][6] = {{0, 40, 1, 0, 0, 1},
                             {30, 40, 0, 1, -std::sqrt(0.5), std::sqrt(0.5)},
                             {30, 60, 0, 1, -1, 0}};
    for (int i = 0; i < 3; i++) {
      txl_MlineVertex *v = &m->vertices[i];
      v->position[0] = at[i][0], v->position[1] = at[i][1];
      v->direction[0] = at[i][2], v->direction[1] = at[i][3];
      v->miter[0] = at[i][4], v->miter[1] = at[i][5];
      mda_AllocMemory(0, m, 2 * sizeof(txl_MlineElement), &v->elements);
      for (int k = 0; k < 2; k++) {
        txl_MlineElement *e = &v->elements[k];
        e->param_count = 2;
        mda_AllocMemory(0, m, 2 * sizeof(double), &e->params);
        e->params[0] = k ? -0.5 : 0.5;
        e->params[1] = 0.0;
      }
    }
    memcpy(m->start, m->vertices[0].position, sizeof m->start);
    Done(p);
    return p;
  }

  MDA_PTR Modeler(int family, int inblock, const std::vector<std::vector<const char *>> &records)
  {
    MDA_PTR p;
    txl_ModelerRec *s = Ent<txl_ModelerRec>(family, &p, inblock);
    s->version = 1;
    s->record_count = (int32_t)records.size();
    mda_AllocMemory(0, s, (uint32_t)(records.size() * sizeof(txl_ModelerRecord)), &s->records);
    for (size_t i = 0; i < records.size(); i++) {
      txl_ModelerRecord *m = &s->records[i];
      m->line_count = (int32_t)records[i].size();
      mda_AllocMemory(0, s, (uint32_t)(records[i].size() * sizeof(char *)), &m->lines);
      for (size_t j = 0; j < records[i].size(); j++) Str(s, &m->lines[j], records[i][j]);
    }
    Done(p);
    return p;
  }

  MDA_PTR Tolerance(int inblock, double dx, double dy)
  {
    MDA_PTR p;
    txl_ToleranceRec *t = Ent<txl_ToleranceRec>(TXL_FAM_TOLERANCE, &p, inblock);
    t->insert[0] = 60, t->insert[1] = 10 + 20 * dy;
    t->xdir[0] = dx, t->xdir[1] = dy;
    Str(t, &t->text, "{\\Fgdt;j}%%v0.1%%vA");
    strcpy(t->style, "STANDARD");
    Done(p);
    return p;
  }

  // One record of each of the twelve types, in the cases the writers
  // decide on; their pointers, in order.
  std::vector<MDA_PTR> Twelve(int inblock)
  {
    std::vector<MDA_PTR> out;
    MDA_PTR p;
    const double c[3] = {40, 20, 0}, major[3] = {8, 0, 0}, z[3] = {0, 0, 1};
    EXPECT_EQ(txl_NewEllipseRecord(0, MDA_NULL_PTR, c, major, 0.5, 0.0, 2 * M_PI, z, model, &p), 0);
    txl_EllipseRec *e;
    mda_LockEntity(MDA_LOCK_WRITE, p, (void **)&e);
    txl_InitEntityHeader(&e->p.eh);
    strcpy(e->p.eh.layer, "SHAPES");
    strcpy(e->p.eh.ltype, "BYLAYER");
    e->p.eh.colour = 256;
    e->p.eh.inblock = (uint8_t)inblock;
    Done(p);
    out.push_back(p);
    // An elliptical arc with a thickness (member 1) and a reversed extrusion.
    e = Ent<txl_EllipseRec>(TXL_FAM_ELLIPSE, &p, inblock, 1);
    e->centre[0] = -20, e->centre[1] = 20;
    e->major[1] = 6;
    e->ratio = 0.25;
    e->start_param = 0.5;
    e->end_param = 3.0;
    e->p.eh.thickness = 2.0;
    e->p.eh.extrusion[2] = -1.0;
    Done(p);
    out.push_back(p);
    MDA_PTR three = Mtext(inblock, {"First chunk of the note, ", "the second, ", "and the last."}, "STANDARD");
    out.push_back(three);
    out.push_back(Mtext(inblock, {"One \\Pline"}, "ROMAN"));
    out.push_back(Mtext(inblock, {}, "STANDARD"));
    out.push_back(Leader(inblock, three));
    out.push_back(Leader(inblock, MDA_NULL_PTR));
    out.push_back(Mline(inblock, standard));
    Ent<txl_OleFrameRec>(TXL_FAM_OLEFRAME, &p, inblock);
    Done(p);
    out.push_back(p);
    txl_RayRec *r = Ent<txl_RayRec>(TXL_FAM_RAY, &p, inblock);
    r->point[0] = 5, r->direction[0] = 1.0;
    Done(p);
    out.push_back(p);
    r = Ent<txl_RayRec>(TXL_FAM_XLINE, &p, inblock);
    r->point[1] = -5, r->direction[0] = 0.6, r->direction[1] = 0.8;
    Done(p);
    out.push_back(p);
    out.push_back(Spline(inblock, nullptr, 0));
    const double w[4] = {1.0, 0.5, 1.0, 1.0};
    out.push_back(Spline(inblock, w, 2));
    out.push_back(Tolerance(inblock, 1.0, 0.0));
    out.push_back(Tolerance(inblock, 0.0, 1.0));
    out.push_back(Modeler(TXL_FAM_3DSOLID, inblock, {{"400 22 1 0", "body $-1 $1 $-1 $-1 #"}}));
    out.push_back(Modeler(TXL_FAM_BODY, inblock, {{"400 22 1 0"}}));
    out.push_back(Modeler(TXL_FAM_REGION, inblock,
                          {{"400 22 1 0", "16 Kavro Translator 19 ASM 220.0.0.1200 NT 0",
                            "1 9.9999999999999995e-007 1e-010"},
                           {"End-of-ACIS-data"}}));
    return out;
  }

  // The database every expected file is written from: tables, objects,
  // the twelve types in the ENTITIES section, and the same records as
  // members of block ENT13 with an INSERT of it.
  void Database()
  {
    Tables();
    Objects();
    Twelve(0);
    std::vector<MDA_PTR> members = Twelve(1);
    MDA_PTR bp;
    txl_BlockRec *b = (txl_BlockRec *)New(TXL_RT_BLOCK, &bp);
    strcpy(b->name, "ENT13");
    b->entity_count = (int32_t)members.size();
    mda_AllocMemory(0, b, (uint32_t)(members.size() * sizeof(MDA_PTR)), &b->entities);
    for (size_t i = 0; i < members.size(); i++) mda_SetPtrField(bp, members[i], &b->entities[i]);
    Done(bp);
    MDA_PTR ip;
    txl_InsertRec *in = (txl_InsertRec *)New(TXL_RT(TXL_FAM_INSERT, 0), &ip);
    strcpy(in->block, "ENT13");
    in->insert[0] = 200;
    in->xscale = in->yscale = in->zscale = 1.0;
    in->columns = in->rows = 1;
    Done(ip);
  }

  // The checker and the ezdxf audit; false when ezdxf is missing.
  bool Judged(const std::string &name, const std::string &text)
  {
    EXPECT_EQ(dxw_CheckFile(text), "") << name;
    if (!HaveEzdxf()) return false;
    EXPECT_EQ(dxw_AuditWithEzdxf(Path(name.c_str())), "") << name;
    return true;
  }

  // The checker, and ezdxf loads the file (a bad record's file need not
  // pass the audit); false when ezdxf is missing.
  bool Loads(const std::string &name, const std::string &text)
  {
    EXPECT_EQ(dxw_CheckFile(text), "") << name;
    return LoadAll({name});
  }
  // ezdxf loads each of the files, in one run of the interpreter.
  bool LoadAll(const std::vector<std::string> &names)
  {
    if (!HaveEzdxf()) return false;
    std::string cmd = "/usr/bin/python3 -c 'import sys, ezdxf\nfor f in sys.argv[1:]: ezdxf.readfile(f)'";
    for (const std::string &n : names) cmd += " '" + Path(n.c_str()) + "'";
    cmd += " >'" + Path("load.out") + "' 2>&1";
    EXPECT_EQ(system(cmd.c_str()), 0) << dxw_ReadFile(Path("load.out"));
    return true;
  }
};

// Every record gets a handle text, as the DXF reader leaves them: from
// 0x100 on in record order.
inline int32_t next_kept = 0x100;
inline int KeepHandle(MDA_PTR p)
{
  int family, member;
  if (mda_GetPtrType(p, &family, &member) != 0 || family == TXL_FAM_HEADER) return 0;
  void *r;
  if (mda_LockEntity(MDA_LOCK_WRITE, p, &r) != 0) return 1;
  char *h = family == TXL_FAM_ENTRY ? ((txl_EntryPrefix *)r)->handle : ((txl_EntityPrefix *)r)->handle;
  snprintf(h, TXL_HANDLE_LEN, "%X", next_kept++);
  return mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p) != 0;
}

// The handle text a record keeps.
inline std::string KeptOf(MDA_PTR p)
{
  txl_EntityPrefix *e;
  if (mda_LockEntity(0, p, (void **)&e) != 0) return "?";
  std::string h = e->handle;
  mda_UnlockEntity(0, p);
  return h;
}

// The value of each code-c group of every "0 name" record, in file order.
inline std::vector<std::string> ValuesOf(const std::string &text, const std::string &name, int c)
{
  auto g = dxw_Groups(text);
  std::vector<std::string> out;
  bool in = false;
  for (auto &kv : g) {
    if (kv.first == 0) in = kv.second == name;
    else if (in && kv.first == c) out.push_back(kv.second);
  }
  return out;
}

inline std::string Trim(const std::string &s)
{
  size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a);
}

#endif
