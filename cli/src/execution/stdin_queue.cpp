/*
 * Moves standard input from a detached reader thread into a bounded queue that the conversation
 * loop drains without waiting. The reader blocks in push while the queue is full. Each try_pop
 * frees a slot and wakes it. stop_listening empties the queue and makes any push, pending or
 * later, return false, so the reader thread returns.
 */
#include "execution/stdin_queue.h"

#include <errno.h>
#include <unistd.h>

#include <system_error>
#include <thread>
#include <utility>

#include "terminal/frames.h"

namespace ombrivale::cli::execution {
namespace {

void read_stdin(const std::shared_ptr<StdinQueue>& queue) {
    std::vector<unsigned char> buffer(ombrivale::terminal::max_payload_size);
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        // A read failure counts as the end of input: the agent still learns that nothing more comes.
        if (got <= 0) break;
        const auto end = buffer.begin() + got;
        // False means the loop stopped listening: the thread returns at once and sends no
        // StdinEnd.
        if (!queue->push(StdinChunk{{buffer.begin(), end}})) return;
    }
    queue->push(StdinEnd{});
}

}  // namespace

bool StdinQueue::push(StdinItem item) {
    std::unique_lock lock(mutex_);
    // Wakes on free space or on stop_listening; the predicate is checked again under the lock
    // after every wakeup.
    space_.wait(lock, [&] { return !listening_ || items_.size() < capacity_; });
    if (!listening_) return false;
    items_.push_back(std::move(item));
    return true;
}

std::optional<StdinItem> StdinQueue::try_pop() {
    std::optional<StdinItem> item;
    {
        const std::lock_guard lock(mutex_);
        if (items_.empty()) return std::nullopt;
        item = std::move(items_.front());
        items_.pop_front();
    }
    space_.notify_one();
    return item;
}

bool StdinQueue::ready() {
    const std::lock_guard lock(mutex_);
    return !items_.empty();
}

void StdinQueue::stop_listening() {
    {
        const std::lock_guard lock(mutex_);
        listening_ = false;
        items_.clear();
    }
    space_.notify_all();
}

Result<void> start_stdin_reader(std::shared_ptr<StdinQueue> queue) {
    try {
        std::thread(read_stdin, std::move(queue)).detach();
    } catch (const std::system_error& error) {
        return fail("stdin: " + std::string(error.what()));
    }
    return {};
}

}  // namespace ombrivale::cli::execution
