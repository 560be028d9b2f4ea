#include "mainwindow.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <array>
#include <cmath>

#include "automation/error.h"
#include "opening.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "question.h"
#include "quillex/objects/host.h"
#include "toolpicture.h"

namespace quillex::app {

namespace {

using automation::CallKind;
using automation::Ref;
using automation::Variant;

const QString kFilter = QStringLiteral("Quillex drawing Files (*.qxd)|*.qxd");
constexpr std::int32_t kSnapToVertex = 8;

QString text(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

// The value of one of the application's properties ("MagnifyStep", "Aperture").
double appProperty(const Ref& app, const char16_t* key) {
    return Ref(Ref(app.get("Properties")).get("Item", key)).get("Value", std::int32_t{0}).toR8();
}

// "O&ptions" and "Options" name the same menu.
QString plain(QString caption) {
    return caption.remove(QLatin1Char('&'));
}

}  // namespace

template <class F>
void MainWindow::guarded(F&& body) {
    const Busy busy(busy_);
    try {
        body();
    } catch (const automation::Error& e) {
        showError(QString::fromStdString(e.description()));
    }
    updateCommands();
}

MainWindow::MainWindow(Ref application, const PluginConfig& config)
    : app_(std::move(application)), config_(config) {
    setWindowTitle(QStringLiteral("Quillex"));
    picBox = new platform::PictureBox(this);
    picBox->setMinimumSize(200, 150);
    setCentralWidget(picBox);
    toolBar = addToolBar(QStringLiteral("Tools"));
    toolBar->setObjectName(QStringLiteral("tbTools"));
    coordinates_ = new QLabel(this);
    coordinates_->setObjectName(QStringLiteral("lblCoordinates"));
    statusBar()->addPermanentWidget(coordinates_);
    buildMenus();
    buildToolMenus();
    connect(picBox, &platform::PictureBox::paint, this, [this] { refresh(); });
    connect(picBox, &platform::PictureBox::mouseDown, this, &MainWindow::picBox_MouseDown);
    connect(picBox, &platform::PictureBox::mouseMove, this, &MainWindow::picBox_MouseMove);
    resize(960, 720);
    bindActiveDrawing();
    // Other processes change drawings from served calls in the event loop; a light poll of
    // counters notices them.
    watch_.setInterval(100);
    connect(&watch_, &QTimer::timeout, this, &MainWindow::watchEngine);
    watch_.start();
}

MainWindow::~MainWindow() {
    releaseView();
}

void MainWindow::buildMenus() {
    struct Item {
        QMenu* MainWindow::*menu;
        const char* caption;
        void (MainWindow::*handler)();
        QKeySequence key;
        bool needsDrawing;
    };
    mnuFile = menuBar()->addMenu(tr("&File"));
    mnuEdit = menuBar()->addMenu(tr("&Edit"));
    mnuView = menuBar()->addMenu(tr("&View"));
    mnuInsert = menuBar()->addMenu(tr("&Insert"));
    const Item items[] = {
        {&MainWindow::mnuFile, "&New", &MainWindow::mnuFileNew_Click, QKeySequence::New, false},
        {&MainWindow::mnuFile, "&Open...", &MainWindow::mnuFileOpen_Click, QKeySequence::Open,
         false},
        {&MainWindow::mnuFile, "&Save", &MainWindow::mnuFileSave_Click, QKeySequence::Save, true},
        {&MainWindow::mnuFile, "Save &As...", &MainWindow::mnuFileSaveAs_Click,
         QKeySequence::SaveAs, true},
        {&MainWindow::mnuFile, "&Close", &MainWindow::mnuFileClose_Click, QKeySequence::Close,
         true},
        {&MainWindow::mnuFile, "E&xit", &MainWindow::mnuFileExit_Click, QKeySequence::Quit, false},
        {&MainWindow::mnuEdit, "&Undo", &MainWindow::mnuEditUndo_Click, QKeySequence::Undo, true},
        {&MainWindow::mnuEdit, "&Redo", &MainWindow::mnuEditRedo_Click, QKeySequence::Redo, true},
        {&MainWindow::mnuEdit, "&Properties...", &MainWindow::mnuEditProperties_Click,
         QKeySequence(Qt::ALT | Qt::Key_Return), true},
        {&MainWindow::mnuView, "Zoom &In", &MainWindow::mnuViewZoomIn_Click, QKeySequence::ZoomIn,
         true},
        {&MainWindow::mnuView, "Zoom &Out", &MainWindow::mnuViewZoomOut_Click,
         QKeySequence::ZoomOut, true},
        {&MainWindow::mnuView, "Zoom &Extents", &MainWindow::mnuViewExtents_Click,
         QKeySequence(Qt::Key_Home), true},
        {&MainWindow::mnuView, "&Regen", &MainWindow::mnuViewRegen_Click, QKeySequence(Qt::Key_F5),
         true},
        {&MainWindow::mnuInsert, "&Line", &MainWindow::mnuInsertLine_Click, QKeySequence(Qt::Key_L),
         true},
    };
    for (const Item& item : items) {
        QAction* a = (this->*item.menu)->addAction(tr(item.caption));
        a->setShortcut(item.key);
        connect(a, &QAction::triggered, this, item.handler);
        if (item.needsDrawing) drawingActions_.push_back(a);
    }
    mnuFile->insertSeparator(mnuFile->actions().at(5));
    // One Insert item per configured regen method, by its description.
    for (const QString& name : config_.regenMethods) {
        QString caption = name;
        try {
            caption =
                text(objects::describeRegenMethod(app_.object(), name.toStdString()).description);
        } catch (const automation::Error& e) {
            statusBar()->showMessage(tr("Regen method %1 is not available: %2")
                                         .arg(name, QString::fromStdString(e.description())));
            continue;
        }
        QAction* a = mnuInsert->addAction(caption);
        a->setData(name);
        connect(a, &QAction::triggered, this, [this, name] { mnuInsertRegen_Click(name); });
        drawingActions_.push_back(a);
    }
}

QMenu* MainWindow::menuFor(const QString& title) {
    for (QAction* a : menuBar()->actions())
        if (a->menu() && plain(a->text()) == plain(title)) return a->menu();
    return menuBar()->addMenu(title);
}

void MainWindow::buildToolMenus() {
    for (const QString& name : config_.tools) {
        std::shared_ptr<objects::ToolPlugin> tool;
        std::vector<objects::ToolCommand> commands;
        try {
            tool = std::make_shared<objects::ToolPlugin>(app_.object(), name.toStdString());
            commands = tool->commands();
        } catch (const automation::Error& e) {
            statusBar()->showMessage(tr("Tool %1 is not available: %2")
                                         .arg(name, QString::fromStdString(e.description())));
            continue;
        }
        QIcon icon;
        try {
            icon = toolIcon(tool->picture(false));
        } catch (const automation::Error&) {
            // A tool without a picture still gets its menu item and a text button.
        }
        for (const objects::ToolCommand& command : commands) {
            // "O&ptions|&MagnifyStep": menu "Options", item "MagnifyStep".
            const QStringList path = text(command.name).split(QLatin1Char('|'));
            QMenu* menu = menuFor(path.size() > 1 ? path.front() : tr("&Tools"));
            for (int i = 1; i + 1 < path.size(); ++i) {
                QMenu* sub = nullptr;
                for (QAction* a : menu->actions())
                    if (a->menu() && plain(a->text()) == plain(path[i])) sub = a->menu();
                menu = sub ? sub : menu->addMenu(path[i]);
            }
            QAction* a = menu->addAction(path.back());
            a->setStatusTip(text(command.statusPrompt));
            a->setToolTip(text(command.toolTip.empty() ? command.name : command.toolTip));
            a->setEnabled(command.enabled);
            if (!icon.isNull()) a->setIcon(icon);
            connect(a, &QAction::triggered, this, [this, tool] {
                guarded([&] { tool->run(); });
                refresh();
                updateToolStatus();
            });
            connect(menu, &QMenu::aboutToShow, this, [this] { updateToolStatus(); });
            toolBar->addAction(a);
            toolActions_.push_back({tool, a});
        }
    }
    updateToolStatus();
}

void MainWindow::updateToolStatus() {
    for (ToolAction& t : toolActions_) {
        bool enabled = t.action->isEnabled();
        bool checked = t.action->isChecked();
        try {
            t.tool->updateStatus(enabled, checked);
        } catch (const automation::Error&) {
            continue;  // a tool that cannot say keeps its state
        }
        t.action->setEnabled(enabled);
        t.action->setCheckable(checked || t.action->isCheckable());
        t.action->setChecked(checked);
    }
}

void MainWindow::showError(const QString& message) {
    platform::messageBox(message, QStringLiteral("Quillex"));
}

// --- the view -------------------------------------------------------------------------------

void MainWindow::releaseView() {
    if (!view_) return;
    try {
        view_.call("Close");
    } catch (const automation::Error&) {
        // Its drawing may be closed already.
    }
    view_ = Ref();
}

void MainWindow::bindActiveDrawing() {
    releaseView();
    drawing_ = Ref();
    drawingId_ = 0;
    viewId_ = 0;
    lineTool_ = false;
    lineStart_.reset();
    band_.reset();
    engine::Application* engine = objects::engineOf(app_.object());
    const engine::Drawing* active =
        engine && !engine->hasQuit() ? engine->activeDrawing() : nullptr;
    seenActive_ = active ? active->id() : 0;
    try {
        drawing_ = Ref(app_.get("ActiveDrawing"));
        drawingId_ = drawing_ && active ? active->id() : 0;
        if (drawing_) {
            view_ = Ref(Ref(drawing_.get("Views")).call("Add"));
            if (const engine::Drawing* d = engineDrawing(drawingId_); d && !d->views().empty())
                viewId_ = d->views().back()->id;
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
    const engine::Drawing* d = engineDrawing(drawingId_);
    // No view, or its drawing closed from outside and not yet let go of (watchEngine does).
    if (!view_ || (!d && objects::engineOf(app_.object()))) {
        band_.reset();
        picBox->cls();
        return;
    }
    if (d) shownRevision_ = d->revision();
    try {
        view_.call("Refresh");
    } catch (const automation::Error& e) {
        statusBar()->showMessage(QString::fromStdString(e.description()));
    }
    // The redraw wiped the band; it stays until the line is finished.
    drawBand();
}

void MainWindow::dropDrawing() {
    releaseView();
    drawing_ = Ref();
    drawingId_ = 0;
    viewId_ = 0;
    lineTool_ = false;
    lineStart_.reset();
    band_.reset();
    statusBar()->clearMessage();
    picBox->cls();
    updateCommands();
}

void MainWindow::watchEngine() {
    // Not in the middle of a command of ours: it looks at the drawing itself when it ends.
    if (busy_ > 0) return;
    engine::Application* engine = objects::engineOf(app_.object());
    const bool quit = engine == nullptr || engine->hasQuit();
    if (drawing_) {
        const engine::Drawing* d = engineDrawing(drawingId_);
        if (d == nullptr || d->view(viewId_) == nullptr) dropDrawing();
    }
    const engine::Drawing* active = quit ? nullptr : engine->activeDrawing();
    const engine::DrawingId activeId = active ? active->id() : 0;
    if (activeId != seenActive_) {
        seenActive_ = activeId;
        if (activeId != 0 && activeId != drawingId_) {
            bindActiveDrawing();
            return;
        }
    }
    const engine::Drawing* d = engineDrawing(drawingId_);
    if (d == nullptr) return;
    if (d->revision() != shownRevision_) refresh();
    if (d->modified() != shownModified_ || d->title() != shownTitle_) updateCommands();
}

void MainWindow::updateCommands() {
    const bool have = static_cast<bool>(drawing_);
    for (QAction* a : drawingActions_) a->setEnabled(have);
    QString title = QStringLiteral("Quillex");
    if (have) {
        try {
            const engine::Drawing* d = engineDrawing(drawingId_);
            shownModified_ = d && d->modified();
            shownTitle_ = d ? d->title() : std::string();
            title = text(drawing_.get("Title").toString()) +
                    (d && d->modified() ? QStringLiteral("*") : QString()) +
                    QStringLiteral(" - Quillex");
        } catch (const automation::Error&) {
        }
    }
    setWindowTitle(title);
}

// --- File -----------------------------------------------------------------------------------

engine::Drawing* MainWindow::engineDrawing(engine::DrawingId id) const {
    engine::Application* engine = objects::engineOf(app_.object());
    return engine && !engine->hasQuit() && id != 0 ? engine->drawing(id) : nullptr;
}

bool MainWindow::saveDrawing(engine::DrawingId id, bool askPath) {
    engine::Drawing* d = engineDrawing(id);
    if (!d) return false;
    QString path = QString::fromStdString(d->path());
    if (askPath || path.isEmpty() || d->readOnly()) {
        platform::OpenFileRequest request;
        request.title = tr("Save As");
        request.filter = kFilter;
        request.mustExist = false;
        path = platform::getOpenFileName(this, request);
        if (path.isEmpty()) return false;
        if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".qxd");
    }
    try {
        Ref(objects::drawingObject(app_.object(), id)).call("SaveAs", path.toStdU16String());
    } catch (const automation::Error& e) {
        showError(QString::fromStdString(e.description()));
        return false;
    }
    statusBar()->showMessage(tr("Saved %1").arg(path), 5000);
    updateCommands();
    return true;
}

bool MainWindow::mayDiscard(engine::DrawingId id) {
    const Busy busy(busy_);
    engine::Drawing* d = engineDrawing(id);
    if (!d || !d->modified()) return true;
    updateCommands();  // the title shows the changes being asked about
    switch (askSaveChanges(this, QString::fromStdString(d->title()))) {
        case SaveChoice::Save:
            return saveDrawing(id, false);
        case SaveChoice::Discard:
            return true;
        case SaveChoice::Cancel:
            break;
    }
    return false;
}

void MainWindow::closeIfDiscarded(engine::DrawingId id) {
    engine::Drawing* d = engineDrawing(id);
    if (!d || !d->modified()) return;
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
    const engine::DrawingId replaced = drawing_ ? drawingId_ : 0;
    if (!mayDiscard(replaced)) return false;
    const OpenResult r = openDrawing(app_, path, this);
    if (r.cancelled) {
        statusBar()->showMessage(tr("Opening %1 was cancelled").arg(path));
        return false;
    }
    if (!r.drawing) {
        showError(r.error);
        return false;
    }
    closeIfDiscarded(replaced);
    bindActiveDrawing();
    return true;
}

void MainWindow::mnuFileNew_Click() {
    const engine::DrawingId replaced = drawing_ ? drawingId_ : 0;
    if (!mayDiscard(replaced)) return;
    guarded([&] {
        Ref(app_.get("Drawings")).call("Add");
        closeIfDiscarded(replaced);
        bindActiveDrawing();
    });
}

void MainWindow::mnuFileOpen_Click() {
    platform::OpenFileRequest request;
    request.title = tr("Open");
    request.filter = kFilter + u'|' + tr("DXF drawing (*.dxf)") + QStringLiteral("|*.dxf");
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
        drawing_ = Ref();
    });
    // Show the drawing that is active now, if another is open.
    try {
        Ref drawings(app_.get("Drawings"));
        const std::int32_t n = drawings.get("Count").toI4();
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
    if (engine::Application* engine = objects::engineOf(app_.object());
        engine && !engine->hasQuit())
        for (std::size_t i = 0; i < engine->drawingCount(); ++i)
            if (const engine::DrawingId id = engine->drawingAt(i).id(); id != drawingId_)
                ids.push_back(id);
    for (const engine::DrawingId id : ids) {
        if (!mayDiscard(id)) {
            event->ignore();
            return;
        }
    }
    releaseView();
    event->accept();
}

// --- Edit -----------------------------------------------------------------------------------

void MainWindow::mnuEditUndo_Click() {
    guarded([&] {
        if (drawing_.call("Undo", std::int32_t{1}).toI4() == 0)
            statusBar()->showMessage(tr("Nothing to undo"), 3000);
        refresh();
    });
}

void MainWindow::mnuEditRedo_Click() {
    guarded([&] {
        drawing_.call("Redo", std::int32_t{1});
        refresh();
    });
}

void MainWindow::mnuEditProperties_Click() {
    guarded([&] {
        Ref graphics(drawing_.get("Graphics"));
        const std::int32_t n = graphics.get("Count").toI4();
        for (std::int32_t i = 0; i < n; ++i) {
            Ref g(graphics.call("Item", i));
            if (!g.get("Selected").toBool()) continue;
            if (objects::runPropertyPage(g.object())) refresh();
            return;
        }
        showError(tr("Select a graphic first."));
    });
}

// --- View -----------------------------------------------------------------------------------

void MainWindow::mnuViewZoomIn_Click() {
    guarded([&] {
        const double step = appProperty(app_, u"MagnifyStep");
        if (!(step > 0))
            throw automation::Error(automation::Error::kInvalidCall,
                                    "The zoom factor must be positive");
        Ref(view_.get("Camera")).call("Zoom", 1.0 / step);
        refresh();
    });
}

void MainWindow::mnuViewZoomOut_Click() {
    guarded([&] {
        const double step = appProperty(app_, u"MagnifyStep");
        if (!(step > 0))
            throw automation::Error(automation::Error::kInvalidCall,
                                    "The zoom factor must be positive");
        Ref(view_.get("Camera")).call("Zoom", step);
        refresh();
    });
}

void MainWindow::mnuViewExtents_Click() {
    guarded([&] {
        view_.call("ZoomExtents");
        refresh();
    });
}

void MainWindow::mnuViewRegen_Click() {
    guarded([&] {
        Ref graphics(drawing_.get("Graphics"));
        const std::int32_t n = graphics.get("Count").toI4();
        for (std::int32_t i = 0; i < n; ++i) Ref(graphics.call("Item", i)).call("Regenerate");
        refresh();
    });
}

// --- Insert and the mouse -------------------------------------------------------------------

void MainWindow::mnuInsertLine_Click() {
    eraseBand();
    lineTool_ = true;
    lineStart_.reset();
    statusBar()->showMessage(tr("Define the start point of the line"));
}

void MainWindow::mnuInsertRegen_Click(const QString& regenMethod) {
    guarded([&] {
        Ref record(drawing_.call("AddUndoRecord", u"Insert"));
        Ref graphics(drawing_.get("Graphics"));
        Ref g(graphics.call("Add", Variant::missing(), regenMethod.toStdU16String()));
        record.call("AddGraphic", g.asVariant());
        record.call("Close");
        refresh();
    });
}

MainWindow::ViewPoint MainWindow::toView(double x, double y) const {
    std::array<Variant, 4> sv{x, y, Variant(), Variant()};
    view_.invoke("ScreenToView", CallKind::Method, sv);
    return {sv[2].toR8(), sv[3].toR8()};
}

MainWindow::WindowPoint MainWindow::toWindow(const engine::Point3& p) const {
    std::array<Variant, 6> wv{p.x, p.y, p.z, Variant(), Variant(), Variant()};
    view_.invoke("WorldToView", CallKind::Method, wv);
    std::array<Variant, 5> sv{wv[3], wv[4], Variant(), Variant(), Variant()};
    view_.invoke("ViewToScreen", CallKind::Method, sv);
    return {sv[2].toR8(), sv[3].toR8()};
}

double MainWindow::aperturePixels() const {
    // The engine's reading: a value that is no usable radius counts as the default, as
    // PickPoint's own search radius does.
    const engine::Application* engine = objects::engineOf(app_.object());
    return engine ? engine->aperture() : 5.0;
}

std::optional<engine::Point3> MainWindow::worldPoint(double x, double y, bool snap) {
    const ViewPoint at = toView(x, y);
    if (snap && (app_.get("SnapMode").toI4() & kSnapToVertex) != 0) {
        // The vertex nearest the pointer on screen, if one is within the aperture. Each
        // candidate brings its own nearest vertex; the nearest graphic need not own the
        // nearest vertex.
        const double aperture = aperturePixels();
        double best = aperture * aperture;
        std::optional<engine::Point3> snapped;
        Ref picks(view_.call("PickPoint", at.x, at.y));
        const std::int32_t n = picks.get("Count").toI4();
        for (std::int32_t i = 0; i < n; ++i) {
            Ref vertex(Ref(picks.call("Item", i)).get("Vertex"));
            if (!vertex) continue;
            const engine::Point3 p{vertex.get("X").toR8(), vertex.get("Y").toR8(),
                                   vertex.get("Z").toR8()};
            const WindowPoint w = toWindow(p);
            const double dx = w.x - x, dy = w.y - y;
            if (dx * dx + dy * dy <= best) {
                best = dx * dx + dy * dy;
                snapped = p;
            }
        }
        if (snapped) return snapped;
    }
    std::array<Variant, 6> wv{at.x, at.y, 0.0, Variant(), Variant(), Variant()};
    view_.invoke("ViewToWorld", CallKind::Method, wv);
    return engine::Point3{wv[3].toR8(), wv[4].toR8(), wv[5].toR8()};
}

void MainWindow::selectAt(double x, double y) {
    // The nearest graphic within the aperture, or none.
    Ref graphics(drawing_.get("Graphics"));
    graphics.call("UnselectAll");
    const ViewPoint at = toView(x, y);
    Ref picks(view_.call("PickPoint", at.x, at.y));
    if (picks.get("Count").toI4() > 0) {
        Ref entry(picks.call("Item", std::int32_t{0}));
        // Distance is squared view units; the aperture is pixels, and one pixel spans the
        // same view distance everywhere in the window.
        const ViewPoint next = toView(x + 1, y);
        const double radius = aperturePixels() * std::hypot(next.x - at.x, next.y - at.y);
        if (entry.get("Distance").toR8() <= radius * radius) {
            Ref g(entry.get("Graphic"));
            g.put("Selected", true);
            statusBar()->showMessage(
                tr("Graphic %1, %2").arg(g.get("ID").toI4()).arg(text(g.get("Type").toString())));
        }
    }
    refresh();
}

void MainWindow::picBox_MouseDown(int button, int, float x, float y) {
    if (!view_ || button != platform::kLeftButton) return;
    guarded([&] {
        if (!lineTool_) {
            selectAt(x, y);
            return;
        }
        const auto p = worldPoint(x, y, true);
        if (!lineStart_) {
            lineStart_ = p;
            statusBar()->showMessage(tr("Define the end point of the line"));
            return;
        }
        Ref record(drawing_.call("AddUndoRecord", u"Add Line Single"));
        Ref g(Ref(drawing_.get("Graphics"))
                  .call("AddLineSingle", lineStart_->x, lineStart_->y, lineStart_->z, p->x, p->y,
                        p->z));
        record.call("AddGraphic", g.asVariant());
        record.call("Close");
        lineTool_ = false;
        lineStart_.reset();
        band_.reset();
        statusBar()->clearMessage();
        refresh();
    });
}

void MainWindow::picBox_MouseMove(int, int, float x, float y) {
    if (!view_) return;
    try {
        const ViewPoint at = toView(x, y);
        coordinates_->setText(QStringLiteral("%1, %2").arg(at.x, 0, 'g', 6).arg(at.y, 0, 'g', 6));
        if (lineTool_ && lineStart_) {
            const WindowPoint start = toWindow(*lineStart_);
            eraseBand();
            band_ = Band{start, {x, y}};
            drawBand();
        }
    } catch (const automation::Error&) {
    }
}

void MainWindow::drawBand() {
    if (!band_) return;
    // Inverting: the same line drawn again restores the pixels under it.
    const platform::DrawMode mode = picBox->drawMode();
    picBox->setDrawMode(platform::DrawMode::Invert);
    picBox->line(band_->from.x, band_->from.y, band_->to.x, band_->to.y);
    picBox->setDrawMode(mode);
}

void MainWindow::eraseBand() {
    drawBand();
    band_.reset();
}

}  // namespace quillex::app
