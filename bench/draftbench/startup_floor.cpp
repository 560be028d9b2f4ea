// startup_floor: the least a Qt Widgets program does to show a main window: the floor that
// bench_draftbench sets Draftbench's start-up beside. Shows an empty QMainWindow of the size
// given, prints "painted" once it has been painted, and exits.
//
//   startup_floor WIDTH HEIGHT

#include <QApplication>
#include <QMainWindow>
#include <QString>

#include "paintwatch.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    QApplication app(argc, argv);
    benchsupport::reportFirstPaintOf("QMainWindow");
    QMainWindow window;
    window.resize(QString(argv[1]).toInt(), QString(argv[2]).toInt());
    window.show();
    return app.exec();
}
