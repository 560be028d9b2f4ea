/*
 * Asks the user for a file to open or save through Qt's file dialog, or takes the answer from the
 * innermost living FileDialogCapture. Both askers look for a capture first, so a captured request
 * shows no window and needs no application object. Otherwise they turn the bar-separated filter
 * into Qt's form, run the dialog and return the first selected path. An empty result stands for a
 * cancelled dialog, a missing QApplication or a capture with no answers left.
 */
#include "platform/filedialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>

#include "capturestack.h"

namespace platform {

QString toolkitFilter(const QString& barFilter) {
    const QStringList parts = barFilter.split(u'|');
    QStringList filters;
    // Parts are taken in pairs and an odd last one is dropped: "Drawings|*.qxd;*.bak" gives
    // "Drawings (*.qxd *.bak)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(u';', u' ');
        // A description that already ends in its patterns in parentheses is used as it is.
        if (description.endsWith(u'(' + patterns + u')'))
            filters << description;
        else
            filters << description + QStringLiteral(" (") + patterns + u')';
    }
    // A text without a bar yields no pair and is handed on unchanged.
    if (filters.isEmpty() && !barFilter.isEmpty()) filters << barFilter;
    return filters.join(QStringLiteral(";;"));
}

QString getOpenFileName(QWidget* parent, const OpenFileRequest& request) {
    if (auto* capture = detail::currentCapture<FileDialogCapture>())
        return capture->record(request);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
    QFileDialog dialog(parent, request.title, request.directory, toolkitFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

QString getSaveFileName(QWidget* parent, OpenFileRequest request) {
    request.save = true;
    if (auto* capture = detail::currentCapture<FileDialogCapture>())
        return capture->record(request);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
    QFileDialog dialog(parent, request.title, request.directory, toolkitFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // "Quillex drawing (*.qxd)": the extension a bare name gets while that filter is chosen.
    const auto followFilter = [&dialog](const QString& filter) {
        static const QRegularExpression firstSuffix(QStringLiteral("\\*\\.(\\w+)"));
        // The first pattern decides: "(*.qxd *.bak)" gives "qxd". "*.*" does not match, and the
        // empty capture then clears the suffix.
        dialog.setDefaultSuffix(firstSuffix.match(filter).captured(1));
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followFilter);
    // The signal reports only later changes of filter, so the one chosen at the start is applied
    // by hand.
    followFilter(dialog.selectedNameFilter());
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

FileDialogCapture::FileDialogCapture() : previous_(detail::currentCapture<FileDialogCapture>()) {
    detail::currentCapture<FileDialogCapture>() = this;
}

FileDialogCapture::~FileDialogCapture() {
    detail::currentCapture<FileDialogCapture>() = previous_;
}

QString FileDialogCapture::record(const OpenFileRequest& request) {
    requests_.push_back(request);
    // Answers are used up in order, one per request; after the last, a request reads as cancelled.
    if (answers_.empty()) return {};
    QString answer = answers_.front();
    answers_.pop_front();
    return answer;
}

}  // namespace platform
