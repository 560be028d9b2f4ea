#pragma once

// One DXF entity as read: the fields the reader uses, gathered pair by pair.

#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "curves.h"
#include "tokens.h"

namespace quillex::file::dxf {

enum class Kind {
    Line,
    Point,
    LwPolyline,
    Polyline,
    Vertex,
    Circle,
    Arc,
    Ellipse,
    Spline,
    Solid,
    Face,
    Hatch,
    Wipeout,
    Image,
    ImageDef,  // in the objects: an IMAGE's file
    Viewport,
    LayoutObject,  // in the objects: a layout's name, tab and block
    Text,
    MText,
    Insert,
    Attrib,
    Attdef,
    Drawn,  // DIMENSION, ACAD_TABLE: drawn by the block it names

    Block,
    TableEntry,  // LAYER, LTYPE, STYLE in the tables
    Other
};

struct PolyVertex {
    Point3 p;
    double bulge = 0;
    int flags = 0;
    double startWidth = 0, endWidth = 0;
};

struct XItem {
    int code;
    std::string value;
};

struct Entity {
    Kind kind = Kind::Other;
    std::string type;  // the entity's name as the file spells it
    std::string layer;
    int color = 256;  // by layer
    int trueColor = -1;
    std::string linetype;   // 6; empty: by layer
    std::string textStyle;  // 7
    double linetypeScale = 1;
    int lineweight = -1;  // 370; by layer
    bool invisible = false;
    bool plot = true;  // 290 of a layer
    bool paper = false;
    bool followers = false;  // 66: VERTEX or ATTRIB entities follow
    bool hasP1 = false;
    Point3 p0, p1, extrusion{0, 0, 1};
    Point3 p2, p3;         // 12, 13: a SOLID's or 3DFACE's third and fourth corner
    double elevation = 0;  // 38 of a LWPOLYLINE
    // Codes 40..45, 50, 51, 70 and 71 mean something else in each kind: the tables in
    // entity.cpp say which member keeps which kind's code.
    // CIRCLE, ARC: angles in degrees (a CIRCLE may give them too)
    double radius = 0, startAngle = 0, endAngle = 0;
    // ELLIPSE: minor to major axis, and the parameters of its ends
    double ratio = 0, startParam = 0, endParam = 2 * std::numbers::pi;
    // TEXT, MTEXT, ATTRIB, STYLE; rotation in degrees, an INSERT's too
    double height = 0, rotation = 0;
    int attachment = 0;                   // MTEXT: 1..9, top left to bottom right
    double widthFactor = 1, oblique = 0;  // STYLE, TEXT, ATTRIB
    int halign = 0, valign = 0;           // TEXT, ATTRIB: 72, 73 (an ATTRIB's 74)
    // MTEXT: 41, 44, 73
    double referenceWidth = 0, lineSpacing = 1;
    int lineSpacingStyle = 1;
    // INSERT
    Point3 scale{1, 1, 1};
    int columns = 0, rows = 0;
    double columnSpacing = 0, rowSpacing = 0;
    // VERTEX; a POLYLINE's widths are for the vertices that give none
    double startWidth = 0, endWidth = 0, bulge = 0;
    double constantWidth = 0;  // LWPOLYLINE
    int degree = 3;            // SPLINE
    int flags = 0;             // 70 of every other kind

    std::string name;            // 2
    std::string handle;          // 5, kept of table entries the reader does not use
    std::string text;            // 1
    std::string text3;           // 3, continuation of a long text before its 1
    std::string text4;           // 4, a text style's big font
    std::vector<double> dashes;  // 49, a linetype's pattern
    std::vector<PolyVertex> vertices;
    std::vector<Point3> fit;
    std::vector<double> knots, weights;
    Point3 startTangent, endTangent;   // of a spline, 0 when not given
    std::vector<XItem> xdata;          // the QUILLEX application's
    std::vector<XItem> pairs;          // every group of the kinds read in order (fills.h)
    std::vector<Entity> followerList;  // VERTEX of a POLYLINE, ATTRIB of an INSERT

    // Empties it for a new entity of that name, keeping the room its lists have.
    void reset(std::string_view name);
    // Takes one group of the entity (the tokenizer's current pair).
    void take(const Tokenizer& t);

  private:
    bool inOurApplication_ = false;
    bool inOtherApplication_ = false;
    // After group 101 ("Embedded Object", R2018 MTEXT): a copy of values under the same
    // codes, not the entity's own.
    bool embedded_ = false;
};

Kind kindOf(std::string_view name);

}  // namespace quillex::file::dxf
