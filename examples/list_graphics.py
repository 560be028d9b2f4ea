#!/usr/bin/env python3
"""Lists the graphics of the running Quillex's active drawing: id, type, vertices and
properties.

    examples/list_graphics.py
"""

import sys

import quillex


def main():
    app = quillex.attach()
    drawing = app.ActiveDrawing
    if drawing is None:
        sys.exit("list_graphics: Quillex has no active drawing")
    print("%s: %d graphics" % (drawing.Title, len(drawing.Graphics)))
    for graphic in drawing.Graphics:
        vertices = " ".join("(%g, %g, %g)" % (v.X, v.Y, v.Z) for v in graphic.Vertices)
        print("%6d %-10s %s" % (graphic.ID, graphic.Type, vertices))
        properties = graphic.Properties
        for i in range(len(properties)):
            prop = properties.Item(i)
            print("       %s = %r" % (prop.Name, prop.Value(0)))


if __name__ == "__main__":
    try:
        main()
    except quillex.Error as e:
        sys.exit("list_graphics: %s" % e)
