#include "net/http.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <semaphore>
#include <set>
#include <stop_token>
#include <thread>
#include <vector>

#include "support/loopback_peer.h"
#include "support/peer_process.h"
#include "support/proxied_service.h"
#include "support/shell_stand_ins.h"
#include "support/temp_env.h"
#include "support/wait.h"

namespace ombrivale::net {
namespace {

using namespace std::chrono_literals;
using testing::ConnectProxy;
using testing::ProxiedTlsService;
using testing::ScopedEnv;
using testing::StandInService;

constexpr std::size_t mebibyte = 1024 * 1024;

Request get_request(std::string url) {
    Request request;
    request.method = "GET";
    request.url = std::move(url);
    return request;
}

class HttpTest : public ::testing::Test {
protected:
    Result<Response> get(const Agent& agent, const std::string& path, std::size_t body_limit = mebibyte) const {
        return agent.send(get_request(service_.base_url() + path), body_limit);
    }

    StandInService service_;
};

// A download agent with its real connect limit but head and body limits short enough for a test.
Agent shortened_download_agent(std::chrono::milliseconds head, std::chrono::milliseconds body) {
    AgentLimits limits = default_download_limits;
    limits.head = head;
    limits.body = body;
    return Agent(limits);
}

TEST_F(HttpTest, EveryStatusIsAResponseAndRedirectsAreNotFollowed) {
    struct Case {
        const char* name;
        std::uint16_t status;
        const char* body;
    };
    const Case cases[] = {
        {"ok", 200, "fine"},           {"no content", 204, ""},  {"redirect", 302, "moved"},
        {"unauthorized", 401, "who?"}, {"forbidden", 403, "no"}, {"not found", 404, "gone"},
        {"unavailable", 503, "later"},
    };
    const std::pair<const char*, Agent> agents[] = {{"ordinary", agent_with_timeout(5s)},
                                                    {"download", Agent(default_download_limits)}};
    for (const auto& [agent_name, agent] : agents) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(agent_name) + " agent, " + c.name);
            service_.script({{"path", "/answer"},
                             {"status", c.status},
                             {"headers", {{"Location", "/elsewhere"}, {"X-Case", c.name}}},
                             {"body", c.body}});
            auto response = get(agent, "/answer");
            ASSERT_TRUE(response) << response.error().what();
            EXPECT_EQ(response->status, c.status);
            ASSERT_TRUE(response->body) << response->body.error().what();
            EXPECT_EQ(*response->body, c.body);
            EXPECT_EQ(response->header("location"), "/elsewhere");
            EXPECT_EQ(response->header("x-CASE"), c.name);
        }
    }
    for (const auto& request : service_.requests()) EXPECT_EQ(request.path, "/answer");
}

TEST_F(HttpTest, SendsTheMethodBodyAndOnlyTheHeadersGiven) {
    struct Case {
        const char* name;
        const char* method;
        std::vector<Header> headers;
        std::optional<std::string_view> body;
        std::set<std::string> expected_headers;  // what libcurl adds on its own, plus the caller's
        const char* expected_content_type;
    };
    const std::set<std::string> always{"host", "accept", "accept-encoding"};
    const auto with = [&](std::initializer_list<std::string> extra) {
        std::set<std::string> names = always;
        names.insert(extra);
        return names;
    };
    const Case cases[] = {
        {"get with a bearer", "GET", {{"Authorization", "Bearer t"}}, std::nullopt, with({"authorization"}), ""},
        {"put with json",
         "PUT",
         {{"Content-Type", "application/json; charset=utf-8"}},
         "{\n  \"a\": 1\n}",
         with({"content-type", "content-length"}),
         "application/json; charset=utf-8"},
        // Not announced as a web form just because it has a body.
        {"post without a content type", "POST", {}, "", with({"content-length"}), ""},
        {"delete without a body", "DELETE", {}, std::nullopt, always, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_.reset();
        service_.script({{"method", c.method}, {"path", "/echo"}, {"status", 204}});
        Request request{c.method, service_.base_url() + "/echo", c.headers, std::nullopt};
        if (c.body) request.body = SecretString(*c.body);
        auto response = agent_with_timeout(5s).send(request, mebibyte);
        ASSERT_TRUE(response) << response.error().what();
        EXPECT_EQ(response->status, 204);

        const auto recorded = service_.requests();
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].method, c.method);
        EXPECT_EQ(recorded[0].body, c.body.value_or(""));
        std::set<std::string> names;
        for (const auto& [name, value] : recorded[0].headers) names.insert(name);
        EXPECT_EQ(names, c.expected_headers);
        EXPECT_EQ(recorded[0].headers.at("accept-encoding"), "gzip");
        if (*c.expected_content_type) {
            EXPECT_EQ(recorded[0].headers.at("content-type"), c.expected_content_type);
        }
    }
}

TEST_F(HttpTest, GzipBodiesAreInflated) {
    service_.script({{"path", "/packed"}, {"json", {{"name", "Área"}}}, {"gzip", true}});
    auto response = get(agent_with_timeout(5s), "/packed");
    ASSERT_TRUE(response) << response.error().what();
    EXPECT_EQ(response->header("content-encoding"), "gzip");
    ASSERT_TRUE(response->body) << response->body.error().what();
    EXPECT_EQ(*response->body, R"({"name":"Área"})");
}

TEST_F(HttpTest, BodyLimitCountsInflatedBytes) {
    struct Case {
        const char* name;
        std::size_t size;
        bool gzip;
        std::size_t limit;
        bool fits;
    };
    const Case cases[] = {
        {"exactly the limit", 1000, false, 1000, true},
        {"one byte over", 1001, false, 1000, false},
        // A few kilobytes on the wire that inflate to 8 MiB: the limit must stop it, not the wire size.
        {"gzip bomb", 8 * mebibyte, true, 64 * 1024, false},
        {"empty body under a one-byte limit", 0, false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_.script({{"path", "/big"}, {"body", std::string(c.size, '0')}, {"gzip", c.gzip}});
        auto response = get(agent_with_timeout(10s), "/big", c.limit);
        ASSERT_TRUE(response) << response.error().what();
        EXPECT_EQ(response->status, 200);
        if (c.fits) {
            ASSERT_TRUE(response->body) << response->body.error().what();
            EXPECT_EQ(response->body->size(), c.size);
        } else {
            ASSERT_FALSE(response->body);
            EXPECT_EQ(response->body.error().what(),
                      "o corpo da resposta passa de " + std::to_string(c.limit) + " bytes");
        }
    }
}

TEST_F(HttpTest, ZeroBodyLimitReturnsAtTheHeadWithoutReadingTheBody) {
    service_.script({{"path", "/slow-body"}, {"body", "never read"}, {"bodyDelayMs", 5000}});
    // A body read anyway would arrive after its delay and not be empty.
    auto response = get(agent_with_timeout(10s), "/slow-body", 0);
    ASSERT_TRUE(response) << response.error().what();
    EXPECT_EQ(response->status, 200);
    ASSERT_TRUE(response->body) << response->body.error().what();
    EXPECT_EQ(*response->body, "");
}

// Each case's limit is 300 ms against a peer delay of 3 s, so a limit that does not fire shows as an
// answer that arrived rather than as a hang.
TEST_F(HttpTest, TimeLimits) {
    struct Case {
        const char* name;
        Agent agent;
        int head_delay_ms;
        int body_delay_ms;
        enum { Failure, BodyFailure, Success } outcome;
    };
    const Case cases[] = {
        {"overall limit on a slow head", agent_with_timeout(300ms), 3000, 0, Case::Failure},
        {"overall limit on a slow body", agent_with_timeout(300ms), 0, 3000, Case::BodyFailure},
        {"download head limit", shortened_download_agent(300ms, 10s), 3000, 0, Case::Failure},
        {"download body limit", shortened_download_agent(10s, 300ms), 0, 3000, Case::BodyFailure},
        // The head limit stops counting once the head is in.
        {"download body slower than the head limit", shortened_download_agent(300ms, 10s), 0, 800, Case::Success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_.script(
            {{"path", "/slow"}, {"body", "done"}, {"headDelayMs", c.head_delay_ms}, {"bodyDelayMs", c.body_delay_ms}});
        auto response = get(c.agent, "/slow");
        if (c.outcome == Case::Failure) {
            EXPECT_FALSE(response);
            continue;
        }
        ASSERT_TRUE(response) << response.error().what();
        EXPECT_EQ(response->status, 200);
        if (c.outcome == Case::BodyFailure) {
            EXPECT_FALSE(response->body);
        } else {
            ASSERT_TRUE(response->body) << response->body.error().what();
            EXPECT_EQ(*response->body, "done");
        }
    }
}

// Ctrl-Z, or SIGSTOP, while the server answers: what it sent meanwhile waits in the socket, the
// process stays stopped for longer than the request's limit, and the request reads the answer to
// its end once the process goes on, where it used to give up on the server as if it had been
// silent all that time.
TEST(HttpAgent, TheTimeTheProcessWasStoppedDoesNotCountAgainstTheLimit) {
    constexpr auto limit = 3s;
    testing::LoopbackPeer port;
    const pid_t child = ::fork();
    if (child == 0) {
        const auto response = agent_with_timeout(limit).send(get_request(port.url()), mebibyte);
        if (!response) std::fprintf(stderr, "%s\n", response.error().what().c_str());
        std::_Exit(response && response->status == 200 && response->body && *response->body == "ok" ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    const bool request_in = port.accept_within(testing::give_up_after) && port.request_head_in();
    ::kill(child, SIGSTOP);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    const auto stopped_at = std::chrono::steady_clock::now();
    EXPECT_TRUE(request_in);
    port.answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\no");
    // The stop outlasting the limit is the case under test, not a wait for something to happen.
    std::this_thread::sleep_until(stopped_at + limit + 500ms);
    ::kill(child, SIGCONT);
    // The rest of the answer once the request read what came while it was stopped, so it is not
    // read in the same go.
    EXPECT_TRUE(testing::wait_until([&] { return port.all_read(); }));
    port.answer("k");
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A stop request ends a transfer that waits on a silent server long before its time limit, and one
// not begun yet at once; either way the caller can tell it from a failure.
TEST_F(HttpTest, AStopRequestCancelsTheTransfer) {
    struct Case {
        const char* name;
        bool stop_before_sending;
        int head_delay_ms;
        int body_delay_ms;
    };
    const Case cases[] = {
        {"before the request goes out", true, 0, 0},
        {"while the head is awaited", false, 60'000, 0},
        {"while the body streams in", false, 0, 60'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_.reset();
        service_.script(
            {{"path", "/slow"}, {"body", "done"}, {"headDelayMs", c.head_delay_ms}, {"bodyDelayMs", c.body_delay_ms}});
        std::stop_source stop;
        if (c.stop_before_sending) stop.request_stop();
        auto sent =
            std::async(std::launch::async, [&] { return get(agent_with_timeout(120s, stop.get_token()), "/slow"); });
        if (!c.stop_before_sending) {
            ASSERT_TRUE(testing::wait_until([&] { return !service_.requests().empty(); }));
            stop.request_stop();
        }
        const auto response = sent.get();
        ASSERT_FALSE(response);
        EXPECT_TRUE(response.error().is<Cancelled>()) << response.error().what();
    }
}

TEST_F(HttpTest, DownloadLimitsHaveNoOverallOne) {
    const AgentLimits& limits = default_download_limits;
    EXPECT_EQ(limits.overall, std::nullopt);
    EXPECT_EQ(limits.connect, 10s);
    EXPECT_EQ(limits.head, 15s);
    EXPECT_EQ(limits.body, 300s);
}

// Kept connections stay with the thread that opened them: libcurl does not support one connection
// cache used by several threads at once. Two workers taking turns each reuse a connection of their
// own, and neither ever gets the other's, though it lies idle at its turn.
TEST_F(HttpTest, KeptConnectionsStayWithTheThreadThatOpenedThem) {
    const std::shared_ptr<Connections> connections = Connections::make();
    ASSERT_TRUE(connections);
    constexpr int turns = 3;
    std::binary_semaphore first_turn(1);
    std::binary_semaphore second_turn(0);
    std::vector<std::string> failures;  // touched only by the worker whose turn it is
    const auto worker = [&](const std::string& name, std::binary_semaphore& mine, std::binary_semaphore& next) {
        const Agent agent = agent_with_timeout(10s, {}, connections);
        for (int i = 0; i < turns; ++i) {
            mine.acquire();
            if (auto answer = get(agent, "/api/v1/me/context?worker=" + name); !answer)
                failures.push_back(answer.error().what());
            next.release();
        }
    };
    {
        std::jthread first(worker, "first", std::ref(first_turn), std::ref(second_turn));
        std::jthread second(worker, "second", std::ref(second_turn), std::ref(first_turn));
    }
    EXPECT_EQ(failures, std::vector<std::string>{});
    std::map<std::string, std::set<int>> by_worker;
    for (const auto& request : service_.requests()) by_worker[request.query].insert(request.connection);
    ASSERT_EQ(by_worker["worker=first"].size(), 1u);
    ASSERT_EQ(by_worker["worker=second"].size(), 1u);
    EXPECT_NE(*by_worker["worker=first"].begin(), *by_worker["worker=second"].begin());
}

TEST_F(HttpTest, ConnectionBrokenAfterTheStatusIsABodyError) {
    service_.script(
        {{"path", "/cut"}, {"headers", {{"Content-Length", "100"}, {"Connection", "close"}}}, {"body", "abc"}});
    auto response = get(agent_with_timeout(5s), "/cut");
    ASSERT_TRUE(response) << response.error().what();
    EXPECT_EQ(response->status, 200);
    EXPECT_FALSE(response->body);
}

// Behind a company proxy every https request goes through a CONNECT tunnel, whose own answer is
// never the server's.
class HttpProxyTest : public ::testing::Test {
protected:
    ProxiedTlsService proxied_;
};

TEST_F(HttpProxyTest, TheServersAnswerComesThroughTheTunnel) {
    struct Case {
        const char* name;
        const char* method;
        std::uint16_t status;
        const char* body;
        std::size_t body_limit;
    };
    const Case cases[] = {
        {"refusal with a body", "GET", 401, "who?", mebibyte},
        {"success with a body", "GET", 200, "fine", mebibyte},
        // Writes whose answer body is not read (a logout, a favourite) must still reach the server.
        {"write not read, refused", "POST", 503, "later", 0},
        {"write not read, done", "DELETE", 204, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        proxied_.service().reset();
        proxied_.service().script({{"method", c.method},
                                   {"path", "/answer"},
                                   {"status", c.status},
                                   {"headers", {{"X-Case", c.name}}},
                                   {"body", c.body}});
        const Request request{c.method, proxied_.base_url() + "/answer", {}, std::nullopt};
        auto response = agent_with_timeout(10s).send(request, c.body_limit);
        ASSERT_TRUE(response) << response.error().what();
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(response->header("x-case"), std::string_view(c.name));
        EXPECT_EQ(response->header("proxy-agent"), std::nullopt);
        ASSERT_TRUE(response->body) << response->body.error().what();
        EXPECT_EQ(*response->body, c.body_limit == 0 ? "" : c.body);
        EXPECT_EQ(proxied_.service().requests().size(), 1u);
    }
    EXPECT_EQ(proxied_.proxy().tunnels(), std::vector<std::string>(std::size(cases), proxied_.authority()));
}

TEST_F(HttpProxyTest, AProxyThatRefusesTheTunnelIsATransportFailure) {
    const ConnectProxy refusing(403);
    const ScopedEnv proxy_env("https_proxy", refusing.base_url());
    for (const std::size_t body_limit : {std::size_t{0}, mebibyte}) {
        SCOPED_TRACE(body_limit);
        auto response = agent_with_timeout(10s).send(get_request(proxied_.base_url() + "/answer"), body_limit);
        ASSERT_FALSE(response) << "status " << response->status;
        EXPECT_NE(response.error().what().find("403"), std::string::npos) << response.error().what();
    }
    EXPECT_EQ(refusing.tunnels().size(), 2u);
    EXPECT_TRUE(proxied_.service().requests().empty());
}

// A loopback port that was free a moment ago and has nobody listening.
std::uint16_t closed_port() { return testing::LoopbackPeer().port(); }

TEST(HttpAgent, ConnectionRefusedIsAnErrorWithLibcurlsMessage) {
    const std::uint16_t port = closed_port();
    auto response = agent_with_timeout(5s).send(get_request("http://127.0.0.1:" + std::to_string(port) + "/"), 1);
    ASSERT_FALSE(response);
    EXPECT_NE(response.error().what().find(std::to_string(port)), std::string::npos) << response.error().what();
}

TEST(HttpAgent, OnlyHttpAndHttpsAreSpoken) {
    auto response = agent_with_timeout(5s).send(get_request("file:///etc/hostname"), mebibyte);
    EXPECT_FALSE(response);
}

TEST(HttpStatusText, StandardPhraseOrUnknown) {
    struct Case {
        std::uint16_t status;
        const char* text;
    };
    const Case cases[] = {
        {200, "200 OK"},
        {204, "204 No Content"},
        {302, "302 Found"},
        {404, "404 Not Found"},
        {500, "500 Internal Server Error"},
        {503, "503 Service Unavailable"},
        {299, "299 <unknown status code>"},
        {599, "599 <unknown status code>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(status_text(c.status), c.text);
    }
}

}  // namespace
}  // namespace ombrivale::net
