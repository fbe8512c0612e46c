/*
 * Runs jobs one at a time on a worker thread, or inside submit when there is no worker. The mutex
 * guards the job, its pending flag, the failure and the stop flag, and one condition variable
 * signals both directions. Submissions must not come from several threads at once, as submit
 * releases the lock between waiting and queuing.
 */
#include "overlap.h"

#include <system_error>
#include <utility>

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace pixolt {

unsigned usableProcessors() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
#elif defined(_WIN32)
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned n = 0;
        // Each round clears the lowest set bit: 1011 takes three rounds, so 3.
        for (; process != 0; process &= process - 1) ++n;
        return n;
    }
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

Overlap::Overlap(bool wanted) {
    if (!wanted || usableProcessors() < 2) return;
    try {
        worker_ = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        // No thread: the jobs run in the caller's.
    }
}

Overlap::~Overlap() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void Overlap::submit(std::function<void()> job) {
    if (!worker_.joinable()) {
        job();
        return;
    }
    // If the previous job failed, this rethrows and the new job is not queued.
    wait();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = std::move(job);
        pending_ = true;
    }
    changed_.notify_all();
}

void Overlap::wait() {
    if (!worker_.joinable()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
    // Exchanging with null makes each failure surface once.
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void Overlap::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ || stopping_; });
        // A pending job wins over stopping, so the destructor lets it finish.
        if (!pending_) return;
        std::function<void()> job = std::move(job_);
        lock.unlock();
        try {
            job();
        } catch (...) {
            lock.lock();
            // Stored before pending_ is cleared, so a woken waiter sees it.
            failure_ = std::current_exception();
            lock.unlock();
        }
        lock.lock();
        pending_ = false;
        changed_.notify_all();
    }
}

}  // namespace pixolt
