// The string table and ApplyResourceTexts on the four windows.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <set>

#include "draftbench/shell/frmabout.h"
#include "draftbench/shell/frmmain.h"
#include "draftbench/shell/frmoptions.h"
#include "draftbench/shell/frmsplash.h"
#include "draftbench/shell/resourcetexts.h"
#include "draftbench/shell/stringtable.h"
#include "fakeworld.h"
#include "platform/messagebox.h"

namespace draftbench::testing {
namespace {

// The set drops repeats and sorts, so the three checks together leave no room for a gap: 1058 -
// 1000 + 1 is 59, and 59 distinct integers with those two ends must be every number between them.
// Adding or removing a table entry means changing the count and the bound here as well.
TEST(StringTable, HoldsExactlyTheNumbers1000To1058) {
    std::set<int> numbers;
    for (const StringEntry& e : StringTable()) numbers.insert(e.number);
    EXPECT_EQ(numbers.size(), 59u);
    EXPECT_EQ(*numbers.begin(), 1000);
    EXPECT_EQ(*numbers.rbegin(), 1058);
    EXPECT_EQ(LoadResString(1028), "&About ");  // the trailing blank is part of the text
    EXPECT_EQ(LoadResString(1057), "Draftbench");
    // 999 and 1059 sit just outside the two ends, where an off-by-one in the lookup would show; 20
    // and 21 lie far below. The trace names the number in a failure report, as the loop shares one
    // expectation.
    for (int missing : {20, 21, 999, 1059}) {
        SCOPED_TRACE(missing);
        EXPECT_THROW(LoadResString(missing), automation::Error);
    }
}

// Gives one widget to each kind of tag and applies the table once to the whole form. Labels take a
// number only when the entire tag is one, while buttons accept a leading number, so "1050 and
// more" still yields the text of 1050. Widgets that should change start with a caption different
// from the expected text, so a pass cannot come from the caption they began with.
TEST(ApplyResourceTexts, StrictAndLenientReadings) {
    // The form owns the widgets created below as its children and deletes them when it leaves
    // scope, so the bare new calls need no matching delete.
    QWidget form;
    setTag(form, "1044");
    auto* numbered = new QLabel("design", &form);
    setTag(*numbered, "1036");
    auto* titled = new QLabel("Selection Info", &form);
    setTag(*titled, "ListView");  // not a number: the caption stays
    auto* padded = new QLabel("padded", &form);
    setTag(*padded, " 1037");  // strict reading allows surrounding blanks
    auto* ok = new QPushButton("design", &form);
    setTag(*ok, "1051");
    auto* lenient = new QPushButton("design", &form);
    setTag(*lenient, "1050 and more");  // leading number
    auto* untagged = new QPushButton("untouched", &form);
    auto* tooBig = new QPushButton("big", &form);
    setTag(*tooBig, "70000");  // does not fit 16 bits: n stays 0
    auto* frame = new QGroupBox("frame", &form);
    setTag(*frame, "1045");
    auto* absent = new QPushButton("absent", &form);
    setTag(*absent, "1100");  // a number the table lacks
    // The label needs a font of its own before the call; without one it would share the form's
    // font from the start and the last check would prove nothing.
    QFont bold = numbered->font();
    bold.setBold(true);
    bold.setPointSize(30);
    numbered->setFont(bold);

    ApplyResourceTexts(form);
    EXPECT_EQ(form.windowTitle(), "Options");
    EXPECT_EQ(numbered->text(), "Copyright");
    EXPECT_EQ(titled->text(), "Selection Info");
    EXPECT_EQ(padded->text(), "Company");
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(lenient->text(), "Cancel");
    EXPECT_EQ(untagged->text(), "untouched");
    EXPECT_EQ(tooBig->text(), "big");
    EXPECT_EQ(frame->title(), "Sample 1");
    // LoadResString throws for a number outside the table, yet here the call must return normally
    // and leave the caption alone. An exception escaping from it would fail the whole test.
    EXPECT_EQ(absent->text(), "absent");
    EXPECT_EQ(numbered->font(), form.font());  // the larger bold label now uses the window's font
}

// Member order matters: engine is built from world's factory, so world must come first, and
// reverse destruction then lets it outlive engine. The message capture also exists before SetUp
// starts the engine, so boxes raised during the start are recorded too.
struct ShellFixture : ::testing::Test {
    FakeWorld world;
    EngineModule engine{world.factory()};
    platform::MessageCapture boxes;
    void SetUp() override { engine.StartEngine(); }
};

TEST_F(ShellFixture, MainWindowMenusAndToolbarTakeTheirTexts) {
    frmMain form(engine);
    std::vector<QString> captions;
    // Flattens the menu bar into one list, each top caption followed by its items, so a single
    // comparison covers texts, order and grouping. Separators become "-" to tell them from actions
    // whose caption is empty. Only one level is walked, and every top action must have a menu
    // because the pointer is used unchecked.
    for (QAction* top : form.menuBar()->actions()) {
        captions.push_back(top->text());
        for (QAction* a : top->menu()->actions())
            captions.push_back(a->isSeparator() ? QString("-") : a->text());
    }
    // Hidden actions count too, since actions() returns them whatever their visibility. The three
    // empty strings are therefore real entries, and a new menu item needs its caption added at the
    // same position.
    const std::vector<QString> expected{"&File",
                                        "&New",
                                        "&Open...",
                                        "&Close",
                                        "-",
                                        "&Save",
                                        "Save &As...",
                                        "-",
                                        "&Print...",
                                        "-",
                                        "",
                                        "",
                                        "",
                                        "-",
                                        "E&xit",
                                        "&Edit",
                                        "&Undo",
                                        "-",
                                        "&Select",
                                        "Select All",
                                        "&View",
                                        "&Toolbar",
                                        "Status &Bar",
                                        "-",
                                        "&Refresh",
                                        "&Options...",
                                        "Camera",
                                        "Zoom Extents",
                                        "Zoom In",
                                        "Zoom Out",
                                        "Regen All",
                                        "Insert",
                                        "Line Single",
                                        "&Tools",
                                        "Snap To Vertex",
                                        "&Options...",
                                        "&Help",
                                        "&Contents",
                                        "&Search For Help On...",
                                        "-",
                                        "&About "};
    EXPECT_EQ(captions, expected);
    EXPECT_FALSE(form.mnuFileMRU[1]->isVisible());
    EXPECT_FALSE(form.mnuFileBar5->isVisible());

    std::vector<QString> tips;
    // A separator would appear in this list as well, so equality means exactly these seven actions
    // in this order.
    for (QAction* b : form.tbToolBar->actions()) tips.push_back(b->toolTip());
    EXPECT_EQ(tips, (std::vector<QString>{"New", "Open", "Save", "Undo", "Camera", "Line",
                                          "Properties"}));
    EXPECT_EQ(form.lblTitle[2]->text(), " ListView:");
    EXPECT_EQ(form.lblTitle[3]->text(), "Selection Info");
    EXPECT_EQ(form.windowTitle(), "Draftbench");
    EXPECT_EQ(form.tvTreeView->font(), form.font());
    EXPECT_EQ(form.mnuFileNew->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_EQ(form.mnuViewRefresh->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(form.mnuViewZoom_In->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(form.mnuViewZoomOut->shortcut(), QKeySequence(Qt::Key_F4));
    // Covers everything since the fixture was built: neither the engine's start nor the window's
    // construction may raise a message.
    EXPECT_TRUE(boxes.boxes().empty());
}

// The dialogs are only constructed, never shown, so their texts must be in place by the end of
// each constructor.
TEST_F(ShellFixture, DialogsTakeTheirTexts) {
    frmSplash splash;
    EXPECT_EQ(splash.lblVersion->text(), "Version 1.0.0");
    EXPECT_EQ(splash.lblProductName->text(), "Draftbench");
    EXPECT_EQ(splash.lblLicenseTo->text(), "LicenseTo");
    EXPECT_EQ(splash.lblCompanyProduct->text(), "CompanyProduct");
    EXPECT_EQ(splash.lblWarning->text(), "Warning");
    EXPECT_EQ(splash.lblProductName->font(), splash.font());  // designed larger and bold

    frmOptions options;
    EXPECT_EQ(options.windowTitle(), "Options");
    EXPECT_EQ(options.cmdOK->text(), "OK");
    EXPECT_EQ(options.cmdCancel->text(), "Cancel");
    EXPECT_EQ(options.cmdApply->text(), "&Apply");
    // The array counts from 0 and the titles from 1, so index 3 carries "Sample 4".
    EXPECT_EQ(options.fraSample[3]->title(), "Sample 4");
    EXPECT_EQ(options.tbsOptions->tabText(0), "Group 1");  // tabs have empty tags

    frmAbout about;
    EXPECT_EQ(about.windowTitle(), "About Draftbench");
    EXPECT_EQ(about.lblTitle->text(), "Draftbench");
    EXPECT_EQ(about.lblVersion->text(), "Version 1.0.0");
    EXPECT_EQ(about.lblDescription->text(), "App Description");
    EXPECT_EQ(about.lblDisclaimer->text(), "Warning: ...");
    EXPECT_EQ(about.cmdSysInfo->text(), "&System Info...");
    EXPECT_EQ(about.cmdOK->text(), "OK");
}

}  // namespace
}  // namespace draftbench::testing
