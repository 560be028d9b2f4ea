/*
 * Shows a fixed-size About dialog and, on request, starts the system information program. The
 * constructor gives the controls resource numbers as tags, then Form_Load turns the tags into
 * texts and fills in the version and title from code. The system information button looks in two
 * registry places through GetKeyValue and falls back to a message when neither leads to a start.
 * OK hides the dialog without destroying it, which is left to the code that created it.
 */
#include "draftbench/shell/frmabout.h"

#include <QDir>
#include <QPainter>

#include "automation/error.h"
#include "draftbench/routines/failure.h"
#include "draftbench/shell/frmsplash.h"
#include "draftbench/shell/resourcetexts.h"
#include "platform/process.h"
#include "platform/registrylookup.h"
#include "platform/twips.h"

namespace draftbench {

namespace {
// The number serves as first text and as tag. ApplyResourceTexts looks the text up from the tag,
// and a failed lookup leaves the number showing.
QLabel* label(QWidget* parent, const char* tag, platform::TwipsRect place) {
    auto* l = new QLabel(QString::fromLatin1(tag), parent);
    setTag(*l, QString::fromLatin1(tag));
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    platform::setGeometryTwips(*l, place);
    return l;
}
}  // namespace

frmAbout::frmAbout(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setTag(*this, "1052");
    platform::setClientSizeTwips(*this, 5865, 3630);
    setFixedSize(size());
    picIcon = new QLabel(this);
    platform::setGeometryTwips(*picIcon, {240, 240, 540, 540});
    // The picture is made for the label's size in pixels, so the geometry has to be set first.
    picIcon->setPixmap(LogoPicture(picIcon->width(), picIcon->height()));
    lblTitle = label(this, "1057", {1050, 240, 4092, 480});
    lblVersion = label(this, "1056", {1050, 780, 4092, 225});
    lblDescription = label(this, "1058", {1050, 1125, 4092, 1170});
    lblDisclaimer = label(this, "1055", {255, 2625, 3870, 825});
    cmdOK = new QPushButton("1054", this);
    setTag(*cmdOK, "1054");
    platform::setGeometryTwips(*cmdOK, {4245, 2625, 1467, 345});
    cmdOK->setDefault(true);  // Enter; Escape closes the dialog as well
    cmdSysInfo = new QPushButton("1053", this);
    setTag(*cmdSysInfo, "1053");
    platform::setGeometryTwips(*cmdSysInfo, {4260, 3075, 1452, 345});
    cmdSysInfo->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, [this] { hide(); });
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { StartSysInfo(); });
    // ApplyResourceTexts walks the form's child objects, so every control has to exist by now.
    Form_Load();
    // Centres the dialog on its owner: an 800 by 600 owner at (100, 100) has its centre at (499,
    // 399), a 400 by 240 dialog has its own at (199, 119), so the dialog moves to (300, 280).
    if (owner) move(owner->geometry().center() - rect().center());
}

void frmAbout::Form_Load() {
    ApplyResourceTexts(*this);
    // Both labels carry tags too, so setting them before ApplyResourceTexts would let the
    // looked-up texts replace these.
    lblVersion->setText(VersionText());
    lblTitle->setText(AppTitle());
}

// The etched separator: a gray line with a white one below it.
void frmAbout::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter p(this);
    auto x = [](double t) { return platform::twipsToPixelsX(t); };
    auto y = [](double t) { return platform::twipsToPixelsY(t); };
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.drawLine(x(225), y(2430), x(5657), y(2430));
    // Two pixels wide from its row down, as the gray one is one pixel from its own: a wide pen
    // is centred on its line, so drawn on the row itself it covered the gray row above.
    p.setPen(QPen(QColor(255, 255, 255), 2));
    // At 15 twips to a pixel the gray line is on row 162, and this pen, centred on 164, covers
    // rows 163 and 164.
    p.drawLine(x(240), y(2445) + 1, x(5657), y(2445) + 1);
}

// The first registry value is a complete program path and is started as it stands; the second is
// only a folder, so the program name is added and the file checked. An automation error at any
// step skips what remains and ends at the message.
void frmAbout::StartSysInfo() {
    try {
        QString path;
        if (GetKeyValue(platform::kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
                        "PATH", path)) {
            platform::startProgram(path);
            return;
        }
        if (GetKeyValue(platform::kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools Location",
                        "MSINFO", path)) {
            const QString program = QDir(path).filePath("MSINFO32.EXE");
            if (platform::fileExists(program)) {
                platform::startProgram(program);
                return;
            }
        }
    } catch (const automation::Error&) {
    }
    ShowMessage(QStringLiteral("System Information Is Unavailable At This Time"));
}

// A missing key or value clears KeyVal and returns false, so no text from an earlier lookup is
// left in it.
bool frmAbout::GetKeyValue(std::uint32_t KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                           QString& KeyVal) {
    const auto key =
        platform::RegistryKey::open(KeyRoot, KeyName.toStdString(), platform::kKeyReadAccess);
    if (!key) {
        KeyVal.clear();
        return false;
    }
    const auto value = key->query(SubKeyRef.toStdString(), 1024);
    if (!value) {
        KeyVal.clear();
        return false;
    }
    if (value->type == platform::kRegText)
        KeyVal = QString::fromStdString(value->text);
    else if (value->type == platform::kRegNumber)
        KeyVal = QString::number(value->number);  // a number reads as its decimal text
    return true;
}

}  // namespace draftbench
