// quillex: the stand-in host program. A window around the engine with a view of the active
// drawing, or with --headless the same engine without a window, for scripts and tests. While it
// runs, its Application is the running object "Quillex.Application" on the session bus.

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "automation/classregistry.h"
#include "automation/error.h"
#include "config.h"
#include "hostapp.h"
#include "mainwindow.h"
#include "opening.h"
#include "platform/messagebox.h"

namespace {

using quillex::app::PluginConfig;

bool registered(const QString& name) {
    try {
        return automation::classes::find(name.toStdString()).has_value();
    } catch (const automation::Error&) {
        return false;  // an unreadable registry: only the warning is at stake
    }
}

// The names given to --add-regen or --add-tool, checked: nothing is stored when one is no
// name at all; a name that no class is registered under is kept, with a warning (its plug-in
// may be registered later).
bool checkNames(const QStringList& names) {
    bool ok = true;
    for (const QString& n : names) {
        if (const QString problem = quillex::app::nameProblem(n); !problem.isEmpty()) {
            std::fprintf(stderr, "quillex: \"%s\" is not a registered name: %s\n", qPrintable(n),
                         qPrintable(problem));
            ok = false;
        } else if (!registered(n)) {
            std::fprintf(stderr,
                         "quillex: warning: no class is registered as \"%s\"; added anyway\n",
                         qPrintable(n));
        }
    }
    return ok;
}

// Applies --add-*/--remove-* to the stored lists.
void editConfig(const QCommandLineParser& p, const QCommandLineOption& addRegen,
                const QCommandLineOption& removeRegen, const QCommandLineOption& addTool,
                const QCommandLineOption& removeTool, PluginConfig& config) {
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

// Whether the program will show no window: running headless, or only editing or listing
// its settings.
bool needsNoWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        for (std::string_view option : {"--headless", "--list", "--add-regen", "--remove-regen",
                                        "--add-tool", "--remove-tool", "--help", "-h"})
            if (a == option ||
                (a.starts_with(option) && a.size() > option.size() && a[option.size()] == '='))
                return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Without a window there is no need for a display either.
    if (needsNoWindow(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillex"));
    QApplication::setOrganizationName(QStringLiteral("Quillex"));
    platform::setProgramTitle(QStringLiteral("Quillex"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Quillex drawing host."));
    parser.addHelpOption();
    const QCommandLineOption headless(QStringLiteral("headless"),
                                      QStringLiteral("Run without a window."));
    const QCommandLineOption addRegen(QStringLiteral("add-regen"),
                                      QStringLiteral("Offer the regen method registered as NAME."),
                                      QStringLiteral("NAME"));
    const QCommandLineOption removeRegen(QStringLiteral("remove-regen"),
                                         QStringLiteral("Stop offering a regen method."),
                                         QStringLiteral("NAME"));
    const QCommandLineOption addTool(QStringLiteral("add-tool"),
                                     QStringLiteral("Offer the tool registered as NAME."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption removeTool(QStringLiteral("remove-tool"),
                                        QStringLiteral("Stop offering a tool."),
                                        QStringLiteral("NAME"));
    const QCommandLineOption list(QStringLiteral("list"),
                                  QStringLiteral("List the regen methods and tools offered."));
    parser.addOptions({headless, addRegen, removeRegen, addTool, removeTool, list});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A drawing to open."),
                                 QStringLiteral("[file]"));
    parser.process(application);

    QTextStream out(stdout);
    PluginConfig config = PluginConfig::load();
    if (parser.isSet(addRegen) || parser.isSet(removeRegen) || parser.isSet(addTool) ||
        parser.isSet(removeTool)) {
        if (!checkNames(parser.values(addRegen) + parser.values(addTool))) return 2;
        editConfig(parser, addRegen, removeRegen, addTool, removeTool, config);
        if (!config.save()) {
            std::fputs("quillex: cannot write the settings\n", stderr);
            return 1;
        }
        if (!parser.isSet(list)) return 0;
    }
    if (parser.isSet(list)) {
        out << "Regen methods:\n";
        for (const QString& n : config.regenMethods) out << "  " << n << '\n';
        out << "Tools:\n";
        for (const QString& n : config.tools) out << "  " << n << '\n';
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fputs("quillex: give at most one drawing to open\n", stderr);
        return 2;
    }

    quillex::app::HostApp host;
    QObject::connect(&host, &quillex::app::HostApp::quitRequested, &application,
                     &QCoreApplication::quit);

    if (parser.isSet(headless)) {
        if (!files.isEmpty()) {
            const auto r = quillex::app::openDrawing(host.application(), files.front(), nullptr);
            if (!r.drawing) std::fprintf(stderr, "quillex: %s\n", qPrintable(r.error));
        }
        host.registerRunning();
        if (!host.registered())
            std::fputs("quillex: running headless but unreachable (no session bus)\n", stderr);
        return application.exec();
    }

    auto window = std::make_unique<quillex::app::MainWindow>(host.application(), config);
    window->show();
    if (!files.isEmpty()) window->openFile(files.front());
    host.registerRunning();
    QApplication::setQuitOnLastWindowClosed(true);
    const int rc = application.exec();
    window.reset();
    return rc;
}
