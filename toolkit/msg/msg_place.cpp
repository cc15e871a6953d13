/*
** msg_place.cpp -- the placeholder formatters and the formatting set
** (set 13, "FMT") whose words they print.
**
** Registry names: PTR, PTR2, DTF, TF, DATE, TIME, SUMMARY, ELAPSED,
** CPUTIME; ENTITIES and ORIGIN belong to the entity database, which reads
** its own records and registers them with msg_RegisterFormatter.
*/
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "toolkit/msg/msg_int.h"

/* The arguments of each text are given beside it. */
static const char *const fmt__Texts[] = {
  " %.24s",                     /* CURDATE: ctime text */
  " %.8s",                      /* CURTIME: ctime text from the clock time */
  " %6d x ",                    /* ERRORTOTAL: total */
  " (%d counted) ",             /* ERRORISSUE: count below the total */
  " ",                          /* ERRORTERM: around the message's text */
  " No messages were issued.\n",  /* NOERROR */
  " Messages: %d information, %d status, %d warning, %d error, %d fatal.\n",
                                /* ERRORSUMMARY: the five level counters */
  " %d:%02d:%02d",              /* ELAPSEDTIME: hours, minutes, seconds */
  " %s:%s",                     /* TF: family text, member text */
  " %d:%d",                     /* PTR: model number, entity number */
  " Test message %s.\n",        /* TEST: a string */
  " 0x%08x",                    /* PTR2: the whole pointer */
  " %s(%s:%s)",                 /* DTF: type name, family, member text */
  " Entities of the current model:\n",   /* ENTITYHEADER */
  " %8d %s\n",                  /* ENTITYCOUNT: count, type name */
  " %8d in all\n",              /* ENTITYTOTAL: sum */
  " No current model.\n",       /* NOMODEL */
  " IGES entity type %d form %d, directory entry %d",  /* IGES_ORIG */
  " DXF entity %s, handle %s",  /* DXFI_ORIG: type name, handle text */
  " STEP entity #%d %s",        /* STEP_ORIG: instance number, type name */
  " VDA-FS element %s %s",      /* VDAF_ORIG: command, element name */
  " entity %d:%d %s",           /* MDA_ORIG: model, entity number, type */
};
static const MSG_NAME fmt__Names[] = {
  {"CURDATE", 1, 0},      {"CURTIME", 1, 1},       {"ERRORTOTAL", 1, 2},
  {"ERRORISSUE", 1, 3},   {"ERRORTERM", 1, 4},     {"NOERROR", 1, 5},
  {"ERRORSUMMARY", 1, 6}, {"ELAPSEDTIME", 1, 7},   {"TF", 1, 8},
  {"PTR", 1, 9},          {"TEST", 1, 10},         {"PTR2", 1, 11},
  {"DTF", 1, 12},         {"ENTITYHEADER", 1, 13}, {"ENTITYCOUNT", 1, 14},
  {"ENTITYTOTAL", 1, 15}, {"NOMODEL", 1, 16},      {"IGES_ORIG", 1, 17},
  {"DXFI_ORIG", 1, 18},   {"STEP_ORIG", 1, 19},    {"VDAF_ORIG", 1, 20},
  {"MDA_ORIG", 1, 21},
};
static const MSG_SET fmt__Set = {MSGSET_FMT, 22, "FMT", fmt__Texts, fmt__Names};

/* Shown by "%<DTF>" for a type without a name. */
#define FMT__NONAME "unnamed"

/* A type-id half: "*" for 16001 (any), else the signed number. */
static void fmt__Half(int16_t v, char out[8]) {
  if (v == 16001)
    strcpy(out, "*");
  else
    snprintf(out, 8, "%d", (int)v);
}

static MSG_ID fmt__Ptr(int32_t flags, MSG_CONV *c, va_list *args) {
  (void)flags;
  uint32_t p = va_arg(*args, uint32_t);
  return msg_Format(0, FMT_PTR, &c->out, (int)(p >> 27), (int)(p & 0x07FFFFFFu));
}

static MSG_ID fmt__Ptr2(int32_t flags, MSG_CONV *c, va_list *args) {
  (void)flags;
  return msg_Format(0, FMT_PTR2, &c->out, va_arg(*args, uint32_t));
}

static MSG_ID fmt__Dtf(int32_t flags, MSG_CONV *c, va_list *args) {
  (void)flags;
  const MSG_DTFARG *d = va_arg(*args, const MSG_DTFARG *);
  char fam[8] = "*", mem[8] = "*";
  const char *name = FMT__NONAME;
  if (d) {
    fmt__Half((int16_t)(d->dtf >> 16), fam);
    fmt__Half((int16_t)(d->dtf & 0xFFFFu), mem);
    if (d->name)
      name = d->name;
  }
  return msg_Format(0, FMT_DTF, &c->out, name, fam, mem);
}

static MSG_ID fmt__Tf(int32_t flags, MSG_CONV *c, va_list *args) {
  (void)flags;
  uint32_t d = va_arg(*args, uint32_t);
  char fam[8], mem[8];
  fmt__Half((int16_t)(d >> 16), fam);
  fmt__Half((int16_t)(d & 0xFFFFu), mem);
  return msg_Format(0, FMT_TF, &c->out, fam, mem);
}

/* The ctime text of now from character `from`, through message id. */
static MSG_ID fmt__Clock(MSG_CONV *c, MSG_ID id, size_t from) {
  time_t now = time(nullptr);
  char buf[64] = "";
  ctime_r(&now, buf);
  return msg_Format(0, id, &c->out, strlen(buf) > from ? buf + from : buf);
}

static MSG_ID fmt__Date(int32_t flags, MSG_CONV *c, va_list *args) {
  (void)flags;
  (void)args;
  return fmt__Clock(c, FMT_CURDATE, 0);
}

static MSG_ID fmt__Time(int32_t flags, MSG_CONV *c, va_list *args) {
  (void)flags;
  (void)args;
  return fmt__Clock(c, FMT_CURTIME, 11);
}

static MSG_ID fmt__Hms(MSG_CONV *c, double seconds) {
  if (seconds < 0)
    seconds = 0;
  int h = 0, m = 0;
  while (seconds >= 3600) {
    seconds -= 3600;
    h++;
  }
  while (seconds >= 60) {
    seconds -= 60;
    m++;
  }
  return msg_Format(0, FMT_ELAPSEDTIME, &c->out, h, m, (int)seconds);
}

static MSG_ID fmt__Elapsed(int32_t flags, MSG_CONV *c, va_list *args) {
  (void)flags;
  (void)args;
  return fmt__Hms(c, difftime(time(nullptr), msg__S.start_wall));
}

static MSG_ID fmt__Cpu(int32_t flags, MSG_CONV *c, va_list *args) {
  (void)flags;
  (void)args;
  long ms = (long)((clock() - msg__S.start_cpu) * 1000.0 / CLOCKS_PER_SEC);
  return fmt__Hms(c, ms / 1000);
}

static MSG_ID fmt__Summary(int32_t flags, MSG_CONV *c, va_list *args) {
  (void)flags;
  (void)args;
  int any = 0;
  for (int i = 0; i < 5; i++)
    any |= msg__S.level_count[i] != 0;
  if (!any)
    return msg_Format(0, FMT_NOERROR, &c->out);
  OTM_TREE *t = msg__S.counts;
  if (t) {
    t->walk = 0;
    const MsgCount *r;
    while ((r = (const MsgCount *)otm_Next(0, t)) != nullptr) {
      if (r->total <= 0)
        continue;
      msg_Format(0, FMT_ERRORTOTAL, &c->out, r->total);
      if (r->count < r->total)
        msg_Format(0, FMT_ERRORISSUE, &c->out, r->count);
      msg_Format(0, FMT_ERRORTERM, &c->out);
      msg_Format(MSG_F_ASIS, r->id, &c->out);
      msg_Format(0, FMT_ERRORTERM, &c->out);
    }
  }
  const int32_t *n = msg__S.level_count;
  return msg_Format(0, FMT_ERRORSUMMARY, &c->out, n[0], n[1], n[2], n[3], n[4]);
}

MSG_ID msg_InitPlaceholders(void) {
  static const struct {
    const char *name;
    MSG_FORMATTER fn;
  } table[] = {
    {MSG_PH_PTR, fmt__Ptr},         {MSG_PH_PTR2, fmt__Ptr2},
    {MSG_PH_DTF, fmt__Dtf},         {MSG_PH_TF, fmt__Tf},
    {MSG_PH_DATE, fmt__Date},       {MSG_PH_TIME, fmt__Time},
    {MSG_PH_SUMMARY, fmt__Summary}, {MSG_PH_ELAPSED, fmt__Elapsed},
    {MSG_PH_CPU, fmt__Cpu},
  };
  msg_RegisterSet(&fmt__Set);
  for (const auto &f : table)
    msg_RegisterFormatter(f.name, f.fn);
  return 0;
}
