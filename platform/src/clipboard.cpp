/*
 * Puts an image on the system clipboard and reads one back, answering false or a null image when
 * the process has no QGuiApplication, because Qt's clipboard exists only with one.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

bool putClipboardImage(const QImage& image) {
    if (image.isNull() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setImage(image);
    return true;
}

QImage clipboardImage() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->image() : QImage();
}

}  // namespace platform
