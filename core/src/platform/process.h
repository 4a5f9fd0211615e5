#pragma once

// Process-wide settings that every program of ours makes before it starts a thread.
namespace ombrivale {

// A peer that closes its end of a pipe or socket must turn our next write into an EPIPE error
// we can handle, not a signal that ends the whole program. Idempotent and safe from any thread.
void ignore_sigpipe();

}  // namespace ombrivale
