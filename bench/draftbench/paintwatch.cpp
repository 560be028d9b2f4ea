// paintwatch: preloaded (LD_PRELOAD) into each program whose start-up bench_draftbench times,
// so that Draftbench and the floor are watched alike and neither carries code of the
// benchmark's. The first time a main window (a QMainWindow) has been painted, the process
// prints "painted WIDTH HEIGHT" on its standard output and exits at once (nothing is saved or
// torn down).

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>

namespace {

class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint || window_ != nullptr) return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget == nullptr || qobject_cast<QMainWindow*>(widget->window()) == nullptr)
            return false;
        window_ = widget->window();
        // Every widget of the window paints in the same pass; report once it has ended, ahead
        // of whatever else the program queued meanwhile.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        return false;
    }

    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        std::printf("painted %d %d\n", window_->width(), window_->height());
        std::fflush(stdout);
        std::_Exit(0);
    }

  private:
    QWidget* window_ = nullptr;
};

void watchFirstPaint() {
    QCoreApplication::instance()->installEventFilter(new FirstPaint);
}

}  // namespace

// Runs when the program creates its application object.
Q_COREAPP_STARTUP_FUNCTION(watchFirstPaint)
