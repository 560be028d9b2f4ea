#!/usr/bin/env python3
"""compare.py ORIGINAL OURS: reads both DXF files with ezdxf and checks that OURS, which our
writer made from what we read of ORIGINAL, holds the same entities of each type in model space
with the same curve values (centres, radii, angles, axes, knots, weights, control and fit
points, vertices with bulges and widths), texts (alignment, points, width, slant; MTEXT's
width, attachment, line spacing and content), corners of solids and faces, hatches (pattern,
boundary paths and their edges) and the frames of wipeouts and images, and that its audit
finds nothing. R12 has no LWPOLYLINE: our R12 writer writes it as POLYLINE, and the 2D
POLYLINE of an R12 original comes back as LWPOLYLINE in our later versions. ezdxf takes a
SPLINE's degree and flags (closed, periodic, rational) only from files of R2000 and later, so
from an R12 file of ours those two are not compared. Exits 1 naming each difference."""
import math
import re
import sys

import ezdxf
from ezdxf.entities.boundary_paths import EdgeType

TOLERANCE = 1e-9
problems = []


def close(a, b):
    return math.isclose(a, b, rel_tol=TOLERANCE, abs_tol=TOLERANCE)


def same(what, a, b):
    a = list(a) if not isinstance(a, (int, float)) else [a]
    b = list(b) if not isinstance(b, (int, float)) else [b]
    if len(a) != len(b) or not all(close(x, y) for x, y in zip(a, b)):
        problems.append(f"{what}: {a} in the original, {b} in ours")


def same_value(what, a, b):
    """Numbers within the tolerance, anything else equal; None where the file leaves it out."""
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        if not close(a, b):
            problems.append(f"{what}: {a} in the original, {b} in ours")
    elif a != b:
        problems.append(f"{what}: {a!r} in the original, {b!r} in ours")


def shown(text):
    """A text as it is drawn: its special codes and Unicode escapes decoded, which files of
    versions before R2007 spell in either way."""
    text = re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), text)
    for code, char in (("%%d", "\u00b0"), ("%%p", "\u00b1"), ("%%c", "\u2300")):
        text = text.replace(code, char).replace(code.upper(), char)
    return text


def angle(degrees):
    return degrees % 360


def polyline(e):
    """Vertices (x, y, start width, end width, bulge) in object coordinates, and closed."""
    if e.dxftype() == "LWPOLYLINE":
        width = e.dxf.const_width if e.dxf.hasattr("const_width") else 0
        points = []
        for x, y, s, w, b in e.get_points("xyseb"):
            if s == 0 and w == 0:
                s = w = width
            points.append((x, y, s, w, b))
        return points, e.closed
    return [(v.dxf.location.x, v.dxf.location.y, v.dxf.start_width, v.dxf.end_width,
             v.dxf.bulge) for v in e.vertices], e.is_closed


def compare(i, a, b, r12):
    kind = a.dxftype()
    name = f"entity {i} ({kind})"
    if kind in ("CIRCLE", "ARC"):
        same(name + " centre", a.dxf.center, b.dxf.center)
        same(name + " radius", a.dxf.radius, b.dxf.radius)
        same(name + " extrusion", a.dxf.extrusion, b.dxf.extrusion)
        if kind == "ARC":
            same(name + " start angle", angle(a.dxf.start_angle), angle(b.dxf.start_angle))
            same(name + " end angle", angle(a.dxf.end_angle), angle(b.dxf.end_angle))
    elif kind == "ELLIPSE":
        for field in ("center", "major_axis", "extrusion"):
            same(f"{name} {field}", getattr(a.dxf, field), getattr(b.dxf, field))
        for field in ("ratio", "start_param", "end_param"):
            same(f"{name} {field}", getattr(a.dxf, field), getattr(b.dxf, field))
    elif kind == "SPLINE":
        if not r12:
            same(name + " degree", a.dxf.degree, b.dxf.degree)
            same(name + " closed", int(a.closed), int(b.closed))
        same(name + " knots", a.knots, b.knots)
        same(name + " weights", a.weights, b.weights)
        for field in ("control_points", "fit_points"):
            pa, pb = getattr(a, field), getattr(b, field)
            same(f"{name} {field} count", len(pa), len(pb))
            for k, (p, q) in enumerate(zip(pa, pb)):
                same(f"{name} {field} {k}", p, q)
    elif kind in ("SOLID", "TRACE", "3DFACE"):
        for k in range(4):
            same(f"{name} corner {k}", a.dxf.get(f"vtx{k}"), b.dxf.get(f"vtx{k}"))
        if kind == "3DFACE":
            same(name + " invisible edges", a.dxf.invisible, b.dxf.invisible)
    elif kind in ("LWPOLYLINE", "POLYLINE"):
        (pa, ca), (pb, cb) = polyline(a), polyline(b)
        same(name + " closed", int(ca), int(cb))
        same(name + " vertex count", len(pa), len(pb))
        for k, (p, q) in enumerate(zip(pa, pb)):
            same(f"{name} vertex {k} (x, y, widths, bulge)", p, q)
    elif kind == "HATCH":
        for field in ("pattern_name", "solid_fill", "hatch_style", "pattern_type"):
            if a.dxf.get(field) != b.dxf.get(field):
                problems.append(f"{name} {field}: {a.dxf.get(field)} in the original, "
                                f"{b.dxf.get(field)} in ours")
        if not a.dxf.solid_fill:
            same(name + " pattern angle", a.dxf.pattern_angle, b.dxf.pattern_angle)
            same(name + " pattern scale", a.dxf.pattern_scale, b.dxf.pattern_scale)
            la, lb = a.pattern.lines, b.pattern.lines
            same(name + " pattern line count", len(la), len(lb))
            for k, (p, q) in enumerate(zip(la, lb)):
                same(f"{name} pattern line {k} angle", p.angle, q.angle)
                same(f"{name} pattern line {k} base and offset",
                     (*p.base_point, *p.offset), (*q.base_point, *q.offset))
                same(f"{name} pattern line {k} dashes", p.dash_length_items, q.dash_length_items)
        same(name + " path count", len(a.paths), len(b.paths))
        for k, (p, q) in enumerate(zip(a.paths, b.paths)):
            path = f"{name} path {k}"
            same(path + " flags", p.path_type_flags, q.path_type_flags)
            if p.type != q.type:
                problems.append(f"{path}: a {p.type} in the original, a {q.type} in ours")
                continue
            if hasattr(p, "vertices"):
                same(path + " vertices", [c for v in p.vertices for c in v],
                     [c for v in q.vertices for c in v])
                continue
            same(path + " edge count", len(p.edges), len(q.edges))
            for j, (e, f) in enumerate(zip(p.edges, q.edges)):
                edge = f"{path} edge {j}"
                if e.type != f.type:
                    problems.append(f"{edge}: a {e.type} in the original, a {f.type} in ours")
                elif e.type == EdgeType.LINE:
                    same(edge, (*e.start, *e.end), (*f.start, *f.end))
                elif e.type in (EdgeType.ARC, EdgeType.ELLIPSE):
                    same(edge + " centre", e.center, f.center)
                    same(edge + " angles", (angle(e.start_angle), angle(e.end_angle)),
                         (angle(f.start_angle), angle(f.end_angle)))
                    same(edge + " turn", int(e.ccw), int(f.ccw))
                    if e.type == EdgeType.ARC:
                        same(edge + " radius", e.radius, f.radius)
                    else:
                        same(edge + " axis", (*e.major_axis, e.ratio), (*f.major_axis, f.ratio))
                else:
                    same(edge + " degree", e.degree, f.degree)
                    same(edge + " knots", e.knot_values, f.knot_values)
                    same(edge + " control points", [c for v in e.control_points for c in v],
                         [c for v in f.control_points for c in v])
                    same(edge + " weights", e.weights, f.weights)
    elif kind == "TEXT":
        # As ezdxf shows it: a sign it reads from its code only (%%d) must be written so.
        same_value(name + " text", a.plain_text(), b.plain_text())
        # A rotation of 30 is written as 30, not as a number a bit off it.
        if a.dxf.get("rotation") != b.dxf.get("rotation"):
            problems.append(f"{name} rotation: {a.dxf.get('rotation')!r} in the original, "
                            f"{b.dxf.get('rotation')!r} in ours")
        for field in ("height", "width", "oblique", "halign", "valign"):
            same_value(f"{name} {field}", a.dxf.get(field), b.dxf.get(field))
        halign, valign = a.dxf.get("halign", 0), a.dxf.get("valign", 0)
        # A justified text hangs on its second point; its first is only where it happened
        # to start, which each program works out anew.
        if (halign, valign) == (0, 0) or halign in (3, 5):
            same(name + " insert", a.dxf.insert, b.dxf.insert)
        if (halign, valign) != (0, 0):
            same(name + " align point", a.dxf.align_point, b.dxf.align_point)
    elif kind == "MTEXT":
        for field in ("char_height", "width", "attachment_point", "line_spacing_factor",
                      "line_spacing_style", "rotation"):
            same_value(f"{name} {field}", a.dxf.get(field), b.dxf.get(field))
        same(name + " insert", a.dxf.insert, b.dxf.insert)
        if not a.has_columns:
            same_value(name + " text", shown(a.text), shown(b.text))
    elif kind in ("WIPEOUT", "IMAGE"):
        for field in ("insert", "u_pixel", "v_pixel", "image_size"):
            same(f"{name} {field}", a.dxf.get(field), b.dxf.get(field))
        same(name + " frame", [c for v in a.boundary_path_wcs() for c in v],
             [c for v in b.boundary_path_wcs() for c in v])
        if kind == "IMAGE" and a.image_def.dxf.filename != b.image_def.dxf.filename:
            problems.append(f"{name} file: {a.image_def.dxf.filename} in the original, "
                            f"{b.image_def.dxf.filename} in ours")


def main():
    original, ours = ezdxf.readfile(sys.argv[1]), ezdxf.readfile(sys.argv[2])
    a = [e for e in original.modelspace()]
    b = [e for e in ours.modelspace()]

    def kept(e):
        kind = e.dxftype()
        if ours.dxfversion == "AC1009" and kind == "LWPOLYLINE":
            return "POLYLINE"
        if (original.dxfversion == "AC1009" and ours.dxfversion != "AC1009"
                and kind == "POLYLINE" and e.get_mode() == "AcDb2dPolyline"):
            return "LWPOLYLINE"
        return kind

    types_a = [kept(e) for e in a]
    types_b = [e.dxftype() for e in b]
    if types_a != types_b:
        problems.append(f"entity types {types_a} in the original, {types_b} in ours")
    else:
        for i, (ea, eb) in enumerate(zip(a, b)):
            compare(i, ea, eb, ours.dxfversion == "AC1009")
    auditor = ours.audit()
    for error in auditor.errors:
        problems.append(f"audit error {error.code}: {error.message}")
    for p in problems:
        print(f"{sys.argv[2]}: {p}")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
