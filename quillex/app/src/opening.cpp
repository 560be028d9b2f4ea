#include "opening.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>
#include <memory>

#include "automation/error.h"
#include "quillex/file/qxd.h"

namespace quillex::app {

namespace {

// Installs a progress callback for the reads of this thread while it lives.
class ProgressScope {
  public:
    explicit ProgressScope(file::Progress p) : previous_(file::setThreadProgress(std::move(p))) {}
    ~ProgressScope() { file::setThreadProgress(std::move(previous_)); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

  private:
    file::Progress previous_;
};

}  // namespace

OpenResult openDrawing(const automation::Ref& application, const QString& path, QWidget* parent) {
    OpenResult result;
    std::unique_ptr<QProgressDialog> dialog;
    bool cancelled = false;
    QElapsedTimer clock;
    clock.start();
    auto progress = [&](std::int64_t done, std::int64_t total) {
        if (parent == nullptr) return true;
        // Only a read that takes a while shows a window.
        if (!dialog && clock.elapsed() > 300) {
            dialog = std::make_unique<QProgressDialog>(
                QCoreApplication::translate("quillex", "Opening %1...")
                    .arg(QFileInfo(path).fileName()),
                QCoreApplication::translate("quillex", "Cancel"), 0, 1000, parent);
            dialog->setWindowModality(Qt::WindowModal);
            dialog->setMinimumDuration(0);
            dialog->show();
        }
        if (dialog) {
            dialog->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
            QCoreApplication::processEvents();
            if (dialog->wasCanceled()) cancelled = true;
        }
        return !cancelled;
    };
    try {
        ProgressScope scope(progress);
        automation::Ref drawings(application.get("Drawings"));
        result.drawing = automation::Ref(drawings.call("Open", path.toStdU16String()));
    } catch (const automation::Error& e) {
        result.cancelled = cancelled;
        result.error = QString::fromStdString(e.description());
    }
    return result;
}

}  // namespace quillex::app
