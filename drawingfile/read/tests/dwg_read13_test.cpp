// The release-13 readers on a drawing built by hand in the published
// layout: the file head with its locators and preview images, the header
// variables, every table, the block records with their entity chains, the
// classes, the dictionaries, a group, a multiline style and two objects of
// classes, each read back as the record it was written from; heads with
// three and six locator records and without a preview.
#include <cmath>
#include <set>

#include "dwgt_headervars.h"
#include "dwgt_judge.h"
#include "dwgt_r13drawing.h"
#include "dwgt_read.h"

namespace {

class DwgRead13 : public DwgtLib {
 protected:
  DwgtScratch scratch;
  std::string Write(const std::string &bytes) { return scratch.Write("r13.dwg", bytes); }
};

// The first byte where two records differ, -1 when none does.
template <typename R>
long FirstDifference(const R &a, const R &b) {
  const uint8_t *x = (const uint8_t *)&a, *y = (const uint8_t *)&b;
  for (size_t i = 0; i < sizeof(R); i++)
    if (x[i] != y[i]) return (long)i;
  return -1;
}

#define EXPECT_SAME_RECORD(got, want, what) \
  EXPECT_EQ(FirstDifference(got, want), -1) << what << " differs from byte " << FirstDifference(got, want)

template <typename R>
void SameRecords(const std::vector<R> &got, const std::vector<R> &want, const char *what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); i++) EXPECT_SAME_RECORD(got[i], want[i], std::string(what) + " " + want[i].name);
}

uint64_t V(const dwg_Handle &h) { return dwg_HandleValue(&h); }

TEST_F(DwgRead13, TheDrawingReadsBackRecordForRecord) {
  DwgtR13Drawing d;
  std::string bytes = d.Build();
  DwgtFileSlot f(Write(bytes));
  DwgtRead r = DwgtReadPhases(f.slot);
  ASSERT_EQ(r.failed, "") << "error " << r.code << " at " << r.offset;
  EXPECT_EQ(f.ctx()->version, DWG_VERSION_R13);
  EXPECT_SAME_RECORD(r.header, d.header, "the header");
  EXPECT_EQ(r.cuts, 0u);

  // What the head leaves for the other readers.
  const dwg_ReadState &rs = f.ctx()->read;
  const dwg_SideRecord *side = dwg_SideRecords[f.slot];
  const uint64_t controls[] = {H_BLOCK_CTL, H_LAYER_CTL, H_STYLE_CTL, H_LTYPE_CTL, H_VIEW_CTL,
                               H_UCS_CTL, H_VPORT_CTL, H_APPID_CTL, H_DIMSTYLE_CTL, H_VX_CTL};
  for (int t = 0; t < DWG_OLD_TABLES; t++) EXPECT_EQ(V(side->controls[t]), controls[t]) << t;
  EXPECT_EQ(V(side->dictionaries[0]), H_GROUP_DICT);
  EXPECT_EQ(V(side->dictionaries[1]), H_MLINE_DICT);
  EXPECT_EQ(V(side->dictionaries[2]), H_NAMED_DICT);
  EXPECT_EQ(V(side->model_space), H_MS);
  EXPECT_EQ(V(side->paper_space), H_PS);
  EXPECT_EQ(V(side->bylayer), H_BYLAYER);
  EXPECT_EQ(V(side->byblock), H_BYBLOCK);
  EXPECT_EQ(f.ctx()->seed_present, 1);
  EXPECT_EQ(V(f.ctx()->file_seed), H_SEED);
  EXPECT_EQ(V(rs.current_vport), H_VX1);
  const uint32_t counts[] = {2 + 2, 3, 2, 3, 1, 1, 1, 2, 1, 2};
  for (int t = 0; t < DWG_OLD_TABLES; t++) EXPECT_EQ(rs.counts[t], counts[t]) << t;
  EXPECT_EQ(rs.object_data, (uint32_t)d.file.objects_at);
  EXPECT_EQ(rs.named_dictionary, d.file.offsets[H_NAMED_DICT]);
  EXPECT_EQ(rs.dictionary_object, d.file.offsets[H_MLINESTYLE]);
  EXPECT_EQ(rs.dictionary_count, 1);
  EXPECT_EQ(rs.locator_count, 5);
  EXPECT_EQ(rs.image_seeker, d.file.preview_at);
  const dwg_EntityWalk &w = f.ctx()->walk;
  // The space blocks name no ends and the drawing has no entities.
  EXPECT_EQ(V(w.model_first), 0u);
  EXPECT_EQ(V(w.model_last), 0u);
  EXPECT_EQ(V(w.paper_first), 0u);
  EXPECT_EQ(V(w.paper_last), 0u);
  const uint64_t ends[] = {H_MS_BEGIN, H_MS_END, H_PS_BEGIN, H_PS_END};
  for (int i = 0; i < 4; i++) EXPECT_EQ(V(f.ctx()->space_entities[i]), ends[i]) << i;
  // The block just read gives its chain to the walk of its entities.
  EXPECT_EQ(V(w.block_entity), H_PS_BEGIN);
  EXPECT_EQ(V(w.block_end), H_PS_END);
  EXPECT_EQ(f.ctx()->image_flags, 3);
  EXPECT_EQ(DwgtStreamBytes(f.ctx()->drawing_streams[0]), d.file.images[0]);
  EXPECT_EQ(DwgtStreamBytes(f.ctx()->drawing_streams[1]), d.file.images[1]);

  SameRecords(r.ltypes, d.ltypes, "LTYPE");
  SameRecords(r.layers, d.layers, "LAYER");
  ASSERT_EQ(r.layers.size(), 3u);
  EXPECT_EQ(r.layers[1].colour, -3) << "a layer that is off";
  SameRecords(r.styles, d.styles, "STYLE");
  SameRecords(r.views, d.views, "VIEW");
  SameRecords(r.ucs, d.ucs, "UCS");
  SameRecords(r.vports, d.vports, "VPORT");
  SameRecords(r.appids, d.appids, "APPID");
  SameRecords(r.dimstyles, d.dimstyles, "DIMSTYLE");
  ASSERT_EQ(r.blocks.size(), d.blocks.size());
  for (size_t i = 0; i < r.blocks.size(); i++) EXPECT_SAME_RECORD(r.blocks[i], d.blocks[i], d.blocks[i].name);
  ASSERT_EQ(r.classes.size(), d.classes.size());
  for (size_t i = 0; i < r.classes.size(); i++) EXPECT_SAME_RECORD(r.classes[i], d.classes[i], d.classes[i].dxf_name);

  // The objects, in file order from the named-object dictionary on.
  EXPECT_EQ(r.object_kinds, (std::vector<uint16_t>{DWG_OBJ_DICTIONARY, DWG_OBJ_DICTIONARY, DWG_OBJ_DICTIONARY,
                                                   DWG_OBJ_GROUP, DWG_OBJ_MLINESTYLE, DWG_OBJ_OTHER,
                                                   DWG_OBJ_OTHER}));
  ASSERT_EQ(r.dictionaries.size(), 3u);
  const std::vector<std::pair<std::string, uint64_t>> *entries[] = {&d.named, &d.group_dict, &d.mline_dict};
  const uint64_t dicts[] = {H_NAMED_DICT, H_GROUP_DICT, H_MLINE_DICT};
  for (int i = 0; i < 3; i++) {
    const DwgtDictionary &x = r.dictionaries[i];
    EXPECT_EQ(V(x.record.handle), dicts[i]);
    ASSERT_EQ(x.entries.size(), entries[i]->size());
    EXPECT_EQ(x.record.entry_count, (int16_t)entries[i]->size());
    for (size_t k = 0; k < x.entries.size(); k++) {
      EXPECT_EQ(std::string(x.entries[k].name), (*entries[i])[k].first);
      EXPECT_EQ(V(x.entries[k].handle), (*entries[i])[k].second);
    }
    EXPECT_EQ(x.record.reactor_count, i ? 1u : 0u);
    EXPECT_EQ(x.reactors.size(), i ? 1u : 0u);
  }
  ASSERT_EQ(r.groups.size(), 1u);
  const DwgtGroup &g = r.groups[0];
  EXPECT_EQ(std::string(g.record.description), "two lines");
  EXPECT_EQ(g.record.unnamed, 0);
  EXPECT_EQ(g.record.selectable, 1);
  EXPECT_EQ(g.record.member_count, 2u);
  ASSERT_EQ(g.members.size(), 2u);
  EXPECT_EQ(V(g.members[0]), H_MS_FIRST);
  EXPECT_EQ(V(g.members[1]), H_MS_LAST);
  ASSERT_EQ(g.reactors.size(), 1u);
  EXPECT_EQ(V(g.reactors[0]), H_GROUP_DICT);
  ASSERT_EQ(r.mlinestyles.size(), 1u);
  const DwgtMlineStyle &m = r.mlinestyles[0];
  EXPECT_EQ(std::string(m.record.name), "STANDARD");
  EXPECT_EQ(std::string(m.record.description), "two elements");
  EXPECT_EQ(m.record.flags, 0x10 | 2) << "the value 1 of the file is the record's 2";
  EXPECT_EQ(m.record.fill_colour, 256);
  EXPECT_EQ(m.record.start_angle, 1.5);
  EXPECT_EQ(m.record.end_angle, 1.25);
  EXPECT_EQ(V(m.record.owner), H_MLINE_DICT);
  ASSERT_EQ(m.elements.size(), 2u);
  EXPECT_EQ(m.elements[0].offset, 0.5);
  EXPECT_EQ(m.elements[0].colour, 256);
  EXPECT_EQ(m.elements[0].linetype, DWG_LTYPE_INDEX_BYLAYER);
  EXPECT_EQ(m.elements[1].offset, -0.5);
  EXPECT_EQ(m.elements[1].colour, 3);
  EXPECT_EQ(m.elements[1].linetype, 1);
  ASSERT_EQ(r.others.size(), 2u);
  const DwgtOther &x = r.others[0], &p = r.others[1];
  EXPECT_EQ(x.record.form, 1) << "the binary object class";
  EXPECT_EQ(x.record.class_id, 500);
  EXPECT_EQ(x.data, std::string("\1\0\3\0hi", 6));
  EXPECT_EQ(x.record.data_bits, 48u);
  ASSERT_EQ(x.refs.size(), 2u);
  EXPECT_EQ(V(x.refs[0].handle), H_LAYER0);
  EXPECT_EQ(x.refs[0].code, 3);
  EXPECT_EQ(V(x.refs[1].handle), H_GROUP);
  EXPECT_EQ(x.refs[1].code, 0);
  EXPECT_EQ(x.record.ref_count, 2u);
  EXPECT_EQ(p.record.form, 0);
  EXPECT_EQ(p.record.class_id, 501);
  EXPECT_EQ(p.record.data_bits, 11u);
  EXPECT_EQ(p.data, std::string("\x5A\xA0"));
  ASSERT_EQ(p.reactors.size(), 1u);
  EXPECT_EQ(V(p.reactors[0]), H_NAMED_DICT);
  ASSERT_EQ(p.refs.size(), 1u);
  EXPECT_EQ(V(p.refs[0].handle), H_LAYER_OFF);
  EXPECT_EQ(p.refs[0].code, 2);

  // Viewport entities: the first after the begin is 0, the next one is
  // numbered by its place from the current viewport on.
  ASSERT_EQ(r.vport_entities.size(), 2u);
  EXPECT_EQ(r.vport_entities[0].number, 0);
  EXPECT_EQ(V(r.vport_entities[0].entity), H_VIEWPORT1);
  EXPECT_EQ(V(r.vport_entities[0].next), H_VX2);
  EXPECT_EQ(r.vport_entities[1].number, 2);
  EXPECT_EQ(V(r.vport_entities[1].entity), H_VIEWPORT2);
  EXPECT_EQ(V(r.vport_entities[1].next), 0u);

  // Entry 27 stands at the first multiline style; the base point and path
  // of the last block read wait for its BLOCK entity.
  ASSERT_EQ(DwgtEntry<int16_t (*)(dwg_Slot)>(27)(f.slot), 1);
  EXPECT_EQ(dwg_FileTell(f.ctx()->file), d.file.offsets[H_MLINESTYLE]);
  EXPECT_EQ(dwg_State->block_base[0], (double)H_PS);
}

// Space blocks that name their chains' ends, as every other block does,
// give them to the entity walk and read back as their records.
TEST_F(DwgRead13, SpaceBlocksNamingTheirEnds) {
  DwgtR13Drawing d;
  d.NameSpaceEnds();
  DwgtFileSlot f(Write(d.Build()));
  DwgtRead r = DwgtReadPhases(f.slot);
  ASSERT_EQ(r.failed, "") << "error " << r.code << " at " << r.offset;
  ASSERT_EQ(r.blocks.size(), d.blocks.size());
  for (size_t i = 0; i < r.blocks.size(); i++) EXPECT_SAME_RECORD(r.blocks[i], d.blocks[i], d.blocks[i].name);
  const dwg_EntityWalk &w = f.ctx()->walk;
  EXPECT_EQ(V(w.model_first), H_MS_FIRST);
  EXPECT_EQ(V(w.model_last), H_MS_LAST);
  EXPECT_EQ(V(w.paper_first), 0u);
  EXPECT_EQ(V(w.paper_last), 0u);
}

TEST_F(DwgRead13, HeadsOfThreeToSixLocatorsWithAndWithoutPreview) {
  struct Case {
    int locators;
    bool preview;
  } cases[] = {{3, false}, {3, true}, {4, true}, {6, false}, {6, true}};
  for (const Case &c : cases) {
    DwgtR13Drawing d;
    d.file.locators = c.locators;
    d.file.preview = c.preview;
    DwgtFileSlot f(Write(d.Build()));
    DwgtRead r = DwgtReadPhases(f.slot);
    ASSERT_EQ(r.failed, "") << c.locators << " " << c.preview << ": error " << r.code << " at " << r.offset;
    EXPECT_EQ(f.ctx()->read.locator_count, c.locators);
    EXPECT_EQ(f.ctx()->image_flags, c.preview ? 3 : 0);
    EXPECT_EQ(f.ctx()->drawing_streams[0] != nullptr, c.preview);
    EXPECT_EQ(f.ctx()->drawing_streams[1] != nullptr, c.preview);
    EXPECT_SAME_RECORD(r.header, d.header, "the header");
    EXPECT_EQ(r.layers.size(), 3u);
    EXPECT_EQ(r.blocks.size(), 4u);
  }
}

// 450 more blocks, a null entry of the BLOCK control behind every
// seventh: the walk passes the nulls over and loads its window of 200
// handles three times, every record in the control's order.
TEST_F(DwgRead13, ABlockWalkPastItsWindowAndNullEntries) {
  DwgtR13Drawing d;
  d.extra_blocks = 450;
  DwgtFileSlot f(Write(d.Build()));
  DwgtRead r = DwgtReadPhases(f.slot);
  ASSERT_EQ(r.failed, "") << "error " << r.code << " at " << r.offset;
  EXPECT_EQ(f.ctx()->read.counts[DWG_OT_BLOCK], 454u);
  ASSERT_EQ(r.blocks.size(), d.blocks.size());
  for (size_t i = 0; i < r.blocks.size(); i++) EXPECT_SAME_RECORD(r.blocks[i], d.blocks[i], d.blocks[i].name);
  EXPECT_EQ(f.ctx()->read.window_start, 400u);
}

// The viewport numbers: the first record after the begin 0, one not in
// use 0, the others their place in the walk from the current viewport
// (which keeps 16 and stops at a viewport met before), -1 beyond it.
TEST_F(DwgRead13, ViewportEntitiesNumberedAlongTheirWalk) {
  struct Case {
    const char *what;
    int records;
    int ring_to;                            // the last record's next: 0 none, else its place (1..)
    int off;                                // a record not in use (1..), 0 none
  } cases[] = {{"two", 2, 0, 0}, {"a ring of three", 3, 1, 0}, {"twenty", 20, 0, 0},
               {"twenty with a ring to the fifth", 20, 5, 0}, {"one not in use", 4, 0, 3}};
  for (const Case &c : cases) {
    DwgtR13Drawing d;
    d.vport_entities.clear();
    for (int i = 1; i <= c.records; i++) {
      dwg_VportEntityRecord x;
      DwgtZero(x);
      x.handle = DwgtH(0x2000 + (uint64_t)i);
      x.entity = DwgtH(0x3000 + (uint64_t)i);
      x.on = i != c.off;
      x.xref_index = -1;
      int next = i < c.records ? i + 1 : c.ring_to;
      if (next) x.next = DwgtH(0x2000 + (uint64_t)next);
      d.vport_entities.push_back(x);
    }
    d.current_vport = 0x2001;
    DwgtFileSlot f(Write(d.Build()));
    DwgtRead r = DwgtReadPhases(f.slot);
    ASSERT_EQ(r.failed, "") << c.what << ": error " << r.code << " at " << r.offset;
    EXPECT_EQ(f.ctx()->read.vport_count, std::min(c.records, DWG_VPORT_ENTITIES)) << c.what;
    ASSERT_EQ(r.vport_entities.size(), (size_t)c.records) << c.what;
    for (int i = 1; i <= c.records; i++) {
      int want = i == 1 || i == c.off ? 0 : i <= DWG_VPORT_ENTITIES ? i : -1;
      EXPECT_EQ(r.vport_entities[i - 1].number, want) << c.what << ": record " << i;
    }
  }
}

// Entry 27's place: the first object of the named-object dictionary's
// multiline-style dictionary; none when the entry is missing or the
// dictionary it names is empty.
TEST_F(DwgRead13, TheSearchedDictionaryAndItsFirstObject) {
  struct Case {
    const char *what;
    std::vector<std::pair<std::string, uint64_t>> named, mline;
    bool found;
  } cases[] = {
      {"found", {{"ACAD_GROUP", H_GROUP_DICT}, {"ACAD_MLINESTYLE", H_MLINE_DICT}}, {{"STANDARD", H_MLINESTYLE}}, true},
      {"no such entry", {{"ACAD_GROUP", H_GROUP_DICT}, {"ACAD_MLINESTYLES", H_MLINE_DICT}}, {{"STANDARD", H_MLINESTYLE}},
       false},
      {"an empty dictionary", {{"ACAD_MLINESTYLE", H_MLINE_DICT}}, {}, false},
  };
  for (const Case &c : cases) {
    DwgtR13Drawing d;
    d.named = c.named;
    d.mline_dict = c.mline;
    DwgtFileSlot f(Write(d.Build()));
    using Begin = int16_t (*)(dwg_Slot);
    ASSERT_EQ(DwgtEntry<Begin>(10)(f.slot), 1) << c.what;
    const dwg_ReadState &rs = f.ctx()->read;
    EXPECT_EQ(rs.named_dictionary, d.file.offsets[H_NAMED_DICT]) << c.what;
    EXPECT_EQ(rs.dictionary_object, c.found ? d.file.offsets[H_MLINESTYLE] : -1) << c.what;
    int32_t at = dwg_FileTell(f.ctx()->file);
    EXPECT_EQ(DwgtEntry<Begin>(27)(f.slot), c.found ? 1 : 0) << c.what;
    EXPECT_EQ(dwg_FileTell(f.ctx()->file), c.found ? d.file.offsets[H_MLINESTYLE] : at) << c.what;
    EXPECT_EQ(DwgtEntry<Begin>(28)(f.slot), 1) << c.what;
    EXPECT_EQ(dwg_FileTell(f.ctx()->file), d.file.offsets[H_NAMED_DICT]) << c.what;
  }
}

// The DWG judge, reading the same hand-built file, finds the header
// variables and table names that it was written with: the layout the
// readers follow is the one an independent reader follows.
TEST_F(DwgRead13, TheJudgeReadsTheDrawingAlike) {
  DwgtR13Drawing d;
  std::string path = Write(d.Build());
  DwgtJudge j = DwgtRunJudge(path);
  DWGT_NEED_JUDGE(j);
  ASSERT_EQ(j.status, 0);
  int compared = 0;
  for (const HeaderVar &v : kHeaderVars) {
    std::vector<double> theirs = Numbers(j.Header(v.name)), ours = v.get(d.header);
    if (theirs.empty()) continue;
    if (v.name[0] == 'T' && v.name[1] == 'D') theirs = {std::floor(theirs[0])};
    ASSERT_EQ(theirs.size(), ours.size()) << v.name;
    for (size_t i = 0; i < ours.size(); i++) EXPECT_NEAR(ours[i], theirs[i], 1e-9 * (1 + std::fabs(theirs[i]))) << v.name;
    compared++;
  }
  EXPECT_GT(compared, 80);
  EXPECT_EQ(j.Header("MENU"), d.header.menu);
  EXPECT_EQ(j.Header("DIMPOST"), d.header.dimpost);
  EXPECT_EQ(j.Header("DIMBLK2"), d.header.dimblk2);
  auto names = [](const auto &records) {
    std::vector<std::string> out;
    for (const auto &r : records) out.push_back(r.name);
    return out;
  };
  EXPECT_EQ(j.Table("LAYER"), names(d.layers));
  EXPECT_EQ(j.Table("STYLE"), names(d.styles));
  EXPECT_EQ(j.Table("APPID"), names(d.appids));
  EXPECT_EQ(j.Table("DIMSTYLE"), names(d.dimstyles));
  EXPECT_EQ(j.Table("VPORT"), names(d.vports));
  std::vector<std::string> ltypes = names(d.ltypes);
  ltypes.insert(ltypes.end(), {"BYLAYER", "BYBLOCK"});
  EXPECT_EQ(j.Table("LTYPE"), ltypes);
  std::vector<std::string> blocks = j.Table("BLOCK_RECORD");
  EXPECT_EQ(std::set<std::string>(blocks.begin(), blocks.end()),
            (std::set<std::string>{"*U1", "ATTBLK", "*MODEL_SPACE", "*PAPER_SPACE"}));
  EXPECT_EQ(j.Objects()["DICTIONARY"], 3);
  EXPECT_EQ(j.Objects()["XRECORD"], 1);
}

}  // namespace
