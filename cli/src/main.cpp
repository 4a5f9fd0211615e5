#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/standard_output.h"
#include "platform/process_start.h"

int main(int argc, char** argv) {
    if (auto started = ombrivale::platform::start_process(); !started) {
        std::cerr << started.error().what() << '\n';
        return 255;
    }
    ombrivale::cli::CheckedOutput output(STDOUT_FILENO);
    std::ostream out(&output);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = ombrivale::cli::entry(args, out, std::cerr);
    return ombrivale::cli::finish_output(status, out, output, std::cerr);
}
