/*
 * Keeps the window on one drawing of an engine that other processes may change at any time.
 * bindActiveDrawing() adds a view of the active drawing and points it at the picture box, and
 * refresh() redraws that view with the overlays on top. A timer runs watchEngine(), which compares
 * the engine's state with what was last shown and rebinds, redraws or updates the title as needed;
 * it stands back while busy_ is above zero. Drawings are remembered by id and looked up again
 * before use, since they can vanish between two calls. The file commands settle unsaved changes
 * first and let go of the old drawing last.
 */
#include "mainwindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStatusBar>

#include "automation/error.h"
#include "automation/text.h"
#include "enginestate.h"
#include "errortext.h"
#include "layerspanel.h"
#include "opening.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/textfit.h"
#include "question.h"
#include "quillex/objects/host.h"
#include "recentfiles.h"

namespace quillex::app {

namespace {

using automation::Ref;

// Descriptions and patterns alternate, separated by "|". The first text holds a separator and
// pattern itself, so a translation has to keep both.
QString openFilter() {
    return MainWindow::tr("Quillex drawing Files (*.qxd)|*.qxd") + u'|' +
           MainWindow::tr("DXF drawing (*.dxf)") + QStringLiteral("|*.dxf");
}

QString saveFilter() {
    return MainWindow::tr("Quillex drawing (*.qxd)|*.qxd|DXF drawing (*.dxf)|*.dxf");
}

}  // namespace

void MainWindow::guarded(const std::function<void()>& body) {
    const Busy busy(busy_);
    try {
        body();
    } catch (const automation::Error& e) {
        showError(QString::fromStdString(e.description()));
    }
    // Runs after a failure too, because the body may have changed the drawing before it threw.
    updateCommands();
}

MainWindow::MainWindow(Ref application, const PluginConfig& config)
    : app_(std::move(application)), config_(config) {
    setWindowTitle(QStringLiteral("Quillex"));
    picBox = new platform::PictureBox(this);
    picBox->setMinimumSize(200, 150);
    picBox->setFocusPolicy(Qt::StrongFocus);
    picBox->installEventFilter(this);
    toolBar = addToolBar(tr("Tools"));
    toolBar->setObjectName(QStringLiteral("tbTools"));
    buildCommandLine();
    tracking_ = new QLabel(this);
    tracking_->setObjectName(QStringLiteral("lblTracking"));
    statusBar()->addPermanentWidget(tracking_);
    coordinates_ = new QLabel(this);
    coordinates_->setObjectName(QStringLiteral("lblCoordinates"));
    statusBar()->addPermanentWidget(coordinates_);
    buildMenus();
    buildDraftMenu();
    buildBackgroundToggle();
    buildLayersPanel();
    buildToolMenus();
    // Each paint of the box goes through refresh(), so exposing the window and changing the
    // drawing share one drawing path.
    connect(picBox, &platform::PictureBox::paint, this, [this] { refresh(); });
    connect(picBox, &platform::PictureBox::mouseDown, this, &MainWindow::picBox_MouseDown);
    connect(picBox, &platform::PictureBox::mouseMove, this, &MainWindow::picBox_MouseMove);
    connect(picBox, &platform::PictureBox::mouseUp, this, &MainWindow::picBox_MouseUp);
    resize(960, 720);
    platform::keepOnScreen(*this);  // a smaller screen gets a smaller window
    // Binding ends in refresh() and updateCommands(), which use the layers panel and the undo and
    // redo actions, so it has to follow the build calls above.
    bindActiveDrawing();
    // Other processes change drawings from served calls in the event loop; a light poll of
    // counters notices them. A named child, so tests can wait for its rounds.
    watch_.setParent(this);
    watch_.setObjectName(QStringLiteral("engineWatch"));
    watch_.setInterval(100);
    connect(&watch_, &QTimer::timeout, this, &MainWindow::watchEngine);
    watch_.start();
}

MainWindow::~MainWindow() {
    // Child widgets are destroyed after this body, so the view is closed while the picture box
    // whose handle it was given still exists.
    releaseView();
}

void MainWindow::showError(const QString& message) {
    platform::messageBox(message, QStringLiteral("Quillex"), platform::Icon::Critical);
}

// --- the view -------------------------------------------------------------------------------

void MainWindow::releaseView() {
    if (!view_) return;
    try {
        view_.call("Close");
    } catch (const automation::Error&) {
        // Its drawing may be closed already.
    }
    // Cleared even when Close failed, so that a second call does nothing. Several paths rely on
    // this, such as closing the window and then destroying it.
    view_ = Ref();
}

void MainWindow::forgetDrawing() {
    // The tool is ended first, while the drawing and its view are still set.
    endTool();
    panFrom_.reset();
    releaseView();
    drawing_ = Ref();
    drawingId_ = {};
    viewId_ = {};
}

void MainWindow::bindActiveDrawing() {
    forgetDrawing();
    // Recorded before anything can fail, so watchEngine() does not take the same drawing for a
    // newly activated one and bind it again on every round.
    seenActive_ = activeDrawingId(app_);
    try {
        drawing_ = Ref(app_.get("ActiveDrawing"));
        drawingId_ = drawing_ ? seenActive_ : engine::DrawingId{};
        if (drawing_) {
            view_ = Ref(Ref(drawing_.get("Views")).call("Add"));
            // Read directly after Add, while the newest view of the drawing is the one just made.
            viewId_ = newestViewId(app_, drawingId_);
            view_.put("WindowHandle", std::int32_t{picBox->handle()});
            view_.put("AutoFit", false);
            view_.call("ZoomExtents");
        }
    } catch (const automation::Error& e) {
        showError(QString::fromStdString(e.description()));
    }
    refresh();
    updateCommands();
}

void MainWindow::refresh() {
    const auto state = drawingState(app_, drawingId_);
    // Comes before the early return, so the panel is emptied when there is no drawing to show.
    layersPanel_->follow(state ? drawing_ : Ref(), state ? state->revision : 0);
    // No view, or its drawing closed from outside and not yet let go of (watchEngine does).
    if (!view_ || !state) {
        band_.clear();
        picBox->cls();
        return;
    }
    // Set before the redraw is tried: a drawing that fails to draw is not tried again on each
    // timer round, only when its revision changes or the box is painted.
    shownRevision_ = state->revision;
    showLineweights(app_, drawingId_, viewId_, draft_.lineweights);
    try {
        view_.call("Refresh");
    } catch (const automation::Error& e) {
        // Goes to the status bar because this function runs on every paint, where a modal box
        // would keep interrupting.
        statusBar()->showMessage(QString::fromStdString(e.description()));
    }
    drawGrid();
    drawGrips();
    // The redraw wiped the band; it stays until the tool is done.
    drawBand();
}

void MainWindow::dropDrawing() {
    // Only the window's hold on the drawing ends here; the drawing itself is not closed.
    forgetDrawing();
    statusBar()->clearMessage();
    picBox->cls();
    updateCommands();
}

void MainWindow::watchEngine() {
    // Not in the middle of a command of ours: it looks at the drawing itself when it ends.
    if (busy_ > 0) return;
    // The view can be closed from outside while its drawing stays open. The drawing is then let go
    // of and not bound again until the active id changes.
    if (drawing_) {
        const auto state = drawingState(app_, drawingId_, viewId_);
        if (!state || !state->hasView) dropDrawing();
    }
    const engine::DrawingId activeId = activeDrawingId(app_);
    // If shown drawing A is closed by a client and B becomes active, the check above has already
    // dropped A; B differs from the remembered A and is bound here.
    if (activeId != seenActive_) {
        seenActive_ = activeId;
        // Having no active drawing is only remembered. The drawing already shown becoming active
        // again needs no new view.
        if (!activeId.isNone() && activeId != drawingId_) {
            bindActiveDrawing();
            return;
        }
    }
    const auto state = drawingState(app_, drawingId_);
    if (!state) return;
    // A new revision needs a redraw. A title or modified flag that changed alone, as a save from
    // another process may cause, needs only the commands and the window title.
    if (state->revision != shownRevision_) {
        refresh();
        updateCommands();  // undo and redo may have become possible
    } else if (state->modified != shownModified_ || state->title != shownTitle_) {
        updateCommands();
    }
}

void MainWindow::updateCommands() {
    const auto state = drawing_ ? drawingState(app_, drawingId_) : std::nullopt;
    for (QAction* a : drawingActions_) a->setEnabled(state.has_value());
    actUndo->setEnabled(state && state->canUndo);
    actRedo->setEnabled(state && state->canRedo);
    QString title = QStringLiteral("Quillex");
    if (state) {
        // These two are what watchEngine() compares against. A modified drawing titled Plan gives
        // "Plan* - Quillex".
        shownModified_ = state->modified;
        shownTitle_ = state->title;
        title = QString::fromStdString(state->title) +
                (state->modified ? QStringLiteral("*") : QString()) + QStringLiteral(" - Quillex");
    }
    setWindowTitle(title);
}

// --- File -----------------------------------------------------------------------------------

QString MainWindow::askSavePath(engine::DrawingId id) {
    // An empty result means that nothing is to be saved, whether the drawing is gone or the user
    // cancelled.
    const auto state = drawingState(app_, id);
    if (!state) return {};
    platform::OpenFileRequest request;
    request.title = tr("Save As");
    request.filter = saveFilter();
    request.mustExist = false;
    // The drawing's own folder and name, as the toolkit shows names (its answer is taken back to
    // the bytes); a new drawing starts where the last one was saved.
    const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(state->path)));
    QString folder = state->path.empty() ? lastSaveFolder() : file.absolutePath();
    // The remembered folder may have been removed since, or none was ever stored; the documents
    // folder takes its place.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    request.directory = folder;
    request.fileName = state->path.empty()
                           ? QString::fromStdString(state->title) + QStringLiteral(".qxd")
                           : file.fileName();
    QString path = platform::getSaveFileName(this, request);
    if (path.isEmpty()) return {};
    // "plan" becomes "plan.qxd", while "plan.dxf" is left as typed. "plan.v2" already counts as
    // having a suffix, v2, and gets no addition.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".qxd");
    return path;
}

bool MainWindow::saveDrawing(engine::DrawingId id, bool askPath) {
    const auto state = drawingState(app_, id);
    // The result is true only after SaveAs has succeeded. mayDiscard() depends on that: anything
    // else must stop the command that would drop the drawing.
    if (!state) return false;
    // The file it came from, byte for byte.
    QString path = QString::fromStdU16String(automation::fileNameToUtf16(state->path));
    // A plain save asks for a path as well when the drawing has none yet or was opened read-only.
    if (askPath || path.isEmpty() || state->readOnly) {
        path = askSavePath(id);
        if (path.isEmpty()) return false;
    }
    try {
        // Fetched by id rather than through drawing_, since closeEvent() also saves drawings that
        // this window does not show.
        Ref(objects::drawingObject(app_.object(), id)).call("SaveAs", path.toStdU16String());
    } catch (const automation::Error& e) {
        showError(saveErrorText(path, QString::fromStdString(e.description())));
        return false;
    }
    rememberSaveFolder(QFileInfo(path).absolutePath());
    rememberRecentFile(path);
    rebuildRecentMenu();
    statusBar()->showMessage(tr("Saved %1").arg(QDir::toNativeSeparators(path)), 5000);
    updateCommands();
    return true;
}

bool MainWindow::mayDiscard(engine::DrawingId id) {
    // The question runs an event loop; holding busy_ keeps watchEngine() from switching drawings
    // beneath it.
    const Busy busy(busy_);
    const auto state = drawingState(app_, id);
    // A drawing that is gone has nothing to lose. Callers with no drawing shown pass an empty id
    // and count on this branch.
    if (!state || !state->modified) return true;
    updateCommands();  // the title shows the changes being asked about
    switch (askSaveChanges(this, QString::fromStdString(state->title))) {
        case SaveChoice::Save:
            // Cancelling the path dialog or failing to save gives false, so it stops the caller
            // just as Cancel does.
            return saveDrawing(id, false);
        case SaveChoice::Discard:
            return true;
        case SaveChoice::Cancel:
            break;
    }
    return false;
}

void MainWindow::closeIfDiscarded(engine::DrawingId id) {
    const auto state = drawingState(app_, id);
    // Still modified here means that the user chose to discard. A drawing that was saved or never
    // changed stays open in the engine, only no longer shown.
    if (!state || !state->modified) return;
    // The view is closed before the drawing it belongs to.
    if (id == drawingId_) releaseView();
    try {
        Ref(objects::drawingObject(app_.object(), id)).call("Close", false);
    } catch (const automation::Error& e) {
        showError(QString::fromStdString(e.description()));
    }
}

bool MainWindow::openFile(const QString& path) {
    const Busy busy(busy_);
    // The shown drawing gives way to the opened one; unsaved changes are asked about first and
    // dropped only once the new drawing is open, so a failed open loses nothing.
    const engine::DrawingId replaced = drawing_ ? drawingId_ : engine::DrawingId{};
    if (!mayDiscard(replaced)) return false;
    const OpenResult r = openDrawing(app_, path, this);
    if (r.cancelled) {
        statusBar()->showMessage(tr("Opening %1 was cancelled").arg(path));
        return false;
    }
    if (!r.drawing) {
        showError(openErrorText(path, r.error));
        // Only a missing file leaves the recent list. One that exists but could not be read keeps
        // its entry.
        if (!QFileInfo::exists(path)) {
            forgetRecentFile(path);
            rebuildRecentMenu();
        }
        return false;
    }
    closeIfDiscarded(replaced);
    bindActiveDrawing();
    rememberRecentFile(path);
    rebuildRecentMenu();
    return true;
}

void MainWindow::mnuFileNew_Click() {
    const engine::DrawingId replaced = drawing_ ? drawingId_ : engine::DrawingId{};
    if (!mayDiscard(replaced)) return;
    guarded([&] {
        // If Add throws, guarded() reports it and the two calls below are skipped, so the old
        // drawing stays open and shown with its changes.
        Ref(app_.get("Drawings")).call("Add");
        closeIfDiscarded(replaced);
        bindActiveDrawing();
    });
}

void MainWindow::mnuFileOpen_Click() {
    platform::OpenFileRequest request;
    request.title = tr("Open");
    request.filter = openFilter();
    const QString path = platform::getOpenFileName(this, request);
    if (!path.isEmpty()) openFile(path);
}

void MainWindow::mnuFileSave_Click() {
    if (drawing_) saveDrawing(drawingId_, false);
}

void MainWindow::mnuFileSaveAs_Click() {
    if (drawing_) saveDrawing(drawingId_, true);
}

void MainWindow::mnuFileClose_Click() {
    if (!drawing_ || !mayDiscard(drawingId_)) return;
    guarded([&] {
        releaseView();
        drawing_.call("Close", false);
        // Reached only when Close succeeded. The binding at the end starts afresh in either case.
        drawing_ = Ref();
    });
    // Show the drawing that is active now, if another is open.
    try {
        Ref drawings(app_.get("Drawings"));
        const std::int32_t n = drawings.get("Count").toI4();
        // Items count from 0: with three drawings left, Item(2) is activated, the last in the
        // collection.
        if (n > 0) Ref(drawings.call("Item", n - 1)).call("Activate");
    } catch (const automation::Error&) {
    }
    bindActiveDrawing();
}

void MainWindow::mnuFileExit_Click() {
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Every open drawing with unsaved changes, the shown one first: the program ends with
    // this window.
    std::vector<engine::DrawingId> ids;
    if (drawing_) ids.push_back(drawingId_);
    // The shown drawing is already first in the list and is skipped here, so nobody is asked about
    // it twice.
    for (const engine::DrawingId id : openDrawingIds(app_))
        if (id != drawingId_) ids.push_back(id);
    // Nothing is closed while asking. Choosing Discard for one drawing and Cancel for the next
    // leaves both open, with the changes of the first intact.
    for (const engine::DrawingId id : ids) {
        if (!mayDiscard(id)) {
            event->ignore();
            return;
        }
    }
    releaseView();
    event->accept();
}

}  // namespace quillex::app
