/*
 * Runs the line's work on one serving thread. Serve loops under one mutex and takes each piece
 * that Run put in front before any background piece from Post, and it passes over background work
 * while holds are counted. Run blocks its caller on a second condition variable until Serve marks
 * its piece done. Stop wakes Serve, which still serves the urgent pieces already queued and drops
 * the background ones.
 */
#include "comm/line_queue.h"

#include <utility>

namespace pondix {

LineQueue::LineQueue(Deliverer deliver) : deliver_(std::move(deliver)) {}

LineQueue::~LineQueue() {
    Stop();
}

void LineQueue::Run(const std::function<void()>& work) {
    if (OnLineThread()) {
        work();
        return;
    }
    // The Urgent record lives on this caller's stack. Serve reaches it only through the pointer
    // while this call waits, so it stays valid until done is set.
    Urgent urgent{&work};
    std::unique_lock lock(mutex_);
    // Once the queue stops, Run returns at once without running the work.
    if (stopping_)
        return;
    urgent_.push_back(&urgent);
    wake_.notify_all();
    finished_.wait(lock, [&] { return urgent.done; });
}

void LineQueue::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
    background_.push_back(std::move(work));
    wake_.notify_all();
}

void LineQueue::Deliver(std::function<void()> done) {
    deliver_(std::move(done));
}

void LineQueue::Hold() {
    std::lock_guard lock(mutex_);
    ++holds_;
}

void LineQueue::Release() {
    std::lock_guard lock(mutex_);
    // Extra releases leave the count at zero rather than below it. The wake lets Serve go back to
    // background work when the last hold ends.
    if (holds_ > 0)
        --holds_;
    wake_.notify_all();
}

bool LineQueue::OnLineThread() const {
    std::lock_guard lock(mutex_);
    // Until Serve has run, lineThread_ holds the default id, which no running thread has, so no
    // caller counts as being on the line.
    return lineThread_ == std::this_thread::get_id();
}

bool LineQueue::BackgroundMayGoOn() const {
    std::lock_guard lock(mutex_);
    return urgent_.empty() && holds_ == 0 && !stopping_;
}

std::size_t LineQueue::Waiting() const {
    std::lock_guard lock(mutex_);
    return background_.size();
}

void LineQueue::Serve() {
    std::unique_lock lock(mutex_);
    lineThread_ = std::this_thread::get_id();
    for (;;) {
        wake_.wait(lock, [&] {
            return stopping_ || !urgent_.empty() || (holds_ == 0 && !background_.empty());
        });
        // Urgent pieces are served ahead of the stop check, even after Stop, so a caller blocked
        // in Run is not left waiting.
        if (!urgent_.empty()) {
            Urgent* urgent = urgent_.front();
            urgent_.pop_front();
            lock.unlock();
            (*urgent->work)();
            lock.lock();
            urgent->done = true;
            finished_.notify_all();
            continue;
        }
        if (stopping_)
            break;
        std::function<void()> work = std::move(background_.front());
        background_.pop_front();
        lock.unlock();
        work();
        work = nullptr; // what the piece holds goes on the line's thread
        lock.lock();
    }
    background_.clear();
    lineThread_ = {};
}

void LineQueue::Stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
}

// queue_ is declared before thread_, so the queue exists before the thread serves it. The
// destructor stops the queue before joining, because Serve only returns after a stop.
LineThread::LineThread(LineQueue::Deliverer deliver)
    : queue_(std::move(deliver)), thread_([this] { queue_.Serve(); }) {}

LineThread::~LineThread() {
    queue_.Stop();
    thread_.join();
}

} // namespace pondix
