/*
** map.h -- named parameters: program variables known by a message id
** whose message name is the parameter's name, with their type and
** address, for a dump of the settings in force.  The geometry library
** registers its parameters here at start-up.
**
** Decisions taken here, once:
**  - The dump is a heading line "Named parameters:" and one line per
**    parameter: two blanks, the full name padded to 32 columns, a blank,
**    the value: "%d" for an integer, "%.15g" for a double, the full name
**    of the message held by an enumerated parameter, "ON" or "OFF" for a
**    flag.
**  - The registry reads the variables only while dumping; it never writes
**    them and never frees them.
*/
#ifndef ZV_TOOLKIT_MAP_MAP_H
#define ZV_TOOLKIT_MAP_MAP_H

#include <cstdint>

#include "toolkit/msg/msg.h"

#define MAP_ID(n) MSGSET_ID(MSGSET_MAP, n)
#define MAP_INVALID_PTR             MAP_ID(1)
#define MAP_NULL_MEMPTR             MAP_ID(2)
#define MAP_MALLOC_ERR              MAP_ID(3)
#define MAP_REALLOC_ERR             MAP_ID(4)
#define MAP_INVALID_ARG             MAP_ID(5)
#define MAP_INVALID_OPTIONS         MAP_ID(6)
#define MAP_ALREADY_DEFINED         MAP_ID(7)
#define MAP_UNDEFINED               MAP_ID(8)
#define MAP_LIST_TOO_LONG           MAP_ID(9)
#define MAP_TOO_MANY_PARAMS         MAP_ID(10)
#define MAP_EMPTY_PARAM             MAP_ID(11)
#define MAP_UNKNOWN_TOKEN           MAP_ID(12)
#define MAP_SYNTAX_ERR              MAP_ID(13)
#define MAP_TREE_ERR                MAP_ID(14)
#define MAP_LIST_ERR                MAP_ID(15)
#define MAP_NO_MAPPING              MAP_ID(16)
#define MAP_EMPTY_LIST              MAP_ID(17)
#define MAP_NOT_DEFINED             MAP_ID(18)
#define MAP_INCORRECT_TYPE          MAP_ID(19)
#define MAP_NO_FORMS                MAP_ID(20)
#define MAP_PARAM_ALREADY_DEFINED   MAP_ID(21)
#define MAP_UNDEFINED_PARAM         MAP_ID(22)
#define MAP_INTERNAL_ERR            MAP_ID(23)
#define MAP_FILE_DOES_NOT_EXIST     MAP_ID(24)
#define MAP_OPEN_ERR                MAP_ID(25)
#define MAP_READ_ERR                MAP_ID(26)
#define MAP_PARSE_ERR               MAP_ID(27)
#define MAP_NO_MODEL                MAP_ID(28)
#define MAP_FILE_ERR                MAP_ID(29)
#define MAP_NOT_LISTABLE            MAP_ID(30)
#define MAP_CONDITIONAL_NO_MATCH    MAP_ID(31)
#define MAP_HAS_PARENTS             MAP_ID(32)
#define MAP_UNEXPECTED_DTF          MAP_ID(33)
#define MAP_NON_GENERAL_MAP         MAP_ID(34)
#define MAP_NO_TARGET_DDF           MAP_ID(35)
#define MAP_NO_PROCESS_CONDITIONAL  MAP_ID(36)
#define MAP_INVOKE_NONCONDITIONAL   MAP_ID(37)
#define MAP_CNDTL_NEST_TOO_DEEP     MAP_ID(38)
#define MAP_MESSAGE_COUNT 38

/* Parameter types. */
#define MAP_INT   0   /* int32_t */
#define MAP_DOUBLE 1  /* double */
#define MAP_ENUM  2   /* MSG_ID: the message name names the value */
#define MAP_FLAG  3   /* int32_t, zero or not */

MSG_ID map_Init(void);      /* set MAP, the registry, its buffer; 0 or the id issued */
MSG_ID map_Cleanup(void);   /* frees the buffer, deletes the registry */
MSG_ID map_DefineParam(int32_t flags, MSG_ID id, int32_t type, void *address);
MSG_ID map_DumpParams(void);

#endif
