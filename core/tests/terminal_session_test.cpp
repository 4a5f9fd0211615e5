/*
 * Runs TerminalSession end to end against a gateway process started from gateway.js, whose control
 * endpoints hand out tokens for named scenarios and record each connection they see. Each test
 * fetches a token for a scenario with a fresh key pair, connects and usually sends OPEN through
 * the helpers below. It then polls with converse until an exit, a close, a failure or a condition,
 * and compares the transcript with what the gateway recorded. The plain ws tests share one gateway
 * for the whole suite; the TLS tests start a gateway per certificate, point SSL_CERT_FILE at a
 * test CA, and route channels through a CONNECT proxy to check which proxy is taken.
 */
#include "terminal/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/http.h"
#include "support/byte_text.h"
#include "support/loopback_peer.h"
#include "support/peer_process.h"
#include "support/temp_env.h"
#include "support/test_certificates.h"

namespace ombrivale::terminal {
namespace {

using nlohmann::json;
using ombrivale::testing::bytes_of;
using ombrivale::testing::ConnectProxy;
using ombrivale::testing::PeerProcess;
using ombrivale::testing::ScopedEnv;
using ombrivale::testing::TestCertificates;
using namespace std::chrono_literals;

constexpr const char* origin = "https://app.ombrivale.test";

std::string percent_encoded(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Keeps letters, digits, '-', '_' and '.', and writes every other byte as % plus two uppercase
    // hex digits, so ':' becomes %3A and a space %20; scenario names holding JSON and commands
    // with spaces survive a query string this way.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high nibble comes first: for byte 0x7B, c >> 4 is 7 and c & 15 is 11, giving
            // %7B.
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// Everything a conversation produced until it ended, or until nothing came for 10 s.
struct Transcript {
    std::string out;
    std::string err;
    // confirmations counts ExecConfirmed events, exit holds the last Exit, closed and failure tell
    // how polling stopped, and idle_polls counts idle polls over the whole conversation, not only
    // those in a row.
    int confirmations = 0;
    std::optional<Event::Exit> exit;
    bool closed = false;
    std::optional<std::string> failure;
    int idle_polls = 0;
};

void record(Transcript& transcript, Event event) {
    // Stdout and Stderr bytes are appended in arrival order, so several events of one stream read
    // as one string; any alternative not named here leaves the transcript unchanged.
    std::visit(
        [&](auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Event::Stdout>)
                transcript.out.append(value.bytes.begin(), value.bytes.end());
            if constexpr (std::is_same_v<T, Event::Stderr>)
                transcript.err.append(value.bytes.begin(), value.bytes.end());
            if constexpr (std::is_same_v<T, Event::ExecConfirmed>) ++transcript.confirmations;
            if constexpr (std::is_same_v<T, Event::Exit>) transcript.exit = value;
        },
        event.value);
}

// Polls until an exit, a close, a failure, or `until` returns true for what came so far.
Transcript converse(TerminalSession& session, const std::function<bool(const Transcript&)>& until = nullptr) {
    Transcript transcript;
    // The limit counts every idle poll of one call, so even a conversation that keeps producing
    // can end after 50 of them in total; it keeps a test from hanging when the gateway goes quiet.
    constexpr int most_idle_polls = 50;
    while (transcript.idle_polls < most_idle_polls) {
        auto polled = session.poll();
        if (!polled) {
            // A poll error ends the conversation with its text kept, so tests can compare the
            // start of the message.
            transcript.failure = polled.error().what();
            break;
        }
        if (std::holds_alternative<Polled::Idle>(polled->value)) {
            ++transcript.idle_polls;
            continue;
        }
        if (std::holds_alternative<Polled::Closed>(polled->value)) {
            transcript.closed = true;
            break;
        }
        record(transcript, std::get<Event>(std::move(polled->value)));
        // An exit ends the call even if more could follow, and until is checked after each event,
        // so a later converse picks up with the very next poll.
        if (transcript.exit || (until && until(transcript))) break;
    }
    return transcript;
}

// A stand-in gateway and the tokens it hands out.
class Gateway {
public:
    // Starts the gateway process with the given arguments; the TLS tests pass a certificate and
    // key here.
    explicit Gateway(std::vector<std::string> args = {}) : peer_("gateway.js", std::move(args)) {}

    json token(std::string_view scenario, const std::optional<std::string>& command, const KeyPair& keys) const {
        // The client's public key goes in as base64 under bpk, and command is added only when
        // given; the reply carries proxyAddress, token, grant and agentPublicKey, all read by
        // connect_with.
        std::string path = "/__control/token?scenario=" + percent_encoded(scenario) +
                           "&bpk=" + percent_encoded(encode_base64(keys.public_key()));
        if (command) path += "&command=" + percent_encoded(*command);
        return json::parse(peer_.call("GET", path));
    }

    // What the gateway recorded of each connection, in order.
    json sessions() const { return json::parse(peer_.call("GET", "/__control/sessions")); }
    // sessions() lists connections in order, so back() is the one the calling test just used.
    json last_session() const { return sessions().back(); }

    std::uint16_t port() const { return peer_.port(); }

private:
    PeerProcess peer_;
};

Result<TerminalSession> connect_with(KeyPair keys, const json& token,
                                     std::chrono::milliseconds step_limit = connect_step_limit,
                                     std::optional<std::string> url = std::nullopt) {
    // An explicit url replaces the token's proxyAddress, which lets a test aim a valid token at
    // another port, scheme or host name.
    const std::string gateway_url = url.value_or(token["proxyAddress"].get<std::string>());
    const auto text = [&](const char* key) { return token[key].get<std::string>(); };
    // The key pair is moved in, so the session holds the very keys the token was issued for.
    return TerminalSession::connect(std::move(keys),
                                    {.gateway_url = gateway_url,
                                     .origin = origin,
                                     .token = text("token"),
                                     .grant = text("grant"),
                                     .agent_public_key = text("agentPublicKey")},
                                    step_limit);
}

Result<TerminalSession> connect_to(const Gateway& gateway, std::string_view scenario,
                                   const std::optional<std::string>& command = std::nullopt,
                                   std::chrono::milliseconds step_limit = connect_step_limit,
                                   std::optional<std::string> url = std::nullopt) {
    // A fresh key pair per connection, so each token matches the key that its session presents.
    KeyPair keys = generate_keypair().value();
    const json token = gateway.token(scenario, command, keys);
    return connect_with(std::move(keys), token, step_limit, std::move(url));
}

// Connects and sends OPEN for a terminal of 80 by 24, or for `command` without one.
TerminalSession opened(const Gateway& gateway, std::string_view scenario,
                       const std::optional<std::string>& command = std::nullopt) {
    auto session = connect_to(gateway, scenario, command);
    // Throws rather than using ASSERT macros, which only work in functions returning void; the
    // throw fails the calling test with the step and the error text.
    if (!session) throw std::runtime_error("connect: " + session.error().what());
    // An 80 by 24 target without tty; with a command it asks for an execution, without one for an
    // interactive shell.
    const TerminalTarget target{"xterm-256color", "sealed:e30=", command, 80, 24, false};
    if (auto sent = session->open(target); !sent) throw std::runtime_error("open: " + sent.error().what());
    return std::move(*session);
}

std::vector<std::string> frame_kinds(const json& recorded) {
    std::vector<std::string> kinds;
    for (const json& frame : recorded["frames"])
        kinds.push_back(frame["kind"].is_string() ? frame["kind"].get<std::string>() : frame["kind"].dump());
    return kinds;
}

class TerminalSessionTest : public ::testing::Test {
protected:
    // One gateway process serves every test of the suite, which is why tests read last_session()
    // right after their own session and keep to one connection at a time.
    static void SetUpTestSuite() { gateway_ = new Gateway(); }
    static void TearDownTestSuite() {
        delete gateway_;
        gateway_ = nullptr;
    }
    static const Gateway& gateway() { return *gateway_; }

    static Gateway* gateway_;
};

Gateway* TerminalSessionTest::gateway_ = nullptr;

TEST_F(TerminalSessionTest, InteractiveShellEchoesResizesAndExits) {
    TerminalSession session = opened(gateway(), "echo-shell");
    // Waiting for the first prompt makes the resize and the input arrive after the shell is
    // running.
    EXPECT_EQ(converse(session, [](const Transcript& t) { return t.out == "$ "; }).out, "$ ");
    ASSERT_TRUE(session.resize(132, 43));
    ASSERT_TRUE(session.write_data(bytes_of("echo oi\r")));
    ASSERT_TRUE(session.write_data(bytes_of("exit 3\r")));
    const Transcript transcript = converse(session);
    ASSERT_FALSE(transcript.failure) << *transcript.failure;
    EXPECT_EQ(transcript.out, "echo oi\r\n$ exit 3\r\n");
    EXPECT_EQ(transcript.exit, (Event::Exit{3, "EXITED"}));
    std::move(session).close();

    const json recorded = gateway().last_session();
    EXPECT_EQ(recorded["errors"], json::array());
    EXPECT_EQ(recorded["origin"], origin);
    EXPECT_EQ(recorded["protocols"], nullptr);
    EXPECT_EQ(recorded["frames"][0]["json"],
              R"({"cols":80,"rows":24,"term":"xterm-256color","sealedCredential":"sealed:e30="})");
    EXPECT_EQ(recorded["resizes"], json::parse(R"([{"cols":132,"rows":43}])"));
    EXPECT_EQ(frame_kinds(recorded), (std::vector<std::string>{"OPEN", "RESIZE", "DATA", "DATA"}));
    // Client frames are numbered from 0 and go up by one per frame sent, OPEN included.
    for (std::size_t i = 0; i < recorded["frames"].size(); ++i) EXPECT_EQ(recorded["frames"][i]["counter"], i);
    // Our close carries no code, which the gateway sees as 1005.
    EXPECT_EQ(recorded["end"]["by"], "client");
    EXPECT_EQ(recorded["end"]["code"], 1005);
}

TEST_F(TerminalSessionTest, ExecutionForwardsInputInBoundedFramesAndEndsIt) {
    TerminalSession session = opened(gateway(), "echo-shell", "cat");
    // Input is sent only after the execution is confirmed.
    EXPECT_EQ(converse(session, [](const Transcript& t) { return t.confirmations == 1; }).confirmations, 1);
    std::string input(70000, '\0');
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(session.write_data(bytes_of(input)));
    // 70000 bytes go out as frames of at most 32768: 32768 + 32768 + 4464 = 70000; the empty write
    // that follows sends no frame, as the recorded kinds show.
    ASSERT_TRUE(session.write_data({}));
    ASSERT_TRUE(session.stdin_eof());
    const Transcript transcript = converse(session);
    ASSERT_FALSE(transcript.failure) << *transcript.failure;
    EXPECT_EQ(transcript.out, input);
    EXPECT_EQ(transcript.exit, (Event::Exit{0, "EXITED"}));
    std::move(session).close();

    const json recorded = gateway().last_session();
    EXPECT_EQ(recorded["errors"], json::array());
    EXPECT_EQ(recorded["open"]["command"], "cat");
    // tty is false in the target, so OPEN for the command leaves the key out.
    EXPECT_FALSE(recorded["open"].contains("tty"));
    std::vector<int> input_sizes;
    for (const json& frame : recorded["frames"]) {
        if (frame["kind"] != "OPEN") input_sizes.push_back(frame["size"]);
    }
    // The final size 0 is the STDIN_EOF frame, not an empty DATA frame.
    EXPECT_EQ(input_sizes, (std::vector<int>{32768, 32768, 4464, 0}));
    EXPECT_EQ(frame_kinds(recorded), (std::vector<std::string>{"OPEN", "DATA", "DATA", "DATA", "STDIN_EOF"}));
}

TEST_F(TerminalSessionTest, ScenariosDeliverEveryEventInOrder) {
    struct Case {
        const char* name;
        const char* scenario;
        std::optional<std::string> command;
        const char* out;
        const char* err;
        std::optional<Event::Exit> exit;
    };
    // Each case opens its own session on the shared gateway; only the cases with a command get an
    // ExecConfirmed, a command's exit status comes through as given, and a non-integer status
    // comes out as no status with an empty code.
    const Case cases[] = {
        {"separate error output", "stderr", "run", "to stdout\nstdout again\n", "to stderr\n",
         Event::Exit{0, "EXITED"}},
        {"pings answered on the way", "pings", std::nullopt, "pong received\r\n", "", Event::Exit{0, "EXITED"}},
        {"a frame split across messages", "split", std::nullopt, "split frame\r\n", "", Event::Exit{0, "EXITED"}},
        {"frames coalesced into one message", "coalesce", std::nullopt, "one\r\ntwo\r\nthree\r\n", "",
         Event::Exit{0, "EXITED"}},
        {"frames in the message of HELLO's answer", "hello-coalesced", std::nullopt, "early\r\nlate\r\n", "",
         Event::Exit{0, "EXITED"}},
        {"exit reason without status", R"(exit:{"code":"IDLE"})", std::nullopt, "", "",
         Event::Exit{std::nullopt, "IDLE"}},
        {"non-integer status", R"(exit:{"exit":1.5})", std::nullopt, "", "", Event::Exit{std::nullopt, ""}},
        {"status of a failed command", "echo-shell", "exit 42", "", "", Event::Exit{42, "EXITED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalSession session = opened(gateway(), c.scenario, c.command);
        const Transcript transcript = converse(session);
        std::move(session).close();
        ASSERT_FALSE(transcript.failure) << *transcript.failure;
        EXPECT_EQ(transcript.out, c.out);
        EXPECT_EQ(transcript.err, c.err);
        EXPECT_EQ(transcript.exit, c.exit);
        EXPECT_EQ(transcript.confirmations, c.command ? 1 : 0);
        EXPECT_EQ(gateway().last_session()["errors"], json::array());
    }
}

// Output frames of one stream that have arrived together come out as one event, bounded in size;
// a frame of another kind ends such a run and comes out after it.
TEST_F(TerminalSessionTest, OutputThatHasArrivedComesOutInOneEvent) {
    // Each event as its kind and text.
    const auto events_of = [](TerminalSession& session) {
        std::vector<std::string> events;
        // Collects each event as kind:text until an exit or 50 idle polls; a failed poll returns
        // what came so far, which the expected list then lacks.
        for (int idle = 0; idle < 50;) {
            auto polled = session.poll();
            if (!polled) return events;
            if (std::holds_alternative<Polled::Idle>(polled->value)) ++idle;
            const auto* event = std::get_if<Event>(&polled->value);
            if (!event) continue;
            std::visit(
                [&](const auto& value) {
                    using T = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<T, Event::Stdout>)
                        events.push_back("out:" + std::string(value.bytes.begin(), value.bytes.end()));
                    if constexpr (std::is_same_v<T, Event::Stderr>)
                        events.push_back("err:" + std::string(value.bytes.begin(), value.bytes.end()));
                    if constexpr (std::is_same_v<T, Event::ExecConfirmed>) events.push_back("confirmed");
                    if constexpr (std::is_same_v<T, Event::Exit>) events.push_back("exit");
                },
                event->value);
            if (events.back() == "exit") return events;
        }
        return events;
    };
    {
        TerminalSession session = opened(gateway(), "coalesce");
        // Three frames coalesced into one message come out as one Stdout event.
        EXPECT_EQ(events_of(session), (std::vector<std::string>{"out:one\r\ntwo\r\nthree\r\n", "exit"}));
        std::move(session).close();
    }
    {
        TerminalSession session = opened(gateway(), "stderr", "run");
        // The stderr frame breaks the stdout run, so the two stdout frames come out as separate
        // events on either side of it.
        EXPECT_EQ(events_of(session), (std::vector<std::string>{"confirmed", "out:to stdout\n", "err:to stderr\n",
                                                                "out:stdout again\n", "exit"}));
        std::move(session).close();
    }
}

TEST_F(TerminalSessionTest, StreamedOutputArrivesWholeInBoundedEvents) {
    // 3 * most_output_per_poll + 12345 bytes need at least four Stdout events, since no event may
    // carry more than most_output_per_poll.
    constexpr std::size_t streamed = 3 * most_output_per_poll + 12345;
    TerminalSession session = opened(gateway(), "stream:" + std::to_string(streamed));
    std::size_t received = 0;
    std::size_t mismatches = 0;
    std::size_t largest_event = 0;
    std::optional<Event::Exit> exit;
    for (int idle = 0; !exit && idle < 50;) {
        auto polled = session.poll();
        ASSERT_TRUE(polled) << polled.error().what();
        // A close before the exit would mean lost output, so the test stops right there.
        ASSERT_FALSE(std::holds_alternative<Polled::Closed>(polled->value));
        if (std::holds_alternative<Polled::Idle>(polled->value)) ++idle;
        const auto* event = std::get_if<Event>(&polled->value);
        if (!event) continue;
        if (const auto* ended = std::get_if<Event::Exit>(&event->value)) exit = *ended;
        const auto* output = std::get_if<Event::Stdout>(&event->value);
        if (!output) continue;
        largest_event = std::max(largest_event, output->bytes.size());
        // Byte i of each full frame of the stream is i % 251.
        for (const unsigned char byte : output->bytes) {
            // received % max_payload_size is the position inside the current frame, given that
            // every frame but the last is full; at received = max_payload_size + 300 the expected
            // byte is 300 % 251 = 49.
            if (byte != (received % max_payload_size) % 251) ++mismatches;
            ++received;
        }
    }
    std::move(session).close();
    EXPECT_EQ(exit, (Event::Exit{0, "EXITED"}));
    EXPECT_EQ(received, streamed);
    EXPECT_EQ(mismatches, 0u);
    EXPECT_LE(largest_event, most_output_per_poll);
    EXPECT_EQ(gateway().last_session()["errors"], json::array());
}

TEST_F(TerminalSessionTest, ASplitFrameWaitsThroughIdlePolls) {
    TerminalSession session = opened(gateway(), "split");
    const Transcript transcript = converse(session, [](const Transcript& t) { return !t.out.empty(); });
    EXPECT_EQ(transcript.out, "split frame\r\n");
    // The pieces come 300 ms apart, longer than one poll period.
    EXPECT_GE(transcript.idle_polls, 1);
}

TEST_F(TerminalSessionTest, AZeroWaitPollReturnsAtOnceAndStillMovesTheReadOn) {
    TerminalSession session = opened(gateway(), "split");
    // The pieces come 300 ms apart: a poll that does not wait must come back idle in between
    // rather than block, and the frame must still arrive through such polls alone.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Transcript transcript;
    int idle_polls = 0;
    while (transcript.out.empty() && std::chrono::steady_clock::now() < give_up) {
        auto polled = session.poll(std::chrono::milliseconds::zero());
        ASSERT_TRUE(polled) << polled.error().what();
        ASSERT_FALSE(std::holds_alternative<Polled::Closed>(polled->value));
        if (std::holds_alternative<Polled::Idle>(polled->value)) ++idle_polls;
        if (const auto* event = std::get_if<Event>(&polled->value)) record(transcript, *event);
    }
    EXPECT_EQ(transcript.out, "split frame\r\n");
    EXPECT_GE(idle_polls, 1);
}

TEST_F(TerminalSessionTest, OurPingIsCountedAndItsPongIgnored) {
    TerminalSession session = opened(gateway(), "echo-shell");
    // The PONG sent back for this PING yields no event, so the transcript ends with the exit
    // alone.
    ASSERT_TRUE(session.ping());
    ASSERT_TRUE(session.write_data(bytes_of("exit\r")));
    const Transcript transcript = converse(session);
    EXPECT_EQ(transcript.exit, (Event::Exit{0, "EXITED"}));
    const json recorded = gateway().last_session();
    EXPECT_EQ(recorded["errors"], json::array());
    // The PING takes a counter slot like any other frame, between OPEN and DATA.
    EXPECT_EQ(frame_kinds(recorded), (std::vector<std::string>{"OPEN", "PING", "DATA"}));
}

TEST_F(TerminalSessionTest, BrokenStreamsEndTheConversation) {
    struct Case {
        const char* name;
        const char* scenario;
        std::size_t out_size;  // output delivered before the end
        bool closed;
        const char* failure;  // the start of the message; nullptr when none
    };
    // out_size is what got through before the break: 32768 bytes of output came before the frame
    // whose length passed the ceiling, and 7 bytes before a frame numbered 2 came where 1 was due.
    // Only the clean close sets closed without a failure; an abrupt drop is a failure that
    // continues with the WebSocket layer's words.
    const Case cases[] = {
        {"announced length over the ceiling", "oversize", 32768, false, "terminal: frame acima do teto"},
        {"counter out of order", "counter-skip", 7, false, "terminal: contador fora de ordem (2, esperado 1)"},
        {"broken tag", "bad-tag", 0, false, "abrir frame: tag de autenticação inválida"},
        {"text message", "text-message", 0, false, "terminal: frame de texto inesperado"},
        {"clean close", "close", 5, true, nullptr},
        {"abrupt drop", "drop", 5, false, "terminal: erro no WebSocket: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalSession session = opened(gateway(), c.scenario);
        const Transcript transcript = converse(session);
        EXPECT_EQ(transcript.out.size(), c.out_size);
        EXPECT_EQ(transcript.closed, c.closed);
        if (c.failure) {
            ASSERT_TRUE(transcript.failure);
            EXPECT_TRUE(transcript.failure->starts_with(c.failure)) << *transcript.failure;
        } else {
            EXPECT_FALSE(transcript.failure) << *transcript.failure;
            // Closed stays closed.
            auto again = session.poll();
            ASSERT_TRUE(again);
            EXPECT_TRUE(std::holds_alternative<Polled::Closed>(again->value));
        }
        std::move(session).close();
    }
}

// Once the gateway has closed, a send fails instead of passing for delivered, whether the close was
// reported alone or arrived right behind output that a poll handed out first.
TEST_F(TerminalSessionTest, ASendAfterTheGatewayClosedFails) {
    struct Case {
        const char* name;
        const char* scenario;
        bool close_reported;  // the poll before the send said Closed
    };
    const Case cases[] = {
        {"close reported", "close", true},
        {"close read with the output", "close-behind-output", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalSession session = opened(gateway(), c.scenario);
        const Transcript transcript =
            converse(session, [](const Transcript& so_far) { return so_far.out == "bye\r\n"; });
        ASSERT_EQ(transcript.out, "bye\r\n");
        // When the close is meant to be reported before the send, poll on until it is.
        if (c.close_reported && !transcript.closed) {
            ASSERT_TRUE(converse(session).closed);
        }
        const auto sent = session.write_data(bytes_of("x"));
        ASSERT_FALSE(sent);
        EXPECT_EQ(sent.error().what(), "enviar frame: o gateway fechou a conexão");
        // The error is a GatewayClosed, which callers can tell apart from other send failures, and
        // ping fails the same way.
        EXPECT_TRUE(sent.error().is<GatewayClosed>());
        EXPECT_FALSE(session.ping());
        const auto after = session.poll();
        ASSERT_TRUE(after);
        EXPECT_TRUE(std::holds_alternative<Polled::Closed>(after->value));
        std::move(session).close();
        // Neither the failed DATA nor the failed PING reached the gateway: it recorded OPEN alone.
        EXPECT_EQ(frame_kinds(gateway().last_session()), std::vector<std::string>{"OPEN"});
    }
}

TEST_F(TerminalSessionTest, ASendToAGatewayThatStopsReadingEndsAtItsLimitOrWhenGivenUp) {
    // The agent of "stall" never reads after OPEN: once the socket buffers are full, a send waits.
    const std::vector<unsigned char> chunk(max_payload_size, 'x');
    const auto send_until_failure = [&](TerminalSession& session) {
        constexpr int most_chunks = 10000;  // 320 MiB: far beyond any socket buffer
        for (int i = 0; i < most_chunks; ++i) {
            if (auto sent = session.write_data(chunk); !sent) return sent.error().what();
        }
        return std::string("every send went through");
    };
    const TerminalTarget target{"xterm-256color", "sealed:e30=", std::nullopt, 80, 24, false};

    // A step limit of 1 s bounds each blocked send, and the error names that limit.
    auto limited = connect_to(gateway(), "stall", std::nullopt, 1s);
    ASSERT_TRUE(limited) << limited.error().what();
    ASSERT_TRUE(limited->open(target));
    EXPECT_EQ(send_until_failure(*limited), "enviar frame: tempo esgotado (1 s)");
    std::move(*limited).close();

    auto watched = connect_to(gateway(), "stall");
    ASSERT_TRUE(watched) << watched.error().what();
    ASSERT_TRUE(watched->open(target));
    int asked = 0;
    // The predicate is asked while a send waits; true on its third call must end the send with the
    // interrupt error rather than a timeout, since this session keeps the default step limit.
    watched->give_up_sends_when([&asked] { return ++asked == 3; });
    EXPECT_EQ(send_until_failure(*watched), "enviar frame: envio interrompido");
    // Asked only while a send waited, and the send ended on the first yes.
    EXPECT_EQ(asked, 3);
    std::move(*watched).close();
}

TEST_F(TerminalSessionTest, HandshakeRefusalsNameTheirCause) {
    struct Case {
        const char* name;
        const char* scenario;
        const char* failure;
    };
    // Close reasons and error codes appear with CR and LF written as the escape text \r\n, so a
    // gateway cannot make the message read as two lines; the code case carries CR LF through a
    // JSON escape, the close case as raw bytes in the scenario name.
    const Case cases[] = {
        {"error code", R"(hello-reply:{"v":1,"code":"GRANT_EXPIRED"})", "HELLO_ERR: GRANT_EXPIRED"},
        {"other version", R"(hello-reply:{"v":2,"x":true})", R"(HELLO_OK inválido: {"v":2,"x":true})"},
        {"token the gateway does not know", "no-such-scenario", "HELLO_ERR: TOKEN_INVALID"},
        {"close instead of an answer", "hello-close",
         R"(terminal: gateway fechou antes do HELLO_OK (código 4000, motivo "stand-in refuses"))"},
        {"a close reason that would forge a line of ours", "hello-close:x\r\nSua sessão expirou",
         R"(terminal: gateway fechou antes do HELLO_OK (código 4000, motivo "x\r\nSua sessão expirou"))"},
        {"an error code that would forge one", R"(hello-reply:{"v":1,"code":"X\r\nSua sessão expirou"})",
         R"(HELLO_ERR: X\r\nSua sessão expirou)"},
        {"no answer at all", "silent", "terminal: erro no WebSocket antes do HELLO_OK: sem resposta em 1 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 1 s step limit makes the silent case fail after one second, with that limit in its
        // message.
        const auto session = connect_to(gateway(), c.scenario, std::nullopt, 1s);
        ASSERT_FALSE(session);
        EXPECT_EQ(session.error().what(), c.failure);
    }
}

TEST_F(TerminalSessionTest, ConnectionFailuresNameTheirStep) {
    // A listener that never accepts: TCP connects, the WebSocket handshake never gets an answer.
    const testing::LoopbackPeer mute;
    // The mute listener lets TCP connect but never answers, so only the WebSocket handshake step
    // times out.
    const std::string mute_url = mute.url("ws");
    // Closing a listener frees its port, which then refuses connections.
    const std::uint16_t refused_port = testing::LoopbackPeer().port();
    const std::string refused_url = "ws://127.0.0.1:" + std::to_string(refused_port) + "/";

    struct Case {
        const char* name;
        std::string url;
        std::string failure;  // the start of the message
    };
    const Case cases[] = {
        // libcurl's words, as for a request to that address.
        {"nobody listening", refused_url,
         "conectar no gateway: Failed to connect to 127.0.0.1 port " + std::to_string(refused_port)},
        {"handshake never answered", mute_url, "handshake com o gateway: tempo esgotado (1 s)"},
        {"plain text across the network", "ws://gateway.example.com/",
         "proxyAddress inválido: ws://gateway.example.com/: use wss (ws só em 127.0.0.1/localhost)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The token is for a working scenario and only the url differs, so each failure comes from
        // the step that url breaks; the last case fails on policy before any connection is tried.
        const auto session = connect_to(gateway(), "echo-shell", std::nullopt, 1s, c.url);
        ASSERT_FALSE(session);
        EXPECT_TRUE(session.error().what().starts_with(c.failure)) << session.error().what();
    }
}

TEST_F(TerminalSessionTest, KeysAndGrantAreCheckedBeforeAnyConnection) {
    KeyPair keys = generate_keypair().value();
    const json token = gateway().token("echo-shell", std::nullopt, keys);
    const std::string agent_public_key = token["agentPublicKey"].get<std::string>();
    const std::string grant = token["grant"].get<std::string>();
    const auto no_jti = TerminalSession::connect(std::move(keys), {.gateway_url = "ws://127.0.0.1:9/",
                                                                   .origin = origin,
                                                                   .token = "t",
                                                                   .grant = "semponto",
                                                                   .agent_public_key = agent_public_key});
    ASSERT_FALSE(no_jti);
    // A grant without a dot has no JWT parts to read.
    EXPECT_EQ(no_jti.error().what(), "grant: formato de JWT inválido");
    const auto bad_origin =
        TerminalSession::connect(generate_keypair().value(), {.gateway_url = "ws://127.0.0.1:9/",
                                                              .origin = "a\nb",
                                                              .token = "t",
                                                              .grant = grant,
                                                              .agent_public_key = agent_public_key});
    ASSERT_FALSE(bad_origin);
    EXPECT_TRUE(bad_origin.error().what().starts_with("Origin inválida: ")) << bad_origin.error().what();
}

// The wss variant: a gateway per certificate, all signed by throwaway CAs.
class TerminalTlsTest : public ::testing::Test {
protected:
    // One set of certificates serves the suite; certificates_ is set before any fixture is built,
    // which the roots_ initializer below relies on.
    static void SetUpTestSuite() { certificates_ = new TestCertificates(); }
    static void TearDownTestSuite() {
        delete certificates_;
        certificates_ = nullptr;
    }

    static Gateway tls_gateway(const std::string& name) {
        return Gateway(
            {"--tls-cert", certificates_->certificate(name).string(), "--tls-key", certificates_->key(name).string()});
    }

    static TestCertificates* certificates_;
    // Each fixture points SSL_CERT_FILE at the test CA for its lifetime, so the trusted
    // certificate verifies and the others do not.
    ScopedEnv roots_{"SSL_CERT_FILE", certificates_->ca().string()};
};

TestCertificates* TerminalTlsTest::certificates_ = nullptr;

TEST_F(TerminalTlsTest, TrustedCertificateCarriesTheConversation) {
    const Gateway gateway = tls_gateway("trusted");
    // Both names are accepted under the trusted certificate, and the tty flag reaches the gateway
    // because a command is given.
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        auto session = connect_to(gateway, "echo-shell", "echo seguro", connect_step_limit,
                                  "wss://" + host + ":" + std::to_string(gateway.port()) + "/");
        ASSERT_TRUE(session) << session.error().what();
        ASSERT_TRUE(session->open({"dumb", "sealed:e30=", "echo seguro", 80, 24, true}));
        const Transcript transcript = converse(*session);
        EXPECT_EQ(transcript.out, "seguro\n");
        EXPECT_EQ(transcript.exit, (Event::Exit{0, "EXITED"}));
        EXPECT_EQ(gateway.last_session()["open"]["tty"], true);
        std::move(*session).close();
    }
}

TEST_F(TerminalTlsTest, UntrustedOrMisnamedCertificatesAreRefused) {
    struct Case {
        const char* name;
        const char* certificate;
        const char* reason;
    };
    const Case cases[] = {
        // libcurl's words, as for a request to that address.
        {"signed by an unknown CA", "untrusted", "SSL certificate problem: unable to get local issuer certificate"},
        {"issued for another host", "wrong-host",
         "SSL: no alternative certificate subject name matches target host name '127.0.0.1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Gateway gateway = tls_gateway(c.certificate);
        const auto session = connect_to(gateway, "echo-shell");
        ASSERT_FALSE(session);
        EXPECT_EQ(session.error().what(), std::string("TLS: ") + c.reason);
        // The gateway saw no session: the connection failed in the TLS handshake before any
        // WebSocket request.
        EXPECT_EQ(gateway.sessions(), json::array());
    }
}

// Behind a company proxy the channel goes the way a request to the gateway's address would: through
// the CONNECT tunnel of the proxy that the environment names for its scheme, unless no_proxy names
// the gateway. A gateway on this machine is always reached directly: through a proxy, plain ws would
// show the token and HELLO to it, and the proxy would take the loopback address for its own machine.
TEST_F(TerminalTlsTest, TheChannelGoesThroughTheProxyARequestWouldTakeButNeverForThisMachine) {
    const Gateway tls = tls_gateway("trusted");
    const Gateway plain;
    // A name the client does not count as loopback, which the stand-in proxy takes to this machine.
    const std::string remote = "gateway.localhost:" + std::to_string(tls.port());
    // The same gateway by address, which counts as loopback and must bypass any proxy.
    const std::string tls_loopback = "127.0.0.1:" + std::to_string(tls.port());
    struct Case {
        const char* name;
        const Gateway* gateway;
        std::string url;
        const char* proxy_variable;
        std::optional<std::string> no_proxy;
        std::vector<std::string> tunnels;
    };
    // The proxy is used only for wss with https_proxy set and the host not named in no_proxy;
    // http_proxy does not apply to wss, and loopback addresses bypass even https_proxy and
    // all_proxy.
    const Case cases[] = {
        {"wss through https_proxy", &tls, "wss://" + remote + "/", "https_proxy", std::nullopt, {remote}},
        {"wss to a host no_proxy names", &tls, "wss://" + remote + "/", "https_proxy", "gateway.localhost", {}},
        {"wss while only http_proxy is set", &tls, "wss://" + remote + "/", "http_proxy", std::nullopt, {}},
        {"wss on this machine", &tls, "wss://" + tls_loopback + "/", "https_proxy", std::nullopt, {}},
        {"ws on this machine",
         &plain,
         "ws://127.0.0.1:" + std::to_string(plain.port()) + "/",
         "http_proxy",
         std::nullopt,
         {}},
        {"ws on this machine by name",
         &plain,
         "ws://localhost:" + std::to_string(plain.port()) + "/",
         "all_proxy",
         std::nullopt,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh proxy per case, so tunnels() lists only that case's CONNECT targets.
        const ConnectProxy proxy;
        KeyPair keys = generate_keypair().value();
        // The token is fetched before any proxy variable is set.
        const json token = c.gateway->token("echo-shell", "echo no tunel", keys);
        Transcript transcript;
        {
            // Only the channel speaks while the proxy is named: the stand-ins' control calls go
            // through the same HTTP layer.
            const ScopedEnv proxy_env(c.proxy_variable, proxy.base_url());
            const ScopedEnv no_proxy_env("no_proxy", c.no_proxy);
            auto session = connect_with(std::move(keys), token, connect_step_limit, c.url);
            ASSERT_TRUE(session) << session.error().what();
            ASSERT_TRUE(session->open({"dumb", "sealed:e30=", "echo no tunel", 80, 24, false}));
            transcript = converse(*session);
            std::move(*session).close();
        }
        EXPECT_EQ(transcript.out, "no tunel\n");
        EXPECT_EQ(transcript.exit, (Event::Exit{0, "EXITED"}));
        // An empty list means the channel went straight to the gateway.
        EXPECT_EQ(proxy.tunnels(), c.tunnels);
    }
}

TEST_F(TerminalTlsTest, AProxysRefusalReadsAsARequestsDoes) {
    const Gateway gateway = tls_gateway("trusted");
    const ConnectProxy refusing(403);
    KeyPair keys = generate_keypair().value();
    const json token = gateway.token("echo-shell", std::nullopt, keys);
    const ScopedEnv proxy_env("https_proxy", refusing.base_url());
    const std::string address = "gateway.localhost:" + std::to_string(gateway.port());
    // A plain HTTPS request to the same address through the refusing proxy gives the expected
    // text; its error mentions the 403.
    const auto request = net::agent_with_timeout(10s).send({"GET", "https://" + address + "/", {}, std::nullopt}, 0);
    ASSERT_FALSE(request);
    EXPECT_NE(request.error().what().find("403"), std::string::npos) << request.error().what();

    const auto session = connect_with(std::move(keys), token, connect_step_limit, "wss://" + address + "/");
    ASSERT_FALSE(session);
    // The session's error is that same text after the connect prefix, so a proxy refusal reads as
    // it would for any request.
    EXPECT_EQ(session.error().what(), "conectar no gateway: " + request.error().what());
    // Two CONNECT attempts for the gateway's address, one from the request and one from the
    // session; the gateway itself recorded nothing.
    EXPECT_EQ(refusing.tunnels(), (std::vector<std::string>{address, address}));
    EXPECT_EQ(gateway.sessions(), json::array());
}

}  // namespace
}  // namespace ombrivale::terminal
