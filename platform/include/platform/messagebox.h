#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace platform {

// The icon of a message box.
enum class Icon { None, Information, Warning, Critical };
// The buttons of a message box; this system only uses OK.
enum class Buttons { OK };
// The button that closed a box.
enum class Answer { OK };

// One message box as the caller asked for it (the caption already resolved).
struct MessageRecord {
    QString text;
    QString caption;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::OK;
    bool operator==(const MessageRecord&) const = default;
};

// The title a box without a caption of its own carries: the one set here, else
// QCoreApplication::applicationName().
QString programTitle();
void setProgramTitle(const QString& title);

// Shows a modal message box and returns the button pressed. An empty caption means the
// program's title. With a MessageCapture installed nothing is shown.
Answer messageBox(const QString& text, const QString& caption = {}, Icon icon = Icon::None,
                  Buttons buttons = Buttons::OK);

// The system beep. With a BeepCapture installed it is only counted.
void beep();

// Records every message box instead of showing it, answering OK, while it lives. Captures
// nest: the innermost one records. GUI thread only.
class MessageCapture {
  public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    // Every box asked for, in order.
    const std::vector<MessageRecord>& boxes() const { return boxes_; }
    // Texts only, for short assertions.
    std::vector<QString> texts() const;
    void clear() { boxes_.clear(); }
    // Called for each box at the moment it would show (to look at state mid-way).
    void onBox(std::function<void(const MessageRecord&)> handler) { handler_ = std::move(handler); }

    Answer record(const MessageRecord& box);

  private:
    std::vector<MessageRecord> boxes_;
    std::function<void(const MessageRecord&)> handler_;
    MessageCapture* previous_;
};

// Counts beeps instead of sounding them while it lives.
class BeepCapture {
  public:
    BeepCapture();
    ~BeepCapture();
    BeepCapture(const BeepCapture&) = delete;
    BeepCapture& operator=(const BeepCapture&) = delete;

    int count() const { return count_; }
    void clear() { count_ = 0; }
    void record() { ++count_; }

  private:
    int count_ = 0;
    BeepCapture* previous_;
};

}  // namespace platform
