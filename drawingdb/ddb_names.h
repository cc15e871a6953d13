/*
** ddb_names.h -- names as drawing files write them, for the readers of DXF
** and DWG files: where a character ends (an escape of a character beyond
** the file's code page, a sequence of UTF-8), a text cut to a field's room
** at a character's end, and the names of one kind kept apart where a name
** field (TXL_NAME_LEN) cannot hold them whole.
*/
#ifndef ZV_DRAWINGDB_DDB_NAMES_H
#define ZV_DRAWINGDB_DDB_NAMES_H

#include <cstddef>
#include <string>
#include <unordered_map>

/* The bytes of the character at text[at] (n bytes in all): 7 for an
** escape \U+XXXX, 8 for \M+nXXXX (a character of two bytes), 2 to 4 for a
** sequence of UTF-8 (files of later releases), else 1. */
size_t txl_CharLength(const char *text, size_t n, size_t at);
/* How many of the n bytes of text fit room bytes without cutting a
** character. */
size_t txl_CutLength(const char *text, size_t n, size_t room);

/* The n bytes of a text another program cut already, with no notion of
** characters (a drawing-file library's field), up to the end of its last
** whole character: an escape begun in its last bytes and not ended there
** ("\U+04") is left off.  A byte beyond ASCII at the end stands: in a
** file of a code page it is a character of its own. */
size_t txl_WholeLength(const char *text, size_t n);

/* The names of one kind (blocks, layers, UCS) of one drawing as a name
** field holds them.  A name that fits is kept as written; a longer one is
** cut at a character's end; a name whose cut, or which fitting, another
** name of the kind holds already is kept apart by a made-up suffix on its
** cut ("~2", "~3", ...), as the details of blocks cut to one detail name
** are kept apart.  Each name as written keeps one name throughout. */
struct txl_NameKeeper {
  std::unordered_map<std::string, std::string> kept;    /* as written -> as kept */
  std::unordered_map<std::string, std::string> holder;  /* as kept -> as written */
};

/* Names shorter than this fit, and no name made here is so short: they
** are kept as written with no look-up. */
#define TXL_NAME_LOOKUP_MIN 24

/* The name field's text (TXL_NAME_LEN bytes, NUL-ended) of the name
** written as text (n bytes).  *agrees: when the name was kept apart, the
** name as written whose kept name it agreed with; else empty.  Throws
** std::bad_alloc. */
void txl_KeepName(txl_NameKeeper *k, const char *text, size_t n, char *field, std::string *agrees);

#endif
