/*
** txl_changes.cpp -- what a drawing loses or changes on its way between
** the model store and a file (a fill, an attribute, a colour), counted by
** kind while the drawing is translated and reported once per kind, with
** its count, when the drawing is done.
*/
#include "translator/txl.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <new>
#include <string>

/* Kind text -> count; ordered, so the report reads the same every run. */
static std::map<std::string, int32_t> txl__Changes;

/* Colours that change, per kind text: colour -> the colour it is written
** as, the one it comes back as, and how many took that way. */
struct txl__Colour {
  int32_t via = 0, back = 0, count = 0;
};
static std::map<std::string, std::map<int32_t, txl__Colour>> txl__Colours;

void txl_CountChange(const char *what)
{
  try {
    txl__Changes[what]++;
  } catch (const std::bad_alloc &) {
    /* Only the report grows shorter: the translation goes on. */
  }
}

void txl_CountChangeOf(const char *format, ...)
{
  char what[256];
  va_list args;
  va_start(args, format);
  vsnprintf(what, sizeof what, format, args);
  va_end(args);
  txl_CountChange(what);
}

void txl_CountColourChange(const char *what, int32_t colour, int32_t via, int32_t back)
{
  try {
    txl__Colour &c = txl__Colours[what][colour];
    c.via = via;
    c.back = back;
    c.count++;
  } catch (const std::bad_alloc &) {
    /* Only the report grows shorter: the translation goes on. */
  }
}

/* One kind of colour change as one text: the kind (which names the
** columns), then each colour with its count, the colour it is written as
** and the one it comes back as. */
static std::string txl__ColourText(const std::string &what, const std::map<int32_t, txl__Colour> &colours)
{
  std::string text = what + ":";
  const char *sep = " ";
  for (const auto &[colour, c] : colours) {
    char one[64];
    snprintf(one, sizeof one, "%s%d: %d, %d, %d", sep, (int)colour, (int)c.count, (int)c.via,
             (int)c.back);
    text += one;
    sep = "; ";
  }
  return text;
}

void txl_ReportChanges(MSG_ID id, int32_t flags)
{
  try {
    for (const auto &[what, colours] : txl__Colours) {
      int32_t count = 0;
      for (const auto &entry : colours) count += entry.second.count;
      txl__Changes[txl__ColourText(what, colours)] += count;
    }
  } catch (const std::bad_alloc &) {
    /* Only the report grows shorter. */
  }
  txl__Colours.clear();
  for (const auto &[what, count] : txl__Changes)
    msg_IssuePrint(flags, id, MSG_WARNING, (int)count, what.c_str());
  txl__Changes.clear();
}

void txl_ForgetChanges(void)
{
  txl__Changes.clear();
  txl__Colours.clear();
}
