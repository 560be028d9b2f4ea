// startup_floor: the least a Qt Widgets program does to show a main window, the floor that
// bench_draftbench sets Draftbench's start-up beside. Shows a QMainWindow of the size given:
// empty, or with --widgets the same kinds of widgets as Draftbench's main window (menus, a
// toolbar with icons, pane titles, a tree view, a drawing area and a status bar with text
// panels), which need what an empty window never does: fonts, text layout, icons.
//
//   startup_floor [--widgets] WIDTH HEIGHT

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QSplitter>
#include <QStatusBar>
#include <QString>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>

namespace {

QIcon square(QColor colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setBrush(colour);
    p.drawRect(2, 2, 11, 11);
    return QIcon(pixmap);
}

void addWidgets(QMainWindow& window) {
    for (const char* title : {"&File", "&Edit", "&View", "&Insert", "&Tools", "&Help"}) {
        QMenu* menu = window.menuBar()->addMenu(title);
        for (const char* item : {"&New", "&Open...", "&Close", "E&xit"}) menu->addAction(item);
    }
    QToolBar* toolbar = window.addToolBar("Toolbar");
    for (int i = 0; i < 7; ++i)
        toolbar->addAction(square(QColor::fromHsv(i * 50, 200, 200)), QString("Button %1").arg(i));

    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QWidget;
    auto* row = new QHBoxLayout(titles);
    row->setContentsMargins(0, 0, 0, 0);
    for (const char* title : {"Selection Info", " ListView:"}) {
        auto* label = new QLabel(title);
        label->setFrameShape(QFrame::Box);
        row->addWidget(label);
    }
    column->addWidget(titles);
    auto* panes = new QSplitter;
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    panes->addWidget(tree);
    auto* area = new QWidget;
    area->setAutoFillBackground(true);
    panes->addWidget(area);
    column->addWidget(panes, 1);
    window.setCentralWidget(central);

    for (const QString& text : {QString("Status"), QString("X"), QString("Y"), QString(),
                                QDate::currentDate().toString(), QTime::currentTime().toString()})
        window.statusBar()->addWidget(new QLabel(text), text == "Status" ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
    const bool widgets = argc == 4 && std::strcmp(argv[1], "--widgets") == 0;
    if (argc != (widgets ? 4 : 3)) return 2;
    QApplication app(argc, argv);
    QMainWindow window;
    if (widgets) addWidgets(window);
    window.resize(QString(argv[argc - 2]).toInt(), QString(argv[argc - 1]).toInt());
    window.show();
    return app.exec();
}
