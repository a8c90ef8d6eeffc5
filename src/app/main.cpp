#include "app/application_window.h"
#include "platform/qt_pictures.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Qt takes the user's locale for the C library too; the instruments' numbers are read and
    // written with a decimal point whatever the desktop's language, so "12,5" stays a typing error.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setOrganizationName(QStringLiteral("Karvell"));
    QCoreApplication::setApplicationName(
        QString::fromStdString(pondix::LoadString(pondix::str::kAppTitle)));
    QCoreApplication::setApplicationVersion(QStringLiteral(PONDIX_VERSION));
    QApplication::setWindowIcon(pondix::PictureIcon(128));
    pondix::CPondixApp pondix;
    if (!pondix.InitInstance(QApplication::arguments()))
        return 1;
    return QApplication::exec();
}
