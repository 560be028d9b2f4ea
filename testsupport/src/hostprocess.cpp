/*
 * Starts the host program as a child process and polls until its Application can be reached, then
 * holds that reference until the destructor kills the process. Start and attach failures are
 * reported to GoogleTest rather than thrown, so a test can still reach its own checks.
 */
#include "testsupport/hostprocess.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <csignal>

#include "automation/error.h"
#include "automation/remote/running.h"

namespace testsupport {

automation::Ref attachWhenUp(const QProcess& host, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        try {
            return automation::Ref(automation::getActiveObject("Quillex.Application"));
        } catch (const automation::Error&) {
            // Checked only after a failed attempt, so even a zero limit gets one try; the bare
            // throw passes on the error just caught.
            if (clock.elapsed() > limit.count() || host.state() == QProcess::NotRunning) throw;
            QThread::msleep(50);
        }
    }
}

HostProcess::HostProcess(const QStringList& arguments, const QProcessEnvironment& environment) {
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(QStringLiteral(QX_HOST_PROGRAM),
                   QStringList{QStringLiteral("--headless")} + arguments);
    if (!process_.waitForStarted(10000)) {
        ADD_FAILURE() << "the host did not start: " << process_.errorString().toStdString();
        return;
    }
    try {
        application_ = attachWhenUp(process_);
    } catch (const automation::Error& e) {
        ADD_FAILURE() << "the host did not come up: " << e.description();
    }
}

HostProcess::~HostProcess() {
    // The reference is dropped while its host still exists. The kill is SIGKILL, which also ends a
    // host that pause() left stopped.
    application_ = {};
    process_.kill();
    process_.waitForFinished(5000);
}

void HostProcess::signal(int number) const {
    // Never pid 0, which would signal this whole process group.
    if (const qint64 pid = process_.processId(); pid > 0) ::kill(static_cast<pid_t>(pid), number);
}

}  // namespace testsupport
