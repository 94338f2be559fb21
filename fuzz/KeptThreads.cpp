// SPDX-License-Identifier: GPL-3.0-or-later
// Built without the fuzzer's coverage instrumentation (fuzz/CMakeLists.txt): whether a thread was free or had
// to be made depends on the inputs before, and must not count as what an input reached.
#include "FuzzSupport.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace fuzzsupport {

namespace {

// A kept thread runs one worker at a time. Its slot is free again once the worker has returned and the
// recorder has joined it or let it go.
class KeptThreads : public RecordingWorkers {
public:
    std::unique_ptr<Worker> start(std::function<void()> work) override {
        std::lock_guard poolLock(mutex_);
        Slot* slot = nullptr;
        for (Slot& candidate : slots_) {
            std::lock_guard lock(candidate.mutex);
            if (candidate.state == State::Free) {
                slot = &candidate;
                break;
            }
        }
        if (slot == nullptr) {
            // std::deque keeps the slots in place for the threads that wait on them.
            slot = &slots_.emplace_back();
            try {
                std::thread([slot] { serve(*slot); }).detach();
            } catch (const std::system_error&) {
                slots_.pop_back(); // no thread serves it; the recorder reports the error
                throw;
            }
        }
        std::lock_guard lock(slot->mutex);
        slot->work = std::move(work);
        slot->state = State::Running;
        slot->detached = false;
        slot->wake.notify_all();
        return std::make_unique<Handle>(*slot);
    }

private:
    enum class State { Free, Running, Returned };
    struct Slot {
        std::mutex mutex;
        std::condition_variable wake;
        State state = State::Free;
        bool detached = false;
        std::function<void()> work;
    };

    class Handle : public Worker {
    public:
        explicit Handle(Slot& slot) : slot_(slot) {}
        void join() override {
            std::unique_lock lock(slot_.mutex);
            slot_.wake.wait(lock, [this] { return slot_.state == State::Returned; });
            slot_.state = State::Free;
        }
        void detach() override {
            std::lock_guard lock(slot_.mutex);
            if (slot_.state == State::Returned) {
                slot_.state = State::Free;
            } else {
                slot_.detached = true;
            }
        }

    private:
        Slot& slot_;
    };

    static void serve(Slot& slot) {
        std::unique_lock lock(slot.mutex);
        for (;;) {
            slot.wake.wait(lock, [&slot] { return slot.state == State::Running && slot.work; });
            std::function<void()> work = std::move(slot.work);
            slot.work = nullptr;
            lock.unlock();
            work();
            work = nullptr; // what the work holds goes before anyone hears that it returned
            lock.lock();
            slot.state = slot.detached ? State::Free : State::Returned;
            slot.wake.notify_all();
        }
    }

    std::mutex mutex_;
    std::deque<Slot> slots_;
};

} // namespace

RecordingWorkers& keptThreads() {
    // Never destroyed, like the sandbox: its threads wait on the slots until the process ends.
    static KeptThreads* threads = new KeptThreads();
    return *threads;
}

} // namespace fuzzsupport
