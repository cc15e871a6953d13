/*
** ddf_dump.cpp -- diagnostic dumps of field descriptors and the field
** printer the database's debug commands and saved-model checks use.
**
** Texts (decided here): a descriptor dump is five lines at most,
**   <keyword> <name> "<description>" @<address>
**     flags A: <names or ->; flags B: <names or ->
**     ordinal <n>, dimensions <n>, gap <n>
**     <label>: <value>          (count variable, element size, sub-entity,
**                                end, default)
**     span: <n>                 (struct and subent only)
** and a printed field is one line per element, "<name><index> = <value>".
*/
#include <cinttypes>
#include <cstring>

#include "toolkit/ddf/ddf_int.h"
#include "toolkit/msg/msg.h"

// Where ddf_PrintField writes; null means stdout. The descriptor dumps use printf and are not
// redirected by it.
FILE *ddf__print_stream;

// Returns the previous stream, so a caller can redirect output for a while and then put the old
// one back.
FILE *ddf_SetPrintStream(FILE *stream) {
  FILE *old = ddf__print_stream;
  ddf__print_stream = stream;
  return old;
}

static const char *const names_a[8] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7"};
static const char *const names_b[8] = {"array", "inline", "block", "outside",
                                       "b4",    "b5",     "union", "varsize"};

// Joins the names of the set bits with spaces, lowest bit first. Each strncat is limited to the
// space left in out; all eight B names together need 46 characters, which fits the callers'
// 64-byte buffers.
static void flagNames(char *out, size_t n, uint8_t bits, const char *const names[8]) {
  out[0] = 0;
  for (int i = 0; i < 8; i++)
    if (bits & (1u << i)) {
      if (out[0]) strncat(out, " ", n - strlen(out) - 1);
      strncat(out, names[i], n - strlen(out) - 1);
    }
  if (!out[0]) snprintf(out, n, "-");
}

MSG_ID ddf_DumpField(int flags, const DDF_FIELD *fd) {
  if (!fd) return 0;
  const char *kw = fd->type < DDF_NTYPES ? ddf_Types[fd->type].keyword : "?";
  // Unions carry the structure type code plus a flag, so the keyword has to be picked by the flag.
  if (fd->type == DDF_STRUCT && (fd->flags_b & DDF_FB_UNION)) kw = ddf_Types[DDF_UNION].keyword;
  printf("%s %s \"%s\"", kw, ddf_FieldName(fd), ddf_FieldDesc(fd));
  // Addresses differ between runs; leaving them out gives texts that can be compared.
  if (!(flags & DDF_DUMP_NOADDR)) printf(" @%p", (const void *)fd);
  char a[64], b[64];
  flagNames(a, sizeof a, fd->flags_a, names_a);
  flagNames(b, sizeof b, fd->flags_b, names_b);
  printf("\n  flags A: %s; flags B: %s\n", a, b);
  printf("  ordinal %d, dimensions %d, gap %d\n", fd->ordinal, fd->ndims, fd->gap);
  switch (fd->type) {
    case DDF_COUNT:
    // The variable number is shown as stored, so the first count of a type prints as -1.
    case DDF_LET: printf("  count variable: %d\n", fd->dims[0].a); break;
    case DDF_STRUCT: printf("  element size: %d\n", fd->value); break;
    case DDF_SUBENT: printf("  sub-entity: %d\n", fd->value); break;
    case DDF_DERIVED:
    case DDF_ENDENT: printf("  end: %d\n", fd->value); break;
    default: printf("  default: %d\n", fd->value); break;
  }
  if (fd->type == DDF_STRUCT || fd->type == DDF_SUBENT) printf("  span: %d\n", fd->span);
  return 0;
}

MSG_ID ddf_DumpEntityFields(int flags, DTF dtf) {
  const DDF *d = ddf_GetCurrent();
  int ti = ddf_TypeIndex(d, dtf);
  const DDF_FIELD *f = ddf_FirstField(d, ti);
  // A type without a first field prints nothing and still counts as success.
  if (!f) return 0;
  printf("Entity (%ld:%ld) %s \"%s\", %d bytes, %d descriptors\n", (long)DTF_FAMILY(dtf),
         (long)DTF_MEMBER(dtf), d->ent_names[ti], d->ent_descs[ti], d->ent_sizes[ti],
         d->ent_fldcnts[ti]);
  // The count covers every descriptor, so members and end markers appear as entries of their own.
  for (int i = 0; i < d->ent_fldcnts[ti]; i++) ddf_DumpField(flags, &f[i]);
  return 0;
}

/* ---- Index suffixes ------------------------------------------------------ */

static int32_t counters[DDF_MAXDIM];
// One index needs at most 13 characters: two brackets around the 11 of -2147483648. The extra byte
// is the terminator.
static char suffix[DDF_MAXDIM * 13 + 1];

void ddf__ResetSuffix(void) { memset(counters, 0, sizeof counters); }

// Returns the current index and then advances it, so it is called once per element, after
// ddf__ResetSuffix. The text sits in a static buffer that the next call overwrites. Extents that
// depend on count variables are known only during a walk.
const char *ddf_IndexSuffix(const DDF_FIELD *fd, const void *block) {
  suffix[0] = 0;
  if (!fd || !(fd->flags_b & DDF_FB_ARRAY)) return suffix;
  int32_t ext[DDF_MAXDIM];
  int n;
  ddf_Dimensions(fd, block, ext, &n);
  // The last dimension of a fixed string is its length and gets no index.
  if (fd->type == DDF_FSTRING) n--;
  size_t len = 0;
  for (int i = 0; i < n; i++)
    len += (size_t)snprintf(suffix + len, sizeof suffix - len, "[%" PRId32 "]", counters[i]);
  /* Odometer: the last dimension runs fastest. */
  for (int i = n - 1; i >= 0; i--) {
    // With extents 2 and 3 the calls give [0][0], [0][1], [0][2], [1][0] and so on; after [1][2]
    // all counters are back at 0.
    if (++counters[i] < ext[i]) break;
    counters[i] = 0;
  }
  return suffix;
}

/* ---- Printing a field ---------------------------------------------------- */

MSG_ID ddf_PrintField(void *record, int count, int type, void *address,
                      const DDF_FIELD *fd) {
  (void)record;
  // The parameters are those the walk passes to its visitor, and every path returns 0, so this
  // function can serve as a visitor without ending the walk. Calls with no address, no elements or
  // a type outside the printable range are ignored.
  FILE *out = ddf__print_stream ? ddf__print_stream : stdout;
  if (!fd || !address || count < 1 || type < DDF_SHORT || type > DDF_COUNT) return 0;
  const char *name = ddf_FieldName(fd);
  bool outside = (fd->flags_b & DDF_FB_ARRAY) && !(fd->flags_b & DDF_FB_INLINE);
  const void *block = outside ? address : nullptr;
  // For an array outside the record the walk passes the block, not the field. An array block
  // begins with its row table, which ddf__Elements steps over.
  const char *p = outside ? ddf__Elements(fd, address) : (const char *)address;
  int32_t es = ddf_ElementSize(fd);
  ddf__ResetSuffix();
  for (int i = 0; i < count; i++, p += es) {
    const char *sx = ddf_IndexSuffix(fd, block);
    switch (type) {
      case DDF_SHORT: {
        int16_t v;
        // Values are copied out because p need not be aligned for their type.
        memcpy(&v, p, 2);
        fprintf(out, "%s%s = %d\n", name, sx, v);
        break;
      }
      case DDF_CHAR: fprintf(out, "%s%s = %d\n", name, sx, (int)*(const signed char *)p); break;
      case DDF_INT:
      case DDF_COUNT: {
        int32_t v;
        memcpy(&v, p, 4);
        fprintf(out, "%s%s = %d\n", name, sx, (int)v);
        break;
      }
      case DDF_LONG: {
        int32_t v;
        memcpy(&v, p, 4);
        fprintf(out, "%s%s = %ldL\n", name, sx, (long)v);
        break;
      }
      case DDF_FLOAT: {
        float v;
        memcpy(&v, p, 4);
        // Nine significant digits are enough to read a float back unchanged; the 17 used for
        // doubles do the same there.
        fprintf(out, "%s%s = %.9g\n", name, sx, (double)v);
        break;
      }
      case DDF_DOUBLE: {
        double v;
        memcpy(&v, p, 8);
        fprintf(out, "%s%s = %.17g\n", name, sx, v);
        break;
      }
      case DDF_FSTRING:
        // A string that fills its whole length has no terminator, so the length is capped at the
        // element size.
        fprintf(out, "%s%s = \"%.*s\"\n", name, sx, (int)strnlen(p, (size_t)es), p);
        break;
      case DDF_VSTRING: {
        const char *s;
        memcpy(&s, p, sizeof s);
        if (s)
          fprintf(out, "%s%s = \"%s\"\n", name, sx, s);
        else
          fprintf(out, "%s%s = (null)\n", name, sx);
        break;
      }
      case DDF_PTR: {
        MDA_PTR v;
        memcpy(&v, p, 4);
        if (MDA_PTR_IS_NULL(v))
          fprintf(out, "%s%s = NULL\n", name, sx);
        else
          msg_Fprintf(out, "%s%s = %<PTR>\n", name, sx, v);
        break;
      }
    }
  }
  return 0;
}
