/*
 * Shows an options dialog with four tabbed pages, whose OK and Apply buttons so far only show
 * placeholder messages. All four pages exist from the start: the selected one is in view and
 * enabled, the others are parked far to the left and disabled. A tab change, by mouse or key,
 * emits currentChanged, and tbsOptions_Click then rearranges the pages. Keys arrive through a
 * filter on the whole application, which hands this dialog's key presses to Form_KeyDown.
 */
#include "draftbench/shell/frmoptions.h"

#include <QApplication>
#include <QKeyEvent>

#include "draftbench/routines/failure.h"
#include "draftbench/shell/resourcetexts.h"
#include "platform/picturebox.h"
#include "platform/twips.h"

namespace draftbench {

namespace {
constexpr double kPageShown = 210;
// A page is 5685 twips wide, so parked here its right edge is at -14315, well outside the dialog.
constexpr double kPageHidden = -20000;
// Qt's own codes for Tab differ from this one, so eventFilter translates them before calling
// Form_KeyDown.
constexpr int kTabKey = 9;
}  // namespace

frmOptions::frmOptions(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setTag(*this, "1044");
    platform::setClientSizeTwips(*this, 6150, 5040);
    setFixedSize(size());

    tbsOptions = new QTabBar(this);
    platform::setGeometryTwips(*tbsOptions, {105, 120, 5895, 4245});
    tbsOptions->setDrawBase(true);
    tbsOptions->setExpanding(false);
    for (int i = 0; i < 4; ++i) {
        picOptions[i] = new QWidget(this);
        platform::setGeometryTwips(*picOptions[i],
                                   {i == 0 ? kPageShown : kPageHidden, 480, 5685, 3780});
        fraSample[i] = new QGroupBox(QString::number(1045 + i), picOptions[i]);
        setTag(*fraSample[i], QString::number(1045 + i));
        platform::setGeometryTwips(*fraSample[i], {120, 120, 2400, 1500});
        // A disabled page cannot take the focus, so tabbing through the controls does not wander
        // into a parked page.
        picOptions[i]->setEnabled(i == 0);
    }
    // The tabs are added before their click handler is connected: at load tab 1 is selected.
    for (int i = 1; i <= 4; ++i) tbsOptions->addTab(QStringLiteral("Group %1").arg(i));
    connect(tbsOptions, &QTabBar::currentChanged, this, [this] { tbsOptions_Click(); });

    cmdOK = new QPushButton("1051", this);
    setTag(*cmdOK, "1051");
    platform::setGeometryTwips(*cmdOK, {2490, 4455, 1095, 375});
    cmdCancel = new QPushButton("1050", this);
    setTag(*cmdCancel, "1050");
    platform::setGeometryTwips(*cmdCancel, {3720, 4455, 1095, 375});
    cmdApply = new QPushButton("1049", this);
    setTag(*cmdApply, "1049");
    platform::setGeometryTwips(*cmdApply, {4920, 4455, 1095, 375});
    // Push buttons in a dialog are auto-default, which would let Enter press one of them.
    for (QPushButton* b : {cmdOK, cmdCancel, cmdApply}) b->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });

    // A key press goes to the focused control and not to the dialog, so the filter sits on the
    // application.
    qApp->installEventFilter(this);
    Form_Load();
    if (owner) move(owner->geometry().center() - rect().center());
}

frmOptions::~frmOptions() {
    // Taken off before the base classes delete the controls, whose last events would otherwise
    // still be sent through this object.
    qApp->removeEventFilter(this);
}

// The tabs have neither data nor tool tips to look up, so their captions stay "Group 1" to "Group
// 4".
void frmOptions::Form_Load() {
    ApplyResourceTexts(*this);
}

// Key preview: every key meant for this window or one of its controls comes here first.
bool frmOptions::eventFilter(QObject* watched, QEvent* event) {
    // Events are recognised by address, and a later one may reuse it. Without this reset, a second
    // press of the same key could pass for the first one still travelling up.
    if (event->type() == QEvent::KeyRelease) lastKeyEvent_ = nullptr;
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Other windows' keys are passed over, as are objects that are not widgets, such as the
        // QWindow that gets the key before the focused control does.
        if (w && (w == this || isAncestorOf(w))) {
            auto* key = static_cast<QKeyEvent*>(event);
            int code = key->key();
            // Qt reports Shift+Tab as a key of its own, Key_Backtab; both become 9 and the Shift
            // bit tells them apart.
            if (code == Qt::Key_Tab || code == Qt::Key_Backtab) code = kTabKey;
            int shift = 0;
            const Qt::KeyboardModifiers m = key->modifiers();
            if (m & Qt::ShiftModifier) shift |= platform::kShiftMask;
            if (m & Qt::ControlModifier) shift |= platform::kCtrlMask;
            if (m & Qt::AltModifier) shift |= platform::kAltMask;
            // A key the focused control ignores travels up to its parents; it counts once.
            if (lastKeyEvent_ != event || lastKey_ != key->key()) {
                lastKeyEvent_ = event;
                lastKey_ = key->key();
                Form_KeyDown(code, shift);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The low two bits of Shift choose the direction: 2 goes forward, 3 goes back, and other values do
// nothing. index counts from 1 but setCurrentIndex from 0, so passing index selects the next tab:
// from the second of four it passes 2, the third. The ends wrap, with the fourth going on to 0 and
// the first back to 3.
void frmOptions::Form_KeyDown(int KeyCode, int Shift) {
    const int index = tbsOptions->currentIndex() + 1;
    const int count = tbsOptions->count();
    if (KeyCode == kTabKey && (Shift & 3) == 2) {
        tbsOptions->setCurrentIndex(index == count ? 0 : index);
    } else if (KeyCode == kTabKey && (Shift & 3) == 3) {
        tbsOptions->setCurrentIndex(index == 1 ? count - 1 : index - 2);
    }
}

void frmOptions::tbsOptions_Click() {
    const int selected = tbsOptions->currentIndex() + 1;
    for (int i = 0; i < tbsOptions->count(); ++i) {
        QWidget* page = picOptions[static_cast<std::size_t>(i)];
        // Only the left edge changes; the page's own top is read and handed back.
        const auto place = platform::geometryTwips(*page);
        if (i == selected - 1) {
            platform::moveTwips(*page, kPageShown, place.top);
            page->setEnabled(true);
        } else {
            platform::moveTwips(*page, kPageHidden, place.top);
            page->setEnabled(false);
        }
    }
}

void frmOptions::cmdApply_Click() {
    ShowMessage(QStringLiteral("Apply Code goes here to set options w/o closing dialog!"));
}

void frmOptions::cmdOK_Click() {
    ShowMessage(QStringLiteral("Code goes here to set options and close dialog!"));
    hide();
}

void frmOptions::cmdCancel_Click() {
    hide();
}

}  // namespace draftbench
