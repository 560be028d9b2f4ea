/*
 * Turns typed text into command names, numbers and points. Command words are looked up in one
 * fixed table, which also feeds completion. typedPoint strips a leading @ to choose its base, then
 * tries the polar form, the coordinate form and last a bare distance, reading every number through
 * typedNumber and every angle through unitAt. Nothing is remembered between calls: the caller
 * passes in the last point and the pointer's point.
 */
#include "typedinput.h"

#include <QCoreApplication>
#include <QLocale>
#include <cmath>
#include <numbers>

namespace quillex::app {

// Built on the first call and shared by every later one. The hints are only marked for translation
// here and stay in English until the place that shows them translates them. Aliases must stay
// distinct from each other and from the names, because commandNamed stops at the first match.
const std::vector<CommandName>& commandNames() {
    static const std::vector<CommandName> names = {
        {"LINE", "L",
         QT_TRANSLATE_NOOP("quillex::app",
                           "Draw lines, each from the end of the last [Close/Undo]")},
        {"PLINE", "PL",
         QT_TRANSLATE_NOOP(
             "quillex::app",
             "Draw one polyline through the points given, with arcs [Arc/Close/Undo]")},
        {"RECTANG", "REC",
         QT_TRANSLATE_NOOP("quillex::app", "Draw a rectangle between two corners")},
        {"CIRCLE", "C", QT_TRANSLATE_NOOP("quillex::app", "Draw a circle [2P/3P/TTR]")},
        {"ARC", "A", QT_TRANSLATE_NOOP("quillex::app", "Draw an arc through three points")},
        {"TEXT", "T",
         QT_TRANSLATE_NOOP(
             "quillex::app",
             "Place single-line texts: start point, height, rotation, then the text")},
        {"MTEXT", "MT",
         QT_TRANSLATE_NOOP("quillex::app", "Place lines of text in a box, typed in an editor")},
        {"MOVE", "M", QT_TRANSLATE_NOOP("quillex::app", "Move the selection from a base point")},
        {"COPY", "CO",
         QT_TRANSLATE_NOOP("quillex::app",
                           "Copy the selection from a base point, as often as wanted")},
        {"ROTATE", "RO",
         QT_TRANSLATE_NOOP("quillex::app", "Rotate the selection about a base point [Reference]")},
        {"SCALE", "SC",
         QT_TRANSLATE_NOOP("quillex::app", "Scale the selection about a base point [Reference]")},
        {"MIRROR", "MI",
         QT_TRANSLATE_NOOP("quillex::app", "Mirror the selection about a line, keeping it or not")},
        {"OFFSET", "O",
         QT_TRANSLATE_NOOP("quillex::app",
                           "Copy a line, polyline, circle or arc parallel, at a distance")},
        {"TRIM", "TR",
         QT_TRANSLATE_NOOP("quillex::app",
                           "Cut a line or polyline back to where other graphics cross it")},
        {"EXTEND", "EX",
         QT_TRANSLATE_NOOP("quillex::app",
                           "Draw a line or an open polyline on to the first graphic it meets")},
        {"EXPLODE", "X",
         QT_TRANSLATE_NOOP("quillex::app", "Break the selected polylines into lines and arcs")},
        {"ERASE", "E",
         QT_TRANSLATE_NOOP("quillex::app", "Remove the selected graphics, or those selected next")},
        {"LAYER", "LA",
         QT_TRANSLATE_NOOP("quillex::app",
                           "Make a layer current or change one "
                           "[New/ON/OFF/Freeze/Thaw/LOck/Unlock]")},
        {"ZOOM", "Z", QT_TRANSLATE_NOOP("quillex::app", "Zoom [Window/Extents/In/Out]")},
    };
    return names;
}

std::optional<QString> commandNamed(const QString& word) {
    const QString w = word.trimmed().toUpper();
    // The whole word must match: "c" gives CIRCLE and "co" gives COPY through their aliases, while
    // "cir" gives nothing. The answer is the full name in either case, so callers need not know
    // the aliases.
    for (const CommandName& c : commandNames())
        if (w == QLatin1String(c.name) || w == QLatin1String(c.alias))
            return QString::fromLatin1(c.name);
    return std::nullopt;
}

// Looks at full names only, not aliases: "c" gives CIRCLE and then COPY, in table order. An empty
// prefix matches every name.
QStringList commandsStartingWith(const QString& prefix) {
    QStringList out;
    const QString p = prefix.trimmed().toUpper();
    for (const CommandName& c : commandNames())
        if (QLatin1String(c.name).startsWith(p)) out << QString::fromLatin1(c.name);
    return out;
}

std::optional<double> typedNumber(const QString& text) {
    bool ok = false;
    // Typed numbers use the point for decimals whatever the user's language: the comma
    // separates coordinates.
    const double d = QLocale::c().toDouble(text.trimmed(), &ok);
    // The parser also accepts words such as "inf" and "nan"; refusing them here keeps non-finite
    // values out of the points built from typed numbers.
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

void unitAt(double degrees, double& x, double& y) {
    // fmod keeps the sign of its argument, so a negative angle needs a turn added: -90 becomes 270
    // and gives exactly (0, -1).
    double d = std::fmod(degrees, 360);
    if (d < 0) d += 360;
    if (d == 0 || d == 90 || d == 180 || d == 270) {
        x = d == 0 ? 1 : d == 180 ? -1 : 0;
        y = d == 90 ? 1 : d == 270 ? -1 : 0;
        return;
    }
    const double r = d * std::numbers::pi / 180;
    x = std::cos(r);
    y = std::sin(r);
}

std::optional<engine::Point3> typedPoint(const QString& text,
                                         const std::optional<engine::Point3>& last,
                                         const std::optional<engine::Point3>& towards) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const bool relative = t.startsWith(u'@');
    if (relative) t = t.mid(1).trimmed();
    // Without a last point a relative entry has no base, so it is refused before any number is
    // read.
    if (relative && !last) return std::nullopt;
    const engine::Point3 base = relative ? *last : engine::Point3{};
    if (relative && t.isEmpty()) return base;  // "@": the last point itself
    // With the last point at (10, 5), "@10<90" gives (10, 15), while "10<90" counts from the
    // origin and gives (0, 10). The distance may be negative and then runs the opposite way. The z
    // of the base is kept.
    if (const qsizetype angle = t.indexOf(u'<'); angle >= 0) {
        const auto d = typedNumber(t.left(angle));
        const auto a = typedNumber(t.mid(angle + 1));
        if (!d || !a) return std::nullopt;
        double ux = 0, uy = 0;
        unitAt(*a, ux, uy);
        return engine::Point3{base.x + *d * ux, base.y + *d * uy, base.z};
    }
    const QStringList parts = t.split(u',');
    if (parts.size() == 2 || parts.size() == 3) {
        double v[3] = {0, 0, 0};
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const auto n = typedNumber(parts[i]);
            // An empty part is no number, so "1,,2" is refused rather than read with a zero.
            if (!n) return std::nullopt;
            v[i] = *n;
        }
        const double z = parts.size() == 3 ? v[2] : 0;
        return engine::Point3{base.x + v[0], base.y + v[1], base.z + z};
    }
    // An @ needs an angle or coordinates after it; "@5" alone is no point.
    if (relative) return std::nullopt;
    // A bare distance, along the rubber band.
    const auto d = typedNumber(t);
    if (!d || !last || !towards) return std::nullopt;
    const engine::Point3 dir = *towards - *last;
    const double len = engine::length(dir);
    if (!(len > 0)) return std::nullopt;
    // From (0, 0) towards (3, 4) the length is 5, so "10" scales the vector by 2 and gives (6, 8).
    // A negative distance goes away from the pointer.
    return *last + dir * (*d / len);
}

}  // namespace quillex::app
