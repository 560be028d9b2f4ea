// File > Export and File > Print: the whole drawing into the file the dialog names, or onto the
// page of the printer the print dialog sets up (here one that prints to a PDF file).

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "windowtesting.h"

namespace {

using windowtesting::kModel;

class Output : public windowtesting::HostWindow {
  protected:
    // What a program of poppler-utils says, and whether it ran well.
    static QString poppler(const QString& program, const QStringList& arguments) {
        QProcess p;
        p.start(program, arguments);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The PDF's first page drawn at a few dots per inch has dark pixels.
    bool inked(const QString& pdf) {
        const QString stem = dir.filePath(QStringLiteral("page"));
        poppler(QStringLiteral("pdftoppm"),
                {"-r", "30", "-gray", "-singlefile", "-png", pdf, stem});
        const QImage page(stem + QStringLiteral(".png"));
        EXPECT_FALSE(page.isNull());
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128) return true;
        return false;
    }
    QTemporaryDir dir;
};

TEST_F(Output, ExportWritesTheKindTheDialogNames) {
    ASSERT_TRUE(window->openFile(kModel));
    platform::FileDialogCapture dialogs;
    dialogs.answer(dir.filePath(QStringLiteral("plan")));  // no suffix: a PDF
    dialogs.answer(dir.filePath(QStringLiteral("plan.png")));
    dialogs.cancel();
    for (int i = 0; i < 3; ++i) window->mnuFileExport_Click();
    ASSERT_EQ(dialogs.requests().size(), 3u);
    EXPECT_EQ(dialogs.requests()[0].fileName, QStringLiteral("model.pdf"));
    EXPECT_EQ(QDir(dialogs.requests()[0].directory), QFileInfo(kModel).absoluteDir());
    EXPECT_TRUE(poppler(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("plan.pdf"))})
                    .contains(QRegularExpression(QStringLiteral(R"(Pages:\s+1\n)"))));
    EXPECT_TRUE(inked(dir.filePath(QStringLiteral("plan.pdf"))));
    EXPECT_FALSE(QImage(dir.filePath(QStringLiteral("plan.png"))).isNull());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);  // with pdftoppm's page
    // The drawing keeps its own file.
    EXPECT_EQ(drawing().get("Title").toUtf8(), "model.qxd");

    platform::MessageCapture messages;
    dialogs.answer(QStringLiteral("/nonexistent/plan.pdf"));
    window->mnuFileExport_Click();
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_TRUE(messages.boxes()[0].text.contains(QStringLiteral("/nonexistent/plan.pdf")))
        << messages.boxes()[0].text.toStdString();
}

TEST_F(Output, PrintDrawsTheDrawingOnThePageOfThePrinterChosen) {
    ASSERT_TRUE(window->openFile(kModel));
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "printed" : "cancelled");
        // As the dialog's user would: a printer to a PDF file on A4, then Print or Cancel.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QPrinter* printer = dialog->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(file);
            printer->setPageSize(QPageSize(QPageSize::A4));
            dialog->done(accept ? QDialog::Accepted : QDialog::Rejected);
        });
        window->mnuFilePrint_Click();
        EXPECT_EQ(QFileInfo::exists(file), accept);
    }
    const QString info = poppler(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(Page size:\s+595 x 842 pts \(A4\))"))
                    .match(info)
                    .hasMatch())
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(R"(Title:\s+model\.qxd\n)"))))
        << info.toStdString();
    EXPECT_TRUE(inked(file));
}

}  // namespace
