#include "runtime_fixture.h"

#include <algorithm>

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
    return wait_for([](const interface::Snapshot& s) { return is_ready(s) && icons_shown(s) == 2; });
}

std::vector<interface::AccessItem> shown_items(const interface::Snapshot& snapshot) {
    std::vector<interface::AccessItem> items;
    for (const auto& section : snapshot.sections)
        for (interface::AccessItem item : section.items)
            if (std::ranges::find(items, item.id, &interface::AccessItem::id) == items.end())
                items.push_back(std::move(item));
    return items;
}

std::optional<interface::AccessItem> shown_item(const interface::Snapshot& snapshot, std::string_view id) {
    for (interface::AccessItem& item : shown_items(snapshot))
        if (item.id == id) return std::move(item);
    return std::nullopt;
}

std::size_t icons_shown(const interface::Snapshot& snapshot) {
    return std::ranges::count_if(shown_items(snapshot), [](const auto& item) { return item.icon.has_value(); });
}

bool is_ready(const interface::Snapshot& snapshot) { return is<interface::Status::ready>(snapshot.status); }

}  // namespace ombrivale::runtime::fakes
