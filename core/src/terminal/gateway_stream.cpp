#include "terminal/gateway_stream.h"

#include <poll.h>

#include <boost/asio/error.hpp>

#include <algorithm>
#include <cerrno>

namespace ombrivale::terminal {

namespace {

namespace asio = boost::asio;
using boost::system::error_code;

constexpr std::size_t read_ahead_size = 256 * 1024;
// Beast writes a frame's header and then its payload, masked in slices of its write buffer.
constexpr std::size_t staging_size = 64 * 1024;
// Results are handed over on the spot, from inside the call that asked or the wait that found the
// socket ready, even outside the event loop: queueing them would cost a turn of the loop, with its
// own system call, for every header, every payload and every wake-up. Such a handler may read
// again from inside this call, so the nesting is bounded: a message cut into thousands of tiny
// frames must not exhaust the stack.
constexpr int most_nested = 16;

class TransportCategory final : public boost::system::error_category {
public:
    const char* name() const noexcept override { return "ombrivale.transport"; }
    std::string message(int) const override { return "falha na conexão com o gateway"; }
};

error_code transport_error() { return {1, transport_category()}; }

}  // namespace

const boost::system::error_category& transport_category() {
    static const TransportCategory category;
    return category;
}

GatewayStream::GatewayStream(executor_type executor, net::ByteStream bytes)
    : executor_(executor), bytes_(std::move(bytes)), ahead_(read_ahead_size), staging_(staging_size) {}

GatewayStream::Outcome GatewayStream::failed(const Error& error) {
    failure_ = error.what();
    return {transport_error(), 0};
}

std::optional<GatewayStream::Outcome> GatewayStream::try_read(asio::mutable_buffer into) {
    if (cut_off_) return Outcome{asio::error::operation_aborted, 0};
    if (ahead_begin_ == ahead_end_) {
        auto got = bytes_.read(ahead_);
        if (!got) return failed(got.error());
        if (!*got) return std::nullopt;
        if (**got == 0) return Outcome{asio::error::eof, 0};
        ahead_begin_ = 0;
        ahead_end_ = **got;
    }
    const std::size_t size = std::min(into.size(), ahead_end_ - ahead_begin_);
    std::copy_n(ahead_.data() + ahead_begin_, size, static_cast<unsigned char*>(into.data()));
    ahead_begin_ += size;
    return Outcome{{}, size};
}

std::optional<GatewayStream::Outcome> GatewayStream::try_write() {
    if (cut_off_) return Outcome{asio::error::operation_aborted, 0};
    auto sent = bytes_.write(std::span(staging_).first(staged_));
    if (!sent) return failed(sent.error());
    if (!*sent) return std::nullopt;
    return Outcome{{}, **sent};
}

void GatewayStream::complete(Done done, Outcome outcome) {
    if (nested_ >= most_nested) return post(std::move(done), outcome);
    ++nested_;
    done(outcome.error, outcome.bytes);
    --nested_;
}

void GatewayStream::post(Done done, Outcome outcome) {
    asio::post(executor_, [done = std::move(done), outcome]() mutable { done(outcome.error, outcome.bytes); });
}

void GatewayStream::start_read(asio::mutable_buffer into, Done done) {
    if (auto outcome = try_read(into)) return complete(std::move(done), *outcome);
    pending_read_ = PendingRead{into, std::move(done)};
}

void GatewayStream::start_write(Done done) {
    if (auto outcome = try_write()) return complete(std::move(done), *outcome);
    pending_write_ = std::move(done);
}

bool GatewayStream::ready(short events, Clock::time_point deadline) {
    pollfd socket{bytes_.descriptor(), events, 0};
    for (;;) {
        const auto now = Clock::now();
        // Compared first: a deadline far in the past would overflow the subtraction.
        const auto left = deadline > now ? std::chrono::ceil<std::chrono::milliseconds>(deadline - now)
                                         : std::chrono::milliseconds::zero();
        const int timeout = static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 60'000));
        const int found = ::poll(&socket, 1, timeout);
        if (found > 0) return true;
        // A failed poll leaves the verdict to the read or write that comes next.
        if (found < 0 && errno != EINTR) return true;
        if (found == 0 && Clock::now() >= deadline) return false;
    }
}

bool GatewayStream::wait(Clock::time_point deadline) {
    const short events = (pending_read_ ? POLLIN : 0) | (pending_write_ ? POLLOUT : 0);
    if (events == 0 || !ready(events, deadline)) return false;
    if (pending_read_) {
        if (auto outcome = try_read(pending_read_->into)) {
            Done done = std::move(pending_read_->done);
            pending_read_.reset();
            complete(std::move(done), *outcome);
        }
    }
    if (pending_write_) {
        if (auto outcome = try_write()) complete(std::exchange(pending_write_, nullptr), *outcome);
    }
    return true;
}

std::size_t GatewayStream::read_now(asio::mutable_buffer into, error_code& error) {
    for (;;) {
        if (auto outcome = try_read(into)) {
            error = outcome->error;
            return outcome->bytes;
        }
        if (!ready(POLLIN, wait_limit_)) {
            error = asio::error::timed_out;
            return 0;
        }
    }
}

std::size_t GatewayStream::write_now(error_code& error) {
    for (;;) {
        if (auto outcome = try_write()) {
            error = outcome->error;
            return outcome->bytes;
        }
        if (!ready(POLLOUT, wait_limit_)) {
            error = asio::error::timed_out;
            return 0;
        }
    }
}

void GatewayStream::cut() {
    bytes_.shut_down();
    cut_off_ = true;
    pending_read_.reset();
    pending_write_ = nullptr;
}

void teardown(boost::beast::role_type, GatewayStream& stream, error_code& error) {
    stream.shut_down();
    error = {};
}

void beast_close_socket(GatewayStream& stream) { stream.shut_down(); }

}  // namespace ombrivale::terminal
