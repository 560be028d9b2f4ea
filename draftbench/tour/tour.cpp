// The headless tour of Draftbench: opens a drawing (or starts a new one), draws two lines with
// mouse events, selects one, and writes screenshots of the main window into the folder it is
// given. Runs without a display.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "draftbench/shell/frmmain.h"
#include "draftbench/shell/frmsplash.h"
#include "draftbench/shell/mainmodule.h"
#include "platform/commandline.h"
#include "platform/filedialog.h"
#include "platform/locale.h"
#include "platform/messagebox.h"
#include "platform/programicon.h"
#include "platform/twips.h"
#include "platform/windowhelpers.h"

namespace {

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

QString shot(draftbench::frmMain& form, const QDir& dir, const QString& name) {
    settle();
    // Grabbing repaints the window, and a repaint of the drawing area redraws the view over
    // the rubber band; the shot shows the area as the user sees it, and the area keeps it.
    const QImage area = form.picBox->surface().copy();
    QPixmap window = form.grab();
    form.picBox->surface() = area;
    form.picBox->flush();
    {
        QPainter painter(&window);
        painter.drawImage(form.picBox->mapTo(&form, QPoint(0, 0)), area);
        // The space button sits on the area's corner, above it.
        form.cmSpaceMode->render(&painter, form.cmSpaceMode->mapTo(&form, QPoint(0, 0)));
    }
    const QString path = dir.filePath(name);
    if (!window.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("wrote %s\n", qPrintable(path));
    return path;
}

void click(QWidget* area, QPoint at) {
    QTest::mouseMove(area, at);
    QTest::mouseClick(area, Qt::LeftButton, {}, at);
}

// Moves the pointer from one point to another in steps, as a hand would.
void glide(QWidget* area, QPoint from, QPoint to) {
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(area, from + (to - from) * i / 10);
}

}  // namespace

int main(int argc, char** argv) {
    // A test driver: its texts are not translated.
    QCommandLineParser parser;
    const QCommandLineOption drawing(QStringLiteral("drawing"),
                                     QStringLiteral("Open FILE first (else draw into a new one)."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("Write the screenshots into DIR (required)."),
                                    QStringLiteral("DIR"));
    platform::parseCommandLine(
        parser,
        [&](QCommandLineParser& p) {
            p.setApplicationDescription(QStringLiteral(
                "Drives Draftbench without a display and writes screenshots of it."));
            p.addOptions({drawing, output});
        },
        argc, argv);
    if (!parser.positionalArguments().isEmpty()) platform::commandLineError("takes options only");
    if (!parser.isSet(output)) platform::commandLineError("say where to write: --output DIR");

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tour's window geometry must not replace the user's stored one.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

    QApplication app(argc, argv);
    QApplication::setApplicationName("Draftbench");
    platform::setProgramTitle("Draftbench");
    platform::setProgramIcon(QStringLiteral("draftbench"));
    platform::installUserNumberFormat();

    const QDir out(QFileInfo(parser.value(output)).absoluteFilePath());
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(out.path()));
        return 1;
    }

    platform::MessageCapture boxes;
    boxes.onBox([](const platform::MessageRecord& box) {
        std::printf("message: %s\n", qPrintable(box.text));
    });

    QStringList shots;
    {
        // The splash as start-up shows it, for a moment, while the engine starts.
        draftbench::frmSplash splash;
        splash.show();
        settle();
        const QString path = out.filePath("0-splash.png");
        if (splash.grab().save(path)) shots << path;
    }

    draftbench::EngineModule engine;
    std::unique_ptr<draftbench::frmMain> form = draftbench::Main(engine);
    if (!engine.EngineApp) {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    platform::setWindowWidthTwips(*form, 12000);
    platform::setWindowHeightTwips(*form, 8400);
    settle();

    shots << shot(*form, out, "1-started.png");

    if (parser.isSet(drawing)) {
        platform::FileDialogCapture dialog;
        dialog.answer(parser.value(drawing));
        form->mnuFileOpen->trigger();
    } else {
        form->mnuFileNew->trigger();
    }
    if (!engine.CurrentView) {
        std::fprintf(stderr, "no drawing could be opened\n");
        return 1;
    }
    if (parser.isSet(drawing)) std::printf("opened %s\n", qPrintable(parser.value(drawing)));
    shots << shot(*form, out, "2-opened.png");

    QWidget* area = form->picBox;
    const int w = area->width(), h = area->height();
    const QPoint a1(w / 6, h * 3 / 4), b1(w * 5 / 6, h / 5);
    const QPoint a2(w / 6, h / 5), b2(w * 2 / 3, h * 4 / 5);
    form->mnuInsertLineSingle->trigger();
    click(area, a1);
    glide(area, a1, b1);
    click(area, b1);
    click(area, a2);
    glide(area, a2, (a2 + b2) / 2);
    shots << shot(*form, out, "3-rubber-band.png");
    glide(area, (a2 + b2) / 2, b2);
    click(area, b2);
    form->mnuViewRefresh->trigger();
    shots << shot(*form, out, "4-two-lines.png");

    form->mnuEditSelect->trigger();
    click(area, (a1 + b1) / 2);
    shots << shot(*form, out, "5-selected.png");
    // The user widens the palette with the splitter and opens its two branches.
    const QPoint grip(form->imgSplitter->width() / 2, form->imgSplitter->height() / 2);
    QTest::mousePress(form->imgSplitter, Qt::LeftButton, {}, grip);
    QTest::mouseMove(form->imgSplitter, grip + QPoint(90, 0));
    QTest::mouseRelease(form->imgSplitter, Qt::LeftButton, {}, grip + QPoint(90, 0));
    form->tvTreeView->expandAll();
    shots << shot(*form, out, "6-palette.png");

    // The two dialogs, as they open from the menus.
    {
        platform::ModalCapture capture([&](QWidget& dialog) {
            settle();
            const QString name =
                dialog.windowTitle() == "Options" ? "7-options.png" : "8-about.png";
            const QString path = out.filePath(name);
            if (dialog.grab().save(path)) {
                std::printf("wrote %s\n", qPrintable(path));
                shots << path;
            }
        });
        form->mnuViewOptions->trigger();
        form->mnuHelpAbout->trigger();
    }

    std::printf("lines added: %d, messages: %d\n", form->routines().state().LinesAdded,
                int(boxes.boxes().size()));
    form->mnuFileExit_Click();
    std::printf("screenshots: %s\n", qPrintable(shots.join(' ')));
    return 0;
}
