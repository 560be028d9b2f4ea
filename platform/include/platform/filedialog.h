#pragma once

#include <QString>
#include <QWidget>
#include <deque>
#include <optional>
#include <vector>

namespace platform {

// What a file dialog is asked to do.
struct OpenFileRequest {
    QString title;
    // "description|pattern[|description|pattern...]", several patterns joined by ';'.
    QString filter;
    bool mustExist = true;  // open an existing file
    QString directory;
    // Set by getSaveFileName: a save dialog ("Save" button, asks before replacing a file).
    bool save = false;
    QString fileName;  // the name proposed in `directory`
};

// The filter in the toolkit's form ("Quillex drawing Files (*.qxd)").
QString toolkitFilter(const QString& barFilter);

// Shows a modal file-open dialog; the chosen file's path, empty on cancel. With a
// FileDialogCapture installed it answers instead.
QString getOpenFileName(QWidget* parent, const OpenFileRequest& request);
// Shows a modal save dialog (request.save is set); the chosen path, empty on cancel. A name
// typed without an extension takes the first one of the chosen filter. Captured like an open.
QString getSaveFileName(QWidget* parent, OpenFileRequest request);

// A path as the toolkit shows names (bytes that are no UTF-8 decoded as replacement
// characters), turned back into the file it names, in the form commandLineArguments gives
// (automation::fileNameToUtf16 of its bytes). A name no file of its folder shows as is new
// and stays as it reads; nullopt when several files of one folder show as that same name.
std::optional<QString> exactFileName(const QString& shown);

// Answers file dialogs from a queue of answers while it lives (an empty answer is a cancel;
// an exhausted queue cancels) and records every request.
class FileDialogCapture {
  public:
    FileDialogCapture();
    ~FileDialogCapture();
    FileDialogCapture(const FileDialogCapture&) = delete;
    FileDialogCapture& operator=(const FileDialogCapture&) = delete;

    void answer(const QString& path) { answers_.push_back(path); }
    void cancel() { answers_.push_back(QString()); }
    const std::vector<OpenFileRequest>& requests() const { return requests_; }

    QString record(const OpenFileRequest& request);

  private:
    std::deque<QString> answers_;
    std::vector<OpenFileRequest> requests_;
    FileDialogCapture* previous_;
};

}  // namespace platform
