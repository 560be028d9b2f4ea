#pragma once

// The host program's window: a view of the active drawing in a picture box, the File, Edit,
// View, Insert, Tools and Help menus, and the menu items and toolbar buttons of the
// configured tools.
//
// One road to the engine: the window acts on drawings only through the automation objects,
// the road scripts and add-ons take, so a command does what the same calls from a script
// would. What those objects do not tell (revision, unsaved changes, file, undo state,
// extents) it reads through enginestate.h, which only reads.

#include <QAction>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolBar>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/ref.h"
#include "config.h"
#include "draftsettings.h"
#include "platform/picturebox.h"
#include "quillex/engine/drawing.h"
#include "quillex/engine/geometry.h"
#include "quillex/objects/plugins.h"
#include "tangentcircle.h"
#include "viewnavigation.h"

namespace quillex::app {

class LayersPanel;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow(automation::Ref application, const PluginConfig& config);
    ~MainWindow() override;

    // Opens a drawing and shows it; a failure is shown to the user and nothing else changes.
    bool openFile(const QString& path);

    platform::PictureBox* pictureBox() const { return picBox; }
    const automation::Ref& currentView() const { return view_; }
    // The prompt of the tool in use (empty when none is).
    QString prompt() const { return prompt_->text(); }

    // The commands, as the menus call them.
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFileExport_Click();
    void mnuFilePrint_Click();
    void mnuFileClose_Click();
    void mnuFileExit_Click();
    void mnuEditUndo_Click();
    void mnuEditRedo_Click();
    void mnuEditDelete_Click();
    void mnuEditSelectAll_Click();
    void mnuEditSelectNext_Click();
    void mnuEditSelectPrevious_Click();
    void mnuEditProperties_Click();
    void mnuViewZoomIn_Click();
    void mnuViewZoomOut_Click();
    void mnuViewZoomWindow_Click();
    void mnuViewExtents_Click();
    void mnuViewRegen_Click();
    void mnuInsertLine_Click();
    void mnuInsertRegen_Click(const QString& regenMethod);
    void mnuHelpKeys_Click();
    void mnuHelpAbout_Click();
    void mnuInsertPolyline_Click();
    void mnuInsertRectangle_Click();
    void mnuInsertCircle_Click();
    void mnuInsertArc_Click();
    void mnuInsertText_Click() { startText(false); }
    void mnuInsertMText_Click() { startText(true); }
    // Esc: ends the tool in use without adding anything.
    void cancelTool();
    // The command line under the view: what was typed, as Enter or Space gives it.
    void commandEntered(const QString& text);
    QLineEdit* commandLine() const { return command_; }
    LayersPanel* layersPanel() const { return layersPanel_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct ToolAction {
        std::shared_ptr<objects::ToolPlugin> tool;
        QAction* action = nullptr;
    };
    // What a click in the picture box does.
    // SelectFor: picking graphics for a command typed with none selected (Enter runs it).
    enum class Tool {
        Select,
        Line,
        Polyline,
        Rectangle,
        Circle,
        Arc,
        Place,
        ZoomWindow,
        SelectFor,
        Zoom,
        Modify,  // moving, copying, rotating, scaling or mirroring the selection
        Offset,
        Trim,
        Extend,
        Layer,  // the LAYER command's name or option
        Text,
        MText,
        Grip  // a hot grip waiting for where it goes
    };
    // How the circle tool takes its points: centre and radius, a diameter's ends, three points.
    // ... or tangent to two graphics with a radius.
    enum class CircleBy { Centre, TwoPoints, ThreePoints, Tangents };

    void buildMenus();
    void buildRegenItems();
    void buildToolMenus();
    void rebuildRecentMenu();
    void bindActiveDrawing();
    // Lets go of the shown drawing and its view and ends the tool in use.
    void forgetDrawing();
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
    // Writes the drawing to its file, asking for one when it has none, is read-only or
    // `askPath`; false when nothing was written (cancelled, or the failure shown).
    bool saveDrawing(engine::DrawingId id, bool askPath);
    QString askSavePath(engine::DrawingId id);
    // Whether the drawing may go: it has no unsaved changes, they were saved, or the user
    // discards them. False when the user cancels or the save did not happen.
    bool mayDiscard(engine::DrawingId id);
    // Closes the drawing without saving if it still has unsaved changes (the user discarded
    // them).
    void closeIfDiscarded(engine::DrawingId id);
    // Runs a command body; an automation failure is shown and ends it.
    void guarded(const std::function<void()>& body);

    // Tools and the mouse (mainwindow_mouse.cpp).
    void startTool(Tool tool, const QString& prompt);
    void endTool();
    void picBox_MouseDown(int button, int shift, platform::PixelPoint at);
    // The right-click menu with no tool running: repeat, erase, zoom extents, properties.
    void showDrawingMenu(platform::PixelPoint at);
    void picBox_MouseMove(int button, int shift, platform::PixelPoint pointer);
    void picBox_MouseUp(int button, int shift, platform::PixelPoint at);
    void placeRegenGraphic(const engine::Point3& at);
    void zoomToWindow(double x, double y);
    void wheelZoom(double x, double y, int eighthsOfDegrees);
    // Window pixels (y down) and view coordinates, kept apart.
    struct WindowPoint {
        double x, y;
    };
    ViewXY toView(double x, double y) const;
    WindowPoint toWindow(const engine::Point3& world) const;
    // The world point under the pointer; with snap and SnapMode "snap to vertex", the vertex
    // nearest the pointer within the aperture instead.
    std::optional<engine::Point3> worldPoint(double x, double y, bool snap);
    // The graphic within the aperture nearest the pointer, or none.
    automation::Ref graphicAt(double x, double y) const;
    // A click of the select tool: adds the graphic under the pointer to the selection (takes
    // it out with Shift), or starts a selection window on nothing.
    void selectAt(double x, double y, bool remove);
    // Ends the selection window at the pointer: left to right takes what lies wholly inside,
    // right to left what it touches too; adds to the selection, or takes out with Shift.
    void selectInWindow(double x, double y, bool remove);

    // View navigation (mainwindow_view.cpp).
    engine::ViewRect viewRect() const;
    // The part of the view coordinates the window shows (wider or taller than viewRect when
    // the window's shape differs from it).
    engine::ViewRect shownRect() const;
    void showRect(const std::optional<engine::ViewRect>& rect);
    void zoomByStep(bool in);

    // Selection (mainwindow_edit.cpp).
    std::vector<automation::Ref> topGraphics() const;
    void selectOnly(const automation::Ref& graphic);
    void clearSelection();
    void selectStep(int step);
    void describeSelection(const automation::Ref& graphic);

    // Drafting aids (mainwindow_draft.cpp): object snaps, ortho, polar tracking, the grid.
    void buildDraftMenu();
    // View > Dark Background, as the settings keep it.
    void buildBackgroundToggle();
    void showBackground();
    void syncDraftActions();
    // The point a click at the pointer gives the tool in use, and what placed it there (a
    // snap's or tracking's name; empty for the pointer's own point).
    struct ResolvedPoint {
        engine::Point3 at;
        QString how;
        std::optional<SnapKind> snap;
    };
    ResolvedPoint resolvePoint(double x, double y);
    // Shows where a click would go: the rubber band to it, the snap's marker and its name.
    void trackPointer(double x, double y);
    void drawGrid();
    ViewXY viewOf(const engine::Point3& world) const;
    double pixelSize() const;  // view units per window pixel
    DraftSettings draft_;
    struct DraftToggle {
        QAction* action;
        bool DraftSettings::*flag;
    };
    std::vector<DraftToggle> draftToggles_;
    std::array<QAction*, kSnapKindCount> snapKindActions_{};

    // The command line (mainwindow_commands.cpp).
    void buildCommandLine();
    bool commandLineKey(QKeyEvent* key);
    void runCommand(const QString& name);
    // A point for the drawing tool in use, clicked or typed.
    void givePoint(const engine::Point3& p);
    // An option of the tool in use ("C" for Close); false when it has none such.
    bool toolOption(const QString& option);
    // Enter, Space or a right-click with nothing typed: the tool in use is done.
    void finishTool();
    void addSegment(const engine::Point3& a, const engine::Point3& b);
    // The circle or arc tool's next point; true once it has drawn.
    bool roundPoint(const engine::Point3& p);
    CircleBy circleBy_ = CircleBy::Centre;
    // TTR: the graphics picked to touch, then the radius.
    void pickTangent(double x, double y);
    void tangentCircleOfRadius(double radius);
    std::vector<TangentTo> tangents_;
    // PLINE's arc segments: each starts along the direction the polyline arrives in.
    bool polylineArc_ = false;
    std::vector<double> bulges_;  // of the segment from each point given, while PLINE runs
    // The bulge of an arc from the last point to p, tangent to the polyline there; nothing
    // when p lies straight behind.
    std::optional<double> arcBulgeTo(const engine::Point3& p) const;
    // Adds p to the polyline being drawn with the bulge of the segment to it.
    void addPolylinePoint(const engine::Point3& p, double bulge);
    void polylinePrompt();
    // The modifying commands (mainwindow_modify.cpp).
    static bool isModifyCommand(const QString& name);
    void startModify(const QString& name);
    void modifyPoint(const engine::Point3& p);
    void modifyNumber(double value);
    bool modifyOption(const QString& option);
    // Applies x' = xx x + xy y + dx, y' = yx x + yy y + dy to the selection under the
    // command's undo step, keeping the originals for a copy.
    void transformSelection(const std::array<double, 6>& m, bool keepOriginals);
    // OFFSET, TRIM and EXTEND (mainwindow_edittools.cpp).
    void offsetToward(const engine::Point3& p);
    void offsetBulged(const automation::Ref& g, const engine::Point3& p, double d);
    void trimAt(double x, double y);
    void extendAt(double x, double y);
    // Breaks the selected polylines into lines and arcs, one undo step.
    void explodeSelection();
    // Grips on the selection (mainwindow_grips.cpp).
    enum class GripKind { Vertex, Centre, Radius };
    struct Grip {
        automation::Ref graphic;
        GripKind kind;
        std::int32_t vertex;  // of a Vertex grip
        engine::Point3 at;
    };
    std::vector<Grip> grips() const;
    void drawGrips();
    std::optional<Grip> gripAt(double x, double y) const;
    void startGrip(Grip grip, double x, double y);
    void moveGrip(const engine::Point3& to);
    std::optional<Grip> hotGrip_;
    // TEXT and MTEXT (mainwindow_text.cpp).
    enum class TextStage { Point, Height, Rotation, Content };
    void startText(bool multiline);
    void textPoint(const engine::Point3& p);
    void askTextContent();
    // What was typed to TEXT at its stage; false when it is a point for givePoint.
    bool textInput(const QString& typed);
    void placeMText(const engine::Point3& topLeft);
    TextStage textStage_ = TextStage::Point;
    double textHeight_ = 2.5;
    double textRotation_ = 0;  // degrees
    // Whether the command line takes a space as part of what is typed (a text's content).
    bool typingText() const { return tool_ == Tool::Text && textStage_ == TextStage::Content; }
    // The layers panel and the LAYER command (mainwindow_layers.cpp).
    void buildLayersPanel();
    void startLayerCommand();
    // What was typed to the LAYER command: a layer to make current, an option, or the layer
    // the option chosen acts on.
    void layerInput(const QString& text);
    LayersPanel* layersPanel_ = nullptr;
    QString layerOption_;  // the LAYER option waiting for its layer's name
    std::optional<double> offsetBy_;
    automation::Ref offsetPicked_;     // the graphic to offset, once clicked
    QString modify_;                   // the modifying command in use
    std::optional<double> reference_;  // ROTATE's reference angle, SCALE's reference length
    bool askingReference_ = false;
    automation::Ref polylineThrough(const std::vector<engine::Point3>& points);
    automation::Ref& undoRecord(const char16_t* caption);
    bool isDrawingTool() const {
        return tool_ == Tool::Line || tool_ == Tool::Polyline || tool_ == Tool::Rectangle ||
               tool_ == Tool::Circle || tool_ == Tool::Arc || tool_ == Tool::Text ||
               tool_ == Tool::MText || tool_ == Tool::Grip;
    }
    QLineEdit* command_ = nullptr;
    QPlainTextEdit* log_ = nullptr;  // the command history pane
    QStringList history_;
    qsizetype historyAt_ = 0;
    QString lastCommand_;
    QString pendingCommand_;                 // run once its graphics are selected
    std::vector<engine::Point3> points_;     // given so far to the drawing tool in use
    std::vector<automation::Ref> added_;     // the line segments it added, in order
    automation::Ref polyline_;               // the polyline it is drawing
    automation::Ref record_;                 // its undo step, open while it runs
    std::optional<engine::Point3> pointer_;  // where a click would go, for typed distances

    automation::Ref app_;
    PluginConfig config_;
    // Regen method name -> its description, as the Insert menu offers it.
    QHash<QString, QString> regenDescriptions_;
    automation::Ref drawing_;
    automation::Ref view_;
    engine::DrawingId drawingId_ = {};  // the engine's id of drawing_
    engine::ViewId viewId_ = {};        // and of view_

    // What the window last showed, compared by watchEngine.
    engine::DrawingId seenActive_ = {};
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
    QMenu* mnuRecent = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuInsert = nullptr;
    QMenu* mnuDraft = nullptr;
    QMenu* mnuTools = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* actUndo = nullptr;
    QAction* actRedo = nullptr;
    std::vector<QAction*> drawingActions_;
    std::vector<ToolAction> toolActions_;

    Tool tool_ = Tool::Select;
    // The first point of a line or a zoom window, once clicked.
    std::optional<engine::Point3> firstPoint_;
    std::optional<WindowPoint> firstPixel_;
    QString placing_;  // the regen method whose graphic the next click places
    // A middle-button drag in progress: where the pointer was last.
    std::optional<WindowPoint> panFrom_;
    // The rubber band (a line, or a zoom window's four sides) as drawn into the surface.
    struct Segment {
        WindowPoint from, to;
    };
    std::vector<Segment> band_;
    // A selection window's outline from its first corner to the pointer: solid for a window,
    // dashed for a crossing.
    static std::vector<Segment> windowOutline(WindowPoint from, WindowPoint to);
    // Where the left button went down on nothing, to tell a drag from a click.
    std::optional<WindowPoint> pressedAt_;
    void drawBand();
    void eraseBand();
    void setBand(std::vector<Segment> band);
    QLabel* prompt_ = nullptr;       // what the tool in use waits for
    QLabel* coordinates_ = nullptr;  // the pointer's view coordinates
    QLabel* tracking_ = nullptr;     // what placed the point a click would give (a snap's name)
};

}  // namespace quillex::app
