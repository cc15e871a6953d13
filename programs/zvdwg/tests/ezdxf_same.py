#!/usr/bin/python3
# Whether two DXF files draw the same primitives, each as often:
#   ezdxf_same.py A B
# prints "primitives N" (A's count), then one line per primitive drawn
# more often in one file than in the other, "only-a KIND ..." or
# "only-b KIND ...".  The primitives are those ezdxf_explode.py finds
# (model space exploded recursively, with the visible ATTRIBs), matched
# exactly first, then within 1e-6 of A's size: a drawing and its own
# copy written through another path match whole, in time linear in
# their size but for what is left over.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ezdxf_explode as ex  # noqa: E402


def key(p):
    """The primitive with its parts in one order (a line's ends, an arc's
    ends, a solid's corners), its numbers as written."""
    kind, v, s = p
    v = list(v)
    if kind == "LINE":
        v = sorted([tuple(v[0:2]), tuple(v[2:4])])
    elif kind == "ARC":
        v = v[0:3] + sorted([tuple(v[3:5]), tuple(v[5:7])]) + v[7:9]
    elif kind in ("SOLID", "FACE"):
        v = sorted(tuple(v[i:i + 2]) for i in range(0, len(v), 2))
    return repr((kind, v, s))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: ezdxf_same.py A B\n")
        return 2
    a, b = ex.explode(argv[1]), ex.explode(argv[2])
    tol = 1e-6 * ex.size_of(a)
    count = {}
    for p in b:
        count.setdefault(key(p), []).append(p)
    left = []
    for p in a:
        same = count.get(key(p))
        if same:
            same.pop()
        else:
            left.append(p)
    rest = [q for same in count.values() for q in same]
    print("primitives %d" % len(a))
    used = [False] * len(rest)
    for p in left:
        for i, q in enumerate(rest):
            if not used[i] and ex.alike(p, q, tol):
                used[i] = True
                break
        else:
            print("only-a", ex.show(p))
    for i, q in enumerate(rest):
        if not used[i]:
            print("only-b", ex.show(q))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
