// Work done beside the interpreter's thread: one worker thread that runs
// one job at a time while the caller goes on with its own (Tcl's and Tk's
// calls, which stay on the caller's thread), or no thread at all.  Used by
// the reader, which unpacks one band of rows while Tk puts the band before,
// and by the writer, which splits and packs one band while the band before
// is written.  A job never calls Tcl or Tk: it works on buffers that the
// caller leaves to it until wait() returns.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace pixolt {

class Overlap {
public:
    // Starts the worker when wanted and this process may run two threads
    // at once (more than one processor is its to use); else every job runs
    // in the caller's thread as it is submitted.  A thread that cannot be
    // had is no error: the work is done all the same, without it.
    explicit Overlap(bool wanted);
    // Stops the worker and waits for it, on every path: no thread outlives
    // the read or write that started it.
    ~Overlap();
    Overlap(const Overlap &) = delete;
    Overlap &operator=(const Overlap &) = delete;

    // Hands the job to the worker, once the job before is done.
    void submit(std::function<void()> job);
    // Waits until the job submitted last is done; an exception it threw is
    // thrown here, in the caller's thread.
    void wait();
    bool threaded() const { return worker_.joinable(); }

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
    bool pending_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread worker_;
};

// The processors this process may run on (its affinity where the system
// tells it), at least 1.
unsigned usableProcessors();

}  // namespace pixolt
