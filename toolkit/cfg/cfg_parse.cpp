/*
** cfg_parse.cpp -- the statement parser: sections, key = value lists,
** brace groups, and recovery after a syntax error.
**
** The parse builds, per section, the parameters and their value lists in
** the order met; binding and filling read them afterwards.  Syntax errors
** are reported with the echo and the parse resumes after the next ";" or
** ":"; only the end of the text in the wrong place, a statement before the
** first of several headers and a repeated header end it.
*/
#include <new>

#include "toolkit/cfg/cfg_int.h"

CfgParse *cfg__P;

void cfg__ReleaseParse(void) {
  delete cfg__P;
  cfg__P = nullptr;
}

void cfg__ResetParse(void) {
  cfg__ReleaseParse();
  cfg__P = new CfgParse();
  CfgSection &dflt = cfg__P->sections[""];
  dflt.line = 1;
  cfg__P->current = &dflt;
  cfg__P->pending = 1;
}

/* Stores one value of the statement's key in the current section. */
static void cfg__Store(const std::string &key, CfgValue v) {
  CfgParse *P = cfg__P;
  if (!P->stmt) {
    auto it = P->current->params.find(key);
    if (it != P->current->params.end()) {
      if (cfg__S.pass == 1)
        cfg_Error(0, CFG_PARAM_REDEC, cfg__S.stmt_line, key.c_str());
      it->second.values.clear();
    } else {
      it = P->current->params.emplace(key, CfgParam{}).first;
    }
    P->stmt = &it->second;
    P->stmt->line = cfg__S.stmt_line;
  }
  P->stmt->values.push_back(std::move(v));
}

static CfgValue cfg__Mark(int32_t kind) {
  CfgValue v{};
  v.kind = kind;
  return v;
}

/* A header "name:". */
static MSG_ID cfg__Section(const std::string &name) {
  CfgParse *P = cfg__P;
  if (P->pending) {
    CfgSection &dflt = P->sections[""];
    if (!dflt.params.empty())
      return cfg_Error(0, CFG_SECTION_MISSING);
    auto node = P->sections.extract("");
    node.key() = name;
    node.mapped().line = cfg__S.stmt_line;
    P->current = &P->sections.insert(std::move(node)).position->second;
    P->pending = 0;
    return 0;
  }
  auto it = P->sections.find(name);
  if (it != P->sections.end()) {
    if (cfg__S.pass == 1)
      return cfg_Error(0, CFG_NOT_UNIQUE, cfg__S.stmt_line, name.c_str());
    P->current = &it->second;
    return 0;
  }
  CfgSection s{};
  s.line = cfg__S.stmt_line;
  P->current = &P->sections.emplace(name, std::move(s)).first->second;
  return 0;
}

/* Outcome of a statement: go on, skip to the next ";" or ":", or stop. */
enum { CFG__OK, CFG__RECOVER, CFG__FAIL, CFG__DONE };

static int cfg__Syntax(MSG_ID id) {
  cfg_Error(CFG_ECHO, id);
  return CFG__RECOVER;
}

/* The values after "key =", up to and including the ";". */
static int cfg__ValueList(const std::string &key) {
  int expecting = 1, items = 0, open = 0, groups = 0, began_comma = 0;
  auto store = [&](CfgValue v) {
    cfg__Store(key, std::move(v));
    items++;
  };
  for (;;) {
    int t = cfg__NextToken();
    switch (t) {
    case CFG_TK_END:
      if (!items) {
        store(cfg__Mark(CFG_V_EMPTY));
        return CFG__OK;
      }
      if (open)
        return cfg__Syntax(CFG_CB_EXP);
      if (expecting)
        store(cfg__Mark(CFG_V_EMPTY));
      return CFG__OK;
    case CFG_TK_EOF:
      cfg_Error(0, CFG_UNEXPECTED_EOF, cfg__S.line);
      return CFG__FAIL;
    case CFG_TK_FATAL:
      return CFG__FAIL;
    case CFG_TK_FAILED:
      return CFG__RECOVER;
    case CFG_TK_OBRACE:
      if (!groups && items && !began_comma)
        return cfg__Syntax(CFG_OB_INVAL);
      if (!expecting)
        return cfg__Syntax(CFG_COP_EXP);
      if (open)
        return cfg__Syntax(CFG_CB_EXP);
      store(cfg__Mark(CFG_V_GROUP));
      open = 1;
      groups++;
      break;
    case CFG_TK_CBRACE:
      if (!open)
        return cfg__Syntax(CFG_CB_INVAL);
      if (expecting)
        store(cfg__Mark(CFG_V_EMPTY));
      store(cfg__Mark(CFG_V_ENDGRP));
      open = 0;
      expecting = 0;
      break;
    case CFG_TK_COMMA:
      if (!expecting) {
        expecting = 1;
      } else {
        store(cfg__Mark(CFG_V_EMPTY));
        if (items == 1)
          began_comma = 1;
      }
      break;
    case CFG_TK_INT:
    case CFG_TK_DOUBLE:
    case CFG_TK_STRING: {
      if (!expecting)
        return cfg__Syntax(CFG_COP_EXP);
      if (groups && !open)
        return cfg__Syntax(CFG_OB_EXP);
      CfgValue v{};
      MSG_ID st;
      if (t == CFG_TK_INT) {
        v.kind = CFG_V_INT;
        st = cfg__IntValue(&v.i);
      } else if (t == CFG_TK_DOUBLE) {
        v.kind = CFG_V_DOUBLE;
        st = cfg__DoubleValue(&v.d);
      } else {
        v.kind = CFG_V_STRING;
        st = cfg__StringValue(&v.s);
      }
      if (st)
        return CFG__RECOVER;
      store(std::move(v));
      expecting = 0;
      break;
    }
    default:
      return cfg__Syntax(CFG_PVAL_EXP);
    }
  }
}

static int cfg__Statement(void) {
  cfg__P->stmt = nullptr;
  int t = cfg__NextToken();
  if (t == CFG_TK_END)
    return CFG__OK;
  if (t == CFG_TK_EOF)
    return CFG__DONE;
  if (t == CFG_TK_FATAL)
    return CFG__FAIL;
  if (t == CFG_TK_FAILED)
    return CFG__RECOVER;
  if (t != CFG_TK_IDENT)
    return cfg__Syntax(CFG_IDEN_EXP);
  std::string key = cfg__Identifier();
  cfg__S.stmt_line = cfg__S.line;
  t = cfg__NextToken();
  if (t == CFG_TK_COLON)
    return cfg__Section(key) ? CFG__FAIL : CFG__OK;
  if (t == CFG_TK_ASSIGN)
    return cfg__ValueList(key);
  if (t == CFG_TK_FATAL)
    return CFG__FAIL;
  if (t == CFG_TK_FAILED)
    return CFG__RECOVER;
  return cfg__Syntax(CFG_CEQ_EXP);
}

MSG_ID cfg__Parse(void) {
  try {
    for (;;) {
      int r = cfg__Statement();
      if (r == CFG__DONE)
        return 0;
      if (r == CFG__FAIL)
        return CFG_REPORTED;
      if (r == CFG__RECOVER && cfg__SkipToEnd())
        return CFG_REPORTED;
    }
  } catch (const std::bad_alloc &) {
    return cfg_Error(0, CFG_MALLOC_ERROR);
  }
}
