#include "runtime/spawn.h"

#include <chrono>
#include <utility>

#include "local_state/state_file.h"
#include "runtime/runtime.h"
#include "state/init.h"

namespace ombrivale::runtime {

namespace {

constexpr std::chrono::seconds tick_interval{900};

void tick_forever(const Services& services, const Sender& sender) {
    do services.sleep_for(tick_interval);
    while (sender.send(Msg::Tick{}));
}

}  // namespace

Result<Spawned> spawn(Config config, std::filesystem::path session_exe, std::shared_ptr<CatalogObserver> observer,
                      std::optional<deep_link::Link> link, Services services) {
    auto [sender, receiver] = Channel<Msg>::make();
    auto shared_services = std::make_shared<const Services>(std::move(services));
    // A state file that cannot be read starts from the defaults (the core logs why when it is damaged).
    state::Start start = state::init(local_state::local_state().value_or(local_state::LocalState{}), std::move(link));
    auto runtime = std::make_unique<Runtime>(sender, std::move(start.state), std::move(config), std::move(session_exe),
                                             std::move(observer), shared_services);
    auto owned_receiver = std::make_unique<Receiver>(std::move(receiver));
    std::promise<void> stopping;
    std::shared_future<void> stopped = stopping.get_future().share();
    // The ticker first: should the runtime thread then not start, its receiver goes with the refused
    // job, and the ticker stops at its first tick.
    OMB_TRY(shared_services->start_thread([shared_services, sender] { tick_forever(*shared_services, sender); }));
    OMB_TRY(
        shared_services->start_thread([runtime = std::move(runtime), receiver = std::move(owned_receiver),
                                       effects = std::move(start.effects), stopping = std::move(stopping)]() mutable {
            runtime->run(*receiver, std::move(effects));
            receiver.reset();
            runtime.reset();
            stopping.set_value();
        }));
    return Spawned{.sender = sender, .stopped = std::move(stopped)};
}

}  // namespace ombrivale::runtime
