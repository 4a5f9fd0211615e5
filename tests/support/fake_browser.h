#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/browser.h"

namespace ombrivale::testing {

// A browser that shows nothing: it keeps every address it is asked to open and hands each to
// `on_open` (a test that signs in follows the login there).
class FakeBrowser final : public platform::Browser {
public:
    explicit FakeBrowser(std::function<void(const std::string& url)> on_open = {}) : on_open_(std::move(on_open)) {}

    Result<void> open(const std::string& url) override;
    std::vector<std::string> opened() const;

private:
    std::function<void(const std::string&)> on_open_;
    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
};

// Follows a login address the way the stand-in browser of tests/peers does, in the background.
void follow_with_stand_in_browser(const std::string& url);

}  // namespace ombrivale::testing
