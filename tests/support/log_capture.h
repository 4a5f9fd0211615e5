#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "log/log.h"

namespace ombrivale::testing {

// One line per event as "LEVEL target: message", captured for assertions. The first call installs
// it as the process's sink, so a test binary that uses it must not install another.
class LogCapture final : public log::Sink {
public:
    static LogCapture& instance();

    void write(log::Level level, std::string_view target, std::string_view message,
               std::initializer_list<log::Field> fields) override;
    std::vector<std::string> lines() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace ombrivale::testing
