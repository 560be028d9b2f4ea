/*
 * Runs a small zoom window: a column of preset buttons, with text boxes beside it that the
 * collapsed width leaves out of view. Activation loads the presets from the file and captions the
 * buttons, and a click puts the chosen factor in the tag and hides the window. A double-click
 * widens the window for editing, and Ok checks the boxes, writes the file and narrows it again.
 * presets_ holds the numbers in use, while captions and boxes show them to two decimals.
 */
#include "form1.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <vector>

#include "hostrefs/zoomfactor.h"
#include "keyfilter.h"
#include "platform/format.h"
#include "platform/locale.h"
#include "platform/textfit.h"
#include "platform/twips.h"

namespace magnifystep {

namespace {

// In twips, 1/1440 inch. The boxes start at 840, so a width of 735 cuts them off, while 3420 takes
// in the credit label, which ends at 2040 + 1215 = 3255.
constexpr double kCollapsedWidth = 735;
constexpr double kConfiguringWidth = 3420;
constexpr double kPresetTops[kPresetCount] = {413, 773, 1133, 1493, 1853};
constexpr double kBoxTops[kPresetCount] = {443, 773, 1133, 1493, 1853};

const char kCredit[] = "MagnifyStep for Quillex\u00AE by Quillex Add-ons, December 2026";

}  // namespace

Form1::Form1()
    : Label3(new QLabel(QStringLiteral("Label3"), this)),
      Label2(new QLabel(QStringLiteral("Config."), this)),
      cmdOk(new QPushButton(QStringLiteral("Ok"), this)),
      Label1(new QLabel(QString::fromUtf8(kCredit), this)) {
    setWindowTitle(QStringLiteral("Zoom"));
    // Borderless and kept out of the task bar.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);

    // Object names as the controls are named, so the window can be driven from outside.
    Label3->setObjectName(QStringLiteral("Label3"));
    Label2->setObjectName(QStringLiteral("Label2"));
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label3->setAlignment(Qt::AlignCenter);
    platform::setGeometryTwips(*Label3, {120, 125, 615, 375});
    for (int i = 0; i < kPresetCount; ++i) {
        cmd[i] = new QPushButton(QString::number(i), this);
        cmd[i]->setObjectName(QStringLiteral("cmd%1").arg(i));
        platform::setGeometryTwips(*cmd[i], {60, kPresetTops[i], 615, 375});
        // Enter presses a focused button, as Space does.
        cmd[i]->setAutoDefault(true);
        connect(cmd[i], &QPushButton::clicked, this, [this, i] { cmd_Click(i); });
    }
    platform::setGeometryTwips(*Label2, {120, 2303, 615, 255});
    // Label2 and the boxes are plain Qt widgets, so the form sees their events first through
    // eventFilter instead of subclassing them.
    Label2->installEventFilter(this);
    for (int i = 0; i < kPresetCount; ++i) {
        Text1[i] = new QLineEdit(QStringLiteral("Text1"), this);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        platform::setGeometryTwips(*Text1[i], {840, kBoxTops[i], 1000, 375});
        // Composed input would slip past the key filter.
        Text1[i]->setAttribute(Qt::WA_InputMethodEnabled, false);
        Text1[i]->installEventFilter(this);
    }
    platform::setGeometryTwips(*cmdOk, {2280, 1823, 735, 375});
    cmdOk->setAutoDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    platform::setGeometryTwips(*Label1, {2040, 383, 1215, 1335});

    // Tab runs down the buttons, then the boxes, then Ok. setTabOrder links one pair at a time, so
    // the loop starts at 1 and joins each widget to the one before it.
    std::vector<QWidget*> focusOrder(cmd.begin(), cmd.end());
    focusOrder.insert(focusOrder.end(), Text1.begin(), Text1.end());
    focusOrder.push_back(cmdOk);
    for (std::size_t i = 1; i < focusOrder.size(); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);

    platform::fitToText(*this);
    platform::moveWindowTwips(*this, 3990, 3570);
    platform::setWindowHeightTwips(*this, 2610);
    // Comes last because it uses the buttons, boxes and labels created above.
    Form_Load();
}

bool Form1::event(QEvent* e) {
    // Each activation rereads the file, so presets changed elsewhere show up when the window is
    // next used.
    if (e->type() == QEvent::WindowActivate) Form_Activate();
    return QWidget::event(e);
}

void Form1::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    activateWindow();
}

void Form1::mouseDoubleClickEvent(QMouseEvent* e) {
    // Double-clicks that labels pass on arrive here too; only the bare background counts.
    if (e->button() == Qt::LeftButton && childAt(e->position().toPoint()) == nullptr)
        Form_DblClick();
}

bool Form1::eventFilter(QObject* watched, QEvent* e) {
    // A double-click on the label ends here whatever the button, so it does not go on to
    // mouseDoubleClickEvent; only the left one starts configuring.
    if (watched == Label2 && e->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) Label2_DblClick();
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        for (int i = 0; i < kPresetCount; ++i) {
            if (watched != Text1[i]) continue;
            const auto* key = static_cast<QKeyEvent*>(e);
            // Keys that type no character (arrows, Home, Delete, Tab) edit or move as usual.
            if (key->text().isEmpty() || key->key() == Qt::Key_Delete ||
                key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                return false;
            // One key event can carry several characters. A single refused one drops the whole
            // event, and each is tested against the box's text as it was before the event.
            for (const QChar c : key->text())
                if (!Text1_KeyPress(i, c)) return true;
            return false;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void Form1::Form_Load() {
    platform::setWindowWidthTwips(*this, kCollapsedWidth);
    // Disabled boxes cannot take the focus, so Tab does not lead into the part that is cut off.
    for (QLineEdit* box : Text1) box->setEnabled(false);
    cmdOk->setEnabled(false);
    Label2->setVisible(true);
    cmd[0]->setFocus();
}

void Form1::Form_Activate() {
    ReadPresets();
}

void Form1::Form_DblClick() {
    EnterConfigMode();
}

void Form1::Label2_DblClick() {
    EnterConfigMode();
}

void Form1::cmd_Click(int index) {
    // The tag is set before hiding, so code that reacts to the window going away finds the choice
    // in place. It is made from the preset itself, not from the two-decimal caption.
    setTag(platform::numberText(presets_[index]));
    hide();
}

void Form1::cmdOk_Click() {
    SavePresets();
}

bool Form1::Text1_KeyPress(int index, QChar key) {
    return keepTypedCharacter(key, Text1[index]->text(), platform::decimalSeparator());
}

void Form1::ReadPresets() {
    const QString file = PresetFile();
    for (int i = 0; i < kPresetCount; ++i) presets_[i] = readPreset(file, i);
    for (int i = 0; i < kPresetCount; ++i)
        cmd[i]->setText(platform::formatTwoDecimals(presets_[i]));
}

// The boxes are refilled on each call, so double-clicking the background while configuring drops
// typed text and shows the presets in use again.
void Form1::EnterConfigMode() {
    platform::setWindowWidthTwips(*this, kConfiguringWidth);
    for (int i = 0; i < kPresetCount; ++i) {
        Text1[i]->setEnabled(true);
        Text1[i]->setText(platform::formatTwoDecimals(presets_[i]));
    }
    // Has to follow the loop, since a disabled box would not take the focus.
    Text1[0]->setFocus();
    cmdOk->setEnabled(true);
    Label2->setVisible(false);
}

void Form1::SavePresets() {
    platform::setWindowWidthTwips(*this, kCollapsedWidth);
    const QString file = PresetFile();
    // A preset of 0.001 shows as zero in its box; that text reads as 0, which isZoomFactor
    // refuses, so 0.001 is kept.
    for (int i = 0; i < kPresetCount; ++i) {
        // A box that does not read as a usable zoom factor keeps the preset it had.
        if (const std::optional<double> value = platform::parseNumberText(Text1[i]->text());
            value && host::isZoomFactor(*value))
            presets_[i] = *value;
        cmd[i]->setText(platform::formatTwoDecimals(presets_[i]));
        // Written whether the preset changed or not, so each entry in the file matches presets_
        // afterwards.
        writePreset(file, i, presets_[i]);
    }
    for (QLineEdit* box : Text1) box->setEnabled(false);
    cmdOk->setEnabled(false);
    Label2->setVisible(true);
}

// Worked out from tag_ on each use, so the tag at that moment decides which file is read or
// written.
QString Form1::PresetFile() const {
    return presetFilePath(tag_);
}

}  // namespace magnifystep
