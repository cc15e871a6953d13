/*
** ddf_define.cpp -- turns the source rows of a compiled-in definition into
** a DDF: type ids sorted, field names sorted and shared, count variables
** numbered, let sequences placed in the opcode table and every field laid
** out at its natural alignment (see ddf.h for the layout rules).
**
** A faulty table is a programming error of the module that wrote it; it is
** refused as a whole with one INVALID_ARG naming the row, so the module's
** first test shows it.
*/
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/ddf/ddf_int.h"

namespace {

/* Everything a built definition owns; its DDF points into the vectors. */
struct Owned {
  // The address of this member is handed out by ddf_Define and is also the registry key, so an
  // Owned has to stay in one place on the heap. The vectors below must not grow once d points into
  // them.
  DDF d;
  std::vector<std::string> names, descs, tnames, tdescs;
  std::vector<const char *> name_ptrs, desc_ptrs, tname_ptrs, tdesc_ptrs;
  std::vector<int32_t> typeforms;
  std::vector<DDF_FIELD> fields;
  std::vector<DDF_LETOP> ops;
  std::vector<uint16_t> fld_indices, fldcnts, sizes;
  std::vector<uint8_t> info;
  std::vector<const void *> uattrs;
  std::vector<int16_t> subent_tfis;
};

// A descriptor that still carries its texts as strings. The name and description indices in f can
// be set only after the texts of all types have been sorted, so they are filled in near the end of
// ddf_Define.
struct Desc {
  DDF_FIELD f;
  std::string name;   /* full name; empty for ends */
  std::string desc;
};

// A count or let variable of one type. Its place in Type::vars gives its number: the entry at
// index 0 is variable 1 and appears as -1 in an operand.
struct Var {
  std::string full, shortname;
};

// One type during layout. Its field rows run from begin up to, but not including, end. size leaves
// out the record header, so the same figure serves for a record and for a sub-entity embedded in
// another type.
struct Type {
  const DDF_SRC *row;
  int begin, end;       /* its field rows */
  int state = 0;        /* 0 not built, 1 building, 2 built */
  std::vector<Desc> descs;
  std::vector<Var> vars;
  int size = 0, align = 1;
  bool has_ptrs = false;
};

// State for building one definition. ops and subent_tfis are shared by all types, so descriptors
// hold indices into them. Once building starts, types must keep its length and order, because
// references to its elements and stored type indices depend on both.
struct Ctx {
  const char *ddf_name;
  const DDF_SRC *rows;
  std::vector<Type> types;   /* sorted by type id */
  std::vector<DDF_LETOP> ops;
  std::vector<int16_t> subent_tfis;
  std::string err;
  int err_row = -1;
};

// Keeps the first error and ignores later ones, so the innermost cause survives while callers add
// their own reasons on the way out. It returns false so that a check can end with "return
// fail(...)".
bool fail(Ctx &c, int row, const std::string &why) {
  if (c.err.empty()) {
    c.err = why;
    c.err_row = row;
  }
  return false;
}

// Next multiple of a at or above v, for example roundUp(5, 4) = 8 and roundUp(8, 4) = 8. a must be
// at least 1.
int roundUp(int v, int a) { return (v + a - 1) / a * a; }

/* Size and alignment of one element of a scalar type in this build. */
bool scalarLayout(int type, int *size, int *align) {
  switch (type) {
    case DDF_SHORT: *size = *align = 2; return true;
    case DDF_INT: case DDF_LONG: case DDF_FLOAT: case DDF_PTR:
    case DDF_COUNT: case DDF_LET:
      *size = *align = 4; return true;
    case DDF_DOUBLE: *size = *align = 8; return true;
    case DDF_CHAR: case DDF_FSTRING: *size = *align = 1; return true;
    case DDF_VSTRING: *size = *align = (int)sizeof(char *); return true;
    default: return false;
  }
}

// Encodes an operand in 16 bits: a constant as itself, a variable as its negated number. That is
// why a negative constant has to be refused.
bool resolve(Ctx &c, Type &t, int row, const DDF_OPERAND &o, int16_t *out) {
  if (!o.var) {
    if (o.value < 0) return fail(c, row, "a constant operand is negative");
    *out = o.value;
    return true;
  }
  // Full names are tried before short ones, and within a pass the latest variable wins. With "a.n"
  // and then "b.n" defined, "n" finds b.n while "a.n" still finds the first. A variable defined
  // further down is not yet in the list, so it cannot be used.
  for (int pass = 0; pass < 2; pass++)
    for (int i = (int)t.vars.size() - 1; i >= 0; i--)
      if ((pass == 0 ? t.vars[i].full : t.vars[i].shortname) == o.var) {
        *out = (int16_t)-(i + 1);
        return true;
      }
  return fail(c, row, std::string("no count field \"") + o.var + "\" before this row");
}

bool resolveDim(Ctx &c, Type &t, int row, const DDF_SRCDIM &s, DDF_DIM *d) {
  if (s.op < DDF_OP_VALUE || s.op > DDF_OP_DIV) return fail(c, row, "bad dimension opcode");
  d->op = s.op;
  // DDF_OP_VALUE has no second operand. The 0 stored here lets isConstant look at both operands
  // whatever the opcode.
  d->b = 0;
  if (!resolve(c, t, row, s.a, &d->a)) return false;
  return s.op == DDF_OP_VALUE || resolve(c, t, row, s.b, &d->b);
}

bool isConstant(const DDF_DIM &d) { return d.a >= 0 && d.b >= 0; }

// Constant counterpart of ddf__Apply. Division by zero gives 0, which arrayDims then refuses as an
// extent below 1.
int64_t constValue(const DDF_DIM &d) {
  switch (d.op) {
    case DDF_OP_VALUE: return d.a;
    case DDF_OP_ADD: return (int64_t)d.a + d.b;
    case DDF_OP_SUB: return (int64_t)d.a - d.b;
    case DDF_OP_MUL: return (int64_t)d.a * d.b;
    case DDF_OP_DIV: return d.b ? d.a / d.b : 0;
  }
  return 1;
}

bool buildType(Ctx &c, int ti);

/* One field row (and, for a structure, its members): emits descriptors,
** gives its room and alignment in the enclosing sequence. */
bool field(Ctx &c, Type &t, int &i, int end, const std::string &prefix,
           int *room, int *align);

/* Fields until the closing end row (nested) or the end of the type.
** Members of a union all start at 0; *size is then the largest. */
bool sequence(Ctx &c, Type &t, int &i, int end, bool nested, bool is_union,
              const std::string &prefix, int base, int declared, int *size, int *align) {
  int off = 0, maxal = 1, last = -1, last_end = 0, members = 0;
  bool closed = false;
  while (i < end) {
    const DDF_SRC &r = c.rows[i];
    // An end row belongs to the innermost open structure. It is consumed here, so the caller's i
    // already stands on the row after the structure.
    if (r.row == DDF_ROW_END) {
      if (!nested) return fail(c, i, "end row without a structure");
      i++;
      closed = true;
      break;
    }
    if (r.row != DDF_ROW_FIELD) return fail(c, i, "unknown row kind");
    int at = (int)t.descs.size(), room = 0, al = 1, row = i;
    if (!field(c, t, i, end, prefix, &room, &al)) return false;
    maxal = std::max(maxal, al);
    members++;
    if (is_union) {
      if (r.at) return fail(c, row, "a union member cannot be placed");
      // Union members overlap, so only the largest room counts. last stays -1 and no gaps are set
      // between them.
      last_end = std::max(last_end, room);
      continue;
    }
    off = roundUp(off, al);
    if (r.at) {
      // at counts from 1, with 0 meaning not placed, and at type level it includes the record
      // header. An at of DDF_RECORD_HEADER + 1 therefore gives offset 0 here.
      int want = r.at - 1 - base;
      if (want < last_end) return fail(c, row, "placed before the end of the previous field");
      off = want;
    }
    // Padding is recorded on the field before it, because the walk moves past a data field by its
    // room plus its gap. A short followed by an int ends at 2, the int starts at 4, and the short
    // gets gap 2.
    if (last >= 0) t.descs[last].f.gap = (int16_t)(off - last_end);
    last = at;
    last_end = off = off + room;
  }
  if (nested && !closed) return fail(c, i - 1, "structure not closed by an end row");
  if (nested && !members) return fail(c, i - 1, "structure without members");
  int total = roundUp(last_end, maxal);
  // A declared size replaces the rounded one. It may add room at the end but may not cut into the
  // fields; at type level it includes the header, which base takes off again.
  if (declared) {
    if (declared - base < last_end) return fail(c, i - 1, "declared size smaller than the fields");
    total = declared - base;
  }
  if (total > 65535) return fail(c, i - 1, "record or structure too large");
  // Padding at the end goes to the last field, so that room and gaps together add up to the whole
  // size.
  if (!is_union && last >= 0) t.descs[last].f.gap = (int16_t)(total - last_end);
  *size = total;
  *align = maxal;
  return true;
}

Desc newDesc(const DDF_SRC &r, int type, const std::string &name) {
  Desc d{};
  d.f.flags_a = r.flags_a;
  // -1 stands for no offset. Only lets, which store an opcode index here, and unions, which store
  // where their members start, replace it.
  d.f.member_offset = -1;
  d.f.type = (uint8_t)type;
  d.name = name;
  d.desc = r.desc ? r.desc : "";
  return d;
}

// Numbers the variable and stores that number, negated, in the field's first dimension, where the
// walk finds the slot to fill. Numbers start at 1 in each type, and the limit matches the size of
// the walk's variable table.
bool addVar(Ctx &c, Type &t, int row, const std::string &full, const char *shortname,
            DDF_FIELD *f) {
  if ((int)t.vars.size() >= DDF_MAXVARS) return fail(c, row, "too many count fields in one type");
  t.vars.push_back(Var{full, shortname});
  f->ndims = 1;
  f->dims[0] = DDF_DIM{(int16_t)-(int)t.vars.size(), 0, 0};
  return true;
}

/* Dimensions of an array row into d.f; *count = constant element count
** (or -1 when a dimension is a variable). */
bool arrayDims(Ctx &c, Type &t, int row, const DDF_SRC &r, Desc &d, bool fstring,
               int first, int64_t *count, int *elsize) {
  // first is the number of leading dimensions the caller has already filled in; the row's own
  // dimensions follow them.
  int n = first + r.ndims;
  if (n > DDF_MAXDIM) return fail(c, row, "more than four dimensions");
  d.f.ndims = (uint8_t)n;
  for (int k = 0; k < r.ndims; k++)
    if (!resolveDim(c, t, row, r.dims[k], &d.f.dims[first + k])) return false;
  int counted = fstring ? n - 1 : n;
  if (fstring) {
    // The last dimension of a fixed string is its length and belongs to the element size, not to
    // the count. Dimensions 10 and 8 give 10 elements of 8 bytes.
    if (n < 1 || !isConstant(d.f.dims[n - 1]) || constValue(d.f.dims[n - 1]) < 1)
      return fail(c, row, "a fixed string needs a constant length as its last dimension");
    *elsize = (int)constValue(d.f.dims[n - 1]);
  }
  *count = 1;
  for (int k = 0; k < counted; k++) {
    if (k < first) continue;
    // One variable extent makes the whole count unknown. The -1 then sticks, but the remaining
    // constant extents are still checked.
    if (!isConstant(d.f.dims[k])) {
      *count = -1;
      continue;
    }
    int64_t v = constValue(d.f.dims[k]);
    if (v < 1) return fail(c, row, "a constant extent is below 1");
    if (*count > 0) *count *= v;
  }
  if (counted - first < 0) return fail(c, row, "array without dimensions");
  return true;
}

bool field(Ctx &c, Type &t, int &i, int end, const std::string &prefix,
           int *room, int *align) {
  const int row = i;
  const DDF_SRC &r = c.rows[i++];
  if (!r.name || !*r.name) return fail(c, row, "field without a name");
  std::string full = prefix + r.name;
  // End descriptors have empty names and so never match. Members carry their structure's name as a
  // prefix, so two structures may use the same member name.
  for (const Desc &d : t.descs)
    if (d.name == full) return fail(c, row, "field name used twice in one type");
  // The position is kept as well as the pointer, because adding descriptors for members can move
  // the vector and leave d dangling.
  const int at = (int)t.descs.size();
  t.descs.push_back(newDesc(r, r.type, full));
  Desc *d = &t.descs[at];
  d->f.ndims = 1;
  d->f.dims[0] = DDF_DIM{1, 0, DDF_OP_VALUE};
  int esize = 0, eal = 1;

  switch (r.type) {
    case DDF_COUNT:
    case DDF_LET: {
      if (r.store != DDF_STORE_SCALAR) return fail(c, row, "a count cannot be an array");
      if (!addVar(c, t, row, full, r.name, &d->f)) return false;
      *room = *align = 4;
      if (r.type == DDF_COUNT) return true;
      if (r.ndims < 1) return fail(c, row, "let without operations");
      // The let is already registered as a variable when its operands are resolved, so a later
      // operation can build on the result so far. For n * 2 + 1, the first operation multiplies n
      // by 2 and the second adds 1 to the let itself.
      int8_t self = (int8_t)d->f.dims[0].a;
      d->f.member_offset = (int16_t)c.ops.size();
      for (int k = 0; k < r.ndims; k++) {
        DDF_SRCDIM s = r.dims[k];
        // ddf_EvalLet accepts only the four arithmetic opcodes, so a plain value is rewritten as
        // value + 0.
        if (s.op == DDF_OP_VALUE) s = DDF_SRCDIM{DDF_OP_ADD, s.a, DDF_OPERAND{0, nullptr}};
        DDF_DIM o{};
        if (!resolveDim(c, t, row, s, &o)) return false;
        c.ops.push_back(DDF_LETOP{o.a, o.b, self, o.op});
      }
      // The opcode table is shared by all lets; this terminator keeps one let from running into
      // the next.
      c.ops.push_back(DDF_LETOP{0, 0, 0, DDF_OP_END});
      // member_offset holds the start index in 16 signed bits, which sets this limit.
      if (c.ops.size() > 32767) return fail(c, row, "too many let operations");
      return true;
    }
    case DDF_SUBENT: {
      int ti = -1;
      for (size_t k = 0; k < c.types.size(); k++)
        if (c.types[k].row->dtf == r.dtf) ti = (int)k;
      if (ti < 0) return fail(c, row, "sub-entity type not in the definition");
      // The sub-entity is laid out first, since its size and alignment are needed here. A type met
      // again while still being built returns false without a message, so this text is the one
      // reported for a cycle; other failures keep their own.
      if (!buildType(c, ti)) return fail(c, row, "sub-entity type cannot be laid out (a cycle?)");
      Type &s = c.types[ti];
      t.descs[at].f.span = (int16_t)s.size;
      // value is an index into subent_tfis, and the entry there is the position in the sorted type
      // list. walkSubent follows the same two steps.
      t.descs[at].f.value = (int16_t)c.subent_tfis.size();
      c.subent_tfis.push_back((int16_t)ti);
      t.has_ptrs = t.has_ptrs || s.has_ptrs;
      *room = s.size;
      *align = s.align;
      return true;
    }
    case DDF_METHOD:
    case DDF_DERIVED:
      *room = 0;
      *align = 1;
      return true;
    case DDF_STRUCT:
    case DDF_UNION: {
      bool is_union = r.type == DDF_UNION;
      if (is_union && r.store != DDF_STORE_SCALAR) return fail(c, row, "a union cannot be an array");
      // A union is stored as a structure with a flag, so code that follows descriptors tests the
      // flag, not the type code.
      d->f.type = DDF_STRUCT;
      if (is_union) d->f.flags_b |= DDF_FB_UNION;
      int msize = 0, mal = 1;
      // Placement and declared size of members count from the start of the element, hence base 0.
      // A size given for a union is not used.
      if (!sequence(c, t, i, end, true, is_union, full + ".", 0, is_union ? 0 : r.size,
                    &msize, &mal))
        return false;
      d = &t.descs[at];
      if (is_union) {
        // A union element starts with a 2-byte selector, and its members begin at the next offset
        // that suits them. If the largest member is a double, they start at 8 and the element
        // takes 16 bytes; with only chars they start at 2 and it takes 4.
        d->f.member_offset = (int16_t)roundUp(2, mal);
        mal = std::max(mal, 2);
        msize = roundUp(d->f.member_offset + msize, mal);
      }
      Desc e{};
      e.f.name = -1;
      e.f.member_offset = -1;
      e.f.type = DDF_ENDSTRUCT;
      t.descs.push_back(e);
      d = &t.descs[at];
      // Distance to the closing descriptor, members of nested structures included. Adding span
      // gives the end descriptor, and span + 1 the next field at the same level.
      d->f.span = (int16_t)(t.descs.size() - 1 - at);
      if (msize > 32767) return fail(c, row, "structure element too large");
      d->f.value = (int16_t)msize;
      esize = msize;
      eal = mal;
      break;
    }
    case DDF_FSTRING:
      if (r.store == DDF_STORE_SCALAR && r.ndims != 1)
        return fail(c, row, "a fixed string needs its length (ddf_String)");
      [[fallthrough]];
    default:
      if (!scalarLayout(r.type, &esize, &eal)) return fail(c, row, "bad type code for a field");
      // Defaults are 16-bit integers, and ddf_StoreTypedValue can store only zero in a
      // floating-point field.
      if ((r.type == DDF_FLOAT || r.type == DDF_DOUBLE) && r.value != 0)
        return fail(c, row, "non-zero default of a float or double field");
      d->f.value = r.value;
      if (r.type == DDF_PTR) t.has_ptrs = true;
      break;
  }

  /* Storage of the field's elements. */
  bool fstring = r.type == DDF_FSTRING;
  int64_t count = 1;
  switch (r.store) {
    case DDF_STORE_SCALAR:
      if (fstring) {
        if (!arrayDims(c, t, row, r, *d, true, 0, &count, &esize)) return false;
        d->f.dims[0].op = DDF_OP_VALUE;
      }
      *room = esize;
      *align = eal;
      return true;
    case DDF_STORE_INLINE: {
      if (!arrayDims(c, t, row, r, *d, fstring, 0, &count, &esize)) return false;
      // The offsets of all later fields are fixed here, so the room of an inline array cannot
      // depend on a count read from the record.
      if (count < 0) return fail(c, row, "an array in the record needs constant dimensions");
      if (count * esize > 65535) return fail(c, row, "array too large for a record");
      d->f.flags_b |= DDF_FB_ARRAY | DDF_FB_INLINE;
      *room = (int)(count * esize);
      *align = eal;
      return true;
    }
    case DDF_STORE_BLOCK:
    case DDF_STORE_VARSIZE: {
      bool var = r.store == DDF_STORE_VARSIZE;
      int first = var ? 1 : 0;
      // The leading extent is not known here. ddf_Dimensions works it out from the size of the
      // block, which is possible only if the inner extents are constants.
      if (var) d->f.dims[0] = DDF_DIM{0, 0, DDF_OP_VALUE};
      if (!arrayDims(c, t, row, r, *d, fstring, first, &count, &esize)) return false;
      if (var && count < 0) return fail(c, row, "inner dimensions of a sized-by-block array must be constants");
      int effective = d->f.ndims - (fstring ? 1 : 0);
      d->f.flags_b |= DDF_FB_ARRAY;
      // One counted dimension means a plain block. With more, the flag stays clear and
      // ddf__InArrayBlock then reports an array block with a row table.
      if (effective == 1) d->f.flags_b |= DDF_FB_BLOCK;
      if (var) d->f.flags_b |= DDF_FB_VARSIZE;
      *room = *align = (int)sizeof(void *);
      return true;
    }
  }
  return fail(c, row, "bad storage form");
}

bool buildType(Ctx &c, int ti) {
  Type &t = c.types[ti];
  if (t.state == 2) return true;
  // Still being built further up the call chain, so the type contains itself, directly or through
  // others.
  if (t.state == 1) return false;
  t.state = 1;
  int i = t.begin, size = 0, align = 1;
  if (!sequence(c, t, i, t.end, false, false, "", DDF_RECORD_HEADER, t.row->size, &size,
                &align))
    return false;
  Desc e{};
  e.f.name = -1;
  e.f.member_offset = -1;
  e.f.type = DDF_ENDENT;
  t.descs.push_back(e);
  t.size = size;
  t.align = align;
  // The size table of the DDF has 16-bit entries that include the header, so the sum has to fit.
  if (DDF_RECORD_HEADER + size > 65535) return fail(c, t.begin - 1, "record too large");
  t.state = 2;
  return true;
}

// The text must be present: lower_bound gives the place of an absent one just the same.
int indexOf(const std::vector<std::string> &sorted, const std::string &s) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), s);
  return (int)(it - sorted.begin());
}

// Owns every live definition. The map is created on first use, so static initializers elsewhere
// can already define types.
std::map<const DDF *, std::unique_ptr<Owned>> &registry() {
  static std::map<const DDF *, std::unique_ptr<Owned>> r;
  return r;
}

}  // namespace

MSG_ID ddf_Define(const char *name, int version, int release,
                  const DDF_SRC *rows, int nrows, const DDF **out) {
  Ctx c;
  c.ddf_name = name ? name : "";
  c.rows = rows;
  *out = nullptr;
  if (!rows || nrows < 0) fail(c, -1, "no rows");
  for (int i = 0; i < nrows && c.err.empty(); i++) {
    if (rows[i].row == DDF_ROW_TYPE) {
      if (!rows[i].name || !*rows[i].name) fail(c, i, "type without a name");
      if (rows[i].dtf == DTF_NONE) fail(c, i, "the no-type id names a type");
      // The previous type ends where this one starts. The last type keeps the provisional end,
      // nrows.
      if (!c.types.empty()) c.types.back().end = i;
      Type t;
      t.row = &rows[i];
      t.begin = i + 1;
      t.end = nrows;
      c.types.push_back(t);
    } else if (c.types.empty()) {
      fail(c, i, "field before the first type");
    }
  }
  // Ids are compared as signed numbers, the form in which typeforms stores them. Sorting must come
  // before building, because sub-entity references record positions in this order.
  std::stable_sort(c.types.begin(), c.types.end(), [](const Type &a, const Type &b) {
    return (int32_t)a.row->dtf < (int32_t)b.row->dtf;
  });
  // Equal ids are now neighbours, and the stable sort makes the later row the one reported.
  for (size_t k = 1; k < c.types.size() && c.err.empty(); k++)
    if (c.types[k].row->dtf == c.types[k - 1].row->dtf)
      fail(c, (int)(c.types[k].row - rows), "type id used twice");
  if (c.types.size() > 32767) fail(c, -1, "too many types");
  // A type may already have been built as a sub-entity of an earlier one; buildType then returns
  // at once.
  for (size_t k = 0; k < c.types.size() && c.err.empty(); k++) buildType(c, (int)k);

  if (!c.err.empty()) {
    char row[300];
    const char *fname = c.err_row >= 0 && c.err_row < nrows && rows[c.err_row].name
                            ? rows[c.err_row].name : "";
    snprintf(row, sizeof row, "Definition \"%s\", row %d \"%s\": %s.\n", c.ddf_name,
             c.err_row, fname, c.err.c_str());
    return ddf__IssueText(DDF_INVALID_ARG, row);
  }

  auto o = std::make_unique<Owned>();
  /* Names and descriptions, sorted and shared. */
  o->descs.push_back("");
  for (const Type &t : c.types)
    for (const Desc &d : t.descs) {
      if (!d.name.empty()) o->names.push_back(d.name);
      if (!d.desc.empty()) o->descs.push_back(d.desc);
    }
  std::sort(o->names.begin(), o->names.end());
  o->names.erase(std::unique(o->names.begin(), o->names.end()), o->names.end());
  std::sort(o->descs.begin() + 1, o->descs.end());
  o->descs.erase(std::unique(o->descs.begin() + 1, o->descs.end()), o->descs.end());
  if (o->names.size() > 32767 || o->descs.size() > 32767) {
    return ddf__IssueText(DDF_INVALID_ARG, "Definition has too many field names.\n");
  }
  // Copy without the reserved slot, so that lower_bound sees only the sorted part. A text at
  // position 1 here has index 2 in the definition.
  std::vector<std::string> sorted_descs(o->descs.begin() + 1, o->descs.end());

  for (const Type &t : c.types) {
    o->typeforms.push_back((int32_t)t.row->dtf);
    o->tnames.push_back(t.row->name);
    o->tdescs.push_back(t.row->desc ? t.row->desc : "");
    // Index of the type's first descriptor. The size check at the end of each round keeps this
    // within 16 bits for the next type.
    o->fld_indices.push_back((uint16_t)o->fields.size());
    o->fldcnts.push_back((uint16_t)t.descs.size());
    o->sizes.push_back((uint16_t)(DDF_RECORD_HEADER + t.size));
    o->info.push_back((uint8_t)(t.row->info | (t.has_ptrs ? DDF_ENT_HAS_PTRS : 0)));
    o->uattrs.push_back(nullptr);
    int ord = 0;
    for (const Desc &d : t.descs) {
      DDF_FIELD f = d.f;
      f.name = d.name.empty() ? (int16_t)-1 : (int16_t)indexOf(o->names, d.name);
      f.desc = d.desc.empty() ? (int16_t)0 : (int16_t)(1 + indexOf(sorted_descs, d.desc));
      // Ordinals stop at 255, so beyond that point they no longer tell descriptors apart.
      f.ordinal = (uint8_t)std::min(ord++, 255);
      o->fields.push_back(f);
    }
    if (o->fields.size() > 65535) {
      return ddf__IssueText(DDF_INVALID_ARG, "Definition has too many fields.\n");
    }
  }
  o->ops = c.ops;
  o->subent_tfis = c.subent_tfis;
  // Taken only now that the string vectors are final, since growing a vector can move short
  // strings and leave their c_str pointers invalid.
  for (auto &s : o->names) o->name_ptrs.push_back(s.c_str());
  for (auto &s : o->descs) o->desc_ptrs.push_back(s.c_str());
  for (auto &s : o->tnames) o->tname_ptrs.push_back(s.c_str());
  for (auto &s : o->tdescs) o->tdesc_ptrs.push_back(s.c_str());

  DDF &d = o->d;
  memset(&d, 0, sizeof d);
  snprintf(d.name, sizeof d.name, "%s", c.ddf_name);
  d.version = version;
  d.release = release;
  int nt = (int)c.types.size();
  d.nopcodes = (int32_t)o->ops.size();        d.opcodes = o->ops.data();
  d.ntypes = nt;                              d.typeforms = o->typeforms.data();
  d.nfld_names = (int32_t)o->names.size();    d.fld_names = o->name_ptrs.data();
  d.nfld_descs = (int32_t)o->descs.size();    d.fld_descs = o->desc_ptrs.data();
  d.nfld_data = (int32_t)o->fields.size();    d.fld_data = o->fields.data();
  d.nfld_indices = nt;                        d.fld_indices = o->fld_indices.data();
  d.nent_names = nt;                          d.ent_names = o->tname_ptrs.data();
  d.nent_fldcnts = nt;                        d.ent_fldcnts = o->fldcnts.data();
  d.nent_descs = nt;                          d.ent_descs = o->tdesc_ptrs.data();
  d.nent_uattrs = nt;                         d.ent_uattrs = o->uattrs.data();
  d.nent_sizes = nt;                          d.ent_sizes = o->sizes.data();
  d.nent_info = nt;                           d.ent_info = o->info.data();
  d.nsubent_tfis = (int32_t)o->subent_tfis.size();
  d.subent_tfis = o->subent_tfis.data();
  *out = &o->d;
  // std::move is only a cast, so the key is still read from a valid o before the assignment takes
  // ownership. The Owned itself does not move, which keeps *out good until ddf_Release.
  registry()[&o->d] = std::move(o);
  return 0;
}

void ddf_Release(const DDF *ddf) {
  if (!ddf) return;
  // References held by the module state have to go before the memory does. Erasing frees the
  // descriptors and all texts reached through the definition; a pointer that is not registered
  // erases nothing.
  ddf__Forget(ddf);
  registry().erase(ddf);
}
