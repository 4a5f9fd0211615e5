#include "runtime/worker_pool.h"

#include <utility>

namespace ombrivale::runtime {

WorkerPool::WorkerPool(std::size_t size, StartThread start_thread)
    : size_(size), start_thread_(std::move(start_thread)) {}

WorkerPool::~WorkerPool() {
    std::deque<std::move_only_function<void()>> dropped;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->closed = true;
        dropped.swap(shared_->waiting);
    }
    shared_->ready.notify_all();
}

void WorkerPool::serve(const std::shared_ptr<Shared>& shared) {
    for (;;) {
        std::move_only_function<void()> job;
        {
            std::unique_lock lock(shared->mutex);
            shared->ready.wait(lock, [&] { return shared->closed || !shared->waiting.empty(); });
            if (shared->closed) return;
            job = std::move(shared->waiting.front());
            shared->waiting.pop_front();
        }
        job();
    }
}

void WorkerPool::add(Job job) {
    std::string refusal;
    while (started_ < size_) {
        auto started = start_thread_([shared = shared_] { serve(shared); });
        if (!started) {
            refusal = started.error().outermost();
            break;
        }
        ++started_;
    }
    if (started_ == 0) {
        job.refuse(std::move(refusal));
        return;
    }
    {
        std::lock_guard lock(shared_->mutex);
        shared_->waiting.push_back(std::move(job.run));
    }
    shared_->ready.notify_one();
}

void WorkerPool::drop_waiting() {
    std::deque<std::move_only_function<void()>> dropped;
    std::lock_guard lock(shared_->mutex);
    dropped.swap(shared_->waiting);
}

}  // namespace ombrivale::runtime
