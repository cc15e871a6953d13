/*
** txl_status.cpp -- the status window: a top-level window holding one
** read-only edit control that grows as text is appended.  The driver only
** sets its title, placement and size; the windows are made when text is
** first sent, which nothing in zvdwg does today.
*/
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/win/zvwin.h"
#include "translator/run/txl_run.h"

// Appends text to a lazily made status window whose handles and settings live in one static
// record. txl_SetStatusWindow stores settings, which take effect when the main window is next
// created and do not touch one already open. The printf-style calls format into a fixed buffer and
// pass it to txl_StatusWindow, which creates the windows if there is no edit control and then
// appends. Mode 0 destroys the window and clears both handles, but keeps the settings, so the next
// text builds a new window with them.
#define STATUS_NOPOS   (-9999)
#define STATUS_MINSIZE 50
#define STATUS_BRUSH   6              /* the system window colour */
#define STATUS_STYLE   0x00C80000u    /* caption and system menu */
#define STATUS_EDIT    0x50A00044u    /* child, visible, border, v-scroll, multi-line, auto v-scroll */

// A zero handle means "not created". title is a heap copy owned here, and null selects the
// built-in title.
static struct {
  char *title;
  int32_t x = STATUS_NOPOS, y = STATUS_NOPOS;
  int32_t width = 0, height = 0;
  zvwin_Handle main = 0, edit = 0;
  int32_t registered = 0;
} txl__SW;

int32_t txl_StatusMainWindow(void) { return txl__SW.main; }
int32_t txl_StatusEditControl(void) { return txl__SW.edit; }

static void txl__CreateStatusWindow(void)
{
  if (!txl__SW.main) {
    if (!txl__SW.registered) {
      zvwin_RegisterClass(TXL_STATUS_CLASS, STATUS_BRUSH, zvwin_ModuleInstance());
      txl__SW.registered = 1;
    }
    // The raised size is written back to the stored settings. An unset size of 0 becomes 50.
    if (txl__SW.width < STATUS_MINSIZE) txl__SW.width = STATUS_MINSIZE;
    if (txl__SW.height < STATUS_MINSIZE) txl__SW.height = STATUS_MINSIZE;
    int32_t x = txl__SW.x, y = txl__SW.y;
    // Centring needs both coordinates unset; one alone is taken literally. A 1920 wide desktop and
    // a 400 wide window give x = 760.
    if (x == STATUS_NOPOS && y == STATUS_NOPOS) {
      zvwin_Rect d;
      zvwin_GetDesktopRect(&d);
      x = (abs(d.right - d.left) - txl__SW.width) / 2;
      y = (abs(d.bottom - d.top) - txl__SW.height) / 2;
    }
    txl__SW.main = zvwin_CreateWindow(TXL_STATUS_CLASS,
                                      txl__SW.title ? txl__SW.title : TXL_STATUS_TITLE,
                                      STATUS_STYLE, x, y, txl__SW.width, txl__SW.height,
                                      0, zvwin_ModuleInstance());
    zvwin_ShowWindow(txl__SW.main, ZVWIN_SW_SHOWNA);
    zvwin_UpdateWindow(txl__SW.main);
  }
  txl__SW.edit = zvwin_CreateWindow("edit", nullptr, STATUS_EDIT, 0, 0, txl__SW.width,
                                    txl__SW.height - 20, txl__SW.main, zvwin_ModuleInstance());
  zvwin_SendMessage(txl__SW.edit, ZVWIN_EM_FMTLINES, 1, 0);
  zvwin_SendMessage(txl__SW.edit, ZVWIN_EM_LIMITTEXT, 0, 0);
  // Read-only blocks typing, while EM_REPLACESEL still works, so appending goes on.
  zvwin_SendMessage(txl__SW.edit, ZVWIN_EM_SETREADONLY, 1, 0);
}

// Writes a terminator at buf[n], so the buffer needs one byte beyond the text. The empty selection
// at the end turns the replace into an insertion.
static void txl__AppendChunk(char *buf, size_t n)
{
  buf[n] = 0;
  intptr_t end = zvwin_GetTextLength(txl__SW.edit);
  zvwin_SendMessage(txl__SW.edit, ZVWIN_EM_SETSEL, (uintptr_t)end, end);
  zvwin_SendMessage(txl__SW.edit, ZVWIN_EM_REPLACESEL, 0, (intptr_t)buf);
}

/* Line feeds become CR LF; the text goes in by pieces of about 8 KB. */
static void txl__AppendText(const char *text)
{
  // A line feed adds two bytes, so n can reach TXL_STATUS_BUFFER + 1 before the flush, and the
  // terminator goes at that index.
  char buf[TXL_STATUS_BUFFER + 4];
  size_t n = 0;
  for (const char *p = text; *p; p++) {
    if (*p == '\n') buf[n++] = '\r';
    buf[n++] = *p;
    if (n >= TXL_STATUS_BUFFER) {
      txl__AppendChunk(buf, n);
      n = 0;
    }
  }
  if (n) txl__AppendChunk(buf, n);
}

int32_t txl_StatusWindow(int32_t mode, const char *text)
{
  if (mode == 0) {
    if (txl__SW.main) zvwin_DestroyWindow(txl__SW.main);
    // Destroying a parent window destroys its children too, so the edit handle is just cleared.
    txl__SW.main = txl__SW.edit = 0;
    return 0;
  }
  if (!txl__SW.edit) txl__CreateStatusWindow();
  if (text) txl__AppendText(text);
  return 0;
}

int32_t txl_ResetStatusWindow(void)
{
  return txl_StatusWindow(0, nullptr);
}

int32_t txl_SetStatusWindow(const char *title, int32_t x, int32_t y,
                            int32_t use_default_position, int32_t width, int32_t height)
{
  if (use_default_position) {
    txl__SW.x = txl__SW.y = STATUS_NOPOS;
  } else {
    txl__SW.x = x;
    txl__SW.y = y;
  }
  txl__SW.width = width;
  txl__SW.height = height;
  if (title) {
    char *copy = strdup(title);
    if (copy) {   /* no copy: the old title stays */
      free(txl__SW.title);
      txl__SW.title = copy;
    }
  }
  return 0;
}

int32_t txl_StatusPrintf(const char *format, ...)
{
  char buf[TXL_STATUS_BUFFER];
  va_list ap;
  va_start(ap, format);
  // Longer text is cut to TXL_STATUS_BUFFER - 1 characters.
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return txl_StatusWindow(1, buf);
}

int32_t txl_StatusFprintf(FILE *stream, const char *format, ...)
{
  char buf[TXL_STATUS_BUFFER];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (stream == stdout || stream == stderr) return txl_StatusWindow(1, buf);
  // Passing the text through "%s" keeps percent signs in it from being read as formats again.
  fprintf(stream, "%s", buf);
  return 0;
}
