/*
** ndf_write_int.h -- internals of the NDF writer: the state its files
** share (the element being written, the work list, the detail or view
** being written, the pointer file) and the small workers they all use
** (element words, record lines, reports).
*/
#ifndef ZV_NDF_WRITER_NDF_WRITE_INT_H
#define ZV_NDF_WRITER_NDF_WRITE_INT_H

#include "ndf/writer/ndf_writer.h"
#include "platform/zvacc1/zvacc1.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#define NDF_SPACE 2                  /* zvndf's model space */

/* One entry of the work list: an element and its explosion depth. */
typedef struct ndf_WorkItem {
  int32_t element;
  int depth;
} ndf_WorkItem;

typedef struct ndf_WriterState {
  /* The element being written: its words (word i is data[i - 1]). */
  int32_t data[ZV_MAX_ELEMENT_WORDS];
  int32_t element;
  int32_t itype;
  int depth;                 /* explosion depth of the element */
  int mask;                  /* attribute mask its writer set */
  long fields[5];            /* colour, layer, show, line type, thickness */
  int mark;                  /* explosion mark: 0, 1 dimension, 2 symbol */
  int explode;               /* the explosion flag */
  int nonfinite;             /* a non-finite value was reported for it */
  std::string context;       /* what 040510 names outside elements */
  std::vector<ndf_WorkItem> work;
  std::vector<ndf_WorkItem> chain;  /* stacks of this group, innermost
                                    ** last: slot and their entries' depth */
  int new_stack;             /* slot the SYMBOL writer made, or -1 */

  /* The model (or the overlay member of it being written). */
  int32_t details[ZV_MAX_DETAILS];
  int ndetails;
  int detail_base;                 /* the file's details before these */
  long handled;                    /* elements of the model a writer took */
  double direction[ZV_MAX_DETAILS];
  char known[ZV_MAX_DETAILS];      /* direction found */
  double unit;                     /* the UNIT line's value */

  /* The detail or view being written. */
  int32_t container;               /* -n detail, n view */
  float view[4];
  double scale;                    /* 1.0 in a detail, the view's scale */
  double ref[4];                   /* reference points x1 y1 x2 y2 */
  double frame[4];                 /* clip frame x1 x2 y2 y1 */
  std::string name;                /* detail or view name */
  int pass;                        /* 1 first, 2 second */
  FILE *ptr;                       /* pointer file */
  std::string ptr_name;
  int ptr_failed;                  /* a dimension could not be noted */
  std::vector<int32_t> copies;     /* explosion copies to delete */

  int failed;                      /* an NDF line could not be written */
} ndf_WriterState;
extern ndf_WriterState ndf_Writer;

/* Resets the state for a run. */
void ndf__ResetWriter(void);

/* ---- element words (bounds-checked: outside the buffer they are 0) -------- */

int32_t ndf__WordOf(const int32_t *data, long i);
double ndf__RealOf(const int32_t *data, long i);
/* The block index in word `word`, when the block of `length` words lies
** inside the buffer; else 0. */
long ndf__BlockOf(const int32_t *data, long word, long length);
/* The same on the element being written. */
int32_t ndf__Word(long i);
double ndf__Real(long i);
long ndf__Block(long word, long length);
/* Reads an element into a buffer of ZV_MAX_ELEMENT_WORDS words. */
int16_t ndf__Get(int32_t element, int32_t *itype, int32_t *data, int32_t code);

/* A text block (word 5 of text-carrying elements): position, bytes per
** character, byte count and the bytes. */
typedef struct ndf_TextBlock {
  double x, y;
  long code_set;
  long count;
  const char *bytes;
} ndf_TextBlock;
/* The text block at index t of `data`: 1 when it and its bytes lie inside
** the buffer (a negative count is none), else 0. */
int ndf__TextBlockOf(const int32_t *data, long t, ndf_TextBlock *tb);
/* The encoded form of a text block: code set 1 single-byte, any other
** double-byte. */
void ndf__EncodeBlock(const ndf_TextBlock &tb, std::string *out);

/* ---- record lines ------------------------------------------------------------- */

/* Starts ndf_OutLine with a keyword field ("" for a continuation line). */
void ndf__Start(const char *keyword);
/* A real in the run's precision (or `precision`); a value that is not
** finite is reported once for the element (040510) and put as 0.0. */
void ndf__PutReal(double v);
void ndf__PutRealP(double v, int precision);
/* " " and a real: the separator between reals. */
void ndf__PutNextReal(double v);
/* A 5-column integer field. */
void ndf__PutInt(long v);
void ndf__PutText(const char *s, size_t n);
/* Writes ndf_OutLine: 0, or 1 (the failure is kept in ndf_Writer.failed). */
int ndf__End(void);
/* An R1-R6 record line. */
int ndf__Reals(const char *keyword, int n, const double *v);
/* The text lines of a record. */
int ndf__TextLines(const std::string &text);

/* ---- reports ------------------------------------------------------------------- */

/* 010001 with an internal code. */
void ndf__Internal(long code);
/* 040021: the current element is skipped, and why. */
void ndf__Skip(const char *why);
/* 040022: the current element is written, with a remark. */
void ndf__Remark(const char *why);
/* Appends a line to the log file (when one is open). */
void ndf__Log(const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/* ---- shared workers ------------------------------------------------------------ */

/* The text of the element's first internal attribute (number 32766):
** 1 when it has one, else 0. */
int ndf__InternalAttribute(int32_t element, std::string *text);
/* The run's unit length in the current detail or view: unit / scale. */
double ndf__UnitLength(void);
/* Position of a detail (as -n) in the detail list, or -1. */
int ndf__DetailIndex(int32_t detail);
/* The direction of detail i from its reference points. */
double ndf__DetailDirection(int i);
/* Direction of two reference points: 0 when both differences are 0. */
double ndf__Direction(const double ref[4]);
/* Notes an explosion copy, deleted when its detail or view is written. */
void ndf__NoteCopy(int32_t element);
void ndf__DeleteCopies(void);
/* Pushes an element on the work list. */
void ndf__Push(int32_t element, int depth);
/* The explosion of the current element may go one level deeper: 1; else
** 0 after 040111. */
int ndf__MayExplode(void);

#endif
