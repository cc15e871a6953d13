/*
** txlo_entry.cpp -- the output direction's worker as the driver calls it:
** the chain of drawing-list entries the driver has in hand
** (txl_CurrentEntry), handed to the chain translation as it stands; its
** failed entries are counted for the run's exit status.
*/
#include "output/txlo.h"
#include "output/txlo_blocks.h"
#include "output/txlo_geom.h"
#include "output/txlo_text.h"
#include "output/txlo_annot.h"

#include <vector>

#include "translator/run/txl_run.h"

void txlo_TranslateModel(MSG_ID *status)
{
  std::vector<txlo_ChainEntry> chain;
  for (const TransEntry *e = txl_CurrentEntry; e; e = e->next)
    chain.push_back({e->drive, e->group, e->user, e->file, e->model, nullptr});
  for (size_t i = 0; i + 1 < chain.size(); i++) chain[i].next = &chain[i + 1];
  /* The element kinds built so far; the rest are reported as unsupported. */
  txlo_RegisterAnnotationHandlers();
  txlo_RegisterGeomHandlers();
  txlo_RegisterCurveHandlers();
  txlo_RegisterTextHandlers();
  txlo_RegisterBlockHandlers();
  txlo_TranslateChain(chain.empty() ? nullptr : chain.data(), status);
  /* The chain's failures are reported and counted; the run goes on with
  ** the next chain and ends with status 1 after the last. */
  txl_CountFailedEntries(txlo_Context.failed_entries);
  *status = 0;
}
