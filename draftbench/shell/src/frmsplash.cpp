#include "draftbench/shell/frmsplash.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "draftbench/shell/resourcetexts.h"
#include "platform/twips.h"

namespace draftbench {

namespace {
QLabel* label(QWidget* parent, const char* tag, platform::TwipsRect place, bool sizesToText,
              Qt::Alignment align = Qt::AlignLeft) {
    auto* l = new QLabel(QString::fromLatin1(tag), parent);
    setTag(*l, QString::fromLatin1(tag));
    l->setAlignment(align | Qt::AlignVCenter);
    // A self-sizing label uses only the position, which is why such callers pass 0 for width and
    // height.
    if (sizesToText)
        platform::moveTwips(*l, place.left, place.top);
    else
        platform::setGeometryTwips(*l, place);
    // Read back by Form_Load, which cannot otherwise tell the two kinds of label apart.
    l->setProperty("sizesToText", sizesToText);
    return l;
}
}  // namespace

// Both sizes must be at least 8, because the grid steps are an eighth in whole pixels.
QPixmap LogoPicture(int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(QColor(250, 250, 245));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A drafting triangle over a grid with a blue line, the program's mark.
    p.setPen(QColor(210, 215, 225));
    // A width of 121 gives a step of 15 and lines at 0, 15 and so on up to 120.
    for (int x = 0; x < width; x += width / 8) p.drawLine(x, 0, x, height);
    for (int y = 0; y < height; y += height / 8) p.drawLine(0, y, width, y);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    // Partly transparent, so the grid drawn before it shows through.
    p.setBrush(QColor(255, 210, 90, 200));
    p.drawPolygon(
        QPolygonF({QPointF(width * 0.15, height * 0.85), QPointF(width * 0.85, height * 0.85),
                   QPointF(width * 0.15, height * 0.2)}));
    p.setPen(QPen(QColor(0, 0, 255), 3));
    p.drawLine(QPointF(width * 0.1, height * 0.6), QPointF(width * 0.9, height * 0.3));
    return pixmap;
}

frmSplash::frmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    platform::setClientSizeTwips(*this, 7455, 4710);
    fraMainFrame = new QGroupBox(this);
    platform::setGeometryTwips(*fraMainFrame, {45, -15, 7380, 4590});
    picLogo = new QLabel(fraMainFrame);
    platform::setGeometryTwips(*picLogo, {510, 855, 1815, 2385});
    // The label has its size by now, so the picture is drawn to fit and needs no scaling.
    picLogo->setPixmap(LogoPicture(picLogo->width(), picLogo->height()));
    lblLicenseTo = label(fraMainFrame, "1043", {270, 300, 6855, 255}, false, Qt::AlignRight);
    lblCompanyProduct = label(fraMainFrame, "1041", {2505, 765, 0, 0}, true);
    lblProductName = label(fraMainFrame, "1042", {2670, 1200, 0, 0}, true);
    lblPlatform = label(fraMainFrame, "1040", {5865, 2400, 0, 0}, true, Qt::AlignRight);
    lblVersion = label(fraMainFrame, "1039", {6075, 2760, 0, 0}, true, Qt::AlignRight);
    lblCopyright = label(fraMainFrame, "1036", {4710, 3120, 2415, 255}, false);
    lblCompany = label(fraMainFrame, "1037", {4710, 3330, 2415, 255}, false);
    lblWarning = label(fraMainFrame, "1038", {300, 3720, 6855, 195}, false);
    QFont big = lblProductName->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lblProductName->setFont(big);  // the window's font replaces it at load
    Form_Load();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmSplash::paintEvent(QPaintEvent* event) {
    // Lets Main skip its own repaint when showing the window has already painted it.
    painted_ = true;
    QWidget::paintEvent(event);
}

void frmSplash::Form_Load() {
    ApplyResourceTexts(*this);
    // These two replace whatever ApplyResourceTexts gave the labels, so they must follow it.
    lblVersion->setText(VersionText());
    lblProductName->setText(AppTitle());
    // Measured last, when the texts are final. adjustSize() keeps the top left corner, so a longer
    // text grows to the right even in a right-aligned label.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->property("sizesToText").toBool()) l->adjustSize();
}

}  // namespace draftbench
