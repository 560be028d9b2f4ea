// Blocksmith: makes a named block with one custom property in the running host's drawing.

#include <QApplication>

#include "form1.h"
#include "platform/locale.h"
#include "platform/messagebox.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Blocksmith"));
    platform::setProgramTitle(QStringLiteral("Blocksmith"));
    platform::installUserNumberFormat();
    blocksmith::Form1 form;
    form.show();
    return QApplication::exec();
}
