#include "platform/programicon.h"

#include <QApplication>
#include <QDir>

namespace platform {

QIcon programIcon(const QString& program) {
    // The built-in icons: one folder per pixel size, as the hicolor theme is laid out.
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& size : sizes.entryList(QDir::Dirs)) {
        const QString file = sizes.filePath(size + QLatin1Char('/') + program + ".png");
        if (QFile::exists(file)) icon.addFile(file);
    }
    return icon;
}

void setProgramIcon(const QString& program) {
    QApplication::setWindowIcon(programIcon(program));
}

}  // namespace platform
