#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "error/error.h"

namespace ombrivale::cli::execution {

// One read of standard input, or its end.
struct StdinChunk {
    std::vector<unsigned char> bytes;
};
struct StdinEnd {};
using StdinItem = std::variant<StdinChunk, StdinEnd>;

// Standard input on its way from the reader thread to the conversation loop. It holds at most
// `capacity` items: a full queue stops the reader (and with it the reading of standard input)
// until the loop catches up, so a large input never piles up in memory while the agent is slow.
class StdinQueue {
public:
    explicit StdinQueue(std::size_t capacity) : capacity_(capacity) {}

    // Reader side: waits while the queue is full; false once the loop has stopped listening.
    bool push(StdinItem item);
    // Loop side: the oldest item, or nothing when none is ready. Never waits.
    std::optional<StdinItem> try_pop();
    // Loop side: whether an item is waiting to be taken. Never waits.
    bool ready();
    // Loop side: no more items are taken; a waiting reader gives up.
    void stop_listening();

private:
    std::mutex mutex_;
    std::condition_variable space_;
    std::deque<StdinItem> items_;
    std::size_t capacity_;
    bool listening_ = true;
};

// Starts the thread that reads standard input into the queue, 32768 bytes at most at a time (one
// DATA frame), and ends with `StdinEnd` at end of input or on a read failure. The thread is
// detached: it may still wait for input when the conversation is over, and ends with the process.
Result<void> start_stdin_reader(std::shared_ptr<StdinQueue> queue);

}  // namespace ombrivale::cli::execution
