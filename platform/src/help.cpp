/*
 * Passes a help file to the desktop's opener or, while a capture object is current, stores the
 * request there and opens nothing. Captures nest: the constructor keeps the one it replaces and
 * the destructor puts it back, so they must be destroyed in reverse order of creation.
 */
#include "platform/help.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "capturestack.h"

namespace platform {

void winHelp(QWidget* window, const QString& helpFile, std::uint32_t command, std::uintptr_t data) {
    if (auto* capture = detail::currentCapture<HelpCapture>()) {
        capture->record({window, helpFile, command, data});
        return;
    }
    const QFileInfo file(helpFile);
    if (helpFile.isEmpty() || !file.isFile())
        throw automation::Error(automation::Error::kFileNotFound,
                                "File not found: " + helpFile.toStdString());
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath())))
        throw automation::Error(automation::Error::kInvalidCall,
                                "Cannot show the help file " + helpFile.toStdString());
}

HelpCapture::HelpCapture() : previous_(detail::currentCapture<HelpCapture>()) {
    detail::currentCapture<HelpCapture>() = this;
}

HelpCapture::~HelpCapture() {
    detail::currentCapture<HelpCapture>() = previous_;
}

void HelpCapture::record(const HelpRequest& request) {
    // Stored before the throw, so a request that is made to fail is still in the list.
    requests_.push_back(request);
    if (failure_) throw *failure_;
}

}  // namespace platform
