#include "entity.h"

#include <numbers>

#include "xdata.h"

namespace quillex::file::dxf {

Kind kindOf(std::string_view n) {
    static constexpr struct {
        std::string_view name;
        Kind kind;
    } kKinds[] = {
        {"LINE", Kind::Line},         {"POINT", Kind::Point},      {"LWPOLYLINE", Kind::LwPolyline},
        {"POLYLINE", Kind::Polyline}, {"VERTEX", Kind::Vertex},    {"CIRCLE", Kind::Circle},
        {"ARC", Kind::Arc},           {"ELLIPSE", Kind::Ellipse},  {"SPLINE", Kind::Spline},
        {"TEXT", Kind::Text},         {"MTEXT", Kind::MText},      {"INSERT", Kind::Insert},
        {"ATTRIB", Kind::Attrib},     {"BLOCK", Kind::Block},      {"LAYER", Kind::TableEntry},
        {"LTYPE", Kind::TableEntry},  {"STYLE", Kind::TableEntry}, {"SOLID", Kind::Solid},
        {"3DFACE", Kind::Face}};
    for (const auto& k : kKinds)
        if (k.name == n) return k.kind;
    return Kind::Other;
}

void Entity::reset(std::string_view n) {
    kind = kindOf(n);
    type.assign(n);
    layer.assign("0");
    color = 256;
    trueColor = -1;
    linetype.clear();
    textStyle.clear();
    linetypeScale = 1;
    lineweight = -1;
    invisible = false;
    plot = true;
    paper = followers = hasP1 = false;
    p0 = p1 = p2 = p3 = startTangent = endTangent = {};
    extrusion = {0, 0, 1};
    for (double& v : r) v = 0;
    if (kind == Kind::Insert) r[1] = r[2] = r[3] = 1;
    if (kind == Kind::Ellipse) r[2] = 2 * std::numbers::pi;
    if (kind == Kind::Text || kind == Kind::Attrib) r[1] = 1;
    a50 = a51 = elevation = 0;
    i70 = i71 = i72 = i73 = 0;
    if (kind == Kind::Spline) i71 = 3;
    name.clear();
    text.clear();
    text3.clear();
    text4.clear();
    dashes.clear();
    vertices.clear();
    fit.clear();
    knots.clear();
    weights.clear();
    xdata.clear();
    followerList.clear();
    inOurApplication_ = inOtherApplication_ = false;
}

void Entity::take(const Tokenizer& t) {
    const int code = t.code();
    if (code >= 1000) {
        if (code == 1001) {
            inOurApplication_ = t.value() == xdata::kApplication;
            inOtherApplication_ = !inOurApplication_;
        } else if (inOurApplication_) {
            xdata.push_back({code, std::string(t.value())});
        }
        return;
    }
    if (inOurApplication_ || inOtherApplication_) return;  // stray codes inside extended data
    // Of what the reader cannot use, only the name matters (table entries, unknown entities).
    if (kind == Kind::Other) {
        if (code == 2) name.assign(t.value());
        return;
    }
    // Polyline vertices and spline points repeat their codes: each 10 starts a new one.
    if (kind == Kind::LwPolyline) {
        switch (code) {
            case 10:
                vertices.push_back({{t.real(), 0, 0}});
                return;
            case 20:
                if (!vertices.empty()) vertices.back().p.y = t.real();
                return;
            case 42:
                if (!vertices.empty()) vertices.back().bulge = t.real();
                return;
            case 40:
                if (!vertices.empty()) vertices.back().startWidth = t.real();
                return;
            case 41:
                if (!vertices.empty()) vertices.back().endWidth = t.real();
                return;
            case 38:
                elevation = t.real();
                return;
            default:
                break;
        }
    } else if (kind == Kind::Spline) {
        switch (code) {
            case 10:
                vertices.push_back({{t.real(), 0, 0}});
                return;
            case 20:
                if (!vertices.empty()) vertices.back().p.y = t.real();
                return;
            case 30:
                if (!vertices.empty()) vertices.back().p.z = t.real();
                return;
            case 11:
                fit.push_back({t.real(), 0, 0});
                return;
            case 21:
                if (!fit.empty()) fit.back().y = t.real();
                return;
            case 31:
                if (!fit.empty()) fit.back().z = t.real();
                return;
            case 40:
                knots.push_back(t.real());
                return;
            case 41:
                weights.push_back(t.real());
                return;
            case 12:
                startTangent.x = t.real();
                return;
            case 22:
                startTangent.y = t.real();
                return;
            case 32:
                startTangent.z = t.real();
                return;
            case 13:
                endTangent.x = t.real();
                return;
            case 23:
                endTangent.y = t.real();
                return;
            case 33:
                endTangent.z = t.real();
                return;
            default:
                break;
        }
    }
    switch (code) {
        case 1:
            text.assign(t.value());
            break;
        case 2:
            name.assign(t.value());
            break;
        case 3:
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
            p0.x = t.real();
            break;
        case 20:
            p0.y = t.real();
            break;
        case 30:
            p0.z = t.real();
            break;
        case 11:
            p1.x = t.real();
            hasP1 = true;
            break;
        case 21:
            p1.y = t.real();
            break;
        case 31:
            p1.z = t.real();
            break;
        case 12:
            p2.x = t.real();
            break;
        case 22:
            p2.y = t.real();
            break;
        case 32:
            p2.z = t.real();
            break;
        case 13:
            p3.x = t.real();
            break;
        case 23:
            p3.y = t.real();
            break;
        case 33:
            p3.z = t.real();
            break;
        case 38:
            elevation = t.real();
            break;
        case 40:
        case 41:
        case 42:
        case 43:
        case 44:
        case 45:
            r[code - 40] = t.real();
            break;
        case 48:
            linetypeScale = t.real();
            break;
        case 49:
            if (kind == Kind::TableEntry) dashes.push_back(t.real());
            break;
        case 50:
            a50 = t.real();
            break;
        case 51:
            a51 = t.real();
            break;
        case 60:
            invisible = t.integer() == 1;
            break;
        case 62:
            color = t.integer();
            break;
        case 66:
            followers = t.integer() != 0;
            break;
        case 67:
            paper = t.integer() == 1;
            break;
        case 70:
            i70 = t.integer();
            break;
        case 71:
            i71 = t.integer();
            break;
        case 72:
            i72 = t.integer();
            break;
        case 73:
            i73 = t.integer();
            break;
        case 210:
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
            trueColor = t.integer() & 0xFFFFFF;
            break;
        default:
            break;  // handles, owners, subclass markers, styles, widths, thickness...
    }
}

}  // namespace quillex::file::dxf
