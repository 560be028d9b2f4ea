#pragma once

// What the engine routines need from the main window, so the engine never includes the shell.

#include <QColor>
#include <QString>
#include <cstdint>

#include "hostrefs/objects.h"
#include "platform/filedialog.h"
#include "platform/picturebox.h"
#include "platform/twips.h"

namespace draftbench {

// The drawing area as the engine routines use it: its handle and placement for binding a
// view, and the toolkit's drawing operations for the rubber band and clearing.
class PictureArea {
  public:
    virtual ~PictureArea() = default;
    virtual std::int32_t hWnd() const = 0;
    // Left, top, width, height inside the main window, in twips.
    virtual platform::TwipsRect placement() const = 0;
    // Repaints through the toolkit now, which raises the Paint event.
    virtual void Refresh() = 0;
    virtual void Cls() = 0;
    virtual QColor BackColor() const = 0;
    virtual platform::DrawMode DrawMode() const = 0;
    virtual void setDrawMode(platform::DrawMode mode) = 0;
    virtual void setDrawWidth(int width) = 0;
    // A line in window pixels in the current draw mode and width, in `color`.
    virtual void Line(double x1, double y1, double x2, double y2, const QColor& color) = 0;
    virtual void setMousePointer(platform::MousePointer pointer) = 0;
};

// The main window's controls and texts that the engine routines read or change.
class MainForm {
  public:
    virtual ~MainForm() = default;
    virtual PictureArea& drawingArea() = 0;
    // A text of the string table; raises automation::Error for a number it does not hold.
    virtual QString LoadResString(int id) const = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual QString spaceModeCaption() const = 0;
    virtual void setSpaceModeCaption(const QString& caption) = 0;
    // Writes a status bar panel, numbered from 1.
    virtual void setPanelText(int panel, const QString& text) = 0;
    // The toolbar button "Line" pressed or released.
    virtual void setLineButtonPressed(bool pressed) = 0;
    virtual void setSnapVertexChecked(bool checked) = 0;
    virtual void FillPropertiesPalette(const host::Graphic& Gr) = 0;
    virtual void ClearPropertiesPalette() = 0;
    // Shows the open dialog (modal); the chosen file, or empty when cancelled.
    virtual QString showOpenDialog(const platform::OpenFileRequest& request) = 0;
};

}  // namespace draftbench
