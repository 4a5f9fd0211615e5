#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/http.h"
#include "platform/browser.h"
#include "platform/child_process.h"
#include "support/loopback_peer.h"
#include "support/temp_env.h"
#include "support/wait.h"

namespace ombrivale {
namespace {

using namespace std::chrono_literals;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;

// The child's own descriptors, one "... NUMBER -> TARGET" line each; `ls` reads the folder through
// one more descriptor of its own, whose target is a /proc folder.
constexpr const char* list_descriptors = "ls -l /proc/self/fd";

// "NUMBER -> TARGET" for each descriptor of `listing` above 2 that is not the lister's own folder.
std::vector<std::string> inherited_above_stderr(const std::string& listing) {
    std::vector<std::string> inherited;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        const auto arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        const std::string number = line.substr(line.rfind(' ', arrow - 1) + 1, arrow - line.rfind(' ', arrow - 1) - 1);
        const std::string target = line.substr(arrow + 4);
        if (std::stoi(number) > 2 && !target.starts_with("/proc/")) inherited.push_back(number + " -> " + target);
    }
    return inherited;
}

std::string session_child_listing() {
    auto child = platform::spawn_piped({"sh", "-c", list_descriptors});
    if (!child) return "spawn failed: " + child.error().what();
    child->pipes.input.reset();
    std::string listing;
    char chunk[4096];
    for (ssize_t got; (got = ::read(child->pipes.output.get(), chunk, sizeof chunk)) > 0;)
        listing.append(chunk, static_cast<std::size_t>(got));
    child->process.wait();
    return listing;
}

// The browser is `xdg-open` through PATH: a stand-in here writes its listing to the file the "URL"
// names, complete once it is renamed into place.
std::string browser_child_listing() {
    const TempDir bin;
    const auto opener = bin.path() / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\n" << list_descriptors << " >\"$1.part\" && mv \"$1.part\" \"$1\"\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const ScopedEnv path("PATH", bin.path().string() + ":" + std::getenv("PATH"));
    const auto written = bin.path() / "listing";
    if (auto opened = platform::xdg_open_browser()->open(written.string()); !opened)
        return "open failed: " + opened.error().what();
    testing::wait_until([&] { return std::filesystem::exists(written); });
    return read_file(written);
}

// libcurl's sockets are not close-on-exec; a child started while a transfer is open on another
// thread must not hold them.
TEST(ChildStart, AChildStartedDuringATransferInheritsNoDescriptorOfOurs) {
    struct Case {
        const char* name;
        std::function<std::string()> listing;
    };
    const Case cases[] = {
        {"session program", session_child_listing},
        {"browser", browser_child_listing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LoopbackPeer server;
        std::jthread transfer([&] {
            (void)net::agent_with_timeout(30s).send({"GET", server.url(), {}, std::nullopt}, 1024);
        });
        ASSERT_TRUE(server.accept_within(10s));
        const std::string listing = c.listing();
        server.drop();
        EXPECT_NE(listing.find(" 0 -> "), std::string::npos) << listing;
        EXPECT_EQ(inherited_above_stderr(listing), std::vector<std::string>{}) << listing;
    }
}

}  // namespace
}  // namespace ombrivale
