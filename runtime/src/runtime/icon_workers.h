#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "error/error.h"
#include "icons/picture.h"

namespace ombrivale::runtime {

// How many icon workers run at once: a few, at the lowest priority, so that a catalog's icons do
// not take the machine from the window or from anything else.
inline constexpr std::size_t icon_workers_at_once = 4;

// The worker program beside the running executable, as the session program is found.
std::filesystem::path icon_worker_program();

// The worker program (`ombrivale-icon-worker`) in a few processes of its own, each started with
// exec, with an empty environment and no descriptor but its two pipes, and each ending with us. A
// worker that crashes or sends what no worker would is ended, and the next icon starts another;
// when the program cannot start at all, every icon is none from then on and the log says why, once.
class IconWorkers {
public:
    IconWorkers(std::filesystem::path program, std::size_t at_once);
    // Ends the workers; none may be drawing any more.
    ~IconWorkers();
    IconWorkers(const IconWorkers&) = delete;
    IconWorkers& operator=(const IconWorkers&) = delete;

    // The picture a worker draws of the icon's `bytes`; none when the icon cannot be drawn, passes a
    // limit or ends its worker, or when no worker can start. Blocks while every worker is busy. Safe
    // from any thread.
    std::optional<icons::Picture> draw(std::string_view bytes);

private:
    struct Worker {
        pid_t pid = -1;
        int to = -1;
        int from = -1;
    };

    // An idle worker, or a new one when fewer than `at_once_` run; none once none can start.
    std::optional<Worker> take();
    void give_back(Worker worker);
    // Ends a worker that can no longer be trusted, and frees its place.
    void drop(Worker worker);
    Result<Worker> start() const;

    const std::filesystem::path program_;
    const std::size_t at_once_;
    std::mutex mutex_;
    std::condition_variable place_freed_;
    std::vector<Worker> idle_;
    std::size_t running_ = 0;
    bool unavailable_ = false;
};

}  // namespace ombrivale::runtime
