/*
** txl_run.h -- what zvdwg's two directions share with the driver above
** them (driver/txl_driver.h): the drawing-list file and its checks, the
** entry in hand, the count of failed entries, the drafting-system
** connection, the status window and the drawing-database layer's start-up
** and teardown.
**
** Step discipline: a step takes the status word by address, sets it to 0,
** stores each callee's result in it and stops at the first non-zero one.
** On its way out a status other than 0 and 1 is issued again at level
** fatal when its text takes no arguments (see below) and becomes 1; 1
** always means "failed, message already issued".
**
** Decisions taken here, once:
**  - A drawing-list entry that is refused, or whose translation reports a
**    fatal failure, is counted (txl_CountFailedEntries); the direction
**    goes on with the next entry and, after the last, says how many of
**    the list's translations failed (TXL_ENTRIES_FAILED) and ends with
**    status 1.
**  - A drawing list or configuration file in which the reader reported an
**    error (cfg_ErrorCount), even one it recovered from, is not used: its
**    meaning is in doubt (a lost statement could turn "DWG" into the
**    default "DXF", or drop a translation), so the run ends with TXLC 3
**    before anything is translated.
**  - The closing re-issue of a step has no arguments of its own: a status
**    whose text takes arguments was issued by its maker with them and is
**    not issued again (txl_CloseStatus); one whose text takes none is.
**    Where the step knows the arguments (the list-entry checks), it
**    issues the fatal message itself with them and leaves status 1.
**  - A section missing from the drawing list or the configuration file is
**    named with the file it is missing from (TXL_NO_SECTION, level fatal)
**    after the reader's own message, and the step ends with status 1.
**  - A missing drawing-list argument is named TXL_NO_LIST_NAME in TXLC 97
**    and TXLC 3; nothing is read under it.
**  - A failed configuration-file read reports TXLC 3 (and TXLC 4 for an
**    open error) and sets the status to 1: the failure is reported.
**  - A file_type whose first three characters are neither DXF nor DWG is
**    refused with TXL_BAD_FILE_TYPE (set DL5, number 1).
**  - The entries of a chain or drawing are freed whatever the worker's
**    status.
**  - txl_FileExists (drawingdb/ddb.h, where the save hook finds it too)
**    decides by lstat, without opening: success 1, ENOENT (and a null or
**    empty path) 0, any other failure 1.
**  - The status window's formatted texts are cut at 8191 bytes.
**  - The drawing-database layer's sets other than DDH (the drawing
**    database's) and DXW (the DXF writer's) are in txl_layer_sets.cpp:
**    DXR (the DXF reader's, which the reader may take over at the same
**    number), DL3 table entries, DL4 entity records and DL5 drawing files;
**    DWGW and DWGR are the DWG exchange's (dwg/dwgx.h).  txl_TermXlateLayer releases the drawing data
**    definition that the start-up built.
*/
#ifndef ZV_TRANSLATOR_RUN_TXL_RUN_H
#define ZV_TRANSLATOR_RUN_TXL_RUN_H

#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

#include "drawingdb/ddb.h"
#include "toolkit/mda/mda_types.h"
#include "toolkit/msg/msg.h"
#include "translator/txl.h"

struct DDF;

/* ---- TXLC messages of the driver ------------------------------------------ */
#define TXLC_BANNER          TXLC_ID(1)   /* (label, file type, version) */
#define TXLC_NO_KAVRO        TXLC_ID(2)
#define TXLC_NO_GROUP        TXLC_ID(9)
#define TXLC_NO_USER         TXLC_ID(10)
#define TXLC_NO_MODEL        TXLC_ID(11)
#define TXLC_NO_FILE         TXLC_ID(12)  /* (file type) */
#define TXLC_BAD_MODEL       TXLC_ID(27)
#define TXLC_LONG_USER       TXLC_ID(29)
#define TXLC_LONG_GROUP      TXLC_ID(30)
#define TXLC_BAD_FILE        TXLC_ID(31)  /* (file type) */
#define TXLC_OUTPUT_BEGINS   TXLC_ID(46)
#define TXLC_OUTPUT_ENDS     TXLC_ID(47)
#define TXLC_INPUT_BEGINS    TXLC_ID(48)
#define TXLC_INPUT_ENDS      TXLC_ID(49)
#define TXLC_BAD_DRIVE       TXLC_ID(71)  /* (drive) */
#define TXLC_NO_DIR          TXLC_ID(75)
#define TXLC_BAD_DIR         TXLC_ID(76)
#define TXLC_LONG_LOGFILE    TXLC_ID(77)
#define TXLC_BAD_OVERWRITE   TXLC_ID(78)
#define TXLC_BAD_LIST_ARRAY  TXLC_ID(93)
#define TXLC_NO_DRAWING      TXLC_ID(94)
#define TXLC_BAD_ENTRY       TXLC_ID(95)  /* (1-based entry number) */
#define TXLC_NO_LIST_MEMORY  TXLC_ID(96)
#define TXLC_PARSING_LIST    TXLC_ID(97)  /* (file) */
#define TXLC_OUTPUT_ECHO     TXLC_ID(100)
#define TXLC_MAP_HEADING     TXLC_ID(101)
#define TXLC_MAP_PAIR        TXLC_ID(102) /* (i, zvattr, file type, layer) */
#define TXLC_INPUT_ECHO      TXLC_ID(103)

/* ---- The drawing-database layer's own sets (DXR is the DXF reader's, dxf/dxr.h) */
#define DL3_ID(n) MSGSET_ID(MSGSET_DL3, n)
#define DL4_ID(n) MSGSET_ID(MSGSET_DL4, n)
#define DL5_ID(n) MSGSET_ID(MSGSET_DL5, n)
#define TXL_BAD_FILE_TYPE    DL5_ID(1)
#define TXL_NOT_REGULAR      DL5_ID(3)   /* (file type, path, what it is) */
#define TXL_NOTHING_SAVED    DL5_ID(4)   /* (file type, path) */
#define TXL_LOG_REFUSED      DL5_ID(5)   /* (log file, what it is) */
#define TXL_LOG_NOT_MADE     DL5_ID(6)   /* (log file, reason) */
#define TXL_ENTRIES_FAILED   DL5_ID(7)   /* (failed, translations) */
#define TXL_MODEL_LEVEL      DL5_ID(8)
#define TXL_NONE_TRANSLATED  DL5_ID(9)   /* (elements, file type, path) */
#define TXL_NO_SECTION       DL5_ID(10)  /* (which file, its name, section) */
#define TXL_STORE_REPORT     DL5_ID(11)  /* (the model store's report) */

/* Shown for a drawing list the command line does not name. */
#define TXL_NO_LIST_NAME "(no drawing list given)"

/* ---- Status window ---------------------------------------------------------- */
#define TXL_STATUS_TITLE  "Zelvar Translator Status Window"
#define TXL_STATUS_CLASS  "StatusWClass"
#define TXL_STATUS_BUFFER 8192
int32_t txl_StatusWindow(int32_t mode, const char *text);
int32_t txl_ResetStatusWindow(void);
int32_t txl_SetStatusWindow(const char *title, int32_t x, int32_t y,
                            int32_t use_default_position, int32_t width,
                            int32_t height);
int32_t txl_StatusPrintf(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
int32_t txl_StatusFprintf(FILE *stream, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
/* Handles of the windows (0 when none), for callers that show them. */
int32_t txl_StatusMainWindow(void);
int32_t txl_StatusEditControl(void);

/* ---- Drawing-database layer --------------------------------------------------- */
MSG_ID txl_InitXlateLayer(int32_t flags);
MSG_ID txl_TermXlateLayer(int32_t flags);
MSG_ID txl__RegisterMsgSet1(int32_t flags);   /* DXR (the DXF reader's) */
MSG_ID txl__RegisterMsgSet2(int32_t flags);   /* DXW (the DXF writer's) */
MSG_ID txl__RegisterMsgSet3(int32_t flags);   /* DL3 */
MSG_ID txl__RegisterMsgSet4(int32_t flags);   /* DL4 */
MSG_ID txl__RegisterMsgSet5(int32_t flags);   /* DL5 */
MSG_ID txl__RegisterMsgSet6(int32_t flags);   /* DWGW and DWGR (the DWG exchange's) */

/* ---- Drafting-system connection ---------------------------------------------- */
#define TXL_CONN_SITE 567
/* 0 until the connection is open; then the second word of the reply. */
extern int32_t txl_ConnectionHandle;
void txl_OpenDraftingConnection(MSG_ID *status);

/* ---- The drawing list ------------------------------------------------------------- */
#define TXL_TRANS_LIST     0x10000u   /* section translations */
#define TXL_TRANS_CONFIG   0x20000u   /* section config_file */
#define TXL_TRANS_DIR      0x30000u   /* section direction_trans */
#define TXL_LOGFILE_MAX    255
#define TXL_DEFAULT_LOG    "zvdwg.log"

typedef struct txl_TransItem {
  char *drive;
  char *group;
  char *user;
  char *zv_dwg;     /* drafting model name */
  char *dxf_file;   /* drawing file name */
} txl_TransItem;

typedef struct txl_TransListRec {
  txl_RecordHeader rh;
  txl_TransItem *trans_list;   /* block hung on the record, or null */
} txl_TransListRec;

typedef struct txl_ConfigFileRec {
  txl_RecordHeader rh;
  char *config_file_name;
} txl_ConfigFileRec;

typedef struct txl_DirectionRec {
  txl_RecordHeader rh;
  char *dir;
  char *logfile;
  char *overwrite;
  char *file_type;
} txl_DirectionRec;

/* One checked entry; texts are own copies, blank-padded as the access
** library wants them. */
typedef struct TransEntry {
  char *drive;      /* at most 1 character */
  char *group;      /* exactly 4 */
  char *user;       /* exactly 6 */
  char *file;       /* at most 127 */
  char *model;      /* exactly 20 */
  struct TransEntry *next;   /* next entry of the same output chain */
} TransEntry;

#define TXL_DRIVE_MAX  1
#define TXL_GROUP_LEN  4
#define TXL_USER_LEN   6
#define TXL_FILE_MAX   127
#define TXL_MODEL_LEN  20

/* The drawing (input) or the head of the chain (output) in hand. */
extern TransEntry *txl_CurrentEntry;

/* The drawing list's definition "trans", built on first use. */
MSG_ID txl_TransDefinition(const DDF **out);
void txl_ReleaseTransDefinition(void);

void txl_ReadDrawingList(int *list_model, MSG_ID *status);
void txl_ReadConfigFile(int list_model, int *config_model, MSG_ID *status);
/* The record of a section of the drawing list (or of the configuration
** file) that the two reads above made; 1 after TXL_NO_SECTION when the
** file has no such section, else cfg_GetEntity's status. */
MSG_ID txl_GetSection(int model, DTF dtf, const char *section, MDA_PTR *ptr);
void txl_ParseOptions(int list_model, int config_model, MSG_ID *status);
void txl_ParseGeneralOptions(MDA_PTR direction, MSG_ID *status);
void txl_CheckListEntry(const txl_TransItem *item, MSG_ID *status);
void txl_NextInputEntry(MDA_PTR translations, MDA_PTR *unused, int32_t *index,
                        MSG_ID *status);
void txl_NewProcessedFlags(MDA_PTR translations, int32_t **flags,
                           MSG_ID *status);
void txl_NextOutputChain(MDA_PTR translations, MDA_PTR *unused, int32_t *index,
                         int32_t *processed, MSG_ID *status);
/* Frees an entry and every entry chained behind it. */
void txl_FreeEntryChain(TransEntry *entry);

/* ---- Failed entries -------------------------------------------------------------- */
/* Entries of the drawing list that ended in a reported failure during the
** direction run: refused entries and the direction workers' failures.  A
** direction run that counted any ends with status 1 after its last entry
** (later entries still run), so the program exits 1. */
extern int32_t txl_FailedEntries;
void txl_CountFailedEntries(int32_t n);
/* The number of translations in the drawing list being walked. */
extern int32_t txl_ListEntries;

/* ---- Internal ---------------------------------------------------------------------- */
/* The closing step of the step discipline; print_now selects msg_IssuePrint. */
void txl__EndStep(MSG_ID *status, int print_now);

#endif
