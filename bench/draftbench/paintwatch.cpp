// paintwatch: preloaded (LD_PRELOAD) into each program whose start-up bench_draftbench times,
// so that Draftbench and the floor are watched alike and neither carries code of the
// benchmark's. The first time a main window (a QMainWindow) has been painted, the process
// prints "painted WIDTH HEIGHT" on its standard output and exits at once (nothing is saved or
// torn down).

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint || seen_) return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget == nullptr || qobject_cast<QMainWindow*>(widget->window()) == nullptr)
            return false;
        seen_ = true;
        // Every widget of the window paints in the same pass; report once it has ended.
        QWidget* window = widget->window();
        QTimer::singleShot(0, [window] {
            std::printf("painted %d %d\n", window->width(), window->height());
            std::fflush(stdout);
            std::_Exit(0);
        });
        return false;
    }

  private:
    bool seen_ = false;
};

void watchFirstPaint() {
    QCoreApplication::instance()->installEventFilter(new FirstPaint);
}

}  // namespace

// Runs when the program creates its application object.
Q_COREAPP_STARTUP_FUNCTION(watchFirstPaint)
