/*
 * Draws framed text panels and lays them side by side in a row. A panel turns its text, or a
 * sample text, into a wanted width and a narrowest width. On a resize or a layout request the row
 * reads both, grants the narrowest widths first, hands out the rest by rank and gives what is left
 * to a stretching panel. Painting then shortens the text to the width the panel was given.
 */
#include "draftbench/shell/statuspanel.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace draftbench {

namespace {
// The gap between a panel's frame and its text, in widths of an "x".
constexpr double kPaddingInX = 0.5;
const QChar kEllipsis(0x2026);
}  // namespace

StatusPanel::StatusPanel(const QString& text, Sizing sizing, QWidget* parent, const QString& sample)
    : QLabel(text, parent), sizing_(sizing), sample_(sample) {
    setToolTip(text);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    // The policy speaks to a QLayout that holds the panel; StatusRow places its panels by sizing()
    // and rank and does not read it.
    const QSizePolicy::Policy horizontal = sizing == Sizing::Stretch  ? QSizePolicy::Expanding
                                           : sizing == Sizing::Sample ? QSizePolicy::Preferred
                                                                      : QSizePolicy::Fixed;
    setSizePolicy(horizontal, QSizePolicy::Preferred);
}

// With an "x" 7 pixels wide the padding is qRound(3.5) = 4, so a 40 pixel text in a 1 pixel frame
// without margins needs 40 + 2 * (4 + 1) + 1 = 51.
int StatusPanel::widthFor(const QString& text) const {
    const QMargins m = contentsMargins();
    const int padding = qRound(fontMetrics().horizontalAdvance(QLatin1Char('x')) * kPaddingInX);
    return fontMetrics().horizontalAdvance(text) + 2 * (padding + frameWidth()) + m.left() +
           m.right() + 1;
}

// The padding must match the one in widthFor(), or a panel given its full hint could still shorten
// its text.
QRect StatusPanel::textRect() const {
    const int padding = qRound(fontMetrics().horizontalAdvance(QLatin1Char('x')) * kPaddingInX);
    return contentsRect().adjusted(padding, 0, -padding, 0);
}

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
            // A text longer than the sample widens the panel instead of being cut to the sample's
            // width.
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
    size.setWidth(narrowestWidth());
    return size;
}

int StatusPanel::narrowestWidth() const {
    // Room for the first character and an ellipsis, or for frame and padding alone when the text
    // is empty. The minimum below keeps a text such as "i", narrower than "i…", from asking for
    // more than its own hint.
    const QString shortest = text().isEmpty() ? QString() : text().left(1) + kEllipsis;
    return std::min(sizeHint().width(), widthFor(shortest));
}

void StatusPanel::paintEvent(QPaintEvent* event) {
    // Calls QFrame's painting and not QLabel's, which would draw the full text under the shortened
    // one.
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

StatusRow::StatusRow(QWidget* parent, int gap) : QWidget(parent), gap_(gap) {}

void StatusRow::addPanel(StatusPanel* panel, int rank) {
    panel->setParent(this);
    panels_.push_back({panel, rank});
    updateGeometry();
}

QSize StatusRow::sizeHint() const {
    int width = 0, height = 0;
    for (const Entry& e : panels_) {
        width += e.panel->sizeHint().width();
        height = std::max(height, e.panel->sizeHint().height());
    }
    // The size is cast to int before the subtraction, so an empty row gives -1, raised to 0, and
    // not a huge unsigned number.
    return {width + gap_ * std::max<int>(0, static_cast<int>(panels_.size()) - 1), height};
}

QSize StatusRow::minimumSizeHint() const {
    int width = 0, height = 0;
    for (const Entry& e : panels_) {
        width += e.panel->narrowestWidth();
        height = std::max(height, e.panel->minimumSizeHint().height());
    }
    return {width + gap_ * std::max<int>(0, static_cast<int>(panels_.size()) - 1), height};
}

bool StatusRow::event(QEvent* event) {
    // A panel's text changed what it needs.
    if (event->type() == QEvent::LayoutRequest) layOut();
    return QWidget::event(event);
}

void StatusRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

// Example: width 100, gap 4, panel A (rank 2, narrowest 20, hint 60) and panel B (rank 1, 20, 50).
// Room is 96 - 40 = 56; B grows by 30 to 50, A by the remaining 26 to 46, and B starts at x = 50.
void StatusRow::layOut() {
    const std::size_t n = panels_.size();
    std::vector<int> widths(n);
    int room = width() - gap_ * std::max<int>(0, static_cast<int>(n) - 1);
    // Room goes negative when the row is narrower than this sum; no panel grows then, and the last
    // ones run past the right edge.
    for (std::size_t i = 0; i < n; ++i) room -= widths[i] = panels_[i].panel->narrowestWidth();
    std::vector<std::size_t> byRank(n);
    for (std::size_t i = 0; i < n; ++i) byRank[i] = i;
    // A lower rank is served first; the stable sort lets equal ranks keep the order in which they
    // were added.
    std::stable_sort(byRank.begin(), byRank.end(), [this](std::size_t a, std::size_t b) {
        return panels_[a].rank < panels_[b].rank;
    });
    for (const std::size_t i : byRank) {
        // std::clamp needs an upper bound not below the lower one, hence the maximum with 0.
        const int more =
            std::clamp(panels_[i].panel->sizeHint().width() - widths[i], 0, std::max(room, 0));
        widths[i] += more;
        room -= more;
    }
    // The first stretching panel takes all that is left; without one, the space stays empty at the
    // right.
    for (std::size_t i = 0; i < n && room > 0; ++i)
        if (panels_[i].panel->sizing() == StatusPanel::Sizing::Stretch) {
            widths[i] += room;
            room = 0;
        }
    int x = 0;
    for (std::size_t i = 0; i < n; ++i) {
        panels_[i].panel->setGeometry(x, 0, widths[i], height());
        x += widths[i] + gap_;
    }
}

}  // namespace draftbench
