#include "draftbench/shell/mainmodule.h"

#include <fontconfig/fontconfig.h>
#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QEvent>
#include <QFontDatabase>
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

// Steps the first windows wait for without needing this thread, each started on a worker as
// soon as it can start. Reading the system's font configuration (fontconfig's files, the
// longest step before any text can be measured) needs no application object, so it runs while
// that is made. Once the application object exists: loading Qt's image format plug-ins (the
// first picture read loads every one; the style's frame and the menu bar read theirs before
// the first paint), loading the engine's library (creating the engine still waits for the
// splash to be painted) and filling Qt's font database. Only that: Qt keeps the fonts it loads
// per thread, and the database stays locked while one loads, so a font loaded here would be
// loaded again by the window thread after waiting for this one. Each is thread-safe (fontconfig,
// Qt's font database and the class loader lock): this thread, when it gets there, waits for what a
// worker is still doing instead of doing it again.
class FontConfiguration {
  public:
    // Waits until it has been read. Qt reads it when first asked for a font, and a read
    // started while this one runs would start over instead of waiting for it.
    void wait() { read_.join(); }

  private:
    std::jthread read_{[] { FcInit(); }};
};

class WarmUp {
  public:
    // Called once the application object exists.
    explicit WarmUp(FontConfiguration& fontConfiguration) {
        // Before this thread asks for any font.
        fontConfiguration.wait();
        fontDatabase_ = std::jthread([] {
            QGuiApplication::font();
            QFontDatabase::families();
        });
    }

  private:
    std::jthread imagePlugins_{[] {
        QBuffer nothing;
        nothing.open(QIODevice::ReadOnly);
        // No format and no content: every plug-in is asked.
        QImageReader(&nothing).canRead();
    }};
    std::jthread engineLibrary_{loadRegisteredEngineLibrary};
    std::jthread fontDatabase_;
};
}  // namespace

std::unique_ptr<frmMain> Main(EngineModule& engine) {
    {
        frmSplash splash;
        splash.show();
        // Painted now: no window messages are processed until the engine is up. Showing a
        // splash window before the event loop runs paints it already where the window system
        // exposes it at once; a second paint would only repeat the first.
        if (!splash.painted()) splash.repaint();
        engine.StartEngine();
    }
    auto main = std::make_unique<frmMain>(engine);
    main->show();
    return main;
}

int RunDraftbench(int argc, char** argv, EngineFactory factory) {
    QCommandLineParser parser;
    platform::parseCommandLine(
        parser,
        [](QCommandLineParser& p) {
            p.setApplicationDescription(QCoreApplication::translate(
                "CommandLine", "A drawing program over the Quillex engine."));
            p.addPositionalArgument(
                QStringLiteral("file"),
                QCoreApplication::translate("CommandLine", "A drawing to open."),
                QStringLiteral("[file]"));
        },
        argc, argv);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        platform::commandLineError(
            QT_TRANSLATE_NOOP("CommandLine", "give at most one drawing to open"));

    FontConfiguration fontConfiguration;
    QApplication app(argc, argv);
    const WarmUp warmUp(fontConfiguration);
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
