/*
** ndf_param.cpp -- reading the parameter file and the configuration file
** of a run: the keys of each, the translation list written on the way,
** the log file, the options summary and the NDF file.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/driver/ndf_run.h"
#include "ndf/ndf_line.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

/* Either spelling of a key: lower case or upper case. */
static bool ndf__Key(const std::string &key, const char *lower) {
  if (key == lower) return true;
  if (key.size() != strlen(lower)) return false;
  for (size_t i = 0; i < key.size(); i++) {
    char c = lower[i];
    if (key[i] != (c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c)) return false;
  }
  return true;
}

static std::string ndf__Upper(const char *lower) {
  std::string up = lower;
  for (char &c : up) c = (char)toupper((unsigned char)c);
  return up;
}

/* The key in any case: a spelling the file format does not read. */
static bool ndf__AnyCase(const std::string &key, const char *lower) {
  if (key.size() != strlen(lower)) return false;
  for (size_t i = 0; i < key.size(); i++)
    if (tolower((unsigned char)key[i]) != lower[i]) return false;
  return true;
}

/* A key the file's reader does not know is named, with why, and the run
** goes on with the setting's default: a misspelt key never passes
** unseen.  known lists the keys of the file (or section). */
static void ndf__UnknownKey(const ndf_ParamFile *pf, const std::string &key,
                            const char *const *known) {
  std::string why = "no such key; the setting it was meant for keeps its default";
  if (!key.empty() && key[0] == '#')
    why = "a line beginning with # is no comment in this file (comments are /* */),"
          " so it runs into the key after it; that setting keeps its default";
  for (const char *const *k = known; *k; k++)
    if (ndf__AnyCase(key, *k))          /* dir is read in lower case only */
      why = std::string("it is read only as ") + *k +
            (strcmp(*k, "dir") == 0 ? "" : " or " + ndf__Upper(*k)) +
            "; the setting keeps its default";
  ndf_MessageArgs.texts[0] = key;
  ndf_MessageArgs.texts[1] = pf->name;
  ndf_MessageArgs.ints[0] = (int32_t)pf->entry_line;
  ndf_MessageArgs.texts[2] = why;
  ndf_ReportMessage(NDF_MSG_UNKNOWN_KEY);
}

/* The direction: "input" 1 or "output" 2, in any case, with blanks and
** tabs around; anything else 0. */
static int16_t ndf__Direction(const std::string &v) {
  size_t b = v.find_first_not_of(" \t"), e = v.find_last_not_of(" \t");
  std::string w = b == std::string::npos ? "" : v.substr(b, e - b + 1);
  for (char &c : w)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return w == "input" ? 1 : w == "output" ? 2 : 0;
}

static bool ndf__Yes(const std::string &v) { return !v.empty() && (v[0] == 'y' || v[0] == 'Y'); }

static void ndf__Missing(const char *parameter, const std::string &file) {
  ndf_ReportMessage("030010");
  ndf_MessageArgs.texts[0] = parameter;
  ndf_MessageArgs.texts[1] = file;
  ndf_ReportMessage(NDF_MSG_PARAM_MISSING);
}

static void ndf__FileLine(const ndf_ParamFile *pf) {
  ndf_MessageArgs.texts[0] = pf->name;
  ndf_MessageArgs.ints[0] = (int32_t)pf->entry_line;
  ndf_ReportMessage(NDF_MSG_FILE_LINE);
}

/* A good row of the translation list, and the line it stands on. */
typedef struct ndf__Row {
  long line;
  std::string drive, group, user, model, ndf;
} ndf__Row;

/* 030003 for a row of the parameter file, skipped; the run fails. */
static void ndf__SkipRow(const std::string &file, long line, const std::string &why) {
  ndf_MessageArgs.texts[0] = file;
  ndf_MessageArgs.ints[0] = (int32_t)line;
  ndf_MessageArgs.texts[1] = why;
  ndf_ReportMessage(NDF_MSG_ENTRY_SKIPPED);
  ndf_NoteFailure();
}

/* One row of the translation list: kept in rows, or, without five values
** or with a value longer than its column, reported and skipped. */
static void ndf__ListLine(const ndf_ParamFile *pf, int count, const std::vector<std::string> &f,
                          std::vector<ndf__Row> *rows) {
  static const int width[4] = {1, 4, 6, 20};
  static const char *const what[4] = {"drive", "group", "user", "model name"};
  std::string why;
  if (count != 5) {
    why = "five values expected (drive, group, user, model, NDF file), " +
          std::to_string(count) + " given";
  } else {
    for (int i = 0; i < 4 && why.empty(); i++)
      if (f[(size_t)i + 1].size() > (size_t)width[i])
        why = std::string(what[i]) + " \"" + f[(size_t)i + 1] + "\" is longer than " +
              std::to_string(width[i]) + (width[i] == 1 ? " character" : " characters");
  }
  if (!why.empty()) {
    ndf__SkipRow(pf->name, pf->entry_line, why);
    return;
  }
  rows->push_back({pf->entry_line, f[1], f[2], f[3], f[4], f[5]});
}

/* A value as the store names its folder or file: trailing blanks dropped. */
static std::string ndf__StoreName(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

/* The translation list's lines ("%-1.1s %-4.4s %-6.6s %-20.20s") and the
** NDF file of the last row kept.  A row that names a model an earlier row
** names too (drive, group, user and name as the store tells models apart:
** trailing blanks aside, letter case counting) would file it over the
** earlier one's on input, and write it into the NDF file a second time on
** output: it is reported and skipped (030003). */
static void ndf__ListText(const std::vector<ndf__Row> &rows, int input, const std::string &file,
                          std::string *ndf_name, std::vector<const ndf__Row *> *kept) {
  std::map<std::string, long> named;
  for (const ndf__Row &row : rows) {
    const std::string key = ndf__StoreName(row.drive) + "/" + ndf__StoreName(row.group) + "/" +
                            ndf__StoreName(row.user) + "/" + ndf__StoreName(row.model);
    auto earlier = named.emplace(key, row.line);
    if (!earlier.second) {
      const char *does = input ? "files" : "writes";
      ndf__SkipRow(file, row.line,
                   "the model " + ndf__StoreName(row.model) + " of drive " +
                       ndf__StoreName(row.drive) + ", group " + ndf__StoreName(row.group) +
                       " and user " + ndf__StoreName(row.user) + " is " + (input ? "filed" : "written") +
                       " by line " + std::to_string(earlier.first->second) + " already; a run " + does +
                       " a model once");
      continue;
    }
    char line[40];
    snprintf(line, sizeof line, "%-1.1s %-4.4s %-6.6s %-20.20s\n", row.drive.c_str(),
             row.group.c_str(), row.user.c_str(), row.model.c_str());
    ndf_Run.list_text += line;
    *ndf_name = row.ndf;
    kept->push_back(&row);
  }
}

/* Whether two NDF file names name one file: the same name, one file by
** either (its device and inode), or, for a file not there yet, the same
** path once made absolute and plain ("./b.ndf" is "b.ndf"). */
static bool ndf__SameFile(const std::string &a, const std::string &b) {
  if (a == b) return true;
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  std::error_code ea, eb;
  const std::filesystem::path pa = std::filesystem::absolute(a, ea), pb = std::filesystem::absolute(b, eb);
  return !ea && !eb && pa.lexically_normal() == pb.lexically_normal();
}

/* A run reads or writes one NDF file, the last row's: every row kept that
** names another is told (030014), with its line, the file it names and
** the file used.  Its model is read from, or written into, the last
** row's file all the same; the run's exit code says whether it was. */
static void ndf__OtherFiles(const std::vector<const ndf__Row *> &kept, int16_t direction,
                            const std::string &file) {
  if (kept.empty()) return;
  const ndf__Row &last = *kept.back();
  const bool input = direction == 1;
  for (const ndf__Row *row : kept) {
    if (ndf__SameFile(row->ndf, last.ndf)) continue;
    ndf_MessageArgs.texts[0] = row->ndf;
    ndf_MessageArgs.ints[0] = (int32_t)row->line;
    ndf_MessageArgs.texts[1] = file;
    ndf_MessageArgs.texts[2] = input ? "read" : "written";
    ndf_MessageArgs.texts[3] = std::string("the run ") + (input ? "reads" : "writes") + " one NDF file, " +
                               last.ndf + " of the last row (line " + std::to_string(last.line) + "), and " +
                               (input ? "files the model of that line from it"
                                      : "writes the model of that line into it");
    ndf_ReportMessage(NDF_MSG_OTHER_NDF_FILE);
  }
}

/* The configuration file: keys of the run's section.  0, or 1 after a
** syntax error. */
static int ndf__ReadConfiguration(ndf_ParamFile *pf, int16_t direction) {
  ndf_SettingsRec &s = ndf_Settings;
  std::vector<std::string> f;
  int kind, count, r;
  bool inside = false, continued = false;
  while ((r = ndf_ReadParameterLine(&kind, &count, &f, pf)) == 0) {
    const std::string &key = f[0];
    bool first = !continued;          /* the first entry of its key */
    continued = kind == NDF_ENTRY_MORE;
    if (kind == NDF_ENTRY_SECTION) {
      std::string head = key.substr(0, 6);
      inside = ((head == "ZV_NDF" || head == "zv_ndf") && direction == 2) ||
               ((head == "NDF_ZV" || head == "ndf_zv") && direction == 1);
      continue;
    }
    if (!inside) continue;
    static const std::string none;
    const std::string &v = count >= 1 ? f[1] : none;
    if (ndf__Key(key, "layertrans")) {
      s.layer_transfer = ndf__Yes(v);
    } else if (ndf__Key(key, "symboltrans")) {
      s.symbol_transfer = ndf__Yes(v);
    } else if (ndf__Key(key, "attribtrans")) {
      s.attribute_transfer = ndf__Yes(v);
    } else if (ndf__Key(key, "thickness")) {
      s.thickness_by_colour = v == "bycolor" || v == "BYCOLOR";
    } else if (ndf__Key(key, "symboldrive")) {
      if (v.empty() || v[0] != ' ') s.symbol_drive = v;
    } else if (ndf__Key(key, "ndf_mapping")) {
      std::string values[4];
      for (int i = 0; i < 4 && i < count; i++) values[i] = f[(size_t)i + 1];
      if (ndf_LoadConversionTables(values, direction)) ndf__FileLine(pf);
    } else if (first) {
      static const char *const known[] = {"layertrans", "symboltrans", "attribtrans",
                                          "thickness", "symboldrive", "ndf_mapping", nullptr};
      ndf__UnknownKey(pf, key, known);
    }
  }
  return r == 2;
}

void ndf_ReportWritesOver(const char *what, const std::string &name, const zvwrite_Refusal &r) {
  /* "merla.err" is not written when it is the file refused. */
  if (zvwrite_SameFile(name.c_str(), "merla.err")) ndf_DropHeldMessages();
  ndf_MessageArgs.texts[0] = what;
  ndf_MessageArgs.texts[1] = name;
  ndf_MessageArgs.texts[2] = r.role;
  ndf_MessageArgs.texts[3] = r.other;
  ndf_ReportMessage(NDF_MSG_WRITES_OVER);
}

int ndf_WritesOver(const char *what, const std::string &name, int self, int flags) {
  zvwrite_Refusal r;
  if (name.empty() || !zvwrite_Clash(name.c_str(), self, flags, &r)) return 0;
  ndf_ReportWritesOver(what, name, r);
  return 1;
}

int ndf_OpenRunMessageFile(void) {
  if (!ndf_HoldingMessages()) return 0;
  /* A name the run chose in the folder it starts in: refused only as what
  ** is, or leads to, one of the store's own, not as a new name beside
  ** them (a run may start in a user's folder). */
  if (ndf_WritesOver("message file", "merla.err", ZVWRITE_MESSAGES, ZVWRITE_NEAR)) return 1;
  std::string why;
  if (ndf_OpenMessageFile(&why) == 0) return 0;
  ndf_MessageArgs.texts[0] = "merla.err";
  ndf_ReportMessage("020006");
  ndf_MessageArgs.texts[0] = "merla.err";
  ndf_MessageArgs.texts[1] = why + "; the messages go to the console and the log only";
  ndf_ReportMessage(NDF_MSG_FILE_REASON);
  return 0;
}

static const char *ndf__YesNo(int on) { return on ? "Yes" : "No"; }

int ndf_ReadParameterFile(int16_t *direction) {
  ndf_SettingsRec &s = ndf_Settings;
  *direction = 0;
  ndf_ParamFile pf = {};
  pf.fp = ndf_Run.param;
  pf.name = ndf_Run.param_name;
  std::string config, logfile, ndf_name, dir, misspelt_log;
  int overwrite = 0, dir_given = 0;
  std::vector<std::string> f;
  int kind, count, r;
  bool continued = false;
  /* The NDF files of the rows, with the line of each: neither the log nor
  ** "merla.err" may be one, nor may an NDF file written be the log. */
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<ndf__Row> rows;
  std::vector<const ndf__Row *> kept;
  std::set<std::string> ndf_names;
  ndf_Run.list_text.clear();
  /* 1: the parameter file. */
  while ((r = ndf_ReadParameterLine(&kind, &count, &f, &pf)) == 0) {
    bool first = !continued;
    continued = kind == NDF_ENTRY_MORE;
    if (kind == NDF_ENTRY_SECTION) continue;
    const std::string &key = f[0];
    static const std::string none;
    const std::string &v = count >= 1 ? f[1] : none;
    if (key == "dir") {
      if (!v.empty()) dir = v, dir_given = 1;
    } else if (ndf__Key(key, "config_file_name")) {
      config = v;
    } else if (ndf__Key(key, "logfile")) {
      logfile = v;
    } else if (ndf__AnyCase(key, "logfile")) {
      misspelt_log = key;
    } else if (ndf__Key(key, "overwrite")) {
      overwrite = ndf__Yes(v);
    } else if (ndf__Key(key, "trans_list")) {
      ndf__ListLine(&pf, count, f, &rows);
      /* Each NDF file once, however many rows name it. */
      if (count >= 5 && ndf_names.insert(f[5]).second)
        files.push_back({"the NDF file of line " + std::to_string(pf.entry_line) + " of " +
                             pf.name, f[5]});
    } else if (first) {
      static const char *const known[] = {"dir", "config_file_name", "logfile", "overwrite",
                                          "trans_list", nullptr};
      ndf__UnknownKey(&pf, key, known);
    }
  }
  /* 2: "merla.err", the log file and the NDF file to be written are none
  ** of the run's files, nor the store's, nor a log name zvdwg would
  ** refuse, and neither is the translation list: all refused before
  ** anything is written.  Then "merla.err" and the list are written.
  ** The names are known from here on, to a run that ends early too (the
  ** parameter file, the list and "merla.err" are known from the start):
  ** the run's own files are these. */
  size_t twin = config.find("\\\\");
  if (twin != std::string::npos) config.erase(twin, 1);
  const int16_t dir_code = ndf__Direction(dir);
  zvwrite_ForgetRunFiles();
  ndf_AddStartFiles();
  zvwrite_AddRunFile(ZVWRITE_READ, "the configuration file", config.c_str());
  for (const auto &file : files)
    zvwrite_AddRunFile(dir_code == 2 ? ZVWRITE_OUTPUT : ZVWRITE_READ, file.first.c_str(),
                       file.second.c_str());
  zvwrite_AddRunFile(ZVWRITE_LOG, "the log file", logfile.c_str());
  if (r == 2) return 1;
  ndf__ListText(rows, dir_code == 1, pf.name, &ndf_name, &kept);
  if (ndf_OpenRunMessageFile()) return 1;
  if (ndf_WritesOver("log file", logfile, ZVWRITE_LOG, 0)) return 1;
  if (dir_code == 2 && ndf_WritesOver("NDF file", ndf_name, ZVWRITE_OUTPUT, 0)) return 1;
  if (ndf_WritesOver("translation list", ndf_Run.list_name, ZVWRITE_JOURNAL, ZVWRITE_NEAR))
    return 1;
  if (ndf_WriteTranslationList()) return 1;
  if (logfile.size() > NDF_LOGFILE_MAX) {
    ndf_MessageArgs.texts[0] = logfile;
    ndf_ReportMessage("020009");
    ndf_MessageArgs.texts[0] = logfile;
    ndf_MessageArgs.texts[1] = "the name is longer than " + std::to_string(NDF_LOGFILE_MAX) +
                               " characters; the run ends";
    ndf_ReportMessage(NDF_MSG_FILE_REASON);
    return 1;
  }
  std::string log_why;
  if (ndf_OpenLog(logfile.c_str(), &log_why)) {
    /* Without a name the message says where none was found, and why a
    ** key of another spelling was not read. */
    ndf_MessageArgs.texts[0] =
        !logfile.empty() ? logfile
        : misspelt_log.empty() ? "(none is given in " + pf.name + ")"
        : "(none is given in " + pf.name + ": its key " + misspelt_log +
              " is read only as logfile or LOGFILE)";
    ndf_ReportMessage("020009");
    if (!logfile.empty() && !log_why.empty()) {
      ndf_MessageArgs.texts[0] = logfile;
      ndf_MessageArgs.texts[1] = log_why + "; the run goes on without a log";
      ndf_ReportMessage(NDF_MSG_FILE_REASON);
    }
  }
  if (!dir_given) {
    ndf__Missing("dir", pf.name);
    return 1;
  }
  *direction = ndf__Direction(dir);
  if (*direction == 0) {
    /* A direction that is not spelt out is never guessed: a stray byte
    ** before "input" must not write over the file that was to be read. */
    ndf_MessageArgs.texts[0] = dir;
    ndf_MessageArgs.texts[1] = pf.name;
    ndf_ReportMessage(NDF_MSG_BAD_DIRECTION);
    return 1;
  }
  ndf__OtherFiles(kept, *direction, pf.name);
  /* 3: settings. */
  ndf_InitTranslationSettings(*direction);
  s.overwrite = overwrite;
  s.logfile = logfile;
  s.ndf_file_name = ndf_name;
  s.symbol_drive.clear();
  /* 4, 5: the configuration file. */
  s.config_file_name = config;
  if (config.empty()) {
    ndf__Missing("config_file_name", pf.name);
    return 1;
  }
  ndf_ParamFile cf = {};
  cf.name = config;
  cf.fp = fopen(config.c_str(), "r");
  if (!cf.fp) {
    ndf_MessageArgs.texts[0] = config;
    ndf_ReportMessage("020005");
    return 1;
  }
  int bad = ndf__ReadConfiguration(&cf, *direction);
  fclose(cf.fp);
  if (bad) return 1;
  /* 6: defaults of the entries no row filled. */
  ndf_FillUnsetTables(*direction);
  /* 7: the options summary. */
  std::string *t = ndf_MessageArgs.texts;
  t[0] = *direction == 1 ? "Input" : "Output";
  t[1] = ndf_name;
  t[2] = ndf__YesNo(s.layer_transfer);
  t[3] = ndf__YesNo(s.symbol_transfer);
  t[4] = ndf__YesNo(s.attribute_transfer);
  t[5] = s.thickness_by_colour ? "By Color" : "By Line Weight";
  t[6] = ndf__YesNo(s.overwrite);
  ndf_ReportMessage("221010");
  /* 8, 9: the NDF file. */
  if (ndf_name.empty()) {
    ndf__Missing("trans_list (NDF file name)", pf.name);
    return 1;
  }
  return ndf_OpenNeutralFile(*direction, ndf_name, s.overwrite);
}
