/*
** txl_conn.cpp -- the one connection to the model store, opened as the
** last start-up step; the driver's teardown closes it with ZV_buend.
*/
#include <cstring>

#include "platform/zvacc1/zvacc1.h"
#include "translator/run/txl_run.h"
#include "translator/txl_options.h"

int32_t txl_ConnectionHandle = 0;

void txl_OpenDraftingConnection(MSG_ID *status)
{
  static const int32_t request[3] = {31, 1, 1};
  static const int32_t mode_block[3] = {1, 0, 11};
  int32_t reply[2] = {0, 0};
  *status = 0;
  txl_ConnectionHandle = 0;
  int32_t mode = (txl_Options.dir && strcmp(txl_Options.dir, "OUTPUT") == 0) ? 10 : 0;
  *status = ZV_bubegn(mode, request, reply, TXL_CONN_SITE);
  if (*status == 0) {
    txl_ConnectionHandle = reply[1];
    *status = ZV_bumode(1, mode_block, TXL_CONN_SITE);
  }
  if (*status != 0) {
    /* The library's own status is no message of ours: report ours. */
    msg_IssuePrint(MSG_F_DISCARD, TXLC_NO_KAVRO, MSG_FATAL);
    *status = 1;
  }
  txl__EndStep(status, 0);
}
