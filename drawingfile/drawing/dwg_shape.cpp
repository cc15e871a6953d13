/*
** dwg_shape.cpp -- shape names from compiled shape files: the name of a
** (style, shape number) pair and the pair of a name, with a small cache
** of recent answers per drawing.  Shape files are untrusted: the count,
** the index and every definition are checked against the file's size.
*/
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "drawingfile/drawing/dwg_drawing_int.h"

#define DWG__SHAPE_HEAD 28
#define DWG__SHAPE_NAME 32
#define DWG__SHAPE_PEEK 512

/* An open shape file: its bytes are read on demand, bounded by its size. */
typedef struct dwg__ShapeFile {
  FILE *f;
  long size;
  uint16_t count;
  long data;                        /* where the first definition starts */
} dwg__ShapeFile;

/* Reads n bytes at offset: 1, or 0 when they are not all in the file. */
static int dwg__ReadAt(dwg__ShapeFile *sf, long offset, void *out, size_t n)
{
  if (offset < 0 || offset > sf->size || (long)n > sf->size - offset) return 0;
  return fseek(sf->f, offset, SEEK_SET) == 0 && fread(out, 1, n, sf->f) == n;
}

/* The shape file of a STYLE record's font file: opened, its count read
** and its index checked to lie in the file; 1, or 0 (nothing left open). */
static int dwg__OpenShapeFile(const dwg_StyleRecord *style, dwg__ShapeFile *sf)
{
  char name[sizeof style->font + 8];
  dwg__CopyText(name, sizeof style->font, style->font, sizeof style->font);
  size_t len = strlen(name);
  if (len == 0) return 0;
  bool has_ext = strstr(name, dwg__Names.shape_ext[0]) || strstr(name, dwg__Names.shape_ext[1]) ||
                 (len >= 4 && name[len - 4] == '.');
  if (!has_ext) strcat(name, dwg__Names.shape_ext[0]);
  char path[DWG_FIND_PATH_SIZE];
  dwg__CopyText(path, sizeof path, name, sizeof name);
  if (dwg_State && dwg_State->find_file) {
    char query[sizeof name];
    memcpy(query, name, sizeof name);
    dwg_State->find_file(query, path);
    path[sizeof path - 1] = '\0';
  }
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  sf->f = fopen(path, "rb");
  if (!sf->f) return 0;
  sf->size = (long)st.st_size;
  uint8_t count[2];
  if (dwg__ReadAt(sf, DWG__SHAPE_HEAD, count, 2)) {
    sf->count = (uint16_t)(count[0] | count[1] << 8);
    sf->data = DWG__SHAPE_HEAD + 2 + 4L * sf->count;
    if (sf->count > 0 && sf->data <= sf->size) return 1;
  }
  fclose(sf->f);
  return 0;
}

/* Entry i of the index: number and definition length. */
static int dwg__IndexEntry(dwg__ShapeFile *sf, uint16_t i, uint16_t *number, uint16_t *length)
{
  uint8_t e[4];
  if (!dwg__ReadAt(sf, DWG__SHAPE_HEAD + 2 + 4L * i, e, 4)) return 0;
  *number = (uint16_t)(e[0] | e[1] << 8);
  *length = (uint16_t)(e[2] | e[3] << 8);
  return 1;
}

/* ---- The cache ------------------------------------------------------------- */

static void dwg__CacheAdd(dwg_DrawingContext *ctx, const dwg_Handle *style, uint16_t number,
                          const char *name)
{
  int16_t at = ctx->shape_count < DWG_SHAPE_CACHE ? ctx->shape_count++ : ctx->shape_oldest;
  if (ctx->shape_count == DWG_SHAPE_CACHE && at == ctx->shape_oldest)
    ctx->shape_oldest = (int16_t)((ctx->shape_oldest + 1) % DWG_SHAPE_CACHE);
  dwg_ShapeCacheEntry *e = &ctx->shapes[at];
  e->style = *style;
  e->number = number;
  memset(e->name, 0, sizeof e->name);
  memcpy(e->name, name, strnlen(name, sizeof e->name));
}

static void dwg__CacheName(const dwg_ShapeCacheEntry *e, char *out)
{
  memcpy(out, e->name, sizeof e->name);
  out[sizeof e->name] = '\0';
}

/* ---- Lookups ----------------------------------------------------------------- */

int16_t dwg_ShapeName(dwg_Slot slot, const dwg_Handle *style, uint8_t number, char *out)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return 0;
  for (int16_t i = 0; i < ctx->shape_count; i++) {
    const dwg_ShapeCacheEntry *e = &ctx->shapes[i];
    if (e->number == number && dwg_HandleCompare(&e->style, style) == 0) {
      dwg__CacheName(e, out);
      return 1;
    }
  }
  dwg_ListNode *node = dwg__FindNode(slot, &dwg__Tables[DWG_LIST_STYLE], style);
  dwg__ShapeFile sf;
  if (!node || !dwg__OpenShapeFile((const dwg_StyleRecord *)DWG__RECORD(node), &sf)) return 0;
  long at = sf.data;
  int16_t found = 0;
  for (uint16_t i = 0; i < sf.count; i++) {
    uint16_t n, length;
    if (!dwg__IndexEntry(&sf, i, &n, &length)) break;
    if (n == number) {
      char name[DWG__SHAPE_NAME + 1];
      memset(name, 0, sizeof name);
      long room = sf.size - at < DWG__SHAPE_NAME ? sf.size - at : DWG__SHAPE_NAME;
      if (room > 0 && length > 0 && dwg__ReadAt(&sf, at, name, (size_t)room)) {
        if (room > length) memset(name + length, 0, (size_t)(room - length));
        memcpy(out, name, sizeof name);
        dwg__CacheAdd(ctx, style, number, name);
        found = 1;
      }
      break;
    }
    at += length;
    if (at > sf.size) break;
  }
  fclose(sf.f);
  return found;
}

int16_t dwg_ShapeByName(dwg_Slot slot, const char *name, dwg_Handle *style, uint8_t *number)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  *style = dwg_Handle{};
  *number = 0;
  if (!ctx || !name) return 0;
  for (int16_t i = 0; i < ctx->shape_count; i++) {
    char cached[DWG_SHAPE_NAME_SIZE];
    dwg__CacheName(&ctx->shapes[i], cached);
    if (strcmp(cached, name) == 0) {
      *style = ctx->shapes[i].style;
      *number = (uint8_t)ctx->shapes[i].number;
      return 1;
    }
  }
  for (dwg_ListNode *node = dwg_ListFirst(dwg__List(slot, DWG_LIST_STYLE)); node; node = node->next) {
    const auto *record = (const dwg_StyleRecord *)DWG__RECORD(node);
    dwg__ShapeFile sf;
    if (!(record->flags & 1) || !dwg__OpenShapeFile(record, &sf)) continue;
    long at = sf.data;
    for (uint16_t i = 0; i < sf.count && at < sf.size; i++) {
      uint16_t n, length;
      if (!dwg__IndexEntry(&sf, i, &n, &length)) break;
      /* The definition's name: at most its first 512 bytes, within the
      ** definition and the file, up to its NUL. */
      char def[DWG__SHAPE_PEEK + 1];
      long room = length < DWG__SHAPE_PEEK ? length : DWG__SHAPE_PEEK;
      if (room > sf.size - at) room = sf.size - at;
      if (room > 0 && dwg__ReadAt(&sf, at, def, (size_t)room)) {
        def[room] = '\0';
        /* Shape numbers are a byte in the SHAPE entity: a larger number
        ** names no shape an entity can hold. */
        if (n <= 255 && strcmp(def, name) == 0) {
          *style = record->handle;
          *number = (uint8_t)n;
          dwg__CacheAdd(ctx, style, n, name);
          fclose(sf.f);
          return 1;
        }
      }
      at += length;
    }
    fclose(sf.f);
  }
  return 0;
}
