// TEXT and MTEXT: texts placed as CAD users place them.
//
// TEXT asks for the start point, the height (Enter keeps the last one), the rotation (a number
// of degrees, a click giving the direction from the start point, or Enter for the last one) and
// then the text itself; each line typed is one text, the next one a line below, until an empty
// line ends the command. MTEXT takes the two corners of a box and its lines in a small editor,
// and sets them at the box's top left corner. Either is one undo step.

#include <QInputDialog>
#include <QStatusBar>
#include <cmath>
#include <numbers>

#include "mainwindow.h"
#include "typedinput.h"

namespace quillex::app {

namespace {
using automation::Ref;
using engine::Point3;

constexpr double kLineSpacing = 5.0 / 3.0;  // baseline to baseline, in text heights

QString number(double v) {
    return QString::number(v, 'g', 10);
}
}  // namespace

void MainWindow::startText(bool multiline) {
    startTool(multiline ? Tool::MText : Tool::Text, multiline
                                                        ? tr("MTEXT Specify first corner:")
                                                        : tr("TEXT Specify start point of text:"));
    textStage_ = TextStage::Point;
    statusBar()->showMessage(
        multiline ? tr("Places lines of text in a box") : tr("Places single-line texts"), 5000);
}

void MainWindow::textPoint(const Point3& p) {
    if (tool_ == Tool::MText) {
        if (points_.empty()) {
            points_.push_back(p);
            firstPoint_ = p;
            prompt_->setText(tr("Specify opposite corner:"));
            return;
        }
        const Point3 a = points_.front();
        eraseBand();
        placeMText({std::min(a.x, p.x), std::max(a.y, p.y), a.z});
        return;
    }
    if (textStage_ == TextStage::Point) {
        points_ = {p};
        firstPoint_ = p;
        textStage_ = TextStage::Height;
        prompt_->setText(tr("Specify height <%1>:").arg(number(textHeight_)));
    } else if (textStage_ == TextStage::Rotation) {
        const Point3& at = points_.front();
        if (p.x == at.x && p.y == at.y) return;
        textRotation_ = std::atan2(p.y - at.y, p.x - at.x) * 180 / std::numbers::pi;
        askTextContent();
    }
}

void MainWindow::askTextContent() {
    eraseBand();
    firstPoint_.reset();
    textStage_ = TextStage::Content;
    prompt_->setText(tr("Enter text:"));
}

bool MainWindow::textInput(const QString& typed) {
    const QString text = typed.trimmed();
    switch (textStage_) {
        case TextStage::Point:
            return false;  // a typed point
        case TextStage::Height:
            if (!text.isEmpty()) {
                const auto h = typedNumber(text);
                if (!h || !(*h > 0)) {
                    statusBar()->showMessage(tr("The height must be a number above 0"), 5000);
                    return true;
                }
                textHeight_ = *h;
            }
            textStage_ = TextStage::Rotation;
            prompt_->setText(tr("Specify rotation angle of text <%1>:").arg(number(textRotation_)));
            return true;
        case TextStage::Rotation:
            if (!text.isEmpty()) {
                const auto r = typedNumber(text);
                if (!r) return false;  // a point, giving the direction
                textRotation_ = *r;
            }
            askTextContent();
            return true;
        case TextStage::Content:
            break;
    }
    if (typed.isEmpty()) {
        endTool();
        refresh();
        return true;
    }
    // The text as typed; the next line starts below it, across the text's direction.
    const Point3 at = points_.front();
    const double turn = textRotation_ * std::numbers::pi / 180;
    Ref g(Ref(drawing_.get("Graphics"))
              .call("AddText", typed.toStdU16String(), at.x, at.y, at.z, textHeight_, turn));
    undoRecord(u"Text").call("AddGraphic", g.asVariant());
    const double down = kLineSpacing * textHeight_;
    points_.front() = {at.x + down * std::sin(turn), at.y - down * std::cos(turn), at.z};
    refresh();
    return true;
}

void MainWindow::placeMText(const Point3& topLeft) {
    bool ok = false;
    const QString content = QInputDialog::getMultiLineText(
        this, QStringLiteral("MTEXT"), tr("Text (height %1):").arg(number(textHeight_)), QString(),
        &ok);
    if (ok && !content.trimmed().isEmpty()) {
        const Ref graphics(drawing_.get("Graphics"));
        // The first baseline one height below the top of the box.
        Point3 at{topLeft.x, topLeft.y - textHeight_, topLeft.z};
        for (const QString& line : content.split(u'\n')) {
            if (!line.isEmpty()) {
                Ref g(graphics.call("AddText", line.toStdU16String(), at.x, at.y, at.z, textHeight_,
                                    0.0));
                undoRecord(u"Multiline Text").call("AddGraphic", g.asVariant());
            }
            at.y -= kLineSpacing * textHeight_;
        }
    }
    endTool();
    refresh();
}

}  // namespace quillex::app
