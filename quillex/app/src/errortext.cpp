/*
 * Turns a failed open or save into a message by examining the path on disk after the failure.
 * Causes the file system can show, such as a missing file or folder, get a sentence of their own;
 * otherwise a general sentence is followed by the raised description, stripped of its member
 * prefix.
 */
#include "errortext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quillex::app {

namespace {

// The context lupdate gives tr() in this namespace, so the translations find these texts.
QString tr(const char* text) {
    return QCoreApplication::translate("quillex::app", text);
}

// "Drawings.Open: cannot read ...": the member's name is of no use to the reader.
QString withoutMember(QString detail) {
    // In "Drawings.Open: cannot read" the colon is at 13, so 15 characters go. A blank before the
    // colon means ordinary prose, which stays whole.
    const qsizetype colon = detail.indexOf(QStringLiteral(": "));
    if (colon > 0 && !detail.left(colon).contains(u' ')) detail.remove(0, colon + 2);
    return detail;
}

QString withDetail(const QString& plain, const QString& detail) {
    return plain + QStringLiteral("\n\n") + tr("Details: %1").arg(withoutMember(detail));
}

}  // namespace

QString openErrorText(const QString& path, const QString& detail) {
    const QFileInfo file(path);
    const QString name = QDir::toNativeSeparators(path);
    // Existence is tested first, since a missing file also counts as unreadable.
    if (!file.exists()) return tr("%1 cannot be opened: there is no such file.").arg(name);
    if (file.isDir()) return tr("%1 cannot be opened: it is a folder, not a drawing.").arg(name);
    if (!file.isReadable())
        return tr("%1 cannot be opened: you are not allowed to read it.").arg(name);
    // Only the last extension counts, in any case: "plan.DXF" is taken as DXF, "plan.dxf.bak" is
    // not.
    const QString what = file.suffix().compare(QStringLiteral("dxf"), Qt::CaseInsensitive) == 0
                             ? tr("%1 is not a DXF drawing that Quillex can read.")
                             : tr("%1 is not a Quillex drawing, or it is damaged.");
    return withDetail(what.arg(name), detail);
}

QString saveErrorText(const QString& path, const QString& detail) {
    const QString name = QDir::toNativeSeparators(path);
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir()) return tr("%1 cannot be saved: its folder does not exist.").arg(name);
    if (!folder.isWritable())
        return tr("%1 cannot be saved: you are not allowed to write in its folder.").arg(name);
    return withDetail(tr("%1 could not be saved; the file as it was is kept.").arg(name), detail);
}

}  // namespace quillex::app
