// The host window as a drafting tool, driven with mouse and keyboard events and read back
// through the object model: selection windows.

#include <QMouseEvent>
#include <QTest>
#include <functional>

#include "windowtesting.h"

namespace {

using automation::Ref;
using windowtesting::pixelOf;

class Drafting : public windowtesting::HostWindow {
  protected:
    // A new drawing showing (0, 0)-(10, 10).
    void newDrawing() {
        window->mnuFileNew_Click();
        const Ref view = window->currentView();
        view.put("Left", 0.0);
        view.put("Top", 10.0);
        view.put("Width", 10.0);
        view.put("Height", 10.0);
    }
    int addLine(double x1, double y1, double x2, double y2) {
        return Ref(graphics().call("AddLineSingle", x1, y1, 0.0, x2, y2, 0.0)).get("ID").toI4();
    }
    std::vector<int> selected() {
        std::vector<int> out;
        for (std::int32_t i = 0; i < graphicCount(); ++i) {
            const Ref g(graphics().call("Item", i));
            if (g.get("Selected").toBool()) out.push_back(g.get("ID").toI4());
        }
        return out;
    }
    QPoint at(double x, double y) const { return pixelOf(window->currentView(), x, y); }
    platform::PictureBox* box() const { return window->pictureBox(); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(box(), k, mods); }
    void click(QPoint p, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(box(), Qt::LeftButton, mods, p);
    }
    // A move with no button held (QTest's moves carry none either).
    void move(QPoint p) { QTest::mouseMove(box(), p); }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(box(), Qt::LeftButton, mods, from);
        QMouseEvent e(QEvent::MouseMove, QPointF(to), box()->mapToGlobal(QPointF(to)), Qt::NoButton,
                      Qt::LeftButton, mods);
        QApplication::sendEvent(box(), &e);
        QTest::mouseRelease(box(), Qt::LeftButton, mods, to);
    }
};

// Left to right a window takes what lies wholly inside it; right to left a crossing also what
// it touches, by a drag or by two clicks. Shift takes out instead, by window or click.
TEST_F(Drafting, WindowAndCrossingSelectionPickTheRightGraphics) {
    newDrawing();
    const int inside = addLine(2, 2, 4, 2);
    const int across = addLine(5, 3, 9, 3);  // over the window's right edge
    const int outside = addLine(8, 8, 9, 9);
    window->mnuViewRegen_Click();
    const QPoint upperLeft = at(1, 6), lowerRight = at(6, 1);
    struct Case {
        const char* name;
        std::function<void()> select;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"window by a drag", [&] { drag(upperLeft, lowerRight); }, {inside}},
        {"crossing by a drag", [&] { drag(lowerRight, upperLeft); }, {inside, across}},
        {"window by two clicks",
         [&] {
             click(at(1, 1));
             move(at(3, 3));
             click(at(6, 6));
         },
         {inside}},
        {"crossing by two clicks",
         [&] {
             click(at(6, 6));
             click(at(1, 1));
         },
         {inside, across}},
        {"a window from the lower right upwards is a crossing",
         [&] { drag(at(6, 1), at(1, 6)); },
         {inside, across}},
        {"a window takes in what the last one left",
         [&] {
             drag(upperLeft, lowerRight);
             drag(at(7, 9.5), at(9.5, 7));
         },
         {inside, outside}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key(Qt::Key_Escape);
        ASSERT_TRUE(selected().empty());
        c.select();
        EXPECT_EQ(selected(), c.expected);
        EXPECT_TRUE(window->prompt().isEmpty());
    }

    key(Qt::Key_A, Qt::ControlModifier);
    drag(lowerRight, upperLeft, Qt::ShiftModifier);
    EXPECT_EQ(selected(), std::vector<int>{outside}) << "Shift and a crossing take out";
    click(at(8.5, 8.5), Qt::ShiftModifier);
    EXPECT_TRUE(selected().empty()) << "Shift-click takes out";
    click(at(3, 2));
    click(at(8.5, 8.5));
    EXPECT_EQ(selected(), (std::vector<int>{inside, outside})) << "a click adds";
}

// A window shows a solid outline, a crossing a dashed one; Esc closes either and leaves no
// trace, and a second Esc, with no tool running, drops the selection. While a tool runs, Esc
// ends the tool and keeps the selection.
TEST_F(Drafting, SelectionWindowsShowTheirKindAndEscClearsTheSelection) {
    newDrawing();
    const int line = addLine(2, 8, 8, 8);
    window->mnuViewRegen_Click();
    click(at(5, 8));
    ASSERT_EQ(selected(), std::vector<int>{line});
    const QImage before = box()->surface().copy();
    const QRgb background = box()->backColor().rgb();
    // How many pixels of the window's lower edge (y = 2) changed, out of those looked at.
    auto changedOnLowerEdge = [&](double x1, double x2) {
        const int y = at(0, 2).y();
        int changed = 0;
        for (int x = at(x1, 0).x() + 2; x <= at(x2, 0).x() - 2; ++x)
            changed += box()->surface().pixel(x, y) != background;
        return changed;
    };
    const int span = at(7, 0).x() - 2 - (at(3, 0).x() + 2) + 1;
    struct Case {
        const char* name;
        QPoint from, to;
        bool dashed;
    };
    const Case cases[] = {{"window", at(3, 5), at(7, 2), false},
                          {"crossing", at(7, 5), at(3, 2), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click(c.from);
        move(c.to);
        const int changed = changedOnLowerEdge(3, 7);
        if (c.dashed) {
            EXPECT_GT(changed, span / 3);
            EXPECT_LT(changed, span * 3 / 4);
        } else {
            EXPECT_EQ(changed, span);
        }
        EXPECT_FALSE(window->prompt().isEmpty());
        key(Qt::Key_Escape);
        EXPECT_EQ(box()->surface(), before);
        EXPECT_TRUE(window->prompt().isEmpty());
        EXPECT_EQ(selected(), std::vector<int>{line}) << "closing the window keeps the selection";
    }

    window->mnuInsertLine_Click();
    key(Qt::Key_Escape);
    EXPECT_EQ(selected(), std::vector<int>{line}) << "Esc ended the tool only";
    key(Qt::Key_Escape);
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(graphicCount(), 1);
}

}  // namespace
