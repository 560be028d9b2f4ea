/*
 * Asks the user for a file to open or save and turns the toolkit's answer back into the file's
 * exact name on disk. Both dialogs end in chosenFile, which has exactFileName look up names the
 * toolkit could not decode and returns an empty string for a cancel or an ambiguous name. While a
 * FileDialogCapture lives, its queued answers take the dialog's place but pass through the same
 * lookup. Captures nest as a stack through currentCapture, so they must be destroyed in reverse
 * order of creation.
 */
#include "platform/filedialog.h"

#include <dirent.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>

#include "automation/text.h"
#include "capturestack.h"
#include "platform/messagebox.h"

namespace platform {

namespace {

// The names in the folder `bytes` names that the toolkit shows as `shown`.
std::vector<QByteArray> namesShownAs(const QByteArray& folder, const QString& shown) {
    std::vector<QByteArray> found;
    DIR* dir = ::opendir(folder.isEmpty() ? "/" : folder.constData());
    // A folder that cannot be read counts as having no match, so the caller keeps the name as
    // shown.
    if (dir == nullptr) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (QFile::decodeName(name) == shown) found.push_back(name);
    }
    ::closedir(dir);
    return found;
}

// The dialog's answer as the file it names; a message and no file when it cannot tell which.
QString chosenFile(const QString& shown) {
    if (shown.isEmpty()) return shown;
    if (const auto exact = exactFileName(shown)) return *exact;
    messageBox(QCoreApplication::translate("quillex",
                                           "Several files are shown as \"%1\"; "
                                           "rename them so that they can be told apart.")
                   .arg(shown),
               {}, Icon::Warning);
    return {};
}

}  // namespace

// Rebuilds the path part by part, so each folder is already in its real bytes when the next part
// is looked up in it. Gives nothing when two or more entries of a folder are shown alike.
std::optional<QString> exactFileName(const QString& shown) {
    const QStringList parts = shown.split(u'/');
    QByteArray bytes;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) bytes += '/';
        // Only a name with a replacement character may stand for other bytes.
        if (!parts[i].contains(QChar::ReplacementCharacter)) {
            bytes += QFile::encodeName(parts[i]);
            continue;
        }
        // The folder is what has been built so far without its last slash. For "/a/b" that is ""
        // at "a", which namesShownAs opens as "/", and "/a" at "b"; a relative path starts in ".".
        const QByteArray folder = i == 0 ? QByteArray(".") : bytes.chopped(1);
        const std::vector<QByteArray> names = namesShownAs(folder, parts[i]);
        if (names.size() > 1) return std::nullopt;
        // No match is normal for a file about to be created.
        bytes += names.empty() ? QFile::encodeName(parts[i]) : names.front();
    }
    return QString::fromStdU16String(
        automation::fileNameToUtf16(std::string_view(bytes.constData(), bytes.size())));
}

// Turns "Drawing|*.a;*.b|All|*.*" into "Drawing (*.a *.b);;All (*.*)". A last part without a
// partner is dropped.
QString toolkitFilter(const QString& barFilter) {
    const QStringList parts = barFilter.split(u'|');
    QStringList filters;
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
    // Text without a bar makes no pair and passes through unchanged.
    if (filters.isEmpty() && !barFilter.isEmpty()) filters << barFilter;
    return filters.join(QStringLiteral(";;"));
}

QString getOpenFileName(QWidget* parent, const OpenFileRequest& request) {
    if (auto* capture = detail::currentCapture<FileDialogCapture>())
        return chosenFile(capture->record(request));
    // Widgets need a QApplication; without one the call ends like a cancelled dialog.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
    QFileDialog dialog(parent, request.title, request.directory, toolkitFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return chosenFile(files.isEmpty() ? QString() : files.front());
}

QString getSaveFileName(QWidget* parent, OpenFileRequest request) {
    // Set before the capture check, so that a recorded request also tells a save from an open.
    request.save = true;
    if (auto* capture = detail::currentCapture<FileDialogCapture>())
        return chosenFile(capture->record(request));
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
    QFileDialog dialog(parent, request.title, request.directory, toolkitFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // "Quillex drawing (*.qxd)": the extension a bare name gets while that filter is chosen.
    const auto followFilter = [&dialog](const QString& filter) {
        // "(*.qxd *.txt)" gives "qxd"; "(*.*)" does not match, and the empty capture clears the
        // suffix.
        static const QRegularExpression firstSuffix(QStringLiteral("\\*\\.(\\w+)"));
        dialog.setDefaultSuffix(firstSuffix.match(filter).captured(1));
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followFilter);
    // The signal reports only later changes, so the filter selected at the start is applied here.
    followFilter(dialog.selectedNameFilter());
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return chosenFile(files.isEmpty() ? QString() : files.front());
}

FileDialogCapture::FileDialogCapture() : previous_(detail::currentCapture<FileDialogCapture>()) {
    detail::currentCapture<FileDialogCapture>() = this;
}

FileDialogCapture::~FileDialogCapture() {
    detail::currentCapture<FileDialogCapture>() = previous_;
}

// Answers are used up in order; once none are left, each further request is still recorded but
// counts as cancelled.
QString FileDialogCapture::record(const OpenFileRequest& request) {
    requests_.push_back(request);
    if (answers_.empty()) return {};
    QString answer = answers_.front();
    answers_.pop_front();
    return answer;
}

}  // namespace platform
