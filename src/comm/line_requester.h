#pragma once
// Background exchanges of one window. Each request reads on the line's thread and hands its result
// back to the user's thread; a window that has dropped its requests (it closed, or it suspended
// its poll) receives nothing more, and its requests still waiting are not sent at all. Without a
// line thread a request runs at once, result and all.
#include "comm/line_queue.h"
#include "comm/serial_comm.h"

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace pondix {

class LineRequester {
public:
    explicit LineRequester(CSerialComm& comm) : comm_(comm) {}
    ~LineRequester() { Drop(); }
    LineRequester(const LineRequester&) = delete;
    LineRequester& operator=(const LineRequester&) = delete;

    // work runs with the master on the line's thread and must not touch the window; done gets
    // its result on the user's thread, unless the requests have been dropped by then.
    template <class Result>
    void Request(std::function<Result(CSerialComm&)> work, std::function<void(Result)> done) {
        LineExecutor* executor = comm_.GetLineExecutor();
        if (executor == nullptr) {
            done(work(comm_));
            return;
        }
        ++state_->pending;
        CSerialComm* comm = &comm_;
        executor->Post([state = state_, comm, executor, work = std::move(work),
                        done = std::move(done)]() mutable {
            if (!state->alive.load())
                return;
            auto result = std::make_shared<Result>(work(*comm));
            executor->Deliver([state, result, done = std::move(done)] {
                if (!state->alive.load())
                    return;
                --state->pending;
                done(std::move(*result));
            });
        });
    }

    // Asked by work of several exchanges before each one after the first: false when it should
    // end early, its result saying how far it got, so that what the user started gets the line
    // (or because the requests have been dropped and nobody waits for the result).
    using MayGoOn = std::function<bool()>;

    // As Request, for work that makes several exchanges and is delivered once.
    template <class Result>
    void RequestSteps(std::function<Result(CSerialComm&, const MayGoOn&)> work,
                      std::function<void(Result)> done) {
        LineExecutor* executor = comm_.GetLineExecutor();
        if (executor == nullptr) {
            done(work(comm_, [] { return true; }));
            return;
        }
        const std::shared_ptr<State> state = state_;
        Request<Result>(
            [state, executor, work = std::move(work)](CSerialComm& comm) {
                return work(comm,
                            [&] { return state->alive.load() && executor->BackgroundMayGoOn(); });
            },
            std::move(done));
    }

    // Nothing requested so far is delivered any more.
    void Drop() {
        state_->alive.store(false);
        state_ = std::make_shared<State>();
    }

    // Requests made and neither delivered nor dropped.
    int Pending() const { return state_->pending; }

private:
    // Shared with the pieces on the line: they see whether the requests still stand; the count
    // is only touched on the user's thread.
    struct State {
        std::atomic<bool> alive{true};
        int pending = 0;
    };
    CSerialComm& comm_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace pondix
