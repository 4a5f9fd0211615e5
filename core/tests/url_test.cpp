#include "net/url.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/temp_env.h"

namespace ombrivale::net {
namespace {

struct ComponentCase {
    const char* name;
    const char* input;
    const char* scheme;
    const char* username;
    const char* password;
    HostKind host_kind;
    const char* host;
    std::optional<std::uint16_t> port;
    const char* path;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
};

TEST(Url, SplitsIntoTheStandardsComponents) {
    const ComponentCase cases[] = {
        {"default port dropped, empty path is /", "HTTPS://Api.Example.COM:443", "https", "", "", HostKind::domain,
         "api.example.com", std::nullopt, "/", std::nullopt, std::nullopt},
        {"IPv6 in brackets with a port", "ws://[0:0::1]:8080/term", "ws", "", "", HostKind::ipv6, "[::1]", 8080,
         "/term", std::nullopt, std::nullopt},
        {"IPv4 short form", "http://127.1:80/a?", "http", "", "", HostKind::ipv4, "127.0.0.1", std::nullopt, "/a", "",
         std::nullopt},
        {"user info, query and fragment", "http://u:p@h/x?q=1#f", "http", "u", "p", HostKind::domain, "h", std::nullopt,
         "/x", "q=1", "f"},
        {"opaque path without host", "mailto:ana@example.com", "mailto", "", "", HostKind::none, "", std::nullopt,
         "ana@example.com", std::nullopt, std::nullopt},
        {"non-special host is opaque", "ssh://Host:22/p", "ssh", "", "", HostKind::opaque, "Host", 22, "/p",
         std::nullopt, std::nullopt},
        {"file host localhost becomes empty", "file://localhost/etc", "file", "", "", HostKind::empty, "", std::nullopt,
         "/etc", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto url = Url::parse(c.input);
        ASSERT_TRUE(url) << url.error().what();
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->username(), c.username);
        EXPECT_EQ(url->password(), c.password);
        EXPECT_EQ(url->host_kind(), c.host_kind);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->fragment(), c.fragment);
    }
}

TEST(Url, FailuresSayWhatIsWrong) {
    struct Case {
        const char* input;
        const char* message;
    };
    const Case cases[] = {
        {"", "relative URL without a base"},
        {"/api", "relative URL without a base"},
        {"127.0.0.1:8080", "relative URL without a base"},
        {"https://", "empty host"},
        {"http://user@/", "empty host"},
        {"http://h:65536/", "invalid port number"},
        {"http://h:8o/", "invalid port number"},
        {"http://1.2.3.256/", "invalid IPv4 address"},
        {"http://example.0x/x", "invalid IPv4 address"},
        {"http://[::1/", "invalid IPv6 address"},
        {"http://[1::2::3]/", "invalid IPv6 address"},
        {"http://a b/", "invalid domain character"},
        {"http://a%2Fb/", "invalid domain character"},
        {"ssh://a<b/", "invalid domain character"},
        {"http://a\u200db.com/", "invalid international domain name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto url = Url::parse(c.input);
        ASSERT_FALSE(url) << url->href();
        EXPECT_EQ(url.error().what(), c.message);
    }
}

// Bytes that are not UTF-8 cannot reach the reference parser, which takes Unicode text; browsers
// read each ill-formed part as U+FFFD.
TEST(Url, IllFormedUtf8IsReadAsReplacementCharacters) {
    struct Case {
        const char* name;
        std::string input;
        const char* href;
    };
    const Case cases[] = {
        {"stray continuation byte", "http://h/a\x80z", "http://h/a%EF%BF%BDz"},
        {"truncated sequence at the end", "http://h/?\xE2\x82", "http://h/?%EF%BF%BD"},
        {"overlong slash is not a slash",
         "http://h/a\xC0\xAF"
         "b",
         "http://h/a%EF%BF%BD%EF%BF%BDb"},
        {"valid sequences kept", "http://h/#\xE2\x82\xAC", "http://h/#%E2%82%AC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto url = Url::parse(c.input);
        ASSERT_TRUE(url) << url.error().what();
        EXPECT_EQ(url->href(), c.href);
    }
    EXPECT_FALSE(
        Url::parse("http://ex\xFF"
                   "ample.com/"))
        << "U+FFFD is not allowed in a domain";
}

// Inputs checked against the reference implementation of the Standard; grouped by what they try.
const char* const kDifferentialInputs[] = {
    // IPv4 in all its forms, and what is not an address
    "http://127.1",
    "http://0x7f.1/",
    "http://0177.0.0.1/",
    "http://2130706433/",
    "http://127.0.0.1./",
    "http://0x/",
    "http://0xffffffff/",
    "http://4294967296/",
    "http://0x100000000/",
    "http://256.0.0.1/",
    "http://1.256.3.4/",
    "http://1.2.65535",
    "http://1.2.65536/",
    "http://1.2.3.4.5/",
    "http://1.2.3.4.5.",
    "http://09.1/",
    "http://1.2.3.08",
    "http://0xg.1/",
    "http://foo.09/",
    "http://foo.0x1/",
    "http://foo.1a/",
    "http://0..0x300/",
    "http://1.0x/",
    "http://%30.%30/",
    // IPv6 parsing and compression
    "http://[::1]/",
    "http://[0:0::1]:8080/x",
    "http://[::ffff:127.0.0.1]/",
    "http://[0:0:0:0:0:0:13.1.68.3]/",
    "http://[1:0:0:2::3:0]/",
    "http://[0:1:0:0:1:0:0:0]/",
    "http://[::]/",
    "http://[ABCD::EF]/",
    "http://[1:2:3:4:5:6:7:8]/",
    "http://[1:2:3:4:5:6:7:8:9]/",
    "http://[::1:2:3:4:5:6:7:8]/",
    "http://[1::2::3]/",
    "http://[:1]/",
    "http://[1:]/",
    "http://[::1.2.3.]/",
    "http://[::01.2.3.4]/",
    "http://[::127.0.0.1.]/",
    "http://[::1/",
    "http://[::1]x/",
    // ports
    "http://example.com:80/",
    "https://example.com:443/",
    "ws://example.com:80/",
    "wss://example.com:443",
    "https://example.com:80/",
    "http://example.com:0080/",
    "http://example.com:00000000000000000000008080/",
    "http://example.com:65535/",
    "http://example.com:65536/",
    "http://example.com:/",
    "http://example.com:8a/",
    "http://example.com:-1/",
    "ftp://example.com:21/",
    "foo://host:99999",
    // percent-encoding in each component
    "http://example.com/a b\"<>`{}^|",
    "http://example.com/?a b\"'<>`#f g\"<>`",
    "foo://h/?'",
    "http://example.com/%zz%2",
    "http://example.com/\xC3\xA9?\xC3\xA9#\xC3\xA9",
    "http://example.com/a\x7f"
    "b",
    "http://example.com/?q=1&r=%20#",
    // dot segments
    "http://example.com/a/./b/../c",
    "http://example.com/a/%2e/b/%2E%2e/c",
    "http://example.com/a/.%2E/..",
    "http://example.com/..",
    "http://example.com/a/b/.",
    "http://example.com/a/..%2f",
    "http://example.com/a/.../",
    // backslashes and slashes after the scheme
    "http:\\\\example.com\\a\\b",
    "http:/example.com/",
    "http:example.com/",
    "https:///example.com/",
    "ws:\\//example.com",
    // user info
    "http://user@example.com/",
    "http://user:pass@example.com/",
    "http://:pass@example.com/",
    "http://user:@example.com/",
    "http://a@b@c/",
    "http://us er:pa:ss@example.com/",
    "http://@example.com/",
    "http://user:pa%40ss@host/",
    "http://\xC3\xBC:\xC3\xA9@host/",
    "http://host:80@evil/",
    // empty hosts
    "http://user@/",
    "http://@/",
    "http:///",
    "http://",
    "https://:443/",
    "http://?x",
    "http://#x",
    "ws://",
    // trailing slashes, queries and fragments
    "http://example.com",
    "http://example.com///",
    "http://example.com/a//",
    "http://example.com#",
    "http://example.com?",
    "http://example.com/?#",
    "http://example.com/#a#b",
    // whitespace and control characters
    "  http://example.com/  ",
    "\x01\x1f http://example.com/\x01",
    "ht\ttp://exa\nmple.com/p\rath",
    "http://exa mple.com/",
    "http://a\x01"
    "b/",
    // upper case schemes and hosts
    "HTTP://EXAMPLE.COM/PATH",
    "HtTpS://ExAmPlE.CoM:443/",
    "WS://LOCALHOST:80/",
    // forbidden host code points and percent-decoded hosts
    "http://exa%41mple.com/",
    "http://a%2Fb/",
    "http://%zz/",
    "http://%ff/",
    "http://a<b/",
    "http://a^b/",
    "http://a|b/",
    "http://a%b/",
    "http://a_b-c.com/",
    "http://a*b!c/",
    // international domain names
    "http://m\xC3\xBCnchen.de/",
    "http://M\xC3\x9CNCHEN.de/",
    "http://xn--mnchen-3ya.de/",
    "http://fa\xC3\x9F.de/",
    "http://\xE4\xBE\x8B\xE3\x81\x88.\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88/",
    "http://\xC3\xBC..com/",
    "http://\xD9\xA1\xD9\xA2.com",
    "http://a\xE2\x80\x8D"
    "b.com",
    "http://xn--a.com",
    "http://xn--abc-.com",
    "http://\xC2\xAD/",
    "http://\xEF\xBC\x90\xEF\xBC\xB8\xEF\xBD\x83\xEF\xBC\x90\xEF\xBC\x8E\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x95"
    "\xEF\xBC\x90\xEF\xBC\x8E\xEF\xBC\x90\xEF\xBC\x91/",
    // non-special schemes
    "mailto:user@example.com",
    "ssh://host/path",
    "foo:a b ?x",
    "foo:/..//x",
    "foo://h/.//x",
    "foo://\xC3\xBC/",
    "foo://a b/",
    "foo://[::1]:22/",
    "foo:",
    "foo://",
    "foo:///x",
    "a+b-c.d:x",
    // file
    "file:///C|/x",
    "file://localhost/etc",
    "file://C:/x",
    "file:c:\\x\\..\\..\\y",
    "file://host/a/../..",
    // not absolute
    "",
    "   ",
    "/path",
    "//host/",
    "example.com",
    "1http://x/",
    "http",
    "http:",
};

struct Answer {
    std::optional<std::string> href;  // absent: the parser refused the input
    bool operator==(const Answer&) const = default;
};

std::string describe(const Answer& answer) { return answer.href ? "\"" + *answer.href + "\"" : "failure"; }

Answer our_answer(const char* input) {
    const auto url = Url::parse(input);
    return url ? Answer{url->href()} : Answer{};
}

// One node process answers the whole table, a JSON text per line in, a JSON object per line out.
std::vector<Answer> reference_answers() {
    const ombrivale::testing::TempDir folder;
    const auto input_path = folder.path() / "inputs.jsonl";
    {
        std::ofstream inputs(input_path);
        for (const char* input : kDifferentialInputs) inputs << nlohmann::json(input).dump() << '\n';
    }
    const std::string command = "node '" OMBRIVALE_PEERS_DIR "/url-oracle.js' < '" + input_path.string() + "'";
    const std::unique_ptr<FILE, int (*)(FILE*)> oracle(popen(command.c_str(), "r"), pclose);
    std::vector<Answer> answers;
    if (!oracle) return answers;
    std::string line;
    for (int c; (c = std::fgetc(oracle.get())) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        const auto reply = nlohmann::json::parse(line);
        answers.push_back(reply.contains("href") ? Answer{reply["href"].get<std::string>()} : Answer{});
        line.clear();
    }
    return answers;
}

TEST(Url, AgreesWithTheReferenceParser) {
    const std::vector<Answer> reference = reference_answers();
    ASSERT_EQ(reference.size(), std::size(kDifferentialInputs)) << "the reference parser did not answer every input";
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const Answer ours = our_answer(kDifferentialInputs[i]);
        EXPECT_EQ(ours, reference[i]) << "input " << nlohmann::json(kDifferentialInputs[i]).dump() << ": ours "
                                      << describe(ours) << ", reference " << describe(reference[i]);
    }
}

// A normalised text must be a fixed point: the address stored and sent is the one that was checked.
TEST(Url, HrefParsesBackToTheSameUrl) {
    for (const char* input : kDifferentialInputs) {
        const auto url = Url::parse(input);
        if (!url) continue;
        SCOPED_TRACE(url->href());
        const auto again = Url::parse(url->href());
        ASSERT_TRUE(again) << again.error().what();
        EXPECT_EQ(*again, *url);
    }
}

}  // namespace
}  // namespace ombrivale::net
