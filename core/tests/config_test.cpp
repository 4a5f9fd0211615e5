#include <gtest/gtest.h>

#include "config/config.h"

namespace ombrivale {
namespace {

TEST(ConfigTest, TrailingSlashesAreDroppedBeforeParsing) {
    auto one = Config::make("https://api.example.com/", "https://id.example.com/realms/acme/");
    auto three = Config::make("https://api.example.com///", "https://id.example.com/realms/acme");
    ASSERT_TRUE(one) << one.error().what();
    ASSERT_TRUE(three) << three.error().what();
    EXPECT_EQ(*one, *three);
    EXPECT_EQ(one->api_url.href(), "https://api.example.com/");
    EXPECT_EQ(one->issuer.href(), "https://id.example.com/realms/acme");
}

TEST(ConfigTest, ApiRefusalWinsAndIsUnchanged) {
    auto both_bad = Config::make("http://api.example.com", "ftp://id.example.com");
    ASSERT_FALSE(both_bad);
    EXPECT_EQ(both_bad.error().what(), "http://api.example.com: use https (http só em 127.0.0.1/localhost)");
    EXPECT_EQ(both_bad.error().messages().size(), 1u);

    auto issuer_bad = Config::make("http://127.0.0.1:8080", "http://10.0.0.1/realms/x/");
    ASSERT_FALSE(issuer_bad);
    EXPECT_EQ(issuer_bad.error().what(), "http://10.0.0.1/realms/x/: use https (http só em 127.0.0.1/localhost)");
}

}  // namespace
}  // namespace ombrivale
