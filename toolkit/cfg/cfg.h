/*
** cfg.h -- the configuration-file reader.
**
** A configuration text is a run of sections ("name:") holding statements
** ("key = value, value, ...;").  Values are integers, doubles, double-quoted
** strings and brace groups ("{...}") for arrays of structures; "#" runs a
** comment to the line end, "/" "*" ... "*" "/" a comment over lines.
** cfg_ReadFile parses such a text and fills a new model of the entity
** database: one record per section, of the type the section is named
** after, one field per key, typed by the data definition given.  The
** records are found again with cfg_GetEntity; they live until the model is
** deleted (msg_Shutdown deletes every configuration model still there).
**
** Decisions taken here, once:
**  - The echo of an offending line names its source with the word "first"
**    (the file or text read) or "second" (the second text).
**  - Identifiers longer than 79 characters and strings longer than 259 are
**    refused with RANGE_ERROR and the line's echo; the statement is
**    skipped.  A text that ends inside a string is UNEXPECTED_EOF and ends
**    the parse; nothing is read past the text.
**  - A NUL byte before the end of a file is reported where it stands (the
**    echo with its line and column, then READ_ERROR naming the file) and
**    read as a blank, so the rest of the file is still read.
**  - LF, CR LF and CR each end a line wherever they stand (CR LF counts
**    once), in a file and in a text given by the caller alike: a file
**    whose lines end in different ways, edited on two systems, reads as
**    written.  A UTF-8 byte-order mark before the first line is skipped;
**    every other byte is taken as it stands.
**  - A "#" inside a comment, and a "/" "*" inside a "#" comment, are
**    text of the comment, without a message.  A "/" "*" inside a "/" "*"
**    comment is a warning (NESTED_COMMENT with the line's echo): comments
**    do not nest, so the first close ends it; the parse goes on.
**  - The notes of the reader are posted at level WARNING and are no
**    errors (cfg_ErrorCount): that nested comment, and a number
**    converted to its field's type (I_TO_D, D_TO_I), whose value is used.
**    Their echo reads "Line #N <first>", without the words "Syntax Error".
**  - An exponent makes a number a double with or without a decimal point:
**    1e-3 reads as 1.0e-3.
**  - Integers and doubles are range-checked before they can overflow; a
**    double given to an integer field outside -2147483648..2147483647 is
**    RANGE_ERROR (after D_TO_I) and stores 0.
**  - An unknown type id asked of cfg_GetEntity prints as "unknown".
**  - Messages are printed at once (level ERROR) without flushing or
**    discarding the messages already pending.
**  - A file is read only when it is a regular file of at most
**    TK_TEXT_FILE_LIMIT bytes (toolkit/tk/tk.h); otherwise the read fails
**    with TKS_NOT_REGULAR or TKS_TOO_LARGE, printed with the file's name.
*/
#ifndef ZV_TOOLKIT_CFG_CFG_H
#define ZV_TOOLKIT_CFG_CFG_H

#include <cstdint>

#include "toolkit/mda/mda_types.h"
#include "toolkit/msg/msgsets.h"

struct DDF;

#define CFG_ID(n) MSGSET_ID(MSGSET_CFG, n)
#define CFG_BINARY_UNSUPPORTED   CFG_ID(1)
#define CFG_CB_EXP               CFG_ID(2)
#define CFG_CB_INVAL             CFG_ID(3)
#define CFG_CEQ_EXP              CFG_ID(4)
#define CFG_CLOSE_ERROR          CFG_ID(5)
#define CFG_COP_EXP              CFG_ID(6)
#define CFG_DATA_IGNORED         CFG_ID(7)
#define CFG_D_TO_I               CFG_ID(8)
#define CFG_ENT_NOT_FOUND        CFG_ID(9)
#define CFG_ENT_WO_SECTION       CFG_ID(10)
#define CFG_IDEN_EXP             CFG_ID(11)
#define CFG_INVALID_DDF          CFG_ID(12)
#define CFG_INVALID_DEFAULT      CFG_ID(13)
#define CFG_INVALID_COMBO        CFG_ID(14)
#define CFG_INVALID_COUNT        CFG_ID(15)
#define CFG_INVALID_MODEL        CFG_ID(16)
#define CFG_INVALID_NAME         CFG_ID(17)
#define CFG_INVALID_SECTION      CFG_ID(18)
#define CFG_I_TO_D               CFG_ID(19)
#define CFG_LOCK_ERROR           CFG_ID(20)
#define CFG_MALLOC_ERROR         CFG_ID(21)
#define CFG_MODEL_INIT_ERROR     CFG_ID(22)
#define CFG_MODEL_ALLOC_ERROR    CFG_ID(23)
#define CFG_MULT_DIM_ARRAY       CFG_ID(24)
#define CFG_NESTED_COMMENT       CFG_ID(25)
#define CFG_NEWLINE_STRING       CFG_ID(26)
#define CFG_NO_ENTITIES          CFG_ID(27)
#define CFG_NOT_SUPPORTED        CFG_ID(28)
#define CFG_NOT_UNIQUE           CFG_ID(29)
#define CFG_OB_EXP               CFG_ID(30)
#define CFG_OB_INVAL             CFG_ID(31)
#define CFG_OPEN_ERROR           CFG_ID(32)
#define CFG_PARAM_REDEC          CFG_ID(33)
#define CFG_PARSE_ERROR          CFG_ID(34)
#define CFG_PRINT_USAGE          CFG_ID(35)
#define CFG_PS_ERROR             CFG_ID(36)
#define CFG_PVAL_EXP             CFG_ID(37)
#define CFG_RANGE_ERROR          CFG_ID(38)
#define CFG_READ_ERROR           CFG_ID(39)
#define CFG_SECTION_MISSING      CFG_ID(40)
#define CFG_ST_ARRAY             CFG_ID(41)
#define CFG_TRAVERSE_ENT_ERROR   CFG_ID(42)
#define CFG_TRAVERSE_MODEL_ERROR CFG_ID(43)
#define CFG_UNEXPECTED_EOF       CFG_ID(44)
#define CFG_UNDEFINED_SYMBOL     CFG_ID(45)
#define CFG_UNKNOWN_OPTION       CFG_ID(46)
#define CFG_UNLOCK_ERROR         CFG_ID(47)
#define CFG__ARRAY_ERROR         CFG_ID(48)
#define CFG__ADDL_ERROR          CFG_ID(49)
#define CFG__ADDT_ERROR          CFG_ID(50)
#define CFG__DELETEL_ERROR       CFG_ID(51)
#define CFG__DELETET_ERROR       CFG_ID(52)
#define CFG__DIM_ERROR           CFG_ID(53)
#define CFG__ERROR_RECORD        CFG_ID(54)
#define CFG__ERROR_PTR           CFG_ID(55)
#define CFG__GETL_ERROR          CFG_ID(56)
#define CFG__INVALID_TYPE        CFG_ID(57)
#define CFG__LIST_ERROR          CFG_ID(58)
#define CFG__MOD_UDATA_ERROR     CFG_ID(59)
#define CFG__RESETL_ERROR        CFG_ID(60)
#define CFG__RESETT_ERROR        CFG_ID(61)
#define CFG__STRUCT_COUNT_ERROR  CFG_ID(62)
#define CFG__TREE_ERROR          CFG_ID(63)
#define CFG__UNKNOWN_TYPE        CFG_ID(64)
#define CFG__WARNING_RECORD      CFG_ID(65)   /* the echo before a warning */
#define CFG_MESSAGE_COUNT 65

/* A parsing step failed and its message is already given. */
#define CFG_REPORTED 0x11FFFF

/* cfg_ReadFile flags. */
#define CFG_SOURCE_TEXT 0x1   /* the source is the text itself */

MSG_ID cfg_Init(void);      /* registers set CFG, forgets the model list */
MSG_ID cfg_Cleanup(void);   /* deletes every configuration model left */

MSG_ID cfg_ReadFile(int32_t flags, const DDF *ddf, const char *source,
                    const char *second, int *model);
MSG_ID cfg_GetEntity(int model, DTF dtf, MDA_PTR *ptr);
/* The errors reported since the last cfg_ReadFile began: a read that
** recovered from a syntax error returns 0 and leaves this above 0.  The
** warnings are not counted: a nested comment and a number converted to
** its field's type (I_TO_D, D_TO_I: the value is used). */
int32_t cfg_ErrorCount(void);
void cfg_StrToLower(char *text);

#endif
