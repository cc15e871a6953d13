/*
** zvwin.h -- the small window-services layer under the translator's status
** window: window classes, top-level windows with child edit controls, the
** desktop rectangle and the edit-control messages the status window sends.
**
** The build has no window system, so nothing is drawn: every window is a
** record that keeps what a window system would show -- class, title,
** style, placement, size, parent, visibility and, for an edit control,
** its text, selection and flags.  The records answer the queries at the
** end of this header, which is how the status window is tested and how a
** caller could show the text some other way.
**
** Decisions taken here, once:
**  - Handles are small positive numbers, never reused in a process; 0 is
**    "no window".  A call on an unknown handle does nothing and answers 0.
**  - Destroying a window destroys its children first.
**  - The desktop is ZVWIN_DESKTOP_WIDTH by ZVWIN_DESKTOP_HEIGHT at (0, 0).
**  - Registering a class name twice keeps the first registration and
**    answers 0 the second time, as the platform does.
**  - EM_LIMITTEXT with 0 and EM_FMTLINES only set flags; the text is not
**    limited and soft line breaks are never inserted.
*/
#ifndef ZV_PLATFORM_WIN_ZVWIN_H
#define ZV_PLATFORM_WIN_ZVWIN_H

#include <cstdint>

typedef int32_t zvwin_Handle;

typedef struct zvwin_Rect {
  int32_t left, top, right, bottom;
} zvwin_Rect;

#define ZVWIN_DESKTOP_WIDTH  1280
#define ZVWIN_DESKTOP_HEIGHT 1024

/* Window styles the status window uses. */
#define ZVWIN_WS_CAPTION     0x00C00000u
#define ZVWIN_WS_SYSMENU     0x00080000u
#define ZVWIN_WS_CHILD       0x40000000u
#define ZVWIN_WS_VISIBLE     0x10000000u

/* Show commands. */
#define ZVWIN_SW_SHOWNA      8

/* Edit-control messages. */
#define ZVWIN_EM_SETSEL      0x00B1u
#define ZVWIN_EM_REPLACESEL  0x00C2u
#define ZVWIN_EM_LIMITTEXT   0x00C5u
#define ZVWIN_EM_FMTLINES    0x00C8u
#define ZVWIN_EM_SETREADONLY 0x00CFu

/* Registers a class (its name, background brush and module instance);
** answers a non-zero atom, or 0 when the name is taken or empty. */
int32_t zvwin_RegisterClass(const char *name, int32_t brush, int32_t instance);
/* The module instance of the program (a fixed non-zero value). */
int32_t zvwin_ModuleInstance(void);
/* Creates a window; a parent of 0 makes a top-level window.  Answers the
** handle, or 0 when the class is neither registered nor "edit" or the
** parent is unknown. */
zvwin_Handle zvwin_CreateWindow(const char *class_name, const char *title,
                                uint32_t style, int32_t x, int32_t y,
                                int32_t width, int32_t height,
                                zvwin_Handle parent, int32_t instance);
void zvwin_ShowWindow(zvwin_Handle w, int32_t command);
void zvwin_UpdateWindow(zvwin_Handle w);
void zvwin_DestroyWindow(zvwin_Handle w);
void zvwin_GetDesktopRect(zvwin_Rect *rect);
/* Length of the window's text in bytes. */
int32_t zvwin_GetTextLength(zvwin_Handle w);
/* Sends one of the edit-control messages above; others answer 0. */
intptr_t zvwin_SendMessage(zvwin_Handle w, uint32_t message, uintptr_t wparam,
                           intptr_t lparam);

/* ---- Queries ------------------------------------------------------------ */
typedef struct zvwin_Info {
  const char *class_name;
  const char *title;
  const char *text;        /* an edit control's text */
  uint32_t style;
  int32_t x, y, width, height;
  zvwin_Handle parent;
  int32_t visible;         /* shown */
  int32_t updates;         /* zvwin_UpdateWindow calls */
  int32_t readonly;        /* EM_SETREADONLY */
  int32_t fmtlines;        /* EM_FMTLINES */
  int32_t limit;           /* EM_LIMITTEXT */
} zvwin_Info;

/* 1 and *info filled (pointers valid until the window changes or goes),
** or 0 for an unknown handle. */
int zvwin_GetInfo(zvwin_Handle w, zvwin_Info *info);
/* Number of live windows. */
int32_t zvwin_WindowCount(void);
/* Number of CreateWindow calls that made a window, ever. */
int32_t zvwin_CreatedCount(void);

#endif
