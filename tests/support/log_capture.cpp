#include "support/log_capture.h"

namespace ombrivale::testing {

LogCapture& LogCapture::instance() {
    static LogCapture* capture = [] {
        auto* c = new LogCapture();  // never destroyed: detached threads may still log at exit
        log::install(*c);
        return c;
    }();
    return *capture;
}

void LogCapture::write(log::Level level, std::string_view target, std::string_view message,
                       std::initializer_list<log::Field> fields) {
    static constexpr const char* names[] = {"DEBUG", "INFO", "WARN", "ERROR"};
    std::string line =
        std::string(names[static_cast<int>(level)]) + " " + std::string(target) + ": " + std::string(message);
    for (const auto& [name, value] : fields) line += " " + std::string(name) + "=" + std::string(value);
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace ombrivale::testing
