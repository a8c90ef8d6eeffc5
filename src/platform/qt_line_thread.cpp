#include "platform/qt_line_thread.h"

#include <QCoreApplication>
#include <QThread>

namespace pondix {

QtLineThread::QtLineThread()
    : queue_([](std::function<void()> done) {
          QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(done),
                                    Qt::QueuedConnection);
      }) {
    thread_.reset(QThread::create([this] { queue_.Serve(); }));
    thread_->setObjectName(QStringLiteral("line"));
    thread_->start();
}

QtLineThread::~QtLineThread() {
    queue_.Stop();
    thread_->wait();
}

} // namespace pondix
