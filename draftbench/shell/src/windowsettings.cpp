/*
 * Reads, corrects and saves the main window's rectangle in twips. A stored rectangle is matched to
 * a screen by overlap, then shrunk and moved to fit that screen's available area. Before saving, a
 * coordinate can be checked against the pixel it rounds to, which stops rounding from creeping in
 * with each session.
 */
#include "windowsettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/format.h"
#include "platform/settings.h"

namespace draftbench {

namespace {

// Reading and saving share this application and section name; changing either one abandons the
// values already stored.
const QString kApp = QStringLiteral("Draftbench");
const QString kSection = QStringLiteral("Settings");

// Values are kept as single-precision numbers; one that is out of that range or not a number
// reads as nothing.
std::optional<float> storedNumber(const QString& key) {
    const QString text = platform::getSetting(kApp, kSection, key, QString());
    if (text.isEmpty()) return std::nullopt;
    const std::optional<double> value = platform::parseNumberText(text);
    if (!value) return std::nullopt;
    const auto single = static_cast<float>(*value);
    if (!std::isfinite(single)) return std::nullopt;
    return single;
}

// Zero and negative positions are accepted, since a screen left of or above the primary one has
// negative coordinates.
float position(const QString& key, float defaultValue) {
    return storedNumber(key).value_or(defaultValue);
}

float size(const QString& key, float defaultValue) {
    const std::optional<float> value = storedNumber(key);
    return value && *value > 0 ? *value : defaultValue;
}

// Narrowed to single precision to match what storedNumber() returns.
QString numberText(double value) {
    return platform::numberText(static_cast<float>(value));
}

// One axis: the extent no larger than the room, the start inside it.
void keepInside(double& start, double& extent, double roomStart, double roomExtent) {
    // The extent must be cut first: otherwise the upper bound could fall below the lower one,
    // which std::clamp does not allow. In a room from 0 to 15000, a start of 14000 with extent
    // 6500 moves to 8500.
    extent = std::min(extent, roomExtent);
    start = std::clamp(start, roomStart, roomStart + roomExtent - extent);
}

double overlap(const QRectF& a, const QRectF& b) {
    const QRectF both = a.intersected(b);
    return both.isValid() ? both.width() * both.height() : 0;
}

}  // namespace

platform::TwipsRect StoredWindowGeometry() {
    return {position("MainLeft", 1000), position("MainTop", 1000), size("MainWidth", 6500),
            size("MainHeight", 6500)};
}

platform::TwipsRect KeptOnScreen(const platform::TwipsRect& rect, const QRect& available) {
    // With no screen there is no area to fit into, so the rectangle is left as it is.
    if (available.isEmpty()) return rect;
    platform::TwipsRect kept = rect;
    const platform::TwipsRect area = platform::toTwips(available);
    keepInside(kept.left, kept.width, area.left, area.width);
    keepInside(kept.top, kept.height, area.top, area.height);
    return kept;
}

QRect AvailableScreenArea(const platform::TwipsRect& rect) {
    const QRectF wanted(platform::toPixels(rect));
    const QScreen* best = QGuiApplication::primaryScreen();
    double bestOverlap = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const double o = overlap(wanted, QRectF(screen->availableGeometry()));
        // A strict comparison keeps the earlier screen on a tie, and the primary one when nothing
        // overlaps.
        if (o > bestOverlap) {
            best = screen;
            bestOverlap = o;
        }
    }
    return best ? best->availableGeometry() : QRect();
}

// If 1000 twips rounds to pixel 67, which reads back as 1005, an actual value of 1005 returns
// 1000; a window moved to 1020 returns 1020.
double KeptTwipsX(double setTwips, double actualTwips) {
    return platform::pixelsToTwipsX(platform::twipsToPixelsX(setTwips)) == actualTwips
               ? setTwips
               : actualTwips;
}

double KeptTwipsY(double setTwips, double actualTwips) {
    return platform::pixelsToTwipsY(platform::twipsToPixelsY(setTwips)) == actualTwips
               ? setTwips
               : actualTwips;
}

// The key names must match those StoredWindowGeometry() reads.
void SaveWindowGeometry(const platform::TwipsRect& rect) {
    // One write (and one sync) for all four.
    platform::saveSettings(kApp, kSection,
                           {{"MainLeft", numberText(rect.left)},
                            {"MainTop", numberText(rect.top)},
                            {"MainWidth", numberText(rect.width)},
                            {"MainHeight", numberText(rect.height)}});
}

}  // namespace draftbench
