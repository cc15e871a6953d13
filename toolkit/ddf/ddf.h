/*
** ddf.h -- data definitions (DDF): the record types of a model.
**
** A definition lists, for each record type of one model, its type id
** (DTF), name, description, record size and an ordered list of field
** descriptors.  The entity database types every record by one; the
** configuration reader fills records field by field through the field walk
** (ddf_VisitFields); the saved-model format and the debug commands print
** records through it.
**
** Every definition of this system is compiled in.  It is written as a
** compact table of source rows (DDF_SRC, made with the ddf_Type, ddf_Field,
** ddf_Array ... helpers below) and turned into a DDF by ddf_Define, which
** sorts the type ids and field names, numbers the count variables and lays
** the fields out.  There is no reader of binary definition files; the DDF
** set's file messages stay registered, unused.
**
** Writing one (rows in field order, exactly as the C struct of the record):
**
**   static const DDF_SRC gdx_rows[] = {
**     ddf_Type(0x010000, "gdx_nurb_curve", "General Rational B-Spline Curve",
**              DDF_ENT_HAS_PTRS),
**     ddf_Field(DDF_CHAR, "type", "Special form"),
**     ddf_Field(DDF_COUNT, "degree"),
**     ddf_Let("order", "degree + 1", ddf_Add("degree", 1)),
**     ddf_Field(DDF_COUNT, "num_of_knots"),
**     ddf_Block(DDF_DOUBLE, "knots", "", ddf_Dim("num_of_knots")),
**     ddf_Block(DDF_DOUBLE, "ctrl_pts", "", ddf_Mul(4, "num_of_ctrl_pts")),
**     ddf_Array(DDF_DOUBLE, "bounds", "", ddf_Dim(2)),
**     ddf_StructBlock("faces", "", ddf_Dim("num_faces")),
**       ddf_Field(DDF_PTR, "surf"), ddf_Field(DDF_PTR, "parm"),
**     ddf_End(),
**     ddf_Type(0x020000, "gdx_arc", ...), ...
**   };
**   const DDF *gdx;  ddf_Define("gdx", 1, 0, gdx_rows, std::size(gdx_rows), &gdx);
**
** Then walk a record (header included) with a visitor:
**   ddf_VisitType(DDF_MODE_ALLOC, gdx, ddf_TypeIndex(gdx, dtf), rec, visitor);
** A test of the module should compare d->ent_sizes[i] with sizeof its struct.
** Where the struct's layout is not the natural one of its members in order
** (a nested struct listed flat, explicit padding), pin it with
** ddf_At(offsetof(T, m), row) and ddf_Sized(ddf_Type(...), sizeof(T)).
**
** Record layout (decided here, once): a record is the 16-byte header
** (DTF, type index, own MDA_PTR, owner MDA_PTR) followed by the fields in
** definition order, each at its natural alignment for this build, exactly
** as a C struct with the same members in the same order:
**   short 2; int, long, float, count, let, ptr (MDA_PTR) 4; double 8;
**   char 1; fstring its length; vstring (char *) 8; union selector 2;
**   every array, string or structure kept in a memory block is one
**   pointer (8); a method takes no room.
** "long" is a 32-bit integer (int32_t) on every host.  The padding after a
** field is its gap; the record size is rounded up to the largest
** alignment among its fields.  A structure's element size is rounded up
** to the largest alignment of its members; a union is a 2-byte selector
** (int16_t) followed by its members, overlaid, at the first offset
** aligned for all of them.
**
** Other decisions:
**  - Storage kept outside the record: a one-dimensional array is a plain
**    memory block; an array of two or more dimensions is an array block of
**    the entity database (a[i][j] through row pointers), allocated through
**    the allocator installed with ddf_SetArrayAllocator.
**  - A union's selector is the 0-based index of the member in force; a
**    selector outside the union's members walks no member.
**  - The table of double constants for float and double defaults is empty:
**    a non-zero default of a float or double field is refused, both by
**    ddf_Define and by ddf_StoreTypedValue (INVALID_ARG).
**  - A type search that fails gives -1, which no function here uses as an
**    index; callers must test for it.
**  - The walk never hands a visitor more elements than the storage holds:
**    the count of an array or structure array kept in a block is limited to
**    what the block holds, and is 0 when there is no block.
**  - Division by zero in a dimension or a let gives 0.
**  - Flags A carry eight free bits for a definition's own users (printed
**    as "a0".."a7"); the walk does not read them.
*/
#ifndef ZV_TOOLKIT_DDF_DDF_H
#define ZV_TOOLKIT_DDF_DDF_H

#include <cstdint>
#include <cstdio>

#include "toolkit/mda/mda_types.h"
#include "toolkit/msg/msgsets.h"

/* ---- Messages of set DDF ------------------------------------------------ */
#define DDF_NULL_MEMPTR     MSGSET_ID(MSGSET_DDF, 1)
#define DDF_INVALID_ARG     MSGSET_ID(MSGSET_DDF, 2)
#define DDF_FIELD_NOT_FOUND MSGSET_ID(MSGSET_DDF, 3)
#define DDF_MALLOC_ERR      MSGSET_ID(MSGSET_DDF, 4)
#define DDF_OPEN_ERR        MSGSET_ID(MSGSET_DDF, 5)
#define DDF_READ_ERR        MSGSET_ID(MSGSET_DDF, 6)
#define DDF_VERSION_ERR     MSGSET_ID(MSGSET_DDF, 7)
#define DDF_ID_ERR          MSGSET_ID(MSGSET_DDF, 8)
#define DDF_NOT_UNION_TYPE  MSGSET_ID(MSGSET_DDF, 9)

/* Status codes that are not messages. */
#define DDF_TYPE_MISSING    0x9FFFB   /* type not in the definition */
#define DDF_SKIP_SUBENT     0x9FFFD   /* visitor: do not walk the sub-entity */
#define DDF_WALK_STOP       0x9FFFE   /* visitor: stop; the walk's result */
#define DDF_NAME_MISSING    0x8FFFF   /* name not in a definition */
#define DDF_BAD_LET         0x8FFFE   /* let sequence with a bad operation */

/* ---- Type codes (rows of the type table) --------------------------------- */
#define DDF_SHORT      1
#define DDF_INT        2
#define DDF_LONG       3
#define DDF_FLOAT      4
#define DDF_DOUBLE     5
#define DDF_CHAR       6
#define DDF_FSTRING    7
#define DDF_VSTRING    8
#define DDF_PTR        9
#define DDF_COUNT      10
#define DDF_STRUCT     11
#define DDF_ENDSTRUCT  12
#define DDF_LET        13
#define DDF_UNION      14
#define DDF_ENDUNION   15
#define DDF_SUBENT     16
#define DDF_DERIVED    17
#define DDF_METHOD     18
#define DDF_ENDENT     19
#define DDF_NTYPES     20

/* Flags B of a field descriptor. */
#define DDF_FB_ARRAY    0x01  /* an array */
#define DDF_FB_INLINE   0x02  /* its elements lie in the record */
#define DDF_FB_BLOCK    0x04  /* plain block; count from the dimensions */
#define DDF_FB_OUTSIDE  0x08  /* structures reached through pointers (unused) */
#define DDF_FB_UNION    0x40  /* the structure is a union */
#define DDF_FB_VARSIZE  0x80  /* count from the size of its block */

/* Dimension and let opcodes. */
#define DDF_OP_END    100     /* 'd': ends a let sequence */
#define DDF_OP_VALUE  101     /* a */
#define DDF_OP_ADD    102     /* a + b */
#define DDF_OP_SUB    103     /* a - b */
#define DDF_OP_MUL    104     /* a * b */
#define DDF_OP_DIV    105     /* a / b (integer) */

/* Walk modes (bits). */
#define DDF_MODE_ALLOC    1   /* give arrays kept outside the record storage */
#define DDF_MODE_FREE     2   /* free existing storage first */
#define DDF_MODE_REALLOC  4   /* resize existing storage to the count */

/* ent_info bits. */
#define DDF_ENT_HAS_PTRS  4   /* the type has ptr fields (set by ddf_Define) */

#define DDF_RECORD_HEADER 16  /* bytes of the record header */
#define DDF_MAXDIM        4
#define DDF_MAXVARS       127 /* count variables (and lets) of one type */

/* One dimension entry: an operand 0 or more is a constant, a negative one
** names the count variable of that number in the walk in progress.  For a
** count or let field, a is the field's own variable and op is 0. */
typedef struct DDF_DIM {
  int16_t a, b;
  uint8_t op;
} DDF_DIM;

/* A field descriptor. */
typedef struct DDF_FIELD {
  uint8_t flags_a;
  int16_t name;           /* index into fld_names; -1 none */
  int16_t desc;           /* index into fld_descs; 0 none */
  int16_t member_offset;  /* union: members' offset; let: first opcode */
  int16_t span;           /* struct: descriptors to its end; subent: size */
  int16_t end_gap;        /* endstruct: bytes after the last element */
  int16_t value;          /* default; struct: element size; subent: index
                          ** into subent_tfis */
  uint8_t type;
  uint8_t ordinal;        /* place in its type (saturates at 255) */
  uint8_t flags_b;
  uint8_t ndims;          /* fstring: the length is the last dimension */
  int16_t gap;            /* bytes after the field */
  DDF_DIM dims[DDF_MAXDIM];
} DDF_FIELD;

/* One operation of a let sequence: dest := a op b. */
typedef struct DDF_LETOP {
  int16_t a, b;
  int8_t dest;
  uint8_t op;
} DDF_LETOP;

/* A row of the type table. */
typedef struct DDF_TYPE {
  const char *keyword;
  const char *decl;
  int16_t size;           /* bytes in this build */
  int16_t fourth;
} DDF_TYPE;
extern const DDF_TYPE ddf_Types[DDF_NTYPES];

/* The definition's table list: name, number 1-20, offset in DDF. */
typedef struct DDF_TABLE {
  const char *name;
  int16_t number;
  uint16_t offset;
} DDF_TABLE;
extern const DDF_TABLE ddf_TableList[20];

/* A definition.  Each table is preceded by its count word.  Types are
** numbered by their place in typeforms (the type index). */
typedef struct DDF {
  char name[128];
  int32_t version, release, spare;
  int32_t nattr_names;  const char *const *attr_names;
  int32_t nattr_masks;  const int32_t *attr_masks;
  int32_t nptr_data;    const void *ptr_data;
  int32_t nptr_names;   const char *const *ptr_names;
  int32_t nptr_counts;  const int16_t *ptr_counts;
  int32_t nptr_indices; const int16_t *ptr_indices;
  int32_t nvdescs;      const void *vdescs;
  int32_t nopcodes;     const DDF_LETOP *opcodes;
  int32_t ntypes;       const int32_t *typeforms;   /* DTFs, ascending */
  int32_t nfld_names;   const char *const *fld_names;  /* sorted */
  int32_t nfld_descs;   const char *const *fld_descs;  /* [0] = "" */
  int32_t nfld_data;    const DDF_FIELD *fld_data;
  int32_t nfld_indices; const uint16_t *fld_indices;
  int32_t nent_names;   const char *const *ent_names;
  int32_t nent_fldcnts; const uint16_t *ent_fldcnts;  /* endent included */
  int32_t nent_descs;   const char *const *ent_descs;
  int32_t nent_uattrs;  const void *const *ent_uattrs;
  int32_t nent_sizes;   const uint16_t *ent_sizes;    /* header included */
  int32_t nent_info;    const uint8_t *ent_info;
  int32_t nsubent_tfis; const int16_t *subent_tfis;
} DDF;

/* Visitor of the field walk: (record, element count, type code, address,
** descriptor) -> 0 go on, DDF_WALK_STOP stop, DDF_SKIP_SUBENT (subent
** only) skip the sub-entity; any other non-zero value also ends the walk
** and becomes its result. */
typedef MSG_ID (*DDF_VISITOR)(void *record, int count, int type,
                              void *address, const DDF_FIELD *desc);

/* ---- Start-up, current definition, type lookup ----------------------- */
MSG_ID ddf_Init(int flags);      /* registers set DDF, resets the state */
const DDF *ddf_SetCurrent(const DDF *ddf);  /* returns the previous one;
                                            ** resets the type cache */
const DDF *ddf_GetCurrent(void);
int ddf_BinarySearch(const int32_t *array, int count, int32_t key);
/* Type index of a DTF in a definition (one-entry cache first), -1 when
** absent; DTF_NONE is always -1. */
int ddf_TypeIndex(const DDF *ddf, DTF dtf);
/* First descriptor of a type, or null for a bad index. */
const DDF_FIELD *ddf_FirstField(const DDF *ddf, int type_index);
/* Full name ("trans_list.drive") and description of a field in the current
** definition ("" when it has none). */
const char *ddf_FieldName(const DDF_FIELD *desc);
const char *ddf_FieldDesc(const DDF_FIELD *desc);

/* ---- Field walk and its helpers -------------------------------------- */
MSG_ID ddf_VisitFields(int mode, void *record, void *first,
                       const DDF_FIELD *desc, DDF_VISITOR visitor);
/* Walks a record of a type: makes the definition current, walks the fields
** after the header, puts the previous definition back, resets the cache. */
MSG_ID ddf_VisitType(int mode, const DDF *ddf, int type_index, void *record,
                     DDF_VISITOR visitor);
/* The block-pointer field of the array being walked (null outside one):
** a visitor given count 0 may hang storage there itself. */
void *ddf_ArrayField(void);
/* First element of an array kept outside the record, from the address the
** walk hands its visitor (an array block's row table, or a plain block). */
char *ddf_FirstElement(const DDF_FIELD *desc, void *block);
int32_t ddf_ElementCount(const DDF_FIELD *desc, const void *field);
int32_t ddf_ElementSize(const DDF_FIELD *desc);
MSG_ID ddf_Dimensions(const DDF_FIELD *desc, const void *block,
                      int32_t extents[DDF_MAXDIM], int *ndims);
MSG_ID ddf_FindField(DTF dtf, const DDF_FIELD *array, const DDF_FIELD **out);
MSG_ID ddf_StoreTypedValue(const DDF_FIELD *desc, void *element);
MSG_ID ddf_EvalLet(const DDF_LETOP *first, void *field);

/* Installed by the entity database: array blocks for arrays of two or more
** dimensions kept outside the record. */
typedef MSG_ID (*DDF_ARRAY_ALLOC)(int flags, void *parent, int elsize, int n,
                                  const int *dims, void **out);
typedef MSG_ID (*DDF_ARRAY_REALLOC)(int flags, void *parent, void *old,
                                    int elsize, int n, const int *dims,
                                    void **out);
void ddf_SetArrayAllocator(DDF_ARRAY_ALLOC alloc, DDF_ARRAY_REALLOC realloc);

/* ---- Dumps and printing ----------------------------------------------- */
#define DDF_DUMP_NOADDR 1   /* leave the descriptor address out */
MSG_ID ddf_DumpField(int flags, const DDF_FIELD *desc);
MSG_ID ddf_DumpEntityFields(int flags, DTF dtf);
/* Visitor that prints every element of a field, one line each, on the
** print stream (standard output unless the database sets another). */
MSG_ID ddf_PrintField(void *record, int count, int type, void *address,
                      const DDF_FIELD *desc);
FILE *ddf_SetPrintStream(FILE *stream);   /* returns the previous one */
const char *ddf_IndexSuffix(const DDF_FIELD *desc, const void *block);

/* ---- Compiled-in definitions ------------------------------------------ */
/* An operand of a source dimension or let: a constant, or the name of a
** count or let field met earlier in the type ("num_of_knots"; a member of
** a structure may be named by its own name or its full name). */
typedef struct DDF_OPERAND {
  int16_t value;
  const char *var;
} DDF_OPERAND;

typedef struct DDF_SRCDIM {
  uint8_t op;
  DDF_OPERAND a, b;
} DDF_SRCDIM;

/* Source row kinds and storage forms. */
#define DDF_ROW_TYPE   1
#define DDF_ROW_FIELD  2
#define DDF_ROW_END    3   /* closes the innermost struct or union */
#define DDF_STORE_SCALAR  0
#define DDF_STORE_INLINE  1
#define DDF_STORE_BLOCK   2
#define DDF_STORE_VARSIZE 3

typedef struct DDF_SRC {
  uint8_t row;
  uint8_t type;
  uint8_t store;
  uint8_t ndims;        /* dims given (or let operations) */
  uint8_t flags_a;
  uint8_t info;         /* type rows: ent_info bits */
  int16_t value;        /* default */
  DTF dtf;              /* type rows: the type; subent: the sub-entity */
  const char *name;
  const char *desc;
  DDF_SRCDIM dims[DDF_MAXDIM];  /* dimensions, or let operations */
  int32_t at;           /* ddf_At: offset + 1; 0 = natural place */
  int32_t size;         /* ddf_Sized: record or structure element size */
} DDF_SRC;

/* Builds a definition from its source rows (the DDF lives until
** ddf_Release).  A faulty table gives INVALID_ARG, issued with a text that
** names the definition, the row and the fault. */
MSG_ID ddf_Define(const char *name, int version, int release,
                  const DDF_SRC *rows, int nrows, const DDF **out);
void ddf_Release(const DDF *ddf);

/* Row makers.  Operands are an int constant or a field name. */
constexpr DDF_OPERAND ddf__Operand(int v) { return DDF_OPERAND{(int16_t)v, nullptr}; }
constexpr DDF_OPERAND ddf__Operand(const char *n) { return DDF_OPERAND{0, n}; }

template <class A>
constexpr DDF_SRCDIM ddf_Dim(A a) {
  return DDF_SRCDIM{DDF_OP_VALUE, ddf__Operand(a), DDF_OPERAND{0, nullptr}};
}
template <class A, class B>
constexpr DDF_SRCDIM ddf_Add(A a, B b) { return DDF_SRCDIM{DDF_OP_ADD, ddf__Operand(a), ddf__Operand(b)}; }
template <class A, class B>
constexpr DDF_SRCDIM ddf_Sub(A a, B b) { return DDF_SRCDIM{DDF_OP_SUB, ddf__Operand(a), ddf__Operand(b)}; }
template <class A, class B>
constexpr DDF_SRCDIM ddf_Mul(A a, B b) { return DDF_SRCDIM{DDF_OP_MUL, ddf__Operand(a), ddf__Operand(b)}; }
template <class A, class B>
constexpr DDF_SRCDIM ddf_Div(A a, B b) { return DDF_SRCDIM{DDF_OP_DIV, ddf__Operand(a), ddf__Operand(b)}; }

constexpr DDF_SRC ddf__Row(uint8_t row, uint8_t type, uint8_t store,
                           const char *name, const char *desc) {
  DDF_SRC r{};
  r.row = row;
  r.type = type;
  r.store = store;
  r.name = name;
  r.desc = desc ? desc : "";
  return r;
}
template <class... D>
constexpr DDF_SRC ddf__Dims(DDF_SRC r, D... d) {
  static_assert(sizeof...(D) <= DDF_MAXDIM, "at most four dimensions");
  const DDF_SRCDIM list[] = {d..., DDF_SRCDIM{}};
  r.ndims = (uint8_t)sizeof...(D);
  for (unsigned i = 0; i < sizeof...(D); i++) r.dims[i] = list[i];
  return r;
}

/* A record type; its fields follow until the next type row. */
constexpr DDF_SRC ddf_Type(DTF dtf, const char *name, const char *desc = "",
                           uint8_t info = 0) {
  DDF_SRC r = ddf__Row(DDF_ROW_TYPE, 0, 0, name, desc);
  r.dtf = dtf;
  r.info = info;
  return r;
}
/* A single value of a scalar type (short .. ptr, count); dflt is the
** default ddf_StoreTypedValue stores. */
constexpr DDF_SRC ddf_Field(uint8_t type, const char *name,
                            const char *desc = "", int dflt = 0) {
  DDF_SRC r = ddf__Row(DDF_ROW_FIELD, type, DDF_STORE_SCALAR, name, desc);
  r.value = (int16_t)dflt;
  return r;
}
/* A fixed string of len characters in the record. */
constexpr DDF_SRC ddf_String(const char *name, int len, const char *desc = "") {
  return ddf__Dims(ddf__Row(DDF_ROW_FIELD, DDF_FSTRING, DDF_STORE_SCALAR, name, desc),
                   ddf_Dim(len));
}
/* An array in the record; every dimension a constant (for fstring the
** last one is the length). */
template <class... D>
constexpr DDF_SRC ddf_Array(uint8_t type, const char *name, const char *desc, D... d) {
  return ddf__Dims(ddf__Row(DDF_ROW_FIELD, type, DDF_STORE_INLINE, name, desc), d...);
}
/* An array in a block hung on the record, its extents from the dimensions
** (constants or count fields). */
template <class... D>
constexpr DDF_SRC ddf_Block(uint8_t type, const char *name, const char *desc, D... d) {
  return ddf__Dims(ddf__Row(DDF_ROW_FIELD, type, DDF_STORE_BLOCK, name, desc), d...);
}
/* An array in a block whose first extent is whatever the block holds; the
** dimensions given are the inner ones. */
template <class... D>
constexpr DDF_SRC ddf_VarArray(uint8_t type, const char *name, const char *desc, D... d) {
  return ddf__Dims(ddf__Row(DDF_ROW_FIELD, type, DDF_STORE_VARSIZE, name, desc), d...);
}
/* Structures: members follow, closed by ddf_End().  ddf_Struct is one
** structure (or, with dimensions, a fixed array of them) in the record;
** ddf_StructBlock an array of them in a block sized by its dimensions;
** ddf_StructVar one sized by its block. */
template <class... D>
constexpr DDF_SRC ddf_Struct(const char *name, const char *desc = "", D... d) {
  return ddf__Dims(ddf__Row(DDF_ROW_FIELD, DDF_STRUCT,
                            sizeof...(D) ? DDF_STORE_INLINE : DDF_STORE_SCALAR, name, desc), d...);
}
template <class... D>
constexpr DDF_SRC ddf_StructBlock(const char *name, const char *desc, D... d) {
  return ddf__Dims(ddf__Row(DDF_ROW_FIELD, DDF_STRUCT, DDF_STORE_BLOCK, name, desc), d...);
}
constexpr DDF_SRC ddf_StructVar(const char *name, const char *desc = "") {
  return ddf__Row(DDF_ROW_FIELD, DDF_STRUCT, DDF_STORE_VARSIZE, name, desc);
}
/* A union in the record: a 2-byte selector, then its members (each one
** field, a structure included), closed by ddf_End(). */
constexpr DDF_SRC ddf_Union(const char *name, const char *desc = "") {
  return ddf__Row(DDF_ROW_FIELD, DDF_UNION, DDF_STORE_SCALAR, name, desc);
}
constexpr DDF_SRC ddf_End(void) {
  return ddf__Row(DDF_ROW_END, 0, 0, nullptr, nullptr);
}
/* A computed count: the operations run in order, each storing into the
** field's own variable (an operand may name the field itself to chain). */
template <class... O>
constexpr DDF_SRC ddf_Let(const char *name, const char *desc, O... ops) {
  return ddf__Dims(ddf__Row(DDF_ROW_FIELD, DDF_LET, DDF_STORE_SCALAR, name, desc), ops...);
}
/* The fields of another type of the definition, in place. */
constexpr DDF_SRC ddf_Subent(const char *name, DTF dtf, const char *desc = "") {
  DDF_SRC r = ddf__Row(DDF_ROW_FIELD, DDF_SUBENT, DDF_STORE_SCALAR, name, desc);
  r.dtf = dtf;
  return r;
}
constexpr DDF_SRC ddf_Method(const char *name, const char *desc = "") {
  return ddf__Row(DDF_ROW_FIELD, DDF_METHOD, DDF_STORE_SCALAR, name, desc);
}
/* Ends the walk of the type here (fields after it are not walked). */
constexpr DDF_SRC ddf_Derived(const char *name, const char *desc = "") {
  return ddf__Row(DDF_ROW_FIELD, DDF_DERIVED, DDF_STORE_SCALAR, name, desc);
}
/* Places a field at the offset its C struct gives it (offsetof in the
** struct that holds it: the record's struct, header included, for a field
** of the type; the element's struct for a member of a structure), for
** layouts that natural alignment alone does not give, such as members of a
** nested struct listed flat.  The offset may not lie before the end of the
** previous field; not for union members. */
constexpr DDF_SRC ddf_At(size_t offset, DDF_SRC r) {
  r.at = (int32_t)offset + 1;
  return r;
}
/* Declares the size of a type's record (sizeof its struct, header
** included) or of a structure's element; the end is padded to it, and a
** size smaller than the fields need is refused. */
constexpr DDF_SRC ddf_Sized(DDF_SRC r, size_t size) {
  r.size = (int32_t)size;
  return r;
}
/* Sets flags A of a row. */
constexpr DDF_SRC ddf_FlagsA(DDF_SRC r, uint8_t bits) {
  r.flags_a = bits;
  return r;
}

#endif
