/*
 * Paints the toolbar's icons in code, so no image files are needed. Each entry hands a drawing
 * routine to one helper, which supplies a blank pixmap and a painter and wraps the result as an
 * icon under the button's name. QPixmap needs a running QGuiApplication, so build the icons after
 * that exists.
 */
#include "draftbench/shell/toolbaricons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace draftbench {

namespace {

// Edge of the square canvas in pixels; the drawing coordinates below are fixed numbers for 16 and
// don't scale with it.
constexpr int kSize = 16;

QIcon picture(const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(kSize, kSize);
    // A new pixmap's contents are undefined, so it must be cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    draw(p);
    return QIcon(pixmap);
}

// Leaves its grey pen and white brush set; a caller that draws on top must choose its own.
void sheet(QPainter& p) {
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
}

}  // namespace

QMap<QString, QIcon> ToolbarIcons() {
    QMap<QString, QIcon> icons;
    icons["New"] = picture([](QPainter& p) { sheet(p); });
    icons["Open"] = picture([](QPainter& p) {
        p.setPen(QColor(120, 90, 20));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(1, 5, 13, 8);
        p.drawPolygon(QPolygon({{1, 5}, {3, 3}, {7, 3}, {8, 5}}));
    });
    icons["Save"] = picture([](QPainter& p) {
        p.setPen(QColor(20, 40, 90));
        p.setBrush(QColor(60, 90, 170));
        // An outlined rectangle covers one pixel more than its size: from 1, 13 wide, it reaches
        // pixel 14.
        p.drawRect(1, 1, 13, 13);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 7, 5);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(4, 9, 7, 5);
    });
    icons["Undo"] = picture([](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(30, 110, 40), 2));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree and negative spans run clockwise: from twelve
        // o'clock through 240 degrees to about eight o'clock.
        p.drawArc(QRect(3, 4, 10, 9), 90 * 16, -240 * 16);
        p.setBrush(QColor(30, 110, 40));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygon({{1, 4}, {7, 1}, {7, 8}}));
    });
    icons["Camera"] = picture([](QPainter& p) {
        p.setPen(QColor(30, 30, 30));
        p.setBrush(QColor(90, 90, 90));
        p.drawRect(1, 4, 13, 9);
        p.drawRect(5, 2, 5, 2);
        p.setBrush(QColor(170, 210, 240));
        p.drawEllipse(QPoint(8, 8), 3, 3);
    });
    icons["Line"] = picture([](QPainter& p) {
        p.setPen(QPen(QColor(0, 0, 200), 2));
        p.drawLine(2, 13, 13, 2);
        // The end squares come after the line so that they cover its ends.
        p.setPen(QColor(0, 0, 0));
        p.setBrush(Qt::white);
        p.drawRect(1, 12, 2, 2);
        p.drawRect(12, 1, 2, 2);
    });
    icons["Properties"] = picture([](QPainter& p) {
        sheet(p);
        p.setPen(QColor(0, 0, 0));
        for (int y : {5, 8, 11}) p.drawLine(5, y, 11, y);
    });
    return icons;
}

}  // namespace draftbench
