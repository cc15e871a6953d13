/*
** txlo_symbol.cpp -- symbol instances and user attributes: a symbol's
** members become a BLOCK "SYMTBnnn-nnn" defined once per name (anew, with
** "-VTnnn", for every symbol with variable text) and the instance an
** INSERT of it; a user attribute becomes an ATTDEF of the block being
** placed and an ATTRIB of its INSERT.
*/
#include "output/txlo_blocks_int.h"
#include "output/txlo_geom_int.h"
#include "output/txlo_text.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/zvacc1/zvacc1.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

#define TXLO_SYMBOL_ITYPE 1060
/* The attribute number of the marks the NDF reader hangs on hidden
** elements (the name of a view or detail, a clip frame): the translator's
** own, never a user's. */
#define TXLO_NDF_MARK_ATTRIBUTE 32766
#define TXLO_EMPTY_MARK   "*[Z[D$@["

#define TXLO_NESTED       TXLO_ID(46)

/* The blocks of the symbols whose members are being translated. */
static std::vector<MDA_PTR> txlo__Defining;

/* The layer name the layer policy takes from the view or the overlay. */
static char *txlo__CurrentLayerName(void)
{
  return txl_Options.layer_method == TXL_LAYER_BYOVERLAY ? txlo_Context.overlay_layer
                                                         : txlo_Context.view_layer;
}

/* The variable texts of the word-5 block into a table of their own; 0,
** or 10 when the block or a text does not lie inside the element. */
static MSG_ID txlo__ReadVariableTexts(const int32_t *data, int32_t element,
                                      std::vector<txlo_VariableText> *table)
{
  int32_t at = txlo_ElementPart(data, 5, 1);
  if (at < 0) return TXLO_ST_ACCESS;
  int32_t n = txlo_ElementCount(data, at, 1, 1, ZV_MAX_ELEMENT_WORDS);
  if (n < 0) return TXLO_ST_ACCESS;
  table->assign((size_t)n, txlo_VariableText{});
  for (int32_t i = 0; i < n; i++) {
    int32_t start = data[at + 1 + i];
    /* Third word of the record on: bytes per character, count, bytes. */
    if (start < 1 || (int64_t)start + 3 > ZV_MAX_ELEMENT_WORDS) return TXLO_ST_ACCESS;
    int32_t w = start - 1 + 2;
    int32_t length = data[w + 1];
    int64_t room = ((int64_t)ZV_MAX_ELEMENT_WORDS - (w + 2)) * 4;
    if (length < 0 || length > room) return TXLO_ST_ACCESS;
    txlo_VariableText *v = &(*table)[(size_t)i];
    v->bytes_per_char = data[w];
    const uint8_t *bytes = (const uint8_t *)(data + w + 2);
    if (length >= 8 && memcmp(bytes, TXLO_EMPTY_MARK, 8) == 0) {
      v->length = 1;
      v->text[0] = '\0';
      continue;
    }
    if (length > TXLO_VARIABLE_TEXT) {
      char what[96];
      snprintf(what, sizeof what, "Variable text %d is cut after %d bytes", (int)(i + 1),
               TXLO_VARIABLE_TEXT);
      txlo__ReportCut(what, element, TXLO_SYMBOL_ITYPE);
      length = TXLO_VARIABLE_TEXT;
    }
    v->length = length;
    memcpy(v->text, bytes, (size_t)length);
  }
  return 0;
}

/* The members of the instance, batch by batch, into the current block. */
static void txlo__OutMembers(int32_t space, int32_t element, MSG_ID *status)
{
  std::vector<int32_t> members(ZV_QSYM_BATCH);
  int16_t result = ZV_ST_MORE;
  for (int32_t batch = 1; result == ZV_ST_MORE && *status == 0; batch++) {
    int32_t count = 0;
    result = ZV_qsym1(space, element, batch, &count, members.data());
    if ((result != 0 && result != ZV_ST_MORE) || count < 0 || count > ZV_QSYM_BATCH) {
      *status = TXLO_ST_ACCESS;
      return;
    }
    uint8_t in_block = txlo_InBlock;
    txlo_InBlock = 1;
    for (int32_t i = 0; i < count && *status == 0; i++) {
      int32_t s = space, m = members[(size_t)i];
      txlo_DispatchElement(&s, &m, status);
    }
    txlo_InBlock = in_block;
  }
}

/* Everything after the checks: the symbol's own state is saved by the
** caller and given back whatever happens here. */
static void txlo__OutSymbol(int32_t space, int32_t element, const int32_t *data,
                            txlo_Records *records, std::vector<txlo_VariableText> *texts,
                            int *own_texts, MSG_ID *status)
{
  int32_t attr = txlo_ElementPart(data, 1, 3);
  int32_t geom = txlo_ElementPart(data, 2, 6);
  int32_t ids = txlo_ElementPart(data, 4, 2);
  if (attr < 0 || geom < 0 || ids < 0) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  txlo_Attributes a;
  memset(&a, 0, sizeof a);
  a.line_style = 0;
  a.word2 = data[attr + 1];
  a.pen = data[attr + 2];
  txlo_ApplyPenOverride(&a, status);
  txlo__Placement place;
  *status = txlo__ReadPlacement(data, geom, 0, &place);
  if (*status) return;
  if (data[4] > 1) {
    *status = txlo__ReadVariableTexts(data, element, texts);
    if (*status) return;
    *own_texts = 1;
  }

  txl_EntityHeader header;
  txlo__FillHeader(&header, a.line_style, a.pen);
  txl_InsertRec *r = nullptr;
  if (txlo_NewInsert("", &r)) {
    *status = TXLO_ST_DATABASE;
    return;
  }
  char first[16], second[16];
  txlo_NumberField(data[ids], 3, first);
  txlo_NumberField(data[ids + 1], 3, second);
  char name[2 * TXLO_LAYER_LEN];
  snprintf(name, sizeof name, "%sSYMTB%s-%s", txlo_Context.model_prefix, first, second);
  if (*own_texts) {
    int32_t number = ++txlo_Context.model_words[0];
    char field[16];
    txlo_NumberField(number, 3, field);
    size_t n = strlen(name);
    snprintf(name + n, sizeof name - n, "-VT%s", field);
    /* The enclosing symbol's table waits until this one is done. */
    txlo_VariableTexts = texts->data();
    txlo_VariableTextCount = (int32_t)texts->size();
    txlo_VariableTextNext = 0;
  }
  txl_UpperCase(name);
  if (*own_texts && txlo_FindBlock(name) != MDA_NULL_PTR) {
    /* The counter restarts with each model; an earlier model of the chain
    ** may have used the name. */
    std::string again = std::string(txlo_Context.counter_text) + "_" + name;
    snprintf(name, sizeof name, "%s", again.c_str());
  }
  txlo_Context.current_block = *own_texts ? MDA_NULL_PTR : txlo_FindBlock(name);
  for (MDA_PTR open : txlo__Defining)
    if (open == txlo_Context.current_block) {
      /* An instance of the symbol whose block is being defined further up
      ** would make the block insert itself. */
      mda_FreeMemory(0, r);
      msg_IssuePrint(MSG_F_DISCARD, TXLO_NESTED, MSG_ERROR, (int)TXLO_MAX_NESTING, (int)element,
                     (int)TXLO_SYMBOL_ITYPE, txlo_KindNames[txlo_FindRoute(TXLO_SYMBOL_ITYPE)->name_index]);
      *status = TXLO_ST_DROPPED;
      return;
    }
  if (txlo_Context.current_block == MDA_NULL_PTR) {
    MDA_PTR block = MDA_NULL_PTR;
    if (txlo_NewBlock(name, 0, 0, 0, TXLO_BLOCK_SLOTS, &block)) {
      mda_FreeMemory(0, r);
      *status = TXLO_ST_DATABASE;
      return;
    }
    txlo_Context.current_block = block;
    txlo__Defining.push_back(block);
    txlo__OutMembers(space, element, status);
    txlo__Defining.pop_back();
  }
  if (*status) {
    mda_FreeMemory(0, r);
    return;
  }

  txlo__SetName(r->block, name);
  MDA_PTR insert = MDA_NULL_PTR;
  if (txlo__PublishInsert(r, &place, records, &insert, status)) return;
  txlo_CurrentInsert = insert;
  txlo_AttributeBlock = txlo_Context.current_block;
  txlo__OutAttributes(space, element, TXLO_SYMBOL_ITYPE, "Symbol or Font Character",
                      TXLO_SYMBOL_ITYPE, status);
}

void txlo_OutSymbol(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  *status = txlo_EnterComposite(*element, TXLO_SYMBOL_ITYPE);
  if (*status) return;
  txlo_OutputContext *c = &txlo_Context;
  MDA_PTR saved_block = c->current_block;
  MDA_PTR saved_insert = txlo_CurrentInsert, saved_attr = txlo_AttributeBlock;
  int32_t saved_subpart[3] = {c->subpart[0], c->subpart[1], c->subpart[2]};
  char *layer = txlo__CurrentLayerName();
  char saved_layer[TXLO_LAYER_LEN];
  memcpy(saved_layer, layer, TXLO_LAYER_LEN);
  txlo_VariableText *saved_texts = txlo_VariableTexts;
  int32_t saved_count = txlo_VariableTextCount, saved_next = txlo_VariableTextNext;
  snprintf(layer, TXLO_LAYER_LEN, "0");

  std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS);
  std::vector<txlo_VariableText> texts;
  int own_texts = 0;
  *status = txlo_ReadElement(*space, *element, TXLO_SYMBOL_ITYPE, data.data());
  if (*status == 0)
    txlo__OutSymbol(*space, *element, data.data(), records, &texts, &own_texts, status);

  int32_t out = 0;
  memcpy(c->subpart, saved_subpart, sizeof saved_subpart);
  int32_t sub = saved_subpart[2];
  if (saved_subpart[0] != 0) ZV_bucds(saved_subpart[0], saved_subpart[1], 1, &sub, &out, 1060);
  c->current_block = saved_block;
  txlo_CurrentInsert = saved_insert;
  txlo_AttributeBlock = saved_attr;
  memcpy(layer, saved_layer, TXLO_LAYER_LEN);
  if (own_texts) {
    txlo_VariableTexts = saved_texts;
    txlo_VariableTextCount = saved_count;
    txlo_VariableTextNext = saved_next;
  }
  txlo_LeaveComposite();
}

/* A text of length bytes hung on the record; 0 or 20 (printed). */
static MSG_ID txlo__HangText(void *rec, const char *text, size_t length, char **field)
{
  MSG_ID st = mda_AllocMemory(0, rec, (uint32_t)length + 1, field);
  if (st) return txlo__DbFailure(st);
  memcpy(*field, text, length);
  (*field)[length] = '\0';
  return 0;
}

void txlo_OutUserAttribute(int32_t *space, int32_t *element, txlo_Records *records,
                           MSG_ID *status)
{
  (void)records;
  static int32_t data[ZV_MAX_ELEMENT_WORDS];
  *status = txlo_ReadElement(*space, *element, 1100, data);
  if (*status) return;
  int32_t number_at = txlo_ElementPart(data, 4, 2);
  int32_t text_at = txlo_ElementPart(data, 5, 4);
  if (number_at < 0 || text_at < 0) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  /* A mark of a model read from a neutral file: nothing of the drawing,
  ** passed over without a word. */
  if (data[number_at + 1] == TXLO_NDF_MARK_ATTRIBUTE) return;
  int32_t length = data[text_at + 3];
  int64_t room = ((int64_t)ZV_MAX_ELEMENT_WORDS - (text_at + 4)) * 4;
  if (length < 0 || length > room) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  if (length > TXLO_ATTR_TEXT_MAX) {
    char what[96];
    snprintf(what, sizeof what, "Attribute text longer than %d characters is cut",
             TXLO_ATTR_TEXT_MAX);
    txlo__ReportCut(what, *element, 1100);
    length = TXLO_ATTR_TEXT_MAX;
  }
  /* Nothing to attach to: no record is made.  The attributes of dittos
  ** and symbol instances are written with their INSERT (met here again in
  ** the element walk, they are passed over); those of any other element,
  ** or of none, have no place in a DXF or DWG file and are counted. */
  if (txlo_CurrentInsert == MDA_NULL_PTR && txlo_AttributeBlock == MDA_NULL_PTR) {
    const int32_t list = data[number_at];   /* 1-based: count, owners */
    const int32_t owner = list >= 2 && list < ZV_MAX_ELEMENT_WORDS && data[list - 1] >= 1
                              ? data[list] : 0;
    const int32_t kind = owner ? ZV_biityp(*space, owner) : 0;
    if (kind != 1050 && kind != 1060 && kind != 1061)
      txl_CountChange("user attributes of elements that are neither dittos nor symbol "
                      "instances were left out: a DXF or DWG file has no place for them");
    return;
  }

  txl_EntityHeader header;
  txlo__FillHeader(&header, 1, 0);
  char field[16];
  txlo_NumberField(data[number_at + 1], 6, field);
  std::string value = std::string(field) + " " +
                      std::string((const char *)(data + text_at + 4), (size_t)length);
  value.resize(strnlen(value.c_str(), value.size()));
  txlo_NumberField(*element, 6, field);
  std::string tag = std::string("ZUA_") + field;
  char style[TXL_NAME_LEN] = {0};
  txlo__SetName(style, txl_Options.textstyle[0] ? txl_Options.textstyle : "STANDARD");

  void *rec = nullptr;
  MDA_PTR def_ptr = MDA_NULL_PTR, att_ptr = MDA_NULL_PTR;
  MSG_ID st = mda_CreateEntity(0, txlo_Context.drawing_model, TXL_RT(TXL_FAM_ATTDEF, 0), &rec,
                               &def_ptr);
  if (st) {
    *status = txlo__DbFailure(st);
    return;
  }
  txl_AttdefRec *d = (txl_AttdefRec *)rec;
  d->p.eh = header;
  d->height = txlo_Context.text_size;
  d->flags = 5;
  d->width = 1.0;
  memcpy(d->style, style, TXL_NAME_LEN);
  st = txlo__HangText(d, value.data(), value.size(), &d->default_value);
  if (st == 0) st = txlo__HangText(d, "Enter data", 10, &d->prompt);
  if (st == 0) st = txlo__HangText(d, tag.data(), tag.size(), &d->tag);
  int32_t kept_def = 0, kept_att = 0;
  if (st == 0) {
    st = mda_CreateEntity(0, txlo_Context.drawing_model, TXL_RT(TXL_FAM_ATTRIB, 0), &rec,
                          &att_ptr);
    if (st) st = txlo__DbFailure(st);
  }
  if (st == 0) {
    txl_AttribRec *t = (txl_AttribRec *)rec;
    t->p.eh = header;
    t->height = txlo_Context.text_size;
    t->flags = 5;
    t->xscale = 1.0;
    memcpy(t->style, style, TXL_NAME_LEN);
    st = txlo__HangText(t, value.data(), value.size(), &t->value);
    if (st == 0) st = txlo__HangText(t, tag.data(), tag.size(), &t->tag);
  }
  if (st == 0) txlo_AttachAttdef(d, def_ptr, &kept_def, &st);
  if (st == 0) txlo_AttachAttrib(att_ptr, &kept_att, &st);
  if (st) *status = TXLO_ST_DATABASE;
  /* A record not kept is deleted; a kept one is unlocked. */
  for (auto [ptr, kept] : {std::pair{def_ptr, kept_def}, std::pair{att_ptr, kept_att}}) {
    if (ptr == MDA_NULL_PTR) continue;
    MSG_ID end = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ptr);
    if (end == 0 && !kept) end = mda_DeleteEntity(0, ptr);
    if (end && *status == 0) *status = txlo__DbFailure(end);
  }
}
