/*
** dxr_file.cpp -- one read of a DXF file: the input state, its set-up and
** release, and dxf_ReadFile, which runs the section loop and reports a
** read that stopped before "EOF".
*/
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "dxf/dxr_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"

dxf_InputState dxf_In;
dxf_ReadStats dxf_LastReadStats;

/* The maps give their memory back, not just their entries. */
static void dxf__ClearMaps(dxf_InputState &in)
{
  dxf__HandleClear(&in.handles);
  std::unordered_map<std::string, MDA_PTR>().swap(in.blocks);
  std::unordered_map<std::string, int32_t>().swap(in.first_lines);
  std::unordered_map<std::string, int32_t>().swap(in.handle_numbers);
  std::unordered_set<std::string>().swap(in.entry_handles);
  std::unordered_map<std::string, MDA_PTR>().swap(in.layers);
  std::unordered_map<std::string, MDA_PTR>().swap(in.ltypes);
  std::vector<std::pair<MDA_PTR, int32_t>>().swap(in.unresolved);
  in.last_layer.clear();
  in.last_ltype.clear();
  in.last_layer_ptr = in.last_ltype_ptr = MDA_NULL_PTR;
  in.last_layer_ok = in.last_ltype_ok = 0;
  in.entities_read = 0;
  in.late_tables = in.unnamed_block = 0;
  in.skipped.clear();
  in.marker_count = 0;
  in.lacking = dxf_Noted();
  in.passed = dxf_Noted();
  in.repeated = dxf_Noted();
  in.counts = dxf_Noted();
  in.outside = dxf_Noted();
  in.later = dxf_Noted();
  in.no_handle = dxf_Noted();
  in.colours = dxf_Noted();
  in.wide_ints = dxf_Noted();
  for (txl_NameKeeper &k : in.names) k = txl_NameKeeper();
  in.wide_value = 0;
  in.wide = 0;
  in.item_type = 0;
  in.version = 0;
  in.handles_borne = DXR_HANDLES_UNKNOWN;
  in.file_bytes = 0;
}

/* The summary of groups noted while warnings were off: how many, the
** first one's code and line, and the lines of the next few. */
static std::string dxf__MoreLines(const dxf_Noted &n)
{
  std::string more;
  for (size_t i = 1; i < n.lines.size(); i++)
    more += (i == 1 ? "; others at lines " : ", ") + std::to_string(n.lines[i]);
  if (n.lines.size() == DXR_NOTED_LINES) more += " ...";
  return more;
}

static void dxf__SumUp(MSG_ID id, const dxf_Noted &n)
{
  if (n.count == 0) return;
  dxf__ReadWarning(0, id, n.count, dxf_In.base.c_str(), n.code, n.lines.empty() ? 0 : n.lines[0],
                   dxf__MoreLines(n).c_str());
}

MSG_ID dxf__BeginRead(int32_t mode, const char *path, const dxf_FileKindInfo *info,
                      txl_RecordCallback callback)
{
  dxf_InputState &in = dxf_In;
  in.fd = -1;
  in.buf = nullptr;
  in.path = path ? path : "";
  size_t slash = in.path.find_last_of("/\\");
  in.base = slash == std::string::npos ? in.path : in.path.substr(slash + 1);
  in.data_end = in.line_start = in.line_end = in.next = 0;
  in.at_eof = in.has_line = in.pushed = 0;
  in.code_kind = DXR_CODE_UNDEFINED;
  in.cur_line = 0;
  in.line = in.line_before = 1;
  in.eol = info ? info->dxf.eol : '\n';
  in.eol_step = info ? info->dxf.step : 1;
  in.eol_mode = DXR_EOL_UNKNOWN;
  in.warnings = (mode & DXF_READ_QUIET) ? 0 : 1;
  in.keep_handles = (mode & DXF_READ_KEEP_HANDLES) ? 1 : 0;
  in.callback = callback;
  in.model = mda_GetCurrentModel();
  in.in_block = 0;
  in.record_line = in.table_line = in.block_line = in.entry_line = in.ref_line = 0;
  in.next_number = 1;
  in.stats = dxf_ReadStats{};
  dxf__ClearMaps(in);

  struct stat sb;
  do in.fd = open(in.path.c_str(), O_RDONLY | O_CLOEXEC);
  while (in.fd < 0 && errno == EINTR);
  if (in.fd >= 0 && (fstat(in.fd, &sb) != 0 || !S_ISREG(sb.st_mode))) {
    close(in.fd);
    in.fd = -1;
  }
  if (in.fd < 0) return dxf__ReadError(0, DXR_OPEN_FAILED, in.path.c_str());
  in.file_bytes = (uint64_t)sb.st_size;
  dxf__HandleBound(&in.handles, in.file_bytes, 0);
  /* One read runs at a time: its buffer is the program's. */
  static char buffer[DXR_BUFFER_SIZE + 1];
  in.buf = buffer;
  in.buf[0] = '\n';
  return 0;
}

MSG_ID dxf__EndRead(void)
{
  dxf_InputState &in = dxf_In;
  MSG_ID st = 0;
  dxf__ClearMaps(in);
  in.buf = nullptr;
  if (in.fd >= 0 && close(in.fd) != 0) st = dxf__ReadError(0, DXR_CLOSE_FAILED, in.path.c_str());
  in.fd = -1;
  in.callback = nullptr;
  dxf_LastReadStats = in.stats;
  return st;
}

MSG_ID dxf_ReadFile(int32_t mode, const char *path, const dxf_FileKindInfo *info,
                    txl_RecordCallback callback)
{
  MSG_ID st = dxf__BeginRead(mode, path, info, callback);
  if (st) {
    dxf_LastReadStats = dxf_In.stats;
    return st;
  }
  dxf_InputState &in = dxf_In;
  MSG_ID loop = dxf__ReadSections(0);
  /* What was read before a failure is resolved too. */
  dxf__ResolveNames();
  if (!in.warnings && in.stats.cut > 0)
    dxf__ReadWarning(0, DXR_VALUES_CUT, in.stats.cut, in.base.c_str(), in.stats.first_cut_line);
  /* What the warnings would have told, once, so that a group of another
  ** item read into this one (a group 0 lost or turned) is never silent. */
  if (!loop) {
    dxf__SumUp(DXR_LACKING, in.lacking);
    dxf__SumUp(DXR_PASSED_OVER, in.passed);
    dxf__SumUp(DXR_GIVEN_AGAIN_SUM, in.repeated);
    dxf__SumUp(DXR_COUNTS_DIFFER, in.counts);
  }
  /* Colours no entity can have, in either mode, once; so are integers
  ** their groups cannot hold. */
  if (!loop) dxf__SumUp(DXR_COLOUR_RANGE, in.colours);
  if (!loop && in.wide_ints.count > 0)
    dxf__ReadWarning(0, DXR_INT16_RANGE, in.wide_ints.count, in.base.c_str(), in.wide_ints.code,
                     in.wide_value, in.wide_ints.lines.empty() ? 0 : in.wide_ints.lines[0],
                     dxf__MoreLines(in.wide_ints).c_str());
  /* What a sound file holds that the reader does not take, once. */
  if (!loop && in.later.count > 0)
    dxf__ReadNote(0, DXR_LATER_GROUPS, in.later.count, in.base.c_str(), in.later.code,
                  in.later.lines.empty() ? 0 : in.later.lines[0], dxf__MoreLines(in.later).c_str());
  if (!loop && in.no_handle.count > 0)
    dxf__ReadNote(0, DXR_NO_HANDLES, in.no_handle.count, in.base.c_str(),
                  in.no_handle.lines.empty() ? 0 : in.no_handle.lines[0], dxf__MoreLines(in.no_handle).c_str());
  /* Records left out are told in either mode: they are lost. */
  if (!loop && in.outside.count > 0)
    dxf__ReadWarning(0, DXR_LEFT_OUT_OF_RUN, in.outside.count, in.base.c_str(),
                     dxf__OutOfRunKind(in.outside.code),
                     in.outside.lines.empty() ? 0 : in.outside.lines[0],
                     dxf__MoreLines(in.outside).c_str());
  st = 0;
  if (loop) {
    in.stats.stop_line = in.line;
    st = dxf__ReadError(0, DXR_READ_INCOMPLETE, in.base.c_str(), in.line);
  }
  dxf__EndRead();
  return st;
}
