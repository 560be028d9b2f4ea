/*
 * Shows message boxes and sounds beeps, or records them while a capture is current. The capture is
 * asked first, then whether the process has a QApplication; without one a message goes to stderr
 * and a beep is dropped. Captures nest through their saved predecessor and must end in reverse
 * order of creation.
 */
#include "platform/messagebox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <cstdio>

#include "capturestack.h"

namespace platform {
namespace {

QString& titleOverride() {
    static QString title;
    return title;
}

QMessageBox::Icon toolkitIcon(Icon icon) {
    switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Critical:
            return QMessageBox::Critical;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

QString programTitle() {
    // An empty title means no override, so setting an empty one brings the application name back.
    if (!titleOverride().isEmpty()) return titleOverride();
    return QCoreApplication::applicationName();
}

void setProgramTitle(const QString& title) {
    titleOverride() = title;
}

Answer messageBox(const QString& text, const QString& caption, Icon icon, Buttons buttons) {
    // The caption is settled before the branches, so a capture records the same title a user would
    // see.
    const MessageRecord box{text, caption.isEmpty() ? programTitle() : caption, icon, buttons};
    if (auto* capture = detail::currentCapture<MessageCapture>()) return capture->record(box);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No windows in this process (a tool or a console test): say it where it can be read.
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(box.caption), qUtf8Printable(box.text));
        return Answer::OK;
    }
    QMessageBox dialog(toolkitIcon(box.icon), box.caption, box.text, QMessageBox::Ok,
                       QApplication::activeWindow());
    // exec() runs its own event loop until the box is closed, so other events of the program can
    // be handled before this call returns.
    dialog.exec();
    return Answer::OK;
}

void beep() {
    if (auto* capture = detail::currentCapture<BeepCapture>()) {
        capture->record();
        return;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

MessageCapture::MessageCapture() : previous_(detail::currentCapture<MessageCapture>()) {
    detail::currentCapture<MessageCapture>() = this;
}

MessageCapture::~MessageCapture() {
    detail::currentCapture<MessageCapture>() = previous_;
}

std::vector<QString> MessageCapture::texts() const {
    std::vector<QString> result;
    for (const auto& box : boxes_) result.push_back(box.text);
    return result;
}

Answer MessageCapture::record(const MessageRecord& box) {
    boxes_.push_back(box);
    // The box is already stored here, so a handler that calls texts() finds it in the list.
    if (handler_) handler_(box);
    return Answer::OK;
}

BeepCapture::BeepCapture() : previous_(detail::currentCapture<BeepCapture>()) {
    detail::currentCapture<BeepCapture>() = this;
}

BeepCapture::~BeepCapture() {
    detail::currentCapture<BeepCapture>() = previous_;
}

}  // namespace platform
