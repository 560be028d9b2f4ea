// The program's start-up: the main window is painted before the program's icon is read, and
// the icon still reaches it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "draftbench/shell/frmmain.h"
#include "draftbench/shell/mainmodule.h"

namespace draftbench {
namespace {

// Watches the program's windows: whether the application had an icon when the main window
// was first painted, and whether the main window has one once the work queued behind that
// paint has run; then ends the program through File > Exit.
class IconWatch : public QObject {
  public:
    bool iconAtFirstPaint = true;
    bool iconAfterwards = false;

    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(object);
        auto* form = widget ? qobject_cast<frmMain*>(widget->window()) : nullptr;
        if (event->type() != QEvent::Paint || form == nullptr || painted_) return false;
        painted_ = true;
        iconAtFirstPaint = !QApplication::windowIcon().isNull();
        // Behind whatever the paint queued: posted calls run in order.
        QTimer::singleShot(0, this, [this, form] {
            QTimer::singleShot(0, this, [this, form] {
                iconAfterwards = !form->windowIcon().isNull();
                form->mnuFileExit_Click();
            });
        });
        return false;
    }

  private:
    bool painted_ = false;
};

TEST(StartUp, PaintsTheMainWindowBeforeReadingTheProgramIcon) {
    char arg0[] = "draftbench";
    char* argv[] = {arg0, nullptr};
    int argc = 1;
    IconWatch watch;
    const EngineFactory engine = registeredEngine();
    const int status = RunDraftbench(argc, argv, [&] {
        qApp->installEventFilter(&watch);
        return engine();
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(watch.iconAtFirstPaint);
    EXPECT_TRUE(watch.iconAfterwards);
}

}  // namespace
}  // namespace draftbench
