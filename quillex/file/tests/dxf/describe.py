#!/usr/bin/env python3
"""describe.py FILE: what ezdxf reads from a DXF file, one fact a line, sorted: each layer's
colour, linetype and flags, and how many entities of each type model space holds."""
import collections
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
facts = []
for layer in doc.layers:
    facts.append(f"layer {layer.dxf.name.lower()} color={layer.color} on={layer.is_on()} "
                 f"frozen={layer.is_frozen()} locked={layer.is_locked()} "
                 f"linetype={layer.dxf.linetype.upper()}")
counts = collections.Counter(e.dxftype() for e in doc.modelspace())
facts += [f"entities {kind}={n}" for kind, n in counts.items()]
print("\n".join(sorted(facts)))
