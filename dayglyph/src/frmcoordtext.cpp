#include "frmcoordtext.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include "platform/textfit.h"
#include "platform/twips.h"
#include "platform/windowhelpers.h"

namespace dayglyph {

namespace {

constexpr platform::TwipsRect kFrame1{120, 120, 2055, 1575};
constexpr std::array<platform::TwipsRect, 3> kCoordType{{
    {360, 480, 1215, 255},
    {360, 840, 1695, 255},
    {360, 1200, 1695, 255},
}};
// Fixed sample dates of the three styles; style 1 has no blank after the comma.
constexpr std::array<const char*, 3> kCoordTypeCaptions{
    QT_TRANSLATE_NOOP("frmCoordText", "5/30/2002"),
    QT_TRANSLATE_NOOP("frmCoordText", "May 30,2002"),
    QT_TRANSLATE_NOOP("frmCoordText", "30-05-2002")};
constexpr platform::TwipsRect kLabel1{2400, 600, 975, 255};
constexpr platform::TwipsRect kTxtHeight{2400, 960, 1335, 375};
constexpr platform::TwipsRect kCmdOK{495, 1800, 1335, 375};
constexpr platform::TwipsRect kCmdCancel{2535, 1800, 1215, 375};
// The client area, at its stored place on the screen.
constexpr platform::TwipsRect kClient{2445, 2910, 4245, 2280};

// The options sit inside the frame; their places are given in the window's coordinates.
platform::TwipsRect insideFrame(const platform::TwipsRect& r) {
    return {r.left - kFrame1.left, r.top - kFrame1.top, r.width, r.height};
}

// A push button that is neither the window's default nor its cancel button.
QPushButton* plainButton(const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace

frmCoordText::frmCoordText()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmCoordText"));
    setWindowTitle(QCoreApplication::translate("frmCoordText", "Date Format"));

    cmdOK = plainButton(QCoreApplication::translate("frmCoordText", "OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    platform::setGeometryTwips(*cmdOK, kCmdOK);

    cmdCancel = plainButton(QCoreApplication::translate("frmCoordText", "Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    platform::setGeometryTwips(*cmdCancel, kCmdCancel);

    Frame1 = new QGroupBox(QCoreApplication::translate("frmCoordText", "Style"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    platform::setGeometryTwips(*Frame1, kFrame1);
    for (std::size_t i = 0; i < CoordType.size(); ++i) {
        // Siblings in one frame form one exclusive group.
        CoordType[i] = new QRadioButton(
            QCoreApplication::translate("frmCoordText", kCoordTypeCaptions[i]), Frame1);
        CoordType[i]->setObjectName(QStringLiteral("CoordType%1").arg(i));
        CoordType[i]->setAutoExclusive(true);
        platform::setGeometryTwips(*CoordType[i], insideFrame(kCoordType[i]));
    }

    Label1 = new QLabel(QCoreApplication::translate("frmCoordText", "Text Height"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    platform::setGeometryTwips(*Label1, kLabel1);

    TxtHeight = new QLineEdit(this);
    TxtHeight->setObjectName(QStringLiteral("TxtHeight"));
    platform::setGeometryTwips(*TxtHeight, kTxtHeight);

    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, CoordType[0]);
    setTabOrder(CoordType[0], CoordType[1]);
    setTabOrder(CoordType[1], CoordType[2]);
    setTabOrder(CoordType[2], TxtHeight);

    platform::setGeometryTwips(*this, kClient);
    setFixedSize(size());
    platform::fitToText(*this);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmCoordText::ShowModal() {
    dialogCanceled_ = false;
    cmdOK->setFocus(Qt::OtherFocusReason);
    platform::showModal(*this);
}

int frmCoordText::CheckedStyle() const {
    for (std::size_t i = 0; i < CoordType.size(); ++i)
        if (CoordType[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

void frmCoordText::Discard() {
    discarded_ = true;
    hide();
}

// No handler of its own beyond letting the window go: its values are lost and
// DialogCanceled keeps what the showing set.
void frmCoordText::closeEvent(QCloseEvent* event) {
    discarded_ = true;
    event->accept();
}

void frmCoordText::cmdOK_Click() {
    hide();
}

void frmCoordText::cmdCancel_Click() {
    dialogCanceled_ = true;
    hide();
}

}  // namespace dayglyph
