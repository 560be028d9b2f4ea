#pragma once

// The real host program in a process of its own, on the test's private session bus.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <csignal>

#include "automation/ref.h"
#include "automation/remote/running.h"

namespace blocksmith::testing {

class HostProcess {
  public:
    // Starts `quillex --headless` with the arguments and waits until it can be attached.
    explicit HostProcess(const QStringList& arguments = {}) {
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QStringLiteral(QUILLEX_PROGRAM),
                       QStringList{QStringLiteral("--headless")} + arguments);
        EXPECT_TRUE(process_.waitForStarted(10000));
        QElapsedTimer clock;
        clock.start();
        while (!application_) {
            try {
                application_ = automation::Ref(automation::getActiveObject("Quillex.Application"));
            } catch (const automation::Error& e) {
                if (clock.elapsed() > 20000 || process_.state() == QProcess::NotRunning) {
                    ADD_FAILURE() << "the host did not come up: " << e.description();
                    return;
                }
                QThread::msleep(50);
            }
        }
    }
    ~HostProcess() {
        application_ = {};
        process_.kill();
        process_.waitForFinished(5000);
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // The host's Application, as the test inspects it.
    const automation::Ref& application() const { return application_; }
    bool running() const { return process_.state() == QProcess::Running; }
    // Stops the host where it is, so calls to it wait until resume(): a host busy for as long
    // as the test needs.
    void pause() const { ::kill(static_cast<pid_t>(process_.processId()), SIGSTOP); }
    void resume() const { ::kill(static_cast<pid_t>(process_.processId()), SIGCONT); }

  private:
    QProcess process_;
    automation::Ref application_;
};

}  // namespace blocksmith::testing
