#include "net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "net/curl_easy.h"
#include "text/ascii.h"

namespace ombrivale::net {

namespace {

using Clock = std::chrono::steady_clock;

struct MultiDeleter {
    void operator()(CURLM* multi) const { curl().multi_cleanup(multi); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl().slist_free_all(list); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// What the callbacks learn while the answer streams in.
struct Transfer {
    std::size_t body_limit = 0;
    std::uint16_t status = 0;
    std::vector<Header> headers;
    bool head_in = false;       // the final head is complete
    BodySink* sink = nullptr;   // takes the body instead of `body` when set
    bool secret_answer = true;  // `body` grows without leaving copies behind
    std::string body;
    std::size_t received = 0;
    bool body_too_long = false;
    bool sink_refused = false;
    bool stopped_after_head = false;  // the caller wanted no body at all
    bool cancelled = false;           // the agent's owner asked it to stop
};

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// "HTTP/1.1 200 OK" or "HTTP/2 200" -> 200.
std::uint16_t status_of(std::string_view status_line) {
    const auto space = status_line.find(' ');
    if (space == std::string_view::npos) return 0;
    const auto code = status_line.substr(space + 1);
    std::uint16_t status = 0;
    std::from_chars(code.data(), code.data() + code.size(), status);
    return status;
}

// The announced length, when the head gives one that fits the limit. Under gzip it is the
// compressed length: a lower bound that still saves most of the growing.
std::optional<std::size_t> announced_length(const std::vector<Header>& headers, std::size_t body_limit) {
    const auto found = std::ranges::find_if(headers, [](const Header& h) {
        return text::equal_ignoring_ascii_case(h.first, "Content-Length");
    });
    if (found == headers.end()) return std::nullopt;
    std::size_t length = 0;
    const std::string& value = found->second;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (error != std::errc() || end != value.data() + value.size() || length > body_limit) return std::nullopt;
    return length;
}

// Taking the body's whole block at once spares the copies of growing it, and for a secret answer
// the wiping of each block it outgrew.
void reserve_body(Transfer& transfer) {
    if (transfer.sink) return;
    if (const auto length = announced_length(transfer.headers, transfer.body_limit)) transfer.body.reserve(*length);
}

// libcurl hands over every line of every head it reads: interim 1xx heads, the final head and,
// after a chunked body, trailers. Only the final head is the response's.
std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    if (transfer.head_in) return length;
    const std::string_view line = trim(std::string_view(data, length));
    if (line.starts_with("HTTP/")) {
        transfer.status = status_of(line);
        transfer.headers.clear();
    } else if (line.empty()) {
        if (transfer.status < 200) return length;
        transfer.head_in = true;
        // Returning short makes libcurl drop the connection without waiting for any body.
        if (transfer.body_limit == 0) {
            transfer.stopped_after_head = true;
            return 0;
        }
        reserve_body(transfer);
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        transfer.headers.emplace_back(std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1))));
    }
    return length;
}

// The limit counts the bytes after gzip was undone, so a small compressed body cannot grow into an
// unbounded one in memory: the transfer stops at the first chunk past the limit.
std::size_t on_body_bytes(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    if (length > transfer.body_limit - transfer.received) {
        transfer.body_too_long = true;
        return 0;
    }
    transfer.received += length;
    if (!transfer.sink) {
        if (transfer.secret_answer)
            append_wiping(transfer.body, std::string_view(data, length));
        else
            transfer.body.append(data, length);
    } else if (!transfer.sink->write(std::span<const char>(data, length))) {
        transfer.sink_refused = true;
        return 0;
    }
    return length;
}

HeaderList header_list(const Request& request) {
    curl_slist* list = nullptr;
    const auto add = [&](const std::string& line) { list = curl().slist_append(list, line.c_str()); };
    bool has_content_type = false;
    for (const auto& [name, value] : request.headers) {
        has_content_type = has_content_type || text::equal_ignoring_ascii_case(name, "Content-Type");
        // "Name:" would tell libcurl to drop the header; "Name;" is how it sends an empty one.
        add(value.empty() ? name + ";" : name + ": " + value);
    }
    // A body sent as POST fields would otherwise be announced as a web form.
    if (request.body && !has_content_type) add("Content-Type:");
    return HeaderList(list);
}

void set_method_and_body(CURL* easy, const Request& request) {
    if (request.body) {
        curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        curl().easy_setopt(easy, CURLOPT_POSTFIELDS, request.body->data());
        if (request.method != "POST") curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method != "GET") {
        curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
}

// The connect limit stays libcurl's: connecting takes a moment at the start, where a stop of the
// process is unlikely to fall. The others are ours (`run`).
void set_limits(CURL* easy, const AgentLimits& limits) {
    if (limits.connect) curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect->count()));
}

}  // namespace

// What the requests of every thread share: libcurl's share object with the name cache and the TLS
// sessions, each under a lock of its own, which libcurl supports across threads. Its connection
// cache it does not support sharing between threads at once, so each thread keeps its connections
// in a multi handle of its own (a lane), which no other thread touches.
struct Connections::Share {
    struct Free {
        void operator()(CURLSH* share) const { curl().share_cleanup(share); }
    };
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    std::unique_ptr<CURLSH, Free> handle;
    // Declared after the share, so that the lanes close their connections before the share goes.
    std::mutex lanes_lock;
    std::unordered_map<std::thread::id, MultiHandle> lanes;

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<Share*>(self)->locks[data].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) { static_cast<Share*>(self)->locks[data].unlock(); }

    // The calling thread's lane, made at its first request; none when libcurl cannot make one.
    CURLM* lane() {
        const std::lock_guard held(lanes_lock);
        MultiHandle& lane = lanes[std::this_thread::get_id()];
        if (!lane) lane.reset(curl().multi_init());
        return lane.get();
    }
};

std::shared_ptr<Connections> Connections::make() {
    if (!ensure_curl_ready()) return nullptr;
    auto share = std::make_unique<Share>();
    share->handle.reset(curl().share_init());
    CURLSH* handle = share->handle.get();
    if (!handle || curl().share_setopt(handle, CURLSHOPT_LOCKFUNC, &Share::lock) != CURLSHE_OK ||
        curl().share_setopt(handle, CURLSHOPT_UNLOCKFUNC, &Share::unlock) != CURLSHE_OK ||
        curl().share_setopt(handle, CURLSHOPT_USERDATA, share.get()) != CURLSHE_OK)
        return nullptr;
    for (const curl_lock_data data : {CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION})
        if (curl().share_setopt(handle, CURLSHOPT_SHARE, data) != CURLSHE_OK) return nullptr;
    return std::shared_ptr<Connections>(new Connections(std::move(share)));
}

Connections::Connections(std::unique_ptr<Share> share) : share_(std::move(share)) {}

Connections::~Connections() = default;

namespace {

// Sets every option of one request. The handle keeps pointers into `request`, `headers`, `transfer`
// and `error_text`, which must outlive the transfer.
void prepare(CURL* easy, const Request& request, const AgentLimits& limits, curl_slist* headers, Transfer& transfer,
             char* error_text) {
    curl().easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Behind a proxy (https_proxy and the like) the answer to CONNECT would reach the header
    // callback first, and "200 Connection established" would pass for the server's answer.
    curl().easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Requests run on worker threads; libcurl must not use signals for its timeouts there.
    curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text);
    curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header_line);
    curl().easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body_bytes);
    curl().easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    set_tls(easy);
    set_limits(easy, limits);
    set_method_and_body(easy, request);
}

using Spent = std::chrono::milliseconds;

// How long the transfer has had to run. A turn of the loop that took far longer than the wait it
// asked for was spent with the process stopped (Ctrl-Z, SIGSTOP, a machine asleep), and counts only
// as that wait: an answer that came meanwhile sits in the socket, and the transfer goes on to read
// it, where a clock of the wall would end it unread and blame the server's silence.
class RunningTime {
public:
    void turn_ended(Spent asked) {
        // Room for the work a turn does besides waiting (a TLS handshake, a body handed on).
        constexpr Spent beyond_the_wait{250};
        const auto now = Clock::now();
        spent_ += std::min<Clock::duration>(now - turn_began_, asked + beyond_the_wait);
        turn_began_ = now;
    }
    Clock::duration spent() const { return spent_; }

private:
    Clock::time_point turn_began_ = Clock::now();
    Clock::duration spent_{0};
};

// The limits are ours, counted in running time: libcurl's clock counts the time the process was
// stopped. The head and body limits move from one to the other once the head is in.
enum class Limit { overall, head, body };

struct Deadline {
    Clock::duration at;
    Limit limit;
};

std::optional<Deadline> next_deadline(const AgentLimits& limits, std::optional<Clock::duration> head_in_at) {
    std::optional<Deadline> next;
    const auto consider = [&](Clock::duration at, Limit limit) {
        if (!next || at < next->at) next = Deadline{at, limit};
    };
    if (limits.overall) consider(*limits.overall, Limit::overall);
    if (!head_in_at && limits.head) consider(*limits.head, Limit::head);
    if (head_in_at && limits.body) consider(*head_in_at + *limits.body, Limit::body);
    return next;
}

std::string deadline_failure(const AgentLimits& limits, Limit limit) {
    switch (limit) {
        case Limit::overall:
            return "tempo esgotado: o pedido não terminou em " + std::to_string(limits.overall->count()) + " ms";
        case Limit::head:
            return "tempo esgotado: a resposta não começou em " + std::to_string(limits.head->count()) + " ms";
        case Limit::body:
            return "tempo esgotado: o corpo da resposta não chegou em " + std::to_string(limits.body->count()) + " ms";
    }
    return {};
}

// Runs the transfer to its end; the result is the reason it ended early, if any.
std::optional<std::string> run(CURLM* multi, const AgentLimits& limits, const std::stop_token& stop, Transfer& transfer,
                               const char* error_text) {
    // Short waits keep the deadlines accurate without relying on libcurl's once-a-second progress
    // calls.
    constexpr Spent longest_wait{100};
    RunningTime running_time;
    std::optional<Clock::duration> head_in_at;
    for (;;) {
        if (stop.stop_requested()) {
            transfer.cancelled = true;
            return "a transferência foi cancelada";
        }
        int running = 0;
        if (const CURLMcode code = curl().multi_perform(multi, &running); code != CURLM_OK)
            return std::string(curl().multi_strerror(code));
        if (running == 0) break;
        if (transfer.head_in && !head_in_at) head_in_at = running_time.spent();
        Spent wait = longest_wait;
        if (const auto deadline = next_deadline(limits, head_in_at)) {
            if (running_time.spent() >= deadline->at) return deadline_failure(limits, deadline->limit);
            wait = std::min(wait, std::chrono::ceil<Spent>(deadline->at - running_time.spent()));
        }
        if (const CURLMcode code = curl().multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
            code != CURLM_OK)
            return std::string(curl().multi_strerror(code));
        running_time.turn_ended(wait);
    }
    int queued = 0;
    const CURLMsg* message = curl().multi_info_read(multi, &queued);
    if (message && message->msg == CURLMSG_DONE && message->data.result != CURLE_OK)
        return curl_failure(message->data.result, error_text);
    return std::nullopt;
}

Result<std::string> body_of(Transfer& transfer, const std::optional<std::string>& failure) {
    if (transfer.body_too_long)
        return fail("o corpo da resposta passa de " + std::to_string(transfer.body_limit) + " bytes");
    if (transfer.sink_refused) return fail("o corpo da resposta não pôde ser guardado");
    if (failure && !transfer.stopped_after_head) return fail(*failure);
    return std::move(transfer.body);
}

// Keeps the easy handle attached to the multi handle for as long as the transfer runs.
class Attachment {
public:
    Attachment(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) { curl().multi_add_handle(multi_, easy_); }
    ~Attachment() { curl().multi_remove_handle(multi_, easy_); }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

private:
    CURLM* multi_;
    CURL* easy_;
};

const char* reason_phrase(std::uint16_t status) {
    switch (status) {
        case 100: return "Continue";
        case 101: return "Switching Protocols";
        case 102: return "Processing";
        case 103: return "Early Hints";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 203: return "Non-Authoritative Information";
        case 204: return "No Content";
        case 205: return "Reset Content";
        case 206: return "Partial Content";
        case 207: return "Multi-Status";
        case 208: return "Already Reported";
        case 226: return "IM Used";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 305: return "Use Proxy";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 418: return "I'm a teapot";
        case 421: return "Misdirected Request";
        case 422: return "Unprocessable Entity";
        case 423: return "Locked";
        case 424: return "Failed Dependency";
        case 426: return "Upgrade Required";
        case 428: return "Precondition Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 451: return "Unavailable For Legal Reasons";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        case 506: return "Variant Also Negotiates";
        case 507: return "Insufficient Storage";
        case 508: return "Loop Detected";
        case 510: return "Not Extended";
        case 511: return "Network Authentication Required";
        default: return nullptr;
    }
}

}  // namespace

std::optional<std::string_view> Response::header(std::string_view name) const {
    const auto found =
        std::ranges::find_if(headers, [&](const Header& h) { return text::equal_ignoring_ascii_case(h.first, name); });
    if (found == headers.end()) return std::nullopt;
    return found->second;
}

Result<Response> Agent::send(const Request& request, std::size_t body_limit) const {
    return send_to(request, body_limit, nullptr);
}

Result<Response> Agent::send(const Request& request, std::size_t body_limit, BodySink& sink) const {
    return send_to(request, body_limit, &sink);
}

Result<Response> Agent::send_to(const Request& request, std::size_t body_limit, BodySink* sink) const {
    const EasyHandle easy = OMB_TRY(new_easy_handle());
    // Without kept connections the request has a multi handle of its own, closed with it.
    MultiHandle own_multi;
    CURLM* multi = nullptr;
    if (connections_) {
        multi = connections_->share_->lane();
        curl().easy_setopt(easy.get(), CURLOPT_SHARE, connections_->share_->handle.get());
    } else {
        own_multi.reset(curl().multi_init());
        multi = own_multi.get();
    }
    if (!multi) return fail("libcurl não pôde criar a requisição");

    Transfer transfer;
    transfer.body_limit = body_limit;
    transfer.sink = sink;
    transfer.secret_answer = request.secret_answer;
    char error_text[CURL_ERROR_SIZE] = {};
    const HeaderList headers = header_list(request);
    prepare(easy.get(), request, limits_, headers.get(), transfer, error_text);

    std::optional<std::string> failure;
    {
        const Attachment attachment(multi, easy.get());
        // A stop request wakes the loop out of its wait instead of leaving it to the next poll.
        const std::stop_callback wake(stop_, [multi] { curl().multi_wakeup(multi); });
        failure = run(multi, limits_, stop_, transfer, error_text);
    }
    if (transfer.cancelled) return fail(Cancelled());
    // Before the head is in there is no response to speak of: the failure is the request's.
    if (!transfer.head_in) return fail(failure.value_or("a conexão terminou sem resposta"));

    Response response;
    response.status = transfer.status;
    response.headers = std::move(transfer.headers);
    response.body = body_of(transfer, failure);
    return response;
}

Agent agent_with_timeout(std::chrono::milliseconds overall, std::stop_token stop,
                         std::shared_ptr<Connections> connections) {
    AgentLimits limits;
    limits.overall = overall;
    return Agent(limits, std::move(stop), std::move(connections));
}

std::string status_text(std::uint16_t status) {
    const char* phrase = reason_phrase(status);
    return std::to_string(status) + " " + (phrase ? phrase : "<unknown status code>");
}

}  // namespace ombrivale::net
