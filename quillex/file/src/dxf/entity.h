#pragma once

// One DXF entity as read: the fields the reader uses, gathered pair by pair.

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
    Text,
    MText,
    Insert,
    Attrib,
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
    Point3 p2, p3;     // 12, 13: a SOLID's or 3DFACE's third and fourth corner
    double r[6] = {};  // 40..45
    double a50 = 0, a51 = 0, elevation = 0;
    int i70 = 0, i71 = 0, i72 = 0, i73 = 0;
    std::string name;            // 2
    std::string text;            // 1
    std::string text3;           // 3, continuation of a long text before its 1
    std::string text4;           // 4, a text style's big font
    std::vector<double> dashes;  // 49, a linetype's pattern
    std::vector<PolyVertex> vertices;
    std::vector<Point3> fit;
    std::vector<double> knots, weights;
    Point3 startTangent, endTangent;   // of a spline, 0 when not given
    std::vector<XItem> xdata;          // the QUILLEX application's
    std::vector<Entity> followerList;  // VERTEX of a POLYLINE, ATTRIB of an INSERT

    // Empties it for a new entity of that name, keeping the room its lists have.
    void reset(std::string_view name);
    // Takes one group of the entity (the tokenizer's current pair).
    void take(const Tokenizer& t);

  private:
    bool inOurApplication_ = false;
    bool inOtherApplication_ = false;
};

Kind kindOf(std::string_view name);

}  // namespace quillex::file::dxf
