#include "platform/commandline.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "automation/text.h"

namespace platform {

namespace {

QString programName() {
    const QStringList args = QCoreApplication::arguments();
    return args.isEmpty() ? QString() : QFileInfo(args.front()).fileName();
}

// The arguments of the parse, for the application object an answer may need.
int g_argc = 0;
char** g_argv = nullptr;

// Prints an answer about the command line and ends the program. The texts need the
// application object that Qt's parser names the program by; a program that has not made its
// own yet gets a plain one for the answer.
template <typename Text>
[[noreturn]] void answer(std::FILE* to, Text text, int status) {
    {
        std::unique_ptr<QCoreApplication> app;
        if (!QCoreApplication::instance() && g_argv)
            app = std::make_unique<QCoreApplication>(g_argc, g_argv);
        const QByteArray bytes = text().toLocal8Bit();
        std::fputs(bytes.constData(), to);
        std::fflush(to);
    }
    std::exit(status);
}

// Qt's help text, named after the program as it was called rather than by its full path.
QString usage(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    const QString called = QCoreApplication::arguments().value(0);
    if (const qsizetype at = text.indexOf(called); at >= 0 && !called.isEmpty())
        text.replace(at, called.size(), programName());
    return text;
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

void parseCommandLine(QCommandLineParser& parser, int argc, char** argv) {
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("QCommandLineParser", "Displays help on commandline options."));
    const QCommandLineOption version(
        QStringLiteral("version"),
        QCoreApplication::translate("QCommandLineParser", "Displays version information."));
    parser.addOption(help);
    parser.addOption(version);
    g_argc = argc;
    g_argv = argv;
    const bool parsed = parser.parse(commandLineArguments(argc, argv));
    if (!parsed) commandLineError(parser, parser.errorText());
    if (parser.isSet(help))
        answer(
            stdout, [&] { return usage(parser); }, 0);
    if (parser.isSet(version))
        answer(
            stdout,
            [] { return programName() + QLatin1Char(' ') + QStringLiteral(QX_VERSION) + '\n'; }, 0);
}

void commandLineError(const QCommandLineParser& parser, const QString& message) {
    answer(
        stderr,
        [&] { return programName() + QStringLiteral(": ") + message + "\n\n" + usage(parser); }, 2);
}

}  // namespace platform
