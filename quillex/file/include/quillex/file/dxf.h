#pragma once

// DXF, the exchange format of 2D CAD programs: reading ASCII DXF of R12 and of R2000 and later
// into a drawing, and writing a drawing as R2004 DXF (handles, owners, the objects strict
// readers need; LWPOLYLINE, SPLINE with its degree, styles in their own groups), or as R12 for
// older programs (ELLIPSE and SPLINE, which R12 lacks, with the subclass markers by which
// readers know them).
//
// What a drawing holds from a DXF file:
// - LINE, POINT, LWPOLYLINE, POLYLINE (2D and 3D) as "GRAPHIC" graphics of their vertices.
// - CIRCLE, ARC, ELLIPSE, SPLINE and polylines with bulges or widths as "GRAPHIC" graphics
//   that keep their curve (engine/curve.h): the centre, or the control (else fit) points, or
//   the polyline's vertices, as vertices, the other values in the curve. An insert that
//   squeezes a circle makes it an ellipse; one that squeezes a bulged polyline leaves it as
//   chords within kCurveTolerance of its size, since its arcs are arcs no longer.
// - TEXT and MTEXT as "TEXT" graphics (plain text, insertion point, height, rotation).
// - BLOCK definitions as the drawing's blocks (anonymous ones excepted); each INSERT as a group
//   holding the block's graphics where the insert puts them, with the properties "Block" and,
//   when they differ from the plain insert, "InsertX", "InsertY", "InsertZ", "InsertScaleX",
//   "InsertScaleY", "InsertScaleZ", "InsertRotation" (degrees).
// - The LAYER, LTYPE and STYLE tables as the drawing's tables; each entity's layer (8), colour
//   (62, 420), linetype (6), linetype scale (48), lineweight (370) and visibility (60) as its
//   graphic's style, and a text's style (7). A layer or linetype an entity names that the
//   tables lack is added. In R12, which has no group for them, true colours, lineweights,
//   linetype scales, visibility and a layer's plot flag are written as extended data (and
//   read back from files written so).
// - Paper space graphics have the property "Layout" (the layout's block name, "*Paper_Space"
//   for the active one).
// - The drawing property "TileMode" from the header. Strings of files before R2007 are read in
//   the code page $DWGCODEPAGE names (the ANSI ones, 932, 936, 949 and 950; Windows-1252 for
//   any other), "\U+XXXX" and "\M+nXXXX" escapes decoded.
// Everything else of the model (custom properties with their types, graphic types, regen
// methods, cosmetic flags, vertex flags) travels as extended data of the application
// "QUILLEX", so a drawing written and read back is the same drawing.

#include <functional>
#include <string>
#include <string_view>

#include "quillex/file/qxd.h"

namespace quillex::engine {
class Drawing;
}  // namespace quillex::engine

namespace quillex::file {

// The largest distance of a squeezed bulged polyline's chords from its curve, as a fraction
// of its size.
inline constexpr double kCurveTolerance = 1e-3;

// What a DXF read left out, in one sentence naming each kind and its count; empty when nothing.
struct DxfReport {
    std::string warning;
};

// Reads DXF bytes into `drawing`, which should be new. Throws FileError (with the line) for a
// file that is not ASCII DXF or is damaged.
DxfReport readDxf(std::string_view bytes, std::string_view name, engine::Drawing& drawing,
                  const ReadOptions& options = {});
// Reads a DXF file in bounded pieces. Throws FileError naming the file.
DxfReport readDxfFile(const std::string& path, engine::Drawing& drawing,
                      const ReadOptions& options = {});

// The version written: R2004 (AC1018) unless a reader needs R12 (AC1009).
enum class DxfVersion { R12, R2004 };
struct DxfWriteOptions {
    DxfVersion version = DxfVersion::R2004;
};

// The DXF text of a drawing. Throws FileError when the drawing holds what DXF cannot (a
// coordinate that is not a finite number).
std::string writeDxf(const engine::Drawing& drawing, const DxfWriteOptions& options = {});
// The same text handed over in pieces as it is written, never held whole.
void writeDxf(const engine::Drawing& drawing, const TextSink& sink,
              const DxfWriteOptions& options = {});
// Writes a drawing as DXF, atomically. Throws FileError naming the file.
void writeDxfFile(const engine::Drawing& drawing, const std::string& path,
                  const DxfWriteOptions& options = {});

}  // namespace quillex::file
