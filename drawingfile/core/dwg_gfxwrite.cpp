/*
** dwg_gfxwrite.cpp -- graphics records into a memory stream: the drawing
** primitives an opaque entity carries, each record its length, its type
** and its values, a multiple of 4 bytes long.
**
** The length is computed, and every count and array checked, before the
** first byte is written, so a record is refused whole; every write after
** that is checked too.
*/
#include <climits>
#include <cstring>

#include "drawingfile/core/dwg_int.h"

// Turns one dwg_GraphicsPrimitive into bytes, with dwg_WriteGraphicsPrimitive choosing the layout
// by record type. Mesh and shell go to dwg__GfxWriteSurface, which derives edge, face and vertex
// counts, sizes three attribute parts with dwg__GfxPartSize and emits them with dwg__GfxWritePart.
// Those two must read the flags alike, or the length at the front of the record no longer matches
// what follows. Other types use constant sizes, plus point lists or padded text where they have
// them. A failed stream write comes back as 0, and nothing here takes back the bytes already
// written.
static int16_t dwg__GfxStream(dwg_Stream *s)
{
  if (s) return 1;
  dwg_ErrorCode = DWG_ERR_NO_WRITE_STREAM;
  return 0;
}

int16_t dwg__GfxWriteZero8(dwg_Stream *s)
{
  static const uint8_t zero[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  return dwg__GfxStream(s) && dwg_StreamWrite(s, zero, 8);
}

int16_t dwg__GfxWritePoint(dwg_Stream *s, const double point[3])
{
  return dwg__GfxStream(s) && dwg_StreamWritePoint(s, point);
}

/* The bytes a text takes: its characters and NUL, padded to 4. */
static int64_t dwg__GfxTextSize(const char *text)
{
  // A null text counts as an empty one and still takes 4 bytes. "abc" takes 4 and "abcd" takes 8,
  // since the NUL needs room too.
  int64_t n = (int64_t)(text ? strlen(text) : 0) + 1;
  return (n + 3) / 4 * 4;
}

int16_t dwg__GfxWriteText(dwg_Stream *s, const char *text)
{
  if (!dwg__GfxStream(s)) return 0;
  if (!text) text = "";
  size_t n = strlen(text), padded = (size_t)dwg__GfxTextSize(text);
  // The stream takes its byte count as int16_t, so long text goes out in pieces of at most 16384
  // bytes.
  for (size_t at = 0; at < n; at += 16384) {
    size_t piece = n - at < 16384 ? n - at : 16384;
    if (!dwg_StreamWrite(s, text + at, (int16_t)piece)) return 0;
  }
  static const uint8_t zero[4] = {0, 0, 0, 0};
  // The padding is 1 to 4 zero bytes and its first byte is the NUL, so there is always something
  // to write here.
  return dwg_StreamWrite(s, zero, (int16_t)(padded - n));
}

int16_t dwg__GfxWriteShorts(dwg_Stream *s, uint32_t count, const int16_t *values)
{
  if (!dwg__GfxStream(s)) return 0;
  for (uint32_t i = 0; i < count; i++)
    if (!dwg_StreamWriteShort(s, values[i])) return 0;
  // An odd count gets one more zero short to keep the record on a 4-byte boundary;
  // dwg__GfxPartSize rounds up the same way.
  return count % 2 ? dwg_StreamWriteShort(s, 0) : 1;
}

int16_t dwg__GfxWriteLongs(dwg_Stream *s, uint32_t count, const int32_t *values)
{
  if (!dwg__GfxStream(s)) return 0;
  for (uint32_t i = 0; i < count; i++)
    if (!dwg_StreamWriteLong(s, values[i])) return 0;
  return 1;
}

int16_t dwg__GfxWritePoints(dwg_Stream *s, uint32_t count, const double (*points)[3])
{
  if (!dwg__GfxStream(s)) return 0;
  for (uint32_t i = 0; i < count; i++)
    if (!dwg_StreamWritePoint(s, points[i])) return 0;
  return 1;
}

// Walks a face list made of runs, each a count followed by that many indices. A negative count
// adds its edges but opens no new face: 4,0,1,2,3,-3,4,5,6 gives 1 face and 7 edges. On a 0 return
// the two totals are only partial.
int16_t dwg__ShellCounts(const int32_t *list, int32_t size, int64_t *faces, int64_t *edges)
{
  *faces = *edges = 0;
  for (int64_t at = 0; at < size;) {
    int64_t n = list[at];
    // Negated in 64 bits, because the lowest int32_t has no positive counterpart in 32.
    int64_t indices = n < 0 ? -n : n;
    // A run must end within the list; this also keeps dwg__GfxWriteSurface from accepting a list
    // whose last run is cut short.
    if (indices > size - at - 1) return 0;
    *edges += indices;
    if (n >= 0) (*faces)++;
    at += 1 + indices;
  }
  return 1;
}

/* ---- Edge, face and vertex data ------------------------------------------- */

enum { DWG__GFX_EDGES, DWG__GFX_FACES, DWG__GFX_VERTICES };

/* The bytes of one part's data for n elements (its flags word included),
** or -1 when an array its flags call for is missing. */
static int64_t dwg__GfxPartSize(const dwg_GfxAttributes *a, int part, int64_t n)
{
  int64_t size = 4;
  uint32_t f = a->flags;
  // With the low 16 bits clear, the part is the flags word alone; dwg__GfxWritePart stops on the
  // same test.
  if ((f & 0xFFFF) == 0) return size;
  // Five elements take 12 bytes as shorts (one of padding), 20 as longs and 120 as points.
  int64_t shorts = (n + 1) / 2 * 4, longs = 4 * n, points = 24 * n;
  int missing = 0;
  if (part != DWG__GFX_VERTICES) {
    if (f & 1) size += shorts, missing |= !a->colours;
    if (f & 2) size += shorts, missing |= !a->layers;
    if (part == DWG__GFX_EDGES && (f & 4)) size += shorts, missing |= !a->linetypes;
    if (f & 32) size += longs, missing |= !a->markers;
  }
  if (part != DWG__GFX_EDGES && (f & 128)) size += points, missing |= !a->normals;
  if (part != DWG__GFX_VERTICES && (f & 64)) size += longs, missing |= !a->visibility;
  if (part == DWG__GFX_VERTICES && (f & 1024)) size += 4;
  // A missing array matters only when there are elements to read from it, so an empty part may
  // have flags set and null pointers.
  return missing && n > 0 ? -1 : size;
}

// Writes the flags word, then the arrays in a set order: colours, layers, linetypes, markers,
// normals, visibility, orientation. Adding or changing a flag here means the same change in
// dwg__GfxPartSize. It does no null checks on the arrays, so the sizing call must have accepted
// the part first.
static int16_t dwg__GfxWritePart(dwg_Stream *s, const dwg_GfxAttributes *a, int part, int64_t n)
{
  uint32_t f = a->flags;
  uint32_t count = (uint32_t)n;
  if (!dwg_StreamWriteLong(s, (int32_t)f)) return 0;
  if ((f & 0xFFFF) == 0) return 1;
  int16_t ok = 1;
  if (part != DWG__GFX_VERTICES) {
    if (ok && (f & 1)) ok = dwg__GfxWriteShorts(s, count, a->colours);
    if (ok && (f & 2)) ok = dwg__GfxWriteShorts(s, count, a->layers);
    if (ok && part == DWG__GFX_EDGES && (f & 4)) ok = dwg__GfxWriteShorts(s, count, a->linetypes);
    if (ok && (f & 32)) ok = dwg__GfxWriteLongs(s, count, a->markers);
  }
  if (ok && part != DWG__GFX_EDGES && (f & 128)) ok = dwg__GfxWritePoints(s, count, a->normals);
  if (ok && part != DWG__GFX_VERTICES && (f & 64)) ok = dwg__GfxWriteLongs(s, count, a->visibility);
  if (ok && part == DWG__GFX_VERTICES && (f & 1024)) ok = dwg_StreamWriteLong(s, a->orientation);
  return ok;
}

/* ---- Records --------------------------------------------------------------- */

static int16_t dwg__GfxRefuse(int32_t code)
{
  // Gives callers a single return statement that both reports the code and yields 0.
  dwg__Fail(code, -1);
  return 0;
}

/* Mesh and shell: the whole record, or 0. */
static int16_t dwg__GfxWriteSurface(dwg_Stream *s, const dwg_GraphicsPrimitive *r)
{
  int64_t points, edges, faces, list = 0;
  if (r->count < 0 || r->count2 < 0) return dwg__GfxRefuse(DWG_ERR_DAMAGED);
  if (r->type == DWG_PRIM_MESH) {
    int64_t rows = r->count, columns = r->count2;
    points = rows * columns;
    // A mesh of 3 rows and 4 columns has 12 points, 3*3 + 4*2 = 17 edges and 2*3 = 6 faces. The
    // test for empty sides keeps a zero row or column count from giving negative results.
    edges = rows > 0 && columns > 0 ? rows * (columns - 1) + columns * (rows - 1) : 0;
    faces = rows > 0 && columns > 0 ? (rows - 1) * (columns - 1) : 0;
  } else {
    points = r->count;
    list = r->count2;
    if (list > 0 && !r->face_list) return dwg__GfxRefuse(DWG_ERR_DAMAGED);
    if (list > 0 && !dwg__ShellCounts(r->face_list, r->count2, &faces, &edges))
      return dwg__GfxRefuse(DWG_ERR_DAMAGED);
    // dwg__ShellCounts is skipped for an empty list, so the totals have to be set here before the
    // parts are sized.
    if (list == 0) faces = edges = 0;
  }
  if (points > 0 && !r->points) return dwg__GfxRefuse(DWG_ERR_DAMAGED);
  int64_t parts[3] = {dwg__GfxPartSize(&r->edges, DWG__GFX_EDGES, edges),
                      dwg__GfxPartSize(&r->faces, DWG__GFX_FACES, faces),
                      dwg__GfxPartSize(&r->vertices, DWG__GFX_VERTICES, points)};
  // The 16 covers length, type and the two counts; each part adds its own flags word. A shell of 3
  // points with the list 3,0,1,2 and no attributes comes to 16 + 72 + 16 + 12 = 116.
  int64_t length = 16 + 24 * points + 4 * list;
  for (int64_t p : parts) {
    if (p < 0) return dwg__GfxRefuse(DWG_ERR_DAMAGED);
    length += p;
  }
  if (length > INT32_MAX || points > UINT32_MAX || edges > UINT32_MAX || faces > UINT32_MAX)
    return dwg__GfxRefuse(DWG_ERR_TOO_LARGE);
  int16_t ok = dwg_StreamWriteLong(s, (int32_t)length) && dwg_StreamWriteLong(s, r->type) &&
               dwg_StreamWriteLong(s, r->count);
  // The second count sits in different places: a mesh has it before the points, a shell after
  // them, right before the face list it measures.
  if (r->type == DWG_PRIM_MESH) {
    ok = ok && dwg_StreamWriteLong(s, r->count2) && dwg__GfxWritePoints(s, (uint32_t)points, r->points);
  } else {
    ok = ok && dwg__GfxWritePoints(s, (uint32_t)points, r->points) &&
         dwg_StreamWriteLong(s, r->count2) && dwg__GfxWriteLongs(s, (uint32_t)list, r->face_list);
  }
  return ok && dwg__GfxWritePart(s, &r->edges, DWG__GFX_EDGES, edges) &&
         dwg__GfxWritePart(s, &r->faces, DWG__GFX_FACES, faces) &&
         dwg__GfxWritePart(s, &r->vertices, DWG__GFX_VERTICES, points);
}

int16_t dwg_WriteGraphicsPrimitive(dwg_Stream *s, const dwg_GraphicsPrimitive *r)
{
  /* Only a stream open for writing takes a record. */
  if (!s || s->mode != 1) {
    dwg_ErrorCode = DWG_ERR_NO_WRITE_STREAM;
    return 0;
  }
  const double(*p)[3] = r->point;
  switch (r->type) {
    case DWG_PRIM_MESH:
    case DWG_PRIM_SHELL:
      return dwg__GfxWriteSurface(s, r);
    case DWG_PRIM_POLYLINE:
    case DWG_PRIM_POLYGON: {
      // The 12 is length, type and count; each point adds three 8-byte reals.
      int64_t length = 12 + 24 * (int64_t)r->count;
      if (r->count < 0 || (r->count > 0 && !r->points)) return dwg__GfxRefuse(DWG_ERR_DAMAGED);
      if (length > INT32_MAX) return dwg__GfxRefuse(DWG_ERR_TOO_LARGE);
      return dwg_StreamWriteLong(s, (int32_t)length) && dwg_StreamWriteLong(s, r->type) &&
             dwg_StreamWriteLong(s, r->count) && dwg__GfxWritePoints(s, (uint32_t)r->count, r->points);
    }
    case DWG_PRIM_TEXT:
    case DWG_PRIM_TEXT2: {
      // The 104 is two header words, three points and three reals. The 144 has six reals and four
      // more words: value, the raw flag and two zeros around the style text.
      int64_t length = r->type == DWG_PRIM_TEXT ? 104 + dwg__GfxTextSize(r->text)
                                                : 144 + dwg__GfxTextSize(r->text) + dwg__GfxTextSize(r->style);
      if (length > INT32_MAX) return dwg__GfxRefuse(DWG_ERR_TOO_LARGE);
      int16_t ok = dwg_StreamWriteLong(s, (int32_t)length) && dwg_StreamWriteLong(s, r->type) &&
                   dwg__GfxWritePoint(s, p[0]) && dwg__GfxWritePoint(s, p[1]) && dwg__GfxWritePoint(s, p[2]);
      if (r->type == DWG_PRIM_TEXT)
        return ok && dwg_StreamWriteReal(s, r->real[0]) && dwg_StreamWriteReal(s, r->real[1]) &&
               dwg_StreamWriteReal(s, r->real[2]) && dwg__GfxWriteText(s, r->text);
      return ok && dwg__GfxWriteText(s, r->text) && dwg_StreamWriteLong(s, r->value) &&
             dwg_StreamWriteLong(s, r->raw ? 1 : 0) && dwg_StreamWriteReal(s, r->real[0]) &&
             dwg_StreamWriteReal(s, r->real[1]) && dwg_StreamWriteReal(s, r->real[2]) &&
             dwg_StreamWriteReal(s, r->real[3]) && dwg_StreamWriteReal(s, r->real[4]) &&
             dwg_StreamWriteReal(s, r->real[5]) && dwg_StreamWriteLong(s, 0) &&
             dwg__GfxWriteText(s, r->style) && dwg_StreamWriteLong(s, 0);
    }
    default:
      break;
  }
  /* The fixed-size records: length, type, fields. */
  int32_t length;
  switch (r->type) {
    case DWG_PRIM_CIRCLE: length = 64; break;
    case DWG_PRIM_CIRCLE3: length = 80; break;
    case DWG_PRIM_ARC: length = 100; break;
    case DWG_PRIM_ARC3: length = 84; break;
    case DWG_PRIM_XLINE:
    case DWG_PRIM_RAY: length = 56; break;
    case DWG_PRIM_COLOUR:
    case DWG_PRIM_LAYER:
    case DWG_PRIM_LINETYPE:
    case DWG_PRIM_MARKER:
    case DWG_PRIM_FILL: length = 12; break;
    // A type with no layout here writes nothing and returns 1, so this must be settled before the
    // header goes out.
    default: return 1;
  }
  // The length is already promised at this point, so each case below must write exactly length - 8
  // bytes. An arc, for instance, writes three points, two reals and a long: 72 + 16 + 4 = 92 of
  // its 100.
  if (!dwg_StreamWriteLong(s, length) || !dwg_StreamWriteLong(s, r->type)) return 0;
  switch (r->type) {
    case DWG_PRIM_CIRCLE:
      return dwg__GfxWritePoint(s, p[0]) && dwg_StreamWriteReal(s, r->real[0]) && dwg__GfxWritePoint(s, p[1]);
    case DWG_PRIM_CIRCLE3:
      return dwg__GfxWritePoint(s, p[0]) && dwg__GfxWritePoint(s, p[1]) && dwg__GfxWritePoint(s, p[2]);
    case DWG_PRIM_ARC:
      return dwg__GfxWritePoint(s, p[0]) && dwg_StreamWriteReal(s, r->real[0]) &&
             dwg__GfxWritePoint(s, p[1]) && dwg__GfxWritePoint(s, p[2]) &&
             dwg_StreamWriteReal(s, r->real[1]) && dwg_StreamWriteLong(s, r->value);
    case DWG_PRIM_ARC3:
      return dwg__GfxWritePoint(s, p[0]) && dwg__GfxWritePoint(s, p[1]) && dwg__GfxWritePoint(s, p[2]) &&
             dwg_StreamWriteLong(s, r->value);
    case DWG_PRIM_XLINE:
    case DWG_PRIM_RAY:
      return dwg__GfxWritePoint(s, p[0]) && dwg__GfxWritePoint(s, p[1]);
    case DWG_PRIM_LINETYPE: {
      // The two special linetype indexes are stored as -1 and -2; other values go out unchanged.
      int32_t v = r->value == DWG_LTYPE_INDEX_BYLAYER ? -1 : r->value == DWG_LTYPE_INDEX_BYBLOCK ? -2 : r->value;
      return dwg_StreamWriteLong(s, v);
    }
    // Colour, layer, marker and fill share this one-value form.
    default:
      return dwg_StreamWriteLong(s, r->value);
  }
}
