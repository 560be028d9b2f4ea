// The main window keeps the first size the user gives it after start-up, whether it starts at
// its default size or at a stored one, and whether or not it was moved first. (Offscreen the
// window has its frame from the start; run it on an X server with and without a window
// manager too: without one the frame stays unknown, which is where the size used to be put
// back.)

#include <gtest/gtest.h>

#include <QTest>

#include "draftbench/shell/frmmain.h"
#include "fakeworld.h"
#include "platform/settings.h"
#include "platform/twips.h"

namespace draftbench::testing {
namespace {

TEST(FirstResize, TheFirstResizeAfterStartUpIsKept) {
    struct Case {
        const char* name;
        const char* storedWidth;  // empty: the default size
        bool moveFirst;
    };
    const Case cases[] = {
        {"default size", "", false},
        {"default size, moved first", "", true},
        {"stored size", "7200", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
            platform::deleteSetting("Draftbench", "Settings", key);
        if (*c.storedWidth) {
            platform::saveSetting("Draftbench", "Settings", "MainWidth", c.storedWidth);
            platform::saveSetting("Draftbench", "Settings", "MainHeight", "5400");
        }
        FakeWorld world;
        EngineModule engine{world.factory()};
        engine.StartEngine();
        frmMain form(engine);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        if (c.moveFirst) form.move(form.pos() + QPoint(10, 10));
        const QSize frame = form.frameGeometry().size() - form.size();
        // As a window manager resizes it: the client area, by real events.
        form.resize(500 - frame.width(), 450 - frame.height());
        QCoreApplication::processEvents();
        EXPECT_EQ(form.frameGeometry().size(), QSize(500, 450));
        EXPECT_DOUBLE_EQ(platform::windowWidthTwips(form), platform::pixelsToTwipsX(500));
        EXPECT_DOUBLE_EQ(platform::windowHeightTwips(form), platform::pixelsToTwipsY(450));
    }
}

}  // namespace
}  // namespace draftbench::testing
