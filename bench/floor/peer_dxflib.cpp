// The peer of zvdwg's output direction: Debian's dxflib, through its public
// interface only, writes N entities (lines, circles, arcs and points in
// turn, on the grid bench_dxfout's store uses) as a release-12 DXF file:
//
//   bench_peer_dxflib FILE N
//
// The bytes differ from zvdwg's (dxflib's own layout); the entities and
// the coordinates are the same kind and count.
#include <cstdio>
#include <cstdlib>

#include "dl_dxf.h"

int main(int argc, char **argv)
{
  if (argc != 3) {
    fprintf(stderr, "usage: bench_peer_dxflib FILE N\n");
    return 2;
  }
  const long n = atol(argv[2]);
  DL_Dxf dxf;
  DL_WriterA *dw = dxf.out(argv[1], DL_Codes::AC1009);
  if (!dw) {
    fprintf(stderr, "bench_peer_dxflib: cannot write %s\n", argv[1]);
    return 2;
  }
  dxf.writeHeader(*dw);
  dw->sectionEnd();
  dw->sectionEntities();
  const DL_Attributes attr("0", 256, -1, "BYLAYER", 1.0);
  for (long i = 0; i < n; i++) {
    /* Coordinates that use every digit of a single-precision real. */
    const double x = (double)(float)(i % 1000 * 1.234567f), y = (double)(float)(i / 1000 * 2.345678f);
    switch (i % 4) {
    case 0: dxf.writeLine(*dw, DL_LineData(x, y, 0, x + 10.5, y + 3.25, 0), attr); break;
    case 1: dxf.writeCircle(*dw, DL_CircleData(x, y, 0, 7.125), attr); break;
    case 2: dxf.writeArc(*dw, DL_ArcData(x, y, 0, 5.5, 30, 120), attr); break;
    default: dxf.writePoint(*dw, DL_PointData(x, y, 0), attr); break;
    }
  }
  dw->sectionEnd();
  dw->dxfEOF();
  dw->close();
  delete dw;
  printf("%ld entities\n", n);
  return 0;
}
