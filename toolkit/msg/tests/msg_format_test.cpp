// Templates, argument numbers, the placeholder formatters, ids and names,
// and the values this system chose where the texts were left open.
#include <cstring>
#include <ctime>

#include "msg_test_util.h"
#include "toolkit/msg/msg_log.h"
#include "toolkit/lst/lst.h"
#include "toolkit/msg/msg_int.h"

namespace {

// Turns templates and free texts into finished strings and compares them whole, so that a wrong
// character, width or argument shows as a mismatch. A text takes one of two ways: Fmt fills the
// template of a registered id, while Free hands a text and its arguments straight to the
// formatter. The fixture registers the test set after the base set-up, since the TST ids resolve
// only once their set is in the table. Several tests change state that the module shares, such as
// its start time, a set already registered or the name cache, so the order of the calls inside a
// test matters.
struct MsgFormat : MsgTest {
  void SetUp() override {
    MsgTest::SetUp();
    RegisterTestSet();
  }
};

// Passes the variadic arguments on as the address of a va_list, then copies the returned heap
// string and frees it. A null result becomes an empty string, so a failed format shows as a
// mismatch. Nothing converts the arguments on the way: a caller must pass just the type the
// directive reads, such as 1L << 40 for %ld or a long double for %Lg.
std::string Free(const char *text, ...) {
  va_list ap;
  va_start(ap, text);
  char *s = msg_FormatFree(text, &ap);
  va_end(ap);
  std::string r = s ? s : "";
  free(s);
  return r;
}

TEST_F(MsgFormat, TemplatesAndArgumentNumbers) {
  EXPECT_EQ(Fmt(0, TST(1), "s", 7), "Plain s and 7.\n");
  // The template names argument 2 first, so the second argument of the call is printed first.
  EXPECT_EQ(Fmt(0, TST(5), "a", "b"), "b then a\n");
  EXPECT_EQ(Fmt(0, TST(6)), "100% sure\n");
  // The marker at the front of the template is dropped even when its directives are left unfilled.
  EXPECT_EQ(Fmt(MSG_F_ASIS, TST(1), "unused"), "Plain %s and %d.\n");
  // Refused: printed as written, no argument taken.
  EXPECT_EQ(Fmt(0, TST(7), "a", "b", "c"), "%1$s %3$s\n");
  // Argument 1 is asked for both as a text and as a number, and a va_list can read an argument
  // with one type only.
  EXPECT_EQ(Fmt(0, TST(8), "a"), "%1$s %1$d\n");
  // A space template formatted as a placeholder one on request.
  EXPECT_EQ(Fmt(MSG_F_PLACEHOLDER, TST(1), "p", 3), "Plain p and 3.\n");
}

TEST_F(MsgFormat, FreeTextDirectives) {
  struct Case {
    std::string got, want;
  };
  // Some results traced: %05.1f rounds 3.14159 to 3.1 and pads it with zeros to five places,
  // 003.1; %*d takes 4 as the width and 7 as the value; %hd keeps the low 16 bits of 65537, which
  // is 1. An unknown placeholder is printed as written but still uses up one argument, so 12345 is
  // passed over and %s gets "next". An unclosed one uses up none, so "z" goes to the %s behind it.
  const Case cases[] = {
      {Free("%2$s-%1$s-%2$s", "a", "b"), "b-a-b"},
      {Free("%s %d %s", "x", 5, "y"), "x 5 y"},
      {Free("[%5d|%-4s|%05.1f|%x|%c]", 42, "ab", 3.14159, 255, 'q'),
       "[   42|ab  |003.1|ff|q]"},
      {Free("%*d|%.*f", 4, 7, 2, 1.0), "   7|1.00"},
      {Free("%ld %lu %hd", 1L << 40, 5UL, 65537), "1099511627776 5 1"},
      {Free("%Lg", (long double)2.5), "2.5"},
      {Free("50%% %y %"), "50% %y %"},
      {Free("%s", (const char *)nullptr), "(null)"},
      {Free("%<NOPE> then %s", 12345u, "next"), "%<NOPE> then next"},
      {Free("%<PTR unclosed %s", "z"), "%<PTR unclosed z"},
      {Free("%1$s %2$s", "a", "b"), "a b"},
      {Free("%1$s %3$s", "a", "b", "c"), "%1$s %3$s"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.got, c.want);
  int sink = 77;
  // In printf %n would store the count so far, here 2, through the pointer.
  EXPECT_EQ(Free("ab%ncd", &sink), "abcd");
  EXPECT_EQ(sink, 77);  // nothing written through %n
}

TEST_F(MsgFormat, LongStringArgumentIsNotCut) {
  // Both ways of formatting get the long text, since a buffer of fixed size in either would cut
  // it.
  std::string big(20000, 'k');
  EXPECT_EQ(Free("<%s>", big.c_str()), "<" + big + ">");
  EXPECT_EQ(Fmt(0, TST(1), big.c_str(), 1), "Plain " + big + " and 1.\n");
}

TEST_F(MsgFormat, PlaceholderFormatters) {
  // The pointer word holds its first number in the top 5 bits and its second in the low 27: 3 <<
  // 27 is 0x18000000 and 1234 is 0x4d2, together 0x180004d2.
  const uint32_t ptr = (3u << 27) | 1234u;
  MSG_DTFARG named = {"line", (12u << 16) | 5u};
  // The word holds two 16-bit halves, and a half of 16001 prints as '*'. A null name prints as
  // "unnamed".
  MSG_DTFARG anon = {nullptr, (16001u << 16) | 5u};
  // The halves are signed: 0xFFFF must come out as -1, not as 65535.
  MSG_DTFARG neg = {"x", 0xFFFF3E81u};  // -1 : 16001
  struct Case {
    std::string got, want;
  };
  // %<DTF> takes the address of a record, %<TF> the packed word itself. The %s after %<TF> proves
  // that just one argument was read.
  const Case cases[] = {
      {Fmt(0, TST(4), ptr, ptr), "Pointer 3:1234 whole 0x180004d2.\n"},
      {Free("%<DTF>", &named), "line(12:5)"},
      {Free("%<DTF>", &anon), "unnamed(*:5)"},
      {Free("%<DTF>", &neg), "x(-1:*)"},
      {Free("%<TF>", (16001u << 16) | 5u), "*:5"},
      {Free("%<TF> %s", 0x00020003u, "after"), "2:3 after"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.got, c.want);
}

// Digits become '9' and letters 'a', so that clock texts compare by shape.
std::string Shape(const std::string &s) {
  std::string r = s;
  // The casts are needed because isdigit and isalpha are undefined for a negative char.
  for (char &ch : r)
    ch = isdigit((unsigned char)ch) ? '9' : isalpha((unsigned char)ch) ? 'a' : ch;
  return r;
}

TEST_F(MsgFormat, ClockFormatters) {
  std::string date = Shape(Free("%<DATE>"));
  date[8] = date[8] == ' ' ? '9' : date[8];  // day of month may be " 5"
  EXPECT_EQ(date, "aaa aaa 99 99:99:99 9999");
  EXPECT_EQ(Shape(Free("%<TIME>")), "99:99:99");
  // Moving the start time back stands in for waiting. Only six characters are compared, which
  // leaves out the last digit of the seconds, as the clock may tick between the two calls.
  msg__S.start_wall = time(nullptr) - 3600;
  EXPECT_EQ(Free("%<ELAPSED>").substr(0, 6), "1:00:0");
  // 2 * 3600 + 61 seconds are 2:01:01, so the minutes carry over from the seconds.
  msg__S.start_wall = time(nullptr) - (2 * 3600 + 61);
  EXPECT_EQ(Free("%<ELAPSED>").substr(0, 6), "2:01:0");
  EXPECT_EQ(Shape(Free("%<CPUTIME>")), "9:99:99");
}

TEST_F(MsgFormat, MessageSummary) {
  EXPECT_EQ(Free("%<SUMMARY>"), "No messages were issued.\n");
  msg_Issue(0, TST(3), MSG_ERROR, "f");
  msg_Issue(0, TST(3), MSG_ERROR, "g");
  msg_Issue(0, TST(1), MSG_WARNING, "h", 1);
  // The lines do not follow the order of issue: message 3 came first but is listed after message
  // 1. Each line shows the unfilled template, as its count covers calls with different arguments.
  EXPECT_EQ(Free("%<SUMMARY>"),
            "     1 x Plain %s and %d.\n"
            "     2 x Cannot read '%s'.\n"
            "Messages: 0 information, 0 status, 1 warning, 2 error, 0 fatal.\n");
}

TEST_F(MsgFormat, FormatTemplateReplacesTheTemplate) {
  char *t = msg_GetTemplate(0, TST_SET, 5);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "+%2$s then %1$s\n");
  // A va_list needs a variadic function, and a static member of a local struct allows one inside
  // the test body.
  struct Args {
    static void Run(char **t, ...) {
      va_list ap;
      va_start(ap, t);
      // The call gets the address of the pointer and puts the finished text in place of the
      // template, so the caller must free the pointer as it stands afterwards, not a copy taken
      // before.
      msg_FormatTemplate(0, t, &ap);
      va_end(ap);
    }
  };
  Args::Run(&t, "x", "y");
  EXPECT_STREQ(t, "y then x\n");
  free(t);
  EXPECT_EQ(msg_GetTemplate(0, TST_SET, 11), nullptr);
  EXPECT_EQ(msg_GetTemplate(0, 300, 1), nullptr);
}

TEST_F(MsgFormat, IdsChecksAndNames) {
  struct Case {
    MSG_ID id;
    MSG_ID check;
    const char *name;
  };
  const Case cases[] = {
      {0, MSG_INVALID, "NOERR"},
      {0x10000, MSG_INVALID, "UNKNOWN"},
      {MPM_NOERR, 0, "MPM-_NOERR"},
      {MPM_WRITEERROR, 0, "MPM-WRITEERROR"},  // number equal to the count
      {MPM_WRITEERROR + 1, MSG_INVALID, "UNKNOWN"},
      {MSGSET_ID(200, 1), MSG_INVALID, "UNKNOWN"},  // empty slot
      {(MSG_ID)0xFFFF0001, MSG_INVALID, "UNKNOWN"},  // set -1
      {0x1FFFF, MSG_INVALID, "UNKNOWN"},  // a status code of MPM
      {KTV_CLEANUP_ERR, 0, "KTV-CLEANUP_ERR"},
  };
  for (const Case &c : cases) {
    // The start value of -99 shows that both parts are written even when the id is refused.
    int16_t s = -99, n = -99;
    EXPECT_EQ(msg_CheckId(0, c.id, &s, &n), c.check) << std::hex << c.id;
    EXPECT_EQ(s, MSG_SET_OF(c.id));
    EXPECT_EQ(n, MSG_NUM_OF(c.id));
    EXPECT_STREQ(msg_GetName(c.id), c.name);
  }
  // This compares addresses, not characters: a second lookup must return the very same string.
  EXPECT_EQ(msg_GetName(KTV_READ_ERROR), msg_GetName(KTV_READ_ERROR));
}

TEST_F(MsgFormat, InvalidIdPrintsAsInvalidMessage) {
  MemStream m;
  msg_IssuePrint(MSG_F_OPTIONS, MSGSET_ID(200, 3), MSG_ERROR, MSG_OPT_STREAM,
                 m.f, MSG_OPT_END);
  EXPECT_EQ(m.Take(), "*** Error (UNKNOWN) ***\n..... INVALID MESSAGE .....\n\n");
  // Id 0 has a name, NOERR, but no text, so it too prints as invalid. A plain print has no header
  // line.
  msg_Print(MSG_F_OPTIONS, 0, MSG_OPT_STREAM, m.f, MSG_OPT_END);
  EXPECT_EQ(m.Take(), "..... INVALID MESSAGE .....\n\n");
}

TEST_F(MsgFormat, RegisteringAgainReplacesButCachedNamesStay) {
  static const char *const texts[] = {" Second set text.\n"};
  static const MSG_NAME names[] = {{"OTHER", EXC_NONE, 0}};
  static const MSG_SET second = {TST_SET, 1, "TS2", texts, names};
  // This lookup puts the name into the cache, which the last check of the test depends on.
  EXPECT_STREQ(msg_GetName(TST(1)), "TST-PLAIN");
  ASSERT_EQ(msg_RegisterSet(&second), 0);
  EXPECT_EQ(Fmt(0, TST(1)), "Second set text.\n");
  // The new set holds one message, so number 2 is gone with the old set.
  EXPECT_EQ(msg_CheckId(0, TST(2), nullptr, nullptr), MSG_INVALID);
  EXPECT_STREQ(msg_GetName(TST(1)), "TST-PLAIN");
}

TEST_F(MsgFormat, SetNumbersOutsideTheTableAreRefused) {
  static const char *const texts[] = {" t\n"};
  static const MSG_NAME names[] = {{"T", EXC_NONE, 0}};
  for (int16_t bad : {(int16_t)-1, (int16_t)256, (int16_t)1000}) {
    // The set is sound apart from its number, so nothing else can cause the refusal.
    MSG_SET s = {bad, 1, "BAD", texts, names};
    EXPECT_EQ(msg_RegisterSet(&s), MSG_INVALID) << bad;
  }
  EXPECT_EQ(msg_RegisterSet(nullptr), MSG_INVALID);
}

TEST_F(MsgFormat, FullNameIsCutToItsField) {
  static const char *const texts[] = {" t\n"};
  static std::string longname(100, 'N');
  static const MSG_NAME names[] = {{longname.c_str(), EXC_NONE, 0}};
  static const MSG_SET s = {251, 1, "LNG", texts, names};
  ASSERT_EQ(msg_RegisterSet(&s), 0);
  // The four characters of "LNG-" count towards the limit, which leaves MSG_FULLNAME_MAX - 4 for
  // the name itself.
  std::string want = "LNG-" + std::string(MSG_FULLNAME_MAX - 4, 'N');
  EXPECT_EQ(msg_GetName(MSGSET_ID(251, 1)), want);
  // The set table outlives the shutdown, so the name can still be built, and it must be cut at the
  // same place.
  msg_Shutdown();
  EXPECT_EQ(msg_GetName(MSGSET_ID(251, 1)), want);  // without a cache
  msg_Init();
}

// The values chosen where the texts were left open, in one table.
TEST_F(MsgFormat, ChosenNamesAndTexts) {
  struct Case {
    MSG_ID id;
    const char *name;
    const char *text;
  };
  const Case cases[] = {
      {OLM_NOMEM, "OLM-NOMEM", "Memory could not be allocated for a list.\n"},
      {OLM_BADCREATE, "OLM-BADCREATE",
       "Invalid element size or growth count for a new list.\n"},
      {OLM_NULL, "OLM-NULLLIST", "Null list, or the list walk lost its place.\n"},
      {OLM_RANGE, "OLM-RANGE", "Position beyond the end of the list.\n"},
      {OTM_NOMEM, "OTM-NOMEM", "Memory could not be allocated for a tree.\n"},
      {OTM_BADSIZE, "OTM-BADSIZE", "Element size 0 for a new tree.\n"},
      {OTM_NULL, "OTM-NULLARG",
       "Null tree, key or compare function, or the tree walk lost its place.\n"},
      {OTM_NOTFOUND, "OTM-NOTFOUND", "No tree element matches the key.\n"},
      {LSK_INCOMPLETE, "LSK-INCOMPLETE", "Incomplete list stack description.\n"},
      {LSK_NOMEM, "LSK-NOMEM", "Memory could not be allocated for a list stack.\n"},
      {LSK_BADSIZE, "LSK-BADSIZE", "Element size 0 in a list stack description.\n"},
      {FMT_NOERROR, "FMT-NOERROR", "No messages were issued.\n"},
      {FMT_NOMODEL, "FMT-NOMODEL", "No current model.\n"},
      {FMT_ENTITYHEADER, "FMT-ENTITYHEADER", "Entities of the current model:\n"},
  };
  for (const Case &c : cases) {
    EXPECT_STREQ(msg_GetName(c.id), c.name);
    EXPECT_EQ(Fmt(0, c.id), c.text);
  }
  struct Classes {
    MSG_ID id;
    int32_t cls;
  };
  // Only the first element names its type; the type of the list is deduced from it.
  for (const Classes &c : {Classes{OLM_NOMEM, EXC_MEMORY}, {OTM_NOMEM, EXC_MEMORY},
                           {LSK_NOMEM, EXC_MEMORY}, {OLM_RANGE, EXC_NONE}}) {
    const MSG_NAME *e = nullptr;
    ASSERT_NE(msg__Template(c.id, &e), nullptr);
    EXPECT_EQ(e->exc_class, c.cls);
  }
  // The count is set to the right in a field of eight.
  EXPECT_EQ(Fmt(0, FMT_ENTITYCOUNT, 3, "line"), "       3 line\n");
  EXPECT_EQ(Fmt(0, FMT_ENTITYTOTAL, 3), "       3 in all\n");
  EXPECT_EQ(Fmt(0, FMT_MDA_ORIG, 2, 17, "arc"), "entity 2:17 arc");
  EXPECT_EQ(Fmt(0, FMT_TEST, "t"), "Test message t.\n");
}

// Reading from the shared va_list moves it on, so the next directive finds its own argument. The
// number must not be negative, because the cast to size_t would turn it into a huge length.
MSG_ID Stars(int32_t, MSG_CONV *c, va_list *args) {
  int n = va_arg(*args, int);
  return msg__AppendStr(&c->out, std::string((size_t)n, '*').c_str()), 0;
}

TEST_F(MsgFormat, RegisteredFormatterTakesItsArgument) {
  ASSERT_EQ(msg_RegisterFormatter("STARS", Stars), 0);
  EXPECT_EQ(Free("[%<STARS>] %s [%<STARS>]", 3, "mid", 2), "[***] mid [**]");
  // With numbered arguments the formatter is reached first but must be given the second argument,
  // 4.
  EXPECT_EQ(Free("%2$<STARS> %1$s", "one", 4), "**** one");
  EXPECT_EQ(msg_RegisterFormatter(std::string(40, 'L').c_str(), Stars), MSG_INVALID);
}

}  // namespace
