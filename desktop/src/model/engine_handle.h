#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "error/error.h"
#include "interface/action.h"

namespace ombrivale::desktop {

class Mailbox;

// The model's hold on the catalog engine: releasing it stops the engine. Everything the engine has
// to say arrives through the model's mailbox.
class EngineHandle {
public:
    virtual ~EngineHandle() = default;
    // Queues one action; never waits for the engine.
    virtual void dispatch(interface::Action action) = 0;
};

// Starts the engine with the mailbox it delivers into and the launch link, if any.
using EngineFactory = std::function<Result<std::unique_ptr<EngineHandle>>(std::shared_ptr<Mailbox> mailbox,
                                                                          std::optional<std::string> link)>;

}  // namespace ombrivale::desktop
