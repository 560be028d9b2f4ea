#pragma once

// The program's one Application: created at start, registered as the running object
// "Quillex.Application" for other processes, and watched so that the program ends when a
// client calls Quit.

#include <QObject>
#include <QTimer>
#include <cstdint>

#include "automation/ref.h"

namespace quillex::app {

inline constexpr const char* kRunningName = "Quillex.Application";

// Serves the events that came while a drawing is being read, other processes' calls among
// them refused as busy (the host's reads call it as they go).
void answerWhileReading(std::int64_t done, std::int64_t total);

class HostApp : public QObject {
    Q_OBJECT
  public:
    HostApp();
    ~HostApp() override;

    const automation::Ref& application() const { return application_; }
    // Makes the application reachable from other processes; done once the program is ready,
    // so that a client never attaches to a host still opening its first drawing.
    void registerRunning();
    bool hasQuit() const;
    // Whether other processes can reach the application on the session bus.
    bool registered() const { return registered_; }

  signals:
    // A client (or the program) called Application.Quit.
    void quitRequested();

  private:
    automation::Ref application_;
    bool registered_ = false;
    QTimer watch_;
};

}  // namespace quillex::app
