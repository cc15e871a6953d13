// A drawing written by dxflib (Debian's libdxflib-dev), used as a black
// box through its public interface, for the tests of what zvdwg reads of
// other writers' drawings:
//
//   zvdwg_dxflib_writer OUT.dxf R12|R2000 BLOCK ...
//
// Each BLOCK is a block, NAME or NAME<INNER: block k (from 1, in the order
// given) holds a LINE from (0, 0) to (k, 0) and, with <INNER, an INSERT of
// the block INNER at (0, 5); each block that no other block inserts is
// placed once in the drawing at (10 k, 0).  Exit code 0 when written.
#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char **argv)
{
  if (argc < 4) return 2;
  const std::string version = argv[2];
  if (version != "R12" && version != "R2000") return 2;
  std::vector<std::pair<std::string, std::string>> wanted;
  std::set<std::string> inner;
  for (int k = 3; k < argc; k++) {
    std::string s = argv[k];
    size_t lt = s.find('<');
    wanted.emplace_back(s.substr(0, lt), lt == std::string::npos ? "" : s.substr(lt + 1));
    if (lt != std::string::npos) inner.insert(s.substr(lt + 1));
  }
  DL_Dxf dxf;
  std::unique_ptr<DL_WriterA> dw(dxf.out(argv[1], version == "R12" ? DL_Codes::AC1009 : DL_Codes::AC1015));
  if (!dw) return 1;
  const DL_Attributes plain("0", 256, 0, "BYLAYER", 1.0);
  dxf.writeHeader(*dw);
  dw->sectionEnd();
  dw->sectionTables();
  dxf.writeVPort(*dw);
  dw->tableLinetypes(1);
  dxf.writeLinetype(*dw, DL_LinetypeData("CONTINUOUS", "Continuous", 0, 0, 0.0));
  dw->tableEnd();
  dw->tableLayers(1);
  dxf.writeLayer(*dw, DL_LayerData("0", 0), DL_Attributes("", 7, 0, "CONTINUOUS", 1.0));
  dw->tableEnd();
  dw->sectionEnd();
  dw->sectionBlocks();
  for (size_t k = 0; k < wanted.size(); k++) {
    dxf.writeBlock(*dw, DL_BlockData(wanted[k].first, 0, 0.0, 0.0, 0.0));
    dxf.writeLine(*dw, DL_LineData(0, 0, 0, (double)(k + 1), 0, 0), plain);
    if (!wanted[k].second.empty())
      dxf.writeInsert(*dw, DL_InsertData(wanted[k].second, 0, 5, 0, 1, 1, 1, 0, 1, 1, 0, 0), plain);
    dxf.writeEndBlock(*dw, wanted[k].first);
  }
  dw->sectionEnd();
  dw->sectionEntities();
  for (size_t k = 0; k < wanted.size(); k++)
    if (!inner.count(wanted[k].first))
      dxf.writeInsert(*dw, DL_InsertData(wanted[k].first, 10.0 * (double)(k + 1), 0, 0, 1, 1, 1, 0, 1, 1, 0, 0),
                      plain);
  dw->sectionEnd();
  dw->dxfEOF();
  dw->close();
  return 0;
}
