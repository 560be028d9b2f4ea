#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "automation/error.h"

namespace platform {

// Starts a program detached, in a normal window with the focus. The program is a file path,
// never a command line for a shell, so text read from outside cannot add commands or
// arguments; surrounding quotes are dropped and backslash separators become '/'. Throws
// automation::Error (file not found, not a program, cannot start) on failure. A capture gets
// the program text as the caller gave it.
void startProgram(const QString& program, const QStringList& arguments = {});

// Whether a file exists (and is a file, not a folder); the path read as startProgram does.
bool fileExists(const QString& path);

// One program start as asked for.
struct ProgramStart {
    QString program;
    QStringList arguments;
};

// Records program starts instead of starting anything while it lives; optionally fails.
class ProcessCapture {
  public:
    ProcessCapture();
    ~ProcessCapture();
    ProcessCapture(const ProcessCapture&) = delete;
    ProcessCapture& operator=(const ProcessCapture&) = delete;

    const std::vector<ProgramStart>& starts() const { return starts_; }
    void failWith(std::optional<automation::Error> error) { failure_ = std::move(error); }

    void record(const ProgramStart& start);

  private:
    std::vector<ProgramStart> starts_;
    std::optional<automation::Error> failure_;
    ProcessCapture* previous_;
};

}  // namespace platform
