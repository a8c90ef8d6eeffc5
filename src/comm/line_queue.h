#pragma once
// Where the line's work runs. The serial line and its master live on a thread of their own, so
// that the event loop never waits for the wire: background polls are queued and their results
// handed back to the user's thread, while what the user starts by hand is run at once, in front of
// the queue, and waited for. One piece of work is on the line at a time.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace pondix {

class LineExecutor {
public:
    virtual ~LineExecutor() = default;
    // Runs work on the line's thread, in front of every queued background piece, and returns
    // once it has run. On the line's thread itself it runs at once.
    virtual void Run(const std::function<void()>& work) = 0;
    // Queues background work behind what waits; returns at once.
    virtual void Post(std::function<void()> work) = 0;
    // Hands done to the user's thread, to run there when its event loop comes to it.
    virtual void Deliver(std::function<void()> done) = 0;
    // While held (holds nest), the line runs only what is Run: background work waits. An
    // exchange keeps the line so while its Retry/Cancel question is open.
    virtual void Hold() = 0;
    virtual void Release() = 0;
    virtual bool OnLineThread() const = 0;
    // Whether background work under way may start another exchange: false while something run by
    // hand waits, while the line is held, and once the line stops.
    virtual bool BackgroundMayGoOn() const = 0;
};

// Keeps the line held while it lives.
class LineHold {
public:
    explicit LineHold(LineExecutor* executor) : executor_(executor) {
        if (executor_ != nullptr)
            executor_->Hold();
    }
    ~LineHold() {
        if (executor_ != nullptr)
            executor_->Release();
    }
    LineHold(const LineHold&) = delete;
    LineHold& operator=(const LineHold&) = delete;

private:
    LineExecutor* executor_;
};

// The queue of the line's thread. Serve() is the thread's loop; the thread that runs it is the
// line's thread until Stop().
class LineQueue : public LineExecutor {
public:
    using Deliverer = std::function<void(std::function<void()>)>;
    explicit LineQueue(Deliverer deliver);
    ~LineQueue() override;

    void Run(const std::function<void()>& work) override;
    void Post(std::function<void()> work) override;
    void Deliver(std::function<void()> done) override;
    void Hold() override;
    void Release() override;
    bool OnLineThread() const override;
    bool BackgroundMayGoOn() const override;

    // Runs the queued work until Stop(); background work that waits at the stop is dropped.
    void Serve();
    void Stop();
    // Background pieces waiting (not the one running).
    std::size_t Waiting() const;

private:
    struct Urgent {
        const std::function<void()>* work;
        bool done = false;
    };

    Deliverer deliver_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<Urgent*> urgent_;
    std::deque<std::function<void()>> background_;
    int holds_ = 0;
    bool stopping_ = false;
    std::thread::id lineThread_;
};

// A line queue served by a standard thread of its own (the command line and core tests; the
// program's line thread is a Qt thread, for the serial port's sake).
class LineThread {
public:
    explicit LineThread(LineQueue::Deliverer deliver);
    ~LineThread();
    LineThread(const LineThread&) = delete;
    LineThread& operator=(const LineThread&) = delete;
    LineQueue& Queue() { return queue_; }

private:
    LineQueue queue_;
    std::thread thread_;
};

} // namespace pondix
