#include "draftbench/shell/resourcetexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolBar>
#include <QVariant>
#include <QWidget>

#include "automation/variant.h"
#include "draftbench/shell/stringtable.h"
#include "platform/format.h"
#include "platform/windowhelpers.h"

namespace draftbench {

namespace {

// Text read as a 16-bit integer, strictly: empty or non-numeric text fails.
std::int16_t strictNumber(const QString& text) {
    return automation::Variant(text.toStdU16String()).toI2();
}

// The text's leading numeric value rounded to 16 bits; 0 when there is none or it overflows.
std::int16_t lenientNumber(const QString& text) {
    std::int16_t n = 0;
    platform::skipOnFailure([&] { n = automation::Variant(platform::leadingNumber(text)).toI2(); });
    return n;
}

QString textOf(const QString& number) {
    return LoadResString(strictNumber(number));
}

void applyToMenuItem(QAction& item) {
    platform::skipOnFailure([&] { item.setText(textOf(item.text())); });
}

void applyToTabStrip(QTabBar& tabs) {
    for (int i = 0; i < tabs.count(); ++i) {
        platform::skipOnFailure([&] { tabs.setTabText(i, textOf(tabs.tabData(i).toString())); });
        platform::skipOnFailure([&] { tabs.setTabToolTip(i, textOf(tabs.tabToolTip(i))); });
    }
}

void applyToToolbar(QToolBar& toolbar) {
    for (QAction* button : toolbar.actions())
        platform::skipOnFailure([&] { button->setToolTip(textOf(button->toolTip())); });
}

// Buttons, frames and the rest: a positive leading number in the tag or tool tip is a text.
void applyToOther(QWidget& control) {
    std::int16_t n = 0;
    n = lenientNumber(Tag(control));
    if (n > 0) {
        platform::skipOnFailure([&] {
            const QString text = LoadResString(n);
            if (auto* button = qobject_cast<QAbstractButton*>(&control))
                button->setText(text);
            else if (auto* frame = qobject_cast<QGroupBox*>(&control))
                frame->setTitle(text);
            else
                throw automation::Error::memberNotFound("Control", "Caption");
        });
    }
    n = 0;
    n = lenientNumber(control.toolTip());
    if (n > 0) platform::skipOnFailure([&] { control.setToolTip(LoadResString(n)); });
}

}  // namespace

QString Tag(const QObject& object) {
    return object.property(kTagProperty).toString();
}

void setTag(QObject& object, const QString& tag) {
    object.setProperty(kTagProperty, tag);
}

void ApplyResourceTexts(QWidget& form) {
    platform::skipOnFailure([&] { form.setWindowTitle(textOf(Tag(form))); });
    // Texts 20 (font name) and 21 (font size) are looked up but absent, so the window's
    // font stays as designed.
    QFont font = form.font();
    platform::skipOnFailure([&] { font.setFamily(LoadResString(20)); });
    platform::skipOnFailure([&] { font.setPointSize(strictNumber(LoadResString(21))); });
    form.setFont(font);

    for (QObject* object : form.findChildren<QObject*>()) {
        if (auto* control = qobject_cast<QWidget*>(object)) {
            if (!qobject_cast<QMenu*>(control) && !qobject_cast<QMenuBar*>(control))
                control->setFont(form.font());
            if (auto* label = qobject_cast<QLabel*>(control)) {
                platform::skipOnFailure([&] { label->setText(textOf(Tag(*label))); });
            } else if (auto* menu = qobject_cast<QMenu*>(control)) {
                applyToMenuItem(*menu->menuAction());
            } else if (auto* tabs = qobject_cast<QTabBar*>(control)) {
                applyToTabStrip(*tabs);
            } else if (auto* toolbar = qobject_cast<QToolBar*>(control)) {
                applyToToolbar(*toolbar);
            } else if (!qobject_cast<QMenuBar*>(control)) {
                applyToOther(*control);
            }
        } else if (auto* item = qobject_cast<QAction*>(object)) {
            // Menu items are the actions of menus; toolbar buttons are handled with their bar.
            if (qobject_cast<QMenu*>(item->parent()) && !item->isSeparator() && !item->menu())
                applyToMenuItem(*item);
        }
    }
}

}  // namespace draftbench
