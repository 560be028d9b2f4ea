/*
 * Shows windows modally through a nested event loop, and turns an unhandled error into a message
 * and exit status 1. Both paths first look for a current capture, which can drive the window or
 * take the status instead. Captures form a stack linked by previous_, so they must be destroyed in
 * reverse order of construction.
 */
#include "platform/windowhelpers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "capturestack.h"
#include "platform/messagebox.h"

namespace platform {
namespace {

// Ends a nested loop when its window hides.
class HideWatcher : public QObject {
  public:
    HideWatcher(QWidget& window, QEventLoop& loop) : loop_(loop) {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) loop_.quit();
        return QObject::eventFilter(watched, event);
    }

  private:
    QEventLoop& loop_;
};

}  // namespace

void showModal(QWidget& window) {
    QPointer<QWidget> guard(&window);
    const Qt::WindowModality previous = window.windowModality();
    // Set before show(), since Qt does not apply a modality change to a window already visible.
    if (window.isWindow()) window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(window, loop);
    QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window.show();
    if (auto* capture = detail::currentCapture<ModalCapture>()) {
        // Queued so that the handler runs inside the loop below, where hiding the window can end
        // it; with the loop as context, it is dropped if the loop goes first.
        QTimer::singleShot(0, &loop, [capture, guard] {
            if (guard) capture->run(*guard);
        });
    }
    // A window hidden or destroyed during show() has already sent its quit, which a loop not yet
    // running ignores, so exec() would then wait with nothing to end it.
    if (guard && guard->isVisible()) loop.exec(QEventLoop::DialogExec);
    if (guard) guard->setWindowModality(previous);
}

ModalCapture::ModalCapture(std::function<void(QWidget&)> handler)
    : handler_(std::move(handler)), previous_(detail::currentCapture<ModalCapture>()) {
    detail::currentCapture<ModalCapture>() = this;
}

ModalCapture::~ModalCapture() {
    detail::currentCapture<ModalCapture>() = previous_;
}

void ModalCapture::run(QWidget& window) {
    ++count_;
    QPointer<QWidget> guard(&window);
    if (handler_) handler_(window);
    // Hiding is what releases showModal's loop. The handler may have closed or deleted the window
    // itself, hence the guard.
    if (guard && guard->isVisible()) guard->hide();
}

QString unhandledErrorText(const automation::Error& error) {
    return QStringLiteral("Run-time error '%1':\n\n%2")
        .arg(error.number())
        .arg(QString::fromStdString(error.description()));
}

void reportUnhandledError(const automation::Error& error) {
    messageBox(unhandledErrorText(error));
    constexpr int kStatus = 1;
    if (auto* capture = detail::currentCapture<ExitCapture>()) {
        // This path and the event-loop path below both return, so the caller's next statements
        // still run.
        capture->record(kStatus);
        return;
    }
    auto* app = QCoreApplication::instance();
    // QCoreApplication::exit acts on the calling thread's loops, so other threads, or a program
    // without an application object, end the process directly.
    if (app && QThread::currentThread() == app->thread() && QCoreApplication::eventDispatcher()) {
        // Every running loop returns and exec() hands the status to main; should no loop be
        // running yet, the first one to run ends the process instead.
        QCoreApplication::exit(kStatus);
        QTimer::singleShot(0, app, [] {
            std::fflush(nullptr);
            std::exit(kStatus);
        });
        return;
    }
    std::fflush(nullptr);
    std::exit(kStatus);
}

ExitCapture::ExitCapture() : previous_(detail::currentCapture<ExitCapture>()) {
    detail::currentCapture<ExitCapture>() = this;
}

ExitCapture::~ExitCapture() {
    detail::currentCapture<ExitCapture>() = previous_;
}

}  // namespace platform
