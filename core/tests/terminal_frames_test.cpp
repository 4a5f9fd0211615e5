/*
 * Checks the terminal wire format without any network: frame nonces, the layout of encrypted and
 * clear frames, FrameReader's reassembly of length-prefixed frames across arbitrary message
 * boundaries, the judging of the gateway's HELLO answer, lenient reading of exit payloads, the
 * OPEN and RESIZE payloads, and the parsing and policy of gateway URLs and Origin values. The two
 * helpers at the top build length-prefixed frames and feed a FrameReader one message per receive,
 * as a socket would. That lets the reader tests cut one byte stream at different places and expect
 * the same bodies every time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "support/byte_text.h"
#include "terminal/frames.h"
#include "terminal/gateway_address.h"
#include "terminal/target.h"

namespace ombrivale::terminal {
namespace {

using ombrivale::testing::bytes_of;
using ombrivale::testing::hex_of;
using ombrivale::testing::text_of;

// A frame with an announced length and a body of that many bytes, each the low byte of its index.
Bytes frame_of_length(std::uint32_t length) {
    // The prefix is the length in big-endian order: for length 3 it is 00 00 00 03, and the body
    // that follows is 00 01 02.
    Bytes frame{static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16),
                static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
    // Body bytes wrap every 256, so index 256 is 00 again; the counting pattern makes a misplaced
    // or reordered body differ from the expected one.
    for (std::uint32_t i = 0; i < length; ++i) frame.push_back(static_cast<unsigned char>(i));
    return frame;
}

// Hands `reader` one message and takes every frame it completes. The message is scribbled over
// afterwards, as the next receive would, so a reader that keeps pointing into it is caught.
Result<std::vector<Bytes>> deliver(FrameReader& reader, std::span<const unsigned char> bytes) {
    // The reader gets its own copy, which is overwritten below, so the caller's span stays intact
    // for later cuts of the same stream.
    Bytes message(bytes.begin(), bytes.end());
    reader.push(message);
    std::vector<Bytes> bodies;
    for (;;) {
        // next() yields an error, an empty optional once no complete frame remains, or a span over
        // the next body; each span is copied out at once, before the following next() or the fill
        // below can change what it points at.
        const auto body = reader.next();
        if (!body) return fail(body.error());
        if (!*body) break;
        bodies.emplace_back((*body)->begin(), (*body)->end());
    }
    // Runs only after every complete frame was taken, so any bytes of an unfinished frame that the
    // reader did not copy into its own storage turn into 0xee and come out as a wrong body on the
    // next delivery.
    std::fill(message.begin(), message.end(), 0xee);
    return bodies;
}

// The nonce is twelve bytes: one direction byte (01 client to agent, 02 agent to client), three
// zero bytes, then the counter as eight big-endian bytes, as counter 0x0102030405060708 filling
// the last eight bytes shows.
TEST(TerminalFramesTest, NonceIsDirectionThenZerosThenBigEndianCounter) {
    EXPECT_EQ(hex_of(frame_nonce(Direction::ClientToAgent, 0)), "010000000000000000000000");
    EXPECT_EQ(hex_of(frame_nonce(Direction::AgentToClient, 0)), "020000000000000000000000");
    EXPECT_EQ(hex_of(frame_nonce(Direction::ClientToAgent, 0x0102030405060708)), "010000000102030405060708");
}

TEST(TerminalFramesTest, EncryptedFrameIsLengthKindCounterAndSealedBytes) {
    // An empty PING: the 16-byte tag alone is sealed.
    const Bytes tag(16, 0xab);
    // Kind 6 and counter 3 with a 16-byte sealed part give a body of 1 + 8 + 16 = 25 bytes,
    // announced as 00000019, and a frame of 4 + 25 = 29 bytes.
    const Bytes frame = encode_encrypted_frame(6, 3, tag);
    EXPECT_EQ(frame.size(), 29u);
    EXPECT_EQ(hex_of(frame),
              "00000019"
              "06"
              "0000000000000003" +
                  hex_of(tag));

    // split_encrypted_frame takes the body only, so the four prefix bytes are skipped; the sealed
    // span it returns covers the tag unchanged.
    const auto split = split_encrypted_frame(std::span(frame).subspan(4));
    ASSERT_TRUE(split);
    EXPECT_EQ(split->kind, 6);
    EXPECT_EQ(split->counter, 3u);
    EXPECT_EQ(Bytes(split->sealed.begin(), split->sealed.end()), tag);
}

TEST(TerminalFramesTest, BodyShorterThanHeaderAndTagIsTruncated) {
    // 25 bytes is the smallest accepted body: one kind byte, an eight-byte counter and a 16-byte
    // tag with nothing sealed before it; one byte less is refused as truncated.
    EXPECT_TRUE(split_encrypted_frame(Bytes(25, 0)));
    const auto short_body = split_encrypted_frame(Bytes(24, 0));
    ASSERT_FALSE(short_body);
    EXPECT_EQ(short_body.error().what(), "terminal: frame cifrado truncado");
}

TEST(TerminalFramesTest, ClearFrameIsCompactJsonUpToTheCeiling) {
    // PublicKey{0x04} is a key whose first byte is 04 and whose other bytes are zero, so bpk is
    // its base64 text; keys come out in the order v, grant, bpk with no spaces.
    const auto hello_frame = encode_clear_frame(hello("g.r.s", PublicKey{0x04}));
    ASSERT_TRUE(hello_frame);
    const std::string json =
        R"({"v":1,"grant":"g.r.s","bpk":"BAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="})";
    EXPECT_EQ(text_of(std::span(*hello_frame).subspan(4)), json);
    // The expected prefix puts json.size() in the last byte alone, which holds because this JSON
    // is shorter than 256 bytes.
    EXPECT_EQ(hex_of(std::span(*hello_frame).first(4)),
              "000000" + hex_of(Bytes{static_cast<unsigned char>(json.size())}));

    // A JSON string of n characters is n + 2 bytes long.
    EXPECT_TRUE(encode_clear_frame(std::string(max_json_size - 2, 'x')));
    // The ceiling is inclusive: max_json_size - 2 characters encode to exactly max_json_size bytes
    // and pass, while one character more gives max_json_size + 1 bytes and is refused.
    const auto over = encode_clear_frame(std::string(max_json_size - 1, 'x'));
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().what(), "terminal: frame em claro acima do teto");
}

TEST(FrameReaderTest, ReassemblesFramesSplitAndCoalescedAcrossMessages) {
    const Bytes a = frame_of_length(3);
    const Bytes empty = frame_of_length(0);
    const Bytes big = frame_of_length(max_frame_body_size);
    Bytes all;
    // The stream holds a 3-byte frame, an empty one, one with the largest allowed body, and the
    // 3-byte frame again: a spans offsets 0 to 7, the empty frame 7 to 11, the large prefix 11 to
    // 15, and the large body starts at 15.
    for (const Bytes* frame : {&a, &empty, &big, &a}) all.insert(all.end(), frame->begin(), frame->end());
    const std::vector<Bytes> bodies = {Bytes(a.begin() + 4, a.end()), Bytes(), Bytes(big.begin() + 4, big.end()),
                                       Bytes(a.begin() + 4, a.end())};

    struct Case {
        const char* name;
        std::vector<std::size_t> cuts;  // message boundaries inside `all`
    };
    // Cut 2 splits a's prefix; cuts 4 and 7 land right after a's prefix and right after a's body,
    // so one message is the empty frame's prefix alone; 20 falls in the large body; cuts 1 to 11
    // send a and the empty frame one byte per message, then the rest in one.
    const Case cases[] = {
        {"one message holding every frame", {}},
        {"cut inside a length prefix", {2}},
        {"cut right after a prefix", {4, 7}},
        {"cut inside the large body", {20, 1000, 30000}},
        {"one byte a message for the first frames", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameReader reader;
        std::vector<Bytes> received;
        std::size_t from = 0;
        // The last boundary is the end of the stream, so every byte is delivered exactly once and
        // each message is all[from, to).
        std::vector<std::size_t> ends = c.cuts;
        ends.push_back(all.size());
        for (const std::size_t to : ends) {
            auto got = deliver(reader, std::span(all).subspan(from, to - from));
            ASSERT_TRUE(got) << got.error().what();
            received.insert(received.end(), got->begin(), got->end());
            from = to;
        }
        // Whatever the cuts, the bodies come out whole and in order, the empty frame included as
        // an empty body.
        EXPECT_EQ(received, bodies);
    }
}

TEST(FrameReaderTest, RefusesAnOversizedLengthBeforeItsBodyArrives) {
    FrameReader reader;
    const Bytes over = frame_of_length(max_frame_body_size + 1);
    // Three prefix bytes are not enough to judge, so the first delivery yields nothing and no
    // error; the fourth byte completes a length of max_frame_body_size + 1, which is refused at
    // once although none of the body was sent.
    auto three = deliver(reader, std::span(over).first(3));
    ASSERT_TRUE(three);
    EXPECT_TRUE(three->empty());
    const auto fourth = deliver(reader, std::span(over).subspan(3, 1));
    ASSERT_FALSE(fourth);
    EXPECT_EQ(fourth.error().what(), "terminal: frame acima do teto");
}

TEST(FrameReaderTest, KeepsAnIncompleteTailAfterCompleteFrames) {
    FrameReader reader;
    Bytes message = frame_of_length(2);
    const Bytes next = frame_of_length(5);
    // The first message is a 2-byte frame (6 bytes) plus the first 6 bytes of a 5-byte frame, its
    // prefix and body bytes 00 01. The second carries the other 3 body bytes, and the body 00 01
    // 02 03 04 comes out only if the reader kept its own copy of 00 01 before deliver overwrote
    // the first message.
    std::ranges::copy(std::span(next).first(6), std::back_inserter(message));
    auto first = deliver(reader, message);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 1u);
    auto rest = deliver(reader, std::span(next).subspan(6));
    ASSERT_TRUE(rest);
    ASSERT_EQ(rest->size(), 1u);
    EXPECT_EQ(rest->front(), Bytes(next.begin() + 4, next.end()));
}

TEST(HelloReplyTest, AcceptsOnlyTheIntegerVersionOneWithoutAnErrorCode) {
    struct Case {
        const char* name;
        std::string reply;
        const char* error;  // nullptr: accepted
    };
    // A string code always fails the reply with its text after HELLO_ERR, even beside v 1, while a
    // code of another type is ignored; otherwise v must be the integer 1, and any other answer is
    // echoed back as compact JSON, as the spaced object shows.
    const Case cases[] = {
        {"plain", R"({"v":1})", nullptr},
        {"other keys ignored", R"({"sid":"x","v":1,"extra":[1,{}]})", nullptr},
        {"code that is not a string", R"({"v":1,"code":404})", nullptr},
        {"error code wins over v", R"({"v":1,"code":"GRANT_EXPIRED"})", "HELLO_ERR: GRANT_EXPIRED"},
        {"error code alone", R"({"code":""})", "HELLO_ERR: "},
        {"version 2", R"({"v":2})", R"(HELLO_OK inválido: {"v":2})"},
        {"float one", R"({"v":1.0})", R"(HELLO_OK inválido: {"v":1.0})"},
        {"string one", R"({"v":"1"})", R"(HELLO_OK inválido: {"v":"1"})"},
        {"no version, shown compact", "{ \"ok\" : true,\n \"n\": [1, 2] }",
         R"(HELLO_OK inválido: {"ok":true,"n":[1,2]})"},
        {"not an object", R"([1])", R"(HELLO_OK inválido: [1])"},
        {"not JSON", "v=1", "expected value at line 1 column 1"},
        {"over the ceiling", R"({"v":1,"pad":")" + std::string(max_json_size, ' ') + "\"}",
         "terminal: payload JSON acima do teto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // judge_hello_reply takes the raw bytes; text that is not JSON gets the parser's own
        // message, and the padded reply, longer than max_json_size, is refused by size.
        const auto judged = judge_hello_reply(bytes_of(c.reply));
        if (!c.error) {
            EXPECT_TRUE(judged) << judged.error().what();
        } else {
            ASSERT_FALSE(judged);
            EXPECT_EQ(judged.error().what(), c.error);
        }
    }
}

TEST(ExitPayloadTest, ReadsCodeAndStatusLeniently) {
    struct Case {
        const char* name;
        std::string payload;
        std::optional<std::int64_t> exit;
        const char* code;
    };
    // read_exit does not fail on content: a non-string code reads as empty and an exit that is not
    // an integer within int64 reads as absent; INT64_MAX is kept but one past it is dropped, and a
    // non-object gives both defaults.
    const Case cases[] = {
        {"code only", R"({"code":"IDLE"})", std::nullopt, "IDLE"},
        {"status only", R"({"exit":0})", 0, ""},
        {"both, other keys ignored", R"({"code":"EXITED","exit":-3,"signal":9})", -3, "EXITED"},
        {"float status", R"({"exit":1.5})", std::nullopt, ""},
        {"string status", R"({"exit":"2"})", std::nullopt, ""},
        {"largest status", R"({"exit":9223372036854775807})", INT64_MAX, ""},
        {"status past 64 bits", R"({"exit":9223372036854775808})", std::nullopt, ""},
        {"code not a string", R"({"code":7,"exit":1})", 1, ""},
        {"not an object", R"([0])", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = read_exit(bytes_of(c.payload));
        ASSERT_TRUE(read) << read.error().what();
        EXPECT_EQ(read->exit, c.exit);
        EXPECT_EQ(read->code, c.code);
    }
}

TEST(ExitPayloadTest, RefusesBrokenJsonAndOversizedPayloads) {
    // Only JSON that does not parse, here cut off after the colon, and payloads past max_json_size
    // are errors.
    const auto broken = read_exit(bytes_of(R"({"exit":)"));
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().what(), "EOF while parsing a value at line 1 column 8");
    const auto big = read_exit(bytes_of(R"({"exit":0,"pad":")" + std::string(max_json_size, ' ') + "\"}"));
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().what(), "terminal: payload JSON acima do teto");
}

TEST(TerminalTargetTest, OpenPayloadSendsCommandAndTtyOnlyWhenMeaningful) {
    struct Case {
        const char* name;
        TerminalTarget target;
        const char* json;
    };
    // Fields go term, sealed credential, command, cols, rows, tty. Keys come out as cols, rows,
    // term, sealedCredential, then command when there is one; tty appears only with a command and
    // the flag set, so the interactive case drops it although its flag is true.
    const Case cases[] = {
        {"interactive terminal",
         {"xterm-256color", "sealed", std::nullopt, 120, 40, true},
         R"({"cols":120,"rows":40,"term":"xterm-256color","sealedCredential":"sealed"})"},
        {"command without a terminal",
         {"dumb", "s", "ls -l \"x\"", 80, 24, false},
         R"({"cols":80,"rows":24,"term":"dumb","sealedCredential":"s","command":"ls -l \"x\""})"},
        {"command with a terminal",
         {"xterm", "s", "top", 65535, 0, true},
         R"({"cols":65535,"rows":0,"term":"xterm","sealedCredential":"s","command":"top","tty":true})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto payload = c.target.open_payload();
        ASSERT_TRUE(payload) << payload.error().what();
        EXPECT_EQ(text_of(*payload), c.json);
    }
    // A lone \xff byte is not valid UTF-8, so the command cannot become JSON text and open_payload
    // fails.
    const TerminalTarget broken{"xterm", "s", std::string("echo \xff"), 80, 24, false};
    EXPECT_FALSE(broken.open_payload());
}

TEST(TerminalFramesTest, ResizePayloadKeepsColsBeforeRows) {
    // 65535 and 0 check that edge values come through as plain numbers in the same key order.
    EXPECT_EQ(text_of(resize_payload(80, 24)), R"({"cols":80,"rows":24})");
    EXPECT_EQ(text_of(resize_payload(65535, 0)), R"({"cols":65535,"rows":0})");
}

TEST(GatewayAddressTest, ReadsSchemePortAndTargetAndKeepsPlainTextOnThisMachine) {
    struct Case {
        const char* name;
        const char* url;
        GatewayAddress address;
        const char* connection_url;
    };
    const Case cases[] = {
        {"wss without port", "wss://gw.example.com/ws?x=1",
         GatewayAddress{.tls = true,
                        .host = "gw.example.com",
                        .port = 443,
                        .host_header = "gw.example.com",
                        .target = "/ws?x=1",
                        .loopback = false},
         "https://gw.example.com:443/"},
        {"wss with port", "wss://gw.example.com:8443",
         GatewayAddress{.tls = true,
                        .host = "gw.example.com",
                        .port = 8443,
                        .host_header = "gw.example.com:8443",
                        .target = "/",
                        .loopback = false},
         "https://gw.example.com:8443/"},
        {"ws on loopback without port", "ws://127.0.0.1/t",
         GatewayAddress{.tls = false,
                        .host = "127.0.0.1",
                        .port = 80,
                        .host_header = "127.0.0.1",
                        .target = "/t",
                        .loopback = true},
         "http://127.0.0.1:80/"},
        {"ws on localhost", "ws://localhost:9000/",
         GatewayAddress{.tls = false,
                        .host = "localhost",
                        .port = 9000,
                        .host_header = "localhost:9000",
                        .target = "/",
                        .loopback = true},
         "http://localhost:9000/"},
        {"ws on IPv6 loopback", "ws://[::1]:9000/",
         GatewayAddress{.tls = false,
                        .host = "[::1]",
                        .port = 9000,
                        .host_header = "[::1]:9000",
                        .target = "/",
                        .loopback = true},
         "http://[::1]:9000/"},
        {"wss on loopback", "wss://127.0.0.2:444/",
         GatewayAddress{.tls = true,
                        .host = "127.0.0.2",
                        .port = 444,
                        .host_header = "127.0.0.2:444",
                        .target = "/",
                        .loopback = true},
         "https://127.0.0.2:444/"},
        {"wss to an address", "wss://10.0.0.5:444/",
         GatewayAddress{.tls = true,
                        .host = "10.0.0.5",
                        .port = 444,
                        .host_header = "10.0.0.5:444",
                        .target = "/",
                        .loopback = false},
         "https://10.0.0.5:444/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto address = parse_gateway_url(c.url);
        ASSERT_TRUE(address) << address.error().what();
        EXPECT_EQ(*address, c.address);
        // connection_url maps wss to https and ws to http, always writes the port and drops the
        // target, so the first case with path and query becomes an https URL with port 443 and
        // path / alone.
        EXPECT_EQ(address->connection_url(), c.connection_url);
    }
}

TEST(GatewayAddressTest, RefusesAddressesWithoutHostOrOutsideThePolicy) {
    struct Case {
        const char* name;
        const char* url;
        const char* error;
    };
    // Only the start of each message is compared, since the not-a-URL case continues with the
    // parser's own words; https is refused outright, and ws is refused when the host is not
    // loopback.
    const Case cases[] = {
        {"no host", "unix:/tmp/gw.sock", "proxyAddress sem host"},
        {"not a URL", "gateway", "proxyAddress inválido: "},
        {"https", "https://gw.example.com", "proxyAddress inválido: esquema \"https\" (use wss)"},
        {"ws across the network", "ws://gw.example.com/ws",
         "proxyAddress inválido: ws://gw.example.com/ws: use wss (ws só em 127.0.0.1/localhost)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto address = parse_gateway_url(c.url);
        ASSERT_FALSE(address);
        EXPECT_TRUE(address.error().what().starts_with(c.error)) << address.error().what();
    }
}

TEST(GatewayAddressTest, OriginRefusesControlBytesButTab) {
    // A tab is allowed, while CR LF, DEL and NUL are refused, so an Origin cannot split into a
    // further header line.
    EXPECT_TRUE(check_origin("https://app.example.com\t"));
    using namespace std::string_view_literals;
    // The sv suffix keeps each literal's full length, so the third value reaches check_origin as
    // three bytes with the NUL inside rather than being cut short at it.
    for (const std::string_view bad : {"https://a\r\nX-Evil: 1"sv, "a\x7f"sv, "a\0b"sv}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(check_origin(bad));
    }
}

}  // namespace
}  // namespace ombrivale::terminal
