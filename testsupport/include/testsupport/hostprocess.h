#pragma once

// The real host program in a process of its own, on the test's session bus.

#include <QProcess>
#include <QStringList>
#include <chrono>
#include <csignal>

#include "automation/ref.h"

namespace testsupport {

// The Application the host program running in `host` publishes, once it has (asked every
// 50 ms); rethrows the last automation::Error when the process ends first or `limit` passes
// (a guard against a host that never comes up, never a verdict).
automation::Ref attachWhenUp(const QProcess& host,
                             std::chrono::milliseconds limit = std::chrono::seconds(20));

// `quillex --headless` of this build with `arguments`, attached; the test fails when the host
// does not come up (application() is empty then). Killed when this ends.
class HostProcess {
  public:
    explicit HostProcess(
        const QStringList& arguments = {},
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // The host's Application, as the test inspects it.
    const automation::Ref& application() const { return application_; }
    bool running() const { return process_.state() == QProcess::Running; }
    // Stops the host where it is, so calls to it wait until resume(): a host busy for as long
    // as the test needs.
    void pause() const { signal(SIGSTOP); }
    void resume() const { signal(SIGCONT); }

  private:
    void signal(int number) const;

    QProcess process_;
    automation::Ref application_;
};

}  // namespace testsupport
