#pragma once

// The command line every program shares: --help and --version answered, unknown options
// refused with the usage and exit status 2, file names kept as the bytes they were given as.
// The answers are in the user's language, as the windows are.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

namespace platform {

// Adds a program's description, options and arguments to a parser. Its texts go through
// QCoreApplication::translate("CommandLine", ...): the parse itself needs no application
// object, so they are declared once more, translated, when an answer is printed.
using DeclareOptions = std::function<void(QCommandLineParser&)>;

// The arguments as given, each decoded as a file name (automation::fileNameToUtf16), so a
// name that is not UTF-8 still reaches the file it names.
QStringList commandLineArguments(int argc, char** argv);

// The bytes of a file name given on the command line: the inverse of commandLineArguments.
std::string fileNameBytes(const QString& argument);

// Declares the options on `parser`, adds --help and --version and parses the arguments.
// --help prints the usage and --version one line, both on standard output, and the program
// exits 0; an unknown option or a missing value prints the problem and the usage on standard
// error and exits 2. Needs no application object, so a program answers without a display.
void parseCommandLine(QCommandLineParser& parser, const DeclareOptions& declare, int argc,
                      char** argv);

// Ends the program as a wrong command line does: the message and the usage on standard error,
// exit status 2. `message` is a text of the context "CommandLine" (marked with QT_TRANSLATE_NOOP),
// translated here, its %1, %2... replaced by `args`.
[[noreturn]] void commandLineError(const char* message, const QStringList& args = {});

}  // namespace platform
