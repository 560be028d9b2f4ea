/*
 * Tests a drawing's view bound to a picture box, driving the objects by member name through
 * automation references and judging most results by the pixels on the box's surface. Each test
 * starts from a fresh application, one drawing holding a single diagonal line, and a view already
 * tied to the box's handle. Tests that count pixels set the zoom first, then refresh, then read
 * the surface.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "automation/ref.h"
#include "objecttesting.h"
#include "platform/picturebox.h"
#include "quillex/objects/host.h"

using automation::Error;
using automation::Ref;
using automation::Variant;

namespace {

using objecttesting::get;

// Compares only the low 24 bits, so a differing alpha byte doesn't count as a difference.
int nonBackground(const QImage& image, QRgb background) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) ++n;
    return n;
}

class Window : public ::testing::Test {
  protected:
    void SetUp() override {
        box.resize(200, 100);
        box.setBackColor(Qt::white);
        box.show();
        QApplication::processEvents();
        graphics.call("AddLineSingle", 0.0, 0.0, 0.0, 10.0, 10.0, 0.0);
        view.put("WindowHandle", box.handle());
    }
    platform::PictureBox box;
    // Declaration order matters from here on: each initialiser calls on a reference built above
    // it.
    Ref app{quillex::objects::createApplication()};
    Ref drawing{Ref(app.get("Drawings")).call("Add")};
    Ref graphics{drawing.get("Graphics")};
    Ref view{get(drawing, "Views").call("Add")};
};

TEST_F(Window, ABoundViewDrawsWhereItsWorldPointsConvertTo) {
    EXPECT_EQ(view.get("WindowHandle").toI4(), box.handle());
    view.call("ZoomExtents");
    view.call("Refresh");
    // A 45-degree line lights one pixel per row, so passing 50 means it spans over half of the
    // box's 100 rows.
    EXPECT_GT(nonBackground(box.surface(), qRgb(255, 255, 255)), 50);
    // The line's midpoint lands on the pixel the conversions give.
    std::array<Variant, 6> w2v{Variant(5.0), Variant(5.0), Variant(0.0),
                               Variant(),    Variant(),    Variant()};
    // The first three slots carry the world point in; the converted one is read back from slots 3
    // and 4.
    view.invoke("WorldToView", automation::CallKind::Method, w2v);
    std::array<Variant, 5> v2s{w2v[3], w2v[4], Variant(), Variant(), Variant()};
    view.invoke("ViewToScreen", automation::CallKind::Method, v2s);
    const int px = int(v2s[2].toR8()), py = int(v2s[3].toR8());
    bool found = false;
    // Allows one pixel of rounding either way, since the cast above drops the fraction.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((box.surface().pixel(px + dx, py + dy) & 0xFFFFFF) != 0xFFFFFF) found = true;
    EXPECT_TRUE(found) << "no line near " << px << ", " << py;
}

// The line is drawn as colour 7 is: black on a light back colour, white on a dark one.
TEST_F(Window, TheLineStandsOutFromTheBackColour) {
    view.call("ZoomExtents");
    const struct {
        QColor back;
        QRgb ink;
    } cases[] = {{Qt::white, qRgb(0, 0, 0)},
                 {QColor(0x20, 0x40, 0x60), qRgb(255, 255, 255)},
                 {Qt::black, qRgb(255, 255, 255)},
                 {QColor(0xf0, 0xe0, 0xa0), qRgb(0, 0, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.back.name().toStdString());
        box.setBackColor(c.back);
        view.call("Refresh");
        int ink = 0;
        const QImage& surface = box.surface();
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                ink += (surface.pixel(x, y) | 0xff000000u) == c.ink;
        EXPECT_GT(ink, 50);
        // Equal counts rule out any third colour, such as blended edge pixels.
        EXPECT_EQ(ink, nonBackground(surface, c.back.rgb()))
            << "every other pixel is the back colour";
    }
}

TEST_F(Window, RedrawDisabledLeavesTheSurfaceAlone) {
    view.call("ZoomExtents");
    box.cls();
    view.put("RedrawEnabled", false);
    view.call("Refresh");
    Ref(graphics.get("Item", 0)).call("Draw", Variant(view.object()));
    EXPECT_EQ(nonBackground(box.surface(), qRgb(255, 255, 255)), 0);
    // Drawing again shows that the zero count came from the flag, not from an empty view.
    view.put("RedrawEnabled", true);
    view.call("Refresh");
    EXPECT_GT(nonBackground(box.surface(), qRgb(255, 255, 255)), 0);
}

TEST_F(Window, AutoFitRefitsWhenTheWindowIsResized) {
    view.put("AutoFit", true);
    view.put("Width", 1000.0);
    // A square box lets the 10-unit line fit in a width below 20; at the fixture's 2:1 shape its
    // height alone would need 20.
    box.resize(300, 300);
    QApplication::processEvents();
    EXPECT_LT(view.get("Width").toR8(), 20);  // refitted to the line's extents
    view.put("AutoFit", false);
    view.put("Width", 1000.0);
    box.resize(200, 200);
    QApplication::processEvents();
    EXPECT_EQ(view.get("Width").toR8(), 1000);
}

TEST_F(Window, UnknownHandlesAreRefusedAndClosedViewsLetGo) {
    EXPECT_THROW(view.put("WindowHandle", box.handle() + 1000), Error);
    // The refused handle leaves the earlier binding in place.
    EXPECT_EQ(view.get("WindowHandle").toI4(), box.handle());
    view.call("Close");
    box.resize(250, 120);  // no binding may touch the closed view
    QApplication::processEvents();
    EXPECT_THROW(view.get("WindowHandle"), Error);
}

}  // namespace
