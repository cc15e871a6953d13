/*
** cfg_int.h -- the configuration reader's module state, shared by its
** source files only: the scanner, the parse (sections, parameters, value
** lists) and the list of configuration models.
*/
#ifndef ZV_TOOLKIT_CFG_INT_H
#define ZV_TOOLKIT_CFG_INT_H

#include <map>
#include <string>
#include <vector>

#include "toolkit/cfg/cfg.h"
#include "toolkit/lst/lst.h"
#include "toolkit/msg/msg.h"

/* Token kinds. */
#define CFG_TK_IDENT    1
#define CFG_TK_ASSIGN   2
#define CFG_TK_INT      4
#define CFG_TK_DOUBLE   8
#define CFG_TK_STRING   16
#define CFG_TK_END      32
#define CFG_TK_COLON    64
#define CFG_TK_EOF      128
#define CFG_TK_COMMA    256
#define CFG_TK_OBRACE   512
#define CFG_TK_INVALID  2048
#define CFG_TK_CBRACE   16384
/* Not tokens: the scan failed, its message given; the parse must stop. */
#define CFG_TK_FAILED   0x10000   /* the statement is skipped */
#define CFG_TK_FATAL    0x20000   /* the parse ends */

/* Value kinds of a value list. */
#define CFG_V_INT     2
#define CFG_V_DOUBLE  5
#define CFG_V_STRING  8
#define CFG_V_GROUP   11
#define CFG_V_ENDGRP  12
#define CFG_V_EMPTY   (-1)

#define CFG_IDENT_MAX   79
#define CFG_STRING_MAX  259
#define CFG_ECHO_MAX    259
#define CFG_BUFSTEP     32000

struct CfgValue {
  int32_t kind;
  int32_t i;
  double d;
  std::string s;
};

struct CfgParam {
  std::vector<CfgValue> values;
  int used;
  long line;
};

struct CfgSection {
  std::map<std::string, CfgParam> params;
  int used;
  long line;
};

struct CfgScan {
  const char *text;        /* first byte of the text being parsed */
  const char *end;         /* its terminating NUL */
  const char *pos;
  const char *tok;         /* start of the current token */
  const char *line_start;
  long line;
  long stmt_line;
  int pass;
  const char *file;        /* name of the file read, or null */
};

struct CfgParse {
  std::map<std::string, CfgSection> sections;
  CfgSection *current;
  CfgParam *stmt;          /* filled by the statement being parsed */
  int pending;             /* the default section has no header yet */
};

/* A node of a model's type index. */
struct CfgIndexEl {
  int32_t dtf;
  MDA_PTR ptr;
};

extern CfgScan cfg__S;
extern CfgParse *cfg__P;
extern const MSG_SET cfg__Set;

/* Messages: flag 1 echoes the offending line first; id 0 only echoes and
** gives CFG_REPORTED.  Flag 2 posts at level WARNING: the read goes on
** and the value is used, so it is no error (cfg_ErrorCount). */
#define CFG_ECHO 1
#define CFG_WARN 2
MSG_ID cfg_Error(int32_t flags, MSG_ID id, ...);
/* Errors reported since the last cfg_ReadFile began. */
extern int32_t cfg__Errors;

/* Scanner. */
void cfg__StartText(const char *text, const char *end, int pass);
int cfg__NextToken(void);
std::string cfg__Identifier(void);
MSG_ID cfg__IntValue(int32_t *v);
MSG_ID cfg__DoubleValue(double *v);
MSG_ID cfg__StringValue(std::string *v);
MSG_ID cfg__SkipToEnd(void);

/* Parse of one text (pass 1 creates the section tree). */
MSG_ID cfg__Parse(void);
void cfg__ResetParse(void);
void cfg__ReleaseParse(void);

/* Reads a whole file into a new buffer. */
MSG_ID cfg__LoadFile(const char *name, char **text, size_t *len);
/* Parses the first text (len bytes, named file or null) and the second;
** the parse stays in cfg__P until cfg__ReleaseParse.  PARSE_ERROR when
** either parse failed. */
MSG_ID cfg__ParseTexts(const char *text, size_t len, const char *file, const char *second);

/* Binding and filling (need the definition current). */
MSG_ID cfg__Bind(const DDF *ddf, int model);
MSG_ID cfg__FillModel(int model);
OTM_TREE *cfg__Index(int model);

#endif
