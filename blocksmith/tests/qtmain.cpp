// GoogleTest main with the application object the window needs, titled as the program is.

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/messagebox.h"

int main(int argc, char** argv) {
    // Never destroyed: destroying it joins Qt's painting threads, and one may still be ending as
    // the process exits, which LeakSanitizer on a busy machine reports as a leak.
    new QApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Blocksmith"));
    platform::setProgramTitle(QStringLiteral("Blocksmith"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
