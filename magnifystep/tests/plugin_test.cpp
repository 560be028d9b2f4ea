// The built plug-in as the host meets it: found in the build-tree registry, loaded, created by
// its registered name and called by member name.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "automation/classregistry.h"
#include "automation/ref.h"
#include "platform/windowhelpers.h"
#include "presetfolder.h"
#include "testsupport/fakehost.h"

namespace {

using automation::Variant;

constexpr std::string_view kProgId = "MagnifyStep.StepTool";

TEST(PluginTest, RegisteredAsAnApartmentThreadedClass) {
    const auto registration = automation::classes::find(kProgId);
    ASSERT_TRUE(registration.has_value());
    EXPECT_EQ(registration->threading, "Apartment");
    EXPECT_EQ(registration->className, "StepTool");
    EXPECT_TRUE(registration->library.ends_with("/libmagnifystep.so")) << registration->library;
    // The class id found by name must lead back to the same program name, so both keys reach one
    // registration.
    const auto byClassId = automation::classes::find(registration->classId);
    ASSERT_TRUE(byClassId.has_value());
    EXPECT_EQ(byClassId->progId, kProgId);
}

TEST(PluginTest, CreatedByNameAndRunAsTheHostRunsIt) {
    const automation::Ref tool(automation::createObject(kProgId));
    EXPECT_EQ(tool.get("Description"), Variant(u"Change Zoom Factor"));
    // Counts the tool's whole member table; adding or removing a member changes this number.
    EXPECT_EQ(tool.object()->memberNames().size(), 7u);

    magnifystep::testing::PresetFolder folder;
    folder.write("[Zoom_Factors]\nZoom4=0.75\n");
    testsupport::FakeHost fake;
    auto hostTool = fake.object("Tool");
    auto app = fake.object("Application");
    auto properties = fake.object("Properties");
    auto zoom = fake.object("Property");
    // Starts at the default 2.0, so the 0.75 checked at the end can only have come from the tool's
    // assignment.
    Variant factor = 2.0;
    hostTool->returns("Application", app);
    app->returns("Path", folder.path().toStdU16String()).returns("Properties", properties);
    properties->returns("Item", zoom);
    // On an indexed property assignment the arguments are the index followed by the new value, so
    // the value is the last one.
    properties->onPut("Item", [&](std::span<Variant> a) { factor = a.back(); });
    zoom->returns("Value", 2.0);

    // The picker lives in the plug-in; reach its controls by name.
    QString caption;
    // Installed before Run is called, because Run does not return until the picker has closed. The
    // assertions inside leave only this callback, not the test.
    platform::ModalCapture modal([&](QWidget& window) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* button = window.findChild<QPushButton*>("cmd4");
        ASSERT_NE(button, nullptr);
        // Read before the click, since the picker is gone once Run has returned.
        caption = button->text();
        QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_EQ(tool.call("Run", hostTool), Variant(true));
    EXPECT_EQ(modal.count(), 1);
    EXPECT_EQ(caption, "0.75");
    EXPECT_EQ(factor, Variant(0.75));
}

}  // namespace
