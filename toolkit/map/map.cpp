/*
** map.cpp -- the named-parameter registry and the MAP message set.
**
** The set speaks of a mapping engine that this system does not have; its
** ids stay valid for code that passes them on.
*/
#include <cstdio>
#include <cstdlib>

#include "toolkit/lst/lst.h"
#include "toolkit/map/map.h"

// Keeps one process-wide registry of program variables, keyed by message id, and prints their
// current values. map_Init registers the message set and creates the tree and line buffer;
// map_DefineParam adds records; map_DumpParams walks them in id order and reads each variable
// through its stored address, so a variable must outlive its registration. map_Cleanup releases
// tree and buffer. Without a registry, defining fails with MAP_TREE_ERR, while dumping prints
// nothing and returns 0.
static const char *const map__texts[] = {
  " Invalid database pointer.\n",
  " Unexpected NULL memory pointer.\n",
  " Error allocating memory.\n",
  " Error reallocating memory.\n",
  " Invalid argument.\n",
  " Invalid combination of options.\n",
  " Mapping \"%s\" is already defined.\n",
  " Mapping \"%s\" is not defined.\n",
  " Mapping list \"%s\" contains more than %d mappings.\n",
  " Too many parameters specified for \"%s\".  Maximum number of parameters is %d.\n",
  " Empty parameter string.\n",
  " Unknown token %d passed to map_EnableMapping.\n",
  " Syntax error parsing mapping parameter \"%s\".\n",
  " Error using OTM tree.\n",
  " Error using OLM tree.\n",
  "+No mapping enabled for entity %<PTR> (%<PTR2>).\n",
  " Mapping list \"%s\" does not contain any entries.\n",
  " Mapping \"%s\" is not defined.\n",
  "+An incorrect type was passed into map_DispatchEntity for %<PTR> (%<PTR2>). The type "
  "expected was %<DTF>, the type found was %<DTF>.\n",
  " Could not expand forms for mapping \"%s\".\n",
  " Mapping parameter \"%s\" is already defined.\n",
  " Mapping parameter \"%s\" is not defined.\n",
  " An internal error occurred in function %s.\n",
  " Mapping file %s does not exist.\n",
  " Error opening file %s.\n",
  " Error reading file %s.\n",
  " Error while parsing argument list.\n",
  " Could not determine the model number for the model name %s.\n",
  " Error on or before line %d of mapping file %s.\n",
  " Mapping \"%s\" can not be made part of a mapping list.\n",
  " Mapping \"%s\" can not be made a component of the conditional mapping, \"%s\".\n",
  "+Could not delete entity %<PTR> (%<PTR2>) in map_ProcessEntity because entity has "
  "parents.\n",
  "+Expected DTF %<DTF> but found %<DTF> for %<PTR> (%<PTR2>) in map_ProcessEntity while "
  "processing output of mapping \"%s\".\n",
  "+map_ProcessEntity called for %<PTR> (%<PTR2>) from mapping \"%s\" which was not defined "
  "with MAP_GENERAL.\n",
  "+map_ProcessEntity called for %<PTR> (%<PTR2>) from mapping \"%s\" which was defined with "
  "a target DDF of NULL.\n",
  "+map_ProcessEntity called for %<PTR> (%<PTR2>) from mapping \"%s\" which was defined as a "
  "conditional mapping.  map_ProcessEntity may not be called from conditional mappings.\n",
  "+map_InvokeMapping called for %<PTR> (%<PTR2>) from mapping \"%s\" which was not defined "
  "as a conditional mapping.\n",
  "+An attempt was made to nest conditional mappings beyond the limit for DTF, %<DTF>\n",
};

// Rows run in step with map__texts and the last field counts from 0, one below the number in the
// id: MAP_TREE_ERR is MAP_ID(14), its row holds 13, and the text at index 13 is the OTM tree
// error.
static const MSG_NAME map__names[] = {
  {"INVALID_PTR", EXC_NONE, 0},
  {"NULL_MEMPTR", EXC_NONE, 1},
  {"MALLOC_ERR", EXC_MEMORY, 2},
  {"REALLOC_ERR", EXC_MEMORY, 3},
  {"INVALID_ARG", EXC_NONE, 4},
  {"INVALID_OPTIONS", EXC_NONE, 5},
  {"ALREADY_DEFINED", EXC_NONE, 6},
  {"UNDEFINED", EXC_NONE, 7},
  {"LIST_TOO_LONG", EXC_NONE, 8},
  {"TOO_MANY_PARAMS", EXC_NONE, 9},
  {"EMPTY_PARAM", EXC_NONE, 10},
  {"UNKNOWN_TOKEN", EXC_NONE, 11},
  {"SYNTAX_ERR", EXC_NONE, 12},
  {"TREE_ERR", EXC_NONE, 13},
  {"LIST_ERR", EXC_NONE, 14},
  {"NO_MAPPING", EXC_NONE, 15},
  {"EMPTY_LIST", EXC_NONE, 16},
  {"NOT_DEFINED", EXC_NONE, 17},
  {"INCORRECT_TYPE", EXC_NONE, 18},
  {"NO_FORMS", EXC_NONE, 19},
  {"PARAM_ALREADY_DEFINED", EXC_NONE, 20},
  {"UNDEFINED_PARAM", EXC_NONE, 21},
  {"INTERNAL_ERR", EXC_NONE, 22},
  {"FILE_DOES_NOT_EXIST", EXC_NONE, 23},
  {"OPEN_ERR", EXC_NONE, 24},
  {"READ_ERR", EXC_NONE, 25},
  {"PARSE_ERR", EXC_NONE, 26},
  {"NO_MODEL", EXC_NONE, 27},
  {"FILE_ERR", EXC_NONE, 28},
  {"NOT_LISTABLE", EXC_NONE, 29},
  {"CONDITIONAL_NO_MATCH", EXC_NONE, 30},
  {"HAS_PARENTS", EXC_NONE, 31},
  {"UNEXPECTED_DTF", EXC_NONE, 32},
  {"NON_GENERAL_MAP", EXC_NONE, 33},
  {"NO_TARGET_DDF", EXC_NONE, 34},
  {"NO_PROCESS_CONDITIONAL", EXC_NONE, 35},
  {"INVOKE_NONCONDITIONAL", EXC_NONE, 36},
  {"CNDTL_NEST_TOO_DEEP", EXC_NONE, 37},
};

// Adjacent literals join, so a comma lost between two texts would fuse them and shift the later
// ones; the count then drops to 37 and the build stops. The order of the rows is not checked here
// and has to be kept by hand.
static_assert(sizeof(map__texts) / sizeof(map__texts[0]) == MAP_MESSAGE_COUNT);
static_assert(sizeof(map__names) / sizeof(map__names[0]) == MAP_MESSAGE_COUNT);

static const MSG_SET map__set = {MSGSET_MAP, MAP_MESSAGE_COUNT, "MAP", map__texts, map__names};

/* One parameter, ordered by id as a signed 32-bit number. */
struct MapParam {
  // Must stay the first field: otm_CompareInt32 reads the start of the element, and
  // map_DefineParam searches with the address of a bare id.
  MSG_ID id;
  // One of MAP_INT, MAP_DOUBLE, MAP_ENUM or MAP_FLAG. It is stored unchecked; another value shows
  // up only when dumping.
  int32_t type;
  // Borrowed from the caller. The type decides how it is read, so the two must agree.
  void *address;
};

// Size of both the heap buffer and the stack fallback in map_DumpParams, so one snprintf limit
// fits either.
#define MAP__BUFSIZE 1024

static OTM_TREE *map__params;
static char *map__buffer;

// May be called before any start-up or twice in a row: both pointers are reset to null, free
// accepts null, and a missing tree counts as status 0.
MSG_ID map_Cleanup(void) {
  free(map__buffer);
  map__buffer = nullptr;
  MSG_ID st = map__params ? otm_Delete(0, map__params) : 0;
  map__params = nullptr;
  return st;
}

MSG_ID map_Init(void) {
  // Comes before anything that can issue a MAP message, so that the set is known by then.
  msg_RegisterSet(&map__set);
  /* A second start-up without a clean-up must not keep the old registry. */
  map_Cleanup();
  MSG_ID st = 0;
  map__params = otm_Create(0, sizeof(MapParam), otm_CompareInt32, nullptr);
  if (!map__params)
    st = msg_Issue(0, MAP_TREE_ERR, MSG_ERROR);
  map__buffer = (char *)malloc(MAP__BUFSIZE);
  // Testing st keeps the first failure as the result. If only the buffer fails, the registry stays
  // usable and the dump falls back to its stack buffer.
  if (!map__buffer && !st)
    st = msg_Issue(0, MAP_MALLOC_ERR, MSG_ERROR);
  return st;
}

MSG_ID map_DefineParam(int32_t flags, MSG_ID id, int32_t type, void *address) {
  (void)flags;
  if (!map__params)
    return msg_Issue(0, MAP_TREE_ERR, MSG_ERROR);
  // otm_InsertFind returns the existing element for a known key, which would pass for success, so
  // duplicates are looked for first. The search is quiet because finding nothing is the normal
  // case.
  if (otm_Find(OTM_QUIET, map__params, &id))
    return msg_Issue(0, MAP_PARAM_ALREADY_DEFINED, MSG_ERROR, msg_GetName(id));
  MapParam p = {id, type, address};
  if (!otm_InsertFind(0, map__params, &p))
    return msg_Issue(0, MAP_TREE_ERR, MSG_ERROR);
  return 0;
}

MSG_ID map_DumpParams(void) {
  if (!map__params)
    return 0;
  char local[MAP__BUFSIZE];
  // Lets the dump work even when map_Init could not get its buffer.
  char *line = map__buffer ? map__buffer : local;
  fputs("Named parameters:\n", stdout);
  MSG_ID st = 0;
  // The walk position is kept in the tree, so the loop has no break and leaves only when otm_Next
  // returns null.
  for (MapParam *p; (p = (MapParam *)otm_Next(0, map__params)) != nullptr;) {
    if (st)
      continue;   /* finish the walk so that the next one starts afresh */
    const char *name = msg_GetName(p->id);
    // Selects the type through which the address is read; the variable is read now, so the dump
    // shows its present value and not the one at definition.
    switch (p->type) {
    case MAP_INT:
      snprintf(line, MAP__BUFSIZE, "  %-32s %d\n", name, *(const int32_t *)p->address);
      break;
    case MAP_DOUBLE:
      snprintf(line, MAP__BUFSIZE, "  %-32s %.15g\n", name, *(const double *)p->address);
      break;
    case MAP_ENUM:
      // The variable itself holds a message id, and the name of that id is printed as the value.
      snprintf(line, MAP__BUFSIZE, "  %-32s %s\n", name,
               msg_GetName(*(const MSG_ID *)p->address));
      break;
    case MAP_FLAG:
      // Any non-zero value counts as set, so -1 prints ON as well.
      snprintf(line, MAP__BUFSIZE, "  %-32s %s\n", name,
               *(const int32_t *)p->address ? "ON" : "OFF");
      break;
    default:
      // The first unknown type sets the result. Lines already written stay, this parameter gets
      // none, and the later ones are walked over without output.
      st = msg_Issue(0, MAP_INTERNAL_ERR, MSG_ERROR, "map_DumpParams");
      continue;
    }
    fputs(line, stdout);
  }
  return st;
}
