/*
** dof_msg_test.cpp -- the DOF message set: texts, names and the exception
** classes that failures raise.
*/
#include "dof_fixture.h"

namespace {

// Holds one pair per handler call, in call order. The list outlives a single test, so it is
// cleared before each use.
std::vector<std::pair<MSG_ID, MSG_ID>> raised;
void Record(MSG_ID cls, MSG_ID msg) { raised.push_back({cls, msg}); }

}  // namespace

TEST_F(DofTest, MessagesReadAsTheSystemPrintsThem) {
  struct Case {
    MSG_ID id;
    const char *name, *text;
  } cases[] = {
      {DOF_MALLOC_ERR, "DOF-MALLOC_ERR", "Error allocating memory.\n"},
      {DOF_REALLOC_ERR, "DOF-REALLOC_ERR", "Error reallocating memory.\n"},
      {DOF_OPEN_ERR, "DOF-OPEN_ERR", "Error opening file F.\n"},
      {DOF_READ_ERR, "DOF-READ_ERR", "Error reading from file F.\n"},
      {DOF_WRITE_ERR, "DOF-WRITE_ERR", "Error writing to file F.\n"},
      {DOF_CLOSE_ERR, "DOF-CLOSE_ERR", "Error closing file F.\n"},
      {DOF_SEEK_ERR, "DOF-SEEK_ERR", "Error seeking in file F.\n"},
      {DOF_BAD_SIZE, "DOF-BAD_SIZE", "Bad block size requested in file F.\n"},
      {DOF_BAD_OFFSET, "DOF-BAD_OFFSET", "Bad offset specified into file F.\n"},
      {DOF_BAD_SLOT, "DOF-BAD_SLOT", "Bad slot is passed in.\n"},
  };
  for (const Case &c : cases) {
    EXPECT_STREQ(msg_GetName(c.id), c.name);
    char *text = nullptr;
    // The text comes back in memory that the caller must free. "F" fills in the file name, and
    // messages without one ignore it.
    msg_Format(0, c.id, &text, "F");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.text);
    free(text);
  }
  int16_t set, num;
  // Number 11 lies outside the set, so the lookup must fail.
  EXPECT_EQ(msg_CheckId(0, MSGSET_ID(MSGSET_DOF, 11), &set, &num), MSG_INVALID);
}

TEST_F(DofTest, FileFailuresRaiseTheFileClassAtLevelError) {
  raised.clear();
  msg_SetHandler(EXC_FILEIO, Record);
  msg_SetHandler(MSG_ERROR, Record);
  DOF_FILE *f = nullptr;
  EXPECT_EQ(dof_Open(DOF_EXISTING, Path("none").c_str(), 0, 0, &f), DOF_OPEN_ERR);
  // A failed open reaches the class handler first and then the level handler, both with the same
  // message id.
  EXPECT_EQ(raised, (std::vector<std::pair<MSG_ID, MSG_ID>>{
                        {EXC_FILEIO, DOF_OPEN_ERR}, {MSG_ERROR, DOF_OPEN_ERR}}));
  raised.clear();
  ASSERT_EQ(dof_Open(DOF_FREESPACE, Path("f").c_str(), 0, 0, &f), 0);
  uint32_t off;
  EXPECT_EQ(dof_Alloc(f, 0, &off), DOF_BAD_SIZE);  /* no class of its own */
  // Both handlers are still set, so the single entry shows that a bad size reaches only the level
  // handler, and that the successful open before it raised nothing.
  EXPECT_EQ(raised, (std::vector<std::pair<MSG_ID, MSG_ID>>{
                        {MSG_ERROR, DOF_BAD_SIZE}}));
  ASSERT_EQ(dof_Close(0, f), 0);
}
