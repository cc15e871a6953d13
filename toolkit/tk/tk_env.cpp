/*
** tk_env.cpp -- named settings by name, with the environment behind them.
*/
#include <cstdlib>

#include "toolkit/tk/tk_int.h"

MSG_ID tk_GetEnv(int32_t flags, const char *name, const char **value) {
  (void)flags;
  *value = nullptr;
  if (name == nullptr || *name == '\0') return 0;
  if ((*value = tk__NamedValue(name)) != nullptr) return 0;
  /* An empty environment value counts as unset: a directory named "" would
  ** put temporary files in the working directory by surprise. */
  const char *v = getenv(name);
  if (v != nullptr && *v != '\0') *value = v;
  return 0;
}

const char *tk_GetEnvValue(const char *name) {
  const char *v;
  tk_GetEnv(0, name, &v);
  return v;
}
