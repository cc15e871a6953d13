/*
** msgsets.h -- the one table of message-set numbers of zvdwg.
**
** Every message set registers at the number given here and nowhere else,
** so two sets can never share a slot of the set table (0..255).  A message
** id is (set << 16) | message number; the MSGSET_ID macro builds one.
**
** zvndf has no toolkit sets: its six-digit message catalogue is its own.
*/
#ifndef ZV_TOOLKIT_MSG_MSGSETS_H
#define ZV_TOOLKIT_MSG_MSGSETS_H

/* Toolkit (0..19). */
#define MSGSET_KTV   0   /* toolkit-wide exceptions and file errors */
#define MSGSET_MPM   1   /* message system: level headers, own errors */
#define MSGSET_OLM   2   /* ordered lists */
#define MSGSET_OTM   3   /* ordered trees */
#define MSGSET_TKS   4   /* settings module (start-up step 1) */
#define MSGSET_TKM   5   /* memory helpers (start-up step 5) */
#define MSGSET_LSK   6   /* list stacks */
#define MSGSET_TKN   7   /* named settings (start-up step 6) */
#define MSGSET_DDF   8   /* data definitions */
#define MSGSET_MDA   9   /* entity database */
#define MSGSET_TKP  10   /* start-up step 10 */
#define MSGSET_MTH  11   /* math utilities */
#define MSGSET_TKQ  12   /* start-up step 11 */
#define MSGSET_FMT  13   /* placeholder formatting */
#define MSGSET_CFG  17   /* configuration-file reader */
#define MSGSET_DOF  18   /* block files */
#define MSGSET_MAP  19   /* named parameters */

/* Geometry library. */
#define MSGSET_GDX  14   /* geometry library */
#define MSGSET_GMP  20   /* geometry named parameters */
#define MSGSET_GCR  21   /* geometry constructors */
#define MSGSET_GCC  22   /* curve continuity and conversion */
#define MSGSET_GDB  23   /* geometry database */

/* Drawing-database layer: eight sets, never 105..107. */
#define MSGSET_DDH  100  /* drawing database (layer's own set) */
#define MSGSET_DXR  101  /* DXF reader */
#define MSGSET_DXW  102  /* DXF writer */
#define MSGSET_DL3  103  /* layer set 3 */
#define MSGSET_DL4  104  /* layer set 4 */
#define MSGSET_DL5  108  /* layer set 5 */
#define MSGSET_DWGW 109  /* DWG exchange: saving (layer set 6) */
#define MSGSET_DWGR 110  /* DWG exchange: loading */

/* Translator. */
#define MSGSET_TXLC 105  /* common, configuration and drawing list */
#define MSGSET_TXLI 106  /* input direction */
#define MSGSET_TXLO 107  /* output direction */
#define MSGSET_TXU  203  /* translator geometry and field utilities */

#define MSGSET_COUNT 256

#define MSGSET_ID(set, n) ((int)(((unsigned)(set) << 16) | (unsigned)(n)))

#endif
