#include "platform/commandline.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "automation/text.h"
#include "platform/translations.h"

namespace platform {

namespace {

QString programName() {
    const QStringList args = QCoreApplication::arguments();
    return args.isEmpty() ? QString() : QFileInfo(args.front()).fileName();
}

// The command line of the parse, for the translated parser and application object an answer
// needs.
int g_argc = 0;
char** g_argv = nullptr;
DeclareOptions g_declare;

void declareCommon(QCommandLineParser& parser) {
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")},
                      QCoreApplication::translate("QCommandLineParser",
                                                  "Displays help on commandline options.")});
    parser.addOption(
        {QStringLiteral("version"),
         QCoreApplication::translate("QCommandLineParser", "Displays version information.")});
}

// Qt's help text, named after the program as it was called rather than by its full path.
QString usage(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    const QString called = QCoreApplication::arguments().value(0);
    if (const qsizetype at = text.indexOf(called); at >= 0 && !called.isEmpty())
        text.replace(at, called.size(), programName());
    return text;
}

// Prints an answer about the command line and ends the program. The texts are made in the
// user's language: with an application object (one of its own when the program has not made
// its own yet) holding the translations, the options are declared and parsed once more, so
// Qt's messages and the program's descriptions are translated alike.
template <typename Text>
[[noreturn]] void answer(std::FILE* to, Text text, int status) {
    {
        std::unique_ptr<QCoreApplication> app;
        if (!QCoreApplication::instance() && g_argv)
            app = std::make_unique<QCoreApplication>(g_argc, g_argv);
        installTranslations();
        QCommandLineParser parser;
        if (g_declare) g_declare(parser);
        declareCommon(parser);
        parser.parse(commandLineArguments(g_argc, g_argv));
        const QByteArray bytes = text(parser).toLocal8Bit();
        std::fputs(bytes.constData(), to);
        std::fflush(to);
    }
    std::exit(status);
}

[[noreturn]] void refuse(const std::function<QString(const QCommandLineParser&)>& message) {
    answer(
        stderr,
        [&](const QCommandLineParser& p) {
            return programName() + QStringLiteral(": ") + message(p) + "\n\n" + usage(p);
        },
        2);
}

}  // namespace

QStringList commandLineArguments(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromStdU16String(automation::fileNameToUtf16(argv[i]));
    return args;
}

std::string fileNameBytes(const QString& argument) {
    return automation::fileNameFromUtf16(argument.toStdU16String());
}

void parseCommandLine(QCommandLineParser& parser, const DeclareOptions& declare, int argc,
                      char** argv) {
    g_argc = argc;
    g_argv = argv;
    g_declare = declare;
    declare(parser);
    declareCommon(parser);
    if (!parser.parse(commandLineArguments(argc, argv)))
        refuse([](const QCommandLineParser& p) { return p.errorText(); });
    if (parser.isSet(QStringLiteral("help"))) answer(stdout, usage, 0);
    if (parser.isSet(QStringLiteral("version")))
        answer(
            stdout,
            [](const QCommandLineParser&) {
                return programName() + QLatin1Char(' ') + QStringLiteral(QX_VERSION) + '\n';
            },
            0);
}

void commandLineError(const char* message, const QStringList& args) {
    refuse([&](const QCommandLineParser&) {
        QString text = QCoreApplication::translate("CommandLine", message);
        for (const QString& a : args) text = text.arg(a);
        return text;
    });
}

}  // namespace platform
