#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>

#include "error/error.h"
#include "interface/action.h"
#include "runtime/msg.h"
#include "runtime/observer.h"
#include "runtime/services.h"
#include "runtime/spawn.h"

namespace ombrivale::runtime {

// The desktop user interface's one entry into the catalog engine: it sends every intention as an
// interface action and follows the engine through its CatalogObserver. Shared by reference; the
// last reference released stops the engine, after the messages queued before.
class Catalog {
public:
    // Sets up the log (once per process), reads the service and issuer addresses from
    // OMBRIVALE_API_URL and OMBRIVALE_ISSUER, finds the session program beside the running
    // executable, and starts the engine with the observer and the launch link (ignored unless it is
    // an access link). Returns once the engine runs, without waiting for the network. Fails with
    // "configuração de api/issuer inválida" over the reason, or when the engine cannot start.
    static Result<std::shared_ptr<Catalog>> create(std::shared_ptr<CatalogObserver> observer,
                                                   std::optional<std::string> link, Services services);

    explicit Catalog(Spawned engine) : engine_(std::move(engine)) {}
    ~Catalog();
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    // Queues the action and returns at once; what it does shows in a later snapshot. A linkOpened
    // that is no access link, and anything sent once the engine has stopped, is dropped.
    void dispatch(interface::Action action) const;

    // Ready once the engine has stopped, which it does after the last reference is released and the
    // messages queued before have been handled. A program waits for it, for a bounded time, before
    // it exits.
    std::shared_future<void> stopped() const { return engine_.stopped; }

private:
    Spawned engine_;
};

}  // namespace ombrivale::runtime
