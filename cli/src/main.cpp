#include <iostream>
#include <string>
#include <vector>

#include "app/entry.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    ombrivale::ignore_sigpipe();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    int status = ombrivale::cli::entry(args, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
