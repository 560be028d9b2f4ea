/*
 * Builds the main window and passes its events on to the drawing routines. Toolbar, palette,
 * drawing box, splitter and status bar are all children of one client widget, and eventFilter
 * positions them on each resize and catches the splitter's mouse events. Mouse and paint signals
 * of the drawing box go straight to routines_, which is given this window and can act on it
 * through the small setters here. Controls must be created before the toolbar and status bar are
 * filled, and Form_Load runs last. The palette is rebuilt from a graphic as a keyed tree, with
 * nodes_ finding parents by key.
 */
#include "draftbench/shell/frmmain.h"

#include <QCloseEvent>
#include <QDate>
#include <QHeaderView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTime>

#include "draftbench/shell/resourcetexts.h"
#include "draftbench/shell/stringtable.h"
#include "draftbench/shell/toolbaricons.h"
#include "picboxarea.h"
#include "platform/format.h"
#include "platform/twips.h"
#include "platform/windowhelpers.h"

namespace draftbench {

using platform::setGeometryTwips;

namespace {
constexpr int kPanelGap = 2;  // pixels between status bar panels

// The palette's header, which is never shown: its caption takes no room in the column, which
// follows the items alone (measuring the caption would load the bold font headers use, for
// nothing).
class HiddenHeader : public QHeaderView {
  public:
    using QHeaderView::QHeaderView;

  protected:
    QSize sectionSizeFromContents(int) const override { return {}; }
};
}  // namespace

// routines_ receives this window in the initializer list, before a single control exists, so the
// setters that touch controls work only once the create calls below have run.
frmMain::frmMain(EngineModule& engine, QWidget* parent)
    : QMainWindow(parent), engine_(engine), routines_(engine, *this) {
    createControls();
    createMenus();
    createToolbar();
    createStatusBar();
    Form_Load();
}

frmMain::~frmMain() = default;

void frmMain::createControls() {
    client = new QWidget(this);
    client->setObjectName("client");
    setCentralWidget(client);
    // The client has no layout manager. Its resize events reach eventFilter, which starts the
    // placing of the controls.
    client->installEventFilter(this);

    tbToolBar = new QToolBar(client);
    tbToolBar->setMovable(false);
    tbToolBar->setIconSize(QSize(16, 16));

    picTitles = new QWidget(client);
    lblTitle[3] = new QLabel(QStringLiteral("Selection Info"), picTitles);
    setTag(*lblTitle[3], QStringLiteral("ListView"));
    setGeometryTwips(*lblTitle[3], {0, 12, 2016, 270});
    lblTitle[2] = new QLabel(QStringLiteral(" ListView:"), picTitles);
    setTag(*lblTitle[2], QStringLiteral(" ListView:"));
    setGeometryTwips(*lblTitle[2], {2078, 12, 3216, 270});
    for (QLabel* title : {lblTitle[2], lblTitle[3]}) title->setFrameShape(QFrame::Box);

    tvTreeView = new QTreeWidget(client);
    // Replacing the header discards the old one along with its settings, so this comes before the
    // calls that configure header().
    tvTreeView->setHeader(new HiddenHeader(Qt::Horizontal, tvTreeView));
    tvTreeView->setHeaderHidden(true);
    // Long coordinates are read by scrolling sideways, not cut with an ellipsis.
    tvTreeView->header()->setStretchLastSection(false);
    // The tree's only column is also its last, and a stretched last section would override this
    // mode and fit the column to the view instead of to its longest row.
    tvTreeView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tvTreeView->setTextElideMode(Qt::ElideNone);
    tvTreeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setGeometryTwips(*tvTreeView, {0, 705, 2010, 4800});

    picBox = new platform::PictureBox(client);
    // The adapter holds a reference to picBox, which client owns, so picBox must not be replaced
    // while drawingArea() hands the adapter out.
    picArea_ = std::make_unique<PicBoxArea>(*picBox);
    connect(
        picBox, &platform::PictureBox::mouseDown, this,
        [this](int b, int s, platform::PixelPoint at) { routines_.picBox_MouseDown(b, s, at); });
    connect(
        picBox, &platform::PictureBox::mouseMove, this,
        [this](int b, int s, platform::PixelPoint at) { routines_.picBox_MouseMove(b, s, at); });
    connect(picBox, &platform::PictureBox::paint, this, [this] { routines_.picBox_Paint(); });

    imgSplitter = new QLabel(client);
    imgSplitter->setCursor(Qt::SizeHorCursor);
    // The strip lets what is beneath it show through; it is there for its cursor and for the mouse
    // events that eventFilter picks up.
    imgSplitter->setAttribute(Qt::WA_TranslucentBackground);
    setGeometryTwips(*imgSplitter, {2040, 840, 150, 4785});
    imgSplitter->installEventFilter(this);

    picSplitter = new QWidget(client);
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // gray set below would not appear.
    picSplitter->setAutoFillBackground(true);
    QPalette gray = picSplitter->palette();
    gray.setColor(QPalette::Window, QColor(128, 128, 128));
    picSplitter->setPalette(gray);
    picSplitter->hide();

    cmSpaceMode = new QPushButton(QStringLiteral("M"), client);
    cmSpaceMode->setFlat(false);
    platform::resizeTwips(*cmSpaceMode, 255, 255);
    connect(cmSpaceMode, &QPushButton::clicked, this, [this] { routines_.cmSpaceMode_Click(); });

    sbStatusBar = new QStatusBar(client);
    sbStatusBar->setSizeGripEnabled(false);
}

void frmMain::createStatusBar() {
    // The prompt takes what the others leave; the coordinates keep room for a typical
    // position, the date and time for their text, the unused panel for a sliver. Where the
    // window is too narrow for all of them, the prompt is the last to give way and the clock
    // the first, so the narrow default window shows what to do next whole.
    using Sizing = StatusPanel::Sizing;
    struct Panel {
        const char* text;
        Sizing sizing;
        const char* sample;
        int rank;
    };
    // The entry at index 0 is a filler that the loop skips, so that the indexes match the panel
    // numbers 1 to 6 used by setPanelText and updateClockPanels.
    const Panel panels[] = {{"", Sizing::Text, "", 0},
                            {"Status", Sizing::Stretch, "", 1},
                            {"X", Sizing::Sample, "X = -000.000", 2},
                            {"Y", Sizing::Sample, "Y = -000.000", 3},
                            {"", Sizing::Sample, "", 6},
                            {"", Sizing::Text, "", 4},
                            {"", Sizing::Text, "", 5}};
    auto* row = new StatusRow(sbStatusBar, kPanelGap);
    for (int i = 1; i <= 6; ++i) {
        const Panel& p = panels[i];
        sbPanels[i] = new StatusPanel(QString::fromLatin1(p.text), p.sizing, row,
                                      QString::fromLatin1(p.sample));
        row->addPanel(sbPanels[i], p.rank);
    }
    // The stretch factor gives the row the bar's spare width, which it then divides among its
    // panels.
    sbStatusBar->addWidget(row, 1);
    // The timer first fires after a full second; without this call the date and time would be
    // blank until then.
    updateClockPanels();
    connect(&clock_, &QTimer::timeout, this, &frmMain::updateClockPanels);
    clock_.start(1000);
}

// Panels 5 and 6 show the date and time, as the status bar's date and time panels do.
void frmMain::updateClockPanels() {
    const QLocale locale = platform::userLocale();
    sbPanels[5]->setPanelText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    sbPanels[6]->setPanelText(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
}

// One key ties a button together: it selects the icon, names the action, indexes tbButtons and is
// what tbToolBar_ButtonClick compares. The tool tips start as resource numbers, the form in which
// ApplyResourceTexts looks up a toolbar's texts.
void frmMain::createToolbar() {
    imlToolbarIcons = ToolbarIcons();
    struct Button {
        const char* key;
        const char* toolTip;
    };
    const Button buttons[] = {{"New", "1029"},       {"Open", "1030"},   {"Save", "1031"},
                              {"Undo", "1032"},      {"Camera", "1033"}, {"Line", "1034"},
                              {"Properties", "1035"}};
    for (const Button& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        auto* button = new QAction(imlToolbarIcons.value(key), key, tbToolBar);
        button->setObjectName(key);
        button->setData(key);
        button->setToolTip(QString::fromLatin1(b.toolTip));
        if (key == "Line") button->setCheckable(true);
        tbToolBar->addAction(button);
        tbButtons[key] = button;
        // A checkable action has already toggled itself when triggered fires. With the line tool
        // off, a click shows "Line" pressed, and the handler sets it back to LineToolOn, false,
        // before routing the click. The key is captured by value because the loop variable is gone
        // by then.
        connect(button, &QAction::triggered, this, [this, key] {
            // The pressed state of "Line" follows the line tool, not the click.
            if (key == "Line") tbButtons["Line"]->setChecked(routines_.state().LineToolOn);
            tbToolBar_ButtonClick(key);
        });
    }
}

PictureArea& frmMain::drawingArea() {
    return *picArea_;
}

QString frmMain::LoadResString(int id) const {
    // The namespace is needed: unqualified, the name would find this method and call it without
    // end.
    return draftbench::LoadResString(id);
}

void frmMain::setCaption(const QString& caption) {
    setWindowTitle(caption);
}

QString frmMain::spaceModeCaption() const {
    return cmSpaceMode->text();
}

void frmMain::setSpaceModeCaption(const QString& caption) {
    cmSpaceMode->setText(caption);
}

// Numbers outside 1 to 6 are ignored. Text put in panel 5 or 6 lasts only until the clock's next
// tick.
void frmMain::setPanelText(int panel, const QString& text) {
    if (panel >= 1 && panel <= 6) sbPanels[panel]->setPanelText(text);
}

// setChecked does not emit triggered, so this never comes back as a button click. It needs
// createToolbar to have run, since operator[] would add a null entry for a missing key.
void frmMain::setLineButtonPressed(bool pressed) {
    tbButtons["Line"]->setChecked(pressed);
}

void frmMain::setSnapVertexChecked(bool checked) {
    mnuToolsSnapVertex->setChecked(checked);
}

QString frmMain::showOpenDialog(const platform::OpenFileRequest& request) {
    return platform::getOpenFileName(this, request);
}

// Handles client resizes and the splitter's mouse events. A resize goes on to the base class
// afterwards, while a splitter press, move or release ends here.
bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client && event->type() == QEvent::Resize) {
        // This runs first so that Form_Resize finds the toolbar, titles and status bar already at
        // their new places.
        arrangeAlignedControls();
        Form_Resize();
    } else if (watched == imgSplitter) {
        // Turns a Qt mouse event into button code, shift code and a position in twips, measured
        // from the strip's own corner and not the window's. Qt reports no button for a move, so
        // the move handler cannot recognise a drag by that argument.
        auto mouse = [&](auto handler) {
            auto* m = static_cast<QMouseEvent*>(event);
            (this->*handler)(platform::mouseButtonCode(m->button()),
                             platform::shiftStateCode(m->modifiers()),
                             platform::toTwips(m->position().toPoint()));
            return true;
        };
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                return mouse(&frmMain::imgSplitter_MouseDown);
            case QEvent::MouseMove:
                return mouse(&frmMain::imgSplitter_MouseMove);
            case QEvent::MouseButtonRelease:
                return mouse(&frmMain::imgSplitter_MouseUp);
            default:
                break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Controls aligned to the client area's edges follow its size, as the toolkit places them.
void frmMain::arrangeAlignedControls() {
    const double width = platform::scaleWidthTwips(*client);
    const double height = platform::scaleHeightTwips(*client);
    double top = 0;
    // isHidden() reports explicit hiding, unlike isVisible(), which is also false while the window
    // itself is not yet shown. A layout done that early still leaves room for the toolbar.
    if (!tbToolBar->isHidden()) {
        setGeometryTwips(*tbToolBar, {0, 0, width, 420});
        // The height is read back instead of assumed to be 420, so the titles start where the
        // toolbar really ends.
        top += platform::geometryTwips(*tbToolBar).height;
    }
    setGeometryTwips(*picTitles, {0, top, width, 300});
    // The bar keeps to the bottom edge: in a client 6000 twips high its top is at 5730.
    setGeometryTwips(*sbStatusBar, {0, height - 270, width, 270});
    // Controls created after picSplitter are stacked above it, so it has to be raised to lie over
    // them.
    picSplitter->raise();
}

// Form_Unload cannot refuse the close, as the event is accepted whatever it does.
void frmMain::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

// ---- Properties palette -------------------------------------------------------------------

QTreeWidgetItem* frmMain::node(const QString& key) const {
    // value() leaves the map alone when the key is unknown, where operator[] would store a null
    // node.
    return nodes_.value(key, nullptr);
}

// An empty parent key makes a top-level node; an unknown one throws, so parents must be added
// before their children. Nodes without a key are left out of nodes_: they may repeat freely but
// cannot become parents. A key used twice leads to the newer node.
void frmMain::addNode(const QString& parentKey, const QString& key, const QString& text) {
    QTreeWidgetItem* item = nullptr;
    if (parentKey.isEmpty()) {
        item = new QTreeWidgetItem(tvTreeView, QStringList{text});
    } else {
        QTreeWidgetItem* parentItem = node(parentKey);
        if (!parentItem) throw automation::Error(35601, "Element not found");
        item = new QTreeWidgetItem(parentItem, QStringList{text});
    }
    item->setData(0, Qt::UserRole, key);
    if (!key.isEmpty()) nodes_[key] = item;
}

// Clearing the tree deletes its items, so the pointers in nodes_ must go with them.
void frmMain::ClearPropertiesPalette() {
    tvTreeView->clear();
    nodes_.clear();
}

// Vertex 0 becomes the node "V 0" with key "v0" under "vr", holding three keyless rows for X, Y
// and Z. A graphic without vertices leaves "Vertices" with no children.
void frmMain::FillPropertiesPalette(const host::Graphic& Gr) {
    ClearPropertiesPalette();
    addNode({}, "g", "General");
    const std::int32_t id = Gr.ID();
    addNode("g", "graphicid", "GraphicID = " + QString::number(id));
    const QString type = QString::fromStdU16String(Gr.Type());
    addNode("g", "graphictype", "GraphicType = " + type);
    addNode({}, "gm", "Geometry Information");
    const host::Vertices vertices = Gr.Vertices();
    const std::int32_t count = vertices.Count();
    addNode("gm", "vr", "Vertices");
    for (std::int32_t i = 0; i < count; ++i) {
        const host::Vertex vertex = vertices.Item(i);
        const QString key = "v" + QString::number(i);
        addNode("vr", key, "V " + QString::number(i));
        // All three coordinates are read before a row is added, so an error while reading them
        // leaves no vertex with only some of its rows.
        const double x = vertex.X();
        const double y = vertex.Y();
        const double z = vertex.Z();
        addNode(key, {}, "X = " + platform::numberText(x));
        addNode(key, {}, "Y = " + platform::numberText(y));
        addNode(key, {}, "Z = " + platform::numberText(z));
    }
}

}  // namespace draftbench
