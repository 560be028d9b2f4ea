#!/usr/bin/env python3
"""audit.py FILE...: reads each DXF file with ezdxf and runs its audit; exits 1 when ezdxf cannot
read a file or its audit finds errors or has to fix anything, or when a file's handles (R2000
and later) repeat or reach its $HANDSEED, which ezdxf mends without a word; naming each."""
import sys

import ezdxf


def handle_problems(path):
    """What is wrong with the file's handles, read from its pairs."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = [line.strip() for line in f]
    pairs = list(zip(lines[0::2], lines[1::2]))
    seed, seen, problems = None, set(), []
    for i, (code, value) in enumerate(pairs):
        if code == "9" and value == "$HANDSEED" and i + 1 < len(pairs):
            seed = int(pairs[i + 1][1], 16)
        elif code in ("5", "105") and i > 0 and pairs[i - 1] != ("9", "$HANDSEED"):
            handle = int(value, 16)
            if handle in seen:
                problems.append(f"handle {value} given twice")
            seen.add(handle)
    if seed is not None and seen and max(seen) >= seed:
        problems.append(f"handle {max(seen):X} not below $HANDSEED {seed:X}")
    return problems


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
    problems = handle_problems(path)
    for problem in problems:
        print(f"{path}: {problem}")
    failed = failed or auditor.has_errors or auditor.has_fixes or bool(problems)
sys.exit(1 if failed else 0)
