#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "automation/error.h"

namespace platform {

// Help engine commands.
inline constexpr std::uint32_t kHelpContents = 3;
inline constexpr std::uint32_t kHelpPartialKey = 0x105;

// One call of the help engine as the caller made it.
struct HelpRequest {
    QWidget* window = nullptr;
    QString helpFile;
    std::uint32_t command = 0;
    std::uintptr_t data = 0;
};

// The help engine: shows the help file for a command. There is no help viewer for the old
// help format here; an existing file is handed to the desktop's viewer. Throws
// automation::Error when the file is missing or cannot be shown.
void winHelp(QWidget* window, const QString& helpFile, std::uint32_t command, std::uintptr_t data);

// Records help calls instead of acting while it lives; optionally fails each call.
class HelpCapture {
  public:
    HelpCapture();
    ~HelpCapture();
    HelpCapture(const HelpCapture&) = delete;
    HelpCapture& operator=(const HelpCapture&) = delete;

    const std::vector<HelpRequest>& requests() const { return requests_; }
    // Makes every following call fail with this error (nothing: succeed).
    void failWith(std::optional<automation::Error> error) { failure_ = std::move(error); }

    void record(const HelpRequest& request);

  private:
    std::vector<HelpRequest> requests_;
    std::optional<automation::Error> failure_;
    HelpCapture* previous_;
};

}  // namespace platform
