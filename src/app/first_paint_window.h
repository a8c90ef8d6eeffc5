#pragma once
// A measurement aid for bench/startup, and nothing else: installed on the application (only when
// the environment variable PONDIX_FIRST_PAINT is set), it prints "first-paint-ns N" (N on the
// monotonic clock) once the first paint of the main window is done, and quits. The program and
// the bench's bare window note the moment the same way.
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace pondix {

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

} // namespace pondix
