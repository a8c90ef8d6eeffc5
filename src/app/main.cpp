#include "app/application_window.h"
#include "platform/qt_pictures.h"
#include "resources/string_table.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Karvell"));
    QCoreApplication::setApplicationName(QString::fromStdString(pondix::LoadString(57344)));
    QCoreApplication::setApplicationVersion(QStringLiteral(PONDIX_VERSION));
    QApplication::setWindowIcon(pondix::PictureIcon(128));
    pondix::CPondixApp pondix;
    if (!pondix.InitInstance(QApplication::arguments()))
        return 1;
    return QApplication::exec();
}
