#pragma once

// The question asked before a drawing with unsaved changes goes away: save it, discard the
// changes, or cancel what would have closed it. Tests answer it with a SaveQuestionCapture.

#include <QString>
#include <deque>
#include <vector>

class QWidget;

namespace quillex::app {

enum class SaveChoice { Save, Discard, Cancel };

// Asks about the drawing with this title (modal; nothing shows while a capture is installed).
SaveChoice askSaveChanges(QWidget* parent, const QString& drawingTitle);

// Records every question instead of showing it and answers from a queue while it lives; an
// exhausted queue answers Cancel, so nothing is lost by a test that did not expect a question.
// Captures nest: the innermost one answers. GUI thread only.
class SaveQuestionCapture {
  public:
    SaveQuestionCapture();
    ~SaveQuestionCapture();
    SaveQuestionCapture(const SaveQuestionCapture&) = delete;
    SaveQuestionCapture& operator=(const SaveQuestionCapture&) = delete;

    void answer(SaveChoice choice) { answers_.push_back(choice); }
    // The titles of the drawings asked about, in order.
    const std::vector<QString>& asked() const { return asked_; }

    SaveChoice record(const QString& drawingTitle);

  private:
    std::deque<SaveChoice> answers_;
    std::vector<QString> asked_;
    SaveQuestionCapture* previous_;
};

}  // namespace quillex::app
