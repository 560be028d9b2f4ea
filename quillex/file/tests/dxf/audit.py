#!/usr/bin/env python3
"""audit.py FILE...: reads each DXF file with ezdxf and runs its audit; exits 1 when ezdxf cannot
read a file or its audit finds errors or has to fix anything, naming them."""
import sys

import ezdxf

failed = False
for path in sys.argv[1:]:
    try:
        doc = ezdxf.readfile(path)
    except Exception as e:  # ezdxf raises several kinds for a file it cannot read
        print(f"{path}: ezdxf cannot read it: {e}")
        failed = True
        continue
    auditor = doc.audit()
    for error in auditor.errors:
        print(f"{path}: audit error {error.code}: {error.message}")
    for fix in auditor.fixes:
        print(f"{path}: audit fix {fix.code}: {fix.message}")
    failed = failed or auditor.has_errors or auditor.has_fixes
sys.exit(1 if failed else 0)
