/*
** mda_msg.cpp -- the MDA message set and the module's issuing helpers.
*/
#include "toolkit/mda/mda_int.h"
#include "toolkit/msg/msg.h"

// Holds the module's message texts and a parallel table of names and exception classes, and hands
// both to the message system as one set. A message is found by its position, so the two tables
// must keep the same order and length. mda__RegisterSet is called from mda_Init, ahead of the
// model deletions there that may already issue errors. The format items in a text fix the
// arguments its issuer passes: BAD_MBLOCK takes one address for %p, PTR_ALREADY_CREATED one entity
// pointer for %<PTR>.
static const char *const mda_texts[MDA_MESSAGE_COUNT] = {
  " Invalid model number specified.\n",
  " Invalid database pointer.\n",
  " Unexpected NULL memory pointer.\n",
  " Error allocating memory.\n",
  " Error reallocating memory.\n",
  " Invalid argument.\n",
  " Invalid combination of options.\n",
  " Entity cache is full.\n",
  " No more models available.\n",
  " No DDF was specified.\n",
  " Entity must be read/write locked.\n",
  " Entity locked too many times without being unlocked.\n",
  " Error processing entity parent list.\n",
  " No back pointer information exists in model.\n",
  " Parent not found in parent list of entity.\n",
  " Entity is referenced from another entity.\n",
  " Can not allocate an array which has 0 elements in one or more dimensions.\n",
  " Number of dimensions or element size specified is different than array was originally declared with.\n",
  " Reference to child entity not found in parent entity.\n",
  "+Invalid memory reference found in entity %<PTR2>.\n",
  "+Questionably large disk block (%ld bytes) found in entity %<PTR2>.\n",
  "+Bad block number (%d) in DBlock chain for entity %<PTR2>.\n",
  "+Bad pointer block number (%d) in DBlock chain for entity %<PTR2>.\n",
  " Callback function not found in callback list.\n",
  " Error using OTM tree.\n",
  " Error opening file %s.\n",
  " Incorrect database name found in saved model file %s.  Expected \"%s\" but found \"%s\".  Parsing aborted.\n",
  " Incorrect database version number found in saved model file %s.  Expected %d but found %d.  Parsing aborted.\n",
  " Newer database release number found in saved model file %s.  Expected %d but found %d.\n",
  " Older database release number found in saved model file %s.  Expected %d but found %d.\n",
  " Unknown entity name \"%s\" found in saved model file %s.  Parsing aborted.\n",
  " An error occurred while reading from the saved model file %s.  Parsing aborted.\n",
  " File already exists.\n",
  " An internal error occurred in function %s.\n",
  " Model %d specified as target of restore is not empty.\n",
  "+Cross model pointers are not currently supported.  Entity %<PTR> (%<PTR2>) referenced entity %<PTR> (%<PTR2>).  Pointer will be changed to MDA_NULL_PTR.\n",
  " Non-independent MBlock passed to mda_AddMemory.\n",
  " Bad MBlock found at address 0x%p.\n",
  " Bad backpointers found.\n",
  " No more db_ptr available.\n",
  "+The entity %<PTR> (%<PTR2>) is already defined in the current entity list. The new entry was not added to the current entity list.\n",
  "+The pointer %<PTR> has already been created in the current model.\n",
  " Saved model file %s, line %d: %s.  Parsing aborted.\n",
  " An error occurred while writing the saved model file %s.  The file is left as it was.\n",
};

// The last value is the entry's index in mda_texts, written out by hand. The macro serves this
// table alone and is undefined right after it.
#define N(name, cls, i) {name, cls, i}
// A new message needs a text, a name and a higher MDA_MESSAGE_COUNT together, best at the end so
// that existing indexes stay put. Surplus entries do not compile, but missing ones are silently
// filled with null pointers. Only MALLOC_ERR and REALLOC_ERR carry EXC_MEMORY and only
// FILE_WRITE_ERR carries EXC_FILEIO; the rest, FILE_READ_ERR and OPEN_ERR among them, are
// EXC_NONE. As a check of the pairing, index 16 is ZERO_DIM here and the text about an array with
// 0 elements there.
static const MSG_NAME mda_names[MDA_MESSAGE_COUNT] = {
  N("INVALID_MODEL", EXC_NONE, 0), N("INVALID_PTR", EXC_NONE, 1), N("NULL_MEMPTR", EXC_NONE, 2),
  N("MALLOC_ERR", EXC_MEMORY, 3), N("REALLOC_ERR", EXC_MEMORY, 4), N("INVALID_ARG", EXC_NONE, 5),
  N("INVALID_OPTIONS", EXC_NONE, 6), N("CACHE_FULL", EXC_NONE, 7), N("NO_MORE_MODEL", EXC_NONE, 8),
  N("NO_DDF", EXC_NONE, 9), N("NOT_RWLOCKED", EXC_NONE, 10), N("TOO_MANY_LOCKS", EXC_NONE, 11),
  N("PAR_LIST_ERR", EXC_NONE, 12), N("NO_BACKPTRS", EXC_NONE, 13),
  N("PAR_NOT_FOUND", EXC_NONE, 14), N("HAS_PARENTS", EXC_NONE, 15), N("ZERO_DIM", EXC_NONE, 16),
  N("ARRAY_MISMATCH", EXC_NONE, 17), N("CHILD_NOT_FOUND", EXC_NONE, 18),
  N("DBG_BADMEMREF", EXC_NONE, 19), N("DBG_BIGDBLOCK", EXC_NONE, 20),
  N("DBG_BADBLOCKNUM", EXC_NONE, 21), N("DBG_BADPTRNUM", EXC_NONE, 22),
  N("CALLBACK_NOT_FOUND", EXC_NONE, 23), N("TREE_ERR", EXC_NONE, 24), N("OPEN_ERR", EXC_NONE, 25),
  N("INCORRECT_DBNAME", EXC_NONE, 26), N("INCORRECT_DBVERSION", EXC_NONE, 27),
  N("NEWER_DBRELEASE", EXC_NONE, 28), N("OLDER_DBRELEASE", EXC_NONE, 29),
  N("UNKNOWN_NAME", EXC_NONE, 30), N("FILE_READ_ERR", EXC_NONE, 31),
  N("FILE_EXISTS", EXC_NONE, 32), N("INTERNAL_ERR", EXC_NONE, 33),
  N("MODEL_NOT_EMPTY", EXC_NONE, 34), N("CROSS_MODEL_PTR", EXC_NONE, 35),
  N("NOT_IND_MBLOCK", EXC_NONE, 36), N("BAD_MBLOCK", EXC_NONE, 37),
  N("BAD_BACKPTRS", EXC_NONE, 38), N("NO_MORE_PTR", EXC_NONE, 39),
  N("DUPLICATE_ENTLIST_ENTRY", EXC_NONE, 40), N("PTR_ALREADY_CREATED", EXC_NONE, 41),
  N("SAVED_FILE_BAD", EXC_NONE, 42), N("FILE_WRITE_ERR", EXC_FILEIO, 43),
};
#undef N

// Registration passes the address of this object, so it and both tables are static and last as
// long as the program.
static const MSG_SET mda_set = {MSGSET_MDA, MDA_MESSAGE_COUNT, "MDA",
                                mda_texts, mda_names};

/* Registers the set; called from mda_Init. */
void mda__RegisterSet(void) { msg_RegisterSet(&mda_set); }

