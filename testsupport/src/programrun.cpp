/*
 * Runs a child process synchronously and turns its end into a status and decoded output.
 */
#include "testsupport/programrun.h"

#include <QProcess>

namespace testsupport {

ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, const QString& workDir) {
    QProcess p;
    p.setProcessEnvironment(environment);
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    p.start(program, arguments);
    // Also false when the program could not be started; err then holds Qt's message instead of the
    // program's output.
    if (!p.waitForFinished(120000)) return {-1, {}, p.errorString()};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace testsupport
