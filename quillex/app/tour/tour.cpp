// The headless tour of the host program's drafting tools: draws with the command line and the
// mouse (lines chained from a snapped end, a polyline, a rectangle, circles, an arc), selects
// by window and crossing, moves, copies, rotates, scales, mirrors, offsets and trims; then
// places texts, polyline arcs and tangent circles, edits by grips and sets layers; and writes a
// screenshot of the window after each into the folder it is given. Runs without a display.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "automation/ref.h"
#include "draftsettings.h"
#include "mainwindow.h"
#include "platform/commandline.h"
#include "platform/messagebox.h"
#include "quillex/objects/host.h"

namespace {

using automation::Ref;
using automation::Variant;

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class Tour {
  public:
    Tour(quillex::app::MainWindow& window, QDir out) : w_(window), out_(std::move(out)) {}

    // The window as the user sees it, rubber band and marker included.
    void shot(const char* name) {
        settle();
        platform::PictureBox* box = w_.pictureBox();
        const QImage area = box->surface().copy();
        QPixmap window = w_.grab();
        box->surface() = area;
        box->flush();
        {
            QPainter painter(&window);
            painter.drawImage(box->mapTo(&w_, QPoint(0, 0)), area);
        }
        const QString path = out_.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        if (!window.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        std::printf("wrote %s\n", qPrintable(path));
        shots_ << path;
    }
    // Typed in the drawing area, then Enter.
    void type(const char* text) {
        QTest::keyClicks(w_.pictureBox(), QString::fromLatin1(text));
        QTest::keyClick(w_.pictureBox(), Qt::Key_Return);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(w_.pictureBox(), k, mods);
    }
    QPoint at(double x, double y) const {
        std::array<Variant, 6> wv{x, y, 0.0, Variant(), Variant(), Variant()};
        w_.currentView().invoke("WorldToView", automation::CallKind::Method, wv);
        std::array<Variant, 5> sv{wv[3], wv[4], Variant(), Variant(), Variant()};
        w_.currentView().invoke("ViewToScreen", automation::CallKind::Method, sv);
        return {static_cast<int>(sv[2].toR8()), static_cast<int>(sv[3].toR8())};
    }
    void move(QPoint p) { QTest::mouseMove(w_.pictureBox(), p); }
    void click(QPoint p, Qt::KeyboardModifiers mods = {}) {
        move(p);
        QTest::mouseClick(w_.pictureBox(), Qt::LeftButton, mods, p);
    }
    void dragTo(QPoint from, QPoint to) {
        click(from);
        for (int i = 1; i <= 10; ++i) move(from + (to - from) * i / 10);
    }
    const QStringList& shots() const { return shots_; }

  private:
    quillex::app::MainWindow& w_;
    QDir out_;
    QStringList shots_;
};

}  // namespace

int main(int argc, char** argv) {
    // A test driver: its texts are not translated.
    QCommandLineParser parser;
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("Write the screenshots into DIR (required)."),
                                    QStringLiteral("DIR"));
    platform::parseCommandLine(
        parser,
        [&](QCommandLineParser& p) {
            p.setApplicationDescription(QStringLiteral(
                "Drives the host program's drafting tools without a display and writes "
                "screenshots of them."));
            p.addOptions({output});
        },
        argc, argv);
    if (!parser.positionalArguments().isEmpty()) platform::commandLineError("takes options only");
    if (!parser.isSet(output)) platform::commandLineError("say where to write: --output DIR");
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tour's settings (snaps, recent files) must not replace the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

    QApplication qapp(argc, argv);
    const QDir out(QFileInfo(parser.value(output)).absoluteFilePath());
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(out.path()));
        return 1;
    }
    platform::MessageCapture boxes;
    boxes.onBox([](const platform::MessageRecord& box) {
        std::printf("message: %s\n", qPrintable(box.text));
    });

    quillex::app::DraftSettings settings;  // a grid of one unit for its shot
    settings.gridSpacing = 1;
    settings.save();
    const Ref app(quillex::objects::createApplication());
    QStringList shots;
    {
        quillex::app::MainWindow window(app, quillex::app::PluginConfig{});
        window.resize(960, 720);
        window.show();
        settle();
        window.mnuFileNew_Click();
        const Ref view = window.currentView();
        view.put("Left", -3.0);
        view.put("Top", 23.0);
        view.put("Width", 36.0);
        view.put("Height", 33.0);
        Tour t(window, out);

        // Lines typed and chained, closed.
        t.type("L");
        for (const char* p : {"0,0", "@8,0", "@8<90", "@-8,0"}) t.type(p);
        t.type("C");
        t.shot("01-line-chain-closed");
        // A line from the square's corner, snapped: the marker and its name at the pointer.
        t.type("L");
        t.move(t.at(8, 8) + QPoint(3, -3));
        t.shot("02-endpoint-snap-marker");
        t.click(t.at(8, 8) + QPoint(3, -3));
        t.move(t.at(4, 0) + QPoint(2, 3));
        t.shot("03-midpoint-snap-from-the-corner");
        t.click(t.at(4, 0) + QPoint(2, 3));
        t.key(Qt::Key_Return);
        // Polyline, rectangle, circles, an arc.
        t.type("PL");
        for (const char* p : {"10,0", "@4,3", "@4,-3", "@2,5"}) t.type(p);
        t.key(Qt::Key_Return);
        t.type("REC");
        t.type("10,8");
        t.type("@9,5");
        t.shot("04-polyline-and-rectangle");
        t.type("C");
        t.type("4,15");
        t.type("3");
        t.type("C");
        t.type("2P");
        t.type("20,15");
        t.type("26,15");
        t.type("A");
        for (const char* p : {"9,15", "12,18", "15,15"}) t.type(p);
        t.shot("05-circles-and-arc");
        // Tangent to the first circle from a point above it.
        t.type("L");
        t.type("4,21");
        t.move(t.at(6.4, 16.8) + QPoint(2, -2));
        t.shot("06-tangent-snap");
        t.key(Qt::Key_Escape);
        // Window (solid) and crossing (dashed) selection.
        t.dragTo(t.at(-1, 10), t.at(9, -1));
        t.shot("07-window-selection-in-progress");
        t.click(t.at(9, -1));
        t.shot("08-window-selected-the-square");
        t.key(Qt::Key_Escape);
        t.dragTo(t.at(16.5, 2), t.at(11, 9));
        t.shot("09-crossing-selection-in-progress");
        t.click(t.at(11, 9));
        t.shot("10-crossing-selected-polyline-and-rectangle");
        // Move, copy, rotate, scale, mirror of the selection.
        t.type("M");
        t.type("10,0");
        t.type("@0,-1");
        t.shot("11-moved-down-one");
        t.type("CO");
        t.type("10,-1");
        t.type("@0,-6");
        t.key(Qt::Key_Return);
        t.shot("12-copied-below");
        t.type("RO");
        t.type("20,-1");
        t.type("15");
        t.shot("13-rotated-15-degrees");
        t.type("SC");
        t.type("10,-1");
        t.type("0.75");
        t.shot("14-scaled-by-three-quarters");
        t.key(Qt::Key_Escape);
        t.key(Qt::Key_Escape);
        t.click(t.at(4, 12));  // the circle's edge
        t.type("MI");
        t.type("9,0");
        t.type("9,1");
        t.type("N");
        t.shot("15-circle-mirrored");
        // Offset of the big circle outwards and of the square inwards; a line trimmed back
        // to the square.
        t.key(Qt::Key_Escape);
        t.type("O");
        t.type("1.5");
        t.click(t.at(7, 15));
        t.click(t.at(9, 15));
        t.click(t.at(0, 4));
        t.click(t.at(1, 4));
        t.key(Qt::Key_Return);
        t.shot("16-offset-circle-and-square");
        t.type("L");
        t.type("-2,6");
        t.type("@12,0");
        t.key(Qt::Key_Return);
        t.type("TR");
        t.click(t.at(-1, 6));
        t.click(t.at(9.5, 6));
        t.key(Qt::Key_Return);
        t.shot("17-line-trimmed-to-the-square");
        // The grid, ortho on.
        t.key(Qt::Key_Escape);
        t.key(Qt::Key_F7);
        t.key(Qt::Key_F8);
        t.type("L");
        t.type("22,0");
        t.move(t.at(28, 1.5));
        t.shot("18-grid-and-ortho");
        window.cancelTool();  // directly: a window never made active takes no shortcut keys

        // A clean sheet (Select All, Delete) for texts, arcs in polylines, tangent circles,
        // grips and layers.
        window.mnuEditSelectAll_Click();
        window.mnuEditDelete_Click();
        const Ref second = window.currentView();
        second.put("Left", -2.0);
        second.put("Top", 24.0);
        second.put("Width", 36.0);
        second.put("Height", 28.0);
        t.type("T");
        for (const char* p : {"0,20", "1.2", "0", "Ground floor plan", "Scale 1:50"}) t.type(p);
        t.key(Qt::Key_Return);
        t.type("T");
        for (const char* p : {"14,8", "", "90", "Turned text"}) t.type(p);
        t.key(Qt::Key_Return);
        // The editor's lines, typed once it shows.
        QTimer editor;
        QObject::connect(&editor, &QTimer::timeout, [&editor] {
            if (auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                d->setTextValue(QStringLiteral("Kitchen\nDining room\nTerrace"));
                d->accept();
                editor.stop();
            }
        });
        editor.start(20);
        t.type("MT");
        t.type("16,21");
        t.type("28,14");
        t.shot("19-text-and-multiline-text");
        t.type("PL");
        for (const char* p : {"0,0", "8,0", "A", "8,6", "L", "2,6", "A", "CL"}) t.type(p);
        t.type("PL");
        t.type("12,0");
        t.type("18,0");
        t.type("A");
        t.move(t.at(21, 4));
        t.shot("20-polyline-arc-in-progress");
        t.type("21,4");
        t.key(Qt::Key_Return);
        t.type("L");
        t.type("24,0");
        t.type("@8,0");
        t.key(Qt::Key_Return);
        t.type("L");
        t.type("24,0");
        t.type("@0,10");
        t.key(Qt::Key_Return);
        t.type("C");
        t.type("TTR");
        t.click(t.at(28, 0));
        t.click(t.at(24, 6));
        t.type("2");
        t.type("C");
        t.type("29,8");
        t.type("1");
        t.type("C");
        t.type("T");
        t.click(t.at(24, 8.5));
        t.click(t.at(28, 8));
        t.type("2");
        t.shot("21-tangent-tangent-radius-circles");
        t.click(t.at(28, 0));  // the line and the small circle selected: their grips
        t.click(t.at(29, 9));
        t.click(t.at(32, 0));  // the line's end made hot
        t.move(t.at(32, -1));
        t.shot("22-grips-and-a-hot-grip");
        t.type("@0,-1");
        window.cancelTool();  // the selection goes
        {
            const Ref layers(Ref(app.get("ActiveDrawing")).get("Layers"));
            const Ref walls(layers.call("Add", u"Walls"));
            walls.put("Color", std::int32_t{1});
            const Ref notes(layers.call("Add", u"Notes"));
            notes.put("Color", std::int32_t{3});
            Ref(layers.call("Add", u"Hidden")).put("Color", std::int32_t{5});
        }
        t.type("LA");
        t.type("Walls");
        t.type("REC");
        t.type("0,10");
        t.type("@10,6");
        t.type("LA");
        t.type("LO");
        t.type("Notes");
        t.type("LA");
        t.type("OFF");
        t.type("Hidden");
        t.move(t.at(5, 13));
        t.shot("23-layers-panel-rectangle-on-the-current-layer");
        shots = t.shots();
    }
    app.call("Quit");
    std::printf("screenshots: %s\n", qPrintable(shots.join(u' ')));
    return 0;
}
