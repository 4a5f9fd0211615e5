#include "support/fake_browser.h"

#include "platform/spawn.h"

namespace ombrivale::testing {

Result<void> FakeBrowser::open(const std::string& url) {
    {
        std::lock_guard lock(mutex_);
        opened_.push_back(url);
    }
    if (on_open_) on_open_(url);
    return {};
}

std::vector<std::string> FakeBrowser::opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

void follow_with_stand_in_browser(const std::string& url) {
    const auto pid = platform::ChildStart().spawn({std::string(OMBRIVALE_PEERS_DIR) + "/xdg-open", url});
    if (pid) platform::reap_in_background(*pid);
}

}  // namespace ombrivale::testing
