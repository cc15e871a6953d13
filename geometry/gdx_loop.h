/*
** gdx_loop.h -- the settling of a loop's run on a closed surface as the
** model-space road does it (workers of the loop approximators only).
*/
#ifndef ZV_GEOMETRY_GDX_LOOP_H
#define ZV_GEOMETRY_GDX_LOOP_H

#include "geometry/gdx_int.h"

/* gdx__SettleLoopRun, a seam point being the projection onto the surface
** (through the road's projection block) of the chord's point where the
** step meets the seam: the chord lies within the tolerance of the curve,
** where the straight step in (u, v) need not. */
MSG_ID gdx__SettleProjectedLoopRun(int flags, MDA_PTR surface, int start, int *seam_u, int *seam_v,
                                   gdx_rect_mesh **block);

#endif
