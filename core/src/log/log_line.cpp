#include "log/log_line.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

namespace ombrivale {
namespace {

std::string_view level_word(log::Level level) {
    switch (level) {
        case log::Level::Debug: return "DEBUG";
        case log::Level::Info: return " INFO";
        case log::Level::Warn: return " WARN";
        case log::Level::Error: return "ERROR";
    }
    return "ERROR";
}

}  // namespace

std::string format_log_line(std::chrono::system_clock::time_point time, log::Level level, std::string_view target,
                            std::string_view message, std::initializer_list<log::Field> fields) {
    auto micros = std::chrono::floor<std::chrono::microseconds>(time);
    auto seconds = std::chrono::floor<std::chrono::seconds>(micros);
    auto fraction = (micros - seconds).count();
    std::string line = fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:06}Z {} {}: {}", seconds, fraction, level_word(level),
                                   target, message);
    for (const auto& [name, value] : fields) fmt::format_to(std::back_inserter(line), " {}={}", name, value);
    line += '\n';
    return line;
}

}  // namespace ombrivale
