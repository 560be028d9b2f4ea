#include "opening.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>
#include <cstdio>
#include <memory>

#include "automation/error.h"
#include "automation/remote/running.h"
#include "hostapp.h"
#include "platform/messagebox.h"
#include "quillex/file/formats.h"
#include "quillex/file/qxd.h"

namespace quillex::app {

namespace {

// Installs a progress callback for the reads of this thread while it lives.
class ProgressScope {
  public:
    // setThreadProgress hands back the callback it replaces. Keeping that one and reinstating it
    // in the destructor lets scopes nest.
    explicit ProgressScope(file::Progress p) : previous_(file::setThreadProgress(std::move(p))) {}
    ~ProgressScope() { file::setThreadProgress(std::move(previous_)); }
    // Not copyable, since a copy would restore the earlier callback a second time.
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

  private:
    file::Progress previous_;
};

std::optional<std::chrono::milliseconds>& delayForTesting() {
    static std::optional<std::chrono::milliseconds> delay;
    return delay;
}

std::chrono::milliseconds progressWindowDelay() {
    return delayForTesting().value_or(std::chrono::milliseconds(300));
}

class WarnScope {
  public:
    // Works as ProgressScope does, for the callback that receives warnings.
    explicit WarnScope(file::Warn w) : previous_(file::setThreadWarn(std::move(w))) {}
    ~WarnScope() { file::setThreadWarn(std::move(previous_)); }
    WarnScope(const WarnScope&) = delete;
    WarnScope& operator=(const WarnScope&) = delete;

  private:
    file::Warn previous_;
};

}  // namespace

void setProgressWindowDelayForTesting(std::optional<std::chrono::milliseconds> delay) {
    delayForTesting() = delay;
}

OpenResult openDrawing(const automation::Ref& application, const QString& path, QWidget* parent) {
    OpenResult result;
    std::unique_ptr<QProgressDialog> dialog;
    bool cancelled = false;
    const qint64 delay = progressWindowDelay().count();
    QElapsedTimer clock;
    clock.start();
    auto progress = [&](std::int64_t done, std::int64_t total) {
        if (parent == nullptr) return true;
        if (!dialog && clock.elapsed() >= delay) {
            dialog = std::make_unique<QProgressDialog>(
                QCoreApplication::translate("quillex", "Opening %1...")
                    .arg(QFileInfo(path).fileName()),
                QCoreApplication::translate("quillex", "Cancel"), 0, 1000, parent);
            dialog->setWindowModality(Qt::WindowModal);
            dialog->setMinimumDuration(0);
            dialog->show();
        }
        if (!dialog) {
            answerWhileReading(done, total);
            return true;
        }
        dialog->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
        {
            // The dialog's events; other processes' calls meanwhile are refused as busy.
            automation::remote::Busy busy("opening \"" + path.toStdString() + "\"");
            QCoreApplication::processEvents();
        }
        if (dialog->wasCanceled()) cancelled = true;
        return !cancelled;
    };
    try {
        ProgressScope scope(progress);
        WarnScope warnings([&](const std::string& w) {
            if (!result.warning.isEmpty()) result.warning += u'\n';
            result.warning += QString::fromStdString(w);
        });
        automation::Ref drawings(application.get("Drawings"));
        result.drawing = automation::Ref(drawings.call("Open", path.toStdU16String()));
    } catch (const automation::Error& e) {
        result.cancelled = cancelled;
        result.error = QString::fromStdString(e.description());
    }
    if (result.drawing && !result.warning.isEmpty()) {
        if (parent == nullptr)
            std::fprintf(stderr, "quillex: warning: %s\n", qPrintable(result.warning));
        else
            platform::messageBox(result.warning, {}, platform::Icon::Warning);
    }
    return result;
}

}  // namespace quillex::app
