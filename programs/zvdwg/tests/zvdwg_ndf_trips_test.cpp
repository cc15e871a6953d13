// A drawing read in and taken through neutral files (zvndf) four times:
// radius and diameter dimensions ezdxf draws at angles all round, about
// centres of whole numbers.  The first neutral file gives each line angle
// as the starts of the drawing's dimension lines, the later ones as two
// points one unit either side of the centre; the first trip settles each
// angle within the file's digits, and every later trip files the words
// the first one filed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zvdwg_trip5.h"

namespace {

TEST(ZvdwgNdfTrips, RadialLineAnglesSettleOnTheFirstTrip) {
#ifndef ZVNDF_PROGRAM
  GTEST_SKIP() << "zvndf is not built";
#else
  trip5::Trip t("ndftrips");
  zvdwg_WriteFile(t.dir + "/body.py",
                  "for i in range(200):\n"
                  "    c = ((i % 20) * 30, (i // 20) * 30)\n"
                  "    dim = msp.add_radius_dim if i % 2 else msp.add_diameter_dim\n"
                  "    dim(center=c, radius=2 + i % 17, angle=i * 1.8 + 0.7).render()\n");
  const std::string write = "/usr/bin/python3 '" ZV_SOURCE_DIR "/programs/zvdwg/tests/ezdxf_explode.py' write R2000 '" +
                            t.Dxf("original.dxf") + "' '" + t.dir + "/body.py' > '" + t.dir + "/write.out' 2>&1";
  ASSERT_EQ(system(write.c_str()), 0) << zvdwg_ReadFile(t.dir + "/write.out");
  const std::string cfg = zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg");
  const std::string ndf_cfg = zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/ndf/sample.cfg");
  ZvdwgOutcome r = t.Run("INPUT", {{"M0", "original.dxf"}}, cfg);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  std::vector<kvm::Filed> filed;
  trip5::Entry from{"M0", ""};
  for (int trip = 1; trip <= 4; trip++) {
    trip5::Entry to{"M0", "", "NDF" + std::to_string(trip)};
    from.file = to.file = "f" + std::to_string(trip) + ".ndf";
    r = t.RunNdf("output", from, ndf_cfg);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    r = t.RunNdf("input", to, ndf_cfg);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    filed.push_back(trip5::ReadFiled(t.dir + "/store/A/PROJ/" + to.user + "/M0.kvm"));
    from = to;
  }
  size_t radial[2] = {0, 0};
  for (const kvm::Element &e : filed[0].m.elements)
    if (e.itype == 1305 || e.itype == 1306) radial[e.itype - 1305]++;
  EXPECT_EQ(radial[0], 100u);
  EXPECT_EQ(radial[1], 100u);
  for (size_t trip = 1; trip < filed.size(); trip++) {
    SCOPED_TRACE("trip " + std::to_string(trip + 1) + " files what the first did");
    EXPECT_GT(trip5::ExpectSameFiled(filed[0], filed[trip], nullptr, kvm::kExact), 0u);
  }
#endif
}

}  // namespace
