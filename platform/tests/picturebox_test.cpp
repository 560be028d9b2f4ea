/*
 * These tests draw on a picture box and read its surface image back pixel by pixel, then check its
 * handles, its Paint and resize signals and its mouse handling. Drawing goes straight into the
 * surface, so the drawing tests need no visible window. The event tests do show the box, wait
 * until it is exposed and deliver the pending events before they count signals. Because the window
 * system may send extra paints on first show, later Paint counts are relative to the number
 * reached by then.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "pendingevents.h"
#include "platform/picturebox.h"

namespace {

using platform::DrawMode;
using platform::PictureBox;
using platform::PixelPoint;
using platform::testing::deliverPendingEvents;

// A surface of varied pixels, so an inversion that misses or repeats a pixel shows.
void fillNoise(QImage& image) {
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    QRandomGenerator random(42);
    for (int y = 0; y < image.height(); ++y) {
        // Treating a row as 32-bit pixels relies on the surface's RGB32 format, which a later test
        // checks. The top byte is set to FF to keep the pixels opaque.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
}

// Walks the size of the first image, so the second must be at least as large.
int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

TEST(PictureBox, InvertTwiceRestoresEveryPixel) {
    PictureBox box;
    box.resize(200, 150);
    // Filled after the resize, so that the noise covers the full 200 by 150 surface.
    fillNoise(box.surface());
    // A separate copy, so that drawing on the surface cannot change the reference.
    const QImage original = box.surface().copy();
    box.setDrawMode(DrawMode::Invert);
    box.setForeColor(QColor(0, 0, 255));  // ignored by Invert
    struct Line {
        double x1, y1, x2, y2;
        int width;
    };
    const Line lines[] = {
        {0, 0, 199, 149, 1},
        {10, 140, 190, 3, 1},
        {5, 50, 195, 50, 1},
        {70, 0, 70, 149, 1},
        {-50, -20, 260, 170, 1},      // runs outside the surface on both
                                      // ends
        {33.4, 12.6, 33.4, 12.6, 1},  // a single point
        {20, 20, 180, 100, 3},
        {100, 10, 110, 140, 5},
    };
    for (const auto& l : lines) {
        box.setDrawWidth(l.width);
        box.line(l.x1, l.y1, l.x2, l.y2);
        const QImage once = box.surface().copy();
        // Needed next to the check below, which a line that draws nothing would pass as well.
        EXPECT_GT(differingPixels(once, original), 0) << l.x1 << "," << l.y1;
        box.line(l.x1, l.y1, l.x2, l.y2);
        // The second pass brings the surface back to the original, so the next row starts from the
        // same pixels.
        EXPECT_EQ(differingPixels(box.surface(), original), 0) << l.x1 << "," << l.y1;
    }
    // Each pixel is "not destination": the start and end points are inverted exactly.
    box.setDrawWidth(1);
    box.line(3, 4, 60, 30);
    // The complement also clears the opaque top byte, so it is set again: 0xFF102030 turns into
    // 0x00EFDFCF and then 0xFFEFDFCF.
    EXPECT_EQ(box.surface().pixel(3, 4), (~original.pixel(3, 4)) | 0xFF000000u);
    EXPECT_EQ(box.surface().pixel(60, 30), (~original.pixel(60, 30)) | 0xFF000000u);
}

TEST(PictureBox, CopyPenClsAndColours) {
    PictureBox box;
    box.resize(50, 40);
    EXPECT_EQ(box.surface().format(), QImage::Format_RGB32);
    EXPECT_EQ(box.surface().size(), QSize(50, 40));
    EXPECT_EQ(box.drawMode(), DrawMode::CopyPen);
    // Until a colour is set, the background comes from the application's palette.
    EXPECT_EQ(box.backColor(), QApplication::palette().color(QPalette::Base));
    box.setBackColor(Qt::white);
    box.setForeColor(QColor(255, 0, 0));
    // Both end points are drawn: the loop below expects red from x=0 through x=49, the last
    // column. Row 11 staying white shows that the line is one pixel high.
    box.line(0, 10, 49, 10);
    for (int x = 0; x < 50; ++x) EXPECT_EQ(box.surface().pixel(x, 10), qRgb(255, 0, 0)) << x;
    EXPECT_EQ(box.surface().pixel(0, 11), qRgb(255, 255, 255));
    box.cls();
    EXPECT_EQ(box.surface().pixel(20, 10), qRgb(255, 255, 255));
    box.setBackColor(QColor(0, 128, 0));  // setting the colour clears to it
    EXPECT_EQ(box.surface().pixel(20, 10), qRgb(0, 128, 0));
}

TEST(PictureBox, HandlesResolveInProcess) {
    // Held by pointer so that it can be destroyed in the middle of the test while its handle value
    // is kept.
    auto box = std::make_unique<PictureBox>();
    PictureBox other;
    const auto handle = box->handle();
    EXPECT_NE(handle, other.handle());
    EXPECT_EQ(PictureBox::fromHandle(handle), box.get());
    EXPECT_EQ(PictureBox::fromHandle(other.handle()), &other);
    EXPECT_EQ(PictureBox::fromHandle(0), nullptr);
    box.reset();
    // Destroying a box must end its registration; a stale handle then gives null instead of a
    // dangling pointer.
    EXPECT_EQ(PictureBox::fromHandle(handle), nullptr);
}

// Paint fires when the toolkit needs the area, never for our own flushes.
TEST(PictureBox, PaintSemantics) {
    PictureBox box;
    int paints = 0;
    QSize sizeAtPaint;
    // The handler draws and flushes on purpose. If a flush raised Paint, this would trigger itself
    // again and the exact counts below would not hold.
    QObject::connect(&box, &PictureBox::paint, [&] {
        ++paints;
        sizeAtPaint = box.surface().size();
        // A handler that draws and flushes, as the host's refresh does.
        box.line(0, 0, 10, 10);
        box.flush(QRect(0, 0, 11, 11));
    });
    QSignalSpy resizes(&box, &PictureBox::resized);
    box.resize(120, 80);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    deliverPendingEvents();
    EXPECT_GE(paints, 1) << "first show";
    const int afterShow = paints;

    box.setDrawMode(DrawMode::Invert);
    for (int i = 0; i < 5; ++i) box.line(0, i, 119, 79 - i);
    box.cls();
    box.flush();
    deliverPendingEvents();
    EXPECT_EQ(paints, afterShow) << "flushes raise no Paint";

    box.refresh();
    // Checked before events are delivered, which proves that refresh calls the handler directly.
    // The check after delivery shows that no second Paint was left in the queue.
    EXPECT_EQ(paints, afterShow + 1) << "refresh fires Paint at once";
    deliverPendingEvents();
    EXPECT_EQ(paints, afterShow + 1);

    // Unlike refresh, this just queues a repaint, so Paint arrives when the events are delivered.
    box.update(QRect(5, 5, 20, 20));  // what the toolkit does on an expose
    deliverPendingEvents();
    EXPECT_EQ(paints, afterShow + 2) << "expose";

    // Drops the signals from the first resize and show, so that what is counted next belongs to
    // the new size.
    resizes.clear();
    box.resize(300, 200);
    deliverPendingEvents();
    ASSERT_GE(resizes.count(), 1);
    EXPECT_EQ(resizes.last().at(0).toSize(), QSize(300, 200));
    EXPECT_EQ(paints, afterShow + 3) << "resize";
    EXPECT_EQ(sizeAtPaint, QSize(300, 200)) << "the surface has the new size before Paint";

    box.hide();
    box.refresh();
    EXPECT_EQ(paints, afterShow + 4) << "refresh of a hidden box still fires";
}

TEST(PictureBox, ResizeKeepsWhatFits) {
    PictureBox box;
    box.resize(20, 20);
    box.setBackColor(Qt::white);
    box.setForeColor(Qt::black);
    box.line(0, 5, 19, 5);
    // Grows the width and cuts the height. The line in row 5 still fits and keeps its last pixel
    // at x=19, while x=30 lies in the new area and takes the back colour.
    box.resize(40, 10);
    EXPECT_EQ(box.surface().size(), QSize(40, 10));
    EXPECT_EQ(box.surface().pixel(19, 5), qRgb(0, 0, 0));
    EXPECT_EQ(box.surface().pixel(30, 5), qRgb(255, 255, 255));
}

TEST(PictureBox, MouseEventsAndPointer) {
    PictureBox box;
    box.resize(100, 100);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // The spies start once the window is exposed, and sendEvent delivers at once, so the counts
    // need no waiting.
    QSignalSpy downs(&box, &PictureBox::mouseDown);
    QSignalSpy moves(&box, &PictureBox::mouseMove);
    QSignalSpy ups(&box, &PictureBox::mouseUp);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10.5, 20.25),
                      box.mapToGlobal(QPointF(10.5, 20.25)), Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(&box, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 40), box.mapToGlobal(QPointF(30, 40)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(31, 41),
                        box.mapToGlobal(QPointF(31, 41)), Qt::RightButton, Qt::NoButton,
                        Qt::AltModifier);
    QApplication::sendEvent(&box, &release);

    ASSERT_EQ(downs.count(), 1);
    // The arguments are button, modifiers and position. Shift counts 1, Control 2 and Alt 4, so
    // Shift with Control gives 3. Press and release report the button that changed (left 1, right
    // 2), while a move reports the buttons held down, here left. The fractions 10.5 and 20.25 are
    // exact as floats, so they can be compared directly.
    EXPECT_EQ(downs[0], (QList<QVariant>{1, 3, QVariant::fromValue(PixelPoint(10.5f, 20.25f))}));
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves[0], (QList<QVariant>{1, 0, QVariant::fromValue(PixelPoint(30, 40))}));
    ASSERT_EQ(ups.count(), 1);
    EXPECT_EQ(ups[0], (QList<QVariant>{2, 4, QVariant::fromValue(PixelPoint(31, 41))}));

    box.setMousePointer(platform::MousePointer::Crosshair);
    EXPECT_EQ(box.cursor().shape(), Qt::CrossCursor);
    box.setMousePointer(platform::MousePointer::SizeWE);
    EXPECT_EQ(box.cursor().shape(), Qt::SizeHorCursor);
    // Going back to Default has to replace the earlier shape with the arrow.
    box.setMousePointer(platform::MousePointer::Default);
    EXPECT_EQ(box.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(box.mousePointer(), platform::MousePointer::Default);
}

}  // namespace
