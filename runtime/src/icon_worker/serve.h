#pragma once

// The icon worker's body: its limits, the decoders loaded, its filter, then one icon after the other
// from standard input to standard output (see protocol.h). How long an icon may take is the
// application's to enforce, on the worker's CPU clock.
namespace ombrivale::icon_worker {

// Returns when standard input ends (0), or at once when the worker cannot be limited or confined,
// or is sent a request it cannot read (1). Standard output must be a pipe to the application.
int serve();

}  // namespace ombrivale::icon_worker
