// Dictionaries, groups, multiline styles and classes of a drawing
// database in the library's drawing: names, entries and the handles of
// the records they name.
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "drawingfile/read/tests/dwgt_judge.h"
#include "dwgx_fixture.h"

namespace {

// One object of the library's object list, with its streams read.
struct DwgObject {
  // The code dwg_ObjectKind gave for this object. It tells which member of r was filled and which
  // of the vectors below can hold anything.
  uint32_t kind = 0;
  dwg_TableRecord r;
  std::vector<dwg_DictionaryEntry> entries;
  // The meaning of handles depends on kind: the reactors of a dictionary, but the members of a
  // group. handles2 is filled for groups alone, with their reactors.
  std::vector<dwg_Handle> handles, handles2;
  std::vector<dwg_MlineStyleElement> elements;
};

// Copies up to n items of a library stream into a vector, through the read function for that item
// type. A null stream pointer gives an empty vector, so the caller need not check for one.
template <class T>
std::vector<T> Items(dwg_StreamData *data, uint32_t n, int16_t (*read)(dwg_Stream *, T *))
{
  std::vector<T> out;
  dwg_Stream *s = data ? dwg_StreamOpenRead(data) : nullptr;
  T item;
  // The comma expression clears the item and then yields the result of read, so the loop ends at n
  // items or at the first read that returns 0, and the failed item is not kept. A stream shorter
  // than its count shows up as a vector smaller than n.
  for (uint32_t i = 0; s && i < n && (memset(&item, 0, sizeof item), read(s, &item)); i++)
    out.push_back(item);
  if (s) dwg_StreamClose(s);
  return out;
}

// Walks the object list of a drawing from its start and copies each record out with its streams,
// so that the tests can index objects by their place in the list.
std::vector<DwgObject> Objects(dwg_Slot slot)
{
  std::vector<DwgObject> out;
  dwg_ObjectRewind(slot);
  // The kind is asked for before the record is read because it chooses the reading function. Kind
  // 0 ends the list.
  for (uint32_t kind; (kind = dwg_ObjectKind(slot)) != 0;) {
    DwgObject o;
    memset(&o.r, 0, sizeof o.r);
    o.kind = kind;
    int16_t ok = 0;
    if (kind == DWG_OBJ_DICTIONARY) {
      ok = dwg_DictionaryNext(slot, &o.r.dictionary);
      // The count is signed. A count of -1 would become 4294967295 in the cast, and Items would
      // then stop at the first failed read instead of at the count.
      o.entries = Items(o.r.dictionary.entries, (uint32_t)o.r.dictionary.entry_count,
                        dwg_ReadDictionaryEntry);
      o.handles = Items(o.r.dictionary.reactors, o.r.dictionary.reactor_count, dwg_ReadObjectHandle);
    } else if (kind == DWG_OBJ_GROUP) {
      ok = dwg_GroupNext(slot, &o.r.group);
      // A group has two handle streams, each with its own read function. Both functions fill a
      // dwg_Handle, so the compiler would not notice if they were swapped.
      o.handles = Items(o.r.group.members, o.r.group.member_count, dwg_ReadGroupHandle);
      o.handles2 = Items(o.r.group.reactors, o.r.group.reactor_count, dwg_ReadGroupHandle2);
    } else if (kind == DWG_OBJ_MLINESTYLE) {
      ok = dwg_MlineStyleNext(slot, &o.r.mlinestyle);
      o.elements = Items(o.r.mlinestyle.elements, o.r.mlinestyle.element_count,
                         dwg_ReadMlineStyleElement);
    } else {
      ok = dwg_OtherObjectNext(slot, &o.r.other);
    }
    // A record that failed to read ends the walk and is left out, so the tests notice it by the
    // size of the result.
    if (!ok) break;
    out.push_back(o);
  }
  return out;
}

// Fixture whose helpers make records in the model and return their pointers. A record names others
// by pointer, so a drawing is built from the leaves up: entities, group and styles, dictionaries,
// then the root.
struct DwgxObjects : DwgxDb {
  // A memory block of n pointers hung on a record.
  template <class R> void Ptrs(R *rec, MDA_PTR **field, const std::vector<MDA_PTR> &ptrs)
  {
    // A failed ASSERT leaves just this function, and the caller goes on. ASSERT needs a function
    // that returns void, so the helpers that return a pointer use EXPECT instead.
    ASSERT_EQ(mda_AllocMemory(0, rec, (uint32_t)(ptrs.size() * sizeof(MDA_PTR)), field), 0);
    for (size_t i = 0; i < ptrs.size(); i++) (*field)[i] = ptrs[i];
  }
  // Makes an ordinary dictionary with its entries in the order given. The reactors may be empty,
  // as in BuildObjects, which adds the owner's reference later.
  MDA_PTR Dictionary(const std::vector<std::pair<const char *, MDA_PTR>> &entries,
                     const std::vector<MDA_PTR> &reactors)
  {
    MDA_PTR p;
    txl_DictionaryRec *d = (txl_DictionaryRec *)New(TXL_RT_DICTIONARY, &p);
    d->entry_count = (int32_t)entries.size();
    // The entries are reached through other here and through root in Root. The two have different
    // entry types, so the size asked for and the member used must both fit the record type.
    EXPECT_EQ(mda_AllocMemory(0, d, (uint32_t)(entries.size() * sizeof(txl_DictEntry)),
                              &d->entries.other), 0);
    for (size_t i = 0; i < entries.size(); i++) {
      Name(d->entries.other[i].name, entries[i].first);
      d->entries.other[i].ptr = entries[i].second;
    }
    d->reactor_count = (int32_t)reactors.size();
    if (!reactors.empty()) Ptrs(d, &d->reactors, reactors);
    // Done comes after the last write to the record. It closes the access New opened, as it does
    // after mda_LockEntity in Header.
    Done(p);
    return p;
  }
  MDA_PTR Root(const std::vector<std::pair<const char *, MDA_PTR>> &entries)
  {
    MDA_PTR p;
    txl_DictionaryRec *d = (txl_DictionaryRec *)New(TXL_RT_ROOTDICT, &p);
    d->entry_count = (int32_t)entries.size();
    EXPECT_EQ(mda_AllocMemory(0, d, (uint32_t)(entries.size() * sizeof(txl_RootDictEntry)),
                              &d->entries.root), 0);
    for (size_t i = 0; i < entries.size(); i++) {
      // The name is an array inside the entry, so a longer text is cut to fit with its terminating
      // zero.
      snprintf(d->entries.root[i].name, sizeof d->entries.root[i].name, "%s", entries[i].first);
      d->entries.root[i].ptr = entries[i].second;
    }
    Done(p);
    return p;
  }
  MDA_PTR Group(const char *description, int selectable, const std::vector<MDA_PTR> &members,
                const std::vector<MDA_PTR> &reactors)
  {
    MDA_PTR p;
    txl_GroupRec *g = (txl_GroupRec *)New(TXL_RT(TXL_FAM_GROUP, 0), &p);
    Name(g->description, description);
    g->selectable = selectable;
    g->member_count = (int32_t)members.size();
    // An empty list gets no array at all, just a count of 0; the same holds for the reactors.
    if (!members.empty()) Ptrs(g, &g->members, members);
    g->reactor_count = (int32_t)reactors.size();
    if (!reactors.empty()) Ptrs(g, &g->reactors, reactors);
    Done(p);
    return p;
  }
  // A style with one element per (offset, colour, line type).
  struct Element {
    double offset;
    int colour;
    const char *ltype;
  };
  // Makes a multiline style. Its elements give line types by name and not by pointer, so a style
  // can name one that the drawing lacks.
  MDA_PTR MlineStyle(const char *name, int fill, const std::vector<Element> &elements,
                     const std::vector<MDA_PTR> &reactors = {})
  {
    MDA_PTR p;
    txl_MlineStyleRec *m = (txl_MlineStyleRec *)New(TXL_RT_MLINESTYLE, &p);
    Name(m->name, name);
    Name(m->description, "walls and more");
    m->fill_colour = fill;
    // The model holds angles in degrees. The first test expects them saved in radians: 90 as pi/2
    // and 45 as pi/4.
    m->start_angle = 90;
    m->end_angle = 45;
    m->flags = 1;
    m->element_count = (int32_t)elements.size();
    // Unlike the reactors, an empty element list still asks for a block, of 0 bytes, and expects
    // success.
    EXPECT_EQ(mda_AllocMemory(0, m, (uint32_t)(elements.size() * sizeof(txl_MlineStyleElement)),
                              &m->elements), 0);
    for (size_t i = 0; i < elements.size(); i++) {
      m->elements[i].offset = elements[i].offset;
      m->elements[i].colour = elements[i].colour;
      Name(m->elements[i].ltype, elements[i].ltype);
    }
    m->reactor_count = (int32_t)reactors.size();
    if (!reactors.empty()) Ptrs(m, &m->reactors, reactors);
    Done(p);
    return p;
  }
  // The three names come back from the library as dxf_name, class_name and app_name, in this
  // order.
  MDA_PTR Class(const char *record, const char *klass, const char *app)
  {
    MDA_PTR p;
    txl_ClassRec *c = (txl_ClassRec *)New(TXL_RT_CLASS, &p);
    snprintf(c->names[0], sizeof c->names[0], "%s", record);
    snprintf(c->names[1], sizeof c->names[1], "%s", klass);
    snprintf(c->names[2], sizeof c->names[2], "%s", app);
    Done(p);
    return p;
  }
  void Header(const char *cmlstyle)
  {
    txl_DrawingHeader *h;
    ASSERT_EQ(mda_LockEntity(0, hb.header, (void **)&h), 0);
    snprintf(h->cmlstyle, sizeof h->cmlstyle, "%s", cmlstyle);
    Done(hb.header);
  }
  // The position of a line type in the library's LTYPE list.
  int16_t LtypeIndex(const char *name)
  {
    std::vector<dwg_LtypeRecord> l = Ltypes();
    for (size_t i = 0; i < l.size(); i++)
      if (strcmp(l[i].name, name) == 0) return (int16_t)i;
    // Not -1, which a saved element holds for a line type the drawing lacks: a name missing from
    // the list can then never match such an element by accident.
    return -2;
  }

  // The drawing of the objects test: groups, styles, dictionaries under a
  // root, two classes.
  struct Built {
    std::vector<MDA_PTR> doors;
    MDA_PTR group, standard, wall, groups, styles, root;
  };
  // Builds the drawing shared by three of the tests and returns the pointers, so that a test can
  // ask for the handle each record was saved under.
  Built BuildObjects()
  {
    Built b;
    Table(TXL_TBL_LTYPE, {LtypeEntry("CONTINUOUS", ""), LtypeEntry("DASHED", "__ __")});
    Table(TXL_TBL_LAYER, {LayerEntry("0", 7, "CONTINUOUS")});
    Table(TXL_TBL_STYLE, {StyleEntry("STANDARD", 1, "txt")});
    b.doors = {Line(kO, kX), Line(kX, kO), Line(kO, kO)};
    Header("");   // the header names no multiline style
    // Made before the dictionaries that list them; the root comes last but
    // is written first.
    b.group = Group("three doors", 1, b.doors, {});
    // DASHED is in the line-type table above and NOPE is not, so one style covers both a found and
    // a missing line type.
    b.standard = MlineStyle("STANDARD", 256, {{0.5, 256, "DASHED"}, {-0.5, 1, "NOPE"}});
    // BYLAYER has no table entry either, but it is a reserved name and must give its fixed index
    // without a message.
    b.wall = MlineStyle("WALL", 3, {{0.25, 0, "BYLAYER"}});
    b.groups = Dictionary({{"DOORS", b.group}}, {});
    b.styles = Dictionary({{"STANDARD", b.standard}, {"WALL", b.wall}}, {});
    b.root = Root({{"ACAD_GROUP", b.groups}, {"ACAD_MLINESTYLE", b.styles}});
    Class("WIPEOUT", "AcDbWipeout", "WipeOut|Product Desc");
    Class("RASTERVARIABLES", "AcDbRasterVariables", "ISM");
    // The owners' references, now that the owners exist.
    for (MDA_PTR d : {b.groups, b.styles}) {
      txl_DictionaryRec *r;
      EXPECT_EQ(mda_LockEntity(0, d, (void **)&r), 0);
      // Root and dictionaries refer to each other. The root needs their pointers when it is made,
      // so their references to the root can be filled in only afterwards, by locking them again.
      r->reactor_count = 1;
      Ptrs(r, &r->reactors, {b.root});
      Done(d);
    }
    return b;
  }
};

TEST_F(DwgxObjects, TheDrawingsObjectsReplaceTheLibrarysStandardOnes)
{
  MakeDwg(13);
  Built b = BuildObjects();
  MDA_PTR standard = b.standard, wall = b.wall, groups = b.groups, styles = b.styles,
          root = b.root;
  ASSERT_EQ(Begin(), 0);
  std::vector<DwgObject> o = Objects(dwgx_Save.slot);
  // The six are the root, the group, two styles and two dictionaries. ASSERT, because the checks
  // below index up to o[5].
  ASSERT_EQ(o.size(), 6u);   // nothing of the library's own is left
  std::vector<uint32_t> kinds;
  for (const DwgObject &x : o) kinds.push_back(x.kind);
  // The root has moved to the front; the other five stand in the order BuildObjects made them.
  EXPECT_EQ(kinds, (std::vector<uint32_t>{DWG_OBJ_DICTIONARY, DWG_OBJ_GROUP, DWG_OBJ_MLINESTYLE,
                                          DWG_OBJ_MLINESTYLE, DWG_OBJ_DICTIONARY, DWG_OBJ_DICTIONARY}));
  // The root, first: its entries name the two dictionaries.
  EXPECT_TRUE(SameHandle(o[0].r.dictionary.handle, HandleOf(root)));
  ASSERT_EQ(o[0].entries.size(), 2u);
  EXPECT_STREQ(o[0].entries[0].name, "ACAD_GROUP");
  EXPECT_TRUE(SameHandle(o[0].entries[0].handle, HandleOf(groups)));
  EXPECT_STREQ(o[0].entries[1].name, "ACAD_MLINESTYLE");
  EXPECT_TRUE(SameHandle(o[0].entries[1].handle, HandleOf(styles)));
  // The group: its three entities, under the handles they were written with.
  const dwg_GroupRecord &g = o[1].r.group;
  EXPECT_TRUE(SameHandle(g.handle, HandleOf(b.group)));
  EXPECT_STREQ(g.description, "three doors");
  EXPECT_EQ(g.selectable, 1);
  std::vector<DwgEntity> model = ModelSpace();
  ASSERT_EQ(model.size(), 3u);
  ASSERT_EQ(o[1].handles.size(), 3u);
  for (int i = 0; i < 3; i++) EXPECT_TRUE(SameHandle(o[1].handles[i], model[i].h.handle)) << i;
  // The styles: fill colour 256 stays, angles in radians, line-type
  // indexes in the library's LTYPE list, -1 for one the drawing lacks.
  const dwg_MlineStyleRecord &s = o[2].r.mlinestyle;
  EXPECT_STREQ(s.name, "STANDARD");
  EXPECT_STREQ(s.description, "walls and more");
  EXPECT_EQ(s.fill_colour, 256);
  EXPECT_EQ(s.flags, 1);
  EXPECT_NEAR(s.start_angle, M_PI / 2, 1e-15);
  EXPECT_NEAR(s.end_angle, M_PI / 4, 1e-15);
  ASSERT_EQ(o[2].elements.size(), 2u);
  EXPECT_EQ(o[2].elements[0].offset, 0.5);
  EXPECT_EQ(o[2].elements[0].colour, 256);
  // The expected index is looked up, because the place of DASHED in the library's list is not for
  // this test to fix.
  EXPECT_EQ(o[2].elements[0].linetype, LtypeIndex("DASHED"));
  EXPECT_EQ(o[2].elements[1].colour, 1);
  EXPECT_EQ(o[2].elements[1].linetype, -1);
  ASSERT_EQ(o[3].elements.size(), 1u);
  EXPECT_EQ(o[3].elements[0].linetype, DWG_LTYPE_INDEX_BYLAYER);
  EXPECT_EQ(o[3].r.mlinestyle.fill_colour, 3);
  // The first style written is current; the second does not replace it.
  EXPECT_TRUE(SameHandle(dwgx_Save.header->cmlstyle, HandleOf(standard)));
  // The other dictionaries, with their owner.
  for (int i : {4, 5}) {
    // For a dictionary these handles are its reactors, here the one reference to the root that
    // BuildObjects added last.
    ASSERT_EQ(o[(size_t)i].handles.size(), 1u);
    EXPECT_TRUE(SameHandle(o[(size_t)i].handles[0], HandleOf(root)));
  }
  ASSERT_EQ(o[5].entries.size(), 2u);
  EXPECT_STREQ(o[5].entries[1].name, "WALL");
  EXPECT_TRUE(SameHandle(o[5].entries[1].handle, HandleOf(wall)));
  // The classes, numbered from the first class number in the drawing's order.
  std::vector<dwg_ClassRecord> classes;
  dwg_ClassRecord c;
  dwg_ClassRewind(dwgx_Save.slot);
  while (memset(&c, 0, sizeof c), dwg_ClassNext(dwgx_Save.slot, &c)) classes.push_back(c);
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes[0].number, 500);
  EXPECT_STREQ(classes[0].dxf_name, "WIPEOUT");
  EXPECT_STREQ(classes[0].class_name, "AcDbWipeout");
  EXPECT_STREQ(classes[0].app_name, "WipeOut|Product Desc");
  EXPECT_EQ(classes[1].number, 501);
  EXPECT_STREQ(classes[1].dxf_name, "RASTERVARIABLES");
  // Just NOPE is reported: DASHED was found and BYLAYER is reserved.
  EXPECT_EQ(msg_MessageCount(DWGW_NO_SUCH_NAME), 1);   // line type NOPE
  EXPECT_EQ(msg_MessageCount(DWGW_LIBRARY_ERROR), 0);
}

TEST_F(DwgxObjects, WithoutARootDictionaryTheLibrarysObjectsStay)
{
  MakeDwg(13);
  BasicTables();
  Line(kO, kX);
  // Names the second of the two styles, so that a save which simply took the first one written
  // would fail the last check.
  Header("WALL");
  MlineStyle("FIRST", 1, {{0, 256, "BYBLOCK"}});
  MDA_PTR wall = MlineStyle("WALL", 2, {});
  ASSERT_EQ(Begin(), 0);
  std::vector<DwgObject> o = Objects(dwgx_Save.slot);
  // Four objects of the library come first, so the drawing's styles are at places 4 and 5.
  ASSERT_EQ(o.size(), 6u);   // root, two dictionaries, STANDARD, and the drawing's two
  EXPECT_EQ(o[0].kind, (uint32_t)DWG_OBJ_DICTIONARY);
  EXPECT_STREQ(o[4].r.mlinestyle.name, "FIRST");
  EXPECT_EQ(o[4].elements[0].linetype, DWG_LTYPE_INDEX_BYBLOCK);
  EXPECT_STREQ(o[5].r.mlinestyle.name, "WALL");
  EXPECT_EQ(o[5].r.mlinestyle.element_count, 0);
  // The header's own name, not the first style written.
  EXPECT_TRUE(SameHandle(dwgx_Save.header->cmlstyle, HandleOf(wall)));
}

TEST_F(DwgxObjects, NothingOfTheRecordBeforeStays)
{
  MakeDwg(13);
  BasicTables();
  MDA_PTR a = Line(kO, kX);
  // A group with a description, a member and the selectable flag set goes just before a bare one:
  // anything carried over between records would show in the second.
  Group("first", 1, {a}, {});
  MDA_PTR bare = Group("", 0, {}, {});
  // A dictionary that counts entries it has no array for: none.
  MDA_PTR empty;
  // Made by hand because Dictionary allocates the array that must be absent here.
  txl_DictionaryRec *d = (txl_DictionaryRec *)New(TXL_RT_DICTIONARY, &empty);
  d->entry_count = 4;
  Done(empty);
  ASSERT_EQ(Begin(), 0);
  std::vector<DwgObject> o = Objects(dwgx_Save.slot);
  // Four library objects, then the two groups at 4 and 5 and the dictionary at 6.
  ASSERT_EQ(o.size(), 7u);
  EXPECT_TRUE(SameHandle(o[5].r.group.handle, HandleOf(bare)));
  EXPECT_STREQ(o[5].r.group.description, "");
  EXPECT_EQ(o[5].r.group.selectable, 0);
  EXPECT_EQ(o[5].r.group.member_count, 0u);
  EXPECT_EQ(o[6].r.dictionary.entry_count, 0);
  EXPECT_EQ(o[6].r.dictionary.entries, nullptr);
}

// The outside judge reads the release-13 file's objects and the header
// variables the drawing set.
TEST_F(DwgxObjects, TheJudgeReadsTheObjectsAndTheHeader)
{
  MakeDwg(13);
  BuildObjects();
  Table(TXL_TBL_LAYER, {LayerEntry("WALLS", 3, "DASHED")});
  txl_DrawingHeader *h;
  ASSERT_EQ(mda_LockEntity(0, hb.header, (void **)&h), 0);
  h->lunits = 4;
  h->limmin[0] = -5;
  h->limmin[1] = -6;
  h->limmax[0] = 420;
  h->limmax[1] = 297;
  strcpy(h->clayer, "WALLS");
  h->dimscale = 2.5;
  // Degrees in the model; the judge is expected to report pi/2.
  h->angbase = 90;
  Done(hb.header);
  std::string path = Path("objects.dwg");
  ASSERT_EQ(dwgx_WriteFile(0, path.c_str(), 0), 0);
  DwgtJudge j = DwgtRunJudge(path);
  DWGT_NEED_JUDGE(j);
  ASSERT_EQ(j.status, 0);
  std::string all;
  // The whole output in one string, to be printed with a failed check.
  for (const std::string &l : j.lines) all += l + "\n";
  // The judge's converted drawing lists dictionaries only: the group and
  // the styles are seen as the entries of theirs.
  EXPECT_EQ(j.Objects()["DICTIONARY"], 3) << all;
  struct Dict {
    std::string owner;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  std::map<std::string, Dict> dicts;
  std::string root;
  for (const std::string &l : j.lines) {
    std::istringstream in(l);
    std::string word, handle;
    Dict d;
    // A dictionary line is the word, its handle, its owner's handle and then name=handle pairs.
    // Lines with another first word or fewer than three words are skipped.
    if (!(in >> word >> handle >> d.owner) || word != "dictionary") continue;
    for (std::string e; in >> e;) {
      // Split at the last equals sign, so a name may contain one: A=B=1F gives the name A=B and
      // the handle 1F.
      size_t eq = e.rfind('=');
      d.entries.push_back({e.substr(0, eq), e.substr(eq + 1)});
    }
    // Owner 0 means no owner, which marks the root. The two other dictionaries are found through
    // its entries below.
    if (d.owner == "0") root = handle;
    dicts[handle] = d;
  }
  ASSERT_EQ(dicts.size(), 3u) << all;
  ASSERT_EQ(dicts[root].entries.size(), 2u) << all;
  // The judge reads a name of odd length on into the bytes behind it: the
  // names are compared by their start.
  const std::string groups = dicts[root].entries[0].second, styles = dicts[root].entries[1].second;
  // A search with rfind at position 0 can match only there, so a result of 0 means the text starts
  // with the name.
  EXPECT_EQ(dicts[root].entries[0].first.rfind("ACAD_GROUP", 0), 0u) << all;
  EXPECT_EQ(dicts[root].entries[1].first.rfind("ACAD_MLINESTYLE", 0), 0u) << all;
  EXPECT_EQ(dicts[groups].owner, root);
  EXPECT_EQ(dicts[styles].owner, root);
  ASSERT_EQ(dicts[groups].entries.size(), 1u) << all;
  EXPECT_EQ(dicts[groups].entries[0].first, "DOORS");
  ASSERT_EQ(dicts[styles].entries.size(), 2u) << all;
  EXPECT_EQ(dicts[styles].entries[0].first, "STANDARD");
  EXPECT_EQ(dicts[styles].entries[1].first, "WALL");
  EXPECT_EQ(j.Header("LUNITS"), "4") << all;
  EXPECT_EQ(j.Header("LIMMIN"), "-5 -6") << all;
  EXPECT_EQ(j.Header("LIMMAX"), "420 297") << all;
  EXPECT_EQ(j.Header("CLAYER"), "WALLS") << all;
  EXPECT_EQ(j.Header("DIMSCALE"), "2.5") << all;
  EXPECT_NEAR(atof(j.Header("ANGBASE").c_str()), M_PI / 2, 1e-12) << all;
}

// The release-13 file read back by the library: the same objects, under
// the handles the save gave them, and the classes.
TEST_F(DwgxObjects, TheFileReadBackHoldsTheSameObjects)
{
  MakeDwg(13);
  BuildObjects();
  ASSERT_EQ(Begin(), 0);
  // Copied before End, since the save's slot is used for it. The file is then written by a second
  // save, so the comparison also needs both saves to give the same handles.
  std::vector<DwgObject> saved = Objects(dwgx_Save.slot);
  std::vector<DwgEntity> model = ModelSpace();
  End();
  std::string path = Path("objects.dwg");
  ASSERT_EQ(dwgx_WriteFile(0, path.c_str(), 0), 0);
  struct dwg_SideRecord **side = nullptr;
  ASSERT_EQ(dwg_Init(16, 4096, 4096, 1024, 4096, &side, nullptr, 0), 1);
  // The file is opened only if the readers could be set up; slot 0 stands for either failure.
  dwg_Slot slot = dwg_InitDwgReaders() ? dwg_OpenDrawing(path.c_str(), 1) : 0;
  ASSERT_NE(slot, 0) << dwg_ErrorCode;
  std::vector<DwgObject> read = Objects(slot);
  std::vector<dwg_ClassRecord> classes;
  dwg_ClassRecord c;
  dwg_ClassRewind(slot);
  while (memset(&c, 0, sizeof c), dwg_ClassNext(slot, &c)) classes.push_back(c);
  dwg_HeaderRecord h;
  ASSERT_EQ(dwg_GetHeader(slot, &h), 1);
  // Whatever is compared later was copied out before this. After the close the checks use the
  // vectors and the plain fields of the records, not their stream pointers.
  dwg_CloseDrawing(slot);
  dwg_Term();
  ASSERT_EQ(read.size(), saved.size());
  // The handle lies in a different member for each kind. A kind other than dictionary and group is
  // taken for a multiline style, which holds for the objects built here.
  auto handle = [](const DwgObject &o) {
    return o.kind == DWG_OBJ_DICTIONARY ? o.r.dictionary.handle
           : o.kind == DWG_OBJ_GROUP    ? o.r.group.handle
                                        : o.r.mlinestyle.handle;
  };
  for (size_t i = 0; i < read.size(); i++) {
    SCOPED_TRACE(i);
    const DwgObject &x = read[i], &y = saved[i];
    ASSERT_EQ(x.kind, y.kind);
    EXPECT_TRUE(SameHandle(handle(x), handle(y)));
    ASSERT_EQ(x.entries.size(), y.entries.size());
    for (size_t k = 0; k < x.entries.size(); k++) {
      EXPECT_STREQ(x.entries[k].name, y.entries[k].name);
      EXPECT_TRUE(SameHandle(x.entries[k].handle, y.entries[k].handle));
    }
    ASSERT_EQ(x.handles.size(), y.handles.size());
    for (size_t k = 0; k < x.handles.size(); k++) EXPECT_TRUE(SameHandle(x.handles[k], y.handles[k]));
    if (x.kind == DWG_OBJ_GROUP) {
      EXPECT_STREQ(x.r.group.description, y.r.group.description);
      EXPECT_EQ(x.r.group.selectable, y.r.group.selectable);
    }
    if (x.kind == DWG_OBJ_MLINESTYLE) {
      const dwg_MlineStyleRecord &m = x.r.mlinestyle, &n = y.r.mlinestyle;
      EXPECT_STREQ(m.name, n.name);
      EXPECT_EQ(m.fill_colour, n.fill_colour);
      // Compared exactly and without a tolerance: the angle was converted before it was written,
      // and reading must give back the same double.
      EXPECT_EQ(m.start_angle, n.start_angle);
      ASSERT_EQ(x.elements.size(), y.elements.size());
      for (size_t k = 0; k < x.elements.size(); k++) {
        EXPECT_EQ(x.elements[k].colour, y.elements[k].colour);
        EXPECT_EQ(x.elements[k].linetype, y.elements[k].linetype);
        EXPECT_EQ(x.elements[k].offset, y.elements[k].offset);
      }
    }
  }
  // The group's members are the three entities of model space.
  ASSERT_EQ(read[1].handles.size(), 3u);
  for (int i = 0; i < 3; i++) EXPECT_TRUE(SameHandle(read[1].handles[i], model[i].h.handle));
  EXPECT_TRUE(SameHandle(h.cmlstyle, handle(read[2])));
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_STREQ(classes[0].dxf_name, "WIPEOUT");
  EXPECT_STREQ(classes[0].class_name, "AcDbWipeout");
  EXPECT_STREQ(classes[1].app_name, "ISM");
}

}  // namespace
