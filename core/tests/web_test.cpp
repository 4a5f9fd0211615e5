#include "web/app_page_url.h"

#include <gtest/gtest.h>

namespace ombrivale::web {
namespace {

TEST(AppPageUrl, TrimsTheBaseAndAddsTheLanguageAndWorkspace) {
    EXPECT_EQ(app_page_url("https://app.example//", "acme", true), "https://app.example/en/w/acme/app#agentes");
    EXPECT_EQ(app_page_url("https://app.example", "acme", false), "https://app.example/w/acme/app#agentes");
}

TEST(AppPageUrl, RefusesAWorkspaceThatIsNoPathSegment) {
    EXPECT_EQ(app_page_url("https://app.example", "ac me", false), std::nullopt);
    EXPECT_EQ(app_page_url("https://app.example", "", true), std::nullopt);
    EXPECT_EQ(app_page_url("https://app.example", "../x", true), std::nullopt);
}

}  // namespace
}  // namespace ombrivale::web
