/*
 * Starts the runtime under test with a recording observer, keeps its sender and waits on the
 * journal for matching snapshots. start_runtime must come before send, dispatch or stop_runtime,
 * which all use the stored sender; stop_runtime does nothing when no sender is held. reset chains
 * stop, removal of the state file and a fresh journal and world, so the next table row begins with
 * nothing left over.
 */
#include "runtime_fixture.h"

namespace ombrivale::runtime::fakes {

void ObservedRuntime::start_runtime(const Config& config, const std::filesystem::path& session_exe, Services services,
                                    std::optional<deep_link::Link> link) {
    auto started =
        spawn(config, session_exe, std::make_shared<RecordingObserver>(journal_), std::move(link), std::move(services));
    // ASSERT_TRUE returns only from this void helper, so on failure sender_ stays empty and the
    // later stop_runtime returns at once.
    ASSERT_TRUE(started) << started.error().what();
    sender_.emplace(started->sender);
}

void ObservedRuntime::stop_runtime() {
    if (!sender_) return;
    sender_->send(Msg::Shutdown{});
    // The sender is dropped only after the release wait; if the wait reports false, a failure is
    // recorded.
    EXPECT_TRUE(journal_->wait_released());
    sender_.reset();
}

std::size_t ObservedRuntime::wait_index(const std::function<bool(const interface::Snapshot&)>& matches,
                                        std::size_t from) const {
    auto found = journal_->wait_position(matches, from);
    if (!found) {
        ADD_FAILURE() << "no such snapshot among " << journal_->size() << " deliveries";
        // Returning the delivery count lets a later wait that starts there still run; it can only
        // match deliveries that arrive afterwards.
        return journal_->size();
    }
    return *found;
}

interface::Snapshot ObservedRuntime::wait_for(const std::function<bool(const interface::Snapshot&)>& matches,
                                              std::size_t from) const {
    auto found = journal_->wait_snapshot(matches, from);
    if (!found) {
        ADD_FAILURE() << "no such snapshot among " << journal_->size() << " deliveries";
        return {};
    }
    return *found;
}

void RuntimeTest::start(std::optional<deep_link::Link> link) {
    start_runtime(Config::make("https://api.test", "https://idp.test/realms/test").value(), session_program,
                  world_->services(), std::move(link));
}

void RuntimeTest::stop() {
    stop_runtime();
    world_->release();
}

void RuntimeTest::reset() {
    stop();
    // std::filesystem::remove returns false without throwing when the file is absent, so a row
    // that never wrote one resets cleanly.
    std::filesystem::remove(state_file());
    journal_ = std::make_shared<Journal>();
    world_ = std::make_shared<FakeWorld>();
}

}  // namespace ombrivale::runtime::fakes
