// A drawing written by dime (Debian's libdime-dev), used as a black box
// through its public interface, for the tests of what zvdwg reads of other
// writers' drawings:
//
//   zvdwg_dime_writer OUT.dxf BLOCK ...
//
// Each BLOCK is a block, NAME or NAME<INNER: block k (from 1, in the order
// given) holds a LINE from (0, 0) to (k, 0) and, with <INNER, an INSERT of
// the block INNER at (0, 5); each block that no other block inserts is
// placed once in the drawing at (10 k, 0).  dime writes its BLOCKs with
// groups 8, 2, 70 and 10-30, and no group 3.  Exit code 0 when written.
#include <dime/Model.h>
#include <dime/Output.h>
#include <dime/entities/Block.h>
#include <dime/entities/Insert.h>
#include <dime/entities/Line.h>
#include <dime/sections/BlocksSection.h>
#include <dime/sections/EntitiesSection.h>

#include <map>
#include <set>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
  if (argc < 3) return 2;
  dimeModel model;
  model.init();
  dimeBlocksSection *blocks = new dimeBlocksSection;
  dimeEntitiesSection *entities = new dimeEntitiesSection;
  model.insertSection(blocks);
  model.insertSection(entities);
  std::vector<std::pair<std::string, std::string>> wanted;
  std::set<std::string> inner;
  for (int k = 2; k < argc; k++) {
    std::string s = argv[k];
    size_t lt = s.find('<');
    wanted.emplace_back(s.substr(0, lt), lt == std::string::npos ? "" : s.substr(lt + 1));
    if (lt != std::string::npos) inner.insert(s.substr(lt + 1));
  }
  std::map<std::string, dimeBlock *> made;
  for (size_t k = 0; k < wanted.size(); k++) {
    dimeBlock *b = new dimeBlock(nullptr);
    b->setName(wanted[k].first.c_str());
    dimeLine *line = new dimeLine;
    line->setCoords(0, dimeVec3f(0, 0, 0));
    line->setCoords(1, dimeVec3f((float)(k + 1), 0, 0));
    b->insertEntity(line);
    blocks->insertBlock(b);
    model.addBlock(wanted[k].first.c_str(), b);
    made[wanted[k].first] = b;
  }
  for (size_t k = 0; k < wanted.size(); k++) {
    if (!wanted[k].second.empty()) {
      auto it = made.find(wanted[k].second);
      if (it == made.end()) return 2;
      dimeInsert *in = new dimeInsert;
      in->setBlock(it->second);
      in->setInsertionPoint(dimeVec3f(0, 5, 0));
      made[wanted[k].first]->insertEntity(in);
    }
    if (inner.count(wanted[k].first)) continue;
    dimeInsert *top = new dimeInsert;
    top->setBlock(made[wanted[k].first]);
    top->setInsertionPoint(dimeVec3f(10.0f * (float)(k + 1), 0, 0));
    entities->insertEntity(top);
  }
  dimeOutput out;
  if (!out.setFilename(argv[1])) return 1;
  return model.write(&out) ? 0 : 1;
}
