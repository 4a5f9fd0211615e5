#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <optional>

#include "config/config.h"
#include "deep_link/deep_link.h"
#include "error/error.h"
#include "runtime/msg.h"
#include "runtime/observer.h"
#include "runtime/services.h"

// The catalog engine brought to life: one thread owns the state and carries out every effect the
// reducer names, inline or on a worker whose result comes back as a message.
namespace ombrivale::runtime {

// A running engine as its starter holds it.
struct Spawned {
    // The channel's sending end.
    Sender sender;
    // Ready once the runtime thread has let go of its state and its observer, after Msg::Shutdown:
    // a process that waits for it before it exits ends no handling half-way.
    std::shared_future<void> stopped;
};

// Seeds the engine's state from the state file (read once) and the launch link, starts the runtime
// thread and the ticker, and returns the channel's sending end; nothing touches the network here.
// The runtime keeps the observer until it handles Msg::Shutdown, then releases it. Fails only when
// the runtime thread cannot be started.
Result<Spawned> spawn(Config config, std::filesystem::path session_exe, std::shared_ptr<CatalogObserver> observer,
                      std::optional<deep_link::Link> link, Services services);

}  // namespace ombrivale::runtime
