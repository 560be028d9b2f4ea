// Every window of the add-ons and the host, with this platform's fonts: each label, button,
// check box, frame title and status panel shows its whole text, and each window lies on the
// available screen, under en_US and de_DE.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

#include "blocksmith/src/form1.h"
#include "draftbench/shell/frmabout.h"
#include "draftbench/shell/frmmain.h"
#include "draftbench/shell/frmoptions.h"
#include "draftbench/shell/frmsplash.h"
#include "draftbench/shell/statuspanel.h"
#include "frmcoordtext.h"
#include "magnifystep/src/form1.h"
#include "mainwindow.h"
#include "platform/locale.h"
#include "platform/twips.h"
#include "quillex/objects/host.h"
#include "windowtesting.h"

namespace {

using automation::Ref;

// Why a control does not show its whole text; empty when it does.
QString clipping(const QWidget& w) {
    const QFontMetrics fm = w.fontMetrics();
    const QStyle* style = w.style();
    // Turns button text into what is drawn: a single & only marks the shortcut key, while && draws
    // one &. The doubled ones are parked as \x01 first, or removing single & would take them too:
    // "Cut && &Paste" becomes "Cut & Paste".
    auto plain = [](QString t) {
        return t.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
            .remove(u'&')
            .replace(u'\x01', u'&');
    };
    // Each path in this branch returns, so a panel is judged by shownText() alone and never by the
    // width sums further down.
    if (const auto* panel = dynamic_cast<const draftbench::StatusPanel*>(&w)) {
        // The prompt may give way in a narrow window, but then says all of it on hovering.
        if (panel->shownText() == panel->text()) return {};
        // Both conditions must hold: a shortened panel that doesn't stretch with the window counts
        // as clipped even when its tooltip has the whole text.
        if (panel->toolTip() == panel->text() &&
            panel->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding)
            return {};
        return QStringLiteral("panel shows \"%1\"").arg(panel->shownText());
    }
    if (const auto* label = qobject_cast<const QLabel*>(&w)) {
        // Only labels explicitly set to Qt::RichText are passed over here; one left on automatic
        // detection is still measured.
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText) return {};
        // A wrapping label takes its width as given and grows downwards, so height is what can run
        // out.
        if (label->wordWrap())
            return label->heightForWidth(w.width()) > w.height()
                       ? QStringLiteral("wrapped lines need %1 px, has %2")
                             .arg(label->heightForWidth(w.width()))
                             .arg(w.height())
                       : QString();
        // The size hint covers the label's own margins and indent besides the text, so nothing is
        // added to it.
        const int needed = label->sizeHint().width();
        return needed > w.width() ? QStringLiteral("needs %1 px, has %2").arg(needed).arg(w.width())
                                  : QString();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&w)) {
        const int needed = fm.horizontalAdvance(group->title()) +
                           2 * style->pixelMetric(QStyle::PM_LayoutLeftMargin);
        return needed > w.width()
                   ? QStringLiteral("title needs %1 px, has %2").arg(needed).arg(w.width())
                   : QString();
    }
    const auto* button = qobject_cast<const QAbstractButton*>(&w);
    // Tool buttons pass unmeasured, as do widgets that are no button at all and buttons without
    // text.
    if (!button || qobject_cast<const QToolButton*>(button) || button->text().isEmpty()) return {};
    // Adds up the least room the text can do with instead of asking for the size hint, which
    // includes padding a button can lose without clipping. With 60 px of text and a 2 px frame, a
    // push button needs 64: 64 px passes, 63 is reported.
    int needed = fm.horizontalAdvance(plain(button->text()));
    if (qobject_cast<const QPushButton*>(button))
        needed += 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &w);
    else if (qobject_cast<const QCheckBox*>(button))
        needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &w) +
                  style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &w);
    else if (qobject_cast<const QRadioButton*>(button))
        needed += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &w) +
                  style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &w);
    return needed > w.width() ? QStringLiteral("needs %1 px, has %2").arg(needed).arg(w.width())
                              : QString();
}

// Every shown control of the window that clips its text, or lies outside what holds it.
QStringList faults(QWidget& window) {
    QStringList out;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // findChildren goes through the whole tree, so this drops controls that are hidden, or sit
        // on a hidden page, and those belonging to another top-level window parented to this one.
        if (!w->isVisibleTo(&window) || w->window() != &window) continue;
        const QString name = w->objectName().isEmpty()
                                 ? QString::fromLatin1(w->metaObject()->className())
                                 : w->objectName();
        if (const QString why = clipping(*w); !why.isEmpty())
            out << QStringLiteral("%1 \"%2\": %3").arg(name, w->property("text").toString(), why);
    }
    // The frame geometry includes the title bar and borders, and the available area leaves out
    // space the desktop reserves, such as a task bar. One pixel outside is enough to be reported.
    const QRect area = window.screen()->availableGeometry();
    if (!area.contains(window.frameGeometry()))
        out << QStringLiteral("the window (%1) is not on the screen (%2)")
                   .arg(QDebug::toString(window.frameGeometry()), QDebug::toString(area));
    return out;
}

// One row of the table below. The test calls `show` once per locale, so it must build a new window
// each time.
struct WindowCase {
    const char* name;
    // Makes the window, shows it, and fills it with the longest texts it shows in use.
    std::function<std::shared_ptr<QWidget>()> show;
};

// Waits until the window is exposed, so that sizes are read from a window really on display. A
// timeout fails the test but still returns the window, and the checks go on.
std::shared_ptr<QWidget> shown(std::shared_ptr<QWidget> w) {
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
}

// The rows hold functions, not windows, because the table is initialised before main, when no
// QApplication exists yet and a widget can't be made.
const WindowCase kWindows[] = {
    {"Dayglyph's date format page",
     [] { return shown(std::make_shared<dayglyph::frmCoordText>()); }},
    {"MagnifyStep's picker", [] { return shown(std::make_shared<magnifystep::Form1>()); }},
    {"Blocksmith's Form1",
     [] {
         return shown(std::make_shared<blocksmith::Form1>(
             [](std::string_view) -> automation::ObjectRef { return nullptr; }));
     }},
    {"Draftbench's main window",
     [] {
         // Static, so the engine outlives the form returned from here; both locale passes share
         // it.
         static draftbench::EngineModule engine(
             [] { return quillex::objects::createApplication(); });
         engine.StartEngine();
         auto form = std::make_shared<draftbench::frmMain>(engine);
         shown(form);
         // Wide enough for the panels' texts: 15 digits twice, date and time (the prompt gives
         // way in a narrower window, the layout test says how).
         platform::setWindowWidthTwips(*form, platform::pixelsToTwipsX(760));
         platform::moveWindowTwips(*form, 0, 0);
         form->setPanelText(1, QStringLiteral("Define the start point of the line"));
         // Formatted in the user locale, so de_DE shows "X = 4,47401234567891". Both sample values
         // have 15 significant digits, which 'g' with 15 keeps in full.
         form->setPanelText(2, QStringLiteral("X = ") +
                                   platform::userLocale().toString(4.47401234567891, 'g', 15));
         form->setPanelText(3, QStringLiteral("Y = ") +
                                   platform::userLocale().toString(-12.3456789012345, 'g', 15));
         // Lets pending layout work run before the widths are read.
         QApplication::processEvents();
         return std::shared_ptr<QWidget>(form);
     }},
    {"Draftbench's about box", [] { return shown(std::make_shared<draftbench::frmAbout>()); }},
    {"Draftbench's options", [] { return shown(std::make_shared<draftbench::frmOptions>()); }},
    {"Draftbench's splash", [] { return shown(std::make_shared<draftbench::frmSplash>()); }},
    {"the host window, drawing a line",
     [] {
         static Ref app(quillex::objects::createApplication());
         auto window =
             std::make_shared<quillex::app::MainWindow>(app, quillex::app::PluginConfig{});
         shown(window);
         window->mnuFileNew_Click();
         window->mnuInsertLine_Click();
         // One click and then a move, with no second click, so the window is measured while the
         // line is still under way.
         QTest::mouseClick(window->pictureBox(), Qt::LeftButton, {}, QPoint(20, 20));
         QTest::mouseMove(window->pictureBox(), QPoint(200, 120));
         QApplication::processEvents();  // the status bar lays out its new texts
         return std::shared_ptr<QWidget>(window);
     }},
};

TEST(WindowFit, EveryWindowShowsEveryTextWholeOnTheScreen) {
    testsupport::widgetApplication();
    for (const char* locale : {"en_US", "de_DE"}) {
        // Set before the windows are made, since texts are formatted while a window is built and
        // filled. The platform's locale and Qt's default are separate settings, so both change.
        platform::setUserLocale(QLocale(QString::fromLatin1(locale)));
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (const WindowCase& c : kWindows) {
            SCOPED_TRACE(std::string(c.name) + " under " + locale);
            // Released at the end of each turn, so the window is gone before the next one is made
            // or the locale changes.
            const std::shared_ptr<QWidget> window = c.show();
            const QStringList found = faults(*window);
            // An expectation rather than an assertion: one bad window doesn't hide the faults of
            // the others, and the trace names window and locale.
            EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n")).toStdString();
        }
    }
    platform::setUserLocale(QLocale::c());
}

}  // namespace
