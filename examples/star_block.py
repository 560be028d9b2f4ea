#!/usr/bin/env python3
"""Adds a five-pointed star to the active drawing of the running Quillex and makes a block of it
with one custom property, as Blocksmith does.

    examples/star_block.py [BLOCK-NAME [PROPERTY-NAME [PROPERTY-VALUE]]]
"""

import sys

import quillex

STAR = [(2.35, 4.8, 0), (4.25, 0, 0), (0, 3, 0), (4.75, 3, 0), (1, 0, 0)]


def main(block_name="MyBlock", property_name="MyProperty", property_value="1500"):
    app = quillex.attach()
    drawing = app.ActiveDrawing
    if drawing is None:
        sys.exit("star_block: Quillex has no active drawing")
    group = drawing.Graphics.Add()
    shape = group.Graphics.Add()
    for x, y, z in STAR:
        shape.Vertices.Add(x, y, z)
    shape.call("Update")

    if any(block.Name == block_name for block in drawing.Blocks):
        sys.exit("star_block: Block with that name already exists")
    block = drawing.Blocks.Add(block_name, group)
    block.Graphics.Item(0).Properties.Add(property_name, property_value)
    print("made block %s (%s)" % (block.Name, block.path))


if __name__ == "__main__":
    try:
        main(*sys.argv[1:4])
    except quillex.Error as e:
        sys.exit("star_block: %s" % e)
