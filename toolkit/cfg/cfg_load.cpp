/*
** cfg_load.cpp -- reading a configuration file into memory and parsing
** the first and the second text.
*/
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "toolkit/cfg/cfg_int.h"

MSG_ID cfg__LoadFile(const char *name, char **text, size_t *len) {
  *text = nullptr;
  *len = 0;
  if (!name || !*name)
    return cfg_Error(0, CFG_INVALID_NAME);
  FILE *f = fopen(name, "r");
  if (!f)
    return cfg_Error(0, CFG_OPEN_ERROR, name);
  char probe[CFG_EOL_PROBE];
  size_t n = fread(probe, 1, sizeof probe, f);
  if (ferror(f)) {
    fclose(f);
    return cfg_Error(0, CFG_READ_ERROR, name);
  }
  cfg__DetectEol(probe, n);
  rewind(f);
  char *buf = nullptr;
  size_t size = 0, used = 0;
  MSG_ID st = 0;
  for (;;) {
    if (size - used < CFG_BUFSTEP) {
      char *grown = (char *)realloc(buf, size + CFG_BUFSTEP + 1);
      if (!grown) {
        st = cfg_Error(0, CFG_MALLOC_ERROR);
        break;
      }
      buf = grown;
      size += CFG_BUFSTEP;
    }
    size_t got = fread(buf + used, 1, CFG_BUFSTEP, f);
    used += got;
    if (got < CFG_BUFSTEP) {
      if (ferror(f))
        st = cfg_Error(0, CFG_READ_ERROR, name);
      break;
    }
  }
  if (fclose(f))
    cfg_Error(0, CFG_CLOSE_ERROR, name);
  if (st) {
    free(buf);
    return st;
  }
  buf[used] = 0;
  *text = buf;
  *len = used;
  return 0;
}

MSG_ID cfg__ParseTexts(const char *text, size_t len, const char *file, const char *second) {
  cfg__S.file = file;
  MSG_ID st = 0;
  try {
    cfg__ResetParse();
  } catch (const std::bad_alloc &) {
    return cfg_Error(0, CFG_MALLOC_ERROR);
  }
  cfg__StartText(text, text + len, 1);
  if (cfg__Parse())
    st = cfg_Error(0, CFG_PARSE_ERROR);
  if (!st && second) {
    cfg__S.file = nullptr;
    cfg__StartText(second, second + strlen(second), 2);
    if (cfg__Parse())
      st = cfg_Error(0, CFG_PARSE_ERROR);
  }
  return st;
}
