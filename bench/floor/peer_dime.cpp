// The peer of zvdwg's DXF input in bench/run_paths.sh: dime, the DXF
// library of Debian's libdime-dev, used as a black box through its public
// interface (linked, never copied):
//
//   bench_peer_dime FILE      the drawing read into dime's model and
//                             nothing else (no conversion, no output)
//
// It prints what it read, so that a run that read nothing is seen; a file
// dime cannot read ends it with exit code 1.
#include <dime/Input.h>
#include <dime/Model.h>

#include <cstdio>

int main(int argc, char **argv)
{
  if (argc != 2) {
    fprintf(stderr, "usage: bench_peer_dime FILE\n");
    return 2;
  }
  dimeInput in;
  if (!in.setFile(argv[1])) {
    fprintf(stderr, "bench_peer_dime: cannot open %s\n", argv[1]);
    return 1;
  }
  dimeModel model;
  if (!model.read(&in)) {
    fprintf(stderr, "bench_peer_dime: %s not read\n", argv[1]);
    return 1;
  }
  printf("%d records read\n", model.countRecords());
  return 0;
}
