/*
** dxw_ent13ref.cpp -- the version-13 entities that name another record in
** group 340: LEADER (its associated annotation) and MLINE (its multiline
** style), and the index of the drawing's multiline styles by name that
** an MLINE without a usable style reference is written through.
**
** With kept handles a reference is the referenced record's handle text,
** as the record's own group 5 shows it, and a reference that cannot be
** read ends the writer (DXW 13).  Without them it is the referenced
** record's one handle of the save -- so it must name a record that this
** file holds, or the handle would name nothing: a LEADER's reference that
** names no record of the drawing is left out and reported; an MLINE is
** given the multiline style its group 2 names, else the drawing's
** "STANDARD" style, and only when the drawing has neither is it written
** without group 340 and reported.
*/
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "dxf/dxw_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"

#define TRY(x) do { if (x) return DXW_LINE_FAILED; } while (0)

/* Multiline styles by upper-case name, the first of each name in the
** objects part; built on first need, once per save. */
typedef std::unordered_map<std::string, MDA_PTR> dxf__StyleIndex;

void dxf__DropStyleIndex(void)
{
  delete (dxf__StyleIndex *)dxf_Out.mline_styles;
  dxf_Out.mline_styles = nullptr;
}

static std::string dxf__NameKey(const char *name, size_t size)
{
  std::string key(name, strnlen(name, size));
  for (char &c : key) c = (char)toupper((unsigned char)c);
  return key;
}

static dxf__StyleIndex *dxf__StyleIndexOf(void)
{
  if (dxf_Out.mline_styles) return (dxf__StyleIndex *)dxf_Out.mline_styles;
  dxf__StyleIndex *index = new (std::nothrow) dxf__StyleIndex();
  if (!index) return nullptr;
  /* The objects part is not being walked while entities are written, but
  ** its walk position is put back all the same. */
  MDA_PTR saved = dxf_Out.sort->cursor[DXF_PART_OBJECTS], p;
  dxf__RewindPart(DXF_PART_OBJECTS);
  try {
    while (mda_NextEntity(dxf_Out.sort, DXF_PART_OBJECTS, &p) == 0) {
      int family, member;
      dxf__PtrType(p, &family, &member);
      txl_MlineStyleRec *s;
      if (family != TXL_FAM_MLINESTYLE || mda_LockEntity(0, p, (void **)&s) != 0) continue;
      std::string key = dxf__NameKey(s->name, sizeof s->name);
      mda_UnlockEntity(0, p);
      index->emplace(key, p);
    }
  } catch (...) {
    index->clear();  /* no memory: every lookup then fails, and is reported */
  }
  msg_DiscardPending();
  dxf_Out.sort->cursor[DXF_PART_OBJECTS] = saved;
  dxf_Out.mline_styles = index;
  return index;
}

static MDA_PTR dxf__FindMlineStyle(const char *name, size_t size)
{
  dxf__StyleIndex *index = dxf__StyleIndexOf();
  if (!index) return MDA_NULL_PTR;
  auto it = index->find(dxf__NameKey(name, size));
  return it == index->end() ? MDA_NULL_PTR : it->second;
}

/* 1 when ptr names a record of the drawing being saved, of the family
** given (0: any record that is written with a handle of its own). */
static int dxf__NamesRecord(MDA_PTR ptr, int want)
{
  int family, member;
  if (MDA_PTR_IS_NULL(ptr) || MDA_PTR_MODEL(ptr) != dxf_Out.model) return 0;
  dxf__PtrType(ptr, &family, &member);
  if (want) return family == want;
  return family != 16000 && family != TXL_FAM_HEADER && family != TXL_FAM_TABLE &&
         family != TXL_FAM_CLASS;
}

/* Group 340 from a reference of the record.  With kept handles the
** referenced record's handle text, nothing when it has none; a record
** that cannot be locked is reported (DXW 13) and ends the writer. */
static MSG_ID dxf__PutReference(MDA_PTR ref)
{
  if (!dxf_Out.keep_handles) return dxf__PutRefGroup(340, ref);
  char text[TXL_HANDLE_LEN + 1];
  if (dxf__StoredHandle(ref, text)) {
    int family, member;
    dxf__PtrType(ref, &family, &member);
    dxf__WriteError(0, DXW_LOCK_FAILED, (unsigned)ref, family, member);
    return DXW_LINE_FAILED;
  }
  return text[0] ? dxf__PutKeptHandle(340, text) : 0;
}

static void dxf__NoReference(const txl_RecordHeader *rh)
{
  dxf__WriteError(0, DXW_NO_REFERENCE, (unsigned)rh->self, DTF_FAMILY(rh->type),
                  DTF_MEMBER(rh->type));
}

MSG_ID dxf__LeaderGroups(void *r)
{
  txl_LeaderRec *t = (txl_LeaderRec *)r;
  TRY(dxf__TextN(3, t->style, TXL_NAME_LEN));
  TRY(dxf__Real(40, t->text_height));
  TRY(dxf__Real(41, t->text_width));
  TRY(dxf__Int(71, t->arrowhead));
  TRY(dxf__Int(72, t->path_type));
  TRY(dxf__Int(73, t->creation));
  TRY(dxf__Int(74, t->hook_dir));
  TRY(dxf__Int(75, t->hook));
  int32_t n = dxf__ItemCount(t, t->vertex_count, t->vertices, "leader vertex");
  TRY(dxf__Int(76, n));
  for (int32_t i = 0; i < n; i++) TRY(dxf__Point(10, t->vertices[i], 3));
  TRY(dxf__Int(77, t->byblock_colour));
  TRY(dxf__Point(211, t->horiz_dir, 3));
  TRY(dxf__Point(212, t->block_offset, 3));
  if (!MDA_PTR_IS_NULL(t->annotation)) {
    if (dxf_Out.keep_handles || dxf__NamesRecord(t->annotation, 0))
      TRY(dxf__PutReference(t->annotation));
    else
      dxf__NoReference(&t->p.rh);
  }
  return dxf__PutExtrusion(&t->p.eh);
}

/* The style reference without kept handles: the stored one when it names
** a multiline style of the drawing, else the style named by group 2, else
** "STANDARD"; null when there is none. */
static MDA_PTR dxf__MlineStyleOf(const txl_MlineRec *t)
{
  if (dxf__NamesRecord(t->style_ptr, TXL_FAM_MLINESTYLE)) return t->style_ptr;
  MDA_PTR s = dxf__FindMlineStyle(t->style, sizeof t->style);
  if (MDA_PTR_IS_NULL(s)) s = dxf__FindMlineStyle("STANDARD", 9);
  return s;
}

/* One vertex: position, direction, miter, then per element of the
** MLINE its parameters (74, 41 ...) and fill parameters (75, 42 ...).  A
** vertex without its element array writes each element empty, so that
** every vertex still holds the element count that group 73 gives. */
static MSG_ID dxf__MlineVertex(const txl_MlineRec *t, const txl_MlineVertex *v, int32_t ne)
{
  TRY(dxf__Point(11, v->position, 3));
  TRY(dxf__Point(12, v->direction, 3));
  TRY(dxf__Point(13, v->miter, 3));
  for (int32_t j = 0; j < ne; j++) {
    const txl_MlineElement *e = v->elements ? &v->elements[j] : nullptr;
    int32_t np = e ? dxf__ItemCount(t, e->param_count, e->params, "element parameter") : 0;
    TRY(dxf__Int(74, np));
    for (int32_t k = 0; k < np; k++) TRY(dxf__Real(41, e->params[k]));
    int32_t nf = e ? dxf__ItemCount(t, e->fill_count, e->fills, "fill parameter") : 0;
    TRY(dxf__Int(75, nf));
    for (int32_t k = 0; k < nf; k++) TRY(dxf__Real(42, e->fills[k]));
  }
  return 0;
}

MSG_ID dxf__MlineGroups(void *r)
{
  txl_MlineRec *t = (txl_MlineRec *)r;
  int32_t nv = dxf__ItemCount(t, t->vertex_count, t->vertices, "multiline vertex");
  int32_t ne = t->element_count;
  if (ne < 0) ne = dxf__ItemCount(t, ne, nullptr, "multiline element");
  /* One report for the vertices that lack their element arrays. */
  for (int32_t i = 0; ne > 0 && i < nv; i++)
    if (!t->vertices[i].elements) {
      dxf__ItemCount(t, ne, nullptr, "multiline element");
      break;
    }
  TRY(dxf__TextN(2, t->style, TXL_NAME_LEN));
  if (dxf_Out.keep_handles) {
    TRY(dxf__PutReference(t->style_ptr));
  } else {
    MDA_PTR style = dxf__MlineStyleOf(t);
    if (MDA_PTR_IS_NULL(style)) dxf__NoReference(&t->p.rh);
    else TRY(dxf__PutRefGroup(340, style));
  }
  TRY(dxf__Real(40, t->scale));
  TRY(dxf__Int(70, t->justification));
  TRY(dxf__Int(71, t->flags));
  TRY(dxf__Int(72, nv));
  TRY(dxf__Int(73, ne));
  TRY(dxf__Point(10, t->start, 3));
  TRY(dxf__PutExtrusion(&t->p.eh));
  for (int32_t i = 0; i < nv; i++) TRY(dxf__MlineVertex(t, &t->vertices[i], ne));
  return 0;
}
