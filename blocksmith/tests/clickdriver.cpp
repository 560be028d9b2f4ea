// Blocksmith's window in a program of its own that clicks Make Block once and ends: its exit
// status is the program's, and every message box it would show is printed on stdout instead.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "form1.h"
#include "platform/messagebox.h"

int main(int argc, char** argv) {
    // Never destroyed: destroying it joins Qt's painting threads, and one may still be ending as
    // the process exits, which LeakSanitizer on a busy machine reports as a leak (the exit
    // status the test reads).
    new QApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Blocksmith"));
    platform::setProgramTitle(QStringLiteral("Blocksmith"));
    platform::MessageCapture messages;
    messages.onBox([](const platform::MessageRecord& box) {
        std::printf("[%s] %s\n", qPrintable(box.caption), qPrintable(box.text));
        std::fflush(stdout);
    });
    blocksmith::Form1 form;
    form.show();
    QTimer::singleShot(0, &form, [&] {
        QTest::mouseClick(form.Command1, Qt::LeftButton);
        // The unhandled-error report has asked the loop to end with its status by now.
        const bool reported =
            !messages.boxes().empty() && messages.boxes().back().text.startsWith(u"Run-time error");
        if (!reported) QApplication::exit(0);
    });
    return QApplication::exec();
}
