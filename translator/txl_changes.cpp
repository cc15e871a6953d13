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

void txl_ReportChanges(MSG_ID id, int32_t flags)
{
  for (const auto &[what, count] : txl__Changes)
    msg_IssuePrint(flags, id, MSG_WARNING, (int)count, what.c_str());
  txl__Changes.clear();
}

void txl_ForgetChanges(void)
{
  txl__Changes.clear();
}
