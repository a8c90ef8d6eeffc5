#include <QApplication>
#include <QMainWindow>

#include "resources/string_table.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QString::fromStdString(pondix::LoadString(129)));
    window.show();
    return QApplication::exec();
}
