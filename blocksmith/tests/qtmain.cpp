// GoogleTest main with the application object the window needs, titled as the program is.

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/messagebox.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Blocksmith"));
    platform::setProgramTitle(QStringLiteral("Blocksmith"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
