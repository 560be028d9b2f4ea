// MagnifyStep in the real host program's window: the host creates the tool by its registered
// name, builds its menu item and picture from it, and its zoom commands use the factor that a
// run of the tool sets. The window is the host program's own code, built into this test.

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "automation/ref.h"
#include "hostapp.h"
#include "mainwindow.h"
#include "platform/messagebox.h"
#include "platform/windowhelpers.h"
#include "presetfolder.h"

namespace {

using automation::Ref;
using automation::Variant;

// Removes each ampersand, so "&Tools" compares as "Tools". The caption is taken by value because
// remove() edits it in place.
QString plain(QString caption) {
    return caption.remove(u'&');
}

// Returns the first action whose caption matches without its ampersands, or null, so callers
// assert on the result before using it.
QAction* findAction(const QList<QAction*>& actions, const QString& caption) {
    for (QAction* a : actions)
        if (plain(a->text()) == caption) return a;
    return nullptr;
}

TEST(HostWindowTest, MenuItemWithPictureAndARunThatSetsTheZoomStep) {
    magnifystep::testing::PresetFolder folder;
    folder.write("[Zoom_Factors]\nZoom0=4\n");
    // Set before HostApp and the window are built, so that the folder is already in place when the
    // host hands its Path to the tool.
    qputenv("QX_HOST_PATH", folder.path().toUtf8());
    quillex::app::HostApp host;
    const Ref app = host.application();
    quillex::app::PluginConfig config;
    config.tools = {QStringLiteral("MagnifyStep.StepTool")};
    platform::MessageCapture messages;
    quillex::app::MainWindow window(app, config);
    window.show();

    QAction* tools = findAction(window.menuBar()->actions(), QStringLiteral("Tools"));
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(tools->menu(), nullptr);
    QAction* item = findAction(tools->menu()->actions(), QStringLiteral("MagnifyStep"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->statusTip(), "Change Zoom factor on the fly.");
    EXPECT_EQ(item->toolTip(), "Change Zoom Factor");
    ASSERT_FALSE(item->icon().isNull());
    const QImage picture = item->icon().pixmap(QSize(16, 15)).toImage();
    EXPECT_EQ(picture.size(), QSize(16, 15));
    EXPECT_EQ(qAlpha(picture.pixel(15, 0)), 0) << "the magenta background is transparent";
    EXPECT_EQ(picture.pixel(1, 14) & 0xFFFFFFu, 0x808080u) << "the grey column";

    window.mnuFileNew_Click();
    const Ref view = window.currentView();
    ASSERT_TRUE(view);
    window.mnuViewZoomIn_Click();
    // Zooming in divides the view's Width by the current factor, so the ratio of two widths
    // reveals the factor without knowing the view's absolute size.
    const double before = view.get("Width").toR8();
    window.mnuViewZoomIn_Click();
    EXPECT_DOUBLE_EQ(view.get("Width").toR8(), before / 2) << "the host's default step";

    // Has to exist before trigger(), which comes back only after the picker has closed; the click
    // on the first preset is what closes it.
    platform::ModalCapture modal([](QWidget& picker) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
        QTest::mouseClick(picker.findChild<QPushButton*>("cmd0"), Qt::LeftButton);
    });
    item->trigger();
    EXPECT_EQ(modal.count(), 1);
    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_EQ(
        Ref(Ref(app.get("Properties")).get("Item", u"MagnifyStep")).get("Value", std::int16_t{0}),
        Variant(4.0));
    window.mnuViewZoomIn_Click();
    // The earlier step halved the width and this one divides by the new factor 4, so before / 2 /
    // 4 gives before / 8.
    EXPECT_DOUBLE_EQ(view.get("Width").toR8(), before / 8);
}

}  // namespace
