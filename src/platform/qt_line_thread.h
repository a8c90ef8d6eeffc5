#pragma once
// The line's own thread in the program: a Qt thread, so that the serial port, which lives there,
// has the event dispatcher its notifiers want. It runs the loop it is given (the line queue's)
// until it is told to stop; results go back to the user's thread through the application's
// event loop.
#include <functional>
#include <memory>

class QThread;

namespace pondix {

class QtLineThread {
public:
    // serve is the thread's loop; stop makes it return.
    QtLineThread(std::function<void()> serve, std::function<void()> stop);
    // Stops the loop (after the piece of work it is on) and waits for the thread to end.
    ~QtLineThread();
    QtLineThread(const QtLineThread&) = delete;
    QtLineThread& operator=(const QtLineThread&) = delete;

    QThread* Thread() const { return thread_.get(); }

    // Runs done on the user-interface thread when its event loop comes to it.
    static void DeliverToUserThread(std::function<void()> done);

private:
    std::function<void()> stop_;
    std::unique_ptr<QThread> thread_;
};

} // namespace pondix
