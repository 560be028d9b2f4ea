/*
 * Copies a graphic's vertices and curve values out of the object model into plain vectors. Members
 * are fetched by name at run time, so a misspelt name is not caught by the compiler, and the
 * results do not follow later changes to the graphic.
 */
#include "graphicvalues.h"

namespace quillex::app {

namespace {
std::vector<double> numbers(const automation::Ref& graphic, const char* member) {
    std::vector<double> out;
    // Held: the range would otherwise be a temporary's, gone before the loop reads it.
    const automation::Variant values = graphic.get(member);
    for (const automation::Variant& v : values.array().elements()) out.push_back(v.toR8());
    return out;
}
}  // namespace

std::vector<engine::Point3> verticesOf(const automation::Ref& graphic) {
    const automation::Ref vertices(graphic.get("Vertices"));
    std::vector<engine::Point3> out;
    // Items count from 0, and Count is asked for again on each round.
    for (std::int32_t i = 0; i < vertices.get("Count").toI4(); ++i) {
        const automation::Ref v(vertices.call("Item", i));
        out.push_back({v.get("X").toR8(), v.get("Y").toR8(), v.get("Z").toR8()});
    }
    return out;
}

std::vector<double> curveParameters(const automation::Ref& graphic) {
    return numbers(graphic, "CurveParameters");
}

std::vector<double> curveBulges(const automation::Ref& graphic) {
    return numbers(graphic, "CurveBulges");
}

}  // namespace quillex::app
