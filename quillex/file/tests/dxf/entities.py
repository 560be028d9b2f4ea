#!/usr/bin/env python3
"""entities.py FILE: what ezdxf reads from a DXF file, one line a table entry or model space
entity: the version, each layer's colours, lineweight and plot flag, each entity's style groups
and its curve values. Its audit must find nothing: exits 1 naming what it found."""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
print(f"version {doc.dxfversion}")
for layer in doc.layers:
    d = layer.dxf
    if d.name == "Defpoints":  # ezdxf adds it to every drawing it reads
        continue
    print(f"layer {d.name} color={layer.color} true_color={d.get('true_color')} "
          f"lineweight={d.lineweight} plot={d.get('plot', 1)} linetype={d.linetype}")


def numbers(values):
    return "[" + " ".join(f"{v:g}" for v in values) + "]"


def points(values):
    return "[" + " ".join("(" + ",".join(f"{c:g}" for c in p) + ")" for p in values) + "]"


for e in doc.modelspace():
    d = e.dxf
    line = (f"{e.dxftype()} layer={d.layer} color={d.color} true_color={d.get('true_color')} "
            f"lineweight={d.lineweight} ltscale={d.ltscale:g} invisible={d.invisible} "
            f"linetype={d.linetype}")
    if e.dxftype() == "LWPOLYLINE":
        line += f" closed={int(e.closed)} points={points(e.get_points('xyseb'))}"
    elif e.dxftype() == "SPLINE":
        line += (f" degree={d.degree} knots={numbers(e.knots)} weights={numbers(e.weights)} "
                 f"control={points(e.control_points)}")
    elif e.dxftype() in ("CIRCLE", "ARC"):
        line += f" center={points([d.center])} radius={d.radius:g}"
    print(line)
auditor = doc.audit()
for problem in auditor.errors + auditor.fixes:
    print(f"audit {problem.code}: {problem.message}")
sys.exit(1 if auditor.errors or auditor.fixes else 0)
