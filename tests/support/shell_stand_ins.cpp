#include "support/shell_stand_ins.h"

#include <fstream>
#include <thread>

#include "support/temp_env.h"

namespace ombrivale::testing {

std::filesystem::path stand_in_pkexec() { return std::filesystem::path(OMBRIVALE_PEERS_DIR) / "pkexec"; }

std::vector<std::string> recorded_arguments(const std::filesystem::path& log) {
    std::vector<std::string> arguments;
    const std::string text = read_file(log);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\0', start);
        arguments.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return arguments;
}

void write_executable(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace ombrivale::testing
