/*
** ndf_param.cpp -- reading the parameter file and the configuration file
** of a run: the keys of each, the translation list written on the way,
** the log file, the options summary and the NDF file.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/driver/ndf_run.h"
#include "ndf/ndf_line.h"

#include "platform/zvacc1/zvacc1_runfiles.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>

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

/* One line of the translation list: "%-1.1s %-4.4s %-6.6s %-20.20s".  A
** line without five values or with a value longer than its column is
** reported and skipped. */
static int ndf__ListLine(const ndf_ParamFile *pf, int count,
                         const std::vector<std::string> &f, std::string *ndf_name) {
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
    ndf_MessageArgs.texts[0] = pf->name;
    ndf_MessageArgs.ints[0] = (int32_t)pf->entry_line;
    ndf_MessageArgs.texts[1] = why;
    ndf_ReportMessage(NDF_MSG_ENTRY_SKIPPED);
    ndf_NoteFailure();
    return 0;
  }
  char line[40];
  snprintf(line, sizeof line, "%-1.1s %-4.4s %-6.6s %-20.20s\n", f[1].c_str(), f[2].c_str(),
           f[3].c_str(), f[4].c_str());
  ndf_Run.list_text += line;
  *ndf_name = f[5];
  return 0;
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

/* 1 after 020017 when name, a file the run is to write, is one of files
** (what each is, its name) or lies inside the model store. */
static int ndf__WritesOver(const char *what, const std::string &name,
                           const std::vector<std::pair<std::string, std::string>> &files) {
  if (name.empty()) return 0;
  std::string role, other;
  for (const auto &file : files)
    if (zvacc_SameFile(name.c_str(), file.second.c_str())) {
      role = file.first;
      other = file.second;
      break;
    }
  const char *store = role.empty() ? zvacc_StoreFileOf(name.c_str()) : nullptr;
  if (store) {
    role = "a file inside the model store";
    other = store;
  }
  if (role.empty()) return 0;
  /* "merla.err" is not written when it is the file refused. */
  if (zvacc_SameFile(name.c_str(), "merla.err")) ndf_DropHeldMessages();
  ndf_MessageArgs.texts[0] = what;
  ndf_MessageArgs.texts[1] = name;
  ndf_MessageArgs.texts[2] = role;
  ndf_MessageArgs.texts[3] = other;
  ndf_ReportMessage(NDF_MSG_WRITES_OVER);
  return 1;
}

/* The files of the list but the one that is role. */
static std::vector<std::pair<std::string, std::string>> ndf__Others(
    const std::vector<std::pair<std::string, std::string>> &files, const char *role) {
  std::vector<std::pair<std::string, std::string>> others;
  for (const auto &f : files)
    if (f.first != role) others.push_back(f);
  return others;
}

int ndf_OpenRunMessageFile(const std::vector<std::pair<std::string, std::string>> &files) {
  if (!ndf_HoldingMessages()) return 0;
  if (ndf__WritesOver("message file", "merla.err", ndf__Others(files, "the message file")))
    return 1;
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
  /* The run's own files, and its NDF files, with what each is: neither
  ** the log nor an NDF file written may be one. */
  std::vector<std::pair<std::string, std::string>> own = {
      {"the parameter file", pf.name}, {"the translation list", ndf_Run.list_name},
      {"the message file", "merla.err"}}, files;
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
      ndf__ListLine(&pf, count, f, &ndf_name);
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
  ** The names are known from here on, to a run that ends early too. */
  size_t twin = config.find("\\\\");
  if (twin != std::string::npos) config.erase(twin, 1);
  own.push_back({"the configuration file", config});
  files.insert(files.begin(), own.begin(), own.end());
  if (!logfile.empty()) files.push_back({"the log file", logfile});
  ndf_Run.files = files;
  if (r == 2) return 1;
  if (ndf_OpenRunMessageFile(files)) return 1;
  if (ndf__WritesOver("log file", logfile, ndf__Others(files, "the log file"))) return 1;
  if (ndf__Direction(dir) == 2 && ndf__WritesOver("NDF file", ndf_name, own)) return 1;
  if (ndf__WritesOver("translation list", ndf_Run.list_name,
                      ndf__Others(files, "the translation list")))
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
