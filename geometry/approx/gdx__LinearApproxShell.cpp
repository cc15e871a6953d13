/*
** gdx__LinearApproxShell.cpp -- linear approximation of a shell, face by
** face: a face that fails is reported and skipped, the others' results
** are handed back together.
*/
#include "geometry/approx/gdx_approx.h"

MSG_ID gdx__LinearApproxShell(int flags, const gdx_lin_approx_opts *options, MDA_PTR shell,
                              int model, int *count, gdx_lin_result **results) {
  auto faces = [&](void *rec, auto &add) -> MSG_ID {
    const gdx_shell *sh = (const gdx_shell *)rec;
    if (sh->num_of_faces > 0 && !sh->faces) return gdx__Error(GDX_BADDATA);
    MSG_ID first_failure = 0;
    bool any = false;
    for (int i = 0; i < sh->num_of_faces; i++) {
      int n = 0;
      gdx_lin_result *some = nullptr;
      MSG_ID st = gdx__LinearApproxFace(flags, options, sh->faces[i].face, sh->faces[i].sense,
                                        model, &n, &some);
      if (st) {
        /* The face's messages go out now; the others go on. */
        msg_Flush(MSG_F_ALL);
        if (!first_failure) first_failure = st;
        continue;
      }
      if ((st = add(n, some))) return st;
      any = true;
    }
    /* A shell whose every face failed has nothing to show: the first
    ** failure is its status. */
    return any ? 0 : first_failure;
  };
  return gdx__GatherLinApprox(shell, GDX_SHELL, flags & GDX_LINAPPROX_STORE, faces, count, results);
}
