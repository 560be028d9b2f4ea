#include "platform/process.h"

#include <QFileInfo>
#include <QProcess>

#include "capturestack.h"

namespace platform {
namespace {

// A path as the registry or calling code may give it: in quotes, with backslash separators.
QString localPath(const QString& path) {
    QString local = path.trimmed();
    if (local.size() >= 2 && local.front() == u'"' && local.back() == u'"')
        local = local.mid(1, local.size() - 2);
    local.replace(u'\\', u'/');
    return local;
}

}  // namespace

bool fileExists(const QString& path) {
    const QString local = localPath(path);
    return !local.isEmpty() && QFileInfo(local).isFile();
}

void startProgram(const QString& program, const QStringList& arguments) {
    if (auto* capture = detail::currentCapture<ProcessCapture>()) {
        capture->record({program, arguments});
        return;
    }
    const QFileInfo file(localPath(program));
    if (!file.isFile())
        throw automation::Error(automation::Error::kFileNotFound,
                                "File not found: " + program.toStdString());
    if (!file.isExecutable())
        throw automation::Error(automation::Error::kInvalidCall,
                                "Not a program: " + program.toStdString());
    // Started directly, without a shell; the window system gives a new program's first window
    // the focus in its normal state.
    if (!QProcess::startDetached(file.absoluteFilePath(), arguments, file.absolutePath()))
        throw automation::Error(automation::Error::kInvalidCall,
                                "Cannot start " + program.toStdString());
}

ProcessCapture::ProcessCapture() : previous_(detail::currentCapture<ProcessCapture>()) {
    detail::currentCapture<ProcessCapture>() = this;
}

ProcessCapture::~ProcessCapture() {
    detail::currentCapture<ProcessCapture>() = previous_;
}

void ProcessCapture::record(const ProgramStart& start) {
    starts_.push_back(start);
    if (failure_) throw *failure_;
}

}  // namespace platform
