// The application icons built into the platform library: every program's in every size the
// hicolor theme gets, and windows take the program's icon.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "platform/programicon.h"

namespace {

TEST(ProgramIcon, EveryProgramHasItsIconInEverySize) {
    for (const char* program : {"quillex", "draftbench", "blocksmith"}) {
        const QIcon icon = platform::programIcon(QString::fromUtf8(program));
        ASSERT_FALSE(icon.isNull()) << program;
        const QList<QSize> sizes = icon.availableSizes();
        for (int side : {16, 24, 32, 48, 64, 128, 256})
            EXPECT_TRUE(sizes.contains(QSize(side, side))) << program << " " << side;
        // Drawn, not blank: the middle of the large size has colour.
        const QImage large = icon.pixmap(256).toImage();
        EXPECT_GT(qAlpha(large.pixel(128, 128)), 0) << program;
    }
    EXPECT_TRUE(platform::programIcon(QStringLiteral("no-such-program")).isNull());
}

TEST(ProgramIcon, WindowsTakeTheProgramsIcon) {
    platform::setProgramIcon(QStringLiteral("draftbench"));
    QWidget window;
    EXPECT_EQ(window.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    EXPECT_FALSE(window.windowIcon().isNull());
}

}  // namespace
