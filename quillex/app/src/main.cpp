// quillex: the stand-in host program. A window around the engine with a view of the active
// drawing, or with --headless the same engine without a window, for scripts and tests. While it
// runs, its Application is the running object "Quillex.Application" on the session bus.

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "automation/classregistry.h"
#include "automation/error.h"
#include "batch.h"
#include "config.h"
#include "hostapp.h"
#include "mainwindow.h"
#include "opening.h"
#include "platform/commandline.h"
#include "platform/messagebox.h"
#include "platform/programicon.h"
#include "platform/termination.h"
#include "platform/translations.h"

namespace {

using quillex::app::PluginConfig;

// Why no class can be created under `name`: not registered, or the registry unreadable;
// empty when one can.
QString unregisteredProblem(const QString& name) {
    try {
        if (automation::classes::find(name.toStdString())) return {};
        return QCoreApplication::translate("CommandLine",
                                           "no class is registered as \"%1\" (register its "
                                           "plug-in with qxregsvr first)")
            .arg(name);
    } catch (const automation::Error& e) {
        return QString::fromStdString(e.description());
    }
}

// The names given to --add-regen or --add-tool, checked before anything is stored: a name
// that is no name at all is a usage error (2), one that no class is registered under is not
// added (1), since the host could never create it.
int checkNames(const QStringList& names) {
    int status = 0;
    for (const QString& n : names) {
        if (const QString problem = quillex::app::nameProblem(n); !problem.isEmpty()) {
            std::fprintf(stderr, "quillex: %s\n",
                         qPrintable(QCoreApplication::translate(
                                        "CommandLine", "\"%1\" is not a registered name: %2")
                                        .arg(n, problem)));
            status = 2;
        } else if (const QString missing = unregisteredProblem(n); !missing.isEmpty()) {
            std::fprintf(
                stderr, "quillex: %s\n",
                qPrintable(
                    QCoreApplication::translate("CommandLine", "not added: %1").arg(missing)));
            status = std::max(status, 1);
        }
    }
    return status;
}

// The host program's command line. Each option is declared once here; main() reads them
// through this object.
struct HostOptions {
    QCommandLineOption headless{
        QStringLiteral("headless"),
        QCoreApplication::translate("CommandLine", "Run without a window.")};
    QCommandLineOption addRegen{
        QStringLiteral("add-regen"),
        QCoreApplication::translate("CommandLine", "Offer the regen method registered as NAME."),
        QStringLiteral("NAME")};
    QCommandLineOption removeRegen{
        QStringLiteral("remove-regen"),
        QCoreApplication::translate("CommandLine", "Stop offering a regen method."),
        QStringLiteral("NAME")};
    QCommandLineOption addTool{
        QStringLiteral("add-tool"),
        QCoreApplication::translate("CommandLine", "Offer the tool registered as NAME."),
        QStringLiteral("NAME")};
    QCommandLineOption removeTool{
        QStringLiteral("remove-tool"),
        QCoreApplication::translate("CommandLine", "Stop offering a tool."),
        QStringLiteral("NAME")};
    QCommandLineOption list{
        QStringLiteral("list"),
        QCoreApplication::translate("CommandLine", "List the regen methods and tools offered.")};

    void addTo(QCommandLineParser& parser) const {
        parser.setApplicationDescription(
            QCoreApplication::translate("CommandLine", "The Quillex drawing host."));
        parser.addOptions({headless, addRegen, removeRegen, addTool, removeTool, list});
        parser.addPositionalArgument(
            QStringLiteral("file"),
            QCoreApplication::translate("CommandLine", "A drawing to open."),
            QStringLiteral("[file]"));
    }
    bool editsConfig(const QCommandLineParser& p) const {
        return p.isSet(addRegen) || p.isSet(removeRegen) || p.isSet(addTool) || p.isSet(removeTool);
    }
    // Applies --add-*/--remove-* to the stored lists.
    void edit(const QCommandLineParser& p, PluginConfig& config) const {
        auto add = [](QStringList& names, const QStringList& more) {
            for (const QString& n : more)
                if (!names.contains(n)) names << n;
        };
        auto remove = [](QStringList& names, const QStringList& gone) {
            for (const QString& n : gone) names.removeAll(n);
        };
        add(config.regenMethods, p.values(addRegen));
        remove(config.regenMethods, p.values(removeRegen));
        add(config.tools, p.values(addTool));
        remove(config.tools, p.values(removeTool));
    }
};

// --list, --add-* and --remove-*: the settings edited and listed, no window.
int editAndList(const HostOptions& o, const QCommandLineParser& parser) {
    QTextStream out(stdout);
    PluginConfig config = PluginConfig::load();
    if (o.editsConfig(parser)) {
        if (const int status = checkNames(parser.values(o.addRegen) + parser.values(o.addTool)))
            return status;
        QString failure;
        const bool saved = PluginConfig::edit([&](PluginConfig& stored) { o.edit(parser, stored); },
                                              config, failure);
        if (!saved) {
            std::fprintf(stderr, "quillex: %s\n",
                         qPrintable(QCoreApplication::translate("CommandLine",
                                                                "the settings were not changed: %1")
                                        .arg(failure)));
            return 1;
        }
    }
    if (parser.isSet(o.list)) {
        out << "Regen methods:\n";
        for (const QString& n : config.regenMethods) out << "  " << n << '\n';
        out << "Tools:\n";
        for (const QString& n : config.tools) out << "  " << n << '\n';
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const HostOptions options;
    const quillex::app::BatchOptions batch;
    QCommandLineParser parser;
    platform::parseCommandLine(
        parser,
        [](QCommandLineParser& p) {
            HostOptions().addTo(p);
            quillex::app::BatchOptions().addTo(p);
        },
        argc, argv);
    quillex::app::applyThreadSetting();
    if (batch.requested(parser)) return batch.run(parser, argc, argv);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        platform::commandLineError(
            QT_TRANSLATE_NOOP("CommandLine", "give at most one drawing to open"));
    const bool settingsOnly = options.editsConfig(parser) || parser.isSet(options.list);

    // Without a window there is no need for a display either.
    if ((settingsOnly || parser.isSet(options.headless)) &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillex"));
    QApplication::setOrganizationName(QStringLiteral("Quillex"));
    platform::setProgramTitle(QStringLiteral("Quillex"));
    platform::setProgramIcon(QStringLiteral("quillex"));
    platform::installTranslations();
    if (settingsOnly) return editAndList(options, parser);

    quillex::app::HostApp host;
    QObject::connect(&host, &quillex::app::HostApp::quitRequested, &application,
                     &QCoreApplication::quit);

    if (parser.isSet(options.headless)) {
        if (!files.isEmpty()) {
            const auto r = quillex::app::openDrawing(host.application(), files.front(), nullptr);
            if (!r.drawing) std::fprintf(stderr, "quillex: %s\n", qPrintable(r.error));
        }
        host.registerRunning();
        if (!host.registered())
            std::fputs("quillex: running headless but unreachable (no session bus)\n", stderr);
        // A service manager or a shell's Ctrl+C stops it the way Quit does.
        platform::quitOnTerminationSignals();
        return application.exec();
    }

    const PluginConfig config = PluginConfig::load();
    auto window = std::make_unique<quillex::app::MainWindow>(host.application(), config);
    window->show();
    if (!files.isEmpty()) window->openFile(files.front());
    host.registerRunning();
    QApplication::setQuitOnLastWindowClosed(true);
    const int rc = application.exec();
    window.reset();
    return rc;
}
