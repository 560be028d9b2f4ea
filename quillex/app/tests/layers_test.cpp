// The host window's layers: the panel driven with mouse events, the LAYER command typed, the
// current layer new graphics go on, and what a hidden or locked layer keeps from selection.
// Results are read back through the object model.

#include <QTableWidget>
#include <QTest>

#include "layerspanel.h"
#include "platform/messagebox.h"
#include "windowtesting.h"

namespace {

using automation::Ref;
using quillex::app::LayersPanel;
using windowtesting::pixelOf;

class Layers : public windowtesting::HostWindow {
  protected:
    void SetUp() override {
        HostWindow::SetUp();
        window->resize(700, 400);
        window->mnuFileNew_Click();
        const Ref view = window->currentView();
        view.put("Left", 0.0);
        view.put("Top", 10.0);
        view.put("Width", 10.0);
        view.put("Height", 10.0);
        Ref(drawing().get("Layers")).call("Add", u"Walls");
        window->layersPanel()->show();
        QApplication::processEvents();
        window->mnuViewRegen_Click();  // the panel reads the layers on the next redraw
    }
    Ref layers() const { return Ref(drawing().get("Layers")); }
    Ref layer(const char16_t* name) const { return Ref(layers().call("Item", name)); }
    QTableWidget* table() const { return window->layersPanel()->table(); }
    QPoint cell(int row, int column) const {
        return table()->visualItemRect(table()->item(row, column)).center();
    }
    void clickCell(int row, int column) {
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell(row, column));
    }
    void doubleClickCell(int row, int column) {
        clickCell(row, column);  // a double-click's first press and release
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cell(row, column));
    }
    platform::PictureBox* box() const { return window->pictureBox(); }
    QPoint at(double x, double y) const { return pixelOf(window->currentView(), x, y); }
    void type(const QString& text) {
        QTest::keyClicks(box(), text);
        QTest::keyClick(box(), Qt::Key_Return);
    }
    Ref lastGraphic() const { return Ref(graphics().call("Item", graphicCount() - 1)); }
    bool undo() { return drawing().call("Undo", 1).toI4() == 1; }
};

// The panel shows each layer's state; a click toggles one, as one undo step, and the table
// follows the model both ways (the click, then the undo).
TEST_F(Layers, ThePanelTogglesEachStateAsOneUndoStep) {
    ASSERT_EQ(table()->rowCount(), 2);
    EXPECT_EQ(table()->item(1, LayersPanel::Name)->text(), "Walls");
    EXPECT_EQ(table()->item(0, LayersPanel::Current)->text(), u"\u2713");
    struct Case {
        int column;
        const char* property;
        bool before;
    };
    for (const Case c :
         {Case{LayersPanel::On, "On", true}, Case{LayersPanel::Frozen, "Frozen", false},
          Case{LayersPanel::Locked, "Locked", false}}) {
        SCOPED_TRACE(c.property);
        clickCell(1, c.column);
        EXPECT_EQ(layer(u"Walls").get(c.property).toBool(), !c.before);
        EXPECT_EQ(table()->item(1, c.column)->checkState(), c.before ? Qt::Unchecked : Qt::Checked);
        EXPECT_EQ(layer(u"0").get(c.property).toBool(), c.column == LayersPanel::On)
            << "the other layer stays";
        ASSERT_TRUE(undo());
        window->mnuViewRegen_Click();
        EXPECT_EQ(layer(u"Walls").get(c.property).toBool(), c.before);
        EXPECT_EQ(table()->item(1, c.column)->checkState(), c.before ? Qt::Checked : Qt::Unchecked);
    }
    EXPECT_FALSE(drawing().call("Undo", 1).toI4()) << "one step each, all undone";
}

// Turned off in the panel, a layer's graphics leave the window at once; undo shows them again.
TEST_F(Layers, ALayerTurnedOffLeavesTheWindow) {
    const Ref line(graphics().call("AddLineSingle", 1.0, 5.0, 0.0, 9.0, 5.0, 0.0));
    line.put("Layer", u"Walls");
    window->mnuViewRegen_Click();
    const auto drawn = [&] {
        const QImage& surface = box()->surface();
        const QPoint p = at(5, 5);
        const QRgb back = surface.pixel(p.x(), p.y() - 20);
        for (int dy = -2; dy <= 2; ++dy)
            if (surface.pixel(p.x(), p.y() + dy) != back) return true;
        return false;
    };
    EXPECT_TRUE(drawn());
    clickCell(1, LayersPanel::On);
    EXPECT_FALSE(drawn());
    ASSERT_TRUE(undo());
    window->mnuViewRegen_Click();
    EXPECT_TRUE(drawn());
}

// A double-click on a name makes that layer current: lines drawn then go on it; undo makes
// layer 0 current again.
TEST_F(Layers, NewGraphicsGoOnTheCurrentLayer) {
    doubleClickCell(1, LayersPanel::Name);
    EXPECT_EQ(layers().get("Current").toUtf8(), "Walls");
    EXPECT_EQ(table()->item(1, LayersPanel::Current)->text(), u"\u2713");
    EXPECT_TRUE(table()->item(0, LayersPanel::Current)->text().isEmpty());
    type(QStringLiteral("L"));
    type(QStringLiteral("1,1"));
    type(QStringLiteral("4,1"));
    QTest::keyClick(box(), Qt::Key_Return);
    type(QStringLiteral("C"));
    type(QStringLiteral("5,5"));
    type(QStringLiteral("2"));
    ASSERT_EQ(graphicCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Ref(graphics().call("Item", i)).get("Layer").toUtf8(), "Walls");
    EXPECT_TRUE(undo());  // the circle
    EXPECT_TRUE(undo());  // the line
    EXPECT_TRUE(undo());  // the current layer
    EXPECT_EQ(layers().get("Current").toUtf8(), "0");
}

// A graphic on a layer turned off, frozen or locked is taken neither by a click nor by a
// window, nor by Select All; back on, it is.
TEST_F(Layers, HiddenAndLockedLayersKeepTheirGraphicsFromSelection) {
    const Ref onWalls(graphics().call("AddLineSingle", 2.0, 5.0, 0.0, 8.0, 5.0, 0.0));
    onWalls.put("Layer", u"Walls");
    const Ref onZero(graphics().call("AddLineSingle", 2.0, 3.0, 0.0, 8.0, 3.0, 0.0));
    for (const char* state : {"On", "Frozen", "Locked"}) {
        SCOPED_TRACE(state);
        layer(u"Walls").put(state, std::string_view(state) != "On");
        QTest::mouseClick(box(), Qt::LeftButton, {}, at(5, 5));
        EXPECT_FALSE(onWalls.get("Selected").toBool()) << "clicked";
        QTest::keyClick(box(), Qt::Key_Escape);  // the click on nothing began a window
        QTest::mouseClick(box(), Qt::LeftButton, {}, at(1, 9));
        QTest::mouseClick(box(), Qt::LeftButton, {}, at(9, 1));
        EXPECT_FALSE(onWalls.get("Selected").toBool()) << "in a window";
        EXPECT_TRUE(onZero.get("Selected").toBool()) << "in a window";
        window->mnuEditSelectAll_Click();
        EXPECT_FALSE(onWalls.get("Selected").toBool()) << "Select All";
        layer(u"Walls").put(state, std::string_view(state) == "On");
        QTest::keyClick(box(), Qt::Key_Escape);
        QTest::mouseClick(box(), Qt::LeftButton, {}, at(5, 5));
        EXPECT_TRUE(onWalls.get("Selected").toBool()) << "its layer usable again";
        QTest::keyClick(box(), Qt::Key_Escape);
    }
}

// LAYER takes a name to make current, or an option and then a name; each is one undo step.
TEST_F(Layers, TheLayerCommandMakesAndChangesLayers) {
    type(QStringLiteral("LA"));
    EXPECT_TRUE(window->prompt().startsWith("LAYER"));
    type(QStringLiteral("walls"));
    EXPECT_EQ(layers().get("Current").toUtf8(), "Walls");
    EXPECT_TRUE(window->prompt().isEmpty()) << "done";

    type(QStringLiteral("LAYER"));
    type(QStringLiteral("n"));
    type(QStringLiteral("Doors"));
    EXPECT_EQ(layers().get("Current").toUtf8(), "Doors");
    EXPECT_EQ(table()->rowCount(), 3);

    struct Case {
        const char* option;
        const char* property;
        bool value;
    };
    for (const Case c :
         {Case{"OFF", "On", false}, Case{"ON", "On", true}, Case{"F", "Frozen", true},
          Case{"T", "Frozen", false}, Case{"LO", "Locked", true}, Case{"U", "Locked", false}}) {
        SCOPED_TRACE(c.option);
        type(QStringLiteral("LA"));
        type(QString::fromLatin1(c.option));
        type(QStringLiteral("Walls"));
        EXPECT_EQ(layer(u"Walls").get(c.property).toBool(), c.value);
    }
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(undo());
    EXPECT_TRUE(layer(u"Walls").get("On").toBool());
    EXPECT_EQ(layers().get("Current").toUtf8(), "Doors");
    EXPECT_TRUE(undo());
    EXPECT_EQ(layers().get("Current").toUtf8(), "Walls") << "before Doors was made current";

    // A name no layer has is refused, and nothing changes.
    const platform::MessageCapture boxes;
    window->commandEntered(QStringLiteral("LA"));
    window->commandEntered(QStringLiteral("Nope"));
    EXPECT_EQ(layers().get("Current").toUtf8(), "Walls");
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_TRUE(boxes.texts()[0].contains("Nope")) << boxes.texts()[0].toStdString();
}

}  // namespace
