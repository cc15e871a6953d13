/*
** mda_place.h -- the entity database's placeholders for message texts:
** "%<ENTITIES>" (the entity counts of the current model, no argument) and
** "%<ORIGIN>" (where an entity came from, one MDA_PTR argument).
*/
#ifndef ZV_TOOLKIT_MDA_PLACE_H
#define ZV_TOOLKIT_MDA_PLACE_H

#include "toolkit/msg/msg.h"

/* Registers both formatters (MSG_PH_ENTITIES, MSG_PH_ORIGIN); part of the
** toolkit's start-up, after the message system's own placeholders. */
MSG_ID mda_InitPlaceholders(void);

#endif
