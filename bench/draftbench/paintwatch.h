#pragma once

// The end of a start-up measured as a whole process: the first time a window of the given
// class has been painted, the process prints "painted WIDTH HEIGHT" on its standard output and
// exits at once (nothing is saved or torn down).

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace benchsupport {

class FirstPaint : public QObject {
  public:
    explicit FirstPaint(const char* windowClass) : windowClass_(windowClass) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint || seen_) return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget == nullptr || !widget->window()->inherits(windowClass_)) return false;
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
    const char* windowClass_;
    bool seen_ = false;
};

// Installs the watcher on the application, which must exist.
inline void reportFirstPaintOf(const char* windowClass) {
    qApp->installEventFilter(new FirstPaint(windowClass));
}

}  // namespace benchsupport
