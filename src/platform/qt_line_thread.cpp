/*
 * Runs the given loop on a named Qt thread for this object's lifetime and posts results to the
 * application's thread.
 */
#include "platform/qt_line_thread.h"

#include <QCoreApplication>
#include <QThread>

namespace pondix {

QtLineThread::QtLineThread(std::function<void()> serve, std::function<void()> stop)
    : stop_(std::move(stop)), thread_(QThread::create(std::move(serve))) {
    thread_->setObjectName(QStringLiteral("line"));
    thread_->start();
}

QtLineThread::~QtLineThread() {
    // Stop first, or wait would block on a loop that never returns.
    stop_();
    thread_->wait();
}

void QtLineThread::DeliverToUserThread(std::function<void()> done) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(done), Qt::QueuedConnection);
}

} // namespace pondix
