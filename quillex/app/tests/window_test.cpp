// The host program's window, offscreen: opening, errors shown, the line tool with undo, zoom.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "automation/classregistry.h"
#include "automation/error.h"
#include "automation/ref.h"
#include "automation/text.h"
#include "mainwindow.h"
#include "opening.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/windowhelpers.h"
#include "question.h"
#include "quillex/objects/host.h"
#include "windowtesting.h"

namespace {

using automation::Ref;
using automation::Variant;
using windowtesting::kModel;
using windowtesting::pixelOf;

void setAppProperty(const Ref& app, const char16_t* key, Variant value) {
    Ref(Ref(app.get("Properties")).get("Item", key))
        .put("Value", std::move(value), std::int32_t{0});
}

class Window : public windowtesting::HostWindow {
  protected:
    // No plug-ins: this tests the window, not them; a missing tool must not stop it.
    Window() { config.tools = {QStringLiteral("No.Such.Tool")}; }

    double propertyValue(const Ref& view, const char* name) { return view.get(name).toR8(); }
    // Waits for `rounds` more rounds of the window's poll of the engine, however long the
    // machine takes; the window has looked at the engine by the time the spy sees a round.
    void pollRounds(int rounds) {
        auto* watch = window->findChild<QTimer*>(QStringLiteral("engineWatch"));
        ASSERT_NE(watch, nullptr);
        QSignalSpy spy(watch, &QTimer::timeout);
        while (spy.count() < rounds) ASSERT_TRUE(spy.wait(60'000)) << "the poll stopped";
    }
    // A new drawing with two horizontal lines ten units apart, fitted to the window.
    void twoLines() {
        window->mnuFileNew_Click();
        const Ref graphics(Ref(app.get("ActiveDrawing")).get("Graphics"));
        graphics.call("AddLineSingle", 0.0, 0.0, 0.0, 10.0, 0.0, 0.0);
        graphics.call("AddLineSingle", 0.0, 10.0, 0.0, 10.0, 10.0, 0.0);
        window->mnuViewExtents_Click();
    }
    // The ids of the selected graphics.
    std::vector<int> selected() {
        std::vector<int> ids;
        const Ref graphics(Ref(app.get("ActiveDrawing")).get("Graphics"));
        for (std::int32_t i = 0; i < graphics.get("Count").toI4(); ++i) {
            const Ref g(graphics.call("Item", i));
            if (g.get("Selected").toBool()) ids.push_back(g.get("ID").toI4());
        }
        return ids;
    }
};

TEST_F(Window, OpensASampleAndDrawsItWhereItsPointsConvertTo) {
    ASSERT_TRUE(window->openFile(kModel));
    const Ref view = window->currentView();
    ASSERT_TRUE(view);
    // The polyline's vertex (4, 5) in window pixels.
    std::array<Variant, 6> wv{4.0, 5.0, 0.0, Variant(), Variant(), Variant()};
    view.invoke("WorldToView", automation::CallKind::Method, wv);
    std::array<Variant, 5> sv{wv[3], wv[4], Variant(), Variant(), Variant()};
    view.invoke("ViewToScreen", automation::CallKind::Method, sv);
    const QImage& surface = window->pictureBox()->surface();
    const QRgb background = window->pictureBox()->backColor().rgb();
    const int x = static_cast<int>(std::floor(sv[2].toR8()));
    const int y = static_cast<int>(std::floor(sv[3].toR8()));
    ASSERT_TRUE(surface.rect().contains(x, y)) << x << "," << y;
    EXPECT_NE(surface.pixel(x, y), background);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("model.qxd - Quillex"));
}

// View > Dark Background: the lines white on a dark back colour, and the next window starts
// so; unchecked, the system's light back colour again with black lines.
TEST_F(Window, TheDarkBackgroundIsAViewOptionKeptInTheSettings) {
    window->mnuFileNew_Click();
    graphics().call("AddLineSingle", 0.0, 0.0, 0.0, 10.0, 5.0, 0.0);
    window->currentView().call("ZoomExtents");
    window->currentView().call("Refresh");
    platform::PictureBox& box = *window->pictureBox();
    const QColor light = box.backColor();
    // The colours drawn other than the back colour.
    const auto inks = [&box] {
        std::set<QRgb> colours;
        const QImage& surface = box.surface();
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                if (surface.pixel(x, y) != box.backColor().rgb())
                    colours.insert(surface.pixel(x, y) | 0xff000000u);
        return colours;
    };
    EXPECT_EQ(inks(), std::set<QRgb>{qRgb(0, 0, 0)});
    auto* dark = window->findChild<QAction*>(QStringLiteral("actDarkBackground"));
    ASSERT_TRUE(dark);
    EXPECT_FALSE(dark->isChecked());
    dark->trigger();
    EXPECT_LT(qGray(box.backColor().rgb()), 64);
    EXPECT_EQ(inks(), std::set<QRgb>{qRgb(255, 255, 255)});

    window.reset();
    window = std::make_unique<quillex::app::MainWindow>(app, config);
    window->show();
    QApplication::processEvents();
    dark = window->findChild<QAction*>(QStringLiteral("actDarkBackground"));
    EXPECT_TRUE(dark->isChecked());
    EXPECT_LT(qGray(window->pictureBox()->backColor().rgb()), 64);
    dark->trigger();
    EXPECT_EQ(window->pictureBox()->backColor(), light);
}

// View > Lineweights: a line of 1 mm is drawn 4 pixels wide (at 96 pixels an inch), one
// pixel unchecked; the next window starts as the last one was left.
TEST_F(Window, LineweightsAreAViewOptionKeptInTheSettings) {
    window->mnuFileNew_Click();
    Ref line(graphics().call("AddLineSingle", 0.0, 0.0, 0.0, 10.0, 0.0, 0.0));
    line.put("Lineweight", std::int32_t{100});
    window->currentView().call("ZoomExtents");
    window->currentView().call("Refresh");
    // The rows the line covers in the middle column of the picture.
    const auto width = [this] {
        const QImage& surface = window->pictureBox()->surface();
        const QRgb back = window->pictureBox()->backColor().rgb();
        int rows = 0;
        for (int y = 0; y < surface.height(); ++y)
            rows += surface.pixel(surface.width() / 2, y) != back;
        return rows;
    };
    EXPECT_EQ(width(), 1);
    auto* weights = window->findChild<QAction*>(QStringLiteral("actLineweights"));
    ASSERT_TRUE(weights);
    EXPECT_FALSE(weights->isChecked());
    weights->trigger();
    EXPECT_EQ(width(), 4);

    window.reset();
    window = std::make_unique<quillex::app::MainWindow>(app, config);
    window->show();
    QApplication::processEvents();
    weights = window->findChild<QAction*>(QStringLiteral("actLineweights"));
    EXPECT_TRUE(weights->isChecked());
    weights->trigger();
    EXPECT_FALSE(weights->isChecked());
}

TEST_F(Window, AFileErrorIsShownAndTheProgramGoesOn) {
    ASSERT_TRUE(window->openFile(kModel));
    platform::MessageCapture capture;
    EXPECT_FALSE(window->openFile(QStringLiteral("/nonexistent/y.qxd")));
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_TRUE(capture.boxes()[0].text.contains(QStringLiteral("/nonexistent/y.qxd")))
        << capture.boxes()[0].text.toStdString();
    EXPECT_EQ(capture.boxes()[0].caption, QStringLiteral("Quillex"));
    // Still showing the drawing it had.
    EXPECT_EQ(Ref(app.get("ActiveDrawing")).get("Title").toUtf8(), "model.qxd");
    EXPECT_TRUE(window->currentView());
}

TEST_F(Window, OpenGoesThroughTheFileDialogAndACancelDoesNothing) {
    platform::FileDialogCapture dialogs;
    dialogs.cancel();
    dialogs.answer(kModel);
    window->mnuFileOpen_Click();
    EXPECT_FALSE(app.get("ActiveDrawing").toObject());
    window->mnuFileOpen_Click();
    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.requests()[0].filter,
              QStringLiteral("Quillex drawing Files (*.qxd)|*.qxd|DXF drawing (*.dxf)|*.dxf"));
    EXPECT_EQ(graphicCount(), 5);
}

TEST_F(Window, LineToolAddsALineThatUndoTakesAway) {
    window->mnuFileNew_Click();
    ASSERT_TRUE(window->currentView());
    window->mnuInsertLine_Click();
    emit window->pictureBox()->mouseDown(platform::kLeftButton, 0, platform::PixelPoint(40, 60));
    EXPECT_EQ(graphicCount(), 0);
    emit window->pictureBox()->mouseDown(platform::kLeftButton, 0, platform::PixelPoint(300, 200));
    ASSERT_EQ(graphicCount(), 1);
    // The line's ends are the clicked points converted window -> view -> world.
    const Ref view = window->currentView();
    std::array<Variant, 4> sv{40.0, 60.0, Variant(), Variant()};
    view.invoke("ScreenToView", automation::CallKind::Method, sv);
    const Ref line(Ref(Ref(app.get("ActiveDrawing")).get("Graphics")).call("Item", 0));
    const Ref start(Ref(line.get("Vertices")).call("Item", 0));
    EXPECT_DOUBLE_EQ(start.get("X").toR8(), sv[2].toR8());
    EXPECT_DOUBLE_EQ(start.get("Y").toR8(), sv[3].toR8());
    window->mnuEditUndo_Click();
    EXPECT_EQ(graphicCount(), 0);
    window->mnuEditRedo_Click();
    EXPECT_EQ(graphicCount(), 1);
}

// A click adds the nearest graphic within the aperture (window pixels, whatever the zoom) to
// the selection; a click on nothing changes none of it (it opens a selection window). Clicks
// used to reach PickPoint as view coordinates and missed.
TEST_F(Window, AClickSelectsTheGraphicWithinTheAperture) {
    twoLines();
    const Ref view = window->currentView();
    const Ref graphics(Ref(app.get("ActiveDrawing")).get("Graphics"));
    const int lower = Ref(graphics.call("Item", 0)).get("ID").toI4();
    const int upper = Ref(graphics.call("Item", 1)).get("ID").toI4();
    struct Case {
        int aperture;
        double zoom;  // camera zoom before the click (0.5 enlarges)
        int below;    // pixels under the upper line's middle
        std::vector<int> expected;
    };
    const Case cases[] = {
        {5, 1, 0, {lower, upper}},    // on the line
        {5, 1, 4, {lower, upper}},    // inside the default aperture
        {5, 1, 8, {lower}},           // outside it
        {12, 1, 8, {lower, upper}},   // a larger aperture reaches it
        {5, 0.5, 4, {lower, upper}},  // zoomed in: still pixels, not view units
        {5, 0.5, 8, {lower}},
    };
    for (const Case& c : cases) {
        window->mnuViewExtents_Click();
        if (c.zoom != 1) Ref(view.get("Camera")).call("Zoom", c.zoom);
        setAppProperty(app, u"Aperture", std::int32_t{c.aperture});
        // Something selected first: a click adds to it, a miss keeps it.
        Ref(graphics.call("Item", 0)).put("Selected", true);
        const QPoint at = pixelOf(view, 5, 10) + QPoint(0, c.below);
        QTest::mouseClick(window->pictureBox(), Qt::LeftButton, {}, at);
        EXPECT_EQ(selected(), c.expected)
            << "aperture " << c.aperture << ", zoom " << c.zoom << ", " << c.below << " px below";
        window->cancelTool();  // the selection window a miss opened
        Ref(graphics).call("UnselectAll");
    }
    // The lower line is picked where it is, not the upper one.
    window->mnuViewExtents_Click();
    QTest::mouseClick(window->pictureBox(), Qt::LeftButton, {}, pixelOf(view, 5, 0));
    EXPECT_EQ(selected(), std::vector<int>{lower});
}

// With SnapMode 8 the line tool takes the vertex nearest the pointer within the aperture,
// also with the running object snaps off (F3); beyond it, the pointer's own point.
TEST_F(Window, TheLineToolSnapsToVerticesWithinTheAperture) {
    twoLines();
    app.put("SnapMode", std::int32_t{8});
    QTest::keyClick(window->pictureBox(), Qt::Key_F3);
    const Ref view = window->currentView();
    window->mnuInsertLine_Click();
    // 3 px off the upper line's right end, then 20 px off the lower line's left end.
    QTest::mouseClick(window->pictureBox(), Qt::LeftButton, {},
                      pixelOf(view, 10, 10) + QPoint(2, -2));
    const QPoint far = pixelOf(view, 0, 0) + QPoint(20, 0);
    QTest::mouseClick(window->pictureBox(), Qt::LeftButton, {}, far);
    ASSERT_EQ(graphicCount(), 3);
    const Ref line(Ref(Ref(app.get("ActiveDrawing")).get("Graphics")).call("Item", 2));
    const Ref vertices(line.get("Vertices"));
    const Ref start(vertices.call("Item", 0));
    EXPECT_EQ(start.get("X").toR8(), 10.0);
    EXPECT_EQ(start.get("Y").toR8(), 10.0);
    std::array<Variant, 4> sv{static_cast<double>(far.x()), static_cast<double>(far.y()), Variant(),
                              Variant()};
    view.invoke("ScreenToView", automation::CallKind::Method, sv);
    const Ref end(vertices.call("Item", 1));
    EXPECT_DOUBLE_EQ(end.get("X").toR8(), sv[2].toR8());
    EXPECT_DOUBLE_EQ(end.get("Y").toR8(), sv[3].toR8());

    // Without snapping (SnapMode 0, the running object snaps still off) the pointer's point
    // is taken even next to a vertex.
    app.put("SnapMode", std::int32_t{0});
    window->mnuInsertLine_Click();
    const QPoint near = pixelOf(view, 10, 10) + QPoint(2, -2);
    QTest::mouseClick(window->pictureBox(), Qt::LeftButton, {}, near);
    QTest::mouseClick(window->pictureBox(), Qt::LeftButton, {}, far);
    ASSERT_EQ(graphicCount(), 4);
    const Ref free(
        Ref(Ref(Ref(app.get("ActiveDrawing")).get("Graphics")).call("Item", 3)).get("Vertices"));
    EXPECT_NE(Ref(free.call("Item", 0)).get("X").toR8(), 10.0);
}

// The number of graphics in the drawing file, read by an application of its own.
int graphicsInFile(const QString& path) {
    const Ref other(quillex::objects::createApplication());
    const Ref d(Ref(other.get("Drawings")).call("Open", path.toStdU16String()));
    const int n = Ref(d.get("Graphics")).get("Count").toI4();
    other.call("Quit");
    return n;
}

// A copy of the model sample (5 graphics) in a folder of its own.
QString copyOfModel(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("a.qxd"));
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(kModel, path));
    return path;
}

void addLine(const Ref& drawing) {
    Ref(drawing.get("Graphics")).call("AddLineSingle", 1.0, 2.0, 0.0, 3.0, 4.0, 0.0);
}

// Changes through the window or the automation objects show as "*" in the title; selecting
// is no change, and Save writes to the file the drawing came from without asking for one.
TEST_F(Window, TheTitleMarksUnsavedChanges) {
    QTemporaryDir dir;
    const QString path = copyOfModel(dir);
    ASSERT_TRUE(window->openFile(path));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("a.qxd - Quillex"));
    const Ref view = window->currentView();
    QTest::mouseClick(window->pictureBox(), Qt::LeftButton, {}, pixelOf(view, 4, 5));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("a.qxd - Quillex"));

    window->mnuInsertLine_Click();
    QTest::mouseClick(window->pictureBox(), Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseClick(window->pictureBox(), Qt::LeftButton, {}, QPoint(60, 40));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("a.qxd* - Quillex"));

    platform::FileDialogCapture dialogs;
    window->mnuFileSave_Click();
    EXPECT_TRUE(dialogs.requests().empty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("a.qxd - Quillex"));
    EXPECT_EQ(graphicsInFile(path), 6);

    addLine(Ref(app.get("ActiveDrawing")));
    window->mnuViewExtents_Click();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("a.qxd* - Quillex"));
}

// A drawing whose file name is no UTF-8 is saved to that same file, and named so to clients.
TEST_F(Window, SaveWritesToTheFileOfTheExactName) {
    QTemporaryDir dir;
    const std::string name = QFile::encodeName(dir.path()).toStdString() + "/a\xe4\xff.qxd";
    const QString path = QString::fromStdU16String(automation::fileNameToUtf16(name));
    std::filesystem::copy_file(QFile::encodeName(kModel).toStdString(), name);
    ASSERT_TRUE(window->openFile(path));
    const Ref drawing(app.get("ActiveDrawing"));
    EXPECT_EQ(automation::fileNameFromUtf16(drawing.get("FullName").toString()), name);
    addLine(drawing);
    platform::FileDialogCapture dialogs;
    window->mnuFileSave_Click();
    EXPECT_TRUE(dialogs.requests().empty());
    EXPECT_EQ(graphicsInFile(path), 6);
    std::vector<std::string> names;
    for (const auto& e :
         std::filesystem::directory_iterator(QFile::encodeName(dir.path()).toStdString()))
        names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"a\xe4\xff.qxd"});
}

// Closing, exiting and replacing a drawing with unsaved changes asks first: Save writes it,
// Discard drops the changes, Cancel keeps everything as it was.
TEST_F(Window, UnsavedChangesAreAskedAboutBeforeTheyGo) {
    using quillex::app::SaveChoice;
    struct Trigger {
        const char* name;
        std::function<void(quillex::app::MainWindow&)> run;
        bool endsWindow;
    };
    const Trigger triggers[] = {
        {"File Close", [](auto& w) { w.mnuFileClose_Click(); }, false},
        {"File Exit", [](auto& w) { w.mnuFileExit_Click(); }, true},
        {"window close", [](auto& w) { w.close(); }, true},
        {"File New", [](auto& w) { w.mnuFileNew_Click(); }, false},
        {"File Open",
         [](auto& w) {
             platform::FileDialogCapture dialogs;
             dialogs.answer(QStringLiteral(QUILLEX_SAMPLES "/paper.qxd"));
             w.mnuFileOpen_Click();
         },
         false},
    };
    QTemporaryDir dir;
    for (const Trigger& t : triggers) {
        for (const SaveChoice answer :
             {SaveChoice::Save, SaveChoice::Discard, SaveChoice::Cancel}) {
            SCOPED_TRACE(std::string(t.name) + ", answer " +
                         std::to_string(static_cast<int>(answer)));
            restart();
            const QString path = copyOfModel(dir);
            ASSERT_TRUE(window->openFile(path));
            addLine(Ref(app.get("ActiveDrawing")));
            quillex::app::SaveQuestionCapture questions;
            questions.answer(answer);
            t.run(*window);
            EXPECT_EQ(questions.asked(), std::vector<QString>{QStringLiteral("a.qxd")});
            EXPECT_EQ(graphicsInFile(path), answer == SaveChoice::Save ? 6 : 5);
            const bool gone = answer != SaveChoice::Cancel;
            EXPECT_EQ(window->isVisible(), !(gone && t.endsWindow));
            if (!t.endsWindow) {
                EXPECT_EQ(window->windowTitle().startsWith(QStringLiteral("a.qxd")), !gone)
                    << window->windowTitle().toStdString();
            }
            // Discarded changes are not kept in a drawing left open behind the window.
            bool open = false;
            const Ref drawings(app.get("Drawings"));
            for (std::int32_t i = 0; i < drawings.get("Count").toI4(); ++i)
                open = open || Ref(drawings.call("Item", i)).get("Title").toUtf8() == "a.qxd";
            if (answer == SaveChoice::Discard && !t.endsWindow) {
                EXPECT_FALSE(open);
            }
            if (answer == SaveChoice::Cancel) {
                EXPECT_TRUE(open);
            }
        }
        // Without changes nothing is asked.
        restart();
        ASSERT_TRUE(window->openFile(copyOfModel(dir)));
        quillex::app::SaveQuestionCapture questions;
        t.run(*window);
        EXPECT_TRUE(questions.asked().empty()) << t.name;
    }
}

// A drawing that never had a file asks for one on Save, and cancelling that dialog keeps it;
// a drawing behind the window is asked about too when the program ends.
TEST_F(Window, SavingNeedsAFileAndHiddenDrawingsAreAskedAboutOnExit) {
    using quillex::app::SaveChoice;
    window->mnuFileNew_Click();
    addLine(Ref(app.get("ActiveDrawing")));
    {
        quillex::app::SaveQuestionCapture questions;
        questions.answer(SaveChoice::Save);
        platform::FileDialogCapture dialogs;
        dialogs.cancel();
        window->mnuFileClose_Click();
        EXPECT_EQ(dialogs.requests().size(), 1u);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Drawing1* - Quillex"));
    }
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("one"));
    {
        quillex::app::SaveQuestionCapture questions;
        questions.answer(SaveChoice::Save);
        platform::FileDialogCapture dialogs;
        dialogs.answer(saved);
        window->mnuFileNew_Click();  // Drawing1 is saved and stays open behind Drawing2
        EXPECT_EQ(graphicsInFile(saved + QStringLiteral(".qxd")), 1);
    }
    const Ref first(Ref(app.get("Drawings")).call("Item", 0));
    addLine(first);
    quillex::app::SaveQuestionCapture questions;
    questions.answer(SaveChoice::Cancel);
    window->mnuFileExit_Click();
    EXPECT_EQ(questions.asked(), std::vector<QString>{QStringLiteral("one.qxd")});
    EXPECT_TRUE(window->isVisible());
}

// Changes made from outside the window (another process's calls are served from the event
// loop, like these) show without a command of the window: a redraw when the shown drawing
// changed, nothing left of a drawing or view closed from outside, a newly active drawing shown.
TEST_F(Window, FollowsChangesMadeFromOutside) {
    platform::MessageCapture messages;
    ASSERT_TRUE(window->openFile(kModel));
    const Ref view = window->currentView();
    const QRgb background = window->pictureBox()->backColor().rgb();
    auto pixel = [&](QPoint p) { return window->pictureBox()->surface().pixel(p); };

    // Idle: no redraws. A mark in the surface survives.
    const QPoint empty = pixelOf(view, 8, 2);
    ASSERT_EQ(pixel(empty), background);
    window->pictureBox()->surface().setPixel(empty, qRgb(1, 2, 3));
    pollRounds(3);
    EXPECT_EQ(pixel(empty), qRgb(1, 2, 3));

    // A line added from outside is drawn, and the title marks the change.
    Ref drawing(app.get("ActiveDrawing"));
    Ref(drawing.get("Graphics")).call("AddLineSingle", 8.5, 7.2, 0.0, 9.8, 7.2, 0.0);
    const QPoint onLine = pixelOf(view, 9.2, 7.2);
    ASSERT_EQ(pixel(onLine), background);
    pollRounds(1);
    EXPECT_NE(pixel(onLine), background);
    EXPECT_EQ(pixel(empty), background);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("model.qxd* - Quillex"));

    // A drawing added from outside becomes the shown one.
    Ref(app.get("Drawings")).call("Add");
    pollRounds(1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Drawing1 - Quillex"));
    ASSERT_TRUE(window->currentView());

    // Closing it from outside shows the one active then (model.qxd).
    Ref(app.get("ActiveDrawing")).call("Close", false);
    pollRounds(1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("model.qxd* - Quillex"));

    // Its view closed from outside: the window lets go of it.
    window->currentView().call("Close");
    pollRounds(1);
    EXPECT_FALSE(window->currentView());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillex"));

    // And the last drawing closed from outside leaves an empty area.
    window->mnuFileNew_Click();
    ASSERT_TRUE(window->currentView());
    Ref(app.get("Drawings")).call("CloseAll");
    pollRounds(1);
    EXPECT_FALSE(window->currentView());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillex"));
    const QImage& surface = window->pictureBox()->surface();
    EXPECT_EQ(surface.pixel(surface.width() / 2, surface.height() / 2), background);
    EXPECT_TRUE(messages.boxes().empty()) << messages.boxes().front().text.toStdString();
}

// While the line tool waits for its end point, an inverted band follows the pointer: each move
// restores the pixels of the last band, a redraw keeps it, and ending the tool (Enter) ends
// it. The pointer's coordinates show in the status bar all along.
TEST_F(Window, TheLineToolShowsARubberBandAndTheCoordinates) {
    window->mnuFileNew_Click();
    const Ref view = window->currentView();
    platform::PictureBox* box = window->pictureBox();
    const QRgb background = box->backColor().rgb();
    auto pixel = [&](int x, int y) { return box->surface().pixel(x, y); };
    // Drawn by the renderer, whose rounding of the ends may differ by a pixel.
    auto inkNear = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (pixel(x + dx, y + dy) != background) return true;
        return false;
    };
    const auto* coordinates = window->findChild<QLabel*>(QStringLiteral("lblCoordinates"));
    ASSERT_NE(coordinates, nullptr);

    window->mnuInsertLine_Click();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(40, 60));
    QTest::mouseMove(box, QPoint(200, 150));
    EXPECT_NE(pixel(120, 105), background);  // the band's middle
    std::array<Variant, 4> sv{200.0, 150.0, Variant(), Variant()};
    view.invoke("ScreenToView", automation::CallKind::Method, sv);
    EXPECT_EQ(coordinates->text(),
              QStringLiteral("%1, %2").arg(sv[2].toR8(), 0, 'g', 6).arg(sv[3].toR8(), 0, 'g', 6));

    QTest::mouseMove(box, QPoint(100, 200));
    EXPECT_EQ(pixel(120, 105), background);
    EXPECT_NE(pixel(70, 130), background);
    box->refresh();  // as when the window is exposed
    EXPECT_NE(pixel(70, 130), background);
    EXPECT_EQ(pixel(120, 105), background);

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(100, 200));
    ASSERT_EQ(graphicCount(), 1);
    EXPECT_TRUE(inkNear(70, 130));  // the line itself now
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(pixel(120, 105), background);
    QTest::mouseMove(box, QPoint(300, 50));
    EXPECT_EQ(pixel(170, 55), background);  // no band after the line is done
    EXPECT_TRUE(inkNear(70, 130));
    EXPECT_FALSE(coordinates->text().isEmpty());
}

TEST_F(Window, ZoomInAndOutUseTheMagnifyStep) {
    ASSERT_TRUE(window->openFile(kModel));
    Ref(Ref(app.get("Properties")).get("Item", u"MagnifyStep")).put("Value", 4.0, std::int32_t{0});
    const Ref view = window->currentView();
    const double width = propertyValue(view, "Width");
    window->mnuViewZoomIn_Click();
    EXPECT_NEAR(propertyValue(view, "Width"), width / 4, 1e-9 * width);
    window->mnuViewZoomOut_Click();
    window->mnuViewZoomOut_Click();
    EXPECT_NEAR(propertyValue(view, "Width"), width * 4, 1e-9 * width);
}

// The user who cancels a progress window as soon as it shows. The Cancel is posted, as a click
// would be, so the read's own event processing delivers it.
class CancelProgressOnShow : public QObject {
  public:
    CancelProgressOnShow() { qApp->installEventFilter(this); }
    int shown = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* dialog = qobject_cast<QProgressDialog*>(watched);
            dialog && event->type() == QEvent::Show) {
            ++shown;
            QMetaObject::invokeMethod(dialog, &QProgressDialog::cancel, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

// A long read shows its progress and stops when the user cancels; nothing is opened and no
// error is shown.
TEST_F(Window, OpeningALargeDrawingCanBeCancelled) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.qxd"));
    {
        std::ofstream out(path.toStdString());
        out << R"({"format":"quillex-drawing","version":"1.0","graphics":[)";
        for (int i = 0; i < 400000; ++i)
            out << (i ? ",\n" : "") << R"({"type":"GRAPHIC","vertices":[[)" << i << ",1,0],[" << i
                << ",2,0]]}";
        out << "]}";
    }
    // However fast the read, its window shows at the first progress step.
    quillex::app::setProgressWindowDelayForTesting(std::chrono::milliseconds(0));
    CancelProgressOnShow user;
    platform::MessageCapture capture;
    const bool opened = window->openFile(path);
    quillex::app::setProgressWindowDelayForTesting(std::nullopt);
    EXPECT_FALSE(opened);
    EXPECT_EQ(user.shown, 1);
    EXPECT_TRUE(capture.boxes().empty());
    EXPECT_FALSE(app.get("ActiveDrawing").toObject());
}

// With the date regen method and the zoom tool registered (the build registers them when they
// are built), the window offers them: Insert by the method's description, the tool's menu item
// from its command name, with its picture.
TEST(WindowPlugins, OffersRegisteredRegenMethodsAndTools) {
    testsupport::widgetApplication();
    ASSERT_TRUE(automation::classes::find("Todaymark.Regen") &&
                automation::classes::find("MagnifyStep.StepTool"))
        << "the plug-ins are not registered in this build";
    Ref app(quillex::objects::createApplication());
    quillex::app::PluginConfig config;
    config.regenMethods = {QStringLiteral("Todaymark.Regen")};
    config.tools = {QStringLiteral("MagnifyStep.StepTool")};
    {
        quillex::app::MainWindow window(app, config);
        window.mnuFileNew_Click();
        QAction* insert = nullptr;
        QAction* tool = nullptr;
        for (QAction* menu : window.menuBar()->actions()) {
            if (!menu->menu()) continue;
            for (QAction* a : menu->menu()->actions()) {
                if (a->text() == QStringLiteral("&Current Date Regen")) insert = a;
                if (menu->text() == QStringLiteral("&Tools") &&
                    a->text() == QStringLiteral("&MagnifyStep"))
                    tool = a;
            }
        }
        ASSERT_NE(insert, nullptr);
        ASSERT_NE(tool, nullptr);
        EXPECT_FALSE(tool->icon().isNull());
        EXPECT_EQ(tool->statusTip(), QStringLiteral("Change Zoom factor on the fly."));
        // The date graphic goes where it is clicked, and is selected there.
        window.resize(400, 300);
        window.show();
        insert->trigger();
        EXPECT_EQ(window.prompt(), QStringLiteral("Click where the Current Date Regen goes"));
        const Ref graphics(Ref(app.get("ActiveDrawing")).get("Graphics"));
        EXPECT_EQ(graphics.get("Count").toI4(), 0);
        QTest::mouseClick(window.pictureBox(), Qt::LeftButton, {}, QPoint(120, 200));
        ASSERT_EQ(graphics.get("Count").toI4(), 1);
        const Ref date(graphics.call("Item", 0));
        EXPECT_EQ(date.get("Type").toUtf8(), "Todaymark.Regen");
        EXPECT_TRUE(date.get("Selected").toBool());
        EXPECT_TRUE(window.prompt().isEmpty());
        const Ref vertex(Ref(date.get("Vertices")).call("Item", 0));
        EXPECT_EQ(pixelOf(window.currentView(), vertex.get("X").toR8(), vertex.get("Y").toR8()),
                  QPoint(120, 200));
        // Its text was built at that point.
        EXPECT_GT(Ref(date.get("Graphics")).get("Count").toI4(), 0);
        const QString status = window.statusBar()->currentMessage();
        EXPECT_TRUE(status.contains(QStringLiteral("Current Date Regen"))) << status.toStdString();

        // A click on the date's insertion point selects it; Properties opens its page.
        graphics.call("UnselectAll");
        QTest::mouseClick(
            window.pictureBox(), Qt::LeftButton, {},
            pixelOf(window.currentView(), vertex.get("X").toR8(), vertex.get("Y").toR8()));
        EXPECT_TRUE(date.get("Selected").toBool());
        QString page;
        platform::ModalCapture modal([&](QWidget& w) { page = w.windowTitle(); });
        platform::MessageCapture messages;
        window.mnuEditProperties_Click();
        EXPECT_EQ(modal.count(), 1);
        EXPECT_EQ(page, QStringLiteral("Date Format"));
        EXPECT_TRUE(messages.boxes().empty()) << messages.boxes().front().text.toStdString();
    }
    app.call("Quit");
}

}  // namespace
