#pragma once

namespace ombrivale {

// Sets up the shared log file `ombrivale.log` in the data directory, once per process; later calls
// do nothing. The file is made, or mended, readable and writable by its owner alone (0600). Never fails: without a data
// directory or a writable file the process runs without a log and says nothing about it.
void init_log();

}  // namespace ombrivale
