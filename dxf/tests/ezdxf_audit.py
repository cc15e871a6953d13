# Loads one DXF file with ezdxf and runs its auditor; exit status 0 only
# when the file loads and the auditor reports no error and no fix.
import sys

import ezdxf

path = sys.argv[1]
try:
    doc = ezdxf.readfile(path)
except Exception as e:  # the reader refused the file
    print("ezdxf cannot read %s: %s" % (path, e))
    sys.exit(1)
auditor = doc.audit()
bad = False
for e in auditor.errors:
    print("error:", e.message)
    bad = True
for f in auditor.fixes:
    print("fix:", f.message)
    bad = True
sys.exit(1 if bad else 0)
