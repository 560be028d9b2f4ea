/*
 * Draws one status bar cell: a sunken frame with a single line of text that is cut with an
 * ellipsis when the cell is too narrow. The sizing chosen at construction sets the size policy and
 * steers both size hints, which a layout reads to share out the width. Measuring and painting use
 * the same padding, so a cell given its hinted width has room for its whole text.
 */
#include "draftbench/shell/statuspanel.h"

#include <QPainter>
#include <algorithm>

namespace draftbench {

namespace {
// The gap between a panel's frame and its text, in widths of an "x".
constexpr double kPaddingInX = 0.5;
// In a narrow window the prompt gives way, down to a few characters and the ellipsis; the
// other panels keep their text.
const QString kShortestPrompt = QStringLiteral("Def\u2026");
}  // namespace

StatusPanel::StatusPanel(const QString& text, Sizing sizing, QWidget* parent, const QString& sample)
    : QLabel(text, parent), sizing_(sizing), sample_(sample) {
    setToolTip(text);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    // Stretch takes spare width, Sample may grow or shrink around its hint, and Text is held at
    // its hint.
    const QSizePolicy::Policy horizontal = sizing == Sizing::Stretch  ? QSizePolicy::Expanding
                                           : sizing == Sizing::Sample ? QSizePolicy::Preferred
                                                                      : QSizePolicy::Fixed;
    setSizePolicy(horizontal, QSizePolicy::Preferred);
}

// The padding counts on both sides: an "x" 7 pixels wide gives qRound(3.5) = 4 pixels left and
// right. Keep this in step with textRect(), or text that should fit gets elided.
int StatusPanel::widthFor(const QString& text) const {
    const QMargins m = contentsMargins();
    const int padding = qRound(fontMetrics().horizontalAdvance(QLatin1Char('x')) * kPaddingInX);
    return fontMetrics().horizontalAdvance(text) + 2 * (padding + frameWidth()) + m.left() +
           m.right() + 1;
}

QRect StatusPanel::textRect() const {
    const int padding = qRound(fontMetrics().horizontalAdvance(QLatin1Char('x')) * kPaddingInX);
    return contentsRect().adjusted(padding, 0, -padding, 0);
}

// The tool tip carries the full text, so an elided prompt can still be read. Calling setText()
// directly would leave the old tip.
void StatusPanel::setPanelText(const QString& text) {
    setText(text);
    setToolTip(text);
}

QString StatusPanel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, textRect().width());
}

QSize StatusPanel::sizeHint() const {
    QSize size = QLabel::sizeHint();
    switch (sizing_) {
        case Sizing::Stretch:
            size.setWidth(widthFor(text()));
            break;
        case Sizing::Sample:
            // The sample reserves room so that short values don't shift the neighbours; a text
            // longer than the sample still widens the cell.
            size.setWidth(std::max(widthFor(sample_), widthFor(text())));
            break;
        case Sizing::Text:
            size.setWidth(widthFor(text()));
            break;
    }
    return size;
}

QSize StatusPanel::minimumSizeHint() const {
    QSize size = QLabel::minimumSizeHint();
    switch (sizing_) {
        case Sizing::Stretch:
            // A prompt narrower than the shortest form needs no more than its own width, hence the
            // smaller of the two.
            size.setWidth(std::min(sizeHint().width(), widthFor(kShortestPrompt)));
            break;
        case Sizing::Sample:
        case Sizing::Text:
            // With the minimum equal to the hint, a layout that honours minimums does not squeeze
            // these cells.
            size.setWidth(sizeHint().width());
            break;
    }
    return size;
}

void StatusPanel::paintEvent(QPaintEvent* event) {
    // QFrame's painting is called instead of QLabel's, which would draw the unelided text
    // underneath.
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

}  // namespace draftbench
