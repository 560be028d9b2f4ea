#pragma once

// The command line every program shares: --help and --version answered, unknown options
// refused with the usage and exit status 2, file names kept as the bytes they were given as.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <string>

namespace platform {

// The arguments as given, each decoded as a file name (automation::fileNameToUtf16), so a
// name that is not UTF-8 still reaches the file it names.
QStringList commandLineArguments(int argc, char** argv);

// The bytes of a file name given on the command line: the inverse of commandLineArguments.
std::string fileNameBytes(const QString& argument);

// Adds --help and --version to `parser` and parses the arguments. --help prints the usage and
// --version one line, both on standard output, and the program exits 0; an unknown option or
// a missing value prints the problem and the usage on standard error and exits 2. Needs no
// application object, so a program answers without a display.
void parseCommandLine(QCommandLineParser& parser, int argc, char** argv);

// Ends the program as a wrong command line does: the message and the usage on standard error,
// exit status 2.
[[noreturn]] void commandLineError(const QCommandLineParser& parser, const QString& message);

}  // namespace platform
