#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

// The process-wide event log. Until the program installs a sink (the log set-up), events are
// discarded: the core never writes to the terminal on its own.
namespace ombrivale::log {

enum class Level { Debug, Info, Warn, Error };

using Field = std::pair<std::string_view, std::string_view>;

// Receives every event that passes the level filter; installed once per process.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(Level level, std::string_view target, std::string_view message,
                       std::initializer_list<Field> fields) = 0;
};

// Installs the sink for the rest of the process; the sink must outlive every thread that logs.
// Returns false when one was installed already.
bool install(Sink& sink);

void event(Level level, std::string_view target, std::string_view message, std::initializer_list<Field> fields = {});

inline void info(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
    event(Level::Info, target, message, fields);
}
inline void warn(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
    event(Level::Warn, target, message, fields);
}
inline void error(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
    event(Level::Error, target, message, fields);
}

}  // namespace ombrivale::log
