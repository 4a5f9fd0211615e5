#include "runtime_fixture.h"

namespace ombrivale::runtime::fakes {

void RuntimeTest::start(std::optional<deep_link::Link> link) {
    const Config config = Config::make("https://api.test", "https://idp.test/realms/test").value();
    auto sender =
        spawn(config, session_program, std::make_shared<RecordingObserver>(journal_), std::move(link), world_->services());
    ASSERT_TRUE(sender) << sender.error().what();
    sender_.emplace(*sender);
}

void RuntimeTest::stop() {
    if (sender_) {
        sender_->send(Msg::Shutdown{});
        EXPECT_TRUE(journal_->wait_released());
        sender_.reset();
    }
    world_->release();
}

void RuntimeTest::reset() {
    stop();
    std::filesystem::remove(state_file());
    journal_ = std::make_shared<Journal>();
    world_ = std::make_shared<FakeWorld>();
}

interface::Snapshot RuntimeTest::wait_for(const std::function<bool(const interface::Snapshot&)>& matches,
                                          std::size_t from) const {
    auto found = journal_->wait_snapshot(matches, from);
    if (!found) {
        ADD_FAILURE() << "no such snapshot among " << journal_->size() << " deliveries";
        return {};
    }
    return *found;
}

std::optional<Delivery> RuntimeTest::delivery_after(interface::ShellEvent event, std::size_t from) const {
    std::optional<Delivery> next;
    journal_->wait_until([&](const std::vector<Delivery>& deliveries) {
        for (std::size_t at = from; at + 1 < deliveries.size(); ++at) {
            if (deliveries[at] == Delivery(event)) {
                next = deliveries[at + 1];
                return true;
            }
        }
        return false;
    });
    return next;
}

interface::Snapshot RuntimeTest::wait_ready() const {
    return wait_for(is_ready_with_icons);
}

}  // namespace ombrivale::runtime::fakes
