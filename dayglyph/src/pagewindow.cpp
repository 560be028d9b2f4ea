#include "pagewindow.h"

#include <QApplication>
#include <QPointer>
#include <QThread>

#include "automation/error.h"

namespace dayglyph::page {

namespace {

// Not owning: the window is freed by `discard` or by the toolkit at exit, never by a static
// destructor that may run after the toolkit is gone.
QPointer<frmCoordText>& current() {
    static QPointer<frmCoordText> window;
    return window;
}

// The window of the showing in progress, if any.
QPointer<frmCoordText>& showing() {
    static QPointer<frmCoordText> window;
    return window;
}

void checkToolkit() {
    const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        throw automation::Error(automation::Error::kInvalidCall,
                                "The Date Format page needs the host's user interface");
    if (QThread::currentThread() != app->thread())
        throw automation::Error(automation::Error::kInvalidCall,
                                "The Date Format page can only be used on the host's user "
                                "interface thread");
}

// Frees a window closed through its frame, unless its showing is still running.
void dropDiscarded() {
    frmCoordText* w = current();
    if (w && w->Discarded()) {
        current() = nullptr;
        if (w != showing()) delete w;
    }
}

}  // namespace

frmCoordText* find() {
    if (!current()) return nullptr;
    checkToolkit();
    dropDiscarded();
    return current();
}

frmCoordText& ensure() {
    if (frmCoordText* w = find()) return *w;
    checkToolkit();
    current() = new frmCoordText();
    return *current();
}

void discard() {
    frmCoordText* w = find();
    if (!w) return;
    current() = nullptr;
    if (w == showing())
        w->Discard();
    else
        delete w;
}

bool show() {
    frmCoordText& w = ensure();
    if (showing())
        throw automation::Error(automation::Error::kInvalidCall,
                                "The Date Format page is already shown");
    QPointer<frmCoordText> guard(&w);
    struct Showing {
        explicit Showing(frmCoordText* w) { showing() = w; }
        ~Showing() { showing() = nullptr; }
        Showing(const Showing&) = delete;
        Showing& operator=(const Showing&) = delete;
    };
    {
        const Showing inProgress(&w);
        w.ShowModal();
    }
    // Freed by the toolkit while shown: it ended like a window closed through its frame.
    if (!guard) return false;
    const bool canceled = guard->DialogCanceled();
    if (guard->Discarded()) {
        if (current() == guard) current() = nullptr;
        delete guard.data();
    }
    return canceled;
}

}  // namespace dayglyph::page
