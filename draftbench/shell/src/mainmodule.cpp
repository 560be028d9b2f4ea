#include "draftbench/shell/mainmodule.h"

#include <QApplication>
#include <QCommandLineParser>

#include "draftbench/shell/frmsplash.h"
#include "platform/commandline.h"
#include "platform/locale.h"
#include "platform/messagebox.h"
#include "platform/programicon.h"
#include "platform/translations.h"

namespace draftbench {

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
    QApplication::setApplicationName("Draftbench");
    platform::setProgramTitle("Draftbench");
    platform::setProgramIcon(QStringLiteral("draftbench"));
    platform::installTranslations();
    platform::installUserNumberFormat();
    EngineModule engine(std::move(factory));
    std::unique_ptr<frmMain> main = Main(engine);
    if (!files.isEmpty()) main->routines().OpenChosenFile(files.front());
    return app.exec();
}

}  // namespace draftbench
