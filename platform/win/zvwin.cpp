/*
** zvwin.cpp -- window records standing in for the platform's windows.
*/
#include "platform/win/zvwin.h"

#include <map>
#include <string>
#include <vector>

namespace {

// Keeps each window as a record in one process-wide registry keyed by handle: creation adds a
// record, show calls and messages change it, and the queries read it back. A handle is looked up
// again on every call that takes one, so a destroyed or zero handle finds no record and the call
// does nothing. A class has to be registered before a window of it is created, except "edit".
struct Window {
  std::string class_name, title, text;
  uint32_t style = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  zvwin_Handle parent = 0;
  int32_t visible = 0, updates = 0, readonly = 0, fmtlines = 0, limit = 0;
  // Byte offsets with sel_start <= sel_end <= text.size(); EM_REPLACESEL relies on this, since
  // std::string::replace throws when the start is past the end.
  size_t sel_start = 0, sel_end = 0;
};

struct Registry {
  std::map<std::string, int32_t> classes;
  std::map<zvwin_Handle, Window> windows;
  // Only ever counts up from 1, which keeps 0 free for "no window" and handles unique after a
  // destroy.
  zvwin_Handle next = 1;
  int32_t created = 0;
};

Registry &reg() {
  static Registry r;
  return r;
}

// The pointer goes into a std::map node, so it survives the creation of other windows but not the
// erasure of its own.
Window *find(zvwin_Handle w) {
  auto it = reg().windows.find(w);
  return it == reg().windows.end() ? nullptr : &it->second;
}

}  // namespace

int32_t zvwin_ModuleInstance(void) { return 0x400000; }

int32_t zvwin_RegisterClass(const char *name, int32_t brush, int32_t instance) {
  (void)brush;
  (void)instance;
  if (!name || !*name) return 0;
  auto &classes = reg().classes;
  if (classes.count(name)) return 0;
  // Classes are never removed, so the size gives a fresh atom each time: 0xC000, then 0xC001.
  int32_t atom = 0xC000 + (int32_t)classes.size();
  classes[name] = atom;
  return atom;
}

zvwin_Handle zvwin_CreateWindow(const char *class_name, const char *title,
                                uint32_t style, int32_t x, int32_t y,
                                int32_t width, int32_t height,
                                zvwin_Handle parent, int32_t instance) {
  (void)instance;
  if (!class_name) return 0;
  std::string cls = class_name;
  if (cls != "edit" && !reg().classes.count(cls)) return 0;
  if (parent && !find(parent)) return 0;
  Window w;
  w.class_name = cls;
  w.title = title ? title : "";
  w.style = style;
  w.x = x;
  w.y = y;
  w.width = width;
  w.height = height;
  w.parent = parent;
  w.visible = (style & ZVWIN_WS_VISIBLE) ? 1 : 0;
  zvwin_Handle h = reg().next++;
  reg().windows[h] = w;
  reg().created++;
  return h;
}

void zvwin_ShowWindow(zvwin_Handle w, int32_t command) {
  if (Window *p = find(w)) p->visible = command != 0;
}

void zvwin_UpdateWindow(zvwin_Handle w) {
  if (Window *p = find(w)) p->updates++;
}

void zvwin_DestroyWindow(zvwin_Handle w) {
  if (!find(w)) return;
  // Children are gathered first because the recursive calls erase from the map, which could
  // invalidate the iterator of a loop still walking it.
  std::vector<zvwin_Handle> children;
  for (auto &kv : reg().windows)
    if (kv.second.parent == w) children.push_back(kv.first);
  for (zvwin_Handle c : children) zvwin_DestroyWindow(c);
  reg().windows.erase(w);
}

void zvwin_GetDesktopRect(zvwin_Rect *rect) {
  if (!rect) return;
  *rect = {0, 0, ZVWIN_DESKTOP_WIDTH, ZVWIN_DESKTOP_HEIGHT};
}

int32_t zvwin_GetTextLength(zvwin_Handle w) {
  Window *p = find(w);
  return p ? (int32_t)p->text.size() : 0;
}

intptr_t zvwin_SendMessage(zvwin_Handle w, uint32_t message, uintptr_t wparam,
                           intptr_t lparam) {
  Window *p = find(w);
  if (!p) return 0;
  switch (message) {
  case ZVWIN_EM_SETSEL: {
    /* Positions beyond the text select up to its end. */
    size_t n = p->text.size();
    // A negative lparam turns into a huge size_t and clamps to the end: 0 and -1 on five bytes
    // select 0 to 5.
    size_t a = wparam, b = (size_t)lparam;
    p->sel_start = a < n ? a : n;
    p->sel_end = b < n ? b : n;
    if (p->sel_end < p->sel_start) std::swap(p->sel_start, p->sel_end);
    return 0;
  }
  case ZVWIN_EM_REPLACESEL: {
    const char *s = (const char *)lparam;
    std::string add = s ? s : "";
    p->text.replace(p->sel_start, p->sel_end - p->sel_start, add);
    // Leaves an empty selection just after the new text, so successive replacements append: "X"
    // put at 1 in "abc" moves both ends to 2.
    p->sel_start = p->sel_end = p->sel_start + add.size();
    return 0;
  }
  case ZVWIN_EM_LIMITTEXT:
    p->limit = (int32_t)wparam;
    return 0;
  case ZVWIN_EM_FMTLINES:
    p->fmtlines = wparam != 0;
    return wparam != 0;
  case ZVWIN_EM_SETREADONLY:
    p->readonly = wparam != 0;
    return 1;
  default:
    return 0;
  }
}

int zvwin_GetInfo(zvwin_Handle w, zvwin_Info *info) {
  Window *p = find(w);
  if (!p || !info) return 0;
  info->class_name = p->class_name.c_str();
  info->title = p->title.c_str();
  info->text = p->text.c_str();
  info->style = p->style;
  info->x = p->x;
  info->y = p->y;
  info->width = p->width;
  info->height = p->height;
  info->parent = p->parent;
  info->visible = p->visible;
  info->updates = p->updates;
  info->readonly = p->readonly;
  info->fmtlines = p->fmtlines;
  info->limit = p->limit;
  return 1;
}

int32_t zvwin_WindowCount(void) { return (int32_t)reg().windows.size(); }

int32_t zvwin_CreatedCount(void) { return reg().created; }
