#pragma once

// Help: the keyboard reference (every keyed command of the window, and what the mouse does in
// the drawing area) and the About box. Both are modal (platform::showModal, so tests can
// answer them).

#include <QAction>
#include <QList>
#include <QWidget>

namespace quillex::app {

// The keys listed are those of `actions` that have a shortcut, with their menu texts.
void showKeyboardReference(QWidget* parent, const QList<QAction*>& actions);
void showAbout(QWidget* parent);

}  // namespace quillex::app
