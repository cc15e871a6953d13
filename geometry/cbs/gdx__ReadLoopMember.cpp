/*
** gdx__ReadLoopMember.cpp -- what the composite edge curve roads read of
** one member edge curve.
*/
#include "geometry/cbs/gdx_loop.h"

MSG_ID gdx__ReadLoopMember(MDA_PTR edge, gdx_loop_member *m) {
  return gdx__WithLocked(edge, GDX_ENTITYNOTCURVE, "gdx__ReadLoopMember", __LINE__, [&](void *rec) {
    const gdx_edge_curve *e = (const gdx_edge_curve *)rec;
    if (e->hdr.dtf != GDX_EDGE_CURVE) return gdx__Error(GDX_BADDATA);
    *m = gdx_loop_member{};
    m->model = e->mod_curve;
    m->prefers_model = e->mod_pref_flag != 0;
    if (e->num_faces >= 1 && e->faces) {
      m->parm = e->faces[0].parm;
      m->surface = e->faces[0].surf;
    }
    return (MSG_ID)0;
  });
}
