// The host window as a drafting tool, driven with mouse and keyboard events and read back
// through the object model: selection windows, object snaps, ortho, polar tracking, the grid,
// the command line and the drawing tools.

#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <numbers>

#include "platform/messagebox.h"
#include "testsupport/qtfiles.h"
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
    // Typed in the drawing area (it goes to the command line), then Enter.
    void type(const QString& text) {
        QTest::keyClicks(box(), text);
        key(Qt::Key_Return);
    }
    // Every graphic's id and points, to compare a drawing before and after.
    std::vector<std::pair<int, std::vector<std::array<double, 3>>>> snapshot() {
        std::vector<std::pair<int, std::vector<std::array<double, 3>>>> out;
        for (std::int32_t i = 0; i < graphicCount(); ++i) {
            const Ref g(graphics().call("Item", i));
            const Ref vertices(g.get("Vertices"));
            std::vector<std::array<double, 3>> points;
            for (std::int32_t k = 0; k < vertices.get("Count").toI4(); ++k) {
                const Ref v(vertices.call("Item", k));
                points.push_back({v.get("X").toR8(), v.get("Y").toR8(), v.get("Z").toR8()});
            }
            out.emplace_back(g.get("ID").toI4(), std::move(points));
        }
        return out;
    }
    std::vector<std::array<double, 3>> points(int index) {
        return snapshot()[static_cast<std::size_t>(index)].second;
    }
    QMenu* menu(QMenu* in, const QString& caption) {
        const QList<QAction*> all = in ? in->actions() : window->menuBar()->actions();
        for (QAction* a : all)
            if (a->text() == caption && a->menu()) return a->menu();
        ADD_FAILURE() << "no menu " << caption.toStdString();
        return nullptr;
    }
    QAction* item(QMenu* in, const QString& caption) {
        for (QAction* a : in->actions())
            if (a->text() == caption) return a;
        ADD_FAILURE() << "no menu item " << caption.toStdString();
        return nullptr;
    }
    // What the status bar says placed the point (as the tooltip at the pointer does).
    QString tracking() const {
        return window->findChild<QLabel*>(QStringLiteral("lblTracking"))->text();
    }
    QMenu* drafting() { return menu(nullptr, QStringLiteral("&Drafting")); }
    // Only this running snap on (by its menu caption).
    void onlySnap(const QString& caption) {
        for (QAction* a : menu(drafting(), QStringLiteral("&Running Snaps"))->actions())
            a->setChecked(a->text() == caption);
    }
    // The start and end of a line graphic.
    std::array<std::array<double, 2>, 2> ends(int index) {
        const Ref vertices(Ref(graphics().call("Item", index)).get("Vertices"));
        std::array<std::array<double, 2>, 2> out{};
        for (int i = 0; i < 2; ++i) {
            const Ref v(vertices.call("Item", i));
            out[static_cast<std::size_t>(i)] = {v.get("X").toR8(), v.get("Y").toR8()};
        }
        return out;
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

// Each running snap, alone, takes the line's start to its point of the drawing, exactly, shows
// its marker and names itself at the pointer; F3 switches the running snaps off and on.
TEST_F(Drafting, ObjectSnapsPlaceTheLineExactlyAndNameThemselves) {
    newDrawing();
    addLine(1.1, 1.3, 8.7, 1.3);
    addLine(3.7, 0.2, 3.7, 9.1);
    window->mnuViewRegen_Click();
    const QPoint offset(2, -2);  // within the aperture, off the point
    struct Case {
        const char* caption;
        const char* name;
        QPoint pointer;
        std::array<double, 2> start;
    };
    const Case cases[] = {
        {"&Endpoint", "Endpoint", at(1.1, 1.3) + offset, {1.1, 1.3}},
        {"&Midpoint", "Midpoint", at(4.9, 1.3) + offset, {(1.1 + 8.7) * 0.5, 1.3}},
        {"&Intersection", "Intersection", at(3.7, 1.3) + offset, {3.7, 1.3}},
        {"&Endpoint", "Endpoint", at(3.7, 9.1) + offset, {3.7, 9.1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onlySnap(QString::fromUtf8(c.caption));
        window->mnuInsertLine_Click();
        const QImage before = box()->surface().copy();
        move(c.pointer);
        EXPECT_EQ(tracking(), QString::fromUtf8(c.name));
        EXPECT_NE(box()->surface(), before) << "a marker shows";
        click(c.pointer);
        click(at(9, 9));
        key(Qt::Key_Escape);
        EXPECT_EQ(ends(graphicCount() - 1)[0], c.start);
    }

    // Nearest: on the edge, wherever along it; perpendicular: the foot from the line's start.
    onlySnap(QStringLiteral("&Nearest"));
    window->mnuInsertLine_Click();
    click(at(6.2, 1.3) + offset);
    click(at(9, 9));
    key(Qt::Key_Escape);
    EXPECT_EQ(ends(graphicCount() - 1)[0][1], 1.3);
    EXPECT_NEAR(ends(graphicCount() - 1)[0][0], 6.2, 0.1);
    onlySnap(QStringLiteral("&Perpendicular"));
    window->mnuInsertLine_Click();
    click(at(6.1, 6));
    move(at(6.1, 1.3) + offset);
    EXPECT_EQ(tracking(), QStringLiteral("Perpendicular"));
    click(at(6.1, 1.3) + offset);
    key(Qt::Key_Escape);
    const auto foot = ends(graphicCount() - 1);
    EXPECT_EQ(foot[1][1], 1.3);
    EXPECT_NEAR(foot[1][0], foot[0][0], 1e-12);

    // F3 off: the pointer's own point, no name.
    onlySnap(QStringLiteral("&Endpoint"));
    key(Qt::Key_F3);
    window->mnuInsertLine_Click();
    move(cases[0].pointer);
    EXPECT_TRUE(tracking().isEmpty());
    click(cases[0].pointer);
    click(at(9, 9));
    key(Qt::Key_Escape);
    EXPECT_NE(ends(graphicCount() - 1)[0], (std::array<double, 2>{1.1, 1.3}));
    key(Qt::Key_F3);
    EXPECT_TRUE(item(drafting(), QStringLiteral("Object &Snap"))->isChecked());
}

// Graphics on a layer that is off or frozen, or made invisible, are neither snapped to nor
// picked (no marker on nothing); once shown again they are. A locked layer's graphics are
// snapped to but not selected.
TEST_F(Drafting, SnapsAndPicksPassOverWhatIsNotShown) {
    newDrawing();
    Ref(drawing().get("Layers")).call("Add", u"Walls");
    const Ref layer(Ref(drawing().get("Layers")).call("Item", u"Walls"));
    const Ref hidden(graphics().call("AddLineSingle", 2.0, 5.0, 0.0, 8.0, 5.0, 0.0));
    hidden.put("Layer", u"Walls");
    addLine(2, 2, 8, 2);
    window->mnuViewRegen_Click();
    onlySnap(QStringLiteral("&Endpoint"));
    const QPoint nearEnd = at(2, 5) + QPoint(2, -2);
    // From elsewhere each time: a move to where the pointer already is reports nothing.
    const auto moveNearEnd = [&] {
        move(at(9, 9));
        move(nearEnd);
    };
    const auto picked = [&] {
        return Ref(window->currentView().call("PickPoint", 5.0, 5.0, 0.5)).get("Count").toI4();
    };
    struct Case {
        const char* property;
        bool hides;  // the value that hides it
    };
    for (const Case& c : {Case{"On", false}, Case{"Frozen", true}, Case{"Visible", false}}) {
        SCOPED_TRACE(c.property);
        const Ref holder = std::string_view(c.property) == "Visible" ? hidden : layer;
        holder.put(c.property, c.hides);
        window->mnuInsertLine_Click();
        moveNearEnd();
        EXPECT_TRUE(tracking().isEmpty()) << "no snap to what is not drawn";
        EXPECT_EQ(picked(), 0);
        key(Qt::Key_Escape);

        holder.put(c.property, !c.hides);
        window->mnuInsertLine_Click();
        moveNearEnd();
        EXPECT_EQ(tracking(), QStringLiteral("Endpoint")) << "shown again";
        EXPECT_EQ(picked(), 1);
        key(Qt::Key_Escape);
    }

    // TRIM: a hidden plumb line cuts nothing; the level line on layer 0 loses the piece up
    // to the shown one.
    const Ref plumb(graphics().call("AddLineSingle", 4.0, 0.5, 0.0, 4.0, 9.5, 0.0));
    const Ref shownPlumb(graphics().call("AddLineSingle", 6.0, 0.5, 0.0, 6.0, 9.5, 0.0));
    plumb.put("Layer", u"Walls");
    layer.put("On", false);
    key(Qt::Key_F3);  // the points clicked, not snapped
    type(QStringLiteral("TR"));
    click(at(3, 2));
    key(Qt::Key_Return);
    key(Qt::Key_F3);
    layer.put("On", true);
    EXPECT_EQ(ends(graphicCount() - 1), (std::array<std::array<double, 2>, 2>{{{6, 2}, {8, 2}}}));
    key(Qt::Key_Z, Qt::ControlModifier);
    plumb.call("Delete");
    shownPlumb.call("Delete");

    // Locked: the end is snapped to, the line is not selected by a click.
    layer.put("Locked", true);
    window->mnuInsertLine_Click();
    moveNearEnd();
    EXPECT_EQ(tracking(), QStringLiteral("Endpoint"));
    click(nearEnd);
    click(at(9, 9));
    key(Qt::Key_Escape);
    EXPECT_EQ(ends(graphicCount() - 1)[0], (std::array<double, 2>{2, 5}));
    click(at(5, 5));
    EXPECT_FALSE(hidden.get("Selected").toBool());
    key(Qt::Key_Escape);
}

// Ortho (F8) keeps the line level or plumb, polar tracking (F10) holds it to multiples of its
// angle, and with F9 points go to the grid, whose spacing the menu sets; F7 shows the grid.
TEST_F(Drafting, OrthoPolarAndTheGridBendThePointer) {
    newDrawing();
    key(Qt::Key_F3);  // no objects to snap to anyway; keep the aids alone
    auto line = [&](QPoint a, QPoint b) {
        window->mnuInsertLine_Click();
        click(a);
        move(b);
        click(b);
        key(Qt::Key_Escape);
        return ends(graphicCount() - 1);
    };
    key(Qt::Key_F8);
    auto e = line(at(2, 2), at(7, 2.6));
    EXPECT_EQ(e[1][1], e[0][1]) << "level";
    e = line(at(2, 2), at(2.5, 7));
    EXPECT_EQ(e[1][0], e[0][0]) << "plumb";
    key(Qt::Key_F10);  // polar tracking takes over from ortho
    EXPECT_FALSE(item(drafting(), QStringLiteral("&Ortho"))->isChecked());
    e = line(at(2, 2), at(6, 6.15));
    EXPECT_NEAR(e[1][0] - e[0][0], e[1][1] - e[0][1], 1e-12) << "45 degrees";
    EXPECT_NEAR(e[1][0] - e[0][0], 4.07, 0.1);
    e = line(at(2, 2), at(6, 8.5));
    EXPECT_GT(std::abs((e[1][0] - e[0][0]) - (e[1][1] - e[0][1])), 1) << "far from any";
    key(Qt::Key_F10);

    // Grid spacing 0.5 through its dialog, then F9.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setDoubleValue(0.5);
        dialog->accept();
    });
    item(drafting(), QStringLiteral("Grid S&pacing..."))->trigger();
    window->activateWindow();  // the keys' shortcuts need it back from the dialog
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    key(Qt::Key_F9);
    e = line(at(2.13, 2.2), at(6.4, 7.32));
    EXPECT_EQ(e[0], (std::array<double, 2>{2.0, 2.0}));
    EXPECT_EQ(e[1], (std::array<double, 2>{6.5, 7.5}));

    const QRgb background = box()->backColor().rgb();
    const QPoint dot = at(8, 4);  // clear of the lines drawn
    EXPECT_EQ(box()->surface().pixel(dot), background);
    key(Qt::Key_F7);
    EXPECT_NE(box()->surface().pixel(dot), background) << "a grid point shows";
    EXPECT_EQ(box()->surface().pixel(at(8.25, 4.25)), background) << "none between";
    key(Qt::Key_F7);
    EXPECT_EQ(box()->surface().pixel(dot), background);
}

// Points typed on the command line: absolute, relative, polar, a bare distance along the rubber
// band; Close ends the chain at its first point; the whole command is one undo step.
TEST_F(Drafting, TypedPointsDrawExactlyWhereTheySay) {
    newDrawing();
    type(QStringLiteral("l"));
    EXPECT_TRUE(window->prompt().startsWith(QStringLiteral("LINE")))
        << window->prompt().toStdString();
    type(QStringLiteral("1,2"));
    type(QStringLiteral("@10<90"));
    ASSERT_EQ(graphicCount(), 1);
    EXPECT_EQ(ends(0)[1], (std::array<double, 2>{1, 12})) << "10 units above";
    type(QStringLiteral("@3,0"));
    EXPECT_EQ(ends(1)[1], (std::array<double, 2>{4, 12}));
    move(at(4, 5));  // the rubber band points down
    type(QStringLiteral("4"));
    EXPECT_NEAR(ends(2)[1][0], 4, 0.05);
    EXPECT_NEAR(std::hypot(ends(2)[1][0] - 4, ends(2)[1][1] - 12), 4, 1e-12);
    EXPECT_TRUE(window->prompt().contains(QStringLiteral("[Close/Undo]")))
        << window->prompt().toStdString();
    type(QStringLiteral("c"));
    ASSERT_EQ(graphicCount(), 4);
    EXPECT_EQ(ends(3)[1], (std::array<double, 2>{1, 2})) << "closed at the first point";
    EXPECT_TRUE(window->prompt().isEmpty());
    const auto drawn = snapshot();
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(graphicCount(), 0) << "one undo step for the command";
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(snapshot(), drawn);

    // Nonsense is said to be so and changes nothing.
    type(QStringLiteral("L"));
    type(QStringLiteral("1,x"));
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(QStringLiteral("1,x")));
    type(QStringLiteral("@1,1"));  // no last point yet
    EXPECT_EQ(graphicCount(), 4);
    key(Qt::Key_Escape);
    type(QStringLiteral("CIRCLEX"));
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Unknown command \"CIRCLEX\""));
}

// A line chained from a snapped endpoint starts exactly there, and each next one exactly where
// the last ended; Undo takes the last back, a right-click ends the chain, Enter or Space with
// nothing typed repeats the command; Up goes back through what was typed, Tab completes.
TEST_F(Drafting, LinesChainFromASnappedEndpoint) {
    newDrawing();
    addLine(1.1, 1.3, 8.7, 1.3);
    window->mnuViewRegen_Click();
    type(QStringLiteral("L"));
    click(at(8.7, 1.3) + QPoint(2, 2));
    click(at(5, 5));
    click(at(2, 7));
    click(at(3, 9));
    type(QStringLiteral("U"));
    ASSERT_EQ(graphicCount(), 3) << "the last segment taken back";
    QTest::mouseClick(box(), Qt::RightButton, {}, at(5, 5));
    EXPECT_TRUE(window->prompt().isEmpty());
    EXPECT_EQ(ends(1)[0], (std::array<double, 2>{8.7, 1.3}));
    EXPECT_EQ(ends(2)[0], ends(1)[1]);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(graphicCount(), 1);

    key(Qt::Key_Return);
    EXPECT_TRUE(window->prompt().startsWith(QStringLiteral("LINE"))) << "Enter repeats";
    key(Qt::Key_Escape);
    key(Qt::Key_Space);
    EXPECT_TRUE(window->prompt().startsWith(QStringLiteral("LINE"))) << "so does Space";
    key(Qt::Key_Escape);

    QLineEdit* line = window->commandLine();
    type(QStringLiteral("pl"));
    key(Qt::Key_Escape);
    line->setFocus();
    QTest::keyClick(line, Qt::Key_Up);
    EXPECT_EQ(line->text(), QStringLiteral("pl"));
    QTest::keyClick(line, Qt::Key_Up);
    EXPECT_EQ(line->text(), QStringLiteral("U"));
    QTest::keyClick(line, Qt::Key_Down);
    QTest::keyClick(line, Qt::Key_Down);
    EXPECT_TRUE(line->text().isEmpty());
    QTest::keyClicks(line, QStringLiteral("re"));
    QTest::keyClick(line, Qt::Key_Tab);
    EXPECT_EQ(line->text(), QStringLiteral("RECTANG"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_TRUE(window->prompt().startsWith(QStringLiteral("RECTANG")))
        << window->prompt().toStdString();
}

// The polyline and rectangle tools make one graphic each, one undo step each, and undoing
// every tool, erase included, gives the drawing back exactly as it was.
TEST_F(Drafting, PolylineRectangleAndEraseAreUndoneExactly) {
    newDrawing();
    const int first = addLine(0.5, 0.5, 9.5, 0.5);
    window->mnuViewRegen_Click();
    std::vector<decltype(snapshot())> before;
    before.push_back(snapshot());
    type(QStringLiteral("PL"));
    for (const char* p : {"1,1", "5,1", "5,4", "2,4"}) type(QString::fromLatin1(p));
    type(QStringLiteral("U"));  // not 2,4 after all
    type(QStringLiteral("C"));
    ASSERT_EQ(graphicCount(), 2);
    EXPECT_EQ(points(1),
              (std::vector<std::array<double, 3>>{{1, 1, 0}, {5, 1, 0}, {5, 4, 0}, {1, 1, 0}}));
    before.push_back(snapshot());
    type(QStringLiteral("rec"));
    type(QStringLiteral("2,2"));
    type(QStringLiteral("@3,1.5"));
    ASSERT_EQ(graphicCount(), 3);
    EXPECT_EQ(points(2), (std::vector<std::array<double, 3>>{
                             {2, 2, 0}, {5, 2, 0}, {5, 3.5, 0}, {2, 3.5, 0}, {2, 2, 0}}));
    EXPECT_TRUE(window->prompt().isEmpty());
    before.push_back(snapshot());
    // Verb first, then the graphics, then Enter.
    type(QStringLiteral("E"));
    EXPECT_TRUE(window->prompt().startsWith(QStringLiteral("ERASE")));
    click(at(7, 0.5));
    key(Qt::Key_Return);
    EXPECT_EQ(graphicCount(), 2);
    while (!before.empty()) {
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(snapshot(), before.back());
        before.pop_back();
    }
    EXPECT_EQ(snapshot()[0].first, first);
}

// The circle and arc tools make curves the drawing keeps as curves, and snaps find their
// centre, quadrants, tangents and crossings with lines exactly; windows see their outline.
TEST_F(Drafting, CirclesAndArcsAreCurvesToDrawSnapAndSelect) {
    newDrawing();
    auto parameters = [&](int index) {
        std::vector<double> out;
        const automation::Variant values =
            Ref(graphics().call("Item", index)).get("CurveParameters");
        for (const auto& v : values.array().elements()) out.push_back(v.toR8());
        return out;
    };
    type(QStringLiteral("c"));
    type(QStringLiteral("5,5"));
    type(QStringLiteral("2"));  // the radius
    ASSERT_EQ(graphicCount(), 1);
    EXPECT_EQ(Ref(graphics().call("Item", 0)).get("CurveKind").toUtf8(), "Circle");
    EXPECT_EQ(points(0), (std::vector<std::array<double, 3>>{{5, 5, 0}}));
    EXPECT_EQ(parameters(0)[0], 2);
    type(QStringLiteral("C"));
    type(QStringLiteral("2P"));
    type(QStringLiteral("1,8"));
    type(QStringLiteral("3,8"));
    EXPECT_EQ(points(1), (std::vector<std::array<double, 3>>{{2, 8, 0}}));
    EXPECT_EQ(parameters(1)[0], 1);
    // An arc from (9, 5) by way of (8, 6) to (7, 5): the upper half of a circle about (8, 5).
    type(QStringLiteral("A"));
    for (const char* p : {"9,5", "8,6", "7,5"}) type(QString::fromLatin1(p));
    EXPECT_EQ(Ref(graphics().call("Item", 2)).get("CurveKind").toUtf8(), "Arc");
    EXPECT_EQ(points(2), (std::vector<std::array<double, 3>>{{8, 5, 0}}));
    EXPECT_NEAR(parameters(2)[0], 1, 1e-12);
    EXPECT_NEAR(parameters(2)[1], 0, 1e-12);
    EXPECT_NEAR(parameters(2)[2], 3.14159265358979, 1e-12);
    addLine(0.5, 5, 4, 5);  // into the first circle, to its crossing at (3, 5)
    window->mnuViewRegen_Click();

    const QPoint offset(2, -2);
    struct Case {
        const char* caption;
        const char* name;
        std::array<double, 2> near;
        std::array<double, 2> expected;
    };
    const Case cases[] = {
        {"&Centre", "Centre", {5, 7}, {5, 5}},  // from its edge
        {"&Quadrant", "Quadrant", {5, 3}, {5, 3}},
        {"&Intersection", "Intersection", {3, 5}, {3, 5}},
        {"&Endpoint", "Endpoint", {7, 5}, {7, 5}},  // the arc's end
        {"&Midpoint", "Midpoint", {8, 6}, {8, 6}},  // the arc's middle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onlySnap(QString::fromUtf8(c.caption));
        type(QStringLiteral("L"));
        move(at(c.near[0], c.near[1]) + offset);
        EXPECT_EQ(tracking(), QString::fromUtf8(c.name));
        click(at(c.near[0], c.near[1]) + offset);
        type(QStringLiteral("@1,1"));
        key(Qt::Key_Escape);
        const auto start = ends(graphicCount() - 1)[0];
        EXPECT_NEAR(start[0], c.expected[0], 1e-12);
        EXPECT_NEAR(start[1], c.expected[1], 1e-12);
    }
    // Tangent from (5, 9.5), above the circle: touching it at an angle, exactly radius away.
    onlySnap(QStringLiteral("&Tangent"));
    type(QStringLiteral("L"));
    type(QStringLiteral("5,9.5"));
    const double t = std::asin(2 / 4.5);  // below the horizontal through the centre's top
    const double tx = 5 + 2 * std::cos(t), ty = 5 + 2 * std::sin(t);
    move(at(tx, ty) + offset);
    EXPECT_EQ(tracking(), QStringLiteral("Tangent"));
    click(at(tx, ty) + offset);
    key(Qt::Key_Escape);
    const auto tangent = ends(graphicCount() - 1);
    EXPECT_NEAR(std::hypot(tangent[1][0] - 5, tangent[1][1] - 5), 2, 1e-12);
    EXPECT_NEAR(
        (tangent[1][0] - 5) * (tangent[1][0] - 5) + (tangent[1][1] - 5) * (tangent[1][1] - 9.5), 0,
        1e-9)
        << "the radius there is square to the line";

    // A window round the small circle takes it, one through the big one only as a crossing.
    const int big = Ref(graphics().call("Item", 0)).get("ID").toI4();
    const int small = Ref(graphics().call("Item", 1)).get("ID").toI4();
    key(Qt::Key_Escape);
    drag(at(0.8, 9.2), at(3.2, 6.8));
    EXPECT_EQ(selected(), std::vector<int>{small});
    key(Qt::Key_Escape);
    drag(at(4, 3.2), at(3.2, 4));  // over the big one's lower left edge
    EXPECT_EQ(selected(), std::vector<int>{big});
}

// Move, copy (more than once), rotate, scale (by a factor, or a reference and a new length)
// and mirror (keeping the source or not) put the selection exactly where they say, curves
// included; each is one undo step that gives the drawing back exactly.
TEST_F(Drafting, ModifyingToolsTransformTheSelectionExactlyAndUndoRestoresIt) {
    newDrawing();
    key(Qt::Key_F3);  // typed points only
    const int line = addLine(1, 1, 3, 1);
    const int circle = Ref(graphics().call("AddCircle", 2.0, 3.0, 0.0, 0.5)).get("ID").toI4();
    window->mnuViewRegen_Click();
    using Points = std::vector<std::array<double, 3>>;
    auto radius = [&](int index) {
        const automation::Variant v = Ref(graphics().call("Item", index)).get("CurveParameters");
        return v.array().elements()[0].toR8();
    };
    struct Case {
        const char* name;
        std::vector<const char*> typed;  // after the graphics are selected
        int added;                       // graphics more than before
        Points line, centre;             // where the last line and circle are
        double radius;
    };
    const Case cases[] = {
        {"move", {"M", "1,1", "@2,3"}, 0, {{3, 4, 0}, {5, 4, 0}}, {{4, 6, 0}}, 0.5},
        {"copy twice",
         {"CO", "0,0", "@1,0", "@2,0", ""},
         4,
         {{3, 1, 0}, {5, 1, 0}},
         {{4, 3, 0}},
         0.5},
        {"rotate a quarter", {"RO", "0,0", "90"}, 0, {{-1, 1, 0}, {-1, 3, 0}}, {{-3, 2, 0}}, 0.5},
        {"scale by reference",
         {"SC", "1,1", "R", "2", "4"},
         0,
         {{1, 1, 0}, {5, 1, 0}},
         {{3, 5, 0}},
         1},
        {"mirror, keeping", {"MI", "5,0", "5,1", "N"}, 2, {{9, 1, 0}, {7, 1, 0}}, {{8, 3, 0}}, 0.5},
        {"mirror, erasing", {"MI", "5,0", "5,1", "Y"}, 0, {{9, 1, 0}, {7, 1, 0}}, {{8, 3, 0}}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = snapshot();
        key(Qt::Key_A, Qt::ControlModifier);
        for (const char* t : c.typed) type(QString::fromLatin1(t));
        EXPECT_TRUE(window->prompt().isEmpty()) << window->prompt().toStdString();
        ASSERT_EQ(graphicCount(), 2 + c.added);
        const auto after = snapshot();
        // The last two are the newest line and circle (a move keeps the graphics' ids).
        if (c.added == 0) {
            EXPECT_EQ(after[0].first, line);
            EXPECT_EQ(after[1].first, circle);
        }
        EXPECT_EQ(after[after.size() - 2].second, c.line);
        EXPECT_EQ(after.back().second, c.centre);
        EXPECT_EQ(radius(graphicCount() - 1), c.radius);
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(snapshot(), before) << "one undo step, the drawing as it was";
        key(Qt::Key_Escape);
    }
    EXPECT_EQ(snapshot()[0].first, line);
    EXPECT_EQ(snapshot()[1].first, circle);

    // Verb first: the command asks for the graphics, Enter goes on with them.
    key(Qt::Key_Escape);
    type(QStringLiteral("M"));
    EXPECT_TRUE(window->prompt().startsWith(QStringLiteral("MOVE Select")))
        << window->prompt().toStdString();
    click(at(2, 1));
    key(Qt::Key_Return);
    type(QStringLiteral("0,0"));
    type(QStringLiteral("@0,1"));
    // Moved in place: the same graphic, where it was in the drawing's order.
    EXPECT_EQ(snapshot()[0], (std::pair<int, Points>{line, {{1, 2, 0}, {3, 2, 0}}}));
    EXPECT_EQ(points(1), (Points{{2, 3, 0}})) << "the circle, not selected, stays";
}

// OFFSET copies a circle at radius r + d with the same centre (r - d inside it), a line or a
// polyline parallel on the side pointed at; TRIM cuts a line back exactly to where other
// graphics cross it, on either side of the click. Each is one undo step.
TEST_F(Drafting, OffsetAndTrimMakeExactParallelsAndCuts) {
    newDrawing();
    key(Qt::Key_F3);  // the points clicked, not snapped
    const int circle = Ref(graphics().call("AddCircle", 5.0, 5.0, 0.0, 1.5)).get("ID").toI4();
    addLine(1, 1, 5, 1);
    window->mnuViewRegen_Click();
    type(QStringLiteral("O"));
    EXPECT_TRUE(window->prompt().startsWith(QStringLiteral("OFFSET")));
    type(QStringLiteral("2"));
    click(at(6.5, 5));            // the circle's edge
    click(at(8, 5));              // outside it
    click(at(3, 1));              // the line
    type(QStringLiteral("3,4"));  // above it
    key(Qt::Key_Return);
    ASSERT_EQ(graphicCount(), 4);
    EXPECT_EQ(Ref(graphics().call("Item", 2)).get("CurveKind").toUtf8(), "Circle");
    EXPECT_EQ(points(2), (std::vector<std::array<double, 3>>{{5, 5, 0}}));
    const automation::Variant r = Ref(graphics().call("Item", 2)).get("CurveParameters");
    EXPECT_EQ(r.array().elements()[0].toR8(), 3.5);
    EXPECT_EQ(points(3), (std::vector<std::array<double, 3>>{{1, 3, 0}, {5, 3, 0}}));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(graphicCount(), 2) << "one undo step for the command";

    // A closed polyline, outwards by one.
    type(QStringLiteral("REC"));
    type(QStringLiteral("1,6"));
    type(QStringLiteral("@3,2"));
    type(QStringLiteral("O"));
    type(QStringLiteral("1"));
    click(at(2.5, 8));
    type(QStringLiteral("2.5,9.5"));
    key(Qt::Key_Return);
    EXPECT_EQ(points(graphicCount() - 1),
              (std::vector<std::array<double, 3>>{
                  {0, 5, 0}, {5, 5, 0}, {5, 9, 0}, {0, 9, 0}, {0, 5, 0}}));
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);

    // TRIM: a level line crossed by a plumb one and by the circle.
    for (std::int32_t i = graphicCount(); i-- > 0;)
        if (Ref(graphics().call("Item", i)).get("ID").toI4() != circle)
            Ref(graphics().call("Item", i)).call("Delete");
    addLine(0.5, 5, 9.5, 5);
    addLine(2.7, 0.5, 2.7, 9.5);
    window->mnuViewRegen_Click();
    const auto before = snapshot();
    type(QStringLiteral("TR"));
    click(at(1.5, 5));  // left of the plumb line: that end goes
    click(at(8, 5));    // right of the circle: that end goes
    key(Qt::Key_Return);
    ASSERT_EQ(graphicCount(), 3);
    const auto trimmed = ends(graphicCount() - 1);
    EXPECT_EQ(trimmed[0], (std::array<double, 2>{2.7, 5})) << "exactly at the crossing";
    EXPECT_NEAR(trimmed[1][0], 6.5, 1e-12);
    EXPECT_EQ(trimmed[1][1], 5);
    // Between two crossings the line falls in two.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(snapshot(), before);
    type(QStringLiteral("TR"));
    click(at(3.1, 5));
    key(Qt::Key_Return);
    ASSERT_EQ(graphicCount(), 4);
    EXPECT_EQ(ends(2)[1], (std::array<double, 2>{2.7, 5}));
    EXPECT_NEAR(ends(3)[0][0], 3.5, 1e-12);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(snapshot(), before);
}

// EXTEND draws a line on from the end nearer the click to the first graphic ahead, ending
// exactly on it; the line keeps its identity, and the command is one undo step.
TEST_F(Drafting, ExtendEndsLinesExactlyOnTheBoundary) {
    using Points = std::vector<std::array<double, 3>>;
    newDrawing();
    key(Qt::Key_F3);  // the points clicked, not snapped
    Ref(graphics().call("AddCircle", 1.0, 5.0, 0.0, 1.0));
    addLine(7.3, 0.5, 7.3, 7);
    const int line = addLine(3, 5, 5, 5);
    const int lonely = addLine(3, 8.5, 5, 8.5);  // nothing ahead of it either way
    window->mnuViewRegen_Click();
    const auto before = snapshot();
    type(QStringLiteral("EX"));
    EXPECT_TRUE(window->prompt().startsWith(QStringLiteral("EXTEND")));
    click(at(4.8, 5));  // the right end: on to the plumb line
    EXPECT_EQ(snapshot()[2], (std::pair<int, Points>{line, {{3, 5, 0}, {7.3, 5, 0}}}));
    click(at(3.2, 5));  // the left end: on to the circle
    const Points extended = points(2);
    EXPECT_NEAR(extended[0][0], 2, 1e-12);
    EXPECT_EQ(extended[0][1], 5);
    EXPECT_EQ(extended[1], (std::array<double, 3>{7.3, 5, 0}));
    click(at(4.8, 8.5));
    EXPECT_EQ(snapshot()[3], before[3]) << lonely;
    EXPECT_FALSE(window->statusBar()->currentMessage().isEmpty());
    key(Qt::Key_Return);
    EXPECT_EQ(graphicCount(), 4);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(snapshot(), before) << "one undo step gives back both ends exactly";
}

// EXPLODE breaks polylines into lines, and the bulged segments of one read from a file into
// arcs through the same ends; other graphics stay whole. One undo step.
TEST_F(Drafting, ExplodeBreaksPolylinesIntoLinesAndArcs) {
    using Points = std::vector<std::array<double, 3>>;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bulged.dxf"));
    // (1, 1) to (4, 1), then half a circle counter-clockwise to (4, 3).
    testsupport::writeFile(file,
                           "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n3\n70\n0\n"
                           "10\n1\n20\n1\n10\n4\n20\n1\n42\n1\n10\n4\n20\n3\n"
                           "0\nENDSEC\n0\nEOF\n");
    platform::MessageCapture messages;
    ASSERT_TRUE(window->openFile(file));
    const Ref view = window->currentView();
    view.put("Left", 0.0);
    view.put("Top", 10.0);
    view.put("Width", 10.0);
    view.put("Height", 10.0);
    key(Qt::Key_F3);
    const int circle = Ref(graphics().call("AddCircle", 7.0, 7.0, 0.0, 1.0)).get("ID").toI4();
    type(QStringLiteral("PL"));
    type(QStringLiteral("1,5"));
    type(QStringLiteral("3,5"));
    type(QStringLiteral("3,8"));
    key(Qt::Key_Return);
    window->mnuViewRegen_Click();
    const auto before = snapshot();
    ASSERT_EQ(before.size(), 3u);

    type(QStringLiteral("X"));
    EXPECT_TRUE(window->prompt().startsWith(QStringLiteral("EXPLODE")));
    drag(at(0.5, 9.5), at(9.5, 0.5));  // everything
    key(Qt::Key_Return);
    EXPECT_TRUE(messages.boxes().empty());
    ASSERT_EQ(graphicCount(), 5);
    EXPECT_EQ(snapshot()[0].first, circle);
    EXPECT_EQ(points(1), (Points{{1, 1, 0}, {4, 1, 0}}));
    const Ref arc(graphics().call("Item", 2));
    ASSERT_EQ(arc.get("CurveKind").toUtf8(), "Arc");
    EXPECT_EQ(points(2), (Points{{4, 2, 0}}));
    const auto values = arc.get("CurveParameters").array().elements();
    EXPECT_NEAR(values[0].toR8(), 1, 1e-12);
    EXPECT_NEAR(values[1].toR8(), -std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(values[2].toR8(), std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(points(3), (Points{{1, 5, 0}, {3, 5, 0}}));
    EXPECT_EQ(points(4), (Points{{3, 5, 0}, {3, 8, 0}}));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(snapshot(), before) << "one undo step gives the polylines back";
}

// A window takes a block reference by what it draws; ROTATE turns its block with it; EXPLODE
// of it gives the graphics it draws where it draws them, coloured as they were (ByBlock
// through the reference), and its attribute as a text. One undo step each.
TEST_F(Drafting, ExplodeGivesABlockReferencesGraphicsInPlace) {
    using Points = std::vector<std::array<double, 3>>;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("door.dxf"));
    // A door of base point (1, 0): a line from it 2 long and a circle round it coloured by
    // block; inserted at (5, 5) in red, scaled 2, turned 90 degrees, with an attribute.
    testsupport::writeFile(
        file,
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nDoor\n70\n0\n10\n1\n20\n0\n"
        "0\nLINE\n8\n0\n10\n1\n20\n0\n11\n3\n21\n0\n"
        "0\nCIRCLE\n8\n0\n62\n0\n10\n1\n20\n0\n40\n0.5\n0\nENDBLK\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n62\n1\n66\n1\n2\nDoor\n10\n5\n20\n5\n"
        "41\n2\n42\n2\n50\n90\n0\nATTRIB\n8\n0\n10\n6\n20\n8\n40\n0.5\n1\ndoor\n2\nNAME\n"
        "70\n0\n0\nSEQEND\n0\nENDSEC\n0\nEOF\n");
    platform::MessageCapture messages;
    ASSERT_TRUE(window->openFile(file));
    const Ref view = window->currentView();
    view.put("Left", 0.0);
    view.put("Top", 10.0);
    view.put("Width", 10.0);
    view.put("Height", 10.0);
    window->mnuViewRegen_Click();
    const auto before = snapshot();
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(Ref(graphics().call("Item", 0)).get("BlockName").toUtf8(), "Door");

    // A crossing window on the block's line alone takes the reference.
    drag(at(5.5, 8), at(4.5, 7));
    EXPECT_TRUE(Ref(graphics().call("Item", 0)).get("Selected").toBool());
    key(Qt::Key_Escape);
    // Turned a quarter more about its insertion point, the reference turns its block with it.
    key(Qt::Key_A, Qt::ControlModifier);
    for (const char* t : {"RO", "5,5", "90"}) type(QString::fromLatin1(t));
    key(Qt::Key_Escape);
    type(QStringLiteral("X"));
    drag(at(0.5, 9.5), at(9.5, 0.5));  // everything
    key(Qt::Key_Return);
    EXPECT_TRUE(messages.boxes().empty());
    ASSERT_EQ(graphicCount(), 3);
    const Ref line(graphics().call("Item", 0)), circle(graphics().call("Item", 1)),
        text(graphics().call("Item", 2));
    const Points ends = points(0);
    ASSERT_EQ(ends.size(), 2u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(ends[0][k], (std::array<double, 3>{5, 5, 0})[k], 1e-12);
        EXPECT_NEAR(ends[1][k], (std::array<double, 3>{1, 5, 0})[k], 1e-12);
    }
    ASSERT_EQ(circle.get("CurveKind").toUtf8(), "Circle");
    EXPECT_NEAR(circle.get("CurveParameters").array().elements()[0].toR8(), 1, 1e-12);
    EXPECT_EQ(circle.get("Color").toI4(), 1) << "ByBlock: the reference's red";
    EXPECT_EQ(line.get("Color").toI4(), 256);
    EXPECT_EQ(text.get("Text").toUtf8(), "door");
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(snapshot(), before) << "an undo step for each, the reference as it was";
    EXPECT_NEAR(Ref(graphics().call("Item", 0)).get("ReferenceRotation").toR8(),
                std::numbers::pi / 2, 1e-12);
}

// A right-click with no tool running offers the last command again, erasing the selection,
// zooming to the extents and the selection's properties; with a tool running it ends the tool.
TEST_F(Drafting, RightClickOffersAMenuWhenNoToolRuns) {
    newDrawing();
    key(Qt::Key_F3);
    type(QStringLiteral("L"));
    type(QStringLiteral("1,1"));
    type(QStringLiteral("3,3"));
    key(Qt::Key_Return);
    ASSERT_EQ(graphicCount(), 1);
    auto rightClick = [&](QPoint p) -> QMenu* {
        QTest::mouseClick(box(), Qt::RightButton, {}, p);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    };
    auto enabled = [](QMenu* menu) {
        QStringList out;
        for (const QAction* a : menu->actions())
            if (!a->isSeparator() && a->isEnabled()) out << a->text();
        return out;
    };
    QMenu* menu = rightClick(at(8, 8));
    ASSERT_TRUE(menu);
    EXPECT_EQ(enabled(menu),
              (QStringList{QStringLiteral("&Repeat LINE"), QStringLiteral("Zoom &Extents")}))
        << "nothing selected: nothing to erase";
    QTest::keyClick(menu, Qt::Key_R);
    EXPECT_TRUE(window->prompt().startsWith(QStringLiteral("LINE")));
    EXPECT_FALSE(rightClick(at(8, 8))) << "a running tool ends instead";
    EXPECT_TRUE(window->prompt().isEmpty());

    click(at(2, 2));
    menu = rightClick(at(8, 8));
    ASSERT_TRUE(menu);
    EXPECT_EQ(enabled(menu).size(), 4);
    QTest::keyClick(menu, Qt::Key_S);
    EXPECT_EQ(graphicCount(), 0);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(graphicCount(), 1);

    menu = rightClick(at(8, 8));
    ASSERT_TRUE(menu);
    QTest::keyClick(menu, Qt::Key_E);
    EXPECT_LT(window->currentView().get("Width").toR8(), 5) << "zoomed to the line";
}

// TEXT places each typed line (spaces and all) at the start point with the height and rotation
// given, the next one a line below across its direction; MTEXT sets its editor's lines at the
// box's top left. One undo step each.
TEST_F(Drafting, TextAndMultilineTextPlaceExactly) {
    newDrawing();
    type(QStringLiteral("T"));
    EXPECT_TRUE(window->prompt().startsWith(QStringLiteral("TEXT")));
    type(QStringLiteral("2,3"));
    type(QStringLiteral("0.6"));
    type(QStringLiteral("90"));
    type(QStringLiteral("Room 12"));
    type(QStringLiteral("North"));
    key(Qt::Key_Return);  // an empty line ends
    EXPECT_TRUE(window->prompt().isEmpty());
    ASSERT_EQ(graphicCount(), 2);
    const Ref first(graphics().call("Item", 0)), second(graphics().call("Item", 1));
    EXPECT_EQ(first.get("Type").toUtf8(), "TEXT");
    EXPECT_EQ(first.get("Text").toUtf8(), "Room 12");
    EXPECT_EQ(second.get("Text").toUtf8(), "North");
    EXPECT_DOUBLE_EQ(first.get("TextHeight").toR8(), 0.6);
    const auto start = points(0)[0], next = points(1)[0];
    EXPECT_NEAR(start[0], 2, 1e-9);
    EXPECT_NEAR(start[1], 3, 1e-9);
    EXPECT_NEAR(next[0], 2 + 1.0, 1e-9) << "a line below a text turned 90 degrees";
    EXPECT_NEAR(next[1], 3, 1e-9);
    EXPECT_EQ(drawing().call("Undo", 1).toI4(), 1);
    EXPECT_EQ(graphicCount(), 0) << "both lines are one step";

    // The height and rotation are kept for the next TEXT; Enter takes them.
    type(QStringLiteral("TEXT"));
    type(QStringLiteral("1,1"));
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    type(QStringLiteral("A"));
    key(Qt::Key_Return);
    ASSERT_EQ(graphicCount(), 1);
    EXPECT_DOUBLE_EQ(Ref(graphics().call("Item", 0)).get("TextHeight").toR8(), 0.6);

    // The editor's lines, typed once it shows.
    QTimer editor;
    QObject::connect(&editor, &QTimer::timeout, [&editor] {
        if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            dialog->setTextValue(QStringLiteral("Line one\nLine two"));
            dialog->accept();
            editor.stop();
        }
    });
    editor.start(10);
    type(QStringLiteral("MT"));
    type(QStringLiteral("1,9"));
    type(QStringLiteral("6,7"));
    ASSERT_EQ(graphicCount(), 3);
    EXPECT_EQ(Ref(graphics().call("Item", 1)).get("Text").toUtf8(), "Line one");
    EXPECT_EQ(Ref(graphics().call("Item", 2)).get("Text").toUtf8(), "Line two");
    EXPECT_NEAR(points(1)[0][0], 1, 1e-9);
    EXPECT_NEAR(points(1)[0][1], 9 - 0.6, 1e-9) << "one height below the box's top";
    EXPECT_NEAR(points(2)[0][1], 9 - 0.6 - 1.0, 1e-9);
    EXPECT_EQ(drawing().call("Undo", 1).toI4(), 1);
    EXPECT_EQ(graphicCount(), 1);
}

// PLINE's Arc option draws arc segments tangent to the polyline where they start, as bulges of
// the one polyline; Line goes straight again, Undo takes the last segment back with its bulge,
// and Close in arc mode closes with an arc.
TEST_F(Drafting, PolylineArcSegmentsAreTangentBulges) {
    newDrawing();
    const auto bulges = [&] {
        const automation::Variant values = Ref(graphics().call("Item", 0)).call("CurveBulges");
        std::vector<double> out;
        for (const auto& v : values.array().elements()) out.push_back(v.toR8());
        return out;
    };
    type(QStringLiteral("PL"));
    for (const char* p : {"0,0", "10,0", "A", "10,10", "L", "0,10"}) type(QString::fromLatin1(p));
    ASSERT_EQ(graphicCount(), 1);
    EXPECT_EQ(Ref(graphics().call("Item", 0)).get("CurveKind").toUtf8(), "Polyline");
    EXPECT_EQ(bulges(), (std::vector<double>{0, 1, 0, 0})) << "a half circle turning left";
    type(QStringLiteral("U"));
    EXPECT_EQ(bulges(), (std::vector<double>{0, 1, 0}));
    type(QStringLiteral("A"));
    type(QStringLiteral("CL"));
    EXPECT_TRUE(window->prompt().isEmpty());
    const std::vector<double> closed = bulges();
    ASSERT_EQ(closed.size(), 4u);
    EXPECT_EQ(closed[1], 1);
    // Arriving along -x at (10, 10), to (0, 0): a turn of 45 degrees, a quarter of it.
    EXPECT_NEAR(closed[2], std::tan(std::numbers::pi / 8), 1e-12);
    EXPECT_EQ(points(0).back(), (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(drawing().call("Undo", 1).toI4(), 1);
    EXPECT_EQ(graphicCount(), 0);
}

// CIRCLE's TTR option: the circle of the radius typed that touches both graphics clicked, the
// one touching them nearest the clicks; lines count as running on, circles whole.
TEST_F(Drafting, TangentTangentRadiusCirclesTouchBothGraphics) {
    newDrawing();
    addLine(0, 0, 10, 0);
    addLine(0, 0, 0, 10);
    Ref(graphics().call("AddCircle", 6.0, 5.0, 0.0, 1.0));
    const auto circle = [&](int index) {
        const Ref g(graphics().call("Item", index));
        const automation::Variant values = g.get("CurveParameters");
        return std::array<double, 3>{points(index)[0][0], points(index)[0][1],
                                     values.array().elements().at(0).toR8()};
    };
    struct Case {
        std::array<double, 2> first, second;
        std::array<double, 3> expected;  // centre and radius
    };
    for (const Case& c : {Case{{3, 0}, {0, 7}, {2, 2, 2}}, Case{{6, 0}, {6, 4}, {6, 2, 2}}}) {
        type(QStringLiteral("C"));
        type(QStringLiteral("TTR"));
        click(at(c.first[0], c.first[1]));
        click(at(c.second[0], c.second[1]));
        EXPECT_TRUE(window->prompt().contains(QStringLiteral("radius")));
        type(QStringLiteral("2"));
        ASSERT_EQ(graphicCount(), 4);
        const auto got = circle(3);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], c.expected[k], 1e-12) << k;
        EXPECT_EQ(drawing().call("Undo", 1).toI4(), 1);
        EXPECT_EQ(graphicCount(), 3);
    }
    // The y axis and a circle 5 away: no circle of radius 1 touches both; another may.
    type(QStringLiteral("C"));
    type(QStringLiteral("T"));
    click(at(0, 4));
    click(at(5, 5));
    type(QStringLiteral("1"));
    EXPECT_EQ(graphicCount(), 3);
    type(QStringLiteral("2.5"));
    ASSERT_EQ(graphicCount(), 4);
    const auto got = circle(3);
    EXPECT_NEAR(got[0], 2.5, 1e-12);
    EXPECT_NEAR(got[1], 5, 1e-12) << "level with the circle, between the two";
}

// Grips: a click on a selected graphic's grip makes it hot and the next point is where it
// goes, clicked, typed or dragged to (snaps apply): a vertex stretches, a centre moves, a
// quadrant gives the radius; one undo step each, and the graphic keeps its id.
TEST_F(Drafting, GripsStretchVerticesMoveCentresAndSizeCircles) {
    newDrawing();
    const int line = addLine(2, 2, 6, 2);
    addLine(8, 8, 9, 9);  // a corner to snap to
    Ref(graphics().call("AddCircle", 5.0, 6.0, 0.0, 1.0));
    click(at(4, 2));  // selects the line: grips at its ends
    click(at(6, 2));
    EXPECT_EQ(window->prompt(), QStringLiteral("Specify stretch point:"));
    type(QStringLiteral("@0,3"));
    EXPECT_EQ(ends(0), (std::array<std::array<double, 2>, 2>{{{2, 2}, {6, 5}}}));
    EXPECT_EQ(Ref(graphics().call("Item", 0)).get("ID").toI4(), line);
    EXPECT_TRUE(window->prompt().isEmpty());

    // Dragged from the other end onto the corner, snapped there.
    QTest::mousePress(box(), Qt::LeftButton, {}, at(2, 2));
    move(at(8.1, 8.1));
    QTest::mouseRelease(box(), Qt::LeftButton, {}, at(8.1, 8.1));
    EXPECT_EQ(ends(0), (std::array<std::array<double, 2>, 2>{{{8, 8}, {6, 5}}}));
    EXPECT_EQ(drawing().call("Undo", 1).toI4(), 1);
    EXPECT_EQ(ends(0), (std::array<std::array<double, 2>, 2>{{{2, 2}, {6, 5}}}));
    EXPECT_EQ(drawing().call("Undo", 1).toI4(), 1);
    EXPECT_EQ(ends(0), (std::array<std::array<double, 2>, 2>{{{2, 2}, {6, 2}}}));

    key(Qt::Key_Escape);
    click(at(5, 7));  // the circle's top
    const auto circle = [&] {
        const Ref g(graphics().call("Item", 2));
        const automation::Variant values = g.get("CurveParameters");
        return std::array<double, 3>{points(2)[0][0], points(2)[0][1],
                                     values.array().elements().at(0).toR8()};
    };
    click(at(6, 6));  // its right quadrant
    type(QStringLiteral("5,8.5"));
    EXPECT_EQ(circle(), (std::array<double, 3>{5, 6, 2.5}));
    click(at(5, 6));  // its centre
    type(QStringLiteral("1,1"));
    EXPECT_EQ(circle(), (std::array<double, 3>{1, 1, 2.5}));
    EXPECT_EQ(drawing().call("Undo", 1).toI4(), 1);
    EXPECT_EQ(drawing().call("Undo", 1).toI4(), 1);
    EXPECT_EQ(circle(), (std::array<double, 3>{5, 6, 1}));
}

// TRIM and EXTEND of polylines: the part clicked goes between the crossings either side of it
// (round a closed outline, what is left is one open polyline), an open polyline's end goes on
// to the first graphic ahead; the pieces keep the layer; one undo step each.
TEST_F(Drafting, TrimAndExtendWorkOnPolylines) {
    newDrawing();
    Ref(drawing().get("Layers")).call("Add", u"Walls");
    const auto polyline = [&](std::initializer_list<std::array<double, 2>> corners) {
        const Ref g(graphics().call("Add"));
        for (const auto& c : corners) Ref(g.get("Vertices")).call("Add", c[0], c[1], 0.0);
        g.put("Layer", u"Walls");
        return g;
    };
    using Points = std::vector<std::array<double, 3>>;
    polyline({{1, 1}, {1, 6}, {6, 6}, {6, 1}});
    addLine(3.5, 5, 3.5, 8);
    type(QStringLiteral("TR"));
    click(at(5, 6));
    key(Qt::Key_Return);
    ASSERT_EQ(graphicCount(), 2);
    EXPECT_EQ(points(1), (Points{{1, 1, 0}, {1, 6, 0}, {3.5, 6, 0}}));
    EXPECT_EQ(Ref(graphics().call("Item", 1)).get("Layer").toUtf8(), "Walls");
    EXPECT_EQ(drawing().call("Undo", 1).toI4(), 1);
    EXPECT_EQ(points(0), (Points{{1, 1, 0}, {1, 6, 0}, {6, 6, 0}, {6, 1, 0}}));

    addLine(-5, -2, 10, -2);
    type(QStringLiteral("EX"));
    click(at(6, 1.3));
    key(Qt::Key_Return);
    EXPECT_EQ(points(0), (Points{{1, 1, 0}, {1, 6, 0}, {6, 6, 0}, {6, -2, 0}}));
    EXPECT_EQ(drawing().call("Undo", 1).toI4(), 1);
    EXPECT_EQ(points(0), (Points{{1, 1, 0}, {1, 6, 0}, {6, 6, 0}, {6, 1, 0}}));

    // A closed rectangle cut between two plumb lines along its top.
    for (std::int32_t i = graphicCount(); i-- > 0;) Ref(graphics().call("Item", i)).call("Delete");
    type(QStringLiteral("REC"));
    type(QStringLiteral("0,0"));
    type(QStringLiteral("8,4"));
    addLine(2, -1, 2, 5);
    addLine(6, -1, 6, 5);
    type(QStringLiteral("TR"));
    click(at(4, 4));
    key(Qt::Key_Return);
    ASSERT_EQ(graphicCount(), 3);
    EXPECT_EQ(points(2),
              (Points{{2, 4, 0}, {0, 4, 0}, {0, 0, 0}, {8, 0, 0}, {8, 4, 0}, {6, 4, 0}}));
}

// OFFSET of a polyline with arc segments: straight segments move across, arcs keep centre and
// bulge with the radius one more (outside) or less (inside); smooth joints meet again.
TEST_F(Drafting, OffsetOfABulgedPolylineKeepsItsArcs) {
    newDrawing();
    type(QStringLiteral("PL"));
    for (const char* p : {"0,0", "8,0", "A", "8,6", "L", "0,6", "A", "CL"})
        type(QString::fromLatin1(p));
    ASSERT_EQ(graphicCount(), 1);
    type(QStringLiteral("O"));
    type(QStringLiteral("1"));
    click(at(4, 0));
    type(QStringLiteral("4,-3"));  // outside
    key(Qt::Key_Return);
    ASSERT_EQ(graphicCount(), 2);
    const auto outer = points(1);
    const std::vector<std::array<double, 2>> expected{{0, -1}, {8, -1}, {8, 7}, {0, 7}, {0, -1}};
    ASSERT_EQ(outer.size(), expected.size());
    for (std::size_t i = 0; i < outer.size(); ++i) {
        EXPECT_NEAR(outer[i][0], expected[i][0], 1e-12) << i;
        EXPECT_NEAR(outer[i][1], expected[i][1], 1e-12) << i;
    }
    const automation::Variant bulges = Ref(graphics().call("Item", 1)).call("CurveBulges");
    std::vector<double> b;
    for (const auto& v : bulges.array().elements()) b.push_back(v.toR8());
    EXPECT_EQ(b, (std::vector<double>{0, 1, 0, 1, 0}));
    EXPECT_EQ(drawing().call("Undo", 1).toI4(), 1);
    EXPECT_EQ(graphicCount(), 1);
}

// F2 shows the command history: each prompt with what was typed to it.
TEST_F(Drafting, TheHistoryPaneShowsWhatWasAskedAndTyped) {
    newDrawing();
    auto* pane = window->findChild<QPlainTextEdit*>(QStringLiteral("txtCommandHistory"));
    ASSERT_TRUE(pane);
    EXPECT_FALSE(pane->isVisible());
    window->findChild<QAction*>(QStringLiteral("actCommandHistory"))->trigger();
    EXPECT_TRUE(pane->isVisible());
    type(QStringLiteral("L"));
    type(QStringLiteral("1,1"));
    type(QStringLiteral("@2,0"));
    key(Qt::Key_Return);
    EXPECT_EQ(
        pane->toPlainText().split(u'\n'),
        (QStringList{"Command: L", "LINE Specify first point: 1,1",
                     "Specify next point or [Undo]: @2,0", "Specify next point or [Undo]: "}));
}

}  // namespace
