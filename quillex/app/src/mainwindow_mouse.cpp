// The drawing area: the tools a click drives (select, line, placing a regen graphic, zoom
// window), the rubber band, middle-button panning and the wheel.

#include <QKeyEvent>
#include <QMenu>
#include <QStatusBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

#include "automation/error.h"
#include "enginestate.h"
#include "mainwindow.h"
#include "quillex/objects/host.h"
#include "windowpick.h"

namespace quillex::app {

namespace {
using automation::CallKind;
using automation::Ref;
using automation::Variant;
}  // namespace

// --- tools ----------------------------------------------------------------------------------

void MainWindow::startTool(Tool tool, const QString& prompt) {
    // The old tool is ended first, so its undo record is closed before the new one begins. endTool
    // also clears the prompt and sets the default pointer, so both are set after it. Callers
    // follow the same rule: what a tool needs, such as placing_ or modify_, is stored after
    // startTool.
    endTool();
    tool_ = tool;
    prompt_->setText(prompt);
    picBox->setMousePointer(platform::MousePointer::Crosshair);
    picBox->setFocus();
}

// Takes the band off the screen, closes the open undo record, clears the points, options and
// prompt, and leaves Select as the tool. startTool relies on it for a fresh start.
void MainWindow::endTool() {
    eraseBand();
    // What the tool drew is one undo step, done once the tool is.
    if (record_) {
        // record_ is emptied before the call, so a Close that fails leaves no stale record to be
        // closed again, and the catch lets the clearing below go on.
        Ref record = std::move(record_);
        record_ = Ref();
        try {
            record.call("Close");
        } catch (const automation::Error&) {
            // Its drawing was closed meanwhile.
        }
    }
    points_.clear();
    added_.clear();
    polyline_ = Ref();
    polylineArc_ = false;
    tangents_.clear();
    hotGrip_.reset();
    bulges_.clear();
    pendingCommand_.clear();
    pointer_.reset();
    modify_.clear();
    offsetBy_.reset();
    offsetPicked_ = Ref();
    reference_.reset();
    askingReference_ = false;
    tool_ = Tool::Select;
    firstPoint_.reset();
    firstPixel_.reset();
    pressedAt_.reset();
    placing_.clear();
    prompt_->clear();
    QToolTip::hideText();
    tracking_->clear();
    picBox->setMousePointer(platform::MousePointer::Default);
}

// Text on the command line goes in either case. A running tool or an open selection window takes
// Esc for itself; a further Esc, with neither, reaches the selection, if a drawing is open.
void MainWindow::cancelTool() {
    command_->clear();
    // With no tool running and no selection window open, Esc drops the selection.
    if (tool_ == Tool::Select && !firstPixel_) {
        if (drawing_) guarded([&] { clearSelection(); });
        return;
    }
    statusBar()->showMessage(tr("Cancelled"), 2000);
    endTool();
}

void MainWindow::mnuInsertRegen_Click(const QString& regenMethod) {
    startTool(
        Tool::Place,
        tr("Click where the %1 goes").arg(regenDescriptions_.value(regenMethod, regenMethod)));
    placing_ = regenMethod;
}

// --- the mouse ------------------------------------------------------------------------------

void MainWindow::showDrawingMenu(platform::PixelPoint at) {
    auto* menu = new QMenu(picBox);
    menu->setObjectName(QStringLiteral("drawingMenu"));
    // popup returns at once and the menu outlives this function, so it has to delete itself on
    // closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The returned lambda holds the command name by value, as the menu item runs after this
    // function is over.
    const auto run = [this](const QString& name) {
        return [this, name] { guarded([&] { runCommand(name); }); };
    };
    if (!lastCommand_.isEmpty())
        menu->addAction(tr("&Repeat %1").arg(lastCommand_), this, run(lastCommand_));
    const std::size_t selected = drawing_ ? drawingState(app_, drawingId_)->selected : 0;
    menu->addAction(tr("Era&se"), this, run(QStringLiteral("ERASE")))->setEnabled(selected > 0);
    menu->addSeparator();
    menu->addAction(tr("Zoom &Extents"), this, &MainWindow::mnuViewExtents_Click);
    menu->addSeparator();
    menu->addAction(tr("&Properties..."), this, &MainWindow::mnuEditProperties_Click)
        ->setEnabled(selected > 0);
    menu->popup(picBox->mapToGlobal(QPoint(qRound(at.x), qRound(at.y))));
}

void MainWindow::picBox_MouseDown(int button, int shift, platform::PixelPoint at) {
    if (!view_) return;
    const float x = at.x;
    const float y = at.y;
    if (button == platform::kMiddleButton) {
        panFrom_ = WindowPoint{x, y};
        return;
    }
    // A right-click ends the tool in use, as Enter does; with none, it offers a menu.
    if (button == platform::kRightButton) {
        if (tool_ != Tool::Select)
            guarded([&] { finishTool(); });
        else if (!firstPixel_ && drawing_)
            showDrawingMenu(at);
        return;
    }
    if (button != platform::kLeftButton) return;
    guarded([&] {
        switch (tool_) {
            case Tool::Select:
            case Tool::SelectFor:
                // A window already begun takes this click as its opposite corner, even when a grip
                // or a graphic lies under it.
                if (firstPixel_) {
                    selectInWindow(x, y, (shift & platform::kShiftMask) != 0);
                    return;
                }
                // Grips are tried before graphics, as selectAt could otherwise pick a graphic
                // under the same point. Shift skips them because it means taking out of the
                // selection, and SelectFor because another command is waiting for its graphics.
                if (tool_ == Tool::Select && (shift & platform::kShiftMask) == 0) {
                    if (auto grip = gripAt(x, y)) {
                        startGrip(std::move(*grip), x, y);
                        return;
                    }
                }
                selectAt(x, y, (shift & platform::kShiftMask) != 0);
                return;
            case Tool::Place:
            case Tool::Line:
            case Tool::Polyline:
            case Tool::Rectangle:
            case Tool::Circle:
                if (circleBy_ == CircleBy::Tangents) {
                    if (tangents_.size() < 2) pickTangent(x, y);
                    return;
                }
                givePoint(*worldPoint(x, y, true));
                return;
            case Tool::Arc:
            case Tool::Text:
            case Tool::MText:
            case Tool::Grip:
            case Tool::Modify:
                givePoint(*worldPoint(x, y, true));
                return;
            case Tool::ZoomWindow:
                // Leaves the switch for the two-click code below it, which the other cases here
                // avoid by returning: the first click stores a corner, the second zooms.
                break;
            case Tool::Zoom:
            case Tool::Layer:
                return;
            case Tool::Offset:
                if (!offsetBy_) return;
                // The distance must be known before clicks count; then one click picks the graphic
                // and the next gives the side. A click that hits nothing leaves offsetPicked_
                // empty, so the next one picks again.
                if (offsetPicked_) {
                    offsetToward(*worldPoint(x, y, true));
                } else if ((offsetPicked_ = graphicAt(x, y))) {
                    prompt_->setText(tr("Specify a point on the side to offset:"));
                }
                return;
            case Tool::Trim:
                trimAt(x, y);
                return;
            case Tool::Extend:
                extendAt(x, y);
                return;
        }
        if (!firstPixel_) {
            firstPixel_ = WindowPoint{x, y};
            prompt_->setText(tr("Click the opposite corner"));
            return;
        }
        zoomToWindow(x, y);
    });
}

void MainWindow::picBox_MouseMove(int buttons, int, platform::PixelPoint pointer) {
    if (!view_) return;
    const float x = pointer.x;
    const float y = pointer.y;
    try {
        if (panFrom_ && (buttons & platform::kMiddleButton)) {
            // The point under the pointer stays under it.
            const ViewXY from = toView(panFrom_->x, panFrom_->y);
            // Both points are converted under the old view, before showRect changes the mapping,
            // and the rectangle moves by from minus to: a pointer 3 view units further right moves
            // it 3 units left.
            const ViewXY to = toView(x, y);
            panFrom_ = WindowPoint{x, y};
            showRect(moved(viewRect(), from.x - to.x, from.y - to.y));
        }
        // Converted after the pan, so the coordinates shown belong to the view as moved.
        const ViewXY at = toView(x, y);
        coordinates_->setText(QStringLiteral("%1, %2").arg(at.x, 0, 'g', 6).arg(at.y, 0, 'g', 6));
        if (isDrawingTool() || tool_ == Tool::Place || tool_ == Tool::Modify) {
            trackPointer(x, y);
            return;
        }
        if (!firstPixel_) return;
        if (tool_ == Tool::Select || tool_ == Tool::SelectFor) {
            setBand(windowOutline(*firstPixel_, {x, y}));
        } else if (tool_ == Tool::ZoomWindow) {
            const WindowPoint a = *firstPixel_;
            setBand({{a, {x, a.y}}, {{x, a.y}, {x, y}}, {{x, y}, {a.x, y}}, {{a.x, y}, a}});
        }
    } catch (const automation::Error&) {
    }
}

void MainWindow::picBox_MouseUp(int button, int shift, platform::PixelPoint at) {
    if (button == platform::kMiddleButton) panFrom_.reset();
    // selectAt sets pressedAt_ when a press on empty space opens a window; selectInWindow clears
    // it, so the release of the closing click does nothing here.
    if (button != platform::kLeftButton || !pressedAt_) return;
    // Released where it was pressed: a click, and the window waits for a second one; a drag
    // ends the window where it is let go.
    const WindowPoint from = *pressedAt_;
    pressedAt_.reset();
    // The hand moves a little in a click: an offset of (2, 3) pixels is about 3.6 long and still a
    // click, (3, 3) is about 4.2 and a drag.
    constexpr double kDragPixels = 4;
    const bool dragged = std::hypot(at.x - from.x, at.y - from.y) > kDragPixels;
    if ((tool_ == Tool::Select || tool_ == Tool::SelectFor) && firstPixel_ && dragged)
        guarded([&] { selectInWindow(at.x, at.y, (shift & platform::kShiftMask) != 0); });
    if (tool_ == Tool::Grip && dragged) guarded([&] { givePoint(*worldPoint(at.x, at.y, true)); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends ShortcutOverride before it looks up shortcuts; accepting it makes the key arrive as
    // an ordinary KeyPress. Tab is the shortcut of Select Next in the Edit menu, which would
    // otherwise take it.
    if (watched == command_ && event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        event->accept();  // Tab completes here, not steps the selection
        return true;
    }
    if (watched == command_ && event->type() == QEvent::KeyPress)
        return commandLineKey(static_cast<QKeyEvent*>(event));
    if (watched == picBox &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        // Typing in the drawing area types on the command line, as CAD users expect; Enter
        // and Space there give it what was typed (nothing: end or repeat).
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift and the keypad flag are let through, since they belong to typing capitals and
        // digits; with Ctrl or Alt held, the key is left to the shortcuts.
        const bool plain = (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
        const QString text = key->text();
        // A text's content takes spaces as they come.
        const bool space = text == u" " && !typingText();
        const bool typed = plain && text.size() == 1 && text[0].isPrint() && !space;
        const bool enter = plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                                     (key->key() == Qt::Key_Space && !typingText()));
        if (typed || enter) {
            event->accept();
            // Both event types are claimed, but the action waits for KeyPress; acting on
            // ShortcutOverride too would enter the same character twice.
            if (event->type() == QEvent::KeyPress) {
                if (typed) {
                    command_->setFocus();
                    command_->insert(text);
                } else {
                    commandEntered(command_->text());
                }
            }
            return true;
        }
    }
    if (watched == picBox && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        wheelZoom(wheel->position().x(), wheel->position().y(), wheel->angleDelta().y());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- what the clicks do ---------------------------------------------------------------------

void MainWindow::placeRegenGraphic(const engine::Point3& at) {
    // endTool clears placing_, so the name is copied first.
    const QString method = placing_;
    endTool();
    // The graphic, its position and its first look are one undo step.
    Ref record(drawing_.call("AddUndoRecord", u"Insert"));
    Ref g(Ref(drawing_.get("Graphics")).call("Add", Variant::missing(), method.toStdU16String()));
    record.call("AddGraphic", g.asVariant());
    Ref vertices(g.get("Vertices"));
    // A new graphic may already have vertices; its first is then moved to the click, instead of
    // adding another.
    if (vertices.get("Count").toI4() == 0) {
        vertices.call("Add", at.x, at.y, at.z);
    } else {
        Ref first(vertices.call("Item", std::int32_t{0}));
        first.put("X", at.x);
        first.put("Y", at.y);
        first.put("Z", at.z);
    }
    // Regenerate runs once the position is set, and before Close, so that the look it builds
    // belongs to the same undo step.
    g.call("Regenerate");
    record.call("Close");
    selectOnly(g);
    refresh();
}

ViewXY MainWindow::toView(double x, double y) const {
    // ScreenToView writes its results into its arguments: two inputs go in with two empty slots,
    // which are read back after the call.
    std::array<Variant, 4> sv{x, y, Variant(), Variant()};
    view_.invoke("ScreenToView", CallKind::Method, sv);
    return {sv[2].toR8(), sv[3].toR8()};
}

// Goes from world to view and from view to screen. The view depth in wv[5] and the fifth slot of
// the second call are not used.
MainWindow::WindowPoint MainWindow::toWindow(const engine::Point3& p) const {
    std::array<Variant, 6> wv{p.x, p.y, p.z, Variant(), Variant(), Variant()};
    view_.invoke("WorldToView", CallKind::Method, wv);
    std::array<Variant, 5> sv{wv[3], wv[4], Variant(), Variant(), Variant()};
    view_.invoke("ViewToScreen", CallKind::Method, sv);
    return {sv[2].toR8(), sv[3].toR8()};
}

std::optional<engine::Point3> MainWindow::worldPoint(double x, double y, bool snap) {
    // With snap the point comes from resolvePoint; without it, the bare pointer position is taken
    // at view depth 0.
    if (snap) return resolvePoint(x, y).at;
    const ViewXY at = toView(x, y);
    std::array<Variant, 6> wv{at.x, at.y, 0.0, Variant(), Variant(), Variant()};
    view_.invoke("ViewToWorld", CallKind::Method, wv);
    return engine::Point3{wv[3].toR8(), wv[4].toR8(), wv[5].toR8()};
}

Ref MainWindow::graphicAt(double x, double y) const {
    const ViewXY at = toView(x, y);
    Ref picks(view_.call("PickPoint", at.x, at.y));
    // Distance is squared view units; the aperture is pixels, and one pixel spans the same
    // view distance everywhere in the window.
    const ViewXY next = toView(x + 1, y);
    // One pixel is measured by converting its right-hand neighbour too. With an aperture of 5
    // pixels and 0.1 view units per pixel the radius is 0.5, and Distance is compared with 0.25.
    const double radius = aperturePixels(app_) * std::hypot(next.x - at.x, next.y - at.y);
    const std::int32_t n = picks.get("Count").toI4();
    // Nearest first; one on a locked or hidden layer is passed over.
    for (std::int32_t i = 0; i < n; ++i) {
        Ref entry(picks.call("Item", i));
        // As the picks come nearest first, the first one too far away ends the search.
        if (entry.get("Distance").toR8() > radius * radius) break;
        Ref graphic(entry.get("Graphic"));
        if (onPickableLayer(app_, drawingId_, engine::GraphicId{graphic.get("ID").toI4()}))
            return graphic;
    }
    return Ref();
}

void MainWindow::selectAt(double x, double y, bool remove) {
    const Ref picked = graphicAt(x, y);
    // A click on empty space opens a selection window instead. The press is remembered as well, so
    // that picBox_MouseUp can tell a click, which waits for a second one, from a drag.
    if (!picked) {
        firstPixel_ = WindowPoint{x, y};
        pressedAt_ = firstPixel_;
        if (tool_ == Tool::Select)
            prompt_->setText(tr("Click the opposite corner of the selection window"));
        return;
    }
    picked.put("Selected", !remove);
    if (remove)
        statusBar()->clearMessage();
    else
        describeSelection(picked);
    refresh();
}

void MainWindow::selectInWindow(double x, double y, bool remove) {
    const WindowPoint from = *firstPixel_;
    // The window closes; a command waiting for its graphics goes on waiting.
    eraseBand();
    firstPixel_.reset();
    pressedAt_.reset();
    if (tool_ == Tool::Select) prompt_->clear();
    const ViewXY a = toView(from.x, from.y);
    const ViewXY b = toView(x, y);
    engine::ViewBox box;
    box.add(a.x, a.y);
    box.add(b.x, b.y);
    // Left to right, or straight up or down, gives Window; right to left gives Crossing.
    // windowOutline uses the same test for its dashed lines, so the two have to change together.
    const WindowKind kind = x >= from.x ? WindowKind::Window : WindowKind::Crossing;
    const std::vector<engine::GraphicId> ids =
        graphicsInWindow(app_, drawingId_, viewId_, box, kind);
    for (const engine::GraphicId id : ids)
        Ref(objects::graphicObject(app_.object(), drawingId_, id)).put("Selected", !remove);
    const int n = static_cast<int>(ids.size());
    statusBar()->showMessage(remove ? tr("%n graphic(s) taken out of the selection", nullptr, n)
                                    : tr("%n graphic(s) selected", nullptr, n),
                             3000);
    refresh();
}

std::vector<MainWindow::Segment> MainWindow::windowOutline(WindowPoint from, WindowPoint to) {
    const WindowPoint corners[4] = {from, {to.x, from.y}, to, {from.x, to.y}};
    std::vector<Segment> sides;
    const bool dashed = to.x < from.x;
    for (int k = 0; k < 4; ++k) {
        const WindowPoint a = corners[k], b = corners[(k + 1) % 4];
        if (!dashed) {
            sides.push_back({a, b});
            continue;
        }
        constexpr double kDash = 5, kGap = 4;
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // A dash starts every 9 pixels: a side of 12 gives 0 to 5 and 9 to 12, the last cut short
        // by min. A side of length 0 gets no pass, so the division by length is not reached.
        for (double t = 0; t < length; t += kDash + kGap) {
            const double u = std::min(t + kDash, length);
            auto at = [&](double s) {
                return WindowPoint{a.x + (b.x - a.x) * s / length, a.y + (b.y - a.y) * s / length};
            };
            sides.push_back({at(t), at(u)});
        }
    }
    return sides;
}

// --- the rubber band ------------------------------------------------------------------------

void MainWindow::setBand(std::vector<Segment> band) {
    // The old band must go while band_ still holds its lines; replaced first, they would stay on
    // the screen.
    eraseBand();
    band_ = std::move(band);
    drawBand();
}

void MainWindow::drawBand() {
    if (band_.empty()) return;
    // Inverting: the same lines drawn again restore the pixels under them.
    const platform::DrawMode mode = picBox->drawMode();
    picBox->setDrawMode(platform::DrawMode::Invert);
    for (const Segment& s : band_) picBox->line(s.from.x, s.from.y, s.to.x, s.to.y);
    picBox->setDrawMode(mode);
}

// Drawing the band a second time is what erases it, so band_ has to match the lines now on the
// screen. With an empty band this does nothing, so it can be called at any time.
void MainWindow::eraseBand() {
    drawBand();
    band_.clear();
}

}  // namespace quillex::app
