#!/usr/bin/env python3
"""references.py FILE: the block references ezdxf reads from a DXF file, one fact a line,
sorted: each INSERT of model space and of the named blocks with its block, insertion point,
scales, rotation, columns, rows and spacing (to 9 places) and its attributes' tags, values and
flags; each named block's entities counted by type; model space's too."""
import collections
import sys

import ezdxf


def fmt(v):
    return f"{round(v, 9) + 0:g}"


def facts_of(where, entities):
    facts = []
    counts = collections.Counter(e.dxftype() for e in entities)
    facts += [f"{where} {kind}={n}" for kind, n in counts.items()]
    for e in entities:
        if e.dxftype() != "INSERT":
            continue
        d = e.dxf
        values = [fmt(v) for v in d.insert] + [fmt(d.get(k, 1)) for k in ("xscale", "yscale", "zscale")]
        values += [fmt(d.get("rotation", 0)), str(d.get("column_count", 1)), str(d.get("row_count", 1)),
                   fmt(d.get("column_spacing", 0)), fmt(d.get("row_spacing", 0))]
        attribs = ";".join(f"{a.dxf.tag}={a.dxf.text}/{a.dxf.get('flags', 0) & 1}" for a in e.attribs)
        facts.append(f"{where} INSERT {d.name} {' '.join(values)} [{attribs}]")
    return facts


doc = ezdxf.readfile(sys.argv[1])
facts = facts_of("model", list(doc.modelspace()))
for block in doc.blocks:
    if block.name.startswith("*"):
        continue
    facts += facts_of(f"block {block.name}", list(block))
    facts += [f"block {block.name} ATTDEF {a.dxf.tag} {a.dxf.get('prompt', '')}"
              for a in block.query("ATTDEF")]
print("\n".join(sorted(facts)))
