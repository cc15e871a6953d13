/* Record initialisers and the configuration definition's layout. */
#include <cstring>

#include "toolkit/mda/mda_mblock.h"
#include "txl_test_env.h"

// Fills a fresh record with 0x5A bytes, so a field the initialiser skips still holds a visible
// non-zero value. Only xdata.apps is nulled here; a test whose record has other pointers that its
// initialiser keeps must set them itself. The caller frees the record.
template <class R>
static R *Dirty(void) {
  R *r = nullptr;
  EXPECT_EQ(mda_AllocMemory(0, nullptr, sizeof(R), &r), 0);
  memset((char *)r, 0x5A, sizeof(R));
  r->p.xdata.apps = nullptr;
  return r;
}

// Works only on a record from Dirty, since the handle check expects the 0x5A fill to survive.
// Scale and extrusion z must come out as 1.0, so a plain zero fill would fail.
template <class R>
static void ExpectCleared(const R *r) {
  const txl_EntityHeader &h = r->p.eh;
  EXPECT_STREQ(h.layer, "");
  EXPECT_STREQ(h.ltype, "");
  EXPECT_EQ(h.ltscale, 1.0);
  EXPECT_EQ(h.extrusion[2], 1.0);
  EXPECT_EQ(h.colour, 0);
  /* the prefix's handle is the database's: left alone */
  EXPECT_EQ((unsigned char)r->p.handle[0], 0x5A);
}

TEST_F(Txl, InitialisersClearTheHeaderAndTheOwnFields) {
  txl_LineRec *line = Dirty<txl_LineRec>();
  txl_InitLineRec(line);
  ExpectCleared(line);
  // Checking the last element catches an initialiser that clears only part of the array.
  EXPECT_EQ(line->end[2], 0.0);
  txl_ArcRec *arc = Dirty<txl_ArcRec>();
  txl_InitArcRec(arc);
  ExpectCleared(arc);
  EXPECT_EQ(arc->end_angle, 0.0);
  txl_SolidRec *solid = Dirty<txl_SolidRec>();
  txl_InitSolidRec(solid);
  EXPECT_EQ(solid->corner[3][2], 0.0);
  txl_VertexRec *v = Dirty<txl_VertexRec>();
  txl_InitVertexRec(v);
  EXPECT_EQ(v->face[3], 0);
  // The casts give the braced list one element type, which the loop needs.
  for (void *r : {(void *)line, (void *)arc, (void *)solid, (void *)v}) mda_FreeMemory(0, r);
}

TEST_F(Txl, InitialisersKeepBlocksHungOnTheRecord) {
  txl_BlockRec *b = Dirty<txl_BlockRec>();
  // The initialiser keeps these pointers as they are, so the 0x5A fill would pass for a block
  // address.
  b->entities = nullptr;
  b->attdefs = nullptr;
  ASSERT_EQ(mda_AllocMemory(0, b, 200, &b->entities), 0);
  MDA_PTR *kept = b->entities;
  txl_InitBlockRec(b);
  ExpectCleared(b);
  EXPECT_EQ(b->entities, kept);
  EXPECT_EQ(b->attdefs, nullptr);
  EXPECT_EQ(b->entity_count, 0);
  EXPECT_STREQ(b->name, "");
  mda_FreeMemory(0, b);   /* frees the hung block too: no leak */

  txl_DimensionRec *d = Dirty<txl_DimensionRec>();
  d->text = nullptr;
  // With text null the initialiser has to allocate the buffer itself, hence the returned status.
  ASSERT_EQ(txl_InitDimensionRec(d), 0);
  ASSERT_NE(d->text, nullptr);
  EXPECT_EQ(d->text[0], '\0');
  uint32_t size = 0;
  mda_GetMemorySize(MDA_MEMSIZE_PLAIN, d->text, &size);
  EXPECT_GE(size, (uint32_t)TXL_DIM_TEXT_BYTES);
  // Non-empty text makes the emptying by the second call observable.
  strcpy(d->text, "12.5");
  char *text = d->text;
  ASSERT_EQ(txl_InitDimensionRec(d), 0);   /* again: the same block, emptied */
  EXPECT_EQ(d->text, text);
  EXPECT_EQ(d->text[0], '\0');
  EXPECT_EQ(d->angle, 0.0);
  mda_FreeMemory(0, d);
}

TEST_F(Txl, CfhDefinitionMatchesTheRecords) {
  const DDF *d = nullptr;
  ASSERT_EQ(txl_CfhDefinition(&d), 0);
  ASSERT_NE(d, nullptr);
  const DDF *again = nullptr;
  // A repeated call yields the same definition, which the fixture releases in TearDown, so nothing
  // is freed here.
  txl_CfhDefinition(&again);
  EXPECT_EQ(again, d);
  EXPECT_STREQ(d->name, "cfh");
  EXPECT_EQ(d->version, 1);
  EXPECT_EQ(d->release, 0);
  // Fatal on mismatch, because entries 0 and 1 are read below.
  ASSERT_EQ(d->ntypes, 2);
  EXPECT_EQ((uint32_t)d->typeforms[0], TXL_CFH_OUTPUT);
  EXPECT_EQ((uint32_t)d->typeforms[1], TXL_CFH_INPUT);
  EXPECT_STREQ(d->ent_names[0], "output");
  EXPECT_STREQ(d->ent_descs[0], "Output parameters");
  EXPECT_STREQ(d->ent_descs[1], "Input Parameters");
  EXPECT_EQ(d->ent_sizes[0], sizeof(txl_CfhOutput));
  EXPECT_EQ(d->ent_sizes[1], sizeof(txl_CfhInput));
  EXPECT_EQ(d->nfld_names, 31);
  EXPECT_EQ(d->nfld_descs, 32);
  EXPECT_STREQ(d->fld_descs[0], "");
  // Strictly ascending order also rules out duplicate names.
  for (int i = 1; i < d->nfld_names; i++)
    EXPECT_LT(strcmp(d->fld_names[i - 1], d->fld_names[i]), 0) << d->fld_names[i];
  bool member = false;
  for (int i = 0; i < d->nfld_names; i++)
    member |= strcmp(d->fld_names[i], "layer_mapping.layername") == 0;
  EXPECT_TRUE(member);
}
