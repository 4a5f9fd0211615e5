#pragma once

#include "interface/shell_event.h"
#include "interface/snapshot.h"

namespace ombrivale::runtime {

// What the desktop user interface implements to follow the engine. The engine calls it on its
// runtime thread only, one call at a time: a snapshot at start, then one after every handled
// message; a shell event while its message is handled, so before that message's snapshot. Each call
// must return promptly (the engine waits for it) and must not fail.
class CatalogObserver {
public:
    virtual ~CatalogObserver() = default;
    virtual void on_snapshot(interface::Snapshot snapshot) = 0;
    virtual void on_event(interface::ShellEvent event) = 0;
};

}  // namespace ombrivale::runtime
