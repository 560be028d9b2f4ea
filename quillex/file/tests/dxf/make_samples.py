#!/usr/bin/env python3
"""Writes DXF files with ezdxf, a DXF library no code of ours wrote, for the DXF reader's tests.

make_samples.py OUTDIR: one file per entity kind and DXF version, named KIND_VERSION.dxf
(R12 only for the kinds R12 has). Each holds the one entity the test checks, on layer "Walls"
in colour 1 unless the kind says otherwise.
"""
import math
import os
import sys

import ezdxf

VERSIONS = ["R12", "R2000", "R2010", "R2018"]
WALLS = {"layer": "Walls", "color": 1}


def line(doc, msp):
    msp.add_line((1, 2, 0), (4, 6, 0), dxfattribs=WALLS)


def point(doc, msp):
    msp.add_point((3, -2, 1), dxfattribs=WALLS)


def lwpolyline(doc, msp):
    # A square of side 2 whose second edge bulges out as a half circle; closed.
    msp.add_lwpolyline([(0, 0, 0), (2, 0, 1), (2, 2, 0), (0, 2, 0)], format="xyb",
                       close=True, dxfattribs=WALLS)


def polyline2d(doc, msp):
    msp.add_polyline2d([(0, 0), (2, 0), (2, 2)], dxfattribs=WALLS)
    msp.query("POLYLINE")[0].vertices[1].dxf.bulge = 1


def polyline3d(doc, msp):
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6)], dxfattribs=WALLS)


def circle(doc, msp):
    msp.add_circle((5, 5), 2, dxfattribs=WALLS)


def arc(doc, msp):
    msp.add_arc((0, 0), 3, 0, 90, dxfattribs=WALLS)


def ellipse(doc, msp):
    msp.add_ellipse((1, 1), major_axis=(4, 0, 0), ratio=0.5, dxfattribs=WALLS)


def spline(doc, msp):
    msp.add_open_spline([(0, 0), (1, 2), (3, 2), (4, 0)], degree=3, dxfattribs=WALLS)


def curves(doc, msp):
    # Every kind of curve with values off their defaults, for the round trip through our writer.
    msp.add_circle((1, 2), 0.75)
    msp.add_circle((1, 2, -3), 2, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_arc((0, 0), 3, 350, 10)
    msp.add_arc((5, 5), 1.5, 30, 300, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_ellipse((1, 1), major_axis=(0, 4, 0), ratio=0.25, start_param=0.5, end_param=4)
    msp.add_rational_spline([(0, 0), (1, 2), (3, 2), (4, 0)], [1, 0.5, 0.5, 1], degree=3)
    msp.add_spline([(0, 0), (1, 1), (2, 0), (3, 1)])
    msp.add_open_spline([(0, 0), (1, 2), (2, 0), (3, 2), (4, 0)], degree=2)
    msp.add_lwpolyline([(0, 0, 0.1, 0.2, 0.5), (2, 0, 0, 0, -1), (2, 2, 0, 0, 0)],
                       format="xyseb", close=True)
    msp.add_lwpolyline([(0, 5, 0.3), (3, 5, -0.3), (3, 8, 0)], format="xyb",
                       dxfattribs={"const_width": 0.25})
    msp.add_polyline2d([(0, 0), (2, 0), (2, 2), (0, 2)], close=True)
    msp.query("POLYLINE")[0].vertices[2].dxf.bulge = -0.5


def text(doc, msp):
    msp.add_text("Hall 12%%d", dxfattribs={**WALLS, "height": 2.5, "rotation": 30,
                                            "insert": (7, 8)})


def mtext(doc, msp):
    msp.add_mtext("First\\PSecond", dxfattribs={**WALLS, "char_height": 1.5,
                                                 "insert": (2, 3), "attachment_point": 7})


def textalign(doc, msp):
    # Justified texts hang on their second point; aligned and fitted ones run between both.
    from ezdxf.enums import TextEntityAlignment as Align
    msp.add_text("Centre", dxfattribs={"height": 2, "width": 0.8, "oblique": 15}).set_placement(
        (10, 5), align=Align.MIDDLE_CENTER)
    msp.add_text("Right", dxfattribs={"height": 1}).set_placement(
        (20, 1), align=Align.BOTTOM_RIGHT)
    msp.add_text("Fitted", dxfattribs={"height": 1}).set_placement(
        (0, 0), (8, 0), align=Align.FIT)
    msp.add_text("Aligned", dxfattribs={"height": 1}).set_placement(
        (0, 10), (6, 12), align=Align.ALIGNED)


def mtextbox(doc, msp):
    # Wrapped at width 10, attached at its middle centre, lines 1.5 apart; in R2018 its columns
    # repeat the insert point and the sizes under other meanings after group 101.
    msp.add_mtext("One two three four five six\PSecond {\H2x;big} line",
                  dxfattribs={"char_height": 1, "width": 10, "attachment_point": 5,
                              "insert": (3, 4), "line_spacing_factor": 1.5})
    if doc.dxfversion >= "AC1032":
        msp.add_mtext_static_columns(["Column one", "Column two"], width=5, gutter_width=1,
                                     height=10, dxfattribs={"insert": (2, 3), "char_height": 1.5})


def insert(doc, msp):
    door = doc.blocks.new("Door", base_point=(1, 0))
    door.add_line((1, 0), (3, 0))
    door.add_circle((1, 0), 0.5)
    msp.add_blockref("Door", (10, 5), dxfattribs={**WALLS, "xscale": 2, "yscale": 2,
                                                   "rotation": 90})


def blocks(doc, msp):
    # A block with an attribute's definition and a line coloured by block; a block of two
    # references to it, one turned; references to them mirrored, in an array, nested and
    # scaled, and with attributes (one invisible).
    box = doc.blocks.new("Box", base_point=(1, 1))
    box.add_lwpolyline([(0, 0), (2, 0), (2, 1), (0, 1)], close=True)
    box.add_circle((1, 0.5), 0.25)
    box.add_line((0, 0), (2, 1), dxfattribs={"color": 0})
    box.add_attdef("NAME", (0, 1.25), dxfattribs={"height": 0.25, "prompt": "Name?"})
    pair = doc.blocks.new("Pair")
    pair.add_blockref("Box", (0, 0))
    pair.add_blockref("Box", (3, 0), dxfattribs={"rotation": 90})
    named = msp.add_blockref("Box", (10, 10), dxfattribs={"color": 1})
    named.add_attrib("NAME", "first", (10, 11.25), dxfattribs={"height": 0.25})
    named.add_attrib("CODE", "hidden", (10, 12), dxfattribs={"height": 0.25, "flags": 1})
    msp.add_blockref("Box", (20, 10), dxfattribs={"xscale": -1, "color": 3})
    array = msp.add_blockref("Box", (0, 20), dxfattribs={"color": 5})
    array.grid(size=(2, 3), spacing=(2, 4))  # 2 rows 2 apart, 3 columns 4 apart
    msp.add_blockref("Pair", (10, 30), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 30})


def paper(doc, msp):
    doc.layout("Layout1").add_line((0, 0), (100, 50), dxfattribs=WALLS)


def tables(doc, msp):
    # Layers with their colours, linetypes and flags; a linetype with a pattern; a text style;
    # entities with colours, linetypes and (from R2000) true colours, lineweights, linetype
    # scales and visibility of their own.
    doc.linetypes.add("DASHDOT2", pattern=[1.0, 0.5, -0.25, 0.0, -0.25],
                      description="Dash dot __ . __ .")
    doc.layers.add("Hidden", color=5, linetype="DASHDOT2")
    doc.layers.add("Off", color=6).off()
    doc.layers.add("Frozen", color=2).freeze()
    doc.layers.add("Locked", color=4).lock()
    style = doc.styles.add("Narrow", font="romans.shx")
    style.dxf.width = 0.75
    style.dxf.oblique = 15
    msp.add_line((0, 0), (1, 0), dxfattribs={"layer": "Hidden"})
    msp.add_line((0, 1), (1, 1), dxfattribs={"layer": "Walls", "color": 0, "linetype": "DASHDOT2"})
    msp.add_text("narrow", dxfattribs={"layer": "Walls", "style": "Narrow", "height": 1})
    if doc.dxfversion > "AC1009":
        doc.layers.get("Locked").rgb = (255, 128, 0)
        doc.layers.get("Locked").dxf.lineweight = 35
        doc.layers.get("Off").dxf.plot = 0
        msp.add_line((0, 2), (1, 2), dxfattribs={"layer": "Walls", "true_color": 0x0A0B0C,
                                                 "lineweight": 50, "ltscale": 2.5,
                                                 "invisible": 1})


def solids(doc, msp):
    # A SOLID's (and a TRACE's) corners come in the order 1, 2, 4, 3 round its outline; a 3DFACE's in order,
    # its second edge invisible.
    msp.add_solid([(0, 0), (4, 0), (0, 2), (4, 2)], dxfattribs=WALLS)
    msp.add_3dface([(0, 0, 1), (1, 0, 2), (1, 1, 3), (0, 1, 4)], dxfattribs={"invisible": 2})
    # A TRACE is a SOLID of an older kind.
    msp.add_trace([(0, 3), (4, 3), (0, 4), (4, 4)])


def hatches(doc, msp):
    # A solid square with a square island; an ANSI31 pattern in a boundary of a line, an arc
    # run clockwise, an ellipse arc and a spline; a solid circle.
    solid = msp.add_hatch(color=1, dxfattribs={"layer": "Walls"})
    solid.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], flags=1)
    solid.paths.add_polyline_path([(3, 3), (7, 3, 0.5), (7, 7), (3, 7)], flags=16)
    pattern = msp.add_hatch(color=5)
    pattern.set_pattern_fill("ANSI31", scale=0.5, angle=15)
    edges = pattern.paths.add_edge_path(flags=1)
    edges.add_line((20, 0), (30, 0))
    edges.add_arc((30, 5), 5, 90, 270, ccw=False)
    edges.add_ellipse((25, 10), (5, 0), 0.4, 0, 180)
    edges.add_spline(control_points=[(20, 10), (19, 7), (21, 3), (20, 0)], degree=3)
    round_ = msp.add_hatch()
    round_.paths.add_edge_path().add_arc((45, 5), 4, 0, 360)


def picture_file(path):
    """A 4 x 2 picture: red on its top row, blue below."""
    import struct
    import zlib
    rows = b"".join(b"\0" + (b"\xff\0\0" if y == 0 else b"\0\0\xff") * 4 for y in range(2))
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 2, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def pictures(doc, msp):
    # An image 8 x 4 units large at (0, 0), its file named by a folder of another system (only
    # its name is found, next to the drawing); a wipeout over part of a line.
    msp.add_line((0, 10), (20, 10))
    definition = doc.add_image_def(filename="C:\\Pictures\\flag.png", size_in_pixel=(4, 2))
    msp.add_image(definition, insert=(0, 0), size_in_units=(8, 4))
    msp.add_wipeout([(5, 8), (15, 8), (15, 12), (5, 12)])


def layouts(doc, msp):
    # A circle in the model; on Layout1 a frame line and a viewport showing the circle at
    # twice its size; a second layout with a viewport of its own.
    msp.add_circle((5, 5), 2)
    first = doc.layout("Layout1")
    first.add_line((10, 10), (200, 10), dxfattribs=WALLS)
    first.add_viewport(center=(100, 80), size=(80, 60), view_center_point=(5, 5), view_height=30)
    second = doc.layouts.new("Sheet B")
    second.add_viewport(center=(50, 50), size=(40, 40), view_center_point=(0, 0), view_height=8)


def unsupported(doc, msp):
    msp.add_line((0, 0), (1, 1))
    msp.add_polymesh((2, 2))
    msp.add_polymesh((3, 2))


KINDS = {
    "line": (line, VERSIONS), "point": (point, VERSIONS),
    "lwpolyline": (lwpolyline, VERSIONS[1:]), "polyline2d": (polyline2d, VERSIONS),
    "polyline3d": (polyline3d, VERSIONS), "circle": (circle, VERSIONS),
    "arc": (arc, VERSIONS), "ellipse": (ellipse, VERSIONS[1:]),
    "spline": (spline, VERSIONS[1:]), "curves": (curves, VERSIONS[1:]),
    "text": (text, VERSIONS),
    "mtext": (mtext, VERSIONS[1:]), "insert": (insert, VERSIONS),
    "blocks": (blocks, VERSIONS[1:]),
    "textalign": (textalign, VERSIONS), "mtextbox": (mtextbox, VERSIONS[1:]),
    "paper": (paper, VERSIONS), "tables": (tables, VERSIONS), "solids": (solids, VERSIONS),
    "hatches": (hatches, VERSIONS[1:]), "pictures": (pictures, VERSIONS[1:]),
    "layouts": (layouts, VERSIONS[1:]),
    "unsupported": (unsupported, VERSIONS),
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for kind, (make, versions) in KINDS.items():
        for version in versions:
            doc = ezdxf.new(version)
            doc.layers.add("Walls", color=3)
            make(doc, doc.modelspace())
            doc.saveas(os.path.join(out, f"{kind}_{version}.dxf"))
    picture_file(os.path.join(out, "flag.png"))


if __name__ == "__main__":
    main()
