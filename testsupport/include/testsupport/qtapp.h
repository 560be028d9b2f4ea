#pragma once

// The one application object of a test program that runs GoogleTest's own main: made on first
// use, named after the program, never destroyed (a QApplication torn down among the static
// destructors crashes, and Qt's painting threads may still be ending as the process exits).
// Test programs whose every test needs windows link testsupport_qtmain instead.

#include <QApplication>
#include <QCoreApplication>

namespace testsupport {

// For tests that start processes or use the bus, but show no window.
QCoreApplication& coreApplication();

// For tests with widgets (offscreen in the test environment).
QApplication& widgetApplication();

}  // namespace testsupport
