// File > Export and File > Print: the whole drawing drawn as quillex --render draws it, into a
// file or onto a printer's page.

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>

#include "enginestate.h"
#include "errortext.h"
#include "mainwindow.h"
#include "platform/filedialog.h"
#include "quillex/render/picture.h"
#include "recentfiles.h"

namespace quillex::app {

void MainWindow::mnuFileExport_Click() {
    const auto state = drawingState(app_, drawingId_);
    if (!drawing_ || !state) return;
    platform::OpenFileRequest request;
    request.title = tr("Export");
    request.filter =
        tr("PDF drawing (*.pdf)|*.pdf|PNG picture (*.png)|*.png|SVG drawing (*.svg)|*.svg");
    request.mustExist = false;
    // Beside the drawing's file, under its name; a new drawing's where the last one was saved.
    const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(state->path)));
    request.directory = state->path.empty() ? lastSaveFolder() : file.absolutePath();
    request.fileName =
        (state->path.empty() ? QString::fromStdString(state->title) : file.completeBaseName()) +
        QStringLiteral(".pdf");
    QString path = platform::getSaveFileName(this, request);
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    const Busy busy(busy_);
    try {
        drawing_.call("Export", path.toStdU16String());
    } catch (const automation::Error& e) {
        showError(saveErrorText(path, QString::fromStdString(e.description())));
        return;
    }
    statusBar()->showMessage(tr("Exported %1").arg(QDir::toNativeSeparators(path)), 5000);
}

void MainWindow::mnuFilePrint_Click() {
    const auto state = drawingState(app_, drawingId_);
    if (!drawing_ || !state) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(state->title));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Print"));
    if (dialog.exec() != QDialog::Accepted) return;
    const engine::Drawing* drawing = drawingToDraw(app_, drawingId_);
    if (drawing == nullptr) return;  // closed by a script while the dialog was open
    const Busy busy(busy_);
    // The drawing's extents fitted to the page, black on the paper's own white.
    render::Picture picture;
    picture.background = Qt::transparent;
    picture.pixels = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    picture.rect = picture.extents(*drawing);
    QPainter painter;
    if (!engine::WindowMapping::shows(picture.rect, picture.pixels.width(),
                                      picture.pixels.height()) ||
        !painter.begin(&printer)) {
        showError(tr("%1 could not be printed.").arg(QString::fromStdString(state->title)));
        return;
    }
    picture.paint(*drawing, painter);
    painter.end();
    statusBar()->showMessage(tr("Printed %1").arg(QString::fromStdString(state->title)), 5000);
}

}  // namespace quillex::app
