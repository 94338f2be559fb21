// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

// Where the recorder runs a recording's worker: capture and encoding, off the user-interface thread, until
// the recording has ended and its file is closed. The application gives each worker a thread of its own
// (threadPerWorker()); a harness that starts thousands of recordings may run them on threads it keeps.
class RecordingWorkers {
public:
    // One started worker. Exactly one of join() and detach() is called on it, on the thread that started it.
    class Worker {
    public:
        virtual ~Worker() = default;
        // Returns once the work has returned; nothing of the work runs afterwards.
        virtual void join() = 0;
        // The work goes on alone: nobody waits for it.
        virtual void detach() = 0;
    };

    virtual ~RecordingWorkers() = default;
    // Runs work on another thread, at once (the work may block until the recording is stopped). Throws
    // std::system_error when no thread can run it.
    virtual std::unique_ptr<Worker> start(std::function<void()> work) = 0;
};

// A new thread for each worker, ended by the work's return.
RecordingWorkers& threadPerWorker();
