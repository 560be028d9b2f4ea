#pragma once

// The host program's window: a view of the active drawing in a picture box, the File, Edit,
// View and Insert menus, the Properties command, and the menu items and toolbar buttons of
// the configured tools. Everything goes through the automation objects; only what the window
// compares to notice changes (a drawing's revision, unsaved changes, title) is read from the
// engine directly.

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/ref.h"
#include "config.h"
#include "platform/picturebox.h"
#include "quillex/engine/application.h"
#include "quillex/engine/geometry.h"
#include "quillex/objects/plugins.h"

namespace quillex::app {

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow(automation::Ref application, const PluginConfig& config);
    ~MainWindow() override;

    // Opens a drawing and shows it; a failure is shown to the user and nothing else changes.
    bool openFile(const QString& path);

    platform::PictureBox* pictureBox() const { return picBox; }
    const automation::Ref& currentView() const { return view_; }

    // The commands, as the menus call them.
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFileClose_Click();
    void mnuFileExit_Click();
    void mnuEditUndo_Click();
    void mnuEditRedo_Click();
    void mnuViewZoomIn_Click();
    void mnuViewZoomOut_Click();
    void mnuViewExtents_Click();
    void mnuViewRegen_Click();
    void mnuInsertLine_Click();
    void mnuInsertRegen_Click(const QString& regenMethod);
    void mnuEditProperties_Click();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    struct ToolAction {
        std::shared_ptr<objects::ToolPlugin> tool;
        QAction* action = nullptr;
    };

    void buildMenus();
    void buildToolMenus();
    QMenu* menuFor(const QString& title);
    void bindActiveDrawing();
    void releaseView();
    void refresh();
    // Shows no drawing (the shown one or its view was closed from outside).
    void dropDrawing();
    // Catches up with changes made from outside the window: redraws when the shown drawing
    // changed, drops it when it or its view was closed, shows a newly active drawing.
    void watchEngine();
    void updateCommands();
    void updateToolStatus();
    void showError(const QString& text);
    // The open drawing with that id; nullptr when it is closed (or the application quit).
    engine::Drawing* engineDrawing(engine::DrawingId id) const;
    // Writes the drawing to its file, asking for one when it has none, is read-only or
    // `askPath`; false when nothing was written (cancelled, or the failure shown).
    bool saveDrawing(engine::DrawingId id, bool askPath);
    // Whether the drawing may go: it has no unsaved changes, they were saved, or the user
    // discards them. False when the user cancels or the save did not happen.
    bool mayDiscard(engine::DrawingId id);
    // Closes the drawing without saving if it still has unsaved changes (the user discarded
    // them).
    void closeIfDiscarded(engine::DrawingId id);
    // Runs a command body; an automation failure is shown and ends it.
    template <class F>
    void guarded(F&& body);

    void picBox_MouseDown(int button, int shift, float x, float y);
    void picBox_MouseMove(int button, int shift, float x, float y);
    // Window pixels (y down) and view coordinates, kept apart.
    struct WindowPoint {
        double x, y;
    };
    struct ViewPoint {
        double x, y;
    };
    ViewPoint toView(double x, double y) const;
    WindowPoint toWindow(const engine::Point3& world) const;
    // The pick aperture, a radius in window pixels.
    double aperturePixels() const;
    // The world point under the pointer; with snap and SnapMode "snap to vertex", the vertex
    // nearest the pointer within the aperture instead.
    std::optional<engine::Point3> worldPoint(double x, double y, bool snap);
    void selectAt(double x, double y);

    automation::Ref app_;
    PluginConfig config_;
    automation::Ref drawing_;
    automation::Ref view_;
    engine::DrawingId drawingId_ = 0;  // the engine's id of drawing_
    engine::ViewId viewId_ = 0;        // and of view_

    // What the window last showed, compared by watchEngine.
    engine::DrawingId seenActive_ = 0;
    std::uint64_t shownRevision_ = 0;
    bool shownModified_ = false;
    std::string shownTitle_;
    QTimer watch_;
    // Commands of the window in progress (they may run event loops of their own).
    int busy_ = 0;
    struct Busy {
        explicit Busy(int& count) : count_(count) { ++count_; }
        ~Busy() { --count_; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        int& count_;
    };

    platform::PictureBox* picBox = nullptr;
    QToolBar* toolBar = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuInsert = nullptr;
    std::vector<QAction*> drawingActions_;
    std::vector<ToolAction> toolActions_;

    // The line tool: waiting for its first or second point.
    bool lineTool_ = false;
    std::optional<engine::Point3> lineStart_;
    // The rubber band from the start point to the pointer, as drawn into the surface.
    struct Band {
        WindowPoint from, to;
    };
    std::optional<Band> band_;
    void drawBand();
    void eraseBand();
    QLabel* coordinates_ = nullptr;  // the pointer's view coordinates
};

}  // namespace quillex::app
