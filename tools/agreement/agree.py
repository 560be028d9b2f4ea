#!/usr/bin/env python3
"""agree.py [options] FILE_OR_FOLDER...: how well our picture of each DXF drawing agrees with
the one ezdxf's drawing add-on makes of it.

Both draw model space over the same window (ezdxf's extents of it, with a margin) at the same
pixel size, black-on-white for colour 7. The ink of each picture (pixels apart from the white
background) is matched against the other's within a few pixels; where both draw a pixel in
colour (not grey), the colours must agree in hue too. A file's agreement is the harmonic mean
of the two shares of matched ink: 1 when each picture's ink lies on the other's, 0 when they
share none (or one is empty and the other not; two empty pictures agree).

Prints one line a file (agreement, our ink share matched, ezdxf's, the file), then the mean,
the worst files and the files one renderer drew nothing of. --keep DIR keeps both pictures
of the worst files side by side. With --rewrite, ezdxf draws both: the file, and what our
`quillex --convert` writes of it, which tells our reader's and writer's losses from our
renderer's. Needs python3-ezdxf, python3-matplotlib and our `quillex` (--quillex PATH, else
the one on PATH)."""
import argparse
import io
import math
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import ezdxf  # noqa: E402
from ezdxf import bbox  # noqa: E402
from ezdxf.addons.drawing import Frontend, RenderContext  # noqa: E402
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend  # noqa: E402
from ezdxf.addons.drawing.properties import LayoutProperties  # noqa: E402

MARGIN = 0.02  # of the extents, on each side
REACH = 2  # pixels within which ink matches ink
HUE_BINS = 12


def window(doc):
    """The model space extents with a margin, or None when there is nothing to see."""
    box = bbox.extents(doc.modelspace(), fast=True)
    if not box.has_data:
        return None
    (x0, y0, _), (x1, y1, _) = box.extmin, box.extmax
    w, h = x1 - x0, y1 - y0
    if not (math.isfinite(w) and math.isfinite(h)):
        return None
    if max(w, h) <= 0:  # a point alone: a unit of room about it
        x0, y0, x1, y1, w, h = x0 - 0.5, y0 - 0.5, x1 + 0.5, y1 + 0.5, 1, 1
    # A line along an axis still gets some room across.
    w, h = max(w, h * 1e-3), max(h, w * 1e-3)
    return (x0 - MARGIN * w, y0 - MARGIN * h, x1 + MARGIN * w, y1 + MARGIN * h)


def pixels_for(area, longest):
    """The picture's size: its longer side `longest` pixels, in the window's shape."""
    x0, y0, x1, y1 = area
    w, h = x1 - x0, y1 - y0
    if w >= h:
        return longest, max(1, round(longest * h / w))
    return max(1, round(longest * w / h)), longest


def render_ezdxf(doc, area, size, path):
    width, height = size
    dpi = 100
    fig = plt.figure(figsize=(width / dpi, height / dpi), dpi=dpi)
    ax = fig.add_axes([0, 0, 1, 1])
    ctx = RenderContext(doc)
    msp = doc.modelspace()
    properties = LayoutProperties.from_layout(msp)
    properties.set_colors("#ffffff")
    Frontend(ctx, MatplotlibBackend(ax)).draw_layout(msp, finalize=True,
                                                     layout_properties=properties)
    fig.set_size_inches(width / dpi, height / dpi)  # finalizing fits it to the drawing
    x0, y0, x1, y1 = area
    ax.set_xlim(x0, x1)
    ax.set_ylim(y0, y1)
    ax.set_aspect("auto")
    ax.set_axis_off()
    fig.savefig(path, dpi=dpi, facecolor="#ffffff")
    plt.close(fig)


def render_ours(quillex, source, area, size, path):
    x0, y0, x1, y1 = area
    run = subprocess.run(
        [quillex, "--render", source, path, f"--size={size[0]}x{size[1]}",
         f"--area={x0!r},{y0!r},{x1!r},{y1!r}", "--space=model", "--background=white"],
        capture_output=True, text=True, timeout=120,
        env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if run.returncode != 0:
        raise RuntimeError(run.stderr.strip() or f"quillex exited with {run.returncode}")


def convert(quillex, source, path):
    run = subprocess.run([quillex, "--convert", source, path], capture_output=True, text=True,
                         timeout=120)
    if run.returncode != 0:
        raise RuntimeError(run.stderr.strip() or f"quillex exited with {run.returncode}")


def load(path, size):
    image = plt.imread(path)[:, :, :3].astype(np.float32)
    if image.max() > 1.5:
        image /= 255
    # Pictures a pixel off in size are cropped or padded with white to the size asked for.
    w, h = size
    out = np.ones((h, w, 3), np.float32)
    hh, ww = min(h, image.shape[0]), min(w, image.shape[1])
    out[:hh, :ww] = image[:hh, :ww]
    return out


def classes(image):
    """Ink mask, and each ink pixel's hue bin (-1 for grey)."""
    ink = np.abs(1 - image).max(axis=2) > 0.25
    mx, mn = image.max(axis=2), image.min(axis=2)
    chroma = mx - mn
    r, g, b = image[:, :, 0], image[:, :, 1], image[:, :, 2]
    hue = np.degrees(np.arctan2(math.sqrt(3) * (g - b), 2 * r - g - b)) % 360
    bins = np.where(chroma > 0.25, (hue // (360 / HUE_BINS)).astype(int), -1)
    return ink, np.where(ink, bins, -2)


def grow(mask):
    out = mask.copy()
    h, w = mask.shape
    for dy in range(-REACH, REACH + 1):
        for dx in range(-REACH, REACH + 1):
            if dx == 0 and dy == 0:
                continue
            src = mask[max(0, -dy):h - max(0, dy), max(0, -dx):w - max(0, dx)]
            out[max(0, dy):h - max(0, -dy), max(0, dx):w - max(0, -dx)] |= src
    return out


def matched(a_ink, a_bins, b_ink, b_bins):
    """The share of a's ink with b's ink near it (of a near hue where both are in colour)."""
    total = int(a_ink.sum())
    if total == 0:
        return None
    near_any = grow(b_ink)
    near_grey = grow(b_bins == -1)
    near_bin = [grow(b_bins == k) for k in range(HUE_BINS)]
    ok = a_ink & (a_bins == -1) & near_any
    for k in range(HUE_BINS):
        near = near_grey | near_bin[k] | near_bin[(k + 1) % HUE_BINS] | \
            near_bin[(k - 1) % HUE_BINS]
        ok |= a_ink & (a_bins == k) & near
    return int(ok.sum()) / total


def agreement(ours, theirs):
    a_ink, a_bins = classes(ours)
    b_ink, b_bins = classes(theirs)
    p = matched(a_ink, a_bins, b_ink, b_bins)
    r = matched(b_ink, b_bins, a_ink, a_bins)
    if p is None and r is None:
        return 1.0, None, None
    if p is None or r is None:
        return 0.0, p, r
    return (2 * p * r / (p + r) if p + r > 0 else 0.0), p, r


def measure(job):
    try:
        return measure_one(*job)
    except Exception as e:  # ezdxf raises several kinds for a file it cannot take
        return job[0], None, f"ezdxf cannot take it: {type(e).__name__}: {e}"


def measure_one(source, quillex, pixels, scratch, rewrite):
    try:
        doc = ezdxf.readfile(source)
    except Exception as e:  # ezdxf raises several kinds for a file it cannot read
        return source, None, f"ezdxf cannot read it: {e}"
    area = window(doc)
    if area is None:
        return source, None, "nothing in model space for ezdxf"
    size = pixels_for(area, pixels)
    stem = os.path.join(scratch, f"{abs(hash(source)):x}")
    try:
        render_ezdxf(doc, area, size, stem + "-ezdxf.png")
    except Exception as e:
        return source, None, f"ezdxf cannot draw it: {e}"
    try:
        if rewrite:
            # ezdxf's picture of what our writer made of the file, against its picture of it.
            ours = stem + "-ours.dxf"
            convert(quillex, source, ours)
            render_ezdxf(ezdxf.readfile(ours), area, size, stem + "-ours.png")
        else:
            render_ours(quillex, source, area, size, stem + "-ours.png")
    except Exception as e:
        return source, None, f"quillex cannot {'convert' if rewrite else 'draw'} it: {e}"
    value, p, r = agreement(load(stem + "-ours.png", size), load(stem + "-ezdxf.png", size))
    return source, (value, p, r, stem), None


def files_of(paths):
    for path in paths:
        if os.path.isdir(path):
            for root, _, names in os.walk(path):
                for name in sorted(names):
                    if name.lower().endswith(".dxf"):
                        yield os.path.join(root, name)
        else:
            yield path


def share(v):
    return "-" if v is None else f"{v:.3f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--quillex", default=shutil.which("quillex"))
    parser.add_argument("--pixels", type=int, default=800,
                        help="the pictures' longer side in pixels")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--worst", type=int, default=15, help="how many worst files to name")
    parser.add_argument("--keep", help="folder for the pictures of the worst files")
    parser.add_argument("--rewrite", action="store_true",
                        help="compare ezdxf's picture of each file with its picture of our "
                        "--convert of it to DXF: what our reader and writer lose")
    args = parser.parse_args()
    if not args.quillex:
        parser.error("no quillex on PATH: give --quillex")
    files = list(files_of(args.paths))
    results, problems = [], []
    with tempfile.TemporaryDirectory() as scratch:
        jobs = [(f, args.quillex, args.pixels, scratch, args.rewrite) for f in files]
        with ProcessPoolExecutor(args.jobs) as pool:
            for source, result, problem in pool.map(measure, jobs):
                if problem:
                    problems.append((source, problem))
                    print(f"   -                  {source}: {problem}")
                    continue
                value, p, r, _ = result
                results.append((value, p, r, source, result[3]))
                print(f"{value:.3f} {share(p)} {share(r)} {source}")
        results.sort()
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            for i, (_, _, _, source, stem) in enumerate(results[:args.worst]):
                base = os.path.join(args.keep, f"{i:02d}-" + os.path.basename(source))
                for side in ("ours", "ezdxf"):
                    shutil.copy(f"{stem}-{side}.png", f"{base}-{side}.png")
    if not results:
        print("no file measured")
        return 1
    mean = sum(v for v, *_ in results) / len(results)
    print(f"\n{len(results)} files measured, {len(problems)} not; mean agreement {mean:.3f}")
    print("worst:")
    for value, p, r, source, _ in results[:args.worst]:
        print(f"  {value:.3f} (ours matched {share(p)}, ezdxf's {share(r)}) {source}")
    empty = [(s, p, r) for v, p, r, s, _ in results if p is None or r is None]
    if empty:
        print("drawn by one renderer only:")
        for source, p, r in empty:
            print(f"  {'ezdxf' if p is None else 'quillex'} alone: {source}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
