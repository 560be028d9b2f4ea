#include "platform/textfit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Between a grown control and the edge of what holds it, in pixels.
constexpr int kGap = 4;

// "&Save" shows as "Save"; "&&" as "&".
QString shownText(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

int advance(const QWidget& w, const QString& text) {
    return w.fontMetrics().horizontalAdvance(shownText(text));
}

// The controls and frames below `root`, parents before their children.
std::vector<QWidget*> descendants(QWidget& root) {
    std::vector<QWidget*> out;
    for (QWidget* w : root.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow()) continue;
        out.push_back(w);
        const std::vector<QWidget*> below = descendants(*w);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

// Keeps its window on the screen each time it shows (where the window system places it).
class OnScreenKeeper : public QObject {
  public:
    static constexpr const char* kName = "platform-on-screen";
    static void install(QWidget& window) {
        if (window.findChild<QObject*>(QLatin1StringView(kName), Qt::FindDirectChildrenOnly))
            return;
        window.installEventFilter(new OnScreenKeeper(window));
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Show)
            keepOnScreen(*static_cast<QWidget*>(parent()));
        return false;
    }

  private:
    explicit OnScreenKeeper(QWidget& window) : QObject(&window) {
        setObjectName(QLatin1StringView(kName));
    }
};

}  // namespace

int textWidthNeeded(const QWidget& control) {
    const QStyle* style = control.style();
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
            return 0;
        return label->sizeHint().width();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&control)) {
        if (group->title().isEmpty()) return 0;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.rect = QRect(0, 0, 10000, 100);
        const QRect title =
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        return title.right() + 1 + title.left();  // the same inset at the far end
    }
    const auto* button = qobject_cast<const QAbstractButton*>(&control);
    if (!button || button->text().isEmpty()) return 0;
    const int text = advance(control, button->text());
    if (qobject_cast<const QCheckBox*>(button))
        return text + style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button) + 2;
    if (qobject_cast<const QRadioButton*>(button))
        return text + style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) +
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button) + 2;
    // The label of a push button is drawn inside its frame.
    if (qobject_cast<const QPushButton*>(button))
        return text + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button) + 2;
    return 0;
}

void fitToText(QWidget& window) {
    const std::vector<QWidget*> all = descendants(window);
    QHash<const QWidget*, QRect> before;
    for (QWidget* w : all) before.insert(w, w->geometry());
    for (QWidget* w : all) {
        const int needed = textWidthNeeded(*w);
        if (needed > w->width()) {
            // Labels also take their line's height; buttons keep the height they were given.
            const bool label = qobject_cast<const QLabel*>(w) != nullptr;
            w->resize(needed,
                      label ? std::max(w->height(), w->minimumSizeHint().height()) : w->height());
        }
        // A label that wraps keeps its width and takes the lines its text needs.
        if (const auto* label = qobject_cast<const QLabel*>(w); label && label->wordWrap()) {
            const int lines = label->heightForWidth(w->width());
            if (lines > w->height()) w->resize(w->width(), lines);
        }
    }
    // What a container must hold: the controls that lay inside it as designed (some are
    // parked outside on purpose) and now reach past it, with a small gap.
    auto room = [&](const QWidget& container) {
        QSize size = container.size();
        for (const QWidget* c : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c->isWindow() || c->isHidden()) continue;
            const QRect was = before.value(c, c->geometry());
            const QRect now = c->geometry();
            if (was.right() < container.width() && now.right() >= container.width())
                size.setWidth(std::max(size.width(), now.right() + 1 + kGap));
            if (was.bottom() < container.height() && now.bottom() >= container.height())
                size.setHeight(std::max(size.height(), now.bottom() + 1 + kGap));
        }
        return size;
    };
    // Frames from the innermost out, then the window.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (!(*it)->layout()) (*it)->resize(room(**it));
    if (!window.layout()) {
        const QSize grown = room(window);
        if (grown != window.size()) {
            if (window.minimumSize() == window.maximumSize())
                window.setFixedSize(grown);
            else
                window.resize(grown);
        }
    }
    keepOnScreen(window);
}

void keepOnScreen(QWidget& window) {
    OnScreenKeeper::install(window);
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize extra = window.frameGeometry().size() - window.size();
    const QSize fits(std::min(window.width(), area.width() - extra.width()),
                     std::min(window.height(), area.height() - extra.height()));
    if (fits != window.size()) {
        if (window.minimumSize() == window.maximumSize())
            window.setFixedSize(fits);
        else
            window.resize(fits);
    }
    const QRect frame = window.frameGeometry();
    const int left = std::clamp(frame.left(), area.left(),
                                std::max(area.left(), area.right() + 1 - frame.width()));
    const int top = std::clamp(frame.top(), area.top(),
                               std::max(area.top(), area.bottom() + 1 - frame.height()));
    if (left != frame.left() || top != frame.top()) window.move(left, top);
}

}  // namespace platform
