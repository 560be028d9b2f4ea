// MagnifyStep against the real host program: the host runs in a process of its own on the
// test's private session bus; the tool, loaded here through the class registry, is handed a
// Tool whose Application is the running host's.

#include <gtest/gtest.h>

#include <QLabel>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>

#include "automation/classregistry.h"
#include "automation/ref.h"
#include "platform/messagebox.h"
#include "platform/windowhelpers.h"
#include "presetfolder.h"
#include "testsupport/hostprocess.h"

namespace {

using automation::Args;
using automation::Ref;
using automation::Variant;

// The Tool the host hands its tools: only its Application.
class HostTool : public automation::Dispatchable<HostTool> {
  public:
    static constexpr std::string_view kTypeName = "Tool";
    static std::span<const automation::Member<HostTool>> members() {
        static const automation::Member<HostTool> table[] = {
            {.name = "Application", .get = &HostTool::Application},
        };
        return table;
    }
    explicit HostTool(automation::ObjectRef application) : application_(std::move(application)) {}

  private:
    Variant Application(Args&) { return application_; }
    automation::ObjectRef application_;
};

Variant zoomFactor(const Ref& application) {
    return Ref(Ref(application.get("Properties")).get("Item", u"MagnifyStep"))
        .get("Value", std::int16_t{0});
}

TEST(RealHostTest, RunSetsTheRunningHostsZoomFactor) {
    magnifystep::testing::PresetFolder folder;
    folder.write("[Zoom_Factors]\nZoom1=1.25\n");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QX_HOST_PATH"), folder.path());
    testsupport::HostProcess host({}, env);
    ASSERT_TRUE(host.application());
    const Ref& application = host.application();
    EXPECT_EQ(application.get("Path").toUtf8(), folder.path().toStdString());
    EXPECT_EQ(zoomFactor(application), Variant(2.0)) << "the host's default";

    const Ref tool(automation::createObject("MagnifyStep.StepTool"));
    QString current, caption;
    platform::MessageCapture messages;
    platform::ModalCapture modal([&](QWidget& window) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        current = window.findChild<QLabel*>("Label3")->text();
        auto* button = window.findChild<QPushButton*>("cmd1");
        caption = button->text();
        QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_EQ(tool.call("Run", std::make_shared<HostTool>(application.object())), Variant(true));
    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_EQ(current, "2.00");
    EXPECT_EQ(caption, "1.25");
    // What the host's zoom commands read from now on.
    EXPECT_EQ(zoomFactor(application), Variant(1.25));
}

}  // namespace
