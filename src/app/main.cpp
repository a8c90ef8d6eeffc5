#include <QApplication>
#include <QMainWindow>

#include "platform/qt_pictures.h"
#include "resources/string_table.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromStdString(pondix::LoadString(57344)));
    QCoreApplication::setApplicationVersion(QStringLiteral(PONDIX_VERSION));
    QApplication::setWindowIcon(pondix::PictureIcon(128));
    QMainWindow window;
    window.setWindowTitle(QString::fromStdString(pondix::LoadString(129)));
    window.show();
    return QApplication::exec();
}
