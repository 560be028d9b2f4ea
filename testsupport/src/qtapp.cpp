#include "testsupport/qtapp.h"

#include <cerrno>

namespace testsupport {

namespace {
// Qt keeps argc and argv for the application's life; the program's own name, as its main
// would pass it, names the application.
struct Arguments {
    int argc = 1;
    char* argv[2] = {program_invocation_name, nullptr};
};
Arguments& arguments() {
    static Arguments kept;
    return kept;
}
}  // namespace

QCoreApplication& coreApplication() {
    if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
    return *new QCoreApplication(arguments().argc, arguments().argv);
}

QApplication& widgetApplication() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    return *new QApplication(arguments().argc, arguments().argv);
}

}  // namespace testsupport
