#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/system/error_code.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/byte_stream.h"

namespace ombrivale::terminal {

// The layer under the WebSocket: the connection the HTTP layer made to the gateway, given the
// stream interface Beast expects. Nothing here waits by itself: an asynchronous read or write that
// the connection cannot serve at once stays pending until `wait` finds the socket ready, and the
// synchronous calls (the opening handshake) wait at most until the limit set before them.
class GatewayStream {
public:
    using executor_type = boost::asio::io_context::executor_type;
    using Clock = std::chrono::steady_clock;
    using Done = std::move_only_function<void(boost::system::error_code, std::size_t)>;

    GatewayStream(executor_type executor, net::ByteStream bytes);

    executor_type get_executor() const noexcept { return executor_; }

    template <class Buffers, class Handler>
    void async_read_some(const Buffers& buffers, Handler&& handler) {
        start_read(first_buffer(buffers), Done(std::forward<Handler>(handler)));
    }
    template <class Buffers, class Handler>
    void async_write_some(const Buffers& buffers, Handler&& handler) {
        stage(buffers);
        start_write(Done(std::forward<Handler>(handler)));
    }

    template <class Buffers>
    std::size_t read_some(const Buffers& buffers, boost::system::error_code& error) {
        return read_now(first_buffer(buffers), error);
    }
    template <class Buffers>
    std::size_t write_some(const Buffers& buffers, boost::system::error_code& error) {
        stage(buffers);
        return write_now(error);
    }
    // Only for Beast's check that this is a synchronous stream: nothing calls the throwing forms.
    template <class Buffers>
    std::size_t read_some(const Buffers& buffers);
    template <class Buffers>
    std::size_t write_some(const Buffers& buffers);

    // How long the synchronous calls may wait for the socket.
    void limit_waits_to(Clock::time_point deadline) { wait_limit_ = deadline; }

    // Waits for the socket to serve what is pending, at most until `deadline`, and completes what
    // it served; false when the deadline came first or nothing was pending.
    bool wait(Clock::time_point deadline);

    // Ends the connection; what is pending is dropped without being called.
    void cut();
    // Ends the connection; what is pending then fails with the socket.
    void shut_down() { bytes_.shut_down(); }

    // The words of the connection's last failure, for an error of `transport_failure`.
    const std::string& failure() const { return failure_; }

private:
    // What an attempt to read or write came to; nothing when it has to wait.
    struct Outcome {
        boost::system::error_code error;
        std::size_t bytes = 0;
    };
    struct PendingRead {
        boost::asio::mutable_buffer into;
        Done done;
    };

    template <class Buffers>
    static boost::asio::mutable_buffer first_buffer(const Buffers& buffers) {
        for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers);
             ++it) {
            if (boost::asio::mutable_buffer(*it).size() > 0) return *it;
        }
        return {};
    }
    // Copies what fits of `buffers` into the staging area, so that a frame's header and its payload
    // go out in one write; a write that has to wait is retried with the same bytes.
    template <class Buffers>
    void stage(const Buffers& buffers) {
        staged_ = boost::asio::buffer_copy(boost::asio::buffer(staging_), buffers);
    }

    void start_read(boost::asio::mutable_buffer into, Done done);
    void start_write(Done done);
    std::size_t read_now(boost::asio::mutable_buffer into, boost::system::error_code& error);
    std::size_t write_now(boost::system::error_code& error);

    std::optional<Outcome> try_read(boost::asio::mutable_buffer into);
    std::optional<Outcome> try_write();
    Outcome failed(const Error& error);
    // Calls `done` from here when the executor allows it, else queues it.
    void complete(Done done, Outcome outcome);
    // Queues `done` on the executor.
    void post(Done done, Outcome outcome);
    // Whether the socket is ready for `events` (poll(2) flags) before `deadline`.
    bool ready(short events, Clock::time_point deadline);

    executor_type executor_;
    net::ByteStream bytes_;
    // One read of the socket brings in several frames when the agent sends fast; Beast then takes a
    // frame's header and its payload from here at the cost of a copy instead of a system call.
    std::vector<unsigned char> ahead_;
    std::size_t ahead_begin_ = 0;
    std::size_t ahead_end_ = 0;
    std::vector<unsigned char> staging_;
    std::size_t staged_ = 0;
    std::optional<PendingRead> pending_read_;
    Done pending_write_;
    Clock::time_point wait_limit_ = Clock::time_point::max();
    std::string failure_;
    bool cut_off_ = false;
    int nested_ = 0;
};

// Errors whose words are the connection's own (`GatewayStream::failure`).
const boost::system::error_category& transport_category();

// Closing the connection, as Beast asks for it after the close handshake or to drop it.
void teardown(boost::beast::role_type role, GatewayStream& stream, boost::system::error_code& error);
void beast_close_socket(GatewayStream& stream);

template <class Handler>
void async_teardown(boost::beast::role_type role, GatewayStream& stream, Handler&& handler) {
    boost::system::error_code error;
    teardown(role, stream, error);
    boost::asio::post(stream.get_executor(),
                      [handler = std::forward<Handler>(handler), error]() mutable { handler(error); });
}

}  // namespace ombrivale::terminal
