// Running the built zvdwg program from the tests: in a working folder of
// the test's own, with the model store, the temporary folder and the
// limits the test gives, under a watchdog that kills a run which does not
// end in time; and, on top of it, a run on a copy of a fixture store for
// the tests that compare or check the files it writes.
#ifndef ZV_PROGRAMS_ZVDWG_TESTS_ZVDWG_RUN_H
#define ZV_PROGRAMS_ZVDWG_TESTS_ZVDWG_RUN_H

#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

struct ZvdwgRun {
  std::string dir;                 // working folder; stdout.txt, stderr.txt go there
  std::vector<std::string> args;   // after the program name
  std::string store;               // KAVRO_STORE (the bundled sample store when empty)
  std::string tmpdir;              // TMPDIR (dir/.tmp when empty)
  std::string trace;               // ZVDWG_TRACE (unset when empty)
  std::string dxf_dir;             // ZELVAR_DXF_DIR (unset when empty)
  std::string spline_dumps;        // ZVDWG_SPLINE_DUMPS (unset when empty)
  std::string fault;               // KAVRO_FAULT "OPERATION=STATUS" (unset when empty)
  long long file_size_limit = 0;   // RLIMIT_FSIZE with SIGXFSZ ignored; 0 none
  bool program_ignores_xfsz = false;  // SIGXFSZ left at its default: the program must ignore it
  std::string out_name = "stdout.txt", err_name = "stderr.txt";
  long long address_space_limit = 0;  // RLIMIT_AS in bytes; 0 none
  // The program run: zvdwg unless given (zvndf, for the runs of both
  // programs in one folder), with KAVRO_JOURNAL for zvndf ("" unset).
  std::string program, journal;
  // Run in the child before the program starts (its output already goes
  // to the files above): 0 to go on; otherwise the child ends with
  // kSetUpRefused without running the program.
  std::function<int()> in_child;
};

// The exit code of a child whose in_child set-up could not be made.
constexpr int kSetUpRefused = 125;

struct ZvdwgOutcome {
  int code = -1;         // exit code; -1 when a signal ended the run
  bool timed_out = false;
  double seconds = 0;
  std::string out, err;
};

// Starts the program; its pid.
pid_t zvdwg_Start(const ZvdwgRun &run);
// Waits for a started run at most timeout seconds (then kills it).
ZvdwgOutcome zvdwg_Wait(pid_t pid, const ZvdwgRun &run, double timeout);
ZvdwgOutcome zvdwg_Run(const ZvdwgRun &run, double timeout = 60);

std::string zvdwg_ReadFile(const std::string &path);
// What a shell command prints on its standard output.
std::string zvdwg_Capture(const std::string &cmd);
// A run's messages with the printer's line breaks (it wraps at 80) made
// blanks and runs of blanks made one, for finding a message's text.
std::string zvdwg_Flat(const std::string &text);
void zvdwg_WriteFile(const std::string &path, const std::string &text);
// A new scratch folder under /tmp (named after what), removed by
// zvdwg_RemoveTree.
std::string zvdwg_ScratchDir(const char *what);
void zvdwg_RemoveTree(const std::string &dir);
// A new scratch folder (named after what) with a copy of the sample store
// in store/ and the run's folder run/, holding the output folder
// run/zelvar/dxf/ and run/tmp/ for TMPDIR; "" when it cannot be made.
std::string zvdwg_StoreScratch(const char *what);
// A run of the list in run/ of such a scratch folder, on its store and
// with its TMPDIR.
ZvdwgRun zvdwg_ScratchRun(const std::string &root, const std::string &list = "list.lst");
// The temporaries anywhere under root: output temporaries and the drawing
// database's block files.
std::vector<std::string> zvdwg_Temporaries(const std::string &root);
// Holds a model's lock file as a live run of another process does: open
// under an exclusive record lock.  The descriptor (close it to let go), or
// -1.
int zvdwg_HoldLock(const std::string &lock);
// Holds a log or message file as a live run that writes it does (made when
// missing, nothing written): the descriptor (close it to let go), or -1.
int zvdwg_HoldFile(const std::string &file);
// Stops a started run (SIGSTOP) once file holds part -- it has opened it
// and is writing -- to be let go on with SIGCONT: 1, or 0 when the run
// ended first or timeout seconds passed.
int zvdwg_StopWhenWritten(pid_t pid, const std::string &file, const std::string &part,
                          double timeout);
// A model file of n short lines in one view, for runs that must write a lot.
std::string zvdwg_LinesModel(int n);
// What of the DWG judge is missing when it answers so (exit status 4): node
// itself when the search path has none, else its package.
std::string zvdwg_DwgJudgeMissing(void);

inline void zvdwg_WriteText(const std::string &path, const std::string &text) {
  zvdwg_WriteFile(path, text);
}

// Runs zvdwg in dir on list.txt with the store copied into dir/store
// (filing writes into the store); standard output and error go to
// dir/stdout.txt and dir/stderr.txt.  The exit code.
inline int zvdwg_RunIn(const std::string &dir, const std::string &store) {
  std::string copy = "cp -r '" + store + "' '" + dir + "/store'";
  if (system(copy.c_str()) != 0) return -2;
  ZvdwgRun run;
  run.dir = dir;
  run.args = {"list.txt"};
  run.store = dir + "/store";
  return zvdwg_Run(run).code;
}

// A scratch folder in which zvdwg has translated one model of the store to
// one DXF file, with the configuration text given; *code is its exit code.
inline std::string zvdwg_RunOneModel(const std::string &store, const std::string &model,
                                     const std::string &file, const std::string &config,
                                     int *code) {
  char tmpl[] = "/tmp/zvdwg_run_XXXXXX";
  *code = -3;
  if (!mkdtemp(tmpl)) return "";
  std::string dir = tmpl;
  zvdwg_WriteText(dir + "/list.txt",
                  "config_file:\n  config_file_name = \"cfg.txt\";\n"
                  "direction_trans:\n  dir = \"OUTPUT\";\n  overwrite = \"YES\";\n"
                  "  file_type = \"DXF\";\n"
                  "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"" + model +
                      "\", \"" + file + "\"};\n");
  zvdwg_WriteText(dir + "/cfg.txt", config);
  *code = zvdwg_RunIn(dir, store);
  return dir;
}

#endif
