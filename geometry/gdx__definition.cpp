/*
** gdx__definition.cpp -- the compiled-in "gdx" data definition of the 33
** geometry kinds.
*/
#include "geometry/gdx_int.h"

const struct DDF *gdx__Definition(void) { return nullptr; }
