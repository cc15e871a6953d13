/*
** dxw_section.cpp -- the shape of the file: which sections, in which
** order, by version, and which writer each sorted record goes to.
*/
#include "dxf/dxw_int.h"
#include "toolkit/mda/mda.h"

// Lays out the whole file as framed sections and sends each record of a sorted part to the writer
// for its family and member. dxf__WriteSections first completes the database and then writes the
// sections in fixed order, two of them for version 13 alone. Each walk uses a cursor kept per part
// in dxf_Out.sort, so a part is rewound before it is read. A record without a writer is reported
// and passed over, whereas a failed line ends the output.
MSG_ID dxf__BeginSection(const char *name)
{
  return (dxf__Text(0, "SECTION") || dxf__Text(2, name)) ? DXW_LINE_FAILED : 0;
}

MSG_ID dxf__EndSection(void)
{
  return dxf__Text(0, "ENDSEC");
}

// An empty part is reported but is no failure, so the section is still written with its frame and
// nothing inside.
static MSG_ID dxf__WriteTables(void)
{
  if (dxf__PartCount(DXF_PART_TABLES) == 0) {
    dxf__WriteError(0, DXW_NO_TABLES);
    return 0;
  }
  dxf__RewindPart(DXF_PART_TABLES);
  MDA_PTR p;
  while (mda_NextEntity(dxf_Out.sort, DXF_PART_TABLES, &p) == 0) {
    int family, member;
    dxf__PtrType(p, &family, &member);
    // Tested before the writer lookup, so that an older file drops this table without a report.
    if (member == TXL_TBL_BLOCK_RECORD && !dxf__IsV13()) continue;
    dxf_EntityWriter w = family == TXL_FAM_TABLE ? dxf__TableWriter(member) : nullptr;
    if (!w) {
      dxf__WriteError(0, DXW_NO_WRITER, family, member);
      continue;
    }
    if (w(p)) return DXW_LINE_FAILED;
  }
  return 0;
}

static MSG_ID dxf__WriteBlocks(void)
{
  dxf__RewindPart(DXF_PART_BLOCKS);
  MDA_PTR p;
  while (mda_NextEntity(dxf_Out.sort, DXF_PART_BLOCKS, &p) == 0)
    if (dxf__WriteBlock(p)) return DXW_LINE_FAILED;
  return 0;
}

static MSG_ID dxf__WriteEntities(void)
{
  dxf__RewindPart(DXF_PART_ENTITIES);
  if (dxf__PartCount(DXF_PART_ENTITIES) == 0) {
    dxf__WriteError(0, DXW_NO_ENTITIES);
    return 0;
  }
  MDA_PTR p;
  while (mda_NextEntity(dxf_Out.sort, DXF_PART_ENTITIES, &p) == 0) {
    int family, member;
    dxf__PtrType(p, &family, &member);
    // Attributes and vertices met on their own in this part are passed over silently.
    if (family == TXL_FAM_ATTRIB || family == TXL_FAM_VERTEX) continue;
    dxf_EntityWriter w = (member == 0 || member == 1) ? dxf__EntityWriter(family) : nullptr;
    // A family without a writer falls through to the general report below; this one is for records
    // that could be written, but not in this version.
    if (w && dxf__IsV13Only(family) && !dxf__IsV13()) {
      dxf__WriteError(0, DXW_V13_ONLY, (unsigned)p, family, member);
      continue;
    }
    if (!w) {
      dxf__WriteError(0, DXW_NO_WRITER, family, member);
      continue;
    }
    if (w(p)) return DXW_LINE_FAILED;
  }
  return 0;
}

// Takes two passes so that the root dictionary comes first wherever it stands in the part. The
// second pass skips it, so it is not written twice.
static MSG_ID dxf__WriteObjects(void)
{
  if (dxf__PartCount(DXF_PART_OBJECTS) == 0) return 0;
  MDA_PTR p;
  int family, member;
  dxf__RewindPart(DXF_PART_OBJECTS);
  while (mda_NextEntity(dxf_Out.sort, DXF_PART_OBJECTS, &p) == 0) {
    dxf__PtrType(p, &family, &member);
    if (family == TXL_FAM_DICTIONARY && member == 1) {
      if (dxf__WriteRootDictionary(p)) return DXW_LINE_FAILED;
      break;
    }
  }
  dxf__RewindPart(DXF_PART_OBJECTS);
  while (mda_NextEntity(dxf_Out.sort, DXF_PART_OBJECTS, &p) == 0) {
    dxf__PtrType(p, &family, &member);
    dxf_EntityWriter w = nullptr;
    if (family == TXL_FAM_DICTIONARY && member == 1) continue;
    if (family == TXL_FAM_DICTIONARY && member == 2) w = dxf__WriteDictionary;
    else if (family == TXL_FAM_GROUP) w = dxf__WriteGroup;
    else if (family == TXL_FAM_MLINESTYLE) w = dxf__WriteMlineStyle;
    if (!w) {
      dxf__WriteError(0, DXW_NO_WRITER, family, member);
      continue;
    }
    if (w(p)) return DXW_LINE_FAILED;
  }
  return 0;
}

MSG_ID dxf__WriteSections(void)
{
  int v13 = dxf__IsV13();
  if (v13) dxf__PrepareVersion13();
  else dxf__LogHandles(dxf__PartCount(DXF_PART_ENTITIES) + 2 * (int64_t)dxf__PartCount(DXF_PART_BLOCKS));
  // Has to come before the TABLES section, as it may add an APPID table or entry that must appear
  // there.
  if (dxf__RegisterMarkApp()) return DXW_LINE_FAILED;
  MDA_PTR header = dxf_Out.header_block ? dxf_Out.header_block->header : MDA_NULL_PTR;
  if (dxf__BeginSection("HEADER") || dxf_WriteHeaderSection(header) || dxf__EndSection())
    return DXW_LINE_FAILED;
  if (v13 && (dxf__BeginSection("CLASSES") || dxf__EndSection())) return DXW_LINE_FAILED;
  if (dxf__BeginSection("TABLES") || dxf__WriteTables() || dxf__EndSection())
    return DXW_LINE_FAILED;
  if (dxf__BeginSection("BLOCKS") || dxf__WriteBlocks() || dxf__EndSection())
    return DXW_LINE_FAILED;
  if (dxf__BeginSection("ENTITIES") || dxf__WriteEntities() || dxf__EndSection())
    return DXW_LINE_FAILED;
  if (v13 && (dxf__BeginSection("OBJECTS") || dxf__WriteObjects() || dxf__EndSection()))
    return DXW_LINE_FAILED;
  return dxf__Text(0, "EOF");
}
