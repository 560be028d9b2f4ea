/*
 * Shows the wait cursor for an object's lifetime; shown_ makes sure the override is undone once,
 * by restore or the destructor.
 */
#include "draftbench/routines/waitcursor.h"

#include <QApplication>

namespace draftbench {

WaitCursor::WaitCursor() {
    if (!QApplication::instance()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    shown_ = true;
}

WaitCursor::~WaitCursor() {
    restore();
}

void WaitCursor::restore() {
    if (!shown_) return;
    shown_ = false;
    QApplication::restoreOverrideCursor();
}

}  // namespace draftbench
