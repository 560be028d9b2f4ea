/*
 * Collects the group code and value pairs of one DXF entity, table entry or object into the
 * members of a reusable Entity. reset() must come first: it picks the kind from the name and puts
 * the defaults in place, and take() is then given the pairs one by one in file order. take() sifts
 * out extended data and embedded objects, then tries the codes whose meaning depends on the kind,
 * and leaves the rest to a common switch. Order matters throughout, since repeated codes build
 * lists and some codes apply to the vertex begun last.
 */
#include "entity.h"

#include "xdata.h"

namespace quillex::file::dxf {

namespace {

// Which member keeps a kind's 40..45, 50, 51 (reals) and 70, 71 (counts); a 70 not listed
// here is the flags. Codes a kind does not list are not used.
template <class T>
struct Routed {
    Kind kind;
    int code;
    // A pointer to member, so that one table lookup can choose the field of whichever Entity is
    // being filled.
    T Entity::*field;
};

// Some codes are missing here because take() deals with them earlier: 40 to 42 of an LWPOLYLINE,
// 40 and 41 of a SPLINE, and 41 to 43 of an INSERT.
constexpr Routed<double> kReals[] = {{Kind::Circle, 40, &Entity::radius},
                                     {Kind::Circle, 50, &Entity::startAngle},
                                     {Kind::Circle, 51, &Entity::endAngle},
                                     {Kind::Arc, 40, &Entity::radius},
                                     {Kind::Arc, 50, &Entity::startAngle},
                                     {Kind::Arc, 51, &Entity::endAngle},
                                     {Kind::Ellipse, 40, &Entity::ratio},
                                     {Kind::Ellipse, 41, &Entity::startParam},
                                     {Kind::Ellipse, 42, &Entity::endParam},
                                     {Kind::Text, 40, &Entity::height},
                                     {Kind::Text, 50, &Entity::rotation},
                                     {Kind::Attrib, 40, &Entity::height},
                                     {Kind::Attrib, 50, &Entity::rotation},
                                     {Kind::MText, 40, &Entity::height},
                                     {Kind::MText, 50, &Entity::rotation},
                                     {Kind::TableEntry, 40, &Entity::height},
                                     {Kind::TableEntry, 41, &Entity::widthFactor},
                                     {Kind::TableEntry, 50, &Entity::oblique},
                                     {Kind::Insert, 50, &Entity::rotation},
                                     {Kind::Insert, 44, &Entity::columnSpacing},
                                     {Kind::Insert, 45, &Entity::rowSpacing},
                                     {Kind::Polyline, 40, &Entity::startWidth},
                                     {Kind::Polyline, 41, &Entity::endWidth},
                                     {Kind::Vertex, 40, &Entity::startWidth},
                                     {Kind::Vertex, 41, &Entity::endWidth},
                                     {Kind::Vertex, 42, &Entity::bulge},
                                     {Kind::LwPolyline, 43, &Entity::constantWidth},
                                     {Kind::Text, 41, &Entity::widthFactor},
                                     {Kind::Text, 51, &Entity::oblique},
                                     {Kind::Attrib, 41, &Entity::widthFactor},
                                     {Kind::Attrib, 51, &Entity::oblique},
                                     {Kind::Attdef, 40, &Entity::height},
                                     {Kind::Attdef, 50, &Entity::rotation},
                                     {Kind::Attdef, 41, &Entity::widthFactor},
                                     {Kind::Attdef, 51, &Entity::oblique},
                                     {Kind::MText, 41, &Entity::referenceWidth},
                                     {Kind::MText, 44, &Entity::lineSpacing}};

// An INSERT's 70 is its column count, so its flags stay 0, while a SPLINE's 70 is not listed and
// becomes its flags. An ATTRIB has only its 72 here; its vertical alignment comes from 74 in
// take().
constexpr Routed<int> kCounts[] = {{Kind::Insert, 70, &Entity::columns},
                                   {Kind::Insert, 71, &Entity::rows},
                                   {Kind::Spline, 71, &Entity::degree},
                                   {Kind::MText, 71, &Entity::attachment},
                                   {Kind::MText, 73, &Entity::lineSpacingStyle},
                                   {Kind::Text, 72, &Entity::halign},
                                   {Kind::Text, 73, &Entity::valign},
                                   {Kind::Attrib, 72, &Entity::halign}};

template <class T, std::size_t N>
T Entity::*routed(const Routed<T> (&table)[N], Kind kind, int code) {
    // Kind and code must both match; a null result tells take() that this kind has no member for
    // the code.
    for (const Routed<T>& r : table)
        if (r.kind == kind && r.code == code) return r.field;
    return nullptr;
}

double& coordinate(Point3& p, int axis) {
    // Returns a reference, so callers assign through it; an axis other than 0 or 1 means z.
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// A list of points that repeat their codes (a polyline's vertices, a spline's control and
// fit points): the x code starts a new point, the y and z codes fill in the last one.
template <class Item, class PointOf>
void takeRepeated(std::vector<Item>& items, int axis, const Tokenizer& t, PointOf pointOf) {
    // A y or z that arrives before the first x has no point to go to and is passed over. A point
    // whose y or z never comes keeps the value it was created with.
    if (axis == 0)
        pointOf(items.emplace_back()).x = t.real();
    else if (!items.empty())
        coordinate(pointOf(items.back()), axis) = t.real();
}

// This accessor and the next let takeRepeated fill both polyline vertices, which carry more than a
// position, and bare points.
Point3& vertexPoint(PolyVertex& v) {
    return v.p;
}
Point3& itself(Point3& p) {
    return p;
}

}  // namespace

// The match is exact, including case. Several names share a kind (LAYER, LTYPE and STYLE, for
// example), so code that must tell them apart needs Entity::type, where reset() keeps the name.
Kind kindOf(std::string_view n) {
    static constexpr struct {
        std::string_view name;
        Kind kind;
    } kKinds[] = {{"LINE", Kind::Line},
                  {"POINT", Kind::Point},
                  {"LWPOLYLINE", Kind::LwPolyline},
                  {"POLYLINE", Kind::Polyline},
                  {"VERTEX", Kind::Vertex},
                  {"CIRCLE", Kind::Circle},
                  {"ARC", Kind::Arc},
                  {"ELLIPSE", Kind::Ellipse},
                  {"SPLINE", Kind::Spline},
                  {"TEXT", Kind::Text},
                  {"MTEXT", Kind::MText},
                  {"INSERT", Kind::Insert},
                  {"ATTRIB", Kind::Attrib},
                  {"BLOCK", Kind::Block},
                  {"LAYER", Kind::TableEntry},
                  {"LTYPE", Kind::TableEntry},
                  {"STYLE", Kind::TableEntry},
                  {"SOLID", Kind::Solid},
                  {"TRACE", Kind::Solid},
                  {"3DFACE", Kind::Face},
                  {"HATCH", Kind::Hatch},
                  {"WIPEOUT", Kind::Wipeout},
                  {"IMAGE", Kind::Image},
                  {"IMAGEDEF", Kind::ImageDef},
                  {"ATTDEF", Kind::Attdef},
                  {"DIMENSION", Kind::Drawn},
                  {"ACAD_TABLE", Kind::Drawn},
                  {"VIEWPORT", Kind::Viewport},
                  {"LAYOUT", Kind::LayoutObject}};
    for (const auto& k : kKinds)
        if (k.name == n) return k.kind;
    return Kind::Other;
}

// The same Entity serves one record after another, so a member left out here would carry its value
// into the next record. What is set here is also what holds when the file leaves a group out.
void Entity::reset(std::string_view n) {
    kind = kindOf(n);
    type.assign(n);
    layer.assign("0");
    color = 256;
    // A value no group 420 can produce, because take() masks those to 24 bits; it therefore marks
    // the absence of a true colour.
    trueColor = -1;
    linetype.clear();
    textStyle.clear();
    linetypeScale = 1;
    lineweight = -1;
    invisible = false;
    plot = true;
    paper = followers = hasP1 = false;
    p0 = p1 = p2 = p3 = startTangent = endTangent = {};
    // Xform::ocs turns this direction into the identity, so an entity without 210 to 230 keeps its
    // coordinates.
    extrusion = {0, 0, 1};
    elevation = radius = startAngle = endAngle = ratio = startParam = height = rotation = 0;
    // With startParam 0, an ellipse that gives no parameters is a whole one.
    endParam = 2 * std::numbers::pi;
    widthFactor = 1;
    oblique = columnSpacing = rowSpacing = startWidth = endWidth = bulge = constantWidth = 0;
    scale = {1, 1, 1};
    // An INSERT without 70 and 71 thus has 0 columns and 0 rows here, not 1.
    columns = rows = attachment = flags = halign = valign = 0;
    referenceWidth = 0;
    lineSpacing = 1;
    lineSpacingStyle = 1;
    degree = 3;
    name.clear();
    handle.clear();
    text.clear();
    text3.clear();
    text4.clear();
    dashes.clear();
    vertices.clear();
    fit.clear();
    knots.clear();
    weights.clear();
    xdata.clear();
    pairs.clear();
    followerList.clear();
    // embedded_ is cleared nowhere else, so once a 101 is met the ordinary groups are skipped up
    // to the next reset().
    inOurApplication_ = inOtherApplication_ = embedded_ = false;
}

void Entity::take(const Tokenizer& t) {
    const int code = t.code();
    if (code >= 1000) {
        if (code == 1001) {
            // Each 1001 names the application that the following extended data belongs to, so the
            // two flags swap as the names change. Data before the first 1001 finds both false and
            // is dropped.
            inOurApplication_ = t.value() == xdata::kApplication;
            inOtherApplication_ = !inOurApplication_;
        } else if (inOurApplication_) {
            xdata.push_back({code, std::string(t.value())});
        }
        return;
    }
    // The extended data test stands above this one, so a 1001 is still noticed after an embedded
    // object has begun.
    if (inOurApplication_ || inOtherApplication_ || embedded_) return;  // not the entity's own
    if (code == 101) {
        // An embedded object uses the same codes as its host; its 10 or 40, for instance, would
        // otherwise overwrite the entity's own.
        embedded_ = true;
        return;
    }
    if (kind == Kind::Hatch || kind == Kind::Wipeout || kind == Kind::Image ||
        kind == Kind::ImageDef || kind == Kind::Viewport || kind == Kind::LayoutObject)
        pairs.push_back({code, std::string(t.value())});
    // Of what the reader cannot use, only the name matters (table entries, unknown entities).
    if (kind == Kind::Other) {
        // Extended data has already been kept above. Returning from here leaves the numbers
        // unconverted, so a malformed one in an unknown entity raises no error.
        if (code == 2) name.assign(t.value());
        if (code == 5) handle.assign(t.value());
        return;
    }
    if (kind == Kind::LwPolyline) {
        switch (code) {
            case 10:
            case 20:
                // code / 10 - 1 turns 10 into axis 0 and 20 into axis 1. A 30 is not taken here
                // and ends up in p0.
                return takeRepeated(vertices, code / 10 - 1, t, vertexPoint);
            case 40:
            case 41:
            case 42: {
                static constexpr double PolyVertex::*kOfVertex[] = {
                    &PolyVertex::startWidth, &PolyVertex::endWidth, &PolyVertex::bulge};
                // Widths and bulge belong to the vertex whose 10 came last: 42 gives index 2, the
                // bulge. Before the first vertex they are ignored.
                if (!vertices.empty()) vertices.back().*kOfVertex[code - 40] = t.real();
                return;
            }
            default:
                break;
        }
    } else if (kind == Kind::Spline) {
        switch (code) {
            case 10:
            case 20:
            case 30:
                return takeRepeated(vertices, code / 10 - 1, t, vertexPoint);
            case 11:
            case 21:
            case 31:
                // Integer division drops the last digit, so 11, 21 and 31 give axes 0, 1 and 2
                // just as 10, 20 and 30 do.
                return takeRepeated(fit, code / 10 - 1, t, itself);
            case 40:
                // Knots and weights are gathered in file order; the lengths of the lists come from
                // the groups met, not from any count the file declares.
                knots.push_back(t.real());
                return;
            case 41:
                weights.push_back(t.real());
                return;
            case 12:
            case 22:
            case 32:
                coordinate(startTangent, code / 10 - 1) = t.real();
                return;
            case 13:
            case 23:
            case 33:
                coordinate(endTangent, code / 10 - 1) = t.real();
                return;
            default:
                break;
        }
    }
    if (kind == Kind::Insert && code >= 41 && code <= 43) {
        // 41, 42 and 43 are the x, y and z factors. This has to come before the range test below,
        // which would read them and find no member in kReals.
        coordinate(scale, code - 41) = t.real();
        return;
    }
    // Read even where unused, so that a malformed number is a fault for every kind alike.
    if ((code >= 40 && code <= 45) || code == 50 || code == 51) {
        const double value = t.real();
        // A null pointer means the kind does not use the code, and the value read is dropped.
        if (double Entity::*field = routed(kReals, kind, code)) this->*field = value;
        return;
    }
    if (code >= 70 && code <= 73) {
        const int value = t.integer();
        if (int Entity::*field = routed(kCounts, kind, code))
            this->*field = value;
        else if (code == 70)
            flags = value;
        return;
    }
    switch (code) {
        case 1:
            text.assign(t.value());
            break;
        case 2:
            name.assign(t.value());
            break;
        case 3:
            // Long text comes as several 3 groups, so these are joined, whereas a repeated 1
            // replaces the text before it.
            text3.append(t.value());
            break;
        case 4:
            text4.assign(t.value());
            break;
        case 6:
            linetype.assign(t.value());
            break;
        case 7:
            textStyle.assign(t.value());
            break;
        case 8:
            layer.assign(t.value());
            break;
        case 10:
        case 20:
        case 30:
            coordinate(p0, code / 10 - 1) = t.real();
            break;
        case 11:
            // Only the x code sets the mark; a 21 or 31 alone fills p1 but leaves hasP1 false.
            hasP1 = true;
            [[fallthrough]];
        case 21:
        case 31:
            coordinate(p1, code / 10 - 1) = t.real();
            break;
        case 12:
        case 22:
        case 32:
            coordinate(p2, code / 10 - 1) = t.real();
            break;
        case 13:
        case 23:
        case 33:
            coordinate(p3, code / 10 - 1) = t.real();
            break;
        case 38:
            elevation = t.real();
            break;
        case 48:
            linetypeScale = t.real();
            break;
        case 49:
            // For other kinds a 49 is not even converted.
            if (kind == Kind::TableEntry) dashes.push_back(t.real());
            break;
        case 60:
            // Exactly 1 hides the entity, and 67 below follows the same rule, while 66 and 290
            // count any value but 0 as set.
            invisible = t.integer() == 1;
            break;
        case 62:
            // Kept with its sign, so a negative number reaches the user of the entity as it
            // stands.
            color = t.integer();
            break;
        case 66:
            followers = t.integer() != 0;
            break;
        case 74:
            if (kind == Kind::Attrib) valign = t.integer();
            break;
        case 67:
            paper = t.integer() == 1;
            break;
        case 210:
            // Each component replaces its part of the default on its own, so a missing 230 leaves
            // z at 1. The length is left as read, since Xform::ocs normalises it.
            extrusion.x = t.real();
            break;
        case 220:
            extrusion.y = t.real();
            break;
        case 230:
            extrusion.z = t.real();
            break;
        case 290:
            plot = t.integer() != 0;
            break;
        case 370:
            lineweight = t.integer();
            break;
        case 420:
            // Dropping the upper byte keeps the result from 0 to 0xFFFFFF: 0x01FF0000 becomes
            // 0xFF0000, and -1 stays free to mean no true colour.
            trueColor = t.integer() & 0xFFFFFF;
            break;
        default:
            break;  // handles, owners, subclass markers, styles, widths, thickness...
    }
}

}  // namespace quillex::file::dxf
