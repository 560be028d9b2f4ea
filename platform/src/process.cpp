#include "platform/process.h"

#include <QFileInfo>
#include <QProcess>

#include "capturestack.h"

namespace platform {

bool fileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

void startProgram(const QString& program, const QStringList& arguments) {
    if (auto* capture = detail::currentCapture<ProcessCapture>()) {
        capture->record({program, arguments});
        return;
    }
    const QFileInfo file(program);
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
