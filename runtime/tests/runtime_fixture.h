#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_world.h"
#include "runtime/spawn.h"
#include "support/temp_env.h"

namespace ombrivale::runtime::fakes {

// A runtime the test started, its channel and what its observer received.
class ObservedRuntime {
protected:
    void start_runtime(const Config& config, const std::filesystem::path& session_exe, Services services,
                       std::optional<deep_link::Link> link = std::nullopt);
    // Shutdown; waits until the runtime has let its observer go.
    void stop_runtime();

    void send(Msg message) const { sender_->send(std::move(message)); }
    void dispatch(state::Action action) const { send(Msg::Action{.action = std::move(action)}); }

    // The first snapshot at or after delivery `from` that matches; fails the test when none comes.
    interface::Snapshot wait_for(const std::function<bool(const interface::Snapshot&)>& matches,
                                 std::size_t from = 0) const;
    // Where that snapshot is among the deliveries, for a wait that has to come after it.
    std::size_t wait_index(const std::function<bool(const interface::Snapshot&)>& matches, std::size_t from = 0) const;
    std::size_t mark() const { return journal_->size(); }

    std::shared_ptr<Journal> journal_ = std::make_shared<Journal>();
    std::optional<Sender> sender_;
};

inline const std::filesystem::path session_program = "/opt/ombrivale/ombrivale-session";

// A runtime over the fake world, in a throwaway data directory, in Portuguese.
class RuntimeTest : public ::testing::Test, protected ObservedRuntime {
protected:
    void TearDown() override { stop(); }

    void start(std::optional<deep_link::Link> link = std::nullopt);
    // Stops the runtime, then ends every fake wait.
    void stop();
    // For the next row of a table: stops, then starts over from a new world and no state file.
    void reset();

    // The default catalog shown with both its icons.
    interface::Snapshot wait_ready() const { return wait_for(is_ready_with_icons); }

    std::filesystem::path state_file() const { return home_.path() / "config" / "ombrivale" / "state.json"; }

    testing::TempDir home_;
    testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", (home_.path() / "config").string()};
    testing::ScopedEnv language_{"LANGUAGE", "pt_BR"};
    std::shared_ptr<FakeWorld> world_ = std::make_shared<FakeWorld>();
};

}  // namespace ombrivale::runtime::fakes
