// The peer of zvdwg's input direction: Debian's dime, through its public
// interface only, reads a DXF file into its model and does nothing else
// (no conversion, no output), so its time is the read alone:
//
//   bench_peer_dime FILE
//
// It prints the count of records the model holds.
#include <cstdio>

#include <dime/Input.h>
#include <dime/Model.h>

int main(int argc, char **argv)
{
  if (argc != 2) {
    fprintf(stderr, "usage: bench_peer_dime FILE\n");
    return 2;
  }
  dimeInput in;
  if (!in.setFile(argv[1])) {
    fprintf(stderr, "bench_peer_dime: cannot open %s\n", argv[1]);
    return 2;
  }
  dimeModel model;
  if (!model.read(&in)) {
    fprintf(stderr, "bench_peer_dime: %s not read (line %d)\n", argv[1], in.getFilePosition());
    return 1;
  }
  printf("%d records\n", model.countRecords());
  return 0;
}
