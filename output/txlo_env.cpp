/*
** txlo_env.cpp -- the per-model environment of the output direction: the
** units per inch and every size derived from it, the extents, the
** dimension defaults, and the per-model defaults of the viewport and
** text-style tables.
*/
#include "output/txlo.h"

#include <cmath>
#include <cstring>

#include "platform/zvacc1/zvacc1.h"
#include "translator/txl.h"

#define TXLO_NO_MODEL_SUBPART TXLO_ID(9)
#define TXLO_NO_UPI           TXLO_ID(48)
#define TXLO_NO_DIMENSIONS    TXLO_ID(49)
#define TXLO_NO_ENVIRONMENT   TXLO_ID(50)


// The units per inch are read before any size is derived from them. A fatal failure stores its
// status and returns at once, so the fields set further down keep what they held before, and the
// caller has to test the status before using the context.
void txlo_LoadModelEnvironment(MSG_ID *status)
{
  txlo_OutputContext *c = &txlo_Context;
  int32_t sub = 1000, out = 0;
  *status = 0;
  int16_t st = ZV_bucds(1, 1, 1, &sub, &out, 1);
  if (st != 0 && st != 3) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_NO_MODEL_SUBPART, MSG_FATAL);
    *status = st;
    return;
  }

  memset(c->env_block, 0, sizeof c->env_block);
  // A failed read is only a warning and the load goes on; zeroing the block first keeps the
  // previous model's values out of it.
  if (ZV_buenvr(1, 1, c->env_block, 254) != 0)
    msg_IssuePrint(MSG_F_DISCARD, TXLO_NO_ENVIRONMENT, MSG_WARNING);
  // These extents stand only when the extents query fails; its results are copied only on status
  // 0.
  c->ext_min[0] = c->ext_min[1] = -1000.0;
  c->ext_max[0] = c->ext_max[1] = 1000.0;
  double mx, my, nx, ny;
  if (zvacc_ModelExtents(2, 1, &mx, &my, &nx, &ny) == 0) {
    c->ext_max[0] = mx;
    c->ext_max[1] = my;
    c->ext_min[0] = nx;
    c->ext_min[1] = ny;
  }

  int32_t upi_block[ZV_ENV_WORDS] = {0};
  st = ZV_buenvr(1, 1, upi_block, 123123);
  if (st != 0) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_NO_UPI, MSG_FATAL);
    *status = st;
    return;
  }
  float upi;
  // The first word holds the bit pattern of a float, so it is copied bytewise; a plain assignment
  // would convert the integer's value instead.
  memcpy(&upi, &upi_block[0], sizeof upi);
  c->upi = upi;
  c->text_size = c->upi * 0.164063;
  // The tolerance has a floor of 0.0001: upi 0.5 gives 0.0001, while upi 25.4 gives 0.00254.
  c->point_tol = c->upi <= 1.0 ? 0.0001 : c->upi * 0.0001;

  int32_t pre[ZV_ENV_WORDS] = {2};
  zvacc_PreDimensionQuery(2, pre, 176);
  st = ZV_budims(1, c->dims_first, c->dims_second, 2222);
  if (st != 0) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_NO_DIMENSIONS, MSG_FATAL);
    *status = st;
    return;
  }

  c->arrow_length = c->upi * 0.25;
  c->arrow_size = c->upi * 0.1;
  c->term_size = c->upi * 0.05;
  c->term_2_0 = c->term_size * 2.0;
  c->term_2_26 = c->term_size * 2.26;
  c->term_angle = 11.73;
  c->term_2_3a = c->term_size * 2.3;
  c->term_2_3b = c->term_size * 2.3;

  c->override_mask = 0;
  c->annotation_mode = 0;
  // The dispatcher adds records to this block and counts an element as due only when it is null,
  // so a block left over from another model would upset both.
  c->current_block = MDA_NULL_PTR;
  c->model_words[0] = c->model_words[1] = 0;
}

// Needs the units per inch already loaded, since the viewport height and spacing scale with it:
// upi 25.4 gives 508 and 6.35.
void txlo_ResetModelDefaults(MSG_ID *status)
{
  txlo_OutputContext *c = &txlo_Context;
  *status = 0;
  c->defaults_word = 1;
  txlo_InBlock = 0;
  c->vp_centre[0] = c->vp_centre[1] = 0.0;
  c->vp_height = c->upi * 20.0;
  c->vp_words[0] = c->vp_words[1] = 0;
  c->snap_base[0] = c->snap_base[1] = 0.0;
  c->spacing[0] = c->spacing[1] = c->upi * 0.25;
}
