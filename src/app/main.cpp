#include "app/application_window.h"
#include "platform/qt_pictures.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A measurement aid for bench/startup, and nothing else: with the environment variable
// PONDIX_FIRST_PAINT set, the program prints "first-paint-ns N" (N on the monotonic clock) once
// the first paint of its main window is done, and quits. Without the variable it is not installed.
class FirstPaintProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint && qobject_cast<QMainWindow*>(watched)) {
            seen_ = true;
            // Queued: the window's children are painted and the window flushed by then.
            QTimer::singleShot(0, [] {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::printf("first-paint-ns %lld\n",
                            static_cast<long long>(
                                std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

} // namespace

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
        app.installEventFilter(new FirstPaintProbe(&app));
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
