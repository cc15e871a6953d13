// input_setup.h -- the set-up the input benchmarks share: the toolkit,
// drawing database, geometry library and message sets started, the
// options of a one-model input run, a scratch store under root and the
// drawing-list entry that names the file to translate.
#ifndef ZV_BENCH_INPUT_SETUP_H
#define ZV_BENCH_INPUT_SETUP_H

#include <string>

// 0 when the run is ready for txli_TranslateDrawing, 2 otherwise.
int bench_StartInputRun(const std::string &root, const std::string &path);

#endif
