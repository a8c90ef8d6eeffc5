#include "app/application_window.h"
#include "app/first_paint_window.h"
#include "platform/qt_pictures.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    // Answered before any window system is needed, so they work on a plain terminal too.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Pondix %s\n", PONDIX_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: pondix [--demo] [--nosplash]\n"
                        "  --demo      serve the built-in simulated line and use it\n"
                        "  --nosplash  start without the splash window\n"
                        "  --version   print the version and exit\n");
            return 0;
        }
    }
    QApplication app(argc, argv);
    if (std::getenv("PONDIX_FIRST_PAINT") != nullptr)
        app.installEventFilter(new pondix::FirstPaintProbe(&app));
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
