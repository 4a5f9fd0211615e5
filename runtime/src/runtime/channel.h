#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace ombrivale::runtime {

// An unbounded queue with any number of senders and one receiver. A send never blocks, and the
// messages of one sender arrive in the order it sent them. Once the receiver is gone every send
// fails, and whatever was still queued is released with it.
template <class T>
class Channel {
    struct Shared {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<T> queue;
        bool closed = false;
    };

public:
    class Sender {
    public:
        // False when the receiver is gone; the message is then dropped.
        bool send(T message) const {
            {
                std::lock_guard lock(shared_->mutex);
                if (shared_->closed) return false;
                shared_->queue.push_back(std::move(message));
            }
            shared_->ready.notify_one();
            return true;
        }

    private:
        friend class Channel;
        explicit Sender(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
        std::shared_ptr<Shared> shared_;
    };

    class Receiver {
    public:
        Receiver(Receiver&&) noexcept = default;
        Receiver& operator=(Receiver&&) = delete;
        ~Receiver() {
            if (!shared_) return;
            std::deque<T> dropped;
            std::lock_guard lock(shared_->mutex);
            shared_->closed = true;
            dropped.swap(shared_->queue);
        }

        // The next message, waiting as long as it takes.
        T receive() {
            std::unique_lock lock(shared_->mutex);
            shared_->ready.wait(lock, [&] { return !shared_->queue.empty(); });
            T message = std::move(shared_->queue.front());
            shared_->queue.pop_front();
            return message;
        }

    private:
        friend class Channel;
        explicit Receiver(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
        std::shared_ptr<Shared> shared_;
    };

    static std::pair<Sender, Receiver> make() {
        auto shared = std::make_shared<Shared>();
        return {Sender(shared), Receiver(shared)};
    }
};

}  // namespace ombrivale::runtime
