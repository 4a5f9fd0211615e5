#pragma once

#include "error/error.h"

// What every program of ours does first thing in `main`, before anything opens a file or starts a
// thread.
namespace ombrivale::platform {

// Makes the process safe to run whatever its parent left it:
// - a standard descriptor (0, 1 or 2) that is closed gets /dev/null, so the next file opened (the
//   log, a data file) cannot take its number and receive what was meant for the terminal, nor
//   feed a prompt or `--password-stdin`. Standard output gets it for reading only: what is written
//   to it still fails (EBADF), and a command whose results go nowhere fails as on a full disk,
//   where it would otherwise report success with its output lost;
// - the process is marked non-dumpable: a crash writes no core file holding the tokens and keys
//   in memory, and other processes of the same user cannot attach to it or read its memory;
// - SIGPIPE is ignored (see `ignore_sigpipe`).
// Fails only when a standard descriptor is closed and /dev/null cannot be opened; the program
// should then end at once.
Result<void> start_process();

}  // namespace ombrivale::platform
