#include "draftbench/shell/mainmodule.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QEvent>
#include <QFontMetrics>
#include <QImageReader>
#include <QTimer>
#include <functional>
#include <thread>

#include "draftbench/shell/frmsplash.h"
#include "platform/commandline.h"
#include "platform/locale.h"
#include "platform/messagebox.h"
#include "platform/programicon.h"
#include "platform/translations.h"

namespace draftbench {

namespace {

// Runs `then` once, after the first pass that paints any part of `window`.
class AfterFirstPaint : public QObject {
  public:
    AfterFirstPaint(QWidget& window, std::function<void()> then)
        : window_(window), then_(std::move(then)) {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(object);
        if (event->type() == QEvent::Paint && widget != nullptr && widget->window() == &window_) {
            qApp->removeEventFilter(this);
            // The rest of the window paints in the same pass.
            QTimer::singleShot(0, this, then_);
        }
        return false;
    }

  private:
    QWidget& window_;
    std::function<void()> then_;
};

// Two steps the first windows wait for without needing this thread, each started on a worker
// as soon as the application object exists: setting up fonts (reading the font configuration,
// filling the font database, loading the window font) and loading Qt's image format plug-ins
// (the first picture read loads every one; the style's frame and the menu bar read theirs
// before the first paint). Qt makes both thread-safe: this thread, when it gets there, waits
// for what a worker is still doing instead of doing it again.
class WarmUp {
    std::jthread fonts_{[] { QFontMetrics(QGuiApplication::font()).height(); }};
    std::jthread imagePlugins_{[] {
        QBuffer nothing;
        nothing.open(QIODevice::ReadOnly);
        // No format and no content: every plug-in is asked.
        QImageReader(&nothing).canRead();
    }};
};

}  // namespace

std::unique_ptr<frmMain> Main(EngineModule& engine) {
    {
        frmSplash splash;
        splash.show();
        // Painted now: no window messages are processed until the engine is up.
        splash.repaint();
        engine.StartEngine();
    }
    auto main = std::make_unique<frmMain>(engine);
    main->show();
    return main;
}

int RunDraftbench(int argc, char** argv, EngineFactory factory) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A drawing program over the Quillex engine."));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A drawing to open."),
                                 QStringLiteral("[file]"));
    platform::parseCommandLine(parser, argc, argv);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        platform::commandLineError(parser, QStringLiteral("give at most one drawing to open"));

    QApplication app(argc, argv);
    const WarmUp warmUp;
    QApplication::setApplicationName("Draftbench");
    platform::setProgramTitle("Draftbench");
    platform::installTranslations();
    platform::installUserNumberFormat();
    EngineModule engine(std::move(factory));
    std::unique_ptr<frmMain> main = Main(engine);
    // Reading the icon's pictures (and, on X11, handing each window every size) waits until
    // the main window has been painted: neither window's content depends on it.
    const AfterFirstPaint setIcon(*main,
                                  [] { platform::setProgramIcon(QStringLiteral("draftbench")); });
    if (!files.isEmpty()) main->routines().OpenChosenFile(files.front());
    return app.exec();
}

}  // namespace draftbench
