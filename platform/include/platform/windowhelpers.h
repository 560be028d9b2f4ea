#pragma once

#include <QWidget>
#include <exception>
#include <functional>
#include <vector>

#include "automation/error.h"

namespace platform {

// Runs one statement and swallows its failure (an automation::Error or any std::exception),
// so "every step that fails is skipped" reads one helper per statement. True when it ran
// through.
template <typename Statement>
bool skipOnFailure(Statement&& statement) noexcept {
    try {
        std::forward<Statement>(statement)();
        return true;
    } catch (const automation::Error&) {
        return false;
    } catch (const std::exception&) {
        return false;
    } catch (...) {
        return false;
    }
}

// Shows a window application-modally and returns once it is hidden (or destroyed), running
// a nested event loop meanwhile. With a ModalCapture installed, its handler runs inside the
// loop once the window shows.
void showModal(QWidget& window);

// Acts on modal windows in tests: the handler runs inside showModal's loop once the window
// shows; a window still visible after the handler is hidden, so no test waits.
class ModalCapture {
  public:
    explicit ModalCapture(std::function<void(QWidget&)> handler = {});
    ~ModalCapture();
    ModalCapture(const ModalCapture&) = delete;
    ModalCapture& operator=(const ModalCapture&) = delete;

    int count() const { return count_; }
    void run(QWidget& window);

  private:
    std::function<void(QWidget&)> handler_;
    int count_ = 0;
    ModalCapture* previous_;
};

// The text of the unhandled-error report: "Run-time error '<number>':\n\n<description>".
QString unhandledErrorText(const automation::Error& error);

// The report of an unhandled error: a message box (the program's title as caption) with the
// error's number and description, then the program ends with exit status 1: the running
// event loops quit (the caller returns straight to the loop), or, with no loop running, the
// process exits. With an ExitCapture installed the exit is only recorded. Call it as the
// last statement of a top-level handler.
void reportUnhandledError(const automation::Error& error);

// Records exit requests instead of ending the program while it lives.
class ExitCapture {
  public:
    ExitCapture();
    ~ExitCapture();
    ExitCapture(const ExitCapture&) = delete;
    ExitCapture& operator=(const ExitCapture&) = delete;

    const std::vector<int>& statuses() const { return statuses_; }
    void record(int status) { statuses_.push_back(status); }

  private:
    std::vector<int> statuses_;
    ExitCapture* previous_;
};

}  // namespace platform
