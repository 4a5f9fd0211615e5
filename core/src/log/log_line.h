#pragma once

#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>

#include "log/log.h"

namespace ombrivale {

// One line of the log file: "2026-12-13T19:56:22.123456Z  INFO target: message name=value\n", with
// the control characters of the message and the fields escapes ("\n", "\u{1b}"), bytes that are not
// UTF-8 replaced, and the line cut short, ending in "…", beyond 8192 bytes.
std::string format_log_line(std::chrono::system_clock::time_point time, log::Level level, std::string_view target,
                            std::string_view message, std::initializer_list<log::Field> fields);

}  // namespace ombrivale
