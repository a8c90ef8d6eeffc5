// The yardstick of bench_startup: a bare Qt Widgets program whose main window has the shape of
// the program's main frame (a menu bar with the same menus and items, a tool bar of five buttons
// and a separator, a status bar with its prompt, the list of instruments with three columns on
// the left of a pane), 7/8 of the screen, centred. It loads nothing of its own: no pictures, no
// settings, no serial port.
//
// With PONDIX_FIRST_PAINT set it notes the first paint of its main window as the program does
// (see src/app/main.cpp): once the paint of the window and its children is done, it prints
// "first-paint-ns N", N on the monotonic clock, and quits.
#include "app/first_paint_window.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

void AddMenu(QMenuBar* bar, const char* title, std::initializer_list<const char*> items) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(title));
    for (const char* item : items) {
        if (*item == '\0')
            menu->addSeparator();
        else
            menu->addAction(QString::fromUtf8(item));
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (std::getenv("PONDIX_FIRST_PAINT") != nullptr)
        app.installEventFilter(new pondix::FirstPaintProbe(&app));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const int width = area.width() * 7 / 8;
        const int height = area.height() * 7 / 8;
        window.setGeometry(area.left() + (width * 8 / 7 - width) / 2,
                           area.top() + (height * 8 / 7 - height) / 2, width, height);
    }

    QMenuBar* bar = window.menuBar();
    AddMenu(bar, "&File", {"Service &report...", "", "E&xit"});
    AddMenu(bar, "&View",
            {"&Toolbar", "&Status Bar", "", "&Instruments....", "Communication &traffic", "",
             "Start list &log...", "Stop list l&og"});
    AddMenu(bar, "&Options", {"&Communication parameters"});
    AddMenu(bar, "&Instrument",
            {"Select &instrument...", "&Set-up files", "", "&Communication tester",
             "Instrument software &upgrade"});
    AddMenu(bar, "&Help", {"&About Pondix..."});

    // Five buttons of 16 x 15 pixels and a separator, as the program's tool bar has; their
    // pictures are drawn here, so that nothing is read for them.
    auto* tools = new QToolBar(&window);
    tools->setIconSize(QSize(16, 15));
    const Qt::GlobalColor colours[] = {Qt::darkBlue, Qt::darkGreen, Qt::darkRed, Qt::darkCyan,
                                       Qt::darkMagenta};
    for (int button = 0; button < 5; ++button) {
        if (button == 4)
            tools->addSeparator();
        QPixmap picture(16, 15);
        picture.fill(colours[button]);
        tools->addAction(QIcon(picture), QStringLiteral("Button %1").arg(button + 1));
    }
    window.addToolBar(Qt::TopToolBarArea, tools);
    window.statusBar()->showMessage(QStringLiteral("Ready"));

    auto* splitter = new QSplitter(Qt::Horizontal, &window);
    auto* list = new QTreeWidget(splitter);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels(
        {QStringLiteral("Instrument"), QStringLiteral("Address"), QStringLiteral("Value")});
    for (const int address : {1, 2, 3, 4, 5, 10}) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, QStringLiteral("-"));
        item->setText(1, QString::number(address));
    }
    new QWidget(splitter);
    splitter->setSizes({255, window.width() - 255});
    window.setCentralWidget(splitter);

    window.show();
    return QApplication::exec();
}
