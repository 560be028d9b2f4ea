/*
 * Runs the line and select tools, vertex snapping, undo and the mouse events of the picture area.
 * The tool flags decide what a left click does: with the line tool the first click stores a start
 * point and the second adds the line, while the select tool picks a graphic. The start point is
 * kept in screen coordinates and turned into world coordinates only when the line is made.
 * LinesAdded ties the line tool to undo, which goes back no further than that count.
 */
#include <QStringLiteral>
#include <limits>

#include "draftbench/routines/failure.h"
#include "draftbench/routines/mainroutines.h"
#include "platform/format.h"
#include "platform/messagebox.h"

namespace draftbench {

namespace {
constexpr std::int16_t kSnapToVertex = 8;
const QColor kRubberBandColor(0, 0, 255);

enum StatusPanel { kPromptPanel = 1, kXPanel = 2, kYPanel = 3 };
}  // namespace

// Starting the tool while it is on turns it off, and the select tool ends up off in both cases.
// Needs an open drawing, which mnuInsertLineSingle_Click checks beforehand.
void MainRoutines::StartLineTool() {
    engine_.CurrentDrawing.Graphics().UnselectAll();
    state_.SelectToolOn = false;
    state_.LineToolOn = !state_.LineToolOn;
    if (state_.LineToolOn) {
        form_.setLineButtonPressed(true);
        form_.drawingArea().setMousePointer(platform::MousePointer::Crosshair);
    } else {
        form_.setLineButtonPressed(false);
        form_.drawingArea().setMousePointer(platform::MousePointer::Default);
    }
    UpdatePrompt();
}

void MainRoutines::StartSelectTool() {
    form_.drawingArea().setMousePointer(platform::MousePointer::Default);
    state_.LineToolOn = false;
    form_.setLineButtonPressed(false);
    state_.SelectToolOn = true;
    UpdatePrompt();
}

// Derives the prompt from the tool flags, the line tool first; with both off the panel is emptied.
// Call it after a change to the flags or to the first point, or the old prompt stays.
void MainRoutines::UpdatePrompt() {
    QString prompt;
    if (state_.LineToolOn) {
        prompt = state_.FirstPointSet ? QStringLiteral("Define the end point of the line")
                                      : QStringLiteral("Define the start point of the line");
    } else if (state_.SelectToolOn) {
        prompt = QStringLiteral("Select Object");
        form_.drawingArea().setMousePointer(platform::MousePointer::Default);
    }
    form_.setPanelText(kPromptPanel, prompt);
}

void MainRoutines::UpdateCurMousePosition(platform::PixelPoint at) {
    if (!engine_.CurrentView) return;
    const host::Point2 inView = engine_.CurrentView.ScreenToView(at.x, at.y);
    form_.setPanelText(kXPanel, QStringLiteral("X = ") + platform::numberText(inView.x));
    form_.setPanelText(kYPanel, QStringLiteral("Y = ") + platform::numberText(inView.y));
}

void MainRoutines::PerformUndo() {
    EngineModule& e = engine_;
    // With three lines added, three undos pass and a fourth returns here.
    if (!e.CurrentDrawing || state_.LinesAdded <= 0) return;
    e.CurrentDrawing.Undo(std::int16_t(1));
    // Counted down only after Undo succeeds, so a failing call keeps the count.
    state_.LinesAdded -= 1;
    form_.drawingArea().Cls();
    e.CurrentView.Refresh();
}

void MainRoutines::mnuInsertLineSingle_Click() {
    // With no drawing the tool stays as it was, as it does from the toolbar.
    if (!engine_.CurrentDrawing) return;
    try {
        StartLineTool();
    } catch (const automation::Error& e) {
        ReportFailure(e);
    }
}

void MainRoutines::mnuEditSelect_Click() {
    StartSelectTool();
}

void MainRoutines::mnuEditUndo_Click() {
    try {
        PerformUndo();
    } catch (const automation::Error& e) {
        ReportFailure(e);
    }
}

void MainRoutines::mnuToolsSnapVertex_Click() {
    EngineModule& e = engine_;
    try {
        if (state_.SnapToVertexOn) {
            form_.setSnapVertexChecked(false);
            state_.SnapToVertexOn = false;
            // SavedSnapMode is what ResetInteractionState read from the engine, so leaving vertex
            // snap puts that mode back.
            if (e.CurrentDrawing) e.EngineApp.setSnapMode(state_.SavedSnapMode);
        } else {
            form_.setSnapVertexChecked(true);
            state_.SnapToVertexOn = true;
            if (e.CurrentDrawing) e.EngineApp.setSnapMode(kSnapToVertex);
        }
    } catch (const automation::Error& err) {
        ReportFailure(err);
    }
}

void MainRoutines::picBox_MouseDown(int Button, int /*Shift*/, platform::PixelPoint at) {
    try {
        UpdateCurMousePosition(at);
        if (!state_.LineToolOn && !state_.SelectToolOn) return;
        if (Button == platform::kLeftButton) {
            if (!state_.LineToolOn)
                SelectGraphicAt(at);
            else if (state_.FirstPointSet)
                AddLineTo(at);
            else if (!SetFirstPoint(at))
                return;  // snapping found no vertex: the prompt stays as it is
        }
        UpdatePrompt();
    } catch (const automation::Error& err) {
        ReportFailure(err);
    }
}

// Returns false only when snapping is on and no vertex lies within the aperture; the first point
// is then left as it was. PickVertex runs even with snapping off, and through pickWithinAperture
// it clears the selection when nothing is hit.
bool MainRoutines::SetFirstPoint(platform::PixelPoint at) {
    EngineModule& e = engine_;
    // Looked up on every first click, snapping or not.
    const host::Vertex vertex = e.PickVertex(at.x, at.y);
    if (!state_.SnapToVertexOn) {
        state_.FirstPointX = at.x;
        state_.FirstPointY = at.y;
        state_.FirstPointSet = true;
        return true;
    }
    if (!vertex) {
        platform::beep();
        platform::beep();
        platform::beep();
        return false;
    }
    // The vertex is in world coordinates but the first point is kept in screen ones, so it passes
    // through the view: the reverse of the path in AddLineTo.
    const host::Point3 inView = e.CurrentView.WorldToView(vertex.X(), vertex.Y(), 0);
    const host::Point3 onScreen = e.CurrentView.ViewToScreen(inView.x, inView.y);
    state_.FirstPointX = onScreen.x;
    state_.FirstPointY = static_cast<float>(onScreen.y);
    state_.FirstPointSet = true;
    return true;
}

void MainRoutines::AddLineTo(platform::PixelPoint at) {
    EngineModule& e = engine_;
    const host::Point2 from = e.CurrentView.ScreenToView(state_.FirstPointX, state_.FirstPointY);
    const host::Point2 to = e.CurrentView.ScreenToView(at.x, at.y);
    const host::Point3 start = e.CurrentView.ViewToWorld(from.x, from.y, 0);
    const host::Point3 end = e.CurrentView.ViewToWorld(to.x, to.y, 0);
    // The record opens before the line is added, takes the line and is then closed; PerformUndo
    // later asks for one undo step per counted line.
    const host::UndoRecord record =
        e.CurrentDrawing.AddUndoRecord(std::u16string(u"Add Line Single"));
    const host::Graphic line =
        e.CurrentDrawing.Graphics().AddLineSingle(start.x, start.y, 0, end.x, end.y, 0);
    record.AddGraphic(line);
    record.Close();
    // Tested before the increment because overflowing a signed integer is undefined behaviour.
    if (state_.LinesAdded == std::numeric_limits<std::int32_t>::max())
        throw automation::Error::overflow("LinesAdded");
    state_.LinesAdded += 1;
    // The next click starts a separate line instead of continuing from this end point.
    state_.FirstPointSet = false;
}

void MainRoutines::SelectGraphicAt(platform::PixelPoint at) {
    EngineModule& e = engine_;
    // Clearing first keeps a click from adding to the earlier selection.
    e.CurrentDrawing.Graphics().UnselectAll();
    const host::Graphic picked = e.PickGraphic(at.x, at.y);
    if (picked) {
        picked.setSelected(true);
        form_.FillPropertiesPalette(picked);
    } else {
        form_.ClearPropertiesPalette();
    }
    e.CurrentView.Refresh();
}

void MainRoutines::picBox_MouseMove(int /*Button*/, int /*Shift*/, platform::PixelPoint at) {
    // MouseMove runs for every pointer move: a failing position update is skipped rather
    // than reported on every move, and the rubber band still follows.
    try {
        UpdateCurMousePosition(at);
    } catch (const automation::Error&) {
    }
    if (state_.FirstPointSet) {
        PictureArea& pic = form_.drawingArea();
        pic.Line(state_.FirstPointX, state_.FirstPointY, state_.LastMouseX, state_.LastMouseY,
                 pic.BackColor());
        pic.setDrawMode(platform::DrawMode::Invert);
        pic.setDrawWidth(1);
        pic.Line(state_.FirstPointX, state_.FirstPointY, at.x, at.y, kRubberBandColor);
    }
    // Stored on every move, band or not, so the next move knows where the last band ended.
    state_.LastMouseX = at.x;
    state_.LastMouseY = at.y;
}

}  // namespace draftbench
