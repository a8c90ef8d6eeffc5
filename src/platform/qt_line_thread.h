#pragma once
// The line's own thread in the program: a Qt thread, so that the serial port, which lives there,
// has the event dispatcher its notifiers want. Results are handed to the user's thread through
// the application's event loop.
#include "comm/line_queue.h"

#include <memory>

class QThread;

namespace pondix {

class QtLineThread {
public:
    QtLineThread();
    // Stops the thread after the piece of work it is on.
    ~QtLineThread();
    QtLineThread(const QtLineThread&) = delete;
    QtLineThread& operator=(const QtLineThread&) = delete;

    LineQueue& Queue() { return queue_; }
    QThread* Thread() const { return thread_.get(); }

private:
    LineQueue queue_;
    std::unique_ptr<QThread> thread_;
};

} // namespace pondix
