#!/usr/bin/env python3
"""make_seeds.py OUTDIR: seeds for the DXF fuzz target, written with ezdxf: one R2018 file per
entity kind the reader keeps beyond lines (HATCH, INSERT with ATTRIB, DIMENSION, MTEXT,
LWPOLYLINE with bulges, SPLINE, ELLIPSE), and the same with the sections the reader needs only
(BLOCKS and ENTITIES), which are short enough for the fuzzer to change all of."""
import os
import sys

import ezdxf


def hatch(doc, msp):
    solid = msp.add_hatch(color=3)
    path = solid.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
    path.vertices[1] = (10, 0, 0.5)  # a bulge
    solid.paths.add_polyline_path([(3, 3), (6, 3), (6, 6)], is_closed=True)  # an island
    pattern = msp.add_hatch()
    pattern.set_pattern_fill("ANSI31", scale=0.5, angle=15)
    edges = pattern.paths.add_edge_path()
    edges.add_line((20, 0), (30, 0))
    edges.add_arc((30, 5), 5, -90, 90)
    edges.add_ellipse((25, 10), (5, 0), 0.5, 0, 180)
    edges.add_spline(control_points=[(20, 10), (18, 5), (20, 0)], degree=2)


def insert_attrib(doc, msp):
    door = doc.blocks.new("Door")
    door.add_line((0, 0), (1, 0))
    door.add_arc((0, 0), 1, 0, 90)
    door.add_attdef("TAG", (0, 1), dxfattribs={"height": 0.25})
    ref = msp.add_blockref("Door", (10, 5), dxfattribs={"xscale": 2, "rotation": 30})
    ref.add_auto_attribs({"TAG": "D-12"})
    msp.add_blockref("Door", (0, 0), dxfattribs={"column_count": 3, "row_count": 2,
                                                 "column_spacing": 4, "row_spacing": 3})


def dimension(doc, msp):
    msp.add_linear_dim(base=(0, 3), p1=(0, 0), p2=(8, 0)).render()
    msp.add_radius_dim(center=(20, 0), radius=4, angle=45).render()


def mtext(doc, msp):
    msp.add_mtext("First {\\H2x;big}\\PSecond %%d \\U+00E9", dxfattribs={
        "char_height": 1.5, "width": 12, "attachment_point": 5, "insert": (1, 2)})


def lwpolyline(doc, msp):
    msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (4, 0, 0.2, 0.4, -1), (4, 3, 0, 0, 0)],
                       format="xyseb", close=True)


def spline(doc, msp):
    msp.add_rational_spline([(0, 0), (1, 2), (3, 2), (4, 0), (6, 1)], weights=[1, 2, 1, 3, 1],
                            degree=3)
    msp.add_spline(fit_points=[(0, 5), (2, 7), (4, 5)])


def ellipse(doc, msp):
    msp.add_ellipse((1, 1), major_axis=(4, 1, 0), ratio=0.5, start_param=0.5, end_param=4)


KINDS = [hatch, insert_attrib, dimension, mtext, lwpolyline, spline, ellipse]


def sections_only(text, keep=("BLOCKS", "ENTITIES")):
    """The file's sections named in keep, and its end."""
    lines = text.splitlines()
    out, i = [], 0
    while i + 1 < len(lines):
        if lines[i].strip() == "0" and lines[i + 1].strip() == "SECTION":
            name = lines[i + 3].strip()
            end = i
            while not (lines[end].strip() == "0" and lines[end + 1].strip() == "ENDSEC"):
                end += 2
            if name in keep:
                out += lines[i:end + 2]
            i = end + 2
        else:
            i += 2
    return "\n".join(out + ["0", "EOF", ""])


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    for make in KINDS:
        doc = ezdxf.new("R2018")
        make(doc, doc.modelspace())
        full = os.path.join(outdir, f"{make.__name__}_r2018.dxf")
        doc.saveas(full)
        with open(full, encoding="utf-8") as f:
            short = sections_only(f.read())
        with open(os.path.join(outdir, f"{make.__name__}_short.dxf"), "w") as f:
            f.write(short)


if __name__ == "__main__":
    main()
