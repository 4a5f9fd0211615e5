#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "error/error.h"

namespace ombrivale::runtime {

// A fixed number of threads that take jobs from one queue, for work that comes by the thousand (the
// icons of a catalog): threads and connections stay bounded by the pool's size, however many jobs
// wait. Threads start with the first job and end once the pool is released, after the job each is
// running; jobs still waiting then are dropped.
class WorkerPool {
public:
    using StartThread = std::function<Result<void>(std::move_only_function<void()>)>;

    struct Job {
        std::move_only_function<void()> run;
        // Called instead of `run`, on the caller's thread, when no thread of the pool could start.
        std::move_only_function<void(std::string why)> refuse;
    };

    WorkerPool(std::size_t size, StartThread start_thread);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues the job; when no thread of the pool can be started, refuses it at once.
    void add(Job job);
    // Forgets the jobs not started yet, which newer ones make pointless.
    void drop_waiting();

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<std::move_only_function<void()>> waiting;
        bool closed = false;
    };

    static void serve(const std::shared_ptr<Shared>& shared);

    std::size_t size_;
    StartThread start_thread_;
    std::size_t started_ = 0;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace ombrivale::runtime
