#pragma once

// A program run to its end, as a test sees it from outside.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

struct ProgramRun {
    int status = -1;  // the exit code; -1 when the program crashed or did not end
    QString out, err;
};

// Runs `program` with `arguments` in `environment` (in `workDir` unless empty) and waits for its
// end, for two minutes at the most: a guard against a program that hangs, never a verdict.
ProgramRun runProgram(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    const QString& workDir = {});

}  // namespace testsupport
