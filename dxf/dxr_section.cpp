/*
** dxr_section.cpp -- the section loop and the readers of the CLASSES,
** TABLES, BLOCKS, ENTITIES and OBJECTS sections: each recognises the
** items of its section and hands them to their readers; an item without
** a reader is passed over up to where the next item begins.
*/
#include <cstring>
#include <string>

#include "dxf/dxr_int.h"

namespace {

/* The name on the current line, for messages. */
std::string Word(void)
{
  const char *w;
  size_t n;
  dxf__LineWord(&w, &n);
  return std::string(w, n > 64 ? 64 : n);
}

/* A group 0 that begins a section or ends the file inside an item that
** is still open: the file has lost its structure here. */
bool Breaks(void)
{
  return dxf__WordIs("SECTION") || dxf__WordIs("EOF");
}

}  // namespace

int dxf__BreaksItem(void)
{
  return Breaks() || dxf__WordIs("ENDSEC");
}

MSG_ID dxf__UnexpectedGroup0(int context)
{
  return dxf__ReadError(context, DXR_UNEXPECTED_GROUP0, dxf_In.base.c_str(), dxf_In.line,
                        Word().c_str());
}

static const char *const kOutOfRunKinds[] = {"VERTEX", "ATTRIB", "SEQEND"};

const char *dxf__OutOfRunKind(int32_t code)
{
  return code >= 0 && code < 3 ? kOutOfRunKinds[code] : "";
}

/* What the file holds around such a record is sound, and a reader that
** stops at it loses the whole drawing for one record: it is left out and
** told, as the DWG reader does, and the read goes on.  Two items run
** together (a second handle or subclass marker) stay a refusal. */
int dxf__OutOfRun(MSG_ID *st)
{
  for (int32_t k = 0; k < 3; k++) {
    if (!dxf__WordIs(kOutOfRunKinds[k])) continue;
    dxf__Note(&dxf_In.outside, k, dxf_In.line);
    *st = dxf__SkipToGroup0();
    return 1;
  }
  return 0;
}

namespace {

MSG_ID NotClosed(const char *what, const std::string &name, int32_t line, const char *closer)
{
  return dxf__ReadError(0, DXR_NOT_CLOSED, what, name.c_str(), line, closer);
}

/* Pass over groups up to the group 0 whose value is closer; a group 0
** "SECTION" or "EOF" (or "ENDSEC", unless closer is it) first is a
** failure that names the item. */
MSG_ID SkipTo(const char *closer, const char *what, const std::string &name, int32_t line)
{
  for (;;) {
    int32_t code;
    if (dxf__ReadCode(&code)) return DXR_POSTED;
    if (code != 0) {
      if (dxf__SkipValue()) return DXR_POSTED;
      continue;
    }
    if (dxf__NextLine()) return DXR_POSTED;
    if (dxf__WordIs(closer)) return 0;
    if (Breaks() || dxf__WordIs("ENDSEC")) return NotClosed(what, name, line, closer);
  }
}

/* The group 0 that opens an item: its code, and the step to its name. */
MSG_ID ItemStart(MSG_ID not_zero)
{
  int32_t code;
  if (dxf__ReadCode(&code)) return DXR_POSTED;
  if (code != 0) return dxf__ReadError(0, not_zero, dxf_In.line);
  return dxf__NextLine() ? DXR_POSTED : 0;
}

MSG_ID ReadClasses(int32_t line)
{
  return SkipTo("ENDSEC", "section", "CLASSES", line);
}

MSG_ID ReadTables(int32_t line)
{
  dxf_InputState &in = dxf_In;
  for (;;) {
    MSG_ID st = ItemStart(DXR_TABLES_CODE);
    if (st) return st;
    if (dxf__WordIs("ENDSEC")) return 0;
    if (Breaks()) return NotClosed("section", "TABLES", line, "ENDSEC");
    if (!dxf__WordIs("TABLE")) return dxf__ReadError(0, DXR_NOT_TABLE, in.line);
    int32_t code;
    if (dxf__ReadCode(&code)) return DXR_POSTED;
    if (code != 2) return dxf__ReadError(0, DXR_NAME_CODE, in.line);
    if (dxf__NextLine()) return DXR_POSTED;
    in.table_line = in.line;
    const dxf_TableKind *k = dxf__FindTableKind();
    if (k && k->read) {
      if (k->read()) return DXR_POSTED;
      continue;
    }
    std::string name = Word();
    dxf__NoteSkipped('T', DXR_UNKNOWN_TABLE);
    if ((st = SkipTo("ENDTAB", "table", name, in.table_line))) return st;
  }
}

MSG_ID ReadBlocks(int32_t line)
{
  dxf_InputState &in = dxf_In;
  for (;;) {
    MSG_ID st = ItemStart(DXR_BLOCKS_CODE);
    if (st) return st;
    if (dxf__WordIs("ENDSEC")) return 0;
    if (Breaks()) return NotClosed("section", "BLOCKS", line, "ENDSEC");
    if (dxf__WordIs("BLOCK")) {
      if (dxf_BlockReader) {
        if (dxf_BlockReader()) return DXR_POSTED;
      } else {
        /* The block and its entities, up to its ENDBLK. */
        int32_t start = in.line;
        dxf__NoteSkipped('B', DXR_UNKNOWN_IN_BLOCKS);
        if ((st = SkipTo("ENDBLK", "block", "", start))) return st;
      }
    } else if (dxf__OutOfRun(&st)) {
      if (st) return st;
      continue;
    } else {
      dxf__NoteSkipped('B', DXR_UNKNOWN_IN_BLOCKS);
    }
    /* The rest of the item (the ENDBLK entity's groups) up to the next
    ** group 0. */
    if ((st = dxf__SkipToGroup0())) return st;
  }
}

MSG_ID ReadEntities(int32_t line)
{
  for (;;) {
    MSG_ID st = ItemStart(DXR_ENTITIES_CODE);
    if (st) return st;
    if (dxf__WordIs("ENDSEC")) return 0;
    if (Breaks()) return NotClosed("section", "ENTITIES", line, "ENDSEC");
    const dxf_EntityKind *k = dxf__FindEntityKind();
    if (k && k->read) {
      MDA_PTR p = MDA_NULL_PTR;
      if (k->read(&p)) return DXR_POSTED;
      continue;
    }
    if (dxf__OutOfRun(&st)) {
      if (st) return st;
      continue;
    }
    dxf__NoteSkipped('E', DXR_UNKNOWN_ENTITY);
    if ((st = dxf__SkipToGroup0())) return st;
  }
}

MSG_ID ReadObjects(int32_t line)
{
  int dictionaries = 0;
  for (;;) {
    MSG_ID st = ItemStart(DXR_OBJECTS_CODE);
    if (st) return st;
    if (dxf__WordIs("ENDSEC")) return 0;
    if (Breaks()) return NotClosed("section", "OBJECTS", line, "ENDSEC");
    const dxf_ObjectKind *k = dxf__FindObjectKind();
    /* The first DICTIONARY of a section is the root dictionary. */
    dxf_ItemReader read = nullptr;
    if (k) {
      bool first = strcmp(k->name, "DICTIONARY") == 0 && dictionaries++ == 0;
      read = (first && k->read_first) ? k->read_first : k->read;
    }
    if (read) {
      if (read()) return DXR_POSTED;
      continue;
    }
    dxf__NoteSkipped('O', DXR_UNKNOWN_OBJECT);
    if ((st = dxf__SkipToGroup0())) return st;
  }
}

}  // namespace

MSG_ID dxf__SkipToGroup0(void)
{
  for (;;) {
    int32_t code;
    if (dxf__ReadCode(&code)) return DXR_POSTED;
    if (code == 0) return dxf__PushBackGroup();
    if (dxf__SkipValue()) return DXR_POSTED;
  }
}

MSG_ID dxf__ReadSections(int32_t flags)
{
  (void)flags;
  dxf_InputState &in = dxf_In;
  for (;;) {
    MSG_ID st = ItemStart(DXR_SECTION_CODE);
    if (st) return st;
    if (dxf__WordIs("EOF")) return 0;
    if (!dxf__WordIs("SECTION")) return dxf__ReadError(0, DXR_NOT_SECTION, in.line);
    int32_t code;
    if (dxf__ReadCode(&code)) return DXR_POSTED;
    if (code != 2) return dxf__ReadError(0, DXR_NAME_CODE, in.line);
    if (dxf__NextLine()) return DXR_POSTED;
    int32_t line = in.line;
    if (dxf__WordIs("HEADER")) st = dxf__ReadHeaderSection();
    else if (dxf__WordIs("CLASSES")) st = ReadClasses(line);
    else if (dxf__WordIs("TABLES")) st = ReadTables(line);
    else if (dxf__WordIs("BLOCKS")) st = ReadBlocks(line);
    else if (dxf__WordIs("ENTITIES")) st = ReadEntities(line);
    else if (dxf__WordIs("OBJECTS")) st = ReadObjects(line);
    else if (dxf__WordIs("EOF")) return 0;
    else {
      std::string name = Word();
      dxf__NoteSkipped('S', DXR_UNKNOWN_SECTION);
      st = SkipTo("ENDSEC", "section", name, line);
    }
    if (st) return DXR_POSTED;
  }
}
