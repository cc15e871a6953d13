/* The translator's three message sets held to what they must do: every
** entry its own name and a template the message system can fill, the
** reserved entries saying so and never posted, every other one posted by
** some part of the translator; every id the sources name a message of its
** set, every call giving its message the arguments its template reads;
** the texts of the option messages, registration and the printer layout. */
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/msg/tests/msg_catalogue.h"
#include "txl_test_env.h"

static std::string Template(MSG_ID id) {
  char *t = msg_GetTemplate(0, MSG_SET_OF(id), MSG_NUM_OF(id));
  std::string s = t ? t : "<none>";
  free(t);
  return s;
}

static const MSG_SET *const kTxlSets[] = {&txl_TXLCSet, &txl_TXLISet, &txl_TXLOSet};
static const std::set<int> kTxlNumbers = {MSGSET_TXLC, MSGSET_TXLI, MSGSET_TXLO};
/* Statuses in the sets' numbers beyond every message, never posted
** (txl.h, input/txli.h). */
static const std::set<std::string> kStatuses = {"TXL_DEGENERATE", "TXLI_REAL_TOO_LARGE",
                                                "TXLI_BUFFER_FULL"};

/* The text of an entry no part of the translator issues: it names the
** entry itself. */
static std::string Reserved(MSG_ID id) {
  return std::string(" ") + msg_GetName(id) + ": reserved; no part of the translator issues it.\n";
}

static bool IsReserved(MSG_ID id) { return Template(id).find(": reserved;") != std::string::npos; }

/* The program sources, read once for the tests that scan them. */
static const msgt_Sources &Sources() {
  static const msgt_Sources src = msgt_ReadSources(ZV_SOURCE_DIR);
  return src;
}

TEST_F(Txl, EveryEntryHasItsOwnNameAndASoundTemplate) {
  const struct {
    const MSG_SET *set;
    int number;
    const char *name;
  } sets[] = {{&txl_TXLCSet, MSGSET_TXLC, "TXLC"}, {&txl_TXLISet, MSGSET_TXLI, "TXLI"},
              {&txl_TXLOSet, MSGSET_TXLO, "TXLO"}};
  for (const auto &s : sets) {
    EXPECT_EQ(s.set->set, s.number);
    EXPECT_STREQ(s.set->name, s.name);
    /* Registered whole: the set answers every number it holds, no other. */
    EXPECT_EQ(msgt_SetCount(s.number), s.set->count) << s.name;
    EXPECT_EQ(msg_CheckId(0, MSGSET_ID(s.number, 0), nullptr, nullptr), MSG_INVALID);
    EXPECT_EQ(msg_CheckId(0, MSGSET_ID(s.number, s.set->count + 1), nullptr, nullptr), MSG_INVALID);
    /* Unique names, registered texts that can be filled, no text twice. */
    std::vector<std::string> faults = msgt_SetFaults(s.number);
    EXPECT_TRUE(faults.empty()) << msgt_Lines(faults);
    for (int n = 1; n <= s.set->count; n++) {
      const MSG_ID id = MSGSET_ID(s.number, n);
      const MSG_NAME &e = s.set->names[n - 1];
      /* No translator message ends the run through an exception class. */
      EXPECT_EQ(e.exc_class, EXC_NONE) << msg_GetName(id);
      /* printf templates: the translator names no record placeholders. */
      EXPECT_EQ(Template(id)[0], ' ') << msg_GetName(id);
      if (IsReserved(id)) {
        EXPECT_EQ(Template(id), Reserved(id));
      }
    }
  }
}

/* Every id the translator's sources name is a message of its set, none of
** them a reserved one; and every message that is not reserved is one some
** part of the translator names (txl.h: "a text that no part of the
** translator issues reads reserved"). */
TEST_F(Txl, EveryIdTheCodeNamesIsAMessageOfItsSet) {
  const msgt_Sources &src = Sources();
  std::vector<std::string> faults = msgt_IdFaults(src, kTxlNumbers, kStatuses);
  EXPECT_TRUE(faults.empty()) << msgt_Lines(faults);
  std::set<MSG_ID> named;
  for (const msgt_Mention &m : src.named) {
    if (!kTxlNumbers.count(m.id.set)) continue;
    const MSG_ID id = MSGSET_ID(m.id.set, m.id.num);
    named.insert(id);
    if (msg_CheckId(0, id, nullptr, nullptr) == 0) {
      EXPECT_FALSE(IsReserved(id)) << m.where << ": " << m.text << " names the reserved " << msg_GetName(id);
    }
  }
  /* The scan finds the translator's posts at all (a scan that finds
  ** nothing would hold nothing). */
  EXPECT_GT(named.size(), 150u);
  for (const MSG_SET *s : kTxlSets)
    for (int n = 1; n <= s->count; n++) {
      const MSG_ID id = MSGSET_ID(s->set, n);
      if (!IsReserved(id)) {
        EXPECT_TRUE(named.count(id)) << msg_GetName(id) << " is not reserved, but no source names it: "
                                     << Template(id);
      }
    }
}

/* Every call that posts a translator message gives it as many arguments
** as its template reads, none of a plainly other kind. */
TEST_F(Txl, EveryCallGivesItsMessageTheArgumentsItsTemplateReads) {
  int checked = 0;
  std::vector<std::string> faults = msgt_CallFaults(Sources(), kTxlNumbers, &checked);
  EXPECT_TRUE(faults.empty()) << msgt_Lines(faults);
  EXPECT_GT(checked, 100);
}

TEST_F(Txl, OptionMessageTexts) {
  struct {
    MSG_ID id;
    const char *text;
  } cases[] = {
      {0x69004f, " Blockname parameter is invalid. \nBlockname parameter must be specified as 1, 2 or 3\n"},
      {0x690051, " Layer parameter is invalid. \nLayer parameter must be specified as BYVIEW, BYLINETYPE, BYCOLOR or BYOVERLAY\n"},
      {0x690057, " Textstyle parameter to long.  \nTextstyle name length can not be greater than 255\n"},
      {0x690059, " Bylayer parameter is invalid. \nBylayer parameter must be specified as YES, NO, NONE, TOMODEL or TOOVERLAY.\n"},
      {0x69007b, " Maximum number of layer mappings : %d, have been exceeded.\n"},
      {0x690026, " Invalid KAVRO  linetype name on output linetype map.\n"},
      {0x690090, " Translate Unused Blocks parameter is invalid. \nTranslate Unused Blocks must be specified as YES or NO.\n"},
      {0x6b0036, " WARNING:  A non-unique DXF BLOCK name may have been created.\nParameter option BLOCKNAME=\"2\" may not create unique DXF BLOCK names when\ntranslating overlays.  Use BLOCKNAME=\"3\" to create unique DXF BLOCK names.\n"},
      {0x6a0034, " There were %d arc or circle entities from the source file that were not\ntranslated.  These entities either had radius of 0.0, or the length\nof the radius was smaller than the tolerance value.\n"},
  };
  for (auto &c : cases) {
    EXPECT_EQ(Template(c.id), c.text) << std::hex << c.id;
  }
  /* The notice is one line. */
  std::string notice = Template(TXLC_NOTICE);
  EXPECT_EQ(notice.find('\n'), notice.size() - 1);
}

TEST_F(Txl, RegisteringTwiceLeavesOneRegistration) {
  msg_Layout = {MSG_ALIGN_RIGHT, 5, 3, 40};
  msg_SetLevelLimit(MSG_ERROR, 2);
  MSG_ID st = 5;
  txl_RegisterMessageSets(&st);
  txl_RegisterMessageSets(&st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(msg_Layout.alignment, MSG_ALIGN_LEFT);
  EXPECT_EQ(msg_Layout.left_margin, 0);
  EXPECT_EQ(msg_Layout.indent, 0);
  EXPECT_EQ(msg_Layout.width, 80);
  EXPECT_STREQ(msg_GetName(TXLO_ID(1)), "TXLO-MSGID1");
  /* No limit: many errors are all counted and queued. */
  for (int i = 0; i < 5; i++) msg_Issue(0, TXLC_BAD_FILL, MSG_ERROR);
  EXPECT_EQ(msg_LevelCount(MSG_ERROR), 5);
  EXPECT_EQ(msg_PendingCount(), 5);
}
