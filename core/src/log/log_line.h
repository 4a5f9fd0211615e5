#pragma once

#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>

#include "log/log.h"

namespace ombrivale {

// One line of the log file: "2026-12-13T19:56:22.123456Z  INFO target: message name=value\n", the
// message and the fields shown with `text::visible` escapes and bytes that are not UTF-8 replaced,
// the line cut short, ending in "…", beyond 8192 bytes.
std::string format_log_line(std::chrono::system_clock::time_point time, log::Level level, std::string_view target,
                            std::string_view message, std::initializer_list<log::Field> fields);

}  // namespace ombrivale
