#!/usr/bin/python3
# The peer of zvdwg's DXF paths in bench/run_paths.sh: ezdxf, the outside
# DXF judge the tests already run, used as a black box through its public
# interface (never linked, never copied):
#
#   peer_ezdxf.py read FILE      the drawing read into ezdxf's document and
#                                nothing else (no conversion, no output)
#   peer_ezdxf.py write FILE N   N entities (lines, circles, arcs and points
#                                in turn, on the grid of bench_dxfout's
#                                store) written as a release-12 DXF file
#   peer_ezdxf.py tags FILE N    bench/output_attributes.sh's drawing: a
#                                block TAG of a LINE and four ATTDEFs
#                                placed N / 4 times, each INSERT with its
#                                four ATTRIBs, as a release-12 DXF file
#
# The bytes it writes differ from zvdwg's (its own layout); the entities
# and the coordinates are the same kind and count.  It prints what it read
# or wrote, so that a run that did nothing is seen.
import sys

import ezdxf


def read(path):
    doc = ezdxf.readfile(path)
    print(f"{len(doc.modelspace())} entities in model space, {len(doc.blocks)} blocks")


def write(path, n):
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    attribs = {"layer": "A", "color": 256}
    for i in range(n):
        # bench_dxfout's grid: fractions that need every digit of a
        # single-precision real.
        x = (i % 1000) * 1.37 + 0.123
        y = (i // 1000 % 1000) * 0.91 + 0.0456
        kind = i % 4
        if kind == 0:
            msp.add_line((x, y), (x + 0.5, y + 0.25), dxfattribs=attribs)
        elif kind == 1:
            msp.add_circle((x, y), 0.3125, dxfattribs=attribs)
        elif kind == 2:
            msp.add_arc((x, y), 0.3125, 28.6479, 114.5916, dxfattribs=attribs)
        else:
            msp.add_point((x, y), dxfattribs=attribs)
    doc.saveas(path)
    print(f"{n} entities")


def tags(path, n):
    doc = ezdxf.new("R12")
    names = ("NO", "SIZE", "NOTE", "PART")
    block = doc.blocks.new("TAG")
    block.add_line((0, 0), (2, 1))
    for k, tag in enumerate(names, 1):
        block.add_attdef(tag, (0, -k * 0.5), dxfattribs={"height": 0.25, "prompt": tag + "?"})
    msp = doc.modelspace()
    for i in range(n // 4):
        x, y = (i % 250) * 4, (i // 250) * 4
        insert = msp.add_blockref("TAG", (x, y))
        for k, tag in enumerate(names, 1):
            insert.add_attrib(tag, f"{tag}-{i}", (x, y - k * 0.5), dxfattribs={"height": 0.25})
    doc.saveas(path)
    print(f"{n // 4} INSERTs of {len(names)} attributes each")


def main(argv):
    if len(argv) == 3 and argv[1] == "read":
        read(argv[2])
    elif len(argv) == 4 and argv[1] == "write":
        write(argv[2], int(argv[3]))
    elif len(argv) == 4 and argv[1] == "tags":
        tags(argv[2], int(argv[3]))
    else:
        print("usage: peer_ezdxf.py read FILE | write FILE N | tags FILE N", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
