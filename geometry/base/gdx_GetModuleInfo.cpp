/*
** gdx_GetModuleInfo.cpp -- fills a model-options record so that the model
** created from it is a GDX model.
*/
#include <cstring>

#include "geometry/base/gdx_int.h"
#include "toolkit/mda/mda.h"

/* Only these fields are written; the caller's other choices stay.  The
** model keeps back pointers: deleting geometry relies on its parents. */
MSG_ID gdx_GetModuleInfo(int, MDA_MODEL_OPTIONS *options) {
  std::memcpy(options->name, "GDX", 4);
  options->ddf = gdx__model_type ? gdx__model_type : gdx__Definition();
  options->keep_back_pointers = 1;
  options->load_hook = nullptr;
  options->create_hook = gdx__NewModelHook;
  options->delete_hook = gdx__NullModelHook;
  options->activate_hook = nullptr;
  return 0;
}
