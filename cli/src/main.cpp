/*
 * Process entry point: it sets up the process and signal handling, then runs the command line
 * through entry with checked standard output.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/standard_output.h"
#include "platform/process_start.h"
#include "platform/services.h"
#include "platform/signal_owner.h"

int main(int argc, char** argv) {
    if (auto started = ombrivale::platform::start_process(); !started) {
        std::cerr << started.error().what() << '\n';
        // Status 255 marks a failure to start, before any command ran.
        return 255;
    }
    if (auto owned = ombrivale::platform::own_signals(ombrivale::platform::SignalReception::waited); !owned) {
        std::cerr << owned.error().what() << '\n';
        return 255;
    }
    ombrivale::cli::CheckedOutput output(STDOUT_FILENO);
    std::ostream out(&output);
    // argv[0] is skipped when present; an argc of 0 yields an empty argument list.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ombrivale::platform::Services services = ombrivale::platform::system_services();
    const int status = ombrivale::cli::entry(args, services, out, std::cerr);
    // The exit status comes from finish_output, which is given entry's status and the checked
    // stream.
    return ombrivale::cli::finish_output(status, out, output, std::cerr);
}
