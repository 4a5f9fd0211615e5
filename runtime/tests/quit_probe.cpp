// A program that quits the way the desktop application may: a Catalog over a large catalog whose
// icons are still loading, many actions queued, the Catalog released and `main` returning at once,
// while the runtime thread and the icon workers are still busy. It exits 0; a crash on the way out
// (a thread reaching what the exit handlers already destroyed) is the fault it looks for.
//
//   runtime_quit_probe ACCESSES ACTIONS
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include "boundary/catalog.h"
#include "fake_world.h"

namespace {

using namespace ombrivale;

// Says when the catalog is shown, and drops everything.
class ShownObserver final : public runtime::CatalogObserver {
public:
    void on_snapshot(interface::Snapshot snapshot) override {
        if (snapshot.sections.empty()) return;
        std::lock_guard lock(mutex_);
        shown_ = true;
        changed_.notify_all();
    }
    void on_event(interface::ShellEvent) override {}

    void wait_shown() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return shown_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool shown_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: runtime_quit_probe ACCESSES ACTIONS\n");
        return 2;
    }
    const int accesses = std::stoi(argv[1]);
    const int actions = std::stoi(argv[2]);

    auto world = std::make_shared<runtime::fakes::FakeWorld>();
    world->api->change([accesses](runtime::fakes::FakeApi::Handlers& handlers) {
        handlers.catalog = [accesses](const std::string&) -> Result<std::vector<api::Access>> {
            std::vector<api::Access> many;
            many.reserve(static_cast<std::size_t>(accesses));
            for (int i = 0; i < accesses; ++i) {
                many.push_back(runtime::fakes::online_access("a" + std::to_string(i), "Acesso " + std::to_string(i),
                                                             api::ConnectionKind::Desktop, true));
                // Favourites and categories, so that every snapshot has titled sections to translate.
                many.back().favorite = i % 10 == 0;
                if (i % 3 != 0)
                    many.back().category = api::CategoryRef{.id = "c" + std::to_string(i % 7),
                                                            .name = "Categoria " + std::to_string(i % 7),
                                                            .position = i % 7};
            }
            return many;
        };
    });
    auto observer = std::make_shared<ShownObserver>();
    auto catalog = runtime::Catalog::create(observer, std::nullopt, world->services());
    if (!catalog) {
        std::fprintf(stderr, "the Catalog did not start: %s\n", catalog.error().what().c_str());
        return 2;
    }
    observer->wait_shown();
    for (int i = 0; i < actions; ++i)
        (*catalog)->dispatch(interface::Action::searchChanged{.query = i % 2 == 0 ? "acesso 1" : "acesso"});
    catalog->reset();
    return 0;
}
