// Blocksmith: makes a named block with one custom property in the running host's drawing.

#include <QApplication>
#include <QCommandLineParser>

#include "form1.h"
#include "platform/commandline.h"
#include "platform/locale.h"
#include "platform/messagebox.h"
#include "platform/programicon.h"
#include "platform/translations.h"

// Reads the command line before any application object exists, then sets up the program's name,
// icon, translations and number format, and last shows one Form1 whose event loop gives the exit
// status.
int main(int argc, char** argv) {
    QCommandLineParser parser;
    platform::parseCommandLine(
        parser,
        [](QCommandLineParser& p) {
            p.setApplicationDescription(QCoreApplication::translate(
                "CommandLine", "Makes a named block in the drawing of the running Quillex."));
        },
        argc, argv);
    if (!parser.positionalArguments().isEmpty())
        platform::commandLineError(QT_TRANSLATE_NOOP("CommandLine", "takes no arguments"));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Blocksmith"));
    platform::setProgramTitle(QStringLiteral("Blocksmith"));
    platform::setProgramIcon(QStringLiteral("blocksmith"));
    // Comes before the form, as text translated earlier would not be looked up again by itself.
    platform::installTranslations();
    platform::installUserNumberFormat();
    // Declared after app because a QWidget needs a living QApplication; locals are destroyed in
    // reverse order, so the form goes first.
    blocksmith::Form1 form;
    form.show();
    return QApplication::exec();
}
