/*
 * Builds the keyboard reference and the About box as HTML and shows both through showText. The
 * reference takes its first rows from the actions passed in, so changed shortcuts appear by
 * themselves, and its command rows from commandNames. The mouse and typing rows are written by
 * hand and must be kept in step with the window's behaviour. Plain text is escaped before it goes
 * into the markup.
 */
#include "helpdialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/windowhelpers.h"
#include "typedinput.h"

namespace quillex::app {

namespace {

// The context lupdate gives tr() in this namespace, so the translations find these texts.
QString tr(const char* text) {
    return QCoreApplication::translate("quillex::app", text);
}

void showText(QWidget* parent, const QString& title, const QString& html) {
    // The dialog lives on the stack and owns the layout, label and buttons, so all of them go when
    // this function returns.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgHelp"));
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(html, &dialog);
    label->setObjectName(QStringLiteral("lblHelp"));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setOpenExternalLinks(false);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::hide);
    layout->addWidget(buttons);
    platform::showModal(dialog);
}

QString row(const QString& keys, const QString& what) {
    // Without escaping, the "<" in a text like @distance<angle would be read as the start of a
    // tag. Both values go into one arg call, so a %2 inside the first is not taken for a place to
    // fill.
    return QStringLiteral("<tr><td><b>%1</b>&nbsp;&nbsp;</td><td>%2</td></tr>")
        .arg(keys.toHtmlEscaped(), what.toHtmlEscaped());
}

}  // namespace

void showKeyboardReference(QWidget* parent, const QList<QAction*>& actions) {
    QString rows;
    for (const QAction* a : actions) {
        // Actions without a shortcut or a text, such as separators, have nothing to list.
        if (a->shortcut().isEmpty() || a->text().isEmpty()) continue;
        QString name = a->text();
        name.remove(QStringLiteral("..."));
        // A doubled ampersand stands for a real one, so it is parked as a control character while
        // the single mnemonic marks are removed: "Save &As..." becomes "Save As", and "Cut &&
        // Paste" becomes "Cut & Paste".
        name.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        name.remove(u'&');
        name.replace(u'\x01', u'&');
        rows += row(a->shortcut().toString(QKeySequence::NativeText), name);
    }
    rows += row(tr("Left click"), tr("Add the graphic under the pointer to the selection, or "
                                     "give the point a tool asks for"));
    rows += row(tr("Shift+Left click"), tr("Take the graphic under the pointer out of the "
                                           "selection"));
    rows += row(tr("Drag or click on nothing"),
                tr("Selection window: to the right, what lies wholly inside; to the left, what it "
                   "touches too (with Shift: take them out)"));
    rows += row(tr("Wheel"), tr("Zoom in or out about the pointer"));
    rows += row(tr("Typing"), tr("Goes to the command line: a command, a point (x,y  @dx,dy  "
                                 "@distance<angle  distance), an option; Enter or Space gives "
                                 "it, and with nothing typed ends the tool or repeats the last "
                                 "command; Up and Down go through what was typed, Tab completes"));
    // The hint is a variable here, and lupdate collects only literals, so the hint texts have to
    // be marked for translation where they are written.
    for (const CommandName& c : commandNames())
        rows += row(QStringLiteral("%1, %2").arg(QLatin1String(c.alias), QLatin1String(c.name)),
                    tr(c.hint));
    rows += row(tr("Middle button drag"), tr("Move the view"));
    showText(parent, tr("Keyboard Reference"), QStringLiteral("<table>%1</table>").arg(rows));
}

void showAbout(QWidget* parent) {
    // QStringLiteral needs a literal, so QUILLEX_VERSION must be defined as a quoted string.
    showText(parent, tr("About Quillex"),
             QStringLiteral("<h3>Quillex %1</h3><p>%2</p><p>%3</p>")
                 .arg(QStringLiteral(QUILLEX_VERSION),
                      tr("The drawing host for the Draftbench, Dayglyph, MagnifyStep and "
                         "Blocksmith add-ons.")
                          .toHtmlEscaped(),
                      tr("Free software: you may use, change and share it under the terms of "
                         "the licence that comes with it (the LICENSE file).")
                          .toHtmlEscaped()));
}

}  // namespace quillex::app
