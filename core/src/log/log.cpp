/*
 * Keeps the process's one sink in an atomic pointer: the first install wins, and event drops Debug
 * events, then forwards the rest to any installed sink.
 */
#include "log/log.h"

#include <atomic>

namespace ombrivale::log {
namespace {
std::atomic<Sink*> installed{nullptr};
}

bool install(Sink& sink) {
    Sink* expected = nullptr;
    // The exchange succeeds only while no sink is set, so a second install leaves the first in
    // place and returns false.
    return installed.compare_exchange_strong(expected, &sink);
}

void event(Level level, std::string_view target, std::string_view message, std::initializer_list<Field> fields) {
    // Debug events are discarded before the sink is looked at, so no sink ever receives one.
    if (level == Level::Debug) return;
    if (Sink* sink = installed.load(std::memory_order_acquire)) sink->write(level, target, message, fields);
}

}  // namespace ombrivale::log
