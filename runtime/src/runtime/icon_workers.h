#pragma once

#include <sys/types.h>
#include <time.h>

#include <chrono>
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

// The CPU time one icon may take, counted on the worker's own clock for all of its threads: a loaded
// machine slows an icon down but does not make it spend more.
inline constexpr std::chrono::milliseconds max_icon_cpu{1000};

// How long one icon may take on the wall's clock: a worker that waits for something that never
// comes spends no CPU time. A second of CPU at the lowest priority on a busy machine stays far
// within this.
inline constexpr std::chrono::seconds max_icon_wall{30};

// The worker program beside the running executable, as the session program is found.
std::filesystem::path icon_worker_program();

// The worker program (`ombrivale-icon-worker`) in a few processes of its own, each started with
// exec, with an empty environment and no descriptor but its two pipes, and each ending with us (with
// the thread that started it). One starts at once, so that it is ready when the first icon comes. A
// worker that passes `max_icon_cpu` or `max_icon_wall` on an icon is killed; one that ends or sends
// what no worker would is ended too; the next icon starts another. When the program cannot start at
// all, every icon is none from then on and the log says why, once.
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
        // Its CPU time, all its threads together.
        clockid_t clock{};
        // Whether it said it is ready, loaded and confined.
        bool ready = false;
    };

    // An idle worker, or a new one when fewer than `at_once_` run; none once none can start.
    std::optional<Worker> take();
    void give_back(Worker worker);
    // Ends a worker that can no longer be trusted, and frees its place.
    void drop(Worker worker);
    // Reads the word a new worker says once it is confined; when it says none, it could not start.
    bool confirm_ready(Worker& worker);
    // Marks every icon none from now on, saying why in the log the first time.
    void unavailable(const Error& why);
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
