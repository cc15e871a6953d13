/*
** ndf_write_element.cpp -- one element of a detail or view into NDF
** records: the dispatch table of record writers by item type, the work
** list that exploded elements refill, the attribute line and the
** element's ATTRIBUTE pairs.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/driver/ndf_run.h"
#include "ndf/ndf_line.h"
#include "ndf/writer/ndf_write_int.h"

#include <cstdlib>
#include <cstring>

/* ---- the dispatch table ---------------------------------------------------------- */

#define NDF__WRITE 0      /* a writer */
#define NDF__DROP 1       /* written as nothing, without a message */
#define NDF__GROUPED 2    /* a writer, only inside an exploded group */

typedef struct ndf__Kind {
  int32_t first, last;    /* item types */
  ndf_RecordWriter writer;
  int how;
} ndf__Kind;

/* The variants of a text (1404), an arrow (1501) and a balloon (1521)
** keep the layouts of 1400, 1500 and 1520 and go as those: the format has
** no record of their own, and left out they would lose their drawing. */
static const ndf__Kind ndf__Kinds[] = {
    {100, 100, ndf_WritePoint, NDF__WRITE},
    {110, 110, ndf_WritePoint, NDF__WRITE},
    {120, 120, ndf_WritePoint, NDF__WRITE},
    {130, 130, ndf_WritePoint, NDF__WRITE},
    {200, 200, ndf_WriteLine, NDF__WRITE},
    {210, 210, ndf_WriteMultiline, NDF__WRITE},
    {300, 300, ndf_WriteCircle, NDF__WRITE},
    {400, 400, ndf_WriteEllipse, NDF__WRITE},
    {500, 500, ndf_WriteSpline, NDF__WRITE},
    {510, 510, ndf_WriteSpline, NDF__WRITE},
    {540, 540, ndf_WriteLinSpline, NDF__WRITE},
    {550, 550, ndf_WriteConic, NDF__WRITE},
    {950, 950, ndf_WriteAxis, NDF__WRITE},
    {960, 961, nullptr, NDF__DROP},
    {1000, 1000, nullptr, NDF__DROP},
    {1050, 1050, ndf_WriteDitto, NDF__WRITE},
    {1060, 1061, ndf_WriteSymbol, NDF__WRITE},
    {1100, 1100, nullptr, NDF__DROP},
    {1200, 1200, ndf_WriteDot, NDF__WRITE},
    {1210, 1210, ndf_WriteRectangle, NDF__WRITE},
    {1220, 1220, ndf_WriteTriangle, NDF__WRITE},
    {1230, 1230, ndf_WriteRivet, NDF__WRITE},
    {1240, 1240, ndf_WriteSectionArrow, NDF__WRITE},
    {1300, 1303, ndf_WriteLinearDimension, NDF__WRITE},
    {1304, 1304, ndf_WriteAngleDimension, NDF__WRITE},
    {1305, 1306, ndf_WriteRadialDimension, NDF__WRITE},
    {1307, 1316, ndf_WriteSpecialDimension, NDF__WRITE},
    {1323, 1326, ndf_WriteSpecialDimension, NDF__WRITE},
    {1328, 1330, ndf_WriteComposite, NDF__WRITE},
    {1400, 1400, ndf_WriteText, NDF__WRITE},
    {1404, 1404, ndf_WriteText, NDF__WRITE},
    {1500, 1500, ndf_WriteNote, NDF__WRITE},
    {1501, 1501, ndf_WriteNote, NDF__WRITE},
    {1502, 1502, ndf_WriteMultiArrow, NDF__WRITE},
    {1510, 1510, ndf_WriteDelta, NDF__WRITE},
    {1511, 1511, ndf_WriteComposite, NDF__WRITE},
    {1520, 1520, ndf_WriteComposite, NDF__WRITE},
    {1521, 1521, ndf_WriteComposite, NDF__WRITE},
    {1530, 1530, ndf_WriteComposite, NDF__WRITE},
    {1540, 1540, ndf_WriteEndLine, NDF__GROUPED},
    {1550, 1550, ndf_WriteEndArc, NDF__GROUPED},
    {1560, 1560, ndf_WriteText, NDF__GROUPED},
    {1570, 1570, nullptr, NDF__DROP},
    {1600, 1600, ndf_WriteAreafill, NDF__WRITE},
    {1601, 1601, nullptr, NDF__DROP},
    {1700, 1700, nullptr, NDF__DROP},
    {1710, 1710, nullptr, NDF__DROP},
};

#define NDF__ITYPES 10000    /* item types 1-9999 */

ndf_RecordWriter ndf_FindRecordWriter(int32_t itype, int *dropped, int *grouped) {
  /* Row of every item type, found once: the table is walked per element. */
  static short row[NDF__ITYPES];
  static bool ready = false;
  if (!ready) {
    memset(row, -1, sizeof row);
    for (short i = 0; i < (short)(sizeof ndf__Kinds / sizeof ndf__Kinds[0]); i++)
      for (int32_t t = ndf__Kinds[i].first; t <= ndf__Kinds[i].last; t++) row[t] = i;
    ready = true;
  }
  *dropped = *grouped = 0;
  if (itype < 1 || itype >= NDF__ITYPES || row[itype] < 0) return nullptr;
  const ndf__Kind &k = ndf__Kinds[row[itype]];
  *dropped = k.how == NDF__DROP;
  *grouped = k.how == NDF__GROUPED;
  return k.writer;
}

/* ---- the attribute line -------------------------------------------------------------- */

/* The layer number of the element: from the name of its first set whose
** name begins with "LAYER" (in any case), the number from its seventh
** character; 0 without one. */
static long ndf__LayerNumber(int32_t element) {
  int32_t sets[ZV_SET_BATCH];
  for (int32_t batch = 1;; batch++) {
    int32_t count = 0;
    int16_t st = ZV_gset(NDF_SPACE, element, batch, &count, sets);
    if (st != 0 && st != ZV_ST_MORE) return 0;
    for (int32_t i = 0; i < count && i < ZV_SET_BATCH; i++) {
      int32_t values[2] = {0, 0};
      char name[ZV_SET_NAME_MAX + 1] = {0};
      if (ZV_setinf(NDF_SPACE, sets[i], values, name) != 0) continue;
      char head[6] = {0};
      for (int c = 0; c < 5 && name[c]; c++)
        head[c] = (char)(name[c] >= 'a' && name[c] <= 'z' ? name[c] - 'a' + 'A' : name[c]);
      if (strcmp(head, "LAYER") != 0) continue;
      if (strlen(name) < 7) return 0;
      char *end = nullptr;
      long v = strtol(name + 6, &end, 10);
      return end != name + 6 && v >= 0 && v <= 32767 ? v : 0;
    }
    if (st != ZV_ST_MORE) return 0;
  }
}

/* An entry of a conversion table, or `otherwise` outside it or unset. */
static long ndf__Entry(const int16_t *table, long size, long i, long otherwise) {
  return i >= 0 && i < size && table[i] >= 0 ? table[i] : otherwise;
}

int ndf_WriteLayerRecord(int32_t element, int mask) {
  ndf_WriterState &w = ndf_Writer;
  long a = ndf__Block(1, 4);
  long code = a ? ndf__Word(a) : 0, colour = a ? ndf__Word(a + 2) : 0;
  if (mask & 2) w.fields[0] = ndf__Entry(ndf_ColourTable, NDF_COLOURS, colour, 0);
  if ((mask & 4) && ndf_Settings.layer_transfer) w.fields[1] = ndf__LayerNumber(element);
  if (mask & 8) w.fields[2] = ZV_bisho(NDF_SPACE, element);
  if (mask & 48) {
    /* The line style by name; a name that is none of the styles counts as
    ** style 0, whose line type follows the line-type code. */
    int style = 0;
    if (a) {
      int32_t word = ndf__Word(a + 3);
      char name[4];
      memcpy(name, &word, 4);
      for (int s = 1; s < NDF_LINE_STYLES; s++)
        if (memcmp(name, ndf_LineStyleNames[s], 4) == 0) style = s;
    }
    int index = ndf_LineTypeIndex((int)code);
    if (mask & 16)
      w.fields[3] = style > 0 ? ndf__Entry(ndf_StyleLineType, NDF_TABLE, style, 1)
                              : (ndf_LineTypeTable[index][0] >= 0 ? ndf_LineTypeTable[index][0] : 1);
    if (mask & 32) {
      if (ndf_Settings.thickness_by_colour)
        w.fields[4] = ndf__Entry(ndf_ThicknessTable, NDF_TABLE, colour, 1);
      else if (style > 0)
        w.fields[4] = ndf__Entry(ndf_StyleThickness, NDF_TABLE, style, 1);
      else
        w.fields[4] = ndf__Entry(ndf_LineTypeThickness, NDF_TABLE, index, 1);
    }
  }
  if (!(mask & 1)) return 0;
  ndf__Start("");
  for (long f : w.fields) ndf__PutInt(f);
  ndf__PutInt(w.mark);
  return ndf__End();
}

/* ---- ATTRIBUTE pairs -------------------------------------------------------------- */

static int ndf__WriteAttributes(int32_t element) {
  int32_t count = 0, pairs[2 * ZV_MAX_ATTRIBUTES];
  if (ZV_bugatr(1, NDF_SPACE, element, &count, pairs, 101110) != 0) return 0;
  for (int32_t i = 0; i < count && i < ZV_MAX_ATTRIBUTES; i++) {
    if (pairs[2 * i] == NDF_INTERNAL_ATTRIBUTE) continue;
    int32_t number = 0, bytes = 0, length = 0;
    char text[ZV_ATTR_TEXT_MAX + 1];
    if (ZV_atrinf(NDF_SPACE, pairs[2 * i + 1], &number, &bytes, &length, text) != 0) {
      ndf__Internal(101111);
      continue;
    }
    if (length < 0) length = 0;
    if (length > NDF_ATTRIBUTE_TEXT_MAX) {
      ndf_MessageArgs.ints[0] = number;
      ndf_MessageArgs.ints[1] = element;
      ndf_MessageArgs.ints[2] = NDF_ATTRIBUTE_TEXT_MAX;
      ndf_ReportMessage(NDF_MSG_ATTRIBUTE_CUT);
      length = NDF_ATTRIBUTE_TEXT_MAX;
    }
    ndf__Start("ATTRIBUTE");
    ndf__PutInt(number);
    ndf__PutInt(length);
    if (ndf__End()) return 1;
    ndf__Start("");
    ndf__PutText(text, (size_t)length);
    if (ndf__End()) return 1;
  }
  return 0;
}

/* ---- the work list ------------------------------------------------------------------ */

/* Moves the next entry of the innermost stack of the group to the work
** list; stacks left empty are deleted and their outer stacks follow. */
static void ndf__NextFromStacks(void) {
  ndf_WriterState &w = ndf_Writer;
  while (!w.chain.empty()) {
    ndf_WorkItem c = w.chain.back();
    long value = 0, count = 0, capacity = 0;
    if (ndf_StackPop(c.element, &value) == 0) {
      ndf__Push((int32_t)value, c.depth);
      if (ndf_StackInfo(c.element, &count, &capacity) == 0 && count == 0) {
        ndf_StackDelete(c.element);
        w.chain.pop_back();
      }
      return;
    }
    ndf_StackDelete(c.element);
    w.chain.pop_back();
  }
}

static void ndf__DropGroup(void) {
  ndf_WriterState &w = ndf_Writer;
  w.work.clear();
  for (const ndf_WorkItem &c : w.chain) ndf_StackDelete(c.element);
  w.chain.clear();
  w.explode = 0;
  w.element = 0;
}

int ndf_WriteElement(const float view[4], int32_t container) {
  ndf_WriterState &w = ndf_Writer;
  w.explode = 0;
  while (!w.work.empty()) {
    if (!w.explode) {
      w.mask = 0;
      for (long &f : w.fields) f = 0;
    } else {
      w.mask &= 62;
    }
    w.mark = 0;
    ndf_WorkItem item = w.work.back();
    w.work.pop_back();
    w.element = item.element;
    w.depth = item.depth;
    w.nonfinite = 0;
    w.new_stack = -1;
    w.itype = 0;
    int32_t itype = 0;
    if (ZV_buget(2, NDF_SPACE, item.element, &itype, w.data, 101090) != 0) {
      ndf__Internal(101100);
      ndf__DropGroup();
      return 1;
    }
    w.itype = itype;
    if (itype > 0) {
      if (ndf_DebugLevel > 0) {
        ndf__Log("Processing itype: %ld Mptr: %ld Stack: %ld", (long)itype, (long)item.element,
                 (long)w.work.size());
        if (ndf_DebugLevel > 3)
          ndf_Trace("Processing itype: %ld Mptr: %ld Stack: %ld\n", (long)itype,
                    (long)item.element, (long)w.work.size());
      }
      int dropped = 0, grouped = 0;
      /* Whether this element is a member of an exploded group: a symbol's
      ** writer starts its own explosion, and the symbol keeps its pairs,
      ** written before its members. */
      const int member = w.explode;
      ndf_RecordWriter writer = ndf_FindRecordWriter(itype, &dropped, &grouped);
      if (writer && (!grouped || w.explode)) {
        w.handled++;
        writer(item.element, itype, &w.mask, view, container);
      } else if (!writer && (!dropped || (itype != 1000 && itype != 1100))) {
        /* A kind the format has no record for is named, never left out
        ** without a word; sets and attributes are not left out (they go
        ** as layer numbers and ATTRIBUTE pairs of their elements). */
        ndf_MessageArgs.ints[0] = itype;
        ndf_ReportMessage("040020");
      }
      if (!w.failed && w.mask) {
        ndf_WriteLayerRecord(item.element, w.mask);
        if (ndf_Settings.attribute_transfer && !member) ndf__WriteAttributes(item.element);
      }
      if (w.failed || w.ptr_failed) {
        ndf__DropGroup();
        return 1;
      }
    }
    if (w.new_stack >= 0) w.chain.push_back({w.new_stack, w.depth + 1});
    w.new_stack = -1;
    ndf__NextFromStacks();
  }
  int result = 0;
  if (w.explode) {
    w.element = 0;
    ndf__Start("ENDEXP");
    result = ndf__End();
  }
  w.explode = 0;
  w.element = 0;
  return result;
}
