// `draftbench FILE` opens the file as File > Open does, by the bytes of its name: a name that
// is not UTF-8 opens too, and one that does not open gives File > Open's message.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <string>

#include "draftbench/shell/frmmain.h"
#include "draftbench/shell/mainmodule.h"
#include "platform/messagebox.h"

namespace draftbench {
namespace {

// Runs the program on `file` and returns the main window's caption once the command line was
// handled; the program is ended through File > Exit then.
QString captionAfterStart(const std::string& file) {
    QString caption;
    char arg0[] = "draftbench";
    std::string arg1 = file;
    char* argv[] = {arg0, arg1.data(), nullptr};
    int argc = 2;
    const EngineFactory engine = registeredEngine();
    const int status = RunDraftbench(argc, argv, [&] {
        // Runs once the event loop does, after the command line's file was opened.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* form = qobject_cast<frmMain*>(w); form && form->isVisible()) {
                    caption = form->windowTitle();
                    form->mnuFileExit_Click();
                }
        });
        return engine();
    });
    EXPECT_EQ(status, 0);
    return caption;
}

TEST(CommandLine, OpensTheFileItNamesByItsBytes) {
    QTemporaryDir dir;
    // "Plan-ä.qxd" in Latin-1: not UTF-8.
    const std::string name = dir.path().toStdString() + "/Plan-\xe4.qxd";
    ASSERT_TRUE(QFile::copy(QStringLiteral(DRAFTBENCH_SAMPLES "/model.qxd"),
                            dir.filePath(QStringLiteral("plain.qxd"))));
    ASSERT_EQ(std::rename(dir.filePath(QStringLiteral("plain.qxd")).toLocal8Bit().constData(),
                          name.c_str()),
              0);
    platform::MessageCapture boxes;
    const QString caption = captionAfterStart(name);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text.toStdString();
    // Shown, the byte that is not text is a replacement character.
    EXPECT_TRUE(caption.endsWith(QStringLiteral("Plan-\uFFFD.qxd"))) << caption.toStdString();
}

}  // namespace
}  // namespace draftbench
