#include "net/base_url.h"

#include <gtest/gtest.h>

namespace ombrivale::net {
namespace {

TEST(BaseUrl, AcceptsHttpsAndHttpOnThisMachine) {
    struct Case {
        const char* name;
        const char* input;
        const char* href;
    };
    const Case cases[] = {
        {"https without path", "https://api.example.com", "https://api.example.com/"},
        {"https, three trailing slashes", "https://api.example.com///", "https://api.example.com/"},
        {"issuer path loses its slash", "https://sso.example.com/realms/acme/", "https://sso.example.com/realms/acme"},
        {"localhost", "http://localhost", "http://localhost/"},
        {"localhost in capitals with port", "http://LocalHost:8080/", "http://localhost:8080/"},
        {"127.0.0.1", "http://127.0.0.1/", "http://127.0.0.1/"},
        {"any 127.x.x.x with port", "http://127.45.6.7:9000/api/", "http://127.45.6.7:9000/api"},
        {"127 in a short form", "http://0x7f.1:81", "http://127.0.0.1:81/"},
        {"::1", "http://[::1]/", "http://[::1]/"},
        {"::1 written long, with port", "http://[0:0::1]:8443", "http://[::1]:8443/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto url = base_url(c.input);
        ASSERT_TRUE(url) << url.error().what();
        EXPECT_EQ(url->href(), c.href);
    }
}

TEST(BaseUrl, TrailingSlashesDoNotChangeTheUrl) {
    struct Case {
        const char* name;
        const char* one_slash;
        const char* other;
    };
    const Case cases[] = {
        {"one against three", "https://api.example.com/", "https://api.example.com///"},
        {"issuer path with and without", "https://sso.example.com/realms/acme/", "https://sso.example.com/realms/acme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = base_url(c.one_slash);
        const auto b = base_url(c.other);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(*a, *b);
    }
}

TEST(BaseUrl, RefusesEverythingElseRepeatingTheInput) {
    struct Case {
        const char* name;
        const char* input;
    };
    const Case cases[] = {
        {"http elsewhere", "http://api.example.com/"},
        {"domain that begins with localhost", "http://localhost.evil.com"},
        {"localhost is matched exactly", "http://localhost./"},
        {"private address", "http://10.0.0.1:8080///"},
        {"127 only as the first octet", "http://10.127.0.1/"},
        {"domain that looks like an address", "http://127.0.0.1.example.com/"},
        {"other IPv6 address", "http://[::2]/"},
        {"127.0.0.1 mapped into IPv6", "http://[::ffff:127.0.0.1]/"},
        {"ftp", "ftp://files.example.com/"},
        {"ws even on loopback", "ws://localhost/"},
        {"wss", "wss://api.example.com"},
        {"non-special scheme", "ssh://localhost/x"},
        {"opaque path", "mailto:ana@example.com"},
        {"file", "file:///etc/passwd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto url = base_url(c.input);
        ASSERT_FALSE(url) << url->href();
        EXPECT_EQ(url.error().what(), std::string(c.input) + ": use https (http só em 127.0.0.1/localhost)");
    }
}

// A base is the start of every request URL; what cannot stand there is refused with what is wrong
// with it, and a password never reaches the message.
TEST(BaseUrl, RefusesUserInformationQueriesAndFragmentsSayingWhichWithoutShowingAPassword) {
    const std::string user = ": tire o usuário e a senha do endereço (a parte antes de @)";
    const std::string query = ": tire a consulta do endereço (a parte a partir de ?)";
    const std::string fragment = ": tire o fragmento do endereço (a parte a partir de #)";
    const std::string scheme = ": use https (http só em 127.0.0.1/localhost)";
    struct Case {
        const char* name;
        const char* input;
        std::string message;
    };
    const Case cases[] = {
        {"fragment", "https://api.example.com#frag", "https://api.example.com#frag" + fragment},
        {"empty fragment after the trailing slashes went", "https://api.example.com/#/",
         "https://api.example.com/#/" + fragment},
        {"query on an issuer", "https://sso.example.com/realms/acme?x=1",
         "https://sso.example.com/realms/acme?x=1" + query},
        {"empty query", "http://127.0.0.1:8080/?", "http://127.0.0.1:8080/?" + query},
        {"query and fragment on loopback", "http://127.0.0.1:1/?y#z", "http://127.0.0.1:1/?y#z" + query},
        {"user name alone", "https://ana@api.example.com", "https://ana@api.example.com" + user},
        {"user name and password", "https://ana:s3nha@api.example.com/", "https://ana:***@api.example.com/" + user},
        {"password alone, on loopback", "http://:s3nha@localhost", "http://:***@localhost" + user},
        {"the last @ ends the user information", "https://a:s3@nha@api.example.com",
         "https://a:***@api.example.com" + user},
        {"no slashes after the scheme", "https:ana:s3nha@api.example.com", "https:ana:***@api.example.com" + user},
        {"password with a query", "https://ana:s3nha@api.example.com?q#f",
         "https://ana:***@api.example.com?q#f" + user},
        {"password on a refused scheme", "ftp://ana:s3nha@files.example.com/",
         "ftp://ana:***@files.example.com/" + scheme},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto url = base_url(c.input);
        ASSERT_FALSE(url) << url->href();
        EXPECT_EQ(url.error().what(), c.message);
        EXPECT_EQ(url.error().what().find("s3"), std::string::npos);
    }
}

TEST(BaseUrl, TextsThatAreNoUrlFailWithTheParsersMessage) {
    struct Case {
        const char* input;
        const char* message;
    };
    const Case cases[] = {
        {"", "relative URL without a base"},
        {"///", "relative URL without a base"},
        {"api.example.com", "relative URL without a base"},
        {"https:///", "empty host"},
        {"http://localhost:99999/", "invalid port number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto url = base_url(c.input);
        ASSERT_FALSE(url) << url->href();
        EXPECT_EQ(url.error().what(), c.message);
    }
}

TEST(IsLoopback, OnlyHostsOfThisMachine) {
    struct Case {
        const char* input;
        bool loopback;
    };
    const Case cases[] = {
        {"wss://127.0.0.1:7443/", true},
        {"ws://[::1]/", true},
        {"ws://LOCALHOST/", true},
        {"ws://127.0.0.1.nip.io/", false},
        {"ws://[::1:0]/", false},
        {"foo://127.0.0.1/", false},  // a non-special host is opaque text, not an address
        {"mailto:root@localhost", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto url = Url::parse(c.input);
        ASSERT_TRUE(url) << url.error().what();
        EXPECT_EQ(is_loopback(*url), c.loopback);
    }
}

}  // namespace
}  // namespace ombrivale::net
